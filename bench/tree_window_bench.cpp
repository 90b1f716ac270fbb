// tree_window_bench: the tree window in the program, headless, on the
// benchmark corpus's trees of 200 nodes and more, in a maximised window whose
// tree pane is about 1280 x 800:
//   row_to_window   Space on a query row: the spy window made, its tree laid
//                   out and painted, beside the tree alone laid out and painted
//                   into a bitmap of the pane's size (the drawing's own cost);
//   wheel_step      one wheel step of a scrolled tree, painted, beside a full
//                   repaint of the pane;
//   row_same        the followed query window's next row in the same sentence
//                   (the match moves), beside a full repaint;
//   row_other       the next row in another sentence (the tree replaced),
//                   beside a full repaint;
//   pan_frame       one pointer move of a pan drag, painted, beside a full repaint.
// The summary also gives the milliseconds of each of ours.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_loading.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "query/highlight.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_services.h"
#include "treewin/tree_thumbnail.h"
#include "treewin/tree_window.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Inclusive limit: a tree of exactly 200 nodes is kept, one of 199 is deleted during setup.
constexpr int kLargeTree = 200;
// The corpus scan stops at the eighth large tree. A corpus with fewer still works, down to two.
constexpr int kTreesWanted = 8;

// The stand-in query window's row.
struct Row {
    // Null until setup creates the MDI child, so callbacks that read it before then get no window.
    HWND window = nullptr;
    TreeNode* tree = nullptr;
    SentencePosition position = 0;
};
// The one channel between the benchmarks and the callbacks handed to the program. Tree and
// position must be set together before a command or message that makes the program ask for the
// current row.
Row row;

HWND row_window() { return row.window; }
TreeNode* row_tree(HWND) { return row.tree; }
bool row_place(HWND window, char* location, std::size_t size, SentencePosition* position)
{
    if (window != row.window)
        return false;
    std::snprintf(location, size, "bench <#%u>", static_cast<unsigned>(row.position));
    *position = row.position;
    return true;
}
int view_option(HWND, int index) { return index == QueryViewMatchOptions ? 3 : 0; }

// Answering the kind message makes this bare child count as a query window. Everything else must
// go to DefMDIChildProc, not DefWindowProc, or MDI activation and maximising would break.
LRESULT query_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == KindQueryMessage)
        return QueryWindowKind;
    return DefMDIChildProc(window, message, wparam, lparam);
}

// Result of the one-time setup, shared by the benchmarks. positions[i] belongs to trees[i], so the
// two vectors grow together. When open is false the benchmarks skip themselves and must not index
// the trees.
struct Program {
    bool open = false;
    std::vector<TreeNode*> trees;
    std::vector<SentencePosition> positions;
    TreeNode* sameRows[2] = {}; // tree 0 twice, matched at its first and at its last leaf
    // Pane size last measured, used only in the summary lines.
    int paneWidth = 0, paneHeight = 0;
};

