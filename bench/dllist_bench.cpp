// dllist_bench: pointer lists of 100,000 entries against std::vector: sorted
// insertion (SearchSorted + InsertAt against lower_bound + insert), lookups in
// the sorted list (SearchSorted against lower_bound) and sorting
// (MergeSortBlocks against std::sort). Each pair runs alternately on the same
// keys; the best time of each counts, and the list/vector ratios are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/dllist.h"
#include "core/pool.h"
#include "core/ptrlist.h"

namespace {

constexpr int kEntries = 100000;

// Keys are stored as the pointers themselves, compared as numbers.
std::vector<std::uintptr_t> make_keys()
{
    std::vector<std::uintptr_t> keys;
    unsigned state = 7;
    for (int i = 0; i < kEntries; ++i) {
        state = state * 214013u + 2531011u;
        std::uintptr_t high = (state >> 16) & 0x7FFF;
        state = state * 214013u + 2531011u;
        keys.push_back(high << 15 | ((state >> 16) & 0x7FFF));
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

struct Pair {
    const char* name;
    double best_list = 1e300;
    double best_vector = 1e300;
};
Pair g_insert{"sorted insertion"}, g_search{"sorted search"}, g_sort{"sort"};

double ns_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const Pair& pair)
{
    state.counters["list_ns"] = pair.best_list;
    state.counters["vector_ns"] = pair.best_vector;
    state.counters["ratio"] = pair.best_list / pair.best_vector;
}

void BM_SortedInsert_ListVsVector(benchmark::State& state)
{
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DLLIST* list = list_sorted_insert();
        g_insert.best_list = std::min(g_insert.best_list, ns_since(t0));
        DLLIST::DeleteList(list);
        t0 = std::chrono::steady_clock::now();
        auto v = vector_sorted_insert();
        g_insert.best_vector = std::min(g_insert.best_vector, ns_since(t0));
        benchmark::DoNotOptimize(v.data());
    }
    report(state, g_insert);
}

void BM_SortedSearch_ListVsVector(benchmark::State& state)
{
    DLLIST* list = list_sorted_insert();
    auto v = vector_sorted_insert();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        long a = list_search(list);
        g_search.best_list = std::min(g_search.best_list, ns_since(t0));
        t0 = std::chrono::steady_clock::now();
        long b = vector_search(v);
        g_search.best_vector = std::min(g_search.best_vector, ns_since(t0));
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
        auto t0 = std::chrono::steady_clock::now();
        list = DLLIST::MergeSortBlocks(list, compare_pointers);
        g_sort.best_list = std::min(g_sort.best_list, ns_since(t0));
        t0 = std::chrono::steady_clock::now();
        std::sort(v.begin(), v.end());
        g_sort.best_vector = std::min(g_sort.best_vector, ns_since(t0));
        benchmark::DoNotOptimize(v.data());
        DLLIST::DeleteList(list);
    }
    report(state, g_sort);
}

BENCHMARK(BM_SortedInsert_ListVsVector)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortedSearch_ListVsVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_MergeSortBlocksVsStdSort)->Unit(benchmark::kMillisecond);

}  // namespace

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
        if (pair->best_vector < 1e300)
            std::printf("%s of %d: PTRLIST %.2f ms, std::vector %.2f ms: list/vector ratio %.2f\n",
                        pair->name, kEntries, pair->best_list / 1e6, pair->best_vector / 1e6,
                        pair->best_list / pair->best_vector);
    DestroyPool();
    return 0;
}
