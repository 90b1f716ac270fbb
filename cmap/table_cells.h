// table_cells.h: the cells of a map's rows: a row's cell list made and
// read, the fixed counts and the query cells filled, and the changes every
// row's cells follow when a column comes, goes or moves.
//
// Cells are computed when they are needed and kept: an empty cell
// (CellEmpty) is the signal to compute it. The current column list
// (CurrentColumnList) says what each cell holds.
#pragma once

#include "cmap/set_file_window.h"
#include "cmap/table_columns.h"

#include <cstdint>
#include <cstdio>

class VAR_V;
struct HitSetChunk;

// The unit-set files a pass over many rows reads, each opened at its first
// use and closed with the pass: the text information's unit sets and the
// variables' sentence sets.
struct MapUnitFiles {
    MapUnitFiles() = default;
    ~MapUnitFiles();
    MapUnitFiles(const MapUnitFiles&) = delete;
    MapUnitFiles& operator=(const MapUnitFiles&) = delete;
    std::FILE* textInfo();
    std::FILE* valueSets();
    // The unit set at an offset of the text information's unit-set file
    // (sentence numbers within the text), read through a window of the file
    // kept in memory: rows met in order read their sets from one read.
    HitSetChunk* textInfoSet(std::int32_t offset, std::uint32_t& count);

private:
    std::FILE* text_info_ = nullptr;
    std::FILE* value_sets_ = nullptr;
    bool text_info_tried_ = false;
    bool value_sets_tried_ = false;
    SetFileWindow text_info_window_;
};

// A new cell list of `columns` empty cells (none for 0 columns).
STATFRAME* NewStatFrame(int columns);
// The cell at a column; CellEmpty past the list's end.
std::uint32_t GetCell(STATFRAME* cells, int column);
// Writes the cell (the list grows to hold it); false without memory.
bool SetCell(STATFRAME*& cells, int column, std::uint32_t value);
// Sizes the list to the current number of columns, every cell empty.
void ClearStatCells(STATFRAME*& cells);

// The six counts into the cells of kinds 0 to 5 (hidden ones skipped).
void SetFixedCounts(STATFRAME*& cells, const std::uint32_t* counts);
// An index record's counts (Lexicon and Structary) added to the cells of
// kinds 6 to 8 of the item's row and, when given, its parent row; then, with
// a set, the query cells counted from it as FillQueryCells does.
void AddUnitCounts(VAR_V* row, std::uint32_t normal, std::uint32_t ignored, VAR_V* parent, HitSetChunk* set,
                   std::uint32_t count);
// The fixed and query cells of a row: without a parent row only empty cells,
// from the node's counts and units (or the given set); with one, every cell,
// added into both rows. `files`: the unit-set files of a pass, or none.
void FillQueryCells(STATFRAME*& cells, VAR_V* node, HitSetChunk* set, std::uint32_t count, int flag,
                    VAR_V* parent, MapUnitFiles* files = nullptr);

// The cells of every row of a tree, as the columns change.
void RemoveCellInTree(VAR_V* root, int index);
void SwapCellsInTree(VAR_V* root, int a, int b);
void MoveCellInTree(VAR_V* root, int from, int to);
void InsertCellInTree(VAR_V* root, int index, std::uint32_t value);
void SetCellInTree(VAR_V* root, int index, std::uint32_t value);

// Visitors: a row's cells made again (with its counts), or made empty when
// it has none; the second answers 1, so a walk with it counts the rows.
int RebuildCellsVisitor(ABSTREE* node);
int EnsureCellsVisitor(ABSTREE* node);

// Every row of the tree with its fixed, query and (with `derived`) derived
// cells computed: what the export and the information pane read.
void FillCellsOfTree(VAR_V* root, bool derived);
