#pragma once
// Rounds of one benchmark reported as min / median / max only: one run is
// noise on a busy machine, the spread over rounds is the figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace plexor::bench {

constexpr int kRounds = 5;

inline double smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

inline benchmark::internal::Benchmark* inRounds(benchmark::internal::Benchmark* b, int rounds = kRounds)
{
    return b->Repetitions(rounds)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(true);
}

}  // namespace plexor::bench
