// view_commands.cpp: the view option operations of a query window. An
// option that changes what a row shows lays the cached rows out again and
// keeps the vertical scroll range in step; an option that changes the
// columns lays the window out again.
#include "querywin/view_commands.h"

#include "platform/controls.h"
#include "platform/gdi_window.h"
#include "query/cquery.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/view_options.h"
#include "shell/window_kinds.h"
#include "treewin/tree_window.h"

#include <algorithm>

namespace {

constexpr int kExtraCorpusShift = 4;
// Bits 4 and 5 of the text flags. They could hold 3, but the commands here stop at 2.
constexpr int kExtraCorpusMask = 3 << kExtraCorpusShift;
constexpr int kMaxExtraCorpus = 2;
constexpr int kMaxFocusLevel = 15;
constexpr int kFocusMask = 15 << FocusShift;

// Marks the rows view for a later paint without erasing its background; the row layout is left as
// it is.
void repaint_rows(QueryWindowState* state)
{
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
}

// The tail of every option that changes the rows' layout.
void relayout(QueryWindowState* state, bool rehighlight)
{
    // The rows are laid out first, because their new heights decide how many fit in the view. When
    // the count is zero the scroll range and bar keep their old values.
    RelayoutAllRows(rehighlight, false);
    if (CountRowsInView()) {
        UpdateVerticalScrollRange(state);
        UpdateVerticalScrollBar();
    }
    repaint_rows(state);
}

// A change of the columns: laid out again, rows and window repainted.
void relayout_columns(QueryWindowState* state)
{
    // Columns and window are settled before relayout, so that the rows are laid out against the
    // new columns.
    LayoutRowColumns();
    LayoutQueryWindow();
    relayout(state, false);
    InvalidateRect(state->hwnd, nullptr, FALSE);
}

// Looks at the first linked tree alone. The stored handle can outlive its window, hence the
// IsWindow test; callers must expect null.
TreeWindow* linked_tree(const QueryWindowState* state)
{
    HWND tree = state->linkedTreeWindows[0];
    return tree && IsWindow(tree) ? GetTreeWindow(tree) : nullptr;
}

} // namespace

void ToggleSpeaker()
{
    if (QueryWindowState* state = CurrentQueryWindow) {
        state->showSpeaker = !state->showSpeaker;
        relayout_columns(state);
        UpdateSpeakerMenu(state);
    }
}

void ToggleSubtext()
{
    if (QueryWindowState* state = CurrentQueryWindow) {
        state->showSubtext = !state->showSubtext;
        relayout_columns(state);
        UpdateRowFlagMenus(state);
    }
}

void ToggleMatches()
{
    if (QueryWindowState* state = CurrentQueryWindow) {
        state->showMatches = !state->showMatches;
        relayout_columns(state);
        UpdateConcordanceMenu(state);
    }
}

// Sets a given state instead of flipping it, and does not test for an unchanged value, so a
// repeated call lays the window out again.
void SetShowParseUnit(bool on)
{
    if (QueryWindowState* state = CurrentQueryWindow) {
        state->showParseUnit = on ? 1 : 0;
        relayout_columns(state);
        UpdateSyntaxMenu(state);
    }
}

// Dividers do not alter the row layout, so a repaint is enough, unlike the column toggles above.
void ToggleDividers()
{
    if (QueryWindowState* state = CurrentQueryWindow) {
        state->showDividers = !state->showDividers;
        repaint_rows(state);
        UpdateRowFlagMenus(state);
    }
}

void ToggleRowHighlight(bool propagate)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    state->showHighlight = !state->showHighlight;
    repaint_rows(state);
    UpdateRowFlagMenus(state);
    // The tree is not told the new showHighlight value, whereas SetTextOptionFlags hands its flags
    // over.
    if (propagate)
        if (TreeWindow* tree = linked_tree(state))
            ToggleSpeakerHighlight(tree, false);
}

void SetTextOptionFlags(std::int32_t flags, bool propagate)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || flags == state->textFlags)
        return;
    // Stored before the tree is told, so a call coming back with the same flags would end at the
    // equality test above.
    state->textFlags = flags;
    UpdateTextFlagsMenu(state);
    if (propagate)
        if (TreeWindow* tree = linked_tree(state))
            SetTextPaneFlags(tree, flags, false);
    relayout(state, true);
}