Program& program()
{
    // Setup runs once, on the first call, and a failure is remembered too: each early return
    // leaves open false, and later benchmarks skip without another attempt.
    static Program p = [] {
        Program result;
        const std::string folder = bench::BenchCorpusFolder();
        // Tested before anything is started, so a missing corpus costs only a summary line.
        if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0) {
            bench::SummaryLines().push_back("tree_window: no built corpus in " + folder +
                                            ": nothing measured");
            return result;
        }
        platform::StartHeadless();
        platform::Headless()->set_screen(RECT{0, 0, 1400, 1100});
        platform::Headless()->set_answer_unscripted_modals(true);
        InstallTreeDrawingServices();
        ShellServices services;
        services.procedures.TextV = TextVWndProc;
        InstallTreeWindowServices(services);
        // Assigned after InstallTreeWindowServices, so these two hold whatever that call filled
        // in, and before SetShellServices hands the set over.
        services.lastActiveQueryWindow = row_window;
        services.currentRowTree = row_tree;
        SetShellServices(services);
        QueryLinkServices link;
        link.currentRow = row_place;
        link.viewOption = view_option;
        SetQueryLinkServices(link);
        char here[4096];
        // The working directory is noted here and put back right after StartProgram, before its
        // result is tested, so a failed start restores it as well.
        const bool saved = getcwd(here, sizeof here) != nullptr;
        // The folder is passed as a command line with a leading dash, so "/tmp/c" becomes
        // "-/tmp/c". A named string is used because StartProgram gets a pointer to its characters.
        std::string line = "-" + folder;
        const bool started = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
        if (saved && chdir(here) != 0)
            std::perror("chdir");
        if (!started || !CorpusLoaded()) {
            bench::SummaryLines().push_back("tree_window: the program did not start: nothing measured");
            return result;
        }
        // The frame fits inside the 1400 x 1100 screen set above. Its size decides the size of the
        // maximised pane, and so the cost of the repaints measured here.
        MoveWindow(FrameWindow, 0, 0, 1320, 1016, TRUE);
        // One file state serves every load below, including the two extra copies of tree 0, so it
        // is closed only after those.
        CorpusFileState state;
        for (SentencePosition position : CorpusSentencesByOffsetFiles()) {
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
            if (!tree)
                continue;
            if (bench::CountTreeNodes(tree) >= kLargeTree) {
                result.trees.push_back(tree);
                result.positions.push_back(position);
            } else {
                TreeNode::DeleteTree(tree);
            }
            if (static_cast<int>(result.trees.size()) >= kTreesWanted)
                break;
        }
        // Iterates by reference so that the loads land in the array. These are separate copies of
        // the first kept sentence, because the match mark is put on a tree's own nodes and the two
        // copies must differ in it.
        for (TreeNode*& same : result.sameRows) {
            if (result.trees.empty())
                break;
            WordRecord* first = nullptr;
            same = LoadTreeAtPosition(first, result.positions[0], nullptr, 0, state);
            // The slot's address tells the copies apart: slot 0 is marked at its first leaf, slot
            // 1 at its last. A failed load leaves the slot null, which keeps open false.
            if (same)
                MarkMatchedNode(&same == &result.sameRows[0] ? same->FirstLeaf() : same->LastLeaf(), 0, 3, 0);
        }
        CloseCorpusFiles(state);
        WNDCLASS wc{};
        wc.lpfnWndProc = query_proc;
        wc.lpszClassName = "BenchQuery";
        RegisterClass(&wc);
        MDICREATESTRUCT cs{"BenchQuery", "Query", nullptr, 0, 0, 400, 300, 0, 0};
        // Possible only once StartProgram has made the MDI client. WM_MDICREATE returns the new
        // child's handle, or null on failure, which the test below catches.
        row.window = reinterpret_cast<HWND>(
            SendMessage(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
        // Two trees are the minimum because the other-sentence benchmark must switch to a
        // different tree at every step.
        result.open = result.trees.size() >= 2 && row.window && result.sameRows[0] && result.sameRows[1];
        if (!result.open)
            bench::SummaryLines().push_back(
                "tree_window: fewer than two trees of 200 nodes: nothing measured");
        return result;
    }();
    return p;
}

// Space on the row of tree i: the spy window, maximised and painted.
HWND open_row(std::size_t i)
{
    Program& p = program();
    // The row is set before the command is sent, since the command handler learns the tree through
    // the callbacks that read it.
    row.tree = p.trees[i];
    row.position = p.positions[i];
    SendMessage(FrameWindow, WM_COMMAND, 561, 0);
    // The command returns no handle, so the new window is picked up as the active MDI child.
    auto window = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    UpdateWindow(window);
    // The pane is a window of its own and needs its own UpdateWindow. Both updates paint at once,
    // so a timing around this function includes the painting.
    if (TreeWindow* t = GetTreeWindow(window))
        UpdateWindow(t->treePane);
    return window;
}

// The pump handles whatever the closing posted, so no leftover work falls into the next timing. A
// TreeWindow pointer for this window must not be used afterwards.
void close_window(HWND window)
{
    SendMessage(window, WM_CLOSE, 0, 0);
    platform::Headless()->pump();
}

// Baseline of the four step benchmarks. Invalidating comes first because UpdateWindow paints
// nothing when the update region is empty.
double full_repaint(TreeWindow* t)
{
    return bench::Timed([&] {
        InvalidateRect(t->treePane, nullptr, TRUE);
        UpdateWindow(t->treePane);
    });
}

// A spy window of tree 0 for the steps, scaled so that it scrolls.
TreeWindow* scrolled_window(benchmark::State& state)
{
    // On both failure paths the benchmark is already marked as skipped, so a caller that gets null
    // only has to return.
    if (!program().open) {
        state.SkipWithError("no benchmark corpus");
        return nullptr;
    }
    HWND window = open_row(0);
    TreeWindow* t = GetTreeWindow(window);
    if (!t) {
        state.SkipWithError("no tree window");
        return nullptr;
    }
    // The command is a toggle: the same-sentence benchmark sends it again to turn autoscale back
    // on. It goes off before the scaling commands below.
    SendMessage(window, WM_COMMAND, 745, 0); // autoscale off
    for (int i = 0; i < 3; ++i)
        SendMessage(window, WM_COMMAND, 748, 0);
    SetFocus(t->treePane);
    UpdateWindow(t->treePane);
    RECT client{};
    GetClientRect(t->treePane, &client);
    program().paneWidth = client.right;
    program().paneHeight = client.bottom;
    return t;
}

void summary(const char* name, const bench::Comparison& c)
{
    char line[200];
    // Nanoseconds become milliseconds: 2500000 prints as 2.50. The name column is 13 wide, exactly
    // the length of row_to_window, so the lines align.
    std::snprintf(line, sizeof line, "tree_window: %-13s ours %.2f ms, baseline %.2f ms (pane %d x %d)", name,
                  c.OursNs() / 1e6, c.BaselineNs() / 1e6, program().paneWidth, program().paneHeight);
    bench::SummaryLines().push_back(line);
}

void BM_RowToWindow(benchmark::State& state)
{
    Program& p = program();
    if (!p.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1280, 800);
    HGDIOBJ old = SelectObject(dc, bitmap);
    bench::Comparison c;
    std::size_t i = 0;
    for (auto _ : state) {
        // Taken once per round so that both sides draw the same tree. With eight trees, the 24
        // rounds open each one three times.
        const std::size_t n = i++ % p.trees.size();
        // Declared outside the timed lambda so that the window can be measured and closed after
        // both timings, keeping the closing out of the result.
        HWND window = nullptr;
        c.Round([&] { return bench::Timed([&] { window = open_row(n); }); },
                [&] {
                    return bench::Timed([&] {
                        TreeDrawing d{};
                        ClearTreeDrawing(&d);
                        d.stripWidth = 96;
                        d.stripHeight = 40;
                        TakeDrawingFontSlots(&d);
                        SetTreeDrawingTree(&d, p.trees[n], 0);
                        d.autoscale = 1;
                        d.clientArea = RECT{0, 0, 1280, 800};
                        // The client area and strip sizes are set before this call, and the layout
                        // is complete before painting: treeArea and wordStrip are read further
                        // down as the two paint areas.
                        ComputePaneRects(&d);
                        RecomputeTreeView(&d, true, false);
                        SetTreeDrawingGlobals(&d);
                        d.eraseFlag = true;
                        d.paintArea = d.treeArea;
                        PaintTreeArea(&d, dc);
                        d.paintArea = d.wordStrip;
                        PaintWordStrip(&d, dc);
                        // Freed inside the timed lambda, so the baseline pays for its cleanup as
                        // well.
                        FreeTreeDrawing(&d);
                    });
                });
        if (TreeWindow* t = GetTreeWindow(window)) {
            RECT client{};
            GetClientRect(t->treePane, &client);
            p.paneWidth = client.right;
            p.paneHeight = client.bottom;
        }
        close_window(window);
    }
    // The old bitmap goes back first, since a bitmap should not be deleted while selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    bench::Report(state, c, "windows/s", 1.0);
    summary("row_to_window", c);
}

void BM_WheelStep(benchmark::State& state)
{
    TreeWindow* t = scrolled_window(state);
    if (!t)
        return;
    bench::Comparison c;
    int step = 0;
    for (auto _ : state) {
        // Down and up in turn, so that every step moves.
        const short delta = (step++ & 1) ? 120 : -120;
        c.Round(
            [&] {
                return bench::Timed([&] {
                    // The wheel delta travels in the high word of wparam. Going through unsigned
                    // short keeps the sign from spreading: -120 becomes 65416 before the shift.
                    SendMessage(t->treePane, WM_MOUSEWHEEL,
                                static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16, 0);
                    platform::Headless()->pump(); // the wheel posts its scroll step
                    UpdateWindow(t->treePane);
                });
            },
            [&] { return full_repaint(t); });
    }
    bench::Report(state, c, "steps/s", 1.0);
    summary("wheel_step", c);
    close_window(t->window);
}

void BM_RowSameSentence(benchmark::State& state)
{
    TreeWindow* t = scrolled_window(state);
    if (!t)
        return;
    SendMessage(t->window, WM_COMMAND, 745, 0); // autoscale on again
    // Two rows of the sentence: a match on either of two leaves.
    bench::Comparison c;
    int n = 0;
    for (auto _ : state) {
        // Alternates between the copies, first leaf then last leaf, so the match moves at every
        // step while the sentence stays the same.
        TreeNode* next = program().sameRows[n++ & 1];
        c.Round(
            [&] {
                return bench::Timed([&] {
                    SendMessage(t->window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(next));
                    UpdateWindow(t->treePane);
                });
            },
            [&] { return full_repaint(t); });
    }
    bench::Report(state, c, "rows/s", 1.0);
    summary("row_same", c);
    close_window(t->window);
}

void BM_RowOtherSentence(benchmark::State& state)
{
    TreeWindow* t = scrolled_window(state);
    if (!t)
        return;
    Program& p = program();
    bench::Comparison c;
    // Starts at 1 because the window opened on tree 0, so even the first step replaces the tree.
    // With two trees the order is 1, 0, 1, 0.
    std::size_t n = 1;
    for (auto _ : state) {
        const std::size_t i = n++ % p.trees.size();
        c.Round(
            [&] {
                return bench::Timed([&] {
                    // The row is updated along with the message, so a callback asked during the
                    // switch names the same sentence as the tree being sent.
                    row.tree = p.trees[i];
                    row.position = p.positions[i];
                    SendMessage(t->window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(p.trees[i]));
                    UpdateWindow(t->treePane);
                });
            },
            [&] { return full_repaint(t); });
    }
    bench::Report(state, c, "rows/s", 1.0);
    summary("row_other", c);
    close_window(t->window);
}

void BM_PanFrame(benchmark::State& state)
{
    TreeWindow* t = scrolled_window(state);
    if (!t)
        return;
    // A press on the background in the middle of the tree area starts the pan.
    POINT press{(t->treeArea.left + t->treeArea.right) / 2, (t->treeArea.top + t->treeArea.bottom) / 2};
    // Moves the press right by 2 pixels at a time until it is off every node, giving up after 200
    // tries, or 400 pixels.
    for (int guard = 0; NodeAtPoint(t, press.x, press.y) && guard < 200; ++guard)
        press.x += 2;
    SendMessage(t->treePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    // Read straight after the press, while the drag is on. The answer is kept because the button
    // release comes before it is used.
    const bool panning = DragMode == DragPanTree;
    bench::Comparison c;
    int n = 0;
    for (auto _ : state) {
        // Four offsets in turn: (-12,-9), (12,-9), (-12,9), (12,9). The horizontal one flips at
        // every step, so no move repeats the last, and all are taken from the fixed press point,
        // so the pan does not drift.
        const int dx = (n & 1) ? 12 : -12, dy = (n & 2) ? 9 : -9;
        ++n;
        c.Round(
            [&] {
                return bench::Timed([&] {
                    SendMessage(t->treePane, WM_MOUSEMOVE, MK_LBUTTON,
                                MAKELPARAM(press.x + dx, press.y + dy));
                    UpdateWindow(t->treePane);
                });
            },
            [&] { return full_repaint(t); });
    }
    // Ends the drag before the window is closed, so the next benchmark does not start in the
    // middle of a pan.
    SendMessage(t->treePane, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
    if (!panning)
        state.SkipWithError("the press did not start a pan");
    bench::Report(state, c, "frames/s", 1.0);
    summary("pan_frame", c);
    close_window(t->window);
}

// Iteration counts are fixed rather than left to the library's time-based choice, so each run goes
// through the same sequence of trees and steps.
BENCHMARK(BM_RowToWindow)->Iterations(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStep)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowSameSentence)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowOtherSentence)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
