// Tests of the boolean simplifier: the named cases, each rule's corner cases,
// a randomized truth-table check, the cycle cap and running out of memory.
#include "core/pool.h"
#include "core/proposition.h"
#include "core/random.h"
#include "proposition_test_leaf.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_leaf;

namespace {

class SimplifierTest : public LeafSwitchesTest {};

// Simplifies a parsed formula and answers the printed result; the truth table
// must not change and the tree must be well linked.
std::string simplified(const char* text, bool* normal = nullptr)
{
    PROPOSITION* tree = Parse(text);
    const std::uint16_t before = Evaluate(tree);
    PROPOSITION* result = PROPOSITION::Simplify(tree);
    EXPECT_EQ(Evaluate(result), before) << text;
    EXPECT_TRUE(LinksConsistent(result)) << text;
    EXPECT_EQ(result->parent, nullptr);
    if (normal)
        *normal = PROPOSITION::IsNormalForm(result) != 0;
    std::string printed = Print(result);
    ABSTREE::DeleteTree(result);
    return printed;
}

TEST_F(SimplifierTest, NamedCasesGiveTheirShapes)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a & ~a", "(F)"},
        {"a | ~a", "(T)"},
        {"a | (a & b)", "(a)"},
        {"a & (a | b)", "(a)"},
        {"~(a & b)", "(~a | ~b)"},
        {"a & (b | c)", "((a & b) | (a & c))"},
        {"(a | b) & (c | d)", "((a & c) | (b & c) | (a & d) | (b & d))"},
        {"a", "(a)"},
        {"~a", "(~a)"},
        {"a | T", "(T)"},
        {"a & T", "(a)"},
        {"a & F", "(F)"},
        {"a | F", "(a)"},
        {"~(a | T)", "(F)"},
        {"~(a & ~b)", "(~a | b)"},
        {"a & b & a", "(a & b)"},
        {"(a & b) | (b & a)", "(a & b)"},
        {"a | b & c", "(a | (b & c))"},
        {"~~a", "(a)"},
        {"((a))", "(a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        bool normal = false;
        EXPECT_EQ(simplified(c.formula, &normal), c.expected);
        EXPECT_TRUE(normal);
    }
}

TEST_F(SimplifierTest, AbsorptionWaitsForMayAbsorb)
{
    mayAbsorb = 0;
    EXPECT_EQ(simplified("a | (a & b)"), "(a | (a & b))");
    mayAbsorb = 1;
    EXPECT_EQ(simplified("a | (a & b)"), "(a)");
}

TEST_F(SimplifierTest, DeMorganLeavesNoNegatedOperator)
{
    PROPOSITION* tree = Parse("~(a & ~(b | ~c))");
    PROPOSITION* result = PROPOSITION::Simplify(tree);
    TreeVisitorSlot = IsNegatedOperatorVisitor;
    EXPECT_EQ(ABSTREE::FindFirst(result), nullptr);
    EXPECT_EQ(Print(result), "(~a | b | ~c)");
    ABSTREE::DeleteTree(result);
}

TEST_F(SimplifierTest, PushNegationInvertsChildrenAndTheirConnectives)
{
    PROPOSITION* tree = Parse("~(a & ~b & (c | d))");
    EXPECT_EQ(PROPOSITION::PushNegation(tree), 1);
    EXPECT_EQ(Print(tree), "(~a | b | (~c & ~d))");
    EXPECT_EQ(PROPOSITION::PushNegation(tree), 0);
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, LoneLeafComesBackUnderNewOperator)
{
    PROPOSITION* leaf = NewLeaf(2, true);
    PROPOSITION* result = PROPOSITION::Simplify(leaf);
    ASSERT_NE(result, leaf);
    EXPECT_TRUE(IsOperatorType(result->type));
    EXPECT_EQ(result->childCount, 1);
    EXPECT_EQ(result->firstChild, leaf);
    EXPECT_EQ(leaf->parent, result);
    EXPECT_EQ(Print(result), "(~c)");
    ABSTREE::DeleteTree(result);
}

