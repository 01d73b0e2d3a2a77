// links: dbaccess
// Requests answered per second by the cache process "CTIDbAccess" (device
// and line information of a cached device, with 50,000 devices of one line
// each cached, answered with the device and its lines; and of a name no cache
// holds, answered with a failure at once, which is why it is the faster
// row) beside a plain map lookup, and by the query process "Db" (a
// device's bridge data) beside the same procedure called directly; min /
// median / max over rounds. The database keeps no bridge data, so the
// procedure answers at once and the two bridge rows measure the process's
// dispatch beside a bare call; and commits of one row each on the embedded
// file beside the query process, with the longest of them (the one that met
// a checkpoint of the file's log, when the commits make them). The router
// runs on its own thread, as in the server; requests go in batches and a
// batch counts once every answer is in.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "bench/BenchRounds.h"
#include "db/MmmanService.h"
#include "db/dBProcs.h"
#include "dbaccess/cache/CTIDbAccess.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "signals/SignalsCTIDatabase.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "support/InstalledRuntime.h"

namespace {

constexpr int kDevices = 50000;
constexpr int kBatch = 100;
// A batch not answered by then means a process stopped answering.
constexpr auto kBatchDeadline = std::chrono::seconds(30);
const char* const kDemoPhone = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kDemoApplicationUser = "5a1b6f00-000a-4000-8000-000000000001";
const char* const kDemoPartition = "5a1b6f00-0006-4000-8000-000000000001";
const char* const kDemoPhoneName = "SEP000000001001";
const char* const kDemoNode = "5a1b6f00-0001-4000-8000-000000000001";

std::string benchDeviceName(int i) { return "BENCH" + std::to_string(i); }

// The bench devices: copies of the demo phone, each with a line of its own
// and in the demo application user's list. A counted statement runs over
// the numbers n.i from 1 to kDevices; value is its one bound value, if any.
struct FillStatement {
    bool counted;
    const char* sql;
    const char* value;
};
const FillStatement kFill[] = {
    {false, "CREATE INDEX bench_dnpm_device ON DeviceNumPlanMap (fkDevice)", nullptr},
    {false, "CREATE INDEX bench_audm_device ON ApplicationUserDeviceMap (fkDevice)", nullptr},
    {true,
     "INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, tkProduct, CtiID, fkDevicePool, "
     "fkPhoneTemplate, fkCommonDeviceConfig, fkCommonPhoneConfig) "
     "SELECT 'bench-dev-' || i, 'BENCH' || i, d.tkModel, d.tkDeviceProtocol, d.tkClass, d.tkProduct, 1000 + i, "
     "d.fkDevicePool, d.fkPhoneTemplate, d.fkCommonDeviceConfig, d.fkCommonPhoneConfig FROM n, Device d "
     "WHERE d.pkid = ?",
     kDemoPhone},
    {true, "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition) SELECT 'bench-np-' || i, '7' || i, ? FROM n",
     kDemoPartition},
    {true,
     "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex) "
     "SELECT 'bench-dnpm-' || i, 'bench-dev-' || i, 'bench-np-' || i, 1 FROM n",
     nullptr},
    {true,
     "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) "
     "SELECT 'bench-audm-' || i, ?, 'bench-dev-' || i FROM n",
     kDemoApplicationUser},
};

std::string statementText(const FillStatement& f)
{
    if (!f.counted) return f.sql;
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kDevices) +
           ") " + f.sql;
}

// A process under a name of its own that counts what it is given.
class Counter : public SdlProcess {
public:
    explicit Counter(const char* name)
        : SdlProcess(SdlProcessControl::createProcessType(name, StartSignalNotRequired, SaveOnStop, 0), SdlProcessId())
    {
    }
    SdlProcessId start()
    {
        SdlProcessControl::setNextInstanceId(getProcessNumber(), 1);
        return startProcess();
    }
    void fireSignal(SdlSignal&) override { received.fetch_add(1, std::memory_order_release); }
    // Waits until n signals have come since the count was last read.
    bool waitFor(long n)
    {
        const long target = seen + n;
        const auto deadline = std::chrono::steady_clock::now() + kBatchDeadline;
        while (received.load(std::memory_order_acquire) < target)
            if (std::chrono::steady_clock::now() > deadline) return false;
            else std::this_thread::yield();
        seen = received.load(std::memory_order_acquire);
        return true;
    }
    std::atomic<long> received{0};

private:
    long seen = 0;
};

// The runtime, the database, both processes and their requesters, made once.
struct Processes {
    plexor::test::InstalledRuntime installed;
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    dBProcs procs;
    Counter manager{"Plexor"};
    Counter deviceLineMgr{"CTIDeviceLineMgr"};
    Counter session{"BenchSession"};
    Counter dbRequester{"BenchDbRequester"};
    SdlProcessId cacheProcess, queryProcess;
    std::unordered_map<std::string, std::string> plainMap;
    bool ready = false;

