// shell_drawing_resources.cpp: the shell's shared drawing objects for tests.
#include "support/shell_drawing_resources.h"

#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/draw_resources.h"
#include "shell/view_resources.h"
#include "shell/winmain.h"

void MakeShellDrawingResources()
{
    AppInstance = GetModuleHandle(nullptr);
    TakeStockObjects();
    CreateGdiResources();
    CreateAppPalette();
    InitViewResources();
}

// View resources go before the GDI objects, the reverse of their making. LightGreyPen is deleted
// separately and set to null, so the global keeps no dead handle.
void ReleaseShellDrawingResources()
{
    FreeViewResources();
    DestroyGdiResources();
    DeleteObject(LightGreyPen);
    LightGreyPen = nullptr;
}
