// section_names.h: text names: the codes and aliases by which texts are named,
// compared numerically (a run of digits is one number, so leading zeros do not
// count), without regard to letter case, with hyphens ignored.
#pragma once

#include <span>

// HashName's hash of the name upper-cased, without hyphens and without the
// leading zeros of its numbers: names that CompareSectionNames finds equal
// share a bucket. 0 to 63; an empty text gives 0.
unsigned HashSectionName(const void* text);

// Compares a with the first `length` units of b (a character, a hyphen of b or
// a digit of b each use one); 999 compares the whole names. Negative, 0 or
// positive; a name sorts before its own prefixes.
int CompareSectionNames(const char* a, const char* b, int length);

// The start of the run of digits that ends the text; the terminator when the
// text does not end in a digit; nullptr for an empty or all-digit text.
const char* FindTrailingDigits(const char* text);

// One text-code pattern of the corpus description: a printf format with one
// number conversion (such as "SCV-%03d") and the number of texts it names.
struct TextCodePattern {
    const char* pattern;
    int count;
};

// The text number of a text code through the patterns, in order: the counts
// of the patterns before the first one whose prefix matches, plus the code's
// number - 1 limited to that pattern's last text. -1 when the code is none,
// has no digits to find or matches no pattern.
int TextNumberFromName(const char* text, std::span<const TextCodePattern> patterns);
