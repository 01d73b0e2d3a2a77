// The same query code against both drivers: SQLite (the embedded default)
// and PostgreSQL (a server of the test's own).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/ProcessNodeId.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/Eventually.h"
#include "support/TempFolder.h"
#include "support/pg/ConfigDatabase.h"
#include "tests/platform/KilledWriter.h"

namespace {

using plexor::test::TempFolder;

std::string lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

using plexor::test::Backend;

constexpr const char* kNodeName = "plexor-test";
constexpr const char* kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";

class Database : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>();
        mConnection = plexor::test::createConfigDatabase(GetParam(), mFolder->path(), "config", kNodeName);
    }

    std::unique_ptr<dbl::Connector> connect(dbl::ConnectorCommitPolicy policy = dbl::ROLLBACK_UNCOMMITTED_TRANSACTION)
    {
        return std::make_unique<dbl::Connector>(mConnection, policy);
    }

    std::string description(dbl::Connector& c, const char* pkid)
    {
        auto q = c.prepareStatement("SELECT Description AS what FROM Device WHERE pkid = ?");
        q->setString(1, pkid);
        auto rows = q->executeQuery();
        return rows->next() ? rows->getString("what") : std::string("<no row>");
    }

    std::unique_ptr<TempFolder> mFolder;
    std::string mConnection;
};

TEST_P(Database, BoundQueryReadsColumnsByAliasInAnyLetterCase)
{
    auto c = connect();
    auto q = c->prepareStatement(
        "SELECT d.Name AS DeviceName, n.DNOrPattern AS LineNumber, m.NumPlanIndex AS LineIndex "
        "FROM Device d JOIN DeviceNumPlanMap m ON m.fkDevice = d.pkid JOIN NumPlan n ON n.pkid = m.fkNumPlan "
        "WHERE my_lower(d.Name) = my_lower(?) ORDER BY n.DNOrPattern");
    q->setString(1, "sep000000001002");
    auto rows = c->executeQuery(q);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getString("DeviceName"), "SEP000000001002");
    EXPECT_EQ(rows->getString("linenumber"), "1002");
    EXPECT_EQ(rows->getString("LINENUMBER"), "1002");
    EXPECT_EQ(rows->getInt("lineIndex"), 1);
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->isAfterLast());

    // A value that looks like SQL is only ever a value.
    q->setString(1, "x' OR '1'='1");
    EXPECT_FALSE(c->executeQuery(q)->next());
    EXPECT_EQ(q->traceText().find("'x'' OR ''1''=''1'"), q->traceText().find("'x'"));

    // The trace settings of this node's service, as the trace reads them.
    auto trace = c->prepareStatement(
        "SELECT s.TraceLevel, s.Enable, s.MaxFileSize, s.DeviceNameMonitorFlag FROM ProcessNodeService s "
        "JOIN ProcessNode n ON n.pkid = s.fkProcessNode WHERE n.Name = ? AND s.tkService = ?");
    trace->setString(1, kNodeName);
    trace->setInt(2, 4);
    rows = trace->executeQuery();
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt("tracelevel"), 15);
    EXPECT_TRUE(rows->getBoolean("ENABLE"));
    EXPECT_EQ(rows->getInt("MaxFileSize"), 2);
    EXPECT_FALSE(rows->getBoolean("devicenamemonitorflag"));
    EXPECT_EQ(trace->traceText(),
              "SELECT s.TraceLevel, s.Enable, s.MaxFileSize, s.DeviceNameMonitorFlag FROM ProcessNodeService s "
              "JOIN ProcessNode n ON n.pkid = s.fkProcessNode WHERE n.Name = 'plexor-test' AND s.tkService = 4");

    auto flagged = c->prepareStatement("SELECT COUNT(*) AS n FROM Device WHERE DeviceLevelTraceFlag = ?");
    flagged->setBoolean(1, false);
    rows = flagged->executeQuery();
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt("N"), 4);   // two phones, a profile and a CTI remote device
}

