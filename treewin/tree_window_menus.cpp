// tree_window_menus.cpp: how a tree window keeps the frame's menu bar (306
// corpus-tree editor, 307 fragment editor, 308 viewer), its system menu, its
// toolbar buttons and its title up to date: the enable and check rules and
// the captions that carry the current view options. The node formula menus
// come with the fragment editor.
//
// The frame's bar is this window's only while the window is active; a
// window that is not (a spy following its query window's rows) leaves the
// bar alone and brings it up to date when it is activated.
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "corpus/tree_markup.h"
#include "corpus/user_options.h"
#include "corpus/word_chain.h"
#include "platform/menus.h"
#include "platform/system_menu.h"
#include "platform/win_styles.h"
#include "shell/frame_window.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_toolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Toolbar button keys (faces of the button definitions) that follow items.
constexpr int ButtonZoomToFocus = 0;
constexpr int ButtonAutoscale = 1;
// A base key: UpdateLabelPartItems adds 0 to 2 to it, so keys 16, 17 and 18 must keep the order of
// the bits in TreeLabelParts.
constexpr int ButtonFunction = 16;
constexpr int ButtonPreviewMove = 19;
constexpr int ButtonFocus = 25;
constexpr int ButtonRoot = 26;
constexpr int ButtonFirstLeaf = 27;
constexpr int ButtonLastLeaf = 28;
constexpr int ButtonLarger = 30;
constexpr int ButtonSmaller = 31;
constexpr int ButtonDefaultScale = 33;
constexpr int ButtonHideBranch = 40;
constexpr int ButtonSpeaker = 44;
constexpr int ButtonExtraCorpus = 54;
constexpr int ButtonInspector = 57;
constexpr int ButtonOverlap = 70;
constexpr int ButtonWizardSelect = 109;

// The View popup's index of the Extra-corpus popup.
constexpr int ExtraCorpusPopupIndex = 12;

// The frame's bar when it is this window's; none otherwise.
HMENU window_bar(const TreeWindow* tree)
{
    // The null answer is how an inactive window leaves the bar alone: enable, check and view_popup
    // accept it and do nothing, so the update functions need no test of their own.
    if (!FrameWindow || !tree->window || ActiveTreeWindow != tree->window)
        return nullptr;
    return GetMenu(FrameWindow);
}

