// window_routines.cpp: state handles, the drag, wheels and scroll codes,
// modifier keys and the active document.
#include "shell/window_routines.h"

#include "corpus/services.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/menus.h"
#include "shell/tip_popups.h"
#include "shell/winmain.h"

#include <algorithm>

// Holds helpers and shared state for window procedures. A window's state is reached through a
// local handle in its first word: SetWindowObject stores it, GetWindowObject locks it and
// ReleaseWindowObject frees it. BeginDragCapture fills the drag globals, and SetDragCursor and
// RestoreDragCursor then work from them. WheelToScroll only posts a scroll message; a window
// handling one can pass the code to ComputeScrollPosition, which also sets ScrollMovedForward.
bool ScrollMovedForward = false;
int CtrlKeyState = 0;
int ShiftKeyState = 0;
int DragMode = 0;
HCURSOR DragCursor = nullptr;
HCURSOR DragCursors[2] = {nullptr, nullptr};
HCURSOR CursorBeforeDrag = nullptr;
POINT DragStart{0, 0};

namespace {
CancelHoverHook g_cancel_hover = nullptr;

// The index of the corpus-tree editor's &Edit popup in its bar, and of the
// formula popup in it.
constexpr int kEditPopup = 3;
constexpr int kFormulaItem = 14;
} // namespace

void* GetWindowObject(HWND window, HLOCAL* handle)
{
    // Cleared before any test, so an early return leaves the caller with 0 and not with an old
    // value.
    if (handle)
        *handle = nullptr;
    if (!window || !IsWindow(window))
        return nullptr;
    auto word = reinterpret_cast<HLOCAL>(GetWindowLongPtr(window, 0));
    if (handle)
        *handle = word;
    if (!word)
        return nullptr;
    auto* block = static_cast<void**>(LocalLock(word));
    return block ? *block : nullptr;
}

bool SetWindowObject(HWND window, void* state)
{
    if (!window || !IsWindow(window))
        return false;
    HLOCAL handle = LocalAlloc(LHND, sizeof(void*));
    auto* block = handle ? static_cast<void**>(LocalLock(handle)) : nullptr;
    if (!block) {
        if (handle)
            LocalFree(handle);
        return false;
    }
    *block = state;
    LocalUnlock(handle);
    // The word is written last, so a failed allocation or lock leaves it untouched.
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(handle));
    return true;
}

void ReleaseWindowObject(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    auto handle = reinterpret_cast<HLOCAL>(GetWindowLongPtr(window, 0));
    // The word goes to 0 before the block is freed, so a later GetWindowObject finds no state
    // instead of a stale handle, and a second release does nothing.
    SetWindowLongPtr(window, 0, 0);
    if (handle)
        LocalFree(handle);
}

void KillTimerSafe(HWND window, UINT_PTR* timer)
{
    if (!timer || *timer == 0)
        return;
    KillTimer(window, *timer);
    *timer = 0;
}

int MouseButtonDown(BOOL* left)
{
    const bool l = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    const bool r = (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
    if (!l && !r)
        return 0;
    if (left) {
        // GetAsyncKeyState reports the physical buttons. With the buttons swapped and only the
        // physical right one down, l is false and `left` becomes TRUE.
        const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
        *left = (swapped ? !l : l) ? TRUE : FALSE;
    }
    return 1;
}

LRESULT WheelToScroll(HWND window, UINT message, WPARAM wheel)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(wheel);
    if (delta == 0)
        return 0;
    const bool shift = (LOWORD(wheel) & MK_SHIFT) != 0;
    const bool pages = (LOWORD(wheel) & MK_MBUTTON) != 0;
    // Comparing the two flags does the Shift swap: the vertical wheel without Shift gives false ==
    // false, so vertical; with Shift it gives false == true, so horizontal.
    const bool vertical = (message == WM_MOUSEHWHEEL) == shift;
    // Up (or left) for a positive delta, down (or right) for a negative one;
    // the codes of both bars are the same numbers.
    WORD code = delta > 0 ? (pages ? SB_PAGEUP : SB_LINEUP) : (pages ? SB_PAGEDOWN : SB_LINEDOWN);
    PostMessage(window, vertical ? WM_VSCROLL : WM_HSCROLL, code, 0);
    return 0;
}

