// proposition.cpp: PROPOSITION node operations: types and names, connectives
// and grouping, structural equality, searches, visitors and grouping by key.
#include "core/proposition.h"

#include "core/pool.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <utility>

// Builds, reshapes, compares and searches formula trees of operators, constants and leaves. How a
// child joins its siblings is a PropAnd bit on the child itself, so reshaping means relinking
// sibling chains, keeping parent and childCount in step, and carrying the PropAnd and PropNegated
// bits across. New groups come from new_operator and enter the tree through MoveRunUnder or
// ABSTREE's wrapping calls. Comparison recurses through Equals and draws on one shared
// ComparisonBudget, while searches by flag pass a visitor to the tree walk through global slots.
std::int32_t LeafCompareStrict = 0;
std::int32_t FragmentCompareMode = 0;

namespace {

PROPOSITION* P(ABSTREE* node) { return static_cast<PROPOSITION*>(node); }

bool Negated(const PROPOSITION* node) { return (node->flags & PropNegated) != 0; }

// Names of the leaf kinds, six bytes each, indexed by type; the table ends
// after the last kind the program uses (17).
constexpr char kLeafKindNames[18][6] = {"",     "", "", "",     "",     "", "", "",    "Var",
                                        "CMap", "", "", "Mark", "Rand", "", "", "QTF", "User"};

// A new type-0 operator of the node's class; nullptr when memory ran out.
PROPOSITION* new_operator(PROPOSITION* like)
{
    auto* node = P(like->Create());
    if (node)
        node->type = PropOperator;
    return node;
}

// Frees a node that no longer holds children or links worth keeping.
void free_shell(ABSTREE* node)
{
    node->DestroyMembers();
    delete node;
}

} // namespace

// ---- the class's own slots ----

ABSTREE* PROPOSITION::Create()
{
    auto* node = new PROPOSITION;
    if (node)
        node->Reset();
    return node;
}

void PROPOSITION::Reset()
{
    ABSTREE::Reset();
    flags = 0;
    type = PropOperator;
}

void PROPOSITION::CopyFrom(const ABSTREE* other)
{
    ABSTREE::CopyFrom(other);
    const auto* source = static_cast<const PROPOSITION*>(other);
    flags = source->flags;
    type = source->type;
}

// Operators match one another whatever their type, and constants match by truth value; other nodes
// need the same type and the same label, a missing label counting as "". Negation, connective and
// children are left out, so callers such as Equals compare those themselves.
int PROPOSITION::SameContent(PROPOSITION* other)
{
    if (!other)
        return 0;
    if (IsOperatorType(type) || IsOperatorType(other->type))
        return IsOperatorType(type) && IsOperatorType(other->type);
    if (IsConstantType(type) || IsConstantType(other->type))
        return IsConstantType(type) && IsConstantType(other->type) &&
               IsTrueType(type) == IsTrueType(other->type);
    if (type != other->type)
        return 0;
    const char* mine = label ? label : "";
    const char* theirs = other->label ? other->label : "";
    return std::strcmp(mine, theirs) == 0;
}

// The base answers 0, so for plain nodes ChildrenCoveredBy finds no match between two nodes that
// both have children.
int PROPOSITION::Implies(PROPOSITION*) { return 0; }

int PROPOSITION::Excludes(PROPOSITION*) { return 0; }

// Dropping x from "y or (y and z)" is always sound for plain formulas.
int PROPOSITION::MayAbsorb(PROPOSITION*) { return 1; }

int PROPOSITION::CombineWith(PROPOSITION*, int, int* removeSelf)
{
    // The out-parameter is written even though nothing is combined, so a caller may read it
    // without setting it first.
    if (removeSelf)
        *removeSelf = 0;
    return 0;
}

int PROPOSITION::CoversAll() { return 0; }

PROPOSITION* PROPOSITION::SimplifyByComplement() { return nullptr; }

// With 0 here, GroupRunsByKey and CountKeyRunSubsets return at once; GroupKey's 0 likewise means
// "no key" to both.
int PROPOSITION::AllowsRegrouping() { return 0; }

std::intptr_t PROPOSITION::GroupKey() { return 0; }

// ---- names and types ----

