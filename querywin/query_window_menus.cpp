// query_window_menus.cpp: the menu and toolbar state of the active query
// window, part by part.
#include "querywin/query_window_menus.h"

#include "core/proposition.h"
#include "platform/menus.h"
#include "query/cquery.h"
#include "querywin/audio_tables.h"
#include "querywin/logic_edit.h"
#include "querywin/match_set.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "querywin/speech_window.h"
#include "querywin/unit_selection.h"
#include "querywin/view_commands.h"
#include "shell/button_bar.h"
#include "shell/frame_window.h"
#include "shell/menu_operations.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstdio>

namespace {

// Mirrors the state of one query window in the frame's menu bar and toolbar.
// UpdateQueryWindowMenus runs the parts in turn, and a part can also run alone after a single
// option has changed. Nothing is remembered between calls: a part reads the QueryWindowState
// afresh and pushes check marks, greying, captions and spin values out from it. The parts defined
// here first test that their window is the active MDI child, because bar and toolbar are shared by
// all documents. The name tables are indexed directly by mode or bit value, so their order must
// follow that numbering.
const char* const kConcordanceNames[] = {"Off", "Left", "Centred", "Right", "Word wrap"};
const char* const kShowNames[] = {"From Top", "Below", "Below/Side", "Around", "Along Text", "All Tags"};
// The index is the sum of 1 for functions, 2 for categories and 4 for features: 5 reads
// Func/Feats, and 6, categories with features, reads Tags.
const char* const kSyntaxNames[] = {"None",     "Functions",  "Categories", "Func/Cats",
                                    "Features", "Func/Feats", "Tags",       "All"};
const char* const kPanelNames[] = {"Left", "Right", "Both"};

// Toolbar keys of the items.
constexpr int kScaleSpin = 30;
constexpr int kExtraCorpusSpin = 54;
constexpr int kFocusSpin = 58;
constexpr int kContextBeforeSpin = 118;
constexpr int kContextAfterSpin = 119;
constexpr int kConcordanceDrop = 85;
constexpr int kShowDrop = 91;
constexpr int kHiddenLogicButton = 20;

// The handle is tested before the comparison because a state without a window would otherwise
// equal a null active child and count as active.
bool is_active(const QueryWindowState* state)
{
    return state && state->hwnd && state->hwnd == GetActiveMdiChild();
}

bool maximised(const QueryWindowState* state) { return state->isMaximized != 0; }

// The maximised flag goes along because a maximised MDI child puts its system menu at the front of
// the bar, which moves the other popups one place on.
HMENU view_popup(const QueryWindowState* state, int position)
{
    return FramePopupAt(QueryViewBarPosition, position, maximised(state));
}

// A whole popup of the View popup greyed or enabled, by its place.
void enable_view_popup(const QueryWindowState* state, int position, bool enabled)
{
    // Position -1 asks for the View popup itself instead of one of its submenus. The submenu is
    // then addressed by position, since a popup has no command id to go by.
    if (HMENU view = FramePopupAt(QueryViewBarPosition, -1, maximised(state)))
        EnableMenuItem(view, static_cast<UINT>(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Does nothing while there is no toolbar or the button is not on it, so callers need no test of
// their own.
void select_drop_down(int key, int index, bool enabled)
{
    if (ButtonBar* bar = ToolbarButtonBar)
        if (ButtonRecord* record = ButtonBar::FindButton(bar, key))
            ButtonBar::SelectSubItem(bar, record, index, enabled);
}

void set_spin(int key, int value, int limit)
{
    if (ButtonBar* bar = ToolbarButtonBar)
        if (ButtonRecord* record = ButtonBar::FindButton(bar, key)) {
            // The limit goes into the record before the value, so that SetSpinValue works with the
            // maximum that belongs to it.
            record->maximum = limit;
            ButtonBar::SetSpinValue(bar, record, value);
        }
}

// The level takes four bits from FocusShift up, so it ranges from 0 to 15. It shares its word with
// the syntax bits.
int focus_level(const QueryWindowState* state) { return (state->syntaxFocus >> FocusShift) & 15; }

} // namespace

void UpdateQueryWindowMenus(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    // The order decides: running leaves make the command a stop even when an incomplete leaf
    // exists too, and a duplicate is offered when there is neither. The window's search command
    // chooses its action in the same order, so the two must change together.
    const int id = state->runningLeaves         ? SearchStopString
                   : state->firstIncompleteLeaf ? SearchContinueString
                                                : SearchDuplicateString;
    SetSearchCommandMenuText(id, false);
    UpdateScaleMenu(state);
    UpdateTextFlagsMenu(state);
    UpdateConcordanceMenu(state);
    UpdateContextMenu(state);
    UpdateSpeakerMenu(state);
    UpdateRowFlagMenus(state);
    UpdateSyntaxMenu(state);
    UpdateShowMenu(state);
    UpdateBrowseItems(state);
    UpdateLogicMenu(state);
    UpdateSelectUnitCheck();
    UpdateSaveEnable(state);
}

void UpdateScaleMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    char caption[32];
    if (state->scale == DefaultScale)
        std::snprintf(caption, sizeof caption, "Sca&le\tDefault");
    else
        std::snprintf(caption, sizeof caption, "Sca&le\t%d", state->scale);
    // The default scale is the one value with a checkable item of its own here; every other scale
    // passes -1, which leaves none checked.
    SetPopupCaptionAndCheck(QueryViewBarPosition, ScalePopupPosition, maximised(state), caption, 0, 740,
                            state->scale == DefaultScale ? 0 : -1);
    // The two step commands grey at the ends, 747 at scale 0 and 748 at the last scale, so the
    // menu cannot step past the scale tables.
    SetMenuEnable(747, 0, state->scale > 0);
    SetMenuEnable(748, 0, state->scale < ScaleCount - 1);
    set_spin(kScaleSpin, state->scale, ScaleCount - 1);
}

void UpdateTextFlagsMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    SetMenuCheck(752, 68, true, (state->textFlags & 1) != 0);
    SetMenuCheck(753, 69, true, (state->textFlags & 2) != 0);
    SetMenuCheck(754, 70, true, (state->textFlags & 4) != 0);
    // Bits 4 and 5 hold a level shown against a limit of 2. Flags of 0x21, for instance, give
    // level 2 here and a check on item 752 above.
    EnableLessMoreMenuItems(view_popup(state, ExtraCorpusPopupPosition), 735, kExtraCorpusSpin,
                            (state->textFlags >> 4) & 3, 2);
}

void UpdateConcordanceMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    // Clamped because the mode indexes the name table next; a value outside it would read past the
    // ends.
    const int mode = std::clamp(state->concordance, 0, ConcordanceWrap);
    char caption[48];
    std::snprintf(caption, sizeof caption, "&Concordance\tF2   %s", kConcordanceNames[mode]);
    SetPopupCaptionAndCheck(QueryViewBarPosition, ConcordancePopupPosition, maximised(state), caption, 4, 772,
                            mode);
    select_drop_down(kConcordanceDrop, mode, true);
    // The ids run from 772 in the order of the names, so 773 to 775 are Left, Centred and Right.
    // These need a focus group in the query; the loop leaves Off and Word wrap alone.
    const bool groups = state->focusGroupCount != 0;
    for (int id = 773; id <= 775; ++id)
        SetMenuEnable(id, 0, groups);
    SetMenuCheck(676, 32, groups, state->showMatches != 0);
}

void UpdateContextMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    char caption[48];
    // None stands for both counts being zero. With 2 rows before and 0 after the caption reads "2
    // <--> 0".
    if (state->contextBefore == 0 && state->contextAfter == 0)
        std::snprintf(caption, sizeof caption, "Con&text\tNone");
    else
        std::snprintf(caption, sizeof caption, "Con&text\t%d <--> %d", state->contextBefore,
                      state->contextAfter);
    SetPopupCaptionAndCheck(QueryViewBarPosition, ContextPopupPosition, maximised(state), caption, -1, 0, -1);
    // Checked on the same condition as the None caption; 534 is the command that shows the
    // sentence alone.
    SetMenuCheck(534, 0, true, state->contextBefore == 0 && state->contextAfter == 0);
    // The one-less items grey at 0 and the one-more items at MaxContextRows, each side by its own
    // count. This keeps the menu from requesting a count outside that range.
    SetMenuEnable(801, 0, state->contextBefore > 0);
    SetMenuEnable(802, 0, state->contextBefore < MaxContextRows);
    SetMenuEnable(805, 0, state->contextAfter > 0);
    SetMenuEnable(806, 0, state->contextAfter < MaxContextRows);
    set_spin(kContextBeforeSpin, state->contextBefore, MaxContextRows);
    set_spin(kContextAfterSpin, state->contextAfter, MaxContextRows);
}

void UpdateSpeakerMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    SetMenuCheck(701, 43, true, state->showSpeaker != 0);
    // Without sound indexes the whole Playback popup is greyed.
    enable_view_popup(state, PlaybackPopupPosition, SoundIndexPresence != nullptr);
    UpdatePlaybackMenu(state);
}

void UpdateRowFlagMenus(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    SetMenuCheck(702, 45, true, state->showSubtext != 0);
    SetMenuCheck(703, 44, true, state->showHighlight != 0);
    SetMenuCheck(704, 46, true, state->showDividers != 0);
}

void UpdateSyntaxMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    // The mask takes away the focus level held in the same word; without it the value could not
    // serve as a table index.
    const int bits = state->syntaxFocus & SyntaxBits;
    SetMenuCheck(721, 50, true, (bits & 1) != 0);
    SetMenuCheck(722, 51, true, (bits & 2) != 0);
    SetMenuCheck(723, 52, true, (bits & 4) != 0);
    // These three stand for whole combinations and are checked along with the single items. With
    // bits at 6, items 722, 723 and 725 all carry a check.
    SetMenuCheck(724, 0, true, bits == 0);
    SetMenuCheck(725, 0, true, bits == 6);
    SetMenuCheck(726, 0, true, bits == 7);
    char caption[48];
    std::snprintf(caption, sizeof caption, "S&yntax:\t%s", kSyntaxNames[bits]);
    SetPopupCaptionAndCheck(QueryViewBarPosition, SyntaxPopupPosition, maximised(state), caption, -1, 0, -1);
    SetMenuCheck(771, 53, true, state->showParseUnit != 0);
}

void UpdateShowMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    const int mode = std::clamp(state->showMode, 0, ShowAllTags);
    char caption[48];
    std::snprintf(caption, sizeof caption, "Sho&w:\tF3   %s", kShowNames[mode]);
    SetPopupCaptionAndCheck(QueryViewBarPosition, ShowPopupPosition, maximised(state), caption, 5, 755, mode);
    select_drop_down(kShowDrop, mode, true);
    const bool groups = state->focusGroupCount != 0;
    // Ids follow the names from 755, so 756 to 759 are Below to Along Text, the modes that need a
    // focus group. From Top and All Tags stay as they are.
    for (int id = 756; id <= 759; ++id)
        SetMenuEnable(id, 0, groups);
    // Stored levels 0 and 1 both show as 0, None. A stored 5 shows as 4, and 15 shows as 14, which
    // reads All.
    const int v = std::max(focus_level(state) - 1, 0);
    EnableLessMoreMenuItems(view_popup(state, FocusPopupPosition), 727, kFocusSpin, v, 14);
    // Focus is out of use under All Tags, so the spin is greyed here in step with the popup at the
    // end.
    if (ButtonBar* bar = ToolbarButtonBar)
        ButtonBar::EnableButton(bar, kFocusSpin, mode != ShowAllTags);
    char focus[32];
    if (v == 0)
        std::snprintf(focus, sizeof focus, "&Focus:\tNone");
    else if (v == 14)
        std::snprintf(focus, sizeof focus, "&Focus:\tAll");
    else
        std::snprintf(focus, sizeof focus, "&Focus:\t%d", v);
    SetPopupCaptionAndCheck(QueryViewBarPosition, FocusPopupPosition, maximised(state), focus, -1, 0, -1);
    enable_view_popup(state, FocusPopupPosition, mode != ShowAllTags);
}