TEST_P(Database, TransactionsRollBackAndCommit)
{
    auto c = connect();
    auto update = c->prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
    update->setString(2, kPhone1);

    c->beginTransaction();
    update->setString(1, "changed then undone");
    EXPECT_EQ(c->executeUpdate(update), 1);
    EXPECT_EQ(description(*c, kPhone1), "changed then undone");
    c->rollbackTransaction();
    EXPECT_EQ(description(*c, kPhone1), "Demo phone 1001");

    c->beginTransaction();
    EXPECT_THROW(c->beginTransaction(), odbc::SQLException);
    update->setString(1, "committed");
    EXPECT_EQ(update->executeUpdate(), 1);
    c->commitTransaction();
    EXPECT_EQ(description(*connect(), kPhone1), "committed");

    // A transaction left open goes the way of the connector's policy.
    const struct {
        dbl::ConnectorCommitPolicy policy;
        const char* text;
        const char* expected;
    } cases[] = {
        {dbl::ROLLBACK_UNCOMMITTED_TRANSACTION, "left open, rolled back", "committed"},
        {dbl::COMMIT_UNCOMMITTED_TRANSACTION, "left open, committed", "left open, committed"},
    };
    for (const auto& k : cases) {
        {
            auto w = connect(k.policy);
            w->beginTransaction();
            auto u = w->prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
            u->setString(1, k.text);
            u->setString(2, kPhone1);
            EXPECT_EQ(u->executeUpdate(), 1);
        }
        EXPECT_EQ(description(*connect(), kPhone1), k.expected);
    }
}

TEST_P(Database, NullsReadAsEmptyZeroOrFalseAndTextKeepsEveryCharacter)
{
    auto c = connect();
    const std::string name = "caf\xC3\xA9 \xF0\x9D\x84\x9E";
    auto insert = c->prepareStatement(
        "INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, AlertingName) VALUES (?, ?, ?, ?)");
    insert->setString(1, "5a1b6f00-0008-4000-8000-0000000000ff");
    insert->setString(2, "1999");
    insert->setNull(3);
    insert->setString(4, name);
    EXPECT_EQ(insert->executeUpdate(), 1);

    auto q = c->prepareStatement(
        "SELECT fkRoutePartition AS Partition, AlertingName AS Alerting, "
        "CAST(NULL AS INTEGER) AS NoNumber, CAST(NULL AS BOOLEAN) AS NoFlag FROM NumPlan WHERE DNOrPattern = ?");
    q->setString(1, "1999");
    auto rows = q->executeQuery();
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getString("partition"), "");
    EXPECT_TRUE(rows->wasNull());
    EXPECT_TRUE(rows->isNull("Partition"));
    EXPECT_EQ(rows->getInt("nonumber"), 0);
    EXPECT_FALSE(rows->getBoolean("noflag"));
    EXPECT_EQ(rows->getString("alerting"), name);
    EXPECT_EQ(dbl::util::toUCS2(rows->getString("alerting")),
              std::wstring(L"caf\u00E9 ") + static_cast<wchar_t>(0x1D11E));
    EXPECT_FALSE(rows->wasNull());
}

