// cquery_diagram_paint.cpp: the painting of a query's diagram: icons in the
// colour of their result, one row of the diagram in its list form (the left
// panel: connective and negation glyphs) or its tree form (the right panel:
// tree lines, negation icons, the result file and the search option icons),
// the cross-out of a marked node, and the parts of a drag image.
#include "query/cquery.h"

#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A context's text and background colours, put back when it goes.
class ColoursSaver {
public:
    explicit ColoursSaver(HDC dc) : dc_(dc), text_(GetTextColor(dc)), back_(GetBkColor(dc)) {}
    ~ColoursSaver()
    {
        SetTextColor(dc_, text_);
        SetBkColor(dc_, back_);
    }
    ColoursSaver(const ColoursSaver&) = delete;
    ColoursSaver& operator=(const ColoursSaver&) = delete;

private:
    HDC dc_;
    COLORREF text_, back_;
};

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

int colour_slot(const CQUERY* node) { return node->record ? node->record->colourSlot : -1; }

// The result file's name, measured in the query font the first time it is drawn.
int file_name_width(HDC dc, QueryResult* record)
{
    if (record->fileNameWidth == 0)
        record->fileNameWidth = static_cast<std::int32_t>(
            MeasureDiagramText(dc, record->fileName, record->fileNameLength) & 0xFFFF);
    return record->fileNameWidth;
}

void paint_label_box(CQUERY* node, HDC dc, bool selected, const DiagramResources& r)
{
    if (node->thumbnail) {
        BlitQueryThumbnail(node->thumbnail, dc, node->rect.left, node->rect.top, selected);
        return;
    }
    FillRect(dc, &node->rect, selected ? r.selection : r.background);
    SetTextColor(dc, selected ? kWhite : kBlack);
    if (node->label)
        DrawDiagramText(dc, node->rect.left + DiagramLabelInset, node->rect.top, node->label,
                        node->labelLength);
}

// The list form's marks left of the icon and the linked window's title.
void paint_list_marks(CQUERY* node, HDC dc, int iconY)
{
    SetTextColor(dc, kBlack);
    const RECT& r = node->rect;
    if (node->parent && node->parent->firstChild != node)
        DrawDiagramText(dc, r.left - 2 * DiagramIconWidth - DiagramIndent - 2, r.top,
                        (node->flags & PropAnd) ? DiagramAndGlyph : DiagramOrGlyph, -1);
    if (node->flags & PropNegated)
        DrawDiagramText(dc, r.left - DiagramIndent - DiagramIconWidth + 6, r.top, DiagramNotGlyph, -1);
    if (!node->title)
        return;
    DrawQueryIcon(dc, r.right + 1, iconY, IconColumnLink, 1, -1, 0);
    DrawQueryIcon(dc, r.right + 1 + DiagramIconWidth, iconY, IconColumnLink, 1, -1, 0);
    DrawDiagramText(dc, r.right + 1 + 2 * DiagramIconWidth, r.top, node->title, -1);
    node->titleWidth = static_cast<std::int32_t>(MeasureDiagramText(dc, node->title, -1) & 0xFFFF);
}

// The tree form's lines: from the icon to its parent's column, and down the
// columns of the node and of each ancestor whose line goes on below.
void paint_tree_lines(CQUERY* node, HDC dc, const DiagramResources& r)
{
    if (!node->parent)
        return;
    HGDIOBJ old = SelectObject(dc, node->parent->parent ? r.deepLines : r.rootLines);
    const int rowTop = node->rect.top - 1;
    const int rowBottom = node->rect.bottom + 2;
    const int middle = rowTop + r.iconHeight / 2;
    const int iconLeft = node->rect.left - DiagramIndent;
    int x = iconLeft - DiagramLineInset;
    line(dc, x, middle, iconLeft, middle);
    // The node's own column ends at the middle of its row (the corner pixel
    // included) unless a sibling follows.
    line(dc, x, rowTop, x, node->nextSibling ? rowBottom : middle + 1);
    for (const ABSTREE* up = node->parent; up && up->parent; up = up->parent) {
        x -= DiagramIndent;
        if (up->nextSibling)
            line(dc, x, rowTop, x, rowBottom);
    }
    SelectObject(dc, old);
}

// After the box: the result file's name and the search option icons.
void paint_after_box(CQUERY* node, HDC dc, int iconY)
{
    int x = node->rect.right + DiagramIconWidth;
    QueryResult* record = node->record;
    if (record && record->fileName && record->fileNameLength > 0) {
        SetTextColor(dc, kBlack);
        DrawDiagramText(dc, x, node->rect.top, record->fileName, record->fileNameLength);
        x += file_name_width(dc, record) + DiagramIconWidth;
    }
    if (!ShowInQueryEditor || node->type != QueryFragment)
        return;
    for (int i = 0; i < DiagramOptionIcons; ++i, x += DiagramIconWidth) {
        if (node->IsOptionIconOn(i))
            DrawQueryIcon(dc, x, iconY, IconColumnOptions + i, 0, -1, 0);
        else
            DrawQueryIcon(dc, x, iconY, IconColumnOperator, 1, -1, 0);
    }
}

} // namespace

void DrawQueryCrossOut(HDC dc, int x, int y, int iconHeight)
{
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, QueryCrossOutPen());
    line(dc, x + 1, y + 1, x + 13, y + iconHeight - 3);
    line(dc, x + 13, y + 1, x + 1, y + iconHeight - 3);
    SelectObject(dc, old);
}

