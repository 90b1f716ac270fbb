// button_bar_paint.cpp: painting a bar: its buttons with their faces and
// labels, the ground between them, the progress slots or the title, and the
// grid of a drop-down.
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "shell/busy_animation.h"
#include "shell/button_bar.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/font_table.h"
#include "shell/screen_fonts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kPurple = RGB(128, 0, 128);
// Where a label's text begins on a bar at the window's top.
constexpr int kLabelTop = 41;
// The width of the pieces the extra bitmap is tiled in.
constexpr int kTile = 12;
// The least room between the program's title and the corpus name.
constexpr int kTitleGap = 8;

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The extra bitmap over [from, to) of the bar's row, in 12-pixel pieces; a
// piece shorter than that comes from the bitmap's right end.
void tile_extra(ButtonBar* bar, HDC dc, int from, int to)
{
    for (int x = from; x < to; x += kTile) {
        const int w = std::min(kTile, to - x);
        const int source = w == kTile ? 0 : std::max(0, bar->extraWidth - w);
        BitBlt(dc, x, bar->top, w, bar->buttonHeight, bar->extraDc, source, 0, SRCCOPY);
    }
}

HFONT display_font(int slot)
{
    if (slot >= 0 && slot < DisplayFontSlots && DisplayFonts[slot])
        return DisplayFonts[slot];
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Where the status face stands: centred, above the label when the button has one.
int status_face_y(const ButtonBar* bar, const ButtonRecord* record)
{
    int y = (bar->buttonHeight - BusySquare) / 2;
    if (record->label && bar->top == 0)
        y = std::min(y, kLabelTop - BusySquare - 2);
    return std::max(y, bar->bevel);
}

void draw_title(ButtonBar* bar, HDC dc, int end)
{
    RECT client{};
    GetClientRect(bar->owner, &client);
    // Placed from the client's right edge, not the update region's, so that a
    // partial repaint draws the title where the whole one did.
    const int right = client.right;
    const int large = WideScreen ? 1 : 0;
    const int name_x = right - (2 * large + 2) - bar->corpusWidth;
    const bool name_shows = bar->corpusName && *bar->corpusName && end < name_x;
    // The title ends a few pixels before the corpus name, so that the two
    // embossed texts never touch.
    const int title_x = std::min(std::max(end, right - bar->titleWidth - bar->corpusWidth - 9) + 4,
                                 name_x - kTitleGap - bar->titleWidth);
    // The title gives way where it would run into the last button or the name.
    const bool title_fits = title_x >= end && (!name_shows || title_x + bar->titleWidth <= name_x);
    if (bar->title && end < right - bar->titleWidth - 7 && title_fits) {
        SelectFontBySize(dc, large + 6);
        SetTextColor(dc, kLightGrey);
        DrawEmbossedText(dc, title_x, -1, bar->title, static_cast<int>(std::strlen(bar->title)));
        ReleaseSizeFont(dc);
    }
    if (name_shows) {
        SelectFontBySize(dc, large + 1);
        SetTextColor(dc, kPurple);
        DrawEmbossedText(dc, name_x, 2 * large + 2, bar->corpusName,
                         static_cast<int>(std::strlen(bar->corpusName)));
        ReleaseSizeFont(dc);
    }
}

} // namespace

void ButtonBar::DrawFace(ButtonBar* bar, HDC dc, int x, int y, const ButtonRecord* record,
                         std::uint32_t state)
{
    const int face = record->face;
    if (!bar->facesDc || face < 0 || face >= bar->facesPerRow) {
        fill(dc, x, y, x + bar->faceWidth, y + bar->faceHeight, kLightGrey);
        return;
    }
    const int sx = face * bar->faceWidth;
    const bool disabled = (state & ButtonDisabled) != 0;
    if ((record->flags & ButtonColour) && record->colour >= 0 && !disabled && bar->maskDc) {
        // The colour shows where the mask is white; the face is black there.
        const RECT area{x, y, x + bar->faceWidth, y + bar->faceHeight};
        FillWithPaletteColour(dc, &area, record->colour);
        const COLORREF text = SetTextColor(dc, kBlack);
        const COLORREF back = SetBkColor(dc, kWhite);
        BitBlt(dc, x, y, bar->faceWidth, bar->faceHeight, bar->maskDc, sx, 0, SRCAND);
        BitBlt(dc, x, y, bar->faceWidth, bar->faceHeight, bar->facesDc, sx, 0, SRCPAINT);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        return;
    }
    BitBlt(dc, x, y, bar->faceWidth, bar->faceHeight, bar->facesDc, sx, disabled ? bar->faceHeight : 0,
           SRCCOPY);
}

