// The routines every window procedure shares: state handles, scroll codes,
// wheels, modifier keys (also the store's Shift-key service), timers and
// the one drag.
#include "corpus/services.h"
#include "platform/cursors.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WindowRoutines = HeadlessTest;

// The handle starts as a non-null value so that the test can tell whether a failed lookup really
// clears it. The object is a local variable: the routines only hold its address, and its storage
// stays with the caller.
TEST_F(WindowRoutines, StateHandlesGiveTheObjectAndNoneForWordZero)
{
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED, 0, 0, 10, 10);
    HLOCAL handle = reinterpret_cast<HLOCAL>(1);
    EXPECT_EQ(GetWindowObject(window, &handle), nullptr) << "word 0: no state yet";
    EXPECT_EQ(handle, nullptr);
    int state = 42;
    ASSERT_TRUE(SetWindowObject(window, &state));
    EXPECT_EQ(GetWindowObject(window, &handle), &state);
    EXPECT_NE(handle, nullptr);
    // A successful GetWindowObject leaves the handle locked, and the caller has to unlock it. This
    // is done before the state is released.
    LocalUnlock(handle);
    ReleaseWindowObject(window);
    EXPECT_EQ(GetWindowObject(window, &handle), nullptr);
    EXPECT_EQ(handle, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(GetWindowObject(window, &handle), nullptr) << "a destroyed window";
    EXPECT_EQ(GetWindowObject(nullptr, &handle), nullptr);
}

// An expected value of -1 means that the code asks for no scrolling. A position is clamped to the
// range from 0 to the maximum: page up from 3 by 5 gives 0, and line down from 20 by 3 stays at
// 20. That last case still returns a position, whereas a thumb dropped at the current place
// returns -1. The shift scales the thumb only: 3 shifted left by 2 is 12.
TEST(ScrollPositions, EachCodeGivesItsPlaceClampedOrNothing)
{
    struct Case {
        const char* name;
        int code, thumb, current, page, line, maximum, shift;
        bool track;
        int expected;
        bool forward;
    };
    const Case cases[] = {
        {"line down", SB_LINEDOWN, 0, 10, 5, 1, 20, 0, false, 11, true},
        {"line up", SB_LINEUP, 0, 10, 5, 2, 20, 0, false, 8, false},
        {"line down past the maximum", SB_LINEDOWN, 0, 20, 5, 3, 20, 0, false, 20, false},
        {"page up past the top", SB_PAGEUP, 0, 3, 5, 1, 20, 0, false, 0, false},
        {"page down", SB_PAGEDOWN, 0, 3, 5, 1, 20, 0, false, 8, true},
        {"thumb, shifted", SB_THUMBPOSITION, 3, 0, 5, 1, 100, 2, false, 12, true},
        {"thumb at the current place", SB_THUMBPOSITION, 6, 6, 5, 1, 20, 0, false, -1, false},
        {"tracking without the flag", SB_THUMBTRACK, 4, 0, 5, 1, 20, 0, false, -1, false},
        {"tracking with the flag", SB_THUMBTRACK, 4, 0, 5, 1, 20, 0, true, 4, true},
        {"top", SB_TOP, 0, 9, 5, 1, 20, 0, false, 0, false},
        {"bottom", SB_BOTTOM, 0, 9, 5, 1, 20, 0, false, 20, true},
        {"end of scroll", SB_ENDSCROLL, 0, 9, 5, 1, 20, 0, false, -1, false},
        {"thumb past the maximum", SB_THUMBPOSITION, 50, 0, 5, 1, 20, 0, false, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is a global that keeps its last value, so it is set to the wrong answer first.
        // A routine that forgot to write it would then fail the check below.
        ScrollMovedForward = !c.forward;
        EXPECT_EQ(
            ComputeScrollPosition(c.code, c.thumb, c.current, c.page, c.line, c.maximum, c.shift, c.track),
            c.expected);
        // The direction means something only when there is a new position, so it is not checked
        // for -1.
        if (c.expected >= 0) {
            EXPECT_EQ(ScrollMovedForward, c.forward);
        }
    }
}

// The sign of the delta chooses the direction and its size does not matter: -480, four notches,
// still gives one line. Shift exchanges the vertical and horizontal messages for both kinds of
// wheel, and a held middle button turns lines into pages.
TEST_F(WindowRoutines, WheelsPostOneScrollAndShiftSwapsTheAxis)
{
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED, 0, 0, 10, 10);
    struct Case {
        const char* name;
        UINT message;
        int delta;
        WPARAM keys;
        UINT expected; // 0: nothing posted
        WORD code;
    };
    const Case cases[] = {
        {"wheel up", WM_MOUSEWHEEL, 120, 0, WM_VSCROLL, SB_LINEUP},
        {"wheel down, a big turn", WM_MOUSEWHEEL, -480, 0, WM_VSCROLL, SB_LINEDOWN},
        {"wheel with Shift", WM_MOUSEWHEEL, 120, MK_SHIFT, WM_HSCROLL, SB_LINEUP},
        {"middle button pages", WM_MOUSEWHEEL, -120, MK_MBUTTON, WM_VSCROLL, SB_PAGEDOWN},
        {"horizontal wheel", WM_MOUSEHWHEEL, -120, 0, WM_HSCROLL, SB_LINEDOWN},
        {"horizontal wheel with Shift", WM_MOUSEHWHEEL, 120, MK_SHIFT, WM_VSCROLL, SB_LINEUP},
        {"no delta", WM_MOUSEWHEEL, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::instance().clear();
        // The wheel message carries the keys in the low word and the signed delta in the high
        // word. Narrowing through SHORT keeps the sign bits, so -120 is stored as 0xFF88.
        const WPARAM wheel =
            MAKEWPARAM(static_cast<WORD>(c.keys), static_cast<WORD>(static_cast<SHORT>(c.delta)));
        EXPECT_EQ(WheelToScroll(window, c.message, wheel), 0);
        // The scroll is posted and not sent, so it reaches the recorder only once the queue is
        // pumped.
        headless().pump();
        std::vector<LoggedMessage> scrolls;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.message == WM_VSCROLL || m.message == WM_HSCROLL)
                scrolls.push_back(m);
        if (c.expected == 0) {
            EXPECT_TRUE(scrolls.empty());
            continue;
        }
        ASSERT_EQ(scrolls.size(), 1u);
        EXPECT_EQ(scrolls[0].message, c.expected);
        EXPECT_EQ(LOWORD(scrolls[0].wparam), c.code);
    }
}

