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
//                [--versus-no-file-cache] [--no-scan] [--no-shared] [--cold]
//                [--case-sensitive | --case-insensitive] [--accents] [--skip BITS]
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
// --no-scan leaves out the plain scan (no ratio is printed) and --no-shared
// the shared pass, so that with --rounds 1 the process does one search of
// each query and little else. --cold runs each query, every round, in a
// fresh process that opens the corpus, searches once and exits, and prints
// that process's whole time (from its start to its end, as the parent sees
// it) beside its opening and its first search, and beside the same search
// warm in this process.
//
// Words and labels are matched without regard to case or accents unless
// --case-sensitive or --accents says otherwise; --skip gives the skip bits
// of the search options (8 punctuation and pauses, 16 discourse markers, 32
// connectives and conjunctions).
//
// CORPUS is a built corpus folder (default: the benchmark corpus of the
// build, or VORLAN_BENCH_CORPUS). A QUERY is a fragment file (.qtf) or a
// fragment's text, lines separated by "\n" as two characters. Relative paths
// are taken from the folder the program was started in. Without queries a
// fixed set of fragments of every shape runs.
#include "bench/bench_corpus.h"
#include "bench/bench_support.h"

#include "core/charset_compare.h"
#include "core/services.h"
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
#include "platform/backend.h"
#include "platform/headless.h"
#include "query/cquery.h"
#include "query/fragment_warnings.h"
#include "query/index_stage.h"
#include "query/index_stage_services.h"
#include "query/query_file.h"
#include "query/query_registry.h"
#include "query/search_manager.h"
#include "support/fragment_oracle.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

extern char** environ;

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

bool open_corpus(const std::string& folder, Corpus& corpus, bool readUnits = true)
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
    if (!readUnits)
        return true;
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

// A path as the user meant it: opening the corpus changes the current folder,
// so a relative path is taken from the folder the program started in.
std::string from_start_folder(const std::string& path, const std::string& start)
{
    if (path.empty() || path[0] == '/' || start.empty())
        return path;
    return start + "/" + path;
}

std::string start_folder()
{
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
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
    // The query is the user's own text: codes it gives that act on nothing are told.
    ReportIneffectiveNodeCodes(record->prototype->fragment);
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
    // Room for every step's time made before the clock starts.
    run.stepUs.reserve(manager.mergedCount + 1);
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
    // A query file by its name: its folder is the user's.
    if (is_query_file(text))
        return text.substr(text.rfind('/') + 1);
    std::string line;
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    while (line.size() >= 2 && line.compare(line.size() - 2, 2, "\\n") == 0)
        line.resize(line.size() - 2);
    return line;
}

// The options a search runs with, as given on the command line.
struct Settings {
    bool check = false;
    int rounds = 3;
    bool noScan = false;
    bool noShared = false;
    bool cold = false;
    bool caseSensitive = false;
    bool accents = false;
    int skip = 0;
};

int search_option_word(const Settings& settings)
{
    return 1 | (settings.skip & 56) | (settings.caseSensitive ? 64 : 0) | (settings.accents ? 128 : 0);
}

// Every query of the list, each in rounds beside its baseline; the failures.
int single_runs(Corpus& corpus, const std::vector<std::string>& texts, const Settings& settings,
                std::vector<double>& all_steps)
{
    const bool check = settings.check;
    const bool scan = !settings.noScan || VersusNoFileCache || VersusNoPrefilter;
    std::printf("%-40s %8s %8s %9s %9s %9s %9s %9s %7s %7s %7s %9s %7s %7s %s\n", "query", "sentences",
                "hits", "cands", "index ms", "tree ms", "total ms", "units/s", "p50 us", "p99 us", "max us",
                VersusNoFileCache   ? "ours/nofc"
                : VersusNoPrefilter ? "ours/nopf"
                                    : "ours/scan",
                "RSS+MB", "peak MB", check ? "check" : "");
    int failures = 0;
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
        for (int r = 0; r < settings.rounds; ++r) {
            Run run;
            if (r == settings.rounds - 1)
                rss_before = resident_mb();
            comparison.Round([&] { run = search(text); },
                             [&] {
                                 if (!scan)
                                     return;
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
        std::printf("%-40s %8u %8u %9u %9.2f %9.2f %9.2f %9.0f %7.1f %7.1f %7.1f ",
                    one_line(text).substr(0, 40).c_str(), record->treeCount, record->hitCount,
                    best.candidates, best.indexMs, best.treeMs, best_ms, units_per_s,
                    percentile(best.stepUs, 0.5), percentile(best.stepUs, 0.99),
                    percentile(best.stepUs, 1.0));
        if (scan)
            std::printf("%9.2f", comparison.Ratio());
        else
            std::printf("%9s", "-");
        std::printf(" %7.1f %7.1f", rss_after - rss_before, peak_mb());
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
    return failures;
}

// All the queries in one pass: each unit read once for every query waiting
// for it. The failures.
int shared_pass(Corpus& corpus, const std::vector<std::string>& texts, bool check)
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
        "us, max %.1f us; RSS %+.1f MB\n",
        texts.size(), index_ms, shared.treeMs, shared.steps, shared.treesLoaded, shared.prefiltered,
        shared.recordMatched, waiting, percentile(shared.stepUs, 0.5), percentile(shared.stepUs, 0.99),
        percentile(shared.stepUs, 1.0), resident_mb() - rss_before);
    int failures = 0;
    if (check)
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].record && check_against_brute_force(corpus, runs[i].record.get()) > 0) {
                std::printf("  shared pass: %s MISMATCH\n", one_line(texts[i]).c_str());
                ++failures;
            }
    return failures;
}

