// The query window on the sample corpus, through the real frame: how it opens
// (view options, the evaluable copy, the combo boxes, the title), how hits and
// selection changes enter its match set and move its rows, how searches stop
// and continue, and how it frees everything when it closes.
#include "query_window_program.h"

#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset.h"
#include "platform/menus.h"
#include "querywin/line_layout.h"
#include "querywin/query_menus.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "shell/frame_window.h"
#include "shell/window_kinds.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string WindowTitle(HWND window)
{
    // GetWindowText cuts a longer title to fit and still ends it with a zero, so the title tests
    // compare at most 511 characters.
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string SearchCommandText()
{
    char text[128] = {};
    // MF_BYCOMMAND looks the item up by its id, so the tests do not depend on its place in the
    // menu. The text comes back raw, with the & of the mnemonic and the tab before the key name.
    GetMenuString(GetMenu(FrameWindow), SearchCommandId, text, sizeof text, MF_BYCOMMAND);
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The length test must come first: with a tail longer than the text the subtraction would wrap
    // round, and compare would throw for a start beyond the end.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using QueryWindow = QueryWindowProgram;

TEST_F(QueryWindow, AnswersItsKindAndOpensWithDefaultOptions)
{
    HWND window = Open(SelectionLeaf("Selection #1"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessage(window, KindQueryMessage, 0, 0), QueryWindowKind);
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->parseUnitWidth, 120);
    EXPECT_EQ(state->textFlags, 3);
    EXPECT_EQ(state->scale, 2);
    EXPECT_EQ(state->rowHeight, 16);
    EXPECT_EQ(state->contextLineCount, 1);
    EXPECT_EQ(state->slotCount, 128);
    // The mask is the slot count less one, which works because 128 is a power of two: row 200
    // lives in slot 200 & 127 = 72.
    EXPECT_EQ(state->slotMask, 127);
    EXPECT_EQ(state->focusedItem, -1);
    EXPECT_EQ(state->focusedIndex, -2);
    EXPECT_EQ(state->connectViews, 1);
    EXPECT_EQ(state->panelCount, 2);
    EXPECT_TRUE(state->rowsView);
    EXPECT_EQ(GetDlgCtrlID(state->rowsView), RowsViewId);
    EXPECT_EQ(GetDlgCtrlID(state->logicPanels[0]), LeftPanelId);
    EXPECT_EQ(GetDlgCtrlID(state->logicPanels[1]), RightPanelId);
    // A position with all bits set marks an empty slot. Nothing is listed yet, so every slot must
    // hold it.
    for (int slot = 0; slot < RowSlotCount; ++slot)
        EXPECT_EQ(state->slotPosition[slot], static_cast<SentencePosition>(-1));
}

// The saved options are set to other values on purpose. A selection list has no focus groups, so
// the window must override them, not merely happen to start with the right ones.
TEST_F(QueryWindow, WithoutFragmentGroupsShowsAllTagsAndNoConcordanceOrCombos)
{
    DisplayOptions |= KeepViewOptionsOption;
    SavedViewOptions.concordance = ConcordanceCentre;
    SavedViewOptions.showMode = 2;
    HWND window = Open(SelectionLeaf("Selection #1"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->focusGroupCount, 0);
    EXPECT_EQ(state->showMode, ShowAllTags);
    EXPECT_EQ(state->concordance, ConcordanceOff);
    EXPECT_EQ(state->variableComboCount, 0);
    EXPECT_EQ(state->variableCombos, nullptr);
}

TEST_F(QueryWindow, SavedConcordanceComesBackAfterTheFirstLayout)
{
    DisplayOptions |= KeepViewOptionsOption;
    SavedViewOptions.concordance = ConcordanceCentre;
    // The window is opened without pumping the queue, so the state can be read between creation
    // and the posted command. The saved mode must not apply until pump() delivers that command.
    HWND window = OpenQueryWindow(FragmentLeaf("NP\n N\n"), 0);
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->focusGroupCount, 0);
    EXPECT_EQ(state->concordance, ConcordanceOff); // posted command 774 not yet handled
    EXPECT_EQ(state->variableComboCount, 1);
    headless().pump();
    EXPECT_EQ(state->concordance, ConcordanceCentre);
}

TEST_F(QueryWindow, TitleShowsTheRunningLeavesUntilTheSearchEnds)
{
    // Two leaves are needed so that the title has to list both, with a comma between them.
    HWND window = Open(JoinLeaves({FragmentLeaf("NP\n ART\n N\n"), FragmentLeaf("VP\n V\n")}, false));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->runningLeaves);
    const std::string searching = WindowTitle(window);
    // rfind with start 0 can match only at the very beginning, so this checks a prefix. The same
    // test is used for the other titles.
    EXPECT_EQ(searching.rfind("Query: ", 0), 0u) << searching;
    EXPECT_NE(searching.find(" - searching: ("), std::string::npos) << searching;
    EXPECT_NE(searching.find(", "), std::string::npos) << searching;
    EXPECT_TRUE(EndsWith(searching, ")")) << searching;
    RunSearches();
    EXPECT_EQ(state->runningLeaves, nullptr);
    EXPECT_EQ(state->firstIncompleteLeaf, nullptr);
    const std::string done = WindowTitle(window);
    EXPECT_EQ(done.find(" - search"), std::string::npos) << done;
    EXPECT_GT(state->unitCount, 0u);
}

TEST_F(QueryWindow, TitleQueryTextStopsAfterFortyCharacters)
{
    std::vector<CQUERY*> leaves;
    // Each name has 17 characters, so eight make at least 136 even without what joins them, well
    // past the limit of 40.
    for (int i = 0; i < 8; ++i)
        leaves.push_back(SelectionLeaf(("Selection list #" + std::to_string(i + 1)).c_str()));
    HWND window = Open(JoinLeaves(leaves, true));
    const std::string title = WindowTitle(window);
    ASSERT_EQ(title.rfind("Query: ", 0), 0u);
    EXPECT_NE(title.find("..."), std::string::npos) << title;
    // The bound is 7 + 40 + 12 = 59 characters. The 12 leave room for the dots and whatever closes
    // the query text.
    EXPECT_LE(title.size(), std::strlen("Query: ") + 40 + 12) << title;
}

// Follows one search through its three states: running, stopped part way and finished. The window
// title, the F4 menu text and the two leaf pointers must agree in each of them.
TEST_F(QueryWindow, StopLeavesTheSearchIncompleteAndContinueFinishesIt)
{
    HWND window = Open(FragmentLeaf("NP\n N\n"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->runningLeaves);
    EXPECT_EQ(ActiveQueryWindow, window);
    EXPECT_TRUE(QuerySearching);
    EXPECT_EQ(SearchCommandText(), "Stop &QTF Search\tF4");
    // A few steps put the search under way without finishing it. Were it to finish here, there
    // would be nothing left to continue and firstIncompleteLeaf would be null.
    for (int i = 0; i < 5; ++i)
        Step();
    SendMessage(state->rowsView, WM_KEYDOWN, VK_ESCAPE, 0);
    headless().pump();
    EXPECT_FALSE(QuerySearching);
    EXPECT_EQ(state->runningLeaves, nullptr);
    EXPECT_NE(state->firstIncompleteLeaf, nullptr);
    EXPECT_TRUE(EndsWith(WindowTitle(window), " - search incomplete")) << WindowTitle(window);
    EXPECT_EQ(SearchCommandText(), "Continue &QTF Search\tF4");
    // The count at the stop is kept because continuing must add to the hits already found. A
    // restart that lost some of them could end with fewer.
    const std::uint32_t found = state->unitCount;

    // F4 again continues.
    SendMessage(window, WM_COMMAND, SearchCommandId, 0);
    headless().pump();
    EXPECT_TRUE(state->runningLeaves);
    EXPECT_NE(WindowTitle(window).find(" - searching: ("), std::string::npos);
    RunSearches();
    EXPECT_EQ(state->firstIncompleteLeaf, nullptr);
    EXPECT_EQ(WindowTitle(window).find(" - search"), std::string::npos);
    EXPECT_EQ(SearchCommandText(), "&Duplicate Search\tF4");
    EXPECT_GE(state->unitCount, found);
}

// The list under the root has no members, so nothing matches it and its negation holds for the
// whole corpus. Each sentence then counts as one match and takes one row.
TEST_F(QueryWindow, NegatedEmptyRootGivesEverySentence)
{
    CQUERY* root = JoinLeaves({SelectionLeaf("Selection #1")}, true);
    // The flag has to be set before the window opens, since the window works on its own copy of
    // the query tree.
    root->flags |= PropNegated;
    HWND window = Open(root);
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    const std::size_t all = CorpusUnits().size();
    ASSERT_GT(all, 0u);
    EXPECT_EQ(state->unitCount, all);
    EXPECT_EQ(state->matchCount, state->unitCount);
    EXPECT_EQ(state->rowCount, state->unitCount);
}

// The query means "in A and not in B". Units 3 and 5 enter through A. The hit of B on unit 3 then
// takes that one out again, which leaves unit 5 alone in the set.
TEST_F(QueryWindow, AHitOfTheNegatedLeafRemovesTheUnit)
{
    CQUERY* a = SelectionLeaf("A");
    CQUERY* b = SelectionLeaf("B");
    b->flags |= PropNegated;
    HWND window = Open(JoinLeaves({a, b}, true));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    const std::vector<SentencePosition> units = CorpusUnits();
    // The window's own copies of the leaves share the records of a and b.
    SetSelection(a, units[3], true);
    SetSelection(a, units[5], true);
    EXPECT_EQ(state->unitCount, 2u);
    EXPECT_EQ(state->matchCount, 2u);
    SetSelection(b, units[3], true);
    EXPECT_EQ(state->unitCount, 1u);
    EXPECT_EQ(state->matchCount, 1u);
    EXPECT_EQ(SetEntries(state->matchSet).front().first, units[5]);
    // A count that does not change changes nothing.
    SetSelection(a, units[5], true);
    EXPECT_EQ(state->unitCount, 1u);
}

TEST_F(QueryWindow, TheFirstHitMakesRowZeroCurrent)
{
    CQUERY* list = SelectionLeaf("Selection #1");
    HWND window = Open(list);
    QueryWindowState* state = State(window);
    // An empty result has no set at all rather than an empty one, so the first hit must also
    // create it.
    ASSERT_EQ(state->matchSet, nullptr);
    const std::vector<SentencePosition> units = CorpusUnits();
    SetSelection(list, units[10], true);
    EXPECT_EQ(state->currentRow, 0);
    EXPECT_EQ(state->currentUnit, units[10]);
    EXPECT_EQ(state->slotPosition[0], units[10]);
    ASSERT_TRUE(state->slotLayout[0]);
}

// Rows are numbered from the start of the set, so a unit entering above the screen raises the
// number of every row below it. The top row, the current row and the cached slots must all move by
// one together, or the view would jump.
TEST_F(QueryWindow, AHitAboveTheTopRowKeepsTheSentencesOnScreen)
{
    CQUERY* list = SelectionLeaf("Selection #1");
    HWND window = Open(list);
    QueryWindowState* state = State(window);
    const std::vector<SentencePosition> units = CorpusUnits();
    ASSERT_GT(units.size(), 120u);
    // Every second unit from 20 to 118 goes in, which makes 50 entries and leaves units[1] free to
    // enter ahead of them all.
    for (std::size_t i = 20; i < 120; i += 2)
        SetSelection(list, units[i], true);
    ASSERT_EQ(state->unitCount, 50u);
    {
        // The row functions take no state argument and work on the window that the scope names.
        // The block ends the scope before the next hit arrives through the normal message path.
        QueryWindowScope scope(state);
        state->topRow = 10;
        state->topRowOffset = 0;
        // The order counts: topRow is set first, this call finds the set entry belonging to it,
        // and the fill below starts from that chunk, index and match.
        LocateFirstVisibleEntry();
        FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, state->rowsInView + 3,
                       state->topRow, false);
        CountRowsInView();
        SetCurrentRow(12);
    }
    ASSERT_GT(state->rowsInView, 2);
    std::vector<SentencePosition> shown;
    // The slots form a ring, so a row number has to be masked before it can index the cache.
    for (int row = state->topRow; row < state->topRow + state->rowsInView; ++row)
        shown.push_back(state->slotPosition[row & RowSlotMask]);
    const SentencePosition current = state->currentUnit;

    SetSelection(list, units[1], true);
    // One unit entered above, so the top row goes from 10 to 11 and the current row from 12 to 13,
    // while both keep their sentences.
    EXPECT_EQ(state->topRow, 11);
    EXPECT_EQ(state->currentRow, 13);
    EXPECT_EQ(state->currentUnit, current);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(state->slotPosition[(state->topRow + static_cast<int>(i)) & RowSlotMask], shown[i]) << i;

    // And leaving the set moves them back.
    SetSelection(list, units[1], false);
    EXPECT_EQ(state->topRow, 10);
    EXPECT_EQ(state->currentUnit, current);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(state->slotPosition[(state->topRow + static_cast<int>(i)) & RowSlotMask], shown[i]) << i;
}

// In the centre and left modes each match has its own row, so three matches make three rows. With
// concordance off or wrapped, the unit takes one row whatever its count.
TEST_F(QueryWindow, AUnitOfThreeMatchesIsThreeRowsInConcordanceAndOneOtherwise)
{
    struct Case {
        int mode;
        std::uint32_t rows;
    };
    for (const Case& c : {Case{ConcordanceOff, 1}, Case{ConcordanceCentre, 3}, Case{ConcordanceWrap, 1},
                          Case{ConcordanceLeft, 3}}) {
        SCOPED_TRACE(c.mode);
        HWND window = Open(FragmentLeaf("NP\n N\n"));
        QueryWindowState* state = State(window);
        RunSearches();
        // The mode commands run in step with the mode values, so adding the mode to 772 gives the
        // command that selects it.
        SendMessage(window, WM_COMMAND, 772 + c.mode, 0);
        ASSERT_EQ(state->concordance, c.mode);
        // A unit the search did not find gets three matches.
        const std::vector<SentencePosition> units = CorpusUnits();
        // Zero stands for "none found": the assertion after the loop fails if the search matched
        // every sentence of the corpus.
        SentencePosition fresh = 0;
        for (SentencePosition unit : units) {
            HitSetChunk* chunk = nullptr;
            std::uint32_t index = 0;
            if (!HitSetContains(state->matchSet, unit, chunk, index)) {
                fresh = unit;
                break;
            }
        }
        ASSERT_NE(fresh, 0u);
        const std::uint32_t rows = state->rowCount;
        QueryWindowScope scope(state);
        // The function returns 1 when the set changed and 0 when it did not. The count given
        // replaces the old one, so 0 takes the unit out.
        EXPECT_EQ(AddUnitToMatchSet(fresh, 3), 1);
        EXPECT_EQ(state->rowCount, rows + c.rows);
        const std::int32_t first = RowOfUnit(fresh, 0);
        // With three rows, the match of index 2 is at first + 2. With one row, the sum gives first
        // + 0, since all matches share that row.
        EXPECT_EQ(RowOfUnit(fresh, 2), first + static_cast<std::int32_t>(c.rows) - 1);
        EXPECT_EQ(AddUnitToMatchSet(fresh, 3), 0); // the same count again
        EXPECT_EQ(AddUnitToMatchSet(fresh, 0), 1); // and out again
        EXPECT_EQ(state->rowCount, rows);
        SendMessage(window, WM_CLOSE, 0, 0);
        headless().pump();
    }
}

TEST_F(QueryWindow, ConcordanceRowsOfOneUnitAfterTheFirstReadNoTree)
{
    HWND window = Open(FragmentLeaf("NP\n N\n"));
    QueryWindowState* state = State(window);
    RunSearches();
    SendMessage(window, WM_COMMAND, 772 + ConcordanceCentre, 0);
    // A unit with three or more matches, not the first.
    SentencePosition unit = 0;
    for (const auto& [position, count] : SetEntries(state->matchSet))
        if (count >= 3 && position != SetEntries(state->matchSet).front().first) {
            unit = position;
            break;
        }
    ASSERT_NE(unit, 0u);
    QueryWindowScope scope(state);
    // The cache must be empty here, or rows already filled by the search would need no reading and
    // the count of trees would come out too low.
    ClearRowCache(state);
    const std::int32_t row = RowOfUnit(unit, 0);
    std::uint32_t index = 0, match = 0;
    // LocateRow turns a row number into the chunk, entry and match that FillResultRows expects as
    // its starting point.
    HitSetChunk* chunk = LocateRow(&index, &match, row);
    // Reset just before the fill, so that the trees read by the search and by the mode change are
    // not counted.
    state->treesRead = 0;
    EXPECT_TRUE(FillResultRows(chunk, index, match, 3, row, false));
    // The row before (another unit) and the unit's first row read a tree each.
    EXPECT_EQ(state->treesRead, 2u);
    for (int i = 0; i < 3; ++i) {
        const int slot = (row + i) & RowSlotMask;
        EXPECT_EQ(state->slotPosition[slot], unit);
        // The three rows share the unit and differ in their match index, which runs 0, 1, 2.
        EXPECT_EQ(state->slotMatchIndex[slot], i);
        ASSERT_TRUE(SlotMatchTree(state, slot));
        EXPECT_TRUE(state->slotFirstFocus[slot]);
    }
    // The rows differ in their focus.
    EXPECT_NE(state->slotFirstFocus[row & RowSlotMask], state->slotFirstFocus[(row + 1) & RowSlotMask]);
}

TEST_F(QueryWindow, ChangeFlagsMarkANewTextAndANewSubtext)
{
    HWND window = Open(FragmentLeaf("CL\n"));
    QueryWindowState* state = State(window);
    RunSearches();
    ASSERT_GT(state->rowsInView, 5);
    QueryWindowScope scope(state);
    SentencePosition previous = 0;
    for (int row = 0; row < state->rowsInView && row < static_cast<int>(state->rowCount); ++row) {
        const int slot = row & RowSlotMask;
        const SentencePosition unit = state->slotPosition[slot];
        const std::uint8_t flags = state->slotFlags[slot];
        if (row == 0) {
            // Row 0 has no row before it to differ from, so neither mark may be set.
            EXPECT_EQ(flags & (RowNewText | RowNewSubtext), 0);
        } else if (TextOfPosition(unit) != TextOfPosition(previous)) {
            EXPECT_TRUE(flags & RowNewText) << row;
        } else {
            EXPECT_FALSE(flags & RowNewText) << row;
            // The subtext mark is checked only within one text. Rows start at slot 0 here, so the
            // slot before is the row before.
            EXPECT_EQ((flags & RowNewSubtext) != 0, state->slotSubtext[slot] != state->slotSubtext[slot - 1])
                << row;
        }
        previous = unit;
    }
}

TEST_F(QueryWindow, AShiftOfAWholeCacheEmptiesItAndTheRowsAreReadAgain)
{
    HWND window = Open(FragmentLeaf("CL\n"));
    QueryWindowState* state = State(window);
    RunSearches();
    // Row 200 must exist with more rows after it, or there would be nothing to read back after the
    // shift.
    ASSERT_GT(state->rowCount, 300u);
    QueryWindowScope scope(state);
    ASSERT_NE(state->slotPosition[0], static_cast<SentencePosition>(-1));
    // A shift by 200 is more than the 128 slots, so no cached row stays in reach and each slot
    // must drop its layout and tree.
    ShiftRowCache(200);
    EXPECT_EQ(state->topRow, 200);
    for (int slot = 0; slot < RowSlotCount; ++slot) {
        EXPECT_EQ(state->slotPosition[slot], static_cast<SentencePosition>(-1));
        EXPECT_EQ(state->slotLayout[slot], nullptr);
        EXPECT_EQ(SlotMatchTree(state, slot), nullptr);
    }
    EXPECT_TRUE(
        FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, 4, state->topRow, false));
    std::uint32_t index = 0, match = 0;
    // Row 200 is looked up afresh, independently of topChunk and topIndex. If the shift had moved
    // topRow but not those two, the filled slot 72 would hold another unit.
    HitSetChunk* chunk = LocateRow(&index, &match, 200);
    EXPECT_EQ(state->slotPosition[200 & RowSlotMask], chunk->positions[index]);
    // A turn within the cache keeps every row's slot.
    const SentencePosition kept = state->slotPosition[200 & RowSlotMask];
    ShiftRowCache(-5);
    // Row contents move with their numbers: what was row 200 in slot 72 is now row 195, in slot
    // 195 & 127 = 67.
    EXPECT_EQ(state->slotPosition[195 & RowSlotMask], kept);
}

