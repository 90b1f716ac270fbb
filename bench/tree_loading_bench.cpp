// tree_loading_bench: every tree of the benchmark corpus loaded by its
// position through the per-text files as the corpus is built
// (LoadTreeAtPosition: the offset file, then the compact tree file, one
// text's files kept open while its sentences come), in trees a second, beside
// the same trees read in order from the tree files with no offset file at
// all, which is the least reading every tree from its text can cost. Two
// kinds of round:
// with the files dropped from the system's cache first (cold) and with them
// cached (warm); and trees taken back from the tree cache's ring.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "corpus/word_class_ids.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Corpus {
    bool open = false;
    std::vector<SentencePosition> positions;
    std::vector<std::string> files; // every tree and offset file, as POSIX paths
    std::vector<std::string> treeFiles;
};

const Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        // The program reads its trees with the pool in place (shell/main.cpp).
        CreatePool();
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("tree_loading: " + why + ": nothing measured");
            return result;
        }
        for (int t = 0; t < TotalTexts; ++t) {
            const std::string cix = ToPosixPath(TextFilePath(IndexFolder, t, "CIX"));
            const std::string cor = ToPosixPath(TextFilePath(CorpusFileFolder, t, "COR"));
            result.files.push_back(cix);
            result.files.push_back(cor);
            result.files.push_back(ToPosixPath(TextFilePath(CorpusFileFolder, t, CompactTreeExtension)));
            result.treeFiles.push_back(cor);
        }
        result.positions = CorpusSentencesByOffsetFiles();
        result.open = !result.positions.empty();
        return result;
    }();
    return c;
}

// Asks the system to forget the cached pages of every corpus file.
void drop_file_cache()
{
    for (const std::string& path : corpus().files) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

long load_every_tree()
{
    CorpusFileState state;
    long trees = 0;
    for (SentencePosition position : corpus().positions) {
        WordRecord* first = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
        trees += tree != nullptr;
        TreeNode::DeleteTree(tree);
    }
    CloseCorpusFiles(state);
    return trees;
}

// The baseline: each tree file read from its start, tree after tree.
long read_every_tree_in_order()
{
    const bool saved = BlankLineMode;
    BlankLineMode = true;
    long trees = 0;
    for (const std::string& path : corpus().treeFiles) {
        std::FILE* file = FileOpen(path.c_str(), "rb");
        if (!file)
            continue;
        for (;;) {
            TreeNode* root = TreeNode::NewCleared();
            ReadTree(root, file, 0);
            if (IsEmptyTree(root)) {
                TreeNode::DeleteTree(root);
                break;
            }
            FinishLoadedTree(root, true);
            TreeNode::DeleteTree(root);
            ++trees;
        }
        std::fclose(file);
    }
    BlankLineMode = saved;
    return trees;
}

void check_counts(benchmark::State& state, long ours, long baseline)
{
    if (ours != static_cast<long>(corpus().positions.size()) || baseline != ours)
        state.SkipWithError("the two sides loaded different numbers of trees");
}

void BM_LoadEveryTreeWarm(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    long ours = 0, baseline = 0;
    load_every_tree(); // the files into the system's cache
    bench::RunBesideBaseline(
        state, "trees/s", static_cast<double>(corpus().positions.size()), [&] { ours = load_every_tree(); },
        [&] { baseline = read_every_tree_in_order(); });
    check_counts(state, ours, baseline);
}

void BM_LoadEveryTreeCold(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    long ours = 0, baseline = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                drop_file_cache();
                return bench::Timed([&] { ours = load_every_tree(); });
            },
            [&] {
                drop_file_cache();
                return bench::Timed([&] { baseline = read_every_tree_in_order(); });
            });
    bench::Report(state, c, "trees/s", static_cast<double>(corpus().positions.size()));
    check_counts(state, ours, baseline);
}

// Trees the search just matched come back from the tree cache's ring: each
// tree is loaded, handed to the ring, and loaded again, which takes it back;
// beside loading it twice from the files.
void BM_LoadTreeFromTheRing(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const std::size_t n = std::min<std::size_t>(corpus().positions.size(), 4000);
    CreateTreeCache();
    auto twice = [&](bool through_ring) {
        CorpusFileState files;
        for (std::size_t i = 0; i < n; ++i) {
            const SentencePosition position = corpus().positions[i];
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, files);
            if (through_ring && tree) {
                AddTreeToCache(tree, position);
                InsertIntoTreeCache(tree, position);
            } else {
                TreeNode::DeleteTree(tree);
            }
            TreeNode::DeleteTree(LoadTreeAtPosition(first, position, nullptr, 0, files));
        }
        CloseCorpusFiles(files);
    };
    bench::RunBesideBaseline(
        state, "trees/s", static_cast<double>(n), [&] { twice(true); }, [&] { twice(false); });
    FreeTreeCache();
}

BENCHMARK(BM_LoadEveryTreeWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadEveryTreeCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadTreeFromTheRing)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
