// Devices and profiles joining or leaving a user's control list, and users
// joining or leaving a user group, changed in the database.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyUsers.h"
#include "signals/SignalsDbCache.h"

namespace dbchanges {
namespace {

// Makes live changes to control lists and group membership and checks which notices reach the
// cache process, in what order and with which keys. Most steps go through change(), which clears
// the received signals, runs one statement, waits until the change task has handled its records
// and lets the signals settle before anything is read. The test that needs two deletes in one
// transaction follows the same sequence by hand. Received signals start afresh with each change(),
// while the log keeps growing through a test, so expected log counts add up.
const char* const kEndUser = "5a1b6f22-0025-4000-8000-000000000001";
// Must already have a row for phone 1 in ApplicationUserDeviceMap, because the test updates that
// row instead of inserting it. An UPDATE that matches no row would leave change() waiting for a
// record.
const char* const kAppUser = "5a1b6f00-000a-4000-8000-000000000001";
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";   // logged in on phone 2
const char* const kGroup = "5a1b6f22-0023-4000-8000-000000000002";
const char* const kOtherUser = "5a1b6f22-0025-4000-8000-000000000002";   // not in that group

class ControlListChanges : public LiveChangeTaskTest {
protected:
    // Returns void because GoogleTest's ASSERT macros require it. A failed ASSERT leaves only this
    // helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void change(const std::string& sql, const std::vector<plexor::test::Value>& values = {}, size_t records = 1)
    {
        clearReceived();
        // Taken before the statement runs. A later count could already include the new record, and
        // the wait would then be for one that never comes.
        const size_t before = handled();
        exec(sql, values);
        ASSERT_TRUE(handledMore(before, records)) << sql;
        ASSERT_NO_FATAL_FAILURE(settle());
    }
};

TEST_P(ControlListChanges, ADeviceAddedToEitherKindOfUsersListReachesTheCacheWithItsLinesFirst)
{
    struct Case {
        const char* sql;
        const char* user;
    };
    // Both statements bind the user first and the device second, so one call serves both. The
    // first creates a list row, the second changes the association of an existing one, and both
    // must look like a device being added.
    const Case cases[] = {
        {"INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm', ?, ?, 1)", kEndUser},
        {"UPDATE ApplicationUserDeviceMap SET tkUserAssociation = 1 WHERE fkApplicationUser = ? AND fkDevice = ?", kAppUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The trace checked below is read from standard output, not from the log, so the capture
        // has to start before the change and end before the text is searched.
        testing::internal::CaptureStdout();
        ASSERT_NO_FATAL_FAILURE(change(c.sql, {c.user, kPhone1}));
        const std::string out = testing::internal::GetCapturedStdout();
        // The same trace text is expected for both cases, so an application user's device is
        // reported under the EndUserDeviceMap name too.
        EXPECT_NE(out.find(std::string("ProcessDbChangeForEndUserDeviceMap - Device ADDED\n  DeviceName=") + kPhone1 + "\n"),
                  std::string::npos)
            << out;
        const auto names = cacheProcess.names();
        // Guards front() and back(), which are undefined on an empty vector, and makes sure they
        // are two different notices.
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names.front(), "CtiDeviceLineInfoUpdateCacheNotify");
        EXPECT_EQ(names.back(), "CtiDbChangeDeviceAddedToCtrlListNotify");
        for (const auto* n : cacheProcess.all<CtiDeviceLineInfoUpdateCacheNotify>())
            EXPECT_EQ(n->mReason, CtiAddToCache_AddedToControlList);
        const auto& added = cacheProcess.only<CtiDbChangeDeviceAddedToCtrlListNotify>();
        EXPECT_STREQ(added.mDevicePkid.c_str(), kPhone1);
        EXPECT_STREQ(added.mUserPkid.c_str(), c.user);
        EXPECT_STREQ(added.mDeviceInfo.mDBpkID.c_str(), kPhone1);
        EXPECT_STREQ(added.mDeviceInfo.mDBDeviceName.c_str(), "SEP000000001001");
        // This notice is optional and may come between the first and the last, which is why the
        // order check looks at the two ends and not at the whole list.
        EXPECT_LE(cacheProcess.all<CtiDbChangeUpdateRdInfoForDeviceAddedNotify>().size(), 1u);
    }
    // Removes the row made by the first case. The exact one-entry list shows that leaving needs no
    // line notices, unlike joining.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM EndUserDeviceMap WHERE pkid = 'eudm'"));
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbChangeDeviceRemoveFromCtrlListNotify"});
    EXPECT_STREQ(cacheProcess.only<CtiDbChangeDeviceRemoveFromCtrlListNotify>().mUserPkid.c_str(), kEndUser);
}

TEST_P(ControlListChanges, AProfileAddedBringsTheDevicesItIsLoggedInOn)
{
    // Association 7 takes the profile path, where 1 took the device path above. The profile notice
    // must come before that of the phone it is logged in on.
    ASSERT_NO_FATAL_FAILURE(change(
        "INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm-p', ?, ?, 7)",
        {kEndUser, kProfile}));
    EXPECT_EQ(cacheProcess.names(), (std::vector<std::string>{"CtiDbChangeProfileAddedToCtrlListNotify",
                                                              "CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify"}));
    const auto& added = cacheProcess.only<CtiDbChangeProfileAddedToCtrlListNotify>();
    EXPECT_STREQ(added.mProfilePkid.c_str(), kProfile);
    EXPECT_STREQ(added.mProfileName.c_str(), "EMProfile_alice");
    const auto& device = cacheProcess.only<CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify>();
    EXPECT_STREQ(device.mDeviceInfoLite.mDBDeviceName.c_str(), "SEP000000001002");

    // A profile logged in nowhere brings only itself.
    // The profile's own row is handled first, so the list row's count starts after it.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, tkDeviceProfile) "
                                   "VALUES ('prof-x', 'EMProfile_x', 7, 0, 254, 1)"));
    ASSERT_NO_FATAL_FAILURE(change(
        "INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm-x', ?, 'prof-x', 7)",
        {kEndUser}));
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbChangeProfileAddedToCtrlListNotify"});

