// search_bench: the whole search of fragment queries on a built corpus, as
// the program runs it headless: the index stage, then the driver's pass over
// the candidates, one unit per step, every hit counted. Per query it prints
// the matching sentences and hits, the index-stage and tree-stage times,
// units per second, the step latency (p50, p99, max) and memory; then all
// queries again in one shared pass. Beside each query runs a plain scan (every
// tree read and matched, no index), alternating rounds, and the ratio
// ours / scan is printed. With --check every answer is held against the
// brute-force matcher over every tree of the corpus.
//
//   search_bench [--check] [--rounds N] [--no-prefilter | --versus-no-prefilter] [--no-record-match]
//                [--versus-no-file-cache]
//                [CORPUS [QUERY...]]
//
// The driver skips the units whose compact tree record the prefilter of
// every waiting query rejects (query/tree_prefilter.h); "[L trees loaded in
// S steps, R prefiltered]" tells how many. --no-prefilter loads every unit,
// as before the prefilter; --versus-no-prefilter makes that search the
// baseline in place of the scan (the ratio is then ours / without it).
// --versus-no-file-cache makes the baseline the same search with each text's
// files opened and closed as the search moves from text to text, as before
// they were kept open across searches (corpus/text_file_cache.h).
// A unit on whose compact record the matcher of every waiting query answers
// (query/compact_match.h) is not loaded unless it has a hit; "A on the
// record" tells how many; --no-record-match loads every unit the prefilter
// does not reject, as before.
//
// CORPUS is a built corpus folder (default: the benchmark corpus of the
// build, or VORLAN_BENCH_CORPUS). A QUERY is a fragment file (.qtf) or a
// fragment's text, lines separated by "\n" as two characters. Without
// queries a fixed set of fragments of every shape runs.
#include "bench/bench_corpus.h"
#include "bench/bench_support.h"

#include "core/charset_compare.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/text_file_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "query/cquery.h"
#include "query/index_stage.h"
#include "query/index_stage_services.h"
#include "query/query_file.h"
#include "query/query_registry.h"
#include "query/search_manager.h"
#include "support/fragment_oracle.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = bench::Clock;

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Resident memory now and at its peak, in MB.
double resident_mb()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peak_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The fixed query set: structural fragments of common nodes (full passes),
// word- and rare-label-anchored ones, sibling and word links, negation,
// alternatives, conjoins and ditto parts.
const char* const kDefaultQueries[] = {
    "VP\n NP [P]\n",       // NP directly under VP
    "CL\n SU,NP\n VP\n",   // a clause with a subject NP followed by a VP
    "NP\n ART\n N\n",      // article then noun in an NP
    "NP\n ADJ [NP]\n N\n", // an adjective right before a noun
    "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n",
    "NP\n NP [N-]\n NP\n",  // nested NPs as siblings
    "NP\n ART :{the}\n",    // word-anchored
    "N :{*ing} [L+]\n",     // wildcard word
    "CL\n VP\n  V :{'s}\n", // a rare word deep down
    "CONJUNC :{and}\n",     // a frequent word
    "(ADV | ADJ) [L+]\n",   // alternatives
    "~NP\n",                // negated logic
    "#CJ,NP\n N\n",         // a conjoin standing for its coordination
    "N [D+]\n",             // ditto parts
    "CL\n NP :{*} [N-,W+]\n VP :{*}\n",
};

struct Corpus {
    std::vector<SentencePosition> units;         // every sentence
    std::map<SentencePosition, TreeNode*> trees; // for --check and the scan, loaded once
    ~Corpus()
    {
        for (auto& [unit, tree] : trees)
            TreeNode::DeleteTree(tree);
    }
};