void SetExtraCorpusLevel(int command)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // With text flags 0x14 the level is 0x10 >> 4 = 1. Command 737 then makes it 2, and the flags
    // become 0x04 | 0x20 = 0x24.
    const int level = (state->textFlags & kExtraCorpusMask) >> kExtraCorpusShift;
    int wanted = level;
    switch (command) {
        case 735: wanted = 0; break;
        // Stepping past an end gives the same level, so SetTextOptionFlags sees equal flags and
        // returns without a new layout.
        case 736: wanted = std::max(level - 1, 0); break;
        case 737: wanted = std::min(level + 1, kMaxExtraCorpus); break;
        case 738: wanted = kMaxExtraCorpus; break;
        default: return;
    }
    SetTextOptionFlags((state->textFlags & ~kExtraCorpusMask) | (wanted << kExtraCorpusShift), true);
}

// Takes the whole packed value, focus level bits included, so a caller changing one part must
// merge in the rest as SetFocusLevel does.
void SetSyntaxFocus(std::int32_t value)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || value == state->syntaxFocus)
        return;
    state->syntaxFocus = value;
    UpdateSyntaxMenu(state);
    UpdateShowMenu(state);
    relayout(state, true);
}

void SetFocusLevel(int command)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // The level fills four bits, 0 to 15. The commands set or step down to 1 at the lowest; a
    // level of 0 stays 0 on a step down and becomes 1 on a step up.
    const int level = (state->syntaxFocus & kFocusMask) >> FocusShift;
    int wanted = level;
    switch (command) {
        case 727: wanted = 1; break;
        case 728: wanted = level > 1 ? level - 1 : level; break;
        case 729: wanted = level < kMaxFocusLevel ? level + 1 : level; break;
        case 730: wanted = kMaxFocusLevel; break;
        default: return;
    }
    SetSyntaxFocus((state->syntaxFocus & ~kFocusMask) | (wanted << FocusShift));
}

void SetShowMode(std::int32_t mode)
{
    QueryWindowState* state = CurrentQueryWindow;
    // A mode outside 0 to ShowAllTags is ignored, not clamped.
    if (!state || mode < 0 || mode > ShowAllTags || mode == state->showMode)
        return;
    state->showMode = mode;
    UpdateShowMenu(state);
    relayout(state, true);
}

void CycleShowMode()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // The mode after ShowAllTags is 0. Without focus groups the modes below ShowTagsAlongText are
    // skipped, so the cycle restarts there.
    int mode = (state->showMode + 1) % (ShowAllTags + 1);
    if (!state->focusGroupCount && mode < ShowTagsAlongText)
        mode = ShowTagsAlongText;
    SetShowMode(mode);
}

void NextConcordanceMode()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    int mode = (state->concordance + 1) % (ConcordanceWrap + 1);
    // Without focus groups a mode with a row for each match is passed over in favour of
    // ConcordanceWrap.
    if (!state->focusGroupCount && RowPerMatch(mode))
        mode = ConcordanceWrap;
    SetConcordance(mode);
    UpdateConcordanceMenu(state);
}

void RefillAfterScale()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // The order matters: the row heights give the rows in view, and that count feeds both the
    // scroll range and the number of rows to fill.
    RelayoutAllRows(false, false);
    CountRowsInView();
    UpdateVerticalScrollRange(state);
    if (state->matchSet) {
        // Runs before the fill because the fill starts from the top chunk, index and match fields.
        // It asks for three more than rowsInView, so 13 when 10 are in view.
        LocateFirstVisibleEntry();
        FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, state->rowsInView + 3,
                       state->topRow, false);
    }
    UpdateVerticalScrollBar();
    repaint_rows(state);
    InvalidateRect(state->hwnd, nullptr, FALSE);
}

void SetScaleClamped(std::int32_t scale)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // Clamped before the comparison, so asking for a scale beyond either end while already there
    // does no work.
    scale = std::clamp(scale, 0, ScaleCount - 1);
    if (scale == state->scale)
        return;
    SetScale(scale);
    RefillAfterScale();
    RefillVisibleRows();
    UpdateScaleMenu(state);
}

