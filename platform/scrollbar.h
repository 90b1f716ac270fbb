// scrollbar.h: window scroll bars (WS_HSCROLL, WS_VSCROLL) and the scroll-bar
// control class "SCROLLBAR": their range, page and position, the calls that
// set and read them, and the SBM_ messages of the control. The mouse drives
// both through ScrollBarTracking (scrollbar_track.cpp), which sends
// WM_HSCROLL and WM_VSCROLL with the SB_ codes in Windows' order.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Messages of the scroll-bar control.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// EnableScrollBar arrows.
inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_LTUP = 0x0001;
inline constexpr UINT ESB_DISABLE_RTDN = 0x0002;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// bar is SB_HORZ or SB_VERT for a window's own bars, SB_CTL for a control.
// SetScrollInfo returns the position after the change. Setting a range on a
// window's own bar shows the bar when there is something to scroll and hides
// it when there is nothing (unless SIF_DISABLENOSCROLL asks to keep it).
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);

namespace platform {

// The parts of a bar, in the order they stand from top (or left).
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// One bar's values.
struct ScrollBarState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int track_pos = 0;
    bool tracking = false;                 // the thumb is being dragged: it is drawn at track_pos
    UINT disabled_arrows = 0;              // ESB_ flags
    ScrollPart pressed = ScrollPart::None; // controls: the part drawn pushed in
};

// Where the parts of a bar lie within its rectangle.
struct ScrollLayout {
    RECT bar{};
    RECT up{};    // arrow at the top or left
    RECT down{};  // arrow at the bottom or right
    RECT track{}; // between the arrows
    RECT thumb{}; // empty when the bar cannot scroll or has no room for it
};

// The state of a bar (SB_HORZ, SB_VERT, or SB_CTL of a scroll-bar control),
// made on first use; nullptr for a bad window or bar.
ScrollBarState* FindScrollBarState(HWND window, int bar);
// The highest position the thumb can reach: max minus the page plus one.
int MaxScrollPosition(const ScrollBarState& state);
bool CanScroll(const ScrollBarState& state);

// Whether a control window is a scroll-bar control, and whether it is vertical.
bool IsScrollBarControl(HWND window);
// The rectangle of a window's own bar in window coordinates (from the window
// rectangle's top-left corner); empty when the window does not show it.
RECT WindowScrollBarRect(HWND window, int bar);
// The corner between two shown bars, window coordinates; empty otherwise.
RECT ScrollBarCornerRect(HWND window);

ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollBarState& state);
ScrollPart HitScrollPart(const ScrollLayout& layout, bool vertical, POINT point);
// The position the thumb stands for when its leading edge is at `offset`
// pixels from the start of the track.
int ScrollPositionFromThumbOffset(const ScrollLayout& layout, bool vertical, const ScrollBarState& state,
                                  int offset);

// Draws a bar into a context whose origin the rectangle is given in, with
// `pressed` drawn pushed in.
void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollBarState& state, bool enabled,
                   ScrollPart pressed = ScrollPart::None);
// Draws a window's shown bars and the corner between them now.
void PaintWindowScrollBars(HWND window);
void PaintWindowScrollBar(HWND window, int bar, ScrollPart pressed = ScrollPart::None);

// Follows the mouse from a button press on a bar (a window's own, or a
// control with bar SB_CTL) until the button is released, sending the scroll
// messages to the window (or the control's parent). `screen` is where the
// button went down.
void TrackScrollBar(HWND window, int bar, POINT screen);

// The SBM_ messages of a scroll-bar control, answered from its state.
LRESULT ScrollBarMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The window procedure of the "SCROLLBAR" class.
LRESULT ScrollBarControlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace platform