TEST_F(SimplifierTest, RootKeepsItsIdentityWhenItHasChildren)
{
    PROPOSITION* tree = Parse("a & (b | c)");
    EXPECT_EQ(PROPOSITION::Simplify(tree), tree);
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, DistributionOrdersTermsByFactor)
{
    PROPOSITION* tree = Parse("(a | b) & c & (c | d)");
    EXPECT_EQ(PROPOSITION::Distribute(tree, 0), 1);
    // c is carried into every term, then each factor's children in turn.
    EXPECT_EQ(Print(tree), "((c & a & c) | (c & b & c) | (c & a & d) | (c & b & d))");
    EXPECT_TRUE(LinksConsistent(tree));
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, DistributionStopsAtLargeProducts)
{
    // Seven two-way factors give 128 terms of 22 nodes' worth: multiplied out.
    const char* seven = "(a | b) & (c | d) & (a | c) & (b | d) & (a | d) & (b | c) & (a | ~b)";
    PROPOSITION* tree = Parse(seven);
    EXPECT_EQ(PROPOSITION::Distribute(tree, 0), 1);
    EXPECT_EQ(tree->childCount, 128);
    ABSTREE::DeleteTree(tree);
    // Nine give 512 terms, past the 256 a product may have; four four-way
    // factors give 256 terms but past 4096 nodes. Either stays as it is.
    const std::string nine = std::string(seven) + " & (c | ~d) & (~a | d)";
    for (const std::string& text :
         {nine, std::string("(a | b | c | d) & (a | b | c | ~d) & (a | b | ~c | d) & "
                            "(a | ~b | c | d)")}) {
        SCOPED_TRACE(text);
        tree = Parse(text.c_str());
        const std::string before = Print(tree);
        EXPECT_EQ(PROPOSITION::Distribute(tree, 0), 0);
        EXPECT_EQ(Print(tree), before);
        EXPECT_TRUE(LinksConsistent(tree));
        ABSTREE::DeleteTree(tree);
        // Simplified whole, such a formula keeps its truth table (simplified
        // checks it).
        simplified(text.c_str());
    }
    simplified(("(" + nine + ") & (b | ~c) & (~b | ~d) & (c | a | d)").c_str());
}

TEST_F(SimplifierTest, ASpentComparisonBudgetAnswersNotEqualUntilItEnds)
{
    PROPOSITION* a = Parse("(a & (b | c)) | d");
    PROPOSITION* b = Parse("d | ((c | b) & a)");
    EXPECT_EQ(PROPOSITION::Equals(a, b), 1);
    {
        const ComparisonBudget outer(2);
        EXPECT_EQ(PROPOSITION::Equals(a, b), 0) << "more than two comparisons";
        {
            const ComparisonBudget inner(1000);
            EXPECT_EQ(PROPOSITION::Equals(a, b), 1);
        }
        EXPECT_EQ(PROPOSITION::Equals(a, b), 0) << "the outer budget is back, still spent";
        EXPECT_EQ(PROPOSITION::ChildrenCoveredBy(a, b), 0);
    }
    EXPECT_EQ(PROPOSITION::Equals(a, b), 1);
    ABSTREE::DeleteTree(a);
    ABSTREE::DeleteTree(b);
}

TEST_F(SimplifierTest, DistributionNeverTurnsAnOrOfAndGroupsIntoAnAndOfOrGroups)
{
    // Regrouping an or of and-groups would only hand the next cycle a product
    // to multiply back; whatever the class allows, the or stays as it is and
    // only its and-joined children are multiplied out.
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a | (b & c)", "(a | (b & c))"},
        {"(a & b) | (c & d)", "((a & b) | (c & d))"},
        {"d | (a & (b | c))", "(d | ((a & b) | (a & c)))"},
    };
    for (const Case& c : cases)
        for (int allow : {0, 1})
            for (int early : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.formula << " allow " << allow << " early " << early);
                regrouping = allow;
                const auto distribute = [&](PROPOSITION* tree) { PROPOSITION::Distribute(tree, early); };
                EXPECT_EQ(Changed(c.formula, distribute), c.expected);
            }
}

