// Creation and destruction of windows: the order of messages, window words
// from WM_NCCREATE to WM_NCDESTROY, refusals, owned windows, subclassing and
// the live handle count.
#include "platform/handle_table.h"
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {
// Follows windows from creation to destruction and compares the logged messages, the values stored
// in the window and the handle count with what is expected. A recorder window can be given a hook
// that runs for its messages: returning a value answers the message, returning std::nullopt lets
// the usual handling go on. Hooks note what they saw in locals of the test, which must outlive the
// window's messages, or in a global log that is cleared before use. Message lists are compared in
// exact order, so the log is cleared where earlier traffic would get in the way.
class WindowLifecycleTest : public HeadlessTest {};

// Queries for text, hit testing and the cursor, left out of the comparisons because they are not
// steps in a window's life.
const std::vector<UINT> kNoise = {WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCHITTEST, WM_SETCURSOR};

TEST_F(WindowLifecycleTest, TopLevelCreationSendsMessagesInWindowsOrder)
{
    HWND window =
        CreateRecorder("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
    ASSERT_TRUE(window);
    // WM_GETMINMAXINFO comes even before WM_NCCREATE because the window has a sizing frame; the
    // plain popups in the refusal test start with WM_NCCREATE. The activation messages follow
    // WM_SHOWWINDOW because a visible top-level window is activated as it is shown. No paint
    // appears, since nothing has pumped.
    EXPECT_THAT(MessageLog::instance().names(window, kNoise),
                ElementsAre("WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE",
                            "WM_MOVE", "WM_SHOWWINDOW", "WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE",
                            "WM_SETFOCUS"));
    char title[32];
    EXPECT_EQ(GetWindowText(window, title, sizeof title), 5);
    EXPECT_STREQ(title, "frame");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowLifecycleTest, ChildCreationNotifiesTheParent)
{
    HWND parent = CreateRecorder("parent", WS_POPUP, 0, 0, 200, 200);
    MessageLog::instance().clear();
    HWND child = CreateRecorder("child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, 77);
    ASSERT_TRUE(child);
    EXPECT_THAT(
        MessageLog::instance().names(child, kNoise),
        ElementsAre("WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE", "WM_SHOWWINDOW"));
    const auto& entries = MessageLog::instance().entries();
    // The notice went to the parent, so the child's list above does not hold it. Its wparam packs
    // the event in the low word and the child's id in the high word, and lparam is the child's
    // handle.
    auto notice = std::find_if(entries.begin(), entries.end(), [&](const LoggedMessage& e) {
        return e.window == parent && e.message == WM_PARENTNOTIFY;
    });
    ASSERT_NE(notice, entries.end());
    EXPECT_EQ(LOWORD(notice->wparam), WM_CREATE);
    EXPECT_EQ(HIWORD(notice->wparam), 77);
    EXPECT_EQ(reinterpret_cast<HWND>(notice->lparam), child);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    EXPECT_EQ(GetDlgItem(parent, 77), child);
    EXPECT_EQ(GetParent(child), parent);
}

TEST_F(WindowLifecycleTest, DestructionGoesDownWithDestroyAndUpWithNcDestroy)
{
    HWND owner = CreateRecorder("owner", WS_POPUP, 0, 0, 200, 200);
    HWND child = CreateRecorder("child", WS_CHILD, 0, 0, 50, 50, owner, 1, {}, WS_EX_NOPARENTNOTIFY);
    HWND grandchild =
        CreateRecorder("grandchild", WS_CHILD, 0, 0, 10, 10, child, 2, {}, WS_EX_NOPARENTNOTIFY);
    // Without WS_CHILD the last argument makes this an owned window, not a child, so it lies
    // outside the child tree but still has to go when its owner does.
    HWND owned = CreateRecorder("owned", WS_POPUP, 0, 0, 50, 50, owner);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
    MessageLog::instance().clear();

    EXPECT_TRUE(DestroyWindow(owner));
    // The owned window is finished completely before owner gets its first message. Then WM_DESTROY
    // runs from the top down, while the children still exist, and WM_NCDESTROY from the bottom up,
    // so a parent outlives its children.
    EXPECT_THAT(MessageLog::instance().tagged({WM_DESTROY, WM_NCDESTROY}),
                ElementsAre("WM_DESTROY@owned", "WM_NCDESTROY@owned", "WM_DESTROY@owner", "WM_DESTROY@child",
                            "WM_DESTROY@grandchild", "WM_NCDESTROY@grandchild", "WM_NCDESTROY@child",
                            "WM_NCDESTROY@owner"));
    for (HWND gone : {owner, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WindowLifecycleTest, WindowWordSetInNcCreateSurvivesUntilNcDestroy)
{
    // The zeros matter: a message that never arrives leaves its field at 0, which cannot equal the
    // address of state_object.
    struct Seen {
        LONG_PTR at_create = 0, at_destroy = 0, at_nc_destroy = 0;
        bool window_alive_in_nc_destroy = false;
    } seen;
    static int state_object;
    HWND window =
        CreateRecorder("state", WS_POPUP, 0, 0, 10, 10, nullptr, 0,
                       [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                           switch (m) {
                               case WM_NCCREATE:
                                   // WM_NCCREATE is the first message of this window, so the
                                   // pointer is in place for the later ones. The hook still
                                   // returns std::nullopt, because the default handling has to
                                   // answer TRUE for creation to go on.
                                   SetWindowLongPtr(w, 0, reinterpret_cast<LONG_PTR>(&state_object));
                                   break;
                               case WM_CREATE: seen.at_create = GetWindowLongPtr(w, 0); break;
                               case WM_DESTROY: seen.at_destroy = GetWindowLongPtr(w, 0); break;
                               case WM_NCDESTROY:
                                   seen.at_nc_destroy = GetWindowLongPtr(w, 0);
                                   seen.window_alive_in_nc_destroy = IsWindow(w);
                                   break;
                           }
                           return std::nullopt;
                       });
    const auto expected = reinterpret_cast<LONG_PTR>(&state_object);
    EXPECT_EQ(GetWindowLongPtr(window, 0), expected);
    DestroyWindow(window);
    EXPECT_EQ(seen.at_create, expected);
    EXPECT_EQ(seen.at_destroy, expected);
    EXPECT_EQ(seen.at_nc_destroy, expected);
    EXPECT_TRUE(seen.window_alive_in_nc_destroy);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetWindowLongPtr(window, 0), 0);
}

LRESULT four_byte_word_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

TEST_F(WindowLifecycleTest, ExtraWordsSizedForThirtyTwoBitsStillHoldAPointer)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = four_byte_word_proc;
    // Four bytes are too few for a pointer on a 64-bit build; the class is expected to round this
    // up to sizeof(LONG_PTR), as GCL_CBWNDEXTRA shows at the end.
    wc.cbWndExtra = 4;
    wc.lpszClassName = "FourBytes";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND window = CreateWindow("FourBytes", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    // Needs more than 32 bits, so a slot of four bytes would lose the upper part, 0x1234.
    const LONG_PTR pointer = static_cast<LONG_PTR>(0x123456789ABCll);
    EXPECT_EQ(SetWindowLongPtr(window, 0, pointer), 0);
    EXPECT_EQ(GetWindowLongPtr(window, 0), pointer);
    // Beyond the extra bytes nothing is read or written.
    EXPECT_EQ(SetWindowLongPtr(window, 8, 5), 0);
    EXPECT_EQ(GetWindowLongPtr(window, 8), 0);
    EXPECT_EQ(GetWindowLongPtr(window, -100), 0);
    EXPECT_EQ(GetClassLongPtr(window, GCL_CBWNDEXTRA), sizeof(LONG_PTR));
}

TEST_F(WindowLifecycleTest, RefusedCreationReturnsNullAndLeavesNothingBehind)
{
    const size_t start = headless().live_handles();
    struct Case {
        const char* name;
        UINT refusing_message;
        LRESULT answer;
        std::vector<std::string> expected;
    };
    // A refusal at WM_NCCREATE goes straight to WM_NCDESTROY; WM_DESTROY comes only when WM_CREATE
    // was reached.
    const Case cases[] = {
        {"WM_NCCREATE false", WM_NCCREATE, FALSE, {"WM_NCCREATE", "WM_NCDESTROY"}},
        {"WM_CREATE -1",
         WM_CREATE,
         -1,
         {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::instance().clear();
        HWND window = CreateRecorder("refused", WS_POPUP, 0, 0, 10, 10, nullptr, 0,
                                     [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                         if (m == c.refusing_message)
                                             return c.answer;
                                         return std::nullopt;
                                     });
        EXPECT_EQ(window, nullptr);
        // Creation gave back no handle, so nullptr asks for messages whatever their window; that
        // works because the log was cleared for this case and only one window was attempted.
        EXPECT_EQ(MessageLog::instance().names(nullptr, kNoise), c.expected);
        EXPECT_EQ(headless().live_handles(), start);
    }
}

TEST_F(WindowLifecycleTest, LiveHandleCountReturnsToItsStartAfterATreeIsCreatedAndDestroyed)
{
    RegisterRecorderClasses();
    const size_t start = headless().live_handles();
    HWND frame = CreateRecorder("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    for (int i = 0; i < 5; ++i) {
        HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 100 + i);
        CreateRecorder("control", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, pane, 1);
    }
    CreateRecorder("popup", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, frame);
    // One frame, five panes, five controls and the popup: 1 + 5 + 5 + 1 = 12. The popup is owned
    // by the frame, so destroying the frame takes it along too.
    EXPECT_EQ(headless().live_handles(), start + 12);
    DestroyWindow(frame);
    EXPECT_EQ(headless().live_handles(), start);
    EXPECT_TRUE(headless().window_tree().empty());
}

// Subclassing: the new procedure sees every message first and passes on to
// the original through CallWindowProc.
WNDPROC original_proc;
// Filled by both the subclass and the original's hook, so the order of entries shows who ran
// first. It is global because a window procedure is a plain function and cannot capture.
std::vector<std::string> subclass_log;
LRESULT subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message >= WM_USER)
        subclass_log.push_back("subclass " + MessageName(message));
    if (message == WM_USER + 2)
        return 99; // kept from the original
    return CallWindowProc(original_proc, window, message, wparam, lparam);
}

TEST_F(WindowLifecycleTest, SubclassProcedureSeesMessagesFirstAndCallWindowProcReachesTheOriginal)
{
    subclass_log.clear();
    HWND window = CreateRecorder("sub", WS_POPUP, 0, 0, 10, 10, nullptr, 0,
                                 [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                     if (m >= WM_USER) {
                                         subclass_log.push_back("original " + MessageName(m));
                                         return 7;
                                     }
                                     return std::nullopt;
                                 });
    // SetWindowLongPtr returns the procedure it replaces. That value must be stored before the
    // next message arrives, as subclass_proc forwards through it.
    original_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
    ASSERT_EQ(original_proc, RecorderProc);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass_proc));

    EXPECT_EQ(SendMessage(window, WM_USER + 1, 0, 0), 7);
    // A posted message waits for the pump, which must run before the next send, or WM_USER+3 would
    // be logged after WM_USER+2.
    PostMessage(window, WM_USER + 3, 0, 0);
    headless().pump();
    EXPECT_EQ(SendMessage(window, WM_USER + 2, 0, 0), 99);
    EXPECT_THAT(subclass_log, ElementsAre("subclass WM_USER+1", "original WM_USER+1", "subclass WM_USER+3",
                                          "original WM_USER+3", "subclass WM_USER+2"));

    // Taking the subclass off again restores the original behaviour.
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_proc));
    subclass_log.clear();
    SendMessage(window, WM_USER + 2, 0, 0);
    EXPECT_THAT(subclass_log, ElementsAre("original WM_USER+2"));
}