void enable(HMENU bar, UINT id, bool on)
{
    if (bar)
        EnableMenuItem(bar, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void check(HMENU bar, UINT id, bool on)
{
    if (bar)
        CheckMenuItem(bar, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Positions of the bar's popups: "&Corpus" first, then "&Query"; the
// corpus-tree editor's bar has a File popup before Edit. A maximised window
// puts its system menu first.
int edit_popup_position(const TreeWindow* tree)
{
    // A fragment never counts as an editor here, even without a lock. A maximised corpus-tree
    // editor gives 3 + 1 = 4, a viewer that is not maximised gives 2. The View popup is taken to
    // be the next one.
    const bool editor = !tree->IsFragment() && !tree->locked;
    return (editor ? 3 : 2) + (tree->maximized ? 1 : 0);
}

HMENU view_popup(const TreeWindow* tree, HMENU bar)
{
    return bar ? GetSubMenu(bar, edit_popup_position(tree) + 1) : nullptr;
}

// A popup of the View popup whose first item has the id: its caption gets
// the value and the item of the value is radio-checked.
void set_view_popup_caption(const TreeWindow* tree, HMENU bar, UINT firstId, int count, int value,
                            const char* format, const char* const* names)
{
    // The range test also protects the names array, which has count entries.
    HMENU view = view_popup(tree, bar);
    if (!view || value < 0 || value >= count)
        return;
    const int items = GetMenuItemCount(view);
    for (int i = 0; i < items; ++i) {
        HMENU sub = GetSubMenu(view, i);
        // The popup is recognised by its first item, not by its position, so items may move within
        // the View popup as long as that first id stays.
        if (!sub || GetMenuItemID(sub, 0) != firstId)
            continue;
        char caption[64];
        std::snprintf(caption, sizeof caption, format, names[value]);
        // The same popup handle is handed back with the new caption, so the entry goes on opening
        // this popup. Box size 1 yields "&Box size:" with "Medium" after the tab, and the radio
        // mark below goes to 782 within 781 to 783.
        ModifyMenu(view, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                   caption);
        CheckMenuRadioItem(sub, firstId, firstId + static_cast<UINT>(count) - 1,
                           firstId + static_cast<UINT>(value), MF_BYCOMMAND);
        return;
    }
}

bool has_parent(const EditableNode* node) { return node && node->parent; }

// Walks the siblings from the first to the last selected node, both included. One leaf makes the
// answer false, and so does an empty selection.
bool all_inner(const TreeWindow* tree)
{
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        if (!n->firstChild)
            return false;
        if (n == tree->selectionLast)
            break;
    }
    return tree->selectionFirst != nullptr;
}

// Whether the selection has branches to hide (any inner node shown) or to
// show (any hidden child).
bool can_hide_or_show(const TreeWindow* tree)
{
    // One inner node is enough here, unlike all_inner, because a mixed selection still has a
    // branch to fold.
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        if (n->firstChild)
            return true;
        if (n == tree->selectionLast)
            break;
    }
    return false;
}

// An empty selection counts as unmarked, so its item is shown unchecked.
bool wizard_marked(const TreeWindow* tree)
{
    if (!tree->selectionFirst)
        return false;
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        if (!(n->displayFlags & NodeBandMarked))
            return false;
        if (n == tree->selectionLast)
            break;
    }
    return true;
}

// The File popup's Convert item: "Unlock and " for a locked tree that may
// be edited, then "Con&vert to Tree" or "Con&vert to Text".
void convert_caption(const TreeWindow* tree, char* out, std::size_t size)
{
    // Only the end of the last word varies, after the shared "T". A locked tree in text mode that
    // may be edited gives "Unlock and Con&vert to Tree", 27 characters, well within the callers'
    // 48.
    std::snprintf(out, size, "%sCon&vert to T%s", tree->locked && EditAllowed ? "Unlock and " : "",
                  tree->textMode ? "ree" : "ext");
}

} // namespace

