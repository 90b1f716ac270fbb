// The query window steered by its user: keys, the mouse, the View and Logic
// menus and their state, through the real frame on the sample corpus.
#include "query_window_program.h"

#include "core/proposition.h"
#include "corpus/corpus_description.h"
#include "corpus/text_codes.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/win_messages.h"
#include "query/cquery.h"
#include "querywin/line_layout.h"
#include "querywin/location_caret.h"
#include "querywin/query_commands.h"
#include "querywin/query_makers.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/rows_input.h"
#include "querywin/rows_navigation.h"
#include "querywin/speech_playback.h"
#include "querywin/view_commands.h"
#include "shell/frame_window.h"
#include "shell/tip_popups.h"
#include "shell/window_routines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends the query window the commands, keys and mouse messages a user would cause, then compares
// its QueryWindowState and the frame's menu bar with what they should have become. A test opens a
// query first, keeps the window's state pointer, and sends its input through helpers that pump the
// queue, so posted work is done before anything is read. Fragment queries also need RunSearches
// before their counts and rows mean anything. Where a test calls the row, caret or scroll
// functions directly, it first opens a QueryWindowScope, because these functions take no window
// argument.
std::string ItemText(HMENU menu, UINT item, UINT flags)
{
    // Zeroed, so an item that cannot be found gives an empty string instead of stray bytes. The
    // flags decide whether the item number is a command id or a position.
    char text[128] = {};
    GetMenuString(menu, item, text, sizeof text, flags);
    return text;
}

// The caption of a popup of the frame's bar: bar position, then its position.
std::string PopupCaption(int barPosition, int popupPosition, bool maximised = false)
{
    // A maximised MDI child puts its own system menu at the first place of the frame's bar, which
    // moves each popup one place to the right. A position without a submenu gives an empty
    // caption.
    HMENU top = GetSubMenu(GetMenu(FrameWindow), barPosition + (maximised ? 1 : 0));
    return top ? ItemText(top, static_cast<UINT>(popupPosition), MF_BYPOSITION) : std::string();
}

