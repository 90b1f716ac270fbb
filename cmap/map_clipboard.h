// map_clipboard.h: the internal clipboard's column: a copy of a map table
// column with its own copy of its query, kept until another column or the
// end of the program replaces it. A derived column's operand numbers follow
// the columns of the map it was copied from while that map changes them.
#pragma once

#include "cmap/table_columns.h"
#include "platform/window.h"
#include "shell/internal_clipboard.h"

// The clipboard's column is the shell's ClipboardColumn; the map window it
// was copied from (only that map renumbers its operands).
extern HWND ClipboardColumnWindow;

// The column becomes the clipboard's (a copy, the old one freed); the
// clipboard's query becomes a copy of the column's query.
void SetClipboardColumn(const QueryRecord* column, HWND from);
// Frees the clipboard's column.
void ReleaseClipboardColumn();
// What the shell's clipboard asks of a map column: its query, a new copy of
// the record, and freeing such a copy.
CQUERY* ColumnRecordQuery(const QueryRecord* column);
QueryRecord* NewColumnRecordCopy(const QueryRecord* column);
void FreeColumnRecordCopy(QueryRecord* column);
// Operand numbers of the clipboard's derived column after a change of the
// columns of `window` (nothing for another window's change).
void RenumberClipboardColumn(HWND window, ListChange change, int p, int q);
