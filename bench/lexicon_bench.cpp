// lexicon_bench: the Lexicon's outline on the benchmark corpus: the root with
// its counts and its first page of lines, the root split by category, and
// paging through a split row of thousands of words (each page's time, p99,
// and the rows held at the top and the bottom). The baseline is a
// sequential read of the same SID records (key, offsets, posting headers)
// that the outline counts.
#include "bench_corpus.h"
#include "bench_support.h"
#include "lexicon_columns.h"

#include "cmap/column_spec.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_rows.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/index_lookups.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPage = 40; // rows of a page

struct Opened {
    bool ok = false;
    std::string why;
    HEADFRAME* columns = nullptr;
    Opened()
    {
        columns = bench::OpenLexiconColumns(why);
        if (!columns)
            return;
        ok = true;
    }
};

Opened& opened()
{
    static Opened o;
    return o;
}

struct Outline {
    ColumnSpec* spec = nullptr;
    LexiconState* state = nullptr;
    VAR_V* root = nullptr;
    explicit Outline(const std::vector<std::int32_t>& path)
    {
        spec = NewColumnSpec(true, LexiconFirstMask, ~0u);
        for (std::int32_t code : path)
            AppendColumnSpecCode(spec, SpecPath, code);
        state = NewLexiconState(false, spec, nullptr);
        CurrentLexicon = state;
        root = MakeLexiconOutline(state, "Lexicon");
    }
    ~Outline()
    {
        DeleteLexiconOutline(state, root);
        FreeLexiconState(state);
        FreeColumnSpec(spec);
    }
    // Opens a row and reads the lines of the page from `first`.
    void Page(VAR_V* row, int first)
    {
        ExpandLexiconRow(state, row);
        NumberLexiconRows(state, root, 0, 0);
        ExpandEntriesInRange(state, root, first - 30, first + kPage + 30);
        CollapseFarEntries(state, first - 30, first + kPage + 30, nullptr);
        NumberLexiconRows(state, root, 0, 0);
    }
};

// The baseline: every record of the ldb SID file read in offset order, in
// its best form: both files read whole into memory once, each record's key
// skipped and its four numbers and the headers of its posting lists parsed
// by a tight loop, the totals summed.
std::uint32_t header_total(const std::string& ssi, long at)
{
    if (at < 0 || static_cast<std::size_t>(at) >= ssi.size())
        return 0;
    std::size_t i = static_cast<std::size_t>(at);
    while (i < ssi.size() && ssi[i] != '[')
        ++i;
    std::uint32_t total = 0;
    for (++i; i < ssi.size() && ssi[i] >= '0' && ssi[i] <= '9'; ++i)
        total = total * 10 + static_cast<std::uint32_t>(ssi[i] - '0');
    return total;
}

std::uint64_t read_sid_records()
{
    std::uint32_t count = 0, total = 0;
    HitSetChunk* all = GetBaseSelection(2, count, total, false);
    if (!OpenIndexOwnFiles(LdbIndex))
        return 0;
    std::string sid, ssi;
    for (auto [file, bytes] : {std::pair{LdbIndex->ownSid, &sid}, std::pair{LdbIndex->ownSsi, &ssi}}) {
        std::fseek(file, 0, SEEK_END);
        bytes->resize(static_cast<std::size_t>(std::max(std::ftell(file), 1L)));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size())
            return 0;
    }
    std::uint64_t sum = 0;
    for (HitSetChunk* chunk = all; chunk; chunk = chunk->next)
        for (std::uint32_t k = 0; k < chunk->used; ++k) {
            std::size_t i = chunk->positions[k];
            while (i < sid.size() && static_cast<unsigned char>(sid[i]) != 135)
                ++i;
            long lists[3] = {-1, -1, -1};
            for (long& list : lists) {
                ++i;
                if (i < sid.size() && sid[i] >= '0' && sid[i] <= '9') {
                    list = 0;
                    for (; i < sid.size() && sid[i] >= '0' && sid[i] <= '9'; ++i)
                        list = list * 10 + (sid[i] - '0');
                } else {
                    while (i < sid.size() && sid[i] == '-')
                        ++i;
                }
            }
            for (long list : lists)
                sum += header_total(ssi, list);
        }
    return sum;
}

