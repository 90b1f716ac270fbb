// tree_cache_later_bench: every tree of a search's hit units handed to the
// tree cache's ring, in units a second. Ours hands each unit over unread
// (InsertIntoTreeCacheLater) and then reads the trees left in the ring
// (SettlePendingTrees), so that both sides end with the same 32 trees read;
// the baseline loads each unit's tree and hands it over at once
// (LoadTreeAtPosition, AddTreeToCache, InsertIntoTreeCache), as the search
// does with a tree it has built anyway. Every sentence of the benchmark corpus
// stands for a hit unit.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"

#include <string>
#include <vector>

namespace {

const std::vector<SentencePosition>& units()
{
    static const std::vector<SentencePosition> positions = [] {
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("tree_cache_later: " + why + ": nothing measured");
            return std::vector<SentencePosition>{};
        }
        return CorpusSentencesByOffsetFiles();
    }();
    return positions;
}

// The keys of the ring's trees, oldest first, and whether each was read.
std::string ring_picture()
{
    std::string picture;
    for (int i = 0; TreeRing && i < TreeRing->count; ++i) {
        const int slot = (TreeRing->head + i) & TreeRing->mask;
        picture += std::to_string(TreeRing->keys[slot]);
        picture += TreeRing->trees[slot] && TreeRing->trees[slot] != PendingTreeMark ? " " : "? ";
    }
    return picture;
}

void BM_HandHitUnitsToTheRing(benchmark::State& state)
{
    const std::vector<SentencePosition>& hits = units();
    if (hits.empty()) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    std::string ours_ring;
    std::string baseline_ring;
    bench::RunBesideBaseline(
        state, "units/s", static_cast<double>(hits.size()),
        [&] {
            CreateTreeCache();
            for (SentencePosition unit : hits)
                InsertIntoTreeCacheLater(unit);
            SettlePendingTrees();
            ours_ring = ring_picture();
            FreeTreeCache();
        },
        [&] {
            CreateTreeCache();
            CorpusFileState files;
            for (SentencePosition unit : hits) {
                WordRecord* first_word = nullptr;
                TreeNode* tree = LoadTreeAtPosition(first_word, unit, nullptr, 0, files);
                AddTreeToCache(tree, unit);
                InsertIntoTreeCache(tree, unit);
            }
            CloseCorpusFiles(files);
            baseline_ring = ring_picture();
            FreeTreeCache();
        });
    if (ours_ring != baseline_ring)
        state.SkipWithError("the two rings differ");
}

BENCHMARK(BM_HandHitUnitsToTheRing)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
