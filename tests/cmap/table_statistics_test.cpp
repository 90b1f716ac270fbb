// The derived cells of map rows against a reference computed outside the
// program: X² and G² by SciPy 1.10 (chisquare, power_divergence), Wilson
// intervals by binomtest().proportion_ci, critical values by chi2.ppf, and
// Wald, Yates and Williams by hand in double precision. The tables' expected
// counts are whole hundredths, as the tests round them.
#include "cmap/cell_text.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/table_statistics.h"
#include "cmap/var_v.h"

#include "corpus/hitset.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// 1e-4 relative, 1e-6 absolute at 0.
void expect_near(double got, double want, const std::string& what)
{
    const double tolerance = want == 0 ? 1e-6 : std::fabs(want) * 1e-4;
    EXPECT_NEAR(got, want, tolerance) << what;
}

// A row with cells a (column 0) and b (column 1) and children of their
// own; derived columns join the list over those two.
class StatTable {
public:
    explicit StatTable(std::uint8_t operand_flags = 0)
    {
        list_ = new HEADFRAME;
        AddColumn(list_, -1, nullptr, "a", ColumnQuery, operand_flags, 2, MapTypeCorpus, nullptr, 0);
        AddColumn(list_, -1, nullptr, "b", ColumnQuery, operand_flags, 2, MapTypeCorpus, nullptr, 0);
        SetCurrentColumnList(list_);
        root_ = row(nullptr);
    }
    ~StatTable()
    {
        ABSTREE::DeleteTree(root_);
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(list_);
    }
    StatTable(const StatTable&) = delete;
    StatTable& operator=(const StatTable&) = delete;

    VAR_V* root() const { return root_; }
    VAR_V* row(VAR_V* parent)
    {
        auto* r = new VAR_V;
        r->InitNamed(nullptr, "row", parent, 1, false, MapRowValue, nullptr, 0, false);
        if (parent)
            ABSTREE::AppendChild(parent, r);
        return r;
    }
    // Sets a row's a and b: integers, or floats in a float table.
    void set(VAR_V* r, double a, double b)
    {
        r->EnsureStatFrame();
        SetCell(r->cells, 0, word(0, a));
        SetCell(r->cells, 1, word(1, b));
    }
    void set_words(VAR_V* r, std::uint32_t a, std::uint32_t b)
    {
        r->EnsureStatFrame();
        SetCell(r->cells, 0, a);
        SetCell(r->cells, 1, b);
    }
    // The node: a and b, with children (a, b).
    void node(double a, double b, const std::vector<std::pair<double, double>>& children)
    {
        set(root_, a, b);
        for (const auto& [ca, cb] : children)
            set(row(root_), ca, cb);
    }
    // The cell of a derived column of the kind over a and b in the root.
    std::uint32_t derived(int kind, VAR_V* at = nullptr)
    {
        VAR_V* r = at ? at : root_;
        const int column = DLLIST::TotalCount(list_);
        AddDerivedColumn(list_, column, kind, 0, 1, 3, MapTypeCorpus);
        SetCurrentColumnList(list_);
        r->EnsureStatFrame();
        SetCell(r->cells, column, CellEmpty);
        ComputeDerivedCells(r);
        return GetCell(r->cells, column);
    }
    double value(int kind, VAR_V* at = nullptr) { return std::bit_cast<float>(derived(kind, at)); }

private:
    std::uint32_t word(int column, double v) const
    {
        return (ColumnAt(list_, column)->flags & ColumnFloat)
                   ? std::bit_cast<std::uint32_t>(static_cast<float>(v))
                   : static_cast<std::uint32_t>(v);
    }
    HEADFRAME* list_;
    VAR_V* root_;
};

// Interval kinds: 11 + (upper) + 2 (Wilson) + 4 (99%).
int interval(bool upper, bool wilson, bool level99) { return 11 + upper + 2 * wilson + 4 * level99; }
// Test kinds: 19 + 3 test + output.
int test_kind(int test, int output) { return 19 + 3 * test + output; }