// Looking up by command id also searches the nested popups, so neither these checks nor Grayed
// depend on a popup's place or on whether the window is maximised. The state is a set of bits,
// hence the mask.
bool Checked(UINT id) { return (GetMenuState(GetMenu(FrameWindow), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool Grayed(UINT id) { return (GetMenuState(GetMenu(FrameWindow), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// The fixture keeps one borrowed state pointer. OpenEverySentence sets it; a test that calls Open
// itself must set it before using Key or LastRowBottom, which both dereference it unchecked.
class QueryWindowInput : public QueryWindowProgram {
protected:
    // A window whose rows are every sentence of the corpus.
    HWND OpenEverySentence()
    {
        // The selection list holds no units, so it matches nothing, and negating the root above it
        // turns that into every unit. The flag is set before Open so that the window starts with
        // the negated query.
        CQUERY* root = JoinLeaves({SelectionLeaf("Nothing")}, true);
        root->flags |= PropNegated;
        HWND window = Open(root);
        state_ = State(window);
        return window;
    }

    // SendMessage returns once the command is handled; the pump then delivers what the handler
    // posted. The lparam is for commands that carry a value, such as the row number of
    // GoToRowCommand.
    void Command(HWND window, int id, LPARAM lparam = 0)
    {
        SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), lparam);
        headless().pump();
    }

    // The key goes straight to the rows view, whatever has the focus, and passes no accelerator
    // table. Keys that work as accelerators, such as F2 or Tab, are therefore tested through their
    // command ids.
    void Key(int key)
    {
        SendMessage(state_->rowsView, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        headless().pump();
    }

    // The bottom of the last row, in the view's pixels.
    int LastRowBottom()
    {
        // RowOffset measures from the top row to the place just after the last row, and
        // topRowOffset is the part of the top row scrolled out of view. Ten rows of 20 pixels with
        // 5 scrolled away end at 200 - 5 = 195.
        QueryWindowScope scope(state_);
        return RowOffset(state_->topRow, static_cast<int>(state_->rowCount)) - state_->topRowOffset;
    }

    QueryWindowState* state_ = nullptr;
};

TEST_F(QueryWindowInput, MenuBarHoldsEveryPopupAtItsPlace)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    // The bar belongs to the frame, so the checks below speak of this window's menus as long as it
    // is the active child.
    ASSERT_EQ(GetActiveMdiChild(), window);
    HMENU bar = GetMenu(FrameWindow);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ItemText(bar, QueryLogicBarPosition, MF_BYPOSITION), "&Logic");
    EXPECT_EQ(ItemText(bar, QueryViewBarPosition, MF_BYPOSITION), "&View");
    HMENU view = GetSubMenu(bar, QueryViewBarPosition);
    // Each popup is recognised by the id of its first item and not by its caption, since captions
    // change with the options they show: the scale popup reads "Default" at first and "4" after
    // two steps up.
    const struct {
        int position;
        UINT firstId;
    } popups[] = {
        {ExtraCorpusPopupPosition, 735}, {ConcordancePopupPosition, 772}, {ShowPopupPosition, 755},
        {SyntaxPopupPosition, 721},      {FocusPopupPosition, 727},       {PlaybackPopupPosition, 765},
        {ScalePopupPosition, 740},       {ContextPopupPosition, 534},     {BrowsePopupPosition, 561}};
    for (const auto& popup : popups) {
        HMENU sub = GetSubMenu(view, popup.position);
        ASSERT_NE(sub, nullptr) << popup.position;
        EXPECT_EQ(GetMenuItemID(sub, 0), popup.firstId) << popup.position;
    }
    HMENU panel = GetSubMenu(GetSubMenu(bar, QueryLogicBarPosition), LogicPanelPopupPosition);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GetMenuItemID(panel, 0), 592u);
    EXPECT_EQ(GetMenuItemCount(panel), 3);
}

// Each command changes its option and its menu part: state and captions.
TEST_F(QueryWindowInput, CommandsChangeTheirOptionAndTheMenus)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    EXPECT_EQ(PopupCaption(QueryViewBarPosition, ScalePopupPosition), "Sca&le\tDefault");
    struct Case {
        std::vector<int> commands;
        // A plain function pointer, so the lambdas in the table cannot capture; each gets the
        // state as its argument and unpacks its option from it. An option that shares an integer
        // with others is shifted and masked first.
        int (*value)(const QueryWindowState*);
        int expected;
        int popup; // -1: no caption checked
        // Compared when it is not null, so a case with popup -1 leaves it null.
        const char* caption;
    };
    // The cases run in order on one window with no reset, so each starts from what the last one
    // left. Packed values: context 2 before and 1 after gives 2 * 10 + 1 = 21. The focus level is
    // stored one higher than shown: 1 is "None", five steps up make 6, shown as "5", and 15 is
    // "All". Repeated steps also test the limits: four steps down from scale 2 stop at 0, and
    // three steps up the extra-corpus level stop at 2.
    const Case cases[] = {
        {{802, 802, 806},
         [](const QueryWindowState* s) { return s->contextBefore * 10 + s->contextAfter; },
         21,
         ContextPopupPosition,
         "Con&text\t2 <--> 1"},
        {{800, 804},
         [](const QueryWindowState* s) { return s->contextBefore + s->contextAfter; },
         0,
         ContextPopupPosition,
         "Con&text\tNone"},
        {{727, 729, 729, 729, 729, 729},
         [](const QueryWindowState* s) { return (s->syntaxFocus >> 6) & 15; },
         6,
         FocusPopupPosition,
         "&Focus:\t5"},
        {{730, 729},
         [](const QueryWindowState* s) { return (s->syntaxFocus >> 6) & 15; },
         15,
         FocusPopupPosition,
         "&Focus:\tAll"},
        {{727, 728},
         [](const QueryWindowState* s) { return (s->syntaxFocus >> 6) & 15; },
         1,
         FocusPopupPosition,
         "&Focus:\tNone"},
        {{748, 748}, [](const QueryWindowState* s) { return s->scale; }, 4, ScalePopupPosition, "Sca&le\t4"},
        {{740}, [](const QueryWindowState* s) { return s->scale; }, 2, ScalePopupPosition, "Sca&le\tDefault"},
        {{747, 747, 747, 747},
         [](const QueryWindowState* s) { return s->scale; },
         0,
         ScalePopupPosition,
         "Sca&le\t0"},
        {{724, 722},
         [](const QueryWindowState* s) { return s->syntaxFocus & 7; },
         2,
         SyntaxPopupPosition,
         "S&yntax:\tCategories"},
        {{726},
         [](const QueryWindowState* s) { return s->syntaxFocus & 7; },
         7,
         SyntaxPopupPosition,
         "S&yntax:\tAll"},
        {{760},
         [](const QueryWindowState* s) { return s->showMode; },
         5,
         ShowPopupPosition,
         "Sho&w:\tF3   All Tags"},
        {{701}, [](const QueryWindowState* s) { return s->showSpeaker; }, 1, -1, nullptr},
        {{702, 702}, [](const QueryWindowState* s) { return s->showSubtext; }, 0, -1, nullptr},
        {{704}, [](const QueryWindowState* s) { return s->showDividers; }, 1, -1, nullptr},
        {{771}, [](const QueryWindowState* s) { return s->showParseUnit; }, 1, -1, nullptr},
        {{753}, [](const QueryWindowState* s) { return s->textFlags & 2; }, 0, -1, nullptr},
        {{737, 737, 737}, [](const QueryWindowState* s) { return (s->textFlags >> 4) & 3; }, 2, -1, nullptr},
        {{736, 736, 736}, [](const QueryWindowState* s) { return (s->textFlags >> 4) & 3; }, 0, -1, nullptr},
        {{593},
         [](const QueryWindowState* s) { return static_cast<int>(s->splitFraction * 10); },
         10,
         -1,
         nullptr},
        {{585},
         [](const QueryWindowState* s) { return static_cast<int>(s->splitFraction * 10); },
         5,
         -1,
         nullptr},
    };
    // The first command id of a case is printed on failure, which is enough to find its row in the
    // table.
    for (const Case& c : cases) {
        for (int id : c.commands)
            Command(window, id);
        EXPECT_EQ(c.value(state_), c.expected) << c.commands.front();
        if (c.caption) {
            EXPECT_EQ(PopupCaption(QueryViewBarPosition, c.popup), c.caption) << c.commands.front();
        }
    }
    // Checks follow the options.
    EXPECT_TRUE(Checked(701));
    // These marks come from the cases above: 701, 704 and 771 were sent once and left on, while
    // 753 turned its bit off. Adding a case that toggles one of them again changes what is
    // expected here.
    EXPECT_TRUE(Checked(704));
    EXPECT_TRUE(Checked(771));
    EXPECT_FALSE(Checked(753));
    EXPECT_TRUE(Checked(726));
    EXPECT_TRUE(Grayed(747)); // scale 0: no smaller
    EXPECT_FALSE(Grayed(748));
    EXPECT_TRUE(Grayed(736)); // extra-corpus level 0: no less
    // The logic panel popup checks one of 592-594 and names the mode.
    EXPECT_EQ(PopupCaption(QueryLogicBarPosition, LogicPanelPopupPosition), "Logic &panel\tBoth");
    // Command 585 was the last to move the split, to 0.5, so both panels show and neither of the
    // single-panel items has the mark.
    EXPECT_TRUE(Checked(594));
    EXPECT_FALSE(Checked(592));
    EXPECT_FALSE(Checked(593));
}

// The code that writes captions must allow for the extra place at the start of the bar; if it did
// not, it would change the neighbouring popup. The state must know it is maximised before the
// commands are sent.
TEST_F(QueryWindowInput, UpdatesLandOnePlaceFurtherWhenMaximised)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    headless().pump();
    ASSERT_TRUE(state_->isMaximized);
    Command(window, 802);
    Command(window, 748);
    // One step up from the opening values: context 0 before becomes 1, and scale 2 becomes 3.
    EXPECT_EQ(PopupCaption(QueryViewBarPosition, ContextPopupPosition, true), "Con&text\t1 <--> 0");
    EXPECT_EQ(PopupCaption(QueryViewBarPosition, ScalePopupPosition, true), "Sca&le\t3");
    Command(window, 592);
    EXPECT_EQ(PopupCaption(QueryLogicBarPosition, LogicPanelPopupPosition, true), "Logic &panel\tLeft");
}

