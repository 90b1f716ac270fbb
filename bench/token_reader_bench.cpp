// token_reader_bench: the data-file reader against a plain getc loop that
// splits the same file at blanks, on about a megabyte of indented tree text
// with comments and CR LF line ends. Prints tokens per second for both and
// the reader/baseline time ratio (the reader does more: brackets, quotes,
// comments; it should stay within a small factor of the bare loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/data_file.h"
#include "core/token_reader.h"

namespace {

// Tree text of the shape the corpus files hold, written once to a temporary file.
std::FILE* sample_file()
{
    static std::FILE* file = [] {
        std::FILE* f = std::tmpfile();
        std::string line;
        unsigned state = 2024;
        for (int i = 0; i < 40000; ++i) {
            state = state * 214013u + 2531011u;
            int depth = static_cast<int>((state >> 16) % 6);
            line.assign(static_cast<std::size_t>(depth), '\t');
            line += (state & 1) ? "NP,sing,prop (N:\"word\")" : "VP,past (V:went) # note";
            line += "\r\n";
            std::fputs(line.c_str(), f);
        }
        return f;
    }();
    std::rewind(file);
    return file;
}

std::size_t reader_round()
{
    CurrentDataFile = sample_file();
    std::size_t tokens = 0;
    for (;;) {
        while (AcceptDataChar(')', nullptr)) {}
        if (PeekNonBlankChar(nullptr) == 0)
            break;
        benchmark::DoNotOptimize(ReadDataToken(nullptr));
        ++tokens;
    }
    CurrentDataFile = nullptr; // the sample file stays open for the next round
    return tokens;
}

std::size_t baseline_round()
{
    std::FILE* file = sample_file();
    char token[400];
    std::size_t length = 0, tokens = 0;
    for (int c; (c = getc(file)) != EOF;) {
        if (c <= 32) {
            if (length) {
                token[length] = '\0';
                benchmark::DoNotOptimize(token);
                ++tokens;
                length = 0;
            }
        } else if (length + 1 < sizeof token) {
            token[length++] = static_cast<char>(c);
        }
    }
    return tokens + (length ? 1 : 0);
}

void BM_DataFileReader(benchmark::State& state)
{
    std::size_t tokens = 0;
    for (auto _ : state)
        tokens = reader_round();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens));
}

void BM_GetcBaseline(benchmark::State& state)
{
    std::size_t tokens = 0;
    for (auto _ : state)
        tokens = baseline_round();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens));
}

double g_ratio = 0;

// Alternating rounds, the fastest of each counting, so that load from other
// programs does not tilt the ratio.
void BM_ReaderVsBaseline(benchmark::State& state)
{
    bench::BestTimes best;
    for (auto _ : state)
        best.Round([] { reader_round(); }, [] { baseline_round(); });
    g_ratio = best.Ratio();
    state.counters["reader_ms"] = best.ours_ns / 1e6;
    state.counters["baseline_ms"] = best.baseline_ns / 1e6;
    state.counters["ratio"] = g_ratio;
}

BENCHMARK(BM_DataFileReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetcBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderVsBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ratio > 0)
        std::printf("data-file reader / getc baseline time ratio: %.2f\n", g_ratio);
    return 0;
}