TEST(TableStatistics, IntervalsMatchTheReference)
{
    struct Case {
        double a, b;
        bool wilson, level99;
        double lower, upper;
    } cases[] = {
        {30, 100, false, false, 0.210183, 0.389817}, {30, 100, true, false, 0.218949, 0.395849},
        {30, 100, false, true, 0.181961, 0.418039},  {30, 100, true, true, 0.197461, 0.427428},
        {0, 10, true, false, 0, 0.277533},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b) + (c.wilson ? " Wilson" : " Wald") +
                     (c.level99 ? " 99%" : " 95%"));
        StatTable t;
        t.node(c.a, c.b, {});
        expect_near(t.value(interval(false, c.wilson, c.level99)), c.lower, "lower");
        expect_near(t.value(interval(true, c.wilson, c.level99)), c.upper, "upper");
    }
    // A Wald bound may leave [0, 1]; it is not clamped.
    StatTable t;
    t.node(1, 3, {});
    expect_near(t.value(interval(false, false, false)), -0.200101, "1/3 Wald lower");
}

TEST(TableStatistics, AWilsonBoundOfZeroIsPlusZeroAndShows)
{
    StatTable t;
    t.node(0, 10, {});
    const std::uint32_t lower = t.derived(interval(false, true, false));
    EXPECT_EQ(lower, 0u) << "not -0.0, the no-test word, and not an ulp below 0";
    char text[32];
    QueryRecord column{};
    column.flags = ColumnFloat;
    column.decimals = 3;
    EXPECT_STREQ(FormatCellText(lower, column, CellTextUse::Export, text, sizeof text), "0.000");
    // Ten of ten: the upper bound is 1, not an ulp above.
    StatTable full;
    full.node(10, 10, {});
    EXPECT_LE(full.value(interval(true, true, false)), 1.0);
    EXPECT_GE(full.value(interval(true, true, true)), 0.0);
}

