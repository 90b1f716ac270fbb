// scrollbar.cpp: the values of window scroll bars and scroll-bar controls,
// the calls that change them, where their parts lie and how they are drawn.
// A window's own bar is shown exactly while its style holds WS_HSCROLL or
// WS_VSCROLL; changing that changes the client area like any frame change.
#include "platform/scrollbar.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/sys_colours.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <array>
#include <map>
#include <strings.h>

namespace platform {
namespace {
// A window's own bars start with the range 0 to 100, a control's empty.
constexpr int kDefaultWindowBarMax = 100;
// The thumb never shrinks below this many pixels, so it can still be grabbed.
constexpr int kMinimumThumb = 8;

// One window's record. The SB_ value itself is the index, so a lookup must pass valid_bar first to
// stay inside the three slots. A scroll-bar control keeps its values in the SB_CTL slot.
struct Bars {
    std::array<ScrollBarState, 3> bar{}; // SB_HORZ, SB_VERT, SB_CTL
};

// Map nodes do not move when other windows are added, so a ScrollBarState pointer taken from here
// stays good until its own window's record is erased.
std::map<HWND, Bars>& bar_table()
{
    static std::map<HWND, Bars> table;
    return table;
}

// Handles are never reused, so the records of dead windows can only waste
// memory; they are dropped now and then.
void drop_dead_bars()
{
    std::erase_if(bar_table(), [](const auto& entry) { return !IsWindow(entry.first); });
}

// SB_CTL is accepted just for a window of the scroll-bar class, and SB_BOTH is refused, so callers
// have to split it into two bars first.
bool valid_bar(HWND window, int bar)
{
    if (!FindOrdinaryWindow(window))
        return false;
    if (bar == SB_CTL)
        return IsScrollBarControl(window);
    return bar == SB_HORZ || bar == SB_VERT;
}

DWORD bar_style(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Counts both ends, so 0 to 100 gives 101. The sum is done in 64 bits because max - min can exceed
// an int. It is at least 1 as long as max is not below min, which apply_info ensures.
std::int64_t span_of(const ScrollBarState& s) { return std::int64_t{s.max} - s.min + 1; }

// Pulls the position back between min and the last place the thumb can reach: with range 0 to 100
// and page 10, a position of 95 becomes 91.
void clamp_position(ScrollBarState& s)
{
    s.pos = std::clamp(s.pos, s.min, std::max(s.min, MaxScrollPosition(s)));
}

// Adds and removes scroll-bar styles; the frame and client area follow.
void change_bar_styles(HWND window, DWORD add, DWORD remove)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return;
    // A bit present in both masks ends up removed.
    const DWORD style = (w->style | add) & ~remove;
    // An unchanged style causes no frame change and no WM_SIZE, so a WM_SIZE handler that sets the
    // same range again does not start another round.
    if (style == w->style)
        return;
    // Both this flag and the copy of the client rectangle must be taken before the style is
    // replaced and the frame recomputed.
    const bool hidden_some = (w->style & remove) != 0;
    const RECT old_client = w->client;
    w->style = style;
    // The new style is already stored, so the frame is recomputed with it; the flags leave size,
    // place, order and activation alone.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // SetWindowPos can run the window's own procedure, which may destroy the window, so the record
    // is looked up again.
    if (!(w = FindOrdinaryWindow(window)))
        return;
    const int width = w->client.right - w->client.left, height = w->client.bottom - w->client.top;
    if (hidden_some)
        InvalidateRect(window, nullptr, TRUE);
    // Sizes are compared, not positions: WM_SIZE goes out just when showing or hiding a bar really
    // changed the client area's width or height.
    if (width != old_client.right - old_client.left || height != old_client.bottom - old_client.top) {
        const WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(window, WM_SIZE, kind, MAKELPARAM(width, height));
    }
}

// A control is all client area and repaints through WM_PAINT, forced at once by UpdateWindow. A
// window's own bar lies outside the client area, so it is drawn directly.
void redraw_bar(HWND window, int bar)
{
    if (bar == SB_CTL) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    } else {
        PaintWindowScrollBar(window, bar);
    }
}

// Applies the parts of `info` its mask names; returns the position after.
int apply_info(HWND window, int bar, const SCROLLINFO& info, bool redraw)
{
    ScrollBarState* s = FindScrollBarState(window, bar);
    if (!s)
        return 0;
    const UINT mask = info.fMask;
    if (mask & SIF_RANGE) {
        s->min = info.nMin;
        // A maximum below the minimum collapses the range to one value: 10 to 5 is stored as 10 to
        // 10.
        s->max = std::max(info.nMin, info.nMax);
    }
    if (mask & SIF_PAGE)
        s->page = info.nPage;
    // A page larger than the whole range means the same as the whole range.
    if (std::int64_t{s->page} > span_of(*s))
        s->page = static_cast<UINT>(span_of(*s));
    // The position comes after range and page so that it is limited by the new values, not the old
    // ones.
    if (mask & SIF_POS)
        s->pos = info.nPos;
    // Runs even without SIF_POS, since a new range or page can strand the old position: at 95 in 0
    // to 100, a new page of 20 moves it to 81.
    clamp_position(*s);
    // Saved now because changing styles sends messages whose handlers may alter the state or
    // destroy the window; s is not read after that.
    const int position = s->pos;

    // Setting the position alone neither shows nor hides a bar, and a control's visibility is left
    // to ShowScrollBar.
    if (bar != SB_CTL && (mask & (SIF_RANGE | SIF_PAGE))) {
        // With range 0 to 9 and page 10 the highest position is 9 - 9 = 0, so nothing can scroll:
        // the bar is hidden, or with SIF_DISABLENOSCROLL stays with both arrows disabled.
        if (CanScroll(*s)) {
            if (mask & SIF_DISABLENOSCROLL)
                s->disabled_arrows = ESB_ENABLE_BOTH;
            change_bar_styles(window, bar_style(bar), 0);
        } else if (mask & SIF_DISABLENOSCROLL) {
            s->disabled_arrows = ESB_DISABLE_BOTH;
            change_bar_styles(window, bar_style(bar), 0);
        } else {
            change_bar_styles(window, 0, bar_style(bar));
        }
    }
    if (redraw && IsWindow(window))
        redraw_bar(window, bar);
    return position;
}

// Writes just the fields the mask names and leaves the caller's other fields as they were.
void fill_info(const ScrollBarState& s, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.min;
        info.nMax = s.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = s.page;
    if (info.fMask & SIF_POS)
        info.nPos = s.pos;
    // During a drag this is the thumb's live place, while pos waits for the program to set it. It
    // is a full int, where the scroll message carries 16 bits. Outside a drag track_pos may be
    // stale, so pos is given.
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = s.tracking ? s.track_pos : s.pos;
}

} // namespace

