// button_bar.cpp: making and releasing bars, placing their buttons, finding
// them by key and changing their states.
#include "shell/button_bar.h"

#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "shell/busy_animation.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/font_table.h"
#include "shell/tip_popups.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>

// Builds tool bars and keeps their state: it loads or borrows the pictures, places the buttons,
// finds them by number or position and changes how they look. Create or CreateSharingBitmaps comes
// first, then SetButtons, then SetPosition, and Destroy ends the cycle. The button records belong
// to the caller, while the bar keeps a state word of its own for each button; a change goes
// through ItemStateWord and then RedrawItem, which draws at once or invalidates. Bars that share
// take their pictures from SmallSharedBar, which therefore has to outlive them.
ButtonBar* MainCommandButtonBar = nullptr;
ButtonBar* ToolbarButtonBar = nullptr;
ButtonBar* SmallSharedBar = nullptr;

namespace {

// The bar font: the smallest display size of the font table.
constexpr int kBarFontEntry = 0;
// Means no limit: SetPosition uses it when given a right limit of 0.
constexpr int kRightLimit = 32767;

bool load_bitmap(HDC like, int id, HBITMAP* bitmap, HDC* context, HGDIOBJ* old, BITMAP* info)
{
    if (id <= 0)
        return true; // none asked for
    *bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(id));
    if (!*bitmap)
        return false;
    *context = CreateCompatibleDC(like);
    if (!*context)
        return false;
    *old = SelectObject(*context, *bitmap);
    if (info)
        GetObject(*bitmap, sizeof *info, info);
    return true;
}

void release(HDC* context, HGDIOBJ* old, HBITMAP* bitmap)
{
    if (*context) {
        if (*old)
            SelectObject(*context, *old);
        DeleteDC(*context);
    }
    if (*bitmap)
        DeleteObject(*bitmap);
    *context = nullptr;
    *old = nullptr;
    *bitmap = nullptr;
}

// The raised ground in row 0, the sunken one in row 1; row 2 is where a
// button is put together before it goes to the screen.
void draw_grounds(ButtonBar* bar)
{
    HDC dc = bar->backgroundDc;
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    HGDIOBJ old_brush = SelectObject(dc, grey);
    for (int row = 0; row < 2; ++row)
        DrawBevelFrame(dc, 0, row * bar->buttonHeight, bar->buttonWidth, (row + 1) * bar->buttonHeight,
                       row == 0, bar->bevel);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(grey);
}

void free_status(ButtonBar* bar)
{
    FreeBusyAnimationRecord(bar->animation);
    bar->animation = nullptr;
    release(&bar->statusDc, &bar->oldStatus, &bar->statusFace);
    bar->status = nullptr;
    bar->caption[0] = '\0';
}

void make_status(ButtonBar* bar, ButtonRecord* record)
{
    bar->status = record;
    HDC dc = GetDC(bar->owner);
    bar->statusDc = CreateCompatibleDC(dc);
    bar->statusFace = CreateCompatibleBitmap(dc, BusySquare, BusySquare);
    ReleaseDC(bar->owner, dc);
    // The face must be selected before InitBusyAnimationOnContext, which makes its work bitmap to
    // match this context. Without the face the context is still monochrome, and the work bitmap
    // would be too.
    if (bar->statusDc && bar->statusFace)
        bar->oldStatus = SelectObject(bar->statusDc, bar->statusFace);
    bar->animation = NewBusyAnimation();
    if (bar->animation)
        InitBusyAnimationOnContext(bar->animation, bar->statusDc);
    ButtonBar::ResetStatusButton(bar, (ButtonBar::ItemStateWord(bar, record) & ButtonDisabled) != 0);
}

int total_width(const ButtonBar* bar)
{
    int width = 0;
    // Takes the right-most edge, so the records may stand in any order: x values of 0, 30 and 70
    // with buttons 24 wide give 94. A bar without buttons gives 0.
    for (int i = 0; i < bar->count; ++i)
        width = std::max(width, bar->buttons[i].x + bar->buttonWidth);
    return width;
}

} // namespace

void ButtonBar::Clear(ButtonBar* bar)
{
    // Overwrites pointers and handles without freeing them, so a bar in use has to go through
    // Destroy first.
    std::memset(bar, 0, sizeof *bar);
    bar->scale = 1.0;
    bar->right = kRightLimit;
    bar->held = -1;
}