void UpdateTreeMenus(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    const bool corpus = !tree->IsFragment();
    if (corpus) {
        enable(bar, 617, EditAllowed);
        check(bar, 617, tree->locked != 0);
    }
    // Zoom to Focus: only when the followed query window highlights matches.
    const bool zoomable = corpus && tree->linkedQueryWindow &&
                          (QueryWindowViewOption(tree->linkedQueryWindow, QueryViewMatchOptions) & 3) != 0;
    // The check mark depends on the item being available as well, so a zoom setting left over from
    // an earlier link is not shown as active.
    const bool zoomed = zoomable && tree->zoomToFocus;
    enable(bar, 635, zoomable);
    check(bar, 635, zoomed);
    SetTreeButton(ButtonZoomToFocus, zoomable, zoomed);

    // Items about the selection are updated only when a drawn tree has one. The scale items at the
    // end do not depend on it and are updated in either case.
    if (!tree->textMode && tree->selectionFirst) {
        // Testing the first node is enough for the range, because the selected nodes are siblings
        // and share their parent. For a selected root it is false.
        const bool parent = has_parent(tree->selectionFirst);
        const bool inner = all_inner(tree);
        const bool focusable = CanFocusSelection(tree);
        enable(bar, 603, focusable);
        SetTreeButton(ButtonFocus, focusable, false);
        enable(bar, 606, parent);
        SetTreeButton(ButtonRoot, parent, false);
        enable(bar, 607, inner);
        enable(bar, 608, inner);
        SetTreeButton(ButtonFirstLeaf, inner, false);
        SetTreeButton(ButtonLastLeaf, inner, false);
        SetTreeButton(ButtonInspector, true, tree->inspectorShown != 0);
        if (tree->locked)
            UpdateWizardSelectItem(tree);
        // The edit items follow what each operation would accept.
        if (!tree->locked) {
            EditableNode* first = tree->selectionFirst;
            const bool unlocked = TreeUnlocked(tree);
            const bool clip = TreeClipboardNode() != nullptr;
            enable(bar, 600, tree->undo != nullptr);
            // In a corpus tree the root must stay the top node, so this needs a parent there; a
            // fragment may also do it at its root.
            enable(bar, 601, unlocked && (!corpus || parent));
            enable(bar, 602, CanDeleteNodes(tree));
            // The same test as for 602 with a parent required in addition, so at the root this
            // item is greyed even where 602 is not.
            enable(bar, 620, CanDeleteNodes(tree) && parent);
            enable(bar, 604, unlocked && (!corpus || first->AllHaveChildrenInRange(tree->selectionLast)));
            enable(bar, 605, unlocked && parent);
            enable(bar, 622, unlocked && clip && (!corpus || parent));
            enable(bar, 623, unlocked && clip);
            enable(bar, 624, unlocked && clip);
            enable(bar, 585, unlocked);
        }
        const bool hideable = can_hide_or_show(tree);
        if (bar) {
            // "Hide Branch" turns into "Show Branch" when every selected
            // branch is folded already.
            bool allFolded = true;
            // A single unfolded node makes the caption "Hide"; only a fully folded selection
            // offers "Show". The bar is tested first because the caption has no toolbar
            // counterpart.
            for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
                allFolded = allFolded && n->Folded();
                if (n == tree->selectionLast)
                    break;
            }
            const char* verb = allFolded ? "&Show" : "&Hide";
            char caption[48];
            std::snprintf(caption, sizeof caption, "%s Branch\tCtrl+Space", verb);
            ModifyMenu(bar, 609, MF_BYCOMMAND | MF_STRING, 609, caption);
        }
        // This has to come after ModifyMenu, whose flags do not include MF_GRAYED and therefore
        // leave the item enabled.
        enable(bar, 609, hideable);
        SetTreeButton(ButtonHideBranch, hideable, false);
        std::int64_t column = 0, depth = 0;
        // Only the answer matters here; the two values written through the pointers are not used.
        enable(bar, 610, CentreSelectionNeeded(tree, &column, &depth));
    }
    UpdateScaleItems(tree);
}

void RefreshTreeMenus(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    UpdateFileMenu(tree);
    UpdateViewCaptions(tree);
    UpdateTreeMenus(tree);
    // UpdateViewCaptions returns at once in text mode, so greying the autoscale and preview items
    // for it falls to this function.
    const bool drawn = !tree->textMode;
    enable(bar, 745, drawn);
    enable(bar, 715, drawn);
    enable(bar, 744, drawn);
    SetTreeButton(ButtonAutoscale, drawn, tree->autoscale != 0);
    SetTreeButton(ButtonPreviewMove, drawn, tree->previewMove != 0);
}

void UpdateFileMenu(TreeWindow* tree)
{
    // A fragment has none of the corpus file items below, so only its system menu is brought up to
    // date.
    if (tree->IsFragment()) {
        UpdateSystemMenu(tree);
        return;
    }
    if (HMENU bar = window_bar(tree)) {
        char caption[48];
        convert_caption(tree, caption, sizeof caption);
        // GetMenuState answers -1 for an id the menu lacks, and such a bar is left unmodified. The
        // enabling follows the caption change because ModifyMenu would undo an earlier greying.
        if (GetMenuState(bar, 517, MF_BYCOMMAND) != static_cast<UINT>(-1))
            ModifyMenu(bar, 517, MF_BYCOMMAND | MF_STRING, 517, caption);
        enable(bar, 517, EditAllowed);
        enable(bar, 531, !tree->locked && !tree->textMode);
        enable(bar, 630, !tree->textMode);
        enable(bar, 631, !tree->textMode);
        // These commands need the edit lock, so they are greyed while the tree is locked.
        for (UINT id : {511u, 512u, 513u, 514u, 515u, 522u, 523u, 524u, 525u})
            enable(bar, id, !tree->locked);
    }
    UpdateSystemMenu(tree);
}