// ---- the first search in a fresh process ----

// The line a fresh process prints for its parent.
constexpr const char* kColdLine = "cold-search";

// What a fresh process reports, and its whole time as its parent saw it.
struct ColdRun {
    bool ok = false;
    double wholeMs = 0;
    double openMs = 0;
    double indexMs = 0;
    double treeMs = 0;
    unsigned sentences = 0;
    unsigned hits = 0;
    unsigned steps = 0;
    unsigned onRecord = 0;
};

// The child's part: open the corpus, search once, report, leave.
int one_search(const std::string& folder, const std::string& text, const Settings& settings)
{
    const auto t0 = Clock::now();
    Corpus corpus;
    if (!open_corpus(folder, corpus, false))
        return 2;
    SetNewQueryOptionWord(search_option_word(settings));
    const double open_ms = ms_since(t0);
    const Run run = search(text);
    if (!run.record)
        return 1;
    std::printf("%s %.3f %.3f %.3f %u %u %u %u\n", kColdLine, open_ms, run.indexMs, run.treeMs,
                run.record->treeCount, run.record->hitCount, run.steps, run.recordMatched);
    std::fflush(stdout);
    return 0;
}

ColdRun cold_run(const std::vector<std::string>& arguments)
{
    ColdRun result;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return result;
    result.wholeMs = ms_since(t0);
    const std::size_t at = output.find(kColdLine);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return result;
    result.ok = std::sscanf(output.c_str() + at + std::strlen(kColdLine), "%lf %lf %lf %u %u %u %u",
                            &result.openMs, &result.indexMs, &result.treeMs, &result.sentences, &result.hits,
                            &result.steps, &result.onRecord) == 7;
    return result;
}

// Each query in fresh processes, beside the same search warm here; the failures.
int cold_runs(const std::string& folder, const std::vector<std::string>& texts, const Settings& settings,
              const std::vector<std::string>& passOn)
{
    std::printf("%-40s %8s %8s %9s %9s %9s %9s %9s %9s %9s\n", "query", "sentences", "hits", "whole ms",
                "(median)", "open ms", "first ms", "(median)", "warm ms", "first/warm");
    int failures = 0;
    for (const std::string& text : texts) {
        std::vector<std::string> arguments{"search_bench", "--one-search"};
        arguments.insert(arguments.end(), passOn.begin(), passOn.end());
        arguments.push_back(folder);
        arguments.push_back(text);
        std::vector<double> whole, open, first;
        ColdRun last;
        for (int r = 0; r < settings.rounds; ++r) {
            last = cold_run(arguments);
            if (!last.ok)
                break;
            whole.push_back(last.wholeMs);
            open.push_back(last.openMs);
            first.push_back(last.indexMs + last.treeMs);
        }
        if (!last.ok) {
            std::printf("%-40s the fresh process failed\n", one_line(text).substr(0, 40).c_str());
            ++failures;
            continue;
        }
        double warm = 0;
        for (int r = 0; r < settings.rounds; ++r) {
            const Run run = search(text);
            const double ms = run.indexMs + run.treeMs;
            if (r == 0 || ms < warm)
                warm = ms;
        }
        const double best_first = *std::min_element(first.begin(), first.end());
        std::printf("%-40s %8u %8u %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f\n",
                    one_line(text).substr(0, 40).c_str(), last.sentences, last.hits,
                    *std::min_element(whole.begin(), whole.end()), bench::Median(whole),
                    *std::min_element(open.begin(), open.end()), best_first, bench::Median(first), warm,
                    warm > 0 ? best_first / warm : 0);
    }
    return failures;
}

} // namespace

