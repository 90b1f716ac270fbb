// startup_bench: the program's start-up to the frame's first paint and its
// shut-down, headless, beside loading and releasing the corpus alone (what
// the windows add is the difference); and the frame relaying search hits to
// its documents beside sending the same hits to each document directly.
//
// The sample corpus is the one the build makes; the benchmark corpus is built
// by bench/make_bench_corpus.py (the build's target bench_corpus), and
// VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "cmap/stat_captions.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_loading.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs with the current folder put back afterwards (start-up changes it).
template <typename F>
void in_place(F&& f)
{
    char here[4096];
    // A path that does not fit the buffer makes getcwd return null; f still runs then, but the
    // folder it leaves behind is kept.
    const bool saved = getcwd(here, sizeof here) != nullptr;
    f();
    if (saved && chdir(here) != 0)
        std::perror("chdir");
}

// access returns 0 on success, so a folder without a readable vorlan3.ini counts as absent,
// whatever else it holds.
bool present(const std::string& folder) { return access((folder + "/vorlan3.ini").c_str(), R_OK) == 0; }

// Hands the shell its callbacks before a measured start; fields of ShellServices not set here keep
// their defaults.
void install_services()
{
    InstallVariableServices();
    ShellServices services;
    services.freeStatCaptions = FreeStatCaptions;
    SetShellServices(services);
}

// The whole program but its loop: start-up (the frame's creation loads the
// corpus, the frame is shown and painted), then shut-down.
double start_and_stop(const std::string& folder, bool* ok)
{
    platform::StartHeadless();
    // A named string, because StartProgram takes a writable char pointer from data(); it outlives
    // the timed call. load_and_release passes the folder in the same "-folder" form.
    std::string line = "-" + folder;
    double ns = 0;
    // Timed sits inside in_place, so saving and restoring the folder stay out of the measured
    // time.
    in_place([&] {
        ns = bench::Timed([&] {
            *ok =
                StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL) && CorpusLoaded();
            // Called even when StartProgram returned false. CorpusLoaded is asked above, before
            // the shut-down begins.
            ShutDownProgram();
        });
    });
    return ns;
}

// The corpus alone: loaded and released as the program does it.
double load_and_release(const std::string& folder)
{
    double ns = 0;
    in_place([&] {
        ns = bench::Timed([&] {
            InitApplication(("-" + folder).c_str());
            ReadUserConfig();
            LoadCorpus();
            // Called directly here; start_and_stop gives the shell the same function through
            // install_services.
            FreeStatCaptions();
            CloseCorpusAtExit();
        });
    });
    return ns;
}

void run_startup(benchmark::State& state, const std::string& name, const std::string& folder)
{
    if (!present(folder)) {
        bench::SummaryLines().push_back("startup: no " + name + " corpus in " + folder +
                                        ": nothing measured");
        // SkipWithError only marks the run and does not leave the function, hence the return
        // before any round starts.
        state.SkipWithError("no corpus");
        return;
    }
    install_services();
    bench::Comparison comparison;
    bool ok = true;
    for (auto _ : state)
        comparison.Round([&] { return start_and_stop(folder, &ok); },
                         [&] { return load_and_release(folder); });
    if (!ok)
        state.SkipWithError("the program did not start");
    bench::Report(state, comparison, "starts/s", 1.0);
    // Nanoseconds to milliseconds: 25,000,000 ns gives 25.
    state.counters["ms_per_start"] = comparison.OursNs() / 1e6;
    // A plain difference of two measurements, so noise can push it below zero when the two are
    // close.
    state.counters["windows_add_ms"] = (comparison.OursNs() - comparison.BaselineNs()) / 1e6;
    char line[256];
    std::snprintf(line, sizeof line,
                  "startup: %s corpus: start-up to first paint and shut-down %.1f ms, corpus alone %.1f ms, "
                  "the windows add %.1f ms",
                  name.c_str(), comparison.OursNs() / 1e6, comparison.BaselineNs() / 1e6,
                  (comparison.OursNs() - comparison.BaselineNs()) / 1e6);
    bench::SummaryLines().push_back(line);
}

void BM_StartSampleCorpus(benchmark::State& state)
{
    // The environment takes precedence over the path compiled in.
    const char* folder = std::getenv("VORLAN_SAMPLE_CORPUS");
    run_startup(state, "sample", folder ? folder : VORLAN_SAMPLE_CORPUS_DEFAULT);
}