void UpdateSystemMenu(TreeWindow* tree)
{
    if (!tree->window)
        return;
    HMENU menu = GetSystemMenu(tree->window, FALSE);
    if (!menu)
        return;
    // Everything after the first nine items is removed and appended afresh, so repeated calls do
    // not pile up entries. Each deletion is at position 9 because the later items move up. A
    // change to those first nine would need this number changed too.
    while (GetMenuItemCount(menu) > 9)
        DeleteMenu(menu, 9, MF_BYPOSITION);
    const UINT text = tree->textMode ? MF_GRAYED : 0;
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    if (tree->IsFragment()) {
        // Save is offered when there is something to undo or the fragment is marked as changed.
        AppendMenu(menu, MF_STRING | (tree->undo || tree->changed ? 0 : MF_GRAYED), 557, "Sa&ve");
        AppendMenu(menu, MF_STRING, 565, "Save &as...");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        const UINT locked = tree->locked ? MF_GRAYED : 0;
        AppendMenu(menu, MF_STRING | locked, 522, "Save and &Update");
        AppendMenu(menu, MF_STRING | locked, 525, "S&ave, Update and Close");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        char caption[48];
        convert_caption(tree, caption, sizeof caption);
        // Converting is refused only to a locked tree that may not be edited. An unlocked one can
        // be converted, and a locked one is unlocked on the way when editing is allowed.
        AppendMenu(menu, MF_STRING | (tree->locked && !EditAllowed ? MF_GRAYED : 0), 517, caption);
    }
    AppendMenu(menu, MF_STRING | text, 630, "Copy &Image");
    AppendMenu(menu, MF_STRING | text, 631, "Co&py Sentence");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    if (tree->IsFragment()) {
        // A search needs a root. Once leaves are connected the same command updates the search,
        // and the caption says so.
        AppendMenu(menu, MF_STRING | (tree->root ? 0 : MF_GRAYED), 563,
                   tree->connectedLeaves ? "Update Searc&h!" : "Start Searc&h!");
    } else {
        // The check mark and the greying are independent: a locked tree that may not be edited
        // shows a checked but greyed item.
        AppendMenu(menu, MF_STRING | (tree->locked ? MF_CHECKED : 0) | (EditAllowed ? 0 : MF_GRAYED), 617,
                   "&Lock");
    }
}

void EnableEditViewPopups(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    if (!bar)
        return;
    // Both popups act on the drawn tree, so text mode greys them as a whole. They are addressed by
    // position, as popups have no command id.
    const UINT state = MF_BYPOSITION | (tree->textMode ? MF_GRAYED : MF_ENABLED);
    const int edit = edit_popup_position(tree);
    EnableMenuItem(bar, static_cast<UINT>(edit), state);
    EnableMenuItem(bar, static_cast<UINT>(edit + 1), state);
    // Changes to the entries of a menu bar do not show by themselves; the bar has to be redrawn.
    DrawMenuBar(FrameWindow);
}

