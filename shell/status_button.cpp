// status_button.cpp: the main command bar's status button (the search
// button with its caption, its face and its busy figure), the two progress
// slots beside it, and the toolbar window's title.
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "shell/busy_animation.h"
#include "shell/button_bar.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/font_table.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the status button of the command bar, the two text slots to its left and the title strings
// up to date. Setters store the new caption, face or text in the ButtonBar and ask for a repaint,
// mostly only when something changed; DrawSlot later paints a slot from what is stored. The free
// functions work on the main bar and do nothing while there is none, whereas the ButtonBar members
// take the bar as an argument. Slot strings and titles are heap blocks the bar owns, so each is
// freed before it is replaced.
constexpr int kStartCaption = 5205; // "Start &QTF Search\nStart!"
constexpr int kStartFace = 5205;
constexpr int kStartFaceGreyed = 5206;
// A slot: 20 pixels high, one every 29 pixels; 5 pixels a character.
constexpr int kSlotHeight = 20;
constexpr int kSlotPitch = 29;
constexpr int kSlotCharWidth = 5;
constexpr int kSlotMarginRight = 3;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

ButtonBar* main_bar() { return MainCommandButtonBar; }

} // namespace

void ButtonBar::SetStatusCaption(ButtonBar* bar, const char* text, bool disabled)
{
    if (!bar || !bar->status)
        return;
    // Comes before the comparison of captions, so the button can be enabled or greyed even if its
    // text stays the same.
    ChangeItemState(bar, bar->status, !disabled, ButtonDisabled, true);
    const char* t = text ? text : "";
    // Compared only as far as the stored copy reaches, so an overlong text matches its own cut
    // copy and is not set again.
    if (std::strncmp(t, bar->caption, ButtonCaptionLimit) == 0)
        return;
    std::strncpy(bar->caption, t, ButtonCaptionLimit);
    // strncpy writes no null when the text fills the limit, so the buffer needs ButtonCaptionLimit
    // + 1 characters.
    bar->caption[ButtonCaptionLimit] = '\0';
    SetButtonCaption(bar, bar->status, t);
}

void ButtonBar::SetStatusCaptionFromResource(ButtonBar* bar, int stringId)
{
    // Room for 40 characters and the null; LoadString cuts what is longer.
    char text[41] = {};
    LoadString(AppInstance, static_cast<UINT>(stringId), text, sizeof text);
    SetStatusCaption(bar, text, false);
}

void ButtonBar::ResetStatusButton(ButtonBar* bar, bool disabled)
{
    if (!bar || !bar->status)
        return;
    char text[41] = {};
    LoadString(AppInstance, kStartCaption, text, sizeof text);
    SetStatusCaption(bar, text, disabled);
    // The face changes without a repaint of its own; the RedrawItem at the end shows it.
    LoadStatusFace(bar, disabled ? kStartFaceGreyed : kStartFace, false);
    ChangeItemState(bar, bar->status, !disabled, ButtonDisabled, false);
    RedrawItem(bar, bar->status, 0);
}

void ButtonBar::LoadStatusFace(ButtonBar* bar, int bitmapId, bool redraw)
{
    if (!bar || !bar->statusDc)
        return;
    HBITMAP picture = LoadBitmap(AppInstance, MAKEINTRESOURCE(bitmapId));
    // A missing bitmap leaves the old face standing.
    if (!picture)
        return;
    HDC dc = CreateCompatibleDC(bar->statusDc);
    HGDIOBJ old = SelectObject(dc, picture);
    BitBlt(bar->statusDc, 0, 0, BusySquare, BusySquare, dc, 0, 0, SRCCOPY);
    // The picture must be out of the DC before DeleteObject, which fails on a bitmap still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    if (redraw)
        RedrawItem(bar, bar->status, 1);
}

void CopyStatusButtonFace(HDC dc)
{
    ButtonBar* bar = main_bar();
    if (!bar || !bar->statusDc || !dc)
        return;
    BitBlt(bar->statusDc, 0, 0, BusySquare, BusySquare, dc, 0, 0, SRCCOPY);
    ButtonBar::RedrawItem(bar, bar->status, 1);
}

void AnimateStatusButton(int step)
{
    ButtonBar* bar = main_bar();
    if (!bar || !bar->status || !bar->animation)
        return;
    StepBusyAnimation(bar->animation, step);
    ButtonBar::RedrawItem(bar, bar->status, 1);
}

void SetSearchButtonState(bool idle)
{
    ButtonBar* bar = main_bar();
    if (!bar)
        return;
    ButtonRecord* r = ButtonBar::FindButton(bar, SearchButtonKey);
    if (!r)
        return;
    // A reference into the bar's own state, so the assignment below takes effect at once.
    std::uint32_t& word = ButtonBar::ItemStateWord(bar, r);
    const std::uint32_t before = word;
    // The two flags are kept opposite: idle sets ButtonAuto and clears ButtonDown, searching does
    // the reverse.
    word = idle ? ((word | ButtonAuto) & ~ButtonDown) : ((word & ~ButtonAuto) | ButtonDown);
    // The XOR leaves the bits that flipped, so repeating the same state causes no repaint.
    if ((before ^ word) & ButtonDown)
        ButtonBar::RedrawItem(bar, r, 1);
}

// ---- the progress slots ----

