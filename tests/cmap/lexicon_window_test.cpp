// The Lexicon and the Structary windows, opened from the frame's Corpus menu
// on the sample corpus: one window of each kind with its three count
// columns and masks, the root opened to its words with only the lines near
// the view held as rows, the options dialog splitting the outline by
// category (and Cancel leaving it as it was), and the pictures.
#include "../shell/shell_program.h"

#include "cmap/column_spec.h"
#include "cmap/lex_spec_box.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_window.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "corpus/corpus_description.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/mdi.h"
#include "platform/modal_loop.h"
#include "shell/window_kinds.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "map_window_fixture.h"

namespace {

using namespace map_window_fixture;

// Menu command numbers that double as array positions: open subtracts 541, so 543 reads slot 2 of
// MapWindows and 544 reads slot 3.
constexpr int kLexiconCommand = 543;
constexpr int kStructaryCommand = 544;

class LexiconWindowTest : public MapWindowTest {
protected:
    // Returns whatever window the command's slot holds after the pump, so an already open window
    // comes back as the same pointer. An empty slot has nothing to return, so callers assert on
    // the result before using it.
    MapWindow* open(int command)
    {
        SendMessage(::FrameWindow, WM_COMMAND, command, 0);
        Pump();
        return GetMapWindow(MapWindows[command - 541]);
    }

