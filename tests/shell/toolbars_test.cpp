// The frame's bars on the sample corpus, started headless as the program
// starts them: the main command bar and the toolbar window with their sets,
// the buttons that follow the menu, tips after the pointer rests, the
// sliding drop-down, the toolbar's controls by mode, the find fields' keys,
// the search shown on the main command bar, and the bars going without a
// trace. Each state a person should see is saved as a picture ("bars-...").
#include "shell_program.h"

#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/desktop_open.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/input.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_image.h"
#include "query/search_job.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/frame_window.h"
#include "shell/search_bar_view.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture of the frame with the popups that float over it.
platform::PixelBuffer frame_with_popups()
{
    return ComposeWithPopups(::FrameWindow, {DropDownWindow, TooltipWindow});
}

std::string window_text(HWND window)
{
    char text[256] = {};
    if (window)
        GetWindowText(window, text, sizeof text);
    return text;
}

// A logic panel's bar stand-in: a strip in a document, drawing with the
// small shared bar's bitmaps, the logic panels' set on it.
ButtonBar g_logic;
std::optional<LRESULT> logic_strip(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client{};
            GetClientRect(window, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
            ButtonBar::Paint(&g_logic, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: return ButtonBar::OnMessage(&g_logic, message, wparam, lparam);
        default: return std::nullopt;
    }
}

class Toolbars : public ShellProgram {
protected:
    void SetUp() override
    {
        ShellProgram::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        GTEST_SKIP() << "the sample corpus is not built";
#endif
        RegisterRecorderClasses();
    }
    void TearDown() override
    {
        if (g_logic.owner)
            ButtonBar::Destroy(&g_logic);
        ShellProgram::TearDown();
    }
    bool StartFrame()
    {
        if (!Start())
            return false;
        MoveWindow(::FrameWindow, 0, 0, 900, 520, TRUE);
        Pump();
        return MainCommandButtonBar && ToolbarButtonBar;
    }
    // A document that stands for a query window: active, its set on the toolbar.
    HWND QueryDocument()
    {
        HWND document = CreateTestDocument(MdiClientWindow, QueryWindowKind, "Query");
        ButtonBar* bar = ToolbarButtonBar;
        ButtonBar::SetButtons(bar, ButtonSets[QueryButtonSet].records, ButtonSets[QueryButtonSet].count);
        LayoutToolbarByMode(4);
        // What a query window shows on activation: its values, its modes, its toggles.
        const struct {
            int key, maximum, value;
        } spins[] = {{30, 7, 2}, {54, 2, 0}, {58, 14, 3}, {118, 9, 1}, {119, 9, 1}};
        for (const auto& spin : spins)
            if (ButtonRecord* r = ButtonBar::FindButton(bar, spin.key)) {
                r->maximum = spin.maximum;
                ButtonBar::SetSpinValue(bar, r, spin.value);
            }
        ButtonBar::SelectSubItem(bar, ButtonBar::FindOwnerOfSubItem(bar, 85), 0, true);
        ButtonBar::SelectSubItem(bar, ButtonBar::FindOwnerOfSubItem(bar, 91), 1, true);
        for (int key : {43, 44, 50, 51})
            ButtonBar::SetButtonPressed(bar, key, true, false);
        ButtonBar::SetButtonPressed(bar, 32, false, true);
        Pump();
        return document;
    }
    // The centre of a button of a bar, on the screen.
    static POINT Centre(ButtonBar* bar, int key)
    {
        ButtonRecord* r = ButtonBar::FindButton(bar, key);
        EXPECT_NE(r, nullptr) << "key " << key;
        if (!r)
            return POINT{};
        const RECT rect = ButtonBar::ButtonRect(bar, r);
        return platform::HeadlessBackend::to_screen(
            bar->owner, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }
    void MoveTo(POINT screen)
    {
        headless().mouse_move(screen);
        Pump();
    }
    static bool TipShows() { return TooltipWindow && IsWindowVisible(TooltipWindow); }
    // A click at a point of the screen, given to the window there.
    void ClickAt(HWND window, POINT screen)
    {
        ScreenToClient(window, &screen);
        headless().click(window, screen);
        Pump();
    }
    // The frame's commands, as its bars post them.
    std::vector<int> FrameCommands()
    {
        Pump();
        std::vector<int> out;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.message == WM_COMMAND)
                out.push_back(LOWORD(m.wparam));
        return out;
    }
};

TEST_F(Toolbars, TheFrameShowsBothBarsWithTheirSetsAndTheMenuDecidesWhatIsEnabled)
{
    ASSERT_TRUE(StartFrame());
    ASSERT_NE(MainCommandBar, nullptr);
    ASSERT_NE(ToolbarWindow, nullptr);
    EXPECT_EQ(GetDlgCtrlID(MainCommandBar), BarChildId);
    EXPECT_EQ(MainCommandButtonBar->count, ButtonSets[MainButtonSet].count);
    EXPECT_EQ(MainCommandButtonBar->status, ButtonBar::FindButton(MainCommandButtonBar, SearchButtonKey));
    // The empty frame's menu has the queries and the maps but neither Save nor the search.
    auto enabled = [](int key) {
        return !(
            ButtonBar::ItemStateWord(MainCommandButtonBar, ButtonBar::FindButton(MainCommandButtonBar, key)) &
            ButtonDisabled);
    };
    for (int key : {0, 1, 2, 3, 4, 5, 7, 10, 11})
        EXPECT_TRUE(enabled(key)) << "key " << key;
    EXPECT_FALSE(enabled(8));
    EXPECT_FALSE(enabled(SearchButtonKey));
    // The map and variable commands follow the corpus (the sample has variables).
    EXPECT_TRUE(enabled(9));
    // The toolbar shows the program's title and the corpus's name.
    EXPECT_STREQ(ToolbarButtonBar->title, "VORLAN 3.1");
    EXPECT_STRNE(ToolbarButtonBar->corpusName, "");
    EXPECT_EQ(ToolbarWindowHeight(ToolbarWindow), ToolbarButtonBar->buttonHeight + 1);
    // With no document the toolbar is bare: the title and the corpus name
    // stand embossed at its right end.
    SaveScreenshot(::FrameWindow, "bars-frame");
    QueryDocument();
    // The status button's caption and face are the start's, greyed.
    EXPECT_STREQ(MainCommandButtonBar->status->tooltip, "Start QTF Search");
    EXPECT_STREQ(MainCommandButtonBar->status->label, "Start!");
    SaveScreenshot(::FrameWindow, "bars-disabled");
}

TEST_F(Toolbars, AClickOnTheMainBarPostsItsCommandToTheFrame)
{
    ASSERT_TRUE(StartFrame());
    // Record what reaches the frame.
    static WNDPROC frame_proc = nullptr;
    frame_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        ::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_COMMAND)
                MessageLog::instance().add({w, m, wp, lp, "frame"});
            return CallWindowProc(frame_proc, w, m, wp, lp);
        })));
    MessageLog::instance().clear();
    ClickAt(MainCommandBar, Centre(MainCommandButtonBar, 1));
    EXPECT_EQ(FrameCommands(), std::vector<int>({553}));
    // A disabled button and the room between the buttons post nothing.
    MessageLog::instance().clear();
    ClickAt(MainCommandBar, Centre(MainCommandButtonBar, 8));
    headless().click(MainCommandBar, POINT{154, 30});
    EXPECT_TRUE(FrameCommands().empty());
    SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame_proc));
}