TEST_F(WindowLifecycleTest, WindowTextIsSetByDefaultNcCreateAndCopiedWithinTheBuffer)
{
    HWND window = CreateRecorder("VORLAN III", WS_POPUP, 0, 0, 10, 10);
    char small[6];
    // Six bytes hold five characters and the closing zero, so the copy stops at VORLA and returns
    // 5; GetWindowTextLength still reports all 10.
    EXPECT_EQ(GetWindowText(window, small, sizeof small), 5);
    EXPECT_STREQ(small, "VORLA");
    EXPECT_EQ(GetWindowTextLength(window), 10);
    EXPECT_TRUE(SetWindowText(window, "Query"));
    char text[32];
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "Query");

    // A procedure that answers WM_NCCREATE itself gets no title.
    HWND bare = CreateRecorder("ignored", WS_POPUP, 0, 0, 10, 10, nullptr, 0,
                               [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                   // A value here bypasses the default handling that stores the
                                   // title; TRUE still lets creation go on.
                                   if (m == WM_NCCREATE)
                                       return TRUE;
                                   return std::nullopt;
                               });
    EXPECT_EQ(GetWindowTextLength(bare), 0);
}

TEST_F(WindowLifecycleTest, ClassRegistrationAndWords)
{
    // Must come first: the registration below is refused only because the name is already taken.
    RegisterRecorderClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = four_byte_word_proc;
    wc.lpszClassName = "testrecorder"; // names ignore case
    EXPECT_EQ(RegisterClass(&wc), 0);

    HWND window = CreateRecorder("w", WS_POPUP, 0, 0, 10, 10);
    EXPECT_FALSE(UnregisterClass(kRecorderClass, nullptr)); // still in use
    char name[32];
    EXPECT_EQ(GetClassName(window, name, sizeof name), static_cast<int>(strlen(kRecorderClass)));
    EXPECT_STREQ(name, kRecorderClass);
    EXPECT_EQ(GetClassLongPtr(window, GCL_STYLE), 0u);
    EXPECT_EQ(GetClassLongPtr(window, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(RecorderProc));

    const LONG_PTR style = GetWindowLongPtr(window, GWL_STYLE);
    MessageLog::instance().clear();
    SetWindowLongPtr(window, GWL_STYLE, style | WS_BORDER);
    EXPECT_EQ(GetWindowLongPtr(window, GWL_STYLE), style | WS_BORDER);
    // Setting the style sends just this pair; the frame is not recalculated, so no WM_NCCALCSIZE
    // follows.
    EXPECT_THAT(MessageLog::instance().names(window), ElementsAre("WM_STYLECHANGING", "WM_STYLECHANGED"));

    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClass(kRecorderClass, nullptr));
    EXPECT_EQ(CreateRecorder("w", WS_POPUP, 0, 0, 10, 10, nullptr, 0, {}, 0, "NoSuchClass"), nullptr);
}

TEST_F(WindowLifecycleTest, DestroyingInsideAHandlerIsSafe)
{
    // A window that destroys itself (and its parent) from its own handler.
    HWND parent = CreateRecorder("parent", WS_POPUP, 0, 0, 100, 100);
    // WM_USER destroys the parent, which sends WM_DESTROY to the child, whose hook asks to destroy
    // the parent a second time while the first call is still running. The inner call must not
    // start over: each window gets WM_NCDESTROY once, the child first.
    HWND child = CreateRecorder("child", WS_CHILD, 0, 0, 10, 10, parent, 1,
                                [parent](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                    if (m == WM_USER)
                                        DestroyWindow(parent);
                                    if (m == WM_DESTROY)
                                        DestroyWindow(parent); // again, while it is going
                                    return std::nullopt;
                                });
    SendMessage(child, WM_USER, 0, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_THAT(MessageLog::instance().tagged({WM_NCDESTROY}),
                ElementsAre("WM_NCDESTROY@child", "WM_NCDESTROY@parent"));
}
} // namespace
