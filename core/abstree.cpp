// abstree.cpp: ABSTREE node lifetime, navigation, structure edits and walks.
#include "core/abstree.h"

#include "core/pool.h"
#include "core/scratch.h"

#include <cstdlib>

// Maintains trees whose children form a singly linked chain from firstChild through nextSibling,
// with a parent link and a child count in each node. Cloning and freeing go through Create,
// CopyFrom and DestroyMembers, so one set of tree routines serves derived node classes too.
// Structure edits relink the chain and adjust childCount with it, since several routines rely on
// that count. Walks take no context argument: callers set the global slots first, and
// TreeSlotsSaver restores them so that walks can nest.
TreeVisitor TreeVisitorSlot = nullptr;
TreeVisitor TreeSkipSlot = nullptr;
ABSTREE* TreeTargetSlot = nullptr;
ABSTREE* TreePatternSlot = nullptr;
TreeComparator TreeComparatorSlot = nullptr;
// Nothing here reads the mask or the argument except TreeSlotsSaver; they carry values to visitors
// defined elsewhere.
std::uint32_t TreeVisitorMask = 0;
std::int32_t TreeArgumentSlot = 0;

// Both hooks may stay null: the visitors that use them then return 0 and do nothing.
int (*TreeWordMatcher)(ABSTREE* pattern, const char* text) = nullptr;
void (*TreeListBoxAdder)(const char* text, ABSTREE* node) = nullptr;

// Being noexcept, a null from the pool makes the new expression yield null without running the
// constructor. That is why Create tests its result.
void* ABSTREE::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void ABSTREE::operator delete(void* block) noexcept { FreeBlock(block); }

// ---- the six operations of the base class ----

ABSTREE* ABSTREE::Create()
{
    auto* node = new ABSTREE;
    if (node)
        node->Reset();
    return node;
}

void ABSTREE::DestroyMembers()
{
    FreeBlock(label);
    label = nullptr;
}

void ABSTREE::Reset()
{
    // Forgets the links and the label without freeing them, so a node that owns a label needs
    // DestroyMembers first.
    childCount = 0;
    parent = nullptr;
    firstChild = nullptr;
    nextSibling = nullptr;
    label = nullptr;
}

void ABSTREE::CopyFrom(const ABSTREE* other)
{
    // The links are copied as they are, so the copy points at the other node's relatives until its
    // caller relinks it. Only the label becomes the copy's own.
    childCount = other->childCount;
    parent = other->parent;
    firstChild = other->firstChild;
    nextSibling = other->nextSibling;
    label = DupString(other->label);
}

const char* ABSTREE::GetLabel() { return label; }

// SortChildren asks this first and leaves the order alone on 0.
int ABSTREE::MaySortChildren() { return 1; }

// ---- lifetime and copies ----

void ABSTREE::DeleteNode(ABSTREE* node)
{
    if (!node)
        return;
    // DestroyMembers must run while the node still exists. The node is not unlinked and its
    // children are not freed: callers see to both.
    node->DestroyMembers();
    delete node;
}

// Leaves firstChild and childCount of the node as they were, now pointing at freed blocks, so the
// caller must free the node or overwrite these fields, as DeleteTree and AssignTree do.
void ABSTREE::DeleteChildren(ABSTREE* node)
{
    if (!node)
        return;
    for (ABSTREE* child = node->firstChild; child;) {
        // Read before the child is freed, because the link lies in the freed block.
        ABSTREE* next = child->nextSibling;
        DeleteChildren(child);
        DeleteNode(child);
        child = next;
    }
}

void ABSTREE::DeleteTree(ABSTREE* node)
{
    if (!node)
        return;
    DeleteChildren(node);
    DeleteNode(node);
}

ABSTREE* ABSTREE::CloneTree(ABSTREE* node)
{
    if (!node)
        return nullptr;
    // Create is called on the original so that the copy has the same class.
    ABSTREE* copy = node->Create();
    if (!copy)
        return nullptr;
    copy->CopyFrom(node);
    // At this point firstChild still names the original's child, which is where CloneChildren
    // starts. The top copy keeps the original's parent and next sibling, so whoever links it must
    // replace them.
    if (copy->firstChild)
        CloneChildren(copy);
    return copy;
}

