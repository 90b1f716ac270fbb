// table_statistics.cpp: ratios, interval bounds and distribution tests of
// the derived columns, and the critical values of the chi-square
// distribution they are judged by.
//
// The arithmetic is done in double and stored in the cells as floats.
// Counts enter the tests in hundredths in 64 bits, so a column of fifty
// million words tests as exactly as one of fifty.
#include "cmap/table_statistics.h"

#include "cmap/lexicon_rows.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/var_v.h"
#include "core/pool.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace {

// The z values of the two levels, the floats nearest 1.95996 and 2.57583.
constexpr float kZ[2] = {1.95996f, 2.57583f};

// Five units: the least a cell or a tested row may hold.
constexpr std::uint64_t kFiveUnits = 500;

// Derived cells that need other derived cells stop at this depth (a column
// list whose operands loop).
constexpr int kMaxDerivedDepth = 34;
int g_derived_depth = 0;

std::uint32_t float_word(double value)
{
    float f = static_cast<float>(value);
    if (f == 0.0f)
        f = 0.0f; // -0.0 would read as the no-test word
    return std::bit_cast<std::uint32_t>(f);
}

// A count in hundredths: value times 100, truncated. A value with a fraction
// comes from a float cell and is first taken up by the float's own rounding
// (one part in 2^23), so that the float 4.99 gives 499, not 498; whole
// counts are exact.
std::uint64_t hundredths(double value)
{
    if (!(value > 0))
        return 0;
    double scaled = value * 100.0;
    if (std::floor(value) != value)
        scaled *= 1 + static_cast<double>(FLT_EPSILON);
    if (scaled >= 1.8e19)
        return std::numeric_limits<std::uint64_t>::max() / 4;
    return static_cast<std::uint64_t>(std::trunc(scaled));
}

StatRecord* stats_of(VAR_V* row)
{
    if (!row->statRecord) {
        row->statRecord = PoolAlloc(sizeof(StatRecord));
        if (row->statRecord)
            std::memset(row->statRecord, 0, sizeof(StatRecord));
    }
    return row->Stats();
}

std::uint64_t less_floor(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// The regularised lower incomplete gamma function P(a, x).
double gamma_p(double a, double x)
{
    if (x <= 0)
        return 0;
    const double log_front = -x + a * std::log(x) - std::lgamma(a);
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 1000 && std::fabs(term) > std::fabs(sum) * 1e-16; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return sum * std::exp(log_front);
    }
    // The continued fraction of Q(a, x), by Lentz's method.
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-16)
            break;
    }
    return 1 - std::exp(log_front) * h;
}

// Solves an increasing function for a target between a bracket, by Newton's
// steps kept inside the bracket (halving where a step would leave it).
template <class F, class D>
double solve(F f, D derivative, double target, double low, double high, double x)
{
    for (int i = 0; i < 200; ++i) {
        const double fx = f(x) - target;
        if (fx == 0)
            return x;
        if (fx < 0)
            low = x;
        else
            high = x;
        const double slope = derivative(x);
        double next = slope > 0 ? x - fx / slope : (low + high) / 2;
        if (!(next > low && next < high))
            next = (low + high) / 2;
        if (std::fabs(next - x) <= 1e-14 * std::max(1.0, std::fabs(x)))
            return next;
        x = next;
    }
    return x;
}

bool has_children(const VAR_V* row) { return row->firstChild != nullptr; }

} // namespace

double NormalQuantile(double p)
{
    if (!(p > 0 && p < 1))
        return p >= 1 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    if (p < 0.5)
        return -NormalQuantile(1 - p);
    if (p == 0.5)
        return 0;
    const double pi = 3.14159265358979323846;
    return solve([](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); },
                 [pi](double x) { return std::exp(-x * x / 2) / std::sqrt(2 * pi); }, p, 0, 40, 1);
}