TEST_F(SimplifierTest, MultipliedNodeKeepsItsConnectiveToSiblings)
{
    // The multiplied node is the and-joined second child: it must stay and-joined.
    regrouping = 1;
    PROPOSITION* tree = Parse("d & (a & (b | c))");
    const std::uint16_t before = Evaluate(tree);
    auto* node = static_cast<PROPOSITION*>(tree->firstChild->nextSibling);
    EXPECT_EQ(PROPOSITION::Distribute(node, 1), 1);
    EXPECT_EQ(Print(tree), "(d & ((a & b) | (a & c)))");
    EXPECT_EQ(Evaluate(tree), before);
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, CloneLeadingChildrenAppendsDeepCopies)
{
    PROPOSITION* tree = Parse("(a & b) | c | d");
    auto* first = PROPOSITION::CloneLeadingChildren(tree, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Print(tree), "((a & b) | c | d | (a & b) | c)");
    EXPECT_EQ(first, tree->firstChild->nextSibling->nextSibling->nextSibling);
    EXPECT_NE(first->firstChild, tree->firstChild->firstChild);
    EXPECT_TRUE(LinksConsistent(tree));
    // Asking for more than there are copies each original once.
    EXPECT_NE(PROPOSITION::CloneLeadingChildren(tree, 10), nullptr);
    EXPECT_EQ(tree->childCount, 10);
    EXPECT_EQ(PROPOSITION::CloneLeadingChildren(tree, 0), nullptr);
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, FoldConstantsTable)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a | T", "(T)"}, // the root keeps a constant child
        {"a & F", "(F)"},        {"a & T & b", "(a & b)"},
        {"T & T", "T"},                                  // the last identity decides the node
        {"~(F | F)", "T"},       {"b | (a & F)", "(b)"}, // the inner node becomes an identity
        {"b | ~(a & F)", "(T)"},                         // a negated False absorbs the or
        {"(~T)", "(F)"},                                 // a lone negated constant flips
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto fold = [](PROPOSITION* tree) { EXPECT_EQ(PROPOSITION::FoldConstants(tree), 1); };
        EXPECT_EQ(Changed(c.formula, fold), c.expected);
    }
}

TEST_F(SimplifierTest, RemoveDuplicateChildrenTable)
{
    struct Case {
        Mode mode;
        const char* formula;
        const char* expected;
        int changed;
    };
    const Case cases[] = {
        {Mode::Identity, "a | b | a", "(a | b)", 1},
        {Mode::Identity, "a & ~b & ~b", "(a & ~b)", 1},
        {Mode::Identity, "a & b & ~a", "F", 1},
        {Mode::Identity, "~(a | b | ~a)", "F", 1}, // the node's negation counts
        {Mode::Identity, "a | b", "(a | b)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        mode = c.mode;
        const auto remove = [&c](PROPOSITION* tree) {
            EXPECT_EQ(PROPOSITION::RemoveDuplicateChildren(tree), c.changed);
        };
        EXPECT_EQ(Changed(c.formula, remove), c.expected);
    }
}

// A formula of set leaves: sets are given as masks over the 16 assignments.
PROPOSITION* set_formula(std::vector<std::uint16_t> sets, std::vector<bool> negated, bool andJoined)
{
    TestLeaf* root = NewOperator();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        TestLeaf* leaf = NewLeaf(0, negated[i]);
        leaf->items = sets[i];
        leaf->id = static_cast<int>(i);
        leaf->flags |= andJoined ? PropAnd : 0;
        ABSTREE::AppendChild(root, leaf);
    }
    return root;
}

TEST_F(SimplifierTest, ImplicationDropsTheRedundantSideOrFoldsToConstant)
{
    mode = Mode::Sets;
    struct Case {
        bool andJoined;
        bool nx, ny;
        int children; // left after the rule, 0 for a constant
    };
    // x = 0x000F implies y = 0x00FF.
    const Case cases[] = {
        {false, false, false, 1}, // x or y is y
        {true, false, false, 1},  // x and y is x
        {false, true, true, 1},   // not x or not y is not x
        {true, true, true, 1},    // not x and not y is not y
        {false, true, false, 0},  // not x or y is True
        {true, false, true, 0},   // x and not y is False
        {false, false, true, 2},  // x or not y: nothing to do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "and " << c.andJoined << " nx " << c.nx << " ny " << c.ny);
        PROPOSITION* tree = set_formula({0x000F, 0x00FF}, {c.nx, c.ny}, c.andJoined);
        const std::uint16_t before = Evaluate(tree);
        PROPOSITION::RemoveDuplicateChildren(tree);
        EXPECT_EQ(tree->childCount, c.children);
        EXPECT_EQ(Evaluate(tree), before);
        ABSTREE::DeleteTree(tree);
    }
}

