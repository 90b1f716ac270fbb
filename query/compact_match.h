// compact_match.h: a fragment leaf's match answered on the compact record of
// a tree (compact_tree_file.h), without building the tree.
//
// For a fragment that is one node or a chain (each fragment node with at
// most one child), the number of arrangements MatchTree finds is the number
// of chains of corpus nodes t0 > t1 > ... > tk where each ti passes the node
// test of fragment node i, each t(i+1) is a child of ti (a descendant for an
// ancestor link), and tk holds a word that passes the test of the fragment
// leaf's word (its own word when the leaf must be a corpus leaf or is one,
// else some word below it). A fragment node may also have two or more
// children, with no word order between them, each linked to the next by the
// default link (the next sibling, nothing between them), "after" (N+: some
// later sibling) or "unknown" (N?: no relation). The unknown links cut the
// children into segments placed independently; the children of a segment
// are all children or all descendants, and the corpus node standing for the
// fragment node has them in order among the children of itself (for
// descendants: of itself or of a node below it), each right after the one
// before or somewhere after it as its link says, each standing for its
// fragment child and its subtree. So, worked out from the fragment leaves up:
//
//   count(f, t) = [t passes f]                 f a leaf: and t holds f's word
//                 x prod over the segments     f with children
//                   of the placements sum
//   placements of g1 .. gm among the children c of a node q (q = t, or for
//   descendants every q in t's subtree): sum of prod count(gi, ci), the ci
//   in order, adjacent or later as the links say
//
// A single child is a segment of one.
//
// The arrangement count is this because, with no ditto chain, no
// inheritance and every sibling kept, each candidate list holds a corpus node
// at most once; the relations the enumeration tests (parent or ancestor,
// the next sibling, nothing else: the words are independent) are those of
// the formula; pruning drops only nodes that no arrangement uses; and
// distinct node tuples are distinct arrangements (two children linked by
// "unknown" may stand for one corpus node: the enumeration counts that too).
// Pruned to its fixed point, every node left in a list extends to a whole
// arrangement (the default and "after" tests link each child to a next one
// under the same parent, so the constraints close down the fragment's tree),
// so each step of the enumeration holds at most as many partial arrangements
// as the final count. Other links ("either", "adjacent", "branches") are
// declined.
//
// That holds exactly while the tree has no ditto chain or discontinuity (no
// link records), no ignored material, no conjoin standing for an inheriting
// node, nothing skipped, and the count stays far below what the arrangement
// store holds (then nothing overflows); the answer is worked out from the
// record's labels (through the label cache, as loading puts them on the
// nodes, tested with the program's own label test), its words (trimmed and
// normalised as loading makes them) and its indentation (nodes hung as
// AttachNodeByIndent hangs them).
//
// Whatever the matcher cannot be certain of, it declines: a fragment of
// another shape or with options it does not cover (other sibling links,
// siblings tied by a link, one a child, the other a descendant, word order,
// first or last conditions, skipping, ditto, discontinuous and conjoin
// options, material other than normal searched),
// and per record a line kept whole, a root with a word, a word with a blank,
// a label with a discontinuity number or marked ignored, a label the cache
// cannot give, a count near the store's limit. The caller then loads the
// tree and matches it.
#pragma once

#include "corpus/compact_tree_file.h"

#include <vector>

class CQUERY;
class CompactMatcher;

// A matcher for the leaf as it is prepared now; none when its fragment is not
// one the matcher covers (not a prepared, searched fragment leaf, another
// shape, options it does not handle) or memory ran out.
CompactMatcher* NewCompactMatcher(const CQUERY* leaf);
// Frees the matcher; none does nothing.
void DeleteCompactMatcher(CompactMatcher* matcher);

// True when the matcher answers for the tree whose record has these nodes
// (ReadCompactRecordNodes of the file): `count` is then what the leaf's
// MatchTree answers on the tree loading builds from the record, and that
// match leaves TooManyArrangements clear. False (declined) when it cannot be
// certain, or the leaf is no longer prepared as it was when the matcher was
// made. Sets ComparisonOptions and MatcherMask from the leaf's options as the
// match does; leaves the symbol mode as it was.
bool CompactMatchAnswers(CompactMatcher* matcher, const CQUERY* leaf, CompactTreeFile* file,
                         const std::vector<CompactNodeView>& nodes, int& count);

// Records answered and declined since the matcher was made (the benchmark
// and the tests report the share).
struct CompactMatchTally {
    long answered = 0;
    long declined = 0;
};
CompactMatchTally CompactMatchCounts(const CompactMatcher* matcher);
