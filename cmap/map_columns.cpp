// map_columns.cpp: the column operations of a map window: selecting a
// column; showing, inserting, deleting, moving and swapping columns with the
// cells of every row and the operand numbers of derived columns in step; the
// undo list of those operations; and the query columns' answers as their
// searches report.
//
// Every command pushes one undo group: first a record of the column selected
// before it (op 50), then the records of its own steps, which undo plays back
// newest first (45 insert a deleted query or fixed column again, 46 a deleted
// derived column, 47 delete an inserted or shown column, 48 swap back, 49 move
// back).
#include "cmap/map_clipboard.h"
#include "cmap/map_window.h"
#include "cmap/new_column_box.h"
#include "cmap/table_cells.h"
#include "cmap/var_v.h"
#include "core/pool.h"
#include "core/undo_record.h"
#include "corpus/hitset.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_manager.h"
#include "shell/services.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps four things in step when a map's columns change: the column list, the cells in the row
// tree, the operand numbers of derived columns, and the counts. Commands push undo records first,
// then call the primitive steps that insert, delete, move or swap, then close the group and
// refresh the display. Undo runs the same primitives through a hook with recording off. Query
// columns also hold a match set, which is evaluated again when a search they depend on reports,
// and the map's list of pending records decides which finished searches matter to it.
constexpr int kOpDeleteQuery = 45;
constexpr int kOpDeleteDerived = 46;
constexpr int kOpInsert = 47;
constexpr int kOpSwap = 48;
constexpr int kOpMove = 49;
constexpr int kOpSelect = 50;
constexpr std::size_t kTitleLimit = 40; // characters of a query column's title

// The query's answer as a column shows it: the units it finds (all units but
// those when it is negated), from a simplified copy evaluated now.
HitSetChunk* evaluate_column_query(CQUERY* query, std::int32_t& count)
{
    count = 0;
    CQUERY* copy = query ? CQUERY::CopySimplified(query) : nullptr;
    if (!copy)
        return nullptr;
    CQUERY::ChooseCountingLeaves(copy);
    CQUERY::RegisterLeaves(copy, RegisterEvaluateNow);
    std::uint32_t n = 0, total = 0;
    HitSetChunk* set = copy->Evaluate(n, total);
    CQUERY::Delete(copy);
    count = static_cast<std::int32_t>(n);
    return set;
}

bool has_pending_leaf(CQUERY* query)
{
    std::vector<CQUERY*> leaves;
    if (query)
        CQUERY::CollectPendingLeaves(query, leaves);
    return !leaves.empty();
}

// The query's one-line text, at most kTitleLimit characters (a pool text).
char* query_title(const CQUERY* query)
{
    char text[256] = {};
    ExpressionBuffer = text;
    ExpressionBufferSize = sizeof text;
    ExpressionLengthLimit = kTitleLimit;
    query->AppendExpressionText(1);
    ExpressionBuffer = nullptr;
    ExpressionBufferSize = 0;
    text[std::min(kTitleLimit, sizeof text - 1)] = 0;
    return DupString(text);
}

void free_saved_column(void* saved)
{
    auto* column = static_cast<QueryRecord*>(saved);
    if (!column)
        return;
    FreeQueryRecord(column);
    FreeBlock(column);
}

// Plays one record back. The insert calls pass false for recording, so undoing doesn't push new
// records onto the list being played.
void apply_table_op(const UndoRecord& r, void* window)
{
    auto* map = static_cast<MapWindow*>(window);
    if (!map)
        return;
    switch (r.code()) {
        case kOpDeleteQuery:
            map->InsertQueryColumn(UndoColumnKind(r.operand2), r.pointer1<CQUERY>(),
                                   UndoColumnPosition(r.operand2), false);
            break;
        case kOpDeleteDerived:
            if (auto* saved = r.pointer1<QueryRecord>()) {
                const int at = static_cast<int>(r.operand2);
                map->InsertDerivedColumn(saved->kind, saved->operandA, saved->operandB, saved->decimals, at,
                                         false);
                // InsertDerivedColumn takes no width, so the saved one is put back afterwards. The
                // insertion builds a new record from the saved values, so the saved one can then
                // be freed.
                if (QueryRecord* back = ColumnAt(map->columns, at))
                    back->width = saved->width;
                free_saved_column(saved);
            }
            break;
        case kOpInsert: map->DeleteColumn(static_cast<int>(r.operand1)); break;
        case kOpSwap: map->SwapColumns(static_cast<int>(r.operand1), static_cast<int>(r.operand2)); break;
        case kOpMove: map->MoveColumn(static_cast<int>(r.operand1), static_cast<int>(r.operand2)); break;
        case kOpSelect: map->SelectColumn(static_cast<int>(r.operand1), false); break;
        default: break;
    }
}

