// word_letters.cpp: letter constraints and the wildcard pattern made from them.
#include "corpus/word_letters.h"

#include "core/pool.h"
#include "corpus/word_record.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Collects letters required at given places of a word and turns them into a wildcard text.
// SetLetterConstraint stores them in two arrays of MaxWordLength + 1 bytes, made on first need,
// where 0 means no letter; the word's `index` holds the required length. BuildLetterPattern reads
// these and installs the text through SetWordText, and FreeWordConstraints releases the arrays but
// leaves that text in place.
std::uint8_t* new_letters()
{
    const std::size_t n = static_cast<std::size_t>(MaxWordLength) + 1;
    auto* letters = static_cast<std::uint8_t*>(PoolAlloc(n));
    if (letters)
        std::memset(letters, 0, n);
    return letters;
}

// The last set entry of an array, -1 when none.
int last_set(const std::uint8_t* letters)
{
    int last = -1;
    for (int i = 0; letters && i <= MaxWordLength; ++i)
        if (letters[i])
            last = i;
    return last;
}

} // namespace

void SetLetterConstraint(WordRecord* word, int position, int value)
{
    if (position == 0) {
        word->index = value;
        return;
    }
    // Positions count from 1 and the arrays from 0: both 1 and -1 use entry 0, in the front and
    // the back array.
    const int at = (position > 0 ? position : -position) - 1;
    // The arrays hold MaxWordLength + 1 letters: a position past them is no
    // letter any word can have.
    if (at > MaxWordLength)
        return;
    if (!word->hasLetters) {
        // A corpus word keeps its open tags in the slot of the back letters.
        word->frontLetters = nullptr;
        word->backLetters = nullptr;
        word->hasLetters = 1;
    }
    std::uint8_t*& letters = position > 0 ? word->frontLetters : word->backLetters;
    if (!letters)
        letters = new_letters();
    // Value 2 gives 65, "A". If the array could not be allocated, the constraint is dropped.
    if (letters)
        letters[at] = static_cast<std::uint8_t>(63 + value);
}

void BuildLetterPattern(WordRecord* word)
{
    std::string text;
    // Without hasLetters the two slots may hold something other than letters and must not be read.
    const std::uint8_t* front = word->hasLetters ? word->frontLetters : nullptr;
    const std::uint8_t* back = word->hasLetters ? word->backLetters : nullptr;
    const int length = word->index;
    if (length > 0) {
        // A known length gives one "?" per letter, then the required letters overwrite their
        // places. Back letters come second, so they win where both name the same place.
        text.assign(static_cast<std::size_t>(length), '?');
        for (int i = 0; front && i < length && i <= MaxWordLength; ++i)
            if (front[i])
                text[static_cast<std::size_t>(i)] = static_cast<char>(front[i]);
        for (int k = 0; back && k < length && k <= MaxWordLength; ++k)
            if (back[k])
                text[static_cast<std::size_t>(length - 1 - k)] = static_cast<char>(back[k]);
    } else {
        // With no length the pattern stays open: it runs to the last required front letter and
        // ends in "*". Front A and back S together give "A* & *S".
        const int lastFront = last_set(front);
        const int lastBack = last_set(back);
        if (lastFront >= 0) {
            for (int i = 0; i <= lastFront; ++i)
                text += front[i] ? static_cast<char>(front[i]) : '?';
            text += '*';
        }
        if (lastBack >= 0) {
            if (!text.empty())
                for (char c : {' ', '&', ' '})
                    text.push_back(c);
            text.push_back('*');
            // Entry 0 is the word's last letter, so the array is read from its far end down.
            for (int k = lastBack; k >= 0; --k)
                text += back[k] ? static_cast<char>(back[k]) : '?';
        }
        if (text.empty())
            text.push_back('*');
    }
    // The letter class "@" is written as a predefined set.
    std::string pattern;
    for (char c : text) {
        if (c == '@')
            pattern += '^';
        pattern += c;
    }
    // The cap applies after "@" has grown to two characters.
    if (pattern.size() > 511)
        pattern.resize(511);
    // The word takes over the copy, and the text is normalised and compiled at once.
    SetWordText(word, DupString(pattern.c_str()), true);
}

void FreeWordConstraints(WordRecord* word)
{
    // A word with no letter arrays is left alone, including a length set in `index`.
    if (!word->hasLetters)
        return;
    FreeBlock(word->frontLetters);
    FreeBlock(word->backLetters);
    word->frontLetters = nullptr;
    word->backLetters = nullptr;
    word->index = 0;
    word->hasLetters = 0;
}
