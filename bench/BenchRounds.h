#pragma once
// Rounds of one benchmark reported as min / median / max only: one run is
// noise on a busy machine, the spread over rounds is the figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace plexor::bench {

constexpr int kRounds = 5;

inline double smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

inline double middle(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "label: min a / median b / max c unit", for figures measured outside the
// benchmark library's runs.
inline void printSpread(const char* label, const std::vector<double>& v, const char* unit)
{
    std::printf("%-58s min %12.6g / median %12.6g / max %12.6g %s\n", label, smallest(v), middle(v), largest(v), unit);
}

inline benchmark::internal::Benchmark* inRounds(benchmark::internal::Benchmark* b, int rounds = kRounds)
{
    return b->Repetitions(rounds)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(true);
}

}  // namespace plexor::bench
