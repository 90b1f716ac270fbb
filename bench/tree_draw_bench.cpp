// tree_draw_bench: drawing the benchmark corpus's largest trees (200 nodes
// and more) as a tree window does, and a 40-node fragment as a query window's
// picture:
//   layout     the grid and the boxes fitted to a 1280 x 800 pane, beside a
//              plain recursive pass that places the same boxes;
//   paint      the whole tree area and word strip of that pane, beside the
//              same boxes, lines and words issued straight to the platform;
//   picture    a 160 x 80 picture of the fragment laid out and painted,
//              beside the same straight drawing into a bitmap of that size;
//   copy       the editable copy of a tree, in bytes per 200 nodes, beside
//              the corpus tree's own deep copy.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "shell/draw_resources.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_services.h"
#include "treewin/tree_thumbnail.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPaneWidth = 1280, kPaneHeight = 800;
constexpr int kLargeTree = 200;
constexpr int kTreesWanted = 12;
constexpr int kFragmentNodes = 40;

// The fragment text of a subtree: its labels and words, cut after `limit` nodes.
void fragment_text(const TreeNode* node, int depth, int& left, std::string& out)
{
    if (left-- <= 0)
        return;
    out.append(static_cast<std::size_t>(depth), ' ');
    out += const_cast<TreeNode*>(node)->FunctionName(false) ? const_cast<TreeNode*>(node)->FunctionName(false)
                                                            : "";
    out += ",";
    out += node->CategoryName() ? node->CategoryName() : "";
    if (!node->firstChild && node->word && node->word->text) {
        std::string word;
        for (const char* p = node->word->text; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                word += *p;
        if (!word.empty())
            out += " :{" + word + "}";
    }
    out += "\n";
    for (const TreeNode* c = node->firstChild; c; c = c->nextSibling)
        fragment_text(c, depth + 1, left, out);
}

struct Data {
    bool open = false;
    std::vector<TreeNode*> trees; // 200 nodes and more
    int nodes = 0;                // in all of them
    TreeNode* fragment = nullptr; // 40 nodes
};

const Data& data()
{
    static Data d = [] {
        Data result;
        std::string why;
        platform::StartHeadless();
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("tree_draw: " + why + ": nothing measured");
            return result;
        }
        LoadScreenFonts();
        // The shell's shared drawing objects, as the program makes them.
        AppInstance = GetModuleHandle(nullptr);
        TakeStockObjects();
        CreateGdiResources();
        InitViewResources();
        InstallTreeDrawingServices();
        CorpusFileState state;
        for (SentencePosition position : CorpusSentencesByOffsetFiles()) {
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
            if (!tree)
                continue;
            const int n = bench::CountTreeNodes(tree);
            if (n >= kLargeTree && static_cast<int>(result.trees.size()) < kTreesWanted) {
                result.trees.push_back(tree);
                result.nodes += n;
            } else if (!result.fragment && n >= kFragmentNodes * 2 && n < kLargeTree) {
                std::string text;
                int left = kFragmentNodes;
                fragment_text(tree, 0, left, text);
                result.fragment = bench::ReadFragmentText(text);
                TreeNode::DeleteTree(tree);
            } else {
                TreeNode::DeleteTree(tree);
            }
            if (static_cast<int>(result.trees.size()) >= kTreesWanted && result.fragment)
                break;
        }
        CloseCorpusFiles(state);
        result.open = !result.trees.empty() && result.fragment;
        if (!result.open)
            bench::SummaryLines().push_back(
                "tree_draw: no tree of 200 nodes or no fragment: nothing measured");
        return result;
    }();
    return d;
}

