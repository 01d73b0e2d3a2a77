// Line assignments, recording flags, common device configurations and
// extension-mobility logins changed in the database, as the cache hears them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyUsers.h"
#include "signals/SignalsDbCache.h"

namespace dbchanges {
namespace {

// Checks the cache's notices for line assignments, recording flags, common device configurations
// and extension-mobility logins. The live tests use change() to run a statement and wait for it to
// be handled, then read the notice for its keys and values. Where the cache must be filled before
// a login is announced, the order of the names is checked too. The last test feeds records
// straight to the task, to fix which unusual actions count as success and to show that none of
// them sends anything.
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kLine2 = "5a1b6f00-0008-4000-8000-000000000002";
// Key of an assignment of a line to a phone. Recording rows refer to this key, not to the phone or
// the line.
const char* const kPhone1LineMap = "5a1b6f00-0009-4000-8000-000000000001";
const char* const kDemoCdc = "5a1b6f24-0001-4000-8000-000000000001";
const char* const kEmRow = "5a1b6f00-0d05-4000-8000-000000000001";
const char* const kEmUser = "5a1b6f00-0d04-4000-8000-000000000001";

class LineAssignmentChanges : public LiveChangeTaskTest {
protected:
    // The steps depend on their order: old signals are dropped and the handled count is read
    // before the statement runs, and nothing is read until the signals have settled. A failure
    // inside ends only this helper, so calls are wrapped in ASSERT_NO_FATAL_FAILURE.
    void change(const std::string& sql, const std::vector<plexor::test::Value>& values = {})
    {
        clearReceived();
        const size_t before = handled();
        exec(sql, values);
        ASSERT_TRUE(handledMore(before)) << sql;
        ASSERT_NO_FATAL_FAILURE(settle());
    }
};

TEST_P(LineAssignmentChanges, ALineAssignedOrTakenOffReachesTheCacheWithTheDeviceAndAssignmentKeys)
{
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex) VALUES "
                                   "('dnpm-new', ?, ?, 2)",
                                   {kPhone1, kLine2}));
    const auto& added = cacheProcess.only<CtiDbLineInfoChangedNotify>();
    EXPECT_STREQ(added.mDevicePkid.c_str(), kPhone1);
    EXPECT_STREQ(added.mDevNumPlanPkid.c_str(), "dnpm-new");
    // The line key is empty even though the row names kLine2. The notice identifies the change by
    // device and assignment alone.
    EXPECT_STREQ(added.mLinePkid.c_str(), "");
    // Starts from default flags and sets a single one. Comparing the whole struct means that any
    // other flag set by the handler fails the test.
    LineInfoChangedFlags only;
    only.mbDevNumPlanChanged = true;
    EXPECT_EQ(added.mLineInfoChangedFlags, only);
    EXPECT_EQ(added.mSenderPid, dbPid);

    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM DeviceNumPlanMap WHERE pkid = 'dnpm-new'"));
    const auto& removed = cacheProcess.only<CtiDbChangeLineRemovedFromDeviceNotify>();
    // The delete statement gives only the assignment's key, yet the notice must still name the
    // phone it was taken from.
    EXPECT_STREQ(removed.mDevicePkid.c_str(), kPhone1);
    EXPECT_STREQ(removed.mDevNumPlanPkid.c_str(), "dnpm-new");
}

