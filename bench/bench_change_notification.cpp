// links: dbaccess pgserver
// Configuration changes handled per second: 1,000 device-pool rows renamed
// in one transaction, from the commit until the cache process "CTIDbAccess"
// has handled the last pool notice the change-notification task sent for
// them; beside it the bare rate at which a change-notification client takes
// the same 1,000 rows from the change table of a database of its own. Both
// include the client's poll period (up to 200 ms a round). Each driver runs
// in a child process of its own (SQLite, then PostgreSQL on a server the
// bench starts); min / median / max over rounds.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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
#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "platform/CDBNotifyClient.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "support/InstalledRuntime.h"
#include "support/pg/PgServer.h"
#include "support/certs/TestCerts.h"

namespace {

constexpr int kPools = 1000;
constexpr auto kDeadline = std::chrono::seconds(60);
const char* const kDriverVariable = "PLEXOR_BENCH_DRIVER";
const char* const kDemoNode = "5a1b6f00-0001-4000-8000-000000000001";

bool postgres() { return std::string(std::getenv(kDriverVariable) ? std::getenv(kDriverVariable) : "") == "postgresql"; }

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
    bool waitFor(long n)
    {
        const long target = seen + n;
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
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

// The task, counting the records it asks for: once it asks for the next,
// it has handled the one before.
class CountingTask : public CTIDbChangeNotify {
public:
    using CTIDbChangeNotify::CTIDbChangeNotify;
    std::atomic<long> asked{0};

protected:
    CDBString nextChange() override
    {
        asked.fetch_add(1, std::memory_order_acq_rel);
        return CTIDbChangeNotify::nextChange();
    }
};

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!condition())
        if (std::chrono::steady_clock::now() > deadline) return false;
        else std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

// What the bench made, removed before it exits.
std::unique_ptr<plexor::test::PgServer> gServer;
std::vector<std::string> gFiles;

std::string newDatabase(const char* name)
{
    if (postgres()) {
        if (!gServer) gServer = std::make_unique<plexor::test::PgServer>();
        return gServer->createDatabase(name, true, "plexor-test");
    }
    const std::string file = std::string("/tmp/plexor-bench-") + name + "-" + std::to_string(::getpid()) + ".sqlite";
    std::remove(file.c_str());
    gFiles.push_back(file);
    return dbl::SchemaLoader::ensureSqliteDatabase(file, "plexor-test");
}

void addPools(const std::string& connection)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    c.beginTransaction();
    auto add = c.prepareStatement("INSERT INTO DevicePool (pkid, Name) VALUES (?, ?)");
    for (int i = 0; i < kPools; ++i) {
        add->setString(1, "bench-pool-" + std::to_string(i));
        add->setString(2, "bench-pool-" + std::to_string(i));
        add->executeUpdate();
    }
    c.commitTransaction();
}

// Renames every bench pool in one transaction; the time of the commit.
std::chrono::steady_clock::time_point renameAll(const std::string& connection, long round)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    c.beginTransaction();
    auto rename = c.prepareStatement("UPDATE DevicePool SET Name = pkid || ? WHERE pkid LIKE 'bench-pool-%'");
    rename->setString(1, "-r" + std::to_string(round));
    rename->executeUpdate();
    const auto at = std::chrono::steady_clock::now();
    c.commitTransaction();
    return at;
}

struct Processes {
    plexor::test::InstalledRuntime installed;
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    dBProcs procs;
    Counter manager{"Plexor"};
    Counter session{"BenchSession"};
    Counter registrationManager{"CTIDeviceRegManager"};
    Counter deviceLineManager{"CTIDeviceLineMgr"};
    Counter directory{"Directory"};
    SdlProcessId cacheProcess, queryProcess;
    std::string connection, bareConnection;
    CountingTask* task = nullptr;
    std::unique_ptr<CDBNotifyClient> bare;
    long round = 0;
    bool ready = false;

