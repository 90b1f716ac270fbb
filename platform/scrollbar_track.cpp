// scrollbar_track.cpp: following the mouse on a scroll bar. A press on an
// arrow or the page area sends its code at once and again while the button
// stays down over it; a press on the thumb drags it, sending SB_THUMBTRACK
// for each new position, then SB_THUMBPOSITION when the button comes up;
// every press ends with SB_ENDSCROLL. The loop takes the mouse messages
// itself (the window procedure never sees them) and dispatches the rest.
#include "platform/scrollbar.h"

#include "platform/backend.h"
#include "platform/message_queue.h"
#include "platform/window_kernel.h"

#include <algorithm>

namespace platform {
namespace {
// Auto-repeat: the first repeat after this delay, then one every period.
constexpr ULONGLONG kRepeatDelay = 400;
constexpr ULONGLONG kRepeatPeriod = 50;

WORD code_of(ScrollPart part)
{
    switch (part) {
        case ScrollPart::LineUp: return SB_LINEUP;
        case ScrollPart::PageUp: return SB_PAGEUP;
        case ScrollPart::PageDown: return SB_PAGEDOWN;
        case ScrollPart::LineDown: return SB_LINEDOWN;
        default: return SB_ENDSCROLL;
    }
}

class Tracker {
public:
    Tracker(HWND window, int bar) : window_(window), bar_(bar)
    {
        const bool control = bar == SB_CTL;
        vertical_ = control ? (GetWindowLong(window, GWL_STYLE) & SBS_VERT) != 0 : bar == SB_VERT;
        target_ = control ? GetParent(window) : window;
        lparam_ = control ? reinterpret_cast<LPARAM>(window) : 0;
    }

    void run(POINT start)
    {
        ScrollBarState* s = state();
        if (!s || !IsWindowEnabled(window_) || s->disabled_arrows == ESB_DISABLE_BOTH)
            return;
        part_ = HitScrollPart(layout(), vertical_, start);
        if (part_ == ScrollPart::None)
            return;
        if ((part_ == ScrollPart::LineUp && (s->disabled_arrows & ESB_DISABLE_LTUP)) ||
            (part_ == ScrollPart::LineDown && (s->disabled_arrows & ESB_DISABLE_RTDN)) || !CanScroll(*s))
            return;
        SetCapture(window_);
        if (part_ == ScrollPart::Thumb) {
            const ScrollLayout l = layout();
            grab_ = vertical_ ? start.y - l.thumb.top : start.x - l.thumb.left;
            s->tracking = true;
            s->track_pos = s->pos;
            set_pressed(ScrollPart::Thumb);
        } else {
            pressed_shown_ = true;
            set_pressed(part_);
            send(code_of(part_), 0);
            repeat_due_ = CurrentBackend().now_ms() + kRepeatDelay;
        }
        last_point_ = start;
        loop();
        finish();
    }

private:
    ScrollBarState* state() { return FindScrollBarState(window_, bar_); }

    // The bar's rectangle on the screen, looked up afresh: the program may
    // move or resize the window while it scrolls.
    RECT bar_on_screen()
    {
        if (bar_ == SB_CTL) {
            RECT r{};
            GetClientRect(window_, &r);
            POINT origin{0, 0};
            ClientToScreen(window_, &origin);
            OffsetRect(&r, origin.x, origin.y);
            return r;
        }
        RECT r = WindowScrollBarRect(window_, bar_);
        RECT outer{};
        GetWindowRect(window_, &outer);
        OffsetRect(&r, outer.left, outer.top);
        return r;
    }

    ScrollLayout layout()
    {
        ScrollBarState* s = state();
        return s ? LayoutScrollBar(bar_on_screen(), vertical_, *s) : ScrollLayout{};
    }

    void send(WORD code, int position)
    {
        SendMessage(target_, vertical_ ? WM_VSCROLL : WM_HSCROLL,
                    MAKEWPARAM(code, static_cast<WORD>(position)), lparam_);
    }