TEST_F(SimplifierTest, ExclusionDropsOrFoldsToConstant)
{
    mode = Mode::Sets;
    struct Case {
        bool andJoined;
        bool nx, ny;
        int children;
    };
    // x = 0x000F and y = 0x00F0 exclude each other.
    const Case cases[] = {
        {true, false, false, 0},  // x and y is False
        {false, true, true, 0},   // not x or not y is True
        {false, false, false, 2}, // x or y: nothing
        {true, true, true, 2},    // not x and not y: nothing
        {true, true, false, 1},   // not x and y is y
        {true, false, true, 1},   // x and not y is x
        {false, false, true, 1},  // x or not y is not y
        {false, true, false, 1},  // not x or y is not x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "and " << c.andJoined << " nx " << c.nx << " ny " << c.ny);
        PROPOSITION* tree = set_formula({0x000F, 0x00F0}, {c.nx, c.ny}, c.andJoined);
        const std::uint16_t before = Evaluate(tree);
        PROPOSITION::FoldComplementaryChildren(tree);
        EXPECT_EQ(tree->childCount, c.children);
        EXPECT_EQ(Evaluate(tree), before);
        ABSTREE::DeleteTree(tree);
    }
}

TEST_F(SimplifierTest, CoversAllMakesTheGroupConstant)
{
    PROPOSITION* tree = Parse("a | b | ~a");
    EXPECT_EQ(PROPOSITION::FoldComplementaryChildren(tree), 1);
    EXPECT_EQ(Print(tree), "T");
    ABSTREE::DeleteTree(tree);
    tree = Parse("~(a & b & ~a)");
    EXPECT_EQ(PROPOSITION::FoldComplementaryChildren(tree), 1);
    EXPECT_EQ(Print(tree), "T");
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, MergeLeafPairsCombinesAndTakesTheComplementForm)
{
    mode = Mode::Sets;
    // Two leaves merge into one set.
    PROPOSITION* tree = set_formula({0x00FF, 0x0F0F}, {false, false}, true);
    std::uint16_t before = Evaluate(tree);
    EXPECT_EQ(PROPOSITION::MergeLeafPairs(tree), 1);
    EXPECT_EQ(tree->childCount, 1);
    EXPECT_EQ(Evaluate(tree), before);
    ABSTREE::DeleteTree(tree);
    // Different signs under or: the other leaf stands for the pair.
    tree = set_formula({0x00FF, 0x0F0F}, {false, true}, false);
    before = Evaluate(tree);
    EXPECT_EQ(PROPOSITION::MergeLeafPairs(tree), 1);
    EXPECT_EQ(tree->childCount, 1);
    EXPECT_EQ(Evaluate(tree), before);
    ABSTREE::DeleteTree(tree);
    // A complement form with fewer children replaces the node, which keeps
    // its connective to its siblings. Identity leaves do not merge, so only
    // the complement form acts.
    mode = Mode::Identity;
    complementForm = 1;
    TestLeaf::complementCalls = 0;
    tree = Parse("d & (a | b | c)");
    auto* group = static_cast<PROPOSITION*>(tree->firstChild->nextSibling);
    before = Evaluate(tree);
    EXPECT_EQ(PROPOSITION::MergeLeafPairs(group), 1);
    EXPECT_EQ(TestLeaf::complementCalls, 1);
    EXPECT_EQ(group->flags & PropAnd, PropAnd);
    EXPECT_EQ(group->childCount, 1);
    EXPECT_EQ(Evaluate(tree), before);
    EXPECT_TRUE(LinksConsistent(tree));
    ABSTREE::DeleteTree(tree);
}

TEST_F(SimplifierTest, ResolveComplementsRemovesTermsTheLeafDecides)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a & (~a | b)", "(a & (b))"},                                   // not a is False beside a
        {"a | (~a & b)", "(a | (b))"},                                   // not a is True beside a
        {"a & (~a)", "(a & F)"},                                         // the group's last term decides it
        {"a | (~a)", "(a | T)"},       {"a & (b | c)", "(a & (b | c))"}, // nothing to do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Changed(c.formula, PROPOSITION::ResolveComplements), c.expected);
    }
}

