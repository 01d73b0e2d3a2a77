// The status table access: provider, device and line activities, the
// service parameters, the purge interval, the purge, change notification and
// shutdown.

#include "AccessFixture.h"

#include "platform/CDBNotifyClient.h"
#include "support/Eventually.h"
#include "support/pg/ConfigDatabase.h"

using namespace vtxtest;

namespace {

// Copies the provider row at an offset. Offsets count from 1, so offset 1 is the first row added.
// A function that returns a value can't use ASSERT_TRUE, so a failed copy is recorded as a failure
// and the default element goes back to the caller's own checks.
PlexorProviderElement providerRow(VtxPlexorAccess& a, int offset)
{
    PlexorProviderElement e;
    EXPECT_TRUE(a.providerTable().getCopy(offset, e));
    return e;
}

}  // namespace

// The map finds a provider by its connection id, so the second Opened for connection 12 rewrites
// the row at offset 1 instead of adding one. The counts per status follow the row: open reads 1,
// 1, then 0, and closed ends at 1.
TEST_F(AccessTest, ProviderOpenedTwiceUpdatesItsRowInPlace)
{
    make();
    access->ProviderOpenActivity(Opened, 12, "app", "10.0.0.5", "", "demo", 0, 1000);
    PlexorProviderTable& t = access->providerTable();
    EXPECT_EQ(t.getNumberofTotalElements(), 1);
    EXPECT_EQ(t.getStatusCount(VTX_CTI_OPEN), 1);
    auto row = providerRow(*access, 1);
    EXPECT_EQ(row.CTIconnectionId, 12);
    EXPECT_EQ(row.openStatus, VTX_CTI_OPEN);
    EXPECT_EQ(row.ipAddr, vtxInetAddr("10.0.0.5"));
    EXPECT_STREQ(row.LoginUserId, "demo");
    EXPECT_EQ(row.ActTime, 1000);
    access->ProviderOpenActivity(Opened, 12, "app", "10.0.0.5", "", "demo", 0, 2000);
    EXPECT_EQ(t.getNumberofTotalElements(), 1);
    EXPECT_EQ(t.getStatusCount(VTX_CTI_OPEN), 1);
    row = providerRow(*access, 1);
    // The sequence number proves the row was kept. Deleting it and adding another would also leave
    // one row, but with sequence number 2.
    EXPECT_EQ(row.SequenceNumber, 1);
    EXPECT_EQ(row.ActTime, 2000);
    // Closed with room (one day, 3000 rows by default) turns it in place.
    access->ProviderOpenActivity(Closed, 12, "app", "10.0.0.5", "", "demo", 3, 3000);
    EXPECT_EQ(t.getStatusCount(VTX_CTI_OPEN), 0);
    EXPECT_EQ(t.getStatusCount(VTX_CTI_CLOSED), 1);
    row = providerRow(*access, 1);
    EXPECT_EQ(row.SequenceNumber, 1);
    EXPECT_EQ(row.openStatus, VTX_CTI_CLOSED);
    EXPECT_EQ(row.reasonCode, 3);
    // Three activities, three raises of the state id.
    EXPECT_EQ(access->statusFile().plexorStateId(), 3);
}