TEST_P(LineAssignmentChanges, RecordingFlagsAreSentAsSetAndZeroOnADelete)
{
    struct Case {
        const char* sql;
        uint32_t flag;
    };
    // One row, rd1, is created, changed and deleted in turn, so the order matters. Each statement
    // has one placeholder, for the assignment key, so that the loop can bind them all alike. The
    // delete reports 0 and not the 2 that the row last held.
    const Case cases[] = {
        {"INSERT INTO RecordingDynamic (pkid, fkDeviceNumPlanMap, tkRecordingFlag) VALUES ('rd1', ?, 1)", 1},
        {"UPDATE RecordingDynamic SET tkRecordingFlag = 2 WHERE pkid = 'rd1' AND fkDeviceNumPlanMap = ?", 2},
        {"DELETE FROM RecordingDynamic WHERE pkid = 'rd1' AND fkDeviceNumPlanMap = ?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {kPhone1LineMap}));
        const auto& n = cacheProcess.only<CtiDbChangeLineRecordingInfoNotify>();
        EXPECT_STREQ(n.mDevNumPlanPkid.c_str(), kPhone1LineMap);
        EXPECT_EQ(n.mRecordingFlag, c.flag);
        // The log adds up over the loop, but the flags 1, 2 and 0 all differ, so each text is
        // still expected exactly once.
        EXPECT_EQ(log->count(std::string("CTIDbChangeNotify::ProcessDbChangeForRecordingDynamic DNPMPkid=") + kPhone1LineMap + " RecFlag=" + std::to_string(c.flag)), 1);
    }
}

TEST_P(LineAssignmentChanges, ACommonDeviceConfigurationChangeCarriesItsModeAndLocale)
{
    ASSERT_NO_FATAL_FAILURE(
        change("UPDATE CommonDeviceConfig SET tkIPAddressingMode = 1, tkUserLocale = 3 WHERE pkid = ?", {kDemoCdc}));
    const auto& changed = cacheProcess.only<CtiDbChangeCDCChangedNotify>();
    EXPECT_STREQ(changed.mCDCPkid.c_str(), kDemoCdc);
    // Both columns are set in one update and must arrive in one notice.
    EXPECT_EQ(static_cast<int>(changed.mIpAddrMode), 1);
    EXPECT_EQ(static_cast<int>(changed.mCDCUserLocale), 3);

    // Creates a configuration just to be deleted. Running it through its own change() makes sure
    // that the insert's record is not mistaken for the delete's.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO CommonDeviceConfig (pkid, Name) VALUES ('cdc2', 'Other')"));
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM CommonDeviceConfig WHERE pkid = 'cdc2'"));
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeCDCDeletedNotify>().mCDCPkid.c_str(), "cdc2");
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForCommonDeviceConfig Db Delete for CDC cdc2"), 1);
}

TEST_P(LineAssignmentChanges, AnExtensionMobilityUpdateFillsTheCacheBeforeTheLoginNotice)
{
    ASSERT_NO_FATAL_FAILURE(change("UPDATE ExtensionMobilityDynamic SET tkUserLocale = 2 WHERE pkid = ?", {kEmRow}));
    const auto names = cacheProcess.names();
    // The login notice must have at least one cache notice ahead of it. This also keeps back() off
    // an empty vector.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "CtiDeviceEMLoginLogoutNotify");
    // Covers all but the last entry: with three names it checks 0 and 1. The number of cache
    // notices is left open, only their place before the login is fixed.
    for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_EQ(names[i], "CtiDeviceLineInfoUpdateCacheNotify");
    for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>())
        EXPECT_EQ(n->mReason, CtiAddToCache_EMLoginLogout);
    const auto& login = cacheProcess.only<CtiDeviceEMLoginLogoutNotify>();
    EXPECT_STREQ(login.mUserPkid.c_str(), kEmUser);
    // The statement names only the login row. The user and the phone in the notice have to come
    // from that row.
    EXPECT_STREQ(login.mDeviceInfo.mDBpkID.c_str(), kPhone2);

    // An insert or a delete only traces.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ExtensionMobilityDynamic WHERE pkid = ?", {kEmRow}));
    EXPECT_EQ(cacheProcess.count(), 0u);
}

PLEXOR_INSTANTIATE_BACKENDS(LineAssignmentChanges);

TEST_P(ChangeTaskTest, OddActionsAndUnreadableDevicesOfTheAssignmentTables)
{
    struct Case {
        const char* table;
        const char* action;
        bool succeeds;
    };
    // Only the common device configuration accepts an unknown action as a success; the other three
    // tables report it as failed. An insert of a login succeeds although it has no further effect.
    const Case cases[] = {
        {"commondeviceconfig", "X", true},        {"devicenumplanmap", "X", false},
        {"recordingdynamic", "X", false},         {"extensionmobilitydynamic", "X", false},
        {"extensionmobilitydynamic", "I", true},
    };
    // One image serves all the tables, so it holds the columns of several of them. It is passed as
    // both before and after, and its device key matches no device.
    const Image row = {{"pkid", "k"}, {"fkdevice", "no-such-device"}, {"fkenduser", "u"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.action);
        const int ok = log->count(" ProcessDbChanges returned SUCCESS");
        ASSERT_NO_FATAL_FAILURE(feed(record(c.table, c.action, now(), &row, &row)));
        EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + (c.succeeds ? 1 : 0));
    }
    // A login on a device that cannot be read sends nothing and succeeds.
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(feed(record("extensionmobilitydynamic", "U", now(), &row, &row)));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    // Covers the loop's records and the login update together, as the signals were not cleared in
    // between.
    EXPECT_EQ(cacheProcess.count(), 0u);
}

}  // namespace
}  // namespace dbchanges
