// abstree.h: ABSTREE, the base of every n-ary tree that is not a syntax tree
// (logical queries, wildcard propositions, variable outlines).
//
// Children form a singly linked chain from `firstChild` through `nextSibling`.
// Outside an edit in progress every node on a node's chain has that node as
// parent and `childCount` equals the chain's length. Every node is a pool block;
// a node owns its label and whatever its class adds, a tree owns its
// descendants. Derived classes free what they own in DestroyMembers, never in
// their destructor: several operations free a node without it.
//
// Walks keep their visitor and parameters in the global slots below, so a
// visitor that starts another walk must save and restore them (TreeSlotsSaver).
#pragma once

#include <cstddef>
#include <cstdint>

class ABSTREE {
public:
    ABSTREE() = default;
    virtual ~ABSTREE() = default;
    ABSTREE(const ABSTREE&) = delete;
    ABSTREE& operator=(const ABSTREE&) = delete;

    // Nodes live in the pool; a failed allocation gives nullptr (the pool has
    // already told the user).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The six operations of every tree class, in their slot order.
    // 0: a new node of the same class, cleared to the class's defaults.
    virtual ABSTREE* Create();
    // 1: frees what the node owns (label, class data); links and children stay.
    virtual void DestroyMembers();
    // 2: every field to the class's default without freeing anything.
    virtual void Reset();
    // 3: copies every field of the other node, links included, duplicating
    // what the node owns. Callers repair the links.
    virtual void CopyFrom(const ABSTREE* other);
    // 4: the node's display text.
    virtual const char* GetLabel();
    // 5: non-zero when SortChildren may reorder the node's children.
    virtual int MaySortChildren();

    // Lifetime and copies.
    static void DeleteNode(ABSTREE* node);
    // Deletes every descendant bottom-up; the node's first-child link and count
    // are left as they were (callers reset them).
    static void DeleteChildren(ABSTREE* node);
    static void DeleteTree(ABSTREE* node);
    // A deep copy; its parent and next links still name those of the node.
    static ABSTREE* CloneTree(ABSTREE* node);
    // Replaces the child chain (still naming the copied node's children after
    // CopyFrom) by clones of those children.
    static void CloneChildren(ABSTREE* node);
    // Makes the node a deep copy of the other tree in place, keeping its own
    // parent and next links.
    static void AssignTree(ABSTREE* node, const ABSTREE* other);
    // Replaces the label by a copy of ScratchText (14 spare bytes, as DupString
    // makes them).
    static void SetLabelFromScratch(ABSTREE* node);

    // Navigation; nullptr where no such node exists.
    static void AppendChild(ABSTREE* node, ABSTREE* child);
    static ABSTREE* ChildBefore(const ABSTREE* node, const ABSTREE* child);
    static ABSTREE* PrevSibling(const ABSTREE* node);
    static ABSTREE* LastChild(const ABSTREE* node);
    static ABSTREE* LastDescendant(ABSTREE* node);
    static ABSTREE* SoleLeaf(ABSTREE* node);
    static ABSTREE* CommonAncestor(ABSTREE* a, ABSTREE* b);
    static ABSTREE* NextPreorder(const ABSTREE* node);
    static ABSTREE* PrevPreorder(const ABSTREE* node);
    // The cursor step of the logic panel and the tree editor; enter = 1 tells
    // the caller that the cursor goes after the returned node's last descendant.
    static ABSTREE* StepNeighbour(ABSTREE* node, int forward, int wide, int* enter);
    // The first node in pre-order that has exactly one child.
    static ABSTREE* FindSingleChildNode(ABSTREE* node);

    // Structure edits.
    // Takes the node out of its parent's chain; its own parent and next fields
    // keep their values so that LinkBeforeNext can put it back. 1, or 0 for a
    // root (or a node its parent does not hold).
    static int Unlink(ABSTREE* node);
    static int LinkBeforeNext(ABSTREE* node);
    static int CanRemove(const ABSTREE* node);
    static ABSTREE* RemoveKeepChildren(ABSTREE* node);
    static void DissolveInnerChildren(ABSTREE* node);
    static ABSTREE* AdoptSiblingRun(ABSTREE* group);
    static void WrapInParent(ABSTREE* newNode, ABSTREE* node);
    static int SortChildren(ABSTREE* node);

    // Walks.
    // Pre-order sum of the visitor's results; sets TreeVisitorSlot and clears
    // TreeSkipSlot.
    static int ForEach(ABSTREE* node, int (*visitor)(ABSTREE*));
    // The worker of ForEach: visitor and skip predicate come from the slots.
    static int ForEachRecursive(ABSTREE* node);
    static ABSTREE* FindFirst(ABSTREE* node);
    static ABSTREE* FindCorrespondingNode(ABSTREE* a, ABSTREE* b);

    std::int32_t childCount = 0;
    ABSTREE* parent = nullptr;
    ABSTREE* firstChild = nullptr;
    ABSTREE* nextSibling = nullptr;
    char* label = nullptr; // owned pool text, or nullptr
};

using TreeVisitor = int (*)(ABSTREE* node);
using TreeComparator = int (*)(const void* a, const void* b);

// The traversal slots, shared by every walk.
extern TreeVisitor TreeVisitorSlot;       // the visitor of the walk in progress
extern TreeVisitor TreeSkipSlot;          // ForEachRecursive skips a subtree it accepts
extern ABSTREE* TreeTargetSlot;           // the node IsTargetNodeVisitor looks for
extern ABSTREE* TreePatternSlot;          // the WILD_PROP MatchNodeLabelVisitor matches
extern TreeComparator TreeComparatorSlot; // SortChildren's qsort comparator (two ABSTREE**)
extern std::uint32_t TreeVisitorMask;     // flag mask for visitors
extern std::int32_t TreeArgumentSlot;     // parameter or result shared by visitors

// Saves every traversal slot and puts them back when it goes out of scope: a
// visitor that walks another tree keeps one on its stack.
class TreeSlotsSaver {
public:
    TreeSlotsSaver();
    ~TreeSlotsSaver();
    TreeSlotsSaver(const TreeSlotsSaver&) = delete;
    TreeSlotsSaver& operator=(const TreeSlotsSaver&) = delete;

private:
    TreeVisitor visitor_, skip_;
    ABSTREE *target_, *pattern_;
    TreeComparator comparator_;
    std::uint32_t mask_;
    std::int32_t argument_;
};

// Visitors.
int IsTargetNodeVisitor(ABSTREE* node);
int MatchNodeLabelVisitor(ABSTREE* node);
int SortChildrenVisitor(ABSTREE* node);
int AddNodeToListBoxVisitor(ABSTREE* node);

// Services from above, installed by the layers that own them.
// Matches a word text against a wildcard proposition (the query engine).
extern int (*TreeWordMatcher)(ABSTREE* pattern, const char* text);
// Adds a string with the node as item data to the running dialog's current
// list box and records the new item as the current item (the dialog framework).
extern void (*TreeListBoxAdder)(const char* text, ABSTREE* node);
