// own_controls.cpp: the shared resources and classes of the own dialog
// controls, their text drawing, and the two controls without an object:
// BorShade (frames and grooves) and BorStatic (text).
#include "shell/own_controls.h"
#include "shell/draw_resources.h"

#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

// Draws frames, grooves and text for dialog controls and owns the brushes, bitmaps and pen they
// share. RegisterBorControlClasses has to run first, since it fills the shared handles that the
// accessors return and registers the window procedures; FreeBorControlResources undoes both. A
// text control's paint reads its caption into ControlTextBuffer, and DrawControlText splits it
// into lines and hands each to DrawAcceleratorText, which strips the "&" and draws. A shade paints
// its edges and then invalidates the controls it painted over, while a text control has no ground
// and asks its parent to repaint when its text changes.
char ControlTextBuffer[128] = {};
int ThermSharedPosition = 0;

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kEmbossGrey = RGB(160, 160, 160);
// The longest line DrawAcceleratorText draws, without its "&".
constexpr int kAcceleratorTextMax = 99;

// Each pattern brush is kept beside its bitmap because they are two separate objects, and both
// have to be deleted at the end.
struct SharedResources {
    HBITMAP background = nullptr; // bitmap 10
    HBRUSH backgroundBrush = nullptr;
    HBRUSH controlBrush = nullptr;
    HBITMAP focusDots = nullptr; // bitmap 11
    HBRUSH focusDotBrush = nullptr;
    HBITMAP checkFocus = nullptr; // bitmap 14
    HBRUSH checkFocusBrush = nullptr;
    HBITMAP disabled = nullptr; // bitmap 13
    HCURSOR busy = nullptr;
};
SharedResources g;

// Gives null, with a null bitmap, when the bitmap cannot be loaded. Otherwise the caller owns both
// the brush and the bitmap.
HBRUSH pattern_brush(int id, HBITMAP* bitmap)
{
    *bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
    return *bitmap ? CreatePatternBrush(*bitmap) : nullptr;
}

void register_class(const char* name, WNDPROC proc, bool background, int extra)
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // With a null brush, default processing erases nothing, and what lies under the control shows
    // through its text.
    wc.hbrBackground = background ? g.controlBrush : nullptr;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

void delete_object(HGDIOBJ& object)
{
    if (object)
        DeleteObject(object);
    object = nullptr;
}

// Works on a copy because a reference to HGDIOBJ cannot bind to a handle of another type. The
// caller's handle is then cleared here, so freeing it a second time does nothing.
template <typename Handle>
void delete_handle(Handle& handle)
{
    HGDIOBJ object = handle;
    delete_object(object);
    handle = nullptr;
}

// The line without its first "&", and where its underlined letter stands.
struct AcceleratorLine {
    char text[kAcceleratorTextMax + 1] = {};
    int length = 0;
    int underline = -1; // index of the underlined letter, -1 for none
};

// "Sa&ve" becomes "Save" with underline 2. Only the first "&" is special: "&&A&B" becomes "&A&B"
// with nothing underlined, the last "&" being copied as an ordinary character. A lone "&" at the
// end is dropped. Reading stops at the length, at a null character or at 99 characters kept.
AcceleratorLine strip_accelerator(const char* text, int length)
{
    AcceleratorLine line;
    bool taken = false;
    for (int i = 0; i < length && text[i] && line.length < kAcceleratorTextMax; ++i) {
        if (text[i] == '&' && !taken) {
            taken = true;
            if (i + 1 < length && text[i + 1] == '&') {
                line.text[line.length++] = '&'; // "&&": one "&", nothing underlined
                ++i;
            } else if (i + 1 < length && text[i + 1]) {
                // The marker itself is not copied, so the next letter lands at exactly this index.
                line.underline = line.length;
            }
            continue;
        }
        line.text[line.length++] = text[i];
    }
    line.text[line.length] = '\0';
    return line;
}