// Reading a bar also creates its record, so getters and setters see the same defaults.
ScrollBarState* FindScrollBarState(HWND window, int bar)
{
    if (!valid_bar(window, bar))
        return nullptr;
    auto& table = bar_table();
    auto it = table.find(window);
    if (it == table.end()) {
        // Sweeping happens just before an insertion, when no iterator into the table is still
        // needed, and keeps the cost off ordinary lookups.
        if (table.size() > 64)
            drop_dead_bars();
        Bars fresh;
        fresh.bar[SB_HORZ].max = kDefaultWindowBarMax;
        fresh.bar[SB_VERT].max = kDefaultWindowBarMax;
        it = table.emplace(window, fresh).first;
    }
    return &it->second.bar[bar];
}

// With range 0 to 100, page 10 gives 91, where the last page shows 91 to 100. Pages 0 and 1 both
// give 100.
int MaxScrollPosition(const ScrollBarState& s)
{
    // The page is widened before 1 is subtracted; in unsigned arithmetic a page of 0 would wrap to
    // a huge number.
    const std::int64_t top = std::int64_t{s.max} - std::max<std::int64_t>(std::int64_t{s.page} - 1, 0);
    return static_cast<int>(std::max<std::int64_t>(top, s.min));
}

bool CanScroll(const ScrollBarState& s) { return MaxScrollPosition(s) > s.min; }

// Letter case is ignored, so "SCROLLBAR" matches too.
bool IsScrollBarControl(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && strcasecmp(w->window_class->name.c_str(), "ScrollBar") == 0;
}

