// cquery_leaf_lists.cpp: the finders and collectors over a query's leaves
// that the windows and the search use, and the combo boxes in which a query
// window lets the user choose each group's counting leaf.
#include "query/cquery.h"

#include "platform/controls.h"
#include "platform/win_messages.h"
#include "platform/window.h"
#include "query/query_registry.h"
#include "query/query_registry_services.h"

#include <algorithm>

namespace {

// Recurses depth-first in sibling order and visits only nodes without children, so a root with no
// children is itself the one leaf. The sibling link is read after the visit returns, so a visitor
// must not unlink or free its leaf.
template <typename Visit>
void for_each_leaf(CQUERY* node, Visit visit)
{
    if (!node)
        return;
    if (!node->firstChild) {
        visit(node);
        return;
    }
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        for_each_leaf(static_cast<CQUERY*>(child), visit);
}

template <typename T>
void append_once(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

int CQUERY::ClearCountingFlag(ABSTREE* node)
{
    static_cast<CQUERY*>(node)->counting = 0;
    return 0;
}

int CQUERY::StopLeafSearch(ABSTREE* node)
{
    // A leaf may have no record, and a record is withdrawn only while it is marked as searching
    // and a search is running.
    QueryResult* key = static_cast<CQUERY*>(node)->record;
    if (key && (key->flags & ResultSearching) && QuerySearchRunning())
        RemoveQueryFromSearchJob(key);
    return 0;
}

int CQUERY::IsFragmentOrSelectionLeaf(ABSTREE* node)
{
    const auto* leaf = static_cast<const CQUERY*>(node);
    return leaf->record && (leaf->type == QueryFragment || leaf->type == QuerySelectionList) ? 1 : 0;
}

int CQUERY::SnapshotSelection(ABSTREE* node)
{
    auto* leaf = static_cast<CQUERY*>(node);
    // A negated selection leaf is passed over and keeps the shownSet it had.
    if (leaf->record && leaf->type == QuerySelectionList && !(leaf->flags & PropNegated))
        leaf->record->shownSet = leaf->record->set;
    return 0;
}

// Lists leaves, not records: two leaves sharing one searching record both appear. The vector is
// not cleared, so results can build up over several calls.
void CQUERY::CollectPendingLeaves(CQUERY* root, std::vector<CQUERY*>& leaves)
{
    for_each_leaf(root, [&](CQUERY* leaf) {
        if (leaf->record && (leaf->record->flags & ResultSearching))
            append_once(leaves, leaf);
    });
}

void CQUERY::CollectUnsearchedRecords(CQUERY* root, std::vector<QueryResult*>& records)
{
    for_each_leaf(root, [&](CQUERY* leaf) {
        QueryResult* key = leaf->record;
        // Takes unfinished records that are not marked as searching; leaves sharing a record add
        // it once.
        if (key && key->progress < 100 && !(key->flags & ResultSearching))
            append_once(records, key);
    });
}

int CQUERY::FillFragmentCombo(CQUERY* group, HWND combo)
{
    SendMessage(combo, WM_SETREDRAW, FALSE, 0);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    int n = 0;
    for (ABSTREE* child = group ? group->firstChild : nullptr; child; child = child->nextSibling) {
        auto* leaf = static_cast<CQUERY*>(child);
        if (!leaf->IsCountable())
            continue;
        const LRESULT item =
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(leaf->label ? leaf->label : ""));
        // CB_ADDSTRING answers with a negative value on failure; the entries already added stay
        // usable.
        if (item < 0)
            break;
        // The item holds the bare leaf pointer, so the combo must be refilled before that leaf is
        // deleted.
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(leaf));
        ++n;
    }
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    // With fewer than two entries there is nothing to choose, so the combo is disabled.
    EnableWindow(combo, n >= 2);
    SendMessage(combo, WM_SETREDRAW, TRUE, 0);
    return n;
}

// Pairs the i-th group with combos[i]. With two groups and a size of 4, counts[2] and counts[3]
// and their combos are left untouched.
void CQUERY::FillFragmentCombos(CQUERY* root, const HWND* combos, int* counts, int size)
{
    int i = 0;
    for (CQUERY* group = FirstFragmentGroup(root); group && i < size; group = NextFragmentGroup(group), ++i)
        counts[i] = FillFragmentCombo(group, combos[i]);
}