TEST_F(QueryWindowInput, F2WithoutFragmentGroupsGoesBetweenOffAndWordWrap)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    // No fragment in the query means no group to line the rows up on, so the left and right
    // concordances have nothing to anchor to and F2 has two modes left.
    ASSERT_EQ(state_->focusGroupCount, 0);
    ASSERT_EQ(state_->concordance, ConcordanceOff);
    Command(window, 675);
    EXPECT_EQ(state_->concordance, ConcordanceWrap);
    EXPECT_EQ(PopupCaption(QueryViewBarPosition, ConcordancePopupPosition), "&Concordance\tF2   Word wrap");
    Command(window, 675);
    EXPECT_EQ(state_->concordance, ConcordanceOff);
    // F3 likewise never goes below Tags Along Text.
    Command(window, 710);
    // Sent twice so that a step which would fall below the limit gets its chance. The comparison
    // relies on the show modes being numbered in order.
    Command(window, 710);
    EXPECT_GE(state_->showMode, ShowTagsAlongText);
}

TEST_F(QueryWindowInput, KeysMoveTheCurrentRowAndScrollingKeepsTheLastRowAtTheBottom)
{
    OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    // Enough rows that paging down from row 2 stays clear of the end, and enough in view that the
    // page step differs plainly from a line step.
    ASSERT_GT(state_->rowCount, 200u);
    ASSERT_GT(state_->rowsInView, 3);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(state_->currentRow, 2);
    // Page Down moves the current row by the number of rows in view, read before the key because
    // scrolling may change it.
    const int page = state_->rowsInView;
    Key(VK_NEXT);
    EXPECT_EQ(state_->currentRow, 2 + page);
    // The current row is whole in view.
    EXPECT_LE(state_->currentRowY + state_->rowHeight, state_->viewHeight);
    Key(VK_UP);
    EXPECT_EQ(state_->currentRow, 1 + page);
    Key(VK_END);
    const int last = static_cast<int>(state_->rowCount) - 1;
    EXPECT_EQ(state_->currentRow, last);
    // The last row ends exactly at the view's lower edge, which may cut the top row. With rows of
    // 20 pixels in a view of 305, sixteen rows take 320, so topRowOffset is 15 and the bottom is
    // 320 - 15 = 305.
    EXPECT_EQ(LastRowBottom(), state_->viewHeight);
    Key(VK_DOWN); // past the end stays at the end
    EXPECT_EQ(state_->currentRow, last);
    Key(VK_HOME);
    EXPECT_EQ(state_->currentRow, 0);
    EXPECT_EQ(state_->topRow, 0);
    // The scroll bar past the end: the last row stands at the bottom.
    {
        QueryWindowScope scope(state_);
        // The first call reaches the end; the page and the line after it must then move nothing.
        OnRowsVScroll(SB_BOTTOM, 0);
        OnRowsVScroll(SB_PAGEDOWN, 0);
        OnRowsVScroll(SB_LINEDOWN, 0);
    }
    EXPECT_EQ(LastRowBottom(), state_->viewHeight);
    {
        QueryWindowScope scope(state_);
        ScrollRowsBy(0, -5 * state_->rowHeight); // dragging the rows up past the end
    }
    EXPECT_EQ(LastRowBottom(), state_->viewHeight);
    {
        QueryWindowScope scope(state_);
        OnRowsVScroll(SB_TOP, 0);
        ScrollRowsBy(0, 3 * state_->rowHeight); // dragging down past the start
    }
    EXPECT_EQ(state_->topRow, 0);
    // Both values are needed for the very start: topRow 0 with an offset left over would still
    // hide part of the first row.
    EXPECT_EQ(state_->topRowOffset, 0);
}

TEST_F(QueryWindowInput, RowAtYFindsTheRowUnderThePoint)
{
    OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    QueryWindowScope scope(state_);
    EXPECT_EQ(RowAtY(0), 0);
    EXPECT_EQ(RowAtY(state_->rowHeight - 1), 0);
    EXPECT_EQ(RowAtY(state_->rowHeight), 1);
    // Written directly instead of by scrolling. Three pixels of row 0 are now above the view, so
    // with a height of 20 the point y = 17 is 17 + 3 = 20 pixels down, the first pixel of row 1.
    // The offset is put back afterwards to agree with the rows as laid out.
    state_->topRowOffset = 3;
    EXPECT_EQ(RowAtY(state_->rowHeight - 3), 1);
    state_->topRowOffset = 0;
}

