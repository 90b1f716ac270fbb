// Hit-set algebra and text encoding: entries per second on dense and sparse
// sets of 100,000 and 1,000,000 positions, with the ratio against sorted
// vectors through std::set_union and friends and against a std::map model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/pool.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"

namespace {

using Clock = std::chrono::steady_clock;
using Entry = std::pair<std::uint32_t, std::uint32_t>;
using Entries = std::vector<Entry>;

const bool kPoolMade = CreatePool(); // the program runs with its pool

// About n positions spread over 1..span: every other position when the span
// is about twice n (dense), a random sample otherwise; counts are mostly 1.
Entries MakeEntries(std::uint32_t n, std::uint32_t span, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> positions;
    positions.reserve(n + n / 8);
    if (span <= 2 * n) {
        for (std::uint32_t p = 1; p <= span && positions.size() < n; ++p)
            if (random() % 2)
                positions.push_back(p);
    } else {
        while (positions.size() < n)
            positions.push_back(1 + random() % span);
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    Entries entries;
    entries.reserve(positions.size());
    for (std::uint32_t p : positions)
        entries.emplace_back(p, random() % 8 == 0 ? 2 + random() % 5 : 1);
    return entries;
}

// Dense sets hold about every other position, sparse sets one in a hundred.
std::uint32_t SpanOf(std::uint32_t n, bool dense) { return dense ? 2 * n : 100 * n; }

HitSetChunk* MakeSet(const Entries& entries)
{
    HitSetChunk* set = nullptr;
    HitSetChunk* last = nullptr;
    for (const auto& [position, count] : entries) {
        ReserveHitSetSlot(set, last);
        last->positions[last->used] = position;
        last->counts[last->used] = count;
        last->used++;
        last->total += count;
    }
    return set;
}

std::uint32_t TotalOf(const Entries& entries)
{
    std::uint32_t total = 0;
    for (const auto& e : entries)
        total += e.second;
    return total;
}

enum class Op { Union, Intersect, Subtract };

// The same operation on sorted vectors, through the standard algorithms.
Entries VectorOp(Op op, const Entries& a, const Entries& b)
{
    auto byPosition = [](const Entry& x, const Entry& y) { return x.first < y.first; };
    Entries out;
    out.reserve(a.size() + b.size());
    if (op == Op::Union)
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), byPosition);
    else if (op == Op::Intersect)
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), byPosition);
    else
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), byPosition);
    return out;
}

// The same operation on std::map models (built outside the timing).
std::size_t MapOp(Op op, std::map<std::uint32_t, std::uint32_t> a,
                  const std::map<std::uint32_t, std::uint32_t>& b, double& seconds)
{
    auto start = Clock::now();
    if (op == Op::Union) {
        for (const auto& [p, c] : b)
            a[p] += c;
    } else if (op == Op::Intersect) {
        for (auto it = a.begin(); it != a.end();) {
            auto found = b.find(it->first);
            if (found == b.end())
                it = a.erase(it);
            else
                (it++)->second += found->second;
        }
    } else {
        for (const auto& entry : b)
            a.erase(entry.first);
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return a.size();
}

void AlgebraBench(benchmark::State& state, Op op)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const bool dense = state.range(1) != 0;
    const auto ratio = static_cast<std::uint32_t>(state.range(2)); // a has n / ratio entries
    // The smaller operand spreads over the same span as the larger.
    Entries a = MakeEntries(std::max<std::uint32_t>(1, n / ratio), SpanOf(n, dense), 1);
    Entries b = MakeEntries(n, SpanOf(n, dense), 2);
    HitSetChunk* setA = MakeSet(a);
    HitSetChunk* setB = MakeSet(b);
    double seconds = 0;
    std::size_t resultSize = 0;
    for (auto _ : state) {
        HitSetChunk* x = CopyHitSet(nullptr, setA);
        HitSetChunk* y = CopyHitSet(nullptr, setB);
        std::uint32_t count = static_cast<std::uint32_t>(a.size()), total = 0;
        auto start = Clock::now();
        HitSetChunk* result = nullptr;
        if (op == Op::Union)
            result = UnionHitSets(x, count, total, y, static_cast<std::uint32_t>(b.size()), TotalOf(b), 2);
        else if (op == Op::Intersect)
            result =
                IntersectHitSetsByMode(x, count, total, y, static_cast<std::uint32_t>(b.size()), nullptr, 2);
        else
            result = SubtractHitSets(x, y, count, total, static_cast<std::uint32_t>(b.size()), 0);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        resultSize = count;
        DeleteHitSet(result);
    }
    const double entries = static_cast<double>(a.size() + b.size());
    const double ours = seconds / static_cast<double>(state.iterations());

    // Baselines on the same data.
    const int rounds = 3;
    double vectorSeconds = 0;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        Entries out = VectorOp(op, a, b);
        benchmark::DoNotOptimize(out.data());
        vectorSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::map<std::uint32_t, std::uint32_t> mapA(a.begin(), a.end()), mapB(b.begin(), b.end());
    double mapSeconds = 0;
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(MapOp(op, mapA, mapB, mapSeconds));

    state.counters["Mentries/s"] = entries / ours / 1e6;
    state.counters["x_set_algo"] = (vectorSeconds / rounds) / ours;
    state.counters["x_map"] = (mapSeconds / rounds) / ours;
    state.counters["result"] = static_cast<double>(resultSize);
    DeleteHitSet(setA);
    DeleteHitSet(setB);
}