// Expects firstChild to point at the chain to copy, not at children the node owns: that link is
// overwritten and nothing is freed.
void ABSTREE::CloneChildren(ABSTREE* node)
{
    ABSTREE* original = node->firstChild;
    node->firstChild = nullptr;
    ABSTREE* last = nullptr;
    std::int32_t cloned = 0;
    for (; original; original = original->nextSibling) {
        ABSTREE* clone = CloneTree(original);
        if (!clone)
            break; // out of memory: keep the chain consistent with what was cloned
        clone->parent = node;
        clone->nextSibling = nullptr;
        if (last)
            last->nextSibling = clone;
        else
            node->firstChild = clone;
        last = clone;
        ++cloned;
    }
    // Counts what was really cloned: if the third of three children fails, the node has two.
    node->childCount = cloned;
}

void ABSTREE::AssignTree(ABSTREE* node, const ABSTREE* other)
{
    // Assigning a node to itself would free the source before it is copied. For the same reason
    // `other` must not lie below `node`.
    if (!node || !other || node == other)
        return;
    // CopyFrom overwrites these two links, so they are saved to keep the node at its place in its
    // own tree.
    ABSTREE* keptParent = node->parent;
    ABSTREE* keptNext = node->nextSibling;
    node->DestroyMembers();
    DeleteChildren(node);
    node->CopyFrom(other);
    node->parent = keptParent;
    node->nextSibling = keptNext;
    CloneChildren(node);
}

void ABSTREE::SetLabelFromScratch(ABSTREE* node)
{
    if (!node)
        return;
    FreeBlock(node->label);
    node->label = DupString(ScratchText);
}

// ---- navigation ----

void ABSTREE::AppendChild(ABSTREE* node, ABSTREE* child)
{
    if (!node || !child)
        return;
    // The old links are overwritten, so a child that still belongs to another parent must be
    // unlinked first.
    child->parent = node;
    child->nextSibling = nullptr;
    if (ABSTREE* last = LastChild(node))
        last->nextSibling = child;
    else
        node->firstChild = child;
    ++node->childCount;
}

// There is no backward link, so the predecessor is searched from the front. Null means that the
// child is the first one or not in the chain.
ABSTREE* ABSTREE::ChildBefore(const ABSTREE* node, const ABSTREE* child)
{
    if (!node || !child)
        return nullptr;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (c->nextSibling == child)
            return c;
    return nullptr;
}

ABSTREE* ABSTREE::PrevSibling(const ABSTREE* node)
{
    if (!node || !node->parent)
        return nullptr;
    return ChildBefore(node->parent, node);
}

ABSTREE* ABSTREE::LastChild(const ABSTREE* node)
{
    if (!node)
        return nullptr;
    ABSTREE* c = node->firstChild;
    while (c && c->nextSibling)
        c = c->nextSibling;
    return c;
}

// Follows last children down; a leaf is its own last descendant.
ABSTREE* ABSTREE::LastDescendant(ABSTREE* node)
{
    while (node && node->firstChild)
        node = LastChild(node);
    return node;
}

ABSTREE* ABSTREE::SoleLeaf(ABSTREE* node)
{
    if (!node)
        return nullptr;
    if (!node->firstChild)
        return node;
    // Goes down only through single children: A over B over C gives C, but two children anywhere
    // on the way give null.
    for (ABSTREE* current = node; current->childCount < 2;) {
        current = current->firstChild;
        if (!current)
            return nullptr;
        if (!current->firstChild)
            return current;
    }
    return nullptr;
}

ABSTREE* ABSTREE::CommonAncestor(ABSTREE* a, ABSTREE* b)
{
    if (!a || !b)
        return nullptr;
    // Climbing from `a` and testing against every ancestor of `b` finds the nearest common one. A
    // node counts as its own ancestor, so if `a` lies above `b` the result is `a`.
    for (ABSTREE* x = a; x; x = x->parent)
        for (ABSTREE* y = b; y; y = y->parent)
            if (x == y)
                return x;
    return nullptr;
}

ABSTREE* ABSTREE::NextPreorder(const ABSTREE* node)
{
    if (!node)
        return nullptr;
    if (node->firstChild)
        return node->firstChild;
    // Climbs until some ancestor has a next sibling. The climb does not stop at the node where a
    // walk began, so a loop over a subtree needs its own end test.
    for (; node; node = node->parent)
        if (node->nextSibling)
            return node->nextSibling;
    return nullptr;
}

ABSTREE* ABSTREE::PrevPreorder(const ABSTREE* node)
{
    if (!node || !node->parent)
        return nullptr;
    if (node->parent->firstChild == node)
        return node->parent;
    // The node before a later child is the deepest last node of the previous sibling's subtree.
    return LastDescendant(PrevSibling(node));
}

