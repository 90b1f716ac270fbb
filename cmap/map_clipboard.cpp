// map_clipboard.cpp: the map's side of the internal clipboard's column.
#include "cmap/map_clipboard.h"

#include "core/pool.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"

// Ties the shell's clipboard column to the map it was copied from. Copying stores the column and
// notes the source window, and a later column change in a map adjusts the stored operands when it
// comes from that window. The record helpers reach the shell as function pointers in its services.
HWND ClipboardColumnWindow = nullptr;

namespace {

QueryRecord* copy_record(const QueryRecord* column)
{
    auto* copy = static_cast<QueryRecord*>(PoolAlloc(sizeof(QueryRecord)));
    if (copy)
        CopyQueryRecord(copy, column);
    return copy;
}

void free_record(QueryRecord* column)
{
    if (!column)
        return;
    // What the record holds is released first, while its own block still exists.
    FreeQueryRecord(column);
    FreeBlock(column);
}

CQUERY* column_query(const QueryRecord* column) { return column->query; }

} // namespace

void CopyColumnToClipboard(const QueryRecord* column, HWND from)
{
    SetClipboardColumn(column);
    // If no column was stored, the window is forgotten too.
    ClipboardColumnWindow = ClipboardColumn ? from : nullptr;
}

void RenumberClipboardColumn(HWND window, ListChange change, int p, int q)
{
    QueryRecord* column = ClipboardColumn;
    if (!column || window != ClipboardColumnWindow || !IsDerivedKind(column->kind))
        return;
    column->operandA = RenumberedOperand(column->operandA, change, p, q);
    column->operandB = RenumberedOperand(column->operandB, change, p, q);
}

void InstallClipboardColumnServices(ShellServices& services)
{
    services.columnQuery = column_query;
    services.copyColumnRecord = copy_record;
    services.freeColumnRecord = free_record;
}
