// logic_panel_bench.cpp: a logic panel of 600 by 400 pixels showing a query
// of 200 leaves (40 and-groups of five mark-up leaves or-ed at the root, 281
// rows with the closing brackets), with the program's icon strips, brushes
// and screen font.
//
//   A full panel: the rows placed, measured and laid out again (every label
//     forgotten first) and the panel painted into a memory bitmap, against
//     filling each row's band in view and writing its label with FillRect
//     and TextOut in the same font (targets: within 8 ms and 3x).
//   A page: the panel scrolled down a page (back to the top at the end) and
//     painted, against the same FillRect and TextOut of a page of labels
//     (target: within 4 ms).
//   An edit: a leaf of a query window's 200-leaf query negated and the
//     negation undone (each step records its undo, registers the leaves,
//     builds and compares the evaluable copy and takes the new one), per
//     step, against a deep copy of the query (target: within 16 ms).
//   A drag move: the drag image of a node moved by a pixel over the panel
//     (background put back, saved at the new place, image painted), against
//     one BitBlt of the image's rectangle (targets: within 2 ms and 3x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/pool.h"
#include "core/undo_record.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "query/cquery.h"
#include "querywin/logic_edit.h"
#include "querywin/logic_panel.h"
#include "querywin/query_drag.h"
#include "querywin/query_window.h"
#include "shell/draw_resources.h"
#include "shell/own_controls.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"
#include "shell/window_classes.h"
#include "shell/winmain.h"

namespace {

constexpr int kGroups = 40;
constexpr int kLeaves = 5;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

std::filesystem::path program_folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

CQUERY* new_node(std::int32_t type, const char* label)
{
    auto* node = static_cast<CQUERY*>(CQUERY().Create());
    node->type = type;
    node->label = label ? DupString(label) : nullptr;
    return node;
}

// 40 and-groups of five mark-up leaves, or-ed.
CQUERY* large_query()
{
    CQUERY* root = new_node(PropOperator, nullptr);
    char label[64];
    for (int g = 0; g < kGroups; ++g) {
        CQUERY* group = new_node(PropOperator, nullptr);
        for (int i = 0; i < kLeaves; ++i) {
            std::snprintf(label, sizeof label, "<heading level=%d> of part %d", i + 1, g + 1);
            CQUERY* leaf = new_node(QueryMarkup, label);
            if (i > 0)
                leaf->flags |= PropAnd;
            ABSTREE::AppendChild(group, leaf);
        }
        ABSTREE::AppendChild(root, group);
    }
    CQUERY::ResetLabels(root, false, true);
    return root;
}

// The program's drawing objects, a panel attached to the query and a
// memory bitmap of its size.
struct Scene {
    CQUERY* query = nullptr;
    LogicPanelOwner owner{};
    HWND host = nullptr;
    HWND panel = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    bool Open()
    {
        platform::StartHeadless();
        AppInstance = GetModuleHandle(nullptr);
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(program_folder());
        LoadScreenFonts();
        std::filesystem::current_path(cwd);
        TakeStockObjects();
        CreateGdiResources();
        RegisterBorControlClasses();
        InitViewResources();
        InstallLogicDiagramServices();
        WNDCLASS wc{};
        wc.lpfnWndProc = CQueryVWndProc;
        wc.cbWndExtra = WindowStateBytes;
        wc.lpszClassName = LogicPanelClass;
        RegisterClass(&wc);
        host = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                            nullptr, nullptr);
        panel = CreateWindow(LogicPanelClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host,
                             reinterpret_cast<HMENU>(80), nullptr, nullptr);
        query = large_query();
        owner = LogicPanelOwner{host, query};
        SendMessage(panel, AttachPanelMessage, PanelOfOwnerObject, reinterpret_cast<LPARAM>(&owner));
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        return GetLogicPanel(panel) && GetLogicPanel(panel)->panelRowCount == 1 + kGroups * (kLeaves + 2) + 1;
    }
    ~Scene()
    {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        if (host)
            DestroyWindow(host);
        CQUERY::Delete(query);
        FreeViewResources();
        FreeBorControlResources();
        DestroyGdiResources();
        FreeScreenFonts();
    }
    LogicPanel* Panel() const { return GetLogicPanel(panel); }
    void Paint() const
    {
        const RECT all{0, 0, kWidth, kHeight};
        PaintLogicPanel(Panel(), dc, all);
    }
    // The baseline: each row in view filled and its label written.
    void PlainRows() const
    {
        const LogicPanel* p = Panel();
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, DisplayFonts[0]);
        const int height = PanelRowHeight(p, 0);
        for (int r = p->firstVisibleRow, y = 0; r < p->lastVisibleRow; ++r, y += height) {
            const RECT band{0, y, kWidth, y + height};
            FillRect(dc, &band, LightGreyBrush);
            const CQUERY* node = p->rows[r];
            if (node->label)
                TextOut(dc, node->rect.left + 3, y + 1, node->label, node->labelLength);
        }
    }
};