const char* PROPOSITION::TypeName(const PROPOSITION* node)
{
    if (!node)
        return "";
    const std::int32_t type = node->type;
    // Operators and constants are answered before the table is reached, so the table serves leaf
    // kinds alone, as with type 8 for "Var". An operator's name follows its type, not the PropAnd
    // bits of its children.
    if (IsOperatorType(type))
        return type == PropOrOperator ? "or" : "and";
    if (IsConstantType(type))
        return IsTrueType(type) ? "True" : "False";
    // Kinds past the table have no name.
    if (type < 0 || type >= static_cast<std::int32_t>(std::size(kLeafKindNames)))
        return "";
    return kLeafKindNames[type];
}

char* PROPOSITION::SetType(PROPOSITION* node, std::int32_t type)
{
    if (!node)
        return nullptr;
    // The type is stored before the new label is made because TypeName reads it from the node. The
    // returned text stays the node's own, and is nullptr when the copy could not be allocated.
    FreeBlock(node->label);
    node->type = type;
    node->label = DupString(TypeName(node));
    return node->label;
}

void PROPOSITION::MakeConstant(PROPOSITION* node, int value)
{
    if (!node)
        return;
    // The node's negation is folded into the value before its flag is cleared: value 1 on a
    // negated node becomes False without negation, and value 0 becomes True.
    const bool truth = (value != 0) != Negated(node);
    SetType(node, truth ? PropTrue : PropFalse);
    node->flags &= ~PropNegated;
    ABSTREE::DeleteChildren(node);
    node->firstChild = nullptr;
    node->childCount = 0;
}

// ---- connectives and grouping ----

int PROPOSITION::SetConnective(PROPOSITION* node, int isOr)
{
    const std::uint32_t wanted = isOr ? 0 : PropAnd;
    if (!node || (node->flags & PropAnd) == wanted)
        return 0;
    // The bit is also set down the chain of first children, stopping at the first node that
    // already has it. A node that has it at the start returns 0, and nothing below it is looked
    // at.
    for (PROPOSITION* n = node; n && (n->flags & PropAnd) != wanted; n = P(n->firstChild))
        n->flags = (n->flags & ~PropAnd) | wanted;
    return 1;
}

PROPOSITION* PROPOSITION::GroupPair(PROPOSITION* a, PROPOSITION* b, int isOr)
{
    if (!a || !b)
        return nullptr;
    // The group is made before either node is touched, so a and b are unchanged when memory runs
    // out. Both must already be detached: their parent and sibling links are overwritten, and no
    // former parent's chain or count is corrected.
    PROPOSITION* group = new_operator(a);
    if (!group)
        return nullptr;
    const std::uint32_t bit = isOr ? 0 : PropAnd;
    for (PROPOSITION* child : {a, b}) {
        child->flags = (child->flags & ~PropAnd) | bit;
        child->parent = group;
    }
    group->firstChild = a;
    a->nextSibling = b;
    b->nextSibling = nullptr;
    group->childCount = 2;
    return group;
}

// Moves the siblings from first to last under newNode, behind any children it already has, and
// puts newNode where the run stood. last must be first itself or a later sibling, and newNode must
// not be linked in elsewhere. The flags of newNode and of the moved nodes stay as they are.
void PROPOSITION::MoveRunUnder(PROPOSITION* newNode, PROPOSITION* first, PROPOSITION* last)
{
    if (!newNode || !first || !last || !first->parent)
        return;
    ABSTREE* parent = first->parent;
    // Both neighbours of the run are taken now, since the loop below clears the nextSibling of
    // each moved node; before is null when the run starts the chain.
    ABSTREE* before = ABSTREE::ChildBefore(parent, first);
    ABSTREE* after = last->nextSibling;
    // Cut the run out of the parent's chain.
    if (before)
        before->nextSibling = after;
    else
        parent->firstChild = after;
    std::int32_t moved = 0;
    ABSTREE* tail = ABSTREE::LastChild(newNode);
    for (ABSTREE* c = first;;) {
        ABSTREE* next = c->nextSibling;
        c->parent = newNode;
        c->nextSibling = nullptr;
        if (tail)
            tail->nextSibling = c;
        else
            newNode->firstChild = c;
        tail = c;
        ++moved;
        if (c == last || !next)
            break;
        c = next;
    }
    // For children a b c d with b to c moved, newNode gains 2 and the parent goes from 4 to 2,
    // then to 3 once newNode is linked in.
    newNode->childCount += moved;
    parent->childCount -= moved;
    // The new node stands where the run began.
    newNode->parent = parent;
    newNode->nextSibling = after;
    if (before)
        before->nextSibling = newNode;
    else
        parent->firstChild = newNode;
    ++parent->childCount;
}

