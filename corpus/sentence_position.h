// sentence_position.h: the number of one corpus unit: the text number (from 0)
// in the high bits and the sentence number (from 1) in the low bits.
#pragma once

#include <cstdint>

// Unsigned 32 bits; the split between text and sentence comes from the corpus description.
using SentencePosition = std::uint32_t;
