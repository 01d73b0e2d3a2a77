/*
 * Checks the statistics collector, its text menu, the thread start and end hooks, and the router's
 * throttling flag. The collector is reached through static functions and one shared set of
 * switches, so the tests that collect hold a Collecting, which allocates the tables and puts the
 * switches back afterwards. Output is written to in-memory streams and matched as text. The thread
 * test instead records names from hooks that other threads may call, so it locks its lists and
 * polls them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "Sdl/runtime/SdlPerfMon.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlStats.h"
#include "Sdl/runtime/SdlThreadMonitor.h"
#include "tests/Sdl/TestProcesses.h"
#include "support/ScopedEnv.h"

namespace {
// The buffer belongs to the caller, and its pointer and size are settled once the stream is
// closed, so fclose comes before the string is built and free after it. A plain function pointer
// takes lambdas without captures.
std::string capture(void (*write)(FILE*))
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    write(f);
    std::fclose(f);
    std::string s(text, size);
    free(text);
    return s;
}

// A collector with its tables, as the menu thread makes it, without the thread.
// Every switch starts as a program without a menu has it.
struct Collecting {
    Collecting()
    {
        defaults();
        sw.enabled = true;
        // EXPECT rather than ASSERT: a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(SdlStatsCollector::allocateTables());
        SdlStatsCollector::startCollecting();
    }
    ~Collecting()
    {
        SdlStatsCollector::freeTables();
        defaults();
    }
    void defaults()
    {
        sw.enabled = sw.collect = sw.createCopy = sw.dumpData = sw.marshalling = sw.enforceFieldSize = false;
        sw.ignoreSdlLevel = true;
    }
    // Bound before the constructor's body runs, so defaults() can already use it there although it
    // is declared last.
    SdlStatsSwitches& sw = SdlStatsCollector::switches();
};
}  // namespace

TEST(PerfMonStats, OnlyExactlyOneSwitchesTheCollectorOn)
{
    for (const char* value : {"1 ", "yes", "0", ""}) {
        plexor::test::ScopedEnv collect("SDL_COLLECT_STATS", value);
        EXPECT_FALSE(SdlStatsCollector::startStatsThread()) << value;
        EXPECT_FALSE(SdlStatsCollector::switches().enabled);
    }
}

// Times go in as seconds and come out as milliseconds: 0.0015 prints as 1.500. The two busy times,
// 2 and 4 ms, share a row with total 6, average 3, low 2 and high 4.
TEST(PerfMonStats, RowsPerStateAndMilliseconds)
{
    SdlProcessType t = SdlProcessControl::createProcessType("StatsProc", 8);
    Collecting c;
    SdlState ready("ready"), busy("busy");
    SdlStatsCollector::addStats(TSigA::myType.id, t->sdlProcessNumber, ready.id(), 0.0015);
    SdlStatsCollector::addStats(TSigA::myType.id, t->sdlProcessNumber, busy.id(), 0.002);
    SdlStatsCollector::addStats(TSigA::myType.id, t->sdlProcessNumber, busy.id(), 0.004);
    SdlStatsCollector::addStats(SdlStartSig::myType.id, t->sdlProcessNumber, busy.id(), 0.001);
    // Four calls make three records, as a repeated signal, process and state adds to its existing
    // row.
    EXPECT_EQ(SdlStatsCollector::recordsAdded(), 3u);
    // Adds the CreateCopy column; no copy was timed for TSigA, so its row shows NA there.
    c.sw.createCopy = true;
    const std::string table = capture([](FILE* f) { SdlStatsCollector::dumpStats(f); });
    EXPECT_NE(table.find("TSigA               | StatsProc           | ready               |      1|      1.500|      "
                         "1.500|      1.500|      1.500|         NA"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("| busy                |      2|      6.000|      3.000|      2.000|      4.000"),
              std::string::npos);
    EXPECT_EQ(table.find("Start  "), std::string::npos);   // runtime signals filtered
    EXPECT_NE(table.find("|  Count|      Total|    Average|        Low|       High| CreateCopy\n" + std::string(132, '-')),
              std::string::npos);
    // The start signal's row was stored all along: the filter acts when dumping, so switching it
    // off brings the row back without new data.
    c.sw.ignoreSdlLevel = false;
    EXPECT_NE(capture([](FILE* f) { SdlStatsCollector::dumpStats(f); }).find("Start  "), std::string::npos);
    SdlStatsCollector::eraseStats();
    EXPECT_NE(capture([](FILE* f) { SdlStatsCollector::dumpStats(f); }).find("Total records: 0\n"), std::string::npos);
}

TEST(PerfMonStats, StatisticsFileName)
{
    tm t{};
    // tm counts years from 1900 and months from 0, so 126 and 2 give 202603; single digits are
    // padded with a zero.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    EXPECT_EQ(SdlStatsCollector::statsFileName(t, true), "stats-20260305-140709.csv");
    EXPECT_EQ(SdlStatsCollector::statsFileName(t, false), "stats-20260305-140709.txt");
}

TEST(PerfMonStats, MenuTogglesAndQuits)
{
    Collecting c;
    char input[] = "2 7 z q";
    // The length leaves out the terminating null, so the menu reads just the typed characters.
    FILE* in = fmemopen(input, sizeof input - 1, "r");
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    SdlStatsCollector::menu(in, out);
    std::fclose(in);
    std::fclose(out);
    const std::string shown(text, size);
    free(text);
    // Collecting starts with CreateCopy off and the filter on, so this status line appears only
    // after both have been flipped.
    EXPECT_NE(shown.find("[Stats: Y, CreateCopy: Y, DumpData: N, Marshall: N Enforce Size: N, Filter: N]"),
              std::string::npos);
    EXPECT_NE(shown.find("2) Do Not Collect CreateCopy Times"), std::string::npos);
    EXPECT_NE(shown.find("SDL Stats Collection Thread Done."), std::string::npos);
    EXPECT_FALSE(SdlStatsCollector::switches().enabled);
    EXPECT_EQ(SdlStatsCollector::recordsSize(), 0u);
}

TEST(PerfMonStats, DeliveriesAndCopiesAreTimedWhenCollecting)
{
    TestRuntime rt;
    Recorder* r = new Recorder();
    SdlProcessId id = r->startProcess();
    // Declared after the runtime, so the tables are freed and the switches reset before the
    // runtime goes.
    Collecting c;
    c.sw.createCopy = true;
    TSigA a;
    r->output(a, id);
    rt.drain();
    SdlStats delivered;
    ASSERT_TRUE(SdlStatsCollector::deliveryRow(TSigA::myType.id, delivered));
    EXPECT_EQ(delivered.processNumber, Recorder::type()->sdlProcessNumber);
    SdlStatsSum copied;
    ASSERT_TRUE(SdlStatsCollector::createCopyRow(TSigA::myType.id, copied));
    // One output by reference makes one timed copy.
    EXPECT_EQ(copied.count, 1u);
    r->stopProcess();
    rt.drain();
}

namespace {
// Guards both lists, which the hooks fill while the test's thread searches them.
std::mutex namesMutex;
std::vector<std::string> started, ended;
void* onStart(const char* name)
{
    std::lock_guard<std::mutex> g(namesMutex);
    started.push_back(name);
    // The monitor keeps this string as the thread's handle and passes it to onEnd, which deletes
    // it; each handle must therefore come back exactly once.
    return new std::string(name);
}
void onEnd(void* handle)
{
    std::string* name = static_cast<std::string*>(handle);
    std::lock_guard<std::mutex> g(namesMutex);
    ended.push_back(*name);
    delete name;
}
bool seen(const std::vector<std::string>& v, const std::string& name)
{
    std::lock_guard<std::mutex> g(namesMutex);
    return std::find(v.begin(), v.end(), name) != v.end();
}
}  // namespace

TEST(PerfMonThreads, RuntimeThreadsRegisterByName)
{
    // Set before the runtime exists, so that threads it starts itself, such as the log's writer,
    // are recorded too.
    SdlThreadMonitor::setHooks(onStart, onEnd);
    {
        TestRuntime rt;
        ASSERT_TRUE(rt.router.startScheduler());
        ASSERT_TRUE(eventually([] { return seen(started, "SDLRouter"); }));
        rt.router.stop();
        EXPECT_TRUE(eventually([] { return seen(ended, "SDLRouter"); }));
        ThreadedRecorder* t = new ThreadedRecorder(true);
        SdlProcessId id = t->startProcess();
        rt.drain();
        const std::string name = "SdlThreadedProcess: ThreadedRecorder(1,200," + std::to_string(id.mSdlProcessNumber) +
                                 "," + std::to_string(id.mSdlProcessInstance) + ")";
        EXPECT_TRUE(eventually([&] { return seen(started, name); }));
        t->stopProcess();
        EXPECT_TRUE(eventually([&] { return seen(ended, name); }));
        rt.drain();
        // The log's writer registers from its own thread, whenever it runs.
        EXPECT_TRUE(eventually([] { return seen(started, "SdlSystemLog::writer"); }));
    }
    // Checked without waiting: the runtime's destructor has to have ended the writer by now.
    EXPECT_TRUE(seen(ended, "SdlSystemLog::writer"));
    // Later tests' threads must not go on filling these lists.
    SdlThreadMonitor::setHooks(nullptr, nullptr);
}

TEST(PerfMonRouter, ThrottlingFlagComesFromTheRouterMonitor)
{
    // Declared before the router that keeps a pointer to it, so it outlives that router.
    SdlPerfMon monitorObject("console", "alarm", kCodeYellow1);
    SdlPerfMon* monitor = &monitorObject;
    EXPECT_EQ(monitor->mTimeValue, 1000);
    EXPECT_EQ(monitor->mCallsRejected, 0);
    SdlRouter router(kMsgQueueCirc, monitor);
    EXPECT_EQ(monitor->queue(), &router.queue());
    std::list<SdlPerfMon*>::iterator at;
    EXPECT_EQ(SdlService::startSdlPerfMonQueue(at), monitor);
    EXPECT_FALSE(router.getCallThrottlingFlag());
    monitor->setCallThrottlingFlag(true);
    EXPECT_TRUE(router.getCallThrottlingFlag());
    EXPECT_FALSE(will_post_signal_analysis());
    // The first monitor's flag is still set here, so a router without a monitor answers false on
    // its own account.
    SdlRouter plain(kMsgQueueCirc, nullptr);
    EXPECT_FALSE(plain.getCallThrottlingFlag());
}
