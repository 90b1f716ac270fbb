// map_clipboard.cpp: the internal clipboard's column.
#include "cmap/map_clipboard.h"

#include "core/pool.h"

HWND ClipboardColumnWindow = nullptr;

CQUERY* ColumnRecordQuery(const QueryRecord* column) { return column ? column->query : nullptr; }

QueryRecord* NewColumnRecordCopy(const QueryRecord* column)
{
    auto* copy = static_cast<QueryRecord*>(PoolAlloc(sizeof(QueryRecord)));
    if (copy)
        CopyQueryRecord(copy, column);
    return copy;
}

void FreeColumnRecordCopy(QueryRecord* column)
{
    if (!column)
        return;
    FreeQueryRecord(column);
    FreeBlock(column);
}

void ReleaseClipboardColumn()
{
    FreeClipboardColumn();
    ClipboardColumnWindow = nullptr;
}

void SetClipboardColumn(const QueryRecord* column, HWND from)
{
    ClipboardColumnWindow = nullptr;
    SetClipboardColumn(column);
    if (ClipboardColumn)
        ClipboardColumnWindow = from;
}

void RenumberClipboardColumn(HWND window, ListChange change, int p, int q)
{
    QueryRecord* column = ClipboardColumn;
    if (!column || window != ClipboardColumnWindow || !IsDerivedKind(column->kind))
        return;
    column->operandA = RenumberedOperand(column->operandA, change, p, q);
    column->operandB = RenumberedOperand(column->operandB, change, p, q);
}
