// cquery_services.cpp: the hooks of the logical query node and their defaults.
#include "query/cquery_services.h"

#include "query/arrangements.h"
#include "query/highlight.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/sys_colours.h"
#include "platform/win_styles.h"

#include <cstring>

namespace {
CQueryServices installed;
}

// Replaces the whole set of hooks, so one left empty in the new set falls back to its default even
// if it was installed before. The returned set lets the caller put the earlier one back.
CQueryServices SetCQueryServices(const CQueryServices& services)
{
    CQueryServices previous = installed;
    installed = services;
    return previous;
}

void UnregisterQueryLeaves(CQUERY* root, int flags)
{
    if (installed.unregisterLeaves)
        installed.unregisterLeaves(root, flags);
}

bool VariablesHaveSameSelection(const ABSTREE* a, const ABSTREE* b)
{
    // Identity is tested first, so two null pointers count as the same selection. One null, or two
    // different nodes with no hook installed, count as different.
    if (a == b)
        return true;
    return installed.sameSelection && a && b && installed.sameSelection(a, b);
}

void FreeQueryThumbnail(TreeDrawing* thumbnail)
{
    if (thumbnail && installed.freeThumbnail)
        installed.freeThumbnail(thumbnail);
}

void ReplaceThumbnailTree(TreeDrawing* thumbnail, TreeNode* fragment, int mode)
{
    if (thumbnail && installed.replaceThumbnailTree)
        installed.replaceThumbnailTree(thumbnail, fragment, mode);
}

void FreeLeafArrangements(ArrangementBlock* blocks) { FreeArrangementBlocks(blocks); }

// Gives -1 when there is no record or no hook. PrepareLeavesForMatching holds a leaf back only on
// state 2, so -1 lets the leaf be prepared.
int QueryRecordState(const QueryResult* record)
{
    if (!record || !installed.recordState)
        return -1;
    return installed.recordState(record);
}

HPEN QueryCrossOutPen()
{
    // The hook itself may return null, which also leads to the stock pen; callers thus always have
    // something to select.
    if (installed.crossOutPen)
        if (HPEN pen = installed.crossOutPen())
            return pen;
    return static_cast<HPEN>(GetStockObject(BLACK_PEN));
}

namespace {
ExpressionServices expression;
}

ExpressionServices SetExpressionServices(const ExpressionServices& services)
{
    ExpressionServices previous = expression;
    expression = services;
    return previous;
}

// Returns null when no hook is installed, so the caller needs a font of its own to fall back on.
HFONT ExpressionFontVariant(const FontTableEntry* entry, const char* face, bool symbolCharset, bool bold,
                            float scale)
{
    return expression.createFontVariant
               ? expression.createFontVariant(entry, face, symbolCharset, bold, scale)
               : nullptr;
}

COLORREF ExpressionMarkColour(int index)
{
    static constexpr COLORREF fixed[4] = {RGB(127, 0, 0), RGB(255, 0, 128), RGB(255, 128, 0), RGB(255, 0, 0)};
    // The index is corrected before the hook sees it: -1 and 7 both become 3, which is RGB(255, 0,
    // 0) in the fixed table.
    if (index < 0 || index > 3)
        index = 3;
    return expression.markColour ? expression.markColour(index) : fixed[index];
}

COLORREF ExpressionUnderlineColour()
{
    return expression.underlineColour ? expression.underlineColour() : RGB(255, 0, 0);
}

HBRUSH ExpressionHighlightBrush()
{
    return expression.highlightBrush ? expression.highlightBrush() : nullptr;
}

// Without a hook the buffer comes back with its contents untouched, so the caller must have put a
// terminated text in it beforehand. AppendTermClause and DescribeNodeFeatures follow the same
// rule.
char* DescribeNodeTerms(const WILD_PROP* node, std::size_t size, char* buffer, int kind, bool recordHelp,
                        const std::uint32_t* label)
{
    if (!buffer || !expression.describeNodeTerms)
        return buffer;
    return expression.describeNodeTerms(node, size, buffer, kind, recordHelp, label);
}

char* AppendTermClause(const WILD_PROP* node, std::size_t size, char* buffer, int kind)
{
    if (!buffer || !expression.appendTermClause)
        return buffer;
    return expression.appendTermClause(node, size, buffer, kind);
}

char* DescribeNodeFeatures(const std::uint32_t* label, const WILD_PROP* node, std::size_t size, char* buffer,
                           int start, bool addNone)
{
    if (!buffer || !expression.describeNodeFeatures)
        return buffer;
    return expression.describeNodeFeatures(label, node, size, buffer, start, addNone);
}

// ---------------------------------------------------------------------------
// The logic diagram's services.

