// bench_support.h: the one convention of our benchmarks. Each times our code
// beside a baseline doing the same work in its best form, in rounds that
// alternate (ours first in even rounds, the baseline first in odd ones), each
// side timed on its own. The report gives "x_baseline", ours / baseline (below
// 1: ours is faster) as the median of the rounds' ratios, so that load from
// other programs, which shifts both sides of a round alike, does not tilt it;
// beside it stand our rate and the baseline's in the benchmark's unit (MB/s,
// Mentries/s, ...), from the median round of each.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Nanoseconds a callable takes. A callable that answers a double has timed
// its own work (after untimed set-up) and answers those nanoseconds.
template <typename F>
double TimeNs(F&& f)
{
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        const auto t0 = Clock::now();
        f();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    } else {
        return static_cast<double>(f());
    }
}

// Times the part of a round between its set-up and its clean-up: the
// callable's nanoseconds, for callables that answer their own time.
template <typename F>
double Timed(F&& f)
{
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The rounds of one comparison.
class Comparison {
public:
    template <typename Ours, typename Baseline>
    void Round(Ours&& ours, Baseline&& baseline)
    {
        double o, b;
        if (ours_.size() % 2 == 0) {
            o = TimeNs(ours);
            b = TimeNs(baseline);
        } else {
            b = TimeNs(baseline);
            o = TimeNs(ours);
        }
        ours_.push_back(o);
        baseline_.push_back(b);
    }
    bool Measured() const { return !ours_.empty(); }
    double OursNs() const { return Median(ours_); }
    double BaselineNs() const { return Median(baseline_); }
    // Median over the rounds of ours / baseline.
    double Ratio() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < ours_.size(); ++i)
            ratios.push_back(ours_[i] / std::max(baseline_[i], 1.0));
        return Median(ratios);
    }

private:
    std::vector<double> ours_;
    std::vector<double> baseline_;
};

// Lines printed after the benchmark table beside the comparisons' own.
inline std::vector<std::string>& SummaryLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Sets the counters of a finished comparison: "x_baseline", our rate `unit`
// and the baseline's rate `unit`_base, where one round is `per_round` units
// of work.
inline void Report(benchmark::State& state, const Comparison& c, const char* unit, double per_round)
{
    if (!c.Measured())
        return;
    state.counters["x_baseline"] = c.Ratio();
    state.counters[unit] = per_round / (c.OursNs() / 1e9);
    state.counters[std::string(unit) + "_base"] = per_round / (c.BaselineNs() / 1e9);
}

// The console table, then one summary line per comparison: its name, ours /
// baseline, and the two rates.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto ratio = run.counters.find("x_baseline");
            if (ratio == run.counters.end())
                continue;
            std::string unit;
            for (const auto& [name, counter] : run.counters)
                if (run.counters.count(name + "_base"))
                    unit = name;
            char line[512];
            std::snprintf(line, sizeof line,
                          "%-52s ours/baseline %7.3f   ours %12.3f %s   baseline %12.3f %s",
                          run.benchmark_name().c_str(), ratio->second.value,
                          unit.empty() ? 0.0 : run.counters.at(unit).value, unit.c_str(),
                          unit.empty() ? 0.0 : run.counters.at(unit + "_base").value, unit.c_str());
            lines_.emplace_back(line);
        }
    }
    void PrintSummary() const
    {
        std::printf("\n");
        for (const std::string& line : lines_)
            std::printf("%s\n", line.c_str());
        for (const std::string& line : SummaryLines())
            std::printf("%s\n", line.c_str());
    }

private:
    std::vector<std::string> lines_;
};

// The usual shape: one alternating round per benchmark iteration.
template <typename Ours, typename Baseline>
void RunBesideBaseline(benchmark::State& state, const char* unit, double per_round, Ours&& ours,
                       Baseline&& baseline)
{
    Comparison c;
    for (auto _ : state)
        c.Round(ours, baseline);
    Report(state, c, unit, per_round);
}

// The program entry every benchmark shares: the table, then the summary.
inline int Main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintSummary();
    return 0;
}

} // namespace bench
