// tree_stage_bench: the matcher's tree stage over the trees of the benchmark
// corpus, for a one-node, a two-node and a five-node fragment leaf. Ours is
// the leaf's own match (CQUERY::MatchTree: gathering, pruning and arranging
// candidates, the arrangements kept on the leaf until its next match); the
// baseline is the brute-force matcher of the tests, which tries every
// assignment of corpus nodes to fragment nodes, over the same trees held in
// memory. Loading the trees from the corpus files is measured apart, and the
// summary lines tell where our time goes: bringing the trees in, gathering,
// pruning and arranging. The row "with prefilter" passes over every sentence
// as the search does with the prefilter (query/tree_prefilter.h): a tree is
// brought in and matched only when its compact record is not rejected; the
// baseline brings in and matches every tree. The row "on the record" does the
// same with the match answered on the compact record (query/compact_match.h),
// the tree brought in and matched only where that declines; its baseline
// brings in and matches every tree, and both sum the match counts.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include "bench/bench_corpus.h"
#include "bench/bench_support.h"

#include "core/charset_compare.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "platform/file_paths.h"
#include "query/arrangements.h"
#include "query/compact_match.h"
#include "query/cquery.h"
#include "query/tree_prefilter.h"
#include "query/tree_stage.h"
#include "support/fragment_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The brute-force matcher is slow on large fragments: both sides match the
// same slice of the corpus's trees.
constexpr std::size_t kSliceTrees = 3000;

struct LoadedTree {
    TreeNode* tree;
    WordRecord* firstWord;
};

struct Corpus {
    bool open = false;
    std::vector<SentencePosition> positions;
    std::vector<LoadedTree> trees;
    double loadNs = 0; // loading every tree from the files
};

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        CreatePool(); // trees, candidates and arrangements come from the pool, as in the program
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("tree_stage: " + why + ": nothing measured");
            return result;
        }
        result.positions = CorpusSentencesByOffsetFiles();
        result.loadNs = bench::Timed([&] {
            CorpusFileState state;
            for (SentencePosition position : result.positions) {
                WordRecord* first = nullptr;
                if (TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state))
                    result.trees.push_back({tree, first});
            }
            CloseCorpusFiles(state);
        });
        result.open = !result.trees.empty();
        if (result.open) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "tree_stage: loading %zu trees from the corpus files: %.0f trees/s",
                          result.trees.size(), result.trees.size() / (result.loadNs / 1e9));
            bench::SummaryLines().push_back(line);
        }
        return result;
    }();
    return c;
}

// A fragment leaf made and prepared as the search prepares it.
struct Leaf {
    CQUERY* leaf = nullptr;

    explicit Leaf(const char* text)
    {
        SetNewQueryOptionWord(1);
        TreeNode* fragment = bench::ReadFragmentText(text);
        if (!fragment)
            return;
        leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, fragment, FragmentTree);
        if (leaf && (!leaf->workingCopy || !CQUERY::PrepareLeavesForMatching(leaf))) {
            CQUERY::Delete(leaf);
            leaf = nullptr;
        }
    }
    ~Leaf() { CQUERY::Delete(leaf); }
    Leaf(const Leaf&) = delete;
    Leaf& operator=(const Leaf&) = delete;

    int match(const LoadedTree& t) const { return leaf->MatchTree(t.tree, t.firstWord); }
};

const char* const kFragments[] = {
    "NP\n",
    "NP\n ART :{the}\n",
    "CL\n NP\n  ART\n  N\n VP\n",
};
const char* const kNames[] = {"one node", "two nodes", "five nodes"};

