// Tests of PROPOSITION nodes: type names, constants, connectives and grouping,
// structural equality, searches, visitors and grouping by key.
#include "core/pool.h"
#include "core/proposition.h"
#include "proposition_test_leaf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace test_leaf;

namespace {

// The base fixture resets the leaf switches before and after each test, so a test may turn
// regrouping on without affecting the next. No test here changes mode, so leaves compare by their
// variable's identity and not by their sets.
class PropositionTest : public LeafSwitchesTest {};

// Walks the sibling chain from the first child, so index 0 is the first child and an index past
// the end gives null. Callers dereference the result directly, so a formula must have the shape
// its indexes expect.
PROPOSITION* child_at(PROPOSITION* node, int index)
{
    ABSTREE* c = node->firstChild;
    while (c && index-- > 0)
        c = c->nextSibling;
    return static_cast<PROPOSITION*>(c);
}

TEST_F(PropositionTest, TypeNamesFollowTheTypeTable)
{
    struct Case {
        std::int32_t type;
        const char* name;
    };
    // The three "False" types 64, 72 and 200 all contain bit 64 and lack bit 32, while 96 contains
    // both and is "True". 130 lacks bit 64, so it is looked up as an ordinary type.
    const Case
        cases[] =
            {
                {96, "True"}, {64, "False"}, {72, "False"}, {200, "False"}, {3, "or"},    {0, "and"},
                {1, "and"},   {7, "and"},    {8, "Var"},    {9, "CMap"},    {10, ""},     {11, ""},
                {12, "Mark"}, {13, "Rand"},  {14, ""},      {16, "QTF"},    {17, "User"}, {18, ""},
                {63, ""},     {130, ""}, // past the table: no name
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PROPOSITION node;
        node.type = c.type;
        EXPECT_STREQ(PROPOSITION::TypeName(&node), c.name);
        char* label = PROPOSITION::SetType(&node, c.type);
        // Types without a name still get a label: an empty string, not null.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(node.label, label);
        EXPECT_STREQ(label, c.name);
        // The node is a local variable, so it is emptied in place instead of being passed to
        // DeleteTree like the heap nodes of the other tests.
        node.DestroyMembers();
    }
}

// The resulting constant is the value inverted when the node was negated: value 1 on a negated
// node becomes "False". The negation flag must then be cleared, or it would be applied a second
// time when the tree is read.
TEST_F(PropositionTest, MakeConstantAppliesTheNodesNegationAndDropsChildren)
{
    struct Case {
        int value;
        bool negated;
        const char* expected;
    };
    const Case cases[] = {{1, false, "True"}, {0, false, "False"}, {1, true, "False"}, {0, true, "True"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.negated);
        // The formula holds a nested operator, so dropping the children has to deal with a whole
        // subtree and not just with leaves.
        PROPOSITION* tree = Parse("a & (b | c)");
        if (c.negated)
            tree->flags |= PropNegated;
        PROPOSITION::MakeConstant(tree, c.value);
        EXPECT_STREQ(tree->label, c.expected);
        EXPECT_EQ(tree->flags & PropNegated, 0u);
        EXPECT_EQ(tree->firstChild, nullptr);
        EXPECT_EQ(tree->childCount, 0);
        ABSTREE::DeleteTree(tree);
    }
}

TEST_F(PropositionTest, EqualsIgnoresChildOrderButNotNegationOrConnective)
{
    struct Case {
        const char* a;
        const char* b;
        int equal;
    };
    const Case cases[] = {
        {"a & b", "b & a", 1},
        {"a & b", "a & ~b", 0},
        {"a & b", "a | b", 0},
        {"a & b", "a & b & c", 0},
        {"a | (b & c)", "(c & b) | a", 1},
        {"~(a & b)", "a & b", 1}, // the nodes' own negations are not compared
        {"a", "a", 1},
        {"a", "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        PROPOSITION* a = Parse(c.a);
        PROPOSITION* b = Parse(c.b);
        // Set to the opposite of the value expected afterwards, so the check below shows that
        // Equals itself puts it back to 1.
        LeafCompareStrict = 0;
        EXPECT_EQ(PROPOSITION::Equals(a, b), c.equal);
        EXPECT_EQ(LeafCompareStrict, 1);
        // This comparison also requires the two root negations to agree. For "~(a & b)" against "a
        // & b", Equals answers 1 but EqualsWithNegation answers 0.
        EXPECT_EQ(PROPOSITION::EqualsWithNegation(a, b),
                  c.equal && (a->flags & PropNegated) == (b->flags & PropNegated));
        ABSTREE::DeleteTree(a);
        ABSTREE::DeleteTree(b);
    }
}

TEST_F(PropositionTest, SetConnectiveFollowsFirstChildrenAndStopsWhereAlreadySet)
{
    // Each pair of brackets makes an operator, so the first children form a chain: inner is ((a &
    // b) & c), innermost is (a & b) and leaf is a. The parser gives each of them the and flag of
    // its second sibling.
    PROPOSITION* tree = Parse("((a & b) & c) & d");
    PROPOSITION* inner = child_at(tree, 0);
    PROPOSITION* innermost = child_at(inner, 0);
    PROPOSITION* leaf = child_at(innermost, 0);
    // Already and-joined: nothing changes below.
    inner->flags |= PropAnd;
    // Makes innermost differ from inner on purpose. If the call went past inner, which is
    // and-joined already, it would set this flag again.
    innermost->flags &= ~PropAnd;
    // The second argument is 0 for and, 1 for or. The answer is 0 because no node had to change.
    EXPECT_EQ(PROPOSITION::SetConnective(inner, 0), 0);
    EXPECT_EQ(innermost->flags & PropAnd, 0u);
    // To or: the chain of first children follows until one already is or.
    leaf->flags &= ~PropAnd;
    innermost->flags |= PropAnd;
    // inner and innermost both turn to or, and the walk ends at leaf, which is or already.
    EXPECT_EQ(PROPOSITION::SetConnective(inner, 1), 1);
    EXPECT_EQ(inner->flags & PropAnd, 0u);
    EXPECT_EQ(innermost->flags & PropAnd, 0u);
    EXPECT_EQ(leaf->flags & PropAnd, 0u);
    EXPECT_EQ(child_at(innermost, 1)->flags & PropAnd, PropAnd); // second children untouched
    ABSTREE::DeleteTree(tree);
}

TEST_F(PropositionTest, GroupByConnectiveGivesAndItsPrecedence)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    // In the first case the flat children a, b, c, d, a carry or, or, and, and, or. The run b, c,
    // d moves under a new operator that is or-joined in b's old place. A list with a single
    // connective gets no extra group.
    const Case cases[] = {
        {"a | b & c & d | a", "(a | (b & c & d) | a)"},
        {"a & b | c", "((a & b) | c)"},
        {"a | b & c", "(a | (b & c))"},
        {"a & b | c & d", "((a & b) | (c & d))"},
        {"a | b", "(a | b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Changed goes on using the pointer it parsed, so the function under test must leave the
        // root node in place. Changed also checks that the truth table and the links survive.
        EXPECT_EQ(Changed(c.formula, PROPOSITION::GroupByConnective), c.expected);
    }
}

TEST_F(PropositionTest, NormaliseConnectivesGroupsAndAlignsFirstChildren)
{
    PROPOSITION* tree = Parse("a | b & (c | d) & a");
    // Taken before the stale flag is planted, though the order does not matter for the value:
    // Evaluate does not read a first child's connective.
    const std::uint16_t before = Evaluate(tree);
    // A first child with a stale connective.
    child_at(child_at(tree, 2), 0)->flags |= PropAnd;
    PROPOSITION::NormaliseConnectives(tree);
    EXPECT_EQ(Print(tree), "(a | (b & (c | d) & a))");
    EXPECT_EQ(Evaluate(tree), before);
    PROPOSITION* group = child_at(tree, 1);
    // Print leaves out a first child's connective, so these flags need their own checks. b was
    // or-joined to a, but as the first of the and group it must now carry and; c must lose the
    // planted flag to match d.
    EXPECT_EQ(child_at(group, 0)->flags & PropAnd, PropAnd);
    EXPECT_EQ(child_at(child_at(group, 1), 0)->flags & PropAnd, 0u);
    EXPECT_EQ(child_at(tree, 0)->flags & PropAnd, 0u);
    ABSTREE::DeleteTree(tree);
}

TEST_F(PropositionTest, CollapseSingleChildRootCombinesNegations)
{
    PROPOSITION* root = NewOperator();
    root->flags |= PropNegated;
    PROPOSITION* leaf = NewLeaf(0, true);
    ABSTREE::AppendChild(root, leaf);
    // The negated operator over ~a reduces to plain a, since two negations cancel. The leaf itself
    // becomes the root with no parent, so the caller must go on with the returned pointer; only
    // that is deleted here.
    PROPOSITION* result = PROPOSITION::CollapseSingleChildRoot(root);
    ASSERT_EQ(result, leaf);
    EXPECT_EQ(leaf->flags & PropNegated, 0u);
    EXPECT_EQ(leaf->parent, nullptr);
    ABSTREE::DeleteTree(result);

    PROPOSITION* pair = Parse("a & b");
    EXPECT_EQ(PROPOSITION::CollapseSingleChildRoot(pair), pair);
    ABSTREE::DeleteTree(pair);
}

TEST_F(PropositionTest, SingleChildOperatorsDissolve)
{
    struct Case {
        bool bottomUpOnly; // AbsorbOnlyOperatorChild rather than CollapseSingleChildOperators
        const char* formula;
        const char* expected;
    };
    // Negations met on the way are combined: "~(~(a & b))" loses both, while "(~((a | b)))" keeps
    // its single one. In "a & ~(~b)" the inner b was parsed without the and flag, so it has to
    // take over the connective of the operator it replaces.
    const Case cases[] = {
        {true, "~(~(a & b))", "(a & b)"},
        {true, "(~((a | b)))", "~(a | b)"},
        {false, "a | ((b & c))", "(a | (b & c))"},
        {false, "a | (~b)", "(a | ~b)"},
        {false, "a & ~(~b)", "(a & b)"},
        {false, "(b) | (c)", "(b | c)"}, // the grandchild joins as the child did
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Changed(c.formula, c.bottomUpOnly ? PROPOSITION::AbsorbOnlyOperatorChild
                                                    : PROPOSITION::CollapseSingleChildOperators),
                  c.expected);
    }
}

TEST_F(PropositionTest, GroupPairMakesAFreshOperator)
{
    PROPOSITION* a = NewLeaf(0);
    PROPOSITION* b = NewLeaf(1, true);
    // The connective argument 0 means and, as with SetConnective. Neither leaf was and-joined
    // before, so the flags seen below come from this call.
    PROPOSITION* pair = PROPOSITION::GroupPair(a, b, 0);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->parent, nullptr);
    EXPECT_EQ(Print(pair), "(a & ~b)");
    EXPECT_EQ(a->flags & PropAnd, PropAnd);
    EXPECT_TRUE(LinksConsistent(pair));
    ABSTREE::DeleteTree(pair);
}