// The bars sit just outside the client area. With a 200 by 100 client area at (4, 23) in the
// window and bars 16 thick, the vertical bar is (204, 23, 220, 123) and the horizontal one (4,
// 123, 204, 139).
RECT WindowScrollBarRect(HWND window, int bar)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || (bar != SB_HORZ && bar != SB_VERT) || !(w->style & bar_style(bar)))
        return {};
    const RECT outer = WindowRectOnScreen(*w);
    const POINT origin = ClientOriginOnScreen(*w);
    // The difference of two screen positions gives window coordinates, which the context from
    // GetWindowDC also uses.
    const int left = origin.x - outer.left, top = origin.y - outer.top;
    const int right = left + (w->client.right - w->client.left),
              bottom = top + (w->client.bottom - w->client.top);
    if (bar == SB_VERT)
        return {right, top, right + GetSystemMetrics(SM_CXVSCROLL), bottom};
    return {left, bottom, right, bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

RECT ScrollBarCornerRect(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || (w->style & (WS_HSCROLL | WS_VSCROLL)) != (WS_HSCROLL | WS_VSCROLL))
        return {};
    const RECT v = WindowScrollBarRect(window, SB_VERT), h = WindowScrollBarRect(window, SB_HORZ);
    // Columns come from the vertical bar and rows from the horizontal one, the square neither of
    // them covers.
    return {v.left, h.top, v.right, h.bottom};
}

// A vertical bar 16 wide and 132 long, with range 0 to 99, page 10 and position 45, gets arrows of
// 16 and a track of 100. The thumb is 100 * 10 / 100 = 10 long and starts 45 * 90 / 90 = 45 into
// the track.
ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollBarState& s)
{
    ScrollLayout l;
    l.bar = bar;
    const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // On a short bar the arrows share the length: 16 thick and 20 long gives two arrows of 10 and
    // no track.
    const int arrow = std::max(0, std::min(thickness, length / 2));
    if (vertical) {
        l.up = {bar.left, bar.top, bar.right, bar.top + arrow};
        l.down = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        l.track = {bar.left, bar.top + arrow, bar.right, bar.bottom - arrow};
    } else {
        l.up = {bar.left, bar.top, bar.left + arrow, bar.bottom};
        l.down = {bar.right - arrow, bar.top, bar.right, bar.bottom};
        l.track = {bar.left + arrow, bar.top, bar.right - arrow, bar.bottom};
    }
    const int track = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
    // The thumb stays empty on these early returns; hit testing and drawing take that as having no
    // thumb.
    if (!CanScroll(s) || track <= 0)
        return l;
    // The thumb takes the page's share of the range; without a page it has the system's fixed
    // size.
    int thumb = s.page ? static_cast<int>(std::int64_t{track} * s.page / span_of(s))
                       : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    thumb = std::max(thumb, std::min(kMinimumThumb, track));
    // The fixed size can be longer than a short track, so it is checked here.
    if (thumb > track || track < kMinimumThumb)
        return l;
    const int shown = s.tracking ? s.track_pos : s.pos;
    // Above zero because CanScroll held, so the division below is sound.
    const std::int64_t positions = std::int64_t{MaxScrollPosition(s)} - s.min;
    // The shown position is clamped again because track_pos is not adjusted when the program
    // changes the range during a drag.
    const int offset = static_cast<int>(
        (std::int64_t{std::clamp(shown, s.min, MaxScrollPosition(s))} - s.min) * (track - thumb) / positions);
    if (vertical)
        l.thumb = {l.track.left, l.track.top + offset, l.track.right, l.track.top + offset + thumb};
    else
        l.thumb = {l.track.left + offset, l.track.top, l.track.left + offset + thumb, l.track.bottom};
    return l;
}

