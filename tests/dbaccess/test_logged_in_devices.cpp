// The users' logged-in device lists: extension-mobility logins and logouts
// with the notices of users whose list changed, devices added by a profile,
// renames and deletions, the enumeration reads and the handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dbaccess/cache/UserCache.h"
#include "tests/dbaccess/NoticeProbes.h"

namespace {

using namespace notices;

// Runs device logins through a CTIUserCache and checks both what the lists then hold and who is
// told. words() flattens the lists of users a, b and c into one number per user and device, in
// which 1 means the user is logged in on the device, 2 that the user controls the profile it runs
// with, and 3 both. notices() collects the messages sent meanwhile and forgets them, so a test
// calls it before the step whose messages it wants to see alone. The users, their profiles and
// their subscriptions have to be in place before the first login, which is why the fixture's
// constructor sets them up.
typedef std::map<std::string, uint32_t> Words;

class LoggedInLists : public ::testing::Test, public Receivers {
protected:
    // Users a, b and c, each followed by a provider session; a and b own
    // profile P, c owns profile Q.
    LoggedInLists()
    {
        for (const char* u : {"a", "b", "c"}) {
            CTIDB_UserSettings s;
            // The login id is made from the one letter of the pkid, so user a becomes user-a, the
            // text that notices show as AppUser.
            s.mUserId = (std::wstring(L"user-") + static_cast<wchar_t>(u[0])).c_str();
            cache.AddUser(u, true, s);
            // The user has to be added first, because a subscription is made by login id and fails
            // for an id the cache does not know.
            EXPECT_TRUE(cache.AddUserSubscriptionForChangeNotification(static_cast<const wchar_t*>(s.mUserId)));
        }
        // Two owners of P let one login reach two lists, while c with Q lets a change of profile
        // take the device away from somebody.
        for (const char* u : {"a", "b"}) cache.AddProfileToUserControlledProfileList(u, {"EM-P", "P"});
        cache.AddProfileToUserControlledProfileList("c", {"EM-Q", "Q"});
    }
    static CtiDBDeviceInfo deviceD(const char* profile)
    {
        CtiDBDeviceInfo d;
        d.mDBpkID = "D";
        d.mDBDeviceName = "SEPD";
        d.mDBDeviceId = 12;
        d.mDBDeviceType = 7;
        d.mDBEMProfilePkId = profile;
        return d;
    }
    void loginOrOut(const char* profile, const char* user)
    {
        // Logins and logouts go through this one call and differ only in the profile and user
        // handed in. The last argument is the sender that notices() expects on each message.
        EXPECT_TRUE(cache.UpdateLoggedInDeviceForEMLoginLogout("D", deviceD(profile), user, cacheProcess));
    }
    Words words()
    {
        Words out;
        for (const char* u : {"a", "b", "c"}) {
            // A fresh list for each user keeps one user's devices from being counted for the next.
            DevicePkidToLoggedInDeviceInfoList list;
            cache.GetLoggedInDeviceListForUser(u, list);
            for (const auto& [pkid, d] : list) out[std::string(u) + "/" + pkid] = d.mEMTypes;
        }
        return out;
    }
    // The notices delivered, as "receiver: dump", sorted; then forgotten.
    std::vector<std::string> notices()
    {
        std::vector<std::string> out;
        for (const Received& r : deliver()) {
            EXPECT_EQ(r.priority, kNormalPriority) << r.dump;
            EXPECT_EQ(r.sender, probeOfCacheProcess.processId()) << r.dump;
            out.push_back(r.receiver + ": " + r.dump);
        }
        received.clear();
        // Sorting makes the comparisons independent of the order in which users and receivers were
        // served.
        std::sort(out.begin(), out.end());
        return out;
    }
    CTIUserCache cache{nullptr};
};

TEST_F(LoggedInLists, ALoginGivesTheDeviceToItsUsersAndTakesItFromTheOthers)
{
    loginOrOut("Q", "");   // c owns Q
    // Nobody is named as the logged-in user here, so c gets only the 2 for controlling the
    // profile.
    ASSERT_EQ(words(), (Words{{"c/D", 2}}));
    // Drops the messages of this first login, so that the next check sees only those caused by the
    // change of profile.
    notices();

    loginOrOut("P", "a");
    // User a is logged in and owns P, 1 + 2 = 3, while b only owns P, 2. The entry of c is gone
    // altogether rather than kept with a 0.
    EXPECT_EQ(words(), (Words{{"a/D", 3}, {"b/D", 2}}));
    // The loss goes to the line manager as type 258 with an EMTypes of 0, and each gain goes to
    // Plexor as type 257 with the new word.
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             "CTIDeviceLineMgr: Type=258 DevicePkid=D DeviceName=SEPD UserPkid=c AppUser=user-c EMTypes=0",
                             "Plexor: Type=257 DevicePkid=D DeviceName=SEPD UserPkid=a AppUser=user-a EMTypes=3",
                             "Plexor: Type=257 DevicePkid=D DeviceName=SEPD UserPkid=b AppUser=user-b EMTypes=2",
                         }));

    // The same login again changes no word and tells no one.
    loginOrOut("P", "a");
    EXPECT_EQ(words(), (Words{{"a/D", 3}, {"b/D", 2}}));
    EXPECT_TRUE(notices().empty());

    DevicePkidToLoggedInDeviceInfoList list;
    ASSERT_TRUE(cache.GetLoggedInDeviceListForUser("a", list));
    const CtiDBAccessLoggedInDeviceInfo& d = list.at("D");
    EXPECT_EQ(d.mDeviceName, "SEPD");
    EXPECT_EQ(d.mCtiID, 12u);
    EXPECT_EQ(d.mDeviceType, 7u);
    EXPECT_EQ(d.mDBEMProfilePkId, "P");

    // A logout takes it from everyone.
    loginOrOut("", "a");
    EXPECT_TRUE(words().empty());
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             "CTIDeviceLineMgr: Type=258 DevicePkid=D DeviceName=SEPD UserPkid=a AppUser=user-a EMTypes=0",
                             "CTIDeviceLineMgr: Type=258 DevicePkid=D DeviceName=SEPD UserPkid=b AppUser=user-b EMTypes=0",
                         }));
}