TEST_F(Toolbars, ATipShowsAfterASecondOfRestOnlyWithTheButtonsOption)
{
    ASSERT_TRUE(StartFrame());
    DisplayOptions |= ButtonTipsOption;
    MoveTo(Centre(MainCommandButtonBar, 1));
    headless().advance(999);
    EXPECT_FALSE(TipShows());
    headless().advance(1);
    ASSERT_TRUE(TipShows());
    EXPECT_EQ(window_text(TooltipWindow), "Open a query file");
    EXPECT_EQ(SendMessage(TooltipWindow, TipHelpLinkMessage, 0, 0), 0);
    // It stands 13 pixels below the pointer.
    RECT tip{};
    GetWindowRect(TooltipWindow, &tip);
    const POINT at = Centre(MainCommandButtonBar, 1);
    EXPECT_EQ(tip.top, at.y + TipBelowPoint);
    EXPECT_EQ(tip.left, at.x);
    SaveScreenshotPixels(frame_with_popups(), "bars-tip");
    // A disabled button's tip is greyed; moving off the bar takes the tip away.
    MoveTo(Centre(MainCommandButtonBar, 8));
    headless().advance(1000);
    ASSERT_TRUE(TipShows());
    EXPECT_EQ(window_text(TooltipWindow), "Save the results");
    RECT client{};
    GetClientRect(MdiClientWindow, &client);
    MoveTo(platform::HeadlessBackend::to_screen(MdiClientWindow, POINT{200, 200}));
    headless().advance(1000);
    EXPECT_FALSE(TipShows());
    // Without the option no tip comes at all.
    DisplayOptions &= ~ButtonTipsOption;
    MoveTo(Centre(MainCommandButtonBar, 2));
    headless().advance(3000);
    EXPECT_FALSE(TipShows());
}

