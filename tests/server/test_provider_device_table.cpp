// The provider's device table: how adds merge memberships, how a device
// leaves when its last membership goes (unsubscribed, erased with its key,
// released, in that order, with the session's fields), names compared
// without letter case, and the control mask and feature mapping the
// client's events carry.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/session/ProviderDeviceTable.h"
#include "server/session/SessionDeviceRelease.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsRegManager.h"

using session::ProviderDeviceTable;

namespace {

struct RecordingSink : session::DeviceTableSink {
    std::vector<std::string> sent;   // "unsubscribe NAME", "deacquire NAME handle"
    std::vector<std::string> infos, errors;
    void unsubscribeDevice(const CCtiApiDeviceName& name) override { sent.push_back("unsubscribe " + std::string(name.c_str())); }
    void deacquireDevice(const CCtiApiDeviceName& name, const CCtiApiDeviceHandle& h) override
    {
        sent.push_back("deacquire " + std::string(name.c_str()) + " " + std::to_string(h.mCtiHandlerId) + "," +
                       std::to_string(h.mApiDeviceId));
    }
    void tableInfo(const char* method, const std::string& text) override { infos.push_back(std::string(method) + ": " + text); }
    void tableError(const char* method, const std::string& text) override { errors.push_back(std::string(method) + ": " + text); }
};

CCtiApiDeviceName name(const char* text)
{
    CCtiApiDeviceName n;
    n = text;
    return n;
}

AppDeviceInfo info(const char* pkid, uint32_t type = 7)
{
    AppDeviceInfo e;
    e.mDevicePkId = pkid;
    e.mDeviceType = type;
    e.mLocalDeviceHandle.mCtiHandlerId = 3;
    e.mLocalDeviceHandle.mApiDeviceId = 44;
    return e;
}

// "C" control list, "L" user logged in, "P" profile active, "A" acquired, "J" just acquired.
std::string flags(const AppDeviceInfo& e)
{
    std::string s;
    if (e.mbInControlList) s += 'C';
    if (e.mbUserLoggedIn) s += 'L';
    if (e.mbControlledProfileActive) s += 'P';
    if (e.mbAppAcquired) s += 'A';
    if (e.mbJustAcquired) s += 'J';
    return s;
}

}  // namespace

