// line_layout_bench: every sentence of the benchmark corpus laid out as a
// line of tokens, measured and painted, beside the least the same words cost
// the platform.
//
//   Tokens plus measuring: LayoutSentenceText (the store's display code
//     handing its tokens to a new layout, which measures them in the text
//     font set) against measuring each word of the sentence alone with
//     GetTextExtentPoint32 in the same font (target: within 1.5x).
//   Painting a row: PaintLineLayout of each sentence's measured line against
//     TextOut of its tokens at the same places in the same font (target:
//     within 2x).
//   Memory: the pool bytes a line holds (blocks, arrays, texts it owns, row
//     starts) for every 25 words, without tags (target: 2 KB).
//
// Each round walks the whole corpus in batches of 32 sentences: their trees
// are loaded (not timed) and both sides run over them while they are fresh,
// as rows are laid out right after their trees are read; which side runs
// first alternates by round. Times are the thread's processor time.
// The benchmark corpus is built by the target bench_corpus; VORLAN_BENCH_CORPUS
// names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/dllist.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "querywin/line_layout.h"
#include "querywin/text_fonts.h"
#include "shell/font_table.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kScale = 4;
constexpr int kLineHeight = 21;
constexpr int kBaseline = 17;
constexpr int kRowWidth = 2048;
constexpr int kTextFlags = TextFlagIgnored | TextFlagAdditions;

struct Corpus {
    bool open = false;
    std::vector<std::vector<SentencePosition>> texts; // the sentences of each text
    long sentences = 0;
};

const Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        CreatePool();
        platform::StartHeadless();
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("line_layout: " + why + ": nothing measured");
            return result;
        }
        InitFontTable();
        std::uint32_t last_text = ~0u;
        for (SentencePosition position : CorpusSentencesByOffsetFiles()) {
            if (TextOfPosition(position) != last_text) {
                result.texts.emplace_back();
                last_text = TextOfPosition(position);
            }
            result.texts.back().push_back(position);
            ++result.sentences;
        }
        result.open = result.sentences > 0;
        return result;
    }();
    return c;
}

constexpr std::size_t kBatch = 32;

struct Sentence {
    TreeNode* tree;
    WordRecord* first;
};

// The sentences of the corpus in batches of 32, loaded and scanned as a
// query window's rows are (not timed), each batch handed to `use` while its
// trees are fresh in the caches, as rows are laid out right after their
// trees are read.
template <typename Use>
void for_each_batch(Use&& use)
{
    std::vector<Sentence> batch;
    auto flush = [&] {
        if (!batch.empty())
            use(batch);
        for (Sentence& s : batch)
            TreeNode::DeleteTree(s.tree);
        batch.clear();
    };
    for (const std::vector<SentencePosition>& text : corpus().texts) {
        CorpusFileState state;
        for (SentencePosition position : text) {
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
            if (!tree)
                continue;
            ScanMarkupTags(tree, first);
            batch.push_back({tree, first});
            if (batch.size() == kBatch)
                flush();
        }
        CloseCorpusFiles(state);
    }
    flush();
}

// A memory context with a row-sized bitmap and the text font set's first font.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kRowWidth, kLineHeight + 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Surface()
    {
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// The thread's processor time: the machine's other work, which can be
// heavy while benchmarks run beside builds, does not count on either side.
double now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Times two sides over one batch, the first given first.
template <typename First, typename Second>
void time_pair(First&& first, Second&& second, double& first_ns, double& second_ns)
{
    const double t0 = now_ns();
    first();
    const double t1 = now_ns();
    second();
    const double t2 = now_ns();
    first_ns += t1 - t0;
    second_ns += t2 - t1;
}

// The pool bytes a layout holds.
double layout_bytes(const LineLayout* layout)
{
    double bytes = 0;
    for (const LineLayout* b = layout; b; b = b->next) {
        bytes += static_cast<double>(BlockSize(b) + BlockHeaderSize);
        const auto* start = reinterpret_cast<const char*>(b);
        const auto* arrays = reinterpret_cast<const char*>(b->texts);
        const bool inside = arrays > start && arrays < start + BlockSize(b); // made with the block
        if (b->texts) {
            if (!inside)
                bytes += static_cast<double>(BlockSize(b->texts) + BlockHeaderSize);
            for (int i = 0; i < b->count; ++i)
                if (b->flags[i] & TokenOwnsText)
                    bytes += static_cast<double>(BlockSize(b->texts[i]) + BlockHeaderSize);
        }
        for (const DLLIST* r = b->rowStarts; r; r = r->next)
            bytes += static_cast<double>(BlockSize(r) + BlockSize(r->storage) + 2 * BlockHeaderSize);
    }
    return bytes;
}

struct MeasurePass {
    double oursNs = 0;
    double baselineNs = 0;
    long words = 0;
    double bytes = 0;
    long tokens = 0;
    long checksum = 0;
};

MeasurePass measure_pass(bool ours_first)
{
    MeasurePass pass;
    ScopedTextFontSet fonts(kScale);
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    long ours_width = 0, base_width = 0;
    std::vector<LineLayout*> layouts;
    for_each_batch([&](const std::vector<Sentence>& batch) {
        layouts.assign(batch.size(), nullptr);
        auto ours = [&] {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                int width = 0;
                layouts[i] = LayoutSentenceText(NewLineLayout(), batch[i].tree, kTextFlags, dc, &width);
                ours_width += width;
            }
        };
        auto baseline = [&] {
            HGDIOBJ old = SelectObject(dc, LayoutSettings.fonts.fonts[0]);
            for (const Sentence& s : batch)
                for (const WordRecord* w = s.first; w; w = w->next)
                    if (w->text) {
                        SIZE size{};
                        GetTextExtentPoint32(dc, w->text, static_cast<int>(std::strlen(w->text)), &size);
                        base_width += size.cx;
                    }
            SelectObject(dc, old);
        };
        if (ours_first)
            time_pair(ours, baseline, pass.oursNs, pass.baselineNs);
        else
            time_pair(baseline, ours, pass.baselineNs, pass.oursNs);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            pass.bytes += layout_bytes(layouts[i]);
            for (const LineLayout* b = layouts[i]; b; b = b->next)
                pass.tokens += b->count;
            for (const WordRecord* w = batch[i].first; w; w = w->next)
                ++pass.words;
            DeleteLineLayout(layouts[i]);
        }
    });
    pass.checksum = ours_width - base_width;
    DeleteDC(dc);
    return pass;
}

