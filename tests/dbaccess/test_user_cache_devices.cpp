// The devices and profiles users control: additions once, removals of a
// device from a user's list, the changes that reach every user's list, and
// a profile leaving a user's list with the devices logged in with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "dbaccess/cache/UserCache.h"
#include "tests/dbaccess/NoticeProbes.h"

namespace {

using namespace notices;

// Checks the devices and profiles that users control, and what happens to a user's logged-in
// devices when a profile is taken away. A controlled device is a name, a pkid and a restricted
// flag. Adding compares all three, so one pkid can stand in a list twice, and the removals and
// updates differ in whether they take every such element or only the first. ControlledLists covers
// these lists alone, and ProfileRemoval adds a user with two profiles and three logged-in devices
// on top of it.
typedef CtiDBAccessDeviceInfoLite Dev;
typedef CTIUserCache::DeviceList Devices;

class ControlledLists : public ::testing::Test, public Receivers {
protected:
    Devices devicesOf(const std::string& user)
    {
        Devices out;
        // A user without a list gives an empty result, the same as a user whose list was emptied.
        cache.GetDeviceListForUser(user, out);
        return out;
    }
    CTIUserCache cache{nullptr};
};

TEST_F(ControlledLists, AnEqualDeviceIsAddedOnce)
{
    EXPECT_TRUE(cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", false}));
    EXPECT_FALSE(cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", false}));
    // Only the flag differs, which is enough to make this another element, so d1 is now listed
    // twice.
    EXPECT_TRUE(cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", true}));
    EXPECT_EQ(devicesOf("u1"), (Devices{{"SEP1", "d1", false}, {"SEP1", "d1", true}}));

    EXPECT_TRUE(cache.AddProfileToUserControlledProfileList("u1", {"EM1", "p1"}));
    // Profiles are compared by pkid alone: the different name does not make a new element, nor
    // does it replace EM1.
    EXPECT_FALSE(cache.AddProfileToUserControlledProfileList("u1", {"renamed", "p1"}));
    CTIUserCache::ProfileList profiles;
    ASSERT_TRUE(cache.GetProfileListForUser("u1", profiles));
    EXPECT_EQ(profiles, (CTIUserCache::ProfileList{{"EM1", "p1"}}));
}

// Either form of removal takes every element with the device's key and
// answers true only when one went.
TEST_F(ControlledLists, ARemovedDeviceLeavesTheListWhole)
{
    // The pkid d1 stands first and last, with another name and flag the second time, so a removal
    // that stopped at its first match would leave one behind.
    const Devices start{{"SEP1", "d1", false}, {"SEP2", "d2", false}, {"SEP1-new", "d1", true}};
    const struct {
        const char* name;
        std::function<bool(CTIUserCache&)> remove;
        bool result;
        Devices left;
    } cases[] = {
        {"by key", [](CTIUserCache& c) { return c.RemoveDeviceFromUserControlledDeviceList("u1", "d1"); }, true,
         {{"SEP2", "d2", false}}},
        {"by a record whose name and flag differ",
         [](CTIUserCache& c) { return c.RemoveDeviceFromUserControlledDeviceList("u1", Dev{"other", "d1", true}); },
         true, {{"SEP2", "d2", false}}},
        {"by a key not listed", [](CTIUserCache& c) { return c.RemoveDeviceFromUserControlledDeviceList("u1", "d9"); },
         false, start},
        {"by a record not listed",
         [](CTIUserCache& c) { return c.RemoveDeviceFromUserControlledDeviceList("u1", Dev{"SEP9", "d9", false}); },
         false, start},
        {"of a user without a list",
         [](CTIUserCache& c) { return c.RemoveDeviceFromUserControlledDeviceList("u2", "d1"); }, false, start},
    };
    for (const auto& c : cases) {
        // Each case starts from its own cache, so no removal affects the next case.
        CTIUserCache fresh(nullptr);
        for (const Dev& d : start) fresh.AddDeviceToUserControlledDeviceList("u1", d);
        EXPECT_EQ(c.remove(fresh), c.result) << c.name;
        Devices left;
        // The list of u1 is read even where the removal was for u2, which shows that a call for
        // one user leaves the lists of others alone.
        fresh.GetDeviceListForUser("u1", left);
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST_F(ControlledLists, ChangesReachTheFirstMatchOfEveryList)
{
    for (const char* u : {"u1", "u2"}) {
        cache.AddDeviceToUserControlledDeviceList(u, {"SEP1", "d1", false});
        cache.AddDeviceToUserControlledDeviceList(u, {"SEP2", "d2", false});
    }
    // A second element for d1 in the list of u1 tells a change of the first match from a change of
    // all matches.
    cache.AddDeviceToUserControlledDeviceList("u1", {"SEP1", "d1", true});
    cache.AddDeviceToUserControlledDeviceList("u3", {"sep1", "d1", false});   // another letter case

    CtiDbDeviceConfigurationChangeNotify rename;
    rename.mOldDeviceName = "SEP1";
    rename.mDeviceName = "SEP1-renamed";
    rename.mDevicePkId = "d1";
    rename.mbDeviceRestricted = true;
    EXPECT_TRUE(cache.UpdateDeviceToUserControlledLists(rename));
    // The first SEP1 is taken out and its replacement goes to the end with the flag of the notice,
    // while the second SEP1 keeps its place and name. So the three elements SEP1, SEP2, SEP1
    // become SEP2, SEP1, SEP1-renamed.
    EXPECT_EQ(devicesOf("u1"), (Devices{{"SEP2", "d2", false}, {"SEP1", "d1", true}, {"SEP1-renamed", "d1", true}}));
    EXPECT_EQ(devicesOf("u2"), (Devices{{"SEP2", "d2", false}, {"SEP1-renamed", "d1", true}}));
    // The pkid is the same, but the old name is compared with its letter case, so sep1 is not
    // renamed.
    EXPECT_EQ(devicesOf("u3"), (Devices{{"sep1", "d1", false}}));

    CtiDBDeviceInfo login;
    login.mbDBDeviceRestricted = false;
    EXPECT_TRUE(cache.UpdateDeviceToUserControlledListsForEMLoginLogout("d1", login));
    // The rename moved the elements, so the first one with d1 is now at index 1. Its flag goes
    // from true to false without a change of place.
    EXPECT_EQ(devicesOf("u1")[1], (Dev{"SEP1", "d1", false}));
    EXPECT_EQ(devicesOf("u1")[2], (Dev{"SEP1-renamed", "d1", true}));   // only the first match
    EXPECT_FALSE(cache.UpdateDeviceToUserControlledListsForEMLoginLogout("d9", login));

    EXPECT_TRUE(cache.RemoveDeviceFromUserControlledLists("d1"));
    // Here one element goes from each list, unlike the removal from a single user's list, which
    // takes every match. The renamed element of u1 therefore stays.
    EXPECT_EQ(devicesOf("u1"), (Devices{{"SEP2", "d2", false}, {"SEP1-renamed", "d1", true}}));
    EXPECT_EQ(devicesOf("u2"), (Devices{{"SEP2", "d2", false}}));
    // This removal goes by pkid, so the name in another letter case does not protect the entry of
    // u3.
    EXPECT_TRUE(devicesOf("u3").empty());
    EXPECT_FALSE(cache.RemoveDeviceFromUserControlledLists("d9"));

    cache.AddProfileToUserControlledProfileList("u1", {"EM1", "p1"});
    EXPECT_TRUE(cache.UpdateProfileInfoForControlledProfileListForAllUsers("p1", "EM1-renamed"));
    // A profile that nobody lists still gives true, so the answer does not tell whether anything
    // was renamed.
    EXPECT_TRUE(cache.UpdateProfileInfoForControlledProfileListForAllUsers("p9", "nobody's"));
    CTIUserCache::ProfileList profiles;
    ASSERT_TRUE(cache.GetProfileListForUser("u1", profiles));
    EXPECT_EQ(profiles, (CTIUserCache::ProfileList{{"EM1-renamed", "p1"}}));
}

class ProfileRemoval : public ControlledLists {
protected:
    // u1 ("jdoe") controls p1; d1 is logged in with p1 by u1 itself, d2 with
    // p1 by someone else, d3 with another profile.
    void SetUp() override
    {
        CTIDB_UserSettings s;
        s.mUserId = L"jdoe";
        cache.AddUser("u1", true, s);
        // The profiles have to be there before the logins, because d2 and d3 are used by someone
        // else and reach the list of u1 only through p1 and p3.
        cache.AddProfileToUserControlledProfileList("u1", {"EM1", "p1"});
        cache.AddProfileToUserControlledProfileList("u1", {"EM3", "p3"});
        login("d1", "p1", "u1");
        login("d2", "p1", "someone");
        login("d3", "p3", "someone");
    }
    void login(const char* device, const char* profile, const char* user)
    {
        CtiDBDeviceInfo d;
        d.mDBpkID = device;
        d.mDBDeviceName = (std::string("SEP-") + device).c_str();
        d.mDBEMProfilePkId = profile;
        cache.UpdateLoggedInDeviceForEMLoginLogout(device, d, user, nullptr);
    }
    std::map<std::string, uint32_t> words(const char* user)
    {
        DevicePkidToLoggedInDeviceInfoList list;
        cache.GetLoggedInDeviceListForUser(user, list);
        std::map<std::string, uint32_t> out;
        for (const auto& [pkid, d] : list) out[pkid] = d.mEMTypes;
        return out;
    }
};

TEST_F(ProfileRemoval, TheUserKeepsOnlyTheDevicesItIsLoggedInOn)
{
    // User u1 is logged in on d1 and controls its profile, 1 + 2 = 3. The other two have only the
    // 2 for the profile.
    ASSERT_EQ(words("u1"), (std::map<std::string, uint32_t>{{"d1", 3}, {"d2", 2}, {"d3", 2}}));
    // Subscribing only after the logins of SetUp leaves the removal below as the step whose
    // notices are checked.
    ASSERT_TRUE(cache.AddUserSubscriptionForChangeNotification(L"jdoe"));
    EXPECT_TRUE(cache.RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList("u1", {"EM1", "p1"}, cacheProcess));
    // Losing p1 takes 2 from each of its devices: d1 goes from 3 to 1 and stays, d2 goes from 2 to
    // 0 and is dropped. The device d3 runs with p3 and is not touched.
    EXPECT_EQ(words("u1"), (std::map<std::string, uint32_t>{{"d1", 1}, {"d3", 2}}));
    CTIUserCache::ProfileList profiles;
    cache.GetProfileListForUser("u1", profiles);
    EXPECT_EQ(profiles, (CTIUserCache::ProfileList{{"EM3", "p3"}}));

    std::vector<std::string> got;
    for (const Received& r : deliver()) {
        EXPECT_EQ(r.receiver, kPlexor);
        EXPECT_EQ(r.priority, kNormalPriority);
        got.push_back(r.dump);
    }
    std::sort(got.begin(), got.end());
    // Both devices of the profile are reported as type 260, with the word that is left. The 0 for
    // d2 is how the receiver learns that the device is gone.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Type=260 DevicePkid=d1 DeviceName=SEP-d1 UserPkid=u1 AppUser=jdoe EMTypes=1",
                       "Type=260 DevicePkid=d2 DeviceName=SEP-d2 UserPkid=u1 AppUser=jdoe EMTypes=0",
                   }));
}

TEST_F(ProfileRemoval, WithoutSubscribersOrAProfileListTheDevicesStillGo)
{
    EXPECT_TRUE(cache.RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList("u1", {"EM3", "p3"}, cacheProcess));
    EXPECT_EQ(words("u1"), (std::map<std::string, uint32_t>{{"d1", 3}, {"d2", 2}}));
    // Nobody subscribed in this test, so d3 left the list without a message.
    EXPECT_TRUE(deliver().empty());

    // A user without a profile list: false, yet its devices of the profile go.
    cache.AddDeviceToProfileLoggedInDeviceList("u7", "p1", [] {
        CtiDBDeviceInfoLite d;
        d.mDBDevicePkid = "d1";
        d.mDBEMProfilePkId = "p1";
        return d;
    }(), nullptr);
    // User u7 was never added and nobody is logged in as it, so its word is only the 2 that comes
    // with the profile.
    ASSERT_EQ(words("u7"), (std::map<std::string, uint32_t>{{"d1", 2}}));
    // The result speaks only of the profile list, which u7 does not have, so a false here does not
    // mean that nothing was removed.
    EXPECT_FALSE(cache.RemoveProfileAndAssociatedDevicesFromUserControlledDeviceList("u7", {"EM1", "p1"}, cacheProcess));
    EXPECT_TRUE(words("u7").empty());
}

}  // namespace
