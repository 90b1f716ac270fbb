// menu_bars.cpp: assembling the menu bars from the menu resources.
#include "shell/menu_bars.h"

#include "platform/menus.h"
#include "platform/resources.h"
#include "shell/winmain.h"

namespace {

// Builds the menu bars from resources according to a table, and records each bar with its
// window-list popup in shared arrays, which the map windows also reach by map kind. Building comes
// first; the editor's items are then appended to the finished bars at most once, guarded by a flag
// that building and destroying both reset. Popup positions count the inserted first popup.
struct BarSpec {
    MenuBarIndex index;
    int resource;
    int windowList; // the popup (after assembly) that lists the documents
    int mapKind;    // the bar of this map kind, -1 for none
};

// A map kind without a row here keeps null entries. The row {CorpusMapBar, 302, 4, 0} takes the
// popup at position 4, which is position 3 in the resource itself.
const BarSpec kBars[] = {
    {EmptyFrameBar, 301, 0, -1},  {TreeEditorBar, 306, 5, -1},     {TreeViewerBar, 308, 4, -1},
    {QueryWindowBar, 305, 4, -1}, {CorpusMapBar, 302, 4, 0},       {LexiconBar, 304, 4, 2},
    {StructaryBar, 303, 4, 3},    {FragmentEditorBar, 307, 4, -1},
};

constexpr int kCorpusPopup = 309;
constexpr int kHelpPopup = 310;
constexpr int kQueryPopupIndex = 1; // &Query follows &Corpus on every bar
constexpr int kFragmentEditPopupIndex = 2;

bool g_editor_items = false;

// Loads its own copy of both shared popups for each bar, because a popup belongs to the bar it is
// attached to and is destroyed with it.
HMENU assemble(int resource)
{
    HMENU bar = LoadMenu(AppInstance, MAKEINTRESOURCE(resource));
    if (!bar)
        return nullptr;
    if (HMENU corpus = LoadMenu(AppInstance, MAKEINTRESOURCE(kCorpusPopup)))
        InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(corpus), "&Corpus");
    if (HMENU help = LoadMenu(AppInstance, MAKEINTRESOURCE(kHelpPopup)))
        AppendMenu(bar, MF_POPUP | MF_HELP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

void add_sentence_set_items(HMENU bar)
{
    HMENU query = GetSubMenu(bar, kQueryPopupIndex);
    if (!query)
        return;
    AppendMenu(query, MF_SEPARATOR, 0, nullptr);
    AppendMenu(query, MF_STRING, 547, "Red: Pro&blems");
    AppendMenu(query, MF_STRING, 548, "&Green: Corrected");
}

} // namespace

void BuildMenuBars()
{
    for (int kind = 0; kind < MapKindCount; ++kind)
        MapMenuBars[kind] = MapWindowListPopups[kind] = nullptr;
    for (const BarSpec& spec : kBars) {
        HMENU bar = assemble(spec.resource);
        MenuBars[spec.index] = bar;
        WindowListPopups[spec.index] = bar ? GetSubMenu(bar, spec.windowList) : nullptr;
        // The map tables hold the same handles as MenuBars, not further menus.
        if (spec.mapKind >= 0) {
            MapMenuBars[spec.mapKind] = bar;
            MapWindowListPopups[spec.mapKind] = WindowListPopups[spec.index];
        }
    }
    g_editor_items = false;
}

void DestroyMenuBars()
{
    for (int i = 0; i < MenuBarCount; ++i) {
        if (MenuBars[i])
            DestroyMenu(MenuBars[i]);
        MenuBars[i] = WindowListPopups[i] = nullptr;
    }
    // Only cleared: these handles were aliases of bars already destroyed above.
    for (int kind = 0; kind < MapKindCount; ++kind)
        MapMenuBars[kind] = MapWindowListPopups[kind] = nullptr;
    g_editor_items = false;
}

void AddEditorMenuItems()
{
    // A second call would append the same items again.
    if (g_editor_items)
        return;
    g_editor_items = true;
    for (HMENU bar : MenuBars)
        if (bar)
            add_sentence_set_items(bar);
    if (HMENU edit = GetSubMenu(MenuBars[FragmentEditorBar], kFragmentEditPopupIndex))
        AppendMenu(edit, MF_STRING, 641, "Cop&y QTF for Editing\tShift+F");
    if (HMENU query = GetSubMenu(MenuBars[QueryWindowBar], kQueryPopupIndex))
        AppendMenu(query, MF_STRING, 751, "Re&prove\tF9");
    // Changing a menu does not repaint the bar of a window that is showing it.
    if (FrameWindow)
        DrawMenuBar(FrameWindow);
}
