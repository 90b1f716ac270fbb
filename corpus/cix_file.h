// cix_file.h: the sentence-offset file of a text ("<code>.CIX" in IndexFolder),
// which gives, per sentence, the byte offset of its tree record in the text's
// tree file ("<code>.COR").
//
// Byte layout, every line ending in CR LF:
//   bytes 0-3        the number of sentences, decimal, right-aligned (at most 9999)
//   bytes 8n-2..8n+3 sentence n's offset: six characters, right-aligned
// so the file is 6 + 8 * count bytes long. An entry whose fifth character is
// a blank is replaced: the sentence's tree stands in its edited-tree file. The
// replacement mark is "-9" and four blanks. We write offsets padded with
// zeros ("000123"), so that no real offset ever has a blank there.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/file_streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr std::int32_t CixBeyondCount = -1; // the sentence is past the text's count
inline constexpr std::int32_t CixReplaced = -9;    // the sentence's tree was replaced by an edited one
inline constexpr int CixMaxSentences = 9999;
inline constexpr long CixMaxOffset = 999999;

// The offset of sentence n: CixBeyondCount when n is past the header's count
// (or below 1, or the entry cannot be read whole), CixReplaced when the entry
// is replaced.
std::int32_t LookupCixOffset(std::FILE* file, int n);
// LookupCixOffset on the file's bytes in memory (a mapping of the file, which
// shows the replacement marks written after it was made).
std::int32_t LookupCixOffsetInBytes(const unsigned char* data, std::size_t size, int n);
// The offset of the nearest sentence at or before k with a real offset, k
// being set to it; 0 (k = 1) when none is found before sentence 1, whose
// record begins the tree file; CixBeyondCount when k is past the count.
std::int32_t LookupCixOffsetBackward(std::FILE* file, int& k);
// Overwrites the entry of the position's sentence with the replacement mark
// (its CR LF included, so exactly the eight bytes of the entry change);
// nothing when the file does not open or the sentence is past the count.
void MarkCixEntryReplaced(SentencePosition position);

// Every sentence of the open corpus, text by text in order, as the texts'
// offset files count them; a text whose offset file does not open or is too
// short to hold a count gives none.
std::vector<SentencePosition> CorpusSentencesByOffsetFiles();

// The path of a text's offset or tree file: folder + "\\" + code + "." + extension;
// empty when the text number has no code.
std::string TextFilePath(const char* folder, int text_number, const char* extension);

// The bytes of an offset file for the given record offsets (sentence 1
// first); false, with nothing made, when there are more than 9999 sentences or
// an offset is negative or above 999999.
bool MakeCixText(const std::vector<long>& offsets, std::string& text);