TEST_F(Toolbars, ATipNearTheScreensEdgeStaysOnTheScreen)
{
    ASSERT_TRUE(StartFrame());
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    ShowTipWindow(nullptr, "A rather long tip near the corner", true, false, desktop.right - 5,
                  desktop.bottom - 5);
    ASSERT_NE(TooltipWindow, nullptr);
    RECT tip{};
    GetWindowRect(TooltipWindow, &tip);
    EXPECT_LE(tip.right, desktop.right);
    EXPECT_LE(tip.bottom, desktop.bottom);
    EXPECT_GT(tip.right - tip.left, 50);
    EXPECT_EQ(tip.right, desktop.right);
    EXPECT_EQ(tip.bottom, desktop.bottom);
}

TEST_F(Toolbars, ATipKeepsEightLinesTheEighthEndingInDotsAndNeverBreaksALineWithoutTabs)
{
    ASSERT_TRUE(StartFrame());
    std::string nine;
    for (int i = 1; i <= 9; ++i)
        nine += "line " + std::to_string(i) + (i < 9 ? "\n" : "");
    ShowTipWindow(nullptr, nine.c_str(), true, false, 10, 10);
    const std::string shown = window_text(TooltipWindow);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 7);
    EXPECT_NE(shown.find("line 8..."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("line 9"), std::string::npos);
    // A long line without tabs stays one line, the window as wide as it.
    const std::string wide(60, 'w');
    UpdateTipText(wide.c_str());
    EXPECT_EQ(window_text(TooltipWindow), wide);
    RECT tip{};
    GetWindowRect(TooltipWindow, &tip);
    EXPECT_GT(tip.right - tip.left, TipLineWidth);
    // Pieces between tabs wrap at 200 pixels.
    UpdateTipText("first piece of text\tsecond piece of text\tthird piece of text\tfourth piece");
    const std::string wrapped = window_text(TooltipWindow);
    EXPECT_GE(std::count(wrapped.begin(), wrapped.end(), '\n'), 1);
    GetWindowRect(TooltipWindow, &tip);
    EXPECT_LE(tip.right - tip.left, TipLineWidth + 9);
    // The tip keeps its own copy of the text it was given.
    char given[32] = "copied text";
    UpdateTipText(given);
    std::strcpy(given, "changed");
    InvalidateRect(TooltipWindow, nullptr, TRUE);
    Pump();
    EXPECT_EQ(window_text(TooltipWindow), "copied text");
}