ABSTREE* ABSTREE::StepNeighbour(ABSTREE* node, int forward, int wide, int* enter)
{
    // This early return does not write *enter, so callers should set it beforehand.
    if (!node || !node->parent || node->parent->childCount == 1)
        return nullptr;
    int entering = 0;
    ABSTREE* result = nullptr;
    if (wide && forward) {
        result = node->nextSibling;
        if (result && result->firstChild)
            entering = 1;
    } else if (wide) {
        // Wide backward steps go two siblings back: among A, B, C, the step from C gives A, from B
        // the parent, and from A null.
        ABSTREE* previous = PrevSibling(node);
        if (previous) {
            result = PrevSibling(previous);
            if (!result)
                result = node->parent;
        }
    } else if (!node->firstChild) {
        if (forward) {
            if (node->nextSibling) {
                result = node->nextSibling;
            } else {
                // A step forward from the last child leads to the parent with `entering` set, or
                // to null when the parent is the root.
                entering = 1;
                result = node->parent->parent ? node->parent : nullptr;
            }
        } else {
            // Two steps back: into the last child while entering, else to the
            // previous sibling, else up to the parent.
            ABSTREE* current = node;
            // With leaves A, B, C, the step from C passes B and ends at A. If A is a group ending
            // in leaf a2, the step from B enters A and ends at a2 with `entering` back to 0. From
            // a first child of the root it climbs past the root and gives null.
            for (int step = 0; step < 2 && current; ++step) {
                ABSTREE* found;
                if (entering) {
                    found = LastChild(current);
                    if (!found || !found->firstChild)
                        entering = 0;
                } else {
                    found = PrevSibling(current);
                }
                if (!found) {
                    current = current->parent;
                } else {
                    if (found->firstChild)
                        entering = 1;
                    current = found;
                }
            }
            result = current;
        }
    }
    if (enter)
        *enter = entering;
    return result;
}

// Searches in preorder, the node itself included, for one whose childCount is exactly 1.
ABSTREE* ABSTREE::FindSingleChildNode(ABSTREE* node)
{
    if (!node)
        return nullptr;
    if (node->childCount == 1)
        return node;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (ABSTREE* found = FindSingleChildNode(c))
            return found;
    return nullptr;
}

// ---- structure edits ----

int ABSTREE::Unlink(ABSTREE* node)
{
    if (!node || !node->parent)
        return 0;
    // The node keeps its own parent and next sibling links, which LinkBeforeNext uses to put it
    // back.
    ABSTREE* parent = node->parent;
    if (parent->firstChild == node) {
        parent->firstChild = node->nextSibling;
    } else {
        ABSTREE* before = ChildBefore(parent, node);
        // A node missing from its parent's chain returns 0 before the count is changed.
        if (!before)
            return 0;
        before->nextSibling = node->nextSibling;
    }
    --parent->childCount;
    return 1;
}

// Puts an unlinked node back by the links it still holds. The node must not be in the chain at
// that time, or it would be linked and counted twice.
int ABSTREE::LinkBeforeNext(ABSTREE* node)
{
    if (!node || !node->parent)
        return 0;
    ABSTREE* parent = node->parent;
    ABSTREE* next = node->nextSibling;
    bool nextInChain = false;
    // The remembered sibling may have been removed meanwhile. Only when it is found in the chain,
    // and not at its head, does ChildBefore surely return a node to link from.
    if (next)
        for (ABSTREE* c = parent->firstChild; c; c = c->nextSibling)
            if (c == next) {
                nextInChain = true;
                break;
            }
    if (next && nextInChain && parent->firstChild != next) {
        ChildBefore(parent, next)->nextSibling = node;
    } else if (!next) {
        if (ABSTREE* last = LastChild(parent))
            last->nextSibling = node;
        else
            parent->firstChild = node;
    } else {
        // The named sibling heads the chain or has left it: link first.
        node->nextSibling = parent->firstChild;
        parent->firstChild = node;
    }
    ++parent->childCount;
    return 1;
}

int ABSTREE::CanRemove(const ABSTREE* node)
{
    if (!node)
        return 0;
    // A root can go only if its single child has children of its own and can take its place. Below
    // the root, a node with children can always go, a leaf only if its parent keeps another child.
    if (!node->parent)
        return node->childCount == 1 && node->firstChild && node->firstChild->firstChild;
    return node->firstChild || node->parent->childCount >= 2;
}