TEST_F(QueryWindowInput, ConcordanceSwitchesKeepOrRebuildTheRows)
{
    HWND window = Open(FragmentLeaf("NP\n N\n"));
    state_ = State(window);
    ASSERT_NE(state_, nullptr);
    RunSearches();
    // Some sentence must hold more than one match; otherwise a row per match and a row per
    // sentence would give the same count, and the switch would show nothing.
    ASSERT_GT(state_->matchCount, state_->unitCount);
    // Off -> Left: one row per match, the current unit kept current.
    {
        QueryWindowScope scope(state_);
        // A row away from the start, so that staying on the same unit differs from falling back to
        // row 0. The unit is compared and not the row number: earlier sentences with several
        // matches take several rows each and push this one down.
        GoToRow(7);
    }
    const SentencePosition unit = state_->currentUnit;
    Command(window, 773);
    EXPECT_EQ(state_->concordance, ConcordanceLeft);
    EXPECT_EQ(state_->rowCount, state_->matchCount);
    EXPECT_EQ(state_->currentUnit, unit);
    // Left -> Right: the same rows, only the anchors move.
    const std::int32_t rows = static_cast<std::int32_t>(state_->rowCount);
    const std::int32_t current = state_->currentRow;
    std::vector<SentencePosition> shown;
    // Rows live in a ring of slots, the slot being the low bits of the row number. Unchanged slot
    // positions after the switch, together with the same current row, show that the rows in view
    // kept their places.
    for (int r = state_->topRow; r < state_->topRow + state_->rowsInView; ++r)
        shown.push_back(state_->slotPosition[r & RowSlotMask]);
    Command(window, 775);
    EXPECT_EQ(state_->concordance, ConcordanceRight);
    EXPECT_EQ(static_cast<std::int32_t>(state_->rowCount), rows);
    EXPECT_EQ(state_->currentRow, current);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(state_->slotPosition[(state_->topRow + static_cast<int>(i)) & RowSlotMask], shown[i]);
    EXPECT_TRUE(Checked(775));
    EXPECT_EQ(PopupCaption(QueryViewBarPosition, ConcordancePopupPosition), "&Concordance\tF2   Right");
    // F4 on a finished search opens a duplicate window.
    std::vector<HWND> before;
    // Counts the MDI children by walking the siblings under the client window; the same walk after
    // the command must find exactly one more.
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        before.push_back(child);
    Command(window, 563);
    int after = 0;
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++after;
    EXPECT_EQ(after, static_cast<int>(before.size()) + 1);
}

TEST_F(QueryWindowInput, TypedLocationDigitsJumpAndRowNumbersAreClamped)
{
    OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    SetFocus(state_->rowsView);
    headless().pump();
    // A sentence numbered 15 whose text also has a sentence 25.
    std::int32_t row15 = -1;
    {
        QueryWindowScope scope(state_);
        // Looks for a sentence where changing one digit leads to another that exists: "15" with
        // its first digit replaced is 25. LocateRow gives the chunk and the index of the row's
        // unit in it, and sentence 25 of the same text must lie on a later row, so that the jump
        // is a real move.
        for (std::int32_t r = 0; r < static_cast<std::int32_t>(state_->rowCount) && row15 < 0; ++r) {
            std::uint32_t index = 0, match = 0;
            HitSetChunk* chunk = LocateRow(&index, &match, r);
            const SentencePosition here = chunk->positions[index];
            if (SentenceOfPosition(here) == 15 &&
                RowOfUnit(MakeSentencePosition(TextOfPosition(here), 25), 0) > r)
                row15 = r;
        }
    }
    ASSERT_GE(row15, 0);
    Command(state_->hwnd, GoToRowCommand, row15);
    ASSERT_EQ(state_->currentSentence, 15);
    const std::string sentence = state_->sentenceText;
    ASSERT_GE(sentence.size(), 2u);
    // The caret is placed by counting back from the end of this text, so it must end with the two
    // digits.
    ASSERT_EQ(sentence.substr(sentence.size() - 2), "15");
    // Caret positions run through the location bar as one string: text code, then sentence, then
    // row number. With 7 characters of code and 4 of sentence, the "1" stands at 7 + 4 - 2 = 9 and
    // the row number starts at 11.
    const int code = static_cast<int>(std::string(state_->textCodeText).size());
    const int text = state_->currentText;
    Key(VK_RETURN);
    ASSERT_EQ(state_->caretPosition, 0);
    {
        QueryWindowScope scope(state_);
        SetLocationCaret(code + static_cast<int>(sentence.size()) - 2); // on the "1"
    }
    // One digit replaces the one under the caret and the window jumps at once, with no Enter. The
    // text has to stay the same.
    Key('2');
    EXPECT_EQ(state_->currentText, text);
    EXPECT_EQ(state_->currentSentence, 25);

    // The row number: past the count goes to the last row, 0 to the first.
    const int rowStart = code + static_cast<int>(std::string(state_->sentenceText).size());
    {
        QueryWindowScope scope(state_);
        SetLocationCaret(rowStart);
    }
    // Far more than the row count, so the number must be held at the last row.
    for (int i = 0; i < 9; ++i)
        Key('9');
    EXPECT_EQ(state_->currentRow, static_cast<std::int32_t>(state_->rowCount) - 1);
    {
        QueryWindowScope scope(state_);
        SetLocationCaret(rowStart);
    }
    // A 32-bit row number has at most ten digits, so twelve deletions empty the field. The caret
    // was put back to its start first because typing had moved it.
    for (int i = 0; i < 12; ++i)
        Key(VK_DELETE);
    EXPECT_EQ(state_->currentRow, 0);
    // Enter takes the caret away again.
    Key(VK_RETURN);
    // -1 stands for no caret; 0 is a real position, the start of the text code.
    EXPECT_EQ(state_->caretPosition, -1);
}