    // Another association only traces.
    ASSERT_NO_FATAL_FAILURE(change(
        "INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm-2', ?, ?, 2)",
        {kEndUser, kPhone2}));
    // Zero is meaningful here because change() has already waited for the record: it was handled
    // and sent nothing, and is not merely still on its way.
    EXPECT_EQ(cacheProcess.count(), 0u);
}

TEST_P(ControlListChanges, AProfileDeletedTogetherWithItsListRowStillLeavesTheList)
{
    // Each row waited for on its own: the change task may have handled the
    // profile's row before a count taken after it began.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass, tkDeviceProfile) "
                                   "VALUES ('prof-y', 'EMProfile_y', 7, 0, 254, 1)"));
    ASSERT_NO_FATAL_FAILURE(change(
        "INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm-y', ?, 'prof-y', 7)",
        {kEndUser}));
    clearReceived();
    // Counted before the transaction opens, for the same reason as in change(), which runs a
    // single statement and so can't be used for two deletes that commit together.
    const size_t before = handled();
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        c.beginTransaction();
        c.executeUpdate("DELETE FROM EndUserDeviceMap WHERE pkid = 'eudm-y'");
        c.executeUpdate("DELETE FROM Device WHERE pkid = 'prof-y'");
        c.commitTransaction();
    }
    // Two deleted rows give two records, and both must be handled before the notices are read.
    ASSERT_TRUE(handledMore(before, 2));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto& removed = cacheProcess.only<CtiDbChangeProfileRemovedFromCtrlListNotify>();
    EXPECT_STREQ(removed.mProfilePkid.c_str(), "prof-y");
    EXPECT_STREQ(removed.mUserPkid.c_str(), kEndUser);
    // The key is still delivered but the name is empty, since the Device row was deleted in the
    // same commit.
    EXPECT_STREQ(removed.mProfileName.c_str(), "");
}

TEST_P(ControlListChanges, AGroupMembershipChangeRecomputesTheUsersSettingsOnce)
{
    ASSERT_NO_FATAL_FAILURE(
        change("INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES ('eudg', ?, ?)", {kOtherUser, kGroup}));
    // The log line names the user, so the count is for this user alone: exactly one recomputation
    // for one membership row.
    EXPECT_EQ(log->count(std::string("CTIDbChangeNotify::ProcessDbChangeForEndUserDirGroupMap_Update enduser ") +
                         kOtherUser),
              1);
    // The recomputed settings go to the cache, for that one user.
    const auto& settings = cacheProcess.only<DbCtiUserChangeNotify>();
    EXPECT_EQ(settings.mCount, 1u);
    EXPECT_STREQ(settings.mUserSettings[0].mPkid.c_str(), kOtherUser);
    EXPECT_TRUE(settings.mbEndUser);
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM EndUserDirGroupMap WHERE pkid = 'eudg'"));
    // One and not two, because change() dropped the notice of the insert before it ran the delete.
    EXPECT_EQ(cacheProcess.all<DbCtiUserChangeNotify>().size(), 1u);
    // The log is not cleared between changes, so the insert's line and the delete's line add up to
    // two.
    EXPECT_EQ(log->count(std::string("CTIDbChangeNotify::ProcessDbChangeForEndUserDirGroupMap_Update enduser ") +
                         kOtherUser),
              2);
    EXPECT_EQ(log->count(" ERROR: ProcessDbChanges returned FAILURE"), 0);
}

// TEST_P only defines test patterns. Without an instantiation for this suite, none of the tests
// above would run.
PLEXOR_INSTANTIATE_BACKENDS(ControlListChanges);

}  // namespace
}  // namespace dbchanges
