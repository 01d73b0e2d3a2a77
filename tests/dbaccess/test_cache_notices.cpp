// The caches' change notices: each reaches a process registered under its
// receiver's name, at normal priority and in the order sent, from the cache
// process; the line notice goes to every device that shows the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dbaccess/cache/CacheNotices.h"
#include "tests/dbaccess/LineCacheFixture.h"
#include "tests/dbaccess/NoticeProbes.h"

namespace {

using namespace notices;

// Joins the line cache's fixture with the receiving side, so that one test can change the cache
// and then read through deliver() what was sent.
class CacheNotices : public linecache::LineCacheTest, public Receivers {};

// Only the type varies between calls. The other values are the ones the expected dumps of the
// first test spell out, so a change here has to be made there too.
CtiDbChangeInfo change(CtiChangeNotificationType type)
{
    CtiDbChangeInfo c;
    c.mDevicePkid = "dev";
    c.mDeviceName = "SEP1";
    c.mUserPkid = "user";
    c.mLoginUserId = L"jdoe";
    c.mChangeNotificationType = type;
    c.mEMTypes = 3;
    return c;
}

// Sends the whole table first and delivers afterwards, then compares the n-th notice received with
// the n-th row. Rows for the two receivers are mixed, so the order is checked across receivers and
// not just within one.
TEST_F(CacheNotices, EachNoticeReachesItsReceiverInOrder)
{
    // The dumps are compared as whole texts, spacing included, which is why the DND row starts
    // with a blank. For a user-device change the type picks the receiver: 257 and 1 go to kPlexor,
    // 258 goes to kDeviceLineMgr.
    const struct {
        std::function<void()> send;
        const char* receiver;
        const char* name;
        const char* dump;
    } cases[] = {
        {[&] { dbaccess::sendLineAssociatedInfoChanged(cacheProcess, "SEP1", "1001", "PT", "5000"); }, kDeviceLineMgr,
         "CtiDeviceLineAssociatedInfoChangedNotify", "devName=SEP1 LineDN=1001 LinePart=PT VMP=5000"},
        {[&] { dbaccess::sendIpAddrModeChanged(cacheProcess, "SEP1", 7, IPADDRESSINGMODE_IPV4_AND_IPV6); },
         kDeviceLineMgr, "CtiIPAddrModeChangedNotify", "DeviceName=SEP1 DeviceType=7 IpAddrMode=2"},
        {[&] { dbaccess::sendDndOptionChanged(cacheProcess, "SEP1", DND_OPTION_CALL_REJECT); }, kDeviceLineMgr,
         "CtiDbDeviceDNDOptionChangeNotify", " DeviceName = SEP1 DNDOption = 1"},
        {[&] { dbaccess::sendUserDeviceChange(cacheProcess, change(CtiAddDeviceByEMNotification)); }, kPlexor,
         "DirDeviceChangeNotify", "Type=257 DevicePkid=dev DeviceName=SEP1 UserPkid=user AppUser=jdoe EMTypes=3"},
        {[&] { dbaccess::sendUserDeviceChange(cacheProcess, change(CtiRemoveDeviceByEMNotification)); },
         kDeviceLineMgr, "DirDeviceChangeNotify",
         "Type=258 DevicePkid=dev DeviceName=SEP1 UserPkid=user AppUser=jdoe EMTypes=3"},
        {[&] { dbaccess::sendUserDeviceChange(cacheProcess, change(CtiAddDeviceNotification)); }, kPlexor,
         "DirDeviceChangeNotify", "Type=1 DevicePkid=dev DeviceName=SEP1 UserPkid=user AppUser=jdoe EMTypes=3"},
    };
    for (const auto& c : cases) c.send();
    const std::vector<Received> got = deliver();
    // An assertion that ends the test, because the loop below uses the index of a received notice
    // to read the table; one notice too many would read past its end.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].receiver, cases[i].receiver) << i;
        EXPECT_EQ(got[i].name, cases[i].name) << i;
        EXPECT_EQ(got[i].dump, cases[i].dump) << i;
        EXPECT_EQ(got[i].priority, kNormalPriority) << i;
        // compare() gives 0 for equal process ids, so the sender has to be the cache process
        // itself.
        EXPECT_EQ(got[i].sender.compare(probeOfCacheProcess.processId()), 0) << i;
    }
}

