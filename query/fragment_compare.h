// fragment_compare.h: comparing two prepared fragments (so that equal query
// leaves can share one result) and the small questions asked of a fragment's
// words and logic.
#pragma once

class TreeNode;
struct NodeSpec;

// Equal labels or logic, child counts, specifications (NodeSpecsEquivalent)
// and words, node for node. With strict marks the focus marks count too.
bool FragmentsEqual(const TreeNode* a, const TreeNode* b, bool strictMarks);
// The two nodes' specifications ask the same of a corpus node, leaving out
// the conditions a's place in its fragment already decides (a last-child bit
// beside a next link that fixes the order, for instance).
bool NodeSpecsEquivalent(const TreeNode* a, const TreeNode* b, bool strictMarks);
// The node or a descendant holds a word with text.
bool FragmentHasWordText(const TreeNode* node);
// Some element of the node's logic without children lacks the Exact flag;
// false without logic.
bool NodeLogicHasInexactLeaf(const TreeNode* node);