// A window's drawing of a tree: fitted to the pane, fonts chosen.
struct WindowDrawing {
    TreeDrawing d{};
    explicit WindowDrawing(const TreeNode* tree)
    {
        ClearTreeDrawing(&d);
        d.stripWidth = 96;
        d.stripHeight = 40;
        TakeDrawingFontSlots(&d);
        SetTreeDrawingTree(&d, tree, 0);
        d.autoscale = 1;
        d.clientArea = RECT{0, 0, kPaneWidth, kPaneHeight};
        ComputePaneRects(&d);
        RecomputeTreeView(&d, true, false);
    }
    ~WindowDrawing() { FreeTreeDrawing(&d); }
};

// A bitmap to paint on.
struct Canvas {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(int w, int h) : bitmap(CreateCompatibleBitmap(screen, w, h)), old(SelectObject(dc, bitmap)) {}
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
};

// ---- baselines ----

// The same grid columns and boxes by one plain recursive pass.
struct PlainBox {
    RECT box;
};
int plain_place(const TreeNode* node, int first, int depth, std::vector<PlainBox>& out, float cp, float dp)
{
    int c = first;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        c = plain_place(child, c, depth + 1, out, cp, dp) + 1;
    if (c > first)
        --c;
    const int cx = static_cast<int>(dp * depth + dp / 2), cy = static_cast<int>(cp * first + cp / 2);
    const int w = static_cast<int>(dp * 0.4f), h = static_cast<int>(cp * 0.4f);
    out.push_back(PlainBox{RECT{cx - w, cy - h, cx + w, cy + h}});
    return c;
}

// The window's boxes, lines and words issued straight to the platform: an
// outline and fill per box, its two names, an elbow to its parent, a dotted
// line and a word per leaf.
void plain_paint(HDC dc, const TreeDrawing& d)
{
    RECT all = d.clientArea;
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    HGDIOBJ oldFont = d.fonts[FontFunction] ? SelectObject(dc, d.fonts[FontFunction]) : nullptr;
    struct Walk {
        static void go(HDC dc, const EditableNode* n, HPEN dotted, const TreeDrawing& d)
        {
            SelectObject(dc, GetStockObject(BLACK_PEN));
            if (n->parent) {
                const POINT points[4] = {
                    n->parentAnchor, {n->mid.x, n->parentAnchor.y}, {n->mid.x, n->ownAnchor.y}, n->ownAnchor};
                Polyline(dc, points, 4);
            }
            SelectObject(dc, GetStockObject(WHITE_BRUSH));
            Rectangle(dc, n->box.left, n->box.top, n->box.right, n->box.bottom);
            const char* f = const_cast<EditableNode*>(n)->FunctionName(false);
            const char* c = n->CategoryName();
            if (f)
                TextOut(dc, (n->box.left + n->centreX) / 2, n->box.top + 2, f,
                        static_cast<int>(std::strlen(f)));
            if (c)
                TextOut(dc, (n->centreX + n->box.right) / 2, n->box.top + 2, c,
                        static_cast<int>(std::strlen(c)));
            if (const DisplayWord* w = n->firstChild ? nullptr : n->Word()) {
                SelectObject(dc, dotted);
                MoveToEx(dc, n->box.right, n->centreY, nullptr);
                LineTo(dc, d.separator, n->centreY);
                if (w->text)
                    TextOut(dc, w->placeX, w->placeY, w->text, static_cast<int>(std::strlen(w->text)));
            }
            for (const EditableNode* child = n->FirstChild(); child; child = child->NextSibling())
                go(dc, child, dotted, d);
        }
    };
    Walk::go(dc, d.root, dotted, d);
    if (oldFont)
        SelectObject(dc, oldFont);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
}