// An empty IPv4 text leaves ipAddr at 0xFFFFFFFF, the value inet_addr gives for text that is no
// address. The IPv6 text is stored as it came and also in full, eight groups of four digits, so
// the zeros that "::1" leaves out are written.
TEST_F(AccessTest, IPv6ClientAddressesInBothForms)
{
    make();
    access->ProviderOpenActivity(Opened, 4, "app", "", "::1", "demo", 0, 1);
    auto row = providerRow(*access, 1);
    EXPECT_STREQ(row.szIPv6, "::1");
    EXPECT_STREQ(row.szExpandedIPv6, "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(row.ipAddr, 0xFFFFFFFFu);
}

TEST_F(AccessTest, WithoutAStorePeriodClosedRowsGo)
{
    // Set before make(), because the access reads its parameters while it is being made. With a
    // period of 0 a row that stops being open is deleted at once, although the default limit of
    // 3000 rows leaves plenty of room.
    param("VtxUnusedCTIDeviceStorePeriod", "0");
    make();
    EXPECT_EQ(access->storePeriod(), 0);
    access->ProviderOpenActivity(Opened, 12, "app", "10.0.0.5", "", "demo", 0, 1);
    access->ProviderOpenActivity(Closed, 12, "app", "10.0.0.5", "", "demo", 3, 2);
    EXPECT_EQ(access->providerTable().getNumberofTotalElements(), 0);
    mmfIndexData v;
    // The map entry must go with its row, or the next activity of connection 12 would be led to a
    // slot it no longer owns.
    EXPECT_FALSE(access->providerMap().IsThere(12, v));
    // Connections 13 and 14 were never opened. With no store period, Closed and OpenFailed for an
    // unknown object add nothing to the three tables, while under the default settings a Closed
    // adds a closed row.
    access->ProviderOpenActivity(Closed, 13, "app", "10.0.0.5", "", "demo", 3, 2);
    access->ProviderOpenActivity(OpenFailed, 14, "app", "10.0.0.5", "", "demo", 3, 2);
    access->DeviceOpenActivity(Closed, 13, "SEP1", "app", "", "", false, 7, 0, 2);
    access->LineOpenActivity(OpenFailed, 13, "1000", "SEP1", "app", 0, 2);
    EXPECT_EQ(access->providerTable().getNumberofTotalElements(), 0);
    EXPECT_EQ(access->deviceTable().getNumberofTotalElements(), 0);
    EXPECT_EQ(access->lineTable().getNumberofTotalElements(), 0);
}

TEST_F(AccessTest, UnusedRowsAreKeptUpToTheLimit)
{
    // The period stays at its default of one day, so here the count decides and not the age. SEP1
    // and SEP2 turn closed in place; SEP3 then finds two unused rows, which is the limit, and is
    // deleted instead.
    param("VtxMaxNumUnusedCTIRecords", "2");
    make();
    EXPECT_EQ(access->maxUnusedRecords(), 2u);
    for (const char* d : {"SEP1", "SEP2", "SEP3"}) access->DeviceOpenActivity(Opened, 5, d, "app", "", "", true, 7, 0, 1);
    access->DeviceOpenActivity(Closed, 5, "SEP1", "app", "", "", true, 7, 0, 2);
    access->DeviceOpenActivity(Closed, 5, "SEP2", "app", "", "", true, 7, 0, 2);
    PlexorDeviceTable& t = access->deviceTable();
    EXPECT_EQ(t.getStatusCount(VTX_CTI_CLOSED), 2);
    access->DeviceOpenActivity(Closed, 5, "SEP3", "app", "", "", true, 7, 0, 2);
    EXPECT_TRUE(traced("Deleting element SeqNo=3 DeviceName=SEP3"));
    EXPECT_EQ(t.getNumberofTotalElements(), 2);
    EXPECT_EQ(t.getStatusCount(VTX_CTI_CLOSED), 2);
    // Both ways of leaving the open state have to lower the open count: two rows were turned and
    // one was deleted, so 3 falls to 0.
    EXPECT_EQ(t.getStatusCount(VTX_CTI_OPEN), 0);
    mmfIndexData v;
    EXPECT_FALSE(access->deviceMap().IsThere("SEP3", 5, v));
}

// An OpenFailed for a known row leaves its times alone: 900 is passed, yet ltime and ActTime stay
// at 500. The purge goes by a row's time, so a failed row ages from its last open, not from the
// failure.
TEST_F(AccessTest, OpenFailedChangesOnlyStatusAndReason)
{
    make();
    access->LineOpenActivity(Opened, 8, "1000", "SEP1", "app", 0, 500);
    access->LineOpenActivity(OpenFailed, 8, "1000", "SEP1", "app", 0x8CCC0071, 900);
    PlexorLineElement row;
    ASSERT_TRUE(access->lineTable().getCopy(1, row));
    EXPECT_EQ(row.openStatus, VTX_CTI_OPEN_FAILED);
    // reasonCode is a signed 32-bit field and 0x8CCC0071 is above 0x7FFFFFFF, so it reads back
    // negative. The cast compares the same bits as an unsigned value.
    EXPECT_EQ(static_cast<uint32_t>(row.reasonCode), 0x8CCC0071u);
    EXPECT_EQ(row.ltime, 500);
    EXPECT_EQ(row.ActTime, 500);
    EXPECT_STREQ(row.deviceName, "SEP1");
    EXPECT_EQ(access->lineTable().getStatusCount(VTX_CTI_OPEN_FAILED), 1);
    EXPECT_EQ(access->lineTable().getStatusCount(VTX_CTI_OPEN), 0);
    // Closed for an unknown object with room adds a closed row.
    access->ProviderOpenActivity(Closed, 99, "app", "10.0.0.1", "", "u", 3, 7);
    EXPECT_EQ(providerRow(*access, 1).openStatus, VTX_CTI_CLOSED);
    EXPECT_EQ(access->providerTable().getStatusCount(VTX_CTI_CLOSED), 1);
}

// A map entry holds an offset and a sequence number, and it counts only while the slot still holds
// the row with that number. The first half covers a slot that was freed, the second a slot that
// was given to another row.
TEST_F(AccessTest, StaleMapEntriesAreDroppedAndANewRowAdded)
{
    make();
    access->ProviderOpenActivity(Opened, 1, "app", "10.0.0.1", "", "u", 0, 1);
    // The row is deleted behind the map's back.
    ASSERT_TRUE(access->providerTable().DeleteElement(1, 1));
    access->ProviderOpenActivity(Opened, 1, "app", "10.0.0.1", "", "u", 0, 2);
    auto row = providerRow(*access, 1);
    // The freed slot at offset 1 is used again, so the offset can't tell the old row from the new
    // one. The sequence number can: it goes from 1 to 2 and is not reused.
    EXPECT_EQ(row.SequenceNumber, 2);
    EXPECT_FALSE(row.deleted);
    mmfIndexData v;
    ASSERT_TRUE(access->providerMap().IsThere(1, v));
    EXPECT_EQ(v.seqNum, 2);
    // A device's slot now holds another row.
    access->DeviceOpenActivity(Opened, 1, "SEP1", "app", "", "", false, 7, 0, 1);
    ASSERT_TRUE(access->deviceTable().DeleteElement(1, 1));
    PlexorDeviceElement other;
    // This row is added straight to the table, without the map. It takes offset 1 with sequence
    // number 2, while the map still says offset 1, number 1 for SEP1.
    ASSERT_EQ(access->deviceTable().AddNewElement(other), 1);
    access->DeviceOpenActivity(Opened, 1, "SEP1", "app", "", "", false, 7, 0, 1);
    ASSERT_TRUE(access->deviceMap().IsThere("SEP1", 1, v));
    // SEP1 must not overwrite the other row, so it gets the next free slot, offset 2, and sequence
    // number 3, and its map entry is replaced.
    EXPECT_EQ(v.offset, 2);
    EXPECT_EQ(v.seqNum, 3);
    // dev1 of connection 17 and dev11 of connection 7 are two rows.
    access->DeviceOpenActivity(Opened, 17, "dev1", "app", "", "", false, 7, 0, 1);
    access->DeviceOpenActivity(Opened, 7, "dev11", "app", "", "", false, 7, 0, 1);
    // Joined without a separator, both pairs would give the key "dev117" and share one row. The
    // four rows are the one added directly, SEP1, dev1 and dev11.
    EXPECT_EQ(access->deviceTable().getNumberofTotalElements(), 4);
}

// The forging has to follow make(), since creating a table writes 500 into this field. With 499
// there, no slot can be handed out, and an activity ends with a trace and no row.
TEST_F(AccessTest, NoOffsetLeavesTheTablesAsTheyWere)
{
    make();
    // A table whose slots can't be used (its stated size forged) has no offset.
    for (const char* base : {kPlexorProviderTableName, kPlexorDeviceTableName, kPlexorLineTableName})
        ASSERT_TRUE(poke(plexorShmName(std::string(base) + "INFOFILE"), 60, 499));
    access->ProviderOpenActivity(Opened, 1, "app", "10.0.0.1", "", "u", 0, 1);
    access->DeviceOpenActivity(Opened, 1, "SEP1", "app", "", "", false, 7, 0, 1);
    access->LineOpenActivity(Opened, 1, "1000", "SEP1", "app", 0, 1);
    EXPECT_TRUE(traced("Failed to Add a New Provider. No Offset Available"));
    EXPECT_TRUE(traced("Failed to Add a New Device. No Offset Available "));
    EXPECT_TRUE(traced("add new LineOpenActivity failed for no offset available"));
    EXPECT_EQ(access->providerTable().getNumberofTotalElements(), 0);
    // A failed add must not leave half its work behind: neither the open count nor the map may
    // mention a provider that has no row.
    EXPECT_EQ(access->providerTable().getStatusCount(VTX_CTI_OPEN), 0);
    EXPECT_EQ(access->providerMap().size(), 0u);
}

// Three outcomes of a read are kept apart: a parameter that is absent takes its default, one that
// is present is used, and a query that fails changes nothing.
TEST_F(AccessTest, ServiceParameters)
{
    make();
    EXPECT_EQ(access->storePeriod(), 86400);
    EXPECT_EQ(access->maxUnusedRecords(), 3000u);
    EXPECT_TRUE(traced("Could not get OtherDeviceStorePeriod from DB, setting to default value"));
    EXPECT_TRUE(traced("Could not get Max limit on records from database, setting to default value.."));
    struct Case {
        const char* days;
        // Days become seconds, times 86400, held to the 32-bit range. 2 days give 172800; 30000
        // days would be 2592000000, so the result stops at 2147483647. The lowest value is written
        // as a subtraction because 2147483648 does not fit an int.
        int32_t seconds;
    } cases[] = {{"2", 172800}, {"30000", 2147483647}, {"-30000", -2147483647 - 1}, {"0", 0}};
    for (const auto& c : cases) {
        param("VtxUnusedCTIDeviceStorePeriod", c.days);
        param("VtxMaxNumUnusedCTIRecords", "17");
        access->UpdateServiceParams();
        EXPECT_EQ(access->storePeriod(), c.seconds) << c.days;
        EXPECT_EQ(access->maxUnusedRecords(), 17u);
    }
    // The first day count that no longer fits: 24855 days are 2147472000 seconds, and 24856 would
    // be 2147558400.
    EXPECT_EQ(vtxStorePeriodSeconds(24856), 2147483647);
    // A failed query keeps the values in force.
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(root.file("/no/such/folder/x.db")));
    access->UpdateServiceParams();
    // 17 and 0 come from the last case of the loop. Treating the failed query like absent
    // parameters would show 3000 and 86400 here.
    EXPECT_EQ(access->maxUnusedRecords(), 17u);
    EXPECT_EQ(access->storePeriod(), 0);
}

