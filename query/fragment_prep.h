// fragment_prep.h: the search copy of a tree fragment. What a fragment's
// shape implies (a node with a next sibling is not the last child, a node
// with children is no leaf, siblings whose words are adjacent are adjacent)
// is written into every node's NodeSpec, and each node's logic is expanded
// into label-pattern alternatives, simplified and normalised, so that the
// index stage and the tree stage read one settled form.
#pragma once

#include <cstdint>

class TreeNode;
struct NodeSpec;

// The ignored pair ApplyDefaultIgnoredBits gives nodes that leave it open:
// 1 ignored, 2 not ignored. Set by the caller before the walk.
extern std::uint8_t DefaultIgnoredBits;

// A new fragment: a copy of the whole subtree with its leaf words chained
// (every leaf gets a word record, possibly without text), the link,
// structure and word bytes derived and the logic normalised. None when the
// pool has no room for the root.
TreeNode* CopyFragmentForSearch(const TreeNode* fragment);

// The derived flags of one node: root and not-root, the sibling links and
// the first/last-child conditions they settle, not-leaf for a node with
// children, then the logic expanded, simplified and normalised.
void DeriveNodeLinkFlags(TreeNode* node);
// DeriveNodeLinkFlags on the node, then on each descendant.
void DeriveLinkFlagsRecursive(TreeNode* node);
// A next link of "after" or looser is tightened when the node's rightmost
// word and its next sibling's leftmost word are linked as consecutive words.
void TightenNextLinkByWords(TreeNode* node);
// Words linked as "immediately after" or "after" are not the last (their
// leaf) and not the first (the next word's leaf); inner nodes get word byte 4.
void DeriveWordLinks(TreeNode* node);

// Tree visitor: a node whose ignored pair is open and that is required to be
// a leaf, or is neither the root nor required to be the root, takes
// DefaultIgnoredBits.
void ApplyDefaultIgnoredBits(TreeNode* node);
// The whole fragment through ApplyDefaultIgnoredBits with the pair given.
void ApplyDefaultIgnoredBitsToFragment(TreeNode* fragment, std::uint8_t bits);

// The node's logic replaced by its simplified form.
void SimplifyNodeLogic(TreeNode* node);
// The set-form leaves of the logic expanded for the leaf mode of the
// structure byte.
void ExpandNodeLogicSets(TreeNode* node);
// Label patterns of the logic back into term lists, on the node and, when
// asked, every descendant.
void ConvertFragmentLogicPatterns(TreeNode* node, bool recursive);
