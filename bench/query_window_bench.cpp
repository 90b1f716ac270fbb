// query_window_bench: the query window in the program, headless, on the
// benchmark corpus, in a 1024 x 768 frame with the window maximised, rows at
// scale 2:
//   search/every, search/tenth, search/few
//                   a query window opened on a fragment that hits every
//                   sentence, about a tenth of them, a few hundred, its search
//                   run by the program's loop to the end (rows arriving,
//                   totals and title written, painted), beside the same search
//                   headless (index stage, then the driver's pass, no window);
//                   target ours / baseline <= 1.5;
//   loop_turn       every loop turn of the search that hits every sentence:
//                   one search step, the messages it posted and the paint
//                   they asked for; target p99 <= 4 ms, max <= 16 ms (the
//                   summary gives the percentiles; the baseline is the step
//                   alone);
//   full_paint      the rows view painted whole, beside TextOut of the words
//                   it shows in their fonts into a bitmap of its size; targets
//                   <= 8 ms and ours / baseline <= 3;
//   rows_memory     the window's rows moved a view at a time through every
//                   unit (35,466 on the benchmark corpus), each view painted;
//                   the summary gives the memory (heap in use and resident)
//                   after the walk against after the first view; target
//                   within 2 MB.
//   page_down       the rows view focused, Page Down from the first row to
//                   the last through every unit, each page filled and painted,
//                   beside reading the trees that came into view with
//                   LoadTreeAtPosition alone; targets per page median <= 10 ms,
//                   p99 <= 30 ms;
//   thumb_to_end    the scroll box dragged from the top to the end (thumb
//                   position), filled and painted, beside reading the last
//                   view's trees; target <= 30 ms;
//   off_to_centre   concordance Off to Centre on a fragment in nearly every
//                   sentence (the rows counted again per match, the current
//                   unit kept, the view filled and painted), beside reading
//                   the view's trees; target <= 150 ms;
//   down_held       Down held at 30 keys a second from the first row, each key
//                   answered and painted, beside reading the one tree that
//                   came into view; target p99 <= 5 ms a key.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "query/cquery.h"
#include "query/index_stage_services.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/line_layout.h"
#include "querywin/line_layout_fonts.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/querywin_services.h"
#include "querywin/result_rows.h"
#include "querywin/rows_navigation.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/winmain.h"
#include "tests/support/headless_search.h"
#include "tests/support/program_on_corpus.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fragments by how many of the corpus's sentences they hit.
constexpr const char* kEverySentence = "~NP\n";
constexpr const char* kTenthOfSentences = "PP\n PREP :{of}\n NP\n  ART\n";
constexpr const char* kFewSentences = "CL\n VP\n  V :{'s}\n";
// A fragment with a focus group, in nearly every sentence.
constexpr const char* kNearlyEverySentence = "NP\n";

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;

struct Program {
    bool open = false;
};

// The program started on the benchmark corpus as vorlan3 starts it, its
// frame 1024 x 768.
Program& program()
{
    static Program p = [] {
        Program result;
        std::string why;
        if (!StartProgramOnCorpus(bench::BenchCorpusFolder(), kFrameWidth, kFrameHeight, why)) {
            bench::SummaryLines().push_back("query_window: " + why + ": nothing measured");
            return result;
        }
        SavedViewOptions.scale = DefaultScale;
        result.open = true;
        return result;
    }();
    return p;
}

CQUERY* fragment_leaf(const char* text)
{
    TreeNode* root = bench::ReadFragmentText(text);
    return root ? CQUERY::ConstructLeaf(QueryFragment, nullptr, root, FragmentTree) : nullptr;
}

// A maximised query window for the fragment, its search begun.
HWND open_window(const char* text)
{
    HWND window = OpenQueryWindow(fragment_leaf(text), 0);
    if (!window)
        return nullptr;
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    UpdateWindow(FrameWindow);
    return window;
}

void close_window(HWND window)
{
    if (SearchJobPointer) {
        DeleteSearchJob(SearchJobPointer);
        SearchJobPointer = nullptr;
    }
    SendMessage(window, WM_CLOSE, 0, 0);
    platform::Headless()->pump();
}

// The program's own loop until the search has ended and all it posted is done.
void run_searches()
{
    platform::Headless()->set_idle_handler([] { PostQuitMessage(0); });
    RunMessageLoop();
    platform::Headless()->set_idle_handler(nullptr);
    platform::Headless()->pump();
}