TEST_P(Database, FailuresAreClearSqlExceptions)
{
    auto c = connect();
    const auto message = [](auto&& run) {
        try {
            run();
        } catch (const odbc::SQLException& e) {
            return lower(e.getMessage());
        }
        return std::string("<no exception>");
    };

    EXPECT_NE(message([&] { c->executeQuery("SELECT * FROM NoSuchTable"); }).find("nosuchtable"), std::string::npos)
        << "the text names what failed";
    EXPECT_NE(message([&] { c->executeUpdate("INSERT INTO TypeService (enum, Name) VALUES (4, 'again')"); }),
              "<no exception>");

    // A number that is not one stops the statement before it runs.
    auto before = c->executeQuery("SELECT COUNT(*) AS n FROM ProcessConfigDefaults");
    ASSERT_TRUE(before->next());
    const int seeded = before->getInt("n");
    auto del = c->prepareStatement("DELETE FROM ProcessConfigDefaults WHERE tkService = ?");
    EXPECT_NE(message([&] { del->setNumber(1, "4 OR 1=1"); }), "<no exception>");
    EXPECT_NE(message([&] { del->executeUpdate(); }).find("not set"), std::string::npos);
    EXPECT_EQ(c->executeQuery("SELECT COUNT(*) AS n FROM ProcessConfigDefaults")->next(), true);
    auto count = c->executeQuery("SELECT COUNT(*) AS n FROM ProcessConfigDefaults");
    ASSERT_TRUE(count->next());
    EXPECT_EQ(count->getInt("n"), seeded);

    auto rows = c->executeQuery("SELECT Name, Description FROM Device ORDER BY Name");
    ASSERT_TRUE(rows->next());
    EXPECT_NE(message([&] { rows->getInt("Name"); }), "<no exception>") << "text read as a number";
    EXPECT_NE(message([&] { rows->getString("NoSuchColumn"); }).find("nosuchcolumn"), std::string::npos);
    EXPECT_NE(message([&] { del->setString(2, "x"); }), "<no exception>") << "no second parameter";

    // The exception text is what a procedure traces after its name.
    const auto procedure = [&](std::string& trace) {
        try {
            c->executeQuery("SELECT Nonsense FROM Device");
            return true;
        } catch (const odbc::SQLException& e) {
            trace = std::string("dBProcs::Example - ERROR SQLException - ") + lower(e.what());
        } catch (...) {
            trace = "dBProcs::Example - Unknown Exception";
        }
        return false;
    };
    std::string trace;
    EXPECT_FALSE(procedure(trace));
    EXPECT_NE(trace.find("nonsense"), std::string::npos) << trace;

    // The connection is still usable after every failure above.
    EXPECT_EQ(description(*c, kPhone1), "Demo phone 1001");
}

TEST_P(Database, SeedHoldsTheDemoCluster)
{
    auto c = connect();
    const struct {
        const char* sql;
        int count;
    } counts[] = {
        {"SELECT COUNT(*) AS n FROM ProcessNode WHERE Name = 'plexor-test'", 1},
        {"SELECT COUNT(*) AS n FROM Dorvane z JOIN ProcessNode p ON p.pkid = z.fkProcessNode "
         "WHERE p.Name = 'plexor-test' AND z.CtiID = 1", 1},
        {"SELECT COUNT(*) AS n FROM Device", 4},
        {"SELECT COUNT(*) AS n FROM DeviceNumPlanMap m JOIN NumPlan n ON n.pkid = m.fkNumPlan", 3},
        {"SELECT COUNT(*) AS n FROM ApplicationUser u JOIN ApplicationUserDeviceMap m "
         "ON m.fkApplicationUser = u.pkid WHERE u.Name = 'ctiapp'", 2},
        {"SELECT COUNT(*) AS n FROM TypeService WHERE enum = 4 AND traceName = 'plexor'", 1},
        {"SELECT COUNT(*) AS n FROM ProcessConfig WHERE fkProcessNode = '00000000-1111-0000-0000-000000000000'", 2},
    };
    for (const auto& k : counts) {
        auto rows = c->executeQuery(k.sql);
        ASSERT_TRUE(rows->next()) << k.sql;
        EXPECT_EQ(rows->getInt("n"), k.count) << k.sql;
    }

    EXPECT_EQ(dbl::util::ProcessNodeId(*c, "PLEXOR-Test").str(), "5a1b6f00-0001-4000-8000-000000000001");
    EXPECT_TRUE(dbl::util::ProcessNodeId(*c, "no-such-node").empty());
}