TEST(ProviderDeviceTable, AddMergesTheMembershipsByGroup)
{
    struct Step {
        CtiDeviceGroup group;
        bool justAcquired;
        std::string infoFlags;   // flags set in the info passed
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::string flags;
    } cases[] = {
        {"group 1 on a new device", {{CtiDeviceGroup_Controllable, false, ""}}, "C"},
        {"group 1 after group 9 keeps the acquire",
         {{CtiDeviceGroup_AcquiredByApplication, false, ""}, {CtiDeviceGroup_Controllable, false, ""}}, "CA"},
        {"group 10 then 11", {{CtiDeviceGroup_ProfileLoggedIn, false, ""}, {CtiDeviceGroup_UserLoggedIn, false, ""}}, "LP"},
        {"a group's add ignores the info's own flags", {{CtiDeviceGroup_Controllable, false, "LA"}}, "C"},
        {"group 0 new, just acquired", {{CtiDeviceGroup_None, true, ""}}, "J"},
        {"group 0 again with true keeps the old value", {{CtiDeviceGroup_None, true, ""}, {CtiDeviceGroup_None, true, ""}}, "J"},
        {"group 0 again with false clears it", {{CtiDeviceGroup_None, true, ""}, {CtiDeviceGroup_None, false, ""}}, ""},
        {"group 0 keeps the info's flags", {{CtiDeviceGroup_Controllable, false, ""}, {CtiDeviceGroup_None, false, "L"}}, "L"},
        {"group 1 after a just-acquired add, true keeps it",
         {{CtiDeviceGroup_None, true, ""}, {CtiDeviceGroup_Controllable, true, ""}}, "CJ"},
        {"group 1 after a just-acquired add, false clears it",
         {{CtiDeviceGroup_None, true, ""}, {CtiDeviceGroup_Controllable, false, ""}}, "C"},
        {"group 3 stores the info as it is", {{CtiDeviceGroup_Controllable, false, ""}, {CtiDeviceGroup_LoggedIn, true, "P"}}, "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ProviderDeviceTable table(sink);
        for (const Step& s : c.steps) {
            AppDeviceInfo e = info("pk-1");
            e.mbInControlList = s.infoFlags.find('C') != std::string::npos;
            e.mbUserLoggedIn = s.infoFlags.find('L') != std::string::npos;
            e.mbControlledProfileActive = s.infoFlags.find('P') != std::string::npos;
            e.mbAppAcquired = s.infoFlags.find('A') != std::string::npos;
            table.add(name("SEP0001"), s.group, e, s.justAcquired);
        }
        AppDeviceInfo out;
        ASSERT_TRUE(table.findValue(name("SEP0001"), out));
        EXPECT_EQ(flags(out), c.flags);
        EXPECT_TRUE(sink.sent.empty());
    }
}

TEST(ProviderDeviceTable, NamesDifferingInLetterCaseAreOneEntry)
{
    RecordingSink sink;
    ProviderDeviceTable table(sink);
    table.add(name("SEPABC"), CtiDeviceGroup_Controllable, info("pk-1", 7), false);
    table.add(name("sepabc"), CtiDeviceGroup_AcquiredByApplication, info("pk-1", 9), false);
    EXPECT_EQ(table.size(), 1u);
    AppDeviceInfo out;
    ASSERT_TRUE(table.findValue(name("SepAbc"), out));
    EXPECT_EQ(out.mDeviceType, 9u);
    EXPECT_EQ(flags(out), "CA");
    CCtiApiDeviceName mapped;
    CCtiApiPKID pk;
    pk = "pk-1";
    ASSERT_TRUE(table.nameOfPkid(pk, mapped));
    EXPECT_TRUE(mapped == name("SEPABC"));
}

TEST(ProviderDeviceTable, AddToGroupSetsOnlyTheFlagsOfKnownDevices)
{
    const struct {
        const char* name;
        bool known;
        CtiDeviceGroup group;
        bool result;
        std::string flags;
    } cases[] = {
        {"group 11", true, CtiDeviceGroup_UserLoggedIn, true, "CL"},
        {"group 10", true, CtiDeviceGroup_ProfileLoggedIn, true, "CP"},
        {"group 9", true, CtiDeviceGroup_AcquiredByApplication, true, "CA"},
        {"group 3 names no flag", true, CtiDeviceGroup_LoggedIn, false, "C"},
        {"unknown device", false, CtiDeviceGroup_UserLoggedIn, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ProviderDeviceTable table(sink);
        if (c.known) table.add(name("SEP1"), CtiDeviceGroup_Controllable, info("pk-1"), false);
        EXPECT_EQ(table.addToGroup(name("sep1"), c.group), c.result);
        AppDeviceInfo out;
        EXPECT_EQ(table.findValue(name("SEP1"), out), c.known);
        EXPECT_EQ(flags(out), c.flags);
        if (!c.known) {
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0], "appDeviceInfoAddToGroup: *** Unknown device *** : deviceName=sep1 deviceGroup=11");
        }
    }
}

