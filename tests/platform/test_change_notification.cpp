// The change table and its triggers on both drivers, read through the
// polling client: record form, order, delivery to every subscribed client,
// deletion, stop, old databases and a database that goes away.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CDBNotifyClient.h"
#include "platform/DebugLog.h"
#include "platform/dbl/ChangeTriggers.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/TempFolder.h"
#include "support/pg/ConfigDatabase.h"
#include "support/pg/PgServer.h"

namespace {

using plexor::test::Backend;
using plexor::test::TempFolder;
using namespace std::chrono_literals;

// Keys of rows the new database must already hold: the updates below select by them, and one that
// matched no row would leave the test waiting for a record.
constexpr const char* kPool = "5a1b6f22-0013-4000-8000-000000000001";
constexpr const char* kGroup = "5a1b6f22-0011-4000-8000-000000000001";
constexpr const char* kLine = "5a1b6f00-0008-4000-8000-000000000001";
// The clients poll every 20 ms to keep the tests quick. The 20 s bound only costs time on a
// failure, because the waits end as soon as their condition holds.
constexpr auto kPeriod = 20ms;
constexpr auto kDeadline = 20s;

// Runs each TEST_P once per backend with a fresh database. A test subscribes a client, writes
// through run() on a connection of its own and reads the records with next(), so the path goes
// through the triggers and the change table and not through shared memory.
class ChangeNotification : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>();
        mConnection = plexor::test::createConfigDatabase(GetParam(), mFolder->path(), "changes", "plexor-test");
    }

    // Call this before the writes a test wants to see: changes to a table without a subscriber are
    // not recorded. It uses EXPECT because an ASSERT returns without a value and so cannot stand
    // in a function that returns one.
    std::unique_ptr<CDBNotifyClient> client(const char* name, std::vector<std::string> tables)
    {
        auto c = std::make_unique<CDBNotifyClient>(name, mConnection, kPeriod);
        for (const std::string& t : tables)
            EXPECT_TRUE(c->Subscribe(t)) << t;
        return c;
    }

    // Opens a connection for the one statement and begins no transaction, so the change is
    // committed, and visible to the pollers, when this returns.
    void run(const std::string& sql, const std::vector<std::string>& values = {})
    {
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto s = db.prepareStatement(sql);
        // Parameters are numbered from 1, the vector from 0.
        for (size_t i = 0; i < values.size(); ++i)
            s->setString(static_cast<int>(i + 1), values[i]);
        s->executeUpdate();
    }

    // Gives -1 when no row comes back, so that a failed read cannot pass for the count of 0
    // several tests wait for.
    long long count(const std::string& sql)
    {
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto rows = db.executeQuery(sql);
        return rows && rows->next() ? rows->getLong(1) : -1;
    }

    // The next record, or an empty one after the deadline.
    static CDBString next(CDBNotifyClient& c)
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        // Waits in slices of 100 ms so that the deadline is looked at between them. An empty
        // record means nothing came in that slice, not that the client has ended.
        while (std::chrono::steady_clock::now() < end) {
            CDBString r = c.GetBlocked(100);
            if (!r.empty())
                return r;
        }
        return CDBString();
    }

    // True when the condition holds before the deadline.
    template <class Condition>
    static bool eventually(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        // Tests the condition before the clock, so one that already holds returns without
        // sleeping, even when the deadline has passed.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Goes with the fixture, after the clients, which are locals of the test bodies; the folder is
    // not removed under a running poll.
    std::unique_ptr<TempFolder> mFolder;
    std::string mConnection;
};