// One line id can stand on several devices when they are logged in with the same profile. The test
// asks for a notice by line id and checks that one goes out for each such device, and none for d2.
TEST_F(CacheNotices, ALineNoticeGoesToEveryDeviceShowingTheLine)
{
    // d1em and d3em are logged in with the profile whose line is "p"; d2
    // carries a line of its own.
    for (const char* d : {"d1", "d2", "d3"}) device(d);
    // Stores a copy of the device's record under a second pkid, "d1em" beside "d1". The copy keeps
    // the device name, so the notices for the logged-in records still say SEPd1 and SEPd3.
    for (const char* d : {"d1", "d3"}) {
        CtiDBAccessDeviceInfo em = devices[d];
        em.mDBEMProfilePkId = "profile";
        cache.AddDevice(std::string(d) + "em", em);   // a new pkid carries the login
    }
    // Makes 5000 the pilot of the default profile. Line "p" is given no voice mail profile below,
    // so its notices report this number as VMP.
    cache.UpdateVMPilotForVMProfile("vm", "pilot", "5000", true, nullptr);
    CtiDBLineInfo p;
    // "p" is the id the notice is asked for by; "np" below is the pkid of the number itself.
    p.mDevNumPlanPkid = "p";
    p.mLinePkid = "np";
    p.mLineInfo.lineDir = "2001";
    p.mLineInfo.linePartition = "PT";
    // The same line goes to both logged-in records, so "p" leads to two devices.
    for (const char* d : {"d1em", "d3em"}) ASSERT_TRUE(cache.UpdateDeviceProfileLinesForEMLoginLogout(d, {p}, 1));
    const std::string own = line("d2", "np2", "1002", 1);
    // Drops whatever the preparation sent, so the counts below belong to the calls under test.
    received.clear();

    EXPECT_TRUE(cache.GenerateLineAssociatedInfoChangedNotify("p", cacheProcess));
    std::vector<std::string> names;
    for (const Received& r : deliver()) {
        EXPECT_EQ(r.receiver, kDeviceLineMgr) << r.name << " " << r.dump;
        // The dump is checked in two halves: the part from " LineDN=" on must be the same for both
        // devices, and the part before the first blank names the device and is collected for the
        // comparison below.
        EXPECT_EQ(r.dump.substr(r.dump.find(" LineDN=")), " LineDN=2001 LinePart=PT VMP=5000");   // "NULL" gives the default
        names.push_back(r.dump.substr(0, r.dump.find(' ')));
    }
    // Sorted because the order in which the cache visits the devices is not part of what is
    // checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"devName=SEPd1", "devName=SEPd3"}));

    received.clear();
    EXPECT_TRUE(cache.GenerateLineAssociatedInfoChangedNotify(own, cacheProcess));
    EXPECT_EQ(deliver().size(), 1u);
    received.clear();
    // An unknown line id is reported by the return value, and nothing is sent.
    EXPECT_FALSE(cache.GenerateLineAssociatedInfoChangedNotify("nobody", cacheProcess));
    EXPECT_TRUE(deliver().empty());
}

// Follows voice mail changes along three paths: a new default profile, a number moved to another
// profile, and a new number for a pilot. After each step the notices are counted, so a line that
// should stay silent would show.
TEST_F(CacheNotices, VoiceMailChangesNotifyTheLinesOnTheProfile)
{
    device("d1");
    device("d2");
    cache.AddLine("d1", "a", lineRecord("np1", "1001", 1), false);
    CtiDBAccessLineInfo onDefault = lineRecord("np2", "1002", 1);
    // The text "NULL", not an empty one, marks a line that uses the default profile.
    onDefault.mVMProfilePkid = "NULL";
    cache.AddLine("d2", "b", onDefault, false);
    CtiDBAccessLineInfo intercom = lineRecord("np3", "1003", 1, true);
    cache.AddLine("d2", "c", intercom, false);

    // An uncached profile made the default: every regular line on the default hears of it.
    cache.UpdateVMPilotForVMProfile("vm", "pilot", "5000", true, cacheProcess);
    // Two notices for three lines: the intercom line np3 gets none.
    EXPECT_EQ(deliver().size(), 2u);
    received.clear();
    // The lookup treats "NULL" as the default profile and gives its pilot, while an unknown
    // profile gives an empty text and does not fall back to the default.
    EXPECT_EQ(cache.GetVMPilotGivenVMprofile("NULL"), "5000");
    EXPECT_EQ(cache.GetVMPilotGivenVMprofile("other"), "");

    // The line is named here by the pkid of its number, np1, and not by the id "a" it was added
    // under.
    EXPECT_TRUE(cache.UpdateVMProfile("np1", "vm2", cacheProcess));
    EXPECT_FALSE(cache.UpdateVMProfile("np3", "vm2", cacheProcess));   // intercom lines keep theirs
    const auto got = deliver();
    // One notice for two calls: the refused change of np3 sends nothing.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "CtiDeviceLineAssociatedInfoChangedNotify");
    EXPECT_EQ(got[0].dump, "devName=SEPd1 LineDN=1001 LinePart=PT VMP=");   // vm2 is not cached
    received.clear();

    cache.UpdateVMPilotForVMProfile("vm2", "pilot2", "6000", false, cacheProcess);   // new: no notice
    EXPECT_TRUE(deliver().empty());
    // The pilot's pkid leads to the profile vm2, and that to the line np1 moved there above. The
    // notice carries the new 6001, not the 6000 stored a step before.
    cache.UpdateVMPilot("pilot2", "6001", cacheProcess);
    const auto pilot = deliver();
    ASSERT_EQ(pilot.size(), 1u);
    EXPECT_EQ(pilot[0].dump, "devName=SEPd1 LineDN=1001 LinePart=PT VMP=6001");
}

