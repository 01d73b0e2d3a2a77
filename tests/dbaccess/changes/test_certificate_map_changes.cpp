// Certificate maps changed in the database: deletions and state changes
// reach "Plexor", and state changes that break the rules are written back,
// their own records then coming round once more.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include <functional>

#include "signals/SignalsZQStation.h"

namespace dbchanges {
namespace {

// addCertificates refers to these rows by pkid without inserting them, unlike node2, so the
// database the fixture sets up has to hold them already.
const char* const kNode1 = "5a1b6f00-0001-4000-8000-000000000001";
const char* const kEndUser = "5a1b6f00-0d04-4000-8000-000000000001";
const char* const kAppUser = "5a1b6f00-000a-4000-8000-000000000001";

struct Row {
    int state;
    std::string node;
    // Lets a check compare state and node in one go, so a correction that restores the state but
    // also moves the node still shows as a difference.
    bool operator==(const Row&) const = default;
};

// Declared in the namespace of Row so that GoogleTest finds it and prints a failed comparison as,
// for example, 3@node2 instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Row& r)
{
    return o << r.state << "@" << r.node;
}

// The certificate rows of both user kinds, a second node with its
// call-control server.
using Exec = std::function<void(const std::string&, const std::vector<plexor::test::Value>&)>;

// A free function that is handed exec, because two unrelated fixtures use it:
// CertificateMapChanges and ChangeTaskTest. The order follows the references: the node before the
// server that names it, and a map before its dynamic row. The end user's state is the caller's
// choice; the application user's is fixed at 1.
void addCertificates(const Exec& exec, int endUserState)
{
    exec("INSERT INTO ProcessNode (pkid, Name) VALUES ('node2', 'plexor-2')", {});
    exec("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dv2', 'DV2', 'node2', 2)", {});
    exec("INSERT INTO EndUserQLMXMap (pkid, InstanceID, fkEndUser, tkKeySize) VALUES ('eqm1', 'inst-end', ?, 2)",
           {kEndUser});
    exec("INSERT INTO EndUserQLMXMapDynamic (pkid, fkEndUserQLMXMap, fkProcessNode, UserState) VALUES "
           "('eqd1', 'eqm1', ?, ?)",
           {kNode1, endUserState});
    exec("INSERT INTO ApplicationUserQLMXMap (pkid, InstanceID, fkApplicationUser, tkKeySize) VALUES "
           "('aqm1', 'inst-app', ?, 2)",
           {kAppUser});
    exec("INSERT INTO ApplicationUserQLMXMapDynamic (pkid, fkApplicationUserQLMXMap, fkProcessNode, UserState) "
           "VALUES ('aqd1', 'aqm1', ?, 1)",
           {kNode1});
}

class CertificateMapChanges : public LiveChanges {
protected:
    void SetUp() override
    {
        LiveChanges::SetUp();
        // Set before the inserts, since the Dorvane row among them makes the task ask for links to
        // the new server.
        procs.setStartupEnvironment(&mNoLinks);
        const size_t before = handled();
        addCertificates([this](const std::string& sql, const std::vector<plexor::test::Value>& v) { exec(sql, v); }, 3);
        // Five records are awaited although addCertificates makes six inserts; the cluster tests
        // likewise insert into ProcessNode without waiting for a record. An insert added there may
        // need this number changed too.
        ASSERT_TRUE(handledMore(before, 5));
        ASSERT_NO_FATAL_FAILURE(settle());
        clearReceived();
    }
    // Reads the row from the database rather than from a notice, so it shows what a correction
    // really wrote. A missing row makes at() throw, which fails the test.
    Row endUserRow()
    {
        auto rows = this->rows("SELECT UserState, fkProcessNode FROM EndUserQLMXMapDynamic WHERE pkid = 'eqd1'");
        return Row{std::stoi(rows.at(0).at(0)), rows.at(0).at(1)};
    }
    struct NoLinks : dBProcsStartup {
        // Refusing the link opens no connection. The record of the new server then counts as
        // failed but still as handled, and handled records are what SetUp waits for.
        int addLink(unsigned, unsigned, const char*, int) override { return -1; }
        int startLink(unsigned, unsigned) override { return 0; }
    } mNoLinks;
    // Every record before a marker change is handled once the marker is.
    void noMoreRecords()
    {
        // Taken before the marker. With 10 records handled so far the marker must bring the count
        // to exactly 11; a correction that caused another correction would bring it to 12.
        const size_t before = handled();
        // No value changes, yet the update is relied on to yield one record of its own.
        exec("UPDATE RoutePartition SET Name = Name");
        ASSERT_TRUE(handledMore(before, 1));
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(handled(), before + 1) << "a correction came round again";
    }
};

// The cases are steps on one row and cannot be reordered: each starts from the state and node the
// previous one left, the first from 3 at kNode1 as SetUp inserted it. A move to state 1 is
// accepted at the same node only. At another node, 3 is restored, while 1 and 2 end as 2; the new
// node stays in the row either way.
TEST_P(CertificateMapChanges, BrokenStateChangesAreWrittenBackAndTheirRecordsAreTheOnlyNotice)
{
    struct Case {
        const char* name;
        int state;
        const char* node;
        size_t records;      // the change and, after a correction, its own record
        Row after;
        // States of the notices in order of arrival. A corrected change sends none itself, so {3}
        // means that just the correction's record was noticed.
        std::vector<int> noticed;
        const char* trace;
    };
    const Case cases[] = {
        {"3 to 1 at another node", 1, "node2", 2, {3, "node2"}, {3},
         " Invalid certticate state change detected. State changed back to UserState_CertCompromised  OldNode:"
         "5a1b6f00-0001-4000-8000-000000000001 NewNode:node2 OldState:3 NewState:1"},
        {"3 to 1 at the same node", 1, "node2", 1, {1, "node2"}, {1}, nullptr},
        {"1 to 1 at another node", 1, kNode1, 2, {2, kNode1}, {2},
         " Invalid certticate state change detected. State forced to UserState_Reconnect  OldNode:node2 NewNode:"
         "5a1b6f00-0001-4000-8000-000000000001 OldState:1 NewState:1"},
        {"2 to 1 at another node", 1, "node2", 2, {2, "node2"}, {2}, nullptr},
        {"2 to 1 at the same node", 1, "node2", 1, {1, "node2"}, {1}, nullptr},
        {"1 to 2 at another node", 2, kNode1, 1, {2, kNode1}, {2}, nullptr},
        {"neither state nor node", 2, kNode1, 1, {2, kNode1}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t ok = succeeded();
        ASSERT_NO_FATAL_FAILURE(change("UPDATE EndUserQLMXMapDynamic SET UserState = ?, fkProcessNode = ? WHERE pkid = 'eqd1'",
                                       {c.state, c.node}, c.records));
        // A rejected change counts as a success too: in the first case the change and its
        // correction add two.
        EXPECT_EQ(succeeded(), ok + c.records);
        ASSERT_NO_FATAL_FAILURE(noMoreRecords());
        EXPECT_EQ(endUserRow(), c.after);
        std::vector<int> noticed;
        for (const auto* n : manager.all<CtiQLMXChangeNotify>()) {
            noticed.push_back(static_cast<int>(n->mUserState));
            EXPECT_STREQ(n->mInstanceId.c_str(), "inst-end");
            EXPECT_EQ(n->mDbModificationType, CtiDbModification_Update);
            EXPECT_EQ(n->mSenderPid, dbPid);
        }
        // An empty list is a real expectation: when neither state nor node differs, the record
        // succeeds but nobody is told.
        EXPECT_EQ(noticed, c.noticed);
        if (c.trace) {
            // Exactly one, because the record of the correction must not be taken for a broken
            // change in its turn.
            EXPECT_EQ(log->count(c.trace), 1);
        }
    }
}

// The dynamic row goes first and its delete record counts as a failure; it is the delete of the
// map row that produces the notice.
TEST_P(CertificateMapChanges, ADeletedCertificateOfEitherUserKindIsNoticedWithItsInstance)
{
    struct Case {
        const char* dynamic;
        const char* map;
        const char* instance;
    };
    const Case cases[] = {{"EndUserQLMXMapDynamic", "EndUserQLMXMap", "inst-end"},
                          {"ApplicationUserQLMXMapDynamic", "ApplicationUserQLMXMap", "inst-app"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const size_t bad = failed();
        ASSERT_NO_FATAL_FAILURE(change(std::string("DELETE FROM ") + c.dynamic));
        EXPECT_EQ(failed(), bad + 1);
        ASSERT_NO_FATAL_FAILURE(change(std::string("DELETE FROM ") + c.map));
        const auto& n = manager.only<CtiQLMXChangeNotify>();
        EXPECT_STREQ(n.mInstanceId.c_str(), c.instance);
        EXPECT_EQ(n.mDbModificationType, CtiDbModification_Delete);
        // A map row has no state column among those inserted here, so the notice of its deletion
        // carries the initial state.
        EXPECT_EQ(n.mUserState, UserState_Initial);
        const SdlProcessId& to = n.mDestinationPid;
        EXPECT_EQ(to.appId(), 200u);
        EXPECT_EQ(to.instance(), 1u);
    }
}

PLEXOR_INSTANTIATE_BACKENDS(CertificateMapChanges);

// This suite is instantiated in test_change_task.cpp, not here. Records are fed by hand, so the
// inserted rows serve what the handler reads and writes back.
TEST_P(ChangeTaskTest, CertificateRecordsOfLongInstancesStrayMapsAndUnknownNodes)
{
    addCertificates([this](const std::string& sql, const std::vector<plexor::test::Value>& v) { exec(sql, v); }, 3);
    // The identifier is in no table, so the notice can have it only from the old image of the
    // record. Of its 300 characters the first 256 arrive.
    const std::string longId(300, 'i');
    const Image map = {{"pkid", "m"}, {"instanceid", longId}};
    ASSERT_NO_FATAL_FAILURE(feed(record("applicationuserqlmxmap", "D", now(), &map, nullptr)));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(std::string(manager.only<CtiQLMXChangeNotify>().mInstanceId.c_str()), longId.substr(0, 256));

    auto row = [](const char* map, const char* node, const char* state) {
        return Image{{"pkid", "d"}, {"fkenduserqlmxmap", map}, {"fkprocessnode", node}, {"userstate", state}};
    };
    struct Case {
        const char* name;
        const char* action;
        Image before, after;
        bool succeeds;
    };
    const Case cases[] = {
        {"map insert", "I", row("eqm1", kNode1, "3"), row("eqm1", kNode1, "3"), false},
        {"instance that cannot be read", "U", row("no-such-map", kNode1, "3"), row("no-such-map", kNode1, "1"), false},
        {"node not found", "U", row("eqm1", kNode1, "3"), row("eqm1", "no-such-node", "1"), true},
    };
    // Drops the notice of the long instance, which would otherwise spoil the count of zero at the
    // end.
    clearReceived();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The insert is fed for the map table, the two updates for the dynamic table whose columns
        // the image has.
        const char* table = c.action[0] == 'I' ? "enduserqlmxmap" : "enduserqlmxmapdynamic";
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        ASSERT_NO_FATAL_FAILURE(feed(record(table, c.action, now(), &c.before, &c.after)));
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + (c.succeeds ? 1 : 0));
    }
    // A node that cannot be found does not stop the correction: 3 to 1 with a differing node is
    // still a broken change, and the trace gives the unknown node as it came.
    EXPECT_EQ(log->count("State changed back to UserState_CertCompromised  OldNode:5a1b6f00-0001-4000-8000-000000000001 "
                         "NewNode:no-such-node OldState:3 NewState:1"),
              1);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(manager.count(), 0u);
    auto rows = this->rows("SELECT UserState, fkProcessNode FROM EndUserQLMXMapDynamic WHERE pkid = 'eqd1'");
    // The correction writes the state and leaves the node column alone: the row keeps kNode1
    // although the record named another node.
    EXPECT_EQ(rows.at(0).at(0), "3");
    EXPECT_EQ(rows.at(0).at(1), kNode1);
}

}  // namespace
}  // namespace dbchanges
