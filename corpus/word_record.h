// word_record.h: WordRecord, the word of a syntax-tree leaf, its lifetime,
// its text before and after normalisation, its compiled pattern and the link
// bits a fragment node made from its leaf gets.
//
// The words of a tree are chained left to right through next and previous
// (TreeNode::LinkLeafWords). In a fragment the word is a pattern and carries
// the matcher's candidate list; in a corpus sentence the slot of the back
// letters holds the open mark-up tags instead (a corpus word never has letter
// constraints, so `hasLetters` tells the two uses apart).
#pragma once

#include <cstddef>
#include <cstdint>

class TreeNode;
class WILD_PROP;
struct MatchCandidate;

// The length of the letter-constraint arrays less one.
extern int MaxWordLength;

// Bits of WordRecord::flags.
inline constexpr std::uint32_t WordDistanceMask = 63; // highlight distance, 63 none
inline constexpr std::uint32_t WordHighlighted = 64;
inline constexpr std::uint32_t WordMarked = 128;  // weighted mix; an id attribute in export
inline constexpr std::uint32_t WordTouched = 256; // touched by the current highlight pass

struct WordRecord {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    char* text;                 // owned: trimmed, entities decoded, possibly lower-cased
    char* sourceText;           // owned: the text before normalisation, none when unchanged
    WILD_PROP* pattern;         // owned compiled pattern of the text
    TreeNode* leaf;             // the leaf that owns the record
    WordRecord* next;           // next word of the sentence or fragment
    WordRecord* previous;       // previous word
    std::uint8_t* frontLetters; // owned: letter constraints from the start (MaxWordLength + 1)
    union {
        std::uint8_t* backLetters; // owned: letter constraints from the end, while hasLetters
        std::uint32_t openTags;    // corpus words: the open-tag set of the mark-up scan
    };
    std::uint32_t colour;            // highlight colour, red in the low byte
    std::int32_t index;              // place in the sentence during a match; required length
    std::uint32_t flags;             // see the Word* bits above
    std::int32_t mixCount;           // colours mixed into `colour`
    void* layoutBlock;               // the line-layout block of the word's token, set when measured
    std::int32_t layoutToken;        // the token's index in that block
    std::int32_t tagNumber;          // mark-up tag number + 1 of the last overlap, 0 none
    std::uint8_t patternOptions;     // comparison options `pattern` was compiled with
    std::uint8_t hasLetters;         // 1 while letter constraints exist
    std::uint8_t tagDigit;           // low four bits: the digit of the last "[" tag
    MatchCandidate* candidates;      // owned candidate list of a fragment word
    MatchCandidate** candidatesTail; // address of the last cell's next field
};

// Every field zero.
void ClearWordRecord(WordRecord* word);
// A new cleared record from the pool, or nullptr.
WordRecord* NewWordRecord();

// Clears the record; a non-empty text becomes a trimmed copy; the leaf is set;
// with a previous word the record is linked after it.
void InitWordFromText(WordRecord* word, const char* text, TreeNode* leaf, WordRecord* previous);
// Clears the record and takes copies of both texts and the leaf; not linked.
void InitWord(WordRecord* word, const char* text, const char* sourceText, TreeNode* leaf);
// A copy of every field with the given leaf: no neighbours, no candidates,
// both texts duplicated, the pattern deep-copied, letter arrays duplicated.
void CopyWord(WordRecord* word, const WordRecord* source, TreeNode* leaf);
// Frees what the record owns (not the record).
void FreeWord(WordRecord* word);
// FreeWord and then the record; nullptr does nothing.
void DeleteWord(WordRecord* word);
// Joins the neighbours to each other; answers 1.
int UnlinkWord(WordRecord* word);
// The old texts are freed and `newText` (ownership passes) becomes the text;
// normalised when asked; the pattern is compiled again. Answers 1.
int SetWordText(WordRecord* word, char* newText, bool normalise);
void NormaliseWord(WordRecord* word);
void NormaliseWords(WordRecord* first);
void LowerCaseWord(WordRecord* word);
// Compares the source texts, or the texts where a record has none; byte-exact.
bool SameWordText(const WordRecord* a, const WordRecord* b);
// Compiles the text into `pattern` under the current comparison options.
int CompileWordPattern(WordRecord* word);
// The text of the word as written out: its source text, else its text.
inline const char* WordOutputText(const WordRecord* word)
{
    return word->sourceText ? word->sourceText : word->text;
}

// The word byte a fragment node made from the word's leaf gets (first/last
// word pairs and the next-word link "after" or "immediately after"); with a
// non-zero mode only neighbours in normal material count.
std::uint8_t GetWordLinkBits(const WordRecord* word, int mode);

// The next (or previous) word, passing over pauses, interjections and "just".
WordRecord* NextLexicalWord(WordRecord* word, bool backwards);

// Removes the text from, or puts it in front of, the text list that follows
// the word (the next word's leaf's text before, or the root's text after).
void RemoveTextAfterWord(WordRecord* word, const char* text);
void InsertTextAfterWord(WordRecord* word, const char* text);
