// unit_selection.cpp: selecting rows' units into a selection list. Each
// changed unit is announced through the frame like a search hit, so every
// window that uses the list evaluates that unit again.
#include "querywin/unit_selection.h"

#include "core/proposition.h"
#include "corpus/hitset.h"
#include "platform/cursors.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_makers.h"
#include "querywin/query_window.h"
#include "querywin/query_window_menus.h"
#include "shell/frame_window.h"
#include "shell/menu_operations.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kSelectUnitCommand = 770;
constexpr int kSelectUnitButton = 108;

CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// The evaluable copy made again after the query changed shape; the right
// panel shows the new copy before the old one goes.
void rebuild_evaluable_query(QueryWindowState* state)
{
    // A null result leaves the window with its old evaluable copy, still registered and still
    // shown.
    CQUERY* fresh = BuildEvaluableQuery(state);
    if (!fresh)
        return;
    CQUERY::RegisterLeaves(fresh, RegisterEvaluateNow);
    CQUERY* old = state->evaluableQuery;
    state->evaluableQuery = fresh;
    // The global moves along only when it pointed at this window's old copy; one that belongs to
    // another window stays. Together with the field and the panel message this takes the
    // references held here off the old copy before it is deleted.
    if (LatestEvaluableQuery == old)
        LatestEvaluableQuery = fresh;
    if (state->logicPanels[1])
        SendMessage(state->logicPanels[1], NotifyOwnerMessage, PanelShowAndRepaint,
                    reinterpret_cast<LPARAM>(fresh));
    if (old)
        CQUERY::Delete(old);
}

// A new selection list or-ed with the query.
CQUERY* add_selection_leaf(QueryWindowState* state)
{
    char label[32];
    // The number is used up even if making the leaf then fails, so the labels can have gaps.
    // Eleven characters of text, an int and the terminator fit well within 32.
    std::snprintf(label, sizeof label, "Selection #%d", TakeSelectionNumber());
    CQUERY* leaf = CQUERY::ConstructLeaf(QuerySelectionList, label, nullptr, SelectionListField);
    if (!leaf)
        return nullptr;
    auto* root = Q(state->query->Create());
    // The leaf is not in a tree yet, so it has to be deleted here or it would leak. The query
    // itself is still unchanged at this point.
    if (!root) {
        CQUERY::Delete(leaf);
        return nullptr;
    }
    root->type = PropOperator;
    CQUERY* old = state->query;
    ABSTREE::AppendChild(root, old);
    ABSTREE::AppendChild(root, leaf);
    // With the bit clear on both operands they are joined by or, so the new, empty list takes
    // nothing away from what the old query matches.
    old->flags &= ~PropAnd;
    leaf->flags &= ~PropAnd;
    // Collapsing may free the old root, which the current element can be:
    // the new list becomes the current element.
    PROPOSITION::CollapseSingleChildOperators(root);
    state->query = root;
    state->currentElement = leaf;
    CQUERY::RegisterLeaves(leaf, RegisterWantResult | RegisterEvaluateNow);
    CQUERY::ResetLabels(root, false, true);
    // Comes after the root, the current element and the labels are set, because the copy is built
    // from the window state. The left panel gets the edited root below, while the right one was
    // given the copy.
    rebuild_evaluable_query(state);
    UpdateSelectionMarks(state);
    UpdateLogicMenu(state);
    if (state->logicPanels[0])
        SendMessage(state->logicPanels[0], NotifyOwnerMessage, PanelShowAndRepaint,
                    reinterpret_cast<LPARAM>(root));
    SetQueryWindowTitle(state);
    return leaf;
}

// The record itself carries the message: lastUnit names the unit, and lastCount is 1 when it
// joined the list and 0 when it left. SendMessage returns after the frame has handled it, so the
// same two fields can be reused for the next unit.
void announce(QueryResult* record, SentencePosition unit, bool member)
{
    record->lastUnit = unit;
    record->lastCount = member ? 1 : 0;
    if (FrameWindow)
        SendMessage(FrameWindow, SearchHitMessage, 0, reinterpret_cast<LPARAM>(record));
}

