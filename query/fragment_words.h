// fragment_words.h: the words of a fragment against the words of a corpus
// sentence: the word test, candidate lists pruned by the leaf's node
// candidates and by the next-word links between consecutive fragment words,
// the setters of those links, and the letter queries of the map windows.
//
// Next-word link c of a fragment leaf, relating its word w to the next
// fragment word's corpus word: 0 the next kept word after w's; 1 somewhere
// after; 2 the next or the previous kept word; 3 before or after; 4 no test.
#pragma once

#include <cstdint>

class EL;
class TreeNode;
struct MatchCandidate;
struct WordRecord;

// True when the fragment word has no pattern; else whether its pattern
// accepts the corpus word's text or, for a text with break points, one of
// its spellings. Symbols are folded under the current ComparisonOptions.
bool WordTextMatches(const WordRecord* fragmentWord, const WordRecord* corpusWord);
// The word test of the tree stage: the text, then the first-word and
// last-word conditions of the fragment word's leaf (first and last by kept
// words; "not first" and "not last" by words in searched material).
bool WordFitsFragmentWord(const WordRecord* fragmentWord, const WordRecord* corpusWord);

// From the word's previous (next) word on, the first that is the stop word
// or whose leaf is kept; none at the sentence's edge.
WordRecord* PrevKeptWord(const WordRecord* word, const WordRecord* stop);
WordRecord* NextKeptWord(const WordRecord* word, const WordRecord* stop);

// ---- candidate lists of a fragment word ----
// Appends a cell holding the corpus word; false when the pool had no room.
bool AddWordCandidate(WordRecord* fragmentWord, WordRecord* corpusWord);
// Frees the word's candidate cells.
void ClearWordCandidates(WordRecord* fragmentWord);
// The word's candidates: the words of its leaf's node candidates when the
// leaf is required to be a leaf and has some, else every corpus word from the
// first on that WordFitsFragmentWord accepts, in sentence order.
MatchCandidate* CollectWordCandidates(WordRecord* firstCorpusWord, WordRecord* fragmentWord);
// Keeps the cells whose word's leaf is a node candidate of the fragment
// word's leaf (or, when that leaf may have children, lies below one).
MatchCandidate* PruneWordCandidates(WordRecord* fragmentWord);
// Keeps the cells that the previous fragment word's candidates and next-word
// link allow; none when nothing is left.
MatchCandidate* PruneCandidatesByPreviousWord(WordRecord* fragmentWord);
// The same with the next fragment word and the word's own next-word link.
MatchCandidate* PruneCandidatesByNextWord(WordRecord* fragmentWord);

// ---- cell-list tests over corpus words ----
// The word or a later (earlier) word is a cell's word.
bool FollowingWordInCellList(const MatchCandidate* list, const WordRecord* word);
bool PrecedingWordInCellList(const MatchCandidate* list, const WordRecord* word);
// Walking from the word on (back), the first word that is in the list or
// whose leaf is kept is in the list.
bool NextKeptWordInCellList(const MatchCandidate* list, const WordRecord* word);
bool PrevKeptWordInCellList(const MatchCandidate* list, const WordRecord* word);

// ---- the fragment builder's word links ----
// Every word's leaf gets the next-word link, is required to be a leaf and
// loses "not a leaf".
void SetWordLinkKinds(WordRecord* firstWord, std::uint8_t link);
// Option bit 8192: words are in order (link 1, or 0 between two leaves both
// carrying the second focus mark); without it every link is unknown (4).
inline constexpr std::uint32_t WordLinksInOrderOption = 8192;
void SetWordLinkKindsFromOptions(WordRecord* firstWord, std::uint32_t options);

// ---- letter queries of the map windows ----
// Kinds of term a letter query collects.
inline constexpr int LetterKindFunctions = 32;
inline constexpr int LetterKindCategories = 64;
inline constexpr int LetterKindFeatures = 128;
// Every term of the array whose long name begins with the letter as given,
// or whose identifier begins with it in lower case, becomes a new last
// alternative of the node's logic holding that one term in the list of the
// kind. Answers the number added.
int AddTermsByInitial(TreeNode* node, char letter, int kind, EL* const* terms, int count);
// A new fragment node whose logic has one alternative per feature (Shift
// held), or per function and category (by the kinds bits) beginning with the
// letter; none when no term begins with it.
TreeNode* MakeLetterQuery(char letter, int kinds);