// A return of -1 leaves ScrollMovedForward as it was. A line or page code at a limit still returns
// a position: SB_LINEDOWN at 100 with maximum 100 gives 100 and sets the flag to false.
int ComputeScrollPosition(int code, int thumb, int current, int page, int line, int maximum, int shift,
                          bool track)
{
    int position = current;
    switch (code) {
        case SB_LINEUP: position = current - line; break;
        case SB_LINEDOWN: position = current + line; break;
        case SB_PAGEUP: position = current - page; break;
        case SB_PAGEDOWN: position = current + page; break;
        case SB_THUMBTRACK:
            if (!track)
                return -1;
            [[fallthrough]];
        case SB_THUMBPOSITION:
            // Thumb 5 with shift 3 asks for position 40.
            position = thumb << shift;
            if (position == current)
                return -1;
            break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = maximum; break;
        case SB_ENDSCROLL: return -1;
        default: break;
    }
    // std::clamp needs a lower bound that is not above the upper one, so a negative maximum counts
    // as 0.
    position = std::clamp(position, 0, std::max(maximum, 0));
    ScrollMovedForward = position > current;
    return position;
}

HWND GetActiveMdiChild()
{
    if (!MdiClientWindow)
        return nullptr;
    auto active = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    return active && IsWindow(active) ? active : nullptr;
}

void ActivateMdiChild(HWND window)
{
    if (MdiClientWindow && window)
        SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

void ReadShiftCtrlState()
{
    // GetKeyState answers as of the last message this thread took from its queue, unlike the
    // immediate state MouseButtonDown reads.
    CtrlKeyState = GetKeyState(VK_CONTROL) & 0x8000;
    ShiftKeyState = GetKeyState(VK_SHIFT) & 0x8000;
}

void InstallShiftKeyService()
{
    // Each query of the service also refreshes both key variables.
    SetShiftKeyDownService([] {
        ReadShiftCtrlState();
        return ShiftKeyState != 0;
    });
}

CancelHoverHook SetCancelHoverHook(CancelHoverHook hook)
{
    CancelHoverHook old = g_cancel_hover;
    g_cancel_hover = hook;
    return old;
}

void BeginDragCapture(HWND window, int mode, HCURSOR cursor, HCURSOR second)
{
    // The drag globals are set before the hook and HideAllPopups run, so code called from there
    // already sees the new drag.
    DragMode = mode;
    DragCursors[0] = cursor;
    DragCursors[1] = second;
    DragCursor = cursor;
    CursorBeforeDrag = SetCursor(cursor);
    SetCapture(window);
    if (g_cancel_hover)
        g_cancel_hover();
    HideAllPopups();
}

void BeginDragCaptureZone(HWND window, int mode, int x, int y)
{
    const int id = mode <= 5 ? 100 + mode : (mode <= 7 ? 105 : 108);
    BeginDragCapture(window, mode, LoadCursor(AppInstance, MAKEINTRESOURCE(id)), nullptr);
    // BeginDragCapture leaves DragStart alone, so the zone form sets it itself, after the cancel
    // hook has run.
    DragStart = POINT{x, y};
}

void SetDragCursor(int index)
{
    if (index < 0 || index > 1)
        return;
    HCURSOR cursor = DragCursors[index];
    // A drag begun without a second cursor keeps showing the first when index 1 is asked for.
    if (cursor && cursor != DragCursor) {
        DragCursor = cursor;
        SetCursor(cursor);
    }
}

int RestoreDragCursor()
{
    // The test is on DragCursor and not on DragMode.
    if (!DragCursor)
        return 0;
    SetCursor(DragCursor);
    return 1;
}

void RedropComboList(HWND combo)
{
    if (combo && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    }
}

void AddTopTagsMenu()
{
    HMENU edit = GetSubMenu(MenuBars[TreeEditorBar], kEditPopup);
    HMENU formula = edit ? GetSubMenu(edit, kFormulaItem) : nullptr;
    if (!formula)
        return;
    // Once appended, the popup belongs to the formula menu and is destroyed with it. Each call
    // appends another one.
    if (HMENU tags = CreatePopupMenu())
        AppendMenu(formula, MF_POPUP, reinterpret_cast<UINT_PTR>(tags), "&Top Tags");
}
