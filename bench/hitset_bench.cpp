// hitset_bench: hit sets against plain sorted vectors doing the same work.
// Algebra: union, intersection and difference of two sets of 1,000,000
// entries at 10%, 50% and 90% density, against a hand-written merge of
// sorted (position, count) vectors into a preallocated output, counts
// combined and totalled. A set 1,000 times smaller than the other is measured
// twice: against a merge that finds each stretch of the large vector by
// binary search, and against the plain merge. Lookups and cursor seeks on a
// 1,000,000-entry set against std::lower_bound; appends against push_back;
// the text encoding read and written against std::from_chars and
// std::to_chars on a plain list of the same numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/pool.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"

namespace {

struct Entry {
    std::uint32_t position;
    std::uint32_t count;
};
using Entries = std::vector<Entry>;

// About n entries, each position of 1 .. n * 100 / percent taken with that
// chance; counts are mostly 1.
Entries make_entries(std::uint32_t n, std::uint32_t percent, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::uint64_t span = static_cast<std::uint64_t>(n) * 100 / percent;
    Entries entries;
    entries.reserve(n + n / 8);
    for (std::uint64_t p = 1; p <= span; ++p)
        if (random() % 100 < percent)
            entries.push_back({static_cast<std::uint32_t>(p),
                               static_cast<std::uint32_t>(random() % 8 == 0 ? 2 + random() % 5 : 1)});
    return entries;
}

HitSetChunk* make_set(const Entries& entries)
{
    HitSetChunk* set = nullptr;
    HitSetChunk* last = nullptr;
    for (const Entry& e : entries) {
        ReserveHitSetSlot(set, last);
        last->positions[last->used] = e.position;
        last->counts[last->used] = e.count;
        last->used++;
        last->total += e.count;
    }
    return set;
}

std::uint32_t total_of(const Entries& entries)
{
    std::uint32_t total = 0;
    for (const Entry& e : entries)
        total += e.count;
    return total;
}

enum class Op { Union, Intersect, Subtract };

// The baseline merges: sorted vectors in, a preallocated output, counts
// combined by addition (the rule the algebra runs use) and totalled.
std::size_t merge_union(const Entries& a, const Entries& b, Entry* out, std::uint32_t& total)
{
    std::size_t i = 0, j = 0, k = 0;
    std::uint32_t sum = 0;
    while (i < a.size() && j < b.size()) {
        const Entry x = a[i], y = b[j];
        if (x.position < y.position) {
            out[k++] = x;
            sum += x.count;
            ++i;
        } else if (y.position < x.position) {
            out[k++] = y;
            sum += y.count;
            ++j;
        } else {
            out[k++] = {x.position, x.count + y.count};
            sum += x.count + y.count;
            ++i;
            ++j;
        }
    }
    for (; i < a.size(); ++i, ++k) {
        out[k] = a[i];
        sum += a[i].count;
    }
    for (; j < b.size(); ++j, ++k) {
        out[k] = b[j];
        sum += b[j].count;
    }
    total = sum;
    return k;
}

std::size_t merge_intersect(const Entries& a, const Entries& b, Entry* out, std::uint32_t& total)
{
    std::size_t i = 0, j = 0, k = 0;
    std::uint32_t sum = 0;
    while (i < a.size() && j < b.size()) {
        const Entry x = a[i], y = b[j];
        if (x.position < y.position) {
            ++i;
        } else if (y.position < x.position) {
            ++j;
        } else {
            out[k++] = {x.position, x.count + y.count};
            sum += x.count + y.count;
            ++i;
            ++j;
        }
    }
    total = sum;
    return k;
}

std::size_t merge_subtract(const Entries& a, const Entries& b, Entry* out, std::uint32_t& total)
{
    std::size_t i = 0, j = 0, k = 0;
    std::uint32_t sum = 0;
    while (i < a.size() && j < b.size()) {
        const Entry x = a[i], y = b[j];
        if (x.position < y.position) {
            out[k++] = x;
            sum += x.count;
            ++i;
        } else if (y.position < x.position) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    for (; i < a.size(); ++i, ++k) {
        out[k] = a[i];
        sum += a[i].count;
    }
    total = sum;
    return k;
}

// The baseline when a is far smaller than b: each stretch of b between two
// entries of a is found by binary search, then copied whole (union) or passed.
std::size_t skip_merge(Op op, const Entries& small, const Entries& large, Entry* out, std::uint32_t& total)
{
    std::size_t k = 0;
    std::uint32_t sum = 0;
    auto at = large.begin();
    const auto below = [](const Entry& e, std::uint32_t p) { return e.position < p; };
    for (const Entry& s : small) {
        auto to = std::lower_bound(at, large.end(), s.position, below);
        if (op == Op::Union)
            for (auto it = at; it != to; ++it) {
                out[k++] = *it;
                sum += it->count;
            }
        at = to;
        const bool shared = at != large.end() && at->position == s.position;
        if (op == Op::Union || (op == Op::Intersect && shared) || (op == Op::Subtract && !shared)) {
            std::uint32_t c = shared && op != Op::Subtract ? s.count + at->count : s.count;
            out[k++] = {s.position, c};
            sum += c;
        }
        if (shared)
            ++at;
    }
    if (op == Op::Union)
        for (; at != large.end(); ++at) {
            out[k++] = *at;
            sum += at->count;
        }
    total = sum;
    return k;
}

// A set's entry count and total travel beside it, so the caller has y's at
// hand: they are worked out before the clock starts.
HitSetChunk* run_ours(Op op, HitSetChunk* x, std::uint32_t countX, HitSetChunk* y, std::uint32_t countY,
                      std::uint32_t totalY, std::uint32_t& count)
{
    std::uint32_t total = 0;
    count = countX;
    const std::uint32_t nb = countY;
    if (op == Op::Union)
        return UnionHitSets(x, count, total, y, nb, totalY, 2);
    if (op == Op::Intersect)
        return IntersectHitSetsByMode(x, count, total, y, nb, nullptr, 2);
    return SubtractHitSets(x, y, count, total, nb, 0);
}

// Which baseline a skewed row (a far smaller than b) is measured against:
// the skipping merge, or the plain merge the equal-size rows use.
enum class Skewed { Skip, Plain };

// Arguments: density in percent, how many times smaller a is than b (1: the
// same size), and the entries of b.
void algebra_bench(benchmark::State& state, Op op, Skewed skewed = Skewed::Skip)
{
    const auto n = static_cast<std::uint32_t>(state.range(2));
    const auto percent = static_cast<std::uint32_t>(state.range(0));
    const auto ratio = static_cast<std::uint32_t>(state.range(1));
    Entries b = make_entries(n, percent, 2);
    Entries a = make_entries(n, percent, 1);
    if (ratio > 1) {
        // The small operand spreads over the large one's span.
        Entries sparse;
        for (std::size_t i = 0; i < a.size(); i += ratio)
            sparse.push_back(a[i]);
        a.swap(sparse);
    }
    HitSetChunk* setA = make_set(a);
    HitSetChunk* setB = make_set(b);
    std::vector<Entry> out(a.size() + b.size());
    const auto countB = static_cast<std::uint32_t>(b.size());
    const std::uint32_t totalB = total_of(b);
    std::uint32_t ours_count = 0, base_count = 0;
    bench::Comparison c;
    for (auto _ : state) {
        c.Round(
            [&] {
                HitSetChunk* x = CopyHitSet(nullptr, setA);
                HitSetChunk* y = CopyHitSet(nullptr, setB);
                HitSetChunk* result = nullptr;
                double ns = bench::Timed([&] {
                    result =
                        run_ours(op, x, static_cast<std::uint32_t>(a.size()), y, countB, totalB, ours_count);
                });
                DeleteHitSet(result);
                return ns;
            },
            [&] {
                std::uint32_t total = 0;
                std::size_t k;
                if (ratio > 1 && skewed == Skewed::Skip)
                    k = skip_merge(op, a, b, out.data(), total);
                else if (op == Op::Union)
                    k = merge_union(a, b, out.data(), total);
                else if (op == Op::Intersect)
                    k = merge_intersect(a, b, out.data(), total);
                else
                    k = merge_subtract(a, b, out.data(), total);
                benchmark::DoNotOptimize(out.data());
                benchmark::DoNotOptimize(total);
                base_count = static_cast<std::uint32_t>(k);
            });
    }
    if (ours_count != base_count)
        state.SkipWithError("the set operation and the vector merge disagree");
    bench::Report(state, c, "Mentries/s", static_cast<double>(a.size() + b.size()) / 1e6);
    DeleteHitSet(setA);
    DeleteHitSet(setB);
}

void BM_Union(benchmark::State& state) { algebra_bench(state, Op::Union); }
void BM_Intersect(benchmark::State& state) { algebra_bench(state, Op::Intersect); }
void BM_Subtract(benchmark::State& state) { algebra_bench(state, Op::Subtract); }

void algebra_args(benchmark::internal::Benchmark* b)
{
    for (std::int64_t percent : {10, 50, 90})
        b->Args({percent, 1, 1000000});
    b->Args({50, 1000, 1000000});
    b->Args({50, 1, 100000}); // operands that fit the caches
    b->Args({90, 1, 100000}); // the dense steps without the memory
    b->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

BENCHMARK(BM_Union)->Apply(algebra_args);
BENCHMARK(BM_Intersect)->Apply(algebra_args);
BENCHMARK(BM_Subtract)->Apply(algebra_args);

// The skewed operands against the plain merge, which walks every entry of both.
void BM_UnionVersusPlainMerge(benchmark::State& state) { algebra_bench(state, Op::Union, Skewed::Plain); }
void BM_IntersectVersusPlainMerge(benchmark::State& state)
{
    algebra_bench(state, Op::Intersect, Skewed::Plain);
}
void BM_SubtractVersusPlainMerge(benchmark::State& state)
{
    algebra_bench(state, Op::Subtract, Skewed::Plain);
}
void skewed_args(benchmark::internal::Benchmark* b)
{
    b->Args({50, 1000, 1000000})->Unit(benchmark::kMillisecond)->MinTime(2.0);
}
BENCHMARK(BM_UnionVersusPlainMerge)->Apply(skewed_args);
BENCHMARK(BM_IntersectVersusPlainMerge)->Apply(skewed_args);
BENCHMARK(BM_SubtractVersusPlainMerge)->Apply(skewed_args);

// Lookups and seeks: 10,000 random positions of the span on a set of a
// million entries at 50% density, against std::lower_bound on its positions.
constexpr int kProbes = 10000;

struct LookupData {
    Entries entries = make_entries(1000000, 50, 6);
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> probes;
    HitSetChunk* set = make_set(entries);
    LookupData()
    {
        for (const Entry& e : entries)
            positions.push_back(e.position);
        std::mt19937 random(9);
        for (int i = 0; i < kProbes; ++i)
            probes.push_back(1 + random() % (positions.back() + 10));
    }
    ~LookupData() { DeleteHitSet(set); }
    long BaselineFinds() const
    {
        long found = 0;
        for (std::uint32_t p : probes) {
            auto at = std::lower_bound(positions.begin(), positions.end(), p);
            found += at != positions.end() && *at == p;
        }
        return found;
    }
};

void BM_Lookup(benchmark::State& state)
{
    LookupData data;
    long ours = 0, base = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                ours = 0;
                for (std::uint32_t p : data.probes) {
                    HitSetChunk* chunk;
                    std::uint32_t index;
                    ours += HitSetContains(data.set, p, chunk, index);
                }
            },
            [&] { base = data.BaselineFinds(); });
    if (ours != base)
        state.SkipWithError("HitSetContains and lower_bound disagree");
    bench::Report(state, c, "Mlookups/s", kProbes / 1e6);
    state.counters["ns_per_lookup"] = c.OursNs() / kProbes;
}
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond);

