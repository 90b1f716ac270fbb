// logic_diagram_services.cpp: the shell's side of the query engine's logic
// diagram: display text in the screen font, the shared icon strips, brushes
// and pens, the palette fill and the focus frame; and the width of a result
// file's name in the query font. (The fragment pictures come from the tree
// windows, the map icons from the corpus map: each installs its own.)
#include "querywin/logic_panel.h"

#include "platform/gdi.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/query_registry_services.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"

namespace {

void diagram_resources(DiagramResources& out)
{
    out.iconStrip = SharedBitmaps[QueryIconBitmap].dc;
    out.colourMasks = SharedBitmaps[QueryIconOverlayBitmap].dc;
    out.dragMasks = SharedBitmaps[DragMaskBitmap].dc;
    out.iconHeight = IconHeight > 0 ? IconHeight : 16;
    out.background = WhiteBrush;
    out.selection = SelectionBrush;
    out.rootLines = DarkGreyPen ? DarkGreyPen : BlackPen;
    out.deepLines = out.rootLines;
}

int width_adjustment() { return DisplayWidthAllowance; }

// The query font is the display font: its width on an information context.
std::int32_t measure_query_text(const char* text, std::int32_t length)
{
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return 0;
    const auto width = static_cast<std::int32_t>(DisplayTextWidth(MeasureDisplayText(dc, text, length)));
    DeleteDC(dc);
    return width;
}

} // namespace

void InstallLogicDiagramServices()
{
    DiagramServices diagram = SetDiagramServices(DiagramServices{});
    diagram.measureText = MeasureDisplayText;
    diagram.drawText = DrawDisplayText;
    diagram.widthAdjustment = width_adjustment;
    diagram.resources = diagram_resources;
    diagram.fillWithColour = FillWithPaletteColour;
    diagram.drawFocusFrame = DrawFocusFrame;
    SetDiagramServices(diagram);

    QueryRegistryServices registry = SetQueryRegistryServices(QueryRegistryServices{});
    registry.measureQueryText = measure_query_text;
    SetQueryRegistryServices(registry);

    InstallQueryLinkUndo();
}
