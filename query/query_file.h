// query_file.h: the result files of query leaves: tree fragments (".qtf"),
// random samples (".rnd") and selection lists (".sel"), as text with CR LF
// line ends:
//
//   .qtf  the fragment in tree text with node codes, an empty line, then
//         "L<label>" and a line end for a text fragment, "N" for a one-node
//         fragment, nothing for a tree fragment
//   .rnd  "%<percentage>%<seed>" and a line end, as "%10%4711"
//   .sel  "*", the set in the hit-set encoding ("0[0]" and a line end when
//         empty), and a further line end
//
// Files are written whole through a temporary file and a rename, so a failed
// write leaves the old file as it was; the failure is shown and answered.
// The readers take LF or CR LF and refuse a damaged file with a message.
#pragma once

#include "platform/file_streams.h"
#include "platform/win_handles.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CQUERY;
class TreeNode;
struct HitSetChunk;
struct QueryResult;

// The file types of the save and open dialogs, by leaf kind.
struct QueryFileType {
    std::int32_t kind;
    const char* filter;    // "Quiddle Tree Fragments (*.qtf)"
    const char* pattern;   // "*.qtf"
    const char* extension; // "qtf"
};
// The type of a leaf kind (16, 13 or 17); none for other kinds.
const QueryFileType* QueryFileTypeOfKind(std::int32_t kind);

// ---- writing (query_file_write.cpp) ----
// The bytes of the record's result file; false when its prototype's kind has
// no result file.
bool FormatQueryResultFile(const QueryResult* record, std::string& text);
// Writes the record's result file (its filePath); on success the prototype
// loses StatusUnsaved. A file that cannot be made or written is shown
// ("Could not write file ...") and the old file stays.
[[nodiscard]] FileStatus WriteQueryResultFile(QueryResult* record);

// ---- reading (query_file_read.cpp) ----
// Fills the record (raw memory) for a fragment read from a ".qtf" file whose
// tree has been read up to its end: the fragment is copied, the file's tail
// gives the label and option field, and the prototype is made under the
// current search options; the path becomes the result file. The record is in
// no registry (MergeQueryResults puts it there). The record.
QueryResult* ReadQueryResultFromFile(QueryResult* record, const char* path, std::FILE* file,
                                     const TreeNode* fragment);

// What a query file holds.
struct QueryFile {
    std::int32_t kind = 0;         // QueryFragment, QueryRandom or QuerySelectionList
    CQUERY* leaf = nullptr;        // owned: the leaf the file asks for
    QueryResult* record = nullptr; // fragments: the record read with it (a pool block), in no registry
    HitSetChunk* set = nullptr;    // selection lists: the sentences (none when empty)
    std::uint32_t count = 0;       // entries of set
    std::uint32_t total = 0;       // sum of its counts
};
// Reads a query file from its start, by its first byte: "%" a random sample,
// "*" a selection list (its leaf labelled `selectionLabel`), anything else a
// fragment. False, with the fault shown and nothing made, for a damaged file.
bool ReadQueryFile(std::FILE* file, const char* path, const char* selectionLabel, QueryFile& contents);
// Frees what ReadQueryFile made and was not taken (taken fields are set to none).
void FreeQueryFile(QueryFile& contents);