bool visible_column(HEADFRAME* list, int index)
{
    const QueryRecord* r = ColumnAt(list, index);
    return r && !(r->flags & ColumnHidden);
}

} // namespace

// Both payload kinds yield a copy, so the caller owns the result and the dragged query stays with
// its source. Other kinds give null, which OnQueryDrop treats as a refused drop.
CQUERY* CopyDroppedQuery(int payloadKind, void* payload)
{
    if (!payload)
        return nullptr;
    // Kind 0 carries a query node; kind 9 a whole query window (its icon let
    // go over the map), whose query the frame's service copies.
    if (payloadKind == 0)
        return CQUERY::CopyConstruct(static_cast<const CQUERY*>(payload));
    if (payloadKind == 9)
        return CopyWindowQuery(static_cast<HWND>(payload));
    return nullptr;
}

// OnQueryDrop calls through this pointer, so a replacement must also return a query that the map
// may keep.
CQUERY* (*TakeDroppedQuery)(int payloadKind, void* payload) = CopyDroppedQuery;

// Column undo reaches the map through these hooks, so they must be set before a group is played
// back.
void InstallMapColumnUndo()
{
    UndoHooks.applyTableOp = apply_table_op;
    UndoHooks.freeDerivedColumn = free_saved_column;
}

void MapWindow::RenumberColumns(ListChange change, int p, int q)
{
    // The map's own operands need work only while it has derived columns. The clipboard is told
    // regardless, since its copied derived column can outlast the last one in the map.
    if (derivedCount > 0)
        RenumberOperands(columns, change, p, q);
    RenumberClipboardColumn(window, change, p, q);
}

QueryRecord* MapWindow::SelectedColumnRecord()
{
    return selectedColumn >= 0 ? ColumnAt(columns, selectedColumn) : nullptr;
}

// Returns 0 if the selection was already n and force is off, otherwise 1. Callers force it after
// changing columns, because the same number may then mean another column or another place on
// screen. A negative n clears the selection.
int MapWindow::SelectColumn(int n, bool force)
{
    if (!force && n == selectedColumn) {
        UpdateMenus();
        return 0;
    }
    const RECT headingBand{tableLeft, 0, viewWidth, headingHeight};
    // The frame is repainted once at its old place and again after UpdateSelectionFrame has moved
    // it.
    RepaintSelectionFrame();
    if (n < 0) {
        selectedColumn = -1;
    } else {
        int width = 0;
        const int left = ColumnOffsetAndWidth(columns, n, width);
        const int shown = std::max(viewWidth - tableLeft - 5, 0);
        // Scrolls just far enough to show the column. With viewWidth 400 and tableLeft 50, shown
        // is 345; a column at 300 that is 80 wide ends at 380, so from offset 0 the table scrolls
        // to 35.
        if (left < offset)
            ScrollTo(left, firstRow);
        else if (left + width > offset + shown)
            ScrollTo(left + width - shown, firstRow);
        selectedColumn = n;
    }
    UpdateSelectionFrame();
    RepaintSelectionFrame();
    if (view)
        InvalidateRect(view, &headingBand, FALSE);
    UpdateMenus();
    return 1;
}

void MapWindow::DeleteColumn(int i)
{
    QueryRecord* record = ColumnAt(columns, i);
    if (!record)
        return;
    // A fixed column is only hidden. Its record and cells keep their place, so no numbers shift
    // and operands that refer to it still hold.
    if (record->kind < ColumnQuery) {
        record->flags |= ColumnHidden;
        return;
    }
    const bool query = record->kind == ColumnQuery;
    // Lowered before renumbering, so removing the last derived column skips a pass over operands
    // that are going away.
    if (IsDerivedKind(record->kind))
        --derivedCount;
    RenumberColumns(ListChange::Delete, i);
    DLLIST::RemoveAt(columns, i, nullptr);
    RemoveCellInTree(root, i);
    SetCurrentColumnList(columns);
    columnCount = CurrentColumnCount;
    if (query) {
        --queryCount;
        // The removed query's leaves may have been on the pending list, so it is rebuilt from the
        // columns that remain.
        CollectPendingRecords();
    }
}

