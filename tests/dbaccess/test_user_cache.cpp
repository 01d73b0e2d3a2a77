// The user cache's users: login ids with ASCII letters folded, application
// users before end users, additions, updates, removals and renames of login
// ids, the change-subscription counts and the dump.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "dbaccess/cache/UserCache.h"
#include "support/TempFolder.h"

namespace {

CTIDB_UserSettings settings(const std::string& pkid, const wchar_t* id, bool endUser)
{
    CTIDB_UserSettings s;
    s.mPkid = pkid.c_str();
    s.mUserId = id;
    s.mbEndUser = endUser;
    s.mbCTIEnabled = true;
    return s;
}

class UserCacheTest : public ::testing::Test {
protected:
    void user(const std::string& pkid, const wchar_t* id, bool endUser = true)
    {
        cache.AddUser(pkid, endUser, settings(pkid, id, endUser));
    }
    // The pkid a login id resolves to, with "app:" or "end:" before it; "-"
    // when it resolves to none.
    std::string resolve(const CTIDB_LoginUserId& id) const
    {
        CTIDB_PkID pkid = "untouched";
        bool endUser = false;
        if (!cache.GetUserPkIdAndType(id, pkid, endUser)) return pkid == "untouched" ? "-" : "output changed";
        return (endUser ? "end:" : "app:") + pkid;
    }
    CTIUserCache cache{nullptr};
};

TEST_F(UserCacheTest, LoginIdsMatchWithOnlyAsciiLettersFolded)
{
    user("u1", L"admin");
    user("u2", L"\u00e9mile");   // é
    user("u3", L"x-1_y");
    const struct {
        const wchar_t* asked;
        const char* resolves;
    } cases[] = {
        {L"admin", "end:u1"},   {L"ADMIN", "end:u1"},   {L"aDmIn", "end:u1"}, {L"admin ", "-"},
        {L"\u00e9MILE", "end:u2"}, {L"\u00c9mile", "-"},   // É is not folded to é
        {L"X-1_Y", "end:u3"},   {L"x-1_y", "end:u3"},   {L"x-1-y", "-"},      {L"", "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.asked), c.resolves) << static_cast<int>(c.asked[0]);

    // The hash folds the same letters: h = 5h + c from 0.
    const UserIdHash hash;
    EXPECT_EQ(hash(L"ab"), 5u * 'A' + 'B');
    EXPECT_EQ(hash(L"aB"), hash(L"Ab"));
    EXPECT_NE(hash(L"\u00e9"), hash(L"\u00c9"));
    EXPECT_FALSE(UserIdEq()(L"ab", L"abc"));
}

TEST_F(UserCacheTest, AnIdOfBothKindsIsTheApplicationUsers)
{
    user("end-pk", L"shared", true);
    user("app-pk", L"SHARED", false);
    EXPECT_EQ(resolve(L"Shared"), "app:app-pk");
    CTIDB_PkID pkid;
    ASSERT_TRUE(cache.GetUserPkId(L"shared", pkid));
    EXPECT_EQ(pkid, "app-pk");
    ASSERT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"shared"));
    EXPECT_TRUE(cache.SubscriptionExistsForUserChangeNotification("app-pk"));
    EXPECT_FALSE(cache.SubscriptionExistsForUserChangeNotification("end-pk"));
    // Logged-in enumerations are of end users only.
    EXPECT_TRUE(cache.TrackLoggedInUserEnumHandle(7, SdlProcessId(), L"shared"));
    LoggedInDeviceListReqInfo info;
    ASSERT_TRUE(cache.GetLoggedInUserEnumHandle(7, info));
    EXPECT_EQ(info.mUserPkid, "end-pk");
    user("app-only", L"apponly", false);
    EXPECT_FALSE(cache.TrackLoggedInUserEnumHandle(8, SdlProcessId(), L"apponly"));
    EXPECT_FALSE(cache.GetLoggedInUserEnumHandle(8, info));
}

TEST_F(UserCacheTest, SubscriptionsCountUpAndDownAndSaturateAtTheirWidth)
{
    user("u1", L"jdoe");
    EXPECT_FALSE(cache.AddUserSubscriptionForChangeNotification(L"nobody"));
    EXPECT_FALSE(cache.RemoveUserSubscriptionForChangeNotification(L"nobody"));
    EXPECT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"JDOE"));
    EXPECT_TRUE(cache.RemoveUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_EQ(cache.subscriptionCount("u1"), 1u);
    EXPECT_TRUE(cache.SubscriptionExistsForUserChangeNotification("u1"));
    EXPECT_TRUE(cache.RemoveUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_FALSE(cache.SubscriptionExistsForUserChangeNotification("u1"));
    EXPECT_TRUE(cache.RemoveUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_FALSE(cache.SubscriptionExistsForUserChangeNotification("u1"));

    // One past the limit stays at the limit instead of wrapping to none.
    constexpr unsigned kLimit = std::numeric_limits<uint16_t>::max();
    for (unsigned i = 0; i <= kLimit; ++i) ASSERT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_EQ(cache.subscriptionCount("u1"), kLimit);
    EXPECT_TRUE(cache.SubscriptionExistsForUserChangeNotification("u1"));
}

TEST_F(UserCacheTest, AddingAndUpdatingKeepWhatIsThere)
{
    ASSERT_TRUE(cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", false}));
    ASSERT_TRUE(cache.AddProfileToUserControlledProfileList("u1", {"EM1", "p1"}));
    user("u1", L"jdoe");
    CTIUserCache::DeviceList devices;
    ASSERT_TRUE(cache.GetDeviceListForUser("u1", devices));
    EXPECT_EQ(devices.size(), 1u);
    CTIUserCache::ProfileList profiles;
    ASSERT_TRUE(cache.GetProfileListForUser("u1", profiles));
    EXPECT_EQ(profiles.size(), 1u);

    // An update replaces the record; the old login id still finds the user.
    CTIDB_UserSettings changed = settings("u1", L"john", true);
    changed.mbSuperProvider = true;
    cache.UpdateUser("u1", true, changed);
    CTIDB_UserSettings got;
    ASSERT_TRUE(cache.GetUserSettings("u1", got));
    EXPECT_EQ(got, changed);
    EXPECT_EQ(resolve(L"jdoe"), "end:u1");
    EXPECT_EQ(resolve(L"john"), "-");
    // An update of an unknown user adds it.
    cache.UpdateUser("u2", false, settings("u2", L"app2", false));
    EXPECT_EQ(resolve(L"app2"), "app:u2");
    EXPECT_TRUE(cache.GetDeviceListForUser("u2", devices));
    EXPECT_TRUE(devices.empty());

    CTIDB_LoginUserId id = L"untouched";
    EXPECT_FALSE(cache.GetLoginUserId("nobody", id));
    EXPECT_EQ(id, L"untouched");
    ASSERT_TRUE(cache.GetLoginUserId("u2", id));
    EXPECT_EQ(id, L"app2");
}

TEST_F(UserCacheTest, RemovingAUserDropsItsIdsRecordAndDeviceLists)
{
    user("u1", L"jdoe");
    user("u1", L"jdoe", false);   // listed among both kinds
    ASSERT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"jdoe"));
    ASSERT_TRUE(cache.AddProfileToUserControlledProfileList("u1", {"EM1", "p1"}));
    EXPECT_TRUE(cache.RemoveUser("u1"));
    EXPECT_EQ(resolve(L"jdoe"), "-");
    CTIDB_UserSettings got;
    EXPECT_FALSE(cache.GetUserSettings("u1", got));
    CTIUserCache::DeviceList devices;
    EXPECT_FALSE(cache.GetDeviceListForUser("u1", devices));
    DevicePkidToLoggedInDeviceInfoList loggedIn;
    EXPECT_FALSE(cache.GetLoggedInDeviceListForUser("u1", loggedIn));
    // The profile list and the subscription count stay.
    CTIUserCache::ProfileList profiles;
    EXPECT_TRUE(cache.GetProfileListForUser("u1", profiles));
    EXPECT_TRUE(cache.SubscriptionExistsForUserChangeNotification("u1"));
    EXPECT_FALSE(cache.RemoveUser("u1"));

    // A user with a device list only is removed too.
    ASSERT_TRUE(cache.AddDeviceToUserControlledDeviceList("u9", {"SEP1", "d1", false}));
    EXPECT_TRUE(cache.RemoveUser("u9"));
    EXPECT_FALSE(cache.RemoveUser("u9"));
}

TEST_F(UserCacheTest, ALoginIdChangeListsTheUserUnderTheNewId)
{
    user("u1", L"old");
    cache.UpdateUserId("u1", true, L"OLD", L"new");
    EXPECT_EQ(resolve(L"old"), "-");
    EXPECT_EQ(resolve(L"new"), "end:u1");

    // The old id was never listed: the user is found by the new one all the same.
    user("u2", L"first");
    cache.UpdateUserId("u2", true, L"missing", L"second");
    EXPECT_EQ(resolve(L"second"), "end:u2");
    CTIDB_LoginUserId id;
    ASSERT_TRUE(cache.GetLoginUserId("u2", id));
    EXPECT_EQ(id, L"second");

    // Without a record nothing is listed.
    cache.UpdateUserId("ghost", true, L"missing", L"ghostly");
    EXPECT_EQ(resolve(L"ghostly"), "-");
    // The map of the other kind is left alone.
    cache.UpdateUserId("u1", false, L"new", L"other");
    EXPECT_EQ(resolve(L"new"), "end:u1");
    EXPECT_EQ(resolve(L"other"), "app:u1");
}

TEST_F(UserCacheTest, TheDumpListsEveryMapAndEndsWithTheFixedSize)
{
    user("u1", L"jdoe");
    user("a1", L"ctiapp", false);
    ASSERT_TRUE(cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", true}));
    const plexor::test::TempFolder folder;
    const std::string file = folder.path() + "/user-cache-dump.txt";
    ASSERT_TRUE(cache.Print(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    for (const char* piece : {" Printing App Users mLoginUserIdToAppUserPkidMap ...\nctiapp  a1\n",
                              " Printing End Users mLoginUserIdToEndUserPkidMap ...\njdoe  u1\n",
                              "u1\n\tSEP1, d1, 1\n\n", " \tCTI Enabled = Enabled\n \tEndUser = Yes\n",
                              " Printing LoggedInDeviceList ...\n"})
        EXPECT_NE(dump.find(piece), std::string::npos) << piece;
    const std::string end = "\n\n Size of User Cache=140\n";
    ASSERT_GE(dump.size(), end.size());
    EXPECT_EQ(dump.substr(dump.size() - end.size()), end);
}

}  // namespace
