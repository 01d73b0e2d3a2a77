// The user cache's fill on the seeded demo cluster: users with their rights
// as the union of their roles, controlled devices and profiles, the devices
// users are logged in on, and failing steps that leave the rest filled.

#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/cache/UserCache.h"
#include "tests/dbaccess/CacheFillFixture.h"

namespace {

// Fills a user cache from a seeded database and checks what its getters then return. Each test
// hands fill() a name and, where needed, extra SQL for the seed, then reads the fixture's result
// flag, the cache or the traced lines. The pkids below tie the two sides together: the SQL plants
// rows under them and the expectations look them up again. The helpers on the fixture read the
// cache that fill() left, so they are called after it.
const char* const kJsmith = "5a1b6f22-0025-4000-8000-000000000001";
const char* const kAjones = "5a1b6f22-0025-4000-8000-000000000002";
const char* const kEmuser = "5a1b6f00-0d04-4000-8000-000000000001";
const char* const kCtiapp = "5a1b6f00-000a-4000-8000-000000000001";
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
const char* const kGroupCtiEnabled = "5a1b6f22-0023-4000-8000-000000000001";

// jsmith controls alice's profile, and a second role of the CTI group
// denies control of all devices.
const std::vector<std::string> kProfileAndDenyingRole = {
    "INSERT INTO EndUserDeviceMap (pkid, fkEndUser, fkDevice, tkUserAssociation) VALUES ('eudm-1', "
    "'5a1b6f22-0025-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000101', 2)",
    "INSERT INTO FunctionRole (pkid, Name) VALUES ('role-deny', 'Deny all devices')",
    "INSERT INTO FunctionRoleResourceMap (pkid, fkFunctionRole, tkResource, Permission) VALUES ('frr-deny', "
    "'role-deny', 2, 0)",
    std::string("INSERT INTO FunctionRoleDirGroupMap (pkid, fkFunctionRole, fkDirGroup) VALUES ('frdg-deny', "
                "'role-deny', '") + kGroupCtiEnabled + "')",
};

// Binds the shared fill fixture to the user cache and its initialize method. The helpers use
// non-fatal checks, so a failed lookup is reported with its pkid and the test carries on.
class UserCacheFill : public cachefill::CacheFillTest<CTIUserCache, &CTIUserCache::InitializeUserCache> {
protected:
    // When the user is missing, the caller still gets a CTIDB_UserSettings, so later expectations
    // on it may fail as a consequence of the first.
    CTIDB_UserSettings settingsOf(const char* pkid)
    {
        CTIDB_UserSettings s;
        EXPECT_TRUE(cache->GetUserSettings(pkid, s)) << pkid;
        return s;
    }
    CTIUserCache::DeviceList devicesOf(const char* pkid)
    {
        CTIUserCache::DeviceList out;
        EXPECT_TRUE(cache->GetDeviceListForUser(pkid, out)) << pkid;
        // Sorting by device pkid makes the comparisons independent of the order in which the cache
        // lists devices. Expected lists must therefore be written in pkid order, phone 1 before
        // phone 2.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.mDBDevicePkId < b.mDBDevicePkId; });
        return out;
    }
    // The lookup's return value is deliberately not checked: users with no logged-in device are
    // asked for too, and for them the empty map is the expected answer.
    DevicePkidToLoggedInDeviceInfoList loggedInOf(const char* pkid)
    {
        DevicePkidToLoggedInDeviceInfoList out;
        cache->GetLoggedInDeviceListForUser(pkid, out);
        return out;
    }
};

TEST_P(UserCacheFill, LoadsTheUsersTheirRightsAndTheirLists)
{
    fill("ucfill", kProfileAndDenyingRole);
    EXPECT_TRUE(result);
    const struct {
        const wchar_t* asked;
        const char* pkid;
        bool endUser;
    } users[] = {{L"JSMITH", kJsmith, true}, {L"ajones", kAjones, true}, {L"EmUser", kEmuser, true},
                 {L"CtiApp", kCtiapp, false}};
    // The names are asked in mixed case, so JSMITH must find the user whose stored login id is
    // jsmith.
    for (const auto& u : users) {
        CTIDB_PkID pkid;
        // Starts as the opposite of the expected value, so a lookup that succeeds without setting
        // the flag fails the check below.
        bool endUser = !u.endUser;
        ASSERT_TRUE(cache->GetUserPkIdAndType(u.asked, pkid, endUser)) << u.pkid;
        EXPECT_EQ(pkid, u.pkid);
        EXPECT_EQ(endUser, u.endUser) << u.pkid;
        const CTIDB_UserSettings s = settingsOf(u.pkid);
        EXPECT_TRUE(s.mbCTIEnabled) << u.pkid;
        EXPECT_EQ(s.mbEndUser, u.endUser) << u.pkid;
        EXPECT_STREQ(s.mPkid.c_str(), u.pkid);
    }
    // A right granted by one role holds against another role's 0.
    EXPECT_TRUE(settingsOf(kJsmith).mbSuperProvider);
    // The contrast to jsmith: were the right handed to every end user, the check above would still
    // pass and this one would not.
    EXPECT_FALSE(settingsOf(kAjones).mbSuperProvider);
    EXPECT_EQ(settingsOf(kJsmith).mUserPermAndSysC, UserSettings::kXfrConfControl);
    EXPECT_TRUE(settingsOf(kCtiapp).mbSuperProvider);
    CTIDB_LoginUserId id;
    ASSERT_TRUE(cache->GetLoginUserId(kJsmith, id));
    EXPECT_EQ(id, L"jsmith");

    EXPECT_EQ(devicesOf(kCtiapp), (CTIUserCache::DeviceList{{"SEP000000001001", kPhone1, false},
                                                            {"SEP000000001002", kPhone2, false}}));
    // The association added for jsmith points at a device profile, so it must show up in the
    // profile list below and leave the device list empty.
    EXPECT_TRUE(devicesOf(kJsmith).empty());
    CTIUserCache::ProfileList profiles;
    ASSERT_TRUE(cache->GetProfileListForUser(kJsmith, profiles));
    EXPECT_EQ(profiles, (CTIUserCache::ProfileList{{"EMProfile_alice", kProfile}}));
    // The list still holds jsmith's profile here, so the empty check also proves that the lookup
    // replaces what the caller passed in. A known user without profiles still gets true.
    ASSERT_TRUE(cache->GetProfileListForUser(kAjones, profiles));
    EXPECT_TRUE(profiles.empty());

    // emuser is logged in on phone 2 with alice's profile, which jsmith controls.
    const auto emuser = loggedInOf(kEmuser);
    ASSERT_EQ(emuser.size(), 1u);
    // The map is keyed by device pkid, and at() throws when phone 2 is absent, which fails the
    // test. The reference stays valid because emuser lives to the end of the test.
    const CtiDBAccessLoggedInDeviceInfo& d = emuser.at(kPhone2);
    EXPECT_EQ(d.mEMTypes, kEMUserLoggedIn);
    EXPECT_EQ(d.mDeviceName, "SEP000000001002");
    EXPECT_EQ(d.mCtiID, 2u);
    EXPECT_EQ(d.mDeviceType, 7u);
    EXPECT_EQ(d.mUserPkid, kEmuser);
    EXPECT_EQ(d.mDBEMProfilePkId, kProfile);
    EXPECT_FALSE(d.mbIsVisitingDevice);
    const auto jsmith = loggedInOf(kJsmith);
    ASSERT_EQ(jsmith.size(), 1u);
    // The same phone is listed for two users for different reasons: emuser is logged in on it,
    // while jsmith only controls the profile in use there.
    EXPECT_EQ(jsmith.at(kPhone2).mEMTypes, kEMProfileOfUser);
    EXPECT_TRUE(loggedInOf(kAjones).empty());
    EXPECT_TRUE(loggedInOf(kCtiapp).empty());
}

// A device profile in an application user's list is kept as the user's
// profile, not as a device.
TEST_P(UserCacheFill, AnApplicationUsersDeviceProfileGoesToItsProfileList)
{
    fill("ucappprof", {std::string("INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice, "
                                   "tkUserAssociation) VALUES ('audm-prof', '") +
                       kCtiapp + "', '" + kProfile + "', 2)"});
    EXPECT_TRUE(result);
    CTIUserCache::ProfileList profiles;
    ASSERT_TRUE(cache->GetProfileListForUser(kCtiapp, profiles));
    EXPECT_EQ(profiles, (CTIUserCache::ProfileList{{"EMProfile_alice", kProfile}}));
    // The two phones must remain exactly as seeded, with the added profile not among them.
    EXPECT_EQ(devicesOf(kCtiapp), (CTIUserCache::DeviceList{{"SEP000000001001", kPhone1, false},
                                                            {"SEP000000001002", kPhone2, false}}));
}

TEST_P(UserCacheFill, LoginStateDecidesRestrictionAndVisitingPhonesShowTheirOwnRow)
{
    // A copy, since the shared list is const and the first test uses it as well.
    std::vector<std::string> before = kProfileAndDenyingRole;
    before.insert(before.end(), {
        "UPDATE ExtensionMobilityDynamic SET AllowCTIControlFlag = 0",
        "INSERT INTO Device (pkid, Name, tkModel, tkClass, CtiID, AllowHotelingFlag) VALUES ('visitor', 'VISITOR', 7, "
        "249, 50, 1)",
        "INSERT INTO EMCCDynamic (pkid, fkDevice, DeviceName, tkModel) VALUES ('emcc-1', 'visitor', 'SEPVISITING', 99)",
        "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile, fkEndUser) VALUES "
        "('emd-visitor', 'visitor', '5a1b6f00-0007-4000-8000-000000000101', '5a1b6f22-0025-4000-8000-000000000001')",
        // A phone that does not allow extension mobility is never listed.
        "INSERT INTO Device (pkid, Name, tkModel, CtiID, AllowHotelingFlag) VALUES ('nohotel', 'NOHOTEL', 7, 51, 0)",
        "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile, fkEndUser) VALUES "
        "('emd-nohotel', 'nohotel', '5a1b6f00-0007-4000-8000-000000000101', '5a1b6f22-0025-4000-8000-000000000001')",
    });
    fill("ucfillem", before);
    // Phone 2 has a profile logged in whose flag forbids control.
    EXPECT_EQ(devicesOf(kCtiapp), (CTIUserCache::DeviceList{{"SEP000000001001", kPhone1, false},
                                                            {"SEP000000001002", kPhone2, true}}));
    const auto jsmith = loggedInOf(kJsmith);
    // Phone 2 and the visitor. The nohotel phone has the same profile and user in its login row as
    // the visitor, so AllowHotelingFlag 0 is what must keep it out; listing it would give 3.
    ASSERT_EQ(jsmith.size(), 2u);
    const CtiDBAccessLoggedInDeviceInfo& visitor = jsmith.at("visitor");
    // Both reasons combine in one entry: jsmith is the user logged in on the visitor and also
    // controls the profile used there.
    EXPECT_EQ(visitor.mEMTypes, kEMUserLoggedIn | kEMProfileOfUser);
    // Name and type come from the EMCCDynamic row (SEPVISITING, 99) instead of the Device row
    // (VISITOR, 7), while the CtiID 50 is still the Device row's.
    EXPECT_EQ(visitor.mDeviceName, "SEPVISITING");
    EXPECT_EQ(visitor.mDeviceType, 99u);
    EXPECT_TRUE(visitor.mbIsVisitingDevice);
    EXPECT_EQ(visitor.mCtiID, 50u);
}

TEST_P(UserCacheFill, TracesEachQueryAndItsResult)
{
    // No extra statements here, so jsmith has no added profile association and the end users'
    // controlled-device step is expected to return 0.
    fill("ucfilltrace");
    const char* const lines[] = {
        "CTIUserCache::InitializeUserCache",
        "CTIUserCache::QueryUserSettingsForAllEndUsers - SQL Query \x96 SELECT  DISTINCT permission as perm, "
        "enduser.pkid as UserPkid",
        "CTIUserCache::QueryUserSettingsForAllEndUsers returned 1",
        "CTIUserCache::QueryUserSettingsForAllAppUsers returned 1",
        "CTIUserCache::QueryControlledDevicesAndProfilesForAllEndUsers returned 0",
        "CTIUserCache::QueryControlledDevicesAndProfilesForAllAppUsers returned 1",
        "CTIUserCache::QueryLoggedInDeviceLists - SQL Query \x96 SELECT D.Name AS DeviceName",
        "CTIUserCache::QueryLoggedInDeviceLists returned 1",
    };
    // Exactly one match is required, so a step that runs twice fails just like one that is not
    // traced.
    for (const char* line : lines) EXPECT_EQ(traced(line), 1u) << line;
}

TEST_P(UserCacheFill, AFailingQueryIsTracedAndTheFillGoesOn)
{
    const struct {
        const char* drop;
        const char* failure;
        const char* returned;
        // The fill's overall result: losing the application users' settings still leaves it true,
        // losing the logged-in lists makes it false.
        bool result;
        // Whether ctiapp can still be found by name after the failure.
        bool appUsers;
    } cases[] = {
        {"DROP TABLE ApplicationUserDirGroupMap", "dBProcs::QueryEndUserSettings - ERROR SQLException - ",
         "CTIUserCache::QueryUserSettingsForAllAppUsers returned 0", true, false},
        {"DROP TABLE EMCCDynamic", "dBProcs::QueryLoggedInDeviceLists - ERROR SQLException - ",
         "CTIUserCache::QueryLoggedInDeviceLists returned 0", false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case fills under its own name, ucfillfail0 and then ucfillfail1. The temporary
        // string behind c_str() lives until the call returns.
        fill(("ucfillfail" + std::to_string(n++)).c_str(), {c.drop});
        EXPECT_EQ(traced(c.failure), 1u) << c.drop;
        EXPECT_EQ(traced(c.returned), 1u) << c.drop;
        EXPECT_EQ(result, c.result) << c.drop;
        CTIDB_PkID pkid;
        EXPECT_TRUE(cache->GetUserPkId(L"jsmith", pkid)) << c.drop;
        EXPECT_EQ(cache->GetUserPkId(L"ctiapp", pkid), c.appUsers) << c.drop;
        // Holds in both cases: ctiapp's device list is filled even when its settings could not be
        // loaded and its name finds nothing.
        EXPECT_EQ(devicesOf(kCtiapp).size(), 2u) << c.drop;
        // Both cases share one test body, so the data sources are reset after each pass, before
        // the next fill.
        dbl::DataSources::reset();
    }
}

// The TEST_P bodies above run only through an instantiation, once for each parameter it supplies.
PLEXOR_INSTANTIATE_BACKENDS(UserCacheFill);

}  // namespace
