// Window and client rectangles, coordinate mapping, moving and sizing, and
// invalidation with the order of painting.
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {
// Checks window geometry by building small trees of recorder windows, calling the position and
// paint functions on them, and comparing the resulting rectangles, handles and logged messages.
// Creating a visible window already logs messages and leaves areas to paint, so tests that look at
// later traffic first clear the log, and pump beforehand where painting matters. Tests that read
// the top-level order or the whole tree count on starting with no other windows.
class WindowGeometryTest : public HeadlessTest {};

std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(WindowGeometryTest, ClientRectangleLeavesRoomForTheFrameOfEachStyle)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD ex_style;
        const char* client; // window is 200 x 100
    };
    // Each client size is 200 x 100 less the frame: the border takes 1 pixel a side, the dialog
    // frame 3, the sizing frame 4, the client edge 2, a scroll bar 16 on one side only, and a
    // caption 19 more in height. For the overlapped window that gives 200 - 8 = 192 and 100 - 8 -
    // 19 = 73.
    const Case cases[] = {
        {"bare popup", WS_POPUP, 0, "0,0,200,100"},
        {"bordered popup", WS_POPUP | WS_BORDER, 0, "0,0,198,98"},
        {"dialog frame with caption", WS_POPUP | WS_CAPTION, 0, "0,0,194,75"},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, "0,0,192,73"},
        {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, "0,0,184,84"},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, "0,0,196,96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = CreateRecorder("w", c.style, 10, 20, 200, 100, nullptr, 0, {}, c.ex_style);
        RECT client, outer;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        EXPECT_EQ(rect_text(client), c.client);
        EXPECT_EQ(rect_text(outer), "10,20,210,120");
        // AdjustWindowRectEx gives back the window rectangle.
        RECT adjusted = client;
        // Works outwards from the client size, so it must add the same widths that GetClientRect
        // left out, scroll bars included.
        AdjustWindowRectEx(&adjusted, GetWindowLong(window, GWL_STYLE), FALSE, c.ex_style);
        EXPECT_EQ(adjusted.right - adjusted.left, 200);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
        DestroyWindow(window);
    }
}

TEST_F(WindowGeometryTest, CoordinatesMapBetweenWindowsAndTheScreen)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50, 400, 300);
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 10, 20, 100, 100, frame, 1);
    POINT p{5, 6};
    ClientToScreen(pane, &p);
    EXPECT_EQ(p.x, 100 + 1 + 10 + 5);
    EXPECT_EQ(p.y, 50 + 1 + 20 + 6);
    // The point is now 116,77 on the screen; taking off the frame's position and its 1 pixel
    // border (101,51) leaves 15,26 in the frame's client area.
    ScreenToClient(frame, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 26);
    POINT pts[2] = {{0, 0}, {1, 1}};
    const int offset = MapWindowPoints(pane, frame, pts, 2);
    EXPECT_EQ(pts[1].x, 11);
    EXPECT_EQ(pts[1].y, 21);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(offset)), 10);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(offset)), 20);
    EXPECT_EQ(ChildWindowFromPoint(frame, {15, 25}), pane);
    // Inside the frame's client area but past the pane, which ends at 110,120, so the frame itself
    // is the answer; a point outside the client area gives null.
    EXPECT_EQ(ChildWindowFromPoint(frame, {300, 250}), frame);
    EXPECT_EQ(ChildWindowFromPoint(frame, {-5, 0}), nullptr);
}

TEST_F(WindowGeometryTest, MovingAndSizingSendMoveAndSize)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 1);
    MessageLog::instance().clear();
    MoveWindow(pane, 10, 10, 150, 80, TRUE);
    EXPECT_THAT(MessageLog::instance().names(pane, {WM_NCCALCSIZE}),
                ElementsAre("WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"));
    // WM_SIZE has to be the last entry of the whole log, not just of the pane's. Its lparam
    // carries the client size, which equals the window size here because the pane has no frame.
    const LoggedMessage& size = MessageLog::instance().entries().back();
    EXPECT_EQ(LOWORD(size.lparam), 150);
    EXPECT_EQ(HIWORD(size.lparam), 80);
    MessageLog::instance().clear();
    // With all three flags set nothing changes, so the changing and changed pair comes without
    // WM_MOVE or WM_SIZE. No message is filtered out here, so a stray WM_NCCALCSIZE would fail
    // too.
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_THAT(MessageLog::instance().names(pane),
                ElementsAre("WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"));
}

