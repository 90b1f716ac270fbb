// pool_bench: the pool against malloc/free on the pattern of tree building:
// many small records of mixed sizes (16 to 256 bytes) made, then all freed,
// over and over. Prints both times and the pool/malloc ratio (below 1: the
// pool is faster; it must not be above 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "core/pool.h"
#include "core/random.h"

namespace {
constexpr int kBlocksPerTree = 4096;

// Sizes of node records, word records, label arrays and list blocks: multiples
// of 8 from 16 to 256, most of them small, in a fixed pseudo-random order.
std::vector<std::size_t> tree_sizes()
{
    std::vector<std::size_t> sizes;
    RandomGenerator random(12345);
    for (int i = 0; i < kBlocksPerTree; ++i) {
        auto r = static_cast<unsigned>(random.next());
        std::size_t size = r % 4 == 0 ? 16 + 8 * (r / 4 % 31) : 16 + 8 * (r / 4 % 8);
        sizes.push_back(size);
    }
    return sizes;
}

const std::vector<std::size_t>& sizes()
{
    static const std::vector<std::size_t> s = tree_sizes();
    return s;
}

// One tree's worth of records made and then all freed, through the pool.
void pool_round(std::vector<void*>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = PoolAlloc(sizes()[i]);
        static_cast<char*>(blocks[i])[0] = 1;
    }
    benchmark::DoNotOptimize(blocks.data());
    for (void* block : blocks)
        FreeBlock(block);
}

// The same through malloc and free.
void malloc_round(std::vector<void*>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = std::malloc(sizes()[i]);
        static_cast<char*>(blocks[i])[0] = 1;
    }
    benchmark::DoNotOptimize(blocks.data());
    for (void* block : blocks)
        std::free(block);
}

void BM_TreeBuilding_Pool(benchmark::State& state)
{
    SetPoolPassThrough(false);
    CreatePool();
    std::vector<void*> blocks(kBlocksPerTree);
    for (auto _ : state)
        pool_round(blocks);
    DestroyPool();
    state.SetItemsProcessed(state.iterations() * kBlocksPerTree);
}

void BM_TreeBuilding_Malloc(benchmark::State& state)
{
    std::vector<void*> blocks(kBlocksPerTree);
    for (auto _ : state)
        malloc_round(blocks);
    state.SetItemsProcessed(state.iterations() * kBlocksPerTree);
}

// The two rounds alternate, each timed on its own, and the fastest of each
// counts: the ratio stays fair when other programs load the machine.
double g_best_pool_ns = 0;
double g_best_malloc_ns = 0;

void BM_TreeBuilding_PoolVsMalloc(benchmark::State& state)
{
    SetPoolPassThrough(false);
    CreatePool();
    std::vector<void*> blocks(kBlocksPerTree);
    bench::BestTimes best;
    for (auto _ : state)
        best.Round([&] { pool_round(blocks); }, [&] { malloc_round(blocks); });
    DestroyPool();
    g_best_pool_ns = best.ours_ns;
    g_best_malloc_ns = best.baseline_ns;
    state.counters["pool_ns"] = best.ours_ns;
    state.counters["malloc_ns"] = best.baseline_ns;
    state.counters["ratio"] = best.Ratio();
}

BENCHMARK(BM_TreeBuilding_Pool);
BENCHMARK(BM_TreeBuilding_Malloc);
BENCHMARK(BM_TreeBuilding_PoolVsMalloc);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_best_malloc_ns > 0)
        std::printf("best tree: pool %.0f ns, malloc/free %.0f ns: pool/malloc ratio %.2f\n", g_best_pool_ns,
                    g_best_malloc_ns, g_best_pool_ns / g_best_malloc_ns);
    return 0;
}
