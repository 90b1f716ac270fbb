// formula_ops.cpp: the element operations of a node's logic and label.
#include "treewin/formula_ops.h"

#include "core/abstree.h"
#include "core/proposition.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/expression_runs.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"
#include "querywin/logic_panel.h"
#include "treewin/editable_node.h"

namespace {

// The downcast is unchecked, so it holds only while each node of a spec's logic tree really is a
// WILD_PROP.
WILD_PROP* W(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

WILD_PROP* logic_of(const EditableNode* node) { return node->spec ? node->spec->logic : nullptr; }

// Follows firstChild down to a leaf. A leaf comes back unchanged, and null gives null.
WILD_PROP* deepest_first(WILD_PROP* element)
{
    while (element && element->firstChild)
        element = W(element->firstChild);
    return element;
}

// A null window still measures the rows and only skips the repaint, so a caller can change the
// logic without a window.
void remeasure(EditableNode* node, HWND window)
{
    MeasureNodeLabels(node, window);
    // The test matters: InvalidateRect with a null window would repaint every window on the
    // screen.
    if (window)
        InvalidateRect(window, &node->box, TRUE);
}

// The selected element is dropped before a change that may free it; the
// marks are cleared so that the next selection is the only one.
void clear_current(WILD_PROP* element)
{
    if (element)
        element->flags &= ~PropCurrent;
}

// True for two or more children, a negated root or type 64, and also when only the first child is
// negated or of type 64. A root over one plain child is therefore not compound.
bool is_compound(const WILD_PROP* root)
{
    if (!root)
        return false;
    if (root->childCount >= 2 || (root->flags & PropNegated) || root->type == 64)
        return true;
    const ABSTREE* first = root->firstChild;
    return first && ((static_cast<const PROPOSITION*>(first)->flags & PropNegated) ||
                     static_cast<const PROPOSITION*>(first)->type == 64);
}

} // namespace

// Repaints just the runs that belong to one element of row 0. The null tests let SelectElement
// pass on a missing previous selection or a null window.
void InvalidateElementRuns(EditableNode* node, HWND window, WILD_PROP* element)
{
    if (!window || !element || !node->view || !node->view->rowRuns[0])
        return;
    InvalidateExpressionRuns(node->view->rowRuns[0], window, element, node->view->rowLineHeight[0]);
}

// Moves PropCurrent together with selectedElement, so the flag and the pointer name the same
// element. The old element is written to here, so a caller that frees it must first set
// selectedElement to null. Null, or the element already selected, changes nothing and draws
// nothing.
void SelectElement(EditableNode* node, HWND window, WILD_PROP* element)
{
    if (!element || element == node->selectedElement)
        return;
    WILD_PROP* old = node->selectedElement;
    clear_current(old);
    element->flags |= PropCurrent;
    node->selectedElement = element;
    // In the box the whole logic stays in view, so repainting the old and the new element is
    // enough.
    if (InFormulaBoxMode(node)) {
        InvalidateElementRuns(node, window, old);
        InvalidateElementRuns(node, window, element);
    } else {
        // The three rows show the selected element: all of them change.
        remeasure(node, window);
    }
}

// Counts through the parent, so a root, which has none, gives 0. The answer depends on childCount
// being kept right by each edit that links nodes by hand.
int SelectedElementHasSiblings(const EditableNode* node)
{
    const WILD_PROP* e = node->selectedElement;
    return e && e->parent && e->parent->childCount > 1;
}

int SelectedElementIsEquality(const EditableNode* node)
{
    return node->selectedElement && (node->selectedElement->formFlags & WildFormExact) ? 1 : 0;
}

// With a selected element the term goes into its function list, and SetWildPropTermSet decides the
// result. Without one the label is changed, and a term equal to the present one returns 0 before a
// label is created.
int SetElementFunction(EditableNode* node, EL* term)
{
    if (WILD_PROP* e = node->selectedElement)
        return SetWildPropTermSet(e, 2, &e->functions, term);
    if (node->FunctionTerm() == term)
        return 0;
    if (!node->label)
        node->CreateLabel();
    node->SetFunctionId(term);
    return 1;
}

// Works like SetElementFunction on the category list. The cast is needed because both lists go
// through the same EL-based setter.
int SetElementCategory(EditableNode* node, CAT* term)
{
    if (WILD_PROP* e = node->selectedElement)
        return SetWildPropTermSet(e, 4, &e->categories, reinterpret_cast<EL*>(term));
    if (node->CategoryTerm() == term)
        return 0;
    if (!node->label)
        node->CreateLabel();
    node->SetCategoryId(term);
    return 1;
}

// The check follows the same choice as the setters: the selected element's marks if there is one,
// otherwise the whole node.
void RecheckNodeGrammar(EditableNode* node)
{
    if (node->selectedElement)
        node->grammarCheck = static_cast<std::uint8_t>(GetSetMarkFlags(node->selectedElement));
    else
        node->CheckGrammar();
}

// An element's flag joins it to the sibling before it, so a first child is handled through its
// next sibling. With children A, B, C and C selected, mode 1 changes C alone; with A selected it
// changes A and then B. The result tells only whether that joining element was changed.
int SetElementConnective(EditableNode* node, HWND window, int mode)
{
    WILD_PROP* e = node->selectedElement;
    if (!e)
        return 0;
    // PropAnd set means and.
    const std::uint32_t wanted = mode == 2 ? (e->flags & PropAnd) : (mode == 0 ? PropAnd : 0);
    WILD_PROP* next = nullptr;
    if (e->parent && e->parent->firstChild != e) {
        // When the second child is selected, the first child's own flag is set along with it, so
        // the leading pair agrees.
        if (e->parent->firstChild->nextSibling == e)
            PROPOSITION::SetConnective(static_cast<PROPOSITION*>(e->parent->firstChild), wanted == 0);
        next = e;
    } else {
        if ((e->flags & PropAnd) != wanted)
            PROPOSITION::SetConnective(e, wanted == 0);
        next = W(e->nextSibling);
    }
    // Measured even on this path, because a first child's flag may have been changed above.
    if (!next || (next->flags & PropAnd) == wanted) {
        remeasure(node, window);
        return 0;
    }
    PROPOSITION::SetConnective(next, wanted == 0);
    remeasure(node, window);
    return 1;
}

// Toggles the flag, so a second call restores the element.
int NegateSelectedElement(EditableNode* node, HWND window)
{
    WILD_PROP* e = node->selectedElement;
    if (!e)
        return 0;
    e->flags ^= PropNegated;
    remeasure(node, window);
    return 1;
}

// Puts an operator above the selected element, which stays selected inside it. If no wrapper can
// be made, the result is 0 and the spec is left alone.
int BracketSelectedElement(EditableNode* node, HWND window)
{
    WILD_PROP* e = node->selectedElement;
    if (!e || !node->spec)
        return 0;
    const bool root = e == node->spec->logic;
    PROPOSITION* wrapper = PROPOSITION::WrapInOperator(e);
    if (!wrapper)
        return 0;
    // WrapInOperator is given only the element and not the spec, so a wrapped root has to be
    // replaced in spec->logic here.
    if (root) {
        // The root carries the display choice of the whole logic.
        WILD_PROP* w = W(wrapper);
        w->formFlags = static_cast<std::uint8_t>(w->formFlags | (e->formFlags & WildFormCompound));
        // The old root is now an inner element and must not keep the display flag that has moved
        // to the wrapper.
        e->formFlags &= static_cast<std::uint8_t>(~WildFormCompound);
        node->spec->logic = w;
    }
    remeasure(node, window);
    return 1;
}

// With after false and an element that has children, the new one becomes its first child. A root
// otherwise gets it as last child, since a root can have no sibling; any other element gets it as
// next sibling, even a leaf with after false. On a result of 0 the passed element has not been
// linked and still belongs to the caller.
int InsertFormulaElement(EditableNode* node, HWND window, bool after, WILD_PROP* element)
{
    WILD_PROP* e = node->selectedElement;
    if (!e || !node->spec)
        return 0;
    WILD_PROP* fresh = element;
    if (!fresh) {
        // A temporary that serves only to call Create; the object linked into the tree is the one
        // Create returns.
        WILD_PROP maker;
        fresh = W(maker.Create());
        if (!fresh)
            return 0;
    }
    if (!after && e->firstChild) {
        fresh->parent = e;
        fresh->nextSibling = e->firstChild;
        e->firstChild = fresh;
        // Linking by hand must also raise childCount, because the sibling and bracket tests read
        // the count and not the list.
        ++e->childCount;
    } else if (!e->parent) {
        ABSTREE::AppendChild(e, fresh);
    } else {
        fresh->parent = e->parent;
        fresh->nextSibling = e->nextSibling;
        e->nextSibling = fresh;
        ++e->parent->childCount;
    }
    const bool first = !fresh->parent || fresh->parent->firstChild == fresh;
    if (first && fresh->nextSibling) {
        WILD_PROP* next = W(fresh->nextSibling);
        if ((next->flags & PropAnd) == (fresh->flags & PropAnd))
            next->flags ^= PropAnd;
    }
    // The null window keeps this step from painting; the remeasure that follows does it once for
    // the whole change.
    SelectElement(node, nullptr, fresh);
    remeasure(node, window);
    return 1;
}

// Refuses an only child or a root, so an operator is never emptied here. The next sibling is
// selected afterwards, or the previous one if there is none: of A, B, C, removing B selects C and
// removing C selects B.
int RemoveSelectedElement(EditableNode* node, HWND window)
{
    WILD_PROP* e = node->selectedElement;
    if (!SelectedElementHasSiblings(node))
        return 0;
    // Chosen while the element is still linked, since its sibling pointers are of no use after
    // Unlink.
    WILD_PROP* next = e->nextSibling ? W(e->nextSibling) : W(ABSTREE::PrevSibling(e));
    clear_current(e);
    // Must be null before DeleteTree, or SelectElement would clear a flag in freed memory.
    node->selectedElement = nullptr;
    ABSTREE::Unlink(e);
    ABSTREE::DeleteTree(e);
    // The first child's connective means nothing: keep the survivors' own.
    SelectElement(node, nullptr, next);
    remeasure(node, window);
    return 1;
}

// Takes out the selected operator but keeps its children. A leaf that has siblings is simply
// deleted. An only child without children is refused, as its parent would be left empty.
int RemoveSelectedBracket(EditableNode* node, HWND window)
{
    WILD_PROP* e = node->selectedElement;
    if (!e || !node->spec)
        return 0;
    // A root over A and B is refused, because two children cannot both become the root. So is a
    // root over one leaf.
    if (!e->parent) {
        // A root goes only when it is an operator over one child that has children.
        if (e->childCount != 1 || !e->firstChild->firstChild)
            return 0;
    } else if (!e->firstChild && e->parent->childCount < 2) {
        return 0;
    }
    WILD_PROP* next =
        e->firstChild ? W(e->firstChild) : (e->nextSibling ? W(e->nextSibling) : W(ABSTREE::PrevSibling(e)));
    // Read now because the root may be deleted below, and its display flag must pass to the new
    // root.
    const std::uint8_t rootFlags = node->spec->logic->formFlags;
    const bool wasRoot = e == node->spec->logic;
    clear_current(e);
    node->selectedElement = nullptr;
    if (wasRoot) {
        WILD_PROP* child = W(e->firstChild);
        // The child is cut loose from the old root first; otherwise DeleteTree would free it along
        // with the root.
        e->firstChild = nullptr;
        e->childCount = 0;
        child->parent = nullptr;
        child->nextSibling = nullptr;
        child->formFlags = static_cast<std::uint8_t>(child->formFlags | (rootFlags & WildFormCompound));
        node->spec->logic = child;
        ABSTREE::DeleteTree(e);
    } else {
        if (e->firstChild) {
            // The children have to outlive the element, since the first of them is selected next.
            ABSTREE::RemoveKeepChildren(e);
        } else {
            ABSTREE::Unlink(e);
        }
        ABSTREE::DeleteTree(e);
    }
    SelectElement(node, nullptr, next);
    remeasure(node, window);
    return 1;
}

// Runs the normalising passes over the whole logic and carries the selection and the display mode
// across them. The passes may free or replace elements, so no element pointer from before is used
// after them. Returns 1 whenever there was logic to work on, changed or not.
int NormaliseNodeFormula(EditableNode* node, HWND window)
{
    if (!node->spec || !node->spec->logic)
        return 0;
    // The formula box stays as the user chose it: the normalising passes use
    // the same flag for "compound".
    const bool box = InFormulaBoxMode(node);
    // The selected element is marked so that its successor can be found.
    if (node->selectedElement)
        node->selectedElement->flags |= PropMarked;
    clear_current(node->selectedElement);
    node->selectedElement = nullptr;
    NormaliseNodeLogicSets(node->spec);
    node->CheckGrammar();
    UpdateNodeLogicFlags(node->spec);
    // Read again, because the passes are given the spec and can leave a different root or none.
    WILD_PROP* root = node->spec->logic;
    if (root) {
        // Writes the flag both ways, as the passes may have set it or cleared it.
        if (box)
            root->formFlags |= WildFormCompound;
        else
            root->formFlags &= static_cast<std::uint8_t>(~WildFormCompound);
    }
    WILD_PROP* marked = nullptr;
    if (root) {
        TreeSlotsSaver saved;
        marked = W(PROPOSITION::FindMarked(root));
    }
    // A mark left behind could be found by a later search in place of the element then selected.
    if (marked)
        marked->flags &= ~PropMarked;
    // Without a window nothing is selected again and selectedElement stays null.
    if (window) {
        // If the marked element did not survive, the root's first child is taken, or the root
        // itself when it has no children.
        SelectElement(node, nullptr,
                      marked ? marked : (root && root->firstChild ? W(root->firstChild) : root));
        remeasure(node, window);
    }
    return 1;
}

// Opens the box only for logic that is_compound accepts, and returns 1 only when it did so.
int EnterFormulaBoxIfCompound(EditableNode* node, HWND window)
{
    WILD_PROP* root = logic_of(node);
    if (!root || InFormulaBoxMode(node) || !is_compound(root))
        return 0;
    root->formFlags |= WildFormCompound;
    remeasure(node, window);
    return 1;
}

// Does nothing if the node has no logic or is already in the wanted mode. Opening the box keeps
// the selection as it is.
void SetFormulaBoxMode(EditableNode* node, HWND window, bool on)
{
    WILD_PROP* root = logic_of(node);
    if (!root || InFormulaBoxMode(node) == on)
        return;
    if (on) {
        root->formFlags |= WildFormCompound;
    } else {
        root->formFlags &= static_cast<std::uint8_t>(~WildFormCompound);
        // The rows show a single element, so leaving the box moves from an operator down to its
        // first leaf. This comes after the flag is cleared, so that SelectElement works in row
        // mode.
        SelectElement(node, nullptr, deepest_first(node->selectedElement ? node->selectedElement : root));
    }
    remeasure(node, window);
}

// A click in box mode counts as handled even when it hits no run; the selection then stays.
int ClickFormulaBox(EditableNode* node, HWND window, int x, int y)
{
    if (!InFormulaBoxMode(node))
        return 0;
    if (node->view && node->view->rowRuns[0])
        if (ExpressionRun* run =
                HitTestExpressionRuns(node->view->rowRuns[0], x, y, node->view->rowLineHeight[0]))
            SelectElement(node, window, run->node);
    return 1;
}

// The meaning of b depends on op: a term pointer for 0, a node pointer for 10, a number for 4 and
// 5. Nothing is measured or repainted here, as no window is passed; the caller has to see to that.
int ApplyFormulaOp(EditableNode* node, int a, std::intptr_t b, int op)
{
    WILD_PROP* e = node->selectedElement;
    switch (op) {
        case 0: {
            const int changed = a == 0 ? SetElementFunction(node, reinterpret_cast<EL*>(b))
                                       : SetElementCategory(node, reinterpret_cast<CAT*>(b));
            if (changed && e && (e->formFlags & WildFormExact))
                RemoveClassCells(e->features);
            // Runs even if the term was already set, so the stored check is fresh in both cases.
            RecheckNodeGrammar(node);
            return changed;
        }
        case 1:
            if (!e)
                return 0;
            ToggleSingleValueList(e, a == 0 ? 0 : 1);
            return 1;
        case 2: {
            if (!e)
                return 0;
            const std::uint8_t flag = a == 0 ? WildFormFunctionNegated : WildFormCategoryNegated;
            e->formFlags ^= flag;
            // The set's flag and the flag in each cell are flipped together to stay in step. An
            // empty list changes only the set's flag.
            for (TermCell* c = a == 0 ? e->functions : e->categories; c; c = c->next)
                c->flag ^= TermCellNegated;
            return 1;
        }
        case 3:
            if (e)
                RemoveMarkedTermCells(e, a);
            else
                node->ClearLabelParts(false);
            return 1;
        case 4:
            if (!e)
                return 0;
            // Since a counts from 0 and classes from 1, a 0 addresses class 1.
            SetCombinationClass(e, a + 1, static_cast<int>(b));
            return 1;
        case 5:
            if (!e)
                return 0;
            // A nonzero b steps backwards, zero steps forwards.
            ToggleCombinationClass(e, a + 1, b ? -1 : 1);
            return 1;
        case 7:
            if (e) {
                FreeTermCells(e->features);
                // The list pointer must be reset, or the element would still point at freed cells.
                e->features = nullptr;
            } else {
                node->ClearLabelParts(true);
            }
            return 1;
        case 8:
            if (!e)
                return 0;
            e->formFlags ^= WildFormExact;
            // Called after the toggle because it works from the new state of the flag, whether on
            // or off.
            ApplyExactForm(e);
            if (e->formFlags & WildFormExact)
                MarkIncompatibleTerms(e);
            return 1;
        case 10: {
            // Works on a label only, so a selected element refuses it, as does a null source node.
            if (e || !b)
                return 0;
            // Saved before the copy and set again after it, so the node keeps its own function and
            // takes the rest of the label.
            EL* function = node->FunctionTerm();
            node->CopyLabel(reinterpret_cast<const TreeNode*>(b), false);
            node->CopyLinkRecord(reinterpret_cast<const TreeNode*>(b));
            node->SetFunctionId(function);
            RecheckNodeGrammar(node);
            return 1;
        }
        default: return 1; // 6: no second feature list is kept; 9: nothing
    }
}

// In box mode, unshifted movement keys change the selection at once. Other keys are mapped to a
// command and posted, so that edit runs only after this call has returned. The node must have a
// spec, because Home reads its logic.
int FormulaKey(EditableNode* node, HWND pane, UINT key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Commands go to the pane's parent, while selection repaints go to the pane itself.
    HWND window = GetParent(pane);
    WILD_PROP* e = node->selectedElement;
    const bool box = InFormulaBoxMode(node);
    if (box && e) {
        if (shift) {
            if (key == VK_INSERT) {
                PostMessage(window, WM_COMMAND, 575, 0);
                return 1;
            }
        } else {
            ABSTREE* found = nullptr;
            bool stepKey = true;
            switch (key) {
                case VK_PRIOR: found = deepest_first(e); break;
                case VK_NEXT: found = ABSTREE::LastDescendant(e); break;
                case VK_HOME: found = node->spec->logic; break;
                // Plain Left and Right walk the tree in preorder, Ctrl stays among siblings. In a
                // root over A and B, where B holds C, Right goes from A to B to C, while
                // Ctrl+Right stops at B.
                case VK_LEFT: found = ctrl ? ABSTREE::PrevSibling(e) : ABSTREE::PrevPreorder(e); break;
                case VK_UP: found = e->parent; break;
                case VK_RIGHT: found = ctrl ? e->nextSibling : ABSTREE::NextPreorder(e); break;
                case VK_DOWN: found = e->firstChild; break;
                default: stepKey = false;
            }
            if (stepKey) {
                // At the edge of the tree nothing is found and the selection stays, but the key
                // still counts as handled and does not reach the key map.
                if (found)
                    SelectElement(node, pane, W(found));
                return 1;
            }
        }
    }
    const int command = MapLogicKeyToCommand(key, box, shift, ctrl);
    if (!command)
        return 0;
    PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return 1;
}

// The negate choice matters only for an element without WildFormExact; the label and the exact
// form ignore it. Pseudo-features are refused for elements.
int ToggleElementFeature(EditableNode* node, EL* feature, bool pseudo, bool negate)
{
    if (!feature)
        return 0;
    if (WILD_PROP* e = node->selectedElement) {
        if (pseudo)
            return 0;
        if (!(e->formFlags & WildFormExact)) {
            CycleFeatureCell(e->features, feature, negate);
            return 1;
        }
        // An exact element needs a category, since the first category in its list decides how the
        // feature toggles. Without one the result is 0.
        if (e->categories)
            return CAT::ToggleListFeature(static_cast<CAT*>(e->categories->value), e->features, feature) ? 1
                                                                                                         : 0;
        return 0;
    }
    if (!node->label)
        return 0;
    if (pseudo) {
        node->ClearFeature(feature, 1);
        return 1;
    }
    node->ToggleFeature(feature);
    return 1;
}