TEST(ProviderDeviceTable, RemovingTheLastMembershipUnsubscribesErasesAndReleases)
{
    const struct {
        const char* name;
        std::vector<CtiDeviceGroup> groups;   // added in order
        CtiDeviceGroup removed;
        bool result;
        bool stays;
        std::string flags;   // of the entry handed back
    } cases[] = {
        {"acquire removed, control list stays", {CtiDeviceGroup_Controllable, CtiDeviceGroup_AcquiredByApplication},
         CtiDeviceGroup_AcquiredByApplication, true, true, "C"},
        {"the only membership", {CtiDeviceGroup_AcquiredByApplication}, CtiDeviceGroup_AcquiredByApplication, true, false, ""},
        {"a flag already clear, another kept", {CtiDeviceGroup_Controllable}, CtiDeviceGroup_UserLoggedIn, false, true, "C"},
        {"a group naming no flag, another kept", {CtiDeviceGroup_Controllable}, CtiDeviceGroup_LoggedIn, false, true, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ProviderDeviceTable table(sink);
        for (CtiDeviceGroup g : c.groups) table.add(name("SEP1"), g, info("pk-1"), false);
        AppDeviceInfo out;
        EXPECT_EQ(table.removeFromGroup(name("sep1"), c.removed, out), c.result);
        EXPECT_EQ(flags(out), c.flags);
        EXPECT_EQ(table.contains(name("SEP1")), c.stays);
        CCtiApiPKID pk;
        pk = "pk-1";
        CCtiApiDeviceName mapped;
        EXPECT_EQ(table.nameOfPkid(pk, mapped), c.stays);
        // Released under the name the table holds, whatever the letter case asked.
        const std::vector<std::string> released{"unsubscribe SEP1", "deacquire SEP1 3,44"};
        EXPECT_EQ(sink.sent, c.stays ? std::vector<std::string>{} : released);
    }
}

TEST(ProviderDeviceTable, AnEntryWithNoMembershipLeavesOnAnyRemoval)
{
    RecordingSink sink;
    ProviderDeviceTable table(sink);
    table.add(name("SEP1"), CtiDeviceGroup_None, info("pk-1"), true);
    AppDeviceInfo out;
    EXPECT_FALSE(table.removeFromGroup(name("SEP1"), CtiDeviceGroup_Controllable, out));
    EXPECT_FALSE(table.contains(name("SEP1")));
    EXPECT_EQ(sink.sent, (std::vector<std::string>{"unsubscribe SEP1", "deacquire SEP1 3,44"}));
    // An unknown device: nothing traced, nothing sent.
    RecordingSink quiet;
    ProviderDeviceTable empty(quiet);
    EXPECT_FALSE(empty.removeFromGroup(name("SEP1"), CtiDeviceGroup_Controllable, out));
    EXPECT_TRUE(quiet.sent.empty());
    EXPECT_TRUE(quiet.infos.empty());
}

TEST(ProviderDeviceTable, UpdatesChangeKnownDevicesOnly)
{
    RecordingSink sink;
    ProviderDeviceTable table(sink);
    table.add(name("SEP1"), CtiDeviceGroup_None, info("pk-1"), true);
    AppDeviceInfo hoteling;
    hoteling.mbHotelingAllowed = true;
    hoteling.mLoginUserId = L"jsmith";
    table.updateHotelingData(name("sep1"), hoteling);
    table.updateDeviceState(name("SEP1"), DeviceState_Registered);
    table.updateDNDOption(name("SEP1"), 2);
    CCtiApiAltScript script;
    script = "Kanji";
    table.updateLocaleData(name("SEP1"), 5, script);
    AppDeviceInfo out;
    ASSERT_TRUE(table.findValue(name("SEP1"), out));
    EXPECT_TRUE(out.mbHotelingAllowed);
    EXPECT_EQ(out.mLoginUserId.toUTF8(true), "jsmith");
    EXPECT_FALSE(out.mbJustAcquired);
    EXPECT_EQ(out.mDeviceState, DeviceState_Registered);
    EXPECT_EQ(out.mDNDOption, 2u);
    EXPECT_EQ(out.mDeviceLocale, 5u);
    EXPECT_STREQ(out.mAltScript.c_str(), "Kanji");
    table.updateDeviceState(name("OTHER"), DeviceState_Registered);
    EXPECT_FALSE(table.contains(name("OTHER")));
    EXPECT_EQ(sink.infos.back(), "appDeviceInfoUpdateDeviceState: deviceName=OTHER state=0");
}

TEST(ProviderDeviceTable, ControlMaskAndFeatureMapping)
{
    AppDeviceInfo e;
    const struct {
        bool c, a, l, p;
        uint32_t mask;
    } masks[] = {{false, false, false, false, 0}, {true, false, false, false, 1}, {false, true, false, false, 2},
                 {false, false, true, false, 4},  {false, false, false, true, 8},  {true, true, true, true, 15}};
    for (const auto& m : masks) {
        e.mbInControlList = m.c;
        e.mbAppAcquired = m.a;
        e.mbUserLoggedIn = m.l;
        e.mbControlledProfileActive = m.p;
        EXPECT_EQ(session::getDeviceControlBitMask(e), m.mask);
    }
    const struct {
        uint32_t reported, api;
    } features[] = {{0x30, 3}, {0x0F, 0}, {0x10, 1}, {0x20, 2}, {0xFFFFFFCF, 0}};
    for (const auto& f : features) EXPECT_EQ(session::MapCtiToApiDeviceSupportsFeature(f.reported), f.api) << f.reported;
    RecordingSink sink;
    ProviderDeviceTable table(sink);
    EXPECT_EQ(table.controlBitMask(name("SEP1")), 0u);
    table.add(name("SEP1"), CtiDeviceGroup_UserLoggedIn, info("pk-1"), false);
    EXPECT_EQ(table.controlBitMask(name("sep1")), 4u);
}

// What the session sends for a device that leaves: the unsubscription under
// the name's first 15 characters with no login id, then the release of its
// one handle with the client's address, no delayed release and the shared
// de-acquire number, which moves on with every release.
TEST(SessionDeviceRelease, ADeviceThatLeavesIsUnsubscribedAndReleasedWithTheSessionsFields)
{
    std::vector<std::pair<std::string, std::unique_ptr<SdlSignal>>> sent;
    const SdlProcessId self(33, 7);
    session::SessionDeviceRelease release(
        [&] { return self; }, session::clientIpAddr("127.0.0.2", false),
        [&](const SdlSignal& s, const char* to) { sent.emplace_back(to, std::unique_ptr<SdlSignal>(s.createCopy())); },
        [](bool, const char*, const std::string&) {});
    ProviderDeviceTable table(release);
    AppDeviceInfo e = info("pk-1");
    table.add(name("SEPAABBCCDDEEFF0011"), CtiDeviceGroup_AcquiredByApplication, e, false);
    table.add(name("SEP2"), CtiDeviceGroup_AcquiredByApplication, info("pk-2"), false);
    const uint32_t first = session::SessionDeviceRelease::nextDeacquireSeqNo();
    AppDeviceInfo out;
    ASSERT_TRUE(table.removeFromGroup(name("SEPAABBCCDDEEFF0011"), CtiDeviceGroup_AcquiredByApplication, out));
    ASSERT_TRUE(table.removeFromGroup(name("SEP2"), CtiDeviceGroup_AcquiredByApplication, out));
    ASSERT_EQ(sent.size(), 4u);

    EXPECT_EQ(sent[0].first, "CTIDeviceRegManager");
    const auto& unsubscribe = static_cast<const CtiUnSubscribeRegUnRegNotificationReq&>(*sent[0].second);
    EXPECT_EQ(unsubscribe.mSubscriptionType, RegUnRegSubscription_Device);
    EXPECT_EQ(unsubscribe.mCtiHandlerPid, self);
    EXPECT_STREQ(unsubscribe.mDeviceName.c_str(), "SEPAABBCCDDEEFF");
    EXPECT_EQ(unsubscribe.mLoginUserId.length(), 0u);

    EXPECT_EQ(sent[1].first, "CTIDeviceLineMgr");
    const auto& deacquire = static_cast<const DeAcquireDeviceReq&>(*sent[1].second);
    EXPECT_EQ(deacquire.mRequestId, first);
    EXPECT_EQ(deacquire.mDeviceList.deviceCount, 1);
    EXPECT_EQ(deacquire.mDeviceList.mLocalDeviceHandles[0].mCtiHandlerId, 3u);
    EXPECT_EQ(deacquire.mDeviceList.mLocalDeviceHandles[0].mApiDeviceId, 44u);
    EXPECT_STREQ(deacquire.mDeviceList.mDeviceName[0].c_str(), "SEPAABBCCDDEEFF0011");
    EXPECT_EQ(deacquire.mCtiHandlerPid, self);
    EXPECT_FALSE(deacquire.mDelayRelease);
    // The address image: IPv4 octets in order, the IPv6 part zero, type IPv4.
    const unsigned char address[24] = {127, 0, 0, 2};
    EXPECT_EQ(std::memcmp(deacquire.mAppIPAddress, address, sizeof address), 0);

    EXPECT_EQ(static_cast<const DeAcquireDeviceReq&>(*sent[3].second).mRequestId, first + 1);
    EXPECT_EQ(session::SessionDeviceRelease::nextDeacquireSeqNo(), first + 2);
}

TEST(SessionDeviceRelease, TheClientsAddressInEachFamily)
{
    const IpAddr v4 = session::clientIpAddr("10.1.2.3", false);
    EXPECT_EQ(v4.addrType, IpAddrType_V4);
    const IpAddr v6 = session::clientIpAddr("::1", true);
    EXPECT_EQ(v6.addrType, IpAddrType_V6);
    EXPECT_EQ(v6.ipv6[15], 1);
    EXPECT_EQ(session::clientIpAddr("not an address", false).addrType, IpAddrType_Invalid);
    EXPECT_EQ(session::clientIpAddr("10.1.2", true).addrType, IpAddrType_Invalid);
}

// Sessions that hold the same device hold its data once: one record for
// every table with the same data under the same name, while memberships,
// handle and state stay each table's own, and a change one table stores
// reaches none of the others.
TEST(ProviderDeviceTable, TablesShareOneRecordOfADevicesDataAndKeepTheirOwnParts)
{
    RecordingSink sinkA, sinkB;
    const size_t before = session::sharedDeviceRecords();
    {
        ProviderDeviceTable a(sinkA), b(sinkB);
        a.add(name("SEPSHARED1"), CtiDeviceGroup_Controllable, info("pk-s1"), true);
        b.add(name("SEPSHARED1"), CtiDeviceGroup_AcquiredByApplication, info("pk-s1"), false);
        EXPECT_EQ(session::sharedDeviceRecords(), before + 1);
        b.updateDeviceState(name("SEPSHARED1"), DeviceState_Registered);
        b.updateDNDOption(name("SEPSHARED1"), 2);
        AppDeviceInfo inA, inB;
        ASSERT_TRUE(a.findValue(name("SEPSHARED1"), inA));
        ASSERT_TRUE(b.findValue(name("SEPSHARED1"), inB));
        EXPECT_EQ(flags(inA), "CJ");
        EXPECT_EQ(flags(inB), "A");
        EXPECT_EQ(inA.mDeviceState, DeviceState_Unknown);
        EXPECT_EQ(inB.mDeviceState, DeviceState_Registered);
        EXPECT_EQ(inA.mDNDOption, 0u);
        EXPECT_EQ(inB.mDNDOption, 2u);
        // The changed data is a record of its own; going back to the same data shares again.
        EXPECT_EQ(session::sharedDeviceRecords(), before + 2);
        b.updateDNDOption(name("SEPSHARED1"), 0);
        EXPECT_EQ(session::sharedDeviceRecords(), before + 1);
        // Data that differs in letter case alone is not shared.
        a.add(name("SEPSHARED2"), CtiDeviceGroup_Controllable, info("pk-s2"), false);
        b.add(name("SEPSHARED2"), CtiDeviceGroup_Controllable, info("PK-S2"), false);
        EXPECT_EQ(session::sharedDeviceRecords(), before + 3);
        CCtiApiDeviceName mapped;
        CCtiApiPKID upper, lower;
        upper = "PK-S2";
        lower = "pk-s2";
        EXPECT_TRUE(b.nameOfPkid(upper, mapped));
        EXPECT_FALSE(b.nameOfPkid(lower, mapped));
        EXPECT_TRUE(a.nameOfPkid(lower, mapped));
    }
    EXPECT_EQ(session::sharedDeviceRecords(), before);
}

// The pool keeps nothing of a device that no table holds: its record is
// freed and its name forgotten as the last holder lets go, however that
// happens, and a device added again afterwards carries its new data, never
// the old record's.
TEST(ProviderDeviceTable, ADevicesSharedRecordGoesWithItsLastHolder)
{
    struct Case {
        const char* how;
        void (*letGo)(ProviderDeviceTable& a, ProviderDeviceTable& b, const CCtiApiDeviceName& n);
    };
    const Case cases[] = {
        {"both removed", [](ProviderDeviceTable& a, ProviderDeviceTable& b, const CCtiApiDeviceName& n) {
             AppDeviceInfo out;
             EXPECT_TRUE(a.remove(n, out));
             EXPECT_TRUE(b.remove(n, out));
         }},
        {"removed from their groups", [](ProviderDeviceTable& a, ProviderDeviceTable& b, const CCtiApiDeviceName& n) {
             AppDeviceInfo out;
             a.removeFromGroup(n, CtiDeviceGroup_Controllable, out);
             b.removeFromGroup(n, CtiDeviceGroup_Controllable, out);
         }},
        {"changed away, then removed", [](ProviderDeviceTable& a, ProviderDeviceTable& b, const CCtiApiDeviceName& n) {
             a.updateDNDOption(n, 2);
             b.updateDNDOption(n, 3);
             AppDeviceInfo out;
             EXPECT_TRUE(a.remove(n, out));
             EXPECT_TRUE(b.remove(n, out));
         }},
        {"tables ended", nullptr},
    };
    RecordingSink sinkA, sinkB, sinkC;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const size_t records = session::sharedDeviceRecords(), names = session::sharedDeviceNames();
        const CCtiApiDeviceName n = name("SEPGOESWITHLAST");
        {
            ProviderDeviceTable a(sinkA), b(sinkB);
            a.add(n, CtiDeviceGroup_Controllable, info("pk-old"), false);
            b.add(n, CtiDeviceGroup_Controllable, info("pk-old"), false);
            EXPECT_EQ(session::sharedDeviceNames(), names + 1);
            if (c.letGo) {
                c.letGo(a, b, n);
                EXPECT_FALSE(a.contains(n));
                EXPECT_FALSE(b.contains(n));
                EXPECT_EQ(session::sharedDeviceRecords(), records);
                EXPECT_EQ(session::sharedDeviceNames(), names);
            }
        }
        EXPECT_EQ(session::sharedDeviceRecords(), records);
        EXPECT_EQ(session::sharedDeviceNames(), names);
        ProviderDeviceTable again(sinkC);
        again.add(n, CtiDeviceGroup_Controllable, info("pk-new", 9), false);
        AppDeviceInfo out;
        ASSERT_TRUE(again.findValue(n, out));
        EXPECT_STREQ(out.mDevicePkId.c_str(), "pk-new");
        EXPECT_EQ(out.mDeviceType, 9u);
        EXPECT_EQ(session::sharedDeviceRecords(), records + 1);
    }
}

