// Tests of the ABSTREE base: links and counts after every edit, walks and
// their global slots, and sorting of large families.
#include "core/abstree.h"
#include "core/pool.h"
#include "core/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A small derived class: an integer beside the label, and a count of the
// members it destroyed so tests can see DestroyMembers run.
int destroyedMembers = 0;

class TestNode : public ABSTREE {
public:
    ABSTREE* Create() override
    {
        auto* node = new TestNode;
        if (node)
            node->Reset();
        return node;
    }
    void DestroyMembers() override
    {
        ++destroyedMembers;
        ABSTREE::DestroyMembers();
    }
    void Reset() override
    {
        ABSTREE::Reset();
        value = 0;
    }
    void CopyFrom(const ABSTREE* other) override
    {
        ABSTREE::CopyFrom(other);
        value = static_cast<const TestNode*>(other)->value;
    }
    int MaySortChildren() override { return sortable; }

    int value = 0;
    int sortable = 1;
};

TestNode* make_node(const char* label, int value = 0)
{
    auto* node = new TestNode;
    node->label = DupString(label);
    node->value = value;
    return node;
}

// Builds a tree from "a(b c(d e) f)": a name, then its children in brackets.
ABSTREE* parse(const char*& p)
{
    std::string name;
    while (*p && *p != '(' && *p != ')' && *p != ' ')
        name += *p++;
    ABSTREE* node = make_node(name.c_str());
    if (*p == '(') {
        ++p;
        while (*p != ')') {
            if (*p == ' ')
                ++p;
            else
                ABSTREE::AppendChild(node, parse(p));
        }
        ++p;
    }
    return node;
}

ABSTREE* MakeTree(const char* text) { return parse(text); }

// The tree written back in the same form, checking the invariant on the way:
// every child names its parent and the count matches the chain.
std::string shape(const ABSTREE* node)
{
    std::string text = node->label ? node->label : "?";
    if (!node->firstChild) {
        EXPECT_EQ(node->childCount, 0) << "leaf " << text;
        return text;
    }
    text += '(';
    int n = 0;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling, ++n) {
        EXPECT_EQ(c->parent, node) << "child " << (c->label ? c->label : "?");
        if (n)
            text += ' ';
        text += shape(c);
    }
    EXPECT_EQ(node->childCount, n) << "count of " << text;
    return text + ')';
}

ABSTREE* find(ABSTREE* root, const char* label)
{
    for (ABSTREE* n = root; n; n = ABSTREE::NextPreorder(n))
        if (n->label && std::strcmp(n->label, label) == 0)
            return n;
    return nullptr;
}

struct TreeGuard {
    ABSTREE* root;
    ~TreeGuard() { ABSTREE::DeleteTree(root); }
};

} // namespace

TEST(AbsTree, UnlinkThenLinkBeforeNextRestoresTheChainAtEveryPosition)
{
    for (const char* name : {"b", "c", "f"}) {
        SCOPED_TRACE(name);
        TreeGuard tree{MakeTree("a(b c(d e) f)")};
        ABSTREE* node = find(tree.root, name);
        ASSERT_EQ(ABSTREE::Unlink(node), 1);
        EXPECT_EQ(tree.root->childCount, 2);
        EXPECT_EQ(node->parent, tree.root); // kept for the way back
        ASSERT_EQ(ABSTREE::LinkBeforeNext(node), 1);
        EXPECT_EQ(shape(tree.root), "a(b c(d e) f)");
    }
    TreeGuard tree{MakeTree("a(b)")};
    EXPECT_EQ(ABSTREE::Unlink(tree.root), 0);
    EXPECT_EQ(ABSTREE::LinkBeforeNext(tree.root), 0);
}

TEST(AbsTree, LinkBeforeNextLinksFirstWhenTheNamedSiblingHasLeft)
{
    TreeGuard tree{MakeTree("a(b c d)")};
    ABSTREE* b = find(tree.root, "b");
    ABSTREE* c = find(tree.root, "c");
    ABSTREE::Unlink(c);
    ABSTREE::Unlink(b); // b's next still names c, which is no longer a child
    ASSERT_EQ(ABSTREE::LinkBeforeNext(b), 1);
    EXPECT_EQ(shape(tree.root), "a(b d)");
    ABSTREE::DeleteTree(c);
}