int PROPOSITION::GroupSpan(PROPOSITION* newNode, PROPOSITION* a, PROPOSITION* b)
{
    if (!newNode || !a || !b)
        return 0;
    // A group can only be formed between siblings, so a and b are each raised to the child of
    // their common ancestor that holds them. Whole subtrees therefore move, together with every
    // sibling between them. When one node lies above the other there is no such pair, and the
    // answer is 0.
    ABSTREE* ancestor = ABSTREE::CommonAncestor(a, b);
    if (!ancestor || ancestor == a || ancestor == b)
        return 0;
    ABSTREE* towardA = a;
    while (towardA->parent != ancestor)
        towardA = towardA->parent;
    ABSTREE* towardB = b;
    while (towardB->parent != ancestor)
        towardB = towardB->parent;
    // The run goes forward along the chain: start at whichever comes first.
    for (ABSTREE* c = towardB; c; c = c->nextSibling)
        if (c == towardA && c != towardB) {
            std::swap(towardA, towardB);
            break;
        }
    MoveRunUnder(newNode, P(towardA), P(towardB));
    return 1;
}

PROPOSITION* PROPOSITION::WrapInOperator(PROPOSITION* node)
{
    if (!node)
        return nullptr;
    PROPOSITION* wrapper = new_operator(node);
    if (!wrapper)
        return nullptr;
    // The wrapper takes over the connective so that it joins the siblings as the node did; the
    // negation stays on the node, where it still applies once.
    wrapper->flags = node->flags & PropAnd;
    ABSTREE::WrapInParent(wrapper, node);
    return wrapper;
}

PROPOSITION* PROPOSITION::EnsureOperatorRoot(PROPOSITION* node)
{
    // A node with children is returned as it is, and so is a leaf when no operator could be made,
    // so the result may still be a leaf.
    if (!node || node->firstChild)
        return node;
    PROPOSITION* root = new_operator(node);
    if (!root)
        return node;
    ABSTREE::AppendChild(root, node);
    return root;
}

PROPOSITION* PROPOSITION::CollapseSingleChildRoot(PROPOSITION* root)
{
    if (!root || root->childCount != 1 || !root->firstChild)
        return root;
    PROPOSITION* child = P(root->firstChild);
    // Two negations cancel, so the root's is combined by exclusive or: a negated root over a
    // negated child leaves a plain child. The root is freed, so callers must go on with the
    // returned pointer.
    child->flags ^= root->flags & PropNegated;
    child->parent = nullptr;
    child->nextSibling = nullptr;
    free_shell(root);
    return child;
}

void PROPOSITION::AbsorbOnlyOperatorChild(PROPOSITION* node)
{
    if (!node)
        return;
    // Children are handled first, so a chain of single operators folds up from the bottom into
    // this node. Unlike CollapseSingleChildOperators, this keeps the outer node, removes the
    // child, and leaves an only child that is a leaf in place.
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        AbsorbOnlyOperatorChild(P(c));
        c = next;
    }
    if (node->childCount == 1 && node->firstChild && node->firstChild->firstChild) {
        PROPOSITION* child = P(node->firstChild);
        node->flags ^= child->flags & PropNegated;
        ABSTREE::RemoveKeepChildren(child);
        free_shell(child);
    }
}

void PROPOSITION::CollapseSingleChildOperators(PROPOSITION* node)
{
    if (!node)
        return;
    for (ABSTREE* c = node->firstChild; c;) {
        // The link is saved because c itself may be removed and freed below. The node passed in is
        // never collapsed, only nodes under it.
        ABSTREE* next = c->nextSibling;
        CollapseSingleChildOperators(P(c));
        if (c->childCount == 1 && c->firstChild) {
            PROPOSITION* child = P(c);
            PROPOSITION* grandchild = P(c->firstChild);
            // The grandchild stands in the child's place, so it joins its new
            // siblings as the child did.
            grandchild->flags ^= child->flags & PropNegated;
            grandchild->flags = (grandchild->flags & ~PropAnd) | (child->flags & PropAnd);
            ABSTREE::RemoveKeepChildren(child);
            free_shell(child);
        }
        c = next;
    }
}

