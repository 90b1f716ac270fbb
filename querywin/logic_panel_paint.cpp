// logic_panel_paint.cpp: the logic panel's picture: the rows in view on the
// grey ground, each node painted by the query's diagram, and the frame of
// the current row.
#include "querywin/logic_panel.h"

#include "platform/gdi.h"
#include "query/cquery.h"
#include "query/cquery_diagram.h"
#include "shell/draw_resources.h"

#include <algorithm>

namespace {

// Fills the band with the brush except the box inside it.
void fill_around(HDC dc, const RECT& band, const RECT& box, HBRUSH brush)
{
    const RECT inner{std::max(band.left, box.left), std::max(band.top, box.top),
                     std::min(band.right, box.right), std::min(band.bottom, box.bottom)};
    if (inner.left >= inner.right || inner.top >= inner.bottom) {
        FillRect(dc, &band, brush);
        return;
    }
    const RECT above{band.left, band.top, band.right, inner.top};
    const RECT below{band.left, inner.bottom, band.right, band.bottom};
    const RECT left{band.left, inner.top, inner.left, inner.bottom};
    const RECT right{inner.right, inner.top, band.right, inner.bottom};
    for (const RECT& part : {above, below, left, right})
        if (part.left < part.right && part.top < part.bottom)
            FillRect(dc, &part, brush);
}

bool meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void PaintLogicPanel(LogicPanel* panel, HDC dc, const RECT& update)
{
    HBRUSH grey = LightGreyBrush ? LightGreyBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HDC oldIconDc = QueryIconDc;
    QueryIconDc = panel->iconDc;
    int y = -panel->firstRowOffset;
    for (int r = panel->firstVisibleRow; r < panel->lastVisibleRow && r < panel->panelRowCount; ++r) {
        CQUERY* node = panel->rows[r];
        const int height = PanelRowHeight(panel, r);
        const RECT band{0, y, panel->clientWidth, y + height};
        y += height;
        if (!meets(band, update))
            continue;
        fill_around(dc, band, node->rect, grey);
        node->PaintDiagramNode(dc, panel->mode == 1, panel->showIcons != 0);
    }
    // Below the last row: the ground.
    const RECT rest{0, std::max(y, 0), std::max(panel->clientWidth, static_cast<int>(update.right)),
                    std::max(panel->clientHeight, static_cast<int>(update.bottom))};
    if (rest.top < rest.bottom)
        FillRect(dc, &rest, grey);
    // The current row's frame: dotted while the panel has the focus.
    const int current = panel->panelCurrentRow;
    if (panel->currentNode && current >= panel->firstVisibleRow && current < panel->lastVisibleRow) {
        if (panel->hasFocus) {
            panel->currentNode->DrawSelectionFrame(dc, true);
        } else {
            const RECT& r = panel->currentNode->rect;
            const RECT frame{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
            FrameRect(dc, &frame, grey);
        }
    }
    QueryIconDc = oldIconDc;
    SetBkMode(dc, oldMode);
}
