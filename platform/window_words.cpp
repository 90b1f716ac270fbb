// window_words.cpp: window words (the extra bytes and the GWLP_ words),
// subclassing through GWLP_WNDPROC, and the window text.
#include "platform/window_kernel.h"

#include <cstring>

using namespace platform;

namespace {
// Several words have two meanings that depend on WS_CHILD: the parent or the owner, and the child
// id or the menu. SetWindowLongPtr makes the same choice when it writes.
LONG_PTR read_word(Window& w, int index)
{
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w.instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
        case GWLP_ID: return (w.style & WS_CHILD) ? w.id : reinterpret_cast<LONG_PTR>(w.menu);
        // The cast through LONG extends the sign, so a style with the top bit set, such as
        // WS_POPUP (0x80000000), comes back negative, as it does from GetWindowLong.
        case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w.style));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w.ex_style));
        case GWLP_USERDATA: return w.user_data;
        default: return 0;
    }
}

// Style changes are announced before and after, as on Windows.
LONG_PTR set_style(HWND window, int index, DWORD value)
{
    // The caller has already checked that the window exists, so this lookup is not tested.
    Window* w = FindOrdinaryWindow(window);
    const DWORD old = index == GWL_STYLE ? w->style : w->ex_style;
    STYLESTRUCT change{old, value};
    // The handler gets a pointer to the structure and may alter styleNew; what it leaves there is
    // what gets stored. It may also destroy the window, hence the new lookup.
    SendMessage(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    if (!(w = FindOrdinaryWindow(window)))
        return 0;
    (index == GWL_STYLE ? w->style : w->ex_style) = change.styleNew;
    SendMessage(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}
} // namespace

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    // Indexes from zero up are byte offsets into the window's extra bytes; the named words have
    // negative indexes.
    if (index >= 0) {
        LONG_PTR value = 0;
        ReadExtraBytes(w->extra, index, &value, sizeof value);
        return value;
    }
    return read_word(*w, index);
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    if (index >= 0) {
        LONG_PTR old = 0;
        // An offset that cannot be read is not written either, and the call answers 0.
        if (!ReadExtraBytes(w->extra, index, &old, sizeof old))
            return 0;
        WriteExtraBytes(w->extra, index, &value, sizeof value);
        return old;
    }
    // Taken before the change, since the old value is the result; a subclass keeps the old
    // procedure from here and passes messages on to it through CallWindowProc.
    const LONG_PTR old = read_word(*w, index);
    switch (index) {
        case GWLP_WNDPROC:
            if (!value)
                return 0;
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_HWNDPARENT:
            // This sets the owner of a top-level window, reduced to a top-level window itself. A
            // child's parent stays as it is here; SetParent moves children.
            if (!(w->style & WS_CHILD))
                w->owner = RootWindow(reinterpret_cast<HWND>(value));
            break;
        case GWLP_ID:
            if (w->style & WS_CHILD)
                w->id = value;
            else
                w->menu = reinterpret_cast<HMENU>(value);
            break;
        case GWL_STYLE:
        // Returns directly, because set_style sends the two notices and works out the old value
        // itself.
        case GWL_EXSTYLE: return set_style(window, index, static_cast<DWORD>(value));
        case GWLP_USERDATA: w->user_data = value; break;
        default: return 0;
    }
    return old;
}

LONG GetWindowLong(HWND window, int index)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    // Reads a LONG from the extra bytes, while GetWindowLongPtr reads a LONG_PTR at the same
    // offset; where the sizes differ, a word should be read with the width it was written in.
    if (index >= 0) {
        LONG value = 0;
        ReadExtraBytes(w->extra, index, &value, sizeof value);
        return value;
    }
    return static_cast<LONG>(read_word(*w, index));
}

LONG SetWindowLong(HWND window, int index, LONG value)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    if (index >= 0) {
        LONG old = 0;
        if (!ReadExtraBytes(w->extra, index, &old, sizeof old))
            return 0;
        WriteExtraBytes(w->extra, index, &value, sizeof value);
        return old;
    }
    // A procedure address does not fit 32 bits; it is set with SetWindowLongPtr.
    if (index == GWLP_WNDPROC)
        return 0;
    // Styles are bit sets and are widened without their sign; other values keep it, so an id of -1
    // stays -1.
    return static_cast<LONG>(SetWindowLongPtr(window, index,
                                              index == GWL_STYLE || index == GWL_EXSTYLE
                                                  ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                  : value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return proc ? proc(window, message, wparam, lparam) : 0;
}

BOOL SetWindowText(HWND window, LPCSTR text)
{
    if (!FindWindowRecord(window))
        return FALSE;
    // The text goes through a message, so that a window procedure or subclass can handle it its
    // own way. Null is sent as an empty string.
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND window, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Ended first, so that the caller has an empty string even if the window is gone or its
    // procedure writes nothing.
    buffer[0] = '\0';
    if (!FindWindowRecord(window))
        return 0;
    return static_cast<int>(
        SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window)
{
    if (!FindWindowRecord(window))
        return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}