TEST(TableStatistics, RatiosAndTheirSpecialCases)
{
    struct Case {
        double a, b;
        std::uint32_t word; // 0: the float below
        double value;
    } cases[] = {
        {3, 0, CellInfinity, 0}, {0, 5, 0, 0}, {0, 0, CellInfinity, 0}, {30, 100, 0, 0.3}, {7, 2, 0, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        StatTable t;
        t.node(c.a, c.b, {});
        const std::uint32_t w = t.derived(ColumnRatio);
        if (c.word)
            EXPECT_EQ(w, c.word);
        else
            expect_near(std::bit_cast<float>(w), c.value, "ratio");
    }
}

TEST(TableStatistics, TestsOfANodeMatchTheReference)
{
    // Node a = 60, b = 200 over children a = (30, 20), b = (50, 100).
    struct Case {
        int test;
        double statistic;
    } cases[] = {
        {TestChiSquare, 20.0000},
        {TestLogLikelihood, 17.26092},
        {TestYatesChiSquare, 18.3750},
        {TestWilliamsChiSquare, 19.78022},
        {TestWilliamsLogLikelihood, 17.07124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        StatTable t;
        t.node(60, 200, {{30, 50}, {20, 100}});
        expect_near(t.value(test_kind(c.test, OutputStatistic)), c.statistic, "statistic");
        expect_near(t.value(test_kind(c.test, OutputDegrees)), 2, "degrees of freedom");
        EXPECT_EQ(t.derived(test_kind(c.test, OutputSignificance)), CellSignificant01);
    }
}

TEST(TableStatistics, SmallCellsMergeUnderChiSquareAndLogLikelihoodOnly)
{
    // Node a = 20, b = 100 over children a = (5, 1, 12), b = (10, 10, 70):
    // expected 2, 2 and 14 units and a rest of 2.
    struct Case {
        int test;
        double statistic, degrees;
    } cases[] = {
        {TestChiSquare, 0.952381, 1},
        {TestLogLikelihood, 0.903297, 1},
        {TestWilliamsChiSquare, 5.074286, 3},
        {TestYatesChiSquare, 3.410714, 3}, // each cell's correction floored at 0 (unfloored 3.5357)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        StatTable t;
        t.node(20, 100, {{5, 10}, {1, 10}, {12, 70}});
        expect_near(t.value(test_kind(c.test, OutputStatistic)), c.statistic, "statistic");
        expect_near(t.value(test_kind(c.test, OutputDegrees)), c.degrees, "degrees of freedom");
        EXPECT_EQ(t.derived(test_kind(c.test, OutputSignificance)), CellNotSignificant);
    }
}

TEST(TableStatistics, CriticalValuesAreExact)
{
    struct Case {
        double d, p95, p99;
    } cases[] = {
        {1, 3.841459, 6.634897},   {2, 5.991465, 9.210340},    {3, 7.814728, 11.344867},
        {5, 11.070498, 15.086272}, {10, 18.307038, 23.209251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_NEAR(ChiSquareCritical(c.d, 0.95), c.p95, 1e-6);
        EXPECT_NEAR(ChiSquareCritical(c.d, 0.99), c.p99, 1e-6);
    }
    EXPECT_EQ(ChiSquareCritical(3, 0), 0);
    EXPECT_NEAR(NormalQuantile(0.95), 1.644854, 1e-6);
    EXPECT_NEAR(NormalQuantile(0.99), 2.326348, 1e-6);
    EXPECT_NEAR(NormalQuantile(0.025), -1.959964, 1e-6);
    EXPECT_EQ(NormalQuantile(0.5), 0);
    // A statistic between the approximation's 3.76 and the exact 3.84 at one
    // degree of freedom is not significant.
    EXPECT_EQ(SignificanceWord(3.80, 1), CellNotSignificant);
    EXPECT_EQ(SignificanceWord(3.85, 1), CellSignificant05);
    EXPECT_EQ(SignificanceWord(6.64, 1), CellSignificant01);
    EXPECT_EQ(SignificanceWord(100, 0), CellNotSignificant) << "no degrees of freedom";
}

TEST(TableStatistics, NodesTooSmallOrWithoutChildrenAreNotTested)
{
    // 4.99 observed units (a float column): statistic 0, not significant.
    StatTable f(ColumnFloat);
    f.node(4.99, 100, {{2, 50}, {2.99, 50}});
    EXPECT_EQ(f.derived(test_kind(TestChiSquare, OutputSignificance)), CellNotSignificant);
    EXPECT_EQ(f.value(test_kind(TestChiSquare, OutputStatistic)), 0);
    EXPECT_EQ(f.value(test_kind(TestChiSquare, OutputDegrees)), 0);
    StatRecord* s = f.root()->Stats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->observed, 499u) << "the float 4.99 counts 499 hundredths";
    // Without children: no test.
    StatTable t;
    t.node(60, 200, {});
    EXPECT_EQ(t.derived(test_kind(TestChiSquare, OutputStatistic)), CellNoTest);
    // Children all under five expected units fold into the rest: one cell.
    StatTable small;
    small.node(10, 100, {{2, 20}, {3, 20}});
    EXPECT_EQ(small.value(test_kind(TestChiSquare, OutputStatistic)), 0);
    EXPECT_EQ(small.derived(test_kind(TestChiSquare, OutputSignificance)), CellNotSignificant);
}

TEST(TableStatistics, WhatCannotBeComputedIsAnError)
{
    struct Case {
        const char* name;
        std::uint32_t a, b;
        int kind;
        std::uint32_t word;
    } cases[] = {
        {"interval over b = 0", 3, 0, interval(false, false, false), CellError},
        {"Wilson over b = 0", 0, 0, interval(true, true, false), CellError},
        {"a above b", 12, 10, interval(true, false, false), CellError},
        {"test over b = 0", 60, 0, test_kind(TestChiSquare, OutputStatistic), CellError},
        {"special word as a", CellInfinity, 10, interval(false, false, false), CellError},
        {"special word as b", 10, CellNotSignificant, test_kind(TestLogLikelihood, OutputSignificance),
         CellError},
        {"error as a ratio's a", CellError, 10, ColumnRatio, CellError},
        {"empty unit row as a test's a", CellNoTest, 10, test_kind(TestChiSquare, OutputDegrees), CellError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatTable t;
        t.set_words(t.root(), c.a, c.b);
        VAR_V* child = t.row(t.root());
        t.set(child, 1, 1);
        EXPECT_EQ(t.derived(c.kind), c.word);
    }
    // A child whose cell is not a number spoils its parent's test.
    StatTable t;
    t.node(60, 200, {{30, 50}});
    t.set_words(t.row(t.root()), CellError, 100);
    EXPECT_EQ(t.derived(test_kind(TestChiSquare, OutputStatistic)), CellError);
}

TEST(TableStatistics, ACellExpectedEmptyButObservedMakesTheStatisticUnbounded)
{
    // Williams' (no merging): a child with b = 0 but a = 20.
    StatTable t;
    t.node(60, 200, {{30, 50}, {20, 0}});
    EXPECT_EQ(t.derived(test_kind(TestWilliamsChiSquare, OutputStatistic)), CellInfinity);
    EXPECT_EQ(t.derived(test_kind(TestWilliamsChiSquare, OutputSignificance)), CellSignificant01);
    expect_near(t.value(test_kind(TestWilliamsChiSquare, OutputDegrees)), 2, "degrees of freedom");
    // After merging, a rest cell with nothing expected but ten observed.
    StatTable m;
    m.node(20, 20, {{10, 20}});
    EXPECT_EQ(m.derived(test_kind(TestChiSquare, OutputStatistic)), CellInfinity);
    EXPECT_EQ(m.derived(test_kind(TestLogLikelihood, OutputSignificance)), CellSignificant01);
}

TEST(TableStatistics, TheRestCellTakesTheSmallestChildWhenStillBelowFiveUnits)
{
    // Expected: 1 (merged), 10, 20 and a rest of 1; the rest (2 units) is
    // still below five, so the smallest remaining child (10) joins it.
    StatTable t;
    t.node(32, 32, {{1, 1}, {12, 10}, {18, 20}});
    expect_near(t.value(test_kind(TestChiSquare, OutputDegrees)), 1, "degrees of freedom");
    // Cells left: (18, 20) and the rest (1 + 1 + 12 observed, 1 + 1 + 10 expected).
    expect_near(t.value(test_kind(TestChiSquare, OutputStatistic)), 4.0 / 20 + 4.0 / 12, "statistic");
}

TEST(TableStatistics, CountsOfFiftyMillionTestAsExactlyAsSmallOnes)
{
    // The 60/200 node scaled by a million: hundredths pass 2^32.
    StatTable t;
    t.node(60e6, 200e6, {{30e6, 50e6}, {20e6, 100e6}});
    expect_near(t.value(test_kind(TestChiSquare, OutputStatistic)), 20.0e6, "X²");
    expect_near(t.value(test_kind(TestLogLikelihood, OutputStatistic)), 17.26092e6, "G²");
    StatRecord* s = t.root()->Stats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->observed, 6000000000ull);
}

TEST(TableStatistics, TheWilliamsFactorForTwoCellsOfAHundred)
{
    // k = 2, d = 1, a total of 100: X² is divided by 1 + 3 / 600 = 1.005.
    StatTable plain, williams;
    plain.node(100, 100, {{60, 50}});
    williams.node(100, 100, {{60, 50}});
    const double x2 = plain.value(test_kind(TestChiSquare, OutputStatistic));
    expect_near(x2, 4.0, "X²");
    expect_near(williams.value(test_kind(TestWilliamsChiSquare, OutputStatistic)), x2 / 1.005, "Williams");
}

} // namespace