TEST_F(QueryWindowInput, TabMovesTheFocusAndCtrlITogglesIgnoredText)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    SetFocus(state_->rowsView);
    headless().pump();
    const int flags = state_->textFlags;
    // Tab through the accelerator (Ctrl up): the caret steps through the fields.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(752, 1), 0);
    EXPECT_EQ(state_->caretPosition, 0);
    EXPECT_EQ(state_->textFlags, flags);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(752, 1), 0);
    EXPECT_EQ(state_->caretPosition, static_cast<int>(std::string(state_->textCodeText).size()));
    // Ctrl+I: the same command with Ctrl down toggles the ignored text.
    headless().key(VK_CONTROL, true);
    // Pumped before the command so that the handler finds Ctrl down. It is released straight
    // after, or the menu command below would run with it held.
    headless().pump();
    SendMessage(window, WM_COMMAND, MAKEWPARAM(752, 1), 0);
    headless().key(VK_CONTROL, false);
    headless().pump();
    // The ignored text is bit 0 of textFlags; the exclusive or also proves that no other bit
    // changed.
    EXPECT_EQ(state_->textFlags, flags ^ 1);
    // And the menu item too.
    SendMessage(window, WM_COMMAND, 752, 0);
    EXPECT_EQ(state_->textFlags, flags);
    // Shift+Tab from the rows view without caret and nothing else to focus:
    // the caret goes to the row number.
    if (state_->logicHeightWanted)
        Command(window, 677); // the logic area hidden
    // Command 677 toggles, so it is sent just when the area shows. With that area gone and the
    // caret hidden, Shift+Tab has nowhere else to go but the last field of the location bar.
    ASSERT_EQ(state_->logicHeightWanted, 0);
    SetFocus(state_->rowsView);
    {
        QueryWindowScope scope(state_);
        HideLocationCaret();
    }
    Command(window, 791);
    EXPECT_EQ(state_->caretPosition, static_cast<int>(std::string(state_->textCodeText).size() +
                                                      std::string(state_->sentenceText).size()));
}

TEST_F(QueryWindowInput, DraggingTheLogicBorderClosesNearTheBottomAndStopsAt400)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    // Tall enough that a drag to y = 20 asks for more than the greatest height, so the limit is
    // what decides.
    SetWindowPos(window, nullptr, 0, 0, 700, 640, SWP_NOZORDER | SWP_NOMOVE);
    if (!state_->logicHeightWanted)
        Command(window, 677);
    headless().pump();
    ASSERT_GT(state_->logicHeight, 0);
    auto drag = [&](int toY) {
        // Read anew on each drag, since the band moves with the height. The press must land on the
        // band, one pixel below its top, to start the drag at all.
        const int y = state_->logicBand.top + 1;
        const int x = state_->clientWidth / 2;
        SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, toY));
        SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(x, toY));
        headless().pump();
    };
    drag(20);
    EXPECT_EQ(state_->logicHeightWanted, MaxDraggedLogicHeight);
    EXPECT_EQ(state_->logicHeightSaved, MaxDraggedLogicHeight);
    drag(state_->clientHeight - 200);
    // The height is what lies below the pointer less 2 pixels: 200 - 2 = 198. Five pixels from the
    // bottom would leave 3, which closes the area instead.
    EXPECT_EQ(state_->logicHeightWanted, 198);
    drag(state_->clientHeight - 5);
    EXPECT_EQ(state_->logicHeightWanted, 0);
    EXPECT_EQ(state_->logicHeight, 0);
    EXPECT_EQ(DragMode, 0);
    // Shown again: the height before.
    Command(window, 677);
    // Closing by a drag leaves the saved height alone, so the area returns at 198 and not at the
    // few pixels where it was let go.
    EXPECT_EQ(state_->logicHeightWanted, 198);
}

TEST_F(QueryWindowInput, RightClickOnALabelSelectsTheUnitIntoANewSelection)
{
    // Fixes the number of the next new list, so that its label below can be known whatever ran
    // before.
    SelectionListCounter = 1; // one counter with the opened selection files
    CQUERY* list = SelectionLeaf("Picked");
    HWND window = Open(list);
    state_ = State(window);
    ASSERT_NE(state_, nullptr);
    const std::vector<SentencePosition> units = CorpusUnits();
    // The leaf is changed after the window opened on it; the window's unit count must follow.
    for (std::size_t i = 0; i < 30; ++i)
        SetSelection(list, units[i], true);
    ASSERT_EQ(state_->unitCount, 30u);
    // The query has a selection list already; a query without one gets a new one.
    CQUERY* fragment = FragmentLeaf("NP\n N\n");
    HWND other = Open(fragment);
    QueryWindowState* second = State(other);
    ASSERT_NE(second, nullptr);
    RunSearches();
    ASSERT_GT(second->unitCount, 5u);
    const std::uint32_t units0 = second->unitCount;
    // Two pixels into the third row: with a height of 20 that is y = 42, row 2. The x of 10 used
    // in the click lies in the label, left of the text.
    const int y = second->rowHeight * 2 + 2; // the third row's label
    SendMessage(second->rowsView, WM_RBUTTONDOWN, 0, MAKELPARAM(10, y));
    headless().pump();
    ASSERT_EQ(second->currentRow, 2);
    CQUERY* added = static_cast<CQUERY*>(PROPOSITION::NextUserLeaf(second->query, nullptr));
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->label, "Selection #1");
    ASSERT_NE(added->record, nullptr);
    EXPECT_EQ(added->record->treeCount, 1u);
    EXPECT_EQ(SetEntries(added->record->set).front().first, second->currentUnit);
    EXPECT_EQ((added->flags & PropAnd), 0u); // or-ed in
    // The picked unit was already among the fragment's results, so or-ing it in adds no row.
    EXPECT_EQ(second->unitCount, units0);
    EXPECT_TRUE(Checked(770));
    // Again: out of the list.
    SendMessage(second->rowsView, WM_RBUTTONDOWN, 0, MAKELPARAM(10, y));
    headless().pump();
    for (ABSTREE* n = second->query; n; n = ABSTREE::NextPreorder(n))
        EXPECT_EQ(added->record->treeCount, 0u);
    EXPECT_FALSE(Checked(770));
    // Shift+right-click from row 2 to row 6 adds every unit between.
    const int y6 = second->rowHeight * 6 + 2;
    // The current row is still 2 from the clicks before, and it serves as the range's other end.
    // Rows 2 to 6 are 6 - 2 + 1 = 5 units, and the list was emptied by the second click, so 5 is
    // the whole count.
    headless().key(VK_SHIFT, true);
    headless().pump();
    SendMessage(second->rowsView, WM_RBUTTONDOWN, 0, MAKELPARAM(10, y6));
    headless().key(VK_SHIFT, false);
    headless().pump();
    EXPECT_EQ(added->record->treeCount, 5u);
    EXPECT_EQ(second->unitCount, units0);
}

