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