TEST_F(SimplifierTest, ResolveComplementsLeavesAnImpliedTermWhenNothingSoundApplies)
{
    // l and (not g or r) with g inside l: neither the term nor the leaf may go.
    mode = Mode::Sets;
    for (bool andJoined : {true, false}) {
        SCOPED_TRACE(andJoined ? "and" : "or");
        TestLeaf* root = NewOperator();
        TestLeaf* l = NewLeaf(0, !andJoined);
        l->items = 0x00FF;
        TestLeaf* group = NewOperator();
        TestLeaf* g = NewLeaf(1, andJoined);
        g->items = 0x000F;
        TestLeaf* r = NewLeaf(2);
        r->items = 0x0F0F;
        const std::uint32_t inner = andJoined ? 0 : PropAnd;
        g->flags |= inner;
        r->flags |= inner;
        ABSTREE::AppendChild(group, g);
        ABSTREE::AppendChild(group, r);
        const std::uint32_t outer = andJoined ? PropAnd : 0;
        l->flags |= outer;
        group->flags |= outer;
        ABSTREE::AppendChild(root, l);
        ABSTREE::AppendChild(root, group);
        const std::uint16_t before = Evaluate(root);
        PROPOSITION::ResolveComplements(root);
        EXPECT_EQ(group->childCount, 2);
        EXPECT_EQ(Evaluate(root), before);
        ABSTREE::DeleteTree(root);
    }
}

TEST_F(SimplifierTest, MergeNestedOperatorsFlattensSameConnective)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a | (b | c)", "(a | b | c)"},   {"a & (b & (c & d))", "(a & b & c & d)"},
        {"a | (b & c)", "(a | (b & c))"}, {"a | (~b)", "(a | ~b)"}, // a lone term takes the group's negation
        {"((a & b))", "(a & b)"},         {"a | ~(b | c)", "(a | ~(b | c))"}, // a negated group stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Changed(c.formula, PROPOSITION::MergeNestedOperators), c.expected);
    }
}

TEST_F(SimplifierTest, IsNormalFormTable)
{
    struct Case {
        const char* formula;
        int normal;
    };
    const Case cases[] = {
        {"a", 1},
        {"(a)", 1},
        {"a & ~b", 1},
        {"a | (b & c) | ~d", 1},
        {"(a & b) | (c & ~d)", 1},
        {"~(a & b)", 0}, // a negated operator
        {"a | (~(b & c))", 0},
        {"a | b | a", 0}, // equal siblings
        {"(a | b) & c", 0},
        {"a | (b | c)", 0},
        {"a | (b & (c | d))", 0},
        {"((a & b))", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        PROPOSITION* tree = Parse(c.formula);
        EXPECT_EQ(PROPOSITION::IsNormalForm(tree), c.normal);
        ABSTREE::DeleteTree(tree);
    }
}

TEST_F(SimplifierTest, WrapLeafChildrenMakesEveryChildAnOperator)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"a & b & ~c", "((a & b & ~c))"},
        {"a | (b & c) | ~d", "((a) | (b & c) | (~d))"},
        {"(a)", "((a))"},
        {"((a & b))", "((a & b))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto wrap = [](PROPOSITION* tree) {
            PROPOSITION::WrapLeafChildren(tree);
            for (ABSTREE* child = tree->firstChild; child; child = child->nextSibling)
                EXPECT_NE(child->firstChild, nullptr);
        };
        EXPECT_EQ(Changed(c.formula, wrap), c.expected);
    }
}

// ---- randomized truth tables ----

struct Generator {
    RandomGenerator random;
    int leavesLeft;
    // In set mode the four leaves are sets chosen so that some imply or
    // exclude others.
    std::uint16_t sets[4] = {};

    void ChooseSets()
    {
        const auto any = [&] { return static_cast<std::uint16_t>(random.next() ^ (random.next() << 8)); };
        sets[0] = any();
        sets[1] = sets[0] & any();                              // inside the first
        sets[2] = static_cast<std::uint16_t>(~sets[0] & any()); // outside the first
        sets[3] = any();
    }

    int Below(int n) { return random.next() % n; }