bool ButtonBar::Create(ButtonBar* bar, HWND owner, HWND target, int faceStrip, int extraBitmap,
                       int maskBitmap, int buttonWidth, int buttonHeight, int facesPerRow, int bevel,
                       double scale)
{
    Clear(bar);
    bar->owner = owner;
    bar->target = target;
    bar->scale = scale;
    bar->font = &FontTable[kBarFontEntry];
    TakeTableFont(bar->font);
    // The cast cuts off the fraction: 25 * 1.5 = 37.5 becomes 37. The face pictures are not scaled
    // but centred below at their own size.
    bar->buttonWidth = static_cast<int>(buttonWidth * scale);
    bar->buttonHeight = static_cast<int>(buttonHeight * scale);
    bar->bevel = bevel;
    bar->facesPerRow = facesPerRow > 0 ? facesPerRow : 1;
    bar->bottom = bar->buttonHeight;

    HDC like = GetDC(owner);
    bool ok = true;
    bar->backgroundDc = CreateCompatibleDC(like);
    bar->background = CreateCompatibleBitmap(like, bar->buttonWidth, 3 * bar->buttonHeight);
    if (bar->backgroundDc && bar->background) {
        bar->oldBackground = SelectObject(bar->backgroundDc, bar->background);
        draw_grounds(bar);
    } else {
        ok = false;
    }
    BITMAP info{};
    // The load comes before the test of ok, so each picture is tried even after a failure, and the
    // failure is still remembered.
    ok = load_bitmap(like, faceStrip, &bar->faces, &bar->facesDc, &bar->oldFaces, &info) && ok;
    bar->faceWidth = info.bmWidth / bar->facesPerRow;
    // The strip holds two rows of faces. A face 16 pixels wide in a button of 24 starts at (24 -
    // 16) / 2 = 4.
    bar->faceHeight = info.bmHeight / 2;
    bar->faceX = (bar->buttonWidth - bar->faceWidth) / 2;
    bar->faceY = (bar->buttonHeight - bar->faceHeight) / 2;
    BITMAP extra{};
    ok = load_bitmap(like, extraBitmap, &bar->extra, &bar->extraDc, &bar->oldExtra, &extra) && ok;
    bar->extraWidth = extra.bmWidth;
    ok = load_bitmap(like, maskBitmap, &bar->mask, &bar->maskDc, &bar->oldMask, nullptr) && ok;
    ReleaseDC(owner, like);
    // A false result leaves whatever could be made in the bar, so Destroy is still needed to
    // release it.
    return ok;
}

bool ButtonBar::CreateSharingBitmaps(ButtonBar* bar, HWND owner, HWND target)
{
    Clear(bar);
    bar->owner = owner;
    bar->target = target;
    const ButtonBar* shared = SmallSharedBar;
    if (!shared)
        return false;
    // Tells Destroy to leave the borrowed contexts alone. The bitmap fields stay null. The font is
    // taken again for this bar, because Destroy gives it back for sharing bars too.
    bar->sharing = true;
    bar->scale = shared->scale;
    bar->buttonWidth = shared->buttonWidth;
    bar->buttonHeight = shared->buttonHeight;
    bar->bevel = shared->bevel;
    bar->facesPerRow = shared->facesPerRow;
    bar->faceWidth = shared->faceWidth;
    bar->faceHeight = shared->faceHeight;
    bar->faceX = shared->faceX;
    bar->faceY = shared->faceY;
    bar->backgroundDc = shared->backgroundDc;
    bar->facesDc = shared->facesDc;
    bar->extraDc = shared->extraDc;
    bar->extraWidth = shared->extraWidth;
    bar->maskDc = shared->maskDc;
    bar->font = shared->font;
    if (bar->font)
        TakeTableFont(bar->font);
    bar->bottom = bar->buttonHeight;
    return true;
}

void ButtonBar::Destroy(ButtonBar* bar)
{
    if (!bar)
        return;
    if (bar->owner && IsWindow(bar->owner)) {
        KillTimer(bar->owner, RepeatTimer);
        KillTimer(bar->owner, TipTimer);
        KillTimer(bar->owner, SlideTimer);
    }
    ForgetBarPopups(bar);
    free_status(bar);
    if (!bar->sharing) {
        release(&bar->backgroundDc, &bar->oldBackground, &bar->background);
        release(&bar->facesDc, &bar->oldFaces, &bar->faces);
        release(&bar->extraDc, &bar->oldExtra, &bar->extra);
        release(&bar->maskDc, &bar->oldMask, &bar->mask);
    }
    for (char*& slot : bar->slots) {
        FreeBlock(slot);
        slot = nullptr;
    }
    FreeBlock(bar->states);
    FreeBlock(bar->title);
    FreeBlock(bar->corpusName);
    if (bar->font)
        ReleaseTableFont(bar->font);
    // Nulls the freed pointers, so a second Destroy finds nothing to free.
    Clear(bar);
}

