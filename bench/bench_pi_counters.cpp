// links: pi
// Counter updates through the write interface: INCREMENT on one counter
// from one thread and from four, on a class with its write lock and on a
// NoLock class, and batches of 100 entries; beside the floor, a relaxed
// atomic add on a word of a shared mapping.

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SDITrace/ITrace.h"
#include "bench/BenchSupport.h"
#include "serviceability/pi/piwriter/PIWriter.h"

namespace {

// These three globals are filled by setUp() before a benchmark runs and are only read afterwards,
// so the benchmark threads share them without a lock.
CTraceImpl gTrace;
// Starts nonzero so that update() skips with an error unless statsInit has returned 0.
int gInit = -1;
std::atomic<uint32_t>* gWord = nullptr;

// The parent folders are made first because an ofstream does not create missing directories.
void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string classXml(int classEnum, const char* name, const char* more)
{
    return "<PIClass ClassEnum=\"" + std::to_string(classEnum) + "\" ClassId=\"0\" ClassName=\"" + name + "\" " + more +
           "><DisplayInfo DisplayName=\"" + name +
           "\" HelpText=\"\"/><PICounter CounterId=\"2\" CounterName=\"a\"/><PICounter CounterId=\"4\" CounterName=\"b\"/></PIClass>";
}

// Order matters: the root variable and both XML files must be in place before statsInit, and the
// instances are created only after it. Class 1 keeps the default lock and class 2 is declared
// NoLock, which is the one difference between the two update benchmarks.
void setUp()
{
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/plexor-bench-pi-XXXXXX";
    const std::string root = mkdtemp(folder);
    setenv("PLEXOR_ROOT", root.c_str(), 1);
    writeText(root + "/usr/local/zq/conf/PIStore.xml",
              "<PIStore><CategoryList DetailedTrace=\"false\" StandaloneFileTrace=\"false\">"
              "<Category Name=\"Bench\" XmlFilePath=\"Bench.xml\"/></CategoryList></PIStore>");
    writeText(root + "/usr/local/zq/conf/Bench.xml", "<PICategory CategoryName=\"Bench\">" + classXml(1, "Locked", "") +
                                                         classXml(2, "Free", "LockType=\"NoLock\"") + "</PICategory>");
    std::filesystem::create_directories(root + "/dev/shm");
    gInit = statsInit(&gTrace, "Bench", false);
    statsUpdate(1, 0, 0, CREATE_INSTANCE, "i", 0);
    statsUpdate(2, 0, 0, CREATE_INSTANCE, "i", 0);
    void* map = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    gWord = static_cast<std::atomic<uint32_t>*>(map);
}

void update(benchmark::State& state, int classEnum)
{
    if (gInit != 0) {
        state.SkipWithError("statsInit failed");
        return;
    }
    // Every thread increments the same counter, id 2 of the class XML, so the four-thread runs
    // measure contention on it.
    for (auto _ : state) benchmark::DoNotOptimize(statsUpdate(classEnum, 0, 2, INCREMENT, nullptr, 1));
    state.SetItemsProcessed(state.iterations());
}

void BM_StatsUpdateLocked(benchmark::State& state) { update(state, 1); }
void BM_StatsUpdateNoLock(benchmark::State& state) { update(state, 2); }

void BM_BulkStatsUpdate100(benchmark::State& state)
{
    _StatData entries[100];
    // All 100 entries add 1 to counter 4, so a single call raises it by 100 and counts as 100
    // items.
    for (auto& e : entries) e = {4, BULK_INCREMENT, 1};
    ArrayBase<_StatData, 100> data{entries};
    for (auto _ : state) benchmark::DoNotOptimize(BulkStatsUpdate(1, 0, data, 100));
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_FloorAtomicAdd(benchmark::State& state)
{
    // Each thread adds to its own word: threads 0 to 3 use bytes 0, 4, 8 and 12 of the mapping.
    for (auto _ : state) gWord[state.thread_index()].fetch_add(1, std::memory_order_relaxed);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_StatsUpdateLocked)->Threads(1)->Threads(4);
BENCHMARK(BM_StatsUpdateNoLock)->Threads(1)->Threads(4);
BENCHMARK(BM_BulkStatsUpdate100);
BENCHMARK(BM_FloorAtomicAdd)->Threads(1)->Threads(4);

int main(int argc, char** argv)
{
    setUp();
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"BM_StatsUpdateLocked/threads:1", "BM_FloorAtomicAdd/threads:1"},
         {"BM_StatsUpdateNoLock/threads:1", "BM_FloorAtomicAdd/threads:1"},
         {"BM_StatsUpdateLocked/threads:4", "BM_FloorAtomicAdd/threads:4"},
         {"BM_StatsUpdateNoLock/threads:4", "BM_FloorAtomicAdd/threads:4"},
         {"BM_BulkStatsUpdate100", "BM_FloorAtomicAdd/threads:1"}});
}