// A null query means a fixed column, which is found by kind, unhidden and moved; otherwise the
// query goes into a new column at i. Returns the index where the column ended up, which can differ
// from i after a move.
int MapWindow::InsertQueryColumn(int columnKind, CQUERY* query, int i, bool record)
{
    if (!query) {
        // A fixed column is shown again and put in place.
        int inBlock = 0, f = -1;
        QueryRecord* fixed = nullptr;
        if (DLLIST* block = FindColumn(columns, columnKind, KindEqualsPredicate, inBlock, f))
            fixed = reinterpret_cast<QueryRecord*>(block->Element(inBlock));
        if (!fixed)
            return i;
        const bool wasHidden = (fixed->flags & ColumnHidden) != 0;
        fixed->flags &= static_cast<std::uint8_t>(~ColumnHidden);
        if (record && wasHidden)
            PushUndoRecord(undo, kOpInsert, f, 0);
        if (i == f)
            return i;
        const int m = MoveColumn(i, f);
        // MoveColumn takes a slot counted before the column is lifted out, hence the extra 1. A
        // column moved from 5 to 2 records slot 6 from 2, which lands on 5 again; one moved from 2
        // to 4 records slot 2 from 4. Undo moves it back first, and then the earlier record hides
        // it at f.
        if (record)
            PushUndoRecord(undo, kOpMove, m < f ? f + 1 : f, m);
        return m;
    }
    if (record)
        PushUndoRecord(undo, kOpInsert, i, 0);
    RenumberColumns(ListChange::Insert, i);
    std::int32_t count = 0;
    HitSetChunk* set = evaluate_column_query(query, count);
    const bool pending = has_pending_leaf(query);
    char* title = query_title(query);
    QueryRecord* added = AddColumn(columns, i, query, title, ColumnQuery, pending ? ColumnPending : 0, 0,
                                   static_cast<std::uint8_t>(kind), set, count);
    FreeBlock(title);
    if (!added) {
        // No column took the set, so it is freed here.
        DeleteHitSet(set);
        return i;
    }
    // Cells are matched to columns by position, so each row gets an empty cell at the same index.
    InsertCellInTree(root, i, CellEmpty);
    SetCurrentColumnList(columns);
    columnCount = CurrentColumnCount;
    ++queryCount;
    if (pending)
        CollectPendingRecords();
    return i;
}

void MapWindow::InsertDerivedColumn(int columnKind, int a, int b, int decimals, int i, bool record)
{
    if (record)
        PushUndoRecord(undo, kOpInsert, i, 0);
    if (!AddDerivedColumn(columns, i, columnKind, a, b, static_cast<std::uint8_t>(decimals),
                          static_cast<std::uint8_t>(kind)))
        return;
    InsertCellInTree(root, i, CellEmpty);
    // Must come before RenumberColumns, which skips the map's operands while the count is 0.
    // Otherwise the first derived column would keep its old numbers: inserted at 3, its operand 4
    // has to become 5.
    ++derivedCount;
    // The new column's own operands were numbered before it came.
    RenumberColumns(ListChange::Insert, i);
    SetCurrentColumnList(columns);
    columnCount = CurrentColumnCount;
}

// The slot is a gap in the list as it stands before the move, while the result is the final index.
// Moving column 2 to slot 5 gives 4, because its own departure closes one place; moving 5 to slot
// 2 gives 2. Operands and cells use the final index, but the list itself takes the slot.
int MapWindow::MoveColumn(int slot, int from)
{
    const int to = slot > from ? slot - 1 : slot;
    RenumberColumns(ListChange::Move, from, to);
    DLLIST::MoveAt(columns, slot, from);
    MoveCellInTree(root, from, to);
    SetCurrentColumnList(columns);
    return to;
}

