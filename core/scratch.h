// scratch.h: the shared scratch buffers through which functions hand back text.
//
// A function that is not given an output buffer writes into one of these and
// returns it; the text is valid until the next call that writes that buffer, so
// never keep a text here across a call that may show an error (the error box
// lets other windows run). The buffers live for the whole run in static storage:
// they exist before any initialiser runs and can never fail to be made.
#pragma once

#include <cstddef>

inline constexpr std::size_t ScratchTextSize = 2048;
inline constexpr std::size_t ScratchWorkSize = 512;
inline constexpr std::size_t ScratchSmallSize = 256;

// The shared text buffer: labels, formatted codes, dialog texts.
alignas(16) extern char ScratchText[ScratchTextSize];
// Longer formatted texts and small arrays (size arrays of pointers by element
// count: 64 pointers fit).
alignas(16) extern char ScratchWork[ScratchWorkSize];
// Short formatted texts.
alignas(16) extern char ScratchSmall[ScratchSmallSize];
