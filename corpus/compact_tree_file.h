// compact_tree_file.h: the compact tree file of a text ("<code>.CTR", beside
// its tree file "<code>.COR"), which holds every tree of the tree file already
// split into its node lines, so that loading a tree costs no reading of text.
//
// A tree's record keeps what the tree reader takes from each line (its
// indentation, the text lines before it, and the line itself) and, for a line
// of the plain shape "FUNC,CAT(features) {word}", its label text as an index
// into the file's table of distinct label texts and its word; any other line
// is kept whole and parsed as the reader would. Loading then does what the
// reader does with those lines (labels through the label cache, nodes hung by
// indentation, the finishing pass), so a tree from here is the tree read from
// the text. Records are found by the byte offset of the tree in the tree file,
// the offset the offset file gives.
//
// Byte layout (numbers little-endian):
//   header      "VCTF", u32 version, u64 size of the tree file, u32 tree count,
//               u32 label count, u32 offset of the tree table, u32 offset of
//               the label table, u32 offset of the records, u32 zero, u64 check
//               of the header before it and of everything from the tree table
//               to the records (48 bytes)
//   tree table  per tree: u32 offset in the tree file (ascending), u32 offset
//               and u32 size of its record, u32 check of the record
//   label table per label: u32 offset and u32 length of its text (the texts
//               follow the table)
//   records     numbers as 7-bit groups, low first: the node count, the text
//               after the tree; per node its indentation, its text before, and
//               a tag: 0 for a line kept whole (then the line), else
//               1 + 2 * label + 1 when a word follows (then the word)
// A text is its length, its bytes and a zero byte. Every offset, length,
// index and check is tested before use: the file is outside input.
//
// The file goes stale when its tree file has another size or a later time;
// a stale, missing or damaged file, or a tree it has no sound record of, is
// read from the tree file instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TreeNode;
struct WordRecord;
class CompactTreeFile;

// The extension of the compact tree file.
inline constexpr const char* CompactTreeExtension = "CTR";

// The bytes of the compact tree file of a tree file whose trees begin at the
// given offsets. A tree whose lines cannot be kept faithfully gets no record
// (it is read from the text); every record is made by reading the tree file
// with the tree reader.
std::string MakeCompactTreeText(const std::string& tree_text, const std::vector<long>& offsets);

// Opens the compact tree file at a program path for the open tree file; none
// when it is missing, stale or damaged.
CompactTreeFile* OpenCompactTreeFile(const char* path, std::FILE* tree_file);
// The compact tree bytes in memory (kept by the caller while the file is open)
// for a tree file of `tree_file_size` bytes; none when they are damaged.
CompactTreeFile* OpenCompactTreeBytes(const unsigned char* data, std::size_t size,
                                      std::uint64_t tree_file_size);
// Closes the file; none does nothing.
void CloseCompactTreeFile(CompactTreeFile* file);

// The tree whose record begins at `offset` of the tree file, finished as
// ReadTreeAtOffset finishes it, its first word in `first_word`; none when the
// file holds no sound record for that offset (nothing is left behind then).
TreeNode* ReadCompactTree(CompactTreeFile* file, long offset, WordRecord*& first_word);
// The number of trees the file has records of.
std::size_t CompactTreeCount(const CompactTreeFile* file);
