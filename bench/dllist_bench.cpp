// dllist_bench: pointer lists of 100,000 entries against std::vector: sorted
// insertion (SearchSorted + InsertAt against lower_bound + insert), lookups in
// the sorted list (SearchSorted against lower_bound) and sorting
// (MergeSortBlocks against std::sort). Each pair runs alternately on the same
// keys; the best time of each counts, and the list/vector ratios are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "core/dllist.h"
#include "core/pool.h"
#include "core/ptrlist.h"
#include "core/random.h"

namespace {

constexpr int kEntries = 100000;

// Keys are stored as the pointers themselves, compared as numbers.
std::vector<std::uintptr_t> make_keys()
{
    std::vector<std::uintptr_t> keys;
    RandomGenerator random(7);
    for (int i = 0; i < kEntries; ++i) {
        auto high = static_cast<std::uintptr_t>(random.next());
        keys.push_back(high << 15 | static_cast<std::uintptr_t>(random.next()));
    }
    return keys;
}

const std::vector<std::uintptr_t>& keys()
{
    static const std::vector<std::uintptr_t> k = make_keys();
    return k;
}

int compare_pointers(const void* a, const void* b)
{
    std::uintptr_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return (x > y) - (x < y);
}

DLLIST* list_sorted_insert()
{
    DLLIST* list = new PTRLIST;
    for (std::uintptr_t key : keys()) {
        int index = 0;
        DLLIST* block = DLLIST::SearchSorted(list, &key, compare_pointers, index);
        DLLIST::InsertAt(block, &key, index);
    }
    return list;
}

std::vector<std::uintptr_t> vector_sorted_insert()
{
    std::vector<std::uintptr_t> v;
    for (std::uintptr_t key : keys())
        v.insert(std::lower_bound(v.begin(), v.end(), key), key);
    return v;
}

long list_search(DLLIST* list)
{
    long found = 0;
    for (std::uintptr_t key : keys()) {
        int index = 0;
        DLLIST* block = DLLIST::SearchSorted(list, &key, compare_pointers, index);
        found += index < block->count && compare_pointers(block->Element(index), &key) == 0;
    }
    return found;
}

long vector_search(const std::vector<std::uintptr_t>& v)
{
    long found = 0;
    for (std::uintptr_t key : keys()) {
        auto at = std::lower_bound(v.begin(), v.end(), key);
        found += at != v.end() && *at == key;
    }
    return found;
}

DLLIST* unsorted_list()
{
    DLLIST* list = new PTRLIST;
    for (std::uintptr_t key : keys())
        DLLIST::Append(list, &key);
    return list;
}

// The best times of the list (ours) and the vector (the baseline).
struct Pair {
    const char* name;
    bench::BestTimes best;
};
Pair g_insert{"sorted insertion", {}}, g_search{"sorted search", {}}, g_sort{"sort", {}};

void report(benchmark::State& state, const Pair& pair)
{
    state.counters["list_ns"] = pair.best.ours_ns;
    state.counters["vector_ns"] = pair.best.baseline_ns;
    state.counters["ratio"] = pair.best.Ratio();
}

void BM_SortedInsert_ListVsVector(benchmark::State& state)
{
    for (auto _ : state) {
        DLLIST* list = nullptr;
        std::vector<std::uintptr_t> v;
        g_insert.best.Round([&] { list = list_sorted_insert(); }, [&] { v = vector_sorted_insert(); });
        DLLIST::DeleteList(list);
        benchmark::DoNotOptimize(v.data());
    }
    report(state, g_insert);
}

void BM_SortedSearch_ListVsVector(benchmark::State& state)
{
    DLLIST* list = list_sorted_insert();
    auto v = vector_sorted_insert();
    for (auto _ : state) {
        long a = 0, b = 0;
        g_search.best.Round([&] { a = list_search(list); }, [&] { b = vector_search(v); });
        if (a != b || a != kEntries)
            state.SkipWithError("the two searches disagree");
    }
    DLLIST::DeleteList(list);
    report(state, g_search);
}

void BM_Sort_MergeSortBlocksVsStdSort(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DLLIST* list = unsorted_list();
        std::vector<std::uintptr_t> v = keys();
        state.ResumeTiming();
        g_sort.best.Round([&] { list = DLLIST::MergeSortBlocks(list, compare_pointers); },
                          [&] { std::sort(v.begin(), v.end()); });
        benchmark::DoNotOptimize(v.data());
        DLLIST::DeleteList(list);
    }
    report(state, g_sort);
}

BENCHMARK(BM_SortedInsert_ListVsVector)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortedSearch_ListVsVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_MergeSortBlocksVsStdSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    SetPoolPassThrough(false);
    CreatePool();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Pair* pair : {&g_insert, &g_search, &g_sort})
        if (pair->best.Measured())
            std::printf("%s of %d: PTRLIST %.2f ms, std::vector %.2f ms: list/vector ratio %.2f\n",
                        pair->name, kEntries, pair->best.ours_ns / 1e6, pair->best.baseline_ns / 1e6,
                        pair->best.Ratio());
    DestroyPool();
    return 0;
}