// What the error service reports (a reader's warning, a damaged file) goes to
// stderr, each text once: the rounds read every query again.
void print_error_once(const char* title, const char* text, bool)
{
    static std::set<std::string> shown;
    const std::string line = std::string(title ? title : "") + ": " + (text ? text : "");
    if (shown.insert(line).second)
        std::fprintf(stderr, "search_bench: %s\n", line.c_str());
}

int main(int argc, char** argv)
{
    SetErrorBoxService(print_error_once);
    // A tool that opens no window: the index files' close timer must not
    // bring up the display.
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    const std::string start = start_folder();
    Settings settings;
    bool oneSearch = false;
    std::vector<std::string> arguments;
    std::vector<std::string> passOn; // the options a fresh process needs
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check")
            settings.check = true;
        else if (a == "--rounds" && i + 1 < argc)
            settings.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-prefilter")
            NoPrefilter = true, passOn.push_back(a);
        else if (a == "--versus-no-prefilter")
            VersusNoPrefilter = true;
        else if (a == "--no-record-match")
            NoRecordMatch = true, passOn.push_back(a);
        else if (a == "--versus-no-file-cache")
            VersusNoFileCache = true;
        else if (a == "--no-scan")
            settings.noScan = true;
        else if (a == "--no-shared")
            settings.noShared = true;
        else if (a == "--cold")
            settings.cold = true;
        else if (a == "--one-search")
            oneSearch = true;
        else if (a == "--case-sensitive")
            settings.caseSensitive = true, passOn.push_back(a);
        else if (a == "--case-insensitive")
            settings.caseSensitive = false, passOn.push_back(a);
        else if (a == "--accents")
            settings.accents = true, passOn.push_back(a);
        else if (a == "--skip" && i + 1 < argc) {
            settings.skip = std::atoi(argv[++i]);
            if (settings.skip & ~56) {
                std::fprintf(stderr, "search_bench: --skip takes the sum of 8, 16 and 32\n");
                return 2;
            }
            passOn.push_back(a);
            passOn.push_back(argv[i]);
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: search_bench [--check] [--rounds N] [--no-prefilter | --versus-no-prefilter] "
                        "[--no-record-match] [--versus-no-file-cache] [--no-scan] [--no-shared] [--cold] "
                        "[--case-sensitive | --case-insensitive] [--accents] [--skip BITS] "
                        "[CORPUS [QUERY...]]\n");
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "search_bench: unknown option %s (--help lists them)\n", a.c_str());
            return 2;
        } else {
            arguments.push_back(a);
        }
    }
    const std::string folder =
        from_start_folder(!arguments.empty() ? arguments[0] : bench::BenchCorpusFolder(), start);
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        texts.push_back(
            query_text(is_query_file(arguments[i]) ? from_start_folder(arguments[i], start) : arguments[i]));
    if (oneSearch)
        return texts.size() == 1 ? one_search(folder, texts[0], settings) : 2;
    if (texts.empty())
        for (const char* text : kDefaultQueries)
            texts.emplace_back(text);

    Corpus corpus;
    if (!open_corpus(folder, corpus))
        return 2;
    SetNewQueryOptionWord(search_option_word(settings));
    if (settings.cold) {
        std::printf("corpus %s: %zu sentences; %d fresh processes per query (open, one search, exit), "
                    "the corpus files in the system's cache\n\n",
                    folder.c_str(), corpus.units.size(), settings.rounds);
        return cold_runs(folder, texts, settings, passOn) ? 1 : 0;
    }
    std::printf("corpus %s: %zu sentences; %d rounds per query, ours beside %s\n\n", folder.c_str(),
                corpus.units.size(), settings.rounds,
                VersusNoFileCache   ? "the same search opening each text's files anew"
                : VersusNoPrefilter ? "the same search without the prefilter"
                : settings.noScan   ? "nothing (no scan)"
                                    : "a plain scan of every tree");
    std::vector<double> all_steps;
    int failures = single_runs(corpus, texts, settings, all_steps);
    if (!settings.noShared)
        failures += shared_pass(corpus, texts, settings.check);
    std::printf("\nevery step of the single runs: p50 %.1f us, p99 %.1f us, max %.1f us; peak RSS %.1f MB\n",
                percentile(all_steps, 0.5), percentile(all_steps, 0.99), percentile(all_steps, 1.0),
                peak_mb());
    if (settings.check)
        std::printf("brute-force check: %s\n", failures ? "FAILED" : "every answer agrees");
    return failures ? 1 : 0;
}