    // Runs the options dialog of the map; `act` works in it once it idles,
    // `look` once it has painted that, then OK (or Cancel) ends it.
    void options(MapWindow* map, int templateId, const std::function<void(HWND)>& act, bool ok,
                 const std::function<void(HWND)>& look = nullptr)
    {
        // Stays null until the expected dialog reports its window, which lets the idle handler
        // ignore earlier idles.
        HWND dialog = nullptr;
        int step = 0;
        headless().expect_modal({templateId, {}}, [&](HWND window) { dialog = window; });
        // Installed before the command is sent, because the dialog runs inside that SendMessage
        // and nothing after it executes until the dialog has ended. The handler captures locals by
        // reference, so it must not outlive this call.
        headless().set_idle_handler([&] {
            if (!dialog || !IsWindow(dialog) || !platform::InModalLoop(dialog))
                return;
            // The first idle inside the dialog runs `act`. Returning here leaves the loop free to
            // paint, and the second idle goes on to `look` and the closing button.
            if (step++ == 0) {
                act(dialog);
                return; // painted before the next idle
            }
            if (look)
                look(dialog);
            SendMessage(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
            // If the dialog is still running after OK or Cancel, it is ended by force; otherwise
            // the SendMessage below would not return and the test would hang.
            if (IsWindow(dialog) && platform::InModalLoop(dialog))
                EndDialog(dialog, -1);
        });
        SendMessage(map->window, WM_COMMAND, 675, 0);
        headless().set_idle_handler(nullptr);
        RunLoopUntilIdle();
        // One step for `act` and one for closing make 2. A smaller number means the dialog did not
        // open or ended before the second idle.
        EXPECT_GE(step, 2);
    }

    // Selects by text, so the tests do not depend on the order of the items. CB_SETCURSEL sends no
    // notification to the parent, so CBN_SELCHANGE is sent by hand; without it the dialog would
    // not learn of the choice.
    static void choose(HWND dialog, int combo, const std::string& text)
    {
        HWND box = GetDlgItem(dialog, combo);
        const LRESULT at = SendMessage(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
        // A fatal assertion leaves only this helper; the calling lambda and the test run on after
        // the failure is recorded.
        ASSERT_NE(at, CB_ERR) << text;
        SendMessage(box, CB_SETCURSEL, at, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    }

    // Counts the row itself and, recursively, the rows below it that exist as objects. A root
    // without children gives 1. This differs from rowCount, which numbers lines whether or not
    // they are held.
    static int rows_held(const VAR_V* row)
    {
        int n = 1;
        for (const VAR_V* child = row->FirstChild(); child; child = child->Next())
            n += rows_held(child);
        return n;
    }

    // Cells are read by column position, so the Normal column's place is looked up in
    // FixedColumnOrder first.
    static std::uint32_t normal(VAR_V* row) { return GetCell(row->cells, FixedColumnOrder[ColumnNormal]); }
};

TEST_F(LexiconWindowTest, LexiconAndStructaryOpenOnceWithTheirCountsAndMasks)
{
    MapWindow* lexicon = open(kLexiconCommand);
    ASSERT_NE(lexicon, nullptr);
    EXPECT_EQ(open(kLexiconCommand), lexicon);
    EXPECT_EQ(SendMessage(lexicon->window, KindQueryMessage, 0, 0), 6);
    char title[100] = {};
    GetWindowText(lexicon->window, title, sizeof title);
    EXPECT_EQ(std::string(title), std::string(CorpusName) + " Lexicon");
    ASSERT_EQ(lexicon->columnCount, 3);
    const char* titles[] = {"Normal", "Ignored", "Both"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(ColumnAt(lexicon->columns, i)->title, titles[i]);
    EXPECT_EQ(lexicon->rowCount, 1);
    // A lower bound only: it shows that the root's cell was filled with a plausible count without
    // tying the test to an exact figure.
    EXPECT_GT(normal(lexicon->root), 1000u);
    // A pasting field asks for the masks: the second's low half above the first.
    EXPECT_EQ(SendMessage(lexicon->window, TextEntryStateMessage, 0, 0),
              static_cast<LRESULT>((0xFFFFu << 16) | LexiconFirstMask));

    MapWindow* structary = open(kStructaryCommand);
    ASSERT_NE(structary, nullptr);
    EXPECT_EQ(SendMessage(structary->window, KindQueryMessage, 0, 0), 7);
    // Every node of the corpus: more than its words.
    EXPECT_GT(normal(structary->root), normal(lexicon->root));
    SendMessage(structary->window, WM_CLOSE, 0, 0);
    SendMessage(lexicon->window, WM_CLOSE, 0, 0);
    Pump();
    // Closing must empty the slots. open returns the slot's pointer unchecked, so a stale one
    // would hand out a destroyed window.
    EXPECT_EQ(MapWindows[LexiconMapKind], nullptr);
    EXPECT_EQ(MapWindows[StructaryMapKind], nullptr);
}

TEST_F(LexiconWindowTest, OpenRootHoldsOnlyTheLinesNearTheView)
{
    MapWindow* map = open(kLexiconCommand);
    ASSERT_NE(map, nullptr);
    // The view needs the focus before keys are sent, since they go to the focused window.
    SetFocus(map->view);
    Pump();
    key(VK_RETURN); // opens the root: its words are lines
    // Precondition for the limits below: with a list barely longer than the view, holding all of
    // its rows could pass as well.
    ASSERT_GT(map->rowCount, 10 * map->visibleRows);
    // An estimate of the rows that may exist around the view: the visible ones, 30 on either side,
    // and sixteen times MatchEntryItems. With 20 visible rows that is 80 plus the last term. The
    // checks allow twice this.
    const int near = map->visibleRows + 2 * 30 + 2 * MatchEntryItems * 8;
    EXPECT_LT(rows_held(map->root), near * 2);
    // Every row the view shows is the row of its number.
    for (int i = 0; i <= map->visibleRows && map->firstRow + i < map->rowCount; ++i)
        EXPECT_EQ(shown(map, i), map->RowNode(map->firstRow + i)) << i;
    // Paging to the end holds no more rows than at the top.
    for (int page = 0; page < 6; ++page)
        key(VK_NEXT);
    // End jumps far beyond the pages already visited, so rows near the last line have to be made
    // on demand while the total held stays under the same limit.
    key(VK_END);
    EXPECT_EQ(map->currentRow, map->rowCount - 1);
    // The row number alone could be right without a row behind it; the current row must exist as
    // an object too.
    EXPECT_NE(map->current, nullptr);
    EXPECT_LT(rows_held(map->root), near * 2);
    for (int i = 0; i <= map->visibleRows && map->firstRow + i < map->rowCount; ++i)
        EXPECT_EQ(shown(map, i), map->RowNode(map->firstRow + i)) << i;
    key(VK_HOME);
    EXPECT_EQ(map->currentRow, 0);
    EXPECT_EQ(map->current, map->root);
}

TEST_F(LexiconWindowTest, OptionsSplitByCategoryAndCancelLeavesTheRows)
{
    MapWindow* map = open(kLexiconCommand);
    ASSERT_NE(map, nullptr);
    // Kept to compare pointers: after Cancel the root must be the very same object, not a rebuilt
    // one that looks alike.
    VAR_V* before = map->root;
    options(
        map, 118,
        [&](HWND dialog) {
            SendMessage(dialog, WM_COMMAND, 81, 0); // the Path tab
            choose(dialog, 61, "category");
        },
        false);
    EXPECT_EQ(map->root, before);
    EXPECT_EQ(map->root->firstChild, nullptr);

    options(
        map, 118,
        [&](HWND dialog) {
            SendMessage(dialog, WM_COMMAND, 81, 0);
            choose(dialog, 61, "category");
        },
        true);
    ASSERT_NE(map->root, nullptr);
    ASSERT_NE(map->root->firstChild, nullptr);
    // The split must be a partition. An item counted under two categories would push the sum above
    // the root's count, and a dropped one would leave it below.
    std::uint32_t sum = 0;
    for (VAR_V* child = map->root->FirstChild(); child; child = child->Next()) {
        EXPECT_EQ(child->nodeKind, MapRowLexiconSplit);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the label has this prefix.
        EXPECT_EQ(std::string(child->label).rfind("category: ", 0), 0u) << child->label;
        sum += normal(child);
    }
    EXPECT_EQ(sum, normal(map->root));
    ASSERT_NE(map->spec, nullptr);
    EXPECT_EQ(ColumnSpecArrayLength(map->spec, SpecPath), 1);
    EXPECT_EQ(map->spec->arrays[SpecPath][0], SpecCodeCategory);
}

TEST_F(LexiconWindowTest, RevealListKeepsFunctionOrCategoryChecked)
{
    MapWindow* map = open(kLexiconCommand);
    ASSERT_NE(map, nullptr);
    // Imitates a double-click: the item is selected first, then the notification is sent, as the
    // dialog gets only the list's handle and must ask it for the item.
    auto activate = [](HWND dialog, int index) {
        HWND list = GetDlgItem(dialog, 12);
        SendMessage(list, LB_SETCURSEL, index, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(12, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    };
    // Bit 1024 of an item's data marks it as greyed.
    auto greyed = [](HWND dialog, int index) {
        return (SendMessage(GetDlgItem(dialog, 12), LB_GETITEMDATA, index, 0) & 1024) != 0;
    };
    options(
        map, 118,
        [&](HWND dialog) {
            // "function" (0) unchecked, so "category" (1) cannot be unchecked.
            EXPECT_FALSE(greyed(dialog, 0));
            EXPECT_TRUE(greyed(dialog, 1));
            activate(dialog, 1); // greyed: nothing changes
            activate(dialog, 0); // function on: both free
            EXPECT_FALSE(greyed(dialog, 1));
            activate(dialog, 1); // category off: function held
            EXPECT_TRUE(greyed(dialog, 0));
        },
        true);
    std::uint32_t second = 0;
    const std::uint32_t first = ColumnSpecMasks(map->spec, second);
    // The dialog was left with function on and category off; OK must carry that into the spec's
    // mask and into the mask the window keeps.
    EXPECT_TRUE(first & (1u << FirstMaskFunctionBit));
    EXPECT_FALSE(first & (1u << FirstMaskCategoryBit));
    EXPECT_EQ(map->firstMask, first);
}

TEST_F(LexiconWindowTest, NodeAndWordFieldsMakeTheItemQuery)
{
    // The spaces around the word must be trimmed, or the text would not compare equal to "house".
    TreeNode* node = BuildNodeSpecTree("N", " house ");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->word, nullptr);
    EXPECT_STREQ(node->word->text, "house");
    EXPECT_NE(node->spec, nullptr);
    TreeNode::DeleteTree(node);
    // Empty input still gives a node, but one without a word. The caller owns either tree and
    // deletes it.
    TreeNode* empty = BuildNodeSpecTree("", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->word, nullptr);
    TreeNode::DeleteTree(empty);

    // A Lexicon of one word: the word field narrows the items.
    MapWindow* map = open(kLexiconCommand);
    ASSERT_NE(map, nullptr);
    // Read before the dialog runs, because OK changes the root's count.
    const std::uint32_t all = normal(map->root);
    options(
        map, 118, [&](HWND dialog) { SetDlgItemText(dialog, 21, "the"); }, true);
    // The lower bound rules out a word that matched nothing, which would also satisfy the second
    // check.
    EXPECT_GT(normal(map->root), 0u);
    EXPECT_LT(normal(map->root), all);
}

TEST_F(LexiconWindowTest, Pictures)
{
    MapWindow* map = open(kLexiconCommand);
    ASSERT_NE(map, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    SendMessage(map->window, WM_COMMAND, 786, 0); // the whole table
    RunLoopUntilIdle();
    UpdateWindow(::FrameWindow);
    SaveScreenshot(::FrameWindow, "lexicon-opened");

    options(
        map, 118,
        [&](HWND dialog) {
            SendMessage(dialog, WM_COMMAND, 81, 0);
            choose(dialog, 61, "category");
            // A second level below category, chosen only for the picture; the dialog is then
            // cancelled.
            choose(dialog, 62, "1st letter");
        },
        false, [&](HWND dialog) { SaveScreenshot(dialog, "lexicon-options"); });
    EXPECT_EQ(map->root->firstChild, nullptr); // cancelled
    options(
        map, 118,
        [&](HWND dialog) {
            SendMessage(dialog, WM_COMMAND, 81, 0);
            choose(dialog, 61, "category");
        },
        true);
    // A category opened to its words and tags.
    SetFocus(map->view);
    // Return opens the root, two Downs reach the second category, Return opens that, and the last
    // Down lands on its first line, which must be a word.
    key(VK_RETURN);
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_RETURN);
    key(VK_DOWN);
    UpdateWindow(::FrameWindow);
    EXPECT_EQ(map->current->nodeKind, MapRowWord);
    SaveScreenshot(::FrameWindow, "lexicon-words");

    MapWindow* structary = open(kStructaryCommand);
    ASSERT_NE(structary, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(structary->window), 0);
    SendMessage(structary->window, WM_COMMAND, 786, 0);
    RunLoopUntilIdle();
    UpdateWindow(::FrameWindow);
    SaveScreenshot(::FrameWindow, "structary-opened");
    SetFocus(structary->view);
    key(VK_RETURN);
    key(VK_DOWN);
    key(VK_DOWN);
    UpdateWindow(::FrameWindow);
    // No split is set here, so the second line below the opened root is a corpus node and not a
    // category.
    EXPECT_EQ(structary->current->nodeKind, MapRowNode);
    SaveScreenshot(::FrameWindow, "structary-nodes");
}

} // namespace
