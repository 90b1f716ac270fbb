// hitset_encoding.h: the text encoding of hit sets, read and written in files
// and in memory: "count[total]", then per entry the difference from the previous
// position and a count code, runs of consecutive single hits as "*k*", a line end.
//
// Count codes are base 159, digits as the byte 96 + digit: one byte below 159,
// "@" and two digits below 159^2, "?" and three digits above. The writer ends a
// set with CR LF, as the program always wrote it; the reader takes LF or CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "corpus/hitset.h"
#include "platform/file_streams.h"

// The largest count a count code can hold (159^3 - 1); larger counts are
// written as this value.
inline constexpr std::uint32_t MaxHitCodeCount = 159u * 159u * 159u - 1u;

// The highest position a set may hold: positions compare as signed 32-bit
// values, so none reaches 2^31.
inline constexpr SentencePosition MaxHitPosition = 0x7FFFFFFF;
// The last sentence position of the corpus whose description has been read
// (its last text, the largest sentence number of its split), or MaxHitPosition
// before a description is read. Sets of sentence positions are read within it.
SentencePosition CorpusPositionLimit();

// Reads one set at the stream's position into `chunk` (a new or destroyed
// chunk record, or nullptr for a new one). A file that ends early gives the
// entries read so far, with their own count and total; an empty file or a
// count of 0 gives the all-zero chunk. Positions are kept within `limit`:
// sets of other keys (entry offsets of an index's files) pass MaxHitPosition.
//
// A text that cannot be a set is refused: a header count above the limit, a
// position or run beyond it, a position at or below the one before. The reader then
// shows "Damaged hit set: ..." and gives no set (nullptr, count and total 0;
// a record the caller gave is left all zero). Only the first entry may have
// a difference of 0 (position 0, an offset at the start of a file). When
// memory runs out the pool
// has said so; what was read goes straight back to the system and there is
// no set either. A failed read of the stream, unlike its end, is reported
// (ReportReadError) and gives no set.
//
// With HitOrder::Repeats a position may follow itself (a difference of 0),
// each entry keeping its own count: the value sets of the variables hold a
// text once per subtext or speaker that has the value. Such a set is only
// walked in order, never looked up or combined.
enum class HitOrder { Strict, Repeats };
HitSetChunk* ReadHitSet(HitSetChunk* chunk, std::FILE* stream, std::uint32_t& count, std::uint32_t& total,
                        SentencePosition limit = CorpusPositionLimit(), HitOrder order = HitOrder::Strict);
// The same from memory: reads from `cursor` up to `end`, never beyond, and
// leaves `cursor` after what was read.
HitSetChunk* ReadHitSetFromMemory(HitSetChunk* chunk, const char*& cursor, const char* end,
                                  std::uint32_t& count, std::uint32_t& total,
                                  SentencePosition limit = CorpusPositionLimit());
// Writes one set with the caller's count and total, a line end, and flushes;
// WriteFailed when a write or the flush failed.
FileStatus WriteHitSet(const HitSetChunk* set, std::FILE* stream, std::uint32_t count, std::uint32_t total);
// Appends the same bytes to `text`.
void AppendHitSetText(std::string& text, const HitSetChunk* set, std::uint32_t count, std::uint32_t total);
// Writes one count code.
FileStatus WriteHitCount(std::FILE* stream, std::uint32_t n);
// Appends the keyed encoding of the sort order: the entry count, a blank,
// then per entry its key in decimal and the position difference as a count
// code. Positions ascend; keys are not negative (a key read back that begins
// with "-" reads as -1).
void AppendKeyedHitSetText(std::string& text, const SentencePosition* positions, const std::int32_t* keys,
                           std::uint32_t n);
// Reads the keyed encoding of the sort order: the entry count and one
// terminator byte, then per entry a decimal key and the position difference as
// a count code. Keys go to the chunks' `keys`, counts are 1. Faults as for
// ReadHitSet.
HitSetChunk* ReadKeyedHitSet(HitSetChunk* chunk, std::FILE* stream, std::uint32_t& count,
                             SentencePosition limit = MaxHitPosition);
// Reads the first set of a file named by a Windows-style path (any case);
// nullptr when the file cannot be opened.
HitSetChunk* LoadHitSetFile(const char* path, std::uint32_t& count, std::uint32_t& total,
                            SentencePosition limit = CorpusPositionLimit());
// Writes a file holding the one set, named by a Windows-style path, replacing
// it whole (file_replace.h): when anything fails the old file stays and
// "Could not write file \"<path>\"." is shown.
FileStatus SaveHitSetFile(const char* path, const HitSetChunk* set, std::uint32_t count, std::uint32_t total);