// Takes one row through insert, update and delete and reads the three records in that order. An
// insert has only a new image, an update both, and a delete the old one followed by a bare marker.
TEST_P(ChangeNotification, RecordsCarryTableActionTimeAndTheImagesOfEachAction)
{
    auto c = client("Plexor", {"devicepool"});
    // Taken before the first write; the record's time is in whole seconds and must lie between
    // this and the time of the check.
    const long long before = static_cast<long long>(time(nullptr));
    run("INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup, tkUserLocale) VALUES ('p-new', 'New', NULL, 3)");
    run("UPDATE DevicePool SET Name = 'Renamed' WHERE pkid = 'p-new'");
    run("DELETE FROM DevicePool WHERE pkid = 'p-new'");

    const CDBString insert = next(*c);
    EXPECT_EQ(insert.getValue("table"), "devicepool");
    EXPECT_EQ(insert.getValue("action"), "I");
    const long long at = std::stoll(insert.getValue("time"));
    EXPECT_GE(at, before);
    EXPECT_LE(at, static_cast<long long>(time(nullptr)));
    EXPECT_EQ(insert.find("<old>"), std::string::npos) << insert;
    EXPECT_EQ(insert.getNewValue("name"), "New");
    // A null column is written as the text NULL, so it differs from an empty text and from a
    // column that is not in the record.
    EXPECT_EQ(insert.getNewValue("fkdorvanegroup"), "NULL");
    EXPECT_EQ(insert.getNewValue("tkuserlocale"), "3");
    EXPECT_EQ(insert.getOldValue("name"), "");
    // The top-level elements come first.
    EXPECT_LT(insert.find("<time>"), insert.find("<new>"));

    const CDBString update = next(*c);
    EXPECT_EQ(update.getValue("action"), "U");
    EXPECT_EQ(update.getOldValue("name"), "New");
    EXPECT_EQ(update.getNewValue("name"), "Renamed");
    // A missing <old> would also fail here, as find then gives npos, the largest value there is.
    EXPECT_LT(update.find("<old>"), update.find("<new>"));

    const CDBString remove = next(*c);
    EXPECT_EQ(remove.getValue("action"), "D");
    EXPECT_EQ(remove.getOldValue("pkid"), "p-new");
    // The new image is the bare marker: the new-value reader falls back to the old image.
    EXPECT_EQ(remove.substr(remove.size() - 5), "<new>") << remove;
    // It is Renamed and not New, because the old image of a delete is the row as it last stood,
    // after the update.
    EXPECT_EQ(remove.getNewValue("name"), "Renamed");
}