// Sessions on several threads take and let go of the same devices at once:
// each gets a record with its data, and when all are done the pool is empty.
TEST(ProviderDeviceTable, TablesOnSeveralThreadsLeaveThePoolAsTheyFoundIt)
{
    const size_t records = session::sharedDeviceRecords(), names = session::sharedDeviceNames();
    constexpr int kThreads = 4, kRounds = 50, kDevices = 20;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            RecordingSink sink;
            for (int round = 0; round < kRounds; ++round) {
                ProviderDeviceTable table(sink);
                for (int d = 0; d < kDevices; ++d) {
                    const std::string device = "SEPTHREADS" + std::to_string(d);
                    // Two of the threads agree on each device's data, the others differ.
                    const std::string pkid = "pk-" + std::to_string(d) + "-" + std::to_string(t % 2);
                    table.add(name(device.c_str()), CtiDeviceGroup_Controllable, info(pkid.c_str()), false);
                    AppDeviceInfo out;
                    if (!table.findValue(name(device.c_str()), out) || pkid != out.mDevicePkId.c_str()) ++wrong;
                }
                AppDeviceInfo out;
                for (int d = 0; d < kDevices; d += 2) table.remove(name(("SEPTHREADS" + std::to_string(d)).c_str()), out);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(session::sharedDeviceRecords(), records);
    EXPECT_EQ(session::sharedDeviceNames(), names);
}

// A device's key is kept whole at every length it may have, up to its
// room, and still names the device after another session shares the data.
TEST(ProviderDeviceTable, KeysOfEveryLengthComeBackWhole)
{
    const std::string keys[] = {"", "k", "6a1c0f3e-93b2-4c1d-8e0a-5f2b7d9c4e11",
                                "0123456789abcdefghijklmnopqrstuvwxyzABCD"};
    RecordingSink sinkA, sinkB;
    ProviderDeviceTable a(sinkA), b(sinkB);
    int d = 0;
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        const std::string device = "SEPKEYLEN" + std::to_string(d++);
        a.add(name(device.c_str()), CtiDeviceGroup_Controllable, info(k.c_str()), false);
        b.add(name(device.c_str()), CtiDeviceGroup_Controllable, info(k.c_str()), false);
        AppDeviceInfo out;
        ASSERT_TRUE(b.findValue(name(device.c_str()), out));
        EXPECT_EQ(std::string(out.mDevicePkId.c_str(), out.mDevicePkId.length()), k);
        if (k.empty()) continue;
        CCtiApiPKID pk;
        pk = k.c_str();
        CCtiApiDeviceName mapped;
        ASSERT_TRUE(a.nameOfPkid(pk, mapped));
        EXPECT_STREQ(mapped.c_str(), device.c_str());
    }
}

