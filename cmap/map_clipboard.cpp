// map_clipboard.cpp: the internal clipboard's column.
#include "cmap/map_clipboard.h"

#include "core/pool.h"

QueryRecord* ClipboardColumn = nullptr;
HWND ClipboardColumnWindow = nullptr;

void ReleaseClipboardColumn()
{
    if (ClipboardColumn) {
        FreeQueryRecord(ClipboardColumn);
        FreeBlock(ClipboardColumn);
    }
    ClipboardColumn = nullptr;
    ClipboardColumnWindow = nullptr;
}

void SetClipboardColumn(const QueryRecord* column, HWND from)
{
    ReleaseClipboardColumn();
    if (!column)
        return;
    auto* copy = static_cast<QueryRecord*>(PoolAlloc(sizeof(QueryRecord)));
    if (!copy)
        return;
    CopyQueryRecord(copy, column);
    ClipboardColumn = copy;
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
