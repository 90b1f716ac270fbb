// pattern_set_text.h: set text, the inside of "{...}" in a pattern and the
// text of a predefined set, added to a code set: members, ranges "a-f" ("a-"
// runs to 511; "a-^," ends at the escaped code), "," between items, "~" flips between adding and removing (a
// leading "~" starts from every code less the letters that fold), "^" escapes
// a code or, before a key letter, stands for that predefined set.
#pragma once

#include "core/code_strings.h"
#include "query/code_set.h"

// Predefined sets inside sets nest at most this deep.
inline constexpr int MaxSetNesting = 4;

// A set member as compiling stores it: unless accents matter, codes 128 to
// 255 other than the ligature bytes become their base letter in their own
// case; then, unless case matters, lower case.
CharCode FoldSetMember(CharCode code);

// Adds the first `count` codes of `codes` (all of them for a negative count)
// to *set, made on first need, at nesting `depth`, adding when `positive`
// and removing otherwise.
void AddSetText(FeatureSet** set, const CharCode* codes, int count, int depth, bool positive);