TEST_F(Toolbars, TheColourDropDownSlidesOpenEightPixelsATickAndPicksRowTimesColumnsPlusColumn)
{
    ASSERT_TRUE(StartFrame());
    DisplayOptions &= ~ButtonTipsOption; // drop-downs open all the same
    HWND document = QueryDocument();
    ASSERT_NE(SmallSharedBar, nullptr);
    HWND strip = CreateRecorder("logic", WS_CHILD | WS_VISIBLE, 0, 0, 330, 19, document, 80, logic_strip);
    ASSERT_TRUE(ButtonBar::CreateSharingBitmaps(&g_logic, strip, document));
    ButtonBar::SetButtons(&g_logic, ButtonSets[LogicButtonSet].records, ButtonSets[LogicButtonSet].count);
    ButtonBar::SetPosition(&g_logic, 4, 1, 0);
    ButtonBar::SelectColourItem(&g_logic, 3, true);
    Pump();
    MessageLog::instance().clear();
    MoveTo(Centre(&g_logic, ColourButtonKey));
    ASSERT_NE(DropDownWindow, nullptr);
    EXPECT_EQ(g_logic.held, ButtonBar::IndexOf(&g_logic, ButtonBar::FindButton(&g_logic, ColourButtonKey)));
    RECT client{};
    GetClientRect(DropDownWindow, &client);
    EXPECT_EQ(client.bottom, 0); // it starts hidden
    const SIZE item = ButtonBar::DropDownItemSize(&g_logic);
    EXPECT_EQ(client.right, 3 * item.cx);
    const int grid = 4 * item.cy;
    headless().advance(SlidePeriod);
    GetClientRect(DropDownWindow, &client);
    EXPECT_EQ(client.bottom, 8);
    headless().advance(20);
    GetClientRect(DropDownWindow, &client);
    EXPECT_EQ(client.bottom, 24);
    SaveScreenshotPixels(frame_with_popups(), "bars-colour-dropdown-half");
    headless().advance(100);
    GetClientRect(DropDownWindow, &client);
    EXPECT_EQ(client.bottom, grid);
    SaveScreenshotPixels(frame_with_popups(), "bars-colour-dropdown-open");
    // Row 1, column 2 is colour 1 x 3 + 2 = 5.
    headless().click(DropDownWindow, POINT{2 * item.cx + 2, item.cy + 2});
    Pump();
    bool sent = false;
    for (const DocumentMessage& m : DocumentMessages())
        sent |= m.window == document && m.message == WM_COMMAND && LOWORD(m.wparam) == 455;
    EXPECT_TRUE(sent);
    EXPECT_EQ(ButtonBar::FindButton(&g_logic, ColourButtonKey)->colour, 5);
    // The pointer leaves: the drop-down closes at the next tick.
    MoveTo(platform::HeadlessBackend::to_screen(MdiClientWindow, POINT{400, 300}));
    headless().advance(10);
    EXPECT_EQ(DropDownWindow, nullptr);
    EXPECT_EQ(g_logic.held, -1);
}

TEST_F(Toolbars, EachModeShowsExactlyItsControls)
{
    ASSERT_TRUE(StartFrame());
    struct Case {
        int mode;
        std::vector<int> shown; // indexes of ToolbarControls
    };
    const Case cases[] = {
        {ToolbarModeNone, {}},
        {1, {NodeComboControl}},
        {4, {}},
        {5, {VariableComboControl, FindElementControl}},
        {6, {VariableComboControl, FindElementControl}},
        {7, {FindElementControl, FindNodeControl, FindPrefixControl, FindSuffixControl}},
        {8, {FindElementControl}},
    };
    const double scale = ToolbarButtonScale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LayoutToolbarByMode(c.mode);
        for (int i = 0; i < ToolbarControlCount; ++i) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
            EXPECT_EQ(IsWindowVisible(ToolbarControls[i]) != FALSE, expected) << "control " << i;
        }
        if (c.mode >= 5) {
            RECT r{};
            GetWindowRect(ToolbarControls[FindElementControl], &r);
            POINT p{r.left, r.top};
            ScreenToClient(ToolbarWindow, &p);
            const int xs[4] = {260, 433, 131, scale > 1.0 ? 110 : 111};
            EXPECT_EQ(p.x, static_cast<int>(xs[c.mode - 5] * scale));
            EXPECT_EQ(r.right - r.left, static_cast<int>((c.mode == 7 ? 39 : 76) * scale));
        }
    }
}