// A swap undoes itself, so its undo record holds the same pair.
void MapWindow::SwapColumns(int a, int b)
{
    if (a == b || !ColumnAt(columns, a) || !ColumnAt(columns, b))
        return;
    DLLIST::SwapAt(columns, a, b);
    SwapCellsInTree(root, a, b);
    RenumberColumns(ListChange::Swap, a, b);
    SetCurrentColumnList(columns);
    if (view) {
        const int base = tableLeft + 2 - offset;
        // Repaints from the left edge of the first column to the right edge of the second, since
        // columns between them shift when the two widths differ. The left edge is kept out of the
        // area before the table: with tableLeft 50 and offset 30, a column at 10 starts at 32 and
        // is cut to 50.
        const int left = std::max(base + ColumnOffset(columns, std::min(a, b)), tableLeft);
        int width = 0;
        const int right = base + ColumnOffsetAndWidth(columns, std::max(a, b), width) + width + 3;
        const RECT band{left, 0, right, viewHeight};
        InvalidateRect(view, &band, FALSE);
    }
    UpdateMenus();
}

bool MapWindow::CanDeleteSelectedColumn()
{
    const QueryRecord* record = SelectedColumnRecord();
    if (!record)
        return false;
    // Deleting a fixed column merely hides it, so being used as an operand is no obstacle. Query
    // and derived columns really go, and are refused while another column calculates with them.
    if (record->kind < ColumnQuery)
        return true;
    int inBlock = 0, user = -1;
    return !FindColumn(columns, selectedColumn, UsesColumnPredicate, inBlock, user);
}

// Returns 0 with the undo list untouched if the column can't be deleted. On success the undo group
// is still open and the display not yet refreshed; the caller does both, as ReplaceSelectedColumn
// shows.
int MapWindow::DeleteSelectedColumn()
{
    if (!CanDeleteSelectedColumn())
        return 0;
    QueryRecord* record = SelectedColumnRecord();
    const int at = selectedColumn;
    PushUndoRecord(undo, kOpSelect, at, 0);
    if (record->kind <= ColumnQuery) {
        // The undo record owns the query from now on.
        PushUndoRecord(undo, kOpDeleteQuery, UndoOperand(record->query), UndoColumnOperand(at, record->kind));
        record->query = nullptr;
    } else {
        auto* saved = static_cast<QueryRecord*>(PoolAlloc(sizeof(QueryRecord)));
        if (saved) {
            CopyQueryRecord(saved, record);
            // The operands are stored as they read once this column is gone, because undo inserts
            // it and renumbers upward again. Deleting column 2 stores operand 5 as 4, and
            // inserting at 2 turns it back into 5.
            saved->operandA = RenumberedOperand(saved->operandA, ListChange::Delete, at, -1);
            saved->operandB = RenumberedOperand(saved->operandB, ListChange::Delete, at, -1);
            if (!PushUndoRecord(undo, kOpDeleteDerived, UndoOperand(saved), at))
                free_saved_column(saved);
        }
    }
    DeleteColumn(at);
    return 1;
}

// A negative b asks for the fixed column of columnKind. Otherwise columnKind counts from
// ColumnRatio and a and b are its operands. With nothing selected the index is 0, so the column
// goes first.
void MapWindow::InsertColumnAfterSelection(int columnKind, int a, int b, int decimals)
{
    PushUndoRecord(undo, kOpSelect, selectedColumn, 0);
    int index = selectedColumn + 1;
    if (b < 0)
        index = InsertQueryColumn(columnKind, nullptr, index, true);
    else
        InsertDerivedColumn(columnKind + ColumnRatio, a, b, decimals, index, true);
    CloseUndoGroup(undo);
    RefreshColumns();
    SelectColumn(index, true);
}

// Inserts the new column before the old one and then deletes the old, all in one undo group. The
// early returns come before the first push, so a request that changes nothing leaves no undo
// record.
void MapWindow::ReplaceSelectedColumn(int columnKind, int a, int b, int decimals)
{
    if (!CanDeleteSelectedColumn())
        return;
    const int at = selectedColumn;
    QueryRecord* old = SelectedColumnRecord();
    const std::uint32_t width = old->width;
    if (b < 0) {
        if (old->kind == columnKind)
            return;
        int inBlock = 0, f = -1;
        if (!FindColumn(columns, columnKind, KindEqualsPredicate, inBlock, f))
            return;
    } else {
        if (old->kind == columnKind + ColumnRatio && old->operandA == a && old->operandB == b &&
            old->decimals == decimals)
            return;
        // A calculation over the column it replaces would lose its operand.
        if (a == at || b == at)
            return;
    }
    // DeleteSelectedColumn pushes a second select record later. This one is older, so undo plays
    // it last and the selection ends on the original column.
    PushUndoRecord(undo, kOpSelect, at, 0);
    int n = at;
    if (b < 0)
        n = InsertQueryColumn(columnKind, nullptr, at, true);
    else
        InsertDerivedColumn(columnKind + ColumnRatio, a, b, decimals, at, true);
    // The old column now follows the new one.
    selectedColumn = n + 1;
    DeleteSelectedColumn();
    selectedColumn = n;
    if (QueryRecord* added = ColumnAt(columns, n))
        added->width = width;
    CloseUndoGroup(undo);
    RefreshColumns();
}