void DrawQueryIcon(HDC dc, int x, int y, int column, int row, int colour, int mask)
{
    const DiagramResources r = CurrentDiagramResources();
    if (!dc || !r.iconStrip || column < 0 || row < 0)
        return;
    const int w = DiagramIconWidth, h = r.iconHeight;
    if (colour < 0 || !r.colourMasks) {
        BitBlt(dc, x, y, w, h, r.iconStrip, column * w, row * h, SRCCOPY);
        return;
    }
    // The colour shows where the mask is white; the icon's own pixels are
    // black there and show everywhere else.
    HDC scratch = QueryIconDc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    if (!scratch) {
        scratch = CreateCompatibleDC(r.iconStrip);
        bitmap = CreateCompatibleBitmap(r.iconStrip, w, h);
        if (!scratch || !bitmap) {
            if (bitmap)
                DeleteObject(bitmap);
            if (scratch)
                DeleteDC(scratch);
            BitBlt(dc, x, y, w, h, r.iconStrip, column * w, row * h, SRCCOPY);
            return;
        }
        previous = SelectObject(scratch, bitmap);
    }
    const RECT all{0, 0, w, h};
    FillWithQueryColour(scratch, &all, colour);
    BitBlt(scratch, 0, 0, w, h, r.colourMasks, mask * w, row * h, SRCAND);
    BitBlt(scratch, 0, 0, w, h, r.iconStrip, column * w, row * h, SRCPAINT);
    BitBlt(dc, x, y, w, h, scratch, 0, 0, SRCCOPY);
    if (bitmap) {
        SelectObject(scratch, previous);
        DeleteObject(bitmap);
        DeleteDC(scratch);
    }
}

void CQUERY::PaintDiagramNode(HDC dc, bool lines, bool selected)
{
    if (!dc)
        return;
    const DiagramResources r = CurrentDiagramResources();
    paint_label_box(this, dc, selected && (flags & PropCurrent), r);
    const int iconX = rect.left - DiagramIndent, iconY = rect.top - 1;
    if (!IsClosingBracket()) {
        int iconRow = 0, style = 0;
        const int column = GetIconIndex(iconRow, style);
        DrawQueryIcon(dc, iconX, iconY, column, iconRow, colour_slot(this), optionField);
        if (flags & PropMarked)
            DrawQueryCrossOut(dc, iconX, iconY, r.iconHeight);
    }
    if (!lines) {
        paint_list_marks(this, dc, iconY);
        return;
    }
    paint_tree_lines(this, dc, r);
    if (flags & PropNegated)
        DrawQueryIcon(dc, rect.left - 2 * DiagramIndent, iconY, IconColumnNegated + (nextSibling ? 1 : 0), 1,
                      -1, 0);
    paint_after_box(this, dc, iconY);
}

void CQUERY::DrawSelectionFrame(HDC dc, bool focus) const
{
    if (!dc)
        return;
    RECT frame = rect;
    frame.left -= 1;
    frame.top -= 1;
    frame.right += 1;
    frame.bottom += 1;
    if (focus)
        DrawDiagramFocusFrame(dc, &frame);
    else
        FrameRect(dc, &frame, CurrentDiagramResources().selection);
}

void CQUERY::PaintDragImage(HDC iconDc, HDC labelDc)
{
    const DiagramResources r = CurrentDiagramResources();
    int iconRow = 0, style = 0;
    const int column = GetIconIndex(iconRow, style);
    if (iconDc) {
        DrawQueryIcon(iconDc, 0, 0, column, iconRow, colour_slot(this), optionField);
        if (flags & PropMarked)
            DrawQueryCrossOut(iconDc, 0, 0, r.iconHeight);
        if (r.dragMasks) {
            // Only the icon's shape is kept: the monochrome mask's black
            // (the shape) becomes white and its white black.
            ColoursSaver colours(iconDc);
            SetTextColor(iconDc, kWhite);
            SetBkColor(iconDc, kBlack);
            BitBlt(iconDc, 0, 0, DiagramIconWidth, r.iconHeight, r.dragMasks, style * DiagramIconWidth, 0,
                   SRCAND);
        }
    }
    if (!labelDc)
        return;
    if (labelExtent == 0 && label)
        labelExtent = MeasureDiagramText(labelDc, label, labelLength);
    const RECT box{0, 0, static_cast<int>(labelExtent & 0xFFFF) + DiagramBoxPadding,
                   static_cast<int>(labelExtent >> 16) + 1};
    FillRect(labelDc, &box, r.selection);
    const int oldMode = SetBkMode(labelDc, TRANSPARENT);
    ColoursSaver colours(labelDc);
    SetTextColor(labelDc, kWhite);
    if (label)
        DrawDiagramText(labelDc, DiagramLabelInset, 0, label, labelLength);
    SetBkMode(labelDc, oldMode);
}

void CQUERY::PaintDragFeedback(HDC target, int x, int y, HDC work, HDC iconImage, HDC background, HDC labelDc)
{
    if (!target || !work)
        return;
    const DiagramResources r = CurrentDiagramResources();
    const int w = DiagramIconWidth, h = r.iconHeight;
    int iconRow = 0, style = 0;
    GetIconIndex(iconRow, style);
    if (background)
        BitBlt(work, 0, 0, w, h, background, 0, 0, SRCCOPY);
    if (r.dragMasks) {
        ColoursSaver colours(work);
        SetTextColor(work, kBlack);
        SetBkColor(work, kWhite);
        BitBlt(work, 0, 0, w, h, r.dragMasks, style * w, 0, SRCAND);
    }
    if (iconImage)
        BitBlt(work, 0, 0, w, h, iconImage, 0, 0, SRCPAINT);
    BitBlt(target, x, y, w, h, work, 0, 0, SRCCOPY);
    if (labelDc)
        BitBlt(target, x + w + 2, y + 1, static_cast<int>(labelExtent & 0xFFFF) + DiagramBoxPadding,
               static_cast<int>(labelExtent >> 16) + 1, labelDc, 0, 0, SRCCOPY);
}