// Scans the chunk chain linearly, reading just the used entries of a chunk; an empty chain gives
// false. A range selection repeats this scan for each unit, so its cost grows with range size
// times list size.
bool is_member(const QueryResult* record, SentencePosition unit)
{
    for (const HitSetChunk* chunk = record->set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            if (chunk->positions[i] == unit)
                return true;
    return false;
}

// Changes one unit; whether its membership changed, and the new one.
bool change_unit(QueryResult* record, SentencePosition unit, int mode, bool* member)
{
    const bool before = is_member(record, unit);
    // A mode other than toggle or add means removal. Adding a unit that is already listed gives
    // before = wanted = true, so nothing changes and nothing is announced.
    const bool wanted = mode == SelectToggle ? !before : mode == SelectAdd;
    if (wanted == before)
        return false;
    // On failure member keeps its earlier value, so callers may read it only after a true result.
    if (!SetTreeInResult(record, unit, wanted))
        return false;
    *member = wanted;
    return true;
}

} // namespace

int TakeSelectionNumber() { return SelectionListCounter++; }

CQUERY* TargetSelectionLeaf()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->query)
        return nullptr;
    CQUERY* start = state->currentElement;
    // A closing bracket is not a place to search from, so the search moves to the sibling after
    // it, if there is one.
    if (start && start->IsClosingBracket() && start->nextSibling)
        start = Q(start->nextSibling);
    if (start && start->IsSelectionList())
        return start;
    // start is null here when the window has no current element.
    return Q(PROPOSITION::NextUserLeaf(state->query, start));
}

void SelectUnitIntoSelection(SentencePosition unitA, SentencePosition unitB, int mode)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->query)
        return;
    // The two ends may come in either order; the range test below needs unitA to be the lower.
    if (HitPositionBelow(unitB, unitA))
        std::swap(unitA, unitB);
    CQUERY* leaf = TargetSelectionLeaf();
    if (!leaf)
        leaf = add_selection_leaf(state);
    if (!leaf || !leaf->record)
        return;
    QueryResult* record = leaf->record;
    // The bit has to fit a 32-bit mask: slot 3 gives 8, while a slot outside 0 to 31 leaves the
    // previous bit in place.
    if (record->colourSlot >= 0 && record->colourSlot < 32)
        state->selectionColourBit = 1u << record->colourSlot;
    bool member = false;
    // A single unit is changed without looking it up in the match set, so this path also works
    // when there is none.
    if (unitA == unitB) {
        if (change_unit(record, unitA, mode, &member))
            announce(record, unitA, member);
    } else if (state->matchSet) {
        // Every unit of the match set between the two; the set is copied
        // first, since each announcement may change the window's match set.
        std::vector<SentencePosition> units;
        for (const HitSetChunk* chunk = state->matchSet; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i) {
                const SentencePosition unit = chunk->positions[i];
                // Both ends are included: with units 3, 5, 7 and 9 and the ends 5 and 7, units 5
                // and 7 are taken.
                if (!HitPositionBelow(unit, unitA) && !HitPositionBelow(unitB, unit))
                    units.push_back(unit);
            }
        HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        for (SentencePosition unit : units)
            if (change_unit(record, unit, mode, &member))
                announce(record, unit, member);
        SetCursor(previous);
    }
    UpdateSelectUnitCheck();
    UpdateSaveEnable(state);
}

void UpdateSelectUnitCheck()
{
    QueryWindowState* state = CurrentQueryWindow;
    // The current query window need not be the active MDI child; if it is not, the check mark is
    // left alone.
    if (!state || state->hwnd != GetActiveMdiChild())
        return;
    // The array and the slot number are tested before the indexing. With colour bit 8, a slot
    // value of 12 is checked and a value of 4 is not.
    const bool checked = state->slotSelection && state->currentSlot >= 0 &&
                         (state->slotSelection[state->currentSlot] & state->selectionColourBit) != 0 &&
                         state->selectionColourBit != 0;
    SetMenuCheck(kSelectUnitCommand, kSelectUnitButton, state->slotSelection != nullptr, checked);
}