// Takes over the query, which ends up owned by the new column.
void MapWindow::InsertQueryColumnAfterSelection(CQUERY* query)
{
    if (!query)
        return;
    query = static_cast<CQUERY*>(PROPOSITION::EnsureOperatorRoot(query));
    CQUERY::RegisterLeaves(query, RegisterWantResult | RegisterEvaluateNow);
    PushUndoRecord(undo, kOpSelect, selectedColumn, 0);
    const int index = InsertQueryColumn(ColumnQuery, query, selectedColumn + 1, true);
    CloseUndoGroup(undo);
    RefreshColumns();
    SelectColumn(index, true);
}

void MapWindow::ShiftSelectedColumn(bool left)
{
    if (selectedColumn < 0)
        return;
    int other = selectedColumn;
    // The search steps over hidden columns and changes other to the neighbour found. With 3
    // selected and 4 hidden, a shift right swaps 3 and 5, leaves 4 in place, and the selection
    // follows to 5.
    if (!(left ? PreviousVisibleColumn(columns, other) : NextVisibleColumn(columns, other)))
        return;
    const int a = std::min(other, selectedColumn), b = std::max(other, selectedColumn);
    PushUndoRecord(undo, kOpSelect, selectedColumn, 0);
    PushUndoRecord(undo, kOpSwap, a, b);
    CloseUndoGroup(undo);
    SwapColumns(a, b);
    SelectColumn(other, true);
}

void MapWindow::EditColumn(bool edit)
{
    if (edit && selectedColumn < 0)
        return;
    NewColumnBox box(window, this, columns, kind + (edit ? ColumnChoiceEdit : 0));
    box.DoModal();
    // Zero leaves the map unchanged, a positive value is a column index plus 1, and a negative one
    // is the complement of a derived kind, so -1 means 0 and -3 means 2. For a positive result b
    // stays -1, which later selects the fixed column path.
    const int r = DialogResult;
    if (r == 0)
        return;
    int columnKind = 0, a = -1, b = -1, decimals = 0;
    if (r > 0) {
        const QueryRecord* chosen = ColumnAt(columns, r - 1);
        if (!chosen)
            return;
        columnKind = chosen->kind;
        ColumnOperandE = -1;
        ColumnPlaces = 0;
        DialogResult = columnKind;
    } else {
        columnKind = ~r;
        a = ColumnOperandO;
        b = ColumnOperandE;
        decimals = ColumnPlaces;
        // Both operands must be data columns of this map.
        const QueryRecord* ra = ColumnAt(columns, a);
        const QueryRecord* rb = ColumnAt(columns, b);
        if (!ra || !rb || ra->kind > ColumnQuery || rb->kind > ColumnQuery)
            return;
    }
    if (edit)
        ReplaceSelectedColumn(columnKind, a, b, decimals);
    else
        InsertColumnAfterSelection(columnKind, a, b, decimals);
}

void MapWindow::UndoColumns()
{
    if (!undo)
        return;
    int changed = 0;
    // Playback may consume records, so the returned list replaces the old one.
    undo = ApplyTableUndo(undo, this, changed);
    if (changed)
        RefreshColumns();
    SelectColumn(selectedColumn, true);
    if (!undo)
        UpdateMenus();
}