// A one-pixel line pair through the middle: the first colour above (or left of) the second.
void draw_groove(HDC dc, const RECT& r, bool horizontal, bool sunken)
{
    // The stock black pen stands in while the shared pen has not been made.
    HPEN dark = DarkGreyPen ? DarkGreyPen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HPEN light = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    HGDIOBJ old = SelectObject(dc, sunken ? dark : light);
    if (horizontal) {
        // For top 0 and bottom 10 this is 4, so the pair fills rows 4 and 5 on either side of the
        // middle.
        const int y = (r.top + r.bottom) / 2 - 1;
        MoveToEx(dc, r.left, y, nullptr);
        LineTo(dc, r.right, y);
        SelectObject(dc, sunken ? light : dark);
        MoveToEx(dc, r.left, y + 1, nullptr);
        LineTo(dc, r.right, y + 1);
    } else {
        const int x = (r.left + r.right) / 2 - 1;
        MoveToEx(dc, x, r.top, nullptr);
        LineTo(dc, x, r.bottom);
        SelectObject(dc, sunken ? light : dark);
        MoveToEx(dc, x + 1, r.top, nullptr);
        LineTo(dc, x + 1, r.bottom);
    }
    // The caller's pen goes back in, so the context does not keep the shared pen selected.
    SelectObject(dc, old);
}

} // namespace

void DrawShadeEdges(HDC dc, const RECT& r, bool sunken)
{
    HPEN dark = DarkGreyPen ? DarkGreyPen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HPEN light = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    HGDIOBJ old = SelectObject(dc, sunken ? dark : light);
    // One continuous path: up the left side and along the top in the first pen, then down the
    // right side and back along the bottom in the second. LineTo leaves out its end pixel, so the
    // top right corner takes the second colour, while the bottom left corner keeps the first.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, sunken ? light : dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
}

