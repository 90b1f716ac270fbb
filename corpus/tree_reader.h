// tree_reader.h: reading trees from the indented tree text format.
//
// One tree: text lines "[...]" (before the node that follows them), then one
// line per node, its depth given by its indentation (a blank counts 1, a tab
// 3), the root first:
//
//   [<#1:1:A> <sent>]
//   PU,CL(main)
//    SU,NP
//     NPHD,PRON(pers,sing) {I}
//
// Structural faults are corrected silently: an indented root goes to
// indentation 0, a child at indentation 0 shifts the rest of the tree by one,
// a line indented more than one level deeper hangs one level below the line
// before it, and a line that would be the child of a node with a word becomes
// its sibling (a root with a word is split under a new "PU" root). In
// blank-line mode an empty line ends a tree, so that a file can hold many.
#pragma once

#include <cstdio>
#include <string>

class TreeNode;

// Mode bit of ReadTree: the fragment syntax.
inline constexpr int TreeModeFragment = 2;

// Reads one tree from the file position on into the root (cleared first);
// an empty, cleared root at the end of the file.
TreeNode* ReadTree(TreeNode* root, std::FILE* file, int mode);
// Hangs the new node into the tree by its indentation relative to the node
// read before it; answers 1.
int AttachNodeByIndent(TreeNode* node, TreeNode* previous);
// The text lines before a node go to its textBefore, its indentation to its
// number; the node text is returned (empty at the end of the tree or file).
std::string ReadTreeLine(TreeNode* node, std::FILE* file);
// The text-line part of ReadTreeLine.
void ReadTreeTextLines(TreeNode* node, std::FILE* file);
// Skips control characters (not blanks, not tabs) and leaves the next
// character in `next` (EOF at the end), unread; in blank-line mode false when
// two or more line feeds were skipped.
bool SkipTreeWhitespace(std::FILE* file, int& next);
// True when the root holds nothing read (the end of the file was reached).
bool IsEmptyTree(const TreeNode* root);
