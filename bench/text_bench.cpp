// text_bench.cpp: TextOut of sentence-length strings in glyphs a second, and
// GetTextExtentPoint32 in measurements a second, through the GDI entry
// points. Each runs beside a plain loop doing the bare work on the same data
// (the ratio is "x_baseline": our time over the plain loop's time): for
// drawing, copying the same glyph masks into a bare pixel array; for
// measuring, summing a 256-entry width table over the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "platform/font_cache.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"

using namespace platform;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 400;

const char* const kSentences[] = {
    "The corpus map shows texts, subtexts and speakers by variable value.",
    "A query window holds a logical query of tree fragments and words.",
    "Each sentence carries a syntax tree with functions and categories.",
    "\x93Well,\x94 she said, \x93the caf\xE9 was closed on the 4th of May.\x94",
    "Searches run one corpus unit per step while the queue is empty.",
    "The Lexicon lists words and word/tag combinations with their counts.",
    "Tree windows draw one sentence's tree and edit it with undo.",
    "Selection lists, random samples and fragments are saved as files.",
};
constexpr int kSentenceCount = sizeof kSentences / sizeof kSentences[0];

LOGFONT description()
{
    LOGFONT d{};
    d.lfHeight = -16;
    d.lfWeight = FW_NORMAL;
    std::strcpy(d.lfFaceName, "Times New Roman");
    return d;
}

struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    LOGFONT d = description();
    HFONT font = CreateFontIndirect(&d);
    HGDIOBJ old_font = SelectObject(dc, font);
    ~Surface()
    {
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteObject(font);
    }
};

void BM_TextOutSentences(benchmark::State& state)
{
    Surface s;
    SetBkMode(s.dc, static_cast<int>(state.range(0)));
    double glyphs = 0;
    for (const char* t : kSentences)
        glyphs += static_cast<double>(std::strlen(t));

    // The baseline draws the very glyph runs the font made, with no context,
    // clipping or alignment: the floor any text path has to pay.
    auto font = RealizeFont(description());
    std::vector<std::uint32_t> plain(static_cast<std::size_t>(kWidth) * kHeight, 0xFFFFFF);
    const int ascent = static_cast<int>(font->metrics().tmAscent);
    bench::RunBesideBaseline(
        state, "glyphs/s", glyphs,
        [&] {
            for (int i = 0; i < kSentenceCount; ++i)
                TextOut(s.dc, 4, 4 + 20 * i, kSentences[i], static_cast<int>(std::strlen(kSentences[i])));
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kSentenceCount; ++i) {
                int pen = 4;
                const int baseline = 4 + 20 * i + ascent;
                for (const char* p = kSentences[i]; *p; ++p) {
                    const GlyphImage& g = font->glyph(static_cast<unsigned char>(*p));
                    for (const RowSpan& r : g.runs) {
                        std::uint32_t* row = plain.data() + static_cast<std::size_t>(baseline + r.y) * kWidth;
                        for (int x = pen + r.x0; x < pen + r.x1; ++x)
                            row[x] = 0;
                    }
                    pen += g.advance;
                }
            }
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_TextOutSentences)->Arg(TRANSPARENT)->Arg(OPAQUE);

void BM_MeasureSentences(benchmark::State& state)
{
    Surface s;
    int widths[256] = {};
    GetCharWidth32(s.dc, 0, 255, widths);
    long total = 0;
    bench::RunBesideBaseline(
        state, "measures/s", kSentenceCount,
        [&] {
            for (const char* t : kSentences) {
                SIZE size{};
                GetTextExtentPoint32(s.dc, t, static_cast<int>(std::strlen(t)), &size);
                total += size.cx;
            }
            benchmark::DoNotOptimize(total);
        },
        [&] {
            for (const char* t : kSentences) {
                long w = 0;
                for (const char* p = t; *p; ++p)
                    w += widths[static_cast<unsigned char>(*p)];
                total += w;
            }
            benchmark::DoNotOptimize(total);
        });
}
BENCHMARK(BM_MeasureSentences);

// Making a font that was made before (the program makes fonts per painted
// row), beside the floor of any font cache: one hash-table lookup of the
// description's bytes.
void BM_RemakeFont(benchmark::State& state)
{
    Surface s;
    const LOGFONT d = description();
    const std::string key(reinterpret_cast<const char*>(&d), sizeof d);
    std::unordered_map<std::string, int> cache{{key, 16}};
    int height = 0;
    bench::RunBesideBaseline(
        state, "fonts/s", 1,
        [&] {
            HFONT f = CreateFontIndirect(&d);
            HGDIOBJ old = SelectObject(s.dc, f);
            TEXTMETRIC tm{};
            GetTextMetrics(s.dc, &tm);
            SelectObject(s.dc, old);
            DeleteObject(f);
            height = tm.tmHeight;
            benchmark::DoNotOptimize(height);
        },
        [&] {
            const std::string probe(reinterpret_cast<const char*>(&d), sizeof d);
            height = cache.find(probe)->second;
            benchmark::DoNotOptimize(height);
        });
}
BENCHMARK(BM_RemakeFont);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
