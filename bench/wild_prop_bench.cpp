// wild_prop_bench: PROPOSITION::Simplify on WILD_PROP formulas of two to
// eight word alternatives (a class that allows regrouping, where formulas of
// five or six leaves once ran for minutes), against the simple baseline of
// the formula's disjunctive form read off its truth table (every assignment
// of its distinct patterns, the true rows kept as and-groups). Reports the
// slowest single simplification beside the rates; the target is below 10 ms.
#include "bench_support.h"

#include "core/pool.h"
#include "core/random.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPatterns = 8;
constexpr int kFormulas = 2000;
const char* const kPatternTexts[kPatterns] = {"a*", "*b", "?", "ab", "*c*", "b*", "{ab}*", "c"};

WILD_PROP* new_leaf(int pattern)
{
    auto* leaf = new WILD_PROP;
    leaf->Reset();
    std::vector<CharCode> codes;
    for (const char* p = kPatternTexts[pattern]; *p; ++p)
        codes.push_back(static_cast<unsigned char>(*p));
    codes.push_back(0);
    leaf->SetLeafFromCodes(codes.data());
    leaf->type = 0;
    leaf->label = nullptr;
    leaf->formFlags = static_cast<std::uint8_t>(pattern); // remembers its pattern for the baseline
    return leaf;
}

// Exactly `leaves` leaves split into groups of two or three, each group joined
// by one connective and sometimes negated.
WILD_PROP* make_formula(RandomGenerator& random, int leaves)
{
    if (leaves == 1) {
        WILD_PROP* leaf = new_leaf(static_cast<int>(random.next() % kPatterns));
        if (random.next() % 3 == 0)
            leaf->flags |= PropNegated;
        return leaf;
    }
    auto* node = new WILD_PROP;
    node->Reset();
    const int parts = leaves >= 3 && random.next() % 3 == 0 ? 3 : 2;
    const std::uint32_t bit = random.next() % 2 ? PropAnd : 0;
    int left = leaves;
    for (int i = 0; i < parts; ++i) {
        const int share =
            i == parts - 1 ? left : 1 + static_cast<int>(random.next() % (left - (parts - 1 - i)));
        left -= share;
        WILD_PROP* child = make_formula(random, share);
        child->flags |= bit;
        ABSTREE::AppendChild(node, child);
    }
    if (random.next() % 4 == 0)
        node->flags |= PropNegated;
    return node;
}

// The baseline: the value of the tree under an assignment of its patterns
// (bit p of the row: pattern p true), folded as the search folds a run.
bool value_under(const ABSTREE* node, unsigned row)
{
    const auto* p = static_cast<const WILD_PROP*>(node);
    bool value;
    if (!node->firstChild) {
        value = p->pattern ? ((row >> p->formFlags) & 1u) != 0 : IsTrueType(p->type);
    } else {
        value = value_under(node->firstChild, row);
        for (const ABSTREE* c = node->firstChild->nextSibling; c; c = c->nextSibling) {
            const bool andJoined = (static_cast<const PROPOSITION*>(c)->flags & PropAnd) != 0;
            value = andJoined ? value && value_under(c, row) : value || value_under(c, row);
        }
    }
    return value != ((p->flags & PropNegated) != 0);
}

// The rows of the truth table over the patterns the formula uses: its
// disjunctive form, one and-group (a row) per true assignment.
std::vector<unsigned> truth_table_form(const WILD_PROP* formula)
{
    unsigned used = 0;
    std::vector<const ABSTREE*> stack = {formula};
    while (!stack.empty()) {
        const ABSTREE* node = stack.back();
        stack.pop_back();
        if (!node->firstChild && static_cast<const WILD_PROP*>(node)->pattern)
            used |= 1u << static_cast<const WILD_PROP*>(node)->formFlags;
        for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
    }
    std::vector<unsigned> rows;
    for (unsigned row = 0; row < (1u << kPatterns); ++row)
        if ((row & ~used) == 0 && value_under(formula, row))
            rows.push_back(row);
    return rows;
}

// Word-pattern leaves carry form flags 0 in the program; the bench borrows the
// byte for the pattern number and clears it before simplifying.
int clear_marks(ABSTREE* node)
{
    static_cast<WILD_PROP*>(node)->formFlags = 0;
    return 0;
}

void BM_SimplifyWildProp_VsTruthTableForm(benchmark::State& state)
{
    RandomGenerator random(4242);
    std::vector<WILD_PROP*> formulas;
    for (int i = 0; i < kFormulas; ++i) {
        auto* root = new WILD_PROP;
        root->Reset();
        ABSTREE::AppendChild(root, make_formula(random, 2 + i % 7));
        formulas.push_back(root);
    }
    std::vector<WILD_PROP*> unmarked;
    for (WILD_PROP* formula : formulas) {
        auto* copy = static_cast<WILD_PROP*>(ABSTREE::CloneTree(formula));
        ABSTREE::ForEach(copy, clear_marks);
        unmarked.push_back(copy);
    }
    double slowest = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                double total = 0;
                for (WILD_PROP* formula : unmarked) {
                    auto* copy = static_cast<PROPOSITION*>(ABSTREE::CloneTree(formula));
                    const double ns = bench::Timed([&] {
                        PROPOSITION* result = PROPOSITION::Simplify(copy);
                        benchmark::DoNotOptimize(result);
                        copy = result;
                    });
                    slowest = std::max(slowest, ns);
                    total += ns;
                    ABSTREE::DeleteTree(copy);
                }
                return total;
            },
            [&] {
                for (WILD_PROP* formula : formulas)
                    benchmark::DoNotOptimize(truth_table_form(formula));
            });
    state.counters["slowest_ms"] = slowest / 1e6;
    bench::Report(state, c, "Kformulas/s", kFormulas / 1e3);
    char line[160];
    std::snprintf(line, sizeof line,
                  "slowest WILD_PROP simplification of up to 8 leaves: %.3f ms (target 10 ms)",
                  slowest / 1e6);
    bench::SummaryLines().emplace_back(line);
    for (WILD_PROP* formula : formulas)
        ABSTREE::DeleteTree(formula);
    for (WILD_PROP* formula : unmarked)
        ABSTREE::DeleteTree(formula);
}
BENCHMARK(BM_SimplifyWildProp_VsTruthTableForm)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    CreatePool(); // nodes come from the pool, as in the program
    int result = bench::Main(argc, argv);
    DestroyPool();
    return result;
}