void BM_SeekCursor(benchmark::State& state)
{
    LookupData data;
    long ours = 0, base = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                ours = 0;
                for (std::uint32_t p : data.probes) {
                    HitCursor cursor;
                    SeekHitCursor(data.set, p, cursor);
                    ours += cursor.chunk->positions[cursor.index] == p;
                }
            },
            [&] { base = data.BaselineFinds(); });
    if (ours != base)
        state.SkipWithError("SeekHitCursor and lower_bound disagree");
    bench::Report(state, c, "Mseeks/s", kProbes / 1e6);
    state.counters["ns_per_seek"] = c.OursNs() / kProbes;
}
BENCHMARK(BM_SeekCursor)->Unit(benchmark::kMillisecond);

// Appends of n ascending positions to a new set, against push_back into a
// vector with room reserved.
void BM_Append(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::vector<Entry> out;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                HitSetChunk* set = NewHitSet();
                double ns = bench::Timed([&] {
                    for (std::uint32_t p = 1; p <= n; ++p)
                        AppendToHitSet(set, 2 * p, 1);
                });
                DeleteHitSet(set);
                return ns;
            },
            [&] {
                out.clear();
                out.reserve(n);
                for (std::uint32_t p = 1; p <= n; ++p)
                    out.push_back({2 * p, 1});
                benchmark::DoNotOptimize(out.data());
            });
    bench::Report(state, c, "Mappends/s", n / 1e6);
}
BENCHMARK(BM_Append)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The text encoding against a plain list of the same numbers.
std::string plain_text(const Entries& entries)
{
    std::string text;
    char buffer[16];
    for (const Entry& e : entries) {
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, e.position).ptr);
        text += ' ';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, e.count).ptr);
        text += '\n';
    }
    return text;
}

