// tree_stage.h: the tree stage of the fragment matcher. For one corpus tree
// it gathers, for every fragment node and fragment word, the corpus nodes and
// words that could stand for it (candidates), then prunes the lists by the
// relations the fragment asks for between parent and child, neighbouring
// siblings and consecutive words until every list is consistent or one is
// empty. The surviving lists are enumerated into arrangements
// (query/arrangements.h).
//
// A candidate cell holds a corpus node t and a depth d: d > 0 only for a
// conjoin standing for a fragment node with the inherit-if-conjoin bit, d
// coordination levels below the node whose function it takes. The lifted node
// (t followed d times to its parent) is the one that takes the fragment
// node's place among its siblings.
//
// Next link c of a fragment node X relates X's lifted node x to the lifted
// node y of X's next fragment sibling: 0 y is the next kept sibling of x; 4
// same parent, y after x; 8 next or previous kept sibling; 12 same parent,
// either order; 16 neither is an ancestor of the other; 20 no test. Kept
// nodes and words are those of query/matcher_state.h.
//
// The stage keeps its working state in module globals (one match at a time).
#pragma once

#include <cstdint>

class TreeNode;
struct MatchCandidate;
struct NodeSpec;
struct OrderRecord;
struct WordRecord;

// ---- working state ----
// The mark bit of the current gathering pass (0: clear every mark first).
// Gathering uses bits 0 to 30; bit 31 marks the node candidates of one
// pruning test while it runs, and is clear on every node otherwise.
extern std::uint32_t MatchMarkBit;
inline constexpr std::uint32_t PruneMarkBit = 1u << 31;
// Cells the pruning filters have dropped so far (pruning only ever drops
// cells: a pass that drops none leaves every list as it was).
extern std::uint64_t PrunedCellCount;
// What the pairwise relation tests read: the other fragment node's list, the
// next link (0 to 20) or next-word link (0 to 4) under test, and the depth of
// the cell being tested.
extern const MatchCandidate* RelationCandidates;
extern std::uint8_t RelationCode;
extern std::uint8_t WordRelationCode;
extern std::uint8_t CandidateDepth;
// The node whose label the node test fills with a conjoin's label under an
// inherited function; made on first use, none when memory ran out (the
// inherited test then fails).
extern TreeNode* ScratchTreeNode;

// The node followed `depth` times to its parent; none when the tree is not
// that deep above it.
TreeNode* LiftNode(TreeNode* node, int depth);
TreeNode* LiftedNode(const MatchCandidate* cell);

// ---- the stage ----
// 1 when every candidate list is consistent (a match is possible), else 0.
// `options` is the query's search option word: bits 0-5 the MatcherMask,
// bits 6 and up the comparison options. Numbers the corpus words from
// `firstCorpusWord`, gathers candidates in the order of the records, prunes.
int MatchFragmentInTree(TreeNode* tree, TreeNode* fragment, WordRecord* firstFragmentWord,
                        const OrderRecord* records, int recordCount, WordRecord* firstCorpusWord,
                        int options);
// The two halves of MatchFragmentInTree. Gathering sets the matcher's
// options, numbers the corpus words and fills every list the records name,
// in their order; 0 as soon as one stays empty. Pruning (nothing to prune
// with fewer than 2 records) runs the relations to a fixed point, then the
// forward and backward word passes; 0 when some list became empty.
int GatherFragmentCandidates(TreeNode* tree, const OrderRecord* records, int recordCount,
                             WordRecord* firstCorpusWord, int options);
int PruneFragmentCandidates(TreeNode* fragment, WordRecord* firstFragmentWord, int recordCount);
// Fills the fragment node's list: the tree root only for a required root;
// the leaves of the corpus words for a required leaf; the parents of a
// child's candidates, or the children of the parent's, where an immediate
// parent link allows; else every node of the tree.
void GatherNodeCandidates(TreeNode* tree, TreeNode* fragmentNode, WordRecord* firstCorpusWord);
// The node test, plus one cell per coordination level a conjoin may inherit from.
void TestAndAddCandidate(TreeNode* fragmentNode, TreeNode* corpusNode);
// The node test of t against N; with `inheritFrom` t takes that node's
// function and its place (parent, siblings, chain) in the tests that follow.
int FragmentNodeMatches(const TreeNode* fragmentNode, TreeNode* corpusNode, TreeNode* inheritFrom);
// Clears the corpus tree's marks when MatchMarkBit is 0 and starts at bit 1.
void ResetMatchMarks(TreeNode* tree);