void PROPOSITION::GroupByConnective(PROPOSITION* node)
{
    if (!node || !node->firstChild || !node->firstChild->nextSibling)
        return;
    ABSTREE* runFirst = node->firstChild;
    // A run's connective is read from its second member, because the bit on the first child joins
    // it to nothing.
    bool runIsAnd = (P(runFirst->nextSibling)->flags & PropAnd) != 0;
    ABSTREE* previous = runFirst->nextSibling;
    for (ABSTREE* c = previous->nextSibling; c;) {
        ABSTREE* next = c->nextSibling;
        const bool isAnd = (P(c)->flags & PropAnd) != 0;
        // For a, b (and), c (or), d (and), reaching c closes the run a to b under a group.
        // Reaching d then opens a new run at c, the child before it, which is closed after the
        // loop, leaving an or of two groups.
        if (!isAnd && runIsAnd) {
            PROPOSITION* group = new_operator(node);
            if (!group)
                return; // out of memory: the node stays as it was from here on
            MoveRunUnder(group, P(runFirst), P(previous));
            runIsAnd = false;
        } else if (isAnd && !runIsAnd) {
            runFirst = previous;
            runIsAnd = true;
        }
        previous = c;
        c = next;
    }
    // The last run has no or-joined child after it to close it. Children that are all and-joined
    // would end up here in one group, which NormaliseConnectives avoids by calling only for a mix.
    if (runIsAnd) {
        if (PROPOSITION* group = new_operator(node))
            MoveRunUnder(group, P(runFirst), P(previous));
    }
}

void PROPOSITION::NormaliseConnectives(PROPOSITION* node)
{
    if (!node)
        return;
    // The scan starts at the second child, since the first child's bit joins nothing. Afterwards
    // that bit is set to match the second child's, so every child of a group carries the same
    // connective.
    if (node->firstChild && node->firstChild->nextSibling) {
        bool sawAnd = false, sawOr = false;
        for (ABSTREE* c = node->firstChild->nextSibling; c; c = c->nextSibling)
            ((P(c)->flags & PropAnd) ? sawAnd : sawOr) = true;
        if (sawAnd && sawOr)
            GroupByConnective(node);
    }
    if (node->firstChild && node->firstChild->nextSibling)
        SetConnective(P(node->firstChild), (P(node->firstChild->nextSibling)->flags & PropAnd) == 0);
    // This runs after the grouping, so the new groups are visited too, and it corrects the bits
    // that SetConnective pushed down into first children of deeper levels.
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        NormaliseConnectives(P(c));
}

// ---- equality and coverage ----

namespace {

// 1 when every child x of a has a child y of b with matches(x, y), and the two
// groups, where both have a second child, are joined by the same connective;
// else 0. Both nodes have children.
template <typename Match>
int every_child_matched(PROPOSITION* a, PROPOSITION* b, Match matches)
{
    ABSTREE* secondA = a->firstChild->nextSibling;
    ABSTREE* secondB = b->firstChild->nextSibling;
    if (secondA && secondB && (P(secondA)->flags & PropAnd) != (P(secondB)->flags & PropAnd))
        return 0;
    for (ABSTREE* x = a->firstChild; x; x = x->nextSibling) {
        bool found = false;
        for (ABSTREE* y = b->firstChild; y && !found; y = y->nextSibling)
            found = matches(P(x), P(y));
        if (!found)
            return 0;
    }
    return 1;
}

} // namespace

namespace {
std::uint64_t g_comparisons_left = UINT64_MAX; // unbounded
} // namespace

ComparisonBudget::ComparisonBudget(std::uint64_t comparisons) : saved_(g_comparisons_left)
{
    // The previous allowance was saved before this, and the destructor puts it back, so budgets
    // must end in reverse order of their making. An inner budget replaces the outer one, and what
    // it spends is not charged to it.
    g_comparisons_left = comparisons;
}

ComparisonBudget::~ComparisonBudget() { g_comparisons_left = saved_; }

bool ComparisonBudget::Spend()
{
    // The largest value means no limit and is never counted down; any other value allows exactly
    // that many comparisons.
    if (g_comparisons_left == UINT64_MAX)
        return true;
    if (g_comparisons_left == 0)
        return false;
    --g_comparisons_left;
    return true;
}