void ButtonBar::DrawCaption(ButtonBar* bar, HDC dc, int x, int y, const ButtonRecord* record,
                            std::uint32_t state)
{
    const char* label = record->label;
    if (!label || !*label)
        return;
    const bool spin = IsSpinButton(record->flags);
    const RECT clip{x + bar->bevel, y + bar->bevel, x + bar->buttonWidth - bar->bevel,
                    y + bar->buttonHeight - bar->bevel};
    const int top =
        (!spin && bar->top == 0 ? kLabelTop : bar->buttonHeight - bar->bevel - 12) + y + DisplayFontOffset;
    HGDIOBJ old_font = SelectObject(dc, display_font(spin ? 1 : 0));
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = spin ? kBlue : kBlack;
    if (state & ButtonDisabled)
        colour = kDarkGrey;
    const COLORREF old_colour = SetTextColor(dc, colour);
    UINT align = TA_CENTER;
    int tx = x + bar->buttonWidth / 2;
    if (spin && (record->flags & ButtonSpinRight)) {
        align = TA_RIGHT;
        tx = clip.right - 1;
    } else if (spin) {
        align = TA_LEFT;
        tx = clip.left + 1;
    }
    const UINT old_align = SetTextAlign(dc, align | TA_TOP);
    ExtTextOut(dc, tx, top, ETO_CLIPPED, &clip, label, static_cast<UINT>(std::strlen(label)), nullptr);
    SetTextAlign(dc, old_align);
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

void ButtonBar::DrawButton(ButtonBar* bar, HDC dc, ButtonRecord* record)
{
    if (!bar->backgroundDc || !record)
        return;
    const std::uint32_t state = ItemStateWord(bar, record);
    const int row = (state & ButtonDown) ? 1 : 0;
    const int bw = bar->buttonWidth, bh = bar->buttonHeight;
    const int work = 2 * bh; // the composing row
    HDC bg = bar->backgroundDc;
    BitBlt(bg, 0, work, bw, bh, bg, 0, row * bh, SRCCOPY);
    // A pressed face sinks one pixel with its ground.
    const int shift = row;
    if (record == bar->status && bar->statusDc) {
        BitBlt(bg, (bw - BusySquare) / 2 + shift, work + status_face_y(bar, record) + shift, BusySquare,
               BusySquare, bar->statusDc, 0, 0, SRCCOPY);
    } else {
        DrawFace(bar, bg, bar->faceX + shift, work + bar->faceY + shift, record, state);
    }
    if (record->label && *record->label)
        DrawCaption(bar, bg, 0, work, record, state);
    BitBlt(dc, bar->left + record->x, bar->top, bw, bh, bg, 0, work, SRCCOPY);
}

void ButtonBar::Paint(ButtonBar* bar, HDC dc)
{
    RECT update{};
    GetClipBox(dc, &update);
    const int bh = bar->buttonHeight;
    int end = bar->left; // the end of the last button drawn or passed
    if (!bar->extraDc) {
        for (int i = 0; i < bar->count; ++i) {
            ButtonRecord& r = bar->buttons[i];
            const int x = bar->left + r.x;
            if (x >= update.right)
                break;
            fill(dc, end, bar->top, x, bar->top + bh, kLightGrey);
            DrawButton(bar, dc, &r);
            end = x + bar->buttonWidth;
        }
    } else {
        for (int i = 0; i < bar->count; ++i) {
            ButtonRecord& r = bar->buttons[i];
            const int x = bar->left + r.x;
            if (x + bar->buttonWidth <= update.left) {
                end = x + bar->buttonWidth;
                continue;
            }
            if (x >= update.right)
                break;
            tile_extra(bar, dc, std::max(end, update.left - kTile), x);
            DrawButton(bar, dc, &r);
            end = x + bar->buttonWidth;
        }
        RECT client{};
        GetClientRect(bar->owner, &client);
        const int last = bar->count > 0 ? bar->left + bar->totalWidth : bar->left;
        tile_extra(bar, dc, std::max(std::max(end, last), update.left - kTile),
                   std::max(update.right, client.right));
        if (bar->count == 0) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
            MoveToEx(dc, bar->left, bar->top, nullptr);
            LineTo(dc, bar->left, bar->top + bh);
            SelectObject(dc, old);
        }
    }
    if (bar->status) {
        DrawSlot(bar, dc, 0);
        DrawSlot(bar, dc, 1);
    } else if (bar->title) {
        draw_title(bar, dc, bar->left + bar->totalWidth);
    }
}

SIZE ButtonBar::DropDownItemSize(const ButtonBar* bar) { return SIZE{bar->faceWidth, bar->faceHeight}; }

void ButtonBar::PaintDropDown(ButtonBar* bar, HDC dc, ButtonRecord* record, int offset)
{
    if (!record || !record->subItems)
        return;
    const int n = SubItemCount(record->flags);
    const int columns = std::max(1, record->columns);
    const SIZE item = DropDownItemSize(bar);
    const int rows = (n + columns - 1) / columns;
    // Cells past the last sub-item stay plain.
    fill(dc, 0, -offset, columns * item.cx, rows * item.cy - offset, kLightGrey);
    for (int i = n - 1; i >= 0; --i) {
        ButtonRecord& s = record->subItems[i];
        const int x = (i % columns) * item.cx;
        const int y = (i / columns) * item.cy - offset;
        DrawFace(bar, dc, x, y, &s, s.flags);
        if (s.flags & ButtonDown) {
            // The chosen one sits sunk in a frame.
            HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, x, y + item.cy - 1, nullptr);
            LineTo(dc, x, y);
            LineTo(dc, x + item.cx - 1, y);
            SelectObject(dc, GetStockObject(WHITE_PEN));
            LineTo(dc, x + item.cx - 1, y + item.cy - 1);
            LineTo(dc, x, y + item.cy - 1);
            SelectObject(dc, old);
        }
    }
}
