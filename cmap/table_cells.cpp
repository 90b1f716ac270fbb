// table_cells.cpp: the cell lists of the rows, the fixed and query cells,
// and the cells of a whole tree following the changes of the column list.
#include "cmap/table_cells.h"

#include "cmap/table_statistics.h"
#include "cmap/var_v.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings_paths.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Keeps a list of 32-bit cells for each tree row, in step with the column list; CellEmpty marks a
// cell without a value and counts as zero when something is added to it. FillCellsOfTree is the
// main path: it makes missing lists, fills fixed and query cells through FillQueryCells, then has
// the derived cells computed if asked. The tree functions carry one change of the column list to
// the rows that have cells. A list may be shorter than the column list, so SetCell grows it and
// GetCell answers CellEmpty where there is no cell.
std::uint32_t add_to(std::uint32_t cell, std::uint32_t value)
{
    return (cell == CellEmpty ? 0u : cell) + value;
}

template <class F>
void for_each_row(VAR_V* root, F f)
{
    for (VAR* n = root; n; n = NextWithin(n, root))
        f(static_cast<VAR_V*>(n));
}

// A row's cell `column` in a list that may be shorter (rows made before the
// column came): the list grows, new cells empty.
bool reach(STATFRAME*& cells, int column)
{
    if (!cells && !(cells = NewStatFrame(0)))
        return false;
    const int total = DLLIST::TotalCount(cells);
    if (column < total)
        return true;
    const std::uint32_t empty = CellEmpty;
    for (int i = total; i <= column; ++i)
        if (!DLLIST::Append(cells, &empty))
            return false;
    return true;
}

} // namespace

MapUnitFiles::~MapUnitFiles()
{
    if (text_info_)
        std::fclose(text_info_);
    if (value_sets_)
        std::fclose(value_sets_);
}

std::FILE* MapUnitFiles::textInfo()
{
    // The flag records the attempt, not the success, so a file that cannot be opened is tried once
    // and not again for each row.
    if (!text_info_tried_) {
        text_info_tried_ = true;
        const std::string path = std::string(VariablesFolder ? VariablesFolder : "") + "\\textinfo.SSI";
        text_info_ = FileOpen(path.c_str(), "rb");
        text_info_window_.reset(text_info_);
    }
    return text_info_;
}

HitSetChunk* MapUnitFiles::textInfoSet(std::int32_t offset, std::uint32_t& count)
{
    // Called for its side effect: the first call opens the file and ties the window to it. After a
    // failed open the read gives null and count 0.
    textInfo();
    std::uint32_t total = 0;
    return text_info_window_.read(offset, count, total);
}

std::FILE* MapUnitFiles::valueSets()
{
    if (!value_sets_tried_) {
        value_sets_tried_ = true;
        value_sets_ = OpenValueSetFile(VarSetFileSsi);
    }
    return value_sets_;
}

STATFRAME* NewStatFrame(int columns)
{
    auto* cells = new STATFRAME;
    if (!cells)
        return nullptr;
    if (columns > 0) {
        DLLIST::SetSize(cells, columns);
        int index = 0;
        for (DLLIST* block = cells; block; block = block->next)
            for (int i = 0; i < block->count; ++i, ++index) {
                const std::uint32_t empty = CellEmpty;
                std::memcpy(block->Element(i), &empty, sizeof empty);
            }
    }
    return cells;
}

std::uint32_t GetCell(STATFRAME* cells, int column)
{
    if (!cells || column < 0)
        return CellEmpty;
    DLLIST* block = DLLIST::BlockOfIndex(cells, column);
    if (!block)
        return CellEmpty;
    std::uint32_t value;
    std::memcpy(&value, block->Element(column), sizeof value);
    return value;
}

bool SetCell(STATFRAME*& cells, int column, std::uint32_t value)
{
    // Writing column 5 of a list with 3 cells first adds empty cells 3, 4 and 5, then sets the
    // last.
    if (column < 0 || !reach(cells, column))
        return false;
    return DLLIST::SetAt(cells, &value, column) == 1;
}

void ClearStatCells(STATFRAME*& cells)
{
    DLLIST::DeleteList(cells);
    cells = NewStatFrame(CurrentColumnCount);
}

void SetFixedCounts(STATFRAME*& cells, const std::uint32_t* counts)
{
    if (!counts)
        return;
    for (int kind = 0; kind < MapCountKinds; ++kind)
        if (FixedColumnOrder[kind] >= 0)
            SetCell(cells, FixedColumnOrder[kind], counts[kind]);
}

// Drops all cells but puts the fixed counts back at once, as the row itself holds them; other
// cells stay empty until they are filled again.
void VAR_V::ResetStatFrame()
{
    DLLIST::DeleteList(cells);
    cells = NewStatFrame(CurrentColumnCount);
    SetFixedCounts(cells, fixedCounts);
}

void VAR_V::EnsureStatFrame()
{
    if (!cells && CurrentColumnCount > 0)
        cells = NewStatFrame(CurrentColumnCount);
}

