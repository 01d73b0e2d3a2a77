// The task's loop: which records it dispatches, which it drops, what it
// traces for each outcome, and that every notice leaves through "Db".

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsZQStation.h"

#include <chrono>
#include <thread>

namespace dbchanges {
namespace {

// A deletion needs no more than the key in its old image; the tests look for this same pkid in the
// notice.
const Image kPoolKey = {{"pkid", "pool-9"}};

// The time limit includes the start itself: a record from that very second is dispatched, one from
// the second before is dropped. Table names must match in case as well.
TEST_P(ChangeTaskTest, RecordsAreFilteredByTheirTimeAndDispatchedByTheirExactTableName)
{
    struct Case {
        const char* what;
        CDBString record;
        bool dispatched;       // a pool-deleted notice reaches the cache
        // Chosen to tell the ways of being dropped apart: a late or missing time leaves the marked
        // trace line, an undispatched table leaves the failure line.
        const char* traced;    // a line the record leaves behind
    };
    // This is the start time the task holds, not the current time, so it stays the same while the
    // cases run.
    const long long start = now();
    const Case cases[] = {
        {"a second before the start", record("devicepool", "D", start - 1, &kPoolKey, nullptr), false,
         "###CTIDbChangeNotify::ProcessDbChanges Processing Db Change for devicepool  time=changedtime:starttime"},
        {"at the start", record("devicepool", "D", start, &kPoolKey, nullptr), true,
         " ProcessDbChanges returned SUCCESS"},
        {"without a time", CDBString("<table>devicepool</table><action>D</action><old><pkid>pool-9</pkid>"), false,
         "###CTIDbChangeNotify::ProcessDbChanges"},
        {"with an empty time", CDBString("<table>devicepool</table><action>D</action><time></time><old><pkid>p</pkid>"),
         false, "CTIDbChangeNotify::empty"},
        {"a table in capitals", record("DevicePool", "D", start, &kPoolKey, nullptr), false,
         " ERROR: ProcessDbChanges returned FAILURE"},
        {"a table nobody dispatches", record("processnode", "D", start, &kPoolKey, nullptr), false,
         " ERROR: ProcessDbChanges returned FAILURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cacheProcess.clear();
        // Two cases expect the same failure line, so growth of the count is checked and not its
        // total.
        const size_t before = log->count(c.traced);
        ASSERT_NO_FATAL_FAILURE(feed(c.record));
        EXPECT_GT(static_cast<size_t>(log->count(c.traced)), before);
        if (c.dispatched) {
            ASSERT_TRUE(eventually([&] { return cacheProcess.count() == 1; }));
            EXPECT_STREQ(cacheProcess.only<CtiDbChangeDevicePoolDeletedNotify>().mDevicePoolPkid.c_str(), "pool-9");
        } else {
            // A notice travels between processes, so a count of zero means something only after
            // they have settled.
            ASSERT_NO_FATAL_FAILURE(settle());
            EXPECT_EQ(cacheProcess.count(), 0u);
        }
    }
}

// The unknown action X is passed on like the others and the records have no images: the handler
// depends on the table name alone.
TEST_P(ChangeTaskTest, BothDirectoryTablesReachTheDirectoryWhateverTheAction)
{
    const char* actions[] = {"I", "U", "D", "X"};
    for (const char* table : {"ldapauthentication", "ldapauthenticationhost"})
        for (const char* action : actions) {
            SCOPED_TRACE(std::string(table) + " " + action);
            // Cleared on each pass, so that a count of one belongs to the record just fed.
            directory.clear();
            ASSERT_NO_FATAL_FAILURE(feed(record(table, action, now(), nullptr, nullptr)));
            ASSERT_TRUE(eventually([&] { return directory.count() == 1; }));
            const auto& n = directory.only<CtiDbLDAPConfigNotify>();
            EXPECT_STREQ(n.mLDAPTable.c_str(), table);
            EXPECT_EQ(n.mSenderPid, dbPid);
            EXPECT_EQ(directory.priorities(), std::vector<SignalPriority>{kNormalPriority});
        }
}

TEST_P(ChangeTaskTest, AnEmptyRecordOrAnSQLExceptionIsTracedAndTheNextRecordIsStillTaken)
{
    ASSERT_NO_FATAL_FAILURE(feed(CDBString()));
    EXPECT_EQ(log->count(" ERROR: Empty DbChange string returned"), 1);

    ASSERT_NO_FATAL_FAILURE(feedFailure("connection lost in the middle"));
    EXPECT_EQ(log->count("CTIDbChangeNotify::svc - ERROR SQLException - connection lost in the middle"), 1);
    // Sent after both the empty record and the exception, so its arrival shows that neither of
    // them ended the loop.
    ASSERT_NO_FATAL_FAILURE(feed(record("ldapauthentication", "U", now(), nullptr, nullptr)));
    EXPECT_TRUE(eventually([&] { return directory.count() == 1; }));
}

TEST_P(ChangeTaskTest, EachTakenRecordIsTracedWhole)
{
    const CDBString r = record("devicepool", "D", now(), &kPoolKey, nullptr);
    ASSERT_NO_FATAL_FAILURE(feed(r));
    // The cast selects the std::string side of CDBString, which the concatenation needs.
    EXPECT_EQ(log->count("CTIDbChangeNotify::svc GetBlocked returned " + static_cast<const std::string&>(r)), 1);
    // The second now() gives the same value as the one in the record because it is the task's
    // fixed start; with a running clock this could miss by a second.
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChanges Processing Db Change for devicepool  time="
                         + std::to_string(now())),
              1);
}

// Also runs the ChangeTaskTest cases written in the certificate and cluster test files, which do
// not instantiate the suite themselves.
PLEXOR_INSTANTIATE_BACKENDS(ChangeTaskTest);

// A task whose thread waits for the test before it runs its loop, as a
// thread does that is slow to be scheduled after long subscriptions.
class LateThreadTask : public ScriptedTask {
public:
    using ScriptedTask::ScriptedTask;
    // Just sets a flag, so calling it twice, from the test and again from TearDown, does no harm.
    void release()
    {
        std::lock_guard<std::mutex> g(mGate);
        mGo = true;
    }
    // Holds the thread until release() or until the client stops. Without the second condition a
    // task that is never released could not end.
    int svc() override
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(mGate);
                if (mGo || !client().isRunning()) break;
            }
            // Sleeps outside the inner block, so the mutex is free for release() meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ScriptedTask::svc();
    }

