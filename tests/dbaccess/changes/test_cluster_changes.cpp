// Call-control servers, groups and their members changed in the database:
// the links a new server gets, the cache's group notices, and the devices of
// every pool that uses a changed group.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace dbchanges {
namespace {

// Group, pool and server of the demo data: the tests use them without inserting them.
const char* const kGroup = "5a1b6f22-0011-4000-8000-000000000001";
const char* const kPool = "5a1b6f22-0013-4000-8000-000000000001";
const char* const kDemoServer = "5a1b6f00-0002-4000-8000-000000000001";

// The link control as the procedures see it: records what is added.
struct RecordedLinks : dBProcsStartup {
    struct Link {
        unsigned node, app;
        std::string host;
        int port;
    };
    // Notes the request before answering, so a refused link is recorded as well. A null host is
    // kept as an empty string, since std::string cannot be built from null.
    int addLink(unsigned node, unsigned app, const char* host, int port) override
    {
        std::lock_guard<std::mutex> g(lock);
        added.push_back({node, app, host ? host : "", port});
        return refuse ? -1 : 0;
    }
    int startLink(unsigned, unsigned) override { return 0; }
    int linkAdminState(unsigned, unsigned) override { return 0; }
    // Returns a copy made under the lock, so the test can look through it while the task may still
    // be adding.
    std::vector<Link> links()
    {
        std::lock_guard<std::mutex> g(lock);
        return added;
    }
    std::mutex lock;
    std::vector<Link> added;
    // Set before the change it is meant for; the insert of a server then fails as a whole.
    bool refuse = false;
};

class ClusterChanges : public LiveChangeTaskTest {
protected:
    void SetUp() override
    {
        LiveChangeTaskTest::SetUp();
        // Follows the base set-up and precedes any change, so no server inserted by a test asks
        // the real link control for a connection.
        procs.setStartupEnvironment(&links);
        // Two different ports, so that the tests can tell the two links of a server apart.
        procs.mDVNSDLListeningPort = 2555;
        procs.mCTISDLListeningPort = 8003;
    }
    void change(const std::string& sql, size_t records = 1)
    {
        // Read before the statement runs; read afterwards, it might already include the new record
        // and the wait would never be met.
        const size_t before = handled();
        exec(sql);
        ASSERT_TRUE(handledMore(before, records)) << sql;
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    // Gives one entry per notice, so comparing with {2} checks two things at once: a single notice
    // came, and it counted two devices.
    std::vector<uint32_t> poolCounts(const Probe& p)
    {
        std::vector<uint32_t> out;
        for (const auto* n : p.all<CtiDbDevicePoolChangeNotify>()) out.push_back(n->mDeviceCount);
        return out;
    }
    RecordedLinks links;
};

TEST_P(ClusterChanges, AServerAddedWhileRunningGetsItsLinksAndOtherServerChangesAreIgnored)
{
    // The node has to exist before the server, because the host name of the links is taken from
    // it. It goes through exec and not change, which would wait for a record.
    exec("INSERT INTO ProcessNode (pkid, Name) VALUES ('node5', 'dorvane-5')");
    const size_t ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dv5', 'DV5', 'node5', 5)"));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), static_cast<int>(ok) + 1);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDorvane NodPkid=node5 NodeId=5"), 1);
    const auto added = links.links();
    // One server gets two links, one for each listening port set in SetUp; the size is asserted
    // first because the entries are indexed below.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].node, 5u);
    EXPECT_EQ(added[0].app, 100u);
    EXPECT_EQ(added[0].host, "dorvane-5");
    EXPECT_EQ(added[0].port, 2555);
    EXPECT_EQ(added[1].node, 5u);
    EXPECT_EQ(added[1].port, 8003);

    for (const char* sql : {"UPDATE Dorvane SET Name = 'DV5b' WHERE pkid = 'dv5'", "DELETE FROM Dorvane WHERE pkid = 'dv5'"}) {
        SCOPED_TRACE(sql);
        const int ignored = log->count("CTIDbChangeNotify::ProcessDbChangeForDorvane Update/Delete Ignored");
        ASSERT_NO_FATAL_FAILURE(change(sql));
        // An ignored update or delete still counts as a success, which the failure count of zero
        // at the end confirms.
        EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDorvane Update/Delete Ignored"), ignored + 1);
    }
    EXPECT_EQ(links.links().size(), 2u);
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), 0);
}

