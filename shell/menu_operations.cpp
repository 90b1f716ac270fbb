// menu_operations.cpp: the shared menu operations of the document windows.
#include "shell/menu_operations.h"

#include "platform/menus.h"
#include "platform/resources.h"
#include "shell/button_bar.h"
#include "shell/frame_window.h"
#include "shell/winmain.h"

#include <cstdio>

namespace {

// Looks up the frame's present menu bar afresh on each call, so the operations here act on
// whichever bar is attached at that moment and hold no handle between calls. Without a frame or
// bar the menu part is skipped, while an operation that also has a toolbar button still updates
// it. Button keys of zero or less mean no button.
HMENU frame_bar() { return FrameWindow ? GetMenu(FrameWindow) : nullptr; }

// The last flag is inverted on its way to the toolbar: a checked item, or one reading "Show",
// arrives there as false.
void set_button(int key, bool enabled, bool pressed)
{
    if (key > 0)
        if (ButtonBar* bar = ToolbarButtonBar)
            ButtonBar::SetButtonPressed(bar, key, enabled, !pressed);
}

UINT enable_flag(bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; }

} // namespace

// A maximised document shifts positions by one, so barPosition 1 looks up position 2. A negative
// popupPosition returns the bar's popup itself instead of a submenu.
HMENU FramePopupAt(int barPosition, int popupPosition, bool maximised)
{
    HMENU bar = frame_bar();
    HMENU top = bar ? GetSubMenu(bar, barPosition + (maximised ? 1 : 0)) : nullptr;
    return top && popupPosition >= 0 ? GetSubMenu(top, popupPosition) : top;
}

void SetPopupCaptionAndCheck(int barPosition, int popupPosition, bool maximised, const char* caption,
                             int lastIndex, int firstId, int checkedIndex)
{
    HMENU bar = frame_bar();
    HMENU top = bar ? GetSubMenu(bar, barPosition + (maximised ? 1 : 0)) : nullptr;
    HMENU popup = top ? GetSubMenu(top, popupPosition) : nullptr;
    if (!popup)
        return;
    if (caption) {
        // ModifyMenu replaces the item's flags as a whole, so the greyed state is read first and
        // passed back in.
        const UINT state = GetMenuState(top, static_cast<UINT>(popupPosition), MF_BYPOSITION);
        ModifyMenu(top, static_cast<UINT>(popupPosition), MF_BYPOSITION | MF_POPUP | (state & MF_GRAYED),
                   reinterpret_cast<UINT_PTR>(popup), caption);
    }
    // With firstId 600, lastIndex 2 and checkedIndex 1, items 600 to 602 are visited and only 601
    // is checked; checkedIndex -1 clears them all.
    for (int i = 0; i <= lastIndex; ++i)
        CheckMenuItem(popup, static_cast<UINT>(firstId + i),
                      MF_BYCOMMAND | (i == checkedIndex ? MF_CHECKED : MF_UNCHECKED));
}

void SetShowHideMenuItemText(int id, int buttonKey, bool enabled, bool show, const char* text)
{
    if (HMENU bar = frame_bar()) {
        // Longer captions are cut to 63 characters by snprintf.
        char item[64];
        std::snprintf(item, sizeof item, "%s %s", show ? "Show" : "Hide", text ? text : "");
        ModifyMenu(bar, static_cast<UINT>(id), MF_BYCOMMAND | MF_STRING | enable_flag(enabled),
                   static_cast<UINT_PTR>(id), item);
    }
    set_button(buttonKey, enabled, show);
}

void SetShowHideMenuItem(int id, int buttonKey, bool enabled, bool show, int stringId)
{
    // Room for 30 characters and the terminator; zero-filled, so a string that fails to load
    // leaves an empty text.
    char text[31] = {};
    LoadString(AppInstance, static_cast<UINT>(stringId), text, static_cast<int>(sizeof text));
    SetShowHideMenuItemText(id, buttonKey, enabled, show, text);
}

// With limit 5, value 0 greys the first two items and enables the third, value 5 does the reverse,
// and values between enable all three.
void EnableLessMoreMenuItems(HMENU popup, int firstId, int buttonKey, int value, int limit)
{
    if (popup) {
        EnableMenuItem(popup, static_cast<UINT>(firstId), MF_BYCOMMAND | enable_flag(value > 0));
        EnableMenuItem(popup, static_cast<UINT>(firstId + 1), MF_BYCOMMAND | enable_flag(value > 0));
        EnableMenuItem(popup, static_cast<UINT>(firstId + 2), MF_BYCOMMAND | enable_flag(value < limit));
    }
    if (buttonKey > 0)
        if (ButtonBar* bar = ToolbarButtonBar)
            if (ButtonRecord* record = ButtonBar::FindButton(bar, buttonKey)) {
                // The limit is stored first, so the record already carries it when the value is
                // set.
                record->maximum = limit;
                ButtonBar::SetSpinValue(bar, record, value);
            }
}

void SetMenuCheck(int id, int buttonKey, bool enabled, bool checked)
{
    if (HMENU bar = frame_bar()) {
        // Check mark and enabling are separate states, each changed by its own call without
        // disturbing the other.
        CheckMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | enable_flag(enabled));
    }
    set_button(buttonKey, enabled, checked);
}

void SetMenuEnable(int id, int buttonKey, bool enabled)
{
    if (HMENU bar = frame_bar())
        EnableMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | enable_flag(enabled));
    if (buttonKey > 0)
        if (ButtonBar* bar = ToolbarButtonBar)
            ButtonBar::EnableButton(bar, buttonKey, enabled);
}

void SetMenuItemText(int id, const char* text)
{
    HMENU bar = frame_bar();
    if (!bar || !text)
        return;
    const UINT state = GetMenuState(bar, static_cast<UINT>(id), MF_BYCOMMAND);
    // An unknown id yields -1, whose set bits would otherwise read as both greyed and checked.
    if (state == static_cast<UINT>(-1))
        return;
    // Carries over the check mark as well as the greyed state, and repeats the id so that the item
    // keeps its command.
    ModifyMenu(bar, static_cast<UINT>(id), MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
               static_cast<UINT_PTR>(id), text);
}
