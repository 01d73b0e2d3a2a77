// links: dbaccess
// Device/line cache lookups per second, by device name and by partition and
// number, with 50,000 devices and 100,000 lines cached, and the memory the
// cache takes per device and per line.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/dBProcs.h"
#include "dbaccess/DeviceLineCache.h"

namespace {

constexpr int kDevices = 50000;
constexpr int kLinesPerDevice = 2;

std::string deviceName(int i) { return "SEP" + std::to_string(100000000000 + i); }
std::string number(int i, int line) { return std::to_string(1000000 + i * kLinesPerDevice + line); }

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
    dBProcs procs;
    CTILocaleUtil locale;
    CTIDeviceLineCache cache;
    size_t perDevice = 0, perLine = 0;
};

// The keys looked up, made before the timing.
struct Keys {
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
    static Loaded l;
    return l;
}

void BM_LookupByDeviceName(benchmark::State& state)
{
    CTIDeviceLineCache& cache = loaded().cache;
    const Keys& k = keys();
    int i = 0;
    CTIDB_PkID pkid;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetDevicePkidGivenDeviceName(k.names[i], pkid));
        i = (i + 7919) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByDeviceName);

void BM_LookupByPartitionAndNumber(benchmark::State& state)
{
    CTIDeviceLineCache& cache = loaded().cache;
    const Keys& k = keys();
    int i = 0;
    CtiDBAccessLineInfo line;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetLineInfo(k.partitions[i], k.numbers[i], line));
        i = (i + 7919) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByPartitionAndNumber);

void BM_DeviceRecordByPkid(benchmark::State& state)
{
    CTIDeviceLineCache& cache = loaded().cache;
    const Keys& k = keys();
    int i = 0;
    CtiDBAccessDeviceInfo device;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetDeviceInfo(k.pkids[i], device));
        i = (i + 7919) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceRecordByPkid);

// Name to pkid to a copy of the whole record.
void BM_RerouteSearchSpaceByName(benchmark::State& state)
{
    CTIDeviceLineCache& cache = loaded().cache;
    const Keys& k = keys();
    int i = 0;
    CtiDBAccessDeviceInfo device;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.getRerouteCSS(k.names[i], device));
        i = (i + 7919) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RerouteSearchSpaceByName);

// A profile question walks every cached device.
void BM_ProfileExistsWalk(benchmark::State& state)
{
    CTIDeviceLineCache& cache = loaded().cache;
    for (auto _ : state) benchmark::DoNotOptimize(cache.CheckProfileExists("no-such-profile"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileExistsWalk);

}  // namespace

BENCHMARK_MAIN();
