// links: VTXDCAccess
// Provider activities through the status table access: an Opened and a
// Closed per item, on a provider table holding 10,000 and 100,000 live
// rows; beside the floor of the table bench, an uncontended fcntl lock and
// unlock of a lock file around a 212-byte copy into a mapped slot.

#include <stdlib.h>
#include <sys/mman.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "VTXDCAccess/VtxPlexorAccess.h"
#include "bench/BenchSupport.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"

namespace {

std::string gRoot;

std::unique_ptr<VtxPlexorAccess> accessWith(int liveRows)
{
    VtxAccessOptions o;
    o.startThreads = false;
    auto a = std::make_unique<VtxPlexorAccess>(o);
    for (int i = 0; i < liveRows; ++i) a->ProviderOpenActivity(Opened, 1000000 + i, "app", "10.0.0.1", "", "user", 0, 1);
    return a;
}

void BM_OpenedThenClosed(benchmark::State& state)
{
    auto access = accessWith(static_cast<int>(state.range(0)));
    int conn = 1;
    for (auto _ : state) {
        access->ProviderOpenActivity(Opened, conn, "app", "10.0.0.1", "", "user", 0, 2);
        access->ProviderOpenActivity(Closed, conn, "app", "10.0.0.1", "", "user", 3, 3);
        conn = conn % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations() * 2);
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

BENCHMARK(BM_OpenedThenClosed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorLockAndCopy);

int main(int argc, char** argv)
{
    char folder[] = "/tmp/plexor-bench-vtxaccess-XXXXXX";
    gRoot = mkdtemp(folder);
    setenv("PLEXOR_ROOT", gRoot.c_str(), 1);
    dbl::DataSources::setLocal(dbl::SchemaLoader::ensureSqliteDatabase(gRoot + "/config.db"));
    const int rc = plexor::bench::runWithRatios(argc, argv,
                                                {{"BM_OpenedThenClosed/10000", "BM_FloorLockAndCopy"},
                                                 {"BM_OpenedThenClosed/100000", "BM_FloorLockAndCopy"}});
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
    return rc;
}
