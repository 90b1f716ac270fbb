// tip_popups.cpp: the tooltip and the drop-down grid, and the bars' side of
// them: when a tip is asked for, shown and hidden, when a drop-down opens,
// slides and closes.
#include "shell/tip_popups.h"

#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "shell/button_bar.h"
#include "shell/display_text.h"
#include "shell/frame_window.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/toolbar_windows.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>

// Runs two popups shared by the button bars, a tooltip and a drop-down grid, with one window
// handle and one state record for each. ShowPopupTip stores a request and arms a timer;
// ShowPendingTip then picks the tip from the cursor's place or takes the old one down.
// OpenDropDown creates the grid window, and SlideDropDown reveals it step by step and closes it
// when the cursor leaves. Both windows load their content and size themselves on WM_SETTEXT, so
// PlacePopupWindow sends that before it positions them. WM_DESTROY clears the handle, the state
// and the bar's marks.
HWND TooltipWindow = nullptr;
HWND DropDownWindow = nullptr;

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Room for a tip's lines once fitted ("..." and line ends included).
constexpr int kFittedSize = 2 * TipTextSize + 8;

// The tooltip's own state (one tooltip serves every bar).
struct TipState {
    char text[TipTextSize];   // its own copy of what it was given
    // WM_GETTEXT and painting use this fitted form, so a reader of the window text gets the
    // shortened lines.
    char fitted[kFittedSize]; // the lines as drawn
    bool enabled = true;
    // Each WM_SETTEXT clears this, so whoever sets a text has to set the link afterwards.
    bool helpLink = false;
    int lineHeight = 0;
    // Null when the tip was shown through ShowTipWindow directly. It is a bare pointer, which
    // ForgetBarPopups lets go of when the tip belongs to the bar being dropped.
    ButtonBar* bar = nullptr; // the bar that showed it
    // Tells a tip for a window's request from one for a bar button or a grid item, so
    // ShowPendingTip can leave a request tip that is already up where it is.
    bool forRequest = false;  // it shows the bar's window request
} g_tip;

// The drop-down's state.
struct DropState {
    ButtonBar* bar = nullptr;
    int button = -1;
    int gridWidth = 0;
    int gridHeight = 0;
    // The hidden part is the top of the grid: with a height of 60 and an offset of 40 the window
    // shows rows 40 to 59, and client y 5 is grid y 45.
    int offset = 0; // pixels still hidden
} g_drop;

// The handle alone is not enough, because HidePopupTip and HideAllPopups can hide the window
// without destroying it.
bool tip_showing() { return TooltipWindow && IsWindowVisible(TooltipWindow); }

