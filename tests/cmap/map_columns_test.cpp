// The Corpus Map's column operations on the sample corpus, with their undo:
// derived columns keep their operands as columns come and go (the
// clipboard's column too, when it came from this map), a deleted query column
// comes back with its query and cells, an edit is one step, a shift that
// cannot be made records nothing, a fixed column is hidden and shown again,
// and a query column waits for its search before it is computed again.
#include "map_window_fixture.h"

#include "cmap/map_clipboard.h"
#include "cmap/new_column_box.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "core/undo_record.h"
#include "platform/screen_image.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"
#include "query/search_manager.h"
#include "query/search_messages.h"
#include "shell/internal_clipboard.h"
#include "shell/window_kinds.h"
#include "support/screenshots.h"

#include <functional>

#include <string>
#include <vector>

namespace {

using namespace map_window_fixture;

// What a column list shows: kind, operands (derived) and hidden flag, one word each.
std::vector<std::string> column_words(MapWindow* map)
{
    std::vector<std::string> words;
    for (int i = 0; i < DLLIST::TotalCount(map->columns); ++i) {
        const QueryRecord* r = ColumnAt(map->columns, i);
        std::string w = std::to_string(r->kind);
        if (IsDerivedKind(r->kind))
            w += "(" + std::to_string(r->operandA) + "," + std::to_string(r->operandB) + ")";
        if (r->flags & ColumnHidden)
            w += "h";
        words.push_back(w);
    }
    return words;
}

using Words = std::vector<std::string>;

class MapColumnsTest : public MapWindowTest {
protected:
    void SetUp() override
    {
        MapWindowTest::SetUp();
        // Deleted queries leave the registry, as in the program.
        saved_ = SetCQueryServices(CQueryServices{});
        SetCQueryServices(saved_);
        InstallQueryRegistry();
    }
    void TearDown() override
    {
        FreeClipboardColumn();
        FreeClipboardQuery();
        MapWindowTest::TearDown();
        SetCQueryServices(saved_);
    }
    CQueryServices saved_;
    MapWindow* open()
    {
        MapWindow* map = open_map();
        if (map) {
            SendMessage(map->window, WM_COMMAND, 721, 0); // the values show
            Pump();
        }
        return map;
    }
    // The query of the map's row n.
    static CQUERY* row_query(MapWindow* map, int n)
    {
        map->SelectRow(n, nullptr, true);
        return map->BuildQueryFromSelection();
    }
    static int undo_groups(const MapWindow* map)
    {
        int n = 0;
        for (const UndoRecord* r = map->undo; r; r = r->link)
            n += (r->op & UndoGroupEnd) != 0;
        return n;
    }
};

const Words kFixed = {"0", "1", "2", "3", "4", "5"};

TEST_F(MapColumnsTest, DerivedColumnInsertedBeforeItsOperandsRenumbersThemAndTheClipboardsColumn)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    // The clipboard holds a ratio over columns 2 and 3 copied from this map.
    map->InsertColumnAfterSelection(0, 2, 3, 3); // no selection: at 0
    EXPECT_EQ(column_words(map), (Words{"10(3,4)", "0", "1", "2", "3", "4", "5"}));
    map->SelectColumn(0, true);
    map->CopySelection();
    ASSERT_NE(ClipboardColumn, nullptr);
    EXPECT_EQ(ClipboardColumn->operandA, 3);