void BM_TreeStage(benchmark::State& state)
{
    Corpus& c = corpus();
    if (!c.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    Leaf f(kFragments[which]);
    if (!f.leaf) {
        state.SkipWithError("the fragment was not read");
        return;
    }
    const std::size_t n = std::min(kSliceTrees, c.trees.size());
    long ours = 0, baseline = 0;
    bench::Comparison comparison;
    for (auto _ : state)
        comparison.Round(
            [&] {
                ours = 0;
                for (std::size_t i = 0; i < n; ++i)
                    ours += f.match(c.trees[i]);
            },
            [&] {
                baseline = 0;
                for (std::size_t i = 0; i < n; ++i)
                    baseline += MatchFragmentByBruteForce(f.leaf->workingCopy, c.trees[i].tree, 1).count;
            });
    bench::Report(state, comparison, "trees/s", static_cast<double>(n));
    if (ours != baseline)
        state.SkipWithError("the two sides counted different numbers of matches");
    state.SetLabel(kNames[which]);
}

// Our stage over every tree of the corpus as the search meets them: each
// tree brought in from the files (and freed again), then matched by the
// leaf while it is fresh; then the same work again on that tree timed by
// halves (gathering, pruning, arranging) for the shares.
void BM_TreeStageFullPass(benchmark::State& state)
{
    Corpus& c = corpus();
    if (!c.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    Leaf f(kFragments[which]);
    if (!f.leaf) {
        state.SkipWithError("the fragment was not read");
        return;
    }
    CQUERY* leaf = f.leaf;
    const ArrangementOwner owner{leaf, leaf->originNode, leaf->topNode};
    const auto since = [](bench::Clock::time_point from) {
        return std::chrono::duration<double, std::nano>(bench::Clock::now() - from).count();
    };
    std::vector<double> loadNs, wholeNs, gatherNs, pruneNs, arrangeNs;
    long matches = 0, split = 0, trees = 0;
    for (auto _ : state) {
        double loading = 0, whole = 0, gathering = 0, pruning = 0, arranging = 0;
        matches = split = trees = 0;
        CorpusFileState files;
        for (SentencePosition position : c.positions) {
            auto t0 = bench::Clock::now();
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, files);
            loading += since(t0);
            if (!tree)
                continue;
            ++trees;
            t0 = bench::Clock::now();
            matches += leaf->MatchTree(tree, first);
            whole += since(t0);

            t0 = bench::Clock::now();
            int ok = GatherFragmentCandidates(tree, leaf->orderRecords, leaf->orderCount, first,
                                              static_cast<int>(leaf->options));
            gathering += since(t0);
            if (ok) {
                t0 = bench::Clock::now();
                ok = PruneFragmentCandidates(leaf->workingCopy, leaf->firstWord, leaf->orderCount);
                pruning += since(t0);
            }
            if (ok) {
                t0 = bench::Clock::now();
                int count = 0;
                FreeArrangementBlocks(CollectArrangements(leaf->workingCopy, leaf->firstWord, count,
                                                          leaf->orderCount, leaf->orderExtra, &owner));
                arranging += since(t0);
                split += count;
            }
            t0 = bench::Clock::now();
            TreeNode::DeleteTree(tree);
            loading += since(t0);
        }
        CloseCorpusFiles(files);
        loadNs.push_back(loading);
        wholeNs.push_back(whole);
        gatherNs.push_back(gathering);
        pruneNs.push_back(pruning);
        arrangeNs.push_back(arranging);
    }
    if (split != matches) {
        state.SkipWithError("the timed halves counted other matches than the leaf");
        return;
    }
    const double loading = bench::Median(loadNs), whole = bench::Median(wholeNs),
                 gathering = bench::Median(gatherNs), pruning = bench::Median(pruneNs),
                 arranging = bench::Median(arrangeNs);
    const double parts = gathering + pruning + arranging;
    state.counters["trees/s"] = trees / (whole / 1e9);
    state.counters["matches"] = static_cast<double>(matches);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "tree_stage %-10s %ld trees, %ld matches: stage %.1f ms, %.0f trees/s; bringing the trees in %.1f "
        "ms, "
        "%.0f trees/s; both %.0f trees/s; of the stage gathering %.0f%%, pruning %.0f%%, arranging %.0f%%",
        kNames[which], trees, matches, whole / 1e6, trees / (whole / 1e9), loading / 1e6,
        trees / (loading / 1e9), trees / ((whole + loading) / 1e9), 100 * gathering / parts,
        100 * pruning / parts, 100 * arranging / parts);
    bench::SummaryLines().push_back(line);
    state.SetLabel(kNames[which]);
}

// One pass over every sentence, each tree loaded, matched and freed; with
// the prefilter, only the trees whose record it does not reject.
long pass_over_corpus(const Corpus& c, CQUERY* leaf, bool prefilter, long& rejected)
{
    long matches = 0;
    rejected = 0;
    TreePrefilter* filter = prefilter ? NewTreePrefilter(leaf) : nullptr;
    std::vector<CompactNodeView> nodes;
    CorpusFileState files;
    for (SentencePosition position : c.positions) {
        CompactTreeFile* file = nullptr;
        long offset = -1;
        if (filter && FindCompactTreeRecord(position, files, file, offset) &&
            ReadCompactRecordNodes(file, offset, nodes) && TreePrefilterRejects(filter, leaf, file, nodes)) {
            ++rejected;
            continue;
        }
        WordRecord* first = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, files);
        if (!tree)
            continue;
        matches += leaf->MatchTree(tree, first) > 0;
        TreeNode::DeleteTree(tree);
    }
    CloseCorpusFiles(files);
    DeleteTreePrefilter(filter);
    return matches;
}

const char* const kPrefilterFragments[] = {
    "NP\n ART :{the}\n",
    "CL\n VP\n  V :{'s}\n",
    "N [D+]\n",
};