void RepaintControlsAbove(HWND shade, const RECT& painted)
{
    HWND parent = GetParent(shade);
    if (!parent || IsRectEmpty(&painted))
        return;
    RECT area = painted;
    // Everything is compared in the parent's coordinates: the painted area comes from the shade's,
    // each control's rectangle from the screen's.
    MapWindowPoints(shade, parent, reinterpret_cast<POINT*>(&area), 2);
    // Visits only the siblings that follow the shade in window order; those before it are left
    // alone.
    for (HWND c = GetWindow(shade, GW_HWNDNEXT); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        RECT r{}, overlap{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (!IntersectRect(&overlap, &r, &area))
            continue;
        // InvalidateRect expects the control's own client coordinates, so the overlap is converted
        // once more. Only that part is marked, and its paint comes later.
        MapWindowPoints(parent, c, reinterpret_cast<POINT*>(&overlap), 2);
        InvalidateRect(c, &overlap, TRUE);
    }
}

void RedrawBehind(HWND window)
{
    HWND parent = GetParent(window);
    // A window without a parent has nothing beneath it to repaint, so it is invalidated itself.
    if (!parent) {
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // Marks the area without painting at once; RDW_ALLCHILDREN includes the control itself, so its
    // text is drawn again over the fresh ground.
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void RegisterBorControlClasses()
{
    WNDCLASS existing{};
    // BorBtn stands for all seven classes, which are registered together.
    if (!GetClassInfo(nullptr, BorBtnClass, &existing)) {
        // No class yet (or a window layer started afresh): every handle kept
        // from before is gone with it.
        g = SharedResources{};
        DarkGreyPen = nullptr;
        // Must come before the registrations, because register_class reads this brush.
        g.controlBrush = CreateSolidBrush(kLightGrey);
        // The classes keep the brush they were registered with for as long
        // as they are registered.
        constexpr int kObjectWord = static_cast<int>(sizeof(void*));
        // A shade needs no storage of its own. The others get one pointer-sized word, in which
        // BorStatic keeps its font.
        register_class(BorShadeClass, BorShadeProc, true, 0);
        register_class(BorStaticClass, BorStaticProc, false, kObjectWord);
        register_class(BorBtnClass, BorBtnProc, true, kObjectWord);
        register_class(BorCheckClass, BorCheckProc, true, kObjectWord);
        register_class(BorRadioClass, BorRadioProc, true, kObjectWord);
        register_class(VN3IconClass, VN3IconProc, true, kObjectWord);
        register_class(BorThermClass, BorThermProc, true, kObjectWord);
    }
    // Outside the class test, so a later call still makes the pen if it is missing.
    if (!DarkGreyPen)
        DarkGreyPen = CreatePen(PS_SOLID, 1, kDarkGrey);
    // This one brush decides for the whole group of bitmaps, brushes and cursor below.
    if (!g.backgroundBrush) {
        g.backgroundBrush = pattern_brush(10, &g.background);
        g.focusDotBrush = pattern_brush(11, &g.focusDots);
        g.checkFocusBrush = pattern_brush(14, &g.checkFocus);
        g.disabled = LoadBitmap(nullptr, MAKEINTRESOURCE(13));
        g.busy = LoadCursor(nullptr, IDC_WAIT);
    }
}

void FreeBorControlResources()
{
    // Run when every window is gone: the classes go with their brush.
    delete_handle(g.backgroundBrush);
    delete_handle(g.background);
    delete_handle(DarkGreyPen);
    delete_handle(g.focusDotBrush);
    delete_handle(g.focusDots);
    delete_handle(g.checkFocusBrush);
    delete_handle(g.checkFocus);
    delete_handle(g.disabled);
    for (const char* name : {BorShadeClass, BorStaticClass, BorBtnClass, BorCheckClass, BorRadioClass,
                             VN3IconClass, BorThermClass})
        UnregisterClass(name, nullptr);
    // Comes last, since the classes name this brush as their background until they are
    // unregistered.
    delete_handle(g.controlBrush);
}

HBRUSH DialogBackgroundBrush() { return g.backgroundBrush; }
HBRUSH ControlBackgroundBrush() { return g.controlBrush; }
HBRUSH FocusDotBrush() { return g.focusDotBrush; }
HBRUSH CheckFocusBrush() { return g.checkFocusBrush; }
HBITMAP DisabledPatternBitmap() { return g.disabled; }
HCURSOR BusyCursor() { return g.busy; }

// ---------------------------------------------------------------------------
// Text.

DWORD GetTextExtentPacked(HDC dc, const char* text, int length)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text, length, &size);
    // A text 40 wide and 16 high gives 0x00100028. Each half keeps only 16 bits, so larger extents
    // lose their upper part.
    return (static_cast<DWORD>(size.cy & 0xFFFF) << 16) | static_cast<DWORD>(size.cx & 0xFFFF);
}

int AcceleratorTextWidth(HDC dc, const char* text, int length)
{
    // Measures the stripped line, so that centring and right alignment agree with what is drawn;
    // characters beyond the limit do not count.
    const AcceleratorLine line = strip_accelerator(text, length);
    SIZE size{};
    GetTextExtentPoint32(dc, line.text, line.length, &size);
    return size.cx;
}

void DrawAcceleratorText(HDC dc, int x, int y, const char* text, int length, bool enabled,
                         bool showAccelerators)
{
    const AcceleratorLine line = strip_accelerator(text, length);
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old_colour = GetTextColor(dc);
    if (!enabled) {
        // The white copy goes first so that the grey one covers it and leaves only a light edge. A
        // disabled line gets no underline, whatever showAccelerators says.
        SetTextColor(dc, RGB(255, 255, 255));
        TextOut(dc, x + 1, y + 1, line.text, line.length);
        SetTextColor(dc, kEmbossGrey);
        TextOut(dc, x, y, line.text, line.length);
    } else {
        TextOut(dc, x, y, line.text, line.length);
        if (showAccelerators && line.underline >= 0) {
            SIZE before{}, letter{};
            // The width of the text before the letter gives the start of the underline, and the
            // letter's own width its length. With x 10, 14 before and a letter of 7, the line
            // covers 24 to 30.
            GetTextExtentPoint32(dc, line.text, line.underline, &before);
            GetTextExtentPoint32(dc, line.text + line.underline, 1, &letter);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
            const int under = y + tm.tmAscent + 1;
            MoveToEx(dc, x + before.cx, under, nullptr);
            LineTo(dc, x + before.cx + letter.cx, under);
            SelectObject(dc, old);
        }
    }
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
}

void DrawControlText(HDC dc, const char* text, int width, int alignment, bool enabled, bool showAccelerators)
{
    if (!text)
        return;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int line_height = tm.tmHeight;
    int index = 0;
    // A line feed at the very end yields one more, empty line. The loop ends after the piece that
    // has no line feed behind it.
    for (const char* line = text;; ++index) {
        const char* end = std::strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        int x = 0;
        if (alignment == 1 || alignment == 2) {
            const int w = AcceleratorTextWidth(dc, line, length);
            x = alignment == 1 ? (width - w) / 2 : width - w;
        }
        DrawAcceleratorText(dc, x, line_height * index, line, length, enabled, showAccelerators);
        if (!end)
            break;
        line = end + 1;
    }
}

// ---------------------------------------------------------------------------
// BorShade and BorStatic.

LRESULT BorShadeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        // A disabled window takes no mouse or keyboard input, so the shade does not get in the way
        // of the controls laid on it.
        case WM_CREATE: EnableWindow(window, FALSE); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT r{};
            GetClientRect(window, &r);
            // The low three style bits select the shape, and odd kinds are sunken. Kinds 0 and 7
            // draw nothing.
            const DWORD kind = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)) & 7;
            const bool sunken = kind % 2 == 1;
            if (kind == 1 || kind == 2)
                DrawShadeEdges(dc, r, sunken);
            else if (kind == 3 || kind == 4)
                draw_groove(dc, r, true, sunken);
            else if (kind == 5 || kind == 6)
                draw_groove(dc, r, false, sunken);
            const RECT painted = ps.rcPaint;
            EndPaint(window, &ps);
            // Runs after the shade's own paint has ended and passes on only the rectangle that was
            // painted, so untouched controls are not redrawn.
            RepaintControlsAbove(window, painted);
            return 0;
        }
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