RECT ButtonBar::SlotRect(const ButtonBar* bar, int slot)
{
    RECT r{};
    if (!bar->status)
        return r;
    const int index = IndexOf(bar, bar->status);
    // The slots fill the gap between the previous button and the status button. With bar left 0,
    // previous x 100, button width 24 and status x 200, the slot runs from 125 to 197. When the
    // status button comes first, the gap starts at the bar's left.
    const int after = index > 0 ? bar->buttons[index - 1].x + bar->buttonWidth : 0;
    r.left = bar->left + after + 1;
    r.right = bar->left + bar->status->x - kSlotMarginRight;
    // With bar top 0 and bevel 2, slot 0 covers 3 to 23 and slot 1 covers 32 to 52.
    r.top = bar->top + slot * kSlotPitch + bar->bevel + 1;
    r.bottom = r.top + kSlotHeight;
    // A gap too narrow gives an empty rectangle, not an inverted one.
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

void ButtonBar::SetSlotText(ButtonBar* bar, const char* text, int slot)
{
    if (!bar || slot < 0 || slot > 1)
        return;
    char*& held = bar->slots[slot];
    if ((!held && !text) || (held && text && std::strcmp(held, text) == 0))
        return;
    // Text stands at the right: what did not change there keeps its pixels.
    const int tail = CountCommonTail(held, text, nullptr);
    // Only after the tail is counted, which still reads the old string. The new text must not
    // point inside that string, as it is copied after the release.
    FreeBlock(held);
    held = text ? DupString(text) : nullptr;
    // Three equal characters at the end keep 3 * 5 - 4 = 11 pixels; none gives -4, which
    // InvalidateSlot takes as repainting the whole slot.
    InvalidateSlot(bar, slot, tail * kSlotCharWidth - 4);
}

void ButtonBar::InvalidateSlot(ButtonBar* bar, int slot, int keepRight)
{
    if (!bar || !bar->owner || !bar->status)
        return;
    RECT r = SlotRect(bar, slot);
    if (keepRight > 0)
        r.right -= keepRight;
    if (r.right > r.left)
        InvalidateRect(bar->owner, &r, FALSE);
}

void ClearProgressSlots()
{
    ButtonBar* bar = main_bar();
    if (!bar)
        return;
    for (int slot = 0; slot < 2; ++slot) {
        if (!bar->slots[slot])
            continue;
        FreeBlock(bar->slots[slot]);
        // Cleared before the repaint is asked for, so DrawSlot finds no text and no freed block.
        bar->slots[slot] = nullptr;
        ButtonBar::InvalidateSlot(bar, slot, 0);
    }
}

void ButtonBar::DrawSlot(ButtonBar* bar, HDC dc, int slot)
{
    const char* text = bar->slots[slot];
    if (!text)
        return;
    const RECT r = SlotRect(bar, slot);
    if (r.right - r.left < 4)
        return;
    // A sunken field of light grey with the text at its right.
    ScratchRect = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    // Takes no rectangle: it comes through the shared ScratchRect, which must be set just before.
    Draw3DEdge(dc);
    const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    HFONT font = bar->font ? bar->font->font : nullptr;
    HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
    // With TA_RIGHT the x given to ExtTextOut is the text's right end, so a text too long for the
    // field loses its beginning to the clipping.
    const UINT old_align = SetTextAlign(dc, TA_RIGHT | TA_TOP);
    const COLORREF old_back = SetBkColor(dc, kLightGrey);
    const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Centres the line: the inside is 18 pixels high, so a font of height 14 starts 2 below its
    // top.
    const int y = inside.top + (inside.bottom - inside.top - tm.tmHeight) / 2;
    // ETO_OPAQUE fills the whole inside with the background colour, which also wipes the previous
    // text.
    ExtTextOut(dc, inside.right - 2, y, ETO_OPAQUE | ETO_CLIPPED, &inside, text,
               static_cast<UINT>(std::strlen(text)), nullptr);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
    SetTextAlign(dc, old_align);
    if (old_font)
        SelectObject(dc, old_font);
}

// ---- the toolbar window's title ----

void ButtonBar::SetTitleText(ButtonBar* bar)
{
    if (!bar)
        return;
    FreeBlock(bar->title);
    FreeBlock(bar->corpusName);
    bar->title = DupString(ProgramTitle);
    // The corpus description quotes a name of several words; the quotes are not shown.
    char name[CorpusNameSize + 1] = {};
    // The extra zero byte of the local buffer ends a name that fills all of CorpusNameSize.
    std::memcpy(name, CorpusName, CorpusNameSize);
    std::size_t length = std::strlen(name);
    // A lone quote has length 1 and stays. "Old News" in quotes has length 10: 8 characters move
    // down and the null goes to index 8.
    if (length >= 2 && name[0] == '"' && name[length - 1] == '"') {
        std::memmove(name, name + 1, length - 2);
        name[length - 2] = '\0';
    }
    bar->corpusName = DupString(name);
    const int large = WideScreen ? 1 : 0;
    HDC dc = GetDC(bar->owner);
    // A title that could not be copied measures 0 instead of passing null to strlen.
    bar->titleWidth =
        bar->title ? MeasureTextBySize(dc, large + 6, bar->title, static_cast<int>(std::strlen(bar->title)))
                   : 0;
    bar->corpusWidth = bar->corpusName ? MeasureTextBySize(dc, large + 1, bar->corpusName,
                                                           static_cast<int>(std::strlen(bar->corpusName)))
                                       : 0;
    ReleaseDC(bar->owner, dc);
    // Tested because InvalidateRect with a null window would repaint every window on the screen.
    if (bar->owner)
        InvalidateRect(bar->owner, nullptr, FALSE);
}