void SetDefaultScale()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (state && state->scale != DefaultScale)
        SetScaleClamped(DefaultScale);
}

void SelectCountingLeaf(int index)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || index < 0 || index >= state->variableComboCount || !state->variableCombos)
        return;
    HWND combo = state->variableCombos[index];
    const LRESULT item = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives the negative CB_ERR when no item is selected.
    if (item < 0)
        return;
    auto* leaf = reinterpret_cast<CQUERY*>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    // A failed CB_GETITEMDATA also returns CB_ERR, which is not null and so needs its own test. A
    // leaf that already counts needs no rebuild.
    if (!leaf || leaf == reinterpret_cast<CQUERY*>(CB_ERR) || leaf->counting)
        return;
    // The flag is cleared throughout the leaf's group first, so that the chosen leaf takes over
    // the counting from its siblings.
    if (ABSTREE* group = leaf->parent)
        for (ABSTREE* child = group->firstChild; child; child = child->nextSibling)
            CQUERY::ClearCountingFlag(child);
    if (!leaf->MakeCountingLeaf())
        return;
    // The panel message comes after the rebuild and reads state->evaluableQuery afresh.
    RebuildRows(true);
    if (state->logicPanels[1])
        SendMessage(state->logicPanels[1], NotifyOwnerMessage, PanelShowAndRepaint,
                    reinterpret_cast<LPARAM>(state->evaluableQuery));
}

// Derives the mode from the split fraction: 0 at 0.0 or without a window, 1 at 1.0, and 2 for
// anything between, such as 0.25.
int LogicPanelMode()
{
    const QueryWindowState* state = CurrentQueryWindow;
    if (!state || state->splitFraction <= 0.0f)
        return 0;
    return state->splitFraction >= 1.0f ? 1 : 2;
}

void SetLogicPanelMode(int mode)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // 3 counts as 0, so a caller can step with mode + 1 and wrap after 2.
    if (mode == 3)
        mode = 0;
    // A split dragged to 0.3 is already mode 2, so asking for 2 keeps it there and does not reset
    // it to 0.5.
    if (mode < 0 || mode > 2 || mode == LogicPanelMode())
        return;
    state->splitFraction = mode == 0 ? 0.0f : mode == 1 ? 1.0f : 0.5f;
    LayoutQueryWindow();
    InvalidateRect(state->hwnd, nullptr, FALSE);
    UpdateLogicMenu(state);
}

void SetSplitFromX(std::int32_t x)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || state->clientWidth <= 0)
        return;
    // The fraction is the part to the right of x: at width 800, x = 600 gives 200 / 800 = 0.25. An
    // x outside the window gives a value below 0 or above 1, which the clamp brings back.
    const float fraction =
        static_cast<float>(state->clientWidth - x) / static_cast<float>(state->clientWidth);
    state->splitFraction = std::clamp(fraction, 0.0f, 1.0f);
    LayoutQueryWindow();
    InvalidateRect(state->hwnd, nullptr, FALSE);
    UpdateLogicMenu(state);
}

void ToggleLogicArea()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // This is the height asked for. The tests below read logicHeight instead, after
    // LayoutQueryWindow has run.
    state->logicHeightWanted = state->logicHeightWanted ? 0 : state->logicHeightSaved;
    LayoutQueryWindow();
    UpdateLogicMenu(state);
    // When the area is open, the first visible panel takes the focus.
    if (state->logicHeight)
        for (HWND panel : state->logicPanels)
            if (panel && IsWindowVisible(panel)) {
                SetFocus(panel);
                break;
            }
    // Focus moves to the rows only if a logic panel holds it; focus in another window is left
    // there.
    if (!state->logicHeight && GetFocus() != state->rowsView && state->rowsView) {
        // A hidden panel cannot keep the focus.
        for (HWND panel : state->logicPanels)
            if (panel && GetFocus() == panel)
                SetFocus(state->rowsView);
    }
    InvalidateRect(state->hwnd, nullptr, TRUE);
}
