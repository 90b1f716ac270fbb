// The standard controls and what their parents hear: buttons of each kind,
// statics, edit fields (the limit, the selection, read-only multi-line text
// that grows at its end), list boxes (single, multiple and extended
// selection, sorting, item data, owner drawing, keys offered to the parent),
// combo boxes (a sorted owner-drawn drop-down list) and the colours each
// control asks of its parent.
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/screen_image.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;

namespace {
// Creates standard controls under a recorder parent, drives them with messages and simulated
// input, and checks both their state and what the parent heard. The parent's answer() is the hub:
// it logs notifications, drawing, measuring, key and colour requests in the fixture's vectors, and
// replies from fields that a test can change. Input is queued through headless() and takes effect
// when it is pumped, so tests pump before they check. Since the logs keep growing, tests clear
// them just before the step they want to judge.
struct Notice {
    int id;
    WORD code;
    bool operator==(const Notice&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so a click
// from control 2 prints as "2/0".
void PrintTo(const Notice& n, std::ostream* out) { *out << n.id << "/" << n.code; }

// A copy of the DRAWITEMSTRUCT fields, because the structure itself is good only while WM_DRAWITEM
// is being handled. The order of the members matters: answer() fills them by position.
struct Drawn {
    UINT type, id, item, action, state;
    ULONG_PTR data;
};

// The fixture for all control tests: the parent window, the logs of what it heard, and the replies
// it gives.
class ControlsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
        // Messages arrive while the window is still being created, before parent_ is assigned, so
        // answer() must not depend on parent_.
        parent_ = CreateRecorder("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, 0,
                                 [this](HWND, UINT m, WPARAM wp, LPARAM lp) { return answer(m, wp, lp); });
        headless().pump();
    }
    // Replies for the parent window. An empty result marks a message the parent has no answer of
    // its own for, which differs from answering 0.
    std::optional<LRESULT> answer(UINT m, WPARAM wp, LPARAM lp)
    {
        switch (m) {
            case WM_COMMAND:
                // The low word of wParam is the control's id and the high word the notification:
                // 0x03000014 is EN_CHANGE from control 20.
                notices_.push_back({LOWORD(static_cast<DWORD>(wp)), HIWORD(static_cast<DWORD>(wp))});
                return 0;
            case WM_DRAWITEM: {
                const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
                drawn_.push_back({d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState, d->itemData});
                return TRUE;
            }
            case WM_MEASUREITEM: {
                auto* m_item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                // The cast turns the unsigned item id of a combo box's field back into -1, the
                // value the tests compare with.
                measured_.push_back(static_cast<int>(m_item->itemID));
                // The field gets 15 and list items 14, so a test can tell which of the two answers
                // a control used.
                m_item->itemHeight = m_item->itemID == static_cast<UINT>(-1) ? 15 : 14;
                return TRUE;
            }
            case WM_COMPAREITEM: {
                const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
                compared_type_ = c->CtlType;
                // Compared instead of subtracted, since the data is unsigned and 10 - 30 would
                // wrap to a huge value. Here 10 against 30 gives -1.
                return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
            }
            case WM_VKEYTOITEM: vkeys_.push_back(wp); return vkey_answer_;
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
                colour_messages_.push_back(m);
                // Without a brush the result is empty, not 0, so the parent claims no colour of
                // its own.
                return colour_brush_ ? reinterpret_cast<LRESULT>(colour_brush_) : std::optional<LRESULT>{};
            default: return std::nullopt;
        }
    }
    // Makes a visible child of parent_. For a child window the menu argument carries the control
    // id, widened through INT_PTR before it becomes a handle. Painting waits for the next pump.
    HWND make(const char* cls, const char* text, DWORD style, int id, int x = 10, int y = 10, int w = 160,
              int h = 100)
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Texts longer than 255 characters would be cut to fit the buffer, so the tests keep theirs
    // shorter.
    std::string text_of(HWND control)
    {
        char text[256] = "";
        GetWindowText(control, text, sizeof text);
        return text;
    }
    // Filters by control and code because one action can raise several notifications, such as
    // EN_UPDATE and EN_CHANGE for a single typed character.
    std::vector<Notice> notices_of(int id, WORD code) const
    {
        std::vector<Notice> out;
        for (const Notice& n : notices_)
            if (n.id == id && n.code == code)
                out.push_back(n);
        return out;
    }
    // An item's centre in the list's client area.
    static POINT item_centre(HWND list, int index)
    {
        RECT r{};
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Clicks with a modifier key held, or plainly when modifier is 0. The click is pumped before
    // the key is released, so the control handles it while the key is still down.
    void click_with(HWND window, POINT at, int modifier)
    {
        if (modifier)
            headless().key(modifier, true);
        headless().click(window, at);
        headless().pump();
        if (modifier) {
            headless().key(modifier, false);
            headless().pump();
        }
    }

    HWND parent_ = nullptr;
    std::vector<Notice> notices_;
    std::vector<Drawn> drawn_;
    // Item ids in the order their heights were asked for, with -1 for a combo box's field.
    std::vector<int> measured_;
    std::vector<WPARAM> vkeys_;
    std::vector<UINT> colour_messages_;
    UINT compared_type_ = 0;
    // The reply to WM_VKEYTOITEM: -1 leaves the key to the list, -2 says the parent has dealt with
    // it.
    LRESULT vkey_answer_ = -1;
    // Owned by the test that sets it, which must put null back after deleting it.
    HBRUSH colour_brush_ = nullptr;
};

TEST_F(ControlsTest, ButtonsClickTheirWayAndNotifyTheParent)
{
    HWND push = make(WC_BUTTON, "Go", BS_PUSHBUTTON, 1, 10, 10, 60, 20);
    HWND check = make(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 2, 10, 40, 100, 16);
    HWND three = make(WC_BUTTON, "Three", BS_AUTO3STATE, 3, 10, 60, 100, 16);
    HWND radios[3];
    // Only the first radio button has WS_GROUP. The group runs from it up to the next control with
    // that style, which is "Other", so the ids 10 to 12 form one group.
    for (int i = 0; i < 3; ++i)
        radios[i] = make(WC_BUTTON, "R", BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 10 + i, 120,
                         10 + 20 * i, 60, 16);
    HWND after = make(WC_BUTTON, "Other", BS_AUTORADIOBUTTON | WS_GROUP, 20, 120, 80, 60, 16);
    // Gives the second group a check that the clicks in the first must leave alone. BM_SETCHECK
    // raises no BN_CLICKED, so id 20 is absent from the notices below.
    SendMessage(after, BM_SETCHECK, BST_CHECKED, 0);

    headless().click(push, {5, 5});
    headless().click(check, {5, 5});
    headless().click(three, {5, 5});
    // Each click moves the three-state box one step, from unchecked to checked to indeterminate,
    // so two clicks end at the third state.
    headless().click(three, {5, 5});
    headless().click(radios[1], {5, 5});
    headless().click(radios[2], {5, 5});
    headless().pump();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessage(radios[1], BM_GETCHECK, 0, 0), BST_UNCHECKED)
        << "the group's other buttons lose the check";
    EXPECT_EQ(SendMessage(radios[2], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(after, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its own";
    EXPECT_THAT(notices_, ElementsAre(Notice{1, BN_CLICKED}, Notice{2, BN_CLICKED}, Notice{3, BN_CLICKED},
                                      Notice{3, BN_CLICKED}, Notice{11, BN_CLICKED}, Notice{12, BN_CLICKED}));

    // A press released outside the button clicks nothing; space clicks.
    notices_.clear();
    headless().mouse_button(MouseButton::Left, true, headless().to_screen(push, {5, 5}));
    // The button is 60 wide, so x = 200 is well outside it. The button must still see the release
    // to drop its pushed look.
    headless().mouse_move(headless().to_screen(push, {200, 5}));
    headless().mouse_button(MouseButton::Left, false, headless().to_screen(push, {200, 5}));
    headless().pump();
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    SetFocus(check);
    headless().press_key(VK_SPACE);
    headless().pump();
    EXPECT_THAT(notices_, ElementsAre(Notice{2, BN_CLICKED}));
    // The earlier click had checked the box, so the space key takes the check away again.
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // The dialog codes the dialog keys go by.
    const struct {
        HWND control;
        LRESULT code;
    } codes[] = {
        {push, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {check, DLGC_BUTTON},
        {radios[0], DLGC_BUTTON | DLGC_RADIOBUTTON},
        {make(WC_BUTTON, "Def", BS_DEFPUSHBUTTON, 30), DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {make(WC_BUTTON, "Group", BS_GROUPBOX, 31), DLGC_STATIC},
    };
    for (const auto& c : codes)
        EXPECT_EQ(SendMessage(c.control, WM_GETDLGCODE, 0, 0), c.code);
}

TEST_F(ControlsTest, OwnerDrawnButtonIsDrawnByTheParentWithItsState)
{
    HWND tab = make(WC_BUTTON, "&Tab", BS_OWNERDRAW, 80, 10, 10, 60, 20);
    // Creating the button only marks it for painting; the parent is asked to draw it when the
    // queue is pumped.
    headless().pump();
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_.back().type, ODT_BUTTON);
    EXPECT_EQ(drawn_.back().id, 80u);
    EXPECT_EQ(drawn_.back().action, ODA_DRAWENTIRE);
    // Drops the drawing of the idle button, so the search below sees only what the press caused.
    drawn_.clear();
    headless().mouse_button(MouseButton::Left, true, headless().to_screen(tab, {5, 5}));
    headless().pump();
    // Pressing it: the focus, then the pushed state, each drawn by the parent.
    const bool pressed_drawn = std::any_of(drawn_.begin(), drawn_.end(), [](const Drawn& d) {
        // The action and both state bits must stand in the same record. A drawing caused by the
        // focus alone has another action and does not count.
        return d.action == ODA_SELECT && (d.state & ODS_SELECTED) && (d.state & ODS_FOCUS);
    });
    EXPECT_TRUE(pressed_drawn);
    headless().mouse_button(MouseButton::Left, false, headless().to_screen(tab, {5, 5}));
    headless().pump();
    EXPECT_THAT(notices_, ElementsAre(Notice{80, BN_CLICKED}));
    // The last drawing is the one that leaves the button looking released.
    EXPECT_FALSE(drawn_.back().state & ODS_SELECTED);
    EnableWindow(tab, FALSE);
    headless().pump();
    EXPECT_TRUE(drawn_.back().state & ODS_DISABLED);
}

TEST_F(ControlsTest, EditFieldRefusesTextPastItsLimitAndKeepsItsSelection)
{
    HWND edit = make(WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER, 20, 10, 10, 200, 20);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetFocus(edit);
    headless().type_text("abcdef");
    headless().pump();
    EXPECT_EQ(text_of(edit), "abcde") << "the sixth character of five is refused";
    // Six characters are typed against a limit of five: five are taken, each with one EN_UPDATE
    // and one EN_CHANGE, and the sixth raises EN_MAXTEXT instead.
    EXPECT_EQ(notices_of(20, EN_MAXTEXT).size(), 1u);
    EXPECT_EQ(notices_of(20, EN_CHANGE).size(), 5u);
    EXPECT_EQ(notices_of(20, EN_UPDATE).size(), 5u);

    // The selection: set, read, replaced by typing and by EM_REPLACESEL.
    SendMessage(edit, EM_SETSEL, 1, 3);
    DWORD from = 0, to = 0;
    // The end of a selection is exclusive: 1 to 3 in "abcde" covers "bc", so typing X over it
    // gives "aXde".
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    headless().type_text("X");
    headless().pump();
    EXPECT_EQ(text_of(edit), "aXde");
    // 0 to -1 selects everything, so the replacement has the whole limit to fill and is cut from
    // seven characters to five.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("1234567"));
    EXPECT_EQ(text_of(edit), "12345") << "the limit holds for EM_REPLACESEL too";
    // Shift with the arrows selects; Backspace removes the selection.
    headless().press_key(VK_END);
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_LEFT);
    headless().press_key(VK_LEFT);
    headless().key(VK_SHIFT, false);
    // From the end of "12345" two steps left select "45", and Backspace removes both at once.
    headless().press_key(VK_BACK);
    headless().pump();
    EXPECT_EQ(text_of(edit), "123");
    // WM_SETTEXT is not held to the limit, and a single line tells of it.
    notices_.clear();
    SetWindowText(edit, "longer than five");
    EXPECT_EQ(text_of(edit), "longer than five");
    EXPECT_EQ(notices_of(20, EN_CHANGE).size(), 1u);

    // Read-only and number-only fields refuse what they do not take.
    HWND number = make(WC_EDIT, "", ES_NUMBER | ES_AUTOHSCROLL, 21, 10, 40, 200, 20);
    SetFocus(number);
    headless().type_text("4a2");
    headless().pump();
    // The "a" between the digits is dropped without ending the input, so the "2" after it still
    // arrives.
    EXPECT_EQ(text_of(number), "42");
    SendMessage(number, EM_SETREADONLY, TRUE, 0);
    headless().type_text("7");
    headless().pump();
    EXPECT_EQ(text_of(number), "42");
    // Becoming read-only does not change the dialog code: the field still wants characters and
    // arrows, so the caret can be moved through its text.
    EXPECT_EQ(SendMessage(number, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(ControlsTest, ReadOnlyMultiLineFieldGrowsAtItsEndAndShowsTheLastLines)
{
    HWND log =
        make(WC_EDIT, "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 30, 10, 10, 200, 60);
    for (int i = 1; i <= 20; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        const int end = GetWindowTextLength(log);
        // An empty selection at the end turns the replacement into an append. EM_REPLACESEL works
        // on a read-only field, as only the user's typing is refused.
        SendMessage(log, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessage(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    }
    EXPECT_EQ(SendMessage(log, EM_GETLINECOUNT, 0, 0), 21) << "twenty lines and the empty one after them";
    EXPECT_EQ(SendMessage(log, EM_LINEINDEX, 1, 0), 8) << "\"line 1\\r\\n\" is eight bytes";
    EXPECT_EQ(SendMessage(log, EM_LINELENGTH, 8, 0), 6);
    EXPECT_GT(SendMessage(log, EM_GETFIRSTVISIBLELINE, 0, 0), 10) << "scrolled to the end";
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(log, SB_VERT, &info);
    // The bar's range counts lines from 0, so 21 lines give a maximum of 20.
    EXPECT_EQ(info.nMax, 20);
    EXPECT_EQ(info.nPos, SendMessage(log, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The user cannot type into it.
    SetFocus(log);
    headless().type_text("x");
    headless().pump();
    // 20 * 8 + 11 = 171 bytes. Had the typed "x" been taken, there would be 172.
    EXPECT_EQ(GetWindowTextLength(log), 20 * 8 + 11 * 1) << "lines 10 to 20 are a byte longer";
    // Wrapped at blanks where it would be too wide.
    HWND wrapped = make(WC_EDIT, "", ES_MULTILINE, 31, 10, 100, 60, 60);
    SetWindowText(wrapped, "one two three four five six");
    // Without ES_AUTOHSCROLL a multi-line field wraps its text, and 60 pixels are too few for
    // these six words.
    EXPECT_GT(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(ControlsTest, TheFormattingRectangleDecidesWhereLinesWrapAndStart)
{
    HWND edit = make(WC_EDIT, "", ES_MULTILINE, 32, 10, 100, 60, 60);
    SetWindowText(edit, "one two three four five six");
    RECT format{};
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_GT(format.right, format.left);
    EXPECT_LE(format.right, client.right) << "the default lies inside the client area";
    // The line count under the default rectangle, kept to show at the end that the default really
    // came back.
    const LRESULT narrow = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    ASSERT_GT(narrow, 1);
    // Wider than the control: the text no longer wraps, and the rectangle reads back.
    const RECT wide{4, 6, 4000, 60};
    SendMessage(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wide));
    // Setting the rectangle lays the lines out again at once: 4000 pixels hold the whole text,
    // even though the control is only 60 wide.
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
    RECT back{};
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(EqualRect(&back, &wide));
    // The text starts at the rectangle's top: a click there is on the first line.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
    // Starts at 99 so that the 0 checked below must come from the control. The click at (5, 7) is
    // one pixel in from the rectangle's corner at (4, 6), which puts the caret before the first
    // character.
    DWORD from = 99, to = 99;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    // None puts the default back.
    SendMessage(edit, EM_SETRECT, 0, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), narrow);
}

TEST_F(ControlsTest, ListSelectionsByMouseAndKeysNotifyTheParent)
{
    const struct {
        const char* name;
        DWORD style;
    } kinds[] = {{"single", 0}, {"multiple", LBS_MULTIPLESEL}, {"extended", LBS_EXTENDEDSEL}};
    // The same clicks run on a list of each kind, and only the expectations differ. The list is
    // destroyed at the end of each pass, so id 40 can be used again.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        HWND list = make(WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | kind.style, 40, 10, 10, 150, 200);
        for (const char* text : {"alpha", "beta", "gamma", "delta", "epsilon"})
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        notices_.clear();
        click_with(list, item_centre(list, 1), 0);
        click_with(list, item_centre(list, 4), VK_SHIFT);
        // Eight slots for five items leave room to spare, and the -1 shows which slots the list
        // did not fill.
        std::vector<int> selected(8, -1);
        const LRESULT count =
            SendMessage(list, LB_GETSELITEMS, selected.size(), reinterpret_cast<LPARAM>(selected.data()));
        if (kind.style == LBS_EXTENDEDSEL) {
            ASSERT_EQ(count, 4) << "Shift-click selects the range from the anchor";
            // The plain click on item 1 sets the anchor and the Shift-click on 4 extends to it.
            // Ctrl-click on 2 then leaves 1, 3 and 4.
            EXPECT_THAT(std::vector<int>(selected.begin(), selected.begin() + 4), ElementsAre(1, 2, 3, 4));
            click_with(list, item_centre(list, 2), VK_CONTROL);
            EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3) << "Ctrl-click takes one out";
            EXPECT_EQ(SendMessage(list, LB_GETSEL, 2, 0), 0);
        } else if (kind.style == LBS_MULTIPLESEL) {
            // Shift has no range effect in this kind, so only the two clicked items, 1 and 4, are
            // selected.
            EXPECT_EQ(count, 2) << "each click toggles its item";
        } else {
            EXPECT_EQ(count, LB_ERR) << "a single-selection list has no selection items";
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
            headless().press_key(VK_UP);
            headless().pump();
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
        }
        // At least two, one for each click above; the Ctrl-click or the arrow key in some passes
        // may add more.
        EXPECT_GE(notices_of(40, LBN_SELCHANGE).size(), 2u);
        notices_.clear();
        headless().double_click(list, item_centre(list, 0));
        headless().pump();
        EXPECT_EQ(notices_of(40, LBN_DBLCLK).size(), 1u);
        DestroyWindow(list);
    }
}

TEST_F(ControlsTest, ListSortsKeepsItemDataAndOffersKeysToItsParent)
{
    HWND list = make(WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, 41);
    for (const char* text : {"pear", "Apple", "fig", "banana"}) {
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The index has to be used at once, since a later insertion can move the item. "pear" goes
        // in at 0, and "Apple" then pushes it to 1. The data, here the text's length, must move
        // with its item.
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(std::strlen(text)));
    }
    const char* expected[] = {"Apple", "banana", "fig", "pear"};
    for (int i = 0; i < 4; ++i) {
        char text[16] = "";
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, expected[i]);
        EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0),
                  static_cast<LRESULT>(std::strlen(expected[i])));
    }
    // Starting from -1 searches from the first item. "FIG" finds "fig" at index 2 because the
    // search ignores case.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG")),
              2);
    // Deleting "banana" returns the number of items left, not the index.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 3);

    // Keys go to the parent first: the space key on the first entry is 32.
    SetFocus(list);
    vkey_answer_ = -2; // handled: nothing more happens
    headless().press_key(VK_SPACE);
    headless().press_key(VK_DOWN);
    headless().pump();
    // The low word is the key and the high word the caret's item. The item is still 0 for the
    // second key because the first was not acted on.
    EXPECT_THAT(vkeys_, ElementsAre(WPARAM{32}, MAKEWPARAM(VK_DOWN, 0)));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR) << "the parent kept the keys";
    vkey_answer_ = -1; // the list's own handling
    headless().press_key(VK_DOWN);
    headless().pump();
    // Nothing was selected, so the first Down that the list handles itself lands on item 0.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(ControlsTest, OwnerDrawnListIsMeasuredOnceAndDrawnItemByItem)
{
    HWND list =
        make(WC_LISTBOX, "", LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 42, 10, 10, 150, 100);
    // With a fixed item height the question comes once, during creation, before there are any
    // items; no pump is needed.
    EXPECT_THAT(measured_, ElementsAre(0));
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 14);
    // Without LBS_HASSTRINGS an item is its data.
    SendMessage(list, LB_ADDSTRING, 0, 0x1234);
    SendMessage(list, LB_ADDSTRING, 0, 0x5678);
    ULONG_PTR data = 0;
    // For such a list LB_GETTEXT writes the item's data instead of characters, so the buffer must
    // hold a ULONG_PTR.
    SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(data, 0x5678u);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    // Nothing is drawn until the pump, so the two records that follow are one full painting: item
    // 0 unselected, then item 1 selected.
    drawn_.clear();
    headless().pump();
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].type, ODT_LISTBOX);
    EXPECT_EQ(drawn_[0].data, 0x1234u);
    EXPECT_FALSE(drawn_[0].state & ODS_SELECTED);
    EXPECT_TRUE(drawn_[1].state & ODS_SELECTED);
}

TEST_F(ControlsTest, SortedOwnerDrawnComboInsertsInOrderAndAsksItsHeights)
{
    HWND combo =
        make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS | WS_VSCROLL,
             50, 10, 10, 150, 120);
    EXPECT_THAT(measured_, ElementsAre(-1, 0)) << "the field's height, then the items'";
    EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 15);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 14);
    RECT field{};
    GetWindowRect(combo, &field);
    // The 120 asked for at creation does not show in the window's own height, as it includes room
    // for the dropped list.
    EXPECT_LT(field.bottom - field.top, 40) << "the control is as high as its field";
    // Moved with a new height, it stays as high as its field and the height
    // beyond the field is the dropped list's.
    MoveWindow(combo, 10, 10, 150, 200, TRUE);
    RECT moved{};
    GetWindowRect(combo, &moved);
    EXPECT_EQ(moved.bottom - moved.top, field.bottom - field.top);
    RECT dropArea{};
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropArea));
    // This rectangle spans the field and the list together, so the full height given to MoveWindow
    // turns up here.
    EXPECT_EQ(dropArea.bottom - dropArea.top, 200);
    const struct {
        const char* text;
        int index;
    } inserts[] = {{"noun", 0}, {"adjective", 0}, {"verb", 2}, {"clause", 1}};
    // Each index follows from the order so far: "adjective" goes before "noun", "verb" after both
    // at 2, and "clause" between the first two at 1.
    for (const auto& i : inserts) {
        SCOPED_TRACE(i.text);
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(i.text));
        EXPECT_EQ(at, i.index);
        // The data is a pointer to a string literal, which lives as long as the program, so the
        // drawing check can read it later.
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(i.text));
    }
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
    char text[16] = "";
    SendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "verb");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);

    // The keys choose without dropping the list; the field is drawn by the parent.
    SetFocus(combo);
    notices_.clear();
    headless().press_key(VK_DOWN);
    headless().press_key(VK_DOWN);
    headless().pump();
    // From no selection the first Down chooses item 0 and the second item 1, which is "clause",
    // with one CBN_SELCHANGE for each.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notices_of(50, CBN_SELCHANGE).size(), 2u);
    ASSERT_FALSE(drawn_.empty());
    // The field is painted after the choice, so the newest record is the one showing it.
    // ODS_COMBOBOXEDIT tells the field from an item in the list.
    const Drawn& shown = drawn_.back();
    EXPECT_EQ(shown.type, ODT_COMBOBOX);
    EXPECT_TRUE(shown.state & ODS_COMBOBOXEDIT);
    EXPECT_EQ(shown.item, 1u);
    EXPECT_EQ(reinterpret_cast<const char*>(shown.data), std::string("clause"));

    // The mouse drops the list and a click in it chooses.
    notices_.clear();
    headless().click(combo, {5, 5});
    headless().pump();
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The dropped list is a top-level window of its own, not a child of the combo box, so it is
    // found by its class.
    HWND dropped = FindWindow(kComboListClass, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(IsWindowVisible(dropped));
    RECT item{};
    SendMessage(dropped, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    // The item's rectangle is in the list's client area, while the mouse calls take screen
    // positions.
    const POINT at = headless().to_screen(dropped, {item.left + 5, item.top + 5});
    headless().mouse_move(at);
    headless().mouse_button(MouseButton::Left, true, at);
    headless().mouse_button(MouseButton::Left, false, at);
    headless().pump();
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    // One opening and one choice by click give one each of these three, whatever number of
    // CBN_SELCHANGE came along the way.
    EXPECT_EQ(notices_of(50, CBN_DROPDOWN).size(), 1u);
    EXPECT_EQ(notices_of(50, CBN_SELENDOK).size(), 1u);
    EXPECT_EQ(notices_of(50, CBN_CLOSEUP).size(), 1u);
    EXPECT_FALSE(notices_of(50, CBN_SELCHANGE).empty());

    // Escape in a dropped list goes back to what was chosen before.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    headless().press_key(VK_UP);
    headless().press_key(VK_ESCAPE);
    headless().pump();
    // Up had moved the open list's selection away from "verb"; Escape drops that move and item 3
    // is current again.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);

    // Without texts the parent orders the items.
    HWND by_data =
        make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 51, 200, 10, 150, 120);
    // Without CBS_HASSTRINGS the value passed is the item's data, and its place comes from the
    // WM_COMPAREITEM replies: 30, 10, 20 end up as 10, 20, 30.
    for (LPARAM value : {30, 10, 20})
        SendMessage(by_data, CB_ADDSTRING, 0, value);
    EXPECT_EQ(compared_type_, ODT_COMBOBOX);
    EXPECT_EQ(SendMessage(by_data, CB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(by_data, CB_GETITEMDATA, 2, 0), 30);
}

TEST_F(ControlsTest, EachControlAsksItsParentForItsColours)
{
    const struct {
        const char* name;
        const char* cls;
        DWORD style;
        UINT message;
        bool fills; // push buttons keep their face, group boxes their inside
    } cases[] = {
        {"push button", WC_BUTTON, BS_PUSHBUTTON, WM_CTLCOLORBTN, false},
        {"check box", WC_BUTTON, BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC, true},
        {"group box", WC_BUTTON, BS_GROUPBOX, WM_CTLCOLORSTATIC, false},
        {"static text", WC_STATIC, SS_LEFT, WM_CTLCOLORSTATIC, true},
        {"edit field", WC_EDIT, 0, WM_CTLCOLOREDIT, true},
        {"read-only edit field", WC_EDIT, ES_READONLY, WM_CTLCOLORSTATIC, true},
        {"list box", WC_LISTBOX, 0, WM_CTLCOLORLISTBOX, true},
    };
    colour_brush_ = CreateSolidBrush(RGB(200, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = make(c.cls, "", c.style, 60, 10, 10, 100, 40);
        // Forgets questions asked before this painting, including those of the previous case, so a
        // match must come from this control.
        colour_messages_.clear();
        headless().pump();
        // Contains, not an exact list, so a control may ask more than once while painting.
        EXPECT_THAT(colour_messages_, ::testing::Contains(c.message));
        // The parent's brush fills the control's background.
        const PixelBuffer picture = ComposeScreenImage(parent_);
        // Near the right edge of the 100 by 40 control, clear of a check box's mark on the left.
        // It is mapped to the screen and then taken relative to the parent's outer corner, where
        // the picture begins.
        POINT corner{95, 30};
        MapWindowPoints(control, nullptr, &corner, 1);
        RECT outer{};
        GetWindowRect(parent_, &outer);
        if (c.fills) {
            EXPECT_EQ(picture.at(corner.x - outer.left, corner.y - outer.top), pixel_of(RGB(200, 0, 0)));
        }
        // The next case puts its control in the same place, so this one has to go first.
        DestroyWindow(control);
    }
    DeleteObject(colour_brush_);
    // The parent window is still there, and answer() would hand out the deleted brush if it were
    // asked again.
    colour_brush_ = nullptr;
}

} // namespace
