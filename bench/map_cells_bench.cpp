// map_cells_bench: the cells of a map's table.
//
// Query cells: five query columns (each about a fifth of the corpus's
// 120,000 sentences) filled for every row of the outline of the synthetic
// corpus's speaker variable (40,000 rows of one to 20,000 units), each row's
// units read from the unit-set files, against counting, row by row, the
// std::set_intersection of the same units (as sorted vectors, ready in
// memory) with each column's result; and against a baseline that looks the
// row's few units up by binary search instead.
// A test over 200 children: the chi-square test of one row whose cells are
// ready, against the statistic summed over the same 200 pairs of counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "bench/map_bench_corpus.h"
#include "cmap/map_rows.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/table_statistics.h"
#include "core/pool.h"
#include "corpus/hitset.h"

namespace {

using mapbench::corpus;
constexpr int kQueries = 5;
constexpr std::uint32_t kSentencesPerText = mapbench::kSubtexts * mapbench::kSpeakers * mapbench::kPerSpeaker;

// A counting output iterator: how many elements set_intersection writes.
struct Counter {
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;
    std::size_t* n;
    Counter& operator*() { return *this; }
    Counter& operator=(SentencePosition) { return ++*n, *this; }
    Counter& operator++() { return *this; }
    Counter operator++(int) { return *this; }
};

struct Table {
    HEADFRAME* list = nullptr;
    VAR_V* root = nullptr;
    std::vector<std::vector<SentencePosition>> results;   // the query columns' results
    std::vector<std::vector<SentencePosition>> row_units; // each row's units, in row order
    std::size_t rows = 0;

    Table()
    {
        if (!corpus().ok())
            return;
        list = new HEADFRAME;
        const char titles[] = "Texts\0\0\0Subtexts\0Speakers\0Units\0\0\0Elements\0Words\0\0\0";
        AddPlainColumns(list, titles, MapCountKinds, 9, ColumnTexts, MapTypeCorpus);
        std::mt19937 random(11);
        for (int q = 0; q < kQueries; ++q) {
            std::vector<SentencePosition> result;
            HitSetChunk* set = NewHitSet();
            for (int t = 0; t < mapbench::kTexts; ++t)
                for (std::uint32_t s = 1; s <= kSentencesPerText; ++s)
                    if (random() % 5 == 0) {
                        result.push_back(MakeSentencePosition(static_cast<std::uint32_t>(t), s));
                        AppendToHitSet(set, result.back(), 1);
                    }
            AddColumn(list, -1, nullptr, "query", ColumnQuery, 0, 0, MapTypeCorpus, set,
                      static_cast<std::int32_t>(result.size()));
            results.push_back(std::move(result));
        }
        SetCurrentColumnList(list);
        root = MakeCorpusMapOutline(corpus().variable("role"), "Bench", nullptr);
        MapUnitFiles files;
        for (VAR* n = root; n; n = NextWithin(n, root)) {
            std::uint32_t count = 0, total = 0, second = 0;
            HitSetChunk* set = static_cast<VAR_V*>(n)->GetPositionSet(count, total, second, &files);
            std::vector<SentencePosition> units;
            for (HitSetChunk* c = set; c; c = c->next)
                units.insert(units.end(), c->positions, c->positions + c->used);
            DeleteHitSet(set);
            row_units.push_back(std::move(units));
            ++rows;
        }
    }
    ~Table()
    {
        DeleteMapOutline(root);
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(list);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Every query cell of every row emptied again, untimed.
    void empty_cells()
    {
        for (int q = 0; q < kQueries; ++q)
            SetCellInTree(root, MapCountKinds + q, CellEmpty);
    }
};

Table& table()
{
    static Table t;
    return t;
}

std::size_t intersection_counts()
{
    std::size_t sum = 0;
    for (const std::vector<SentencePosition>& units : table().row_units)
        for (const std::vector<SentencePosition>& result : table().results) {
            std::size_t n = 0;
            std::set_intersection(units.begin(), units.end(), result.begin(), result.end(), Counter{&n});
            sum += n;
        }
    return sum;
}

// The best form for a few units against a large result: each unit looked up.
std::size_t lookup_counts()
{
    std::size_t sum = 0;
    for (const std::vector<SentencePosition>& units : table().row_units)
        for (const std::vector<SentencePosition>& result : table().results) {
            if (units.size() * 16 < result.size()) {
                for (SentencePosition p : units)
                    sum += std::binary_search(result.begin(), result.end(), p);
            } else {
                std::size_t n = 0;
                std::set_intersection(units.begin(), units.end(), result.begin(), result.end(), Counter{&n});
                sum += n;
            }
        }
    return sum;
}

std::size_t cell_sum()
{
    std::size_t sum = 0;
    for (VAR* n = table().root; n; n = NextWithin(n, table().root))
        for (int q = 0; q < kQueries; ++q)
            sum += GetCell(static_cast<VAR_V*>(n)->cells, MapCountKinds + q);
    return sum;
}

void fill(benchmark::State& state, std::size_t (*baseline)())
{
    if (!table().root) {
        state.SkipWithError("the synthetic corpus was not made");
        return;
    }
    bench::RunBesideBaseline(
        state, "Mcells/s", static_cast<double>(table().rows) * kQueries / 1e6,
        [] {
            table().empty_cells();
            return bench::Timed([] { FillCellsOfTree(table().root, false); });
        },
        [baseline] { benchmark::DoNotOptimize(baseline()); });
    state.counters["rows"] = static_cast<double>(table().rows);
    if (cell_sum() != intersection_counts())
        state.SkipWithError("the cells differ from the baseline's counts");
}

void BM_QueryCellsOfEveryRow(benchmark::State& state) { fill(state, intersection_counts); }
void BM_QueryCellsOfEveryRowAgainstLookups(benchmark::State& state) { fill(state, lookup_counts); }
BENCHMARK(BM_QueryCellsOfEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QueryCellsOfEveryRowAgainstLookups)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- a test over 200 children ----

constexpr int kChildren = 200;

struct TestedRow {
    HEADFRAME* list = new HEADFRAME;
    VAR_V* root = new VAR_V;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs; // (a, b) of each child
    std::uint32_t a = 0, b = 0;
    int column = 0;

