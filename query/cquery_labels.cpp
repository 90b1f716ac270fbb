// cquery_labels.cpp: the labels and boxes of a query's diagram rows: the
// operator rows' labels (connective glyphs, or brackets in the editable
// diagram), the measured extent and box of a label, and the sizes of a
// whole diagram.
#include "query/cquery.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"

#include <algorithm>
#include <cstring>

namespace {

// The screen font's connective glyphs of an operator row.
constexpr const char* kOrRowGlyph = "\x8D";
constexpr const char* kAndRowGlyph = "\x8C";

void set_label(CQUERY* node, const char* text)
{
    char* copy = DupString(text);
    if (!copy)
        return; // the pool has told the user; the old label stays
    FreeBlock(node->label);
    node->label = copy;
}

std::int32_t label_length(const CQUERY* node)
{
    return node->label ? static_cast<std::int32_t>(std::strlen(node->label)) : 0;
}

// The box of a node that has a picture is the picture's width.
bool picture_width(const CQUERY* node, int& width)
{
    if (!node->thumbnail)
        return false;
    int height = 0, style = 0;
    QueryThumbnailSize(node->thumbnail, width, height, style);
    return true;
}

void fit_box(CQUERY* node)
{
    int width = 0;
    if (!picture_width(node, width))
        width = static_cast<int>(node->labelExtent & 0xFFFF) + DiagramWidthAdjustment() + DiagramBoxPadding;
    node->boxWidth = width;
    node->rect.right = node->rect.left + width;
}

} // namespace

void CQUERY::ResetLabels(CQUERY* node, bool glyphs, bool recursive)
{
    if (!node)
        return;
    // A row already labelled with its glyph (types 2 and 3) is labelled again
    // when glyphs are asked for, so a copy of a relabelled tree follows its
    // new place.
    if (node->type == PropOperator || (glyphs && IsOperatorType(node->type) && node->firstChild)) {
        if (glyphs) {
            const bool root = node->parent == nullptr;
            set_label(node, root ? kOrRowGlyph : kAndRowGlyph);
            node->type = root ? QueryOrLabelled : QueryAndLabelled;
        } else {
            set_label(node, node->optionField ? ")" : "(");
        }
    }
    node->labelLength = label_length(node);
    node->labelExtent = 0;
    if (!recursive)
        return;
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        ResetLabels(static_cast<CQUERY*>(child), glyphs, true);
}

void CQUERY::MeasureLabel(HDC dc)
{
    labelLength = label_length(this);
    labelExtent = label ? MeasureDiagramText(dc, label, labelLength) : 0;
    fit_box(this);
}

void CQUERY::MeasureLabelCached(HDC dc)
{
    labelLength = label_length(this);
    if (labelExtent == 0 && label)
        labelExtent = MeasureDiagramText(dc, label, labelLength);
    fit_box(this);
}

void CQUERY::SetRectAndLabel(const RECT& rectangle, const char* text, HDC dc)
{
    rect = rectangle;
    if (text)
        set_label(this, text);
    MeasureLabel(dc);
    flags &= ~PropMarked;
    row = -1;
}

void CQUERY::SetDiagramLabel(const RECT& rectangle, const char* text)
{
    ResetLabels(this, false, true);
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    SetRectAndLabel(rectangle, text, dc);
    if (dc)
        DeleteDC(dc);
}

int CQUERY::AddNodeHeight(ABSTREE* node)
{
    DiagramMeasure.height += static_cast<CQUERY*>(node)->height;
    ++DiagramMeasure.nodes;
    return node->firstChild ? 1 : 0;
}

int CQUERY::MeasureDiagramHeight(CQUERY* query, int& height, bool withGaps, int rowHeight)
{
    height = 0;
    if (!query)
        return 0;
    const DiagramMeasureState saved = DiagramMeasure;
    DiagramMeasure.height = DiagramMeasure.nodes = 0;
    TreeSlotsSaver slots;
    const int inner = ABSTREE::ForEach(query, AddNodeHeight);
    int count = DiagramMeasure.nodes;
    height = DiagramMeasure.height;
    if (withGaps) {
        count += inner;
        height += inner * rowHeight;
    }
    DiagramMeasure = saved;
    return count;
}

int CQUERY::RightEdgeWithTitle(HDC dc)
{
    int edge = rect.right;
    if (title) {
        if (titleWidth == 0)
            titleWidth = static_cast<std::int32_t>(MeasureDiagramText(dc, title, -1) & 0xFFFF);
        edge += titleWidth + 2 * DiagramIconWidth;
    }
    return edge;
}

int CQUERY::MeasureNodeRightEdge(ABSTREE* node)
{
    auto* query = static_cast<CQUERY*>(node);
    if (query->labelExtent == 0 && query->label && !query->thumbnail)
        query->MeasureLabelCached(DiagramMeasure.dc);
    DiagramMeasure.rightEdge =
        std::max(DiagramMeasure.rightEdge, query->RightEdgeWithTitle(DiagramMeasure.dc));
    return 0;
}

int CQUERY::MeasureDiagramWidth(CQUERY* query, HDC dc)
{
    if (!query)
        return 0;
    const DiagramMeasureState saved = DiagramMeasure;
    DiagramMeasure.dc = dc;
    DiagramMeasure.rightEdge = 0;
    TreeSlotsSaver slots;
    ABSTREE::ForEach(query, MeasureNodeRightEdge);
    const int width = DiagramMeasure.rightEdge;
    DiagramMeasure = saved;
    return width;
}