TEST(AbsTree, RemoveKeepChildrenLiftsChildrenAndHandlesRoots)
{
    {
        TreeGuard tree{MakeTree("r(x y)")};
        EXPECT_EQ(ABSTREE::RemoveKeepChildren(tree.root), nullptr);
        EXPECT_EQ(shape(tree.root), "r(x y)");
    }
    {
        ABSTREE* root = MakeTree("r(x(p q))");
        ABSTREE* x = root->firstChild;
        EXPECT_EQ(ABSTREE::RemoveKeepChildren(root), x);
        EXPECT_EQ(x->parent, nullptr);
        EXPECT_EQ(shape(x), "x(p q)");
        ABSTREE::DeleteNode(root);
        ABSTREE::DeleteTree(x);
    }
    {
        TreeGuard tree{MakeTree("a(b c(d e) f)")};
        ABSTREE* c = find(tree.root, "c");
        EXPECT_EQ(ABSTREE::RemoveKeepChildren(c), nullptr);
        EXPECT_EQ(shape(tree.root), "a(b d e f)");
        ABSTREE::DeleteNode(c);
        ABSTREE* f = find(tree.root, "f");
        ABSTREE::RemoveKeepChildren(f); // a leaf is simply unlinked
        EXPECT_EQ(shape(tree.root), "a(b d e)");
        ABSTREE::DeleteNode(f);
    }
}

TEST(AbsTree, AdoptSiblingRunUndoesRemoveKeepChildren)
{
    TreeGuard tree{MakeTree("a(b c(d e) f)")};
    ABSTREE* c = find(tree.root, "c");
    // What an undo record keeps of the removed group: parent, run start,
    // run length and the node after the run.
    ABSTREE::RemoveKeepChildren(c);
    ASSERT_EQ(shape(tree.root), "a(b d e f)");
    EXPECT_EQ(ABSTREE::AdoptSiblingRun(c), nullptr);
    EXPECT_EQ(shape(tree.root), "a(b c(d e) f)");

    // A group with an empty run goes back before its next sibling.
    ABSTREE* g = make_node("g");
    g->parent = tree.root;
    g->nextSibling = find(tree.root, "f");
    ABSTREE::AdoptSiblingRun(g);
    EXPECT_EQ(shape(tree.root), "a(b c(d e) g f)");

    // A parentless group (the removed root) only takes its child back.
    ABSTREE* root = tree.root;
    ABSTREE* top = make_node("top");
    ABSTREE::AppendChild(top, root);
    ABSTREE* newRoot = ABSTREE::RemoveKeepChildren(top);
    EXPECT_EQ(newRoot, root);
    EXPECT_EQ(ABSTREE::AdoptSiblingRun(top), top);
    EXPECT_EQ(root->parent, top);
    tree.root = top;
    EXPECT_EQ(shape(tree.root), "top(a(b c(d e) g f))");
}

TEST(AbsTree, SoleLeafAndCommonAncestor)
{
    TreeGuard chain{MakeTree("a(b(c(d)))")};
    EXPECT_STREQ(ABSTREE::SoleLeaf(chain.root)->label, "d");
    TreeGuard forked{MakeTree("a(b(c d))")};
    EXPECT_EQ(ABSTREE::SoleLeaf(forked.root), nullptr);
    EXPECT_EQ(ABSTREE::SoleLeaf(find(forked.root, "b")), nullptr);
    ABSTREE* d = find(forked.root, "d");
    EXPECT_EQ(ABSTREE::SoleLeaf(d), d);

    EXPECT_EQ(ABSTREE::CommonAncestor(d, d), d);
    EXPECT_EQ(ABSTREE::CommonAncestor(find(forked.root, "c"), d), find(forked.root, "b"));
    EXPECT_EQ(ABSTREE::CommonAncestor(d, find(chain.root, "d")), nullptr);
    EXPECT_EQ(ABSTREE::CommonAncestor(d, nullptr), nullptr);
}

