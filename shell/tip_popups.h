// tip_popups.h: the two popups that float over the bars: the tooltip
// ("VN3Pop"), shown after the pointer rests on a button, a drop-down item or
// a window that asked for a tip, and the drop-down grid ("VN3TPop") of a
// button's sub-items, which slides open below its button while the pointer
// stays on it. One of each serves every bar; neither ever takes activation.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

struct ButtonBar;

// The tooltip and the drop-down, when they exist.
extern HWND TooltipWindow;
extern HWND DropDownWindow;

// Tooltip text: lines of at most 200 pixels, at most 8 display lines.
inline constexpr int TipLineWidth = 200;
inline constexpr int TipMaxLines = 8;
inline constexpr int TipTextSize = 128;
inline constexpr COLORREF TipBackground = RGB(255, 255, 223);
// The tooltip stands this far below the point it is shown for.
inline constexpr int TipBelowPoint = 13;
// Each slide tick shows this much more of the drop-down.
inline constexpr int DropDownRevealStep = 8;
// The display option bit of tooltips over buttons ("&Buttons").
inline constexpr int ButtonTipsOption = 16;

// Asks the toolbar's bar for a tip over a window: after `delay` ms of the
// pointer resting in the window (and in `rect` of its client area, none: the
// whole window) the text shows (none: the text of the window's toolbar
// descriptor). Nothing new starts when the same tip already shows.
void ShowPopupTip(HWND window, bool helpLink, const char* text, const RECT* rect, bool enabled, UINT delay);
// Kills the bar's tip timer and hides the tooltip (destroys it when asked).
void HidePopupTip(ButtonBar* bar, bool destroy);
// Hides the tooltip and the drop-down when they exist.
void HideAllPopups();
// Hides and destroys the tooltip.
void DestroyTooltipPopup();
// Shows the text 13 pixels below (x, y) of the owner's client area, topmost,
// without activating it, in the enabled or disabled look.
void ShowTipWindow(HWND owner, const char* text, bool enabled, bool helpLink, int x, int y);
// Gives a showing tooltip new text, sized again where it stands.
void UpdateTipText(const char* text);
// Makes the popup of the class when the variable holds none, sends it
// (first, second) as its set-text message, and shows it at (x, y) of the
// owner's client area, moved left or up so that it stays on the desktop.
void PlacePopupWindow(HWND* window, const char* className, WPARAM first, LPARAM second, HWND owner, int x,
                      int y);
// Opens the help topic that the showing tooltip links to; 1 when it did.
int OpenTipHelpTopic();
// Whether the point (screen) lies in the window's tip request rectangle.
bool IsPointInTipRect(const ButtonBar* bar, POINT screen);
// Whether the window under the point is the one the request names (or a
// direct child of its parent there is).
bool IsPointInTipTarget(const ButtonBar* bar, HWND under, POINT screen);

// The popups forget a bar that goes (its tip hidden, its drop-down closed).
void ForgetBarPopups(ButtonBar* bar);
// Repaints the drop-down when it is open for the bar.
void RepaintDropDownOf(ButtonBar* bar);
// The bar the drop-down belongs to, or none.
ButtonBar* DropDownBar();

LRESULT VN3PopWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT VN3TPopWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The drop-down's private message: reveal 8 more pixels (1) or open fully (0).
inline constexpr UINT DropDownSlideMessage = WM_USER + 65;
