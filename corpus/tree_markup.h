// tree_markup.h: mark-up inside trees: the problem comment "<O!> ... </O!>",
// the sentence marker and sentence marks "<#>" "</#>", the tag table and the
// open tags at each word, and tag stretches over ranges of words. The
// TreeNode members are declared in tree_node.h.
//
// Mark-up lives in the text lists: a token before a word in the text before
// of that word's leaf, the text before the root in the root's text before, and
// the text after the last word in the root's text after.
#pragma once

#include "core/dllist.h"

#include <cstdint>

class TreeNode;
struct WordRecord;

// The tag table: tags 0 to 24 are tracked in the open-tag set (bit i for tag i).
inline constexpr int MarkupTagCount = 32;
extern const char* const MarkupTagNames[MarkupTagCount];
inline constexpr int TrackedMarkupTags = 25;
inline constexpr int MarkupTagWord = 0;                    // "w"
inline constexpr int MarkupTagBracket = 16;                // "[" with an optional digit
inline constexpr int MarkupTagMarker = 33;                 // a token beginning with "<#"
inline constexpr int MarkupTagDollar = 34;                 // a token beginning with "<$"
inline constexpr std::uint32_t MarkupWordStart = 1u << 31; // a "<w>" opened just before the word

// The state of the open-tag scan, shared by ScanMarkupTags and ScanWordMarkupTags.
extern std::uint32_t OpenMarkupTags;
extern int MarkupTagRepeated;
extern int MarkupTagDigit;

// The block and position of the first "<O!>" in the node's text before (the
// cursor is left on the next "<" after it); nullptr when there is none.
DLLIST* FindProblemComment(TreeNode* node, DLLIST*& cursorBlock, int& cursorIndex, int& start);
// A new pool copy of the comment's text, nullptr when there is no comment.
char* GetProblemCommentText(TreeNode* root);
void RemoveProblemComment(TreeNode* root);
// Removes the comment; with a text, appends "<O!>", the text and "</O!>".
void SetProblemComment(TreeNode* root, const char* text);
// 0 no comment, 2 an empty one, 1 a comment with text.
int GetProblemCommentState(TreeNode* root);

// The first sentence marker of the node's text before: the speaker code (0
// without a marker, the out fields then 0).
int ParseSentenceMarker(TreeNode* node, int& unitNumber, int& secondNumber, int& isX);

// The tag index of a token beginning with "<": -1 when it has no ">" or its
// name is not in the table. `closing` tells a "</...>" token; `digit` the
// digit after "[" (0 when none).
int LookUpMarkupTag(const char* token, bool& closing, int& digit);
// Scans the tokens of a text list for the word: opens and closes tags in
// OpenMarkupTags; a tag opened while open or closed while not open marks the
// word (tagNumber) and sets MarkupTagRepeated.
void ScanWordMarkupTags(WordRecord* word, const DLLIST* list);
// The open-tag state of every word of the sentence; 1 when a tag is still
// open at the end or an overlap was found.
int ScanMarkupTags(TreeNode* root, WordRecord* first);

// True when the display distance shows every level, or exceeds the highlight
// distance of the node's word.
bool WordWithinHighlightDistance(const TreeNode* node);
