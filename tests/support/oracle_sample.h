// The long comparisons with a brute-force oracle (every sentence of the
// sample against a slow matcher, every shape through two search passes) run
// in full in the optimised build and on a fixed sample in the sanitizer build,
// where each step costs several times as much: every seventh item, the first
// always included. The optimised build still compares everything, so a
// disagreement on an item left out here is caught there.
#pragma once

#include <cstddef>
#include <vector>

#ifdef VORLAN_SANITIZE
inline constexpr std::size_t OracleSampleStep = 7;
#else
inline constexpr std::size_t OracleSampleStep = 1;
#endif

// Whether the index-th item of a long comparison is compared in this build.
inline bool InOracleSample(std::size_t index) { return index % OracleSampleStep == 0; }

// The items of a long comparison compared in this build, in order.
template <class T>
std::vector<T> OracleSample(const std::vector<T>& all)
{
    if (OracleSampleStep == 1)
        return all;
    std::vector<T> kept;
    for (std::size_t i = 0; i < all.size(); i += OracleSampleStep)
        kept.push_back(all[i]);
    return kept;
}

// A floor of a count over the whole comparison, scaled to the sample (never
// below one, so a comparison that finds nothing still fails).
inline std::size_t OracleSampleFloor(std::size_t whole)
{
    const std::size_t scaled = whole / OracleSampleStep;
    return scaled ? scaled : 1;
}
