// map_row_paint.cpp: painting one row of a map's outline, and the rows of
// the variable lists that the Variable dialog draws itself.
//
// A row's box starts at its label; the 16-pixel icon stands 18 pixels to the
// left of it and the tree lines further left, one 18-pixel step per level.
#include "cmap/var_v.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "query/cquery_diagram.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"
#include "shell/view_resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kIconArea = MapIconWidth + 2; // the icon and the gap to the label
constexpr int kStripColumns = 28;           // icons in a row of the strip

// The connector column of a row's level: under the middle of its parent's icon.
constexpr int kConnector = MapIconWidth + 2 + (MapIndentStep - 8 + 1);

HPEN line_pen() { return DarkGreyPen ? DarkGreyPen : static_cast<HPEN>(GetStockObject(BLACK_PEN)); }

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

} // namespace

int MapRowHeight() { return IconHeight > 0 ? IconHeight : MapIconWidth; }

bool VAR_V::HasNextLine() const { return nextSibling != nullptr; }

int VAR_V::HitZone(int x) const
{
    if (x >= rowBox.left - kIconArea && x < rowBox.left)
        return 1;
    return x >= rowBox.left && x < rowBox.right ? 2 : 0;
}

void VAR_V::PaintRow(HDC dc, bool selected, bool ownLinks)
{
    const RECT r = rowBox;
    FillRect(dc, &r, selected ? SelectionBrush : WhiteBrush);
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (label)
        DrawDisplayText(dc, r.left + 3, r.top, label, labelLength);

    int group = 0, variant = 0;
    const int index =
        std::clamp(GetNodeIconIndex(label, nodeKind, collapsed, group, variant), 0, kStripColumns - 1);
    const int height = MapRowHeight();
    const int icon_x = r.left - kIconArea, icon_y = r.top - 1;
    const SharedBitmap& strip = SharedBitmaps[QueryIconBitmap];
    if (strip.dc)
        BitBlt(dc, icon_x, icon_y, MapIconWidth, height, strip.dc, index * MapIconWidth,
               (variant & 1) * height, SRCCOPY);
    if (flags & 64)
        DrawQueryCrossOut(dc, icon_x, icon_y, height);

    if (!parent || (nodeKind & 7) == 0)
        return;
    HGDIOBJ old = SelectObject(dc, line_pen());
    int x = r.left - kConnector;
    const int middle = r.top - 1 + height / 2;
    line(dc, r.left - kIconArea - 1, middle, x, middle);
    const bool goes_on = ownLinks ? nextSibling != nullptr : HasNextLine();
    line(dc, x, r.top - 1, x, goes_on ? r.bottom + 2 : middle + 1);
    for (const ABSTREE* up = parent; up && up->parent; up = up->parent) {
        x -= MapIndentStep;
        if (up->nextSibling)
            line(dc, x, r.top - 1, x, r.bottom + 2);
    }
    SelectObject(dc, old);
}

void VAR_V::SetRowLabel(const VAR* node, bool top)
{
    FreeBlock(label);
    std::string text;
    if (top) {
        text = VarAllLabel;
    } else {
        text = node->label ? node->label : "";
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!text.empty() && text[0] == '<')
            for (char& c : text)
                if (static_cast<unsigned char>(c) > 31)
                    c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    }
    label = DupString(text.c_str());
    labelLength = label ? static_cast<std::int32_t>(std::strlen(label)) : 0;
    nextSibling = node->nextSibling;
}

namespace {

int depth_of(const VAR* node)
{
    int depth = 0;
    for (const ABSTREE* up = node->parent; up; up = up->parent)
        ++depth;
    return depth;
}

// The scratch row made up as the node's list row, with its box at (left, top).
VAR_V* list_row(const VAR* node, HDC dc, int left, int top)
{
    VAR_V* row = GlobalScratchRow();
    if (!row)
        return nullptr;
    const bool variable = IsVariableNode(node);
    row->SetRowLabel(node, variable);
    row->parent = node->parent;
    row->nodeKind = variable ? MapRowRoot : MapRowValue;
    row->collapsed = 0;
    row->flags = 0;
    const std::uint32_t extent = MeasureRowLabel(dc, row->label, row->labelLength);
    row->rowBox.left = left + MapIndentStep * depth_of(node);
    row->rowBox.top = top + 1;
    row->rowBox.right = row->rowBox.left + static_cast<int>(extent & 0xFFFF) + kIconArea + 7;
    row->rowBox.bottom = row->rowBox.top + static_cast<int>(extent >> 16);
    return row;
}

void release(VAR_V* row)
{
    FreeBlock(row->label);
    row->label = nullptr;
    row->parent = row->nextSibling = nullptr;
}

} // namespace

void VAR_V::PaintListRow(const VAR* node, HDC dc, const RECT& item, bool selected)
{
    if (!node)
        return;
    VAR_V* row = list_row(node, dc, item.left, item.top);
    if (!row)
        return;
    row->PaintRow(dc, selected, true);
    release(row);
}

RECT VAR_V::MeasureListRow(const VAR* node, HDC dc, int left, int y)
{
    RECT box{};
    if (!node)
        return box;
    if (VAR_V* row = list_row(node, dc, left, y)) {
        box = row->rowBox;
        release(row);
    }
    return box;
}