double ChiSquareCritical(double d, double probability)
{
    if (probability <= 0 || d <= 0)
        return 0;
    if (probability >= 1)
        return std::numeric_limits<double>::infinity();
    const double a = d / 2;
    // Wilson and Hilferty's form starts the search near the answer.
    const double w = 2 / (9 * d);
    const double t = NormalQuantile(probability) * std::sqrt(w) + 1 - w;
    const double start = std::max(d * t * t * t, 1e-6);
    return solve([a](double x) { return gamma_p(a, x / 2); },
                 [a](double x) { return std::exp((a - 1) * std::log(x / 2) - x / 2 - std::lgamma(a)) / 2; },
                 probability, 0, std::max(1000.0, 100 * d), start);
}

std::uint32_t SignificanceWord(double statistic, double degrees)
{
    if (degrees < 0.1)
        return CellNotSignificant;
    if (std::isinf(statistic))
        return CellSignificant01;
    if (statistic <= ChiSquareCritical(degrees, 0.95))
        return CellNotSignificant;
    return statistic > ChiSquareCritical(degrees, 0.99) ? CellSignificant01 : CellSignificant05;
}

float IntervalHalfWidth(float& p, int mode, float n)
{
    if (n == 0)
        return 0;
    const bool negative = p < 0;
    float q = negative ? -p : p;
    if (q > 1)
        return FLT_MAX;
    const double z = kZ[(mode >> 2) & 1];
    const double v = (1 - static_cast<double>(q)) * q / n;
    double h;
    if (!(mode & 2)) {
        h = z * std::sqrt(v);
    } else {
        const double d = z * z / n + 1;
        q = static_cast<float>((z * z / (2.0 * n) + q) / d);
        h = z * std::sqrt(z * z / (4.0 * n * n) + v) / d;
    }
    p = negative ? -q : q;
    return static_cast<float>(h);
}

double ComputeCellStatistic(std::uint64_t observed, std::uint64_t expected, double q, int test)
{
    const double o = static_cast<double>(observed);
    const double e = static_cast<double>(expected) * q;
    if (e <= 0)
        return 0;
    switch (test) {
        case TestChiSquare:
        case TestWilliamsChiSquare: return ((o - e) * 0.1) * ((o - e) * 0.1) / e;
        case TestYatesChiSquare: {
            // Floored at 0: a cell that fits needs no correction.
            const double d = std::max(0.0, std::fabs(o - e) * 0.1 - 5.0);
            return d * d / e;
        }
        default: return observed == 0 || o == e ? 0 : std::log(o / e) * o * 0.02;
    }
}

namespace {

// The records of the cells a row's test runs over.
std::vector<StatRecord*> child_records(VAR_V* row)
{
    std::vector<StatRecord*> cells;
    for (VAR_V* child = row->FirstChild(); child; child = child->Next())
        if (StatRecord* c = child->Stats())
            cells.push_back(c);
    return cells;
}

void merge_small_cells(StatRecord* node, const std::vector<StatRecord*>& cells)
{
    if (!node || node->observed == 0)
        return;
    // Every child may join the rest cell when the rest is still too small.
    node->mergeBound = std::numeric_limits<std::uint64_t>::max() / 2;
    StatRecord* smallest = nullptr;
    for (StatRecord* c : cells) {
        if (c->expected < kFiveUnits) {
            node->restObserved += c->observed;
            node->restExpected += c->expected;
            c->observed = c->expected = 0;
        } else if (c->expected < node->mergeBound * 2 && (!smallest || c->expected < smallest->expected)) {
            smallest = c;
        }
    }
    if (smallest && node->restExpected != 0 && node->restExpected < kFiveUnits) {
        node->restObserved += smallest->observed;
        node->restExpected += smallest->expected;
        smallest->observed = smallest->expected = 0;
    }
}

int distribution_statistics(StatRecord* node, const std::vector<StatRecord*>& children, int test)
{
    if (!node)
        return 0;
    node->statistic = node->degrees = 0;
    if (children.empty() || node->observed == 0)
        return 0;
    if (test == TestChiSquare || test == TestLogLikelihood)
        merge_small_cells(node, children);
    const double q = static_cast<double>(node->expected) / static_cast<double>(node->observed);
    double sum = 0;
    int cells = 0;
    bool unbounded = false;
    auto add = [&](std::uint64_t o, std::uint64_t e, double& share) {
        share = 0;
        if (e != 0) {
            share = ComputeCellStatistic(o, e, q, test);
            sum += share;
            ++cells;
        } else if (o != 0) {
            // Observed where nothing is expected: no finite statistic.
            unbounded = true;
            ++cells;
        }
    };
    for (StatRecord* c : children)
        add(c->observed, c->expected, c->cellStatistic);
    add(node->restObserved, node->restExpected, node->restStatistic);
    if (cells <= 1)
        return 0;
    const double d = cells - 1;
    if (unbounded) {
        sum = std::numeric_limits<double>::infinity();
    } else if (test == TestWilliamsChiSquare || test == TestWilliamsLogLikelihood) {
        const double n = static_cast<double>(node->expected) / 100;
        sum /= 1 + (static_cast<double>(cells) * cells - 1) / (6 * n * d);
    }
    node->statistic = sum;
    node->degrees = d;
    return 1;
}

// A Lexicon or Structary row whose items are lines: its cells are all its
// items, read or not, so the test does not depend on what was scrolled.
bool tests_item_lines(const VAR_V* row) { return HasItemLines(CurrentLexicon, row); }

} // namespace

