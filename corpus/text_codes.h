// text_codes.h: text codes, the names of texts ("SCV-007"), with their
// subtexts and speakers ("SCV-007:12:A", "SCV-007:B"), turned into text
// numbers and back through the patterns of the corpus description.
#pragma once

#include "corpus/sentence_position.h"

#include <cstddef>

// The alias table of the texts ("MAPPING.TXT") is read with the grammar terms.
// Until it is read both are none. TextMappingCode gives a text's display code
// from the table (none when the table has no term for it); TextMappingLookup
// finds a text number by identifier or alias (-1 when none matches).
extern const char* (*TextMappingCode)(int text_number);
extern int (*TextMappingLookup)(const char* code);

// The text number of a full code (a path before it is ignored): the first
// pattern whose prefix equals the code's, ignoring case, with the code's
// number limited to that pattern's texts. -1 when no pattern matches.
int ParseTextCode(const char* code);

// The text number of the code in ScratchWork, whose character at `position`
// (inside the prefix) may be one that no pattern has: the last pattern, of
// those that agree everywhere else, whose character there is not above the
// code's, else the first of them. The number is not limited. -1 when no
// pattern agrees or the position is not inside the prefix.
int TextNumberFromPartialCode(int position);

// The text number of a code through the text names of the patterns, and,
// while *use_aliases is set, through the alias table. *use_aliases is cleared
// when the patterns answered. -1 when nothing matches.
int LookupTextNumber(const char* code, bool* use_aliases);

// A reference "code", "code:letter" or "code:subtext:letter": the text number
// (or -1), with the subtext number (0 to 255) and the speaker letter (0 when
// none) in the outs, both 0 to begin with.
int ParseTextCodeWithSubtext(const char* reference, int* subtext, int* speaker, bool* use_aliases);

// The display code of a text into the buffer (cut to its size), with "."
// after it when add_point is set: the alias table's code when it has one,
// else the text's pattern printed with its number within the pattern. None
// for a number outside the patterns.
char* FormatTextCode(char* buffer, std::size_t size, int text_number, bool add_point);
// The same from the patterns alone.
char* FormatTextCodeFromPatterns(char* buffer, std::size_t size, int text_number);

// Prints a pattern with the number: its first integer conversion ("%03d",
// "%d", "%x") takes the number, "%%" is a percent sign, and anything else is
// copied as written, so a pattern from a file can never read a missing
// argument. Returns the buffer, cut to its size.
char* FormatPatternNumber(char* buffer, std::size_t size, const char* pattern, int number);

// The folder of a text's edited trees: EditFolder, "\\" and the code of the
// position's text, as a new pool text the caller frees; none when the text
// has no code.
char* GetTextFilePath(SentencePosition position);