// Four devices differ in whether they defer their DND option and in which configurations they
// name. Each change must reach just the devices whose result depends on it.
TEST_F(CacheNotices, DeviceConfigurationChangesNotifyTheDevicesTheyReach)
{
    auto add = [&](const char* pkid, DBLTypeDNDOption option, const char* cpcPkid, const char* cdcPkid) {
        CtiDBAccessDeviceInfo d;
        d.mDBDeviceName = std::string("SEP") + pkid;
        d.mDBDeviceType = 7;
        d.mDNDOption = option;
        d.mCommonPhoneConfigPkId = cpcPkid;
        d.mCommonDevConfigPkId = cdcPkid;
        cache.AddDevice(pkid, d);
    };
    // d1 and d2 defer to configuration "c", d3 names "c" but has an option of its own, and d4
    // defers to "other". For the last step d2 and d3 share the device configuration "x".
    add("d1", DND_OPTION_COMMON_PROFILE, "c", "");
    add("d2", DND_OPTION_COMMON_PROFILE, "c", "x");
    add("d3", DND_OPTION_CALL_REJECT, "c", "x");
    add("d4", DND_OPTION_COMMON_PROFILE, "other", "");
    // Returns the notices of the step just made as sorted "name:dump" texts and empties the list,
    // so the next call starts from nothing.
    auto dumps = [&] {
        std::vector<std::string> out;
        for (const Received& r : deliver()) {
            EXPECT_EQ(r.receiver, kDeviceLineMgr) << r.dump;
            out.push_back(r.name + ":" + r.dump);
        }
        std::sort(out.begin(), out.end());
        received.clear();
        return out;
    };

    // Only the devices that defer to the changed configuration hear of it.
    CtiDbChangeCPCChangedNotify cpc;
    cpc.mCPCPkid = "c";
    cpc.mActionItem = "U";
    cpc.mDNDOption = DND_OPTION_CALL_REJECT;
    EXPECT_TRUE(cache.UpdateCPC(cacheProcess, cpc));
    // d3 is left out because its own option wins over the configuration, and d4 because it defers
    // to another one. The option CALL_REJECT is dumped as 1.
    EXPECT_EQ(dumps(), (std::vector<std::string>{"CtiDbDeviceDNDOptionChangeNotify: DeviceName = SEPd1 DNDOption = 1",
                                                 "CtiDbDeviceDNDOptionChangeNotify: DeviceName = SEPd2 DNDOption = 1"}));

    // A profile's new option: a notice where the final option changes.
    CtiDbDNDOptionChangeForProfileNotify profile;
    profile.mDNDOption = DND_OPTION_RINGER_OFF;
    // mCount says how many entries of mDNDInfo are in use, so it has to match what is filled in
    // below.
    profile.mCount = 3;
    for (int i = 0; i < 3; ++i) {
        const std::string pkid = "d" + std::to_string(i + 1);
        profile.mDNDInfo[i].mDevicePkid = pkid.c_str();
        profile.mDNDInfo[i].mDeviceName = ("SEP" + pkid).c_str();
    }
    // Replaces the third entry, filled for d3 by the loop, with d4. This message therefore speaks
    // of d1, d2 and d4.
    profile.mDNDInfo[2].mDevicePkid = "d4";
    profile.mDNDInfo[2].mDeviceName = "SEPd4";
    EXPECT_TRUE(cache.UpdateDeviceDNDOptionChangeForProfile(profile, cacheProcess));
    // d1 and d2 go from 1 to 0. d4 is in the message too but gets no notice, since its final
    // option stays as it was.
    EXPECT_EQ(dumps(), (std::vector<std::string>{"CtiDbDeviceDNDOptionChangeNotify: DeviceName = SEPd1 DNDOption = 0",
                                                 "CtiDbDeviceDNDOptionChangeNotify: DeviceName = SEPd2 DNDOption = 0"}));
    // The same message once more still returns true: the result says that the update was handled,
    // not that a notice went out.
    EXPECT_TRUE(cache.UpdateDeviceDNDOptionChangeForProfile(profile, cacheProcess));   // unchanged: no notice
    EXPECT_TRUE(dumps().empty());

    // Every device of the common device configuration hears its new mode.
    EXPECT_EQ(cache.sendIpAddrModeChangeNotification(cacheProcess, "x", IPADDRESSINGMODE_IPV6_ONLY), 1);
    // d2 and d3 were added with "x", d1 and d4 with no device configuration. Two notices go out
    // although the call returned 1, so its result is not the number of devices.
    EXPECT_EQ(dumps(), (std::vector<std::string>{"CtiIPAddrModeChangedNotify:DeviceName=SEPd2 DeviceType=7 IpAddrMode=1",
                                                 "CtiIPAddrModeChangedNotify:DeviceName=SEPd3 DeviceType=7 IpAddrMode=1"}));
}

}  // namespace
