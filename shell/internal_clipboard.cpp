// internal_clipboard.cpp: the three shared items of copy and paste between
// the program's windows, and the fragment node's text on the desktop's
// clipboard.
#include "shell/internal_clipboard.h"

#include "corpus/label_text.h"
#include "corpus/tree_node.h"
#include "query/cquery.h"
#include "query/node_spec.h"
#include "query/query_registry.h"
#include "query/wild_prop.h"
#include "shell/clipboard_text.h"
#include "shell/services.h"
#include "shell/window_kinds.h"

#include <utility>

CQUERY* ClipboardQuery = nullptr;
TreeNode* ClipboardFragment = nullptr;
QueryRecord* ClipboardColumn = nullptr;

namespace {

// Labels longer than this are cut when they go to the desktop.
constexpr std::size_t kLabelTextLimit = 2047;

// The node logic's text with function, category and features.
constexpr int kWholeLogicText = 511;

// The clipboard holds its query for later pastes: its leaves are counted as
// users of their records, nothing is evaluated for it.
constexpr int kHeldRegistration = 0;

// The node logic keeps an operator root, so that an element pasted into it
// has a place beside the others; the root keeps the logic's form flags.
void give_logic_operator_root(TreeNode* node)
{
    if (!node->spec || !node->spec->logic)
        return;
    WILD_PROP* logic = node->spec->logic;
    auto* root = static_cast<WILD_PROP*>(PROPOSITION::EnsureOperatorRoot(logic));
    if (root && root != logic) {
        root->formFlags = logic->formFlags;
        node->spec->logic = root;
    }
}

// A fragment node whose label was never made into node logic gives its
// label, like a corpus node.
void put_node_text_on_desktop(TreeNode* node)
{
    if (node->spec && node->spec->logic) {
        CopyTextToClipboard(NodeSpecLogicText(node->spec, kWholeLogicText));
        return;
    }
    char text[kLabelTextLimit + 1];
    text[0] = '\0';
    node->LabelText(text, sizeof text, CopyLabelMask, kLabelTextLimit, AllSlots);
    CopyTextToClipboard(text);
}

// Registers the leaves of a copy of the clipboard's query: each copied leaf
// asks what its original asks, so it joins the original's record, as a
// search of the registry would find it, without the search.
void register_copy(CQUERY* copy, const CQUERY* original)
{
    const ABSTREE* b = original;
    for (ABSTREE* a = copy; a && b; a = ABSTREE::NextPreorder(a), b = ABSTREE::NextPreorder(b)) {
        auto* leaf = static_cast<CQUERY*>(a);
        if (leaf->firstChild || leaf->type < 8 || leaf->type > 63)
            continue;
        if (QueryResult* record = static_cast<const CQUERY*>(b)->record)
            AddUserToQueryResult(record, leaf);
        else
            RegisterQueryResult(leaf, kHeldRegistration);
    }
}

void delete_query_item()
{
    CQUERY::Delete(std::exchange(ClipboardQuery, nullptr)); // unregisters its leaves
}

} // namespace

void UpdateClipboardFragment(const TreeNode* node)
{
    if (!node) {
        FreeClipboardFragment();
        return;
    }
    if (node == ClipboardFragment)
        return;
    if (!ClipboardFragment) {
        ClipboardFragment = NewClipboardNode();
        if (!ClipboardFragment)
            return; // without memory the desktop keeps what it holds
    }
    TreeNode* copy = ClipboardFragment;
    copy->CopyLabel(node, true);
    if (node->link && node->link->discontinuity != 0)
        copy->SetDiscontinuity(1);
    copy->CopyLinkRecord(node);
    give_logic_operator_root(copy);
    if (copy->IsFragment())
        RefreshClipboardNodeView(copy);
    put_node_text_on_desktop(copy);
}

void SetClipboardQuery(CQUERY* query, bool copy)
{
    if (query == ClipboardQuery && !copy)
        return; // the clipboard has it already
    CQUERY* held = query && copy ? CQUERY::CopyConstruct(query) : query;
    delete_query_item();
    if (!held) {
        UpdateClipboardFragment(nullptr);
        return;
    }
    ClipboardQuery = held;
    CQUERY::RegisterLeaves(held, kHeldRegistration);
    UpdateClipboardFragment(held->fragment);
}

void SetClipboardFromNodes(TreeNode* node, bool element)
{
    FreeClipboardColumn();
    delete_query_item();
    if (!node)
        return;
    UpdateClipboardFragment(node);
    if (!ClipboardFragment)
        return;
    if (CQUERY* leaf = MakeNodeClipboardQuery(node, ClipboardFragment, element ? 1 : 0)) {
        ClipboardQuery = leaf;
        CQUERY::RegisterLeaves(leaf, kHeldRegistration);
    }
}

void SetClipboardColumn(const QueryRecord* column)
{
    FreeClipboardColumn();
    if (!column)
        return;
    SetClipboardQuery(ClipboardColumnQuery(column), true);
    ClipboardColumn = CopyColumnRecord(column);
}

CQUERY* PasteClipboardQuery(HWND panel, CQUERY* current)
{
    if (!ClipboardQuery)
        return nullptr;
    CQUERY* copy = CQUERY::CopyConstruct(ClipboardQuery);
    if (!copy)
        return nullptr;
    register_copy(copy, ClipboardQuery);
    CQUERY::ResetLabels(copy, true, true);
    if (!(copy->flags & PropAnd))
        PROPOSITION::SetConnective(copy, 0); // and, down the first children
    if (current)
        current->flags &= ~PropCurrent;
    copy->flags |= PropCurrent;
    if (panel)
        PostMessage(panel, NotifyOwnerMessage, 2, 0);
    return copy;
}

// Each item is emptied before it is freed, so nothing freed is ever seen
// in the clipboard.
void FreeClipboardFragment()
{
    TreeNode* node = std::exchange(ClipboardFragment, nullptr);
    DeleteClipboardNode(node);
}

void FreeClipboardColumn()
{
    QueryRecord* column = std::exchange(ClipboardColumn, nullptr);
    FreeColumnRecord(column);
}

void FreeClipboardQuery() { delete_query_item(); }