LRESULT BorStaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: EnableWindow(window, FALSE); return 0;
        case WM_SETFONT:
            // Only the handle is kept, in the window's extra word; the font stays the property of
            // whoever sent it and must outlive its use here.
            SetWindowLongPtr(window, 0, static_cast<LONG_PTR>(wparam));
            if (lparam)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtr(window, 0);
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_SETTEXT: {
            // The new text has to be stored first, because the repaint reads it back with
            // GetWindowText.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            // Without a ground of its own the old text goes only when what
            // lies below is painted again.
            RedrawBehind(window);
            return answer;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT r{};
            GetClientRect(window, &r);
            auto font = reinterpret_cast<HFONT>(GetWindowLongPtr(window, 0));
            // With no font set, the text is drawn in the context's default font, and there is
            // nothing to put back.
            HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            // The buffer is shared by all text controls, so it is filled and used within the same
            // paint. Captions are cut to 127 characters.
            GetWindowText(window, ControlTextBuffer, sizeof ControlTextBuffer);
            // The low two style bits serve directly as DrawControlText's alignment.
            const int align = static_cast<int>(GetWindowLong(window, GWL_STYLE) & 3);
            // Our statics are disabled only so that they take no input:
            // their text is drawn as enabled text.
            SetTextColor(dc, RGB(0, 0, 0));
            DrawControlText(dc, ControlTextBuffer, r.right, align, true, true);
            if (old)
                SelectObject(dc, old);
            EndPaint(window, &ps);
            return 0;
        }
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}