void DeleteButtonBar(ButtonBar* bar)
{
    if (!bar)
        return;
    ButtonBar::Destroy(bar);
    FreeBlock(bar);
}

void ButtonBar::SetButtons(ButtonBar* bar, ButtonRecord* records, int count)
{
    // Runs while the old records are still in place, before the bar turns to the new ones.
    ReleaseHeldButtons(bar, false);
    if (bar->repeating && bar->owner)
        KillTimer(bar->owner, RepeatTimer);
    bar->repeating = false;
    ForgetBarPopups(bar);
    free_status(bar);
    FreeBlock(bar->states);
    bar->states = nullptr;
    // Only the pointer is kept, so the records have to live as long as the bar uses them. A null
    // array or a count of 0 or less empties the bar.
    bar->buttons = records && count > 0 ? records : nullptr;
    bar->count = bar->buttons ? count : 0;
    bar->clicked = nullptr;
    bar->hovered = nullptr;
    bar->tipShown = nullptr;
    bar->held = -1;
    if (bar->count > 0) {
        bar->states = static_cast<std::uint32_t*>(PoolAlloc(sizeof(std::uint32_t) * bar->count));
        if (!bar->states) {
            bar->buttons = nullptr;
            bar->count = 0;
        }
    }
    // Each button starts from the flags of its record. Later changes go to this copy, so two bars
    // over the same records can differ. make_status reads the copy, so it has to be filled first.
    for (int i = 0; i < bar->count; ++i)
        bar->states[i] = bar->buttons[i].flags;
    for (int i = 0; i < bar->count; ++i)
        if (bar->buttons[i].flags & ButtonStatus) {
            make_status(bar, &bar->buttons[i]);
            break;
        }
    bar->totalWidth = total_width(bar);
    if (bar->owner)
        InvalidateRect(bar->owner, nullptr, FALSE);
}

void ButtonBar::SetPosition(ButtonBar* bar, int left, int top, int rightLimit)
{
    bar->left = left;
    bar->top = top;
    bar->right = rightLimit ? rightLimit : kRightLimit;
    bar->bottom = top + bar->buttonHeight;
    if (bar->status) {
        // Puts the status button at the right limit, but at least 4 pixels after the button before
        // it. With left 10, right 400 and buttons 30 wide, x is 360; a neighbour at 340 pushes it
        // to 374. The new x is written into the caller's record.
        const int index = IndexOf(bar, bar->status);
        const int after = index > 0 ? bar->buttons[index - 1].x + bar->buttonWidth + 4 : 0;
        bar->status->x = std::max(bar->right - left - bar->buttonWidth, after);
        bar->totalWidth = total_width(bar);
    }
}

void ButtonBar::SetPositionFromRight(ButtonBar* bar, int rightX, int top)
{
    // Needs the totalWidth worked out by SetButtons: a right edge of 500 and a width of 94 put the
    // left at 406.
    SetPosition(bar, rightX - bar->totalWidth, top, 0);
}

int ButtonBar::IndexOf(const ButtonBar* bar, const ButtonRecord* record)
{
    // A record outside the bar's own array, such as a sub-item, gives -1. ItemStateWord and
    // RedrawItem rely on that.
    if (!record || !bar->buttons || record < bar->buttons || record >= bar->buttons + bar->count)
        return -1;
    return static_cast<int>(record - bar->buttons);
}

RECT ButtonBar::ButtonRect(const ButtonBar* bar, const ButtonRecord* record)
{
    const int x = bar->left + record->x;
    return RECT{x, bar->top, x + bar->buttonWidth, bar->top + bar->buttonHeight};
}

ButtonRecord* ButtonBar::ButtonAtX(ButtonBar* bar, int x)
{
    const int relative = x - bar->left;
    for (int i = 0; i < bar->count; ++i) {
        ButtonRecord& r = bar->buttons[i];
        if (relative >= r.x && relative < r.x + bar->buttonWidth)
            return &r;
    }
    return nullptr;
}

