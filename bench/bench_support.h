// bench_support.h: the baseline comparisons the benchmarks share: our code
// timed beside a plain baseline doing the same work, and the ratio of the two.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

// Runs `ours` as the timed body, then `baseline` as many times, and reports
// `unit` a second (`per_iteration` of them in each run) and "x_baseline": our
// time over the baseline's.
template <typename Ours, typename Baseline>
void RunBesideBaseline(benchmark::State& state, const char* unit, double per_iteration, Ours&& ours,
                       Baseline&& baseline)
{
    Clock::duration ours_time{};
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        ours_time += Clock::now() - t0;
        ++n;
    }
    const auto t0 = Clock::now();
    for (std::int64_t i = 0; i < n; ++i)
        baseline();
    const auto base_time = Clock::now() - t0;
    state.counters[unit] = benchmark::Counter(per_iteration, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_baseline"] = static_cast<double>(ours_time.count()) /
                                   static_cast<double>(std::max<Clock::rep>(base_time.count(), 1));
}

// The fastest time of each of two rounds run alternately, each timed on its
// own: the ratio stays fair when other programs load the machine.
struct BestTimes {
    double ours_ns = 1e300;
    double baseline_ns = 1e300;

    // Times one round of each, ours first.
    template <typename Ours, typename Baseline>
    void Round(Ours&& ours, Baseline&& baseline)
    {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        baseline();
        const auto t2 = Clock::now();
        ours_ns = std::min(ours_ns, std::chrono::duration<double, std::nano>(t1 - t0).count());
        baseline_ns = std::min(baseline_ns, std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    bool Measured() const { return baseline_ns < 1e300; }
    double Ratio() const { return ours_ns / baseline_ns; }
};

} // namespace bench