// ---- pruning ----
// Prunes the lists of the node's subtree; 0 when some list became empty.
int PruneByRelations(TreeNode* fragmentNode);
// Runs PruneByRelations until no list shrinks; 0 when some list became empty.
int PruneToFixedPoint(TreeNode* fragment);
// Each drops cells and answers the remaining list (none when empty).
MatchCandidate* PruneCandidatesByParent(NodeSpec* spec, const NodeSpec* parentSpec);
MatchCandidate* PruneCandidatesByChild(NodeSpec* spec, const NodeSpec* childSpec);
MatchCandidate* PruneCandidatesByWord(NodeSpec* spec, const WordRecord* fragmentWord);
using CandidateTest = bool (*)(TreeNode* node);
// Drops the cells for which the test fails for every part of the cell's
// node's ditto chain (the node alone when it is in no chain).
MatchCandidate* FilterCandidates(TreeNode* fragmentNode, CandidateTest test);
// The sibling tests FilterCandidates applies (RelationCandidates and
// RelationCode set by the caller; CandidateDepth by FilterCandidates).
bool RelatesToNextSibling(TreeNode* node);
bool RelatesToPreviousSibling(TreeNode* node);

// ---- relations between two single candidates ----
// y (the later fragment sibling's lifted node) and x (the earlier's) stand
// in next link RelationCode.
bool NextLinkHolds(TreeNode* y, TreeNode* x);
// y's words follow x's as the next-word link WordRelationCode asks.
bool WordOrderHolds(TreeNode* y, TreeNode* x);
using NodePairTest = bool (*)(TreeNode* a, TreeNode* b);
// 0 when b is none or a itself; else 1 when the test holds for some pair of
// parts of a's chain and b's chain.
bool AnyChainPairHolds(TreeNode* a, TreeNode* b, NodePairTest test);
// The nearest kept sibling before (after) the node; the stop node is taken
// whatever it is when met first; `noSkipping` leaves the skip rules out and
// `anyPart` lets ditto parts other than heads count.
TreeNode* PrevKeptSibling(const TreeNode* node, const TreeNode* stop, bool noSkipping = false,
                          bool anyPart = false);
TreeNode* NextKeptSibling(const TreeNode* node, const TreeNode* stop, bool noSkipping = false,
                          bool anyPart = false);

// ---- cell-list tests (lifted nodes unless said otherwise) ----
// Frees every cell after the first and clears the first cell's next.
void FreeCellList(MatchCandidate* first);
bool ListHoldsLifted(const MatchCandidate* list, const TreeNode* node);
// The node, or some part of its ditto chain, is a cell's lifted node.
bool ListHoldsNodeOrPart(const MatchCandidate* list, const TreeNode* node);
// Over RelationCandidates: a cell's lifted node has the node as parent.
bool ListHoldsChildOf(const TreeNode* node);
// Over RelationCandidates: a cell's node (not lifted) is not the node or an ancestor of it.
bool ListHasNonAncestor(const TreeNode* node);
bool ListHoldsChild(const MatchCandidate* list, const TreeNode* node);
// A descendant of the node is a cell's node (not lifted).
bool ListHoldsDescendant(const MatchCandidate* list, const TreeNode* node);
// The node's word, or the word of a leaf below it, is a cell's word.
bool ListHoldsWordUnder(const MatchCandidate* list, const TreeNode* node);
// Over RelationCandidates: a cell's node lies outside the node's subtree.
bool ListHasOutsider(const TreeNode* node);
// Over RelationCandidates: from the node on (back), the first sibling that is
// kept or in the list is in the list.
bool NextKeptSiblingInList(const TreeNode* node);
bool PrevKeptSiblingInList(const TreeNode* node);
// Over RelationCandidates: another sibling of the node is in the list.
bool OtherSiblingInList(const TreeNode* node);
// Over RelationCandidates: the node or a later sibling is in the list.
bool LaterSiblingInList(const TreeNode* node);
// Over RelationCandidates: a sibling from first to last inclusive is in the list.
bool SiblingRangeInList(const TreeNode* first, const TreeNode* last);
// A cell's node is an ancestor-or-self of both nodes.
bool CellListHasCommonAncestor(const MatchCandidate* list, const TreeNode* a, const TreeNode* b);

// The head of the node's ditto chain, or the node; the last part, or the node.
TreeNode* ChainHead(TreeNode* node);
TreeNode* ChainLast(TreeNode* node);

// ---- the whole stage for one fragment and one tree ----
// Prepared fragment (a search or working copy), its order records and word
// chain, against one corpus tree: MatchFragmentInTree, then, when it
// succeeds, CollectArrangements. Answers the number of distinct arrangements;
// the blocks are handed out in `arrangements` (none when 0).
struct ArrangementBlock;
struct ArrangementOwner;
int MatchTreeStage(TreeNode* fragment, WordRecord* firstFragmentWord, const OrderRecord* records,
                   int recordCount, int nodeCount, TreeNode* tree, WordRecord* firstCorpusWord, int options,
                   const ArrangementOwner* owner, ArrangementBlock** arrangements);
