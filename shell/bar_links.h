// bar_links.h: what the dialogs and the start-up box take from the button
// bars and their tooltips: the combo items drawn as the toolbar's, the faces
// of the small shared bar, button hints, the speech buttons of the main
// bar, its title, and whether the main command bar shows (the search then
// shows its progress there instead of in the progress dialog), and the busy
// figure of the progress dialog. The defaults call the bars; tests put in
// their own.
#pragma once

#include "platform/controls.h"
#include "platform/gdi_types.h"

struct BarLinks {
    // Fills an owner-drawn list or combo item's ground (selected: the
    // highlight colour with white text) and clips the context to the item;
    // false when there is nothing more to draw.
    bool (*prepareComboItem)(DRAWITEMSTRUCT* item);
    // Draws face `face` of the small shared bar at (x, y): state bit 1
    // pressed, bit 2 disabled.
    void (*drawSmallBarFace)(HDC dc, int x, int y, int face, int state);
    // Shows a control's hint in the tooltip after the delay (greyed for a
    // disabled control).
    void (*showHint)(HWND control, const char* text, bool greyed, UINT delay);
    // Takes the speech buttons out of the main bar's set.
    void (*removeExtraMainButtons)();
    // Shows the program's and the corpus's name in the main bar.
    void (*setTitleText)();
    // Whether the main command bar shows now.
    bool (*mainCommandBarShown)();
    // The busy animation drawn in a control (the progress dialog's 11):
    // made, advanced one frame a search step, and freed.
    void (*initBusyAnimation)(HWND control);
    void (*stepBusyAnimation)(HWND control);
    void (*freeBusyAnimation)(HWND control);
};

// The installed links (the defaults until the bars install theirs).
extern BarLinks Bars;
// The defaults.
BarLinks DefaultBarLinks();

// Face states of drawSmallBarFace.
inline constexpr int SmallFacePressed = 1;
inline constexpr int SmallFaceDisabled = 2;