// Arrows are reported even on a bar that cannot scroll; the tracker checks that itself before
// acting.
ScrollPart HitScrollPart(const ScrollLayout& l, bool vertical, POINT p)
{
    if (!PtInRect(&l.bar, p))
        return ScrollPart::None;
    if (PtInRect(&l.up, p))
        return ScrollPart::LineUp;
    if (PtInRect(&l.down, p))
        return ScrollPart::LineDown;
    // Without a thumb there is no before or after, so a press on the track means nothing.
    if (IsRectEmpty(&l.thumb))
        return ScrollPart::None;
    if (PtInRect(&l.thumb, p))
        return ScrollPart::Thumb;
    const bool before = vertical ? p.y < l.thumb.top : p.x < l.thumb.left;
    return before ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// The reverse of the offset worked out in LayoutScrollBar. With no thumb, or none of the track
// left to move in, the current position is returned, which also avoids dividing by zero.
int ScrollPositionFromThumbOffset(const ScrollLayout& l, bool vertical, const ScrollBarState& s, int offset)
{
    const int track = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
    const int thumb = vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
    const int room = track - thumb;
    if (room <= 0 || IsRectEmpty(&l.thumb))
        return s.pos;
    // Dragging past either end of the track holds the thumb at that end.
    offset = std::clamp(offset, 0, room);
    // With 90 pixels of room, 200 positions and min 0, offset 31 gives (6200 + 45) / 90 = 69,
    // where plain truncation would give 68.
    const std::int64_t positions = std::int64_t{MaxScrollPosition(s)} - s.min;
    // Rounded to the nearest position, so each pixel of travel maps evenly.
    return static_cast<int>(s.min + (offset * positions + room / 2) / room);
}

void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollBarState& s, bool enabled,
                   ScrollPart pressed)
{
    if (IsRectEmpty(&bar))
        return;
    const ScrollLayout l = LayoutScrollBar(bar, vertical, s);
    const bool scrollable = enabled && CanScroll(s);
    // A single disabled arrow greys just its own glyph; the thumb and the other arrow are drawn as
    // usual.
    const bool up_enabled = scrollable && !(s.disabled_arrows & ESB_DISABLE_LTUP);
    const bool down_enabled = scrollable && !(s.disabled_arrows & ESB_DISABLE_RTDN);
    DrawButtonBox(dc, l.up, pressed == ScrollPart::LineUp);
    DrawGlyph(dc, l.up, vertical ? Glyph::ArrowUp : Glyph::ArrowLeft, up_enabled,
              pressed == ScrollPart::LineUp);
    DrawButtonBox(dc, l.down, pressed == ScrollPart::LineDown);
    DrawGlyph(dc, l.down, vertical ? Glyph::ArrowDown : Glyph::ArrowRight, down_enabled,
              pressed == ScrollPart::LineDown);
    // The track is a checkerboard of white and the scroll-bar colour.
    FillDithered(dc, l.track, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_SCROLLBAR));
    if (!scrollable || IsRectEmpty(&l.thumb))
        return;
    // The pressed page area darkens between the thumb and the track's end.
    if (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown) {
        // Starts as the whole track and is cut at the thumb's near edge, leaving the side that was
        // pressed.
        RECT page = l.track;
        if (pressed == ScrollPart::PageUp)
            (vertical ? page.bottom : page.right) = vertical ? l.thumb.top : l.thumb.left;
        else
            (vertical ? page.top : page.left) = vertical ? l.thumb.bottom : l.thumb.right;
        FillWithSysColour(dc, page, COLOR_3DDKSHADOW);
    }
    // Drawn last, over the track, and unpressed even during a drag, which shows just in the
    // thumb's place.
    DrawButtonBox(dc, l.thumb, false);
}

void PaintWindowScrollBar(HWND window, int bar, ScrollPart pressed)
{
    // Empty for a hidden bar and for SB_CTL, so neither is drawn here.
    const RECT rect = WindowScrollBarRect(window, bar);
    ScrollBarState* s = FindScrollBarState(window, bar);
    if (IsRectEmpty(&rect) || !s)
        return;
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    // With both arrows disabled the whole bar counts as disabled and loses its thumb.
    DrawScrollBar(dc, rect, bar == SB_VERT, *s,
                  IsWindowEnabled(window) && s->disabled_arrows != ESB_DISABLE_BOTH, pressed);
    ReleaseDC(window, dc);
}

void PaintWindowScrollBars(HWND window)
{
    PaintWindowScrollBar(window, SB_HORZ);
    PaintWindowScrollBar(window, SB_VERT);
    // Neither bar paints this square, so it is filled separately when both are shown.
    const RECT corner = ScrollBarCornerRect(window);
    if (IsRectEmpty(&corner))
        return;
    if (HDC dc = GetWindowDC(window)) {
        FillWithSysColour(dc, corner, COLOR_BTNFACE);
        ReleaseDC(window, dc);
    }
}

} // namespace platform

using namespace platform;

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (!info)
        return 0;
    // A control is asked by message; its window procedure passes this on to ScrollBarMessage,
    // which reaches the same apply_info.
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                            reinterpret_cast<LPARAM>(info)));
    return apply_info(window, bar, *info, redraw != FALSE);
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    if (!info)
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    ScrollBarState* s = FindScrollBarState(window, bar);
    // A mask naming no value to read, such as SIF_DISABLENOSCROLL alone, fails and leaves info
    // untouched.
    if (!s || !(info->fMask & SIF_ALL))
        return FALSE;
    fill_info(*s, *info);
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(window, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
    ScrollBarState* s = FindScrollBarState(window, bar);
    if (!s)
        return 0;
    // Copied first because apply_info overwrites it; the caller gets the previous position, unlike
    // SetScrollInfo.
    const int old = s->pos;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    apply_info(window, bar, info, redraw != FALSE);
    return old;
}