    TestedRow()
    {
        AddColumn(list, -1, nullptr, "a", ColumnQuery, 0, 0, MapTypeCorpus, nullptr, 0);
        AddColumn(list, -1, nullptr, "b", ColumnQuery, 0, 0, MapTypeCorpus, nullptr, 0);
        column = 2;
        AddDerivedColumn(list, column, 20, 0, 1, 3, MapTypeCorpus); // the chi-square statistic
        SetCurrentColumnList(list);
        // b is ten times a over the row, so that the children's expected
        // counts fill the row exactly (no rest cell) and none is small.
        std::mt19937 random(5);
        int jitter = 0;
        for (int i = 0; i < kChildren; ++i) {
            const auto ca = static_cast<std::uint32_t>(20 + random() % 200);
            const int shift = i + 1 < kChildren ? static_cast<int>(random() % 101) - 50 : -jitter;
            jitter += shift;
            const auto cb = static_cast<std::uint32_t>(static_cast<int>(10 * ca) + shift);
            pairs.emplace_back(ca, cb);
            a += ca;
            b += cb;
            auto* child = new VAR_V;
            ABSTREE::AppendChild(root, child);
            child->EnsureStatFrame();
            SetCell(child->cells, 0, ca);
            SetCell(child->cells, 1, cb);
        }
        root->EnsureStatFrame();
        SetCell(root->cells, 0, a);
        SetCell(root->cells, 1, b);
    }
    ~TestedRow()
    {
        ABSTREE::DeleteTree(root);
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(list);
    }
};

double plain_chi_square(const TestedRow& t)
{
    const double r = static_cast<double>(t.a) / t.b;
    double sum = 0;
    for (const auto& [ca, cb] : t.pairs) {
        const double e = std::trunc(cb * 100.0 * r + 0.5) / 100;
        sum += (ca - e) * (ca - e) / e;
    }
    return sum;
}

void BM_TestOverTwoHundredChildren(benchmark::State& state)
{
    TestedRow t;
    float ours = 0;
    bench::RunBesideBaseline(
        state, "tests/s", 1,
        [&] {
            SetCell(t.root->cells, t.column, CellEmpty);
            ComputeDerivedCells(t.root);
            ours = std::bit_cast<float>(GetCell(t.root->cells, t.column));
        },
        [&] { benchmark::DoNotOptimize(plain_chi_square(t)); });
    const double reference = plain_chi_square(t);
    if (std::fabs(ours - reference) > 1e-3 * reference)
        state.SkipWithError("the statistic differs from the plain sum");
    state.counters["children"] = kChildren;
}
BENCHMARK(BM_TestOverTwoHundredChildren)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    CreatePool();
    return bench::Main(argc, argv);
}
