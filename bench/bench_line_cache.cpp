// links: dbaccess
// Device/line cache lookups per second, by device name and by partition and
// number, with 50,000 devices and 100,000 lines cached, and the memory the
// cache takes per device and per line; min / median / max over rounds.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "db/dBProcs.h"
#include "dbaccess/cache/DeviceLineCache.h"

namespace {

constexpr int kDevices = 50000;
// Also the spacing used by number(), so a change here shifts every generated number and keeps them
// distinct.
constexpr int kLinesPerDevice = 2;

// The base does not fit an int, so the sum is done in a wider type. Every name has twelve digits
// after the prefix: device 7 is SEP100000000007.
std::string deviceName(int i) { return "SEP" + std::to_string(100000000000 + i); }
// Lines count from 1, so device 0 gets 1000001 and 1000002, device 1 gets 1000003 and 1000004, and
// no two lines share a number.
std::string number(int i, int line) { return std::to_string(1000000 + i * kLinesPerDevice + line); }

// Only differences between two readings are used, so whatever was allocated earlier cancels out.
size_t heapInUse() { return mallinfo2().uordblks; }

struct Loaded {
    Loaded() : cache(nullptr, locale, procs)
    {
        const size_t before = heapInUse();
        for (int i = 0; i < kDevices; ++i) {
            const std::string pkid = "dev-" + std::to_string(i);
            CtiDBAccessDeviceInfo d;
            d.mDBDeviceName = deviceName(i);
            d.mDBDeviceId = static_cast<uint32_t>(i);
            cache.AddDevice(pkid, d);
        }
        // Read between the two loops so that device and line costs stay apart. The temporaries of
        // the loop are already destroyed and do not count.
        const size_t devicesDone = heapInUse();
        perDevice = (devicesDone - before) / kDevices;
        for (int i = 0; i < kDevices; ++i)
            for (int l = 1; l <= kLinesPerDevice; ++l) {
                CtiDBAccessLineInfo line;
                line.mNumPlanPkid = "np-" + std::to_string(i) + "-" + std::to_string(l);
                line.mLineDir = number(i, l);
                line.mLinePartition = "Partition_" + std::to_string(i % 10);
                line.mLineNPIndex = static_cast<uint32_t>(l);
                cache.AddLine("dev-" + std::to_string(i), line.mNumPlanPkid, line, false);
            }
        perLine = (heapInUse() - devicesDone) / (kDevices * kLinesPerDevice);
        std::printf("line cache: %zu devices, %zu lines; %zu bytes per device, %zu bytes per line\n",
                    cache.deviceCount(), cache.lineCount(), perDevice, perLine);
    }
    // The cache is constructed from procs and locale, so both must stay declared before it:
    // members are built in declaration order and destroyed in reverse.
    dBProcs procs;
    CTILocaleUtil locale;
    CTIDeviceLineCache cache;
    size_t perDevice = 0, perLine = 0;
};

// The keys looked up, made before the timing.
struct Keys {
    // Index i means the same device in all four vectors. The strings must be formed exactly as
    // Loaded forms them, or the lookups miss.
    Keys()
    {
        for (int i = 0; i < kDevices; ++i) {
            names.push_back(deviceName(i));
            pkids.push_back("dev-" + std::to_string(i));
            partitions.push_back("Partition_" + std::to_string(i % 10));
            numbers.push_back(number(i, 1));
        }
    }
    std::vector<std::string> names, pkids, partitions, numbers;
};

const Keys& keys()
{
    static Keys k;
    return k;
}

Loaded& loaded()
{
    // Filled on the first call and shared by all later runs, so the memory line is printed once.
    static Loaded l;
    return l;
}

// Out-parameters of the lookups, made once.
struct Scratch {
    CTIDB_PkID pkid;
    CtiDBAccessDeviceInfo device;
    CtiDBAccessLineInfo line;
};

// One lookup of key i.
struct LookupCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    bool (*lookup)(const CTIDeviceLineCache& cache, const Keys& k, int i, Scratch& out);
};

const LookupCase kLookups[] = {
    {"device by name",
     [](const CTIDeviceLineCache& c, const Keys& k, int i, Scratch& o) {
         return c.GetDevicePkidGivenDeviceName(k.names[i], o.pkid);
     }},
    {"line by partition and number",
     [](const CTIDeviceLineCache& c, const Keys& k, int i, Scratch& o) {
         return c.GetLineInfo(k.partitions[i], k.numbers[i], o.line);
     }},
    {"device record by pkid",
     [](const CTIDeviceLineCache& c, const Keys& k, int i, Scratch& o) { return c.GetDeviceInfo(k.pkids[i], o.device); }},
    // Name to pkid to a copy of the whole record.
    {"reroute search space by name",
     [](const CTIDeviceLineCache& c, const Keys& k, int i, Scratch& o) { return c.getRerouteCSS(k.names[i], o.device); }},
    // A profile question walks every cached device.
    {"profile existence (walks every device)",
     [](const CTIDeviceLineCache& c, const Keys&, int, Scratch&) { return c.CheckProfileExists("no-such-profile"); }},
};

// Keys visited in a stride that defeats the caches of the processor.
constexpr int kStride = 7919;

void runLookup(benchmark::State& state, const LookupCase* c)
{
    // Both calls come before the timed loop, which keeps the filling out of the figures.
    const CTIDeviceLineCache& cache = loaded().cache;
    const Keys& k = keys();
    Scratch out;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->lookup(cache, k, i, out));
        // 7919 shares no factor with 50,000, so every key is visited once before any repeats: 0,
        // 7919, ... 47514, then 55433 wraps to 5433.
        i = (i + kStride) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The loop variable must be a reference: the address registered here is used later, when the
    // benchmarks run, and has to point into the static table.
    for (const LookupCase& c : kLookups) plexor::bench::inRounds(benchmark::RegisterBenchmark(c.name, runLookup, &c));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