void UpdateViewCaptions(TreeWindow* tree)
{
    if (tree->textMode)
        return;
    HMENU bar = window_bar(tree);
    // The entries follow the command ids: value 2 stands for "Top" and for item 706 + 2 = 708. A
    // reordering must be made in the menu, the array and the command handler together.
    static const char* const orientations[] = {"Left", "Right", "Top", "Bottom"};
    static const char* const justifications[] = {"First", "Centred", "Last"};
    static const char* const lines[] = {"Straight", "Angled", "Curved", "Curly"};
    static const char* const texts[] = {"Tree", "Both", "Text"};
    static const char* const boxes[] = {"Large", "Medium", "Small"};
    set_view_popup_caption(tree, bar, 706, 4, TreeOrientation, "&Orientation:\t%s", orientations);
    set_view_popup_caption(tree, bar, 711, 3, TreeJustification, "&Justification:\t%s", justifications);
    set_view_popup_caption(tree, bar, 731, 4, TreeArcs, "&Line style:\t%s", lines);
    set_view_popup_caption(tree, bar, 761, 3, tree->textPaneMode, "Show &Text:\t%s", texts);
    set_view_popup_caption(tree, bar, 781, 3, TreeBoxes, "&Box size:\t%s", boxes);
    // These run even when the bar is not this window's. Their menu parts then do nothing, but the
    // toolbar buttons are still set.
    UpdateAutoscaleItem(tree);
    UpdateLabelPartItems(tree);
    UpdatePreviewItem(tree);
    UpdateTextPaneItems(tree);
}

void UpdateTextPaneItems(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    check(bar, 703, tree->speakerHighlight != 0);
    SetTreeButton(ButtonSpeaker, true, tree->speakerHighlight != 0);
    check(bar, 754, (tree->textPaneFlags & 4) != 0);
    SetTreeButton(ButtonOverlap, true, (tree->textPaneFlags & 4) != 0);
    // Flags 0x24 give level 2, so the step down (736) is enabled and the step up (737) greyed.
    // This matches the limits that the commands themselves keep to.
    const int level = (tree->textPaneFlags >> 4) & 3;
    if (HMENU view = view_popup(tree, bar)) {
        // This popup is found by position, so an item added above it in the View popup means
        // changing the index as well.
        if (HMENU extra = GetSubMenu(view, ExtraCorpusPopupIndex)) {
            EnableMenuItem(extra, 736, MF_BYCOMMAND | (level > 0 ? MF_ENABLED : MF_GRAYED));
            EnableMenuItem(extra, 737, MF_BYCOMMAND | (level < 2 ? MF_ENABLED : MF_GRAYED));
        }
    }
    SetTreeButton(ButtonExtraCorpus, true, level > 0);
}

void UpdateAutoscaleItem(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    check(bar, 745, tree->autoscale != 0);
    SetTreeButton(ButtonAutoscale, true, tree->autoscale != 0);
    // Manual scaling is possible only with autoscale off, so the scale items have to follow each
    // change of the flag.
    UpdateScaleItems(tree);
}

void UpdateScaleItems(TreeWindow* tree)
{
    if (tree->textMode)
        return;
    HMENU bar = window_bar(tree);
    const bool manual = !tree->autoscale;
    enable(bar, 748, manual);
    SetTreeButton(ButtonLarger, manual, false);
    // Shrinking stays possible while either pitch is above 1: pitches 1.0 and 3.5 still enable it,
    // 1.0 and 1.0 do not.
    const bool smaller = manual && (tree->columnPitch > 1.0f || tree->depthPitch > 1.0f);
    enable(bar, 747, smaller);
    SetTreeButton(ButtonSmaller, smaller, false);
    float depth = 0;
    // The column scale is the return value and the depth scale comes back through the pointer;
    // both are compared with the current pitches.
    const float column = DefaultScale(tree, &depth);
    // Differences up to half a unit count as equal, so rounding does not keep the item enabled. A
    // default of 40 against a pitch of 40.3 is no difference, against 41 it is.
    const bool differs =
        std::fabs(column - tree->columnPitch) > 0.5f || std::fabs(depth - tree->depthPitch) > 0.5f;
    enable(bar, 740, manual && differs);
    SetTreeButton(ButtonDefaultScale, manual && differs, false);
}

