// dllist_bench: pointer lists of 100,000 entries against std::vector: sorted
// insertion (SearchSorted + InsertAt against lower_bound + insert), lookups in
// the sorted list (SearchSorted against lower_bound) and sorting
// (MergeSortBlocks against std::sort), the baselines comparing through the
// same comparator. Keys are the same for both sides.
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
    // Every run gets the same sequence because the seed is fixed. Repeated keys are not filtered
    // out, so the lists and vectors built from it must cope with equal entries.
    std::vector<std::uintptr_t> keys;
    RandomGenerator random(7);
    for (int i = 0; i < kEntries; ++i) {
        auto high = static_cast<std::uintptr_t>(random.next());
        // Two draws make one key, the first moved up 15 bits: draws of 3 and 5 give 3 * 32768 + 5
        // = 98309.
        keys.push_back(high << 15 | static_cast<std::uintptr_t>(random.next()));
    }
    return keys;
}

const std::vector<std::uintptr_t>& keys()
{
    // Built on the first call and shared by reference afterwards, so both sides of a comparison
    // walk the same keys in the same order.
    static const std::vector<std::uintptr_t> k = make_keys();
    return k;
}

int compare_pointers(const void* a, const void* b)
{
    // The arguments point at the slots holding the keys, not at what the keys would address; a key
    // is just a number and must never be dereferenced.
    std::uintptr_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Subtracting the keys could overflow or be cut down to int and lose the sign. The two tests
    // give -1, 0 or 1: for 3 and 5, 0 - 1 = -1.
    return (x > y) - (x < y);
}

DLLIST* list_sorted_insert()
{
    DLLIST* list = new PTRLIST;
    for (std::uintptr_t key : keys()) {
        int index = 0;
        // The index counts within the returned block, not from the head of the list, so the two
        // must be passed on to InsertAt together.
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
        // A key above all entries can leave the index at the block's count, so the bound is tested
        // before Element reads the slot.
        found += index < block->count && compare_pointers(block->Element(index), &key) == 0;
    }
    return found;
}

long vector_search(const std::vector<std::uintptr_t>& v)
{
    long found = 0;
    const auto below = [](std::uintptr_t x, std::uintptr_t y) { return compare_pointers(&x, &y) < 0; };
    for (std::uintptr_t key : keys()) {
        auto at = std::lower_bound(v.begin(), v.end(), key, below);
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

void BM_SortedInsert_ListVsVector(benchmark::State& state)
{
    bench::Comparison c;
    for (auto _ : state) {
        DLLIST* list = nullptr;
        std::vector<std::uintptr_t> v;
        c.Round([&] { list = list_sorted_insert(); }, [&] { v = vector_sorted_insert(); });
        // The list is freed outside the round, so its deletion is not part of the insertion
        // measured.
        DLLIST::DeleteList(list);
        benchmark::DoNotOptimize(v.data());
    }
    bench::Report(state, c, "Minserts/s", kEntries / 1e6);
}

void BM_SortedSearch_ListVsVector(benchmark::State& state)
{
    DLLIST* list = list_sorted_insert();
    auto v = vector_sorted_insert();
    bench::Comparison c;
    for (auto _ : state) {
        long a = 0, b = 0;
        c.Round([&] { a = list_search(list); }, [&] { b = vector_search(v); });
        // Each key was inserted, so each lookup must succeed. Repeated keys don't lower the total,
        // as it counts lookups that hit and not distinct entries.
        if (a != b || a != kEntries)
            state.SkipWithError("the two searches disagree");
    }
    DLLIST::DeleteList(list);
    bench::Report(state, c, "Msearches/s", kEntries / 1e6);
}

void BM_Sort_MergeSortBlocksVsStdSort(benchmark::State& state)
{
    bench::Comparison c;
    for (auto _ : state) {
        DLLIST* list = nullptr;
        std::vector<std::uintptr_t> v;
        c.Round(
            [&] {
                DLLIST* unsorted = unsorted_list();
                // Only the time of the sort is returned to the round; building the unsorted list
                // comes before it. The result replaces the input list, and only the result is
                // deleted later.
                return bench::Timed([&] { list = DLLIST::MergeSortBlocks(unsorted, compare_pointers); });
            },
            [&] {
                // std::sort works in place, so every round needs a fresh copy of the shared keys,
                // made before the timing starts.
                v = keys();
                return bench::Timed([&] {
                    std::sort(v.begin(), v.end(), [](std::uintptr_t x, std::uintptr_t y) {
                        return compare_pointers(&x, &y) < 0;
                    });
                });
            });
        benchmark::DoNotOptimize(v.data());
        DLLIST::DeleteList(list);
    }
    bench::Report(state, c, "Mentries/s", kEntries / 1e6);
}

BENCHMARK(BM_SortedInsert_ListVsVector)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortedSearch_ListVsVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_MergeSortBlocksVsStdSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    SetPoolPassThrough(false);
    CreatePool();
    int result = bench::Main(argc, argv);
    // The benchmarks delete their lists before they return, so none is still in use when the pool
    // goes.
    DestroyPool();
    return result;
}
