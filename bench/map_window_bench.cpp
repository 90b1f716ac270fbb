// map_window_bench: the Corpus Map in the program, headless, on the
// benchmark corpus (its texts carry two variables, "source" and "length"), in
// a 1024 x 768 frame with the map maximised and its table shown:
//   open          Corpus > Map (command 541) to the window painted, beside
//                 ExtTextOut of the labels and cells it shows into a bitmap
//                 of the pane's size; target <= 50 ms;
//   query_columns five query columns (the rows of both variables' values)
//                 inserted and their cells filled and painted, beside the five
//                 queries' answers counted for the rows in view without a
//                 window; target <= 100 ms;
//   expand_all    Ctrl+4 (Expand All) with the repaint, beside the same
//                 ExtTextOut; target <= 30 ms;
//   row_change    the current row moved down by one row with its repaint
//                 (two row bands and the frame), over every row of the
//                 opened outline; target p99 <= 2 ms; beside ExtTextOut of
//                 the two rows;
//   full_paint    the pane painted whole, beside ExtTextOut of the same
//                 labels and cells (ours / baseline).
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "cmap/cell_text.h"
#include "cmap/map_window.h"
#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "query/cquery.h"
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
#include <vector>

namespace {

// The frame is forced to this size after the start, so the pane, and with it the number of rows
// painted and drawn by the baselines, doesn't depend on where the program would have put its
// window.
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
// An upper limit for both variables together, not for each: value_queries stops adding once its
// list holds five.
constexpr int kQueryColumns = 5;

struct Program {
    bool open = false;
};

// The program started on the benchmark corpus as vorlan3 starts it.
Program& program()
{
    // The lambda runs once, on the first call. Later calls get the same result, a failed one
    // included, so the start isn't tried again and its summary line appears once.
    static Program p = [] {
        Program result;
        const std::string folder = bench::BenchCorpusFolder();
        // Checked before anything is started: the settings file and the variables must both be
        // readable, or open stays false and the benchmarks are skipped.
        if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0 ||
            access((folder + "/vars").c_str(), R_OK) != 0) {
            bench::SummaryLines().push_back("map_window: no built corpus with variables in " + folder +
                                            ": nothing measured");
            return result;
        }
        platform::StartHeadless();
        platform::Headless()->set_screen(RECT{0, 0, 1280, 1024});
        // Nobody sits at a headless run to close a dialog, so modal ones without a scripted answer
        // are answered by the platform.
        platform::Headless()->set_answer_unscripted_modals(true);
        InstallVariableServices();
        InstallScreenFontService();
        InstallTreeDrawingServices();
        InstallLogicDiagramServices();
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
        // The start may leave the process in another folder, so the current one is noted here and
        // restored after StartProgram. If getcwd fails, nothing is restored.
        char here[4096];
        const bool saved = getcwd(here, sizeof here) != nullptr;
        std::string line = "-" + folder;
        const bool started = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
        if (saved && chdir(here) != 0)
            std::perror("chdir");
        // Messages still queued by the start are handled before CorpusLoaded is asked.
        platform::Headless()->pump();
        if (!started || !CorpusLoaded()) {
            bench::SummaryLines().push_back("map_window: the program did not start: nothing measured");
            return result;
        }
        MoveWindow(FrameWindow, 0, 0, kFrameWidth, kFrameHeight, TRUE);
        // The display options may have opened the map at start: begin without it.
        if (MapWindows[0])
            SendMessage(MapWindows[0], WM_CLOSE, 0, 0);
        platform::Headless()->pump();
        // Set last, after the frame has its size and a map opened at start has been closed, so the
        // first timed opening is a real one.
        result.open = true;
        return result;
    }();
    return p;
}

void summary(const std::string& line) { bench::SummaryLines().push_back("map_window: " + line); }

// The first call starts the program, which keeps that cost out of the timed sections. On false the
// benchmark is already marked as skipped, and the caller must return without touching the map.
bool need_program(benchmark::State& state)
{
    if (program().open)
        return true;
    state.SkipWithError("no benchmark corpus with variables");
    return false;
}