ABSTREE* ABSTREE::RemoveKeepChildren(ABSTREE* node)
{
    if (!node)
        return nullptr;
    ABSTREE* parent = node->parent;
    if (!parent) {
        if (node->childCount != 1 || !node->firstChild)
            return nullptr;
        // The only child becomes the new root and is returned. In the other cases the result is
        // null, and the removed node is never freed here.
        ABSTREE* child = node->firstChild;
        child->parent = nullptr;
        return child;
    }
    if (!node->firstChild) {
        Unlink(node);
        return nullptr;
    }
    ABSTREE* last = nullptr;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        c->parent = parent;
        last = c;
    }
    // The children take the node's place in order, so the last one must point at what followed the
    // node.
    last->nextSibling = node->nextSibling;
    if (parent->firstChild == node)
        parent->firstChild = node->firstChild;
    else if (ABSTREE* before = ChildBefore(parent, node))
        before->nextSibling = node->firstChild;
    // One child leaves and its children come in: a parent of 3 that loses a node with 2 children
    // has 3 + 2 - 1 = 4.
    parent->childCount += node->childCount - 1;
    return nullptr;
}

void ABSTREE::DissolveInnerChildren(ABSTREE* node)
{
    if (!node)
        return;
    for (ABSTREE* c = node->firstChild; c;) {
        // Taken before the splice, so children that move up are not visited and only one level is
        // dissolved.
        ABSTREE* next = c->nextSibling;
        if (c->firstChild) {
            RemoveKeepChildren(c);
            delete c; // a grouping node that owns nothing: no DestroyMembers
        }
        c = next;
    }
}

ABSTREE* ABSTREE::AdoptSiblingRun(ABSTREE* group)
{
    if (!group)
        return nullptr;
    // Reverses RemoveKeepChildren: the group's firstChild and childCount still tell which run of
    // the parent's children belongs to it.
    ABSTREE* parent = group->parent;
    if (!parent) {
        if (group->firstChild)
            group->firstChild->parent = group;
        return group;
    }
    ABSTREE* first = group->firstChild;
    if (!first) {
        // No run: the group goes back before its next sibling, or at the end.
        LinkBeforeNext(group);
        return nullptr;
    }
    // Must be looked up before the links change, while the first child is still in the parent's
    // chain.
    ABSTREE* before = ChildBefore(parent, first);
    ABSTREE* last = first;
    std::int32_t taken = 0;
    // Stops at the end of the chain if fewer siblings remain than the group remembers; childCount
    // then takes the number really found.
    for (ABSTREE* c = first; c && taken < group->childCount; c = c->nextSibling) {
        c->parent = group;
        last = c;
        ++taken;
    }
    ABSTREE* after = last->nextSibling;
    last->nextSibling = nullptr;
    group->childCount = taken;
    group->nextSibling = after;
    if (before)
        before->nextSibling = group;
    else
        parent->firstChild = group;
    // The run leaves and the group comes in: 5 children with a run of 3 become 5 + 1 - 3 = 3.
    parent->childCount += 1 - taken;
    return nullptr;
}

void ABSTREE::WrapInParent(ABSTREE* newNode, ABSTREE* node)
{
    if (!newNode || !node)
        return;
    ABSTREE* parent = node->parent;
    // Found before any link changes. The parent's childCount stays the same, since one node
    // replaces one, and newNode must have no children because its firstChild is overwritten.
    ABSTREE* before = parent ? ChildBefore(parent, node) : nullptr;
    newNode->parent = parent;
    newNode->nextSibling = node->nextSibling;
    newNode->firstChild = node;
    newNode->childCount = 1;
    node->parent = newNode;
    node->nextSibling = nullptr;
    if (before)
        before->nextSibling = newNode;
    else if (parent)
        parent->firstChild = newNode;
}

int ABSTREE::SortChildren(ABSTREE* node)
{
    if (!node || node->childCount < 2 || !TreeComparatorSlot || !node->MaySortChildren())
        return 0;
    // The chain itself is counted, so the array fits what the loop below stores even if childCount
    // differs.
    std::size_t n = 0;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        ++n;
    if (n < 2)
        return 0;
    // Small families sort on the stack; larger ones get a pool array sized by
    // the child count (pointers are 8 bytes here, so no byte-sized scratch).
    constexpr std::size_t kLocal = 128;
    ABSTREE* local[kLocal];
    ABSTREE** children = local;
    if (n >= kLocal) {
        children = static_cast<ABSTREE**>(PoolAlloc(n * sizeof(ABSTREE*)));
        if (!children)
            return 0;
    }
    std::size_t i = 0;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        children[i++] = c;
    // The comparator receives pointers to the array's elements, that is, to node pointers. qsort
    // does not promise to keep the order of equal nodes.
    std::qsort(children, n, sizeof(ABSTREE*), TreeComparatorSlot);
    node->firstChild = children[0];
    for (i = 0; i + 1 < n; ++i)
        children[i]->nextSibling = children[i + 1];
    // The node now last may have had a successor before the sort; keeping that link could close
    // the chain into a loop.
    children[n - 1]->nextSibling = nullptr;
    if (children != local)
        FreeBlock(children);
    // The result is 0 in every case, so a walk with SortChildrenVisitor sums to 0.
    return 0;
}