    Processes()
    {
        installed.use(&SdlRuntimeServices::systemLog, &log);
        installed.use(&SdlRuntimeServices::timers, &timers);
        installed.use(&SdlRuntimeServices::router, &router);
        sdlRuntime().trace().on = false;
        timers.startWheel();
        connection = newDatabase("benchtask");
        bareConnection = newDatabase("benchbare");
        addPools(connection);
        addPools(bareConnection);
        dbl::DataSources::setLocal(connection);
        dbl::DataSources::setPublisher(connection);
        MmmanService::setCTIDatabaseQueryInterval(0);
        for (Counter* c : {&manager, &session, &registrationManager, &deviceLineManager, &directory}) c->start();
        router.startScheduler();
        cacheProcess = CTIDbAccess::create(SdlProcessId(), procs);
        manager.output(CtiDbAccessInitCache(), cacheProcess);
        if (!manager.waitFor(1)) return;
        procs.mNodeId = 1;
        procs.mHostPkid = kDemoNode;
        queryProcess = Db::create(SdlProcessId(), procs, [this](dBProcs& p) -> std::unique_ptr<DbChangeTask> {
            auto made = std::make_unique<CountingTask>(p);
            task = made.get();
            return std::make_unique<DbChangeNotifyHolder>(std::move(made));
        });
        if (queryProcess.isNull() || !waitUntil([this] { return task && task->isRunning(); })) return;
        bare = std::make_unique<CDBNotifyClient>("BenchBare", bareConnection, CDBNotifyClient::kDefaultPeriod);
        ready = bare->Subscribe("devicepool");
    }
};

Processes& processes()
{
    static Processes* p = new Processes();
    return *p;
}

void BM_TaskHandlesPoolRenames(benchmark::State& state)
{
    Processes& p = processes();
    if (!p.ready) return state.SkipWithError("the processes did not start");
    for (auto _ : state) {
        const long asked = p.task->asked.load();
        const auto start = renameAll(p.connection, ++p.round);
        if (!waitUntil([&] { return p.task->asked.load() >= asked + kPools; }))
            return state.SkipWithError("the task stopped taking records");
        // The cache answers in order: its answer comes once every notice before it is handled.
        CtiGetDeviceAndLineInfoReq mark;
        mark.mDeviceName = "BENCH-MARK";
        p.session.output(mark, p.cacheProcess);
        if (!p.session.waitFor(1)) return state.SkipWithError("the cache process stopped answering");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kPools);
}

void BM_ClientTakesRows(benchmark::State& state)
{
    Processes& p = processes();
    if (!p.ready) return state.SkipWithError("the processes did not start");
    for (auto _ : state) {
        const auto start = renameAll(p.bareConnection, ++p.round);
        for (int i = 0; i < kPools; ++i)
            if (p.bare->GetBlocked(static_cast<int>(std::chrono::milliseconds(kDeadline).count())).empty())
                return state.SkipWithError("the client stopped handing out records");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kPools);
}

// Runs this program once per driver, each in a child process of its own.
int runPerDriver(char** argv)
{
    int failures = 0;
    for (const char* driver : {"sqlite", "postgresql"}) {
        std::printf("---- %s\n", driver);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            setenv(kDriverVariable, driver, 1);
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv(kDriverVariable)) return runPerDriver(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using plexor::bench::inRounds;
    const std::string driver = postgres() ? "PostgreSQL" : "SQLite";
    inRounds(benchmark::RegisterBenchmark(("task: 1000 pool renames to the cache (" + driver + ")").c_str(),
                                          BM_TaskHandlesPoolRenames))
        ->UseManualTime()
        ->Iterations(3);
    inRounds(benchmark::RegisterBenchmark(("client: 1000 change rows taken (" + driver + ")").c_str(),
                                          BM_ClientTakesRows))
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // The processes still run: leave without their destructors, after the
    // database files and the server are gone.
    gServer.reset();
    for (const std::string& f : gFiles) std::remove(f.c_str());
    testcerts::removeNow();
    _exit(0);
}
