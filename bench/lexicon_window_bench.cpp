// lexicon_window_bench: the Lexicon in the program, headless, on the
// benchmark corpus, in a 1024 x 768 frame, maximised with its table shown:
//   open        Corpus > Lexicon (command 543) to the window painted (the
//               root with every record counted), beside ExtTextOut of the
//               labels and cells it shows into a bitmap of the pane's size;
//               target <= 50 ms;
//   first_page  the root opened (Enter) to its first page of words, painted,
//               beside the same ExtTextOut; target <= 300 ms;
//   full_paint  the pane painted whole with the page of words, beside the
//               same ExtTextOut.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "cmap/cell_text.h"
#include "cmap/map_window.h"
#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_loading.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "query/index_stage_services.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/logic_panel.h"
#include "querywin/querywin_services.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/winmain.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kLexiconCommand = 543;

// The program started on the benchmark corpus as vorlan3 starts it.
bool program_started()
{
    // The lambda runs on the first call only, and the static keeps its result, failure included.
    // All three benchmarks call this function, so the program starts once in the process and a
    // failure adds its summary line once.
    static const bool started = [] {
        const std::string folder = bench::BenchCorpusFolder();
        // Tested before the headless platform starts, so without a readable vorlan3.ini nothing
        // has been set up when this returns false.
        if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0) {
            bench::SummaryLines().push_back("lexicon_window: no built corpus in " + folder +
                                            ": nothing measured");
            return false;
        }
        // The headless platform has to exist before its screen and modal answers can be set. The
        // services follow, and StartProgram comes last because it runs with whatever they
        // installed.
        platform::StartHeadless();
        platform::Headless()->set_screen(RECT{0, 0, 1280, 1024});
        platform::Headless()->set_answer_unscripted_modals(true);
        InstallVariableServices();
        InstallScreenFontService();
        InstallTreeDrawingServices();
        InstallLogicDiagramServices();
        // The record is filled in steps, first the two window procedures and the caption function
        // here, then the tree and map entries, and handed over by SetShellServices once complete.
        ShellServices services;
        services.procedures.CQueryV = CQueryVWndProc;
        services.procedures.TextV = TextVWndProc;
        services.freeStatCaptions = FreeStatCaptions;
        InstallTreeWindowServices(services);
        InstallMapWindowServices(services);
        SetShellServices(services);
        InstallQueryWindowServices();
        InstallQueryRegistry();
        InstallSearchDriver();
        ConnectIndexStage();
        char here[4096];
        // The working directory is noted before the start and put back after it, so a relative
        // path used later still resolves from where the benchmark was launched.
        const bool saved = getcwd(here, sizeof here) != nullptr;
        std::string line = "-" + folder;
        const bool ok = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
        if (saved && chdir(here) != 0)
            std::perror("chdir");
        platform::Headless()->pump();
        // A successful return is not enough: the corpus must also be loaded, or there would be
        // nothing to count.
        if (!ok || !CorpusLoaded()) {
            bench::SummaryLines().push_back("lexicon_window: the program did not start: nothing measured");
            return false;
        }
        MoveWindow(FrameWindow, 0, 0, 1024, 768, TRUE);
        // A map window of kind 0 left open by the start is closed and the queue drained, so that
        // it does not take part in the timings.
        if (MapWindows[0])
            SendMessage(MapWindows[0], WM_CLOSE, 0, 0);
        platform::Headless()->pump();
        return true;
    }();
    return started;
}

MapWindow* open_lexicon()
{
    // SendMessage returns after the command is handled, so the Lexicon's window can be looked up
    // straight away. A null result means that none was opened.
    SendMessage(FrameWindow, WM_COMMAND, kLexiconCommand, 0);
    MapWindow* map = GetMapWindow(MapWindows[LexiconMapKind]);
    if (!map)
        return nullptr;
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    // Command 786 is sent only while the splitter lies left of the table: with splitter 0 and
    // tableLeft 200 it is sent, with splitter 500 it is not.
    if (map->splitter < map->tableLeft)
        SendMessage(map->window, WM_COMMAND, 786, 0);
    // Asks for the pending paint now instead of leaving it to the message loop, so its cost falls
    // inside the caller's timed span.
    UpdateWindow(FrameWindow);
    return map;
}

void close_lexicon(MapWindow* map)
{
    if (!map)
        return;
    // The map must not be used after this. Draining the queue keeps leftover messages out of the
    // next round.
    SendMessage(map->window, WM_CLOSE, 0, 0);
    platform::Headless()->pump();
}