void report_ms(const bench::Comparison& c, const char* what, double target)
{
    char line[200];
    std::snprintf(line, sizeof line, "%s: %.3f ms (target within %.0f ms)", what, c.OursNs() / 1e6, target);
    for (std::string& s : bench::SummaryLines())
        if (s.rfind(what, 0) == 0) {
            s = line;
            return;
        }
    bench::SummaryLines().push_back(line);
}

// Our side against the plain rows, in alternating rounds, reported as
// milliseconds beside the target.
template <typename Ours>
void run_beside_plain_rows(benchmark::State& state, Ours&& ours, const char* unit, const char* what,
                           double target)
{
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("the panel did not take the query");
        return;
    }
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { ours(scene); }, [&] { scene.PlainRows(); });
    bench::Report(state, c, unit, 1);
    if (c.Measured())
        report_ms(c, what, target);
}

void BM_FullLogicPanel(benchmark::State& state)
{
    run_beside_plain_rows(
        state,
        [](Scene& scene) {
            SendMessage(scene.panel, NotifyOwnerMessage, PanelForgetLayout, 0);
            scene.Paint();
        },
        "panels/s", "a full logic panel of 200 leaves laid out and painted", 8);
}
BENCHMARK(BM_FullLogicPanel)->Unit(benchmark::kMillisecond);

void BM_LogicPanelPage(benchmark::State& state)
{
    run_beside_plain_rows(
        state,
        [](Scene& scene) {
            LogicPanel* p = scene.Panel();
            const int y = p->panelScrollY >= p->vScrollMax ? 0 : p->panelScrollY + p->clientHeight;
            ScrollPanelTo(p, 0, y);
            scene.Paint();
        },
        "pages/s", "a page of a logic panel scrolled and painted", 4);
}
BENCHMARK(BM_LogicPanelPage)->Unit(benchmark::kMillisecond);

// A query window's state without its windows: the query, its evaluable
// copy and the views connected.
struct EditScene {
    QueryWindowState state{};
    bool Open()
    {
        ClearQueryWindowState(&state);
        state.query = large_query();
        state.connectViews = 1;
        state.evaluableQuery = BuildEvaluableQuery(&state);
        // A leaf in the middle of the query.
        ABSTREE* group = state.query->firstChild;
        for (int g = 0; group && g < kGroups / 2; ++g)
            group = group->nextSibling;
        state.currentElement = group ? static_cast<CQUERY*>(group->firstChild->nextSibling) : nullptr;
        return state.evaluableQuery && state.currentElement;
    }
    ~EditScene()
    {
        state.logicUndo = FreeUndoList(state.logicUndo);
        CQUERY::Delete(state.evaluableQuery);
        CQUERY::Delete(state.query);
    }
};

void BM_LogicEditAndUndo(benchmark::State& state)
{
    Scene scene; // the program's drawing objects
    EditScene edit;
    if (!scene.Open() || !edit.Open()) {
        state.SkipWithError("the query window state could not be made");
        return;
    }
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                NegateElement(&edit.state);
                UndoLogicEdit(&edit.state);
            },
            [&] {
                // Two copies: one for each step.
                for (int i = 0; i < 2; ++i)
                    CQUERY::Delete(CQUERY::CopyConstruct(edit.state.query));
            });
    bench::Report(state, c, "edit+undo/s", 1);
    if (c.Measured()) {
        report_ms(c, "an edit and its undo in a 200-leaf query (two steps)", 32);
    }
}
BENCHMARK(BM_LogicEditAndUndo)->Unit(benchmark::kMillisecond);

// imageOnly: the image moved without asking the window under the mouse
// (what the target names: restore, save, paint); else the whole move.
void run_drag_move(benchmark::State& state, bool imageOnly)
{
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("the panel did not take the query");
        return;
    }
    FrameWindow = scene.host;
    LogicPanel* p = scene.Panel();
    CQUERY* node = p->rows[2];
    auto* image = CQUERY::CopyConstruct(node);
    image->SetDiagramLabel(node->rect, nullptr);
    QueryDrag* drag = NewQueryDrag();
    BeginQueryDrag(drag, scene.panel, 0, image, node, 100, 100);
    HDC window = GetWindowDC(scene.host);
    const int w = drag->background->width, h = drag->background->height;
    int x = 100;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                x = x >= 300 ? 100 : x + 1;
                if (imageOnly) {
                    EraseDragImage(drag);
                    drag->imageX = x;
                    RedrawDragImage();
                } else {
                    MoveQueryDrag(x, 100);
                }
            },
            [&] { BitBlt(drag->background->dc, 0, 0, w, h, window, x, 100, SRCCOPY); });
    ReleaseDC(scene.host, window);
    ReleaseCapture();
    ClipCursor(nullptr);
    DeleteQueryDrag(drag);
    FrameWindow = nullptr;
    bench::Report(state, c, "moves/s", 1);
    if (c.Measured())
        report_ms(c,
                  imageOnly ? "one drag move of a node's image (restore, save, paint)"
                            : "one drag move with the window under the mouse told",
                  2);
}
void BM_QueryDragMove(benchmark::State& state) { run_drag_move(state, false); }
void BM_QueryDragImageMove(benchmark::State& state) { run_drag_move(state, true); }
BENCHMARK(BM_QueryDragImageMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryDragMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
