// raster_bench.cpp: fills, one-pixel lines and BitBlt on a 1920 x 1080 colour
// bitmap through the GDI entry points, in megapixels a second, each beside a
// plain loop over a bare pixel array doing the same work (the ratio is
// "x_baseline": our time over the plain loop's time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "platform/gdi.h"

namespace {

// Both sides of each comparison use these dimensions, so one full surface is 1920 x 1080 =
// 2,073,600 pixels for GDI and for the plain array alike.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Members initialise in declaration order: SelectObject needs both the DC and the bitmap, so `old`
// must stay last.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface()
    {
        // The previous bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// Megapixels a second, beside the plain loop.
template <typename Ours, typename Baseline>
void run(benchmark::State& state, double pixels_per_iteration, Ours&& ours, Baseline&& baseline)
{
    // The division turns pixels into megapixels; a full-surface pass counts as 2.0736.
    bench::RunBesideBaseline(state, "Mpx/s", pixels_per_iteration / 1e6, std::forward<Ours>(ours),
                             std::forward<Baseline>(baseline));
}

void BM_FillRect(benchmark::State& state)
{
    Surface s;
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    const RECT all{0, 0, kWidth, kHeight};
    std::vector<std::uint32_t> plain(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t colour = 0x0A;
    run(
        state, double(kWidth) * kHeight, [&] { FillRect(s.dc, &all, brush); },
        [&] {
            for (auto& p : plain)
                p = colour;
            // A new value each pass means the stores differ from the last pass; handing the
            // pointer to DoNotOptimize then keeps the compiler from dropping stores nobody reads.
            ++colour;
            benchmark::DoNotOptimize(plain.data());
        });
    // The lambda holds the brush by reference, so it may go only after run has returned.
    DeleteObject(brush);
}
BENCHMARK(BM_FillRect)->Unit(benchmark::kMillisecond);

void BM_PatternFill(benchmark::State& state)
{
    Surface s;
    HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
    const RECT all{0, 0, kWidth, kHeight};
    std::vector<std::uint32_t> plain(static_cast<std::size_t>(kWidth) * kHeight);
    run(
        state, double(kWidth) * kHeight, [&] { FillRect(s.dc, &all, brush); },
        [&] {
            // A pixel is red when x and y agree in their low three bits, one in eight along each
            // row: x=9, y=1 gives 8 & 7 = 0, while x=2, y=1 gives 3 and stays white.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    plain[y * kWidth + x] = ((x ^ y) & 7) == 0 ? 0xC80000 : 0xFFFFFF;
            benchmark::DoNotOptimize(plain.data());
        });
    DeleteObject(brush);
}
BENCHMARK(BM_PatternFill)->Unit(benchmark::kMillisecond);

void BM_Lines(benchmark::State& state)
{
    Surface s;
    struct Line {
        int x0, y0, x1, y1;
    };
    std::vector<Line> lines;
    // A fixed seed repeats the same lines on every run with the same C library.
    std::srand(7);
    double pixels = 0;
    for (int i = 0; i < 1000; ++i) {
        Line l{std::rand() % kWidth, std::rand() % kHeight, std::rand() % kWidth, std::rand() % kHeight};
        // A one-pixel line takes one step per pixel along its longer axis, end point left out:
        // (0,0) to (5,2) counts 5.
        pixels += std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0));
        lines.push_back(l);
    }
    std::vector<std::uint32_t> plain(static_cast<std::size_t>(kWidth) * kHeight);
    run(
        state, pixels,
        [&] {
            for (const Line& l : lines) {
                // LineTo starts at the current position and moves it, so each line must set its
                // own start.
                MoveToEx(s.dc, l.x0, l.y0, nullptr);
                LineTo(s.dc, l.x1, l.y1);
            }
        },
        [&] {
            // A textbook Bresenham loop with no clipping or raster operation.
            for (const Line& l : lines) {
                int x = l.x0, y = l.y0;
                // dy is kept negative so that one error term serves both axes. For (0,0) to (5,2),
                // dx=5, dy=-2 and err starts at 3; the loop writes (0,0), (1,0), (2,1), (3,1),
                // (4,2).
                const int dx = std::abs(l.x1 - l.x0), dy = -std::abs(l.y1 - l.y0);
                const int sx = l.x0 < l.x1 ? 1 : -1, sy = l.y0 < l.y1 ? 1 : -1;
                int err = dx + dy;
                // Testing before the store leaves out the end pixel, as LineTo does; a zero-length
                // line writes nothing.
                while (x != l.x1 || y != l.y1) {
                    plain[static_cast<std::size_t>(y) * kWidth + x] = 0;
                    // Both tests need the error from before either update; when both pass, the
                    // step is diagonal.
                    const int e2 = 2 * err;
                    if (e2 >= dy) {
                        err += dy;
                        x += sx;
                    }
                    if (e2 <= dx) {
                        err += dx;
                        y += sy;
                    }
                }
            }
            benchmark::DoNotOptimize(plain.data());
        });
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);

void BM_BitBltCopy(benchmark::State& state)
{
    Surface src, dst;
    PatBlt(src.dc, 0, 0, kWidth, kHeight, WHITENESS);
    std::vector<std::uint32_t> a(static_cast<std::size_t>(kWidth) * kHeight, 1), b(a.size());
    run(
        state, double(kWidth) * kHeight,
        [&] { BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY); },
        [&] {
            for (std::size_t i = 0; i < a.size(); ++i)
                b[i] = a[i];
            benchmark::DoNotOptimize(b.data());
        });
}
BENCHMARK(BM_BitBltCopy)->Unit(benchmark::kMillisecond);

// BitBlt has to widen the one-bit source to the 32-bit destination's colours before the AND, which
// the plain loop imitates by choosing 0 or 0xFFFFFF for each pixel.
void BM_BitBltMonoMask(benchmark::State& state)
{
    Surface dst;
    HDC mask_dc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mask_dc, mask);
    // With every mask entry nonzero the AND keeps 0x123456 unchanged, so each pass does identical
    // work.
    std::vector<std::uint32_t> m(static_cast<std::size_t>(kWidth) * kHeight, 0xFFFFFF), d(m.size(), 0x123456);
    run(
        state, double(kWidth) * kHeight,
        [&] { BitBlt(dst.dc, 0, 0, kWidth, kHeight, mask_dc, 0, 0, SRCAND); },
        [&] {
            for (std::size_t i = 0; i < m.size(); ++i)
                d[i] &= m[i] == 0 ? 0 : 0xFFFFFF;
            benchmark::DoNotOptimize(d.data());
        });
    SelectObject(mask_dc, old);
    DeleteDC(mask_dc);
    DeleteObject(mask);
}
BENCHMARK(BM_BitBltMonoMask)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register during static initialisation, before main is entered.
int main(int argc, char** argv) { return bench::Main(argc, argv); }