ButtonRecord* ButtonBar::ButtonAtPoint(ButtonBar* bar, int x, int y)
{
    RECT client{};
    if (!bar->owner || !GetClientRect(bar->owner, &client))
        return nullptr;
    const POINT p{x, y};
    if (!PtInRect(&client, p) || y <= bar->top || y >= bar->top + bar->buttonHeight || x >= bar->right)
        return nullptr;
    return ButtonAtX(bar, x);
}

ButtonRecord* ButtonBar::FindButton(ButtonBar* bar, int key)
{
    // The key is the face number. A chooser that has taken a sub-item carries that item's face and
    // is found by it from then on.
    for (int i = 0; i < bar->count; ++i)
        if (bar->buttons[i].face == key)
            return &bar->buttons[i];
    return nullptr;
}

ButtonRecord* ButtonBar::FindOwnerOfSubItem(ButtonBar* bar, int key)
{
    for (int i = 0; i < bar->count; ++i) {
        ButtonRecord& r = bar->buttons[i];
        const int n = r.subItems ? SubItemCount(r.flags) : 0;
        for (int k = 0; k < n; ++k)
            if (r.subItems[k].face == key)
                return &r;
    }
    return nullptr;
}

ButtonRecord* ButtonBar::FindSubItem(ButtonBar* bar, int key)
{
    ButtonRecord* owner = FindOwnerOfSubItem(bar, key);
    if (!owner)
        return nullptr;
    const int n = SubItemCount(owner->flags);
    for (int k = 0; k < n; ++k)
        if (owner->subItems[k].face == key)
            return &owner->subItems[k];
    return nullptr;
}

std::uint32_t& ButtonBar::ItemStateWord(ButtonBar* bar, ButtonRecord* record)
{
    const int index = IndexOf(bar, record);
    // Buttons of the bar use its private word. Other records, such as sub-items, use their own
    // flags, which are common to the bars that use those records. The reference is valid only
    // until SetButtons replaces the states array.
    if (index >= 0 && bar->states)
        return bar->states[index];
    return record->flags;
}

void ButtonBar::ChangeItemState(ButtonBar* bar, ButtonRecord* record, bool clear, std::uint32_t bits,
                                bool redraw)
{
    if (!record)
        return;
    std::uint32_t& word = ItemStateWord(bar, record);
    // With clear true the bits are taken out, which is why callers pass enable here together with
    // ButtonDisabled. An unchanged word returns early and costs no redraw.
    const std::uint32_t changed = clear ? (word & ~bits) : (word | bits);
    if (changed == word)
        return;
    word = changed;
    if (redraw)
        RedrawItem(bar, record, 1);
}

ButtonRecord* ButtonBar::EnableButton(ButtonBar* bar, int key, bool enable)
{
    if (ButtonRecord* r = FindButton(bar, key)) {
        ChangeItemState(bar, r, enable, ButtonDisabled, true);
        return r;
    }
    if (ButtonRecord* s = FindSubItem(bar, key)) {
        // A sub-item has no place on the bar itself, so no redraw is asked for.
        ChangeItemState(bar, s, enable, ButtonDisabled, false);
        return s;
    }
    return nullptr;
}

void ButtonBar::SetButtonPressed(ButtonBar* bar, int key, bool enable, bool up)
{
    ButtonRecord* r = FindButton(bar, key);
    if (!r)
        return;
    std::uint32_t& word = ItemStateWord(bar, r);
    std::uint32_t changed = enable ? (word & ~ButtonDisabled) : (word | ButtonDisabled);
    changed = up ? (changed & ~ButtonDown) : (changed | ButtonDown);
    if (changed == word)
        return;
    word = changed;
    RedrawItem(bar, r, 0);
}

void ButtonBar::SetPressedBit(ButtonBar* bar, int key, bool up)
{
    ButtonRecord* r = FindButton(bar, key);
    if (!r)
        return;
    std::uint32_t& word = ItemStateWord(bar, r);
    const std::uint32_t changed = up ? (word & ~ButtonDown) : (word | ButtonDown);
    if (changed == word)
        return;
    word = changed;
    RedrawItem(bar, r, 0);
}

void ButtonBar::EnableAll(ButtonBar* bar, bool enable)
{
    for (int i = 0; i < bar->count; ++i)
        ChangeItemState(bar, &bar->buttons[i], enable, ButtonDisabled, true);
}