TEST(AbsTree, PreorderStepsVisitEveryNodeBothWays)
{
    TreeGuard tree{MakeTree("a(b c(d e(g)) f)")};
    std::string forward, backward;
    ABSTREE* last = nullptr;
    for (ABSTREE* n = tree.root; n; n = ABSTREE::NextPreorder(n)) {
        forward += n->label;
        last = n;
    }
    EXPECT_EQ(forward, "abcdegf");
    EXPECT_EQ(last, ABSTREE::LastDescendant(tree.root));
    for (ABSTREE* n = last; n; n = ABSTREE::PrevPreorder(n))
        backward += n->label;
    EXPECT_EQ(backward, "fgedcba");
}

TEST(AbsTree, CanRemoveFollowsTheRootAndLeafRules)
{
    struct Case {
        const char* tree;
        const char* node;
        int expected;
    } cases[] = {
        {"r(x(p))", "r", 1}, // root with one child that has children
        {"r(x)", "r", 0},    // root whose only child is a leaf
        {"r(x y)", "r", 0},  // root with two children
        {"r(x y)", "x", 1},  // leaf with a sibling
        {"r(x(p))", "p", 0}, // only-child leaf
        {"r(x(p))", "x", 1}, // inner node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " " + c.node);
        TreeGuard tree{MakeTree(c.tree)};
        EXPECT_EQ(ABSTREE::CanRemove(find(tree.root, c.node)), c.expected);
    }
}

TEST(AbsTree, WrapInParentAndDissolveInnerChildren)
{
    TreeGuard tree{MakeTree("a(b c d)")};
    // Grouping nodes own nothing (no label): shape shows them as "?".
    ABSTREE::WrapInParent(new TestNode, find(tree.root, "c"));
    EXPECT_EQ(shape(tree.root), "a(b ?(c) d)");
    ABSTREE::WrapInParent(new TestNode, find(tree.root, "b"));
    EXPECT_EQ(shape(tree.root), "a(?(b) ?(c) d)");
    int before = destroyedMembers;
    ABSTREE::DissolveInnerChildren(tree.root);
    EXPECT_EQ(shape(tree.root), "a(b c d)");
    EXPECT_EQ(destroyedMembers, before); // dissolved without DestroyMembers
}

TEST(AbsTree, SortChildrenSortsFamiliesOfAnySize)
{
    TreeComparatorSlot = [](const void* a, const void* b) {
        auto* x = static_cast<const TestNode*>(*static_cast<ABSTREE* const*>(a));
        auto* y = static_cast<const TestNode*>(*static_cast<ABSTREE* const*>(b));
        return (x->value > y->value) - (x->value < y->value);
    };
    for (int n : {1, 2, 127, 128, 1000}) {
        SCOPED_TRACE(n);
        TreeGuard tree{make_node("root")};
        for (int i = 0; i < n; ++i)
            ABSTREE::AppendChild(tree.root, make_node("x", (i * 7919) % 1009));
        EXPECT_EQ(ABSTREE::SortChildren(tree.root), 0);
        int count = 0, previous = -1;
        for (ABSTREE* c = tree.root->firstChild; c; c = c->nextSibling, ++count) {
            int value = static_cast<TestNode*>(c)->value;
            EXPECT_LE(previous, value);
            EXPECT_EQ(c->parent, tree.root);
            previous = value;
        }
        EXPECT_EQ(count, n);
        EXPECT_EQ(tree.root->childCount, n);
    }
    // A class that refuses keeps its order.
    TreeGuard tree{make_node("root")};
    static_cast<TestNode*>(tree.root)->sortable = 0;
    for (int v : {3, 1, 2})
        ABSTREE::AppendChild(tree.root, make_node("x", v));
    ABSTREE::SortChildren(tree.root);
    EXPECT_EQ(static_cast<TestNode*>(tree.root->firstChild)->value, 3);
    TreeComparatorSlot = nullptr;
}

