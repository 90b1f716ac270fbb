// cquery_services.cpp: the hooks of the logical query node and their defaults.
#include "query/cquery_services.h"

#include "query/arrangements.h"

#include "platform/gdi.h"

namespace {
CQueryServices installed;
}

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

void MeasureQueryLabel(CQUERY* node, HDC dc)
{
    if (node && installed.measureLabel)
        installed.measureLabel(node, dc);
}

void FreeLeafArrangements(ArrangementBlock* blocks) { FreeArrangementBlocks(blocks); }

int QueryRecordState(const QueryResult* record)
{
    if (!record || !installed.recordState)
        return -1;
    return installed.recordState(record);
}

HPEN QueryCrossOutPen()
{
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
