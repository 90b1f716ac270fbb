// bars_bench: the program's button bars, drawn headless as the frame draws
// them:
//   paint      a full paint of each bar (the main command bar mid-search with
//              its slots and figure, the toolbar window's bar with the query
//              window's set, the tree editors' set, and a logic panel's
//              small bar), beside one BitBlt of the same pixels from a
//              finished picture of the bar;
//   busy       one step of the busy figure on the status button's 32 x 32
//              face, beside one 32 x 32 BitBlt;
//   read       "BUTTS.DEF" read into its ten sets and freed, beside reading
//              the file's bytes and finding its commas.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "core/data_file.h"
#include "core/pool.h"
#include "corpus/settings_paths.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "shell/busy_animation.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/draw_resources.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"
#include "shell/winmain.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBarWidth = 900;
constexpr const char* kHostClass = "BarsBenchHost";

std::string button_file() { return std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata/" + ButtonFileName; }

// The shell's drawing objects and the button sets, made once, as the
// program makes them at start-up.
bool ready()
{
    static const bool made = [] {
        platform::StartHeadless();
        LoadScreenFonts();
        AppInstance = GetModuleHandle(nullptr);
        TakeStockObjects();
        CreateGdiResources();
        CreateAppPalette();
        InitViewResources();
        SupportFolder = DupString((std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata").c_str());
        LoadButtonSets();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = AppInstance;
        wc.lpszClassName = kHostClass;
        RegisterClass(&wc);
        if (ButtonSets[MainButtonSet].count == 0) {
            bench::SummaryLines().push_back("bars: " + button_file() + " gave no buttons: nothing measured");
            return false;
        }
        return true;
    }();
    return made;
}

// A bar in a window of its own, with a context to paint into and a finished
// picture of the same size for the baseline's one block transfer.
struct BarScene {
    HWND host = nullptr;
    ButtonBar bar{};
    HDC target = nullptr, picture = nullptr;
    HBITMAP targetBitmap = nullptr, pictureBitmap = nullptr;
    HGDIOBJ oldTarget = nullptr, oldPicture = nullptr;
    int width = kBarWidth, height = 0;

    BarScene(int strip, int extra, int mask, int w, int h, int perRow, int bevel, ButtonSetIndex set)
    {
        ButtonBar::Clear(&bar);
        height = h + 1;
        host = CreateWindowEx(0, kHostClass, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, AppInstance,
                              nullptr);
        ButtonBar::Create(&bar, host, nullptr, strip, extra, mask, w, h, perRow, bevel, 1.0);
        ButtonBar::SetButtons(&bar, ButtonSets[set].records, ButtonSets[set].count);
        ButtonBar::SetPosition(&bar, 0, 0, width);
        HDC screen = GetDC(nullptr);
        target = CreateCompatibleDC(screen);
        picture = CreateCompatibleDC(screen);
        targetBitmap = CreateCompatibleBitmap(screen, width, height);
        pictureBitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        oldTarget = SelectObject(target, targetBitmap);
        oldPicture = SelectObject(picture, pictureBitmap);
        ButtonBar::Paint(&bar, picture);
    }
    ~BarScene()
    {
        SelectObject(target, oldTarget);
        SelectObject(picture, oldPicture);
        DeleteObject(targetBitmap);
        DeleteObject(pictureBitmap);
        DeleteDC(target);
        DeleteDC(picture);
        ButtonBar::SetButtons(&bar, nullptr, 0);
        ButtonBar::Destroy(&bar);
        DestroyWindow(host);
    }
};

// A full paint of the bar beside one transfer of its finished picture, both
// into the same target.
void measure_paint(benchmark::State& state, BarScene& scene)
{
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { ButtonBar::Paint(&scene.bar, scene.target); },
                [&] { BitBlt(scene.target, 0, 0, scene.width, scene.height, scene.picture, 0, 0, SRCCOPY); });
    bench::Report(state, c, "Mpixels/s", scene.width * scene.height / 1e6);
    state.counters["us_per_paint"] = c.OursNs() / 1e3;
}

void BM_PaintMainCommandBarMidSearch(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no button sets");
        return;
    }
    BarScene scene(211, 210, 0, MainButtonWidth, 60, 12, 4, MainButtonSet);
    // Mid-search: the search button held, the figure a few steps on, both
    // slots filled.
    ButtonBar::SetStatusCaptionFromResource(&scene.bar, 5206);
    ButtonBar::SetSlotText(&scene.bar, "12 minutes and 34 seconds total", 0);
    ButtonBar::SetSlotText(&scene.bar, "7 minutes and 51 seconds left", 1);
    ButtonBar::Paint(&scene.bar, scene.picture);
    measure_paint(state, scene);
}
BENCHMARK(BM_PaintMainCommandBarMidSearch)->Unit(benchmark::kMicrosecond)->Iterations(400);

void paint_toolbar(benchmark::State& state, ButtonSetIndex set)
{
    if (!ready()) {
        state.SkipWithError("no button sets");
        return;
    }
    BarScene scene(202, 200, 212, ToolbarButtonWidth, 20, 122, 2, set);
    measure_paint(state, scene);
}

void BM_PaintToolbarQuerySet(benchmark::State& state) { paint_toolbar(state, QueryButtonSet); }
BENCHMARK(BM_PaintToolbarQuerySet)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_PaintToolbarTreeSet(benchmark::State& state) { paint_toolbar(state, TreeButtonSet); }
BENCHMARK(BM_PaintToolbarTreeSet)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_PaintLogicPanelBar(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no button sets");
        return;
    }
    BarScene scene(204, 0, 205, LogicButtonWidth, 17, 32, 2, LogicButtonSet);
    measure_paint(state, scene);
}
BENCHMARK(BM_PaintLogicPanelBar)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_BusyStep(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no button sets");
        return;
    }
    HDC screen = GetDC(nullptr);
    HDC face = CreateCompatibleDC(screen);
    HDC other = CreateCompatibleDC(screen);
    HBITMAP faceBitmap = CreateCompatibleBitmap(screen, 32, 32);
    HBITMAP otherBitmap = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldFace = SelectObject(face, faceBitmap);
    HGDIOBJ oldOther = SelectObject(other, otherBitmap);
    BusyAnimation* figure = NewBusyAnimation();
    if (!figure || !InitBusyAnimationOnContext(figure, face)) {
        state.SkipWithError("the busy figure could not be made");
    } else {
        bench::Comparison c;
        for (auto _ : state)
            c.Round([&] { StepBusyAnimation(figure, 1); },
                    [&] { BitBlt(other, 0, 0, 32, 32, face, 0, 0, SRCCOPY); });
        bench::Report(state, c, "ksteps/s", 1e-3);
        state.counters["us_per_step"] = c.OursNs() / 1e3;
    }
    if (figure)
        FreeBusyAnimationRecord(figure);
    SelectObject(face, oldFace);
    SelectObject(other, oldOther);
    DeleteObject(faceBitmap);
    DeleteObject(otherBitmap);
    DeleteDC(face);
    DeleteDC(other);
}
BENCHMARK(BM_BusyStep)->Unit(benchmark::kMicrosecond)->Iterations(4000);

void BM_ReadButtonFile(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no button sets");
        return;
    }
    const std::string path = button_file();
    std::vector<char> bytes(1 << 20);
    std::size_t size = 0;
    std::size_t commas = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                FreeButtonSets();
                LoadButtonSets();
            },
            [&] {
                // The least any reader does: the file's bytes, and where its
                // fields end.
                std::FILE* f = std::fopen(path.c_str(), "rb");
                if (!f)
                    return;
                size = std::fread(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
                commas = 0;
                for (std::size_t i = 0; i < size; ++i)
                    commas += bytes[i] == ',';
                benchmark::DoNotOptimize(commas);
            });
    bench::Report(state, c, "MB/s", static_cast<double>(size) / 1e6);
    state.counters["us_per_read"] = c.OursNs() / 1e3;
    if (ButtonSets[MainButtonSet].count == 0)
        state.SkipWithError("the file gave no buttons");
}
BENCHMARK(BM_ReadButtonFile)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
