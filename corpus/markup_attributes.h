// markup_attributes.h: attributes of the mark-up elements the tree writers
// and the export write (appended to a zero-terminated text in a buffer of
// `size` bytes, never past it).
#pragma once

#include <cstddef>
#include <cstdint>

// A blank, the name, "=" and the opening "'" of the value; the caller appends
// the value and the closing quote. Answers the buffer.
char* AppendAttribute(char* buffer, std::size_t size, const char* name);
// The pair of bits (flags >> shift) & 3: 0 writes nothing; otherwise a blank,
// the name, "=" and "Y" for 1, "N" for 2, nothing more for 3.
char* AppendFlagAttribute(char* buffer, std::size_t size, const char* name, std::uint32_t flags, int shift);
// Appends a text (cut at the buffer's end).
char* AppendText(char* buffer, std::size_t size, const char* text);