// One search step as the loop takes it, the job deleted when it ends.
bool search_step()
{
    if (!SearchJobPointer)
        return false;
    if (SearchStep()) {
        if (SearchJob* job = SearchJobPointer)
            DeleteSearchJob(job);
        SearchJobPointer = nullptr;
    }
    return SearchJobPointer != nullptr;
}

// The same search without a window (the index stage, then the driver's
// pass): its sentences.
std::uint32_t headless_search(const char* text)
{
    return static_cast<std::uint32_t>(SearchFragmentHeadless(fragment_leaf(text)).size());
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double heap_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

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

void summary(const std::string& line) { bench::SummaryLines().push_back("query_window: " + line); }

bool need_program(benchmark::State& state)
{
    if (program().open)
        return true;
    state.SkipWithError("no benchmark corpus");
    return false;
}

void BM_Search(benchmark::State& state, const char* text, const char* name)
{
    if (!need_program(state))
        return;
    bench::Comparison c;
    std::uint32_t windowUnits = 0, headlessUnits = 0;
    std::vector<double> opening;
    for (auto _ : state) {
        HWND window = nullptr;
        c.Round(
            [&] {
                const double ns = bench::Timed([&] {
                    opening.push_back(bench::Timed([&] { window = open_window(text); }));
                    run_searches();
                });
                if (QueryWindowState* s = QueryWindowStateOf(window))
                    windowUnits = s->unitCount;
                close_window(window);
                return ns;
            },
            [&] { return bench::Timed([&] { headlessUnits = headless_search(text); }); });
    }
    if (windowUnits != headlessUnits)
        state.SkipWithError("the window's sentences differ from the headless search's");
    bench::Report(state, c, "searches/s", 1.0);
    char line[240];
    std::snprintf(line, sizeof line,
                  "search/%-6s %u sentences: ours %.1f ms (the window opened and painted in %.1f of them), "
                  "headless %.1f ms (target ratio <= 1.5)",
                  name, windowUnits, c.OursNs() / 1e6, bench::Median(opening) / 1e6, c.BaselineNs() / 1e6);
    summary(line);
}

void BM_LoopTurn(benchmark::State& state)
{
    if (!need_program(state))
        return;
    std::vector<double> turns, steps;
    bench::Comparison c;
    for (auto _ : state) {
        HWND window = open_window(kEverySentence);
        // A turn: one step, then every message it posted and the paint they
        // asked for, as the loop takes them before the next step.
        for (bool more = true; more;) {
            double stepNs = 0;
            const double turnNs = bench::Timed([&] {
                stepNs = bench::Timed([&] { more = search_step(); });
                MSG msg{};
                while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            });
            turns.push_back(turnNs / 1e6);
            steps.push_back(stepNs / 1e6);
            c.Round([&] { return turnNs; }, [&] { return stepNs; });
        }
        close_window(window);
    }
    bench::Report(state, c, "turns/s", 1.0);
    char line[240];
    std::snprintf(
        line, sizeof line,
        "loop_turn    %zu turns: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 <= 4, max <= 16); "
        "the step alone p99 %.3f ms",
        turns.size(), percentile(turns, 0.5), percentile(turns, 0.99), percentile(turns, 1.0),
        percentile(steps, 0.99));
    summary(line);
}

// TextOut of every token of the rows in view, in the token's font, into the
// context: the drawing's own cost without layout, colours or clipping.
void text_out_rows(QueryWindowState* s, HDC dc)
{
    TokenFonts fonts(dc);
    for (std::int32_t row = s->topRow;
         row < s->topRow + s->rowsInView + 1 && row < static_cast<std::int32_t>(s->rowCount); ++row) {
        const int y = (row - s->topRow) * s->rowHeight;
        for (const LineLayout* block = s->slotLayout[row & s->slotMask]; block; block = block->next)
            for (int i = 0; i < block->count; ++i) {
                if (!block->texts[i] || block->lengths[i] <= 0)
                    continue;
                fonts.Select(block->fontStyles[i], block->placements[i]);
                TextOut(dc, s->textX + block->xs[i], y, block->texts[i], block->lengths[i]);
            }
    }
}

void BM_FullPaint(benchmark::State& state)
{
    if (!need_program(state))
        return;
    HWND window = open_window(kEverySentence);
    run_searches();
    QueryWindowState* s = QueryWindowStateOf(window);
    RECT view{};
    GetClientRect(s->rowsView, &view);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, view.right, view.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                return bench::Timed([&] {
                    InvalidateRect(s->rowsView, nullptr, TRUE);
                    UpdateWindow(s->rowsView);
                });
            },
            [&] { return bench::Timed([&] { text_out_rows(s, dc); }); });
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    bench::Report(state, c, "paints/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line,
                  "full_paint   rows view %ld x %ld, %d rows: ours %.2f ms, TextOut of its words %.2f ms "
                  "(targets <= 8 ms, ratio <= 3)",
                  static_cast<long>(view.right), static_cast<long>(view.bottom), s->rowsInView,
                  c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
    close_window(window);
}