private:
    std::mutex mGate;
    bool mGo = false;
};

class LateThreadTest : public TaskTest<LateThreadTask> {
protected:
    void SetUp() override
    {
        // Goes past the set-up of TaskTest straight to the query process's, because the loop is
        // still held at the gate and cannot be running yet.
        dbquery::QueryProcessTest::SetUp();
        ASSERT_NE(task, nullptr);
    }
    void TearDown() override
    {
        // Opens the gate before the shared tear-down, also when the test gave up early. The task
        // is null if SetUp failed.
        if (task) task->release();
        TaskTest<LateThreadTask>::TearDown();
    }
};

// A change made once the subscriptions were being placed is dispatched,
// even when the thread only starts seconds later.
TEST_P(LateThreadTest, AChangeMadeBeforeTheThreadRunsIsStillDispatched)
{
    const long long opened = now();
    ASSERT_NE(opened, 0) << "the start is taken when the task opens";
    // Lets the clock pass the start by at least a second. If the task opened at 100 and took its
    // start only when the loop began at 101, the record stamped 100 would be dropped.
    ASSERT_TRUE(eventually([&] { return static_cast<long long>(time(nullptr)) > opened; }, 5000));
    task->push(record("devicepool", "D", opened, &kPoolKey, nullptr));
    task->release();
    ASSERT_TRUE(eventually([&] { return task->isRunning(); }));
    // Running the loop must not take the start time anew.
    EXPECT_EQ(now(), opened);
    ASSERT_TRUE(eventually([&] { return cacheProcess.count() == 1; }));
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeDevicePoolDeletedNotify>().mDevicePoolPkid.c_str(), "pool-9");
    // Older than that is still dropped.
    task->push(record("devicepool", "D", opened - 1, &kPoolKey, nullptr));
    // Just the dropped record leaves this marked line; the dispatched one before it is traced
    // without the marks.
    ASSERT_TRUE(eventually([&] { return log->count("###CTIDbChangeNotify::ProcessDbChanges") == 1; }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(cacheProcess.count(), 1u);
}

PLEXOR_INSTANTIATE_BACKENDS(LateThreadTest);

// ---------------------------------------------------------------- the loop alone

// The loop run on the test's thread, with nothing sent: its result is that
// of the last pass.
class ChangeTaskLoop : public TempRoot {};

// The results read as 0 for a dispatched record, 1 for a failed one and 2 for an empty one; 1 is
// also what a loop without a pass returns. In the last case 2 is followed by 0, and 0 is returned.
TEST_F(ChangeTaskLoop, TheLoopEndsWhenTheClientStopsWithTheLastPassResult)
{
    struct Case {
        const char* what;
        std::vector<CDBString> records;
        int result;
    };
    // The records carry a time so large that the start-time filter lets them through.
    const Case cases[] = {
        {"no pass", {}, 1},
        {"an empty record", {CDBString()}, 2},
        {"a record nobody dispatches", {record("nosuchtable", "U", 0x7FFFFFFF, nullptr, nullptr)}, 1},
        {"a directory record", {record("ldapauthentication", "U", 0x7FFFFFFF, nullptr, nullptr)}, 0},
        {"a failure then a record", {CDBString(), record("ldapauthentication", "U", 0x7FFFFFFF, nullptr, nullptr)}, 0},
    };
    // The client is made on a database it never opens: nothing is subscribed.
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(root + "/unused.sqlite"));
    dBProcs procs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new task for each case, so that no record or stop is carried over.
        ScriptedTask task(procs);
        for (const CDBString& r : c.records) task.push(r);
        // Must come before svc(), which runs on this thread and would otherwise have nobody left
        // to stop it.
        task.finish();
        EXPECT_EQ(task.svc(), c.result);
        EXPECT_TRUE(task.isRunning()) << "never reset";
    }
    // The data source is shared by the whole process, so it is put back for the tests that follow.
    dbl::DataSources::reset();
}

}  // namespace
}  // namespace dbchanges