// Only the link control's refusal differs from the test above, so the failure comes from addLink
// returning -1.
TEST_P(ClusterChanges, AServerWhoseLinksCannotBeAddedFails)
{
    links.refuse = true;
    exec("INSERT INTO ProcessNode (pkid, Name) VALUES ('node6', 'dorvane-6')");
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dv6', 'DV6', 'node6', 6)"));
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), 1);
}

TEST_P(ClusterChanges, OnlyADeletedGroupReachesTheCache)
{
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO DorvaneGroup (pkid, Name) VALUES ('g7', 'Seven')"));
    ASSERT_NO_FATAL_FAILURE(change("UPDATE DorvaneGroup SET Name = 'Seven b' WHERE pkid = 'g7'"));
    // The insert is traced with this wording too, so the insert and the update together make two.
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDorvaneGroup Update/Delete Ignored"), 2);
    EXPECT_EQ(cacheProcess.count(), 0u);
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM DorvaneGroup WHERE pkid = 'g7'"));
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeZQGroupDeletedNotify>().mZQGroupPkid.c_str(), "g7");
}

TEST_P(ClusterChanges, AMemberAddedOrRemovedReachesTheCacheBeforeThePoolsOfItsGroupAreToldTheirDevices)
{
    exec("INSERT INTO ProcessNode (pkid, Name) VALUES ('node3', 'dorvane-3')");
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Dorvane (pkid, Name, fkProcessNode, CtiID) VALUES ('dv3', 'DV3', 'node3', 3)"));
    // The new server belongs to no group yet; what its insert caused is dropped so that the checks
    // below see the member's notices alone.
    clearReceived();

    // The demo group serves the demo pool with its two phones.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES "
                                   "('m3', '" + std::string(kGroup) + "', 'dv3', 2)"));
    const auto& added = cacheProcess.only<CtiDbChangeZQGroupMemberAddedNotify>();
    EXPECT_STREQ(added.mZQGroupMemberPkid.c_str(), "m3");
    EXPECT_STREQ(added.mZQGroupPkid.c_str(), kGroup);
    EXPECT_STREQ(added.mZQPkid.c_str(), "dv3");
    EXPECT_EQ(added.mPriority, 2);
    EXPECT_STREQ(added.mNodeName.c_str(), "dorvane-3");
    EXPECT_EQ(added.mNodeId, 3);
    // Asserted, not expected, because the first notice is taken by index below. One pool with its
    // two phones gives {2}.
    ASSERT_EQ(poolCounts(registrationManager), std::vector<uint32_t>{2});
    EXPECT_EQ(poolCounts(deviceLineManager), std::vector<uint32_t>{2});
    const auto& told = *registrationManager.all<CtiDbDevicePoolChangeNotify>()[0];
    EXPECT_STREQ(told.mDevicePoolPkid.c_str(), kPool);
    // The node list is built from the group's members: the existing server's node 1 comes first,
    // then the new member's node 3.
    EXPECT_EQ(told.mNodeIds[0], 1u);
    EXPECT_EQ(told.mNodeIds[1], 3u);

    clearReceived();
    // Even a changed priority, which the member notice carries, tells nobody until a member is
    // added or removed.
    ASSERT_NO_FATAL_FAILURE(change("UPDATE DorvaneGroupMember SET Priority = 9 WHERE pkid = 'm3'"));
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDorvaneGroupMember Update Ignored"), 1);
    EXPECT_EQ(cacheProcess.count() + registrationManager.count() + deviceLineManager.count(), 0u);

    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM DorvaneGroupMember WHERE pkid = 'm3'"));
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeZQGroupMemberDeletedNotify>().mZQGroupMemberPkid.c_str(), "m3");
    ASSERT_EQ(poolCounts(registrationManager), std::vector<uint32_t>{2});
    // The second place falls back to 0, which stands for no node. Had the group been read before
    // the row was gone, it would still hold 3.
    EXPECT_EQ(registrationManager.all<CtiDbDevicePoolChangeNotify>()[0]->mNodeIds[1], 0u) << "read after the delete";
    EXPECT_EQ(poolCounts(deviceLineManager), std::vector<uint32_t>{2});
}

