// results_export_bench: the query window's results export and the opening of
// a saved selection list, on the benchmark corpus.
//
// Export: every sentence of the corpus written as plain, tagged and parsed
// text (ExportHitTreesAsText over the set of all units), beside the least
// that can do it: a loop over the same units that looks each offset up,
// reads the tree there and writes it with the tree writer.
//
// Selection list: a ".sel" file naming every unit of the corpus opened into
// a query window, with the rows of its first view filled and painted,
// beside the same window opened on the same set already in memory (what
// reading the file adds).
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/text_codes.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/query_makers.h"
#include "querywin/query_window.h"
#include "querywin/querywin_services.h"
#include "querywin/results_export.h"
#include "shell/services.h"
#include "shell/winmain.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Corpus {
    bool open = false;
    std::vector<SentencePosition> units;
    HitSetChunk* set = nullptr;
    std::uint32_t count = 0;
};

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("results_export: " + why + ": nothing measured");
            return result;
        }
        result.units = CorpusSentencesByOffsetFiles();
        result.set = NewHitSet();
        HitSetChunk* last = result.set;
        for (SentencePosition unit : result.units) {
            std::uint32_t index = last->used;
            last = InsertHitSetEntry(last, index, unit, 1);
        }
        result.count = static_cast<std::uint32_t>(result.units.size());
        result.open = !result.units.empty();
        return result;
    }();
    return c;
}

std::FILE* sink() { return std::fopen("/dev/null", "w"); }

// Ours: the export of every unit in the form.
void export_all(int form)
{
    std::FILE* file = sink();
    ExportHitTreesAsText(corpus().set, file, form << SaveFormShift, nullptr, 0, 0, -1);
    std::fclose(file);
}

// The baseline: the same units looked up, read and written, nothing else.
void read_and_write_all(int form)
{
    std::FILE* file = sink();
    std::FILE* cix = nullptr;
    std::FILE* cor = nullptr;
    int open_text = -1;
    for (SentencePosition unit : corpus().units) {
        const int text = static_cast<int>(TextOfPosition(unit));
        if (text != open_text) {
            if (cix)
                std::fclose(cix);
            if (cor)
                std::fclose(cor);
            cix = FileOpen(TextFilePath(IndexFolder, text, "CIX").c_str(), "rb");
            cor = FileOpen(TextFilePath(CorpusFileFolder, text, "COR").c_str(), "rb");
            open_text = text;
        }
        if (!cix || !cor)
            continue;
        const std::int32_t offset = LookupCixOffset(cix, static_cast<int>(SentenceOfPosition(unit)));
        if (offset < 0)
            continue;
        WordRecord* words = nullptr;
        TreeNode* tree = ReadTreeAtOffset(cor, offset, words);
        if (tree) {
            WriteTree(tree, file, 0, form);
            std::fputc('\n', file);
        }
        TreeNode::DeleteTree(tree);
    }
    if (cix)
        std::fclose(cix);
    if (cor)
        std::fclose(cor);
    std::fclose(file);
}

void BM_ExportEverySentence(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const int form = static_cast<int>(state.range(0));
    bench::RunBesideBaseline(
        state, "units/s", static_cast<double>(corpus().count), [&] { export_all(form); },
        [&] { read_and_write_all(form); });
}

// ---- a saved selection list opened ----

bool g_started = false;

bool start_program()
{
    if (g_started)
        return true;
    platform::StartHeadless();
    // The start-up box and the messages of a corpus without button sets are
    // answered as Enter would answer them.
    platform::Headless()->set_answer_unscripted_modals(true);
    InstallQueryWindowServices();
    InstallQueryRegistry();
    std::string line = "-" + bench::BenchCorpusFolder();
    g_started = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
    platform::Headless()->pump();
    return g_started;
}

// Closes every query window.
void close_windows()
{
    for (;;) {
        HWND window = platform::Headless()->find_window("MdiTMap");
        if (!window)
            break;
        SendMessage(window, WM_CLOSE, 0, 0);
        platform::Headless()->pump();
    }
}

double open_file(const std::string& path)
{
    const double ns = bench::Timed([&] {
        OpenQueryFilePath(path.c_str());
        platform::Headless()->pump();
    });
    close_windows();
    return ns;
}

double open_in_memory()
{
    const double ns = bench::Timed([&] {
        CQUERY* leaf = CQUERY::ConstructLeaf(QuerySelectionList, "Selection #1", nullptr, SelectionListField);
        CQUERY* holder = CQUERY::CopyConstruct(leaf);
        CQUERY::RegisterLeaves(holder, RegisterEvaluateNow);
        if (QueryResult* record = holder->record) {
            DeleteHitSet(record->set);
            record->set = CopyHitSet(nullptr, corpus().set);
            record->treeCount = record->hitCount = corpus().count;
            record->progress = 100;
        }
        OpenQueryWindow(leaf, 0);
        CQUERY::Delete(holder);
        platform::Headless()->pump();
    });
    close_windows();
    return ns;
}

void BM_OpenSelectionFile(benchmark::State& state)
{
    if (!corpus().open || !start_program()) {
        state.SkipWithError("no benchmark corpus, or the program did not start");
        return;
    }
    char folder[] = "/tmp/results_export_benchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/all.sel";
    std::string text = "*";
    AppendHitSetText(text, corpus().set, corpus().count, corpus().count);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fputs("\r\n", file);
        std::fclose(file);
    }
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { return open_file(path); }, [&] { return open_in_memory(); });
    bench::Report(state, c, "opens/s", 1.0);
    state.counters["ms_per_open"] = c.OursNs() / 1e6;
    char line[200];
    std::snprintf(line, sizeof line,
                  "results_export: a .sel of %u units opened and shown in %.1f ms (target 150)",
                  corpus().count, c.OursNs() / 1e6);
    bench::SummaryLines().push_back(line);
    std::remove(path.c_str());
    rmdir(folder);
}

BENCHMARK(BM_ExportEverySentence)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSelectionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