    PROPOSITION* Make(int depth)
    {
        PROPOSITION* node;
        if (depth == 0 || leavesLeft <= 1 || Below(10) < 3) {
            --leavesLeft;
            if (Below(20) == 0)
                node = NewConstant(Below(2) == 0);
            else
                node = NewLeaf(Below(4));
            if (mode == Mode::Sets && !IsConstantType(node->type))
                static_cast<TestLeaf*>(node)->items = sets[static_cast<TestLeaf*>(node)->id];
            if (Below(10) < 3)
                node->flags |= PropNegated;
            return node;
        }
        node = NewOperator();
        const int children = 2 + Below(2);
        const bool mixed = Below(8) == 0;
        const std::uint32_t groupBit = Below(2) ? PropAnd : 0;
        for (int i = 0; i < children && leavesLeft > 0; ++i) {
            PROPOSITION* child = Make(depth - 1);
            child->flags |= mixed ? (Below(2) ? PropAnd : 0) : groupBit;
            ABSTREE::AppendChild(node, child);
        }
        if (node->firstChild->nextSibling) {
            auto* first = static_cast<PROPOSITION*>(node->firstChild);
            first->flags =
                (first->flags & ~PropAnd) | (static_cast<PROPOSITION*>(first->nextSibling)->flags & PropAnd);
        }
        if (Below(4) == 0)
            node->flags |= PropNegated;
        return node;
    }
};

struct RandomRun {
    int formulas = 0;
    int capped = 0;
};

RandomRun check_random_formulas(std::uint32_t seed, int count, int maxLeaves)
{
    RandomRun run;
    Generator generator{RandomGenerator(seed), 0};
    for (int i = 0; i < count; ++i) {
        generator.leavesLeft = 2 + generator.Below(maxLeaves - 1);
        generator.ChooseSets();
        PROPOSITION* tree = generator.Make(4);
        const std::string text = Print(tree);
        const std::uint16_t before = Evaluate(tree);
        PROPOSITION* result = PROPOSITION::Simplify(tree);
        ++run.formulas;
        EXPECT_EQ(Evaluate(result), before) << text << " became " << Print(result);
        EXPECT_TRUE(LinksConsistent(result)) << text;
        EXPECT_TRUE(IsOperatorType(result->type) && result->firstChild) << text;
        if (!PROPOSITION::IsNormalForm(result)) {
            EXPECT_EQ(SimplifyCyclesRun, 5) << text << " became " << Print(result);
            ++run.capped;
        }
        ABSTREE::DeleteTree(result);
        if (testing::Test::HasFailure())
            break;
    }
    return run;
}

TEST_F(SimplifierTest, RandomFormulasKeepTheirTruthTablesWithIdentityLeaves)
{
    const RandomRun run = check_random_formulas(1234, 2000, 8);
    EXPECT_EQ(run.formulas, 2000);
    // Without regrouping, every such small formula reaches the normal form.
    EXPECT_EQ(run.capped, 0);
}

TEST_F(SimplifierTest, RandomFormulasKeepTheirTruthTablesWithRegrouping)
{
    regrouping = 1;
    const RandomRun run = check_random_formulas(99, 2000, 8);
    EXPECT_EQ(run.formulas, 2000);
    // A class that allows regrouping settles like any other.
    EXPECT_EQ(run.capped, 0);
}

int count_nodes(const ABSTREE* node)
{
    int n = 1;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        n += count_nodes(c);
    return n;
}

TEST_F(SimplifierTest, FormulasThatFlippedBetweenFormsSettleSmall)
{
    // With regrouping these flipped between an or of and-groups and an and of
    // or-groups from cycle to cycle, growing each time: minutes each. Now they
    // settle within the cycle cap into a small or of and-groups.
    const char* formulas[] = {
        "(a & d & ~c) | (b & c)",
        "~(((~b & d) | (b & ~a)) | (c & a))",
        "(((a | b | ~d) & c) | ~(d | ~(b | ~a | b)))",
        "(~(b & ((a & d) | ~(a | d)) & d) & ~(~c & ~d))",
        "(a & b) | (c & d) | (a & ~c) | (b & ~d)",
    };
    regrouping = 1;
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        PROPOSITION* tree = Parse(formula);
        const std::uint16_t before = Evaluate(tree);
        PROPOSITION* result = PROPOSITION::Simplify(tree);
        EXPECT_EQ(Evaluate(result), before);
        EXPECT_TRUE(PROPOSITION::IsNormalForm(result)) << Print(result);
        // Four variables give at most 16 minterms of 4 leaves under one root.
        EXPECT_LE(count_nodes(result), 1 + 16 * 5) << Print(result);
        ABSTREE::DeleteTree(result);
    }
}

