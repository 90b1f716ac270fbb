// index_stage_bench: the fragment matcher's index stage on the benchmark
// corpus with its own indexes (CollectFragmentCandidates in candidate mode),
// per fragment: the time of one stage and the candidate sentences it leaves.
// A second set (NarrowedStage) times the stage as it runs against the plain
// stage that reads every posting whole, on the search benchmark's queries
// and the fragments below.
// Targets: a fragment anchored on a word or a rare label within 10 ms, none
// over 100 ms. Baseline: the same question (which sentences hold a node for
// every constraining fragment node, and a word for every fragment word with
// text) answered by scanning a compact in-memory copy of every sentence's
// labels and words with the same matchers, the best a scan can do.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/node_label.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "query/index_stage_services.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every sentence's node labels and leaf words, for the scan.
struct Sentence {
    std::vector<std::uint32_t> labels; // each label's codes, ended by its own terminator
    std::vector<std::uint32_t> starts; // where each label begins
    std::vector<std::string> words;
};

struct Corpus {
    bool open = false;
    std::vector<Sentence> sentences;
};

void copy_tree(const TreeNode* node, Sentence& out)
{
    if (node->label) {
        out.starts.push_back(static_cast<std::uint32_t>(out.labels.size()));
        const int length = NodeLabelLength(node->label);
        out.labels.insert(out.labels.end(), node->label, node->label + length + 1);
    }
    if (!node->firstChild && node->word && node->word->text)
        out.words.emplace_back(node->word->text);
    for (const TreeNode* c = node->firstChild; c; c = c->nextSibling)
        copy_tree(c, out);
}

const Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("index_stage: " + why + ": nothing measured");
            return result;
        }
        if (!bench::OpenSearchIndexes())
            return result;
        std::uint32_t count = 0;
        HitSetChunk* all = ReadCorpusUniverseSet(count);
        CorpusFileState state;
        for (const HitSetChunk* chunk = all; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i) {
                WordRecord* first = nullptr;
                TreeNode* root = LoadTreeAtPosition(first, chunk->positions[i], nullptr, 0, state);
                Sentence s;
                if (root)
                    copy_tree(root, s);
                TreeNode::DeleteTree(root);
                result.sentences.push_back(std::move(s));
            }
        CloseCorpusFiles(state);
        DeleteHitSet(all);
        result.open = !result.sentences.empty();
        return result;
    }();
    return c;
}

double thread_cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A fragment read from its text and prepared as the matcher prepares it.
TreeNode* prepare(const char* text)
{
    TreeNode* source = bench::ReadFragmentText(text);
    if (!source)
        return nullptr;
    TreeNode* prepared = CopyFragmentForSearch(source);
    TreeNode::DeleteTree(source);
    return prepared;
}

// What the scan asks of each sentence: a node for each logic, a word for
// each word pattern.
struct ScanQuestion {
    std::vector<const WILD_PROP*> logics;
    std::vector<const WILD_PROP*> words;
};

void collect_questions(TreeNode* node, ScanQuestion& q)
{
    if (node->spec && node->spec->logic && !NodeHasPlainPattern(node))
        q.logics.push_back(node->spec->logic);
    if (node->word && node->word->text && *node->word->text && CompileWordPattern(node->word) &&
        node->word->pattern)
        q.words.push_back(node->word->pattern);
    for (TreeNode* c = node->firstChild; c; c = c->nextSibling)
        collect_questions(c, q);
}

std::uint32_t scan(const ScanQuestion& q)
{
    std::uint32_t found = 0;
    for (const Sentence& s : corpus().sentences) {
        bool all = true;
        for (const WILD_PROP* logic : q.logics) {
            bool any = false;
            for (std::size_t k = 0; k < s.starts.size() && !any; ++k)
                any = MatchTagCodes(logic, s.labels.data() + s.starts[k]);
            all = all && any;
            if (!all)
                break;
        }
        for (std::size_t w = 0; all && w < q.words.size(); ++w) {
            bool any = false;
            for (std::size_t k = 0; k < s.words.size() && !any; ++k)
                any = MatchWordText(q.words[w], s.words[k].c_str());
            all = any;
        }
        found += all;
    }
    return found;
}

struct Fragment {
    const char* name;
    const char* text;
};

// Anchored on a word or a rare label first, then common labels and shapes.
const Fragment kFragments[] = {
    {"word_protein", "N :{protein}\n"},
    {"word_said_under_VP", "VP\n V :{said}\n"},
    {"word_s_under_clause", "CL\n VP\n  V :{'s}\n"},
    {"word_prefix_inter", "N :{inter*}\n"},
    {"rare_label_INTERJEC", "INTERJEC\n"},
    {"rare_label_in_clause", "CL\n FOREIGN [P]\n"},
    {"label_NP", "NP\n"},
    {"two_NPs", "CL\n NP [N+]\n NP\n"},
    {"NP_ART_N", "NP\n ART\n N\n"},
    {"negated_N_or_V", "(~N & ~V)\n"},
};