void BM_RowsMemory(benchmark::State& state)
{
    if (!need_program(state))
        return;
    for (auto _ : state) {
        HWND window = open_window(kEverySentence);
        run_searches();
        QueryWindowState* s = QueryWindowStateOf(window);
        malloc_trim(0);
        const double heap0 = heap_mb(), resident0 = resident_mb();
        std::int32_t views = 0;
        const double ns = bench::Timed([&] {
            for (std::int32_t top = 0; top < static_cast<std::int32_t>(s->rowCount);
                 top += std::max(s->rowsInView, 1), ++views) {
                {
                    QueryWindowScope scope(s);
                    SetTopRow(top, top, false);
                }
                InvalidateRect(s->rowsView, nullptr, TRUE);
                UpdateWindow(s->rowsView);
            }
        });
        malloc_trim(0);
        const double heap1 = heap_mb(), resident1 = resident_mb();
        state.SetIterationTime(ns / 1e9);
        char line[240];
        std::snprintf(
            line, sizeof line,
            "rows_memory  %u rows in %d views (%.2f ms a view): heap %+.2f MB, resident %+.2f MB after the "
            "walk (target within 2 MB)",
            s->rowCount, views, ns / 1e6 / std::max(views, 1), heap1 - heap0, resident1 - resident0);
        summary(line);
        close_window(window);
    }
}

// The units of rows first .. first + count - 1 of the window.
std::vector<SentencePosition> row_units(QueryWindowState* s, std::int32_t first, std::int32_t count)
{
    std::vector<SentencePosition> units;
    QueryWindowScope scope(s);
    for (std::int32_t row = std::max(first, 0);
         row < first + count && row < static_cast<std::int32_t>(s->rowCount); ++row) {
        std::uint32_t index = 0, match = 0;
        if (HitSetChunk* chunk = LocateRow(&index, &match, row); chunk && index < chunk->used)
            units.push_back(chunk->positions[index]);
    }
    return units;
}

// The baseline: the trees of those units read and freed.
double read_trees(const std::vector<SentencePosition>& units)
{
    return bench::Timed([&] {
        CorpusFileState files;
        for (SentencePosition unit : units) {
            WordRecord* first = nullptr;
            TreeNode::DeleteTree(LoadTreeAtPosition(first, unit, nullptr, 0, files));
        }
        CloseCorpusFiles(files);
    });
}

// A window on every sentence, searched, its rows view focused at the first row.
QueryWindowState* rows_window(const char* text)
{
    HWND window = open_window(text);
    run_searches();
    QueryWindowState* s = QueryWindowStateOf(window);
    if (s) {
        SetFocus(s->rowsView);
        platform::Headless()->pump();
        SendMessage(s->rowsView, WM_KEYDOWN, VK_HOME, 0);
        UpdateWindow(s->rowsView);
    }
    return s;
}

double key_and_paint(QueryWindowState* s, WPARAM key)
{
    return bench::Timed([&] {
        SendMessage(s->rowsView, WM_KEYDOWN, key, 0);
        UpdateWindow(s->rowsView);
    });
}

void BM_PageDown(benchmark::State& state)
{
    if (!need_program(state))
        return;
    std::vector<double> pages;
    bench::Comparison c;
    std::uint32_t rows = 0;
    for (auto _ : state) {
        QueryWindowState* s = rows_window(kEverySentence);
        if (!s)
            break;
        rows = s->rowCount;
        while (s->currentRow < static_cast<std::int32_t>(s->rowCount) - 1) {
            const std::int32_t bottom = s->topRow + s->rowsInView;
            double ours = 0;
            c.Round([&] { return ours = key_and_paint(s, VK_NEXT); },
                    [&] { return read_trees(row_units(s, bottom, s->topRow + s->rowsInView + 3 - bottom)); });
            pages.push_back(ours / 1e6);
        }
        close_window(s->hwnd);
    }
    bench::Report(state, c, "pages/s", 1.0);
    char line[240];
    std::snprintf(line, sizeof line,
                  "page_down    %u rows in %zu pages: median %.2f ms, p99 %.2f ms, max %.2f ms a page "
                  "(targets median <= 10, p99 <= 30); reading the trees %.2f ms",
                  rows, pages.size(), percentile(pages, 0.5), percentile(pages, 0.99), percentile(pages, 1.0),
                  c.BaselineNs() / 1e6);
    summary(line);
}