    Processes()
    {
        installed.use(&SdlRuntimeServices::systemLog, &log);
        installed.use(&SdlRuntimeServices::timers, &timers);
        installed.use(&SdlRuntimeServices::router, &router);
        sdlRuntime().trace().on = false;
        timers.startWheel();
        // A new seeded database each run.
        const std::string file = "/tmp/plexor-bench-db-" + std::to_string(::getpid()) + ".sqlite";
        std::remove(file.c_str());
        const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file, "plexor-test");
        dbl::DataSources::setLocal(connection);
        dbl::DataSources::setPublisher(connection);
        addBenchDevices(connection);
        for (int i = 0; i < kDevices; ++i) plainMap.emplace(benchDeviceName(i + 1), "bench-dev-" + std::to_string(i + 1));
        MmmanService::setCTIDatabaseQueryInterval(0);
        for (Counter* c : {&manager, &deviceLineMgr, &session, &dbRequester}) c->start();
        router.startScheduler();
        const auto fillStart = std::chrono::steady_clock::now();
        cacheProcess = CTIDbAccess::create(SdlProcessId(), procs);
        manager.output(CtiDbAccessInitCache(), cacheProcess);
        if (!manager.waitFor(1)) return;
        std::printf("cache fill of %d devices: %.1f s\n", kDevices,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());
        procs.mNodeId = 1;
        procs.mHostPkid = kDemoNode;
        queryProcess = Db::create(SdlProcessId(), procs);
        ready = !cacheProcess.isNull() && !queryProcess.isNull();
    }
    static void addBenchDevices(const std::string& connection)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        for (const FillStatement& f : kFill) {
            auto stmt = c.prepareStatement(statementText(f));
            if (f.value) stmt->setString(1, f.value);
            c.executeUpdate(stmt);
        }
    }
};

Processes& processes()
{
    static Processes* p = new Processes();
    return *p;
}

// Batches of device and line requests for the name, each answered in one packet.
void runDeviceRequests(benchmark::State& state, bool cached)
{
    Processes& p = processes();
    if (!p.ready) return state.SkipWithError("the cache process did not start");
    int i = 0;
    for (auto _ : state) {
        for (int b = 0; b < kBatch; ++b) {
            CtiGetDeviceAndLineInfoReq req;
            req.mAsyncResp = static_cast<CtiAsyncResp>(b);
            req.mDeviceName = cached ? benchDeviceName(i + 1).c_str() : "NOT-CACHED";
            i = (i + 1) % kDevices;
            p.session.output(req, p.cacheProcess);
        }
        if (!p.session.waitFor(kBatch)) return state.SkipWithError("the cache process stopped answering");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_CacheProcessCachedDevice(benchmark::State& state) { runDeviceRequests(state, true); }
void BM_CacheProcessUncachedDevice(benchmark::State& state) { runDeviceRequests(state, false); }

void BM_PlainMapLookup(benchmark::State& state)
{
    Processes& p = processes();
    std::vector<std::string> names;
    for (int i = 0; i < kDevices; ++i) names.push_back(benchDeviceName(i + 1));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.plainMap.find(names[i]));
        i = (i + 1) % kDevices;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QueryProcessBridgeInfo(benchmark::State& state)
{
    Processes& p = processes();
    if (!p.ready) return state.SkipWithError("the query process did not start");
    for (auto _ : state) {
        for (int b = 0; b < kBatch; ++b) {
            DbBridgeInfoReq req;
            req.mSeqNumb = static_cast<CtiAsyncResp>(b);
            req.mDeviceName = kDemoPhoneName;
            p.dbRequester.output(req, p.queryProcess);
        }
        if (!p.dbRequester.waitFor(kBatch)) return state.SkipWithError("the query process stopped answering");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Commits of one row each on the embedded file, as a request's thread makes
// them while the query process runs: the longest is the one that met a
// checkpoint of the file's log, when the commits make them.
void BM_EmbeddedFileCommits(benchmark::State& state)
{
    Processes& p = processes();
    if (!p.ready) return state.SkipWithError("the query process did not start");
    static int version = 0;
    double longest = 0;
    dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto write = c.prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
    for (auto _ : state) {
        for (int b = 0; b < kBatch; ++b) {
            write->setString(1, "bench " + std::to_string(version++));
            write->setString(2, kDemoPhone);
            const auto start = std::chrono::steady_clock::now();
            if (c.executeUpdate(write) != 1) return state.SkipWithError("no row written");
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["longest commit us"] = longest;
}

// The same read without the process, while the query process waits idle.
void BM_DirectBridgeInfoCall(benchmark::State& state)
{
    Processes& p = processes();
    const CCtiApiString_CaseInSensitive<128u> name(kDemoPhoneName);
    unsigned long ports = 0;
    DeviceType type = 0;
    for (auto _ : state) benchmark::DoNotOptimize(p.procs.getBridgeInfo(name, ports, type));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("cache process: cached device", BM_CacheProcessCachedDevice))->UseRealTime();
    inRounds(benchmark::RegisterBenchmark("cache process: unknown device", BM_CacheProcessUncachedDevice))
        ->UseRealTime();
    inRounds(benchmark::RegisterBenchmark("plain map lookup by name", BM_PlainMapLookup));
    inRounds(benchmark::RegisterBenchmark("query process: bridge data", BM_QueryProcessBridgeInfo))->UseRealTime();
    inRounds(benchmark::RegisterBenchmark("direct procedure call: bridge data", BM_DirectBridgeInfoCall));
    inRounds(benchmark::RegisterBenchmark("embedded file: one-row commits", BM_EmbeddedFileCommits))
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
