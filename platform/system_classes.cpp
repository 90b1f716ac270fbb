// system_classes.cpp: the table of system classes and their registration.
#include "platform/system_classes.h"

#include "platform/mdi.h"
#include "platform/menu_popup.h"
#include "platform/scrollbar.h"
#include "platform/window.h"

#include <strings.h>

namespace platform {
namespace {
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int background = -1; // a system colour index, or -1 for no background brush
    int window_extra = 0;
};

constexpr SystemClass kSystemClasses[] = {
    {"ScrollBar", ScrollBarControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS},
    {kMenuPopupClass, MenuPopupProc, CS_SAVEBITS | CS_GLOBALCLASS},
    {kMdiClientClass, MdiClientProc, CS_DBLCLKS | CS_GLOBALCLASS, COLOR_APPWORKSPACE},
};
} // namespace

bool RegisterSystemClass(LPCSTR class_name)
{
    // RegisterClass looks the name up first, which would come back here.
    static bool registering = false;
    if (!class_name || IS_INTRESOURCE(class_name) || registering)
        return false;
    for (const SystemClass& c : kSystemClasses) {
        if (strcasecmp(c.name, class_name) != 0)
            continue;
        registering = true;
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        wc.cbWndExtra = c.window_extra;
        if (c.background >= 0)
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.background + 1));
        const bool done = RegisterClass(&wc) != 0;
        registering = false;
        return done;
    }
    return false;
}

} // namespace platform
