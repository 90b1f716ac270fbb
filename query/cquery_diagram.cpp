// cquery_diagram.cpp: the marks the logic diagram draws over a node's icon.
#include "query/cquery_diagram.h"

#include "platform/gdi.h"
#include "query/cquery_services.h"

void DrawQueryCrossOut(HDC dc, int x, int y, int iconHeight)
{
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, QueryCrossOutPen());
    MoveToEx(dc, x + 1, y + 1, nullptr);
    LineTo(dc, x + 13, y + iconHeight - 3);
    MoveToEx(dc, x + 13, y + 1, nullptr);
    LineTo(dc, x + 1, y + iconHeight - 3);
    SelectObject(dc, old);
}
