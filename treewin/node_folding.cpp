// node_folding.cpp: folding branches (hidden and folded flags, the states of
// their words), the metrics the layout needs (subtree depths, word-strip
// columns, the visible leaf at a branch's end, the child nearest a column)
// and small per-node clean-ups.
#include "core/errors.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "platform/win_rect.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_paint.h"

#include <cmath>

namespace {

// Tests the node itself as well as everything under it, and stops at the first link found.
bool has_link_record_below(const TreeNode* node)
{
    if (node->link)
        return true;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (has_link_record_below(child))
            return true;
    return false;
}

// Follows last children down to a leaf without regard to fold flags, unlike LastVisibleLeaf; the
// word ranges below need the true end of a branch.
EditableNode* last_leaf(EditableNode* node)
{
    while (node->firstChild)
        node = static_cast<EditableNode*>(node->LastChild());
    return node;
}

} // namespace

// Stores the depth in each node on the way back up: a hidden node counts 0, and a visible node is
// one more than its deepest child. A visible leaf, or a folded node whose children are all hidden,
// therefore gets 1. MaxDepthOfRange reads these stored values, so this must run first.
int ComputeSubtreeDepth(EditableNode* node)
{
    if (node->Hidden()) {
        node->subtreeDepth = 0;
        // Hidden children are hidden too; their depths are kept current.
        for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
            ComputeSubtreeDepth(child);
        return 0;
    }
    int deepest = 0;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        const int d = ComputeSubtreeDepth(child);
        if (d > deepest)
            deepest = d;
    }
    node->subtreeDepth = deepest + 1;
    return node->subtreeDepth;
}

// Counts one column per shown word and one per folded branch. With five words of which the second
// to fourth lie under one folded node, the result is 3.
int CountLeafColumns(DisplayWord* first)
{
    int columns = 0;
    for (DisplayWord* word = first; word;) {
        ++columns;
        if (word->state == WordShown) {
            word = word->Next();
            continue;
        }
        // A word that is not shown stands for a folded branch: climb to the nearest ancestor that
        // is not hidden, then jump past the last word under it, so the branch is counted once.
        EditableNode* visible = word->Leaf();
        while (visible && visible->Hidden())
            visible = visible->Parent();
        if (!visible) {
            ShowError("Parent pointer error in count");
            word = word->Next();
            continue;
        }
        DisplayWord* end = last_leaf(visible)->Word();
        DisplayWord* next = end ? end->Next() : word->Next();
        // If the jump would land on the same word again, step on by one so that the loop ends.
        word = next == word ? word->Next() : next;
    }
    return columns;
}

// A folded node counts as the end of its branch, so it is returned itself even though it has
// children.
EditableNode* LastVisibleLeaf(EditableNode* node)
{
    while (node->firstChild && !node->Folded())
        node = static_cast<EditableNode*>(node->LastChild());
    return node;
}

// Takes the siblings from fitFirst to fitLast, both included; if fitLast is null or not met, it
// runs to the last sibling. An empty range gives 0.
int MaxDepthOfRange(const TreeDrawing* drawing)
{
    int deepest = 0;
    for (EditableNode* node = drawing->fitFirst; node; node = node->NextSibling()) {
        if (node->subtreeDepth > deepest)
            deepest = node->subtreeDepth;
        if (node == drawing->fitLast)
            break;
    }
    return deepest;
}

// Sets the flags of this node only; hiding the children and updating the words are left to the
// caller. NodeFoldedLinked marks a fold that covers a link record, and it is recomputed on each
// fold and dropped on unfolding.
void SetFoldFlag(EditableNode* node, bool fold)
{
    if (fold) {
        node->displayFlags |= NodeFolded;
        if (has_link_record_below(node))
            node->displayFlags |= NodeFoldedLinked;
        else
            node->displayFlags &= ~NodeFoldedLinked;
    } else {
        node->displayFlags &= ~(NodeFolded | NodeFoldedLinked);
    }
}

// Changes the nodes below the given one, never the node's own hidden flag. Returns 1 if at least
// one hidden flag really changed, which HideShowBranches uses to leave untouched branches alone.
int SetHiddenRecursive(EditableNode* node, bool hide, bool recursive)
{
    int changed = 0;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->Hidden() != hide) {
            if (hide)
                child->displayFlags |= NodeHidden;
            else
                child->displayFlags &= ~NodeHidden;
            changed = 1;
        }
        if (!child->firstChild)
            continue;
        if (recursive) {
            changed |= SetHiddenRecursive(child, hide, true);
            // Inner folds are dropped both when hiding and when showing, so after a recursive call
            // the fold can be marked on the top node alone and unfolding opens the whole branch.
            child->displayFlags &= ~(NodeFolded | NodeFoldedLinked);
        } else if (!hide) {
            // When just one level is shown, a child whose own children are all still hidden must
            // appear as folded; otherwise its fold flag is cleared.
            bool allHidden = true;
            for (EditableNode* c = child->FirstChild(); c; c = c->NextSibling())
                if (!c->Hidden())
                    allHidden = false;
            SetFoldFlag(child, allHidden);
        }
    }
    return changed;
}

