// formula_menus.cpp: the Function, Category and Features submenus of the
// "Edit Node Formula" popup, and their commands.
#include "treewin/formula_menus.h"

#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "platform/menus.h"
#include "query/wild_prop.h"
#include "shell/check_marks.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/formula_edits.h"
#include "treewin/formula_ops.h"
#include "treewin/link_fields.h"
#include "treewin/node_menus.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

#include <cstring>
#include <string>

namespace {

constexpr int kFixedFeatureItems = 5;
// Serves two limits: the rows of one column in append_items, and the size above which
// build_features_menu splits its list.
constexpr int kMenuRows = 25;

// DeleteMenu also destroys the submenu an item opens, so emptying the Features menu frees its
// class menus and the whole chain of further menus. Position 0 is deleted each time because the
// remaining items move up.
void empty_menu(HMENU menu)
{
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
}

UINT state_flags(std::uint8_t flags) { return ItemCheckState(flags) ? MF_CHECKED : MF_UNCHECKED; }

// Counting starts from the items already in the menu, so several cells appended in turn share one
// run of columns. With a Help item and a separator in place the first item is row 2, and the 24th,
// at row 25, opens the second column.
void append_items(HMENU menu, int frame, const MenuCell& cell)
{
    // Long lists run on in further columns, so that the menu fits the screen.
    int row = GetMenuItemCount(menu);
    for (const MenuItemCell& item : cell.items) {
        const UINT column = row > 0 && row % kMenuRows == 0 ? MF_MENUBARBREAK : 0;
        ++row;
        // A separator takes up a row like any other item, and carries the column break when it
        // falls on one.
        if (!item.term && (item.flags & MenuItemSeparator)) {
            AppendMenu(menu, MF_SEPARATOR | column, 0, nullptr);
            continue;
        }
        AppendMenu(menu, MF_STRING | column | state_flags(item.flags),
                   static_cast<UINT_PTR>(MenuItemId(frame, item)), item.text.c_str());
        // A term the node does not have, or has negated, is checked with its
        // own mark (cross, ring, dot), not the tick of a term it has.
        const int state = ItemCheckState(item.flags);
        // The range test also guards the array index. The bitmap is passed as the checked picture,
        // so it shows only while the item is checked; the item just appended is the last one,
        // hence count minus one.
        if (state >= CheckMarkCross && state <= CheckMarkDot && CheckMarkBitmaps[state])
            SetMenuItemBitmaps(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION, nullptr,
                               CheckMarkBitmaps[state]);
    }
}

// Returns a reference to the window's own field, so that RebuildFormulaMenus can store new frames
// through it.
NodeMenuFrames*& frames_of(TreeWindow* tree)
{
    return reinterpret_cast<NodeMenuFrames*&>(tree->formulaFrames);
}

// Lays out the fixed commands, a separator and then one submenu per feature class, going on in a
// nested menu when the list grows too long.
void build_features_menu(TreeWindow* tree, HMENU menu, const NodeMenuFrames& frames)
{
    empty_menu(menu);
    const UINT locked = tree->locked ? MF_GRAYED : MF_ENABLED;
    AppendMenu(menu, MF_STRING | locked, 676, "Edit Features...\tCtrl+F2");
    std::string help = "Help";
    if (tree->helpTerms[2])
        help = std::string("Help on ") + tree->helpTerms[2]->identifier;
    AppendMenu(menu, MF_STRING | (tree->helpTerms[2] ? MF_ENABLED : MF_GRAYED), 922, help.c_str());
    AppendMenu(menu, MF_STRING | (frames.clearFlag ? MF_ENABLED : MF_GRAYED), 611, "Clear All");
    AppendMenu(menu, MF_STRING | (frames.tidyMask ? MF_ENABLED : MF_GRAYED), 1076, "Tidy features");
    AppendMenu(menu, MF_STRING | locked, 613, "Sticky menus");
    const auto& cells = frames.frames[2].cells;
    const int n = static_cast<int>(cells.size());
    // The 2 leaves room for the separator and the link to a further menu. With 40 classes rows is
    // 47, which needs 2 menus, so the limit becomes 47 / 2 + 1 = 24. As running starts at 5, the
    // first menu takes 19 classes and the second the other 21.
    int rows = n + kFixedFeatureItems + 2;
    if (rows > kMenuRows)
        rows = rows / ((rows + kMenuRows - 1) / kMenuRows) + 1;
    int running = kFixedFeatureItems;
    HMENU current = menu;
    bool separated = false;
    for (const MenuCell& cell : cells) {
        // The first test keeps a split from coming before any class has been added.
        if (running > kFixedFeatureItems && running % rows == 0) {
            // Every further menu hangs from the one before, so that each
            // class stays reachable however many there are.
            HMENU more = CreatePopupMenu();
            if (!more)
                break;
            AppendMenu(current, MF_SEPARATOR, 0, nullptr);
            AppendMenu(current, MF_POPUP, reinterpret_cast<UINT_PTR>(more), ">> More features");
            current = more;
            separated = true;
        }
        HMENU sub = CreatePopupMenu();
        if (!sub)
            break;
        append_items(sub, 2, cell);
        // One separator parts the fixed commands from the classes; a further menu holds no fixed
        // commands, so it starts without one.
        if (!separated) {
            AppendMenu(current, MF_SEPARATOR, 0, nullptr);
            separated = true;
        }
        std::string caption = cell.caption;
        // The tab moves the description into the right-hand column, where menus show shortcut
        // keys.
        if (!cell.description.empty())
            caption += "\t" + cell.description;
        AppendMenu(current, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
        ++running;
    }
}

} // namespace

// Searches the bar afresh on each call, one level below its popups, so no handle is kept that a
// changed bar would make stale. The match is on the exact text, ampersand included: rewording that
// menu item means changing the string here too.
HMENU FindFormulaPopup(TreeWindow* tree)
{
    HMENU bar = ::FrameWindow ? GetMenu(::FrameWindow) : nullptr;
    (void)tree;
    if (!bar)
        return nullptr;
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        const int items = popup ? GetMenuItemCount(popup) : 0;
        for (int j = 0; j < items; ++j) {
            char text[64] = {};
            GetMenuString(popup, static_cast<UINT>(j), text, sizeof text, MF_BYPOSITION);
            if (std::strcmp(text, "Edit Node &Formula") == 0)
                return GetSubMenu(popup, j);
        }
    }
    return nullptr;
}