void BM_ThumbToEnd(benchmark::State& state)
{
    if (!need_program(state))
        return;
    QueryWindowState* s = rows_window(kEverySentence);
    if (!s) {
        state.SkipWithError("no window");
        return;
    }
    bench::Comparison c;
    for (auto _ : state) {
        const int end = s->vscrollMax;
        c.Round(
            [&] {
                return bench::Timed([&] {
                    SendMessage(s->rowsView, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(end)),
                                0);
                    UpdateWindow(s->rowsView);
                });
            },
            [&] { return read_trees(row_units(s, s->topRow, s->rowsInView + 3)); });
        // Back to the top, untimed; the rows there are read again.
        SendMessage(s->rowsView, WM_VSCROLL, SB_TOP, 0);
        UpdateWindow(s->rowsView);
        if (s->topRow + s->rowsInView < static_cast<std::int32_t>(s->rowCount) / 2)
            continue;
        state.SkipWithError("the scroll box did not go back to the top");
        break;
    }
    bench::Report(state, c, "drags/s", 1.0);
    char line[200];
    std::snprintf(
        line, sizeof line,
        "thumb_to_end %u rows: ours %.2f ms, reading the last view's trees %.2f ms (target <= 30 ms)",
        s->rowCount, c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
    close_window(s->hwnd);
}

void BM_OffToCentre(benchmark::State& state)
{
    if (!need_program(state))
        return;
    QueryWindowState* s = rows_window(kNearlyEverySentence);
    if (!s || !s->focusGroupCount) {
        state.SkipWithError("no window with a focus group");
        return;
    }
    // Somewhere in the middle, as a user would be.
    {
        QueryWindowScope scope(s);
        GoToRow(static_cast<std::int32_t>(s->rowCount / 2));
    }
    UpdateWindow(s->rowsView);
    bench::Comparison c;
    std::uint32_t units = 0, matches = 0;
    for (auto _ : state) {
        c.Round(
            [&] {
                const double ns = bench::Timed([&] {
                    SendMessage(s->hwnd, WM_COMMAND, 774, 0);
                    UpdateWindow(s->rowsView);
                });
                units = s->unitCount;
                matches = s->rowCount;
                SendMessage(s->hwnd, WM_COMMAND, 772, 0);
                UpdateWindow(s->rowsView);
                return ns;
            },
            [&] { return read_trees(row_units(s, s->topRow, s->rowsInView + 3)); });
    }
    bench::Report(state, c, "switches/s", 1.0);
    char line[240];
    std::snprintf(line, sizeof line,
                  "off_to_centre %u units, %u rows per match: ours %.2f ms, reading the view's trees %.2f ms "
                  "(target <= 150 ms)",
                  units, matches, c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
    close_window(s->hwnd);
}

void BM_DownHeld(benchmark::State& state)
{
    if (!need_program(state))
        return;
    constexpr int kKeys = 2000;
    constexpr int kKeyGapMs = 33;
    std::vector<double> keys;
    bench::Comparison c;
    for (auto _ : state) {
        QueryWindowState* s = rows_window(kEverySentence);
        if (!s)
            break;
        for (int k = 0; k < kKeys && s->currentRow < static_cast<std::int32_t>(s->rowCount) - 1; ++k) {
            const std::int32_t below = s->topRow + s->rowsInView;
            double ours = 0;
            c.Round([&] { return ours = key_and_paint(s, VK_DOWN); },
                    [&] { return read_trees(row_units(s, below, 1)); });
            keys.push_back(ours / 1e6);
            platform::Headless()->advance(kKeyGapMs);
            platform::Headless()->pump();
        }
        close_window(s->hwnd);
    }
    bench::Report(state, c, "keys/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line,
                  "down_held    %zu keys at 30 a second: p50 %.3f ms, p99 %.3f ms, max %.3f ms a key "
                  "(target p99 <= 5 ms); reading one tree %.3f ms",
                  keys.size(), percentile(keys, 0.5), percentile(keys, 0.99), percentile(keys, 1.0),
                  c.BaselineNs() / 1e6);
    summary(line);
}

BENCHMARK(BM_PageDown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbToEnd)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffToCentre)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownHeld)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, every, kEverySentence, "every")->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, tenth, kTenthOfSentences, "tenth")->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, few, kFewSentences, "few")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPaint)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
