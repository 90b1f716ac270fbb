// query_file_write.cpp: writing the result files of fragments, random
// samples and selection lists, whole, with CR LF line ends.
#include "query/query_file.h"

#include "core/errors.h"
#include "corpus/hitset_encoding.h"
#include "corpus/tree_writer.h"
#include "platform/file_replace.h"
#include "query/cquery.h"
#include "query/query_registry.h"

#include <cstdlib>

namespace {

// The table is the one place that ties a leaf kind to its dialog filter and extension. A kind
// missing here gets no save prompt, because save_leaf asks QueryFileTypeOfKind first.
constexpr QueryFileType kTypes[] = {
    {QueryFragment, "Quiddle Tree Fragments (*.qtf)", "*.qtf", "qtf"},
    {QueryRandom, "Random Samples (*.rnd)", "*.rnd", "rnd"},
    {QuerySelectionList, "Selection Lists (*.sel)", "*.sel", "sel"},
};

// Appends text whose lines end in LF, each LF written as CR LF.
void append_with_crlf(std::string& out, const char* text, std::size_t size)
{
    // A CR already in front of an LF is kept and not doubled: "a\nb\r\n" becomes "a\r\nb\r\n".
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
}

// The fragment in tree text with node codes.
bool append_tree_text(std::string& out, TreeNode* fragment)
{
    char* data = nullptr;
    std::size_t size = 0;
    // The tree writer needs a stdio stream, so the text is collected in a memory stream whose
    // buffer belongs to this function.
    std::FILE* stream = open_memstream(&data, &size);
    if (!stream)
        return false;
    WriteTree(fragment, stream, 0, WriteTreeText);
    // The stream sets data and size reliably only once it is flushed or closed, so the close must
    // come before the buffer is read.
    const bool written = std::fclose(stream) == 0;
    if (written && data)
        append_with_crlf(out, data, size);
    // The buffer comes from the C library, not the pool, and has to be released with free even
    // when the close failed.
    std::free(data);
    return written;
}

} // namespace

const QueryFileType* QueryFileTypeOfKind(std::int32_t kind)
{
    for (const QueryFileType& type : kTypes)
        if (type.kind == kind)
            return &type;
    return nullptr;
}

bool FormatQueryResultFile(const QueryResult* record, std::string& text)
{
    // On a false answer the text may be empty or partly filled, so callers must use it only after
    // true.
    text.clear();
    const CQUERY* prototype = record ? record->prototype : nullptr;
    if (!prototype)
        return false;
    switch (prototype->type) {
        case QueryRandom:
            text = "%";
            // The label carries its own per-cent sign: "10%" with seed 4711 gives "%10%4711".
            text += prototype->label ? prototype->label : "";
            text += std::to_string(prototype->optionField);
            text += "\r\n";
            return true;
        case QueryFragment:
            if (!prototype->fragment || !append_tree_text(text, prototype->fragment))
                return false;
            // This empty line ends the tree for the reader, which skips it before looking for "L"
            // or "N".
            text += "\r\n";
            if (prototype->optionField == FragmentText) {
                // The whole text, not the label shortened for the diagram.
                const char* label = prototype->fullLabel ? prototype->fullLabel : prototype->label;
                text += "L";
                text += label ? label : "";
                text += "\r\n";
            } else if (prototype->optionField == FragmentOneNode) {
                text += "N";
            }
            return true;
        case QuerySelectionList:
            text = "*";
            if (record->set && record->treeCount)
                AppendHitSetText(text, record->set, record->treeCount, record->hitCount);
            else
                text += "0[0]\r\n";
            text += "\r\n";
            return true;
        default: return false;
    }
}

FileStatus WriteQueryResultFile(QueryResult* record)
{
    const char* path = record ? record->filePath : nullptr;
    std::string text;
    // This status stands when the record has no path or cannot be formatted, so those cases are
    // also reported as a failed write.
    FileStatus status = FileStatus::CannotOpen;
    if (path && FormatQueryResultFile(record, text)) {
        FileReplacement replacement(path);
        status = replacement.status();
        if (std::FILE* file = replacement.file()) {
            // A short fwrite is a failure at once; otherwise the stream is asked for errors that
            // buffering held back. Only a clean result reaches Commit, which puts the new file in
            // place of the old.
            status = std::fwrite(text.data(), 1, text.size(), file) == text.size() ? StreamWriteStatus(file)
                                                                                   : FileStatus::WriteFailed;
            if (status == FileStatus::Ok)
                status = replacement.Commit();
        }
    }
    if (status != FileStatus::Ok) {
        ShowErrorf("Could not write file \"%s\".", path ? path : "");
        return status;
    }
    // The prototype cannot be null here, since formatting succeeded. Only the unsaved bit is
    // cleared.
    record->prototype->status &= ~StatusUnsaved;
    return status;
}