void BM_TreeStageWithPrefilter(benchmark::State& state)
{
    Corpus& c = corpus();
    if (!c.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    Leaf f(kPrefilterFragments[which]);
    if (!f.leaf) {
        state.SkipWithError("the fragment was not read");
        return;
    }
    long ours = 0, baseline = 0, rejected = 0, none = 0;
    bench::Comparison comparison;
    for (auto _ : state)
        comparison.Round([&] { ours = pass_over_corpus(c, f.leaf, true, rejected); },
                         [&] { baseline = pass_over_corpus(c, f.leaf, false, none); });
    bench::Report(state, comparison, "trees/s", static_cast<double>(c.positions.size()));
    if (ours != baseline) {
        state.SkipWithError("the two sides found different trees matching");
        return;
    }
    char line[300];
    std::snprintf(line, sizeof line,
                  "tree_stage with prefilter %-24s %zu trees, %ld matching, %ld rejected from their records: "
                  "%.0f ms against %.0f ms",
                  kPrefilterFragments[which], c.positions.size(), ours, rejected, comparison.OursNs() / 1e6,
                  comparison.BaselineNs() / 1e6);
    for (char* p = line; *p; ++p)
        if (*p == '\n')
            *p = ' ';
    bench::SummaryLines().push_back(line);
    state.SetLabel("with prefilter");
}

// One pass over every sentence: the sum of the leaf's match counts. With the
// matcher on the record, a tree is brought in and matched only where it
// declines; `answered` counts the records it answered.
long counted_pass(const Corpus& c, CQUERY* leaf, CompactMatcher* matcher, long& answered)
{
    long matches = 0;
    answered = 0;
    std::vector<CompactNodeView> nodes;
    CorpusFileState files;
    for (SentencePosition position : c.positions) {
        CompactTreeFile* file = nullptr;
        long offset = -1;
        int count = 0;
        if (matcher && FindCompactTreeRecord(position, files, file, offset) &&
            ReadCompactRecordNodes(file, offset, nodes) &&
            CompactMatchAnswers(matcher, leaf, file, nodes, count)) {
            ++answered;
            matches += count;
            continue;
        }
        WordRecord* first = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, files);
        if (!tree)
            continue;
        TooManyArrangements = false;
        matches += leaf->MatchTree(tree, first);
        leaf->FreeMatchArrangements();
        TreeNode::DeleteTree(tree);
    }
    CloseCorpusFiles(files);
    return matches;
}

const char* const kRecordFragments[] = {
    "NP\n",
    "NP\n ART :{the}\n",
    "VP\n NP [P]\n",
    "CL\n NP\n  ART\n  N\n VP\n",
    "NP\n ART\n N\n",
    "NP\n ART\n ADJ\n N\n",
    "CL\n NP [P]\n  N\n VP [P]\n  V\n",
    "NP\n ART\n ADJ [N+]\n N\n",
    "CL\n NP [N?]\n VP\n",
};
const char* const kRecordNames[] = {"one node",       "two nodes", "two nodes [P]", "five nodes",  "siblings",
                                    "three siblings", "inner [P]", "after [N+]",    "unknown [N?]"};

void BM_TreeStageOnTheRecord(benchmark::State& state)
{
    Corpus& c = corpus();
    if (!c.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    Leaf f(kRecordFragments[which]);
    if (!f.leaf) {
        state.SkipWithError("the fragment was not read");
        return;
    }
    CompactMatcher* matcher = NewCompactMatcher(f.leaf);
    long ours = 0, baseline = 0, answered = 0, none = 0;
    bench::Comparison comparison;
    for (auto _ : state)
        comparison.Round([&] { ours = counted_pass(c, f.leaf, matcher, answered); },
                         [&] { baseline = counted_pass(c, f.leaf, nullptr, none); });
    DeleteCompactMatcher(matcher);
    bench::Report(state, comparison, "trees/s", static_cast<double>(c.positions.size()));
    if (ours != baseline) {
        state.SkipWithError("the two sides counted different matches");
        return;
    }
    const double trees = static_cast<double>(c.positions.size());
    char line[400];
    std::snprintf(
        line, sizeof line,
        "tree_stage on the record %-13s %zu trees, %ld matches, %ld answered on the record (%.1f%%): "
        "%.0f trees/s against %.0f trees/s loading and matching every tree",
        kRecordNames[which], c.positions.size(), ours, answered, 100.0 * answered / trees,
        trees / (comparison.OursNs() / 1e9), trees / (comparison.BaselineNs() / 1e9));
    bench::SummaryLines().push_back(line);
    state.SetLabel(kRecordNames[which]);
}

} // namespace

BENCHMARK(BM_TreeStage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TreeStageFullPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeStageWithPrefilter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeStageOnTheRecord)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) { return bench::Main(argc, argv); }
