// simplifier_bench: PROPOSITION::Simplify on random formulas of 8, 16 and 32
// leaves over six variables, against the simple baseline of evaluating the
// same formula's truth table row by row (64 walks of the tree).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_support.h"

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
PROPOSITION* make_formula(RandomGenerator& random, int leaves)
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
        PROPOSITION* child = make_formula(random, share);
        child->flags |= bit;
        ABSTREE::AppendChild(node, child);
    }
    if (random.next() % 5 == 0)
        node->flags |= PropNegated;
    return node;
}

// The baseline: one row of the truth table, by walking the tree.
bool evaluate_row(const ABSTREE* node, int row)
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
            run = run && evaluate_row(c, row);
        }
        value = sum || run;
    }
    return value != ((prop->flags & PropNegated) != 0);
}

std::uint64_t truth_table(const ABSTREE* node)
{
    std::uint64_t table = 0;
    for (int row = 0; row < kRows; ++row)
        if (evaluate_row(node, row))
            table |= std::uint64_t{1} << row;
    return table;
}

struct FormulaSet {
    std::vector<PROPOSITION*> formulas;
    explicit FormulaSet(int leaves)
    {
        RandomGenerator random(static_cast<std::uint32_t>(leaves) * 7919u);
        for (int i = 0; i < kFormulas; ++i)
            formulas.push_back(make_formula(random, leaves));
    }
    ~FormulaSet()
    {
        for (PROPOSITION* formula : formulas)
            ABSTREE::DeleteTree(formula);
    }
};

// Per round, every formula of the set: copied, simplified and freed (the
// copy is part of the work: Simplify rewrites its argument), beside its truth
// table. A simplified formula must keep its truth table.
void BM_Simplify_VsTruthTable(benchmark::State& state)
{
    const int leaves = static_cast<int>(state.range(0));
    FormulaSet set(leaves);
    std::vector<std::uint64_t> tables;
    for (PROPOSITION* formula : set.formulas)
        tables.push_back(truth_table(formula));
    bool kept = true;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                for (std::size_t i = 0; i < set.formulas.size(); ++i) {
                    auto* copy = static_cast<PROPOSITION*>(ABSTREE::CloneTree(set.formulas[i]));
                    PROPOSITION* result = PROPOSITION::Simplify(copy);
                    benchmark::DoNotOptimize(result);
                    if (state.iterations() == 0)
                        kept = kept && truth_table(result) == tables[i];
                    ABSTREE::DeleteTree(result);
                }
            },
            [&] {
                for (PROPOSITION* formula : set.formulas)
                    benchmark::DoNotOptimize(truth_table(formula));
            });
    if (!kept)
        state.SkipWithError("a simplified formula changed its truth table");
    bench::Report(state, c, "Kformulas/s", static_cast<double>(set.formulas.size()) / 1e3);
}
BENCHMARK(BM_Simplify_VsTruthTable)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CreatePool(); // nodes come from the pool, as in the program
    int result = bench::Main(argc, argv);
    DestroyPool();
    return result;
}
