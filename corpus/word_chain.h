// word_chain.h: operations over the chain of words of a tree: the sentence
// text, the size of the text lists, and the ditto bookkeeping the tree reader's
// finishing pass, the tree editor and the export use.
#pragma once

#include <cstdint>

class TreeNode;
struct WordRecord;

// The text of the words from `first` up to (not including) `end` in
// ScratchText; `limit` (at most 2038) bounds its length. Unless mode is 3,
// words whose leaf has no label, or whose ignored bit differs from bit 1 of
// the mode, are passed over. With tags every word is followed by "+<label>"
// in display coding; with ellipsis a text stopped by the limit ends in "...".
char* WordsToText(WordRecord* first, int limit, WordRecord* end, int mode, bool withTags, bool ellipsis);
// The size of the text lists of the node and of every word's leaf; `textLength`
// receives the sum over the words of their text length plus 1.
int MeasureWordListText(WordRecord* first, TreeNode* node, int& textLength);

// Ditto bookkeeping; each walks the words from `first`.
int MarkDiscontinuousDittoChains(WordRecord* first);
void LinkWordsByDiscontinuity(WordRecord* first);
int UpdateDittoLinkGroups(WordRecord* first);
int NumberLinkGroups(WordRecord* first);
// One pointer per word: its leaf's chain head (none without a link record);
// a pool array that RestoreLinkTargets frees.
TreeNode** CollectLinkTargets(WordRecord* first);
void RestoreLinkTargets(WordRecord* first, TreeNode** targets);
void ChainLinkedWords(WordRecord* first);
