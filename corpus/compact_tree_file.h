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
#include <string_view>
#include <sys/stat.h>
#include <vector>

class TreeNode;
struct WordRecord;
struct CachedLabel;
class CompactTreeFile;

// The extension of the compact tree file.
inline constexpr const char* CompactTreeExtension = "CTR";

// The bytes of the compact tree file of a tree file whose trees begin at the
// given offsets. A tree whose lines cannot be kept faithfully gets no record
// (it is read from the text); every record is made by reading the tree file
// with the tree reader.
std::string MakeCompactTreeText(const std::string& tree_text, const std::vector<long>& offsets);

// Opens the compact tree file at a program path for the open tree file; none
// when it is missing, stale or damaged. The file is read through its mapping
// and holds no descriptor. `opened`, when given, receives the status of the
// file opened, whatever the verdict (st_nlink 0 when it did not open or its
// status could not be had).
CompactTreeFile* OpenCompactTreeFile(const char* path, std::FILE* tree_file, struct stat* opened = nullptr);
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

// ---- the records without building trees (the search's prefilter) ----

// One node of a record: its label (an index into the file's label table, or
// CompactWholeLine for a line kept whole, which only parsing can tell), its
// word as the record keeps it (the text between the braces, before any
// trimming; none for a line without a word) and its indentation as the line
// had it (loading hangs the nodes by it, AttachNodeByIndent).
inline constexpr std::uint32_t CompactWholeLine = 0xFFFFFFFFu;
struct CompactNodeView {
    std::uint32_t label;
    const char* word;
    std::uint32_t wordLength;
    std::uint32_t indent;
};
// The nodes of the record ReadCompactTree would build the tree at `offset`
// from, in order; false (nodes cleared) when it has no sound record there or
// the record does not read to its end. Builds nothing.
bool ReadCompactRecordNodes(CompactTreeFile* file, long offset, std::vector<CompactNodeView>& nodes);
// The number of distinct label texts of the file.
std::size_t CompactTreeLabelCount(const CompactTreeFile* file);
// Label text `index` of the file (empty when out of range).
std::string_view CompactTreeLabelText(const CompactTreeFile* file, std::uint32_t index);
// The label cache's entry of label text `index`, as loading puts it on a node;
// none when the index is out of range or the cache cannot keep it.
const CachedLabel* CompactTreeLabel(CompactTreeFile* file, std::uint32_t index);
// A number no other file opened in this run has: what is worked out from one
// file's label table is kept under it.
std::uint64_t CompactTreeFileSerial(const CompactTreeFile* file);
