// index_sid_reader.h: the byte-level readers of an index's SID file (keys,
// offset numbers, line ends, the head of a slot list) and of the header of a
// posting set. Every reader stops at the end of the file and says so; none
// reads past a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CorpusIndex;

// The byte that ends a key in a SID file; 255 (and the end of the file) end
// one too.
inline constexpr int SidKeyEnd = 135;

// Reads a key up to its end byte (consumed) into the buffer, cut at size - 1
// bytes (the rest is skipped). Answers the length kept. `whole` (when given)
// is false when the file ended before the end byte.
std::size_t ReadSidKey(std::FILE* stream, char* buffer, std::size_t size, bool* whole = nullptr);
// Skips a key and its end byte.
void SkipSidKey(std::FILE* stream);
// Reads one offset: a run of digits and "-", then one separator byte, which is
// consumed or, with `putBack`, left in the stream. "-" alone or nothing gives
// -1, as does a number too large for an offset. Answers the separator (EOF at
// the end of the file).
int ReadSidNumber(std::FILE* stream, std::int32_t& value, bool putBack);
// Reads one byte: true when it is a line end (a CR before it is taken too).
bool ReadSidLineEnd(std::FILE* stream);
// The SID file of the index at the list of the bucket's slot, with the list's
// entry count read ("count|"). None with count 0 when the slot is empty, the
// file does not open, the list starts with a line end or holds no entries;
// an offset beyond the file or a count without its "|" is damage (reported).
std::FILE* OpenSidSlotList(CorpusIndex* index, std::uint32_t bucket, std::uint32_t slot,
                           std::uint32_t& count);
// Reads only the header "count[total]" of a posting set; false when it is not one.
bool ReadHitSetHeader(std::FILE* stream, std::uint32_t& count, std::uint32_t& total);