// Compares content and children, in any order of the children, but not the negation of a and b
// themselves; EqualsWithNegation adds that. LeafCompareStrict is left at 1 afterwards.
int PROPOSITION::Equals(PROPOSITION* a, PROPOSITION* b)
{
    LeafCompareStrict = 1;
    if (!a || !b)
        return a == b;
    // Each pair of nodes costs one comparison, so p, q against p, q costs four: the parents, p
    // with p, q with p, q with q. Once the budget is spent the answer is 0, which then means "not
    // shown equal".
    if (!ComparisonBudget::Spend())
        return 0;
    if (!a->SameContent(b) || a->childCount != b->childCount)
        return 0;
    if (!a->firstChild || !b->firstChild)
        return 1;
    return every_child_matched(
        a, b, [](PROPOSITION* x, PROPOSITION* y) { return Negated(x) == Negated(y) && Equals(y, x); });
}

int PROPOSITION::EqualsWithNegation(PROPOSITION* a, PROPOSITION* b)
{
    if (!a || !b)
        return a == b;
    return Negated(a) == Negated(b) && Equals(a, b);
}

int PROPOSITION::ChildrenCoveredBy(PROPOSITION* a, PROPOSITION* b)
{
    // A missing or childless node on either side gives 1, so the answer says nothing about the two
    // nodes themselves.
    if (!a || !b || !a->firstChild || !b->firstChild)
        return 1;
    if (!ComparisonBudget::Spend())
        return 0;
    return every_child_matched(a, b, [](PROPOSITION* x, PROPOSITION* y) { return x->Implies(y) != 0; });
}

namespace {
int has_duplicate_siblings_below(PROPOSITION* node)
{
    // Each pair at this level is tried before any child is entered, six pairs for four children.
    // Equals ignores the negation of its arguments, so x beside not x counts as a duplicate.
    for (ABSTREE* c1 = node->firstChild; c1; c1 = c1->nextSibling)
        for (ABSTREE* c2 = c1->nextSibling; c2; c2 = c2->nextSibling)
            if (PROPOSITION::Equals(P(c2), P(c1)))
                return 1;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (has_duplicate_siblings_below(P(c)))
            return 1;
    return 0;
}
} // namespace

int PROPOSITION::HasDuplicateSiblings(PROPOSITION* node)
{
    FragmentCompareMode = 0;
    return node ? has_duplicate_siblings_below(node) : 0;
}

// ---- searches ----

ABSTREE* FirstSiblingWithChildren(ABSTREE* node)
{
    for (; node; node = node->nextSibling)
        if (node->firstChild)
            return node;
    return nullptr;
}

namespace {
// The next node in pre-order within the root's subtree; none after its last.
ABSTREE* next_within(const ABSTREE* root, const ABSTREE* node)
{
    if (node->firstChild)
        return node->firstChild;
    // Climbing stops at the root, so the root's own siblings are never entered.
    for (; node && node != root; node = node->parent)
        if (node->nextSibling)
            return node->nextSibling;
    return nullptr;
}

// Is the node the root or below it.
bool lies_within(const ABSTREE* root, const ABSTREE* node)
{
    for (; node; node = node->parent)
        if (node == root)
            return true;
    return false;
}
} // namespace

PROPOSITION* PROPOSITION::NextUserLeaf(PROPOSITION* root, PROPOSITION* start)
{
    constexpr std::int32_t kUserType = 17;
    if (!root)
        return nullptr;
    if (!start)
        start = root;
    // The circular search below ends only when it meets start again, so a start outside the tree
    // would keep it going for ever.
    if (!lies_within(root, start)) {
        // The search would never come round to the start: one pass over the tree.
        for (ABSTREE* n = root; n; n = next_within(root, n))
            if (P(n)->type == kUserType)
                return P(n);
        return nullptr;
    }
    // The search begins after start and wraps round to the root, so start is tested last and
    // returned only when no other user leaf exists. Feeding each result back in steps through all
    // of them in turn.
    ABSTREE* n = next_within(root, start);
    for (;;) {
        if (!n)
            n = root; // past the last node: go on at the root
        if (n == start)
            break;
        if (P(n)->type == kUserType)
            return P(n);
        n = next_within(root, n);
    }
    return start->type == kUserType ? start : nullptr;
}

