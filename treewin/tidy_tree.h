// tidy_tree.h: Tidy Tree (Shift+F7 in a corpus-tree editor): the features of
// every node set and cleared by fixed rules of the corpus grammar.
#pragma once

#include <string>

class TreeNode;
struct TreeWindow;

// Looks up the grammar terms the rules name (before every tidy).
void CacheGrammarTermIds();
// The rules need the comparison slots of ADJ and AJP: without either the
// tidy is refused and the tree stays as it is.
bool TidyRulesAvailable();
// The rules on one node.
void TidyNodeFeatures(TreeNode* node);
// Every node, children before parents, then the root; true when a label or
// word changed.
bool TidyTreeNodes(TreeNode* root);
// The tree text (mode 2) of a tree.
std::string TreeTextOf(TreeNode* root);
// Command 802 in an unlocked corpus-tree editor: 1 when the tree changed
// (the window's changed mark is then set).
int TidyTree(TreeWindow* tree);