// The defaults are applied by a read that works and finds no value. If the first read fails, both
// values are still 0, so a Closed has no room and adds no row. The data source is therefore
// changed before make().
TEST_F(AccessTest, BeforeAFirstSuccessfulReadNothingIsKept)
{
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(root.file("/no/such/folder/x.db")));
    make();
    EXPECT_EQ(access->storePeriod(), 0);
    EXPECT_EQ(access->maxUnusedRecords(), 0u);
    access->ProviderOpenActivity(Closed, 3, "app", "10.0.0.1", "", "u", 3, 1);
    EXPECT_EQ(access->providerTable().getNumberofTotalElements(), 0);
}

// The interval is the time from now to the next purge time, in milliseconds, with mLocal as the
// local time in seconds since midnight.
TEST_F(AccessTest, CleanupInterval)
{
    make();
    struct Case {
        const char* time;  // empty: no row
        int local;
        // At 22:30 the next 22:00 is 23.5 hours away, 84600 seconds; exactly at 22:00 the wait is
        // 0, not a whole day. "7:30" and "-1:00" are refused and the default of 22:00 is used, one
        // hour from 21:00; taken as a time, 7:30 would give 37800000. "ab:cd" counts as midnight,
        // so at midnight the wait is 0.
        uint32_t ms;
    } cases[] = {
        {"", 21 * 3600, 3600000},
        {"22:00", 22 * 3600 + 1800, 84600000},
        {"22:00", 22 * 3600, 0},
        {"03:15", 4 * 3600, (23 * 3600 + 15 * 60) * 1000u},
        {"7:30", 21 * 3600, 3600000},
        {"-1:00", 21 * 3600, 3600000},
        {"ab:cd", 0, 0},
    };
    for (const auto& c : cases) {
        param("VtxCleanupTimeOftheDay", c.time);
        clock->mLocal = c.local;
        EXPECT_EQ(access->CalculateCleanupTimeoutInterval(), c.ms) << c.time << " at " << c.local;
    }
    EXPECT_TRUE(traced("Purge time returned from database incorrect, using default purge time value"));
    // Without a local time the current time counts as 0, midnight, so a purge at 01:00 is 3600
    // seconds away.
    clock->mLocalOk = false;
    param("VtxCleanupTimeOftheDay", "01:00");
    EXPECT_EQ(access->CalculateCleanupTimeoutInterval(), 3600000u);
    EXPECT_TRUE(traced("localtime_r returns null,set CurrentLocalTimeInSecs to 0"));
    EXPECT_TRUE(traced("-->VtxPlexorAccess::CalculateCleanupTimeoutInterval"));
}

