// button_bar_input.cpp: what the mouse does to a bar: clicks, spins and
// choosers, the repeat while a button is held, and picks in a drop-down.
#include "corpus/user_options.h"
#include "platform/window.h"
#include "shell/button_bar.h"
#include "shell/tip_popups.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Safe to call on each press: a running timer is left alone. If SetTimer fails, the flag stays
// false and the next press tries again.
void start_repeat(ButtonBar* bar)
{
    if (bar->repeating || !bar->owner)
        return;
    bar->repeating = SetTimer(bar->owner, RepeatTimer, RepeatPeriod, nullptr) != 0;
}

// Index 0 "Less", 1 "More" of a spin: presses it and steps a shown value.
// The step of the result: 1 for Less, 2 for More; -1 for a disabled one.
int press_spin(ButtonBar* bar, ButtonRecord* record, int index)
{
    // Guards the index below, since both Less and More must exist before either is touched.
    if (!record->subItems || SubItemCount(record->flags) < 2)
        return -1;
    ButtonRecord& s = record->subItems[index];
    if (s.flags & ButtonDisabled)
        return -1;
    // A sub-item has no entry in the bar's state words, so the pressed look goes straight into its
    // own flags; ReleaseHeldButtons takes it off again.
    if (s.flags & ButtonAuto) {
        start_repeat(bar);
        s.flags |= ButtonDown;
    }
    if (record->label)
        ButtonBar::StepSpinValue(bar, record, index == 1 ? 1 : -1);
    return index + 1;
}

} // namespace

// Only x picks the button, so the caller must pass on just those clicks that fall within the bar's
// height. The result is the command to send, or -1 for nothing.
int ButtonBar::Click(ButtonBar* bar, int x, bool leftButton)
{
    HidePopupTip(bar, false);
    ButtonRecord* r = ButtonAtX(bar, x);
    if (!r)
        return -1;
    const std::uint32_t state = ItemStateWord(bar, r);
    if (state & ButtonDisabled)
        return -1;
    // Remembered so that the repeat timer can tell whether the pointer is still on the button that
    // was pressed.
    bar->clicked = r;
    if (state & ButtonAuto) {
        start_repeat(bar);
        // The third argument clears the bit, so a button that is already down comes up and one
        // that is up goes down.
        ChangeItemState(bar, r, (state & ButtonDown) != 0, ButtonDown, true);
    }
    int step = 0;
    if (SubItemCount(r->flags) > 0) {
        step = SpinOrCycle(bar, r, leftButton);
        if (step < 0)
            return -1;
    }
    // A spin with command 500 gives 501 for Less (right button) and 502 for More (left button); a
    // chooser or plain button gives 500 itself.
    return r->command + step;
}

int ButtonBar::SpinOrCycle(ButtonBar* bar, ButtonRecord* record, bool leftButton)
{
    if (IsSpinButton(record->flags))
        return press_spin(bar, record, leftButton ? 1 : 0);
    // The chosen index is reduced to 0 so that it doesn't shift the command: a chooser sends the
    // same one whichever item is picked.
    return CycleChoice(bar, record, leftButton) < 0 ? -1 : 0;
}

int ButtonBar::CycleChoice(ButtonBar* bar, ButtonRecord* record, bool forward)
{
    const int n = record->subItems ? SubItemCount(record->flags) : 0;
    if (n <= 0)
        return -1;
    int current = -1;
    for (int k = 0; k < n; ++k) {
        const ButtonRecord& s = record->subItems[k];
        // The button shows its current choice by carrying that item's face or colour, so the
        // choice is found by comparing these and not by a stored index.
        const bool same =
            (record->flags & ButtonColour) ? s.colour == record->colour : s.face == record->face;
        if (same) {
            current = k;
            break;
        }
    }
    if (current >= 0)
        record->subItems[current].flags &= ~ButtonDown;
    int next = current;
    for (int tries = 0; tries < n; ++tries) {
        // With no current item (-1), forward starts at 0 and backward at n - 1. With n = 3 and
        // current 1, forward tries 2, 0, then 1 itself, so a sole enabled item is selected again.
        next = forward ? (next + 1) % n : (next <= 0 ? n - 1 : next - 1);
        if (!(record->subItems[next].flags & ButtonDisabled)) {
            SelectSubItem(bar, record, next, (ItemStateWord(bar, record) & ButtonDisabled) == 0);
            return next;
        }
    }
    return -1;
}

int ButtonBar::StepSpinValue(ButtonBar* bar, ButtonRecord* record, int step)
{
    const int value = record->label ? std::atoi(record->label) : 0;
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs ordered
    // bounds. With maximum 10, stepping up from 9 gives 10, and a further step stays at 10.
    const int stepped = std::clamp(value + step, 0, std::max(0, record->maximum));
    SetSpinValue(bar, record, stepped);
    return stepped;
}

void ButtonBar::SetSpinValue(ButtonBar* bar, ButtonRecord* record, int value)
{
    if (!record)
        return;
    if (record->label) {
        // The value lives in the rest of the record's own text field.
        const std::size_t room =
            static_cast<std::size_t>(record->tooltip + sizeof record->tooltip - record->label);
        // The room runs from the label to the end of the 32-byte field: a label at offset 10 has
        // 22 bytes, terminator included.
        std::snprintf(record->label, room, "%d", value);
    }
    if (record->subItems && SubItemCount(record->flags) >= 2) {
        ButtonRecord& less = record->subItems[0];
        ButtonRecord& more = record->subItems[1];
        // Less is disabled at 0 and More at the maximum. press_spin reads these bits, so a held
        // spin stops sending commands once it reaches its limit.
        less.flags = value <= 0 ? (less.flags | ButtonDisabled) : (less.flags & ~ButtonDisabled);
        more.flags =
            value >= record->maximum ? (more.flags | ButtonDisabled) : (more.flags & ~ButtonDisabled);
    }
    RedrawItem(bar, record, 0);
}