TEST_F(PropositionTest, MoveRunUnderAndGroupSpanKeepLinksAndCounts)
{
    PROPOSITION* tree = Parse("a | b | c | d");
    PROPOSITION* group = NewOperator();
    // The detached operator takes the place of the run from b to c, and both nodes become its
    // children. From here on it belongs to the tree and is deleted with it.
    PROPOSITION::MoveRunUnder(group, child_at(tree, 1), child_at(tree, 2));
    EXPECT_EQ(Print(tree), "(a | (b | c) | d)");
    EXPECT_TRUE(LinksConsistent(tree));
    ABSTREE::DeleteTree(tree);

    tree = Parse("a | (b & c) | d");
    group = NewOperator();
    // From inside the second child to the last: the common ancestor's run.
    EXPECT_EQ(PROPOSITION::GroupSpan(group, child_at(child_at(tree, 1), 0), child_at(tree, 2)), 1);
    EXPECT_EQ(Print(tree), "(a | ((b & c) | d))");
    EXPECT_TRUE(LinksConsistent(tree));
    // An ancestor of the other node is no span.
    PROPOSITION* unused = NewOperator();
    // The root contains the other node, so the two have no run of siblings between them. The
    // operator is not linked in, which is why the test must delete it separately.
    EXPECT_EQ(PROPOSITION::GroupSpan(unused, tree, child_at(tree, 0)), 0);
    ABSTREE::DeleteTree(unused);
    ABSTREE::DeleteTree(tree);
}