PLEXOR_INSTANTIATE_BACKENDS(ClusterChanges);

// ---------------------------------------------------------------- records fed to the task

TEST_P(ChangeTaskTest, AMemberWhoseServerCannotBeReadSendsNoMemberNoticeButThePoolsAreReadAllTheSame)
{
    // The server does not exist, so its node name and number cannot be found and the member notice
    // cannot be filled.
    const Image member = {{"pkid", "m9"}, {"fkdorvanegroup", kGroup}, {"fkdorvane", "no-such-server"}, {"priority", "1"}};
    const int failures = log->count(" ERROR: ProcessDbChanges returned FAILURE");
    ASSERT_NO_FATAL_FAILURE(feed(record("dorvanegroupmember", "I", now(), nullptr, &member)));
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), failures + 1);
    ASSERT_TRUE(eventually([&] { return deviceLineManager.count() == 1; }));
    EXPECT_EQ(cacheProcess.count(), 0u);
    // The two halves of the handler are independent: the record fails for the missing server, yet
    // the group's pool is still told with both phones.
    EXPECT_EQ(registrationManager.only<CtiDbDevicePoolChangeNotify>().mDeviceCount, 2u);
}

// Pool pa has no device, pb has one of a model with CTI support and pc has one without, so the
// pool query must leave pa and pc out.
TEST_P(ChangeTaskTest, OfThreePoolsOfAGroupOnlyTheOneWithCtiDevicesIsTold)
{
    exec("INSERT INTO DorvaneGroup (pkid, Name) VALUES ('g8', 'Eight')");
    // Gives the group a real member, separate from the m8 that the fed record reports as deleted.
    exec("INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES ('m8a', 'g8', ?, 1)",
         {kDemoServer});
    for (const char* pool : {"pa", "pb", "pc"})
        exec("INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup) VALUES (?, ?, 'g8')", {pool, pool});
    exec("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, fkDevicePool) VALUES "
         "('d-b', 'SEPBB0001', 7, 0, 1, 'pb')");
    // A device of a model without CTI support does not count.
    exec("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, fkDevicePool) VALUES "
         "('d-c', 'SEPCC0001', 9999, 0, 1, 'pc')");
    // No such row was ever stored: the cache is told the pkid found in the image.
    const Image member = {{"pkid", "m8"}, {"fkdorvanegroup", "g8"}, {"fkdorvane", kDemoServer}, {"priority", "1"}};
    const Image none;
    ASSERT_NO_FATAL_FAILURE(feed(record("dorvanegroupmember", "D", now(), &member, &none)));
    ASSERT_TRUE(eventually([&] { return deviceLineManager.count() == 1; }));
    // Gives unwanted notices for pa and pc time to arrive; checked at once, they might be missed.
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& told = registrationManager.only<CtiDbDevicePoolChangeNotify>();
    EXPECT_STREQ(told.mDevicePoolPkid.c_str(), "pb");
    ASSERT_EQ(told.mDeviceNames.size(), 1u);
    EXPECT_STREQ(told.mDeviceNames[0].c_str(), "SEPBB0001");
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeZQGroupMemberDeletedNotify>().mZQGroupMemberPkid.c_str(), "m8");
}

