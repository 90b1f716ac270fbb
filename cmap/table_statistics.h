// table_statistics.h: the derived cells of a map row: the ratio of two
// columns, the bounds of a 95% or 99% interval for it (normal or Wilson),
// and goodness-of-fit tests of whether column a spreads over the row's
// children as column b does (chi-square, with Williams' or Yates'
// correction, log-likelihood, with Williams' correction), each as its
// significance, its statistic or its degrees of freedom.
//
// Counts enter the tests in hundredths (value times 100, truncated), held in
// 64 bits; expected counts are rounded to whole hundredths.
#pragma once

#include <cstdint>

class VAR_V;
struct MapUnitFiles;

// What a tested row keeps of its test (owned by the row).
struct StatRecord {
    std::uint64_t observed;     // the row's a, in hundredths
    std::uint64_t expected;     // its b (then its observed); for a child its expected count
    std::uint64_t restObserved; // the row's observed count its children do not cover
    std::uint64_t restExpected;
    std::uint64_t mergeBound; // children below it (times 2) may join the rest cell
    std::int32_t spare[2];
    double cellStatistic; // this cell's share of its parent's statistic
    double restStatistic;
    double statistic; // infinity when a cell is expected empty but is not
    double degrees;
};

// The tests, by (kind - 19) / 3.
enum StatTest {
    TestChiSquare,
    TestWilliamsChiSquare,
    TestYatesChiSquare,
    TestLogLikelihood,
    TestWilliamsLogLikelihood
};
// The outputs, by (kind - 19) % 3.
enum StatOutput { OutputSignificance, OutputStatistic, OutputDegrees };

// A cell as a number: the float in a float column, else the integer; false
// (value 0) for a special word. An empty cell of a count or query column is
// computed first.
bool CellValue(VAR_V* row, int column, double& value, MapUnitFiles* files = nullptr);
// Computes every empty derived cell of the row.
void ComputeDerivedCells(VAR_V* row, MapUnitFiles* files = nullptr);
// The cell word of one derived column for values a and b of the row.
std::uint32_t DerivedCell(VAR_V* row, int kind, int columnA, int columnB, std::uint32_t wordA,
                          std::uint32_t wordB, MapUnitFiles* files = nullptr);

// Half the width of an interval for p = a / n at the mode's level (bit 2:
// 99%) and method (bit 1: Wilson, which moves p to the interval's centre);
// FLT_MAX when p lies above 1 (in size); 0 for n = 0.
float IntervalHalfWidth(float& p, int mode, float n);

// The test of the row's a and b over its children: 1 with the statistic and
// degrees of freedom in the row's record, 0 when there is no test (fewer
// than five observed units, or fewer than two cells), -1 when it cannot be
// computed (b is 0, or a child's cell is not a number).
int TestNodeDistribution(VAR_V* row, double a, double b, int columnA, int columnB, int test,
                         MapUnitFiles* files = nullptr);
int ComputeDistributionStatistics(VAR_V* row, int test);
double ComputeCellStatistic(std::uint64_t observed, std::uint64_t expected, double q, int test);
void MergeSmallCells(VAR_V* row);

// The chi-square value exceeded with probability 1 - probability at d
// degrees of freedom (0 for probability 0).
double ChiSquareCritical(double d, double probability);
// The value below which the standard normal lies with probability p.
double NormalQuantile(double p);

// The significance word of a statistic: not significant, 0.05 or 0.01.
std::uint32_t SignificanceWord(double statistic, double degrees);