void UpdateFormulaItems(TreeWindow* tree)
{
    EditableNode* node = tree->selectionFirst;
    WILD_PROP* e = node ? node->selectedElement : nullptr;
    HMENU bar = ::FrameWindow ? GetMenu(::FrameWindow) : nullptr;
    if (!bar || !e)
        return;
    CheckMenuItem(bar, 571, MF_BYCOMMAND | ((e->flags & PropAnd) ? MF_CHECKED : MF_UNCHECKED));
    // The exact opposite of item 571, so one of the two is always checked for a selected element.
    CheckMenuItem(bar, 572, MF_BYCOMMAND | ((e->flags & PropAnd) ? MF_UNCHECKED : MF_CHECKED));
    CheckMenuItem(bar, 574, MF_BYCOMMAND | ((e->flags & PropNegated) ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(bar, 575, MF_BYCOMMAND | (e->parent ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(bar, 578,
                   MF_BYCOMMAND | (e->parent && e->parent->childCount > 1 ? MF_ENABLED : MF_GRAYED));
}

void RebuildFormulaMenus(TreeWindow* tree, bool force)
{
    if (tree->textMode || (tree->locked && !tree->IsFragment()))
        return;
    EditableNode* node = tree->selectionFirst;
    if (!node)
        return;
    WILD_PROP* element = node->selectedElement;
    // Compares pointers only. An edit that changes the same node in place goes unnoticed, so the
    // caller must then pass force to get fresh check marks.
    if (!force && node == tree->formulaMenuNode && element == tree->formulaMenuElement && frames_of(tree))
        return;
    // Leaves before the remembered node is updated, so the menus keep their last contents until an
    // element is selected.
    if (tree->IsFragment() && !element)
        return;
    tree->formulaMenuNode = node;
    tree->formulaMenuElement = element;
    UpdateFormulaItems(tree);
    FreeMenuFrames(frames_of(tree));
    frames_of(tree) = BuildNodeMenuFrames(node);
    NodeMenuFrames* frames = frames_of(tree);
    HMENU popup = FindFormulaPopup(tree);
    if (!popup || !frames)
        return;
    // The submenus are found by position: 0 Function, 1 Category, 2 Features. The same number
    // indexes the frames and the help terms and gives the help commands 920 and 921; the Features
    // menu uses 922.
    for (int kind = 0; kind < 2; ++kind) {
        HMENU sub = GetSubMenu(popup, kind);
        if (!sub)
            continue;
        empty_menu(sub);
        EL* help = tree->helpTerms[kind];
        const std::string caption = help ? std::string("Help on ") + help->identifier : std::string("Help");
        AppendMenu(sub, MF_STRING | (help ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(920 + kind),
                   caption.c_str());
        AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
        for (const MenuCell& cell : frames->frames[kind].cells)
            append_items(sub, kind, cell);
    }
    if (HMENU features = GetSubMenu(popup, 2))
        build_features_menu(tree, features, *frames);
}

void ReleaseFormulaMenus(TreeWindow* tree)
{
    // A closing window's handle is not drawn again.
    if (tree->blinkTimer && tree->treePane)
        KillTimer(tree->treePane, LinkBlinkTimerId);
    tree->blinkTimer = 0;
    tree->blinkNode = nullptr;
    tree->blinkHandle = -1;
    FreeMenuFrames(frames_of(tree));
    // Forgetting the node and element keeps a later rebuild from matching pointers to a node that
    // may be gone.
    tree->formulaMenuNode = tree->formulaMenuElement = nullptr;
}

// Fills a popup just as it is about to open. Since force is false, opening the formula menu again
// for the same node and element costs only the search for the popup.
void InitTreeMenuPopup(TreeWindow* tree, HMENU popup)
{
    if (tree->textMode || !popup)
        return;
    if (popup == FindFormulaPopup(tree))
        RebuildFormulaMenus(tree, false);
    else if (tree->IsFragment() && popup == FindLinkMenu(tree))
        UpdateLinkMenu(tree, tree->selectionFirst, popup);
}

bool HandleNodeMenuCommand(TreeWindow* tree, int id)
{
    // The range is half open: in(10, 3) accepts 10, 11 and 12.
    auto in = [id](int first, int count) { return id >= first && id < first + count; };
    // The first id after the base stands for no term and sends null; the terms follow from base +
    // 2, so base + 5 is FunctionArray[3]. Categories are numbered the same way.
    if (id == FunctionMenuBase + 1 || in(FunctionMenuBase + 2, FunctionCount)) {
        EL* term = id == FunctionMenuBase + 1 ? nullptr : FunctionArray[id - FunctionMenuBase - 2];
        EditNodeFormula(tree, 0, 0, reinterpret_cast<std::intptr_t>(term));
        return true;
    }
    if (id == CategoryMenuBase + 1 || in(CategoryMenuBase + 2, CategoryCount)) {
        EL* term = id == CategoryMenuBase + 1 ? nullptr : CategoryArray[id - CategoryMenuBase - 2];
        EditNodeFormula(tree, 0, 1, reinterpret_cast<std::intptr_t>(term));
        return true;
    }
    // Features have no entry for no term, so their array starts at base + 1.
    if (in(FeatureMenuBase + 1, FeatureCount)) {
        EL* term = FeatureArray[id - FeatureMenuBase - 1];
        EditNodeFeature(tree, term, false);
        return true;
    }
    // Here the offset is itself the index, so entry 0 of the array is never reached by a command.
    if (in(PseudoFeatureMenuBase + 1, PseudoFeatureCount - 1)) {
        EditNodeFeature(tree, PseudoFeatureArray[id - PseudoFeatureMenuBase], true);
        return true;
    }
    // Recognised but without effect, so the caller does not look further for a handler.
    if (id == FeatureAnyMenuId)
        return true;
    if (in(ItemByteMenuBase + 1, 5)) {
        // Items of a byte 5 or more run the class-state step (op 5).
        const int byte = id - ItemByteMenuBase;
        if (byte >= 5)
            EditNodeFormula(tree, 5, 0, 0);
        else
            EditNodeFormula(tree, byte, 0, 0);
        return true;
    }
    return false;
}