void AddUnitCounts(VAR_V* row, std::uint32_t normal, std::uint32_t ignored, VAR_V* parent, HitSetChunk* set,
                   std::uint32_t count)
{
    for (VAR_V* target : {row, parent}) {
        if (!target)
            continue;
        // With 5 normal and 2 ignored units the three columns grow by 5, 2 and 7, in the row and,
        // if given, in its parent.
        const std::uint32_t values[3] = {normal, ignored, normal + ignored};
        for (int k = 0; k < 3; ++k) {
            const int column = FixedColumnOrder[ColumnNormal + k];
            if (column >= 0)
                SetCell(target->cells, column, add_to(GetCell(target->cells, column), values[k]));
        }
    }
    if (set)
        FillQueryCells(row->cells, nullptr, set, count, 0, parent);
}

// Without a parent only empty cells are filled, so running it again leaves earlier counts alone.
// With a parent the values are added to both the row and the parent, so a repeated call counts
// them twice.
void FillQueryCells(STATFRAME*& cells, VAR_V* node, HitSetChunk* set, std::uint32_t count, int /*flag*/,
                    VAR_V* parent, MapUnitFiles* files)
{
    if (!CurrentColumnList)
        return;
    HitSetChunk* units = set;
    std::uint32_t unit_count = count, total = count, second = 0;
    bool read = false, own = false;
    int column = 0;
    for (DLLIST* block = CurrentColumnList; block; block = block->next)
        for (int i = 0; i < block->count; ++i, ++column) {
            const auto* record = reinterpret_cast<const QueryRecord*>(block->Element(i));
            if (record->kind > ColumnQuery || record->kind < 0)
                continue;
            if (!parent && GetCell(cells, column) != CellEmpty)
                continue;
            std::uint32_t value = 0;
            if (record->kind < ColumnNormal) {
                if (!node || !node->fixedCounts)
                    continue;
                value = node->fixedCounts[record->kind];
            } else {
                // The row's position set is read at the first column that needs it and reused for
                // the rest. own marks it for deletion at the end; a set passed in stays with the
                // caller.
                if (!read && node && !set) {
                    units = node->GetPositionSet(unit_count, total, second, files);
                    own = true;
                }
                read = true;
                if (!record->query && record->kind != ColumnQuery)
                    value = record->kind == ColumnNormal    ? total
                            : record->kind == ColumnIgnored ? second
                                                            : total + second;
                else if (units && record->matchSet) {
                    // The number of the row's units the result holds.
                    std::uint32_t shared = unit_count;
                    // shared goes in as the number of units and comes back as the number also in
                    // matchSet. Without units or a matchSet the value stays 0, which is stored as
                    // a count and not as CellEmpty.
                    CountSharedHits(units, shared, record->matchSet,
                                    static_cast<std::uint32_t>(std::max(record->matchCount, 0)), true);
                    value = shared;
                }
            }
            SetCell(cells, column, add_to(parent ? GetCell(cells, column) : CellEmpty, value));
            if (parent)
                SetCell(parent->cells, column, add_to(GetCell(parent->cells, column), value));
        }
    if (own)
        DeleteHitSet(units);
}

void RemoveCellInTree(VAR_V* root, int index)
{
    for_each_row(root, [index](VAR_V* row) {
        if (row->cells && index >= 0 && index < DLLIST::TotalCount(row->cells)) {
            std::uint32_t removed;
            DLLIST::RemoveAt(row->cells, index, &removed);
        }
    });
}

void SwapCellsInTree(VAR_V* root, int a, int b)
{
    for_each_row(root, [a, b](VAR_V* row) {
        // Short rows grow first so that both places exist.
        if (row->cells && reach(row->cells, std::max(a, b)))
            DLLIST::SwapAt(row->cells, a, b);
    });
}

void MoveCellInTree(VAR_V* root, int from, int to)
{
    for_each_row(root, [from, to](VAR_V* row) {
        // A move to the right hands MoveAt the place after the target, so 1 to 3 passes 4; a move
        // to the left passes the target itself.
        if (row->cells && reach(row->cells, std::max(from, to)))
            DLLIST::MoveAt(row->cells, to > from ? to + 1 : to, from);
    });
}

void InsertCellInTree(VAR_V* root, int index, std::uint32_t value)
{
    for_each_row(root, [index, value](VAR_V* row) {
        if (row->cells)
            DLLIST::InsertAt(row->cells, &value, index);
    });
}

void SetCellInTree(VAR_V* root, int index, std::uint32_t value)
{
    for_each_row(root, [index, value](VAR_V* row) {
        if (row->cells)
            SetCell(row->cells, index, value);
    });
}

int RebuildCellsVisitor(ABSTREE* node)
{
    static_cast<VAR_V*>(node)->ResetStatFrame();
    return 0;
}

int EnsureCellsVisitor(ABSTREE* node)
{
    static_cast<VAR_V*>(node)->EnsureStatFrame();
    return 1;
}

void FillCellsOfTree(VAR_V* root, bool derived)
{
    if (!root || !CurrentColumnList)
        return;
    // One object serves the whole walk, so each file is opened at most once and closed on return.
    MapUnitFiles files;
    for_each_row(root, [&files](VAR_V* row) {
        row->EnsureStatFrame();
        FillQueryCells(row->cells, row, nullptr, 0, 0, nullptr, &files);
    });
    // A second walk, so that the fixed and query cells of the whole tree are filled before any
    // derived cell is computed.
    if (derived)
        for_each_row(root, [&files](VAR_V* row) { ComputeDerivedCells(row, &files); });
}
