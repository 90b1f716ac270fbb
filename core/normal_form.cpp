// normal_form.cpp: the test for the simplifier's target shape (an or of
// and-groups of leaves, negation on leaves only, no equal siblings) and the
// shaping that evaluators expect afterwards.
#include "core/proposition.h"

namespace {

PROPOSITION* P(ABSTREE* node) { return static_cast<PROPOSITION*>(node); }

bool AndJoined(const ABSTREE* node) { return (static_cast<const PROPOSITION*>(node)->flags & PropAnd) != 0; }

// Every child from the second on is and-joined and no child has children.
bool is_and_group_of_leaves(const ABSTREE* node)
{
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        if (c->firstChild)
            return false;
        if (c != node->firstChild && !AndJoined(c))
            return false;
    }
    return true;
}

} // namespace

int PROPOSITION::IsNormalForm(PROPOSITION* root)
{
    if (!root)
        return 0;
    {
        TreeSlotsSaver saved;
        TreeVisitorSlot = IsNegatedOperatorVisitor;
        if (ABSTREE::FindFirst(root))
            return 0;
    }
    if (HasDuplicateSiblings(root))
        return 0;
    if (!IsOperatorType(root->type) || !root->firstChild)
        return 1;
    ABSTREE* first = root->firstChild;
    if (!first->nextSibling)
        return first->firstChild == nullptr;

    bool allAnd = true;
    for (ABSTREE* c = first->nextSibling; c && allAnd; c = c->nextSibling)
        allAnd = AndJoined(c);
    if (allAnd)
        return is_and_group_of_leaves(root); // one and-group

    for (ABSTREE* c = first; c; c = c->nextSibling) {
        if (c != first && AndJoined(c))
            return 0;
        if (c->firstChild && !is_and_group_of_leaves(c))
            return 0;
    }
    return 1;
}

void PROPOSITION::WrapLeafChildren(PROPOSITION* node)
{
    if (!node || !node->firstChild)
        return;
    ABSTREE* second = node->firstChild->nextSibling;
    if (second && AndJoined(second)) {
        // One and-group: it becomes the only term of an or.
        auto* group = P(node->Create());
        if (!group)
            return;
        group->type = PropOperator;
        GroupSpan(group, P(node->firstChild), P(ABSTREE::LastChild(node)));
        return;
    }
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        if (!c->firstChild) {
            auto* term = P(node->Create());
            if (!term)
                return;
            term->type = PropOperator;
            MoveRunUnder(term, P(c), P(c));
        }
        c = next;
    }
}