void BM_IndexStage(benchmark::State& state, const Fragment& fragment)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    TreeNode* f = prepare(fragment.text);
    if (!f) {
        state.SkipWithError("the fragment does not read");
        return;
    }
    ScanQuestion question;
    collect_questions(f, question);
    std::uint32_t candidates = 0, scanned = 0;
    // The machine may be shared: the thread's own processor time of each
    // stage is kept beside the clock's.
    std::vector<double> cpuNs;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                const double before = thread_cpu_ns();
                std::uint32_t count = 0, total = 0;
                HitSetChunk* set = CollectFragmentCandidates(f, count, total, 1, nullptr, 1);
                DeleteHitSet(set);
                candidates = count;
                cpuNs.push_back(thread_cpu_ns() - before);
            },
            [&] { scanned = scan(question); });
    bench::Report(state, c, "stages/s", 1);
    state.counters["ms"] = c.OursNs() / 1e6;
    state.counters["cpu_ms"] = bench::Median(cpuNs) / 1e6;
    state.counters["candidates"] = candidates;
    state.counters["scan_found"] = scanned;
    char line[256];
    std::snprintf(line, sizeof line,
                  "index_stage %-24s %8.3f ms (%8.3f ms processor)  %6u candidates (scan %6u, %zu sentences)",
                  fragment.name, c.OursNs() / 1e6, bench::Median(cpuNs) / 1e6, candidates, scanned,
                  corpus().sentences.size());
    bench::SummaryLines().push_back(line);
    TreeNode::DeleteTree(f);
}

// The search benchmark's fixed queries (bench/search_bench.cpp), then the
// fragments above.
const Fragment kSearchQueries[] = {
    {"VP_NP_P", "VP\n NP [P]\n"},
    {"CL_SU_NP_VP", "CL\n SU,NP\n VP\n"},
    {"NP_ART_N", "NP\n ART\n N\n"},
    {"NP_ADJ_NP_N", "NP\n ADJ [NP]\n N\n"},
    {"CL_NP_N_VP_V", "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n"},
    {"NP_NP_NP", "NP\n NP [N-]\n NP\n"},
    {"NP_ART_the", "NP\n ART :{the}\n"},
    {"N_ing_L", "N :{*ing} [L+]\n"},
    {"CL_VP_V_s", "CL\n VP\n  V :{'s}\n"},
    {"CONJUNC_and", "CONJUNC :{and}\n"},
    {"ADV_or_ADJ_L", "(ADV | ADJ) [L+]\n"},
    {"not_NP", "~NP\n"},
    {"CJ_NP_N", "#CJ,NP\n N\n"},
    {"N_D", "N [D+]\n"},
    {"CL_NP_W_VP", "CL\n NP :{*} [N-,W+]\n VP :{*}\n"},
};

// A set's entries and counts in one number, to hold two answers together.
std::uint64_t fingerprint(const HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    std::uint64_t h = (std::uint64_t{count} << 32) ^ total;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            h = (h ^ c->positions[i]) * 0x100000001B3u ^ c->counts[i];
    return h;
}

// The stage as it runs (words first, later postings narrowed to the
// candidates so far) against the plain stage (every posting read whole,
// lookups in fragment order), on the same fragment in the same mode as the
// search takes it: the ratio is the narrowing's gain. The answers must agree.
void BM_NarrowedStage(benchmark::State& state, const Fragment& fragment)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    TreeNode* f = prepare(fragment.text);
    if (!f) {
        state.SkipWithError("the fragment does not read");
        return;
    }
    const int mode = FragmentIsIndexOnly(f) ? 0 : 1;
    std::uint32_t candidates = 0;
    std::uint64_t prints[2] = {0, 0};
    auto stage = [&](bool narrow) {
        NarrowIndexLookups = narrow;
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = CollectFragmentCandidates(f, count, total, 1, nullptr, mode);
        prints[narrow ? 0 : 1] = fingerprint(set, count, total);
        DeleteHitSet(set);
        candidates = count;
    };
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { stage(true); }, [&] { stage(false); });
    NarrowIndexLookups = true;
    if (prints[0] != prints[1]) {
        state.SkipWithError("the narrowed stage's answer differs from the plain stage's");
        TreeNode::DeleteTree(f);
        return;
    }
    bench::Report(state, c, "stages/s", 1);
    state.counters["ms"] = c.OursNs() / 1e6;
    state.counters["plain_ms"] = c.BaselineNs() / 1e6;
    state.counters["candidates"] = candidates;
    char line[256];
    std::snprintf(line, sizeof line, "narrowed_stage %-22s %8.3f ms, plain %8.3f ms, ratio %5.2f, %6u %s",
                  fragment.name, c.OursNs() / 1e6, c.BaselineNs() / 1e6, c.Ratio(), candidates,
                  mode ? "candidates" : "sentences (index only)");
    bench::SummaryLines().push_back(line);
    TreeNode::DeleteTree(f);
}

const int registered = [] {
    for (const Fragment& fragment : kFragments)
        benchmark::RegisterBenchmark((std::string("IndexStage/") + fragment.name).c_str(),
                                     [&fragment](benchmark::State& state) { BM_IndexStage(state, fragment); })
            ->Iterations(6)
            ->Unit(benchmark::kMillisecond);
    for (const Fragment& fragment : kSearchQueries)
        benchmark::RegisterBenchmark(
            (std::string("NarrowedStage/") + fragment.name).c_str(),
            [&fragment](benchmark::State& state) { BM_NarrowedStage(state, fragment); })
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    for (const Fragment& fragment : kFragments)
        benchmark::RegisterBenchmark(
            (std::string("NarrowedStage/") + fragment.name).c_str(),
            [&fragment](benchmark::State& state) { BM_NarrowedStage(state, fragment); })
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