bool open_corpus(const std::string& folder, Corpus& corpus)
{
    std::string why;
    if (!bench::ReadBuiltCorpus(folder, why)) {
        std::fprintf(stderr, "search_bench: %s\n", why.c_str());
        return false;
    }
    if (!bench::OpenSearchIndexes()) {
        std::fprintf(stderr, "search_bench: the node indexes of %s do not open\n", folder.c_str());
        return false;
    }
    std::uint32_t count = 0;
    HitSetChunk* all = ReadCorpusUniverseSet(count);
    for (const HitSetChunk* chunk = all; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            corpus.units.push_back(chunk->positions[i]);
    DeleteHitSet(all);
    return !corpus.units.empty();
}

// The trees of every unit, read once for the checks and the scan.
void load_all_trees(Corpus& corpus)
{
    if (!corpus.trees.empty())
        return;
    CorpusFileState files;
    for (SentencePosition unit : corpus.units) {
        WordRecord* first = nullptr;
        if (TreeNode* tree = LoadTreeAtPosition(first, unit, nullptr, 0, files))
            corpus.trees[unit] = tree;
    }
    CloseCorpusFiles(files);
}

bool is_query_file(const std::string& argument)
{
    return argument.size() > 4 && argument.compare(argument.size() - 4, 4, ".qtf") == 0;
}

// A query as given: a fragment file's path, or a fragment's text with "\n"
// (two characters) for its line ends.
std::string query_text(const std::string& argument)
{
    if (is_query_file(argument))
        return argument;
    std::string text;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '\\' && i + 1 < argument.size() && argument[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += argument[i];
        }
    }
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

// The fragment leaf of a query: read from its file as the program opens a
// fragment file, or from its text.
CQUERY* make_leaf(const std::string& text)
{
    if (is_query_file(text)) {
        std::FILE* file = std::fopen(text.c_str(), "rb");
        if (!file) {
            std::fprintf(stderr, "search_bench: cannot read %s\n", text.c_str());
            return nullptr;
        }
        QueryFile contents;
        CQUERY* leaf = nullptr;
        if (ReadQueryFile(file, text.c_str(), "User", contents) && contents.kind == QueryFragment) {
            leaf = contents.leaf;
            contents.leaf = nullptr;
        }
        FreeQueryFile(contents);
        std::fclose(file);
        return leaf;
    }
    TreeNode* root = bench::ReadFragmentText(text);
    if (!root)
        return nullptr;
    return CQUERY::ConstructLeaf(QueryFragment, nullptr, root, FragmentTree);
}

struct RecordDeleter {
    void operator()(QueryResult* record) const
    {
        DestroyQueryResult(record);
        delete record;
    }
};
using RecordPtr = std::unique_ptr<QueryResult, RecordDeleter>;

// What one run of the whole search gives and costs.
struct Run {
    RecordPtr record;
    bool indexOnly = false;
    std::uint32_t candidates = 0;
    double indexMs = 0;
    double treeMs = 0;
    std::uint32_t steps = 0;
    std::uint32_t treesLoaded = 0;
    std::uint32_t prefiltered = 0;
    std::uint32_t recordMatched = 0;
    std::vector<double> stepUs;
};

bool NoPrefilter = false;
bool VersusNoPrefilter = false;
bool NoRecordMatch = false;
bool VersusNoFileCache = false;

// The index stage of the query into a new record; an index-only fragment is
// answered there.
RecordPtr index_stage(const std::string& text, Run& run)
{
    RecordPtr record(new QueryResult{});
    record->colourSlot = -1;
    record->prototype = make_leaf(text);
    if (!record->prototype || !record->prototype->searchCopy)
        return nullptr;
    const auto t0 = Clock::now();
    TreeNode* fragment = record->prototype->searchCopy;
    const int options = static_cast<int>(record->prototype->options);
    run.indexOnly = FragmentIsIndexOnly(fragment);
    std::uint32_t count = 0, total = 0;
    HitSetChunk* found =
        CollectFragmentCandidates(fragment, count, total, options, nullptr, run.indexOnly ? 0 : 1);
    if (run.indexOnly) {
        record->set = found;
        record->treeCount = count;
        record->hitCount = total;
        record->flags = ResultAnswered;
        record->progress = 100;
    } else {
        record->candidates = found;
        record->candidatesLeft = record->candidateTotal = count;
        record->flags = ResultSearching;
    }
    run.candidates = count;
    run.indexMs = ms_since(t0);
    return record;
}

// Steps the manager to the end of its pass, timing every step.
void run_pass(SearchManager& manager, Run& run)
{
    const auto t0 = Clock::now();
    for (;;) {
        int work = 0;
        const auto s0 = Clock::now();
        const int over = StepSearchManager(&manager, work);
        run.stepUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count());
        ++run.steps;
        if (over)
            break;
    }
    run.treeMs = ms_since(t0);
    run.treesLoaded = manager.treesLoaded;
    run.prefiltered = manager.prefiltered;
    run.recordMatched = manager.recordMatched;
}

Run search(const std::string& text)
{
    Run run;
    run.record = index_stage(text, run);
    if (!run.record || run.indexOnly || run.candidates == 0)
        return run;
    SearchManager manager;
    InitSearchManager(&manager);
    manager.noPrefilter = NoPrefilter;
    manager.noRecordMatch = NoRecordMatch;
    AddQueryToManager(&manager, run.record.get());
    run_pass(manager, run);
    FreeSearchManager(&manager);
    return run;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// The plain scan: every tree matched, no index, no driver.
std::uint64_t scan_all(Corpus& corpus, CQUERY* leaf)
{
    std::uint64_t hits = 0;
    CorpusFileState files;
    for (SentencePosition unit : corpus.units) {
        WordRecord* first = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first, unit, nullptr, 0, files);
        if (!tree)
            continue;
        hits += static_cast<std::uint64_t>(std::max(leaf->MatchTree(tree, first), 0));
        TreeNode::DeleteTree(tree);
    }
    CloseCorpusFiles(files);
    return hits;
}