// ExtTextOut of the shown rows' labels and cells into a bitmap of the pane's size.
double text_out_view(MapWindow* map)
{
    if (!map)
        return 0;
    RECT r{};
    GetClientRect(map->view, &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, because a new memory context holds a monochrome bitmap and
    // would give another. The size is at least 1 by 1 even for an empty pane.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);
    // Only the font selection, cell formatting and text output are timed; creating and deleting
    // the bitmap and contexts is not.
    const double ns = bench::Timed([&] {
        HGDIOBJ old = map->RowFont() ? SelectObject(dc, map->RowFont()) : nullptr;
        char text[64];
        // Slot 0 of rows is the row at firstRow, and lastRow is excluded: firstRow 10 and lastRow
        // 50 give slots 0 to 39, fewer if capacity is smaller.
        for (int i = 0; i < map->lastRow - map->firstRow && i < map->capacity; ++i) {
            VAR_V* row = map->rows[i];
            if (!row)
                continue;
            const int y = map->headingHeight + 1 + i * map->RowHeight();
            if (row->label)
                ExtTextOut(dc, row->rowBox.left, y, 0, nullptr, row->label,
                           static_cast<UINT>(std::strlen(row->label)), nullptr);
            int x = map->tableLeft + 2 - map->offset;
            for (int c = 0; c < map->columnCount; ++c) {
                const QueryRecord* column = ColumnAt(map->columns, c);
                // Hidden columns are skipped before their width is added, so they leave no gap.
                if (!column || (column->flags & ColumnHidden))
                    continue;
                // x moves to the column's right edge and the text starts 40 pixels before it. With
                // tableLeft 200, offset 0 and two columns of width 60, the texts start at 222 and
                // 282.
                x += static_cast<int>(column->width);
                FormatCellText(GetCell(row->cells, c), *column, CellTextUse::Screen, text, sizeof text);
                ExtTextOut(dc, x - 40, y, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
            }
        }
        if (old)
            SelectObject(dc, old);
    });
    // The bitmap is selected out first, since GDI does not delete one still selected into a
    // context.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ns;
}

void report(benchmark::State& state, const bench::Comparison& c, const char* what, const char* target)
{
    // One round counts as one run. The target is only printed beside the times in the summary
    // line, not compared with them.
    bench::Report(state, c, "runs/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line, "lexicon_window %-11s ours %.2f ms, ExtTextOut %.3f ms (target %s)",
                  what, c.OursNs() / 1e6, c.BaselineNs() / 1e6, target);
    bench::SummaryLines().emplace_back(line);
}

void BM_OpenPainted(benchmark::State& state)
{
    if (!program_started()) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    bench::Comparison c;
    for (auto _ : state) {
        MapWindow* map = nullptr;
        // The second side draws the rows of the map that the first side opens, so it depends on
        // that side having run; with a null map it returns 0.
        c.Round([&] { return bench::Timed([&] { map = open_lexicon(); }); },
                [&] { return text_out_view(map); });
        close_lexicon(map);
    }
    report(state, c, "open", "<= 50 ms");
}
BENCHMARK(BM_OpenPainted)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_FirstPagePainted(benchmark::State& state)
{
    if (!program_started()) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    bench::Comparison c;
    for (auto _ : state) {
        // Opened outside the round, so only the key and the repaint are timed. Each iteration
        // needs a new window because Enter has already opened the root in the previous one.
        MapWindow* map = open_lexicon();
        c.Round(
            [&] {
                return bench::Timed([&] {
                    if (map) {
                        SendMessage(map->view, WM_KEYDOWN, VK_RETURN, 0);
                        UpdateWindow(FrameWindow);
                    }
                });
            },
            [&] { return text_out_view(map); });
        close_lexicon(map);
    }
    report(state, c, "first_page", "<= 300 ms");
}
BENCHMARK(BM_FirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_FullPaint(benchmark::State& state)
{
    if (!program_started()) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    // One window serves all the rounds: its root is opened once, before timing, and each round
    // repaints the same page.
    MapWindow* map = open_lexicon();
    if (map) {
        SendMessage(map->view, WM_KEYDOWN, VK_RETURN, 0);
        UpdateWindow(FrameWindow);
    }
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                return bench::Timed([&] {
                    // Marks the whole pane as needing paint, without erasing its background.
                    // Otherwise UpdateWindow would find nothing to paint and the round would time
                    // an empty call.
                    InvalidateRect(map->view, nullptr, FALSE);
                    UpdateWindow(map->view);
                });
            },
            [&] { return text_out_view(map); });
    close_lexicon(map);
    report(state, c, "full_paint", "<= 16 ms");
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
