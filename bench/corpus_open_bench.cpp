// corpus_open_bench: opening a corpus as the program starts, from the
// application's start-up to the loaded corpus (settings, pool, letter
// classes, description, grammar, predefined sets, variables, text
// information, value tables, index files), beside the least such an opening
// can cost: reading the bytes of the same files, in the same order, with
// plain reads. One round is one opening; each is released again after it (not
// timed). Also the memory the process holds with the corpus open (resident
// set), for the benchmark corpus and for the sample.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus); VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "cmap/stat_captions.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_loading.h"
#include "corpus/grammar_state.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> g_opened; // the files one opening reads, in order

std::FILE* recording_open(const char* path, const char* mode)
{
    g_opened.emplace_back(path);
    return OpenStream(path, mode);
}

// The resident set of the process in kB ("VmRSS" of /proc/self/status).
long resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct OpenedCorpus {
    std::string folder;
    bool present = false;
    std::vector<std::string> files;
    long residentBeforeKb = 0;
    long residentOpenKb = 0;
};

// Opens the corpus as the program does; the current folder is put back.
void open_corpus(const std::string& folder)
{
    char here[4096];
    const bool saved = getcwd(here, sizeof here) != nullptr;
    InitApplication(("-" + folder).c_str());
    LoadCorpus();
    if (saved && chdir(here) != 0)
        std::perror("chdir");
}

void close_corpus()
{
    FreeStatCaptions();
    CloseCorpusAtExit();
}

// Reads every file of the list whole, as fast as plain reads go.
std::size_t read_files(const std::vector<std::string>& files)
{
    static std::vector<char> buffer(1 << 20);
    std::size_t bytes = 0;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            bytes += static_cast<std::size_t>(n);
        ::close(fd);
    }
    return bytes;
}

OpenedCorpus first_opening(const std::string& name, const std::string& folder)
{
    OpenedCorpus c;
    c.folder = folder;
    if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0) {
        bench::SummaryLines().push_back("corpus_open: no " + name + " corpus in " + folder +
                                        ": nothing measured");
        return c;
    }
    c.present = true;
    InstallVariableServices();
    c.residentBeforeKb = resident_kb();
    {
        FileSyscallOverride guard;
        FileSystemCalls().open_file = recording_open;
        g_opened.clear();
        open_corpus(folder);
    }
    c.residentOpenKb = resident_kb();
    c.files = g_opened;
    char line[256];
    std::snprintf(line, sizeof line,
                  "corpus_open: %s corpus: %d texts, %d functions, %zu files read; process resident with it "
                  "open: %.1f MB (%.1f MB more than before)",
                  name.c_str(), TotalTexts, FunctionCount, c.files.size(), c.residentOpenKb / 1024.0,
                  (c.residentOpenKb - c.residentBeforeKb) / 1024.0);
    bench::SummaryLines().push_back(line);
    close_corpus();
    return c;
}

const OpenedCorpus& bench_corpus()
{
    static OpenedCorpus c = [] {
        const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
        return first_opening("benchmark", folder ? folder : VORLAN_BENCH_CORPUS_DEFAULT);
    }();
    return c;
}

const OpenedCorpus& sample_corpus()
{
    static OpenedCorpus c = first_opening("sample", VORLAN_SAMPLE_CORPUS_DEFAULT);
    return c;
}

void run_openings(benchmark::State& state, const OpenedCorpus& c)
{
    if (!c.present) {
        state.SkipWithError("no corpus");
        return;
    }
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison.Round(
            [&] {
                const double ns = bench::Timed([&] { open_corpus(c.folder); });
                if (!CorpusLoaded())
                    state.SkipWithError("the corpus did not load");
                close_corpus();
                return ns;
            },
            [&] { benchmark::DoNotOptimize(read_files(c.files)); });
    }
    bench::Report(state, comparison, "opens/s", 1.0);
    state.counters["ms_per_open"] = comparison.OursNs() / 1e6;
}

void BM_OpenBenchmarkCorpus(benchmark::State& state) { run_openings(state, bench_corpus()); }
void BM_OpenSampleCorpus(benchmark::State& state) { run_openings(state, sample_corpus()); }

} // namespace

BENCHMARK(BM_OpenBenchmarkCorpus)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_OpenSampleCorpus)->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char** argv) { return bench::Main(argc, argv); }