void BM_StartBenchmarkCorpus(benchmark::State& state)
{
    const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
    run_startup(state, "benchmark", folder ? folder : VORLAN_BENCH_CORPUS_DEFAULT);
}

// ---- relaying hits ----

constexpr int kDocuments = 10;
constexpr int kHits = 10000;
// Sum of the lparam of the hits received. Each send carries 1, so it counts deliveries from both
// sides of the comparison together.
long g_hits_heard = 0;

LRESULT hit_document(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Answers the kind query as a query window, so code that asks takes this bare window for one.
    if (message == KindQueryMessage)
        return QueryWindowKind;
    if (message == SearchHitMessage) {
        g_hits_heard += lparam;
        return 0;
    }
    // An MDI child must pass unhandled messages to DefMDIChildProc, not DefWindowProc, or
    // activation and maximizing inside the client break.
    return DefMDIChildProc(window, message, wparam, lparam);
}

// A minimal frame: search hits alone go to the program's own VORLAN31WndProc, so its relaying is
// measured without the corpus start-up that creating the real frame brings.
LRESULT bare_frame(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        // Set during WM_CREATE, while CreateWindow is still running, so both globals are ready
        // when the benchmark gets its frame handle and makes documents.
        FrameWindow = window;
        CLIENTCREATESTRUCT client{nullptr, FirstDocumentId};
        MdiClientWindow = CreateWindow(platform::kMdiClientClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                       window, reinterpret_cast<HMENU>(1), nullptr, &client);
        return 0;
    }
    if (message == SearchHitMessage)
        return VORLAN31WndProc(window, message, wparam, lparam);
    return DefFrameProc(window, MdiClientWindow, message, wparam, lparam);
}

void BM_RelayHitsToTenDocuments(benchmark::State& state)
{
    platform::StartHeadless();
    WNDCLASS wc{};
    wc.lpfnWndProc = bare_frame;
    wc.lpszClassName = "BenchFrame";
    RegisterClass(&wc);
    // RegisterClass copies what it needs, so the same structure can be changed and registered
    // again.
    wc.lpfnWndProc = hit_document;
    wc.lpszClassName = "BenchDocument";
    RegisterClass(&wc);
    HWND frame = CreateWindow("BenchFrame", "VORLAN III", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                              nullptr, nullptr, nullptr);
    std::vector<HWND> documents;
    for (int i = 0; i < kDocuments; ++i) {
        MDICREATESTRUCT cs{"BenchDocument", "Query", nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT,   0,       0};
        // SendMessage returns after the child is made, so cs may live on the stack; the result of
        // WM_MDICREATE is the new child's handle.
        documents.push_back(reinterpret_cast<HWND>(
            SendMessage(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs))));
    }
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison.Round(
            [&] {
                // One send per hit, 10,000 a round; the frame does the fan-out to the documents.
                for (int hit = 0; hit < kHits; ++hit)
                    SendMessage(frame, SearchHitMessage, 0, 1);
            },
            [&] {
                // The baseline does the fan-out itself: 10,000 hits times 10 documents, 100,000
                // sends a round.
                for (int hit = 0; hit < kHits; ++hit)
                    for (HWND d : documents)
                        SendMessage(d, SearchHitMessage, 0, 1);
            });
    }
    benchmark::DoNotOptimize(g_hits_heard);
    // Counts deliveries, not sends to the frame: 10,000 * 10 / 1e6 = 0.1 million a round for
    // either side.
    bench::Report(state, comparison, "Mhits/s", kHits * kDocuments / 1e6);
    char line[160];
    std::snprintf(line, sizeof line, "startup: %d hits relayed to %d documents: %.2f x sending them directly",
                  kHits, kDocuments, comparison.Ratio());
    bench::SummaryLines().push_back(line);
    // Destroying the frame also destroys its MDI client and the documents, so the handles in the
    // vector need no call of their own.
    DestroyWindow(frame);
    // The globals would otherwise keep handles of destroyed windows.
    FrameWindow = MdiClientWindow = nullptr;
    platform::StartHeadless();
}

} // namespace

// Fixed iteration counts stop the library from choosing its own by elapsed time; one iteration is
// one round of the comparison.
BENCHMARK(BM_StartSampleCorpus)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StartBenchmarkCorpus)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RelayHitsToTenDocuments)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) { return bench::Main(argc, argv); }