int ButtonBar::PickDropDownItem(ButtonBar* bar, int x, int y, bool leftButton)
{
    (void)leftButton;
    if (bar->held < 0 || bar->held >= bar->count)
        return -1;
    ButtonRecord* r = &bar->buttons[bar->held];
    const int n = r->subItems ? SubItemCount(r->flags) : 0;
    const int columns = std::max(1, r->columns);
    const SIZE item = DropDownItemSize(bar);
    // Negative points must go before the division, which rounds towards zero: -5 / 20 would land
    // on the first row or column.
    if (x < 0 || y < 0 || item.cx <= 0 || item.cy <= 0)
        return -1;
    const int row = y / item.cy;
    const int column = columns >= 2 ? x / item.cx : 0;
    if (column >= columns)
        return -1;
    // With 3 columns and 20 x 20 items, the point (45, 25) is row 1, column 2, index 5. In a
    // single column x isn't divided, so it has no right limit here.
    const int index = row * columns + column;
    if (index >= n || (r->subItems[index].flags & ButtonDisabled))
        return -1;
    if (IsSpinButton(r->flags)) {
        if (r->label)
            StepSpinValue(bar, r, index == 1 ? 1 : -1);
        // The same numbering as press_spin: command + 1 for Less, command + 2 for More. Here the
        // item's place decides, not the mouse button.
        return r->command + index + 1;
    }
    SelectSubItem(bar, r, index, (ItemStateWord(bar, r) & ButtonDisabled) == 0);
    return r->command;
}

void ButtonBar::ReleaseHeldButtons(ButtonBar* bar, bool redraw)
{
    for (int i = 0; i < bar->count; ++i) {
        ButtonRecord& r = bar->buttons[i];
        const std::uint32_t state = ItemStateWord(bar, &r);
        // Only "auto" buttons spring back; a button pressed without that flag keeps its look.
        if ((state & ButtonAuto) && (state & ButtonDown))
            ChangeItemState(bar, &r, true, ButtonDown, redraw);
        const int n = r.subItems && IsSpinButton(r.flags) ? SubItemCount(r.flags) : 0;
        for (int k = 0; k < n; ++k)
            if ((r.subItems[k].flags & ButtonAuto) && (r.subItems[k].flags & ButtonDown))
                r.subItems[k].flags &= ~ButtonDown;
    }
}

void ButtonBar::SendCommand(ButtonBar* bar, int command, bool post)
{
    // Lets callers pass on the -1 of a refused click unchecked.
    if (command < 0)
        return;
    HWND target = bar->target ? bar->target : GetActiveMdiChild();
    if (!target)
        return;
    const auto wparam = static_cast<WPARAM>(static_cast<unsigned>(command) & 0xFFFF);
    if (post)
        PostMessage(target, WM_COMMAND, wparam, 0);
    else
        SendMessage(target, WM_COMMAND, wparam, 0);
}

void ButtonBar::OnTimer(ButtonBar* bar, UINT_PTR id)
{
    switch (id) {
        case RepeatTimer: {
            BOOL left = FALSE;
            const bool down = MouseButtonDown(&left) != 0;
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(bar->owner, &p);
            ButtonRecord* under = ButtonAtPoint(bar, p.x, p.y);
            // The repeat lasts only while a mouse button is down and the pointer stays on the
            // clicked button; otherwise everything held is released and the timer stops.
            if (down && under && under == bar->clicked) {
                if (SubItemCount(under->flags) > 0 && !(ItemStateWord(bar, under) & ButtonDisabled)) {
                    const int step = SpinOrCycle(bar, under, left != FALSE);
                    if (step >= 0)
                        SendCommand(bar, under->command + step, true);
                }
                return;
            }
            ReleaseHeldButtons(bar, true);
            KillTimer(bar->owner, RepeatTimer);
            // Must be reset along with the timer, or start_repeat would refuse to start it for the
            // next press.
            bar->repeating = false;
            return;
        }
        case TipTimer: ShowPendingTip(bar); return;
        case SlideTimer: SlideDropDown(bar); return;
        default: return;
    }
}

void ButtonBar::OnMouseMove(ButtonBar* bar, int x, int y)
{
    ButtonRecord* r = ButtonAtPoint(bar, x, y);
    if (DisplayOptions & ButtonTipsOption) {
        if (r != bar->tipShown && (r || bar->tipShown)) {
            // The tip comes (or goes) once the pointer has rested a while.
            bar->hovered = r;
            // Setting a timer that is already running restarts its delay, so each further move
            // puts the tip off by another full second.
            SetTimer(bar->owner, TipTimer, ButtonTipDelay, nullptr);
        }
    } else {
        HidePopupTip(bar, false);
    }
    if (r && SubItemCount(r->flags) > 0 && !(ItemStateWord(bar, r) & ButtonDisabled))
        OpenDropDown(bar, IndexOf(bar, r));
}

LRESULT ButtonBar::OnMessage(ButtonBar* bar, UINT message, WPARAM first, LPARAM second)
{
    if (!bar)
        return 0;
    switch (message) {
        case WM_TIMER: OnTimer(bar, first); break;
        case WM_MOUSEMOVE: OnMouseMove(bar, GET_X_LPARAM(second), GET_Y_LPARAM(second)); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Posted, so the mouse message is finished before the command is handled.
            SendCommand(bar, Click(bar, GET_X_LPARAM(second), message == WM_LBUTTONDOWN), true);
            break;
        default: break;
    }
    return 0;
}
