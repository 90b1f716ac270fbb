// node_logic.cpp: the node-logic operations the syntax-tree code uses, on
// the WILD_PROP class.
#include "query/node_logic.h"

#include "query/formula_text.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <cstring>

// Gives the tree code a small set of operations on WILD_PROP trees: making, copying, reading,
// tidying, comparing and deleting them. New trees belong to the caller, who ends them with
// DeleteNodeLogic. CompileWordLogic and TidyNodeLogic may end up with a different root from the
// one they began with, so only the returned pointer should be used afterwards.
WILD_PROP* NewNodeLogic()
{
    auto* logic = new WILD_PROP;
    if (logic)
        logic->Reset();
    return logic;
}

WILD_PROP* CloneNodeLogic(const WILD_PROP* logic)
{
    if (!logic)
        return nullptr;
    return static_cast<WILD_PROP*>(ABSTREE::CloneTree(const_cast<WILD_PROP*>(logic)));
}

void DeleteNodeLogic(WILD_PROP* logic)
{
    if (logic)
        ABSTREE::DeleteTree(logic);
}

WILD_PROP* CompileWordLogic(const char* text)
{
    if (!text)
        return nullptr;
    WILD_PROP* logic = NewNodeLogic();
    if (!logic)
        return nullptr;
    logic->FromText(text);
    // Simplify can hand back another root, or null, so `logic` is not touched after this call.
    auto* simple = static_cast<WILD_PROP*>(PROPOSITION::Simplify(logic));
    if (simple)
        PROPOSITION::WrapLeafChildren(simple);
    return simple;
}

bool NodeLogicIsBare(const WILD_PROP* logic, int mode)
{
    return logic &&
           GetPlainNodePattern(const_cast<WILD_PROP*>(logic), static_cast<std::uint32_t>(mode)) != nullptr;
}

char* FormatNodeLogic(const WILD_PROP* logic, char* buffer, unsigned size, unsigned width, int mode)
{
    if (logic && buffer && size > 0)
        logic->FormatText(buffer, size, mode, static_cast<int>(width));
    return buffer;
}

WILD_PROP* ReadNodeLogic(const char*& cursor, bool functionsAllowed, int& delimiter,
                         FormulaReadReport* report)
{
    WILD_PROP* logic = NewNodeLogic();
    if (!logic) {
        // The delimiter is set even on failure, so the caller never reads a stale value.
        delimiter = 0;
        return nullptr;
    }
    delimiter = ReadWildProp(logic, &cursor, functionsAllowed ? 1 : 0, report);
    // The reader stops at "{" or "[": the caller goes on after it.
    if ((delimiter == '{' || delimiter == '[') && *cursor == delimiter)
        ++cursor;
    return logic;
}

WILD_PROP* TidyNodeLogic(WILD_PROP* logic)
{
    if (!logic)
        return nullptr;
    // Absorbing comes before collapsing, and the compound flag comes last because both steps can
    // change the number of alternatives.
    PROPOSITION::AbsorbOnlyOperatorChild(logic);
    auto* root = static_cast<WILD_PROP*>(PROPOSITION::CollapseSingleChildRoot(logic));
    if (root)
        UpdateCompoundFlag(root);
    return root;
}

bool NodeLogicsEqual(const WILD_PROP* a, const WILD_PROP* b)
{
    // Two missing logics do not count as equal.
    if (!a || !b)
        return false;
    auto* pa = const_cast<WILD_PROP*>(a);
    auto* pb = const_cast<WILD_PROP*>(b);
    // The roots' negation bits are compared separately, so a formula and its negation differ.
    return PROPOSITION::Equals(pa, pb) && (a->flags & PropNegated) == (b->flags & PropNegated);
}

void MarkLeafExact(WILD_PROP* logic)
{
    if (!logic)
        return;
    // Only leaves take the flag; a group passes the call down to its children.
    if (!logic->firstChild) {
        logic->formFlags |= WildFormExact;
        return;
    }
    for (ABSTREE* child = logic->firstChild; child; child = child->nextSibling)
        MarkLeafExact(static_cast<WILD_PROP*>(child));
}
