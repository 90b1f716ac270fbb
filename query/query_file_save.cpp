// query_file_save.cpp: saving the result files of a query's leaves, asking
// for a path where a record has none. A leaf is asked once; a leaf whose
// file could not be written is asked again at the next save.
#include "query/query_file.h"

#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/query_registry_services.h"

namespace {

void save_leaf(CQUERY* leaf)
{
    QueryResult* record = leaf->record;
    if (!record || !record->prototype || (leaf->status & StatusFileDone))
        return;
    const std::int32_t kind = record->prototype->type;
    if (!QueryFileTypeOfKind(kind))
        return;
    if (record->filePath) {
        if (WriteQueryResultFile(record) == FileStatus::Ok)
            leaf->status |= StatusFileDone;
        return;
    }
    char path[ResultFilePathSize] = {};
    if (!AskQueryFilePath(record->prototype, kind, path, sizeof path)) {
        leaf->status |= StatusFileDone; // declined: not asked again
        return;
    }
    SetResultFileLabel(record, path);
    if (WriteQueryResultFile(record) != FileStatus::Ok)
        return;
    leaf->status |= StatusFileDone;
    AnnounceResultFile(record);
}

} // namespace

void CQUERY::SaveLeafResultFiles(CQUERY* node, HWND owner)
{
    if (!node)
        return;
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        SaveLeafResultFiles(static_cast<CQUERY*>(child), owner);
    if (!node->firstChild)
        save_leaf(node);
}