// Every new database is the seed as it was made, whatever was done to the
// databases made before it, with the node named as asked: the same node as
// the one before, or another.
TEST_P(Database, EachNewDatabaseIsTheUntouchedSeedWithItsOwnNodeName)
{
    auto count = [](dbl::Connector& c, const std::string& sql, const std::string& value) {
        auto q = c.prepareStatement(sql);
        q->setString(1, value);
        auto rows = q->executeQuery();
        return rows->next() ? rows->getInt("n") : -1;
    };
    const std::string seeded = description(*connect(), kPhone1);
    const char* const nodes[] = {kNodeName, "plexor-other", kNodeName, "plexor-other"};
    std::string before = mConnection, beforeNode = kNodeName;
    for (const char* node : nodes) {
        SCOPED_TRACE(node);
        {
            dbl::Connector changed(before, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            changed.executeUpdate("UPDATE Device SET Description = 'changed' WHERE pkid = '" + std::string(kPhone1) + "'");
            changed.executeUpdate("DELETE FROM DeviceNumPlanMap");
            changed.executeUpdate("UPDATE ProcessNode SET Name = 'renamed' WHERE Name = '" + beforeNode + "'");
        }
        const std::string made = plexor::test::createConfigDatabase(GetParam(), mFolder->path(), "copy", node);
        ASSERT_NE(made, before);
        dbl::Connector c(made, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        EXPECT_EQ(description(c, kPhone1), seeded);
        EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM DeviceNumPlanMap WHERE fkDevice <> ?", ""), 3);
        EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM ProcessNode WHERE Name = ?", node), 1);
        EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM ProcessNode WHERE Name = ?", "renamed"), 0);
        before = made;
        beforeNode = node;
    }
}

// A statement's text is prepared once per connection: the next statement of
// that text takes the kept one, runs with its own values only, and reads
// rows as they are now, whatever the one before it left behind.
TEST_P(Database, AStatementOfATextPreparedBeforeRunsAfreshWithItsOwnValues)
{
    auto c = connect();
    const std::string byName = "SELECT Name AS name FROM Device WHERE Name LIKE ? ORDER BY Name";
    const auto names = [&](const std::string& pattern, int readAtMost) {
        auto q = c->prepareStatement(byName);
        q->setString(1, pattern);
        auto rows = c->executeQuery(q);
        std::string got;
        for (int i = 0; i < readAtMost && rows->next(); ++i)
            got += rows->getString("name") + " ";
        return got;
    };
    EXPECT_EQ(names("SEP00000000100%", 1), "SEP000000001001 ") << "rows left unread";
    const size_t kept = c->keptStatements();
    EXPECT_GE(kept, 1u) << "the statement is kept when it goes";
    EXPECT_EQ(names("SEP000000001002", 10), "SEP000000001002 ");
    EXPECT_EQ(c->keptStatements(), kept) << "taken and kept again, not prepared beside it";

    struct Step {
        const char* what;
        std::function<void()> run;
        const char* expected;
    };
    const std::string update = "UPDATE Device SET Description = ? WHERE pkid = ?";
    const std::vector<Step> steps = {
        {"a value set on the earlier statement is not carried over",
         [&] {
             auto first = c->prepareStatement(update);
             first->setString(1, "first");
             first->setString(2, kPhone1);
             c->executeUpdate(first);
         },
         "first"},
        {"an unset value fails the kept statement",
         [&] {
             auto second = c->prepareStatement(update);
             second->setString(1, "second");
             EXPECT_THROW(c->executeUpdate(second), odbc::SQLException);
         },
         "first"},
        {"a failed run leaves the statement usable",
         [&] {
             auto third = c->prepareStatement(update);
             third->setString(1, "third");
             third->setString(2, kPhone1);
             EXPECT_EQ(c->executeUpdate(third), 1);
         },
         "third"},
        {"a change made meanwhile by another text is read",
         [&] {
             c->executeUpdate("UPDATE Device SET Description = 'direct' WHERE pkid = '" + std::string(kPhone1) + "'");
         },
         "direct"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(description(*c, kPhone1), step.expected) << step.what;
    }

    // Past what a connection keeps, statements are still prepared and run.
    for (int i = 0; i < 100; ++i) {
        auto q = c->prepareStatement("SELECT " + std::to_string(i) + " AS n FROM Device WHERE pkid = ?");
        q->setString(1, kPhone1);
        auto rows = c->executeQuery(q);
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->getInt("n"), i);
    }
    EXPECT_LE(c->keptStatements(), 64u);
    EXPECT_EQ(names("SEP000000001001", 10), "SEP000000001001 ");
}

// A load's connections stay idle for later connectors while the load goes
// on; once one has been idle for the linger while a later one was given
// back, it is closed, and the one given back last is what the next
// connector takes and works on.
TEST_P(Database, ConnectionsALoadNeededAtOnceCloseOnceTheyHaveLingeredIdle)
{
    const auto session = [&](dbl::Connector& c) -> std::string {
        if (GetParam() == Backend::SQLite) return description(c, kPhone1);
        auto rows = c.executeQuery("SELECT pg_backend_pid() AS pid");
        return rows->next() ? std::to_string(rows->getInt("pid")) : "";
    };
    const std::string expected = GetParam() == Backend::SQLite ? "Demo phone 1001" : "";
    std::string text, last;
    size_t before = 0;
    {
        std::vector<std::unique_ptr<dbl::Connector>> load;
        for (int i = 0; i < 3; ++i) load.push_back(connect());
        text = load.front()->connectionString();
        last = session(*load.back());
        before = dbl::detail::idleConnectionCount(text);
        for (auto& c : load) c.reset();   // the last made goes last
    }
    ASSERT_EQ(dbl::detail::idleConnectionCount(text), before + 3) << "within the linger every one is kept";

    const auto linger = dbl::detail::setIdleLinger(std::chrono::milliseconds(0));
    {
        auto c = connect();
        EXPECT_EQ(dbl::detail::idleConnectionCount(text), before + 2) << "the next connector took the last";
        EXPECT_EQ(session(*c), expected.empty() ? last : expected);
    }
    EXPECT_EQ(dbl::detail::idleConnectionCount(text), 1u) << "the lingered ones closed as it came back";
    {
        auto c = connect();
        EXPECT_EQ(dbl::detail::idleConnectionCount(text), 0u);
        EXPECT_EQ(session(*c), expected.empty() ? last : expected);
    }
    dbl::detail::setIdleLinger(linger);
}

// An idle embedded connection gives back the pages its queries cached, in
// place: it stays idle for the next connector, which reads through it what
// another connection wrote meanwhile. A connection in use and a database
// server's are left as they are.
TEST_P(Database, AnIdleConnectionGivesBackItsCacheAndStillServesWhatOthersWrote)
{
    const size_t embedded = GetParam() == Backend::SQLite ? 1 : 0;
    const char* const written = "written while a cache was given back";
    dbl::detail::closeIdleConnections();   // other tests' connections
    const auto linger = dbl::detail::setIdleLinger(std::chrono::hours(1));
    std::string text;
    {
        auto a = connect();
        auto b = connect();
        text = a->connectionString();
        EXPECT_EQ(description(*a, kPhone1), "Demo phone 1001");
        EXPECT_EQ(description(*b, kPhone1), "Demo phone 1001");
    }
    ASSERT_EQ(dbl::detail::idleConnectionCount(text), 2u);
    {
        auto busy = connect();   // the other stays idle
        EXPECT_EQ(dbl::releaseIdleConnectionCaches(), embedded);
        busy->beginTransaction();
        auto write = busy->prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
        write->setString(1, written);
        write->setString(2, kPhone1);
        write->executeUpdate();
        EXPECT_EQ(dbl::releaseIdleConnectionCaches(), embedded) << "the one in a transaction is left alone";
        busy->commitTransaction();
        auto other = connect();   // the idle one, its cache given back
        EXPECT_EQ(dbl::detail::idleConnectionCount(text), 0u);
        EXPECT_EQ(description(*other, kPhone1), written);
    }
    EXPECT_EQ(dbl::releaseIdleConnectionCaches(), 2 * embedded);
    EXPECT_EQ(dbl::detail::idleConnectionCount(text), 2u) << "both still idle";
    for (int i = 0; i < 2; ++i) {
        auto c = connect();
        EXPECT_EQ(description(*c, kPhone1), written) << i;
    }
    dbl::detail::setIdleLinger(linger);
}

// Connectors that follow each other keep one server connection, so a
// process that opens a connector per query does not have the server start a
// backend per query; a connection comes back only with nothing left open on
// it, and one the server ended is never handed out. An embedded file's
// connection is kept too, but never read once the file was replaced under
// its name, whether between two connectors or while one was open.
TEST_P(Database, ConnectorsShareAServerConnectionOnlyWhenNothingIsLeftOpenOnIt)
{
    if (GetParam() == Backend::SQLite) {
        for (const bool replacedWhileOpen : {false, true}) {
            SCOPED_TRACE(replacedWhileOpen ? "replaced while a connector is open" : "replaced between connectors");
            const std::string file = mFolder->path() + "/replaced.sqlite";
            std::remove(file.c_str());
            const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
            size_t idle = 0;
            {
                dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
                c.executeUpdate("UPDATE Device SET Description = 'before' WHERE pkid = '" + std::string(kPhone1) +
                                "'");
                idle = dbl::detail::idleConnectionCount();
            }
            ASSERT_EQ(dbl::detail::idleConnectionCount(), idle + 1) << "the connection waits for the next connector";
            {
                dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                EXPECT_EQ(dbl::detail::idleConnectionCount(), idle) << "the next connector took it";
                EXPECT_EQ(description(c, kPhone1), "before");
                if (replacedWhileOpen) {
                    ASSERT_EQ(std::remove(file.c_str()), 0);
                    dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
                }
            }
            if (!replacedWhileOpen) {
                ASSERT_EQ(std::remove(file.c_str()), 0);
                dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
            }
            dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            EXPECT_EQ(description(c, kPhone1), "Demo phone 1001") << "the new file is read";
        }
        return;
    }
    const auto backend = [](dbl::Connector& c) {
        auto rows = c.executeQuery("SELECT pg_backend_pid() AS pid");
        return rows->next() ? rows->getInt("pid") : -1;
    };
    int first = 0;
    {
        auto c = connect();
        first = backend(*c);
    }
    ASSERT_GT(first, 0);
    for (int i = 0; i < 20; ++i) {
        auto c = connect();
        EXPECT_EQ(backend(*c), first) << i;
    }

    // Two at once get two connections; a transaction still open when its
    // connector goes ends with it and is not handed on.
    {
        auto a = connect();
        a->beginTransaction();
        a->executeUpdate("UPDATE Device SET Description = 'uncommitted' WHERE pkid = '" + std::string(kPhone1) + "'");
        auto b = connect();
        EXPECT_NE(backend(*b), backend(*a));
    }
    {
        auto c = connect();
        EXPECT_EQ(description(*c, kPhone1), "Demo phone 1001");
    }

    // A statement that outlives its connector keeps the connection to itself.
    int held = 0;
    sp::counted_ptr<odbc::PreparedStatement> statement;
    {
        auto c = connect();
        held = backend(*c);
        statement = c->prepareStatement("SELECT pg_backend_pid() AS pid");
    }
    {
        auto c = connect();
        EXPECT_NE(backend(*c), held);
    }
    auto rows = statement->executeQuery();
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt("pid"), held);
    statement = {};

    // A connection marked unusable closes with its connector.
    int marked = 0;
    {
        auto c = connect();
        marked = backend(*c);
        c->setNotReusable(true);
    }
    {
        auto c = connect();
        EXPECT_NE(backend(*c), marked);
    }

    // One the server ended while it was idle is dropped, and the connector
    // that comes next works.
    int ended = 0;
    {
        auto kept = connect();
        ended = backend(*kept);
        auto admin = connect();
        auto end = admin->prepareStatement("SELECT pg_terminate_backend(?) AS done");
        end->setInt(1, ended);
        ASSERT_TRUE(admin->executeQuery(end)->next());
        end = {};
        admin.reset();   // idle first, so the ended one is the next handed out
    }
    auto c = connect();
    const int now = backend(*c);
    EXPECT_GT(now, 0);
    EXPECT_NE(now, ended);

    // Forgetting the data sources closes the connections kept for them.
    c.reset();
    dbl::DataSources::reset();
    EXPECT_NE(backend(*connect()), now);
}


PLEXOR_INSTANTIATE_BACKENDS(Database);

// The embedded file's own journal: a file made is placed holding all of its
// data, and a file in use keeps a log that every process on it shares.
std::string deviceDescription(dbl::Connector& c)
{
    auto q = c.prepareStatement("SELECT Description AS what FROM Device WHERE pkid = ?");
    q->setString(1, kPhone1);
    auto rows = q->executeQuery();
    return rows->next() ? rows->getString("what") : std::string("<no row>");
}

std::string firstValue(dbl::Connector& c, const std::string& sql)
{
    auto rows = c.executeQuery(sql);
    return rows->next() ? lower(rows->getString(1)) : std::string("<no row>");
}

TEST(EmbeddedFile, AFileMadeIsPlacedWholeWithNoJournalBesideIt)
{
    TempFolder folder;
    const std::string file = folder.path() + "/config.sqlite";
    dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(file + suffix)) << suffix;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".building."), std::string::npos) << entry.path();

    // A copy of the file alone reads as the file does.
    const std::string copy = folder.path() + "/copy.sqlite";
    std::filesystem::copy_file(file, copy);
    dbl::Connector c(dbl::DataSources::sqliteConnectionString(copy), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    c.setNotReusable(true);
    EXPECT_EQ(deviceDescription(c), "Demo phone 1001");
}