namespace dbchanges {
namespace {

TEST_P(ChangeTaskTest, TheUserTablesOfBothKindsReachOneHandlerWithTheirFlag)
{
    // One certificate of each kind; the record names both, the flag picks.
    exec("INSERT INTO EndUserQLMXMap (pkid, InstanceID, fkEndUser, tkKeySize) VALUES "
         "('eqm1', 'inst-end', '5a1b6f00-0d04-4000-8000-000000000001', 2)");
    exec("INSERT INTO ApplicationUserQLMXMap (pkid, InstanceID, fkApplicationUser, tkKeySize) VALUES "
         "('aqm1', 'inst-app', '5a1b6f00-000a-4000-8000-000000000001', 2)");
    // Node and both maps are equal in the two images, so going from 1 to 2 is a plain permitted
    // state change that gives one notice.
    auto row = [](const char* state) {
        return Image{{"pkid", "d"}, {"fkenduserqlmxmap", "eqm1"}, {"fkapplicationuserqlmxmap", "aqm1"},
                     {"fkprocessnode", "n"}, {"userstate", state}};
    };
    const Image before = row("1"), after = row("2");
    const std::pair<const char*, const char*> cases[] = {
        {"enduserqlmxmapdynamic", "inst-end"},
        {"applicationuserqlmxmapdynamic", "inst-app"},
    };
    for (const auto& [table, instance] : cases) {
        SCOPED_TRACE(table);
        clearReceived();
        ASSERT_NO_FATAL_FAILURE(feed(record(table, "U", now(), &before, &after)));
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_STREQ(manager.only<CtiQLMXChangeNotify>().mInstanceId.c_str(), instance);
    }
}

}  // namespace
}  // namespace dbchanges
