// word_record.cpp: word records: lifetime, texts and their normalisation, the
// compiled pattern, link bits, and the text lists that follow a word.
#include "corpus/word_record.h"

#include "core/charlist.h"
#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "core/text_util.h"
#include "corpus/feature_slots.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_class_ids.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <cstring>

// Creates, copies, changes and frees word records, which are linked both ways and point to a leaf
// they do not own. A record owns its text, source text, compiled pattern and match candidates, and
// its letter arrays when hasLetters is set. New text passes through SetWordText, which normalises
// it on request by lower-casing and decoding entities, and then compiles the pattern. The first
// form of a normalised text stays in `sourceText`, which also shows that the work is done.
// Deleting a word does not unlink it, so UnlinkWord has to come first.
int MaxWordLength = 40;

namespace {

// A pool copy of the text without surrounding blanks (runs of blanks inside
// become one); nullptr for a text that is empty or all blanks.
char* dup_trimmed(const char* text)
{
    if (!text || !*text)
        return nullptr;
    char* copy = DupString(text);
    if (!copy)
        return nullptr;
    char* start = TrimBlanks(copy);
    if (!*start) {
        FreeBlock(copy);
        return nullptr;
    }
    // The text moves to the front of its block, because the pointer returned must be the one
    // FreeBlock can release. The two ranges overlap, hence memmove.
    if (start != copy)
        std::memmove(copy, start, std::strlen(start) + 1);
    return copy;
}

std::uint8_t* dup_letters(const std::uint8_t* letters)
{
    if (!letters)
        return nullptr;
    // Reads as many bytes as MaxWordLength says now, so that value must not grow while letter
    // arrays exist.
    std::size_t n = static_cast<std::size_t>(MaxWordLength) + 1;
    auto* copy = static_cast<std::uint8_t*>(PoolAlloc(n));
    if (copy)
        std::memcpy(copy, letters, n);
    return copy;
}

TreeNode* root_of(TreeNode* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

// The text list that decides whether a word is lower-cased.
DLLIST* deciding_list(const WordRecord* word)
{
    if (!word->leaf)
        return nullptr;
    if (word->leaf->textBefore)
        return word->leaf->textBefore;
    // Only the first word falls back on the root's list, as the text before the whole tree also
    // stands before that word.
    if (!word->previous)
        if (TreeNode* root = root_of(word->leaf))
            return root->textBefore;
    return nullptr;
}

bool is_lexical_filler(const WordRecord* word)
{
    const TreeNode* leaf = word->leaf;
    std::uint32_t category = leaf && leaf->label ? leaf->label[LabelCategoryField] : 0;
    // The test for 0 matters: a leaf without a label has category 0, and so does a term the
    // grammar lacks, and the two would otherwise match.
    if (category != 0 && (category == WordClassIds.pause || category == WordClassIds.interjection))
        return true;
    return word->text && SameTextIgnoringCase(word->text, "just");
}

// The list that follows the word: the next word's leaf's text before, or for
// the last word the text after of the tree's root.
DLLIST** following_list(WordRecord* word)
{
    // Gives the address of the list pointer, so that callers can change the list's first block. A
    // next word without a leaf gives no list.
    if (word->next)
        return word->next->leaf ? &word->next->leaf->textBefore : nullptr;
    TreeNode* root = root_of(word->leaf);
    return root ? &root->textAfter : nullptr;
}

} // namespace

// Being noexcept, it makes a `new` expression yield nullptr when the pool has no block, with no
// constructor run on it.
void* WordRecord::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void WordRecord::operator delete(void* block) noexcept { FreeBlock(block); }

// Frees nothing, so it suits only records that own nothing yet.
void ClearWordRecord(WordRecord* word)
{
    if (word)
        std::memset(static_cast<void*>(word), 0, sizeof(WordRecord));
}

WordRecord* NewWordRecord()
{
    auto* word = static_cast<WordRecord*>(PoolAlloc(sizeof(WordRecord)));
    ClearWordRecord(word);
    return word;
}

void InitWordFromText(WordRecord* word, const char* text, TreeNode* leaf, WordRecord* previous)
{
    ClearWordRecord(word);
    // Text that is empty or all blanks leaves the word without text.
    word->text = dup_trimmed(text);
    word->leaf = leaf;
    if (previous) {
        word->next = previous->next;
        previous->next = word;
        word->previous = previous;
    }
}

void InitWord(WordRecord* word, const char* text, const char* sourceText, TreeNode* leaf)
{
    ClearWordRecord(word);
    word->text = DupString(text);
    // A word given a source text counts as normalised, and NormaliseWord will pass it by.
    word->sourceText = DupString(sourceText);
    word->leaf = leaf;
}

void CopyWord(WordRecord* word, const WordRecord* source, TreeNode* leaf)
{
    // The raw copy shares every pointer with the source. Each owned one is then replaced by a copy
    // or cleared, or both words would free the same block.
    std::memcpy(static_cast<void*>(word), source, sizeof(WordRecord));
    word->leaf = leaf;
    word->next = nullptr;
    word->previous = nullptr;
    word->candidates = nullptr;
    word->candidatesTail = nullptr;
    word->layoutBlock = nullptr; // the copy has no token of its own yet
    word->layoutToken = 0;
    word->text = DupString(source->text);
    word->sourceText = DupString(source->sourceText);
    word->pattern = CloneNodeLogic(source->pattern);
    // Without hasLetters the two slots keep the values copied from the source.
    if (source->hasLetters) {
        word->frontLetters = dup_letters(source->frontLetters);
        word->backLetters = dup_letters(source->backLetters);
    }
}

// Releases what the record owns but not the record. The pointers are cleared, so a second call
// finds nothing to free.
void FreeWord(WordRecord* word)
{
    if (!word)
        return;
    FreeBlock(word->text);
    word->text = nullptr;
    FreeBlock(word->sourceText);
    word->sourceText = nullptr;
    FreeMatchCandidates(word->candidates);
    word->candidates = nullptr;
    word->candidatesTail = nullptr;
    DeleteNodeLogic(word->pattern);
    word->pattern = nullptr;
    if (word->hasLetters) {
        FreeBlock(word->frontLetters);
        FreeBlock(word->backLetters);
        word->frontLetters = nullptr;
        word->backLetters = nullptr;
    }
}

void DeleteWord(WordRecord* word)
{
    if (!word)
        return;
    // The tree readers link each new word after the last one they made: a
    // word that goes must not stay that last one.
    if (word == ReaderLastWord || word == ReaderFirstWord)
        ResetReaderWordChain();
    FreeWord(word);
    delete word;
}

// The word keeps its own `next` and `previous`, so a loop standing on it can still move on.
int UnlinkWord(WordRecord* word)
{
    if (word->previous)
        word->previous->next = word->next;
    if (word->next)
        word->next->previous = word->previous;
    return 1;
}

int SetWordText(WordRecord* word, char* newText, bool normalise)
{
    // Both old texts are freed before the new one is stored, so `newText` must not be either of
    // them. It becomes the word's own and must be a pool block.
    FreeBlock(word->text);
    FreeBlock(word->sourceText);
    word->sourceText = nullptr;
    word->text = newText;
    if (word->text && normalise)
        NormaliseWord(word);
    // The old pattern has to go first, since CompileWordPattern keeps an existing one while the
    // comparison options are the same.
    DeleteNodeLogic(word->pattern);
    word->pattern = nullptr;
    CompileWordPattern(word);
    return 1;
}

void LowerCaseWord(WordRecord* word)
{
    // A single character such as "I" keeps its case.
    if (!word->text || std::strlen(word->text) <= 1)
        return;
    DLLIST* list = deciding_list(word);
    DLLIST* block = nullptr;
    int index = 0;
    // Without a percent tag in the deciding list the word stays as it is.
    if (!list || !CHARLIST::FindPercentTag(list, block, index))
        return;
    char* copy = DupString(word->text);
    if (!copy)
        return;
    bool changed = false;
    auto lower = [&](char& c) {
        int folded = ToLowerOwn(static_cast<unsigned char>(c));
        if (folded != static_cast<unsigned char>(c)) {
            c = static_cast<char>(folded);
            changed = true;
        }
    };
    const bool keepFirst = word->leaf && word->leaf->IsProperOrAdjectiveClass();
    // The first letter is lowered only if it is a capital vowel and the class allows it: "AND"
    // becomes "and", but "THE" becomes "The".
    if (copy[0] && std::strchr("AEIOU", copy[0]) && !keepFirst)
        lower(copy[0]);
    // The first code is one byte, or two for an escape pair.
    char* rest = copy[0] == 27 && copy[1] ? copy + 2 : copy + 1;
    for (char* p = rest; *p; ++p) {
        if (*p == 27) { // an escape pair is one code: its code byte is no letter
            if (!*++p)
                break;
            continue;
        }
        lower(*p);
    }
    if (!changed) {
        FreeBlock(copy);
        return;
    }
    // An existing source text is the older form and stays; otherwise the text being replaced
    // becomes the source.
    if (word->sourceText) {
        FreeBlock(word->text);
    } else {
        word->sourceText = word->text;
    }
    word->text = copy;
}

void NormaliseWord(WordRecord* word)
{
    if (!word || word->sourceText || !word->text)
        return;
    // The words of a fragment are patterns: they are decoded in their own mode and never
    // lower-cased.
    const int mode = word->leaf && word->leaf->spec ? DecodePatternMode : DecodeLineBreaks;
    if (mode == DecodeLineBreaks)
        LowerCaseWord(word);
    char* decoded = nullptr;
    DecodeEntities(word->text, &decoded, mode);
    if (!decoded)
        return;
    // LowerCaseWord may have stored the source already. For "AND" the source is then "AND" and the
    // text "and", so the intermediate "and" is freed; otherwise the undecoded text becomes the
    // source.
    if (word->sourceText)
        FreeBlock(word->text);
    else
        word->sourceText = word->text;
    word->text = decoded;
}

void NormaliseWords(WordRecord* first)
{
    for (WordRecord* word = first; word; word = word->next)
        NormaliseWord(word);
}

bool SameWordText(const WordRecord* a, const WordRecord* b)
{
    const char* ta = a ? WordOutputText(a) : nullptr;
    const char* tb = b ? WordOutputText(b) : nullptr;
    // Two words without text are the same, and a null word counts as one without text.
    if (!ta || !tb)
        return !ta && !tb;
    return std::strcmp(ta, tb) == 0;
}

int CompileWordPattern(WordRecord* word)
{
    const std::uint8_t options = ComparisonOptions & 3;
    // A pattern is valid only for the options it was compiled with, so a change in their two low
    // bits forces a new one.
    if (!word->text || (word->pattern && word->patternOptions == options))
        return 1;
    DeleteNodeLogic(word->pattern);
    word->pattern = CompileWordLogic(word->text);
    word->patternOptions = options;
    return 1;
}

std::uint8_t GetWordLinkBits(const WordRecord* word, int mode)
{
    std::uint8_t bits = 0;
    if (word->leaf && word->leaf->spec && (word->leaf->spec->wordByte & WordNextMask) != 0)
        bits = 1;
    // In mode 0 every word counts; in other modes ignored words are stepped over. If the last of
    // three words is ignored, the middle one gets WordLast in mode 1 but WordNotLast in mode 0.
    auto counts = [mode](const WordRecord* w) { return mode == 0 || !w->leaf || w->leaf->ignored <= 0; };
    const WordRecord* next = word->next;
    while (next && !counts(next))
        next = next->next;
    const WordRecord* previous = word->previous;
    while (previous && !counts(previous))
        previous = previous->previous;
    bits |= next ? WordNotLast : WordLast;
    bits |= previous ? WordNotFirst : WordFirst;
    return bits;
}

WordRecord* NextLexicalWord(WordRecord* word, bool backwards)
{
    if (!word)
        return nullptr;
    WordRecord* w = backwards ? word->previous : word->next;
    // The starting word is not tested, only those after it, and the result is null when nothing
    // but fillers remain.
    while (w && is_lexical_filler(w))
        w = backwards ? w->previous : w->next;
    return w;
}

void RemoveTextAfterWord(WordRecord* word, const char* text)
{
    if (DLLIST** list = word ? following_list(word) : nullptr)
        RemoveFromCharList(*list, text);
}

void InsertTextAfterWord(WordRecord* word, const char* text)
{
    // Prepending puts the text directly behind the word, ahead of what already follows. Nothing
    // happens when there is no list to hold it.
    if (DLLIST** list = word ? following_list(word) : nullptr)
        PrependToCharList(*list, text);
}