namespace {

DiagramServices diagram;

int text_length(const char* text, int length)
{
    if (!text)
        return 0;
    const std::size_t n = std::strlen(text);
    // A negative or too large length means the whole text: for "and", -1 and 10 both give 3, while
    // 2 stays 2. The text must be terminated even when a length is passed, since strlen runs
    // first.
    return length < 0 || static_cast<std::size_t>(length) > n ? static_cast<int>(n) : length;
}

} // namespace

DiagramServices SetDiagramServices(const DiagramServices& services)
{
    DiagramServices previous = diagram;
    diagram = services;
    return previous;
}

// Hands out a reference to the live set, not a copy, so a later SetDiagramServices changes what
// the holder sees.
const DiagramServices& InstalledDiagramServices() { return diagram; }

DWORD MeasureDiagramText(HDC dc, const char* text, int length)
{
    if (!dc)
        return 0;
    if (diagram.measureText)
        return diagram.measureText(dc, text, length);
    const int n = text_length(text, length);
    SIZE size{};
    // An empty text measures 0 in height as well as width.
    if (n <= 0 || !GetTextExtentPoint32(dc, text, n, &size))
        return 0;
    // Height goes in the high word and width in the low word: 40 wide and 16 high gives
    // 0x00100028. The mask keeps a width over 65535 from spilling into the height.
    return (static_cast<DWORD>(size.cy) << 16) | (static_cast<DWORD>(size.cx) & 0xFFFF);
}

void DrawDiagramText(HDC dc, int x, int y, const char* text, int length)
{
    if (!dc || !text)
        return;
    // The hook gets the length as the caller passed it, possibly negative; only the default path
    // below limits it to the text.
    if (diagram.drawText) {
        diagram.drawText(dc, x, y, text, length);
        return;
    }
    const int n = text_length(text, length);
    if (n > 0)
        TextOut(dc, x, y, text, n);
}

int DiagramWidthAdjustment() { return diagram.widthAdjustment ? diagram.widthAdjustment() : 0; }

// The hook fills in what it has, and each field it leaves unset gets a system default, so callers
// need not test the handles one by one. The defaults are stock or system objects, which must not
// be deleted.
DiagramResources CurrentDiagramResources()
{
    DiagramResources out;
    if (diagram.resources)
        diagram.resources(out);
    if (!out.background)
        out.background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!out.selection)
        out.selection = GetSysColorBrush(COLOR_HIGHLIGHT);
    if (!out.rootLines)
        out.rootLines = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    // Must come after rootLines is settled, so that deeper lines take the hook's root pen if there
    // is one and the black pen otherwise.
    if (!out.deepLines)
        out.deepLines = out.rootLines;
    if (out.iconHeight <= 0)
        out.iconHeight = 16;
    return out;
}

void FillWithQueryColour(HDC dc, const RECT* rect, int n)
{
    if (!dc || !rect)
        return;
    if (diagram.fillWithColour) {
        diagram.fillWithColour(dc, rect, n);
        return;
    }
    // A number outside the table uses slot 0. The brush is created for this one fill and has to be
    // deleted afterwards, or each call would leak a GDI object.
    HBRUSH brush = CreateSolidBrush(QueryColours[n < 0 || n >= QueryColourSlots ? 0 : n]);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

void DrawDiagramFocusFrame(HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    if (diagram.drawFocusFrame)
        diagram.drawFocusFrame(dc, rect);
    else
        DrawFocusRect(dc, rect);
}

// Null is a normal result here, given when the hook, the rectangle or the fragment is missing. The
// other thumbnail functions accept a null thumbnail, so the result can be passed on unchecked.
TreeDrawing* MakeQueryThumbnail(const RECT* rect, const TreeNode* fragment, int style)
{
    return diagram.makeThumbnail && rect && fragment ? diagram.makeThumbnail(rect, fragment, style) : nullptr;
}

void RenderQueryThumbnail(TreeDrawing* thumbnail, int style)
{
    if (thumbnail && diagram.renderThumbnail)
        diagram.renderThumbnail(thumbnail, style);
}

void BlitQueryThumbnail(TreeDrawing* thumbnail, HDC dc, int x, int y, bool selected)
{
    if (thumbnail && dc && diagram.blitThumbnail)
        diagram.blitThumbnail(thumbnail, dc, x, y, selected);
}

void QueryThumbnailSize(const TreeDrawing* thumbnail, int& width, int& height, int& style)
{
    // The outputs are set before any test, so without a thumbnail or hook the caller reads a size
    // of 0 by 0 and style -1.
    width = height = 0;
    style = -1;
    if (thumbnail && diagram.thumbnailSize)
        diagram.thumbnailSize(thumbnail, width, height, style);
}

int MapUnitIcon(const CQUERY* leaf, int& row, int& style)
{
    // Row 0 and style 2 stand unless the hook changes them; with no hook or no leaf the returned
    // value is 0.
    row = 0;
    style = 2;
    return diagram.mapUnitIcon && leaf ? diagram.mapUnitIcon(leaf, row, style) : 0;
}