PROPOSITION* PROPOSITION::FindMarked(PROPOSITION* node)
{
    // These slots are global and are not restored here; a caller in the middle of another walk
    // must save them, as TreeSlotsSaver does.
    TreeVisitorMask = PropMarked;
    TreeArgumentSlot = 1;
    TreeVisitorSlot = FlagMaskVisitor;
    return P(ABSTREE::FindFirst(node));
}

// ---- visitors ----

int FlagMaskVisitor(ABSTREE* node)
{
    // With TreeArgumentSlot 1 this picks nodes that have a bit of the mask; with 0 it picks those
    // that have none.
    return (P(node)->flags & TreeVisitorMask) ? TreeArgumentSlot : !TreeArgumentSlot;
}

int HasOneChildVisitor(ABSTREE* node) { return node->childCount == 1; }

int IsNegatedOperatorVisitor(ABSTREE* node) { return Negated(P(node)) && node->firstChild != nullptr; }

int IsSelectedVisitor(ABSTREE* node) { return (P(node)->flags & PropCurrent) != 0; }

int ClearSelectedVisitor(ABSTREE* node)
{
    // Returning 0 lets a walk that stops at the first nonzero answer go on through the whole tree.
    P(node)->flags &= ~PropCurrent;
    return 0;
}

int ClearMarkedVisitor(ABSTREE* node)
{
    P(node)->flags &= ~PropMarked;
    return 0;
}

int CopyConnectiveFromNextVisitor(ABSTREE* node)
{
    // Visited front to back, the bits move one place forward: a, b (and), c (or) becomes a (and),
    // b (or), c (or). The last sibling keeps its own.
    if (node->nextSibling)
        P(node)->flags = (P(node)->flags & ~PropAnd) | (P(node->nextSibling)->flags & PropAnd);
    return 0;
}

// ---- grouping by key ----

int PROPOSITION::GroupRunsByKey(PROPOSITION* node)
{
    if (!node || !node->AllowsRegrouping())
        return 0;
    int made = 0;
    PROPOSITION* lastKeyed = nullptr;
    std::intptr_t lastKey = 0;
    PROPOSITION* group = nullptr;
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        PROPOSITION* child = P(c);
        const std::intptr_t key = child->GroupKey();
        // Children without a key are passed over and do not end a run: keys 5, 0, 5 put both fives
        // in one group, while 5, 8, 5 makes none.
        if (key != 0) {
            if (lastKeyed && key == lastKey) {
                if (!group) {
                    group = new_operator(node);
                    if (!group)
                        return made;
                    // The group takes the first member's connective but not its negation, which
                    // stays on the member and would otherwise apply twice.
                    group->flags = lastKeyed->flags & ~PropNegated;
                    ABSTREE::WrapInParent(group, lastKeyed);
                    made = 1;
                }
                // The child moves whole (a keyed child is a leaf in practice).
                ABSTREE::Unlink(child);
                ABSTREE::AppendChild(group, child);
            } else {
                lastKeyed = child;
                lastKey = key;
                group = nullptr;
            }
        }
        c = next;
    }
    return made;
}

int PROPOSITION::CountKeyRunSubsets(PROPOSITION* node)
{
    if (!node || !node->AllowsRegrouping())
        return 0;
    long long count = 0;
    std::intptr_t runKey = 0;
    int runLength = 0;
    auto closeRun = [&] {
        // A run of 3 adds 8 - 3 - 1 = 4, and a run of 2 adds 1. Clamping after each run keeps the
        // sum far from overflowing.
        if (runLength >= 2) {
            // 2^n - n - 1 ways of choosing two or more; saturate for huge runs.
            if (runLength >= 31)
                count = INT_MAX;
            else
                count += (1LL << runLength) - runLength - 1;
        }
        if (count > INT_MAX)
            count = INT_MAX;
    };
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        const std::intptr_t key = P(c)->GroupKey();
        if (key == 0)
            continue;
        if (runLength > 0 && key == runKey) {
            ++runLength;
        } else {
            closeRun();
            runKey = key;
            runLength = 1;
        }
    }
    // The last run has no later key to close it.
    closeRun();
    return static_cast<int>(count);
}