// A row is purged when it is not open and its age has reached the store period, here the default
// 86400 seconds. Provider 1 is five days old but open and stays; provider 2 is closed and exactly
// 86400 old and goes; provider 3 is closed but one second younger and stays.
TEST_F(AccessTest, PurgeRemovesOldUnusedRowsOnly)
{
    make();
    const time_t now = clock->mNow;
    access->ProviderOpenActivity(Opened, 1, "app", "10.0.0.1", "", "u", 0, static_cast<long>(now - 5 * 86400));
    access->ProviderOpenActivity(Opened, 2, "app", "10.0.0.2", "", "u", 0, static_cast<long>(now - 86400));
    access->ProviderOpenActivity(Closed, 2, "app", "10.0.0.2", "", "u", 3, static_cast<long>(now - 86400));
    access->ProviderOpenActivity(Closed, 3, "app", "10.0.0.3", "", "u", 3, static_cast<long>(now - 86399));
    access->DeviceOpenActivity(Opened, 1, "SEP1", "app", "", "", false, 7, 0, static_cast<long>(now - 90000));
    // OpenFailed keeps the time of the open before it, 90000 seconds ago, so this device is old
    // enough to go.
    access->DeviceOpenActivity(OpenFailed, 1, "SEP1", "app", "", "", false, 7, 5, static_cast<long>(now - 90000));
    access->LineOpenActivity(Opened, 1, "1000", "SEP1", "app", 0, static_cast<long>(now - 90000));
    access->LineOpenActivity(Closed, 1, "1000", "SEP1", "app", 0, static_cast<long>(now - 90000));
    const int32_t before = access->statusFile().plexorStateId();
    access->CleanupDeviceTables();
    // Three rows in three tables are deleted, but the state id rises once for the whole purge.
    EXPECT_EQ(access->statusFile().plexorStateId(), before + 1);
    EXPECT_TRUE(traced("updated PlexorStateId"));
    // In these traces status 2 is a closed row and status 3 a failed open.
    EXPECT_TRUE(traced("Purge: Deleted PlexorProvider Entry with seq#: 2 connectionId=2 status=2"));
    EXPECT_TRUE(traced("Purge: Deleted PlexorDevice Entry with seq#: 1 deviceName=SEP1 connectionId=1 status=3"));
    EXPECT_TRUE(traced("Purge: Deleted PlexorLine Entry with seq#: 1 deviceName=SEP1 directoryNumber=1000 connectionId=1 status=2"));
    PlexorProviderTable& p = access->providerTable();
    EXPECT_EQ(p.getNumberofTotalElements(), 2);
    EXPECT_EQ(p.getStatusCount(VTX_CTI_CLOSED), 1);
    EXPECT_EQ(access->deviceTable().getNumberofTotalElements(), 0);
    EXPECT_EQ(access->lineTable().getNumberofTotalElements(), 0);
    mmfIndexData v;
    EXPECT_FALSE(access->providerMap().IsThere(2, v));
    EXPECT_TRUE(access->providerMap().IsThere(1, v));
    EXPECT_FALSE(access->deviceMap().IsThere("SEP1", 1, v));
    // Nothing more to purge: the state id stays.
    Traced::capture().clear();
    access->CleanupDeviceTables();
    EXPECT_EQ(access->statusFile().plexorStateId(), before + 1);
    EXPECT_TRUE(traced("No need to update PlexorStateId"));
    // The purge reads the period afresh; a failed read purges nothing.
    param("VtxUnusedCTIDeviceStorePeriod", "0");
    // The period of 0 is already stored when the data source is broken, so the purge can't learn
    // of it. Once the connection is back, the next purge reads 0 and removes provider 3; provider
    // 1 is open and stays whatever the period.
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(root.file("/no/such/folder/x.db")));
    access->CleanupDeviceTables();
    EXPECT_EQ(p.getNumberofTotalElements(), 2);
    dbl::DataSources::setLocal(mConnection);
    access->CleanupDeviceTables();
    EXPECT_EQ(p.getNumberofTotalElements(), 1);
    EXPECT_TRUE(access->providerMap().IsThere(1, v));
}