// A device's key keeps naming it while its data changes, as another device
// takes the key over, and after either leaves.
TEST(ProviderDeviceTable, TheKeyFollowsTheDeviceThroughChanges)
{
    RecordingSink sink;
    ProviderDeviceTable table(sink);
    CCtiApiPKID pk;
    pk = "pk-k1";
    CCtiApiDeviceName mapped;
    table.add(name("SEPK1"), CtiDeviceGroup_Controllable, info("pk-k1"), false);
    AppDeviceInfo changed;
    ASSERT_TRUE(table.findValue(name("SEPK1"), changed));
    changed.mDeviceIpAddrMode = DeviceIpAddrMode_ipv4;
    table.store(name("sepk1"), changed);
    table.updateLocaleData(name("SEPK1"), 3, CCtiApiAltScript());
    ASSERT_TRUE(table.nameOfPkid(pk, mapped));
    EXPECT_STREQ(mapped.c_str(), "SEPK1");
    table.add(name("SEPK2"), CtiDeviceGroup_Controllable, info("pk-k1"), false);
    ASSERT_TRUE(table.nameOfPkid(pk, mapped));
    EXPECT_STREQ(mapped.c_str(), "SEPK2");
    AppDeviceInfo out;
    ASSERT_TRUE(table.remove(name("SEPK1"), out));
    EXPECT_FALSE(table.nameOfPkid(pk, mapped));
    table.updateHotelingData(name("SEPK2"), changed);
    ASSERT_TRUE(table.nameOfPkid(pk, mapped));
    EXPECT_STREQ(mapped.c_str(), "SEPK2");
    ASSERT_TRUE(table.remove(name("SEPK2"), out));
    EXPECT_FALSE(table.nameOfPkid(pk, mapped));
}

// With the info level off the table formats no info line; errors still go out.
TEST(ProviderDeviceTable, NoInfoLineIsMadeWhileTheLevelIsOff)
{
    struct QuietSink : RecordingSink {
        bool tableInfoOn() const override { return false; }
    } sink;
    ProviderDeviceTable table(sink);
    AppDeviceInfo out;
    table.add(name("SEPQ1"), CtiDeviceGroup_Controllable, info("pk-q1"), false);
    table.addToGroup(name("SEPQ1"), CtiDeviceGroup_AcquiredByApplication);
    table.removeFromGroup(name("SEPQ1"), CtiDeviceGroup_AcquiredByApplication, out);
    table.updateHotelingData(name("SEPQ1"), out);
    table.updateDeviceState(name("SEPQ1"), DeviceState_Registered);
    table.remove(name("SEPQ1"), out);
    table.addToGroup(name("SEPQ1"), CtiDeviceGroup_Controllable);
    EXPECT_TRUE(sink.infos.empty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.sent, (std::vector<std::string>{"unsubscribe SEPQ1", "deacquire SEPQ1 3,44"}));
}
