// nonclient.h: the frame around a window's client area in our own plain
// style: border, caption with title, system-menu box, minimise, maximise and
// close boxes, the menu bar's place, and the window's scroll bars; where a
// point on it lies (WM_NCHITTEST), the cursor it shows (WM_SETCURSOR), and
// what a press on each part does (WM_SYSCOMMAND, moving, sizing, scrolling).
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <optional>

namespace platform {

// Where the parts of a window's frame lie, in window coordinates (from the
// top-left corner of the window rectangle). Parts a window lacks are empty.
struct FrameLayout {
    RECT window{};
    int border = 0; // frame thickness on each side
    RECT caption{};
    RECT system_menu{};
    RECT minimize{};
    RECT maximize{};
    RECT close{};
    RECT title{}; // where the title text goes
    RECT menu_bar{};
    RECT client{};
};

FrameLayout LayoutFrame(HWND window);
// The WM_NCHITTEST answer for a point on the screen.
LRESULT NonClientHitTest(HWND window, POINT screen);
// Draws the frame now (what WM_NCPAINT does by default). Nothing is drawn
// over the client area.
void PaintNonClient(HWND window);
// The icon the window's caption shows: its small icon (WM_SETICON), else its
// big one; nullptr when it has neither (the program's own picture is shown).
HICON WindowCaptionIcon(HWND window);
// Draws the window's caption icon, or the program's picture, in a box.
void DrawCaptionIcon(HDC dc, HWND window, const RECT& box);
// After WM_SETICON: the caption again, and the frame's menu bar when the
// window is a maximised document (its icon stands there).
void RedrawIconPlaces(HWND window);
// Whether the frame shows the window as active (the last WM_NCACTIVATE).
bool FrameShownActive(HWND window);

// DefWindowProc's share of the non-client messages and of WM_SETCURSOR and
// WM_SETTEXT; nullopt for the messages it leaves to the rest.
std::optional<LRESULT> NonClientDefault(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Called when a window's update region is taken for painting (BeginPaint or
// the default WM_PAINT): the frame is painted first, and children whose frame
// the coming paint may cover are asked to paint theirs again.
void BeforeClientPaint(HWND window, const RECT& update);

} // namespace platform