// The element at i goes to (i + n) modulo the length. For five elements, 7 acts like 2, -2 like 3,
// and both 0 and 5 leave the array as it was.
TEST_F(QueryWindow, RotationMovesElementsUpAndWrapsTheEnds)
{
    struct Case {
        int n;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{1, {5, 1, 2, 3, 4}}, Case{-2, {3, 4, 5, 1, 2}}, Case{5, {1, 2, 3, 4, 5}},
                          Case{7, {4, 5, 1, 2, 3}}, Case{0, {1, 2, 3, 4, 5}}}) {
        std::vector<int> values{1, 2, 3, 4, 5};
        RotateArray(values.data(), c.n, sizeof(int), 5);
        EXPECT_EQ(values, c.expected) << c.n;
    }
}

TEST_F(QueryWindow, PathBuffersHoldTheWidestTextCode)
{
    const int width = TextCodeSize;
    // The width is raised before the window opens, because the path buffers are sized during
    // creation. It is put back at the end, as the other tests share this global.
    TextCodeSize = 40;
    HWND window = Open(SelectionLeaf("Selection #1"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->cixPath);
    ASSERT_TRUE(state->corPath);
    // The room needed is 45 bytes: 40 for the code, 4 for an extension such as .CIX and 1 for the
    // closing zero.
    EXPECT_GE(state->pathCodeRoom, 40u + 4 + 1);
    // cixCode points into cixPath at the place where the code is written, so the folder part
    // before it and the room after it must fit in the block together.
    EXPECT_GE(BlockSize(state->cixPath),
              static_cast<std::size_t>(state->cixCode - state->cixPath) + state->pathCodeRoom);
    SendMessage(window, WM_CLOSE, 0, 0);
    headless().pump();
    TextCodeSize = width;
}

TEST_F(QueryWindow, AClosedWindowFreesEveryPoolBlockAndDrawingObject)
{
    // One window first: the shared objects made on first use stay.
    HWND first = Open(FragmentLeaf("NP\n N\n"));
    RunSearches();
    SendMessage(first, WM_CLOSE, 0, 0);
    headless().pump();
    // The tree ring outlives the windows and may still hold trees. It is emptied before both
    // counts so that they compare like with like.
    if (TreeRing)
        TreeRing->FreeAll();
    const std::int64_t blocks = PoolBlocksInUse;
    const int objects = platform::GdiObjectTable::live_count();

    HWND window = Open(JoinLeaves({FragmentLeaf("NP\n N\n"), SelectionLeaf("Selection #2")}, false));
    RunSearches();
    SendMessage(window, WM_COMMAND, 772 + ConcordanceLeft, 0);
    SendMessage(window, WM_COMMAND, 802, 0);
    SendMessage(window, WM_COMMAND, 806, 0);
    headless().pump();
    // One line of context before and one after, with the matching sentence between them, make
    // three.
    EXPECT_EQ(State(window)->contextLineCount, 3);
    // The line layouts' owner was this window (its rows painted last): a
    // closed window is not left there for the next layout to paint for.
    SetLayoutOwner(window, true);
    SendMessage(window, WM_CLOSE, 0, 0);
    headless().pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(LayoutSettings.owner, nullptr);
    EXPECT_FALSE(LayoutSettings.speakerBackgrounds);
    if (TreeRing)
        TreeRing->FreeAll();
    EXPECT_EQ(PoolBlocksInUse, blocks);
    EXPECT_EQ(platform::GdiObjectTable::live_count(), objects);
}

TEST_F(QueryWindow, AFailedAllocationEndsCreationCleanly)
{
    // Every allocation of the window's creation in turn fails; each time no
    // window stands and nothing it took stays.
    HWND warm = Open(SelectionLeaf("Warm"));
    SendMessage(warm, WM_CLOSE, 0, 0);
    headless().pump();
    const std::int64_t blocks = PoolBlocksInUse;
    const int objects = platform::GdiObjectTable::live_count();
    // Takes the error boxes that failing allocations may raise.
    ErrorServiceDouble errors;
    int failAt = 1;
    for (; failAt < 400; ++failAt) {
        // The query is built before the failing allocator goes in, so the countdown covers the
        // creation of the window alone.
        CQUERY* query = SelectionLeaf("Selection #1");
        ASSERT_NE(query, nullptr);
        // Static so that the lambda can read it without a capture, which lets it serve as a plain
        // function pointer.
        static int countdown;
        countdown = failAt;
        // With failAt 3, two requests succeed and the third gets null. The countdown then goes
        // below zero, so later requests succeed again: exactly one fails in each round.
        SetSystemAllocator(
            [](std::size_t bytes) -> void* { return --countdown == 0 ? nullptr : std::malloc(bytes); });
        // With pass-through on, pool requests go to the system allocator instead of being met from
        // memory the pool already holds, so the countdown sees them.
        const bool pass = SetPoolPassThrough(true);
        HWND window = OpenQueryWindow(query, 0);
        SetPoolPassThrough(pass);
        SetSystemAllocator(nullptr);
        headless().pump();
        // A window may stand even though a request failed. It is closed like any other and the two
        // counts are still checked for that round.
        if (window && IsWindow(window)) {
            SendMessage(window, WM_CLOSE, 0, 0);
            headless().pump();
            if (countdown > 0)
                break; // nothing failed: creation is done with fewer allocations
        }
        if (TreeRing)
            TreeRing->FreeAll();
        EXPECT_EQ(PoolBlocksInUse, blocks) << failAt;
        EXPECT_EQ(platform::GdiObjectTable::live_count(), objects) << failAt;
    }
    // Reaching 400 would mean the loop never saw a creation without a failure, so the later
    // allocations would have gone untested.
    EXPECT_LT(failAt, 400);
}

} // namespace