int GetScrollPos(HWND window, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(window, SBM_GETPOS, 0, 0));
    ScrollBarState* s = FindScrollBarState(window, bar);
    // A bad window or bar also gives 0, which a caller cannot tell from position 0.
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (bar == SB_CTL) {
        // Checked up front because the message's result is the old position and cannot report
        // failure.
        if (!IsScrollBarControl(window))
            return FALSE;
        SendMessage(window, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minimum),
                    maximum);
        return TRUE;
    }
    if (!FindScrollBarState(window, bar))
        return FALSE;
    // Page and position are not set, but may be reduced to fit the new range, and a window's own
    // bar may appear or vanish.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    apply_info(window, bar, info, redraw != FALSE);
    return TRUE;
}

// Either pointer may be null to skip that value; on failure neither is written.
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &info))
        return FALSE;
    if (minimum)
        *minimum = info.nMin;
    if (maximum)
        *maximum = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    // The comma drops ShowWindow's result, which tells of the earlier visibility, not of success.
    if (bar == SB_CTL)
        return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD styles = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        styles |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        styles |= WS_VSCROLL;
    if (!styles)
        return FALSE;
    // Both styles go in one call, so SB_BOTH costs one frame change. The range and position stay
    // as they are.
    change_bar_styles(window, show ? styles : 0, show ? 0 : styles);
    return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows)
{
    // SB_BOTH becomes two window bars; otherwise the second slot is -1 and is skipped.
    const int bars[2] = {bar == SB_BOTH ? SB_HORZ : static_cast<int>(bar), bar == SB_BOTH ? SB_VERT : -1};
    bool any = false;
    for (int b : bars) {
        if (b < 0)
            continue;
        if (b == SB_CTL) {
            SendMessage(window, SBM_ENABLE_ARROWS, arrows, 0);
            any = true;
            continue;
        }
        if (ScrollBarState* s = FindScrollBarState(window, b)) {
            // Replaces the earlier flags, so ESB_ENABLE_BOTH, being 0, enables both arrows again.
            s->disabled_arrows = arrows & ESB_DISABLE_BOTH;
            PaintWindowScrollBar(window, b);
            any = true;
        }
    }
    return any ? TRUE : FALSE;
}

// The control's messages, answered from the same state as window bars.
namespace platform {
// Works on apply_info and fill_info directly: the public calls answer SB_CTL by sending these same
// messages, so using them here would recurse without end.
LRESULT ScrollBarMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ScrollBarState* s = FindScrollBarState(window, SB_CTL);
    if (!s)
        return 0;
    switch (message) {
        case SBM_SETPOS: {
            const int old = s->pos;
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wparam), 0};
            apply_info(window, SB_CTL, info, lparam != 0);
            return old;
        }
        case SBM_GETPOS: return s->pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            // Both range messages return the position from before the change, as SBM_SETPOS does.
            const int old = s->pos;
            SCROLLINFO info{
                sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wparam), static_cast<int>(lparam), 0, 0, 0};
            apply_info(window, SB_CTL, info, message == SBM_SETRANGEREDRAW);
            return old;
        }
        case SBM_GETRANGE:
            if (auto* minimum = reinterpret_cast<int*>(wparam))
                *minimum = s->min;
            if (auto* maximum = reinterpret_cast<int*>(lparam))
                *maximum = s->max;
            return 0;
        case SBM_ENABLE_ARROWS:
            s->disabled_arrows = static_cast<UINT>(wparam) & ESB_DISABLE_BOTH;
            redraw_bar(window, SB_CTL);
            return TRUE;
        case SBM_SETSCROLLINFO: {
            auto* info = reinterpret_cast<const SCROLLINFO*>(lparam);
            // A null pointer changes nothing and returns the current position.
            return info ? apply_info(window, SB_CTL, *info, wparam != 0) : s->pos;
        }
        case SBM_GETSCROLLINFO: {
            auto* info = reinterpret_cast<SCROLLINFO*>(lparam);
            if (!info || !(info->fMask & SIF_ALL))
                return FALSE;
            fill_info(*s, *info);
            return TRUE;
        }
        default: return 0;
    }
}
} // namespace platform
