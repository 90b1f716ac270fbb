// tree_writer.h: writing trees out: the tree text format (corpus trees,
// edited trees, fragment files), running text with or without tags, mark-up
// elements, the flat sentence text, and wrapped text lists.
//
// Modes of WriteTree: 2 tree text, 1 running text with tags, 0 running text.
// Tree text writes one line per node, n blanks of indentation at depth n:
//   FUNC,CAT(features) {word}                      a corpus node
//   formula :{word} [codes]+n                      a fragment node
// with the text lists as "[...]" lines wrapped at 60 characters.
#pragma once

#include "core/dllist.h"

#include <cstdio>

class TreeNode;
struct WordRecord;

inline constexpr int WriteRunningText = 0;
inline constexpr int WriteRunningTags = 1;
inline constexpr int WriteTreeText = 2;

// Export switches, set by the result and mark-up exports around a write.
extern bool WriteMarkupMode;              // nodes as mark-up elements (default off)
extern bool WriteTextLists;               // the nodes' text lists (default on)
extern bool WriteMatchMarks;              // highlighted nodes and words marked (default off)
extern bool WriteConcordance;             // one hit per line (default off)
extern WordRecord* ConcordanceAnchors[2]; // the words that frame the hit
extern int WriteWordCounter;              // words written in running text since the caller reset it

// Writes the node and its subtree.
void WriteTree(TreeNode* node, std::FILE* file, int indent, int mode);
// The sentence text of the root's children.
void WriteSentenceText(TreeNode* root, std::FILE* file);
// A text list wrapped at 60 characters: in line mode each line "[...]" and a
// line feed (no brackets in mark-up mode); otherwise lines separated by line
// feeds, the last followed by a blank.
void WriteTextList(const DLLIST* list, std::FILE* file, bool lineMode);