TEST_F(WindowGeometryTest, SiblingsKeepCreationOrderAndTopLevelWindowsComeToTheTop)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND a = CreateRecorder("a", WS_CHILD, 0, 0, 10, 10, frame, 1);
    HWND b = CreateRecorder("b", WS_CHILD, 0, 0, 10, 10, frame, 2);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), b);
    HWND other = CreateRecorder("other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    SetActiveWindow(frame);
    EXPECT_EQ(GetTopWindow(nullptr), frame);
}

TEST_F(WindowGeometryTest, PaintComesForInvalidVisibleWindowsParentsFirst)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND clipped = CreateRecorder("clipped", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300);
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 1);
    HWND inner = CreateRecorder("inner", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, clipped, 1);
    HWND hidden = CreateRecorder("hidden", WS_CHILD, 0, 0, 100, 100, frame, 2);
    // Works off the paints left from creation, so that the only invalid areas below are those the
    // test makes.
    headless().pump();
    MessageLog::instance().clear();

    RECT area{0, 0, 50, 50};
    InvalidateRect(frame, &area, TRUE);   // no WS_CLIPCHILDREN: the pane under it too
    InvalidateRect(clipped, &area, TRUE); // WS_CLIPCHILDREN: the inner pane stays valid
    InvalidateRect(hidden, nullptr, TRUE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(pane, &update, FALSE));
    EXPECT_EQ(rect_text(update), "0,0,50,50");
    EXPECT_FALSE(GetUpdateRect(inner, &update, FALSE));
    headless().pump();
    // clipped comes before frame although it was invalidated second: it was created later and so
    // lies on top, and painting follows that order, with frame ahead of its child.
    EXPECT_THAT(MessageLog::instance().tagged({WM_PAINT}),
                ElementsAre("WM_PAINT@clipped", "WM_PAINT@frame", "WM_PAINT@pane"));
    EXPECT_FALSE(GetUpdateRect(frame, &update, FALSE));

    // The hidden child paints when it is shown.
    MessageLog::instance().clear();
    ShowWindow(hidden, SW_SHOW);
    UpdateWindow(hidden);
    EXPECT_THAT(MessageLog::instance().tagged({WM_PAINT}), ElementsAre("WM_PAINT@hidden"));
}

TEST_F(WindowGeometryTest, ValidateRectRemovesWhatItCovers)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    headless().pump();
    InvalidateRect(frame, nullptr, FALSE);
    RECT top_half{0, 0, 400, 150};
    ValidateRect(frame, &top_half);
    RECT update;
    GetUpdateRect(frame, &update, FALSE);
    // The validated part spans the full width, so what is left is still one rectangle, the lower
    // 150 rows.
    EXPECT_EQ(rect_text(update), "0,150,400,300");
    ValidateRect(frame, nullptr);
    EXPECT_FALSE(GetUpdateRect(frame, &update, FALSE));
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(GetUpdateRect(frame, &update, FALSE)); // painted at once
}

TEST_F(WindowGeometryTest, MaximiseFillsTheParentAndRestoreBringsItBack)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND child = CreateRecorder("child", WS_CHILD | WS_VISIBLE | WS_CAPTION, 10, 10, 100, 100, frame, 1);
    ShowWindow(child, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(child, &r);
    // Screen coordinates equal the frame's client coordinates here, since the frame sits at 0,0
    // and has no border.
    EXPECT_EQ(rect_text(r), "0,0,400,300");
    EXPECT_TRUE(IsZoomed(child));
    ShowWindow(child, SW_RESTORE);
    GetWindowRect(child, &r);
    EXPECT_EQ(rect_text(r), "10,10,110,110");
    EXPECT_FALSE(IsZoomed(child));
}

TEST_F(WindowGeometryTest, InspectionShowsTheTree)
{
    HWND frame = CreateRecorder("VORLAN III", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 100, 100, frame, 9);
    SetCapture(frame);
    const auto tree = headless().window_tree();
    // The indexes below rely on this count; the list runs parent before child, so entry 0 is the
    // frame and entry 1 the pane.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "VORLAN III");
    EXPECT_TRUE(tree[0].active);
    EXPECT_TRUE(tree[0].focused);
    EXPECT_TRUE(tree[0].captured);
    EXPECT_EQ(tree[1].handle, pane);
    EXPECT_EQ(tree[1].id, 9);
    EXPECT_EQ(tree[1].depth, 1);
    EXPECT_FALSE(tree[1].enabled);
    EXPECT_EQ(headless().find_window(kRecorderClass, "pane"), pane);
    EXPECT_NE(headless().describe_tree().find("  TestRecorder id=9 \"pane\""), std::string::npos);
}
} // namespace
