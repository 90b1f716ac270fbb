// sentence_position.h: the number of one corpus unit: the text number (from 0)
// in the high bits and the sentence number (from 1) in the low bits.
#pragma once

#include <cstdint>

// Unsigned 32 bits; the split between text and sentence comes from the corpus description.
using SentencePosition = std::uint32_t;

// The split, fixed when the corpus description is read (corpus_description.cpp):
// SentenceShift is the width of the sentence field, SentenceMask its mask and
// TextMask the mask of the text field once shifted down.
extern int SentenceShift;
extern std::uint32_t SentenceMask;
extern std::uint32_t TextMask;

// (text << SentenceShift) | sentence. Sentence numbers start at 1, so the first
// sentence of text t is (t << SentenceShift) + 1; sentence 0 names no sentence.
inline SentencePosition MakeSentencePosition(std::uint32_t text, std::uint32_t sentence)
{
    return (text << SentenceShift) | sentence;
}
inline std::uint32_t TextOfPosition(SentencePosition position)
{
    return (position >> SentenceShift) & TextMask;
}
inline std::uint32_t SentenceOfPosition(SentencePosition position) { return position & SentenceMask; }