// Two connections writing one file: the one that meets the other's lock
// waits in the library's own steps (the driver's waits sleep 10 ms a look)
// within the same bound, and writes once the lock is given back.
TEST(EmbeddedFile, AWriterThatMeetsAnothersLockWaitsInTheLibrarysStepsAndWritesOnceItIsGiven)
{
    TempFolder folder;
    const std::string connection =
        dbl::SchemaLoader::ensureSqliteDatabase(folder.path() + "/config.sqlite", kNodeName);
    dbl::Connector holder(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    holder.setNotReusable(true);
    EXPECT_EQ(firstValue(holder, "PRAGMA busy_timeout"), std::to_string(dbl::DataSources::kSqliteLockWaitMs));
    holder.beginTransaction();
    auto held = holder.prepareStatement("UPDATE Device SET Description = ? WHERE pkid = ?");
    held->setString(1, "held");
    held->setString(2, kPhone1);
    ASSERT_EQ(holder.executeUpdate(held), 1);

    std::atomic<bool> writing{false};
    int written = -1;
    std::string failure;
    std::thread writer([&] {
        try {
            dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            c.setNotReusable(true);
            EXPECT_EQ(firstValue(c, "PRAGMA busy_timeout"), std::to_string(dbl::DataSources::kSqliteLockWaitMs));
            auto w = c.prepareStatement("UPDATE Device SET Description = 'after the holder' WHERE pkid = ?");
            w->setString(1, kPhone1);
            writing = true;
            written = c.executeUpdate(w);
        } catch (const odbc::SQLException& e) {
            failure = e.what();
        }
    });
    ASSERT_TRUE(eventually([&] { return writing.load(); }));
    holder.commitTransaction();
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(written, 1);
    EXPECT_EQ(deviceDescription(holder), "after the holder");
    // A transaction and its commit leave the library's wait in place.
    EXPECT_EQ(firstValue(holder, "PRAGMA busy_timeout"), std::to_string(dbl::DataSources::kSqliteLockWaitMs));
}

// A process killed right after its commit, with its connection open and no
// checkpoint made: the others read the commit from the log, and the file
// holds it once the last of them has closed.
TEST(EmbeddedFile, ACommitOfAProcessKilledAfterItIsReadByTheOthers)
{
    TempFolder folder;
    const std::string file = folder.path() + "/config.sqlite";
    const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(file, kNodeName);
    constexpr const char* kWritten = "committed, then killed";
    {
        dbl::Connector reader(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        reader.setNotReusable(true);
        const std::pair<const char*, const char*> modes[] = {{"PRAGMA journal_mode", "wal"},
                                                             {"PRAGMA synchronous", "1"}};
        for (const auto& [pragma, expected] : modes)
            EXPECT_EQ(firstValue(reader, pragma), expected) << pragma;
        ASSERT_EQ(deviceDescription(reader), "Demo phone 1001");

        // No connection of this process is idle for the child to take.
        ASSERT_EQ(platformtest::killedAfter([&] {
                      dbl::Connector writer(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
                      writer.executeUpdate("UPDATE Device SET Description = '" + std::string(kWritten) +
                                           "' WHERE pkid = '" + kPhone1 + "'");
                      return true;
                  }),
                  "");
        ASSERT_TRUE(std::filesystem::exists(file + "-wal"));
        EXPECT_GT(std::filesystem::file_size(file + "-wal"), 0u) << "the commit is in the log";
        EXPECT_EQ(deviceDescription(reader), kWritten);
    }
    EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << "the last to close writes the log into the file";
    dbl::Connector after(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    after.setNotReusable(true);
    EXPECT_EQ(deviceDescription(after), kWritten);
    EXPECT_EQ(firstValue(after, "PRAGMA integrity_check"), "ok");
}

} // namespace