// Takes the vector by value because it sorts it. The rank is p times (n - 1), rounded to the
// nearest index: for 100 values and p = 0.99, 98.01 + 0.5 is cut to 98, the second largest value,
// and p = 1.0 gives index 99, the maximum.
double percentile(std::vector<double> values, double p)
{
    // Without this, size() - 1 would wrap round for an empty vector.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Corpus > Map, maximised, the whole table shown, painted.
MapWindow* open_map()
{
    // SendMessage returns after the command has been handled, so the new window can be looked up
    // in MapWindows straight away.
    SendMessage(FrameWindow, WM_COMMAND, 541, 0);
    MapWindow* map = GetMapWindow(MapWindows[0]);
    if (!map)
        return nullptr;
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    // Sent only while the splitter stands left of the table's start, so a map that already shows
    // its label column in full keeps its layout.
    if (map->splitter < map->tableLeft)
        SendMessage(map->window, WM_COMMAND, 786, 0);
    // Forces the painting now. Left to the message loop, it would fall outside the time BM_Open
    // takes around this function.
    UpdateWindow(FrameWindow);
    return map;
}

// Accepts null, as open_map can return it. The map must not be used afterwards, so callers copy
// the row counts they report before closing.
void close_map(MapWindow* map)
{
    if (!map)
        return;
    SendMessage(map->window, WM_CLOSE, 0, 0);
    platform::Headless()->pump();
}

// A bitmap of the pane's size to draw the baseline into.
struct Canvas {
    explicit Canvas(HWND pane)
    {
        RECT r{};
        GetClientRect(pane, &r);
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with dc: a new memory context holds a one-pixel
        // monochrome bitmap, and a bitmap matched to it would be monochrome too. The minimum of 1
        // covers an empty client area.
        bitmap = CreateCompatibleBitmap(screen, std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
    }
    ~Canvas()
    {
        // The old bitmap goes back first, since a bitmap still selected into a context can't be
        // deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would release the same handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// ExtTextOut of the rows' labels and their cells' texts as the pane shows
// them (the cells already computed), in the row font: the drawing alone,
// without layout, rules, icons or clipping.
void text_out_rows(MapWindow* map, HDC dc, int first, int count)
{
    HGDIOBJ old = map->RowFont() ? SelectObject(dc, map->RowFont()) : nullptr;
    char text[64];
    const int rh = map->RowHeight();
    // Here i counts from the top of the view, not from the top of the outline: index 0 is row
    // firstRow. The loop ends at the requested count, the rows in view or the capacity of rows,
    // whichever comes first.
    for (int i = first; i < first + count && i < map->lastRow - map->firstRow && i < map->capacity; ++i) {
        VAR_V* row = map->rows[i];
        if (!row)
            continue;
        // With a heading of 20 and rows of 16 pixels, the third row (i = 2) is drawn at 20 + 1 +
        // 32 = 53.
        const int y = map->headingHeight + 1 + i * rh;
        if (row->label)
            ExtTextOut(dc, row->rowBox.left, y, 0, nullptr, row->label,
                       static_cast<UINT>(std::strlen(row->label)), nullptr);
        int x = map->tableLeft + 2 - map->offset;
        for (int c = 0; c < map->columnCount; ++c) {
            const QueryRecord* column = ColumnAt(map->columns, c);
            if (!column || (column->flags & ColumnHidden))
                continue;
            // x moves to the column's right edge before the text is drawn 40 pixels left of it.
            // From x = 302, widths of 60 and 50 give edges at 362 and 412 and texts at 322 and
            // 372. Hidden columns were passed over above and take no width.
            x += static_cast<int>(column->width);
            FormatCellText(GetCell(row->cells, c), *column, CellTextUse::Screen, text, sizeof text);
            ExtTextOut(dc, x - 40, y, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
        }
    }
    if (old)
        SelectObject(dc, old);
}

void text_out_view(MapWindow* map, HDC dc) { text_out_rows(map, dc, 0, map->lastRow - map->firstRow); }

void BM_Open(benchmark::State& state)
{
    if (!need_program(state))
        return;
    bench::Comparison c;
    int rows = 0;
    for (auto _ : state) {
        // Declared outside both lambdas because the baseline draws the rows of the map that the
        // first one opens; without a map it reports 0. The canvas is made before its timing
        // begins.
        MapWindow* map = nullptr;
        c.Round([&] { return bench::Timed([&] { map = open_map(); }); },
                [&] {
                    if (!map)
                        return 0.0;
                    Canvas canvas(map->view);
                    return bench::Timed([&] { text_out_view(map, canvas.dc); });
                });
        rows = map ? map->rowCount : 0;
        // Closed in each iteration, untimed, so the next one opens a new window.
        close_map(map);
    }
    bench::Report(state, c, "opens/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line,
                  "open         %d rows: ours %.2f ms, ExtTextOut %.3f ms (target <= 50 ms)", rows,
                  c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
}

// The queries of the values of both variables (the first five).
std::vector<CQUERY*> value_queries(MapWindow* map)
{
    std::vector<CQUERY*> queries;
    // The variables are siblings under variableRoot. Making one current gives map->root its
    // outline, whose top rows are the values. If the first variable had three values, the second
    // would supply two at most.
    for (ABSTREE* v = map->variableRoot ? map->variableRoot->firstChild : nullptr; v; v = v->nextSibling) {
        map->SetCurrentVariable(static_cast<VAR*>(v));
        for (VAR_V* value = map->root ? map->root->FirstChild() : nullptr;
             value && static_cast<int>(queries.size()) < kQueryColumns; value = value->Next()) {
            // The query is built from the selection, so the value's row is selected first. A value
            // that yields no query is left out.
            map->SelectNode(value, false);
            if (CQUERY* q = map->BuildQueryFromSelection())
                queries.push_back(q);
        }
    }
    // Both calls in BM_QueryColumns thus leave the map on the first variable.
    map->SetCurrentVariable(static_cast<VAR*>(map->variableRoot->firstChild));
    return queries;
}

void BM_QueryColumns(benchmark::State& state)
{
    if (!need_program(state))
        return;
    bench::Comparison c;
    std::uint32_t sum = 0;
    for (auto _ : state) {
        // A new map for each iteration, so inserted columns don't pile up from one round to the
        // next.
        MapWindow* map = open_map();
        if (!map) {
            state.SkipWithError("no map");
            return;
        }
        SendMessage(map->window, WM_COMMAND, 719, 0);
        UpdateWindow(FrameWindow);
        // Two separate lists: the map is handed the first as columns, while the baseline deletes
        // the queries of the second itself.
        std::vector<CQUERY*> ours = value_queries(map), theirs = value_queries(map);
        c.Round(
            [&] {
                return bench::Timed([&] {
                    // With the last column selected, the insertion starts behind the existing
                    // columns.
                    map->SelectColumn(map->columnCount - 1, true);
                    for (CQUERY* q : ours)
                        map->InsertQueryColumnAfterSelection(q);
                    // One repaint after the insertions, so the time covers a single painting of
                    // the finished table.
                    UpdateWindow(FrameWindow);
                });
            },
            [&] {
                // The answers and, for every row in view, the units of each it holds.
                return bench::Timed([&] {
                    sum = 0;
                    for (CQUERY* q : theirs) {
                        // The leaves are registered, with evaluation requested, before Evaluate
                        // combines them.
                        CQUERY::RegisterLeaves(q, RegisterWantResult | RegisterEvaluateNow);
                        std::uint32_t n = 0, total = 0;
                        HitSetChunk* set = q->Evaluate(n, total);
                        for (int i = 0; i < map->lastRow - map->firstRow && i < map->capacity; ++i) {
                            VAR_V* row = map->rows[i];
                            if (!row)
                                continue;
                            std::uint32_t count = 0, t = 0, second = 0;
                            HitSetChunk* units = row->GetPositionSet(count, t, second);
                            std::uint32_t shared = count;
                            if (units && set)
                                CountSharedHits(units, shared, set, n, true);
                            sum += shared;
                            // The row's set is released inside the row loop, while the query's set
                            // is needed until the last row in view has been counted.
                            DeleteHitSet(units);
                        }
                        DeleteHitSet(set);
                        CQUERY::Delete(q);
                    }
                });
            });
        close_map(map);
    }
    bench::Report(state, c, "tables/s", 1.0);
    char line[220];
    std::snprintf(line, sizeof line,
                  "query_columns %d columns: ours %.2f ms, answers counted %.2f ms (target <= 100 ms)",
                  kQueryColumns, c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
}

void BM_ExpandAll(benchmark::State& state)
{
    if (!need_program(state))
        return;
    MapWindow* map = open_map();
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    bench::Comparison c;
    for (auto _ : state) {
        c.Round(
            [&] {
                // Sent and painted before the clock starts, so that 719 doesn't begin with the
                // outline the previous round expanded.
                SendMessage(map->window, WM_COMMAND, 724, 0);
                UpdateWindow(FrameWindow);
                return bench::Timed([&] {
                    SendMessage(map->window, WM_COMMAND, 719, 0);
                    UpdateWindow(FrameWindow);
                });
            },
            [&] {
                Canvas canvas(map->view);
                return bench::Timed([&] { text_out_view(map, canvas.dc); });
            });
    }
    const int rows = map->rowCount;
    close_map(map);
    bench::Report(state, c, "expansions/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line,
                  "expand_all   %d rows: ours %.2f ms, ExtTextOut %.3f ms (target <= 30 ms)", rows,
                  c.OursNs() / 1e6, c.BaselineNs() / 1e6);
    summary(line);
}

void BM_RowChange(benchmark::State& state)
{
    if (!need_program(state))
        return;
    MapWindow* map = open_map();
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    SendMessage(map->window, WM_COMMAND, 719, 0);
    UpdateWindow(FrameWindow);
    SetFocus(map->view);
    std::vector<double> changes;
    bench::Comparison c;
    // One canvas serves the whole run. It owns only its own drawing objects, so it can outlive the
    // map closed below.
    Canvas canvas(map->view);
    for (auto _ : state) {
        // Starting from row 0, untimed, makes the first measured change a step of one row like the
        // others.
        map->SelectRow(0, nullptr, true);
        UpdateWindow(FrameWindow);
        for (int r = 1; r < map->rowCount; ++r) {
            // Timed once, outside Round, and then used twice: for the percentiles and, through a
            // lambda that merely returns it, for the comparison.
            const double ns = bench::Timed([&] {
                map->SelectRow(r, nullptr, false);
                UpdateWindow(map->view);
            });
            changes.push_back(ns / 1e6);
            // Worked out after the selection, which may have scrolled the view. For r = 25 and
            // firstRow = 10 this is 15, and the baseline draws view rows 14 and 15; at the top of
            // the view it draws 0 and 1.
            const int at = r - map->firstRow;
            c.Round(
                [&] { return ns; },
                [&] { return bench::Timed([&] { text_out_rows(map, canvas.dc, std::max(at - 1, 0), 2); }); });
        }
    }
    const int rows = map->rowCount;
    close_map(map);
    bench::Report(state, c, "changes/s", 1.0);
    char line[220];
    std::snprintf(
        line, sizeof line,
        "row_change   %zu changes over %d rows: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 <= 2 ms)",
        changes.size(), rows, percentile(changes, 0.5), percentile(changes, 0.99), percentile(changes, 1.0));
    summary(line);
}

void BM_FullPaint(benchmark::State& state)
{
    if (!need_program(state))
        return;
    MapWindow* map = open_map();
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    SendMessage(map->window, WM_COMMAND, 719, 0);
    UpdateWindow(FrameWindow);
    Canvas canvas(map->view);
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                return bench::Timed([&] {
                    // UpdateWindow does nothing for a window with no invalid area, so the whole
                    // pane is invalidated first. FALSE leaves the background unmarked for erasing.
                    InvalidateRect(map->view, nullptr, FALSE);
                    UpdateWindow(map->view);
                });
            },
            [&] { return bench::Timed([&] { text_out_view(map, canvas.dc); }); });
    // The rows in view, not the outline's rowCount as in the other reports, because a paint covers
    // just those.
    const int shown = map->lastRow - map->firstRow;
    close_map(map);
    bench::Report(state, c, "paints/s", 1.0);
    char line[200];
    std::snprintf(line, sizeof line,
                  "full_paint   %d rows: ours %.3f ms, ExtTextOut %.3f ms, ours / baseline %.2f", shown,
                  c.OursNs() / 1e6, c.BaselineNs() / 1e6, c.OursNs() / std::max(c.BaselineNs(), 1.0));
    // The minimum of 1 ns keeps the ratio finite if the baseline measured nothing.
    summary(line);
}

} // namespace

BENCHMARK(BM_Open)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryColumns)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAll)->Iterations(10)->Unit(benchmark::kMillisecond);
// One iteration is enough here, as it steps through the whole outline and takes a sample for each
// row after the first.
BENCHMARK(BM_RowChange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPaint)->Iterations(50)->Unit(benchmark::kMillisecond);

// The program isn't started here but by the first benchmark that calls need_program.
int main(int argc, char** argv) { return bench::Main(argc, argv); }
