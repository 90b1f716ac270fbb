// pool_bench: the pool against malloc/free on the pattern of tree building,
// many small records of mixed sizes (16 to 256 bytes).
// - Cold: the first million records of a fresh process, each given its first
//   byte, through a new pool and through malloc, each side in a process of
//   its own so that neither finds memory the other has touched; the time and
//   the resident memory each takes.
// - Warm: one tree's worth of records made and then all freed, over and over.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "core/pool.h"
#include "core/random.h"

namespace {
constexpr int kBlocksPerTree = 4096;
constexpr int kColdBlocks = 1000000;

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

long resident_bytes()
{
    long pages_total = 0, pages_resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
        pages_resident = 0;
    std::fclose(statm);
    return pages_resident * sysconf(_SC_PAGESIZE);
}

struct ColdResult {
    double ns = 0;
    double bytes = 0;
};

// Runs `make` (which takes a size and answers a block) for the first million
// records in a child process; its time and the resident memory it added.
// With `warm`, the child first makes and frees as many records through `make`
// and `unmake`, untimed, so that the timed run finds its memory ready.
template <typename Make, typename Unmake = void (*)(void*)>
ColdResult in_fresh_process(Make make, bool warm = false, Unmake unmake = nullptr)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        std::vector<void*> blocks(kColdBlocks);
        if (warm) {
            for (int i = 0; i < kColdBlocks; ++i)
                blocks[static_cast<std::size_t>(i)] =
                    make(sizes()[static_cast<std::size_t>(i) % kBlocksPerTree]);
            for (void* block : blocks)
                unmake(block);
        }
        const long before = resident_bytes();
        ColdResult result;
        result.ns = bench::Timed([&] {
            for (int i = 0; i < kColdBlocks; ++i) {
                auto* block = static_cast<char*>(make(sizes()[static_cast<std::size_t>(i) % kBlocksPerTree]));
                block[0] = 1;
                blocks[static_cast<std::size_t>(i)] = block;
            }
        });
        benchmark::DoNotOptimize(blocks.data());
        result.bytes = static_cast<double>(resident_bytes() - before);
        if (write(pipe_ends[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
            _exit(1);
        _exit(0);
    }
    close(pipe_ends[1]);
    ColdResult result;
    if (read(pipe_ends[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = {};
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

void BM_ColdPool_VsMalloc(benchmark::State& state)
{
    sizes();
    bench::Comparison time;
    std::vector<double> pool_bytes, malloc_bytes;
    for (auto _ : state)
        time.Round(
            [&] {
                ColdResult r = in_fresh_process([](std::size_t size) {
                    static const bool made = (SetPoolPassThrough(false), CreatePool());
                    benchmark::DoNotOptimize(made);
                    return PoolAlloc(size);
                });
                pool_bytes.push_back(r.bytes);
                return r.ns;
            },
            [&] {
                ColdResult r = in_fresh_process([](std::size_t size) { return std::malloc(size); });
                malloc_bytes.push_back(r.bytes);
                return r.ns;
            });
    bench::Report(state, time, "Mblocks/s", kColdBlocks / 1e6);
    const double pool_mb = bench::Median(pool_bytes) / 1e6;
    const double malloc_mb = bench::Median(malloc_bytes) / 1e6;
    state.counters["pool_MB"] = pool_mb;
    state.counters["malloc_MB"] = malloc_mb;
    state.counters["x_memory"] = pool_mb / malloc_mb;
    char line[160];
    std::snprintf(line, sizeof line, "%-52s ours/baseline %7.3f   ours %12.3f MB   baseline %12.3f MB",
                  "cold pool memory (a million records)", pool_mb / malloc_mb, pool_mb, malloc_mb);
    bench::SummaryLines().emplace_back(line);
}
BENCHMARK(BM_ColdPool_VsMalloc)->Iterations(7)->Unit(benchmark::kMillisecond);

// The same cold pool beside malloc that has made and freed a million records
// before: the floor of a program that recycles, for reference.
void BM_ColdPool_VsWarmMalloc(benchmark::State& state)
{
    sizes();
    bench::Comparison time;
    for (auto _ : state)
        time.Round(
            [&] {
                return in_fresh_process([](std::size_t size) {
                           static const bool made = (SetPoolPassThrough(false), CreatePool());
                           benchmark::DoNotOptimize(made);
                           return PoolAlloc(size);
                       })
                    .ns;
            },
            [&] {
                return in_fresh_process([](std::size_t size) { return std::malloc(size); }, true,
                                        [](void* block) { std::free(block); })
                    .ns;
            });
    bench::Report(state, time, "Mblocks/s", kColdBlocks / 1e6);
}
BENCHMARK(BM_ColdPool_VsWarmMalloc)->Iterations(7)->Unit(benchmark::kMillisecond);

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

void BM_WarmTreeBuilding_PoolVsMalloc(benchmark::State& state)
{
    SetPoolPassThrough(false);
    CreatePool();
    std::vector<void*> blocks(kBlocksPerTree);
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { pool_round(blocks); }, [&] { malloc_round(blocks); });
    DestroyPool();
    bench::Report(state, c, "Mblocks/s", kBlocksPerTree / 1e6);
}
BENCHMARK(BM_WarmTreeBuilding_PoolVsMalloc);
} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