// ShiftKeyDown asks through the installed service, while ReadShiftCtrlState takes a snapshot into
// two globals. The globals do not follow the keyboard by themselves, so the snapshot is taken
// again after the keys change. The value 0x8000 is the bit for a key held down.
TEST_F(WindowRoutines, ModifierKeysAreReadAndServeTheStoresShiftQuestion)
{
    InstallShiftKeyService();
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(window);
    headless().key(VK_SHIFT, true);
    headless().pump();
    EXPECT_TRUE(ShiftKeyDown());
    ReadShiftCtrlState();
    EXPECT_EQ(ShiftKeyState, 0x8000);
    EXPECT_EQ(CtrlKeyState, 0);
    headless().key(VK_SHIFT, false);
    headless().key(VK_CONTROL, true);
    headless().pump();
    EXPECT_FALSE(ShiftKeyDown());
    ReadShiftCtrlState();
    EXPECT_EQ(CtrlKeyState, 0x8000);
    headless().key(VK_CONTROL, false);
    headless().pump();
    // The service is global to the process, so it is removed before other tests run.
    SetShiftKeyDownService(nullptr);
}

// The timer variable doubles as the record of whether a timer runs: it is set to 0 when the timer
// is killed. A second call sees 0 and leaves the timer count alone, so callers may clean up more
// than once.
TEST_F(WindowRoutines, KillTimerSafeKillsOnceAndClears)
{
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED, 0, 0, 10, 10);
    UINT_PTR timer = SetTimer(window, 51, 200, nullptr);
    ASSERT_EQ(timer, 51u);
    const std::size_t timers = platform::HeadlessBackend::timer_count();
    KillTimerSafe(window, &timer);
    EXPECT_EQ(timer, 0u);
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), timers - 1);
    KillTimerSafe(window, &timer); // nothing to kill
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), timers - 1);
}