void BM_Union(benchmark::State& state) { AlgebraBench(state, Op::Union); }
void BM_Intersect(benchmark::State& state) { AlgebraBench(state, Op::Intersect); }
void BM_Subtract(benchmark::State& state) { AlgebraBench(state, Op::Subtract); }

// Arguments: size, dense, size ratio of b to a.
void AlgebraArgs(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : {100000, 1000000})
        for (std::int64_t dense : {1, 0})
            for (std::int64_t ratio : {1, 1000})
                b->Args({n, dense, ratio});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Union)->Apply(AlgebraArgs);
BENCHMARK(BM_Intersect)->Apply(AlgebraArgs);
BENCHMARK(BM_Subtract)->Apply(AlgebraArgs);

// A plain one-number-per-line text of the same positions, as the baseline of
// the encoding.
std::string PlainText(const Entries& entries)
{
    std::string text;
    char buffer[16];
    for (const auto& [p, c] : entries) {
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, p).ptr);
        text += ' ';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, c).ptr);
        text += '\n';
    }
    return text;
}

double PlainRead(const std::string& text)
{
    auto start = Clock::now();
    std::vector<Entry> entries;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        Entry e;
        at = std::from_chars(at, end, e.first).ptr + 1;
        at = std::from_chars(at, end, e.second).ptr + 1;
        entries.push_back(e);
    }
    benchmark::DoNotOptimize(entries.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_WriteEncoding(benchmark::State& state)
{
    Entries entries = MakeEntries(1000000, SpanOf(1000000, state.range(0) != 0), 3);
    HitSetChunk* set = MakeSet(entries);
    std::string text;
    for (auto _ : state) {
        text.clear();
        AppendHitSetText(text, set, static_cast<std::uint32_t>(entries.size()), TotalOf(entries));
        benchmark::DoNotOptimize(text.data());
    }
    auto start = Clock::now();
    std::string plain = PlainText(entries);
    double plainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["Mentries/s"] = benchmark::Counter(static_cast<double>(entries.size()) / 1e6,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["plain_s"] = plainSeconds;
    DeleteHitSet(set);
}

void BM_ReadEncoding(benchmark::State& state)
{
    Entries entries = MakeEntries(1000000, SpanOf(1000000, state.range(0) != 0), 4);
    HitSetChunk* set = MakeSet(entries);
    std::string text;
    AppendHitSetText(text, set, static_cast<std::uint32_t>(entries.size()), TotalOf(entries));
    DeleteHitSet(set);
    double seconds = 0;
    for (auto _ : state) {
        const char* cursor = text.data();
        std::uint32_t count, total;
        auto start = Clock::now();
        HitSetChunk* back = ReadHitSetFromMemory(nullptr, cursor, text.data() + text.size(), count, total);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        DeleteHitSet(back);
    }
    std::string plain = PlainText(entries);
    double plainSeconds = PlainRead(plain);
    double ours = seconds / static_cast<double>(state.iterations());
    state.counters["MB/s"] = static_cast<double>(text.size()) / ours / 1e6;
    state.counters["Mentries/s"] = static_cast<double>(entries.size()) / ours / 1e6;
    state.counters["x_from_chars"] = plainSeconds / ours;
}

void BM_ReadEncodingFile(benchmark::State& state)
{
    Entries entries = MakeEntries(1000000, SpanOf(1000000, state.range(0) != 0), 5);
    HitSetChunk* set = MakeSet(entries);
    std::FILE* file = std::tmpfile();
    WriteHitSet(set, file, static_cast<std::uint32_t>(entries.size()), TotalOf(entries));
    long size = std::ftell(file);
    DeleteHitSet(set);
    double seconds = 0;
    for (auto _ : state) {
        std::rewind(file);
        std::uint32_t count, total;
        auto start = Clock::now();
        HitSetChunk* back = ReadHitSet(nullptr, file, count, total);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        DeleteHitSet(back);
    }
    std::fclose(file);
    double ours = seconds / static_cast<double>(state.iterations());
    state.counters["MB/s"] = static_cast<double>(size) / ours / 1e6;
    state.counters["Mentries/s"] = static_cast<double>(entries.size()) / ours / 1e6;
}

BENCHMARK(BM_WriteEncoding)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEncoding)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEncodingFile)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
