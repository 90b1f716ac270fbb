// window_classes.cpp: the table of the program's window classes and their
// registration.
#include "shell/window_classes.h"

#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "shell/busy_animation.h"
#include "shell/query_file_dialogs.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "shell/treled.h"
#include "shell/winmain.h"

#include <strings.h>
#include <vector>

namespace {

// Registers the program's window classes from two tables and remembers what each one got. Both
// tables go through register_entry, which adds a class to the registered() list once RegisterClass
// accepts it; lookup, the test for an own procedure and unregistration all read that list. The
// second table's procedures are read from the shell services while RegisterWindowClasses runs, so
// they must be installed before that call.
constexpr UINT kRedraw = CS_HREDRAW | CS_VREDRAW;
// Without CS_DBLCLKS a window gets no double-click messages; CS_NOCLOSE disables Close in its
// system menu.
constexpr UINT kPane = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_NOCLOSE;

// The shell's own classes. A class whose code comes later points at the
// default procedure until then: its entry is the one line to change.
const WindowClassEntry kShellClasses[] = {
    {FrameClass, VORLAN31WndProc, kRedraw, 400, 0, false},
    {ToolbarClass, VN3TBarWndProc, 0, 0, 0, false},
    {MainBarClass, VN3MTBarWndProc, 0, 0, 0, false},
    {LogoClass, WmarkWndProc, 0, 0, 0, false},
    {QueryIconClass, QueryIconProc, 0, 0, 0, false},
    {TooltipClass, VN3PopWndProc, 0, 0, 0, false},
    {DropDownClass, VN3TPopWndProc, CS_NOCLOSE, 0, 0, false},
    {TextEntryClass, TrelEdProc, kRedraw, 0, 0, true},
};

// The windows' classes: their procedures come from the shell's services.
struct WindowsClass {
    const char* name;
    // A pointer to member names a slot of the services' structure, so the table can stay constant
    // while the procedure itself is looked up at registration.
    WNDPROC WindowClassProcedures::*procedure;
    bool document; // a multiple-document child: its default is the document procedure
    UINT style;
    int icon;
    int background;
};

const WindowsClass kWindowsClasses[] = {
    {QueryWindowClass, &WindowClassProcedures::MdiTMap, true, kPane, 428, 0},
    {RowsViewClass, &WindowClassProcedures::TMapV, false, kPane, 0, 0},
    {TreeWindowClass, &WindowClassProcedures::MdiTree, true, kRedraw, 0, 0},
    {TreePaneClass, &WindowClassProcedures::TreeV, false, kPane, 0, 0},
    {MapWindowClass, &WindowClassProcedures::MdiCMap, true, kPane, 402, LTGRAY_BRUSH + 1},
    {MapInfoPaneClass, &WindowClassProcedures::CMapP, false, kPane, 0, 0},
    {MapPaneClass, &WindowClassProcedures::CMapV, false, kPane, 0, 0},
    {LogicPanelClass, &WindowClassProcedures::CQueryV, false, kPane, 0, 0},
    {TextPaneClass, &WindowClassProcedures::TextV, false, kPane, 0, 0},
    {EditNodeBarClass, &WindowClassProcedures::DTBar, false, 0, 0, 0},
    {FilterListClass, &WindowClassProcedures::FltLBox, false, 0, 0, 0},
    {NodePreviewClass, &WindowClassProcedures::NodeV, false, 0, 0, 0},
};

// What was registered, by name.
std::vector<WindowClassEntry>& registered()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<WindowClassEntry> entries;
    return entries;
}

bool register_entry(const WindowClassEntry& entry)
{
    WNDCLASS wc{};
    wc.style = entry.style;
    wc.lpfnWndProc = entry.procedure;
    wc.cbWndExtra = WindowStateBytes;
    wc.hInstance = AppInstance;
    wc.hIcon = entry.icon ? LoadIcon(AppInstance, MAKEINTRESOURCE(entry.icon)) : nullptr;
    wc.hCursor = LoadCursor(nullptr, entry.ibeam ? IDC_IBEAM : IDC_ARROW);
    // The table holds the stock index plus one because WHITE_BRUSH is 0 and would read as none:
    // LTGRAY_BRUSH + 1 is 2, and 2 - 1 gives back 1. With a null brush the window has to paint its
    // own background.
    wc.hbrBackground = entry.background ? static_cast<HBRUSH>(GetStockObject(entry.background - 1)) : nullptr;
    wc.lpszClassName = entry.name;
    // A refused class stays out of the list, so FindWindowClassEntry returns null for it.
    if (!RegisterClass(&wc))
        return false;
    registered().push_back(entry);
    return true;
}

} // namespace

// A function of its own gives WindowClassHasProcedure a fixed address to compare with.
LRESULT DefaultClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProc(window, message, wparam, lparam);
}

// Multiple-document children need DefMDIChildProc for their activation, maximising and menu
// handling, which DefWindowProc does not do.
LRESULT DefaultDocumentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefMDIChildProc(window, message, wparam, lparam);
}

bool RegisterWindowClasses()
{
    // This only forgets the names, so UnregisterWindowClasses, which needs them, has to run before
    // a second registration.
    registered().clear();
    bool all = true;
    // The call stands to the left of && so that it runs even after a failure; the other way round,
    // the first refusal would skip the remaining classes.
    for (const WindowClassEntry& entry : kShellClasses)
        all = register_entry(entry) && all;
    const WindowClassProcedures& procedures = InstalledShellServices().procedures;
    for (const WindowsClass& c : kWindowsClasses) {
        WNDPROC own = procedures.*(c.procedure);
        // An empty slot still yields a class: MdiTMap, a document, falls back to
        // DefaultDocumentProc, and TMapV to DefaultClassProc.
        WNDPROC proc = own ? own : (c.document ? DefaultDocumentProc : DefaultClassProc);
        all = register_entry({c.name, proc, c.style, c.icon, c.background, false}) && all;
    }
    return all;
}

// The result points into the registered list, so it must not be kept across a later registration
// or unregistration.
const WindowClassEntry* FindWindowClassEntry(const char* name)
{
    if (!name)
        return nullptr;
    for (const WindowClassEntry& entry : registered())
        if (strcasecmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

bool WindowClassHasProcedure(const char* name)
{
    const WindowClassEntry* entry = FindWindowClassEntry(name);
    // A name that was not registered also answers false.
    return entry && entry->procedure != DefaultClassProc && entry->procedure != DefaultDocumentProc;
}

void UnregisterWindowClasses()
{
    // Windows refuses to unregister a class while a window of it exists, so the windows have to be
    // destroyed first.
    for (const WindowClassEntry& entry : registered())
        UnregisterClass(entry.name, AppInstance);
    registered().clear();
}
