// simplifier_bench: PROPOSITION::Simplify on random formulas of 8, 16 and 32
// leaves over six variables, against the simple baseline of evaluating the
// same formula's truth table row by row (64 walks of the tree). Prints the
// time per formula of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/pool.h"
#include "core/proposition.h"
#include "core/random.h"

namespace {

constexpr int kVariables = 6;
constexpr int kRows = 1 << kVariables;
constexpr int kFormulas = 64;
constexpr std::int32_t kLeafType = 16;

// A leaf that stands for one of the variables; the nine tests answer by identity.
class BenchLeaf : public PROPOSITION {
public:
    ABSTREE* Create() override
    {
        auto* node = new BenchLeaf;
        if (node)
            node->Reset();
        return node;
    }
    void Reset() override
    {
        PROPOSITION::Reset();
        variable = -1;
    }
    void CopyFrom(const ABSTREE* other) override
    {
        PROPOSITION::CopyFrom(other);
        variable = static_cast<const BenchLeaf*>(other)->variable;
    }
    int SameContent(PROPOSITION* other) override
    {
        if (type == kLeafType && other->type == kLeafType)
            return variable == static_cast<BenchLeaf*>(other)->variable;
        return PROPOSITION::SameContent(other);
    }
    int Implies(PROPOSITION* other) override
    {
        return type == kLeafType && other->type == kLeafType &&
               variable == static_cast<BenchLeaf*>(other)->variable;
    }

    int variable = -1;
};

// A random formula of exactly `leaves` leaves: split into two or three parts,
// each joined by a random connective and sometimes negated.
PROPOSITION* MakeFormula(RandomGenerator& random, int leaves)
{
    auto* node = new BenchLeaf;
    node->Reset();
    if (leaves == 1) {
        node->type = kLeafType;
        node->variable = random.next() % kVariables;
        if (random.next() % 3 == 0)
            node->flags |= PropNegated;
        return node;
    }
    const int parts = leaves >= 3 && random.next() % 3 == 0 ? 3 : 2;
    const std::uint32_t bit = random.next() % 2 ? PropAnd : 0;
    int left = leaves;
    for (int i = 0; i < parts; ++i) {
        const int share = i == parts - 1 ? left : 1 + random.next() % (left - (parts - 1 - i));
        left -= share;
        PROPOSITION* child = MakeFormula(random, share);
        child->flags |= bit;
        ABSTREE::AppendChild(node, child);
    }
    if (random.next() % 5 == 0)
        node->flags |= PropNegated;
    return node;
}

// The baseline: one row of the truth table, by walking the tree.
bool EvaluateRow(const ABSTREE* node, int row)
{
    auto* prop = static_cast<const BenchLeaf*>(node);
    bool value;
    if (!node->firstChild) {
        value = prop->type == kLeafType ? ((row >> prop->variable) & 1) != 0 : IsTrueType(prop->type);
    } else {
        bool sum = false, run = true;
        for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
            if (c != node->firstChild && !(static_cast<const PROPOSITION*>(c)->flags & PropAnd)) {
                sum = sum || run;
                run = true;
            }
            run = run && EvaluateRow(c, row);
        }
        value = sum || run;
    }
    return value != ((prop->flags & PropNegated) != 0);
}

std::uint64_t TruthTable(const ABSTREE* node)
{
    std::uint64_t table = 0;
    for (int row = 0; row < kRows; ++row)
        if (EvaluateRow(node, row))
            table |= std::uint64_t{1} << row;
    return table;
}

struct FormulaSet {
    std::vector<PROPOSITION*> formulas;
    explicit FormulaSet(int leaves)
    {
        RandomGenerator random(static_cast<std::uint32_t>(leaves) * 7919u);
        for (int i = 0; i < kFormulas; ++i)
            formulas.push_back(MakeFormula(random, leaves));
    }
    ~FormulaSet()
    {
        for (PROPOSITION* formula : formulas)
            ABSTREE::DeleteTree(formula);
    }
};

struct Result {
    int leaves;
    double simplifyNs;
    double baselineNs;
};
std::vector<Result> g_results;

// Copy, simplify and free one formula per iteration (the copy is part of
// the work: Simplify rewrites its argument).
void BM_Simplify(benchmark::State& state)
{
    FormulaSet set(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        auto* copy = static_cast<PROPOSITION*>(ABSTREE::CloneTree(set.formulas[next]));
        PROPOSITION* result = PROPOSITION::Simplify(copy);
        benchmark::DoNotOptimize(result);
        ABSTREE::DeleteTree(result);
        next = (next + 1) % set.formulas.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The baseline: the truth table of one formula per iteration.
void BM_TruthTable(benchmark::State& state)
{
    FormulaSet set(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TruthTable(set.formulas[next]));
        next = (next + 1) % set.formulas.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Mean time per formula of both, over the same formulas, for the summary.
void MeasureMeans(int leaves)
{
    using Clock = std::chrono::steady_clock;
    FormulaSet set(leaves);
    double simplify = 0, baseline = 0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round)
        for (PROPOSITION* formula : set.formulas) {
            auto t0 = Clock::now();
            std::uint64_t table = TruthTable(formula);
            benchmark::DoNotOptimize(table);
            auto t1 = Clock::now();
            auto* copy = static_cast<PROPOSITION*>(ABSTREE::CloneTree(formula));
            PROPOSITION* result = PROPOSITION::Simplify(copy);
            auto t2 = Clock::now();
            if (TruthTable(result) != table)
                std::fprintf(stderr, "simplified formula of %d leaves changed its truth table\n", leaves);
            ABSTREE::DeleteTree(result);
            baseline += std::chrono::duration<double, std::nano>(t1 - t0).count();
            simplify += std::chrono::duration<double, std::nano>(t2 - t1).count();
        }
    const double n = kRounds * static_cast<double>(set.formulas.size());
    g_results.push_back({leaves, simplify / n, baseline / n});
}

BENCHMARK(BM_Simplify)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_TruthTable)->Arg(8)->Arg(16)->Arg(32);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CreatePool(); // nodes come from the pool, as in the program
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int leaves : {8, 16, 32})
        MeasureMeans(leaves);
    std::printf("\nleaves  simplify per formula  truth table per formula  ratio\n");
    for (const Result& r : g_results)
        std::printf("%6d  %17.1f us  %20.1f us  %6.1f\n", r.leaves, r.simplifyNs / 1000, r.baselineNs / 1000,
                    r.simplifyNs / r.baselineNs);
    DestroyPool();
    return 0;
}