// On folding, the first word of the branch becomes WordFoldFirst and the rest are hidden; a branch
// of a single word stays shown. On unfolding, all words are shown, including those under inner
// folded nodes, so inner folds need ApplyFoldStates afterwards.
void SetWordStatesForFold(EditableNode* node, bool fold)
{
    DisplayWord* first = static_cast<EditableNode*>(node->FirstLeaf())->Word();
    DisplayWord* end = last_leaf(node)->Word();
    // The word after the branch, where the loop stops; null means the branch reaches the end of
    // the strip.
    DisplayWord* stop = end ? end->Next() : nullptr;
    if (!first)
        return;
    const bool several = first != end;
    first->state = fold && several ? WordFoldFirst : WordShown;
    for (DisplayWord* word = first->Next(); word && word != stop; word = word->Next())
        word->state = fold ? WordHiddenState : WordShown;
}

// Sets word states from the fold flags, stopping at the outermost folded node, since its fold
// covers any folds inside it. Words outside folded branches keep the state they have.
void ApplyFoldStates(EditableNode* node)
{
    if (node->Folded()) {
        SetWordStatesForFold(node, true);
        return;
    }
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        ApplyFoldStates(child);
}

// Folds or unfolds the siblings from first to last; with a null last, only first is handled. The
// nodes themselves stay visible and only what lies below them is hidden. A leaf has nothing to
// hide, so it never gets the fold flag here.
int HideShowBranches(EditableNode* first, EditableNode* last, bool hide)
{
    int changed = 0;
    for (EditableNode* node = first; node; node = node->NextSibling()) {
        if (SetHiddenRecursive(node, hide, true)) {
            SetWordStatesForFold(node, hide);
            SetFoldFlag(node, hide);
            changed = 1;
        }
        if (!last || node == last)
            break;
    }
    return changed;
}

int RangeHasVisibleChildren(EditableNode* first, EditableNode* last, int* anyVisible)
{
    int hasChildren = 0;
    int visible = 0;
    for (EditableNode* node = first; node; node = node->NextSibling()) {
        if (node->firstChild) {
            hasChildren = 1;
            for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
                if (!child->Hidden())
                    visible = 1;
        }
        if (!last || node == last)
            break;
    }
    // Nodes without any children count as visible, so the output is 0 only when children exist and
    // all of them are hidden. The pointer may be null.
    if (anyVisible)
        *anyVisible = visible || !hasChildren;
    return hasChildren;
}

// Compares horizontal places, column plus halfColumn. Distances are truncated to whole columns, so
// a child less than one column away is taken at once, and on a tie the earlier child wins: from
// 4.5, children at 3.0 and 6.0 both give 1 and the first is returned. Null means no child, or none
// nearer than 9999 columns.
EditableNode* FindChildNearestColumn(const EditableNode* node)
{
    EditableNode* best = nullptr;
    int bestDistance = 9999;
    const float own = static_cast<float>(node->column) + node->halfColumn;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        const float place = static_cast<float>(child->column) + child->halfColumn;
        const int distance = static_cast<int>(std::fabs(place - own));
        if (distance == 0)
            return child;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = child;
        }
    }
    return best;
}

// Repeats the nearest-child step, measuring from each new node in turn, until a leaf is reached or
// no child qualifies. A null node is returned as null.
EditableNode* DescendNearestColumn(EditableNode* node)
{
    while (node && node->firstChild) {
        EditableNode* next = FindChildNearestColumn(node);
        if (!next)
            break;
        node = next;
    }
    return node;
}

void ClearPaintStates(EditableNode* node)
{
    node->paintState = PaintNormal;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        ClearPaintStates(child);
}

// Clears the masked bits in the whole subtree and repaints just the nodes where one was set. With
// a null dc the bits are cleared without painting.
void ClearFragmentFlagBits(EditableNode* node, HDC dc, std::uint8_t mask)
{
    if (node->spec && (node->spec->linkByte & mask)) {
        node->spec->linkByte = static_cast<std::uint8_t>(node->spec->linkByte & ~mask);
        if (dc)
            PaintNodeBox(node, dc);
    }
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        ClearFragmentFlagBits(child, dc, mask);
}

namespace {
TermCell* term_cell(const EditableNode* node, int field)
{
    // A selected element takes precedence over the label: if its list is empty the result is null
    // and the label is not consulted. Only the value of the first cell is put into the new cell,
    // without its flag or the cells after it.
    if (const WILD_PROP* element = node->selectedElement) {
        const TermCell* list = field == LabelFunctionField ? element->functions : element->categories;
        return list ? NewTermCell(list->value) : nullptr;
    }
    if (!node->label)
        return nullptr;
    const std::uint32_t id = node->label[field];
    EL* term = field == LabelFunctionField ? GetFunctionById(id) : static_cast<EL*>(GetCategoryById(id));
    return NewTermCell(term);
}
} // namespace

TermCell* FunctionTermCell(const EditableNode* node) { return term_cell(node, LabelFunctionField); }

TermCell* CategoryTermCell(const EditableNode* node) { return term_cell(node, LabelCategoryField); }