// Lays the tip's lines out (each at most 200 pixels, at most 8 display
// lines in all) and sizes the window to them.
void measure_tip(HWND window)
{
    HDC dc = GetDC(window);
    g_tip.fitted[0] = '\0';
    int used = 0, widest = 0, height = 0, line_height = 0, length = 0;
    const char* line = g_tip.text;
    bool cut = false;
    while (line) {
        const char* end = std::strchr(line, '\n');
        const int n = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        // The budget counts display lines after fitting, not lines of the source text, so a few
        // long lines can use it up before the text ends.
        if (used >= TipMaxLines) {
            cut = true;
            break;
        }
        // The fitting works on a writable copy, which leaves the given text untouched.
        char piece[kFittedSize] = {};
        std::memcpy(piece, line, static_cast<std::size_t>(std::min(n, kFittedSize - 1)));
        int w = 0, h = 0, lh = 0;
        // The call gets what is left of the budget: after three display lines, five more of the
        // eight.
        const int lines = FitTextWithTabs(dc, &w, &h, &lh, piece, static_cast<int>(sizeof piece),
                                          TipLineWidth, TipMaxLines - used);
        if (length > 0 && length + 1 < kFittedSize)
            g_tip.fitted[length++] = '\n';
        // One byte is held back for the terminating null. If the buffer is full, room falls to
        // zero or below and nothing more is copied.
        const int room = kFittedSize - 1 - length;
        const int take = std::min(static_cast<int>(std::strlen(piece)), std::max(0, room));
        std::memcpy(g_tip.fitted + length, piece, static_cast<std::size_t>(take));
        length += take;
        g_tip.fitted[length] = '\0';
        // A blank line counts as one, so a run of blank lines also reaches the limit.
        used += std::max(1, lines);
        widest = std::max(widest, w);
        height += h;
        line_height = std::max(line_height, lh);
        line = end ? end + 1 : nullptr;
    }
    if (cut) {
        // Lines past the eighth are dropped; the eighth says so.
        const int room = kFittedSize - 1 - length;
        if (room >= 3) {
            std::memcpy(g_tip.fitted + length, "...", 3);
            length += 3;
            g_tip.fitted[length] = '\0';
        }
        const char* last = std::strrchr(g_tip.fitted, '\n');
        last = last ? last + 1 : g_tip.fitted;
        // The dots lengthen the last line after it was measured, so its width is taken again to
        // keep them inside the window.
        widest = std::max(widest, DisplayTextWidth(MeasureDisplayText(dc, last, -1)));
    }
    ReleaseDC(window, dc);
    g_tip.lineHeight = line_height;
    // The position is left alone here; PlacePopupWindow reads this new size and then moves the
    // window.
    SetWindowPos(window, nullptr, 0, 0, DisplayFontOffset + 7 + widest, height + 3,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint_tip(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    // WM_ERASEBKGND is answered without painting, so the whole background is filled here. The
    // nearest device colour keeps the brush from being dithered.
    HBRUSH back = CreateSolidBrush(GetNearestColor(dc, TipBackground));
    FillRect(dc, &client, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, g_tip.enabled ? kBlack : kGrey);
    DrawTextSwitchingFonts(dc, 2, 0, g_tip.lineHeight, g_tip.fitted);
    EndPaint(window, &ps);
}

// The client of the drop-down shows the part of the grid not hidden.
void size_drop_down(HWND window)
{
    // The 2 pixels are the one-pixel border on both sides. A fully hidden grid is thus a window 2
    // pixels high.
    SetWindowPos(window, nullptr, 0, 0, g_drop.gridWidth + 2, g_drop.gridHeight - g_drop.offset + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ButtonRecord* drop_record()
{
    ButtonBar* bar = g_drop.bar;
    // The index is checked against the bar's present count at each use, since the state keeps a
    // number and not the record. The pointer answered belongs to the bar.
    if (!bar || g_drop.button < 0 || g_drop.button >= bar->count)
        return nullptr;
    return &bar->buttons[g_drop.button];
}

// The sub-item under a point of the drop-down's client area, or none.
ButtonRecord* drop_item_at(int x, int y)
{
    ButtonRecord* r = drop_record();
    if (!r || !r->subItems)
        return nullptr;
    const SIZE item = ButtonBar::DropDownItemSize(g_drop.bar);
    const int columns = std::max(1, r->columns);
    // Client y becomes grid y by adding the hidden part, so hits stay right while the grid is
    // still sliding.
    y += g_drop.offset;
    // The cell sizes are tested before the division, which a width of zero would break.
    if (x < 0 || y < 0 || item.cx <= 0 || item.cy <= 0 || x / item.cx >= columns)
        return nullptr;
    // With 3 columns and cells of 20 by 20, the point 45, 25 is row 1, column 2, so index 5. An
    // unfilled cell in the last row gives an index past the count and answers null.
    const int index = (y / item.cy) * columns + (columns >= 2 ? x / item.cx : 0);
    return index < SubItemCount(r->flags) ? &r->subItems[index] : nullptr;
}

void close_drop_down()
{
    // DestroyWindow sends WM_DESTROY before it returns, so the handle and g_drop are already
    // cleared when this ends.
    if (DropDownWindow)
        DestroyWindow(DropDownWindow);
}

} // namespace

// ---- the tooltip ----

LRESULT VN3PopWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lparam);
            // strncpy writes no null when the text fills the room, so the last byte is set by
            // hand. A null text becomes an empty one.
            std::strncpy(g_tip.text, text ? text : "", TipTextSize - 1);
            g_tip.text[TipTextSize - 1] = '\0';
            g_tip.helpLink = false;
            measure_tip(window);
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::strlen(g_tip.fitted));
        case WM_GETTEXT: {
            char* out = reinterpret_cast<char*>(lparam);
            const auto size = static_cast<std::size_t>(wparam);
            if (!out || size == 0)
                return 0;
            std::strncpy(out, g_tip.fitted, size - 1);
            out[size - 1] = '\0';
            return static_cast<LRESULT>(std::strlen(out));
        }
        case WM_PAINT: paint_tip(window); return 0;
        case WM_ERASEBKGND: return 1;
        // A click on the tip must not take the activation from the window the user works in.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case TipHelpLinkMessage: return g_tip.helpLink ? 1 : 0;
        case TipDisabledMessage:
            // The wParam is the reverse of the flag: non-zero means disabled and draws the text
            // grey.
            g_tip.enabled = wparam == 0;
            g_tip.helpLink = lparam != 0;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_DESTROY:
            if (TooltipWindow == window)
                TooltipWindow = nullptr;
            // The bar's mark goes with the window, or the bar would still name a record whose tip
            // is gone.
            if (g_tip.bar)
                g_tip.bar->tipShown = nullptr;
            g_tip.bar = nullptr;
            g_tip.forRequest = false;
            return 0;
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

void PlacePopupWindow(HWND* window, const char* className, WPARAM first, LPARAM second, HWND owner, int x,
                      int y)
{
    if (!*window)
        *window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, "",
                                 WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, 0, 0, nullptr, nullptr,
                                 AppInstance, nullptr);
    if (!*window)
        return;
    // Both window procedures size themselves while handling this, so it has to come before
    // GetWindowRect. The two parameters are passed through as they are: a text for the tip, an
    // index and a bar for the drop-down.
    SendMessage(*window, WM_SETTEXT, first, second);
    RECT size{};
    GetWindowRect(*window, &size);
    const int w = size.right - size.left, h = size.bottom - size.top;
    // With no owner the point is taken as screen coordinates already.
    POINT p{x, y};
    if (owner)
        ClientToScreen(owner, &p);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // A window 100 wide at x 1900 on a desktop ending at 1920 moves to 1820.
    if (p.x + w > desktop.right)
        p.x = desktop.right - w;
    if (p.y + h > desktop.bottom)
        p.y = desktop.bottom - h;
    // Clamping to the left and top comes last, so a window larger than the desktop keeps its upper
    // left corner in view.
    p.x = std::max(p.x, desktop.left);
    p.y = std::max(p.y, desktop.top);
    SetWindowPos(*window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(*window, SW_SHOWNOACTIVATE);
}

void ShowTipWindow(HWND owner, const char* text, bool enabled, bool helpLink, int x, int y)
{
    PlacePopupWindow(&TooltipWindow, TooltipClass, 0, reinterpret_cast<LPARAM>(text), owner, x,
                     y + TipBelowPoint);
    if (!TooltipWindow)
        return;
    // Putting it topmost again raises it over other topmost windows, such as the drop-down it may
    // be explaining.
    SetWindowPos(TooltipWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Sent after the text, because WM_SETTEXT resets the help link.
    SendMessage(TooltipWindow, TipDisabledMessage, enabled ? 0 : 1, helpLink ? 1 : 0);
}

void UpdateTipText(const char* text)
{
    if (!TooltipWindow)
        return;
    // Setting the text clears the help link, so it is carried across. The window is resized to the
    // new text but stays where it is.
    const bool help = g_tip.helpLink;
    SendMessage(TooltipWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    g_tip.helpLink = help;
}

void HidePopupTip(ButtonBar* bar, bool destroy)
{
    // Stopping the timer keeps a tip that is still waiting from appearing after this call.
    if (bar && bar->owner && IsWindow(bar->owner))
        KillTimer(bar->owner, TipTimer);
    if (bar)
        bar->tipShown = nullptr;
    if (!TooltipWindow)
        return;
    if (destroy)
        DestroyWindow(TooltipWindow);
    else
        ShowWindow(TooltipWindow, SW_HIDE);
    // After a destroy the bar is already null and this does nothing; after a mere hide the tip
    // still has its bar, which may be another than the one passed in.
    if (g_tip.bar)
        g_tip.bar->tipShown = nullptr;
    g_tip.forRequest = false;
}

void HideAllPopups()
{
    // The windows are hidden, not destroyed: both handles, g_drop and the running timers stay as
    // they are.
    if (TooltipWindow)
        ShowWindow(TooltipWindow, SW_HIDE);
    if (g_tip.bar)
        g_tip.bar->tipShown = nullptr;
    g_tip.forRequest = false;
    if (DropDownWindow)
        ShowWindow(DropDownWindow, SW_HIDE);
}

void DestroyTooltipPopup()
{
    if (TooltipWindow)
        DestroyWindow(TooltipWindow);
    TooltipWindow = nullptr;
}

int OpenTipHelpTopic()
{
    if (!TooltipWindow || !SendMessage(TooltipWindow, TipHelpLinkMessage, 0, 0))
        return 0;
    // An id below 1 means there is no topic to open, and 0 tells the caller that nothing was
    // opened.
    const int id = NextHighlightedItem();
    if (id < 1)
        return 0;
    OpenHelpContext(id);
    return 1;
}

void ShowPopupTip(HWND window, bool helpLink, const char* text, const RECT* rect, bool enabled, UINT delay)
{
    ButtonBar* bar = ToolbarButtonBar;
    if (!bar || !window)
        return;
    TipRequest& q = bar->request;
    // True when the visible tip already belongs to this same window and area. The request is still
    // refreshed below, but the timer is not started again.
    const bool same = tip_showing() && g_tip.forRequest && g_tip.bar == bar && q.window == window &&
                      (rect ? (!q.wholeWindow && EqualRect(&q.rect, rect)) : q.wholeWindow);
    q.window = window;
    // A null rectangle stands for the whole window; the stored one is then emptied, and
    // IsPointInTipRect asks for the client area when it needs it.
    q.wholeWindow = rect == nullptr;
    q.rect = rect ? *rect : RECT{};
    std::strncpy(q.text, text ? text : "", sizeof q.text - 1);
    q.text[sizeof q.text - 1] = '\0';
    q.helpLink = helpLink;
    q.enabled = enabled;
    if (!same && bar->owner)
        SetTimer(bar->owner, TipTimer, delay, nullptr);
}

bool IsPointInTipRect(const ButtonBar* bar, POINT screen)
{
    const TipRequest& q = bar->request;
    if (!q.window || !IsWindow(q.window))
        return false;
    POINT p = screen;
    ScreenToClient(q.window, &p);
    RECT r = q.rect;
    // The client area is read at the time of the test, so a window resized since the request is
    // still judged correctly.
    if (q.wholeWindow)
        GetClientRect(q.window, &r);
    return PtInRect(&r, p) != FALSE;
}

bool IsPointInTipTarget(const ButtonBar* bar, HWND under, POINT screen)
{
    const TipRequest& q = bar->request;
    if (!q.window || !under)
        return false;
    if (under == q.window)
        return true;
    // WindowFromPoint passes over disabled windows and answers what lies beneath. Asking the
    // parent with ChildWindowFromPoint finds a disabled control too, so it can still have a tip.
    HWND parent = GetParent(q.window);
    if (!parent)
        return false;
    POINT p = screen;
    ScreenToClient(parent, &p);
    return ChildWindowFromPoint(parent, p) == q.window;
}

void ButtonBar::ShowTipForItem(ButtonBar* bar, ButtonRecord* record)
{
    if (!record)
        return;
    if (bar->tipShown == record && tip_showing())
        return; // once per button until another tip replaces it
    // A record that is not among the bar's own buttons is taken as a grid item, so the cursor is
    // converted to the drop-down's coordinates instead of the owner's.
    const bool onDropDown = IndexOf(bar, record) < 0;
    HWND owner = onDropDown ? DropDownWindow : bar->owner;
    if (!owner)
        return;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(owner, &p);
    const std::uint32_t state = ItemStateWord(bar, record);
    ShowTipWindow(owner, record->tooltip, (state & ButtonDisabled) == 0, false, p.x, p.y);
    // The tip window is shared, so the bar that had it before loses its mark before this one takes
    // over.
    if (g_tip.bar && g_tip.bar != bar)
        g_tip.bar->tipShown = nullptr;
    g_tip.bar = bar;
    g_tip.forRequest = false;
    bar->tipShown = record;
}

void ButtonBar::ShowPendingTip(ButtonBar* bar)
{
    POINT p{};
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    bool shown = false;
    TipRequest& q = bar->request;
    // The window request is tried first, then the bar's buttons, then the open grid. If none of
    // them yields a tip, the last block takes everything down.
    if (q.window && IsWindow(q.window) && IsPointInTipTarget(bar, under, p) && IsPointInTipRect(bar, p)) {
        const char* text = ToolbarControlTipText(q.window);
        if (!text)
            text = q.text;
        if (text && *text) {
            shown = true;
            // A request tip already on screen is not placed again, so it does not follow the
            // cursor. It still counts as shown, and the timer goes on running to notice when the
            // cursor leaves.
            if (!(tip_showing() && g_tip.forRequest && g_tip.bar == bar)) {
                POINT c = p;
                ScreenToClient(q.window, &c);
                ShowTipWindow(q.window, text, q.enabled, q.helpLink, c.x, c.y);
                if (g_tip.bar && g_tip.bar != bar)
                    g_tip.bar->tipShown = nullptr;
                g_tip.bar = bar;
                g_tip.forRequest = true;
                // With no button marked, moving back to a button shows its tip anew.
                bar->tipShown = nullptr;
            }
        }
    }
    if (!shown && under && under == bar->owner) {
        POINT c = p;
        ScreenToClient(bar->owner, &c);
        if (ButtonRecord* r = ButtonAtPoint(bar, c.x, c.y)) {
            ShowTipForItem(bar, r);
            shown = true;
        }
    } else if (!shown && under && under == DropDownWindow && g_drop.bar == bar) {
        POINT c = p;
        ScreenToClient(DropDownWindow, &c);
        if (ButtonRecord* s = drop_item_at(c.x, c.y)) {
            ShowTipForItem(bar, s);
            shown = true;
        }
    }
    if (!shown) {
        if (bar->owner)
            KillTimer(bar->owner, TipTimer);
        // Forgetting the request and stopping the timer ends the polling until something arms it
        // again. A tip that belongs to another bar is left standing.
        q = TipRequest{};
        if (g_tip.bar == bar || !g_tip.bar)
            DestroyTooltipPopup();
        bar->tipShown = nullptr;
    }
}

// ---- the drop-down ----

ButtonBar* DropDownBar() { return g_drop.bar; }

void ForgetBarPopups(ButtonBar* bar)
{
    if (!bar)
        return;
    // Call this while the bar is still valid: destroying the windows writes to its held and
    // tipShown fields. Afterwards neither popup state refers to it.
    if (g_drop.bar == bar)
        close_drop_down();
    if (g_tip.bar == bar)
        DestroyTooltipPopup();
    if (ToolbarButtonBar == bar)
        bar->request = TipRequest{};
}

void RepaintDropDownOf(ButtonBar* bar)
{
    if (DropDownWindow && g_drop.bar == bar)
        InvalidateRect(DropDownWindow, nullptr, FALSE);
}

void ButtonBar::OpenDropDown(ButtonBar* bar, int index)
{
    if (index < 0 || index >= bar->count)
        return;
    if (DropDownWindow && g_drop.bar == bar && bar->held == index)
        return;
    // The close must come before held is set, because WM_DESTROY puts held back to -1 and the old
    // drop-down may belong to this same bar.
    close_drop_down();
    const ButtonRecord& r = bar->buttons[index];
    bar->held = index;
    PlacePopupWindow(&DropDownWindow, DropDownClass, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(bar), bar->owner, bar->left + r.x - 1,
                     bar->top + bar->buttonHeight);
    // If no window could be made, held is undone so the button does not stay pressed.
    if (!DropDownWindow) {
        bar->held = -1;
        return;
    }
    // Without a timer nothing would slide the grid open, so it is revealed in one go.
    if (!SetTimer(bar->owner, SlideTimer, SlidePeriod, nullptr))
        SendMessage(DropDownWindow, DropDownSlideMessage, 0, 0);
}

void ButtonBar::SlideDropDown(ButtonBar* bar)
{
    // The timer can outlive its drop-down or find it taken over by another bar; it then stops
    // itself and releases the button.
    if (!DropDownWindow || g_drop.bar != bar) {
        KillTimer(bar->owner, SlideTimer);
        bar->held = -1;
        return;
    }
    POINT p{};
    GetCursorPos(&p);
    RECT area{};
    GetWindowRect(DropDownWindow, &area);
    // The whole grid's place, and above it the bar's row with the button.
    area.bottom = area.top + g_drop.gridHeight + 2;
    // The bottom was worked out from the old top, so the top may be raised only now. Using the
    // full grid height keeps the popup open when the cursor is over a part not yet revealed.
    area.top -= bar->buttonHeight;
    HWND under = WindowFromPoint(p);
    if (PtInRect(&area, p) && under &&
        (under == DropDownWindow || under == TooltipWindow || under == bar->owner)) {
        // The timer is not stopped once the grid is fully open: later steps change nothing, but
        // the same check goes on watching for the cursor to leave.
        SendMessage(DropDownWindow, DropDownSlideMessage, 1, 0);
        return;
    }
    close_drop_down();
}

void ButtonBar::OnDropDownMouseMove(ButtonBar* bar, int x, int y)
{
    if (!(DisplayOptions & ButtonTipsOption))
        return;
    ButtonRecord* s = drop_item_at(x, y);
    // Setting the timer again restarts the delay, so the tip waits until the mouse rests. Over an
    // empty cell the item is null, and if a tip is up the timer then lets ShowPendingTip remove
    // it.
    if (s != bar->tipShown) {
        bar->hovered = s;
        SetTimer(bar->owner, TipTimer, ButtonTipDelay, nullptr);
    }
}

LRESULT VN3TPopWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SETTEXT: {
            g_drop = DropState{};
            // The message carries no text here: lParam is the bar and wParam the button index. The
            // old state is cleared first so that drop_record sees only the new pair.
            g_drop.bar = reinterpret_cast<ButtonBar*>(lparam);
            g_drop.button = static_cast<int>(wparam);
            ButtonRecord* r = drop_record();
            if (r) {
                const SIZE item = ButtonBar::DropDownItemSize(g_drop.bar);
                const int columns = std::max(1, r->columns);
                // Rounds up to whole rows: 7 items in 3 columns give (7 + 2) / 3 = 3.
                const int rows = (SubItemCount(r->flags) + columns - 1) / columns;
                g_drop.gridWidth = columns * item.cx;
                g_drop.gridHeight = rows * item.cy;
            }
            g_drop.offset = g_drop.gridHeight; // it starts hidden and slides open
            size_drop_down(window);
            return TRUE;
        }
        case DropDownSlideMessage:
            // A non-zero wParam reveals one step and stops at zero; a zero wParam opens the whole
            // grid at once.
            g_drop.offset = wparam ? std::max(0, g_drop.offset - DropDownRevealStep) : 0;
            size_drop_down(window);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (ButtonRecord* r = drop_record())
                ButtonBar::PaintDropDown(g_drop.bar, dc, r, g_drop.offset);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
            if (g_drop.bar)
                ButtonBar::OnDropDownMouseMove(g_drop.bar, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            // The bar is kept in a local because the command below may close the drop-down, which
            // empties g_drop.
            ButtonBar* bar = g_drop.bar;
            if (!bar)
                return 0;
            HidePopupTip(bar, false);
            // Picking works in grid coordinates, hence the offset added to y. The last argument
            // tells a left click from a right one.
            const int command = ButtonBar::PickDropDownItem(
                bar, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) + g_drop.offset, message == WM_LBUTTONDOWN);
            ButtonBar::SendCommand(bar, command, false);
            // The command may have destroyed this window, so it is checked before repainting.
            if (IsWindow(window))
                InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_DESTROY:
            if (DropDownWindow == window)
                DropDownWindow = nullptr;
            // The bar has to be read before g_drop is reset at the end. Releasing the button and
            // stopping the slide timer here covers each way the window can be destroyed.
            if (ButtonBar* bar = g_drop.bar) {
                bar->held = -1;
                if (bar->owner && IsWindow(bar->owner))
                    KillTimer(bar->owner, SlideTimer);
            }
            g_drop = DropState{};
            return 0;
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}
