// map_rows.h: the Corpus Map's outline: its text, subtext and speaker rows
// built from the per-text value tables, the numbering of the rows, and the
// lookup of the rows a view shows.
//
// Row numbers run in pre-order over the rows open to view, the root 0; a
// collapsed row keeps its children but takes no numbers for them.
#pragma once

#include "cmap/var_v.h"

// Under each value row of the outline mirroring a variable, the texts,
// subtexts and speakers that have the value: `column` is the variable's
// column in the per-text tables (VariableColumn). A text whose parts have
// different values is listed under each value with the parts that have it,
// named "CODE:n" (a subtext) or "CODE:L", "CODE:n:L" (a speaker). False when
// memory ran out (the rows made so far stay).
bool AddTextCodeValues(int column, HDC font);

// The Corpus Map's outline of a variable (a child of the variables' root):
// the variable mirrored and opened, its top row named `name` (the corpus),
// the text rows added, numeric values sorted, special names display coded,
// and the counts and other variables' values of every row computed. None
// when memory runs out before the top row exists.
VAR_V* MakeCorpusMapOutline(VAR* variable, const char* name, HDC font);
// Frees an outline (its rows, then the top row).
void DeleteMapOutline(VAR_V* root);

// Renumbers the rows after `row` (in pre-order to the end of the outline),
// and the rows below of every row, after rows were opened below it.
void RenumberFrom(VAR_V* row);

// The row with that number, or none past the last row. (`whole`: the lines
// of lazily filled rows are read whole; the Corpus Map has none.)
VAR_V* FindRowNode(VAR_V* root, int row, bool whole, HDC font);

// The rows a view of the outline shows, and which of them it paints.
struct MapRowView {
    VAR_V** rows = nullptr; // the view's visible-row array, first visible row first
    int capacity = 0;       // entries of `rows`
    int firstRow = 0;       // the row at the top of the view
    int visibleRows = 0;    // rows that fit the view (a further, partly shown one is painted)
    bool derivedCells = false;
    const VAR_V* current = nullptr; // the current row: its lines are kept whatever the view shows
};

// Fills the view's array with the rows from its first row (as many as fit
// the array, never past it) and prepares the rows within 30 of the view;
// the number of rows stored.
int PrepareVisibleRows(VAR_V* root, MapRowView& view, HDC font);
// Makes the rows around row `target` ready for a view that shows it `offset`
// rows below its top, and gives the view's new first row.
int ScrollRowsIntoView(VAR_V* root, int target, int offset, HDC font);

// Visitors over an outline (ABSTREE::ForEach).
int CollapseIfChildrenVisitor(ABSTREE* node);
int SetCollapsedVisitor(ABSTREE* node); // the state in MapCollapsedState
extern std::uint8_t MapCollapsedState;
