// query_menus.cpp: the search command of the query window's menu bar, the
// main command bar's search state, and the window's own toolbar.
#include "querywin/query_menus.h"

#include "core/pool.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "querywin/query_window.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/frame_window.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstring>

// Keeps the search command's menu text, the main command bar's search state and the toolbar's
// buttons in step with the query windows, and manages the toolbar that each query window owns. The
// frame's menu and the two shared bars are reached through program-wide pointers, and a function
// whose menu or bar does not exist yet changes nothing. The window's own toolbar lives in
// state->toolbar: creation fills the field once, painting reads it, and destruction empties it
// again.
void SetSearchCommandMenuText(int stringId, bool grayed)
{
    HMENU bar = FrameWindow ? GetMenu(FrameWindow) : nullptr;
    if (!bar)
        return;
    char text[64] = {};
    LoadString(AppInstance, static_cast<UINT>(stringId), text, static_cast<int>(sizeof text));
    // Only the part before the line end belongs in the menu: "Stop\nabc" would become "Stop", and
    // the item "Stop\tF4".
    if (char* end = std::strchr(text, '\n'))
        *end = '\0';
    // At most 63 characters of text, the three of "\tF4" and the end make 67 bytes, so the item is
    // not cut.
    char item[80];
    std::snprintf(item, sizeof item, "%s\tF4", text);
    ModifyMenu(bar, SearchCommandId, MF_BYCOMMAND | MF_STRING | (grayed ? MF_GRAYED : MF_ENABLED),
               SearchCommandId, item);
}

void ResetCommandBarSearch(int stringId, bool redraw)
{
    ButtonBar* bar = MainCommandButtonBar;
    if (!bar)
        return;
    ButtonBar::SetStatusCaptionFromResource(bar, stringId);
    ButtonBar::LoadStatusFace(bar, stringId, redraw);
    SetSearchButtonState(true);
    ClearProgressSlots();
}

void PressCommandBarSearch() { SetSearchButtonState(false); }

void ShowReadingOnCommandBar()
{
    if (ButtonBar* bar = MainCommandButtonBar) {
        ButtonBar::SetStatusCaption(bar, "\nReading", false);
        AnimateStatusButton(1);
    }
}

void ShowQueryButtonsOnToolbar(bool show)
{
    ButtonBar* bar = ToolbarButtonBar;
    if (!bar)
        return;
    if (!show) {
        // An empty set takes the buttons off; the bar itself stays for the next query window.
        ButtonBar::SetButtons(bar, nullptr, 0);
        return;
    }
    const ButtonSet& set = ButtonSets[QueryButtonSet];
    ButtonBar::SetButtons(bar, set.records, set.count);
    ButtonBar::EnableAll(bar, true);
}

void CreateQueryWindowToolbar(QueryWindowState* state)
{
    // A second call while a toolbar exists does nothing, so the first one is not lost.
    if (!state || !state->hwnd || state->toolbar)
        return;
    // The logic commands, on the small shared bar's faces, in the logic
    // area's caption row; their commands go to the window.
    auto* bar = static_cast<ButtonBar*>(AllocBlock(sizeof(ButtonBar)));
    if (!bar)
        return;
    if (!ButtonBar::CreateSharingBitmaps(bar, state->hwnd, state->hwnd)) {
        FreeBlock(bar);
        return;
    }
    const ButtonSet& set = ButtonSets[LogicButtonSet];
    ButtonBar::SetButtons(bar, set.records, set.count);
    ButtonBar::EnableAll(bar, true);
    // Stored only once the bar is complete, so painting cannot meet a half-made one.
    state->toolbar = bar;
}

void DestroyQueryWindowToolbar(QueryWindowState* state)
{
    if (!state)
        return;
    DeleteButtonBar(state->toolbar);
    // Painting tests this field, and creation makes a new bar only when it is null.
    state->toolbar = nullptr;
}

void PaintQueryWindowToolbar(QueryWindowState* state, HDC dc)
{
    // With a logic height of zero there is no caption row to paint in.
    if (state && state->toolbar && state->logicHeight)
        ButtonBar::Paint(state->toolbar, dc);
}