TEST(AbsTree, ForEachSumsInPreorderAndALeafRootGivesItsOwnResult)
{
    static std::string visited;
    auto visit = [](ABSTREE* node) {
        visited += node->label;
        return static_cast<TestNode*>(node)->value;
    };
    TreeGuard leaf{make_node("z", 42)};
    visited.clear();
    EXPECT_EQ(ABSTREE::ForEach(leaf.root, visit), 42);

    TreeGuard tree{MakeTree("a(b c(d e) f)")};
    int v = 1;
    for (ABSTREE* n = tree.root; n; n = ABSTREE::NextPreorder(n))
        static_cast<TestNode*>(n)->value = v++;
    visited.clear();
    EXPECT_EQ(ABSTREE::ForEach(tree.root, visit), 21);
    EXPECT_EQ(visited, "abcdef");

    // A skip predicate drops whole subtrees from the sum.
    visited.clear();
    TreeVisitorSlot = visit;
    TreeSkipSlot = [](ABSTREE* node) { return int(std::strcmp(node->label, "c") == 0); };
    EXPECT_EQ(ABSTREE::ForEachRecursive(tree.root), 1 + 2 + 6);
    EXPECT_EQ(visited, "abf");
    TreeSkipSlot = nullptr;
}

TEST(AbsTree, AVisitorThatWalksAnotherTreeSavesAndRestoresTheSlots)
{
    static ABSTREE* inner;
    static int innerWalks;
    TreeGuard innerTree{MakeTree("p(q r)")};
    inner = innerTree.root;
    innerWalks = 0;
    TreeGuard outer{MakeTree("a(b c)")};
    auto count = [](ABSTREE*) { return 1; };
    static TreeVisitor countSlot;
    countSlot = count;
    auto walker = [](ABSTREE*) {
        TreeSlotsSaver saved;
        innerWalks += ABSTREE::ForEach(inner, countSlot);
        TreeTargetSlot = inner;
        return 10;
    };
    TreeTargetSlot = outer.root;
    EXPECT_EQ(ABSTREE::ForEach(outer.root, walker), 30);
    EXPECT_EQ(innerWalks, 9);
    EXPECT_EQ(TreeTargetSlot, outer.root);
}

TEST(AbsTree, CloneAssignAndFindCorrespondingNode)
{
    TreeGuard tree{MakeTree("a(b c(d e) f)")};
    static_cast<TestNode*>(find(tree.root, "e"))->value = 5;
    TreeGuard copy{ABSTREE::CloneTree(tree.root)};
    EXPECT_EQ(shape(copy.root), "a(b c(d e) f)");
    ABSTREE* e = find(copy.root, "e");
    EXPECT_EQ(static_cast<TestNode*>(e)->value, 5);
    EXPECT_NE(e, find(tree.root, "e"));
    EXPECT_NE(copy.root->label, tree.root->label); // labels are duplicated

    TreeTargetSlot = find(tree.root, "e");
    TreeVisitorSlot = IsTargetNodeVisitor;
    EXPECT_EQ(ABSTREE::FindCorrespondingNode(tree.root, copy.root), e);
    EXPECT_EQ(ABSTREE::FindCorrespondingNode(tree.root, nullptr), nullptr);
    EXPECT_EQ(ABSTREE::FindFirst(tree.root), TreeTargetSlot);
    // A shorter copy pairs nothing with the target.
    TreeGuard shorter{MakeTree("a(b c(d))")};
    EXPECT_EQ(ABSTREE::FindCorrespondingNode(tree.root, shorter.root), nullptr);

    // AssignTree keeps the node's own place in its tree.
    ABSTREE* b = find(tree.root, "b");
    TreeGuard small{MakeTree("x(y z)")};
    ABSTREE::AssignTree(b, small.root);
    EXPECT_EQ(shape(tree.root), "a(x(y z) c(d e) f)");
}

TEST(AbsTree, DeleteTreeDestroysEveryNodesMembers)
{
    ABSTREE* tree = MakeTree("a(b c(d e) f)");
    int before = destroyedMembers;
    ABSTREE::DeleteTree(tree);
    EXPECT_EQ(destroyedMembers - before, 6);
}