TEST_F(AccessTest, CleanupTimeChangeWakesThePurgeThread)
{
    make(true);
    ASSERT_TRUE(eventually([&] { return access->purgeThreadRunning() && access->changeThreadRunning(); }));
    EXPECT_EQ(clientName, "VTX_CTI");
    // The new limit may be written only after the purge thread has done its first read and is
    // waiting. Written earlier, the 5 could be picked up at the start and would prove nothing
    // about the notification.
    ASSERT_TRUE(eventually([&] { return traced("PurgeDeviceThread waiting on event or cleanuptime="); }));
    param("VtxMaxNumUnusedCTIRecords", "5");
    notify->push(changeRecord("processconfig", "U", "VtxMaxNumUnusedCTIRecords"));
    notify->push(changeRecord("device", "U", "VtxCleanupTimeOftheDay"));
    notify->push(changeRecord("processconfig", "X", "VtxCleanupTimeOftheDay"));
    notify->push(changeRecord("processconfig", "U", "vtxcleanuptimeoftheday"));
    // The four records before this one each miss in one respect: another parameter, another table,
    // another action, or the name in lower case. The names are compared exactly, and a single
    // recalculation is expected for the five records.
    notify->push(changeRecord("processconfig", "U", "VtxCleanupTimeOftheDay"));
    ASSERT_TRUE(eventually([&] { return access->maxUnusedRecords() == 5u; }));
    EXPECT_EQ(count("ServiceParam changed, recalculate timeout value"), 1);
    EXPECT_EQ(notify->subscribed, std::vector<std::string>{"processconfig"});
    // Both threads end within their waits; every file goes.
    const std::string lock = root.file("/dev/shm/Global\\DVNPLEXORPROVIDERTABLEMAPFILELOCKID");
    EXPECT_TRUE(std::filesystem::exists(lock));
    // Destroying the access stops both threads before it removes the files, which is why the lock
    // and the shared memory are looked for only afterwards.
    access.reset();
    EXPECT_TRUE(traced("PurgeDeviceThread Shutting down..."));
    EXPECT_FALSE(traced("Not Responding"));
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_TRUE(shmBytes(plexorShmName(std::string(kPlexorLineTableName) + "INFOFILE")).empty());
    EXPECT_TRUE(shmBytes(plexorShmName("DVN_PlexorstatusFile")).empty());
    EXPECT_FALSE(std::filesystem::exists(root.file("/dev/shm/DVN_PlexorstatusLock")));
}