// The cursors are loaded from AppInstance, so it has to be set before the first drag. The cursor
// number does not simply follow the mode: modes 5, 6 and 7 share cursor 105, and mode 9 uses 108.
TEST_F(WindowRoutines, ADragCapturesShowsItsCursorsAndRemembersItsStart)
{
    AppInstance = GetModuleHandle(nullptr);
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    struct Case {
        int mode, cursor;
    };
    for (const Case& c :
         {Case{1, 101}, Case{3, 103}, Case{5, 105}, Case{6, 105}, Case{7, 105}, Case{9, 108}}) {
        SCOPED_TRACE(c.mode);
        BeginDragCaptureZone(window, c.mode, 7, 9);
        EXPECT_EQ(DragMode, c.mode);
        EXPECT_EQ(GetCapture(), window);
        // Loading the same cursor resource again gives the same shared handle, so handles can be
        // compared directly.
        EXPECT_EQ(DragCursor, LoadCursor(AppInstance, MAKEINTRESOURCE(c.cursor)));
        EXPECT_EQ(GetCursor(), DragCursor);
        EXPECT_EQ(DragStart.x, 7);
        EXPECT_EQ(DragStart.y, 9);
        // Capture and mode are both global to the drag, so each round gives them up before the
        // next one begins.
        ReleaseCapture();
        DragMode = 0;
    }
    HCURSOR first = LoadCursor(AppInstance, MAKEINTRESOURCE(110));
    HCURSOR second = LoadCursor(AppInstance, MAKEINTRESOURCE(113));
    BeginDragCapture(window, 4, first, second);
    // This form of drag is given a pair of cursors, and 1 selects the second of them.
    SetDragCursor(1);
    EXPECT_EQ(GetCursor(), second);
    // The arrow stands in for a cursor change during the drag. RestoreDragCursor puts the drag's
    // cursor back and returns 1, or returns 0 when DragCursor is null.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(RestoreDragCursor(), 1);
    EXPECT_EQ(GetCursor(), second);
    ReleaseCapture();
    DragCursor = nullptr;
    EXPECT_EQ(RestoreDragCursor(), 0);
    DragMode = 0;
}

} // namespace

namespace {

TEST_F(WindowRoutines, MouseButtonsTellWhichIsDown)
{
    RegisterRecorderClasses();
    HWND window = CreateRecorder("pane", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    // It starts as TRUE so that the right button's case passes only if the routine writes FALSE.
    BOOL left = TRUE;
    EXPECT_EQ(MouseButtonDown(&left), 0);
    headless().mouse_button(platform::MouseButton::Right, true,
                            platform::HeadlessBackend::to_screen(window, {5, 5}));
    headless().pump();
    EXPECT_EQ(MouseButtonDown(&left), 1);
    EXPECT_FALSE(left);
    // The right button goes up before the left goes down, so the second answer concerns the left
    // button alone.
    headless().mouse_button(platform::MouseButton::Right, false,
                            platform::HeadlessBackend::to_screen(window, {5, 5}));
    headless().mouse_button(platform::MouseButton::Left, true,
                            platform::HeadlessBackend::to_screen(window, {5, 5}));
    headless().pump();
    EXPECT_EQ(MouseButtonDown(&left), 1);
    EXPECT_TRUE(left);
    // Releasing the button leaves none held for the tests that follow.
    headless().mouse_button(platform::MouseButton::Left, false,
                            platform::HeadlessBackend::to_screen(window, {5, 5}));
    headless().pump();
}

TEST_F(WindowRoutines, TopTagsJoinTheFormulaPopupOfTheTreeEditorsEditMenu)
{
    AddTopTagsMenu(); // no bar yet: nothing happens
    // The menus copy the layout the routine has to search: Edit is at position 3 of the bar, and
    // the formula popup follows 14 plain items at position 14 of Edit.
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    for (int i = 0; i < 14; ++i)
        AppendMenu(edit, MF_STRING, static_cast<UINT_PTR>(600 + i), "item");
    HMENU formula = CreatePopupMenu();
    AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(formula), "Edit Node &Formula");
    for (const char* title : {"&Corpus", "&Query", "&File"})
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), title);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    MenuBars[TreeEditorBar] = bar;
    AddTopTagsMenu();
    ASSERT_EQ(GetMenuItemCount(formula), 1);
    char text[32] = {};
    GetMenuString(formula, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Top Tags");
    EXPECT_NE(GetSubMenu(formula, 0), nullptr);
    // The global slot is emptied before the bar is destroyed, so that it never holds a dead
    // handle. Destroying the bar also destroys the popups attached to it.
    MenuBars[TreeEditorBar] = nullptr;
    DestroyMenu(bar);
}

} // namespace