TEST_F(LoggedInLists, UsersWithoutSubscribersHearNothing)
{
    // The constructor subscribed each user once, so this one removal takes b's count to zero.
    ASSERT_TRUE(cache.RemoveUserSubscriptionForChangeNotification(L"user-b"));
    loginOrOut("P", "a");
    const std::vector<std::string> got = notices();
    ASSERT_EQ(got.size(), 1u);
    // The space after the a makes the search match that whole pkid and not a longer one beginning
    // with the same letter.
    EXPECT_NE(got[0].find("UserPkid=a "), std::string::npos);
    // Subscriptions decide only who is told: b's list has received the device all the same.
    EXPECT_EQ(words(), (Words{{"a/D", 3}, {"b/D", 2}}));
}

TEST_F(LoggedInLists, AProfileAddedToAUsersListBringsItsDevice)
{
    // User a does not control Q, so its word is 1 at this point and the device counts as
    // controlled for c only.
    loginOrOut("Q", "a");   // a is logged in on D with c's profile
    notices();
    CtiDBDeviceInfoLite byProfile;
    byProfile.mDBDevicePkid = "D";
    // A name unlike the stored one shows which source is used where: the list keeps SEPD, but the
    // notice carries the name passed in.
    byProfile.mDBDeviceName = "other name";
    byProfile.mDBEMProfilePkId = "Q";
    cache.AddDeviceToProfileLoggedInDeviceList("a", "Q", byProfile, cacheProcess);
    // The profile adds its 2 to the 1 that the login left, which gives 3.
    EXPECT_EQ(words()["a/D"], 3u);
    DevicePkidToLoggedInDeviceInfoList list;
    cache.GetLoggedInDeviceListForUser("a", list);
    EXPECT_EQ(list.at("D").mDeviceName, "SEPD");   // the stored entry stays
    // The notice goes out even when the word was already there.
    cache.AddDeviceToProfileLoggedInDeviceList("a", "Q", byProfile, cacheProcess);
    // Two equal texts are expected, one for each of the two calls, although the second call
    // changed no word.
    EXPECT_EQ(notices(), (std::vector<std::string>(2, "Plexor: Type=259 DevicePkid=D DeviceName=other name "
                                                      "UserPkid=a AppUser=user-a EMTypes=3")));
}