TEST_F(PropositionTest, WrapInOperatorAndEnsureOperatorRoot)
{
    PROPOSITION* tree = Parse("a & b");
    PROPOSITION* second = child_at(tree, 1);
    PROPOSITION* wrapper = PROPOSITION::WrapInOperator(second);
    ASSERT_NE(wrapper, nullptr);
    // The wrapper takes over b's place and its and connective; otherwise the formula would turn
    // into a | (b).
    EXPECT_EQ(wrapper->flags & PropAnd, PropAnd);
    EXPECT_EQ(Print(tree), "(a & (b))");
    EXPECT_TRUE(LinksConsistent(tree));
    EXPECT_EQ(PROPOSITION::EnsureOperatorRoot(tree), tree);
    ABSTREE::DeleteTree(tree);

    PROPOSITION* leaf = NewLeaf(3);
    PROPOSITION* root = PROPOSITION::EnsureOperatorRoot(leaf);
    ASSERT_NE(root, leaf);
    EXPECT_EQ(Print(root), "(d)");
    ABSTREE::DeleteTree(root);
}

// Each child of the first node must be implied by some child of the second, in any order, and the
// connectives must agree. Extra children such as c do no harm, but d in "a & d" finds no partner.
// In identity mode a leaf implies only a leaf of the same variable.
TEST_F(PropositionTest, ChildrenCoveredByAsksImplies)
{
    struct Case {
        const char* a;
        const char* b;
        int covered;
    };
    const Case cases[] = {
        {"a & b", "b & a & c", 1},
        {"a & d", "a & b", 0},
        {"a | b", "a & b", 0},
        {"a", "b & c", 1}, // a node without children
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " in " << c.b);
        PROPOSITION* a = Parse(c.a);
        PROPOSITION* b = Parse(c.b);
        EXPECT_EQ(PROPOSITION::ChildrenCoveredBy(a, b), c.covered);
        ABSTREE::DeleteTree(a);
        ABSTREE::DeleteTree(b);
    }
}