namespace {

// The sub-item becomes what the button shows and sends; it alone is down.
void take_sub_item(ButtonRecord* record, int index)
{
    const int n = SubItemCount(record->flags);
    ButtonRecord& s = record->subItems[index];
    record->face = s.face;
    record->command = s.command;
    record->colour = s.colour;
    std::memcpy(record->tooltip, s.tooltip, sizeof record->tooltip);
    record->tooltip[ButtonCaptionLimit] = '\0';
    record->label = nullptr; // a chooser shows its face, not a label
    for (int k = 0; k < n; ++k)
        record->subItems[k].flags =
            k == index ? (record->subItems[k].flags | ButtonDown) : (record->subItems[k].flags & ~ButtonDown);
}

} // namespace

int ButtonBar::SelectSubItem(ButtonBar* bar, ButtonRecord* record, int index, bool enable)
{
    if (!record)
        return -1;
    ChangeItemState(bar, record, enable, ButtonDisabled, false);
    // An index out of range keeps the face and the choice as they were; only the disabled state
    // can change.
    if (record->subItems && index >= 0 && index < SubItemCount(record->flags))
        take_sub_item(record, index);
    RedrawItem(bar, record, 0);
    return record->face;
}

void ButtonBar::SelectColourItem(ButtonBar* bar, int index, bool enable)
{
    ButtonRecord* r = FindButton(bar, ColourButtonKey);
    if (!r)
        return;
    SelectSubItem(bar, r, index, enable);
    // SelectSubItem has already asked for a redraw, but in a mode that only invalidates, so the
    // changes made from here on still show in it.
    if (index < 0 || index >= SubItemCount(r->flags)) {
        r->colour = -1; // no selection shows no colour
        if (r->subItems)
            for (int k = 0; k < SubItemCount(r->flags); ++k)
                r->subItems[k].flags &= ~ButtonDown;
    }
    // Comes after SelectSubItem, which would otherwise copy the sub-item's tooltip over this text.
    if (!enable)
        std::strcpy(r->tooltip, "Colour");
    RepaintDropDownOf(bar);
}

void ButtonBar::SetButtonCaption(ButtonBar* bar, ButtonRecord* record, const char* text)
{
    if (!record)
        return;
    // The text is gathered in a separate buffer, so it may even point into the tooltip replaced
    // below. Only the first ampersand is dropped. From "&Open", a newline and "Go" come the
    // tooltip "Open" and the label "Go".
    char copy[ButtonTextSize] = {};
    int length = 0;
    bool ampersand = false;
    for (const char* p = text ? text : ""; *p && length < ButtonCaptionLimit; ++p) {
        if (*p == '&' && !ampersand) {
            ampersand = true;
            continue;
        }
        copy[length++] = *p;
    }
    std::memcpy(record->tooltip, copy, sizeof copy);
    record->label = nullptr;
    if (char* newline = std::strchr(record->tooltip, '\n')) {
        *newline = '\0';
        // The label points into the tooltip buffer and owns no memory, so it has to be set anew
        // whenever the tooltip is overwritten.
        record->label = newline + 1;
        // Sets the high bit of characters above 31: "A", 65, becomes 193. The unsigned cast keeps
        // characters above 127 from counting as negative where char is signed.
        if (PrivateFontPresent)
            for (char* p = record->label; *p; ++p)
                if (static_cast<unsigned char>(*p) > 31)
                    *p = static_cast<char>(static_cast<unsigned char>(*p) | 0x80);
    }
    RedrawItem(bar, record, 0);
}

void ButtonBar::RedrawItem(ButtonBar* bar, ButtonRecord* record, int mode)
{
    if (!bar || !record || !bar->owner || IndexOf(bar, record) < 0)
        return;
    // Mode 1 draws immediately; any other mode leaves the drawing to the next WM_PAINT, which can
    // cover several changes at once.
    if (mode == 1) {
        HDC dc = GetDC(bar->owner);
        DrawButton(bar, dc, record);
        ReleaseDC(bar->owner, dc);
    } else {
        const RECT r = ButtonRect(bar, record);
        InvalidateRect(bar->owner, &r, FALSE);
    }
}

int CountCommonTail(const char* a, const char* b, int* lengthA)
{
    // A null text counts as empty. For "reading" and "sing" the tails agree in "ing", which gives
    // 3, with 7 stored in lengthA.
    const int la = a ? static_cast<int>(std::strlen(a)) : 0;
    const int lb = b ? static_cast<int>(std::strlen(b)) : 0;
    if (lengthA)
        *lengthA = la;
    int n = 0;
    while (n < la && n < lb && a[la - 1 - n] == b[lb - 1 - n])
        ++n;
    return n;
}
