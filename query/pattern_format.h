// pattern_format.h: code sets written back as set text: sorted codes become
// members and ranges ("a-d"), with "^" before the codes that have a meaning
// inside a set.
#pragma once

#include "core/code_strings.h"

#include <cstddef>

// Ascending order of two codes, given by address (for sorting).
int CompareCodes(const void* a, const void* b);

// In place: sorts the codes and rewrites them as set text. A run of four or
// more consecutive codes is written as first "-" last, shorter runs code by
// code; "-", ",", "~" and "^" get a "^" before them; duplicates are dropped.
// `capacity` is the room of the buffer in codes, terminator included; twice
// the number of codes plus one is always enough. Text that would not fit is
// left off at the last whole member or range. Returns the codes.
CharCode* FormatCharSetRanges(CharCode* codes, std::size_t capacity);