TEST_F(PropositionTest, HasDuplicateSiblingsLooksEverywhere)
{
    struct Case {
        const char* formula;
        int duplicates;
    };
    const Case cases[] = {
        {"a | b", 0},
        {"a | b | a", 1},
        {"a | ~a", 1}, // negations are not compared
        {"c | (a & (b | d | b))", 1},
        {"(a & b) | (b & a)", 1},
        {"(a & b) | (a & c)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        PROPOSITION* tree = Parse(c.formula);
        // A value other than 0, so the check after the call shows that the search resets the mode.
        FragmentCompareMode = 5;
        EXPECT_EQ(PROPOSITION::HasDuplicateSiblings(tree), c.duplicates);
        EXPECT_EQ(FragmentCompareMode, 0);
        ABSTREE::DeleteTree(tree);
    }
}

TEST_F(PropositionTest, NextUserLeafWrapsToTheRoot)
{
    // root(User) over a, b(User), c: from the last node the search wraps to the root.
    PROPOSITION* tree = Parse("a | b | c");
    tree->type = 17;
    PROPOSITION* a = child_at(tree, 0);
    PROPOSITION* b = child_at(tree, 1);
    PROPOSITION* c = child_at(tree, 2);
    b->type = 17;
    // The search starts after the given node in preorder and visits that node last. From c it
    // therefore wraps at once to the root, which counts although it has children.
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, c), tree);
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, tree), b);
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, a), b);
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, b), tree);
    // The only user node finds itself; without one there is none.
    tree->type = PropOperator;
    // The start comes last in the round, so b is found again only after all other nodes have
    // failed.
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, b), b);
    b->type = kLeafType;
    EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, a), nullptr);
    ABSTREE::DeleteTree(tree);
}

