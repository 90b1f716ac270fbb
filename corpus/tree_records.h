// tree_records.h: reading a text's trees from its tree file ("<code>.COR",
// one tree after the other, each ended by an empty line, sentence 1 first)
// through its offset file (cix_file.h), and its edited trees
// ("<EditFolder>\<code>\f%04d.int", one tree each, an empty file counting as
// none), with the finishing pass every tree read from a file goes through.
//
// The callers keep a text's two files open while they read its sentences and
// pass them in; a missing file is never reported here (the loader does that).
#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <cstdio>
#include <string>

class TreeNode;
struct WordRecord;

// The pass after reading: ignored state rolled up from the leaves, text lines
// moved down to the first leaf, compound leaves split into ditto chains, the
// words chained left to right, ditto and discontinuity chains rebuilt, and
// (with the flag) the words normalised. The first word of the tree, or none
// for no tree.
WordRecord* FinishLoadedTree(TreeNode* root, bool normalise);

// Seeks the tree file to the offset and reads one tree, finished; its first
// word goes to `first_word`. None when the file is missing, the seek fails or
// nothing stands there (an offset at or past the end).
TreeNode* ReadTreeAtOffset(std::FILE* tree_file, long offset, WordRecord*& first_word);
// Reads one tree record from the current position and frees it; always 1.
int SkipTreeRecord(std::FILE* tree_file);
// Positions the tree file on sentence n's record by walking back to the
// nearest earlier sentence with a real offset and skipping the records in
// between (a replaced sentence's old record stays in the file, so this reaches
// its unedited tree); the position reached goes to `offset` and the tree
// there is read. None for a sentence past the count.
TreeNode* ReadTreeAfterNearestOffset(std::FILE* tree_file, std::FILE* cix_file, int n,
                                     WordRecord*& first_word, std::int32_t& offset);
// The same walk without the read: the byte offset of sentence n's record, or
// -1 for a sentence past the count.
long SeekTreeRecord(std::FILE* cix_file, int n, std::FILE* tree_file);

// The edited tree of sentence n of a text, or none (no file, or an empty
// one). A file written later than `latest` moves `latest` on to its time.
TreeNode* ReadEditedTree(int text_number, int n, WordRecord*& first_word, FILETIME& latest);
// Rereads the edited tree into `slot` only when its file was written after
// `known` (the tree in the slot is then destroyed and replaced): 1 when the
// slot was replaced, else 0 and the slot as it was.
int ReadEditedTreeForView(TreeNode*& slot, int text_number, int n, WordRecord*& first_word, FILETIME& latest,
                          const FILETIME& known);
// The tree of sentence n through the offset file: a real offset is read
// directly; a replaced entry gives the edited tree, or, when that is gone,
// the unedited record. The offset looked up (or reached by the walk) goes to
// `offset`; none for a sentence past the count (offset -1).
TreeNode* LoadTreeViaCix(std::FILE* tree_file, std::FILE* cix_file, int text_number, int n,
                         WordRecord*& first_word, std::int32_t& offset, FILETIME& latest);

// The path of sentence n's edited-tree file; empty when the text has no code.
std::string EditedTreePath(int text_number, int n);
