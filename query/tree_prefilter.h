// tree_prefilter.h: the search's test of a unit before its tree is built:
// from the compact record of the tree alone (compact_tree_file.h), whether a
// prepared fragment leaf certainly has no match in it, so that the search
// need not build a tree no waiting query can match.
//
// The test is a necessary condition of the tree stage (tree_stage.h), never
// more: it rejects a tree only when MatchTree would answer 0 for it.
// Gathering gives every fragment node of the order records, and every
// fragment word, at least one candidate, or the stage answers 0; each node
// candidate passes the node test, each word candidate the word test. The
// prefilter asks whether the record has, for every fragment node, a node that
// could pass the label part of the node test, and, for every fragment word,
// a word that could pass its text test. Each answer is the program's own test
// on a scratch label or word made as loading makes them:
//   - a label is the label cache's entry of the record's label text, with
//     the flag bits loading may still change (ignored, partly ignored,
//     discontinuous) tried every way; a conjoin may stand for a fragment
//     node that inherits its coordination's function, with any function;
//   - a word is the record's word trimmed and normalised as loading does; a
//     word with a blank (split into a ditto chain when loaded) may be
//     anything, and a node without a word may be a leaf with an empty word;
//   - a fragment leaf whose word is matched (a word record of its own) needs
//     one corpus node that passes both, since pruning keeps only node
//     candidates whose word is a candidate of the fragment word; a node
//     without a word may be the parent of one that fits;
//   - a line kept whole in the record may be anything.
// Every other part of the node and word tests only rejects, and is left out.
//
// Answers are kept per label text and word text of the file being read,
// under its serial number and the grammar generation, and belong to the
// leaf's preparation the prefilter was made for: a prefilter is made when
// its query joins the search and freed when it leaves.
#pragma once

#include "corpus/compact_tree_file.h"

#include <vector>

class CQUERY;
class TreePrefilter;

// A prefilter for the leaf as it is prepared now; none when its match is not
// one the prefilter can judge (not a prepared fragment leaf, a negated or
// held-back leaf, more than 63 fragment nodes or words), or memory ran out.
TreePrefilter* NewTreePrefilter(const CQUERY* leaf);
// Frees the prefilter; none does nothing.
void DeleteTreePrefilter(TreePrefilter* prefilter);

// True when the tree whose record has the nodes given (ReadCompactRecordNodes
// of the file) certainly holds no match of the leaf; false when it may, or
// when the leaf is no longer prepared as it was when the prefilter was made.
// Leaves the matcher's option globals and the symbol mode as they were.
bool TreePrefilterRejects(TreePrefilter* prefilter, const CQUERY* leaf, CompactTreeFile* file,
                          const std::vector<CompactNodeView>& nodes);
// Whether asking the prefilter is still worth its cost: false once it has
// judged many records and rejected few of them (a query most of whose
// candidates match), so that the search stops reading records for it.
bool TreePrefilterWorthAsking(const TreePrefilter* prefilter);