// A start outside the tree never comes round again: the search goes once through
// the tree and answers its first user node, or none (it used to loop for ever).
TEST_F(PropositionTest, NextUserLeafFromOutsideTheTreeEnds)
{
    PROPOSITION* tree = Parse("a | b | c");
    PROPOSITION* other = Parse("d & e");
    PROPOSITION* b = child_at(tree, 1);
    struct Case {
        const char* what;
        PROPOSITION* start;
        bool user_b;
        PROPOSITION* expected;
    } cases[] = {
        {"another tree's root, no user node", other, false, nullptr},
        {"another tree's leaf, no user node", child_at(other, 1), false, nullptr},
        {"another tree's root, b a user node", other, true, b},
        {"another tree's leaf, b a user node", child_at(other, 0), true, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one tree, so each sets b's type afresh and does not depend on the row
        // before.
        b->type = c.user_b ? 17 : kLeafType;
        EXPECT_EQ(PROPOSITION::NextUserLeaf(tree, c.start), c.expected);
    }
    ABSTREE::DeleteTree(tree);
    ABSTREE::DeleteTree(other);
}

TEST_F(PropositionTest, FindMarkedSetsTheSlotsAndFindsTheFirstInPreorder)
{
    PROPOSITION* tree = Parse("a | (b & c) | d");
    PROPOSITION* c = child_at(child_at(tree, 1), 1);
    PROPOSITION* d = child_at(tree, 2);
    EXPECT_EQ(PROPOSITION::FindMarked(tree), nullptr);
    // d is marked before c, so the result below depends on tree order and not on the order of
    // marking: c lies inside the second child and is reached before d.
    d->flags |= PropMarked;
    c->flags |= PropMarked;
    EXPECT_EQ(PROPOSITION::FindMarked(tree), c);
    EXPECT_EQ(TreeVisitorMask, PropMarked);
    EXPECT_EQ(TreeArgumentSlot, 1);
    EXPECT_EQ(TreeVisitorSlot, &FlagMaskVisitor);
    // With the argument slot cleared the visitor answers for unflagged nodes.
    TreeArgumentSlot = 0;
    EXPECT_EQ(FlagMaskVisitor(c), 0);
    EXPECT_EQ(FlagMaskVisitor(d->parent), 1);
    EXPECT_EQ(ABSTREE::ForEach(tree, ClearMarkedVisitor), 0);
    // The argument slot was left at 0, which would make the visitor answer for the unflagged root.
    // Null shows that FindMarked sets its slots again on each call.
    EXPECT_EQ(PROPOSITION::FindMarked(tree), nullptr);
    ABSTREE::DeleteTree(tree);
}

TEST_F(PropositionTest, VisitorsCountAndClearFlags)
{
    PROPOSITION* tree = Parse("~(a | (b) | ~(c & d))");
    // Only (b) has a single child. The two negated operators counted next are the root and ~(c &
    // d).
    EXPECT_EQ(ABSTREE::ForEach(tree, HasOneChildVisitor), 1);
    EXPECT_EQ(ABSTREE::ForEach(tree, IsNegatedOperatorVisitor), 2);
    child_at(tree, 0)->flags |= PropCurrent;
    tree->flags |= PropCurrent;
    EXPECT_EQ(ABSTREE::ForEach(tree, IsSelectedVisitor), 2);
    EXPECT_EQ(ABSTREE::ForEach(tree, ClearSelectedVisitor), 0);
    EXPECT_EQ(ABSTREE::ForEach(tree, IsSelectedVisitor), 0);
    // Each node takes the connective of the sibling after it.
    PROPOSITION* flat = Parse("a | b & c");
    // a, b, c start as or, or, and. a must read b's connective before b takes over c's, or a would
    // end up with and as well; c has no next sibling and keeps its own.
    EXPECT_EQ(ABSTREE::ForEach(flat, CopyConnectiveFromNextVisitor), 0);
    EXPECT_EQ(child_at(flat, 0)->flags & PropAnd, 0u);
    EXPECT_EQ(child_at(flat, 1)->flags & PropAnd, PropAnd);
    EXPECT_EQ(child_at(flat, 2)->flags & PropAnd, PropAnd);
    ABSTREE::DeleteTree(flat);
    EXPECT_EQ(FirstSiblingWithChildren(tree->firstChild), child_at(tree, 1));
    EXPECT_EQ(FirstSiblingWithChildren(child_at(child_at(tree, 2), 0)), nullptr);
    ABSTREE::DeleteTree(tree);
}

// Five leaves with the given keys under one operator.
PROPOSITION* keyed_children(std::initializer_list<int> keys)
{
    TestLeaf* root = NewOperator();
    int variable = 0;
    for (int key : keys) {
        // Variables repeat after four, so a fifth leaf is named a again. NewLeaf also sets a key
        // from the variable, which the next line replaces.
        TestLeaf* leaf = NewLeaf(variable++ % 4);
        leaf->key = key;
        ABSTREE::AppendChild(root, leaf);
    }
    return root;
}

TEST_F(PropositionTest, CountKeyRunSubsetsCountsChoicesOfTwoOrMore)
{
    struct Case {
        std::initializer_list<int> keys;
        int count;
    };
    // A run of n equal keys offers 2^n - n - 1 choices: 4 for three, 11 for four and 1 for two,
    // added up over the runs. Key 0 joins no run but does not break one either, as the first row
    // shows; another nonzero key does break it.
    const Case cases[] = {
        {{1, 1, 0, 1, 2}, 4}, // one run of three
        {{1, 1, 2, 2}, 2},    // two runs of two
        {{1, 2, 1, 2}, 0},    {{3, 3, 3, 3}, 11}, {{0, 0}, 0},
    };
    regrouping = 1;
    for (const Case& c : cases) {
        PROPOSITION* root = keyed_children(c.keys);
        SCOPED_TRACE(c.count);
        EXPECT_EQ(PROPOSITION::CountKeyRunSubsets(root), c.count);
        ABSTREE::DeleteTree(root);
    }
    regrouping = 0;
    PROPOSITION* root = keyed_children({1, 1, 1});
    EXPECT_EQ(PROPOSITION::CountKeyRunSubsets(root), 0); // the class does not regroup
    ABSTREE::DeleteTree(root);
}

TEST_F(PropositionTest, GroupRunsByKeyGathersEqualKeysAndDissolvesAgain)
{
    regrouping = 1;
    PROPOSITION* root = keyed_children({1, 1, 0, 1, 2});
    // Gives the first member two distinct flags, to show which of them the new group takes over.
    child_at(root, 0)->flags |= PropNegated | PropAnd;
    EXPECT_EQ(PROPOSITION::GroupRunsByKey(root), 1);
    // The leaves a, b and d with key 1 gather where a stood, passing over c with key 0. The last a
    // is the fifth leaf, with key 2, and stays alone.
    EXPECT_EQ(Print(root), "((~a | b | d) | c | a)");
    EXPECT_TRUE(LinksConsistent(root));
    PROPOSITION* group = child_at(root, 0);
    EXPECT_EQ(group->flags, PropAnd); // the first member's flags without its negation
    ABSTREE::DissolveInnerChildren(root);
    // The three members of the group come back beside c and the last leaf, which makes five again.
    EXPECT_EQ(root->childCount, 5);
    EXPECT_TRUE(LinksConsistent(root));
    ABSTREE::DeleteTree(root);

    root = keyed_children({1, 2, 3});
    EXPECT_EQ(PROPOSITION::GroupRunsByKey(root), 0);
    ABSTREE::DeleteTree(root);
    regrouping = 0;
    root = keyed_children({1, 1});
    EXPECT_EQ(PROPOSITION::GroupRunsByKey(root), 0);
    ABSTREE::DeleteTree(root);
}

TEST_F(PropositionTest, CopiesCarryFlagsAndType)
{
    PROPOSITION* tree = Parse("~(a & ~b)");
    tree->flags |= PropMarked;
    ABSTREE* copy = ABSTREE::CloneTree(tree);
    EXPECT_EQ(static_cast<PROPOSITION*>(copy)->flags, tree->flags);
    // Print reads each leaf's variable, so equal text shows that the copy keeps the test class's
    // own data as well as shape and flags.
    EXPECT_EQ(Print(copy), Print(tree));
    EXPECT_EQ(PROPOSITION::EqualsWithNegation(tree, static_cast<PROPOSITION*>(copy)), 1);
    ABSTREE::DeleteTree(copy);
    ABSTREE::DeleteTree(tree);
}

} // namespace