TEST_F(QueryWindowInput, BrowseContextAndQueryShowsEverySentenceOfTheText)
{
    HWND window = Open(FragmentLeaf("NP\n N\n"));
    state_ = State(window);
    ASSERT_NE(state_, nullptr);
    RunSearches();
    ASSERT_GT(state_->unitCount, 0u);
    Key(VK_DOWN);
    const std::uint32_t text = TextOfPosition(state_->currentUnit);
    std::uint32_t inText = 0;
    // Each comparison adds 0 or 1, which gives the number of corpus sentences in the browsed text,
    // worked out without the query window.
    for (SentencePosition unit : CorpusUnits())
        inText += TextOfPosition(unit) == text;
    Command(window, 567);
    RunSearches();
    HWND opened = GetActiveMdiChild();
    ASSERT_NE(opened, window);
    QueryWindowState* browse = State(opened);
    ASSERT_NE(browse, nullptr);
    // Sentences of the text without a match must be there too, so the count equals the whole text
    // and not the fragment's hits in it.
    EXPECT_EQ(browse->unitCount, inText);
    for (const auto& [unit, count] : SetEntries(browse->matchSet))
        EXPECT_EQ(TextOfPosition(unit), text);
    // Browse context alone: the text's sentences, the browsed one current.
    SendMessage(window, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(window));
    // The browse window took the activation; the first window must be active again before the next
    // command. The unit is read after this, as it is the one the new window should open on.
    ActivateMdiChild(window);
    headless().pump();
    const SentencePosition unit = state_->currentUnit;
    Command(window, 560);
    RunSearches();
    QueryWindowState* plain = State(GetActiveMdiChild());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->unitCount, inText);
    EXPECT_EQ(plain->currentUnit, unit);
}

} // namespace

namespace {

// The x of the first tag token of a row's layout in the rows view, -1 without one.
int FirstTagX(const QueryWindowState* state, int slot, const TreeNode** node)
{
    // Follows the linked blocks of the slot's layout. A token counts as a tag when its style has
    // bit 0x80 and it carries a node; it must also be wider than 2 pixels, so its middle can be
    // pointed at. Without one, the node pointer stays as the caller left it.
    for (const LineLayout* block = state->slotLayout[slot]; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            if ((block->fontStyles[i] & 0x80) && block->items[i] && block->widths[i] > 2) {
                *node = static_cast<const TreeNode*>(block->items[i]);
                // The middle of the token in view pixels: textX 100, token at 40, no scrolling and
                // a width of 10 give 145.
                return state->textX + block->xs[i] - state->scrollX + block->widths[i] / 2;
            }
    return -1;
}

TEST_F(QueryWindowInput, ATagTipNamesTheTagsNodeAfterTheMouseRests)
{
    HWND window = Open(FragmentLeaf("NP\n N\n"));
    state_ = State(window);
    ASSERT_NE(state_, nullptr);
    RunSearches();
    // The pair leaves just the categories on, whatever was chosen before. This must match the 2
    // handed to the label formatter below, or the two texts would differ.
    Command(window, 724);
    Command(window, 722); // categories
    Command(window, 759); // tags along the text
    ASSERT_EQ(state_->syntaxFocus & 7, 2);
    const TreeNode* node = nullptr;
    const int x = FirstTagX(state_, state_->topRow & RowSlotMask, &node);
    ASSERT_GE(x, 0) << "no tag in the first row";
    headless().mouse_move(headless().to_screen(state_->rowsView, POINT{x, state_->rowHeight / 2}));
    // Moves the headless clock on, so the tip's delay passes without real waiting; the pump then
    // delivers the timer.
    headless().advance(400);
    headless().pump();
    ASSERT_TRUE(TooltipWindow && IsWindowVisible(TooltipWindow));
    char text[128] = {};
    GetWindowText(TooltipWindow, text, sizeof text);
    char expected[128] = {};
    FormatNodeTipLabel(expected, sizeof expected, const_cast<TreeNode*>(node), 2);
    // Without this, an empty tip would equal an empty label and the test would pass on nothing.
    EXPECT_STRNE(expected, "");
    EXPECT_STREQ(text, expected);
}

TEST_F(QueryWindowInput, TipLabelsNameFunctionCategoryAndFeatures)
{
    OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    TreeNode* tree = SlotMatchTree(state_, 0);
    ASSERT_NE(tree, nullptr);
    // A node below the root with both a function and a category.
    TreeNode* node = tree->firstChild;
    // Both names can be null, and building a string from a null pointer is undefined, so siblings
    // lacking either are passed over before the names are copied.
    while (node && (!node->FunctionName(false) || !node->CategoryName()))
        node = node->nextSibling;
    ASSERT_NE(node, nullptr);
    const std::string function = node->FunctionName(false);
    const std::string category = node->CategoryName();
    char text[128];
    EXPECT_EQ(FormatNodeTipLabel(text, sizeof text, nullptr, 7), 0);
    EXPECT_STREQ(text, "");
    // The mask picks the parts: 1 the function, 2 the category, 4 the features. So 3 gives
    // function, comma and category, and 7 may add features after them, for which just the
    // beginning is compared.
    FormatNodeTipLabel(text, sizeof text, node, 2);
    EXPECT_EQ(text, category);
    FormatNodeTipLabel(text, sizeof text, node, 3);
    EXPECT_EQ(text, function + ", " + category);
    FormatNodeTipLabel(text, sizeof text, node, 7);
    EXPECT_EQ(std::string(text).rfind(function + ", " + category, 0), 0u) << text;
    // The size includes the closing zero, so a buffer of 3 holds two characters of the label.
    FormatNodeTipLabel(text, 3, node, 3); // cut to the buffer
    EXPECT_EQ(text, (function + ", " + category).substr(0, 2));
}

} // namespace

namespace {

TEST_F(QueryWindowInput, InCdModeTheSpeakerBoxTellsOfTheRecording)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    Command(window, 701);
    ASSERT_TRUE(state_->showSpeaker);
    const int slot = state_->topRow & RowSlotMask;
    // Cleared by hand, so the result does not depend on whether the sample corpus has a recording
    // for this speaker.
    state_->slotSpeaker[slot] &= static_cast<std::uint8_t>(~SpeakerHasRecording);
    const POINT over{state_->speakerX + 2, state_->rowHeight / 2};
    {
        QueryWindowScope scope(state_);
        // Both conditions are tested apart: first the right place without CD mode, then CD mode at
        // the wrong place, then the two together.
        EXPECT_FALSE(ShowSoundTip(over.x, over.y)); // not in CD mode
        Audio.cdMode = true;
        EXPECT_FALSE(ShowSoundTip(state_->textX + 5, over.y)); // not over the box
        EXPECT_TRUE(ShowSoundTip(over.x, over.y));
        Audio.cdMode = false;
    }
    headless().mouse_move(headless().to_screen(state_->rowsView, over));
    Audio.cdMode = true;
    headless().advance(1100);
    headless().pump();
    // Audio is shared by the whole program, so the mode goes off before the assertions; a failing
    // one leaves the test at once and would otherwise pass CD mode on to later tests.
    Audio.cdMode = false;
    ASSERT_TRUE(TooltipWindow && IsWindowVisible(TooltipWindow));
    char text[64] = {};
    GetWindowText(TooltipWindow, text, sizeof text);
    EXPECT_STREQ(text, "No audio");
}

} // namespace