std::uint32_t normal_of(VAR_V* row) { return GetCell(row->cells, FixedColumnOrder[ColumnNormal]); }

// An outline made (and dropped) each round beside the baseline; `measure`
// works on it and gives the counter's value.
template <typename Measure>
void outline_beside_baseline(benchmark::State& state, const std::vector<std::int32_t>& path,
                             const char* counter, Measure&& measure)
{
    if (!opened().ok) {
        state.SkipWithError(opened().why.c_str());
        return;
    }
    double value = 0;
    bench::RunBesideBaseline(
        state, "outlines/s", 1,
        [&] {
            return bench::Timed([&] {
                Outline o(path);
                value = measure(o);
            });
        },
        [&] { benchmark::DoNotOptimize(read_sid_records()); });
    state.counters[counter] = value;
}

void BM_LexiconRootWithFirstPage(benchmark::State& state)
{
    outline_beside_baseline(state, {}, "lines", [](Outline& o) {
        o.Page(o.root, 0);
        return static_cast<double>(o.root->rowsBelow);
    });
}
BENCHMARK(BM_LexiconRootWithFirstPage)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LexiconRootSplitByCategory(benchmark::State& state)
{
    outline_beside_baseline(state, {SpecCodeCategory}, "categories",
                            [](Outline& o) { return static_cast<double>(o.root->childCount); });
}
BENCHMARK(BM_LexiconRootSplitByCategory)->Unit(benchmark::kMillisecond)->Iterations(8);

int rows_held(const VAR_V* row)
{
    int n = 1;
    for (const VAR_V* child = row->FirstChild(); child; child = child->Next())
        n += rows_held(child);
    return n;
}

void BM_LexiconPagingThroughASplitRow(benchmark::State& state)
{
    if (!opened().ok) {
        state.SkipWithError(opened().why.c_str());
        return;
    }
    Outline o({SpecCodeCategory});
    // The category with the most words.
    VAR_V* largest = nullptr;
    for (VAR_V* row = o.root->FirstChild(); row; row = row->Next())
        if (!largest || normal_of(row) > normal_of(largest))
            largest = row;
    if (!largest) {
        state.SkipWithError("no category row");
        return;
    }
    o.root->collapsed = 0;
    ExpandLexiconRow(o.state, largest);
    NumberLexiconRows(o.state, o.root, 0, 0);
    const int first = largest->rowNumber + 1, last = largest->rowNumber + largest->rowsBelow;
    std::vector<double> pages;
    int heldTop = 0, heldMost = 0;
    for (auto _ : state) {
        for (int top = first; top <= last; top += kPage) {
            const double ns = bench::Timed([&] {
                ExpandEntriesInRange(o.state, o.root, top - 30, top + kPage + 30);
                CollapseFarEntries(o.state, top - 30, top + kPage + 30, nullptr);
                NumberLexiconRows(o.state, o.root, 0, 0);
            });
            pages.push_back(ns);
            const int held = rows_held(o.root);
            if (top == first)
                heldTop = held;
            heldMost = std::max(heldMost, held);
        }
    }
    std::sort(pages.begin(), pages.end());
    const double p99 = pages.empty() ? 0 : pages[std::min(pages.size() - 1, pages.size() * 99 / 100)];
    state.counters["lines"] = static_cast<double>(last - first + 1);
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["p99_ms"] = p99 / 1e6;
    state.counters["held_top"] = heldTop;
    state.counters["held_most"] = heldMost;
    char line[256];
    std::snprintf(line, sizeof line,
                  "paging %d lines of one category: p99 %.3f ms a page, rows held %d at the top, %d at most",
                  last - first + 1, p99 / 1e6, heldTop, heldMost);
    bench::SummaryLines().emplace_back(line);
}
BENCHMARK(BM_LexiconPagingThroughASplitRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