void MergeSmallCells(VAR_V* row) { merge_small_cells(row->Stats(), child_records(row)); }

int ComputeDistributionStatistics(VAR_V* row, int test)
{
    return distribution_statistics(row->Stats(),
                                   has_children(row) ? child_records(row) : std::vector<StatRecord*>{}, test);
}

int TestNodeDistribution(VAR_V* row, double a, double b, int columnA, int columnB, int test,
                         MapUnitFiles* files)
{
    StatRecord* node = stats_of(row);
    if (!node)
        return -1;
    node->observed = hundredths(a);
    node->expected = hundredths(b);
    node->statistic = node->degrees = 0;
    if (node->observed < kFiveUnits)
        return 0;
    if (node->expected == 0)
        return -1; // no share of b to scale the children's by
    const double r = static_cast<double>(node->observed) / static_cast<double>(node->expected);
    node->cellStatistic = 0;
    node->expected = node->restObserved = node->restExpected = node->observed;
    std::vector<StatRecord*> cells;
    std::deque<StatRecord> passing; // the cells of item rows read only for the test
    bool failed = false;
    auto take = [&](VAR_V* child, bool lasting) {
        double ca = 0, cb = 0;
        if (failed || !CellValue(child, columnB, cb, files) || !CellValue(child, columnA, ca, files)) {
            failed = true;
            return;
        }
        StatRecord* c = lasting ? stats_of(child) : &passing.emplace_back();
        if (!c) {
            failed = true;
            return;
        }
        c->observed = hundredths(ca);
        c->expected = static_cast<std::uint64_t>(std::trunc(static_cast<double>(hundredths(cb)) * r + 0.5));
        c->cellStatistic = 0;
        node->restObserved = less_floor(node->restObserved, c->observed);
        node->restExpected = less_floor(node->restExpected, c->expected);
        cells.push_back(c);
    };
    if (tests_item_lines(row)) {
        if (!ForEachItemRow(CurrentLexicon, row, take))
            return -1;
    } else {
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            take(child, true);
    }
    if (failed)
        return -1;
    return distribution_statistics(node, cells, test);
}