TEST_F(LoggedInLists, RenamesAndDeletionsReachEveryList)
{
    loginOrOut("P", "a");
    CtiDbDeviceConfigurationChangeNotify rename;
    rename.mDevicePkId = "D";
    rename.mDeviceName = "SEPD-new";
    EXPECT_TRUE(cache.UpdateLoggedInDevice(rename));
    for (const char* u : {"a", "b"}) {
        DevicePkidToLoggedInDeviceInfoList list;
        cache.GetLoggedInDeviceListForUser(u, list);
        EXPECT_EQ(list.at("D").mDeviceName, "SEPD-new") << u;
        EXPECT_EQ(list.at("D").mCtiID, 12u) << u;
    }
    // Clears what was sent so far, so that the check at the end speaks for the deletions alone.
    notices();
    EXPECT_TRUE(cache.RemoveDeviceFromLoggedInUserList("D"));
    EXPECT_TRUE(words().empty());
    // By now no list holds the device, so a second deletion finds nothing and answers false.
    EXPECT_FALSE(cache.RemoveDeviceFromLoggedInUserList("D"));
    EXPECT_TRUE(notices().empty());
}

TEST_F(LoggedInLists, AnEnumerationReadAppendsEveryDeviceOfTheUser)
{
    CtiDBDeviceInfo longName = deviceD("P");
    longName.mDBDeviceName = std::string(128, 'n').c_str();
    longName.mbDBIsVisitingDevice = true;
    ASSERT_TRUE(cache.UpdateLoggedInDeviceForEMLoginLogout("D", longName, "a", nullptr));

    std::vector<CtiLoggedInDeviceListFetchInfo> out(1);   // kept: the read appends
    // The result counts only the devices appended by this read, so it is 1 although the vector
    // then holds 2 elements.
    EXPECT_EQ(cache.ReadLoggedInDeviceListForUser("a", out), 1u);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].deviceName.length(), 128u);
    EXPECT_STREQ(out[1].devicePkid.c_str(), "D");
    EXPECT_EQ(out[1].deviceType, 7u);
    EXPECT_EQ(out[1].deviceIdentifier, 12u);
    EXPECT_TRUE(out[1].bIsVisitingDevice);
    EXPECT_EQ(out[1].EMTypes, 3u);

    // A user without a list reads none and is left an empty one.
    DevicePkidToLoggedInDeviceInfoList list;
    // This has to run before the read below, which leaves an empty list behind for the user and so
    // turns the answer of the same call to true.
    EXPECT_FALSE(cache.GetLoggedInDeviceListForUser("nobody", list));
    EXPECT_EQ(cache.ReadLoggedInDeviceListForUser("nobody", out), 0u);
    EXPECT_TRUE(cache.GetLoggedInDeviceListForUser("nobody", list));
    EXPECT_TRUE(list.empty());
}

TEST_F(LoggedInLists, HandlesAreKeptPerSessionHandler)
{
    const SdlProcessId one = mgr.processId(), two = plexor.processId();
    EXPECT_TRUE(cache.TrackLoggedInUserEnumHandle(1, one, L"USER-A"));
    EXPECT_TRUE(cache.TrackLoggedInUserEnumHandle(2, one, L"user-b"));
    EXPECT_TRUE(cache.TrackLoggedInUserEnumHandle(3, two, L"user-a"));
    // A login id that resolves to no user stores no handle, so the cleanup of 4 further down finds
    // nothing.
    EXPECT_FALSE(cache.TrackLoggedInUserEnumHandle(4, two, L"nobody"));
    LoggedInDeviceListReqInfo info;
    ASSERT_TRUE(cache.GetLoggedInUserEnumHandle(2, info));
    EXPECT_EQ(info.mUserPkid, "b");
    EXPECT_EQ(info.mCTIHandlerPid, one);
    EXPECT_EQ(info.mDeviceListPosition, 0u);

    EXPECT_TRUE(cache.CleanupLoggedInUserEnumHandle(2));
    EXPECT_FALSE(cache.CleanupLoggedInUserEnumHandle(2));
    EXPECT_FALSE(cache.CleanupLoggedInUserEnumHandle(4));
    // Handle 2 is already gone, so this takes handle 1, the last one of that session handler, and
    // must leave handle 3 of the other.
    cache.RemoveLoggedInUserReqInfoForCTI(one);
    EXPECT_FALSE(cache.GetLoggedInUserEnumHandle(1, info));
    EXPECT_TRUE(cache.GetLoggedInUserEnumHandle(3, info));
}

}  // namespace
