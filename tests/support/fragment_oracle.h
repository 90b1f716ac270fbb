// fragment_oracle.h: a brute-force fragment matcher for tests: it decides
// by trying every assignment what the index stage must never lose and what
// the tree stage must find.
//
// The fragment is a search copy (CopyFragmentForSearch). An embedding gives
// every fragment node N a corpus node t with a depth d (d > 0 only when N
// has the inherit-if-conjoin bit and t is a conjoin d coordination levels
// below the node whose function it takes); the lifted node l is t followed d
// times to its parent. It must hold that:
//   - t passes the node test: material in the query's mask, a parent when N
//     has one, leaf and root pairs, the logic accepting t's label (with the
//     function of the coordination for an inherited conjoin) through the
//     program's own pattern matcher, a next sibling when N's next link is 4
//     or less, first/last child by kept siblings (not first/not last by
//     siblings in searched material), ditto and discontinuity pairs, and for a
//     required leaf with word text the word test;
//   - parent link 0: l's parent is the parent's t; link 1: the parent's t is
//     a proper ancestor of l;
//   - for consecutive fragment siblings X, Y with X's next link c other than
//     20, some part of l(Y)'s ditto chain and some part of l(X)'s (each node
//     its own chain without a link record) stand in relation c: 0 next kept
//     sibling (no kept sibling between, the sibling itself kept or not), 4
//     same parent and after, 8 next or previous kept sibling, 12
//     same parent, 16 neither an ancestor-or-self of the other. So the map
//     is injective wherever a next link is tested; under link 20 two
//     siblings may share one corpus node. With X's next-word link c' other
//     than 4, the leftmost leaf of l(Y) follows the rightmost leaf of l(X)
//     (some chain parts of each): for even c' the first leaf met walking back
//     from its word that is the other or kept is the other, for odd c' that
//     word is at or after the other's; for 2 and 3 also the other way round;
//   - every fragment word w (every leaf has one) gets a corpus word q with
//     the word test (text, first/last word by kept words), below the t of
//     w's leaf (q's own leaf when the leaf is required to be a leaf); with v
//     the previous fragment word and c v's next-word link: 0 the nearest kept
//     word before q (stopping at v's word) is v's word; 1 that word exists
//     and is not before v's word; 2 as 0, or the nearest kept word after q
//     (stopping at v's word) is v's word; 3 q is not v's word; 4 nothing.
// Kept nodes and words follow the skip rules: the query's skip bits say
// whether skipping applies, the program-wide IgnoreOptions which classes
// are skipped.
//
// Counting follows the arrangements: each fragment node's candidate cells
// are the choices (t, d) some embedding makes for it, in tree order; for a
// leaf whose word has no text, a run of cells each holding the next ditto
// part of the one before is one cell (the first part stands for the run).
// The count is the number of distinct tuples of cells over the embeddings
// (an embedding counts once however many word assignments it has).
// Too many: the arrangements are grown as the program grows them, one per
// root cell, then node by node in number order (a parent's children
// together, then each child's own children), each arrangement copied for
// every further cell that fits its parent and previous sibling (parent link,
// next link, next-word link); when a copy or the final count would pass
// MostArrangements, the sentence is left out. The words' own growth is not
// simulated (only its final count is held to the limit).
#pragma once

#include <cstdint>

class TreeNode;

struct OracleResult {
    int count = 0;        // embeddings, as arrangements are counted
    bool tooMany = false; // more than the program can hold: left out
};

// Matches the prepared fragment against the corpus tree under the query's
// search option word (material, skip, case and accent bits). Sets
// MatcherMask and ComparisonOptions as the matcher does, compiles the
// fragment's word patterns under the query's options, and leaves both
// globals as they were.
OracleResult MatchFragmentByBruteForce(TreeNode* fragment, TreeNode* tree, int searchOptions);

// The most arrangements the program holds for a fragment of `entries`
// entries per arrangement (33 blocks of at least 128 entries).
int MostArrangements(int entries);