TEST_F(Toolbars, TheToolbarInModesOneFiveAndSeven)
{
    ASSERT_TRUE(StartFrame());
    struct Case {
        int mode;
        int set;
        const char* state;
    };
    const Case cases[] = {
        {1, TreeButtonSet, "bars-toolbar-mode-1"},
        {5, MapButtonSetFirst, "bars-toolbar-mode-5"},
        {7, MapButtonSetFirst + 2, "bars-toolbar-mode-7"},
    };
    for (const Case& c : cases) {
        ButtonBar::SetButtons(ToolbarButtonBar, ButtonSets[c.set].records, ButtonSets[c.set].count);
        LayoutToolbarByMode(c.mode);
        if (c.mode == 1) {
            for (const char* node : {"CL main", "NP subject", "VP"})
                SendMessage(ToolbarControls[NodeComboControl], CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(node));
            SendMessage(ToolbarControls[NodeComboControl], CB_SETCURSEL, 0, 0);
        }
        if (c.mode == 7) {
            SetWindowText(ToolbarControls[FindElementControl], "wa*");
            SetWindowText(ToolbarControls[FindNodeControl], "V");
        }
        Pump();
        UpdateWindow(ToolbarWindow);
        SaveScreenshot(::FrameWindow, c.state);
        // The buttons leave the shown controls their room.
        for (int i = 0; i < ToolbarControlCount; ++i) {
            if (!IsWindowVisible(ToolbarControls[i]))
                continue;
            RECT r{};
            GetWindowRect(ToolbarControls[i], &r);
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ScreenToClient(ToolbarWindow, &a);
            ScreenToClient(ToolbarWindow, &b);
            for (int k = 0; k < ToolbarButtonBar->count; ++k) {
                const RECT button = ButtonBar::ButtonRect(ToolbarButtonBar, &ToolbarButtonBar->buttons[k]);
                EXPECT_TRUE(button.right <= a.x - 2 || button.left >= b.x + 2)
                    << c.state << ": key " << ToolbarButtonBar->buttons[k].face << " under control " << i;
            }
        }
    }
}

TEST_F(Toolbars, EnterInAFindFieldSendsItsIdAnd1025ToTheActiveDocument)
{
    ASSERT_TRUE(StartFrame());
    HWND document = CreateTestDocument(MdiClientWindow, CorpusMapKind, "Map");
    Pump();
    LayoutToolbarByMode(5);
    HWND field = ToolbarControls[FindElementControl];
    ASSERT_TRUE(IsWindowVisible(field));
    SetFocus(field);
    DocumentMessages().clear();
    headless().press_key('W');
    headless().press_key(VK_RETURN);
    headless().press_key(VK_DOWN);
    Pump();
    bool enter = false, down = false;
    for (const DocumentMessage& m : DocumentMessages()) {
        enter |=
            m.window == document && m.message == WM_COMMAND && m.wparam == MAKEWPARAM(FindElementId, 1025);
        down |= m.window == document && m.message == WM_KEYDOWN && m.wparam == VK_DOWN;
    }
    EXPECT_TRUE(enter);
    EXPECT_TRUE(down);
    EXPECT_EQ(window_text(field), "w"); // typed, without the Enter
}

TEST_F(Toolbars, TheMainCommandBarComesAndGoesWithoutRestartingAndLeavesNothingBehind)
{
    ASSERT_TRUE(StartFrame());
    DisplayOptions |= ButtonTipsOption;
    const int objects = GdiLiveObjectCount();
    const int dcs = GdiLiveDcCount();
    const std::size_t timers = platform::HeadlessBackend::timer_count();
    RECT client{};
    GetWindowRect(MdiClientWindow, &client);
    const int top = client.top;
    // A button held and a tip pending: two timers run on the bar.
    const POINT open = Centre(MainCommandButtonBar, 1);
    MoveTo(open);
    headless().mouse_button(platform::MouseButton::Left, true, open);
    Pump();
    MoveTo(POINT{open.x + 1, open.y}); // the click hid the tip: it is asked for again
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), timers + 2);
    ToggleQueryToolbar(false);
    Pump();
    EXPECT_EQ(MainCommandBar, nullptr);
    EXPECT_EQ(MainCommandButtonBar, nullptr);
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), timers);
    headless().mouse_button(platform::MouseButton::Left, false, open);
    Pump();
    GetWindowRect(MdiClientWindow, &client);
    EXPECT_EQ(client.top, top - MainCommandBarHeight);
    ToggleQueryToolbar(true);
    Pump();
    ASSERT_NE(MainCommandButtonBar, nullptr);
    GetWindowRect(MdiClientWindow, &client);
    EXPECT_EQ(client.top, top);
    // The bar's pictures, contexts, font and figure come and go with it.
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDcCount(), dcs);
    ToggleQueryToolbar(false);
    Pump();
    EXPECT_LT(GdiLiveObjectCount(), objects);
    EXPECT_LT(GdiLiveDcCount(), dcs);
}