TEST(AbsTree, StepNeighbourCases)
{
    TreeGuard tree{MakeTree("r(a b(c d) e)")};
    ABSTREE* a = find(tree.root, "a");
    ABSTREE* b = find(tree.root, "b");
    ABSTREE* e = find(tree.root, "e");
    int enter = 7;
    TreeGuard only{MakeTree("r(x(y))")};
    EXPECT_EQ(ABSTREE::StepNeighbour(find(only.root, "y"), 1, 0, &enter), nullptr);
    EXPECT_EQ(enter, 7); // untouched in the first case

    EXPECT_EQ(ABSTREE::StepNeighbour(b, 0, 1, &enter), tree.root); // wide back from 2nd
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(ABSTREE::StepNeighbour(e, 0, 1, &enter), a);
    EXPECT_EQ(ABSTREE::StepNeighbour(a, 1, 1, &enter), b);
    EXPECT_EQ(enter, 1);                                         // b has children
    EXPECT_EQ(ABSTREE::StepNeighbour(b, 1, 0, &enter), nullptr); // not wide: leaves only
    EXPECT_EQ(ABSTREE::StepNeighbour(a, 1, 0, &enter), b);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(ABSTREE::StepNeighbour(find(tree.root, "d"), 1, 0, &enter), b);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(ABSTREE::StepNeighbour(e, 1, 0, &enter), nullptr); // parent is the root
    // Backward from e: into b (enter), then into b's last child d.
    EXPECT_EQ(ABSTREE::StepNeighbour(e, 0, 0, &enter), find(tree.root, "d"));
    EXPECT_EQ(enter, 0);
    // Backward from c: up to b, then to a.
    EXPECT_EQ(ABSTREE::StepNeighbour(find(tree.root, "c"), 0, 0, &enter), a);
}

TEST(AbsTree, SetLabelFromScratchReplacesTheLabelWithRoomToSpare)
{
    TreeGuard tree{make_node("old")};
    std::snprintf(ScratchText, ScratchTextSize, "%s", "new label");
    ABSTREE::SetLabelFromScratch(tree.root);
    EXPECT_STREQ(tree.root->label, "new label");
    EXPECT_EQ(BlockSize(tree.root->label), std::strlen("new label") + 14);
}

TEST(AbsTree, VisitorsReachTheMatcherAndTheListBoxThroughTheirHooks)
{
    TreeGuard tree{MakeTree("a(b c(d))")};
    static std::vector<std::string> added;
    added.clear();
    TreeListBoxAdder = [](const char* text, ABSTREE* node) {
        added.push_back(std::string(text) + (node->firstChild ? "+" : ""));
    };
    EXPECT_EQ(ABSTREE::ForEach(tree.root, AddNodeToListBoxVisitor), 0);
    EXPECT_EQ(added, (std::vector<std::string>{"a+", "b", "c+", "d"}));
    TreeListBoxAdder = nullptr;

    // The matcher gets the pattern from its slot and each node's label.
    TreeGuard pattern{make_node("c")};
    TreeWordMatcher = [](ABSTREE* p, const char* text) { return int(std::strcmp(p->label, text) == 0); };
    TreePatternSlot = pattern.root;
    TreeVisitorSlot = MatchNodeLabelVisitor;
    EXPECT_EQ(ABSTREE::FindFirst(tree.root), find(tree.root, "c"));
    TreeWordMatcher = nullptr;
    EXPECT_EQ(ABSTREE::FindFirst(tree.root), nullptr); // no matcher: nothing matches
    TreePatternSlot = nullptr;

    // SortChildrenVisitor with ForEach sorts every family of the tree.
    TreeGuard unsorted{MakeTree("r(z(c a b) y x(q p))")};
    TreeComparatorSlot = [](const void* a, const void* b) {
        return std::strcmp((*static_cast<ABSTREE* const*>(a))->label,
                           (*static_cast<ABSTREE* const*>(b))->label);
    };
    ABSTREE::ForEach(unsorted.root, SortChildrenVisitor);
    EXPECT_EQ(shape(unsorted.root), "r(x(p q) y z(a b c))");
    TreeComparatorSlot = nullptr;
}

TEST(AbsTree, FindSingleChildNodeGivesTheFirstInPreorder)
{
    TreeGuard tree{MakeTree("a(b(c d) e(f(g)) h(i))")};
    EXPECT_EQ(ABSTREE::FindSingleChildNode(tree.root), find(tree.root, "e"));
    TreeGuard none{MakeTree("a(b c)")};
    EXPECT_EQ(ABSTREE::FindSingleChildNode(none.root), nullptr);
}
