// window_tree.cpp: parents, owners, siblings and enumeration of the window
// tree. Siblings are kept in z-order, topmost first.
#include "platform/window_kernel.h"
#include "platform/window_list.h"

#include <algorithm>
#include <strings.h>

using namespace platform;

HWND GetDesktopWindow() { return Kernel().desktop; }

// A child has a parent and a popup has an owner; an overlapped window gets null even if it has an
// owner, which GetWindow with GW_OWNER still reports.
HWND GetParent(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND window, HWND new_parent)
{
    Window* w = FindOrdinaryWindow(window);
    KernelState& kernel = Kernel();
    if (!new_parent)
        new_parent = kernel.desktop;
    // Putting a window under itself or one of its descendants would make a loop in the tree that
    // upward walks could not leave.
    if (!w || !FindWindowRecord(new_parent) || IsInSubtree(new_parent, window))
        return nullptr;
    const HWND old = w->parent;
    if (Window* p = FindWindowRecord(old))
        std::erase(p->children, window);
    w->parent = new_parent;
    // The window enters at the front, topmost among its new siblings.
    FindWindowRecord(new_parent)->children.insert(FindWindowRecord(new_parent)->children.begin(), window);
    if (new_parent == kernel.desktop) {
        // Without WS_CHILD, GetParent answers with the owner and IsChild stops climbing here.
        w->style &= ~WS_CHILD;
    }
    InvalidateWindowArea(window, nullptr, true, true);
    return old;
}

// Looks up any record, not just ordinary windows, so the desktop can be asked for its first child;
// GetTopWindow relies on that.
HWND GetWindow(HWND window, UINT relation)
{
    Window* w = FindWindowRecord(window);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER)
        return w->is_desktop ? nullptr : w->owner;
    // The desktop's children are searched from the top, so of several visible, enabled windows
    // owned by this one the topmost is returned.
    if (relation == GW_ENABLEDPOPUP) {
        for (HWND other : FindWindowRecord(Kernel().desktop)->children)
            if (Window* o = FindWindowRecord(other);
                o && o->owner == window && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return other;
        return nullptr;
    }
    Window* parent = FindWindowRecord(w->parent);
    if (!parent)
        return nullptr;
    const auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    // The neighbour lookups below step from this position, so a window missing from its parent's
    // list must leave before them.
    if (it == siblings.end())
        return nullptr;
    switch (relation) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetAncestor(HWND window, UINT kind)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return nullptr;
    switch (kind) {
        case GA_PARENT: return w->parent;
        case GA_ROOT: return RootWindow(window);
        // Climbs to the top-level window and then from owner to owner: for a dialog owned by a
        // second dialog that the main window owns, the answer is the main window.
        case GA_ROOTOWNER: {
            HWND root = RootWindow(window);
            while (Window* r = FindOrdinaryWindow(root)) {
                if (!r->owner)
                    break;
                root = r->owner;
            }
            return root;
        }
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND window) { return GetWindow(window ? window : Kernel().desktop, GW_CHILD); }

// True at any depth, but not for the window itself. The climb stops at the first window without
// WS_CHILD, so a popup is not a child of its owner.
BOOL IsChild(HWND parent, HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = FindOrdinaryWindow(w->parent);
    }
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam)
{
    if (!proc)
        return FALSE;
    // Taken first, so that windows the callback destroys are skipped safely.
    for (HWND child : Descendants(parent ? parent : Kernel().desktop))
        if (FindWindowRecord(child) && !proc(child, lparam))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam)
{
    if (!proc)
        return FALSE;
    // A copy, because the callback may create, destroy or activate windows, and each of these can
    // change the desktop's list during the walk. A window destroyed meanwhile is skipped by the
    // record check.
    const std::vector<HWND> top_level = FindWindowRecord(Kernel().desktop)->children;
    for (HWND window : top_level)
        if (FindWindowRecord(window) && !proc(window, lparam))
            return FALSE;
    return TRUE;
}

int GetDlgCtrlID(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only, not at deeper ones; when two share an id the one higher in the
// z-order is returned.
HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = FindWindowRecord(dialog);
    if (!w)
        return nullptr;
    for (HWND child : w->children)
        if (Window* c = FindWindowRecord(child); c && static_cast<int>(c->id) == id)
            return child;
    return nullptr;
}

// Searches top-level windows from the top down. A null class or title matches anything, so passing
// both as null returns the topmost window.
HWND FindWindow(LPCSTR class_name, LPCSTR window_name)
{
    for (HWND window : FindWindowRecord(Kernel().desktop)->children) {
        Window* w = FindWindowRecord(window);
        if (!w)
            continue;
        // A class may be given as an atom packed into the pointer, which must be compared as a
        // number and not read as a string. Names are compared without regard to case, titles
        // exactly.
        if (class_name &&
            (IS_INTRESOURCE(class_name) ? w->window_class->atom != reinterpret_cast<ULONG_PTR>(class_name)
                                        : strcasecmp(w->window_class->name.c_str(), class_name) != 0))
            continue;
        if (window_name && w->text != window_name)
            continue;
        return window;
    }
    return nullptr;
}

namespace platform {

// The list is returned by value, so the caller can walk it while windows are moved or destroyed; a
// handle in it may then be out of date.
std::vector<HWND> ChildWindows(HWND parent)
{
    Window* w = FindWindowRecord(parent);
    return w ? w->children : std::vector<HWND>{};
}

} // namespace platform