    // A ratio over 2 and 3 (as they are numbered now) inserted at 1.
    map->SelectColumn(0, true);
    map->InsertColumnAfterSelection(0, 2, 3, 3);
    EXPECT_EQ(column_words(map), (Words{"10(4,5)", "10(3,4)", "0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 1);
    EXPECT_EQ(ClipboardColumn->operandA, 4);
    EXPECT_EQ(ClipboardColumn->operandB, 5);
    // Every row has a cell for each column.
    EXPECT_EQ(DLLIST::TotalCount(map->root->cells), 8);

    // Undo gives the list, the selection and the clipboard's numbers back.
    map->UndoColumns();
    EXPECT_EQ(column_words(map), (Words{"10(3,4)", "0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 0);
    EXPECT_EQ(ClipboardColumn->operandA, 3);
    map->UndoColumns();
    EXPECT_EQ(column_words(map), kFixed);
    EXPECT_EQ(map->undo, nullptr);
    EXPECT_EQ(DLLIST::TotalCount(map->root->cells), 6);
}

TEST_F(MapColumnsTest, OnlyTheMapAClipboardColumnCameFromRenumbersIt)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    QueryRecord foreign{};
    foreign.kind = ColumnRatio;
    foreign.title = const_cast<char*>("foreign");
    foreign.operandA = 2;
    foreign.operandB = 3;
    CopyColumnToClipboard(&foreign, reinterpret_cast<HWND>(1)); // another window
    ASSERT_NE(ClipboardColumn, nullptr);
    map->InsertColumnAfterSelection(0, 2, 3, 3);
    EXPECT_EQ(ClipboardColumn->operandA, 2);
    EXPECT_EQ(ClipboardColumn->operandB, 3);
}

TEST_F(MapColumnsTest, DeletedQueryColumnComesBackWithItsQueryAndCells)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    ASSERT_GT(map->rowCount, 2);
    CQUERY* query = row_query(map, 1); // the first value
    ASSERT_NE(query, nullptr);
    map->SelectColumn(1, true);
    map->InsertQueryColumnAfterSelection(query);
    ASSERT_EQ(map->selectedColumn, 2);
    const QueryRecord* column = ColumnAt(map->columns, 2);
    ASSERT_EQ(column->kind, ColumnQuery);
    CQUERY* kept = column->query; // the leaf under its operator
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->firstChild, query);
    EXPECT_EQ(map->queryCount, 1);
    // The column counts the units of its value: on the value's own row, as
    // many as the row has.
    FillCellsOfTree(map->root, true);
    VAR_V* value = map->RowNode(1);
    VAR_V* other = map->RowNode(2);
    const std::uint32_t units = GetCell(value->cells, 4); // "Text units", now after the query
    EXPECT_EQ(GetCell(value->cells, 2), units);
    EXPECT_EQ(GetCell(other->cells, 2), 0u);

    // Delete it (the Delete key), then undo (Ctrl+Z through the command).
    SetFocus(map->view);
    key(VK_DELETE);
    EXPECT_EQ(column_words(map), kFixed);
    EXPECT_EQ(map->queryCount, 0);
    SendMessage(map->window, WM_COMMAND, 600, 0);
    Pump();
    ASSERT_EQ(DLLIST::TotalCount(map->columns), 7);
    EXPECT_EQ(ColumnAt(map->columns, 2)->query, kept);
    EXPECT_EQ(map->selectedColumn, 2);
    FillCellsOfTree(map->root, true);
    EXPECT_EQ(GetCell(map->RowNode(1)->cells, 2), units);
}

TEST_F(MapColumnsTest, EditColumnIsOneStepAndAnEditOverTheOldColumnIsRefused)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    map->InsertColumnAfterSelection(0, 3, 5, 3); // ratio of text units and words at 0
    map->SelectColumn(0, true);
    const int groups = undo_groups(map);
    // Replace by the Wilson upper bound (code 4) over the same operands.
    map->ReplaceSelectedColumn(4, 4, 6, 2);
    EXPECT_EQ(column_words(map), (Words{"14(4,6)", "0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 0);
    EXPECT_EQ(ColumnAt(map->columns, 0)->decimals, 2);
    EXPECT_EQ(undo_groups(map), groups + 1);
    // A calculation over the column it would replace changes nothing.
    map->ReplaceSelectedColumn(0, 0, 6, 3);
    EXPECT_EQ(column_words(map), (Words{"14(4,6)", "0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(undo_groups(map), groups + 1);
    // One undo gives the ratio back.
    map->UndoColumns();
    EXPECT_EQ(column_words(map), (Words{"10(4,6)", "0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 0);
}

TEST_F(MapColumnsTest, ShiftsSwapNeighboursAndShiftLeftOnTheFirstColumnRecordsNothing)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    map->SelectColumn(0, true);
    headless().key(VK_SHIFT, true);
    key(VK_LEFT);
    EXPECT_EQ(map->undo, nullptr);
    key(VK_RIGHT);
    headless().key(VK_SHIFT, false);
    RunLoopUntilIdle();
    EXPECT_EQ(column_words(map), (Words{"1", "0", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 1);
    // The cells went with their columns.
    FillCellsOfTree(map->root, true);
    EXPECT_EQ(GetCell(map->root->cells, 1), map->root->Count(MapCountTexts));
    SendMessage(map->window, WM_COMMAND, 600, 0);
    Pump();
    EXPECT_EQ(column_words(map), kFixed);
    EXPECT_EQ(map->selectedColumn, 0);
    // Plain Right and Left move the column selection.
    key(VK_RIGHT);
    EXPECT_EQ(map->selectedColumn, 1);
    key(VK_LEFT);
    EXPECT_EQ(map->selectedColumn, 0);
}

TEST_F(MapColumnsTest, DeletingAFixedColumnHidesItAndInsertShowsItElsewhereInOneUndoStep)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    map->SelectColumn(1, true);
    SendMessage(map->window, WM_COMMAND, 787, 0);
    EXPECT_EQ(column_words(map), (Words{"0", "1h", "2", "3", "4", "5"}));
    EXPECT_EQ(map->visibleColumns, 5);
    EXPECT_EQ(map->selectedColumn, 2); // the next visible column
    // Shown again after column 4.
    map->SelectColumn(4, true);
    map->InsertColumnAfterSelection(1, 0, -1, 0);
    EXPECT_EQ(column_words(map), (Words{"0", "2", "3", "4", "1", "5"}));
    EXPECT_EQ(map->selectedColumn, 4);
    map->UndoColumns();
    EXPECT_EQ(column_words(map), (Words{"0", "1h", "2", "3", "4", "5"}));
    EXPECT_EQ(map->selectedColumn, 4);
    map->UndoColumns();
    EXPECT_EQ(column_words(map), kFixed);
    EXPECT_EQ(map->selectedColumn, 1);
}

TEST_F(MapColumnsTest, ColumnsUsedByACalculationCannotBeDeleted)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    CQUERY* query = row_query(map, 1);
    map->SelectColumn(5, true);
    map->InsertQueryColumnAfterSelection(query); // at 6
    map->SelectColumn(6, true);
    map->InsertColumnAfterSelection(0, 6, 3, 3); // ratio at 7 over the query column
    map->SelectColumn(6, true);
    EXPECT_FALSE(map->CanDeleteSelectedColumn());
    EXPECT_EQ(map->DeleteSelectedColumn(), 0);
    map->SelectColumn(7, true);
    EXPECT_TRUE(map->CanDeleteSelectedColumn());
}

TEST_F(MapColumnsTest, HitsOfARunningSearchWaitAndTheColumnIsComputedOnceWhenItEnds)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    CQUERY* query = row_query(map, 1);
    map->SelectColumn(5, true);
    map->InsertQueryColumnAfterSelection(query);
    QueryRecord* column = ColumnAt(map->columns, 6);
    ASSERT_NE(query->record, nullptr);
    // The query's search runs: the column waits for it.
    query->record->progress = 40;
    query->record->flags |= ResultSearching;
    SearchCell cell{};
    cell.record = query->record;
    cell.state = SearchCellStarted;
    SendMessage(map->window, SearchProgressMessage, SearchProgressCode, reinterpret_cast<LPARAM>(&cell));
    ASSERT_TRUE(map->IsPendingRecord(query->record));
    column->flags |= ColumnPending;
    HitSetChunk* before = column->matchSet;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessage(map->window, SearchHitMessage, 0, reinterpret_cast<LPARAM>(query->record)), 0);
    EXPECT_EQ(column->matchSet, before);
    // The search ends: one recompute, and the column no longer waits.
    query->record->progress = 100;
    query->record->flags &= static_cast<std::uint8_t>(~ResultSearching);
    cell.state = SearchCellFinished;
    SendMessage(map->window, SearchProgressMessage, SearchProgressCode, reinterpret_cast<LPARAM>(&cell));
    column = ColumnAt(map->columns, 6);
    EXPECT_NE(column->matchSet, nullptr);
    EXPECT_FALSE(column->flags & ColumnPending);
    EXPECT_FALSE(map->IsPendingRecord(query->record));
    // A hit for a record no column waits for updates at once.
    EXPECT_EQ(SendMessage(map->window, SearchHitMessage, 0, reinterpret_cast<LPARAM>(query->record)), 2);
}

} // namespace

// ---- the Add Column dialog, run by Insert and Edit ----

class AddColumnDialogTest : public MapColumnsTest {
protected:
    // Runs the command with the dialog answered by `act` (which ends it).
    void run_dialog(MapWindow* map, int command, const std::function<void(HWND)>& act)
    {
        bool ran = false;
        headless().expect_modal({121, {}}, [&](HWND dialog) {
            ran = true;
            act(dialog);
        });
        SendMessage(map->window, WM_COMMAND, command, 0);
        RunLoopUntilIdle();
        EXPECT_TRUE(ran);
    }
    static bool shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
    static LRESULT selection(HWND dialog, int id)
    {
        return SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    }
    static void choose(HWND dialog, int id, int item)
    {
        SendDlgItemMessage(dialog, id, CB_SETCURSEL, item, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
};

TEST_F(AddColumnDialogTest, CodesAndTheirFormulasAndOptionsGoBothWays)
{
    for (int code = 0; code <= 23; ++code) {
        int formula = -1, option = -1;
        SplitCalculationCode(code, formula, option);
        EXPECT_EQ(CalculationCode(formula, option), code) << code;
    }
    int formula = 0, option = 0;
    SplitCalculationCode(14, formula, option);
    EXPECT_EQ(formula, 5);
    EXPECT_EQ(option, 1);
}

TEST_F(AddColumnDialogTest, WithEveryStandardColumnShownOnlyTheCalculateTabIsOfferedAndItAddsARatio)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    map->SelectColumn(5, true);
    run_dialog(map, 784, [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 80)));
        EXPECT_TRUE(shown(dialog, 16));
        EXPECT_FALSE(shown(dialog, 12));
        char prompt[80] = {};
        GetDlgItemText(dialog, 10, prompt, sizeof prompt);
        EXPECT_STREQ(prompt, "Add a column to the Corpus Map.");
        choose(dialog, 16, 3); // Text units
        choose(dialog, 18, 5); // Words
        choose(dialog, 21, 0); // Ratio
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 23)));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(column_words(map), (Words{"0", "1", "2", "3", "4", "5", "10(3,5)"}));
    EXPECT_EQ(map->selectedColumn, 6);
    EXPECT_EQ(ColumnAt(map->columns, 6)->decimals, 3);
}

TEST_F(AddColumnDialogTest, EditingCodeFourteenOpensDegreesOfFreedomWithItsSecondOption)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    map->InsertColumnAfterSelection(14, 3, 5, 0); // code 14 at 0, over 4 and 6 now
    map->SelectColumn(0, true);
    run_dialog(map, 790, [&](HWND dialog) {
        char title[40] = {};
        GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Edit column");
        EXPECT_TRUE(shown(dialog, 21));
        EXPECT_EQ(selection(dialog, 21), 5);
        EXPECT_EQ(selection(dialog, 23), 1);
        EXPECT_EQ(SendDlgItemMessage(dialog, 16, CB_GETITEMDATA, selection(dialog, 16), 0), 4);
        // The Swap button exchanges the operands; a new formula takes its places.
        SendMessage(dialog, WM_COMMAND, 165, 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 16, CB_GETITEMDATA, selection(dialog, 16), 0), 6);
        choose(dialog, 21, 3); // significance: two places
        char places[4] = {};
        GetDlgItemText(dialog, 14, places, sizeof places);
        EXPECT_STREQ(places, "2");
        EXPECT_EQ(SendDlgItemMessage(dialog, 23, CB_GETCOUNT, 0, 0), 5);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveScreenshotPixels(platform::ComposeScreenImage(dialog), "map-edit-column");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(column_words(map), (Words{"19(6,4)", "0", "1", "2", "3", "4", "5"}));
    // Cancel changes nothing.
    run_dialog(map, 790, [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(column_words(map), (Words{"19(6,4)", "0", "1", "2", "3", "4", "5"}));
}

TEST_F(AddColumnDialogTest, AHiddenStandardColumnIsListedAndShownAgainAfterTheSelection)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    map->SelectColumn(1, true);
    SendMessage(map->window, WM_COMMAND, 787, 0); // Subtexts hidden
    map->SelectColumn(5, true);
    run_dialog(map, 784, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 12);
        EXPECT_TRUE(shown(dialog, 12));
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
        char text[40] = {};
        SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Subtexts");
        SendMessage(list, LB_SETCURSEL, 0, 0);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveScreenshotPixels(platform::ComposeScreenImage(dialog), "map-add-column");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(column_words(map), (Words{"0", "2", "3", "4", "5", "1"}));
    EXPECT_EQ(map->selectedColumn, 5);
}

namespace {

TEST_F(MapColumnsTest, CopyAndPasteGoThroughTheInternalClipboard)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    // Ctrl+C on a row: its query is the clipboard's; Ctrl+V makes a query column of it.
    map->SelectRow(1, nullptr, true);
    map->SelectColumn(-1, true);
    SetFocus(map->view);
    headless().key(VK_CONTROL, true);
    key('C');
    ASSERT_NE(ClipboardQuery, nullptr);
    EXPECT_EQ(ClipboardColumn, nullptr);
    map->SelectColumn(5, true);
    key('V');
    headless().key(VK_CONTROL, false);
    RunLoopUntilIdle();
    ASSERT_EQ(DLLIST::TotalCount(map->columns), 7);
    const QueryRecord* pasted = ColumnAt(map->columns, 6);
    EXPECT_EQ(pasted->kind, ColumnQuery);
    EXPECT_NE(pasted->query, ClipboardQuery); // a copy of its own
    EXPECT_EQ(map->selectedColumn, 6);

    // A ratio copied and pasted: its operands must be data columns in range.
    map->InsertColumnAfterSelection(0, 6, 3, 3); // at 7
    map->SelectColumn(7, true);
    SendMessage(map->window, WM_COMMAND, 621, 0); // Copy
    ASSERT_NE(ClipboardColumn, nullptr);
    EXPECT_EQ(ClipboardQuery, nullptr);
    SendMessage(map->window, WM_COMMAND, 619, 0); // Paste
    EXPECT_EQ(column_words(map), (Words{"0", "1", "2", "3", "4", "5", "9", "10(6,3)", "10(6,3)"}));
    // Cut takes the selected copy away (its undo brings it back).
    SendMessage(map->window, WM_COMMAND, 620, 0);
    EXPECT_EQ(DLLIST::TotalCount(map->columns), 8);
    // The clipboard's ratio pointing at a column that is no data column is refused.
    ClipboardColumn->operandA = 7;
    SendMessage(map->window, WM_COMMAND, 619, 0);
    EXPECT_EQ(DLLIST::TotalCount(map->columns), 8);
    ClipboardColumn->operandA = 40;
    SendMessage(map->window, WM_COMMAND, 619, 0);
    EXPECT_EQ(DLLIST::TotalCount(map->columns), 8);
}

} // namespace

namespace {

TEST_F(MapColumnsTest, ADroppedQueryBecomesAColumnAfterTheSelectionAndTheDropIsAnsweredWithZero)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    CQUERY* dragged = row_query(map, 1);
    ASSERT_NE(dragged, nullptr);
    for (WPARAM protocol : {99, 100, 101})
        EXPECT_EQ(SendMessage(map->window, DropMessage, protocol, 0), 1);
    map->SelectColumn(2, true);
    EXPECT_EQ(SendMessage(map->window, DropMessage, 0, reinterpret_cast<LPARAM>(dragged)), 0);
    ASSERT_EQ(DLLIST::TotalCount(map->columns), 7);
    const QueryRecord* column = ColumnAt(map->columns, 3);
    EXPECT_EQ(column->kind, ColumnQuery);
    EXPECT_NE(column->query, dragged); // the drag's source keeps its own
    EXPECT_EQ(map->selectedColumn, 3);
    CQUERY::Delete(dragged);
}

} // namespace

namespace {

CQUERY* g_window_query = nullptr;

TEST_F(MapColumnsTest, AQueryWindowLetGoOverTheMapGivesAColumnOfACopyOfItsQuery)
{
    MapWindow* map = open();
    ASSERT_NE(map, nullptr);
    g_window_query = row_query(map, 2);
    ShellServices services = InstalledShellServices();
    services.copyWindowQuery = [](HWND) { return CQUERY::CopyConstruct(g_window_query); };
    SetShellServices(services);
    map->SelectColumn(5, true);
    const HWND queryWindow = reinterpret_cast<HWND>(0x1234);
    SendMessage(map->window, DropMessage, 9, reinterpret_cast<LPARAM>(queryWindow));
    ASSERT_EQ(DLLIST::TotalCount(map->columns), 7);
    EXPECT_EQ(ColumnAt(map->columns, 6)->kind, ColumnQuery);
    // Other kinds carry nothing the map takes.
    SendMessage(map->window, DropMessage, 5, reinterpret_cast<LPARAM>(queryWindow));
    EXPECT_EQ(DLLIST::TotalCount(map->columns), 7);
    CQUERY::Delete(g_window_query);
    g_window_query = nullptr;
}

} // namespace
