// menu_operations.h: small operations on the frame's menu bar that the
// document windows (query, tree and map windows) share when they bring their
// menus and toolbar buttons in line with their state. Each acts on the
// frame's current menu bar; a button key names the toolbar window's button
// that mirrors the item (0: none).
#pragma once

#include "platform/window.h"

// The popup at `popupPosition` of the bar's popup at `barPosition` (one
// further when the active document is maximised and its system menu stands
// first) gets the caption; its items firstId .. firstId + lastIndex are
// checked only at checkedIndex (none when out of that range).
void SetPopupCaptionAndCheck(int barPosition, int popupPosition, bool maximised, const char* caption,
                             int lastIndex, int firstId, int checkedIndex);
// The submenu at a popup's position, or none.
HMENU FramePopupAt(int barPosition, int popupPosition, bool maximised);
// Item `id` reads "Hide" (show false) or "Show", a blank and the text;
// enabled or greyed; the button with the key gets the same state, pressed
// while hidden.
void SetShowHideMenuItemText(int id, int buttonKey, bool enabled, bool show, const char* text);
// The same with a string-table text (at most 30 characters).
void SetShowHideMenuItem(int id, int buttonKey, bool enabled, bool show, int stringId);
// Items firstId and firstId + 1 enabled when value > 0, firstId + 2 when
// value < limit; the toolbar's spin with the key shows the value.
void EnableLessMoreMenuItems(HMENU popup, int firstId, int buttonKey, int value, int limit);
// The item checked (and enabled) by command; the button pressed alike.
void SetMenuCheck(int id, int buttonKey, bool enabled, bool checked);
void SetMenuEnable(int id, int buttonKey, bool enabled);
// Sets the item's text by command, keeping its enabled state.
void SetMenuItemText(int id, const char* text);