void BM_WriteEncoding(benchmark::State& state)
{
    Entries entries = make_entries(1000000, static_cast<std::uint32_t>(state.range(0)), 3);
    HitSetChunk* set = make_set(entries);
    std::string text, plain;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                text.clear();
                AppendHitSetText(text, set, static_cast<std::uint32_t>(entries.size()), total_of(entries));
                benchmark::DoNotOptimize(text.data());
            },
            [&] {
                plain = plain_text(entries);
                benchmark::DoNotOptimize(plain.data());
            });
    bench::Report(state, c, "Mentries/s", static_cast<double>(entries.size()) / 1e6);
    DeleteHitSet(set);
}

void BM_ReadEncoding(benchmark::State& state)
{
    Entries entries = make_entries(1000000, static_cast<std::uint32_t>(state.range(0)), 4);
    HitSetChunk* set = make_set(entries);
    std::string text;
    AppendHitSetText(text, set, static_cast<std::uint32_t>(entries.size()), total_of(entries));
    DeleteHitSet(set);
    const std::string plain = plain_text(entries);
    std::vector<Entry> back(entries.size());
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                const char* cursor = text.data();
                std::uint32_t count, total;
                HitSetChunk* read = nullptr;
                double ns = bench::Timed([&] {
                    read = ReadHitSetFromMemory(nullptr, cursor, text.data() + text.size(), count, total);
                });
                DeleteHitSet(read);
                return ns;
            },
            [&] {
                const char* at = plain.data();
                const char* end = plain.data() + plain.size();
                std::size_t k = 0;
                while (at < end) {
                    at = std::from_chars(at, end, back[k].position).ptr + 1;
                    at = std::from_chars(at, end, back[k].count).ptr + 1;
                    ++k;
                }
                benchmark::DoNotOptimize(back.data());
            });
    bench::Report(state, c, "Mentries/s", static_cast<double>(entries.size()) / 1e6);
    state.counters["MB/s"] = static_cast<double>(text.size()) / (c.OursNs() / 1e9) / 1e6;
}

BENCHMARK(BM_WriteEncoding)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEncoding)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CreatePool(); // the program runs with its pool
    return bench::Main(argc, argv);
}