// The old image lacks the server and the priority, so a deletion must manage with the member's and
// the group's keys. An empty new image is passed instead of none, and reading the group from there
// would find no pool.
TEST_P(ChangeTaskTest, AMemberDeleteReadsItsGroupFromTheOldImageBehindTheBareNewMarker)
{
    const Image member = {{"pkid", "m1"}, {"fkdorvanegroup", kGroup}};
    const Image none;
    ASSERT_NO_FATAL_FAILURE(feed(record("dorvanegroupmember", "D", now(), &member, &none)));
    ASSERT_TRUE(eventually([&] { return deviceLineManager.count() == 1; }));
    EXPECT_STREQ(registrationManager.only<CtiDbDevicePoolChangeNotify>().mDevicePoolPkid.c_str(), kPool);
}

// The tables are known, so the records get past the dispatcher and are turned down by the
// handlers, each of which traces its own name.
TEST_P(ChangeTaskTest, UnknownActionsOnTheClusterTablesFailAndSendNothing)
{
    const Image row = {{"pkid", "x"}, {"fkdorvanegroup", kGroup}};
    const std::pair<const char*, const char*> tables[] = {{"dorvane", "Dorvane"},
                                                          {"dorvanegroup", "DorvaneGroup"},
                                                          {"dorvanegroupmember", "DorvaneGroupMember"}};
    for (const auto& [table, handler] : tables) {
        SCOPED_TRACE(table);
        const int failures = log->count(" ERROR: ProcessDbChanges returned FAILURE");
        ASSERT_NO_FATAL_FAILURE(feed(record(table, "Q", now(), &row, &row)));
        // Compared with a count taken in the same pass, as all three tables leave this same line.
        EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), failures + 1);
        EXPECT_EQ(log->count(std::string("CTIDbChangeNotify::ProcessDbChangeFor") + handler + " Unknown Change Action Q"), 1);
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    // Checked once after the loop, because a notice from any of the three would still be counted
    // here.
    EXPECT_EQ(cacheProcess.count() + registrationManager.count() + deviceLineManager.count(), 0u);
}

}  // namespace
}  // namespace dbchanges

namespace dbchanges {
namespace {

class DirectoryChanges : public LiveChangeTaskTest {};

// Runs on real database changes, so it covers the text of the captured records as well as the
// notices.
TEST_P(DirectoryChanges, ADirectoryPasswordChangeReachesTheDirectoryWithoutItsTextInAnyLine)
{
    size_t before = handled();
    exec("INSERT INTO LDAPAuthentication (pkid, LDAPDN, LDAPPassword) VALUES ('l1', 'cn=manager', 'Initial7pw')");
    exec("UPDATE LDAPAuthentication SET LDAPPassword = 'Manager5ecret' WHERE pkid = 'l1'");
    exec("INSERT INTO LDAPAuthenticationHost (pkid, HostName, PortNumber) VALUES ('h1', 'ldap.example', 389)");
    // Three statements, three records: both changes to the same row are reported, not just the
    // last.
    ASSERT_TRUE(handledMore(before, 3));
    ASSERT_NO_FATAL_FAILURE(settle());
    std::vector<std::string> tables;
    for (const auto* n : directory.all<CtiDbLDAPConfigNotify>()) tables.emplace_back(n->mLDAPTable.c_str());
    // The notices arrive in the order of the changes, and the table name is what tells them apart.
    EXPECT_EQ(tables, (std::vector<std::string>{"ldapauthentication", "ldapauthentication", "ldapauthenticationhost"}));
    // Taken records are written to the trace, so a password contained in one would show up there.
    // Both the inserted and the updated text are looked for.
    EXPECT_EQ(log->count("Manager5ecret"), 0);
    EXPECT_EQ(log->count("Initial7pw"), 0);
}

PLEXOR_INSTANTIATE_BACKENDS(DirectoryChanges);

}  // namespace
}  // namespace dbchanges
