/*
 * Checks where alarm monitors get their settings: a database, change records that arrive later,
 * values set by hand, and catalog files. The database tests run once per backend; the change tests
 * use one SQLite file and feed in records as text. GetMonitorInformation fills a map with pointers
 * to records the source keeps, so a change made through one map shows in the next. Tests release
 * those records when done with the maps, and reset the data source so that the next test starts
 * without one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "AlarmInterface/CDatabaseConfigData.h"
#include "AlarmTestSupport.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/pg/ConfigDatabase.h"

using namespace alarmtest;

namespace {

// Key of this node's service row; change records have to carry it to be applied.
constexpr const char* kService = "5a1b6f00-0003-4000-8000-000000000001";

// The records belong to whoever holds the source; tests release them here.
void releaseRecords(CConfigurationData& config)
{
    // Maps filled earlier hold the same pointers, so they must not be followed after this.
    for (auto& [name, record] : config.takeMonitorRecords())
        delete record;
}

using plexor::test::Backend;

// Fixture that gives each test a configuration database for the backend under test, set up for
// this node's name.
class DatabaseConfig : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        mConnection = plexor::test::createConfigDatabase(GetParam(), testRoot(), "alarm", alarmNodeName());
        dbl::DataSources::setLocal(mConnection);
    }
    void TearDown() override { dbl::DataSources::reset(); }

    void run(const std::string& sql, std::initializer_list<std::string> values)
    {
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto s = db.prepareStatement(sql);
        // SQL parameters are numbered from 1 and bound as text in list order.
        int i = 1;
        for (const std::string& v : values)
            s->setString(i++, v);
        s->executeUpdate();
    }
    // A node of another name with its own service and Sys Log row.
    void addNode(const std::string& id, const std::string& name)
    {
        // The rows go in from parent to child, since each refers to the one before by key: "other"
        // gives "other-node", "other-svc" and "other-ac".
        run("INSERT INTO ProcessNode (pkid, Name) VALUES (?, ?)", {id + "-node", name});
        run("INSERT INTO ProcessNodeService (pkid, fkProcessNode, tkService, ServiceName) VALUES (?, ?, 4, 'x')",
            {id + "-svc", id + "-node"});
        run("INSERT INTO AlarmConfig (pkid, fkProcessNodeService, tkMonitor, tkAlarmSeverity, MonitorStatus, Server) "
            "VALUES (?, ?, 1, 0, FALSE, 'other')",
            {id + "-ac", id + "-svc"});
    }

    std::string mConnection;
};

TEST_P(DatabaseConfig, ServiceInfoAndThisNodesMonitors)
{
    CDatabaseConfigData config("Orvex Plexor", nullptr, true);
    ASSERT_EQ(config.SetAppInfo("Orvex Plexor"), 0);
    std::string cluster, node;
    EXPECT_EQ(config.GetClusterID(cluster), 0);
    EXPECT_EQ(cluster, "PlexorCluster");
    EXPECT_EQ(config.GetNodeID(node), 0);
    EXPECT_EQ(node, alarmNodeName());
    // Another application name is accepted with a different result, 1 instead of 0.
    EXPECT_EQ(config.SetAppInfo("Enterprise Wide"), 1);

    // Both extra nodes bring a disabled Sys Log row with severity 0. If rows were not limited to
    // this node, they could replace the enabled one with severity 3 expected below.
    addNode("other", "192.0.2.10");
    addNode("lost", "no-such-node.invalid");
    // The server list is split at "%", and a lone "&" stands for an empty entry, so this reads
    // back as a, empty, c and two more empties.
    run("UPDATE AlarmConfig SET Server = 'a%&%c', enableAlternativeLog = TRUE WHERE pkid = ?",
        {"5a1b6f00-000c-4000-8000-000000000002"});
    MonitorMap table;
    ASSERT_EQ(config.GetMonitorInformation(table), 0);
    EXPECT_EQ(config.localNodeService(), kService);
    ASSERT_EQ(table.size(), 6u);
    struct Row {
        const char* monitor;
        int severity;
    };
    for (const Row r : {Row{"Event Log", 6}, Row{"Sys Log", 3}, Row{"SDI", 7}, Row{"SDL", 7},
                        Row{"Data Collector", 7}, Row{"SNMP Traps", 3}}) {
        ASSERT_TRUE(table.count(r.monitor)) << r.monitor;
        EXPECT_EQ(table[r.monitor]->mAlarmSeverity, r.severity) << r.monitor;
        EXPECT_TRUE(table[r.monitor]->mMonitorEnabled) << r.monitor;
    }
    const MonitorData& sys = *table["Sys Log"];
    EXPECT_TRUE(sys.mEnableAlternateLog);
    EXPECT_EQ(std::vector<std::string>(sys.mServer, sys.mServer + 5),
              (std::vector<std::string>{"a", "", "c", "", ""}));

    // With its rows gone the source reports 86, yet still fills the map from the records it read
    // before.
    run("DELETE FROM AlarmConfig WHERE fkProcessNodeService = ?", {kService});
    MonitorMap again;
    EXPECT_EQ(config.GetMonitorInformation(again), 86);
    EXPECT_EQ(again.size(), 6u);   // the records it had are still copied
    releaseRecords(config);
}

PLEXOR_INSTANTIATE_BACKENDS(DatabaseConfig);

// Fixture with a source that has already loaded its records, so a test can apply changes on top.
class ChangeRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbl::DataSources::setLocal(
            dbl::SchemaLoader::ensureSqliteDatabase(testRoot() + "/changes.sqlite", alarmNodeName()));
        MonitorMap table;
        ASSERT_EQ(config.GetMonitorInformation(table), 0);
        // The record is shared with the source, so the sink set here stays attached when the tests
        // ask for a new map.
        table["Sys Log"]->mAlarmMonitor = &sink;
        // Makes the sink answer that it wants server names; the test below reads them from it.
        sink.wantsServers = true;
    }
    void TearDown() override
    {
        releaseRecords(config);
        dbl::DataSources::reset();
    }

    // Builds a change record whose old image names monitor 1, which is Sys Log. Tags left out of
    // newImage are then found in the old image.
    static CDBString record(const std::string& table, const std::string& action, const std::string& oldKey,
                            const std::string& newImage)
    {
        return CDBString("<table>" + table + "</table><action>" + action + "</action><time>1</time><old>" +
                         "<fkprocessnodeservice>" + oldKey + "</fkprocessnodeservice><tkmonitor>1</tkmonitor>" +
                         "<new>" + newImage);
    }

    CDatabaseConfigData config{"Orvex Plexor", nullptr, true};
    RecordingSink sink;
};

TEST_F(ChangeRecords, AppliesThisNodesAlarmConfigChanges)
{
    MonitorMap table;
    const std::string key = kService;
    // The new image has no tkmonitor, so the monitor comes from the old one.
    ASSERT_EQ(config.GetMonitorInformation(
                  table, record("alarmconfig", "U", key,
                                "<fkprocessnodeservice>" + key + "</fkprocessnodeservice><server>s1%s2</server>"
                                "<tkalarmseverity>5</tkalarmseverity><monitorstatus>t</monitorstatus>")),
              0);
    EXPECT_EQ(table["Sys Log"]->mAlarmSeverity, 5);
    EXPECT_TRUE(table["Sys Log"]->mMonitorEnabled);
    EXPECT_EQ(sink.serverNames(), (std::vector<std::string>{"s1", "s2", "", "", ""}));

    // Here "true" does not count as enabled, unlike "t" above. The severity is missing from the
    // record and becomes 0; the earlier 5 is not kept.
    ASSERT_EQ(config.GetMonitorInformation(table, record("alarmconfig", "U", key,
                                                         "<monitorstatus>true</monitorstatus>")),
              0);
    EXPECT_FALSE(table["Sys Log"]->mMonitorEnabled);
    EXPECT_EQ(table["Sys Log"]->mAlarmSeverity, 0);

    // Monitor 9 has no known name, so its record lands under the empty name. The insert is
    // accepted by the service key in its new image, although the old image says "ignored".
    const std::string insert = "<fkprocessnodeservice>" + key + "</fkprocessnodeservice><tkmonitor>9</tkmonitor>"
                               "<monitorstatus>t</monitorstatus><tkalarmseverity>2</tkalarmseverity>";
    ASSERT_EQ(config.GetMonitorInformation(table, record("alarmconfig", "I", "ignored", insert)), 0);
    ASSERT_TRUE(table.count(""));
    EXPECT_EQ(table[""]->mAlarmSeverity, 2);

    struct Refused {
        CDBString change;
        bool copied;
    };
    // A delete, another table and an unknown action return 86 and leave the map empty. A change
    // for another service returns 86 too, but the current records are still copied.
    const Refused refused[] = {
        {record("alarmconfig", "D", key, ""), false},
        {record("device", "U", key, ""), false},
        {record("alarmconfig", "UU", key, ""), false},
        {record("alarmconfig", "U", "another-service", "<monitorstatus>t</monitorstatus>"), true},
    };
    for (const Refused& r : refused) {
        MonitorMap out;
        EXPECT_EQ(config.GetMonitorInformation(out, r.change), 86) << r.change;
        EXPECT_EQ(out.empty(), !r.copied) << r.change;
    }
    MonitorMap out;
    // An empty change is no error: it returns 0 with the records as they are.
    EXPECT_EQ(config.GetMonitorInformation(out, CDBString("")), 0);
    EXPECT_FALSE(out.empty());
}

TEST(ConfigSources, WithoutDatabaseAndOnFailures)
{
    // With the database switched off, no data source has to be set.
    CDatabaseConfigData off("Orvex Plexor", "ignored", false);
    EXPECT_EQ(off.SetAppInfo("Other"), 0);
    std::string node = "unchanged";
    // A failed lookup leaves the caller's string untouched.
    EXPECT_EQ(off.GetNodeID(node), 7);
    EXPECT_EQ(node, "unchanged");
    // Settings given by hand go through the same "%" split, and the monitor counts as enabled.
    off.SetMonitorInformation("Sys Log", AlarmDefStruct::Warning, "h1%h2");
    MonitorMap table;
    ASSERT_EQ(off.GetMonitorInformation(table), 0);
    EXPECT_EQ(table["Sys Log"]->mServer[1], "h2");
    EXPECT_TRUE(table["Sys Log"]->mMonitorEnabled);
    releaseRecords(off);

    // A database without the schema: both queries fail.
    writeFile(testRoot() + "/noschema.sqlite", "");
    // SQLite opens an empty file as a database without tables, so connecting works and the queries
    // are what fails.
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(testRoot() + "/noschema.sqlite"));
    CDatabaseConfigData broken("Orvex Plexor", nullptr, true);
    EXPECT_EQ(broken.SetAppInfo("Orvex Plexor"), 85);
    MonitorMap none;
    EXPECT_EQ(broken.GetMonitorInformation(none), 83);
    dbl::DataSources::reset();

    writeFile(testRoot() + "/empty.xml", "");
    long content = 0, length = -1;
    bool flag = true;
    // The buffer's address comes back in a long, and the caller frees it, even for an empty file.
    // Length starts at -1 to show that the call really set it to 0.
    CRegistryConfigData registry;
    ASSERT_EQ(registry.GetCatalogContent((testRoot() + "/empty.xml").c_str(), content, length, flag), 0);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(flag);
    std::free(reinterpret_cast<void*>(content));
    EXPECT_EQ(registry.GetCatalogContent((testRoot() + "/none.xml").c_str(), content, length, flag), 6);
    // The base class reads no catalog and reports 36, while its cluster name is empty with a
    // result of 0.
    CConfigurationData base;
    EXPECT_EQ(base.GetCatalogContent("/x.xml", content, length, flag), 36);
    std::string cluster = "x";
    EXPECT_EQ(base.GetClusterID(cluster), 0);
    EXPECT_EQ(cluster, "");
    EXPECT_TRUE(registry.IsServiceEnterpriseWide("Some Cluster Service"));
    EXPECT_FALSE(registry.IsServiceEnterpriseWide("Orvex Plexor"));
}

} // namespace