    void set_pressed(ScrollPart part)
    {
        if (!IsWindow(window_))
            return;
        if (bar_ == SB_CTL) {
            if (ScrollBarState* s = state())
                s->pressed = part;
            InvalidateRect(window_, nullptr, FALSE);
            UpdateWindow(window_);
        } else {
            PaintWindowScrollBar(window_, bar_, part);
        }
    }

    void move_to(POINT p)
    {
        last_point_ = p;
        ScrollBarState* s = state();
        if (!s)
            return;
        if (part_ == ScrollPart::Thumb) {
            const ScrollLayout l = layout();
            const int along = vertical_ ? p.y - l.track.top : p.x - l.track.left;
            const int position = ScrollPositionFromThumbOffset(l, vertical_, *s, along - grab_);
            if (position == s->track_pos)
                return;
            s->track_pos = position;
            set_pressed(ScrollPart::Thumb);
            send(SB_THUMBTRACK, position);
            return;
        }
        const bool over = HitScrollPart(layout(), vertical_, p) == part_;
        if (over != pressed_shown_) {
            pressed_shown_ = over;
            set_pressed(over ? part_ : ScrollPart::None);
        }
    }

    // Repeats the code while the button is held over the part; a page part
    // stops once the thumb has reached the mouse.
    void repeat_if_due()
    {
        if (part_ == ScrollPart::Thumb || !repeat_due_ || CurrentBackend().now_ms() < repeat_due_)
            return;
        repeat_due_ = CurrentBackend().now_ms() + kRepeatPeriod;
        if (HitScrollPart(layout(), vertical_, last_point_) == part_) {
            send(code_of(part_), 0);
            if (IsWindow(window_) && pressed_shown_)
                set_pressed(part_);
        }
    }

    void loop()
    {
        for (;;) {
            if (!IsWindow(window_) || GetCapture() != window_)
                return;
            MSG msg;
            if (!NextMessage(&msg, nullptr, 0, 0, true)) {
                std::optional<ULONGLONG> deadline = NextTimerDue();
                if (repeat_due_ && part_ != ScrollPart::Thumb)
                    deadline = deadline ? std::min(*deadline, repeat_due_) : repeat_due_;
                // Nothing can come any more (a headless run without the
                // button's release): the press ends here.
                if (!CurrentBackend().wait_for_events(deadline))
                    return;
                repeat_if_due();
                continue;
            }
            switch (msg.message) {
                case WM_QUIT: PostQuitMessage(static_cast<int>(msg.wParam)); return;
                case WM_MOUSEMOVE: move_to(msg.pt); break;
                case WM_LBUTTONUP: move_to(msg.pt); return;
                case WM_KEYDOWN:
                    if (msg.wParam == static_cast<WPARAM>(VK_ESCAPE))
                        return;
                    break;
                case WM_LBUTTONDOWN:
                case WM_LBUTTONDBLCLK:
                case WM_RBUTTONDOWN:
                case WM_RBUTTONUP:
                case WM_MBUTTONDOWN:
                case WM_MBUTTONUP:
                case WM_MOUSEWHEEL:
                case WM_MOUSEHWHEEL:
                case WM_KEYUP:
                case WM_CHAR: break; // the bar holds the mouse and the keys until released
                default:
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                    break;
            }
            repeat_if_due();
        }
    }

    void finish()
    {
        if (GetCapture() == window_)
            ReleaseCapture();
        if (!IsWindow(window_))
            return;
        if (ScrollBarState* s = state(); s && part_ == ScrollPart::Thumb) {
            s->tracking = false;
            const int position = s->track_pos;
            set_pressed(ScrollPart::None);
            send(SB_THUMBPOSITION, position);
        } else {
            set_pressed(ScrollPart::None);
        }
        if (IsWindow(target_))
            send(SB_ENDSCROLL, 0);
    }

    HWND window_;
    int bar_;
    bool vertical_ = true;
    HWND target_ = nullptr;
    LPARAM lparam_ = 0;
    ScrollPart part_ = ScrollPart::None;
    int grab_ = 0;
    bool pressed_shown_ = false;
    POINT last_point_{};
    ULONGLONG repeat_due_ = 0;
};
} // namespace

void TrackScrollBar(HWND window, int bar, POINT screen) { Tracker(window, bar).run(screen); }

} // namespace platform
