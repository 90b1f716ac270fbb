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
// default link (the next sibling), "after" (N+: some later sibling),
// "adjacent" (NP: the next or the previous sibling), "either" (N-: another
// sibling), "branches" (NN: neither node within the other) or "unknown" (N?:
// no relation). The unknown links cut the children into segments placed
// independently; each child is placed among the children of the node
// standing for the fragment node (a descendant: anywhere below it), each
// linked to the one before it as its link says (all but "branches" need the
// two under one parent), each standing for its fragment child and its
// subtree. So, worked out from the fragment leaves up:
//
//   count(f, t) = [t passes f]                 f a leaf: and t holds f's word
//                 x prod over the segments     f with children
//                   of the placements sum
//   placements of g1 .. gm below a node: sum over the nodes c1 .. cm, each
//   where its parent link allows and linked to the one before as its link
//   says, of prod count(gi, ci)
//
// A single child is a segment of one. First and last conditions are tests of
// the node's place among its siblings. A conjoin may stand for a fragment node
// that inherits (#) in the place of each coordination above it while the
// nodes on the way are conjoins: there it takes that place's function, parent
// and siblings, while its own children stay below it; each such place is one
// more way the node is placed.
//
// The arrangement count is this because, with no ditto chain and every
// sibling kept, each candidate list holds a corpus node (at a coordination
// depth) at most once; the relations the enumeration tests (parent or
// ancestor, the link to the previous sibling, nothing else: the words are
// independent) are those of the formula; pruning drops only nodes that no
// arrangement uses; and distinct node tuples are distinct arrangements. For
// the default, "after" and "unknown" links alone, pruned to its fixed point,
// every node left in a list extends to a whole arrangement (the links tie
// each child to a next one under the same parent, so the constraints close
// down the fragment's tree), so each step of the enumeration holds at most as
// many partial arrangements as the final count. With the other links or an
// inheriting node that need not hold; there each step is bounded instead by
// the placements of the fragment nodes it has filled (in the order of their
// numbers), counted as above over every node that passes its test.
//
// That holds exactly while the tree has no ditto chain or discontinuity (no
// link records), no ignored material, nothing skipped, and the counts stay
// far below what the arrangement store holds (then nothing overflows); the
// answer is worked out from the record's labels (through the label cache, as
// loading puts them on the nodes, tested with the program's own label test),
// its words (trimmed and normalised as loading makes them) and its
// indentation (nodes hung as AttachNodeByIndent hangs them).
//
// Whatever the matcher cannot be certain of, it declines: a fragment of
// another shape or with options it does not cover (siblings tied by a
// sibling link, one a child, the other a descendant, word order, word
// conditions, skipping with sibling groups, first or last conditions or
// inheritance, ditto and discontinuous options, material other than normal
// searched), and per record a line kept whole, a root with a word, a word
// with a blank, a label with a discontinuity number or marked ignored, a
// label the cache cannot give, a count near the store's limit. The caller
// then loads the tree and matches it.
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
