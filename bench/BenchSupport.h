#pragma once
// What the benchmarks share: an allocation counter, and a main that prints,
// after the usual table, each of our figures as a ratio of its peer's.
// Include from exactly one file per benchmark executable: it replaces the
// global allocation functions.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace plexor::bench {

inline std::atomic<uint64_t>& allocationCount()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

// Bytes asked of operator new so far.
inline std::atomic<uint64_t>& allocatedBytes()
{
    static std::atomic<uint64_t> bytes{0};
    return bytes;
}

// Allocations made while it lives, reported per item as a counter.
class AllocationsPerItem {
public:
    explicit AllocationsPerItem(benchmark::State& state)
        : mState(state), mStart(allocationCount().load(std::memory_order_relaxed))
    {
    }
    void finish(int64_t items)
    {
        const uint64_t made = allocationCount().load(std::memory_order_relaxed) - mStart;
        mState.counters["allocs/item"] = items > 0 ? static_cast<double>(made) / static_cast<double>(items) : 0.0;
    }

private:
    benchmark::State& mState;
    uint64_t mStart;
};

// Bytes this process holds allocated from the heap now: unlike the
// resident size, it falls again when memory is freed, so rounds compare.
inline size_t heapInUseBytes() { return mallinfo2().uordblks; }

// Resident memory of a process (this one by default), or -1.
inline long residentKb(const std::string& pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// One of our benchmarks and the peer it is measured against.
struct Ratio {
    const char* ours;
    const char* peer;
};

// Keeps each run's items per second so the ratios can be printed last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (!run.error_occurred && it != run.counters.end()) mRates[run.benchmark_name()] = it->second.value;
        }
    }
    void printRatios(const std::vector<Ratio>& ratios) const
    {
        for (const Ratio& r : ratios) {
            auto ours = mRates.find(r.ours);
            auto peer = mRates.find(r.peer);
            if (ours == mRates.end() || peer == mRates.end() || peer->second <= 0) continue;
            std::printf("ratio %-40s / %-40s %8.3f\n", r.ours, r.peer, ours->second / peer->second);
        }
    }

    // Items per second of a benchmark run, 0 when it did not run.
    double rate(const std::string& name) const
    {
        auto it = mRates.find(name);
        return it == mRates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> mRates;
};

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         const std::function<void(const RatioReporter&)>& after = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(ratios);
    if (after) after(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace plexor::bench

// The replacements pair malloc with free themselves. Under the address
// sanitizer a library's own allocations would reach them unpaired, so
// there the sanitizer's operators stay and nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    plexor::bench::allocationCount().fetch_add(1, std::memory_order_relaxed);
    plexor::bench::allocatedBytes().fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
