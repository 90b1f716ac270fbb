// fragment_builder.h: tree fragments built from the selected part of a
// corpus tree, the queries the tree window's fragment wizard makes.
//
// The first builder takes a run of selected sibling nodes and reads the full
// option set of the creation wizard: it copies the nodes, may group them
// under a new root, prunes ignored nodes, skipped material and ditto copies,
// chops rows below the selection and cuts nodes too far above the words. The
// second builder (version II) copies the whole tree and keeps the nodes the
// tree window has selected, relaxing the links where unselected nodes went.
//
// Every next link a builder leaves is one of 0, 4, 8, 12, 16, 20: where the
// option bits would combine into a code above 20, it becomes 20 (not tested).
#pragma once

#include <cstdint>

class TreeNode;
struct WordRecord;

// Options of the creation wizard, left by its dialog before a builder runs.
extern std::uint32_t WizardBase;       // 1 tree, 2 text, 3 both: 1
extern std::uint32_t WizardTreeLinks;  // or-ed into kept link bytes (1 ancestor, 4, 8): 0
extern std::uint32_t WizardTextLinks;  // next-word link of every fragment word, 0 to 3: 0
extern std::uint32_t WizardMatchFlags; // 1 keep ditto copies, 2 keep skipped material, 4 group: 0
extern float WizardChopRows;           // rows kept below the selection; FLT_MAX none
extern float WizardTrimRows;           // rows kept above the words; FLT_MAX none

// Bits of WizardFlags the builders read (the others are read by
// TreeNode::InitFragmentFromNode).
inline constexpr std::uint32_t WizardLeaveOutFeatures = 0x80;
inline constexpr std::uint32_t WizardMarkEdges = 0x200;
inline constexpr std::uint32_t WizardMarkEnds = 0x400;
inline constexpr std::uint32_t WizardKeepIgnored = 0x800;
inline constexpr std::uint32_t WizardLooseLeaf = 0x1000;
inline constexpr std::uint32_t WizardOrderedText = 0x2000;
inline constexpr std::uint32_t WizardImmediateTree = 0x4000;

inline constexpr std::uint32_t WizardPruneKeepDitto = 1;
inline constexpr std::uint32_t WizardPruneKeepSkipped = 2;
inline constexpr std::uint32_t WizardPruneGroup = 4;

// Every creation-wizard option back to its default (start of a run; tests).
void SetDefaultWizardOptions();

// The state of one pass of the first builder, set from the options when the
// builder starts.
struct FragmentPassState {
    bool excludeIgnored = true;
    bool excludeSkipped = true;
    bool excludeDitto = true;
    std::uint8_t treeLinks = 0;
    float chopLimit = 0;
    float hedgeLimit = 0;
    std::uint32_t mode = 1;
    TreeNode* root = nullptr;
    // The first-child or next-sibling field through which the node being
    // visited is reached, so that a removed node can be unlinked.
    TreeNode** linkField = nullptr;
};
extern FragmentPassState FragmentPass;

// ---- First builder ----
// The fragment of the selected run from `first` to `last` (the same node, or
// none, for one node; a `last` that is not a later sibling of `first` counts
// as none). None when everything was pruned away. The corpus tree is not
// changed; the caller owns the result.
TreeNode* MakeFragmentFromTree(const TreeNode* first, const TreeNode* last);
// Removes the node (ignored, emptied of word categories, or a ditto copy, as
// the pass excludes them) and answers its next sibling with `removed` set; a
// kept node is relaxed (ignored free, ditto and discontinuity free, its link
// record gone) and answers none.
TreeNode* PruneFragmentNode(TreeNode* node, bool& removed);
// The chop and prune pass from the node at the depth; answers the node to
// visit after it.
TreeNode* ChopFragmentNode(TreeNode* node, int depth);
// The hedge pass from the node: nodes too far above their words are cut out,
// their children lifted with loose links. Answers the node to visit next.
TreeNode* HedgeFragmentNode(TreeNode* node);
// The text-only finish: a bare root over children that are tied to it only
// as descendants in order of their words.
void MakeTextOnlyFragment(TreeNode* root);

// ---- Second builder (version II) ----
// The fragment of the nodes the tree window has selected in the tree.
TreeNode* MakeFragmentFromTreeV2(const TreeNode* root);
// The structure and word bytes of the selected nodes, by the options.
void MarkShapeFlags(TreeNode* node, std::uint32_t options);
// Leaves that are not selected are emptied and removed (or kept as empty
// nodes with immediate tree links); inner nodes that are not selected lose
// their label. Answers 1 when the node is selected.
int PruneUnselectedLeaves(TreeNode* node, std::uint32_t options, int searchOptions);
// Inner nodes that are not selected are cut out, their children lifted as
// descendants; with `immediate` those with a selection below or after them stay.
void CollapseUnselectedNodes(TreeNode* node, bool immediate);
// Walks down from an unselected root through single children to the
// selection; answers the new root.
TreeNode* DescendToSelection(TreeNode* root);

// ---- Shared by both builders ----
// Or-s the bits into the node's link byte; a next link above 20 becomes 20.
void AddFragmentLinkBits(TreeNode* node, std::uint8_t bits);
// The fragment's leaf words chained left to right, the chain's ends cleared;
// the first word.
WordRecord* ChainFragmentWords(TreeNode* root);
// Destroys the node and its subtree, taking their words out of the word
// chain first (the node must already be out of its parent's child chain).
void DeleteFragmentSubtree(TreeNode* node);
// The text lists of the node and of every node below it freed.
void FreeFragmentTextLists(TreeNode* node);
