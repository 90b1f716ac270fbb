// owner_draw_items.cpp: owner-drawn list items and the redraw of an area.
#include "shell/owner_draw_items.h"

#include "core/abstree.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/sys_colours.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"

// Prepares an owner-drawn list item, draws its label and cleans up, and repaints window areas on
// request. BeginOwnerDrawItem returns 1 when the caller should draw the contents, and
// EndOwnerDrawItem must then follow with the same region; after 0 there is nothing to undo.
// DrawComboQueryItem shows the full sequence.
int BeginOwnerDrawItem(UINT action, HDC dc, const RECT* rect, UINT state, HRGN* clip, HBRUSH background)
{
    if (clip)
        *clip = nullptr;
    if (!dc || !rect)
        return 0;
    if (action == ODA_FOCUS) {
        DrawFocusRect(dc, rect);
        return 0;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    HBRUSH ground =
        selected ? (SelectionBrush ? SelectionBrush : GetSysColorBrush(COLOR_HIGHLIGHT)) : background;
    if (ground)
        FillRect(dc, rect, ground);
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    HRGN region = CreateRectRgnIndirect(rect);
    // The context takes a copy of the region, so the original can be deleted at once when the
    // caller does not want it.
    SelectClipRgn(dc, region);
    if (clip)
        *clip = region;
    else if (region)
        DeleteObject(region);
    return 1;
}

void EndOwnerDrawItem(HDC dc, HRGN clip)
{
    SelectClipRgn(dc, nullptr);
    if (clip)
        DeleteObject(clip);
}

void DrawComboQueryItem(const DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    HRGN clip = nullptr;
    HBRUSH ground = LightGreyBrush ? LightGreyBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    if (!BeginOwnerDrawItem(item->itemAction, item->hDC, &item->rcItem, item->itemState, &clip, ground))
        return;
    // A query or a variable: both carry their name as the node's label.
    const auto* node = reinterpret_cast<const ABSTREE*>(item->itemData);
    // An item id of -1 means an empty list: the ground is still painted, but the item data is not
    // read.
    if (item->itemID != static_cast<UINT>(-1) && node && node->label)
        DrawDisplayText(item->hDC, item->rcItem.left + 2, item->rcItem.top + 1, node->label, -1);
    // Drawn after the ground, which would otherwise cover it.
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(item->hDC, &item->rcItem);
    EndOwnerDrawItem(item->hDC, clip);
}

void RedrawChildArea(const RECT* area, HWND window)
{
    if (window)
        RedrawWindow(window, area, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
}