// ---- walks ----

int ABSTREE::ForEach(ABSTREE* node, int (*visitor)(ABSTREE*))
{
    TreeVisitorSlot = visitor;
    // Clears any skip test left in the slot. Calling ForEachRecursive directly, with both slots
    // set, is the way to use one.
    TreeSkipSlot = nullptr;
    return ForEachRecursive(node);
}

int ABSTREE::ForEachRecursive(ABSTREE* node)
{
    if (!node || !TreeVisitorSlot)
        return 0;
    // A skipped node takes its whole subtree out of the walk.
    if (TreeSkipSlot && TreeSkipSlot(node))
        return 0;
    // Sums wrap as the 32-bit sums of the original program did, without
    // signed overflow.
    auto sum = static_cast<std::uint32_t>(TreeVisitorSlot(node));
    // The children are read after the visitor has run on the node, so a visitor may reorder them,
    // but it must not free the node.
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        sum += static_cast<std::uint32_t>(ForEachRecursive(c));
    return static_cast<std::int32_t>(sum);
}

ABSTREE* ABSTREE::FindFirst(ABSTREE* node)
{
    if (!node || !TreeVisitorSlot)
        return nullptr;
    // A nonzero result ends the search, in preorder. The skip slot is not consulted here.
    if (TreeVisitorSlot(node))
        return node;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (ABSTREE* found = FindFirst(c))
            return found;
    return nullptr;
}

ABSTREE* ABSTREE::FindCorrespondingNode(ABSTREE* a, ABSTREE* b)
{
    if (!a || !b || !TreeVisitorSlot)
        return nullptr;
    if (TreeVisitorSlot(a))
        return b;
    // Walks both trees in step and returns the node of `b` at the place where the visitor accepts
    // one in `a`. Children without a counterpart are not searched.
    for (ABSTREE *ca = a->firstChild, *cb = b->firstChild; ca && cb;
         ca = ca->nextSibling, cb = cb->nextSibling)
        if (ABSTREE* found = FindCorrespondingNode(ca, cb))
            return found;
    return nullptr;
}

TreeSlotsSaver::TreeSlotsSaver()
    : visitor_(TreeVisitorSlot), skip_(TreeSkipSlot), target_(TreeTargetSlot), pattern_(TreePatternSlot),
      comparator_(TreeComparatorSlot), mask_(TreeVisitorMask), argument_(TreeArgumentSlot)
{
}

TreeSlotsSaver::~TreeSlotsSaver()
{
    // Restoring on scope exit also covers early returns. The two hooks TreeWordMatcher and
    // TreeListBoxAdder are not saved.
    TreeVisitorSlot = visitor_;
    TreeSkipSlot = skip_;
    TreeTargetSlot = target_;
    TreePatternSlot = pattern_;
    TreeComparatorSlot = comparator_;
    TreeVisitorMask = mask_;
    TreeArgumentSlot = argument_;
}

// ---- visitors ----

int IsTargetNodeVisitor(ABSTREE* node) { return node == TreeTargetSlot; }

int MatchNodeLabelVisitor(ABSTREE* node)
{
    if (!TreeWordMatcher || !TreePatternSlot)
        return 0;
    // GetLabel may return null, so the matcher is given an empty string instead.
    const char* text = node->GetLabel();
    return TreeWordMatcher(TreePatternSlot, text ? text : "");
}

int SortChildrenVisitor(ABSTREE* node) { return ABSTREE::SortChildren(node); }

int AddNodeToListBoxVisitor(ABSTREE* node)
{
    if (TreeListBoxAdder) {
        const char* text = node->GetLabel();
        TreeListBoxAdder(text ? text : "", node);
    }
    // Returning 0 keeps a FindFirst walk going, so it too would add every node.
    return 0;
}