TEST_P(ChangeNotification, TextValuesRoundTripThroughTriggerAndReader)
{
    auto c = client("Plexor", {"devicepool"});
    // Texts that would break a record if they went in raw, or come back changed if escaped once
    // too often or too little. "&lt;" is stored as "&amp;lt;" and must read as "&lt;" again, not
    // as "<". "NULL " with its blank must stay apart from the NULL marker, and the JSON text must
    // not be taken for an image.
    const char* values[] = {"a<b",   "c>d",          "e&f",         "&amp;",          "&lt;",
                            "<notfound>", "&amp;lt; & <x>&gt;", "say \"hi\"", "back\\slash", "two\nlines\ttab",
                            "\x01\x1f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "{\"json\": null}", "NULL "};
    for (const char* v : values) {
        // The same row is updated each time and its record read before the next write, so a
        // failure belongs to the value just written.
        run("UPDATE DevicePool SET Name = ? WHERE pkid = ?", {v, kPool});
        const CDBString r = next(*c);
        EXPECT_EQ(r.getNewValue("name"), v) << r;
    }
}

// Two columns of different types must look alike in the record: 0 and FALSE both read f, 1 and
// TRUE both read t.
TEST_P(ChangeNotification, FlagsAreWrittenTOrFWhateverTheColumnType)
{
    auto c = client("Plexor", {"numplan"});
    // AllowCTIControlFlag is an integer column, IsCallable a boolean one.
    run("UPDATE NumPlan SET AllowCTIControlFlag = 0, IsCallable = FALSE WHERE pkid = ?", {kLine});
    run("UPDATE NumPlan SET AllowCTIControlFlag = 1, IsCallable = TRUE WHERE pkid = ?", {kLine});
    const CDBString off = next(*c);
    // The old values rely on the row starting with both flags on. The second update turns them on
    // again, so each letter is seen as a new value for both types.
    EXPECT_EQ(off.getOldValue("allowcticontrolflag"), "t") << off;
    EXPECT_EQ(off.getNewValue("allowcticontrolflag"), "f");
    EXPECT_EQ(off.getOldValue("iscallable"), "t");
    EXPECT_EQ(off.getNewValue("iscallable"), "f");
    const CDBString on = next(*c);
    EXPECT_EQ(on.getNewValue("allowcticontrolflag"), "t");
    EXPECT_EQ(on.getNewValue("iscallable"), "t");
}

TEST_P(ChangeNotification, ColumnNamesAreLowerCaseButTkClass)
{
    auto c = client("Plexor", {"device"});
    run("UPDATE Device SET Description = 'x' WHERE pkid = '5a1b6f00-0007-4000-8000-000000000001'");
    const CDBString r = next(*c);
    // The search minds upper and lower case, so <tkclass> would not satisfy it; the names checked
    // after it are all lower case.
    EXPECT_NE(r.find("<tkClass>"), std::string::npos) << r;
    EXPECT_NE(r.find("<fkdevicepool>"), std::string::npos);
    EXPECT_NE(r.find("<allowcticontrolflag>t</allowcticontrolflag>"), std::string::npos);
    EXPECT_EQ(r.find("Description"), std::string::npos) << "only the columns the handlers read";
}

// Thirty updates of one row are written before the first is read. They must come as n0 to n29,
// neither merged into the last state nor swapped.
TEST_P(ChangeNotification, DeliversInRowOrderOnceAndDeletesWhatWasTaken)
{
    auto c = client("Plexor", {"devicepool"});
    for (int i = 0; i < 30; ++i)
        run("UPDATE DevicePool SET Name = ? WHERE pkid = ?", {"n" + std::to_string(i), kPool});
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(next(*c).getNewValue("name"), "n" + std::to_string(i));
    // 150 ms covers about seven polls, enough for a change that was not marked as taken to show up
    // again.
    EXPECT_TRUE(c->GetBlocked(150).empty()) << "each change once";
    // Waited for, because the deletion may come after the delivery. The pending rows are then
    // checked without a wait: they must be gone no later than the changes they belong to.
    EXPECT_TRUE(eventually([&] { return count("SELECT count(*) FROM PlexorChange") == 0; }));
    EXPECT_EQ(count("SELECT count(*) FROM PlexorChangePending"), 0);
}

TEST_P(ChangeNotification, EveryClientOfATableGetsEveryChangeAndTheRowStaysUntilBothTookIt)
{
    auto plexor = client("Plexor", {"processconfig", "devicepool"});
    auto vtx = client("VTX_CTI", {"processconfig"});
    run("UPDATE ProcessConfig SET ParamValue = '8004' WHERE pkid = '5a1b6f00-0004-4000-8000-000000000003'");
    run("UPDATE DevicePool SET Name = 'only plexor' WHERE pkid = ?", {kPool});

    // Two changes make three deliveries: Plexor takes both, VTX_CTI only the first. When Plexor is
    // done the devicepool change has no taker left and goes, while the processconfig one stays for
    // the other client, hence the count of 1.
    EXPECT_EQ(next(*plexor).getNewValue("paramvalue"), "8004");
    EXPECT_EQ(next(*plexor).getNewValue("name"), "only plexor");
    // Plexor's deletions done, VTX_CTI has taken nothing: its change stays.
    EXPECT_TRUE(eventually([&] { return count("SELECT count(*) FROM PlexorChange") == 1; }));
    EXPECT_EQ(next(*vtx).getNewValue("paramvalue"), "8004");
    // The devicepool change must not reach a client that asked only for processconfig.
    EXPECT_TRUE(vtx->GetBlocked(100).empty());
    EXPECT_TRUE(eventually([&] { return count("SELECT count(*) FROM PlexorChange") == 0; }));
}

TEST_P(ChangeNotification, NoRowsAreWrittenForATableNobodySubscribed)
{
    // A client does exist, but for another table, so the test shows that subscriptions count per
    // table. The table is read without waiting, since a trigger writes as part of the update
    // itself.
    auto c = client("Plexor", {"devicepool"});
    run("UPDATE DorvaneGroup SET Name = 'x' WHERE pkid = ?", {kGroup});
    EXPECT_EQ(count("SELECT count(*) FROM PlexorChange"), 0);
}

TEST_P(ChangeNotification, StopWakesAWaitingGetBlocked)
{
    auto c = client("Plexor", {"devicepool"});
    EXPECT_TRUE(c->isRunning());
    // Starts with a text, so that finding it empty proves that GetBlocked returned and assigned
    // it.
    CDBString got("unset");
    // The wait of 0 has no timeout to end it and no change is written, so only Stop can let the
    // thread finish; without that the join below would hang.
    std::thread waiter([&] { got = c->GetBlocked(0); });
    // Makes it likely, not certain, that the thread is already waiting. Both orders must pass: a
    // GetBlocked begun after Stop returns empty as well, as the last line checks directly.
    std::this_thread::yield();
    c->Stop();
    // Must come before got is read, as the other thread writes it.
    waiter.join();
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(c->GetBlocked(0).empty());
}

// Clients polling at once, each woken by the same changes: on an embedded
// file they take turns on the one connection kept idle, where a second one,
// used again before its linger ended, would stay open beside it with a copy
// of the schema of its own.
TEST_P(ChangeNotification, ClientsPollingAtOnceLeaveOneEmbeddedConnectionIdle)
{
    // The changes are written through a connection string of their own, so
    // the clients' string keeps only what the clients gave back.
    const std::string writer = mConnection + ";";
    // An hour, so that no idle connection expires during the test and lowers the count. The
    // setting holds for the process, so the earlier value is kept and put back below.
    const auto linger = dbl::detail::setIdleLinger(std::chrono::hours(1));
    {
        // The inner scope ends the clients before the count, so that the connections they used
        // have been given back by then.
        std::vector<std::unique_ptr<CDBNotifyClient>> clients;
        for (const char* name : {"TurnsA", "TurnsB", "TurnsC"}) {
            // A period of 1 ms makes the three pollers meet often, which is the situation that
            // could open a second connection.
            clients.push_back(std::make_unique<CDBNotifyClient>(name, mConnection, 1ms));
            ASSERT_TRUE(clients.back()->Subscribe("devicepool")) << name;
        }
        // A subscription's connection may have met a poll: from here on
        // only the pollers use the string.
        dbl::detail::closeIdleConnections();
        for (int i = 0; i < 30; ++i) {
            const std::string name = "turn " + std::to_string(i);
            {
                // The added ';' makes this a different string for the same database, and its idle
                // connection is kept apart from those counted below.
                dbl::Connector db(writer, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                auto s = db.prepareStatement("UPDATE DevicePool SET Name = ? WHERE pkid = ?");
                s->setString(1, name);
                s->setString(2, kPool);
                s->executeUpdate();
            }
            // All three take the change before the next is written, so each round wakes them
            // together again.
            for (auto& c : clients)
                ASSERT_EQ(next(*c).getNewValue("name"), name) << c->clientName();
        }
    }
    const size_t kept = dbl::detail::idleConnectionCount(mConnection);
    dbl::detail::setIdleLinger(linger);
    // The other backend runs the same rounds, but the bound of one idle connection is only asked
    // of the embedded file.
    if (GetParam() == Backend::SQLite) {
        EXPECT_EQ(kept, 1u);
    }
}

// The names are compared exactly: "DevicePool" fails where "devicepool" succeeds. The single row
// at the end shows that neither the refused names nor the repeated one left anything behind.
TEST_P(ChangeNotification, SubscribingATableThatIsNotWatchedFails)
{
    CDBNotifyClient c("Plexor", mConnection, kPeriod);
    EXPECT_FALSE(c.Subscribe("processnode"));
    EXPECT_FALSE(c.Subscribe("DevicePool")) << "names as the list gives them";
    EXPECT_TRUE(c.Subscribe("devicepool"));
    EXPECT_TRUE(c.Subscribe("devicepool")) << "twice is once";
    EXPECT_EQ(count("SELECT count(*) FROM PlexorChangeClient"), 1);
}

// This table is watched without columns, so its records tell that something changed and what was
// done, and no value goes into the change rows in the first place.
TEST_P(ChangeNotification, ADirectoryPasswordChangeLeavesNoTextInTheChangeRows)
{
    auto c = client("Plexor", {"ldapauthentication"});
    run("INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword) VALUES ('l1', 'cn=manager', 'first')");
    run("UPDATE LDAPAuthentication SET LDAPPassword = 'S3cretManagerPw' WHERE pkid = 'l1'");
    // Takes the record of the insert off the queue, so that the next one read is the password's
    // update.
    EXPECT_EQ(next(*c).getValue("action"), "I");
    const CDBString r = next(*c);
    EXPECT_EQ(r.getValue("action"), "U");
    EXPECT_EQ(r.getValue("table"), "ldapauthentication");
    EXPECT_EQ(r.find("S3cretManagerPw"), std::string::npos) << r;
    // A column that is not in the record reads as an empty text.
    EXPECT_EQ(r.getNewValue("ldappassword"), "");
}

// An embedded file's polls read only after a commit: a change written after
// polls that read nothing, by this process or another, is still delivered,
// and the polls go back to reading nothing once it is. A database server is
// read at every poll.
TEST_P(ChangeNotification, AChangeWrittenAfterPollsThatDidNotReadIsStillDelivered)
{
    const bool embedded = GetParam() == Backend::SQLite;
    auto c = client("Plexor", {"devicepool"});
    // A few polls with nothing new, spared on an embedded file.
    const auto quietPolls = [&] {
        const uint64_t spared = c->readsSpared();
        const uint64_t polls = c->polls();
        return eventually([&] { return embedded ? c->readsSpared() >= spared + 2 : c->polls() >= polls + 3; });
    };
    struct Writer {
        const char* name;
        bool embeddedOnly;
        std::function<void(const std::string& value)> write;
    };
    // The second writer is kept to the embedded file, where a commit by another process is one
    // this process has no part in and must still notice.
    const Writer writers[] = {
        {"this process", false, [&](const std::string& v) { run("UPDATE DevicePool SET Name = ? WHERE pkid = ?", {v, kPool}); }},
        {"another process", true,
         [&](const std::string& v) {
             // Both texts are built before the fork. The poller makes this process multithreaded,
             // and in such a child only async-signal-safe calls are allowed until exec, which
             // rules out allocating strings.
             const std::string file = dbl::detail::embeddedPathOf(mConnection);
             const std::string sql = "UPDATE DevicePool SET Name = '" + v + "' WHERE pkid = '" + kPool + "'";
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 // The timeout command lets sqlite3 wait up to 10000 ms for a lock held by the
                 // polling client, where it would otherwise fail at once as busy; -bail makes it
                 // stop at an error.
                 execl("/usr/bin/sqlite3", "sqlite3", "-bail", "-cmd", ".timeout 10000", file.c_str(), sql.c_str(),
                       static_cast<char*>(nullptr));
                 // Reached only if execl failed. _exit leaves without running the parent's exit
                 // handlers or flushing its buffers a second time; 127 then fails the exit status
                 // check below.
                 _exit(127);
             }
             int status = -1;
             // WNOHANG returns 0 while the child runs, so the wait can be bounded by the deadline
             // instead of blocking on a child that hangs.
             ASSERT_TRUE(eventually([&] { return waitpid(child, &status, WNOHANG) == child; }));
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
         }},
    };
    for (const Writer& w : writers) {
        if (w.embeddedOnly && !embedded)
            continue;
        SCOPED_TRACE(w.name);
        // Asked for again before each writer, because the delivery before it made the client read.
        ASSERT_TRUE(quietPolls());
        const std::string value = std::string("written by ") + w.name;
        w.write(value);
        EXPECT_EQ(next(*c).getNewValue("name"), value);
    }
    // After the last delivery the polls have to settle once more; a client that kept reading from
    // then on would fail here.
    EXPECT_TRUE(quietPolls());
    if (!embedded) {
        EXPECT_EQ(c->readsSpared(), 0u);
    }
}

PLEXOR_INSTANTIATE_BACKENDS(ChangeNotification);

// The database has the table but none of the change tables. Subscribing must be refused by its
// return value, while the client goes on running and simply delivers nothing.
TEST(ChangeNotificationOldDatabase, ADatabaseMadeWithoutChangeNotificationRefusesSubscriptions)
{
    TempFolder folder;
    const std::string connection = dbl::DataSources::sqliteConnectionString(folder.path() + "/old.sqlite");
    {
        dbl::Connector db(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        db.execute("CREATE TABLE DevicePool (pkid VARCHAR(36) NOT NULL PRIMARY KEY, Name VARCHAR(50) NOT NULL)");
    }
    CDBNotifyClient c("Plexor", connection, kPeriod);
    EXPECT_FALSE(c.Subscribe("devicepool"));
    EXPECT_TRUE(c.isRunning());
    EXPECT_TRUE(c.GetBlocked(50).empty());
}

// Images are stored either as tagged text, which passes unchanged, or as a JSON object of texts
// and nulls, which becomes one element per member with <, > and & escaped. Whatever does not fit
// the second form is given back whole, never converted in part.
TEST(ChangeNotificationImages, AStoredImageReadsInTheRecordForm)
{
    struct Case {
        const char* stored;
        const char* record;
    } cases[] = {
        {"", ""},
        {"<pkid>p1</pkid><name>a&amp;b</name>", "<pkid>p1</pkid><name>a&amp;b</name>"},
        {"{}", ""},
        {R"({"pkid":"p1","name":null})", "<pkid>p1</pkid><name>NULL</name>"},
        {R"( { "a" : "x" , "b" : "y" } )", "<a>x</a><b>y</b>"},
        {R"({"name":"a<b>&c"})", "<name>a&lt;b&gt;&amp;c</name>"},
        {R"({"name":"q\"b\\s\/n\nt\tr\rb\bf\f"})", "<name>q\"b\\s/n\nt\tr\rb\bf\f</name>"},
        {R"({"name":"\u0001\u00e9\u20AC"})", "<name>\x01\xc3\xa9\xe2\x82\xac</name>"},
        {R"({"name":"\ud83d\ude00"})", "<name>\xf0\x9f\x98\x80</name>"},
        {"{\"name\":\"caf\xc3\xa9\"}", "<name>caf\xc3\xa9</name>"},
        // Not an object of texts: kept as stored.
        {R"({"name":1})", R"({"name":1})"},
        {R"({"na<me":"x"})", R"({"na<me":"x"})"},
        {R"({"name":"x")", R"({"name":"x")"},
        {R"({"name":"x"} trailing)", R"({"name":"x"} trailing)"},
        {R"({"name":"x",})", R"({"name":"x",})"},
        {R"({"name":"\ud83d"})", R"({"name":"\ud83d"})"},
        {R"({"name":"\ude00"})", R"({"name":"\ude00"})"},
        {R"({"name":"\u12"})", R"({"name":"\u12"})"},
        {R"({"name":"\q"})", R"({"name":"\q"})"},
        {R"({"name":"x\)", R"({"name":"x\)"},
        {"{", "{"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbl::ChangeTriggers::recordImage(c.stored), c.record) << c.stored;
}

TEST(ChangeNotificationList, EveryWatchedTableHasColumnsOrIsToldByNameAndNoCredentialIsListed)
{
    const auto& tables = dbl::ChangeTriggers::watchedTables();
    // Pinned, so that a table added to or lost from the list has to be changed here as well.
    EXPECT_EQ(tables.size(), 39u);
    for (const dbl::WatchedTable& t : tables)
        for (const dbl::WatchedColumn& c : t.columns)
            EXPECT_EQ(c.name.find("password"), std::string::npos) << t.name << "." << c.name;
    // Guards the dereference in the next line: find gives null for a table that is not listed.
    ASSERT_NE(dbl::ChangeTriggers::find("ldapauthentication"), nullptr);
    EXPECT_TRUE(dbl::ChangeTriggers::find("ldapauthentication")->columns.empty());
    // A hyphen in a column name and a semicolon in a table name are both refused by throwing, so a
    // bad entry cannot slip through as a shorter list.
    EXPECT_THROW(dbl::ChangeTriggers::parse("device pkid bad-column"), std::invalid_argument);
    EXPECT_THROW(dbl::ChangeTriggers::parse("dev;ice pkid"), std::invalid_argument);
}

// PostgreSQL only: transactions that commit out of id order, and a database
// that refuses connections for a while.
class ChangeNotificationPg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts across the tests of this run, as the fixture itself is built anew for each; the
        // databases become changespg_0, changespg_1 and so on.
        static int serial = 0;
        mName = "changespg_" + std::to_string(serial++);
        mConnection = plexor::test::PgServer::shared().createDatabase(mName, true, "plexor-test");
    }
    std::string mName;
    std::string mConnection;
};

