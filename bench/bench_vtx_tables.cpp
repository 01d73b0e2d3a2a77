// links: VTXDCAccess
// Status table rows on a device table holding 100,000 live rows: an added
// and deleted row, and a copied row, per second; beside the floor, an
// uncontended fcntl lock and unlock of the lock file around a 212-byte copy
// into a mapped slot.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "bench/BenchSupport.h"

namespace {

constexpr int kLiveRows = 100000;
std::unique_ptr<PlexorDeviceTable> gTable;
std::string gRoot;

void setUp()
{
    char folder[] = "/tmp/plexor-bench-vtx-XXXXXX";
    gRoot = mkdtemp(folder);
    setenv("PLEXOR_ROOT", gRoot.c_str(), 1);
    gTable = std::make_unique<PlexorDeviceTable>(PLEXORMMF, kPlexorDeviceTableName);
    if (!gTable->createMMF()) return;
    PlexorDeviceElement e;
    std::strcpy(e.deviceName, "SEP000000000001");
    for (int i = 0; i < kLiveRows; ++i) gTable->AddNewElement(e);
}

void BM_AddThenDelete(benchmark::State& state)
{
    PlexorDeviceElement e;
    std::strcpy(e.deviceName, "SEP000000000002");
    for (auto _ : state) {
        const int offset = gTable->AddNewElement(e);
        benchmark::DoNotOptimize(gTable->DeleteElement(offset, gTable->getTopSequenceNumber()));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetCopy(benchmark::State& state)
{
    PlexorDeviceElement row;
    int offset = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gTable->getCopy(offset, row));
        offset = offset % kLiveRows + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FloorLockAndCopy(benchmark::State& state)
{
    const std::string path = gRoot + "/floor.lock";
    vtxdbFileLock* lock = mmfInfo::vtxdbCreateLock(path.c_str());
    void* map = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    uint8_t record[212];
    std::memset(record, 7, sizeof record);
    for (auto _ : state) {
        mmfInfo::vtxdbLock(lock);
        std::memcpy(static_cast<uint8_t*>(map) + 12, record, sizeof record);
        benchmark::ClobberMemory();
        mmfInfo::vtxdbUnlock(lock);
    }
    state.SetItemsProcessed(state.iterations());
    munmap(map, 4096);
    mmfInfo::vtxdbCloseLock(lock);
}

}  // namespace

BENCHMARK(BM_AddThenDelete);
BENCHMARK(BM_GetCopy);
BENCHMARK(BM_FloorLockAndCopy);

int main(int argc, char** argv)
{
    setUp();
    const int rc = plexor::bench::runWithRatios(
        argc, argv, {{"BM_AddThenDelete", "BM_FloorLockAndCopy"}, {"BM_GetCopy", "BM_FloorLockAndCopy"}});
    gTable.reset();
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
    return rc;
}