void paint_window(HDC dc, TreeDrawing& d)
{
    SetTreeDrawingGlobals(&d);
    d.eraseFlag = true;
    RECT all = d.clientArea;
    FillRect(dc, &d.separatorBand, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    (void)all;
    d.paintArea = d.treeArea;
    PaintTreeArea(&d, dc);
    d.paintArea = d.wordStrip;
    PaintWordStrip(&d, dc);
}

// ---- benchmarks ----

// A window's drawing of every large tree; none (the benchmark skipped) without the corpus.
std::vector<std::unique_ptr<WindowDrawing>> window_drawings(benchmark::State& state)
{
    std::vector<std::unique_ptr<WindowDrawing>> drawings;
    if (!data().open) {
        state.SkipWithError("no benchmark corpus");
        return drawings;
    }
    for (TreeNode* tree : data().trees)
        drawings.push_back(std::make_unique<WindowDrawing>(tree));
    return drawings;
}

void BM_Layout(benchmark::State& state)
{
    std::vector<std::unique_ptr<WindowDrawing>> drawings = window_drawings(state);
    if (drawings.empty())
        return;
    std::vector<PlainBox> boxes;
    bench::RunBesideBaseline(
        state, "trees/s", static_cast<double>(drawings.size()),
        [&] {
            for (auto& w : drawings) {
                BuildLayoutGrid(&w->d);
                RecomputeTreeView(&w->d, true, false);
            }
        },
        [&] {
            for (auto& w : drawings) {
                boxes.clear();
                plain_place(w->d.root, 0, 0, boxes, w->d.columnPitch, w->d.depthPitch);
                benchmark::DoNotOptimize(boxes.data());
            }
        });
}

void BM_FullPaint(benchmark::State& state)
{
    std::vector<std::unique_ptr<WindowDrawing>> drawings = window_drawings(state);
    if (drawings.empty())
        return;
    Canvas canvas(kPaneWidth, kPaneHeight);
    bench::RunBesideBaseline(
        state, "paints/s", static_cast<double>(drawings.size()),
        [&] {
            for (auto& w : drawings)
                paint_window(canvas.dc, w->d);
        },
        [&] {
            for (auto& w : drawings)
                plain_paint(canvas.dc, w->d);
        });
}

void BM_Picture(benchmark::State& state)
{
    const Data& dt = data();
    if (!dt.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    TreeDrawing picture{};
    const RECT rect{0, 0, 160, 80};
    InitTreeThumbnail(&picture, &rect, dt.fragment, 0);
    Canvas canvas(160, 80);
    int flag = 0;
    bench::RunBesideBaseline(
        state, "pictures/s", 1.0, [&] { RenderTreeDrawing(&picture, flag ^= 1); },
        [&] { plain_paint(canvas.dc, picture); });
    FreeTreeDrawing(&picture);
}

// Bytes the system hands out while pass-through gives every block to it.
std::size_t bytes_taken = 0;
void* counting_allocator(std::size_t bytes)
{
    bytes_taken += bytes;
    return std::malloc(bytes);
}

void BM_CopyMemory(benchmark::State& state)
{
    const Data& dt = data();
    if (!dt.open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    const bool passThrough = SetPoolPassThrough(true);
    SetSystemAllocator(counting_allocator);
    std::size_t ours = 0, theirs = 0;
    for (auto _ : state) {
        ours = theirs = 0;
        for (TreeNode* tree : dt.trees) {
            bytes_taken = 0;
            EditableNode* copy = NewEditableNode();
            CopyEditableTree(copy, tree, nullptr, true);
            ours += bytes_taken;
            DestroyEditableTree(copy);
            DeleteEditableNode(copy);
            bytes_taken = 0;
            TreeNode* plain = TreeNode::NewCleared();
            plain->CopySubtree(tree, nullptr);
            theirs += bytes_taken;
            TreeNode::DeleteTree(plain);
        }
    }
    SetSystemAllocator(nullptr);
    SetPoolPassThrough(passThrough);
    const double per200 = 200.0 / dt.nodes;
    state.counters["KB_per_200_nodes"] = static_cast<double>(ours) * per200 / 1024;
    state.counters["KB_per_200_nodes_base"] = static_cast<double>(theirs) * per200 / 1024;
    state.counters["x_baseline"] = theirs ? static_cast<double>(ours) / static_cast<double>(theirs) : 0;
}

BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Picture)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