// The brute-force answer over every tree against the record's set; the
// number of sentences on which they differ (the first few are printed). A
// search that ended early (a tree's matches overflowed the store) leaves its
// unsearched candidates in the record; those sentences have no answer yet and
// are not compared.
int check_against_brute_force(Corpus& corpus, const QueryResult* record)
{
    load_all_trees(corpus);
    const CQUERY* leaf = record->prototype;
    std::set<SentencePosition> unsearched;
    for (const HitSetChunk* chunk = record->candidates; chunk; chunk = chunk->next)
        unsearched.insert(chunk->positions, chunk->positions + chunk->used);
    std::map<SentencePosition, std::uint32_t> expected, got;
    for (const auto& [unit, tree] : corpus.trees) {
        if (unsearched.count(unit))
            continue;
        const OracleResult r =
            MatchFragmentByBruteForce(leaf->searchCopy, tree, static_cast<int>(leaf->options));
        if (r.count > 0 && !r.tooMany)
            expected[unit] = static_cast<std::uint32_t>(std::min(r.count, 255));
    }
    for (const HitSetChunk* chunk = record->set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            if (chunk->counts[i] > 0)
                got[chunk->positions[i]] = chunk->counts[i];
    int differences = 0;
    for (const auto& [unit, count] : expected) {
        auto found = got.find(unit);
        if (found == got.end() || found->second != count) {
            if (++differences <= 3)
                std::printf("    brute force: text %u sentence %u has %u, the search %u\n",
                            TextOfPosition(unit), SentenceOfPosition(unit), count,
                            found == got.end() ? 0u : found->second);
        }
    }
    for (const auto& [unit, count] : got)
        if (!expected.count(unit) && ++differences <= 3)
            std::printf("    brute force: text %u sentence %u has none, the search %u\n",
                        TextOfPosition(unit), SentenceOfPosition(unit), count);
    return differences;
}

std::string one_line(const std::string& text)
{
    std::string line;
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    while (line.size() >= 2 && line.compare(line.size() - 2, 2, "\\n") == 0)
        line.resize(line.size() - 2);
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int rounds = 3;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check")
            check = true;
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-prefilter")
            NoPrefilter = true;
        else if (a == "--versus-no-prefilter")
            VersusNoPrefilter = true;
        else if (a == "--no-record-match")
            NoRecordMatch = true;
        else if (a == "--versus-no-file-cache")
            VersusNoFileCache = true;
        else if (a == "--help" || a == "-h") {
            std::printf("usage: search_bench [--check] [--rounds N] [--no-prefilter | --versus-no-prefilter] "
                        "[--no-record-match] [--versus-no-file-cache] [CORPUS [QUERY...]]\n");
            return 0;
        } else
            arguments.push_back(a);
    }
    const std::string folder = !arguments.empty() ? arguments[0] : bench::BenchCorpusFolder();
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        texts.push_back(query_text(arguments[i]));
    if (texts.empty())
        for (const char* text : kDefaultQueries)
            texts.emplace_back(text);

    Corpus corpus;
    if (!open_corpus(folder, corpus))
        return 2;
    SearchOptionWord = 1;
    std::printf("corpus %s: %zu sentences; %d rounds per query, ours beside %s\n\n", folder.c_str(),
                corpus.units.size(), rounds,
                VersusNoFileCache   ? "the same search opening each text's files anew"
                : VersusNoPrefilter ? "the same search without the prefilter"
                                    : "a plain scan of every tree");
    std::printf("%-40s %8s %8s %9s %9s %9s %9s %9s %7s %7s %7s %9s %7s %7s %s\n", "query", "sentences",
                "hits", "cands", "index ms", "tree ms", "total ms", "units/s", "p50 us", "p99 us", "max us",
                VersusNoFileCache   ? "ours/nofc"
                : VersusNoPrefilter ? "ours/nopf"
                                    : "ours/scan",
                "RSS+MB", "peak MB", check ? "check" : "");
    int failures = 0;
    std::vector<double> all_steps;
    for (const std::string& text : texts) {
        if (text.empty()) {
            ++failures;
            continue;
        }
        bench::Comparison comparison;
        Run best;
        double best_ms = 0;
        // Memory is taken over the last round, the pool warmed up by the ones before.
        double rss_before = 0;
        for (int r = 0; r < rounds; ++r) {
            Run run;
            if (r == rounds - 1)
                rss_before = resident_mb();
            comparison.Round([&] { run = search(text); },
                             [&] {
                                 if (VersusNoFileCache) {
                                     BypassTextFileCache(true);
                                     const Run without = search(text);
                                     BypassTextFileCache(false);
                                     return;
                                 }
                                 if (VersusNoPrefilter) {
                                     NoPrefilter = true;
                                     const Run without = search(text);
                                     NoPrefilter = false;
                                     return;
                                 }
                                 Run scratch;
                                 RecordPtr leaf = index_stage(text, scratch);
                                 if (leaf) {
                                     CQUERY::PrepareLeavesForMatching(leaf->prototype);
                                     scan_all(corpus, leaf->prototype);
                                 }
                             });
            const double ms = run.indexMs + run.treeMs;
            if (!best.record || ms < best_ms) {
                best = std::move(run);
                best_ms = ms;
            }
        }
        const double rss_after = resident_mb();
        if (!best.record) {
            std::printf("%-40s the fragment does not read\n", one_line(text).substr(0, 40).c_str());
            ++failures;
            continue;
        }
        const QueryResult* record = best.record.get();
        all_steps.insert(all_steps.end(), best.stepUs.begin(), best.stepUs.end());
        const double units_per_s = best.treeMs > 0 ? best.steps / (best.treeMs / 1000.0) : 0;
        std::printf("%-40s %8u %8u %9u %9.2f %9.2f %9.2f %9.0f %7.1f %7.1f %7.1f %9.2f %7.1f %7.1f",
                    one_line(text).substr(0, 40).c_str(), record->treeCount, record->hitCount,
                    best.candidates, best.indexMs, best.treeMs, best_ms, units_per_s,
                    percentile(best.stepUs, 0.5), percentile(best.stepUs, 0.99), percentile(best.stepUs, 1.0),
                    comparison.Ratio(), rss_after - rss_before, peak_mb());
        if (record->candidatesLeft > 0)
            std::printf(" [ended with %u units unsearched: the matches of a tree overflowed the store]",
                        record->candidatesLeft);
        if (best.treesLoaded != best.steps && !best.indexOnly)
            std::printf(" [%u trees loaded in %u steps, %u prefiltered, %u on the record]", best.treesLoaded,
                        best.steps, best.prefiltered, best.recordMatched);
        if (check) {
            const int differences = check_against_brute_force(corpus, record);
            std::printf(" %s", differences ? "MISMATCH" : "ok");
            failures += differences > 0;
        }
        std::printf("\n");
    }

    // All the queries in one pass: each unit read once for every query waiting for it.
    {
        std::vector<Run> runs(texts.size());
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noPrefilter = NoPrefilter;
        manager.noRecordMatch = NoRecordMatch;
        std::uint32_t waiting = 0;
        double index_ms = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            runs[i].record = index_stage(texts[i], runs[i]);
            index_ms += runs[i].indexMs;
            if (runs[i].record && !runs[i].indexOnly && runs[i].candidates > 0) {
                waiting += runs[i].candidates;
                AddQueryToManager(&manager, runs[i].record.get());
            }
        }
        Run shared;
        const double rss_before = resident_mb();
        if (manager.mergedCount > 0)
            run_pass(manager, shared);
        FreeSearchManager(&manager);
        std::printf(
            "\nall %zu queries in one pass: index %.2f ms, tree stage %.2f ms, %u units stepped, %u trees "
            "loaded (%u prefiltered, %u on the record) for %u units waited on; step p50 %.1f us, p99 %.1f "
            "us, "
            "max %.1f us; RSS %+.1f MB\n",
            texts.size(), index_ms, shared.treeMs, shared.steps, shared.treesLoaded, shared.prefiltered,
            shared.recordMatched, waiting, percentile(shared.stepUs, 0.5), percentile(shared.stepUs, 0.99),
            percentile(shared.stepUs, 1.0), resident_mb() - rss_before);
        if (check)
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (runs[i].record && check_against_brute_force(corpus, runs[i].record.get()) > 0) {
                    std::printf("  shared pass: %s MISMATCH\n", one_line(texts[i]).c_str());
                    ++failures;
                }
    }
    std::printf("\nevery step of the single runs: p50 %.1f us, p99 %.1f us, max %.1f us; peak RSS %.1f MB\n",
                percentile(all_steps, 0.5), percentile(all_steps, 0.99), percentile(all_steps, 1.0),
                peak_mb());
    if (check)
        std::printf("brute-force check: %s\n", failures ? "FAILED" : "every answer agrees");
    return failures ? 1 : 0;
}
