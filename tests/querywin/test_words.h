// test_words.h: word records for line tests, made as the store makes a
// sentence's words: a text of their own, a highlight colour, no distance.
#pragma once

#include "core/pool.h"
#include "corpus/word_record.h"

#include <cstdint>

// A new word record the caller deletes (DeleteWord).
inline WordRecord* NewTestWord(const char* text, std::uint32_t colour = 0,
                               std::uint32_t flags = WordDistanceMask)
{
    WordRecord* word = NewWordRecord();
    word->text = DupString(text);
    word->colour = colour;
    word->flags = flags;
    return word;
}