std::uint32_t DerivedCell(VAR_V* row, int kind, int columnA, int columnB, std::uint32_t wordA,
                          std::uint32_t wordB, MapUnitFiles* files)
{
    const QueryRecord* ra = ColumnAt(CurrentColumnList, columnA);
    const QueryRecord* rb = ColumnAt(CurrentColumnList, columnB);
    auto number = [](const QueryRecord* r, std::uint32_t word, double& value) {
        value = 0;
        if (!r || IsSpecialCell(word))
            return false;
        value = (r->flags & ColumnFloat) ? static_cast<double>(std::bit_cast<float>(word))
                                         : static_cast<double>(word);
        return true;
    };
    double a = 0, b = 0;
    const bool a_number = number(ra, wordA, a);
    const bool b_number = number(rb, wordB, b);
    if (kind == ColumnRatio) {
        if (wordA == CellInfinity || wordB == 0)
            return CellInfinity;
        if (wordB == CellInfinity || wordA == 0)
            return float_word(0);
        if (!a_number || !b_number)
            return CellError;
        return float_word(a / b);
    }
    if (kind < ColumnTestFirst) {
        if (!a_number || !b_number || b == 0)
            return CellError;
        const int k = kind - ColumnIntervalFirst;
        float p = static_cast<float>(a / b);
        const float h = IntervalHalfWidth(p, k, static_cast<float>(b));
        if (h == FLT_MAX)
            return CellError;
        double bound = (k & 1) ? static_cast<double>(p) + h : static_cast<double>(p) - h;
        if (k & 2) // a Wilson bound lies within [0, 1], float rounding or not
            bound = std::clamp(bound, 0.0, 1.0);
        return float_word(bound);
    }
    if (!has_children(row) && !tests_item_lines(row))
        return CellNoTest;
    if (!a_number || !b_number)
        return CellError;
    const int test = (kind - ColumnTestFirst) / 3;
    const int output = (kind - ColumnTestFirst) % 3;
    if (TestNodeDistribution(row, a, b, columnA, columnB, test, files) < 0)
        return CellError;
    const StatRecord* s = row->Stats();
    switch (output) {
        case OutputStatistic: return std::isinf(s->statistic) ? CellInfinity : float_word(s->statistic);
        case OutputDegrees: return float_word(s->degrees);
        default: return SignificanceWord(s->statistic, s->degrees);
    }
}

bool CellValue(VAR_V* row, int column, double& value, MapUnitFiles* files)
{
    value = 0;
    const QueryRecord* record = ColumnAt(CurrentColumnList, column);
    if (!record || !row)
        return false;
    row->EnsureStatFrame();
    std::uint32_t word = GetCell(row->cells, column);
    if (word == CellEmpty) {
        if (!IsDerivedKind(record->kind)) {
            FillQueryCells(row->cells, row, nullptr, 0, 0, nullptr, files);
        } else if (g_derived_depth < kMaxDerivedDepth) {
            ++g_derived_depth;
            const std::uint32_t a = GetCell(row->cells, record->operandA);
            const std::uint32_t b = GetCell(row->cells, record->operandB);
            double ignored = 0;
            if (a == CellEmpty)
                CellValue(row, record->operandA, ignored, files);
            if (b == CellEmpty)
                CellValue(row, record->operandB, ignored, files);
            SetCell(row->cells, column,
                    DerivedCell(row, record->kind, record->operandA, record->operandB,
                                GetCell(row->cells, record->operandA), GetCell(row->cells, record->operandB),
                                files));
            --g_derived_depth;
        }
        word = GetCell(row->cells, column);
    }
    if (IsSpecialCell(word))
        return false;
    value = (record->flags & ColumnFloat) ? static_cast<double>(std::bit_cast<float>(word))
                                          : static_cast<double>(word);
    return true;
}

void ComputeDerivedCells(VAR_V* row, MapUnitFiles* files)
{
    if (!row || !CurrentColumnList)
        return;
    row->EnsureStatFrame();
    const int columns = DLLIST::TotalCount(CurrentColumnList);
    for (int column = 0; column < columns; ++column) {
        const QueryRecord* record = ColumnAt(CurrentColumnList, column);
        if (record && IsDerivedKind(record->kind) && GetCell(row->cells, column) == CellEmpty) {
            double ignored = 0;
            CellValue(row, column, ignored, files);
        }
    }
}