struct PaintPass {
    double oursNs = 0;
    double baselineNs = 0;
};

PaintPass paint_pass(bool ours_first)
{
    PaintPass pass;
    ScopedTextFontSet fonts(kScale);
    Surface surface;
    HDC dc = surface.dc;
    LayoutSettings.lineHeight = kLineHeight;
    std::vector<LineLayout*> layouts;
    for_each_batch([&](const std::vector<Sentence>& batch) {
        layouts.clear();
        for (const Sentence& s : batch)
            layouts.push_back(LayoutSentenceText(NewLineLayout(), s.tree, kTextFlags, dc, nullptr));
        auto ours = [&] {
            for (LineLayout* layout : layouts)
                PaintLineLayout(layout, dc, 0, kRowWidth, 0, 0, kBaseline, 0, false, 0, nullptr, nullptr);
        };
        // The same tokens at the same places, with nothing else.
        auto baseline = [&] {
            HGDIOBJ old = SelectObject(dc, LayoutSettings.fonts.fonts[0]);
            SetTextColor(dc, RGB(0, 0, 0));
            for (LineLayout* layout : layouts)
                for (const LineLayout* b = layout; b; b = b->next)
                    for (int i = 0; i < b->count; ++i)
                        if (b->texts[i] && b->xs[i] <= kRowWidth)
                            TextOut(dc, b->xs[i], kBaseline, b->texts[i], b->lengths[i]);
            SelectObject(dc, old);
        };
        if (ours_first)
            time_pair(ours, baseline, pass.oursNs, pass.baselineNs);
        else
            time_pair(baseline, ours, pass.baselineNs, pass.oursNs);
        for (LineLayout* layout : layouts)
            DeleteLineLayout(layout);
    });
    if (LayoutSettings.colourBrush)
        DeleteObject(LayoutSettings.colourBrush);
    LayoutSettings.colourBrush = nullptr;
    return pass;
}

void BM_TokensAndMeasuringEverySentence(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    bench::Comparison c;
    MeasurePass last;
    int round = 0;
    for (auto _ : state) {
        last = measure_pass(round++ % 2 == 0);
        c.Round([&] { return last.oursNs; }, [&] { return last.baselineNs; });
    }
    bench::Report(state, c, "sentences/s", static_cast<double>(corpus().sentences));
    state.counters["bytes_per_25_words"] = last.words ? last.bytes / static_cast<double>(last.words) * 25 : 0;
    state.counters["words"] = static_cast<double>(last.words);
    state.counters["tokens"] = static_cast<double>(last.tokens);
    char line[200];
    std::snprintf(line, sizeof line, "line_layout: %ld sentences, %ld words, %.0f bytes of line a 25 words",
                  corpus().sentences, last.words, state.counters["bytes_per_25_words"].value);
    bench::SummaryLines().push_back(line);
}
BENCHMARK(BM_TokensAndMeasuringEverySentence)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_PaintingEveryRow(benchmark::State& state)
{
    if (!corpus().open) {
        state.SkipWithError("no benchmark corpus");
        return;
    }
    bench::Comparison c;
    int round = 0;
    for (auto _ : state) {
        const PaintPass pass = paint_pass(round++ % 2 == 0);
        c.Round([&] { return pass.oursNs; }, [&] { return pass.baselineNs; });
    }
    bench::Report(state, c, "rows/s", static_cast<double>(corpus().sentences));
}
BENCHMARK(BM_PaintingEveryRow)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