void UpdatePreviewItem(TreeWindow* tree)
{
    // The same option has two ids, 744 being the one in the corpus-tree editor. Checking an id
    // that the current bar lacks has no effect, so both are set without asking which bar is shown.
    check(window_bar(tree), 715, tree->previewMove != 0);
    check(window_bar(tree), 744, tree->previewMove != 0);
    SetTreeButton(ButtonPreviewMove, true, tree->previewMove != 0);
}

void UpdateLabelPartItems(TreeWindow* tree)
{
    HMENU bar = window_bar(tree);
    // Bit, menu item and button run in parallel. With TreeLabelParts at 5, items 741 and 743 are
    // checked and 742 is not.
    for (int part = 0; part < 3; ++part) {
        const bool shown = (TreeLabelParts & (1 << part)) != 0;
        check(bar, static_cast<UINT>(741 + part), shown);
        SetTreeButton(ButtonFunction + part, true, shown);
    }
}

void UpdateWizardSelectItem(TreeWindow* tree)
{
    const bool marked = wizard_marked(tree);
    check(window_bar(tree), 644, marked);
    SetTreeButton(ButtonWizardSelect, true, marked);
}

namespace {
// A caption is drawn again only when its text changes.
void set_title(HWND window, const char* title)
{
    // The buffer is as large as the title built by UpdateTreeWindowTitle, so even a title cut to
    // 299 characters still compares equal and is not set again.
    char current[300] = {};
    GetWindowText(window, current, sizeof current);
    if (std::strcmp(current, title) != 0)
        SetWindowText(window, title);
}
} // namespace

void UpdateTreeWindowTitle(TreeWindow* tree)
{
    if (!tree->window)
        return;
    char title[300];
    if (tree->IsFragment()) {
        if (tree->fileName[0])
            std::snprintf(title, sizeof title, "Quiddle Tree Fragment: \"%s\"", tree->fileName);
        else
            std::snprintf(title, sizeof title, "Quiddle Tree Fragment: New");
        set_title(tree->window, title);
        return;
    }
    // The link to a query window takes precedence: a linked tree reads "Spy" whatever its lock
    // state. "Edit" needs an unlocked, unlinked tree, and a locked one gets no prefix.
    const char* prefix = tree->linkedQueryWindow ? "Spy: " : (!tree->locked ? "Edit: " : "");
    std::size_t used =
        static_cast<std::size_t>(std::snprintf(title, sizeof title, "%s%s", prefix, tree->location));
    if (tree->words && used < sizeof title) {
        // At most 20 words; a longer sentence ends in "...".
        WordRecord* end = tree->words;
        // Stops at the first word not to be shown. With 25 words end is the 21st; with 20 or fewer
        // it is null, which means the whole sentence and no dots.
        for (int n = 0; end && n < 20; ++n)
            end = end->next;
        const char* text = WordsToText(tree->words, 2038, end, 3, false, end != nullptr);
        if (text && *text) {
            // Without a location the title begins with the words.
            const int wrote =
                std::snprintf(title + used, sizeof title - used, used ? " \"%s\"" : "\"%s\"", text);
            // snprintf returns the length the full text would have had, which can exceed the
            // buffer, so the sum is capped at 299. A negative result counts as nothing written.
            // Without the cap, the remaining size computed below would wrap round.
            used = std::min(sizeof title - 1, used + static_cast<std::size_t>(std::max(wrote, 0)));
        }
    }
    if (EditAllowed && tree->root && used < sizeof title) {
        if (tree->problemStateAtLoad == 1) {
            if (char* comment = GetProblemCommentText(tree->root)) {
                std::snprintf(title + used, sizeof title - used, " - %s", comment);
                // The comment text belongs to this function once returned, and is freed after it
                // has been copied into the title.
                FreeBlock(comment);
            }
        } else if (tree->problemStateAtLoad == 2) {
            std::snprintf(title + used, sizeof title - used, " - OK");
        }
    }
    set_title(tree->window, title);
}