TEST_F(Toolbars, TheSearchShowsOnTheMainBarWithItsFigureAndSlots)
{
    ASSERT_TRUE(StartFrame());
    QueryDocument();
    ASSERT_TRUE(SearchShownInCommandBar());
    SearchJob job{};
    job.estimate = 754;
    job.candidateTotal = 4000;
    job.unitsDone = 1500;
    CommandBarSearchOpened(&job);
    ButtonRecord* button = MainCommandButtonBar->status;
    EXPECT_TRUE(ButtonBar::ItemStateWord(MainCommandButtonBar, button) & ButtonDown);
    EXPECT_FALSE(ButtonBar::ItemStateWord(MainCommandButtonBar, button) & ButtonAuto);
    EXPECT_STREQ(button->tooltip, "Stop QTF Search");
    EXPECT_STREQ(button->label, "Stop!");
    // The figure turns a frame on the first step (the active window
    // searches), later ones no faster than its frame time.
    SearchJob* previous = SearchJobPointer;
    SearchJobPointer = &job;
    HDC face = MainCommandButtonBar->statusDc;
    std::vector<COLORREF> before;
    for (int i = 0; i < 32; ++i)
        before.push_back(GetPixel(face, i, 3));
    for (int i = 0; i < 12; ++i)
        CommandBarSearchStepped(&job);
    std::vector<COLORREF> after;
    for (int i = 0; i < 32; ++i)
        after.push_back(GetPixel(face, i, 3));
    EXPECT_NE(before, after);
    SearchFigures figures{};
    figures.elapsed = 283;
    CommandBarSearchRefreshed(&job, figures);
    ASSERT_NE(MainCommandButtonBar->slots[0], nullptr);
    ASSERT_NE(MainCommandButtonBar->slots[1], nullptr);
    const RECT slot = ButtonBar::SlotRect(MainCommandButtonBar, 0);
    const int width = slot.right - slot.left;
    EXPECT_STREQ(MainCommandButtonBar->slots[0], FormatToolbarTime(754, width, " total"));
    EXPECT_STREQ(MainCommandButtonBar->slots[1], FormatToolbarTime(754 - 283, width, " left"));
    Pump();
    SaveScreenshot(::FrameWindow, "bars-status-mid-search");
    SearchJobPointer = previous;
    CommandBarSearchClosed(&job);
    EXPECT_FALSE(ButtonBar::ItemStateWord(MainCommandButtonBar, button) & ButtonDown);
    EXPECT_TRUE(ButtonBar::ItemStateWord(MainCommandButtonBar, button) & ButtonAuto);
    EXPECT_EQ(MainCommandButtonBar->slots[0], nullptr);
    EXPECT_EQ(MainCommandButtonBar->slots[1], nullptr);
    EXPECT_STREQ(button->label, "Start!");
}

TEST(ToolbarTimes, TheFormFollowsTheSlotsWidth)
{
    struct Case {
        int seconds, width;
        const char* suffix;
        std::string text;
    };
    const Case cases[] = {
        {125, 99, " left", "2:05"},
        {125, 100, " left", "2 mins, 5 secs"},
        {125, 179, " total", "2 mins, 5 secs"},
        {125, 180, " total", "2 minutes and 5 seconds total"},
        {0, 50, " left", "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatToolbarTime(c.seconds, c.width, c.suffix)), c.text) << c.width;
}

TEST_F(Toolbars, F1OverATipWithAHelpLinkOpensItsTopic)
{
    ASSERT_TRUE(StartFrame());
    ShellServices services;
    services.nextHighlightedItem = [] { return 907; };
    SetShellServices(services);
    platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
    ShowTipWindow(::FrameWindow, "Quiddle tree fragments", true, true, 40, 40);
    SendMessage(::FrameWindow, WM_COMMAND, 900, 0);
    const auto& log = platform::DesktopOpenLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("ctx907.html"), std::string::npos) << log[0];
    // Without the link F1 asks the active window as before.
    ShowTipWindow(::FrameWindow, "Plain", true, false, 40, 40);
    EXPECT_EQ(OpenTipHelpTopic(), 0);
}

} // namespace