namespace {

// A stand-in tree window that records the link messages it is sent.
std::vector<std::pair<WPARAM, LPARAM>> g_linkMessages;

// A window procedure cannot capture, so the messages go into a global list, which the test clears
// before each step it wants to look at alone.
LRESULT RecordingTreeWindow(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == LinkMessage)
        g_linkMessages.emplace_back(wparam, lparam);
    return DefWindowProc(hwnd, message, wparam, lparam);
}

HWND MakeRecordingWindow()
{
    // A class name can be registered once in a process, and the test makes two windows of it. The
    // flag takes the result, so a failed registration is tried again at the next call.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingTreeWindow;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "LinkRecorder";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("LinkRecorder", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandle(nullptr), nullptr);
}

TEST_F(QueryWindowInput, TreeWindowsLinkIntoTheirSlotAndFollowTheCurrentRow)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    g_linkMessages.clear();
    HWND spy = MakeRecordingWindow();
    HWND other = MakeRecordingWindow();
    ASSERT_TRUE(spy && other);
    // A tree window asks for slot 0: stored, and told it is linked.
    EXPECT_EQ(SendMessage(window, LinkMessage, 0, reinterpret_cast<LPARAM>(spy)), 1);
    EXPECT_EQ(state_->linkedTreeWindows[0], spy);
    ASSERT_EQ(g_linkMessages.size(), 1u);
    // 100 tells the tree window that it is linked, with the query window's handle as the value.
    EXPECT_EQ(g_linkMessages[0].first, 100u);
    EXPECT_EQ(g_linkMessages[0].second, reinterpret_cast<LPARAM>(window));
    EXPECT_FALSE(Grayed(562));
    // A second one asking for the taken slot is answered and not stored.
    EXPECT_EQ(SendMessage(window, LinkMessage, 0, reinterpret_cast<LPARAM>(other)), 1);
    // The answer of 1 does not mean that the link was made: the slot keeps its first window.
    EXPECT_EQ(state_->linkedTreeWindows[0], spy);
    // The current row's tree goes to the linked window.
    g_linkMessages.clear();
    Key(VK_DOWN);
    ASSERT_FALSE(g_linkMessages.empty());
    // 104 carries the tree of the current row. The last message is taken, as moving the row may
    // send more than one.
    EXPECT_EQ(g_linkMessages.back().first, 104u);
    EXPECT_EQ(g_linkMessages.back().second,
              reinterpret_cast<LPARAM>(SlotMatchTree(state_, state_->currentSlot)));
    // Linking another (100) unlinks the older one first.
    g_linkMessages.clear();
    EXPECT_EQ(SendMessage(window, LinkMessage, 100, reinterpret_cast<LPARAM>(other)), 1);
    EXPECT_EQ(state_->linkedTreeWindows[0], other);
    ASSERT_FALSE(g_linkMessages.empty());
    // The first message after the request is 102, the unlinking, so the old window is released
    // before the new one hears anything.
    EXPECT_EQ(g_linkMessages.front().first, 102u);
    // Unlinking clears the slot; 562 greys.
    EXPECT_EQ(SendMessage(window, LinkMessage, 102, 0), 1);
    EXPECT_EQ(state_->linkedTreeWindows[0], nullptr);
    EXPECT_TRUE(Grayed(562));
    // A tree window steps the rows (+74): after and before.
    const int row = state_->currentRow;
    // The first parameter gives the direction: 1 to the next row, 0 to the one before.
    SendMessage(window, ShowValueMessage, 1, 0);
    EXPECT_EQ(state_->currentRow, row + 1);
    SendMessage(window, ShowValueMessage, 0, 0);
    EXPECT_EQ(state_->currentRow, row);
    // These are top-level windows outside the MDI client, so the test must destroy them itself.
    // The slot was emptied above, so no handle to them stays linked.
    DestroyWindow(spy);
    DestroyWindow(other);
}

