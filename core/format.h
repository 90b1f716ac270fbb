// format.h: numbers, durations and captions as the user sees them, and a
// few small text helpers of the writers.
//
// A function that is not given a buffer writes into a shared one and returns
// it, valid until the next call that uses it: numbers go to the number buffer
// (the first 80 bytes of TokenBuffer), durations to ScratchWork. Every write
// is bounded by its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t NumberBufferSize = 80;
// The number buffer: the front of the token buffer.
char* NumberBuffer();

// n with comma separators: "999", "1,000", "1,234,567"; from a thousand
// millions on the first group keeps more than three digits ("4294,967,295").
char* FormatThousands(unsigned long n);
char* FormatThousands(unsigned long n, char* buffer, std::size_t size);
// "%lu%" in the number buffer.
char* FormatPercent(unsigned long n);

// "0 seconds", "1 minute", "1 minute and 1 second", "2 minutes and 5 seconds".
char* FormatDurationLong(int seconds);
// "1 min, 1 sec", "2 mins, 5 secs".
char* FormatDurationShort(int seconds);
// "2:05", "0:59".
char* FormatMinSec(int seconds);
// With 0 decimals the value truncated towards zero ("2" for 2.7); else with
// that many decimals ("2.7", "3.00"). Buffer null: the number buffer.
char* FormatFloat(float value, char* buffer, std::size_t size, std::uint8_t decimals);

// Appends one character to the text in a buffer of size bytes (nothing when full).
char* AppendChar(char* text, std::size_t size, char character);
// Appends n "0" characters to the text in a buffer of size bytes (the export
// id prefix), as far as they fit; nothing for n < 1.
char* AppendZeros(char* text, std::size_t size, int n);
// The first occurrence of the character, or null when the stop character or
// the end comes first.
const char* FindCharBefore(const char* text, char character, char stop);

// A window title of about 40 characters made from a query text, as a new pool
// string, or null when the text cannot be shortened. A text shorter than 40
// characters gives a copy and no full copy; a longer one sets *full_copy to a
// pool copy of the whole text and is cut at a blank (from position 40 back to
// 0, then forward to 80) with "..." after it. Without a blank, and with
// comma_cut, it is cut at the last comma up to position 40: "..." follows the
// comma, then the first ")" after it with the rest of the text; the text
// itself takes that form too when it does not grow by it.
char* ShortenCaption(char* text, char** full_copy, bool comma_cut);