TEST_F(SimplifierTest, RandomFormulasKeepTheirTruthTablesWithSetLeaves)
{
    mode = Mode::Sets;
    for (int allow : {0, 1}) {
        SCOPED_TRACE(allow ? "regrouping" : "no regrouping");
        regrouping = allow;
        const RandomRun run = check_random_formulas(7 + allow, 1000, allow ? 5 : 8);
        EXPECT_EQ(run.formulas, 1000);
        RecordProperty(allow ? "capped_regrouping" : "capped", run.capped);
    }
}

// ---- the cycle cap ----

// A class whose complement form always differs from what it was given: every
// cycle reports a change and no cycle's tree equals the one before.
int restlessGeneration = 0;

class RestlessNode : public PROPOSITION {
public:
    ABSTREE* Create() override
    {
        auto* node = new RestlessNode;
        if (node)
            node->Reset();
        return node;
    }
    void CopyFrom(const ABSTREE* other) override
    {
        PROPOSITION::CopyFrom(other);
        generation = static_cast<const RestlessNode*>(other)->generation;
    }
    int SameContent(PROPOSITION* other) override
    {
        if (firstChild || other->firstChild)
            return PROPOSITION::SameContent(other);
        return generation == static_cast<RestlessNode*>(other)->generation;
    }
    PROPOSITION* SimplifyByComplement() override
    {
        ++complementCalls;
        if (!parent && childCount == 2) {
            // (x | y) comes back as ((x' | y')): one child fewer, new leaves.
            auto* outer = static_cast<RestlessNode*>(Create());
            auto* inner = static_cast<RestlessNode*>(Create());
            for (int i = 0; i < 2; ++i) {
                auto* leaf = static_cast<RestlessNode*>(Create());
                leaf->type = 16;
                leaf->generation = ++restlessGeneration;
                ABSTREE::AppendChild(inner, leaf);
            }
            ABSTREE::AppendChild(outer, inner);
            return outer;
        }
        return nullptr;
    }

    static inline int complementCalls = 0;
    int generation = 0;
};

TEST_F(SimplifierTest, TreeThatNeverSettlesStopsAfterFiveCycles)
{
    auto* root = new RestlessNode;
    root->Reset();
    for (int i = 0; i < 2; ++i) {
        auto* leaf = new RestlessNode;
        leaf->Reset();
        leaf->type = 16;
        leaf->generation = ++restlessGeneration;
        ABSTREE::AppendChild(root, leaf);
    }
    RestlessNode::complementCalls = 0;
    PROPOSITION* result = PROPOSITION::Simplify(root);
    EXPECT_EQ(result, root);
    EXPECT_EQ(SimplifyCyclesRun, 5);
    // The complement form is asked twice in each cycle.
    EXPECT_EQ(RestlessNode::complementCalls, 10);
    ABSTREE::DeleteTree(result);
}

TEST_F(SimplifierTest, SettledTreeStopsEarly)
{
    PROPOSITION* tree = Parse("a | (b & c)");
    PROPOSITION* result = PROPOSITION::Simplify(tree);
    EXPECT_EQ(SimplifyCyclesRun, 1);
    ABSTREE::DeleteTree(result);
}

// ---- running out of memory ----

int allocationsLeft = 0;

void* rationed(std::size_t bytes)
{
    if (allocationsLeft <= 0)
        return nullptr;
    --allocationsLeft;
    return std::malloc(bytes);
}

TEST_F(SimplifierTest, RunningOutOfMemoryKeepsTheFormulaAndLeaksNothing)
{
    // Every allocation in turn fails; the result must still mean the same and
    // every node must be freed (the sanitizer build checks the freeing).
    ErrorServiceDouble errors;
    const std::uint32_t savedFlag = OutOfMemoryFlag;
    const char* formula = "(a | b) & (c | d) & (a | ~c) & ~(b & d)";
    int completed = 0;
    for (int budget = 0; budget < 4000; budget += 7) {
        PROPOSITION* tree = Parse(formula);
        const std::uint16_t before = Evaluate(tree);
        allocationsLeft = budget;
        SetSystemAllocator(rationed);
        PROPOSITION* result = PROPOSITION::Simplify(tree);
        SetSystemAllocator(nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Evaluate(result), before) << "budget " << budget;
        EXPECT_TRUE(LinksConsistent(result));
        if (allocationsLeft > 0)
            ++completed;
        ABSTREE::DeleteTree(result);
    }
    EXPECT_GT(completed, 0); // the largest budgets were enough
    OutOfMemoryFlag = savedFlag;
}

} // namespace
