// system_classes.cpp: the table of system classes and their registration.
#include "platform/system_classes.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/mdi.h"
#include "platform/menu_popup.h"
#include "platform/scrollbar.h"
#include "platform/window.h"

#include <strings.h>

namespace platform {
namespace {
// One row of the table that RegisterSystemClass searches by name and copies into a WNDCLASS. A row
// that leaves out the last two members gets no background brush and no extra window bytes.
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    // The marker is -1 because 0 is itself a valid colour index, the scroll bar's.
    int background = -1; // a system colour index, or -1 for no background brush
    int window_extra = 0;
};

// Room for one pointer-sized value, 8 bytes on a 64-bit build.
constexpr int kStateWord = static_cast<int>(sizeof(LONG_PTR));

constexpr SystemClass kSystemClasses[] = {
    {"ScrollBar", ScrollBarControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS},
    {kMenuPopupClass, MenuPopupProc, CS_SAVEBITS | CS_GLOBALCLASS},
    {kMdiClientClass, MdiClientProc, CS_DBLCLKS | CS_GLOBALCLASS, COLOR_APPWORKSPACE},
    // The standard controls keep their state behind their first window word.
    {WC_BUTTON, ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC | CS_GLOBALCLASS, -1,
     kStateWord},
    {WC_STATIC, StaticProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, -1, kStateWord},
    {WC_EDIT, EditProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, -1, kStateWord},
    {WC_LISTBOX, ListBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, -1, kStateWord},
    {WC_COMBOBOX, ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS, -1,
     kStateWord},
    {kComboListClass, ComboListProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS, -1, kStateWord},
    {WC_DIALOG, DefDlgProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS, -1, DLGWINDOWEXTRA},
};
} // namespace

// Finds the row by a case-blind linear search and registers it under the table's own spelling,
// whatever case the caller used.
bool RegisterSystemClass(LPCSTR class_name)
{
    // RegisterClass looks the name up first, which would come back here.
    static bool registering = false;
    // A class given as an integer atom has no characters to compare, so it is turned away before
    // strcasecmp could read it as a pointer.
    if (!class_name || IS_INTRESOURCE(class_name) || registering)
        return false;
    for (const SystemClass& c : kSystemClasses) {
        if (strcasecmp(c.name, class_name) != 0)
            continue;
        // While this is set, the lookup made inside RegisterClass gets false from here, which ends
        // the recursion after one level.
        registering = true;
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        wc.cbWndExtra = c.window_extra;
        // The index is stored plus one so that colour 0 does not become a null brush: index 12 is
        // stored as 13, and resolve_brush_argument takes the one off again.
        if (c.background >= 0)
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.background + 1));
        // The result is kept so that the flag is cleared on failure too; otherwise no system class
        // could be registered afterwards.
        const bool done = RegisterClass(&wc) != 0;
        registering = false;
        return done;
    }
    return false;
}

} // namespace platform