// The open transaction writes its change first and gets the lower id, but commits last. A reader
// that only remembered the highest id it had seen would pass over it for good.
TEST_F(ChangeNotificationPg, AChangeCommittedLateUnderALowerIdIsStillDelivered)
{
    CDBNotifyClient c("Plexor", mConnection, kPeriod);
    ASSERT_TRUE(c.Subscribe("devicepool"));
    dbl::Connector early(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    early.beginTransaction();
    early.executeUpdate("UPDATE DevicePool SET Name = 'first id' WHERE pkid = '5a1b6f22-0013-4000-8000-000000000001'");
    {
        dbl::Connector other(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Inserts a row of its own: updating the pool row would wait for the lock the open
        // transaction holds, and the test would never reach its commit.
        other.executeUpdate("INSERT INTO DevicePool (pkid, Name) VALUES ('p2', 'second id')");
    }
    auto nextOf = [&c] {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end)
            if (CDBString r = c.GetBlocked(100); !r.empty())
                return r;
        return CDBString();
    };
    // The later id arrives first, since the earlier change cannot be seen before its commit.
    EXPECT_EQ(nextOf().getNewValue("name"), "second id");
    early.commitTransaction();
    EXPECT_EQ(nextOf().getNewValue("name"), "first id");
    EXPECT_TRUE(c.GetBlocked(150).empty());
}

TEST_F(ChangeNotificationPg, ADatabaseThatCannotBeReachedIsTracedAndDeliveryGoesOnWhenItReturns)
{
    // The sink is called from threads other than this one, so the list it fills needs a lock. Both
    // are declared before the client and so outlive it.
    std::mutex lock;
    std::vector<std::string> lines;
    auto old = plexor::debuglog::setSink([&](plexor::debuglog::Level, const std::string& line) {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(line);
    });
    CDBNotifyClient c("Plexor", mConnection, kPeriod);
    ASSERT_TRUE(c.Subscribe("devicepool"));
    // Connected through the server's own string and not to the test's database, so that closing
    // that database and ending its sessions leaves this connection alone.
    dbl::Connector admin(plexor::test::PgServer::shared().connectionString(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    // The name is this test's own: letters, digits and '_'.
    admin.execute("ALTER DATABASE " + mName + " ALLOW_CONNECTIONS false");
    // Done after new connections are refused; the other way round the client could reconnect
    // between the two steps and never notice an outage.
    auto terminate = admin.prepareStatement(
        "SELECT count(pg_terminate_backend(pid)) AS n FROM pg_stat_activity WHERE datname = ?");
    terminate->setString(1, mName);
    terminate->executeQuery();

    auto traced = [&] {
        std::lock_guard<std::mutex> g(lock);
        for (const std::string& l : lines)
            if (l.find("cannot be read") != std::string::npos)
                return true;
        return false;
    };
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    // Keeps reading until the failed poll is traced. During the outage GetBlocked must go on
    // returning empty records, without throwing.
    while (!traced() && std::chrono::steady_clock::now() < end)
        EXPECT_TRUE(c.GetBlocked(20).empty());
    EXPECT_TRUE(traced());

    admin.execute("ALTER DATABASE " + mName + " ALLOW_CONNECTIONS true");
    {
        // Written over a new connection, since the old sessions were ended. The client does not
        // subscribe again: its subscription is kept in the database, and the record arriving shows
        // that it still holds.
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        db.executeUpdate("UPDATE DevicePool SET Name = 'back' WHERE pkid = '5a1b6f22-0013-4000-8000-000000000001'");
    }
    CDBString r;
    const auto end2 = std::chrono::steady_clock::now() + kDeadline;
    while (r.empty() && std::chrono::steady_clock::now() < end2)
        r = c.GetBlocked(100);
    EXPECT_EQ(r.getNewValue("name"), "back");
    // Stops the client before the earlier sink goes back, so that its polling is over while the
    // sink it may trace to is still in place.
    c.Stop();
    plexor::debuglog::setSink(old);
}

} // namespace