TEST_F(QueryWindowInput, TheSplitterAndTheLocationBarTakeTheMouse)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 600, 600, SWP_NOZORDER | SWP_NOMOVE);
    if (!state_->logicHeightWanted)
        Command(window, 677);
    ASSERT_TRUE(state_->bothPanels);
    // The splitter dragged to a quarter from the left: the right panel takes three quarters.
    const int x = state_->splitter.left + 1;
    const int y = state_->splitter.bottom - 5;
    const int to = state_->clientWidth / 4;
    SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ASSERT_EQ(DragMode, PanelSplitDrag);
    SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
    SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    headless().pump();
    EXPECT_EQ(DragMode, 0);
    // The fraction is the right panel's share, less 2 pixels at the splitter. In a client 600
    // wide, to is 150 and (600 - 150 - 2) / 600 is about 0.747; the tolerance takes up rounding.
    EXPECT_NEAR(state_->splitFraction, static_cast<float>(state_->clientWidth - to - 2) / state_->clientWidth,
                0.01f);
    EXPECT_EQ(PopupCaption(QueryLogicBarPosition, LogicPanelPopupPosition), "Logic &panel\tBoth");
    // A click in the location bar's row number puts the caret there.
    const RECT bar = state_->locationBar;
    SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, (bar.top + bar.bottom) / 2));
    SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(120, (bar.top + bar.bottom) / 2));
    headless().pump();
    EXPECT_EQ(GetFocus(), state_->rowsView);
    // A lower bound, because the click may land on any digit of the row number, which begins after
    // the text code and the sentence.
    EXPECT_GE(state_->caretPosition, static_cast<int>(std::string(state_->textCodeText).size() +
                                                      std::string(state_->sentenceText).size()));
    // A double click on the unit total switches to word wrap, again back.
    SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, (bar.top + bar.bottom) / 2));
    headless().pump();
    EXPECT_EQ(state_->concordance, ConcordanceWrap);
    SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, (bar.top + bar.bottom) / 2));
    headless().pump();
    EXPECT_EQ(state_->concordance, ConcordanceOff);
}

} // namespace

namespace {

TEST_F(QueryWindowInput, WrappedRowsScrollWithTheirLines)
{
    HWND window = OpenEverySentence();
    ASSERT_NE(state_, nullptr);
    // Narrow enough for sentences to take several lines, so rows have unequal heights and a
    // position can no longer be found by multiplying the row number.
    SetWindowPos(window, nullptr, 0, 0, 360, 500, SWP_NOZORDER | SWP_NOMOVE);
    Command(window, 776);
    ASSERT_EQ(state_->concordance, ConcordanceWrap);
    SetFocus(state_->rowsView);
    headless().pump();
    for (int i = 0; i < 40; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(state_->currentRow, 40);
    // The current row is whole in view, all its lines.
    const int lines = std::max(state_->slotLines[state_->currentSlot], 1);
    EXPECT_GE(state_->currentRowY, 0);
    // A row is as tall as its lines together. A slot that reports no lines still counts as one.
    EXPECT_LE(state_->currentRowY + lines * state_->rowHeight, state_->viewHeight);
    Key(VK_END);
    EXPECT_EQ(LastRowBottom(), state_->viewHeight);
    // A row under a point is the one whose lines hold it.
    QueryWindowScope scope(state_);
    // The last row's top in the view. For three lines of 20 pixels in a view of 400 it is 340, so
    // 341 belongs to that row, though the next two lines do too, and 339 to the row above.
    const int top = RowOffset(state_->topRow, state_->currentRow) - state_->topRowOffset;
    EXPECT_EQ(RowAtY(top + 1), state_->currentRow);
    EXPECT_EQ(RowAtY(top - 1), state_->currentRow - 1);
}

} // namespace

namespace {

TEST_F(QueryWindowInput, ChoosingTheCountingLeafCountsTheRowsByIt)
{
    HWND window = Open(JoinLeaves({FragmentLeaf("NP\n N\n"), FragmentLeaf("VP\n V\n")}, true));
    state_ = State(window);
    ASSERT_NE(state_, nullptr);
    RunSearches();
    // One list for the joined pair, holding both leaves; each entry's data is the leaf itself, so
    // the flags can be read straight from it.
    ASSERT_EQ(state_->variableComboCount, 1);
    HWND combo = state_->variableCombos[0];
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    const auto* first = reinterpret_cast<CQUERY*>(SendMessage(combo, CB_GETITEMDATA, 0, 0));
    auto* second = reinterpret_cast<CQUERY*>(SendMessage(combo, CB_GETITEMDATA, 1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->counting);
    EXPECT_FALSE(second->counting);
    const std::uint32_t units = state_->unitCount;
    const std::uint32_t matches = state_->matchCount;
    // Setting the selection by message sends no notice to the parent, so the change notice is sent
    // by hand, as a user's choice would.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(FirstComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    headless().pump();
    EXPECT_TRUE(second->counting);
    // The same sentences, each counted by the other leaf's matches.
    EXPECT_EQ(state_->unitCount, units);
    // This works because the two fragments occur a different number of times in the shared
    // sentences; a pair with equal totals would not show the change.
    EXPECT_NE(state_->matchCount, matches);
}

} // namespace