void UpdateBrowseItems(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    SetMenuEnable(560, 0, true);
    // The stored handle can outlive its tree window, so a non-null value alone does not enable the
    // item.
    HWND spy = state->linkedTreeWindows[0];
    SetMenuEnable(562, 0, spy && IsWindow(spy));
    SetMenuEnable(567, 0, state->focusGroupCount != 0);
}

void UpdateLogicMenu(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    CQUERY* e = state->currentElement;
    CQUERY* group = LogicElement(state);
    const bool visible = state->logicHeight != 0;
    // Without a current element both isAnd and its counterpart below are false, so neither item is
    // checked.
    const bool isAnd = e && (e->flags & PropAnd) != 0;
    SetMenuCheck(571, 7, true, isAnd);
    SetMenuCheck(572, 8, true, e && !isAnd);
    SetMenuCheck(574, 1, true, e && (e->flags & PropNegated) != 0);
    SetMenuEnable(575, 6, true);
    // A leaf here is a childless element that is no operator, no selection list and not marked.
    const bool leaf = e && !e->firstChild && e->type != PropOperator && !e->IsSelectionList() &&
                      (e->flags & PropMarked) == 0;
    SetMenuEnable(577, 17, leaf && visible);
    // The leaf test must come first: it is false for a null element and so guards the read of
    // linkWindow.
    SetMenuCheck(584, 0, leaf && visible, leaf && e->linkWindow != nullptr);
    bool removable = false;
    // A root group is removable only with exactly one child that has children itself. A nested
    // group is removable if it has children or if it has a sibling; an empty group that is its
    // parent's sole child stays.
    if (group) {
        const ABSTREE* parent = group->parent;
        if (!parent)
            removable = group->firstChild && !group->firstChild->nextSibling && group->firstChild->firstChild;
        else
            removable = group->firstChild || parent->firstChild != group || group->nextSibling;
    }
    SetMenuEnable(578, 5, removable);
    const ABSTREE* parent = group ? group->parent : nullptr;
    // Needs a parent with at least two children.
    SetMenuEnable(579, 16, parent && parent->firstChild && parent->firstChild->nextSibling);
    SetMenuEnable(600, 15, state->logicUndo != nullptr);
    SetMenuEnable(580, 11, visible && !IsQuerySimplified(state->query));
    SetMenuCheck(581, 18, visible, state->connectViews != 0);
    // The logic panel popup and the show/hide item.
    const int mode = LogicPanelMode();
    char caption[32];
    std::snprintf(caption, sizeof caption, "Logic &panel\t%s", kPanelNames[mode]);
    SetPopupCaptionAndCheck(QueryLogicBarPosition, LogicPanelPopupPosition, maximised(state), caption, 2, 592,
                            mode);
    // This item and the toolbar button follow the wanted height, while the enabling above follows
    // the actual height. The two can differ, so they are not interchangeable.
    SetShowHideMenuItemText(677, 0, true, state->logicHeightWanted == 0, "logical &query\tShift+F2");
    if (ButtonBar* bar = ToolbarButtonBar)
        ButtonBar::SetButtonPressed(bar, kHiddenLogicButton, true, state->logicHeightWanted != 0);
}

void UpdateSaveEnable(QueryWindowState* state)
{
    if (!is_active(state))
        return;
    // A match set is enough by itself. Otherwise the tree is walked in preorder until the first
    // childless node with a savable result, and inner nodes are passed over.
    bool savable = state->matchSet != nullptr;
    for (ABSTREE* node = state->query; node && !savable; node = ABSTREE::NextPreorder(node))
        savable = !node->firstChild && static_cast<CQUERY*>(node)->HasSavableResult();
    // Running leaves grey saving even when there is already something to save.
    SetMenuEnable(565, 0, !state->runningLeaves && savable);
}
