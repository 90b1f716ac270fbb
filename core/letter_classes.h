// letter_classes.h: the letters that have accented forms, each with the list
// of codes that carry it, and the set of codes a pattern letter matches.
#pragma once

#include "core/code_strings.h"

// The letter classes, built at start-up: `letters` holds the letters with
// accented forms (A C D E I N O U Y a c d e i n o u y), and `codes[i]` the
// zero-terminated list of letter i: the letter and every code from 32 to 255
// whose base letter it is, in ascending order.
inline constexpr int MaxLetterClasses = 52;
struct LetterClassTable {
    char letters[MaxLetterClasses + 1];
    CharCode* codes[MaxLetterClasses];
    int count;
};
extern LetterClassTable LetterClasses;

// Builds LetterClasses (after freeing any earlier ones).
void BuildLetterClasses();
void FreeLetterClasses();

// The class of a code's base letter; none for 0, above 255, or a letter
// without accented forms.
const CharCode* GetLetterClass(CharCode code);

// A new code string of every code that a pattern letter matches under
// ComparisonOptions: with accents not mattering, a letter with a class gives
// the whole class (and the ligature mark 508 for "e" and "E"), each code in
// both cases when case does not matter; a letter without one gives its two
// cases when case does not matter; anything else the code alone. No code
// appears twice.
CharCode* GetLetterMatchSet(CharCode code);
