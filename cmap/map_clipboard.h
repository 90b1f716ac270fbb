// map_clipboard.h: the map's side of the internal clipboard's column
// (shell/internal_clipboard.h holds it): copying a column with the map it
// came from, the column records the clipboard makes and frees through the
// shell's services, and the operand numbers of a copied derived column,
// which follow the columns of the map it was copied from while that map
// changes them (and no other map's).
#pragma once

#include "cmap/table_columns.h"
#include "platform/window.h"

struct ShellServices;

// The map window the clipboard's column was copied from.
extern HWND ClipboardColumnWindow;

// The column goes to the clipboard (a copy, its query copied as the
// clipboard's query), copied from the map `from`.
void CopyColumnToClipboard(const QueryRecord* column, HWND from);
// Operand numbers of the clipboard's derived column after a change of the
// columns of `window` (nothing for another window's change).
void RenumberClipboardColumn(HWND window, ListChange change, int p, int q);
// The column record services of the clipboard.
void InstallClipboardColumnServices(ShellServices& services);