// Only ever narrows the pane. With tableLeft 60, visible columns 200 wide and a 17 pixel scroll
// bar, the limit is 278, so a splitter at 400 comes back to 278 or to MapMinSplitter if that is
// larger. True means the panes have already been laid out.
bool MapWindow::FitSplitterToTable()
{
    tableRight = tableLeft + VisibleWidth(columns);
    const int largest = tableRight + GetSystemMetrics(SM_CXVSCROLL) + 1;
    if (splitter <= largest)
        return false;
    splitter = std::max(largest, MapMinSplitter);
    if (splitter < tableLeft)
        selectedColumn = -1;
    LayoutPanes();
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

void MapWindow::RefreshColumns()
{
    SetCurrentColumnList(columns);
    visibleColumns = CountVisibleColumns(columns, columnCount);
    // A selection left on a hidden or missing column moves to the next visible one, then to the
    // previous one, and is cleared if there is neither.
    if (selectedColumn >= 0 && !visible_column(columns, selectedColumn)) {
        int next = selectedColumn;
        if (NextVisibleColumn(columns, next) || PreviousVisibleColumn(columns, next))
            selectedColumn = next;
        else
            selectedColumn = -1;
    }
    if (view) {
        const RECT table{tableLeft, 0, viewWidth, viewHeight};
        InvalidateRect(view, &table, FALSE);
    }
    if (!FitSplitterToTable())
        LayoutTablePane();
    UpdateHorizontalScrollBar();
    if (pane)
        InvalidateRect(pane, nullptr, TRUE);
    UpdateMenus();
}

// ---- query columns and searches ----

void MapWindow::CollectPendingRecords()
{
    pendingRecords.clear();
    if (!columns)
        return;
    std::vector<CQUERY*> leaves;
    for (int i = 0; i < columnCount; ++i)
        if (const QueryRecord* r = ColumnAt(columns, i); r && r->query)
            CQUERY::CollectPendingLeaves(r->query, leaves);
    // Several leaves can share one record, so each record is listed once.
    for (CQUERY* leaf : leaves)
        if (leaf->record &&
            std::find(pendingRecords.begin(), pendingRecords.end(), leaf->record) == pendingRecords.end())
            pendingRecords.push_back(leaf->record);
}

bool MapWindow::IsPendingRecord(const QueryResult* result) const
{
    return result && std::find(pendingRecords.begin(), pendingRecords.end(), result) != pendingRecords.end();
}

// Returns 0 if no column uses the result, 1 if only hidden ones do, and 2 if a visible one was
// updated, which alone calls for refilling rows and repainting. With pendingOnly, columns not
// marked pending are passed over.
int MapWindow::UpdateQueryColumns(QueryResult* result, bool pendingOnly)
{
    if (!columns || !result)
        return 0;
    int changed = 0;
    for (int i = 0; i < columnCount; ++i) {
        QueryRecord* r = ColumnAt(columns, i);
        if (!r || !r->query || (pendingOnly && !(r->flags & ColumnPending)))
            continue;
        if (!CQUERY::FindLeafByRecord(r->query, result))
            continue;
        changed = std::max(changed, (r->flags & ColumnHidden) ? 1 : 2);
        // The column owns its match set, so the old one is freed before the new one and its count
        // take its place.
        DeleteHitSet(r->matchSet);
        r->matchSet = evaluate_column_query(r->query, r->matchCount);
        // 0: the search ended, 1: it runs, 2: the result changed otherwise.
        const bool done = result->progress >= 100 || !(result->flags & ResultSearching);
        const int mode = !pendingOnly ? 2 : (done ? 0 : 1);
        ChangeColumnState(columns, i, mode, root);
    }
    if (changed == 2) {
        FillVisibleRows(true);
        RefreshColumns();
    }
    return changed;
}

void MapWindow::OnSearchFinished(SearchCell* cell)
{
    // The pending list filters out searches this map doesn't wait for, and is rebuilt only if a
    // column was updated.
    if (cell && IsPendingRecord(cell->record) && UpdateQueryColumns(cell->record, true))
        CollectPendingRecords();
}

int MapWindow::OnQueryDrop(int payloadKind, void* payload)
{
    CQUERY* query = TakeDroppedQuery(payloadKind, payload);
    if (!query)
        return 0;
    if (!query->record) {
        // Registration evaluates at once, so a wait cursor is shown and the former one restored
        // afterwards.
        HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        CQUERY::RegisterLeaves(query, RegisterWantResult | RegisterEvaluateNow);
        SetCursor(before);
    }
    InsertQueryColumnAfterSelection(query);
    return 1;
}