// When a thread does not stop in time, the destructor returns but leaves the tables in place,
// because that thread may still be using them. Once release() lets the thread end, the files go
// without any further call from the test.
TEST_F(AccessTest, AThreadThatDoesNotEndKeepsTheTables)
{
    make(true);
    ASSERT_TRUE(eventually([&] { return access->changeThreadRunning(); }));
    ScriptedNotify* n = notify;
    n->ignoreStop = true;
    const std::string lock = root.file("/dev/shm/Global\\DVNPLEXORPROVIDERTABLEMAPFILELOCKID");
    access.reset();
    EXPECT_TRUE(traced("Change Notify Thread Not Responding to ShutDown Request. Did not shutdown completely."));
    EXPECT_TRUE(std::filesystem::exists(lock));
    n->release();
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(lock); }));
}

namespace {

// The access on a seeded configuration database of either driver, its
// change records from the database itself.
class AccessOnDatabase : public AccessTest, public testing::WithParamInterface<plexor::test::Backend> {
protected:
    // The base SetUp runs first and leaves a connection that the other backend keeps. For
    // PostgreSQL both mConnection and the local data source are replaced, since update() and the
    // notification client use the first and the access reads its parameters through the second.
    void SetUp() override
    {
        AccessTest::SetUp();
        if (GetParam() == plexor::test::Backend::PostgreSQL) {
            mConnection = plexor::test::createConfigDatabase(GetParam(), root.path(), "vtxchange",
                                                             dbl::SchemaLoader::localHostName());
            dbl::DataSources::setLocal(mConnection);
        }
    }
    // A plain UPDATE, which changes nothing and so produces no change record when the row is
    // absent. The test stores both parameters with param() beforehand.
    void update(const std::string& name, const std::string& value)
    {
        dbl::Connector c(mConnection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        c.executeUpdate("UPDATE ProcessConfig SET ParamValue = '" + value + "' WHERE ParamName = '" + name + "'");
    }
    // The next record of the client, or an empty one after the deadline.
    static CDBString next(CDBNotifyClient& c)
    {
        CDBString r;
        // The result of the wait is ignored on purpose: on a timeout r is still empty, and the
        // caller's comparisons of its fields fail with a clear message.
        eventually([&] { return !(r = c.GetBlocked(100)).empty(); });
        return r;
    }
};

}  // namespace

// An update of the cleanup time in the database reaches the access's own
// client "VTX_CTI": the purge thread reads all three parameters again. An
// update of another parameter is ignored; the change task's client "Plexor"
// gets both records as well, in order.
TEST_P(AccessOnDatabase, ACleanupTimeUpdateInTheDatabaseWakesThePurgeThread)
{
    // Both values are written before the client "Plexor" exists, so the first record it delivers
    // is the update to 7 and not one of these.
    param("VtxCleanupTimeOftheDay", "22:00");
    param("VtxMaxNumUnusedCTIRecords", "3000");
    CDBNotifyClient plexor("Plexor", mConnection, std::chrono::milliseconds(20));
    ASSERT_TRUE(plexor.Subscribe("processconfig"));
    VtxAccessOptions o;
    o.clock = clock;
    o.notify = makeDbNotifySource;
    access = std::make_unique<VtxPlexorAccess>(o);
    EXPECT_EQ(access->maxUnusedRecords(), 3000u);
    EXPECT_FALSE(traced("Subscription to processconfig changes failed"));
    // Changed at once: a change made once the access exists reaches it.
    update("VtxMaxNumUnusedCTIRecords", "7");
    // The order of the two updates matters. The cleanup time wakes the purge thread, which then
    // reads the limit too, and by then the 7 is stored. The other way round it could read 3000 and
    // would not be woken again.
    update("VtxCleanupTimeOftheDay", "21:30");
    ASSERT_TRUE(eventually([&] { return access->maxUnusedRecords() == 7u; }));
    EXPECT_EQ(count("ServiceParam changed, recalculate timeout value"), 1);
    for (const char* name : {"VtxMaxNumUnusedCTIRecords", "VtxCleanupTimeOftheDay"}) {
        SCOPED_TRACE(name);
        const CDBString r = next(plexor);
        EXPECT_EQ(r.getValue("table"), "processconfig");
        EXPECT_EQ(r.getValue("action"), "U");
        EXPECT_EQ(r.getNewValue("paramname"), name);
    }
}

PLEXOR_INSTANTIATE_BACKENDS(AccessOnDatabase);
