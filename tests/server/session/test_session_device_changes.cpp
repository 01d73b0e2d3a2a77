// Devices the database deletes, changes, renames and re-addresses while the
// provider is open, and remote-destination changes: the table entries that
// follow, what the registration manager and the device/line manager are
// sent, and the client's events, packed by hand from their layouts.

#include <optional>

#include "db/MmmanService.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsRegManager.h"
#include "tests/qbe/QbeExpectedFrames.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduUserChanged = 115;
constexpr uint32_t kPduConfigChanged = 250;
constexpr uint32_t kPduConfigChangedV2 = 294;
constexpr size_t kOffChangeType = 32;
// The device information is an element the word at 36 points to; its
// name is the element's first text.
constexpr size_t kOffDeviceInfo = 36;
constexpr size_t kOffControlFlags = 60;
// These are values of the change-type word: the first reports a device gone from the database, the
// second one that joined the control list.
constexpr uint32_t kDeletedFromDb = 9;
constexpr uint32_t kAddedToControlList = 1;
constexpr uint32_t kPhone = 7, kCtiPort = 72, kRoutePoint = 73, kRemoteDevice = 36235;

constexpr const char* kDevice = "SEP00000000C001";

// Fixture for changes that the database reports. SetUp turns on what the events depend on, so a
// test switches off only the condition it is about. The session's requests stay in the probes, and
// the test answers them itself when it needs an exchange to go on.
class DeviceChanges : public CallSession {
public:
    void SetUp() override
    {
        CallSession::SetUp();
        // Set in every SetUp because the setting is held outside the session: a row that turns
        // IPv6 off would otherwise leave it off for the next one.
        MmmanService::setEnableIpv6(true);
        filter.bDirectoryChangeNotify = true;
        filter.bDeviceConfigurationChangedNotify = true;
        session()->setProviderFilter(filter);
        clearAll();
        probe("CTIDeviceRegManager").received.clear();
    }

    // The defaults describe a phone in the control list with an IPv4 mode, so a row names just the
    // fields in which it differs.
    struct Entry {
        CtiDeviceGroup group = CtiDeviceGroup_Controllable;
        uint32_t type = kPhone;
        const char* pkid = "PK-C001";
        bool visiting = false;
        bool alsoAcquired = false;
        bool userLoggedIn = false;
        bool profileActive = false;
        CtiIpAddrMode mode = DeviceIpAddrMode_ipv4;
    };
    void addDevice(const char* name, const Entry& e)
    {
        AppDeviceInfo info;
        info.mDeviceType = e.type;
        info.mDevicePkId = e.pkid;
        // The deletion test looks for this handle in the release, which shows that the release is
        // filled from the stored entry.
        info.mLocalDeviceHandle = CCtiApiDeviceHandle(4, 21);
        info.mbIsVisitingDevice = e.visiting;
        info.mDeviceIpAddrMode = e.mode;
        session::ProviderDeviceTable& table = session()->providerDevices();
        table.add(CCtiApiDeviceName(name), e.group, info, false);
        // add takes one group only, so any further memberships are joined afterwards, on the entry
        // it made.
        if (e.alsoAcquired) table.addToGroup(CCtiApiDeviceName(name), CtiDeviceGroup_AcquiredByApplication);
        if (e.userLoggedIn) table.addToGroup(CCtiApiDeviceName(name), CtiDeviceGroup_UserLoggedIn);
        if (e.profileActive) table.addToGroup(CCtiApiDeviceName(name), CtiDeviceGroup_ProfileLoggedIn);
    }
    std::optional<AppDeviceInfo> entry(const char* name)
    {
        AppDeviceInfo e;
        if (!session()->providerDevices().findValue(CCtiApiDeviceName(name), e)) return std::nullopt;
        return e;
    }
    // The lookup from key to name is asked separately from the entry, because a removal has to
    // clear both. A key left behind would lead a later notice to a device that is gone.
    bool pkidKnown(const char* pkid)
    {
        CCtiApiDeviceName name;
        return session()->providerDevices().nameOfPkid(CCtiApiPKID(pkid), name);
    }
    // Changing the filter member does nothing by itself; the session sees the change only after
    // this call.
    void setFilter() { session()->setProviderFilter(filter); }

    void deleted(const char* name)
    {
        CtiDeviceDeletedFromDbNotify n;
        n.mDeviceName = name;
        sendSignal(n);
    }
    // The defaults describe a notice without a rename or a mode change for the default Entry: both
    // names are the same, and so are the type, the key and the IPv4 mode.
    struct Config {
        const char* name = kDevice;
        const char* old = kDevice;
        uint32_t type = kPhone;
        DBLTypeIPAddressingMode mode = IPADDRESSINGMODE_IPV4_ONLY;
        uint32_t rollOver = 0;
        bool bib = false;
        const char* pkid = "PK-C001";
    };
    void configChanged(const Config& c)
    {
        CtiDbDeviceConfigurationChangeNotify n;
        n.mDeviceName = c.name;
        n.mOldDeviceName = c.old;
        n.mDeviceType = c.type;
        n.mIpAddrMode = c.mode;
        n.mOutboundCallRollOverMode = c.rollOver;
        n.mbBIBEnabled = c.bib;
        n.mDevicePkId = c.pkid;
        sendSignal(n);
    }
    void ipModeChanged(const char* name, uint32_t type, DBLTypeIPAddressingMode mode)
    {
        CtiIPAddrModeChangedNotify n;
        n.mDeviceName = name;
        n.mDeviceType = type;
        n.mIpAddrMode = mode;
        sendSignal(n);
    }

    std::vector<uint32_t> userChangedTypes()
    {
        std::vector<uint32_t> out;
        for (const Written& w : writtenWithPdu(kPduUserChanged)) out.push_back(w.word(kOffChangeType));
        return out;
    }
    static std::string deviceNameOf(const Written& w) { return textAt(w, w.word(kOffDeviceInfo)); }
    std::vector<const SdlSignal*> atRegistrar(const char* name) { return probe("CTIDeviceRegManager").named(name); }
    // The names of the one-device releases the manager received, in order.
    std::vector<std::string> releasedNames()
    {
        std::vector<std::string> out;
        for (const SdlSignal* s : atManager("DeAcquireDeviceReq")) {
            const auto& r = static_cast<const DeAcquireDeviceReq&>(*s);
            // The checks sit in the helper so that every test that reads the names also proves the
            // form of the release: one device in the list, this session as the sender and no
            // delay. Only slot 0 is read, which this count of 1 makes complete.
            EXPECT_EQ(r.mDeviceList.deviceCount, 1);
            EXPECT_EQ(r.mCtiHandlerPid, sessionPid);
            EXPECT_FALSE(r.mDelayRelease);
            out.emplace_back(r.mDeviceList.mDeviceName[0].c_str());
        }
        return out;
    }
    std::vector<std::string> unsubscribedNames()
    {
        std::vector<std::string> out;
        for (const SdlSignal* s : atRegistrar("CtiUnSubscribeRegUnRegNotificationReq")) {
            const auto& r = static_cast<const CtiUnSubscribeRegUnRegNotificationReq&>(*s);
            // The subscription that ends is the one for the single device, the same kind that an
            // acquire opens.
            EXPECT_EQ(r.mSubscriptionType, RegUnRegSubscription_Device);
            EXPECT_EQ(r.mCtiHandlerPid, sessionPid);
            out.emplace_back(r.mDeviceName.c_str());
        }
        return out;
    }
    // The configuration event as a client reads it: one entry of a name
    // and a mode.
    static std::vector<uint8_t> configEvent(const std::string& name, uint32_t mode)
    {
        // Built by hand from the layout, so the session's own packing is not used to check itself.
        // The element takes 20 bytes, with the name's reference at its start and a reference to
        // the mode's separate 4 bytes at offset 8.
        HandFrame f(kPduConfigChanged, 16);
        const uint32_t element = reserveZeros(f, 20);
        f.text(element, name);
        const uint32_t info = reserveZeros(f, 4);
        f.word(info, mode);
        structRef(f, element + 8, info, 4);
        // Written last because the length runs from the element to the end of the frame and so
        // must take in the name and the mode added after it.
        arrayRef(f, 32, element, static_cast<uint32_t>(f.size()) - element, 1, 20);
        return f.b;
    }

    CCtiApiProviderEventFilter filter;
};

// ---------------------------------------------------------------- deletion

struct DeletionCase {
    const char* name;
    DeviceChanges::Entry entry;
    uint32_t clientVersion;
    bool directoryFilter;
    // Whether the entry goes, and with it whether the release and the unsubscribe are sent. It is
    // separate from told, because a device may leave without the client hearing of it.
    bool removed;
    bool told;
};

TEST_F(DeviceChanges, ADeletedDeviceLeavesTheTableAndIsReleasedUnderItsNameWhenItMay)
{
    typedef DeviceChanges::Entry E;
    const std::vector<DeletionCase> rows = {
        {"a device of the control list", E{}, Qbe::kServerVersion, true, true, true},
        {"without the directory filter", E{}, Qbe::kServerVersion, false, true, false},
        {"a visiting device the application did not acquire", E{.visiting = true}, Qbe::kServerVersion, true, false,
         false},
        {"a visiting device the application acquired", E{.visiting = true, .alsoAcquired = true}, Qbe::kServerVersion,
         true, true, true},
        {"a remote device for a client of 0xE0000", E{.type = kRemoteDevice}, 0xE0000, true, true, false},
        {"a remote device for a client of 0xF0002", E{.type = kRemoteDevice}, 0xF0002, true, true, true},
    };
    for (const DeletionCase& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        filter.bDirectoryChangeNotify = row.directoryFilter;
        setFilter();
        setClientVersion(row.clientVersion);
        addDevice(kDevice, row.entry);
        // Taken before the deletion, since the entry is gone afterwards. The event must carry the
        // control flags the device had while it was still in the table.
        const uint32_t mask = session::getDeviceControlBitMask(*entry(kDevice));
        clearAll();
        // The notice names the device in another letter case; the release
        // carries the name the table holds.
        deleted("sep00000000c001");

        EXPECT_EQ(!entry(kDevice).has_value(), row.removed);
        // The key has to go together with the entry, and to stay when the entry stays.
        EXPECT_EQ(!pkidKnown("PK-C001"), row.removed);
        // A visiting device that the application did not acquire keeps its entry, so the expected
        // list is empty and neither manager may be sent anything for it.
        const std::vector<std::string> expectedNames =
            row.removed ? std::vector<std::string>{kDevice} : std::vector<std::string>{};
        EXPECT_EQ(releasedNames(), expectedNames);
        EXPECT_EQ(unsubscribedNames(), expectedNames);
        if (row.removed) {
            const auto& r = static_cast<const DeAcquireDeviceReq&>(*atManager("DeAcquireDeviceReq").at(0));
            EXPECT_EQ(r.mDeviceList.mLocalDeviceHandles[0], CCtiApiDeviceHandle(4, 21));
        }
        const std::vector<Written> events = writtenWithPdu(kPduUserChanged);
        // The filter and the client's version decide only about the event. A remote device is
        // removed and released for a client of 0xE0000 as well, which just is not told.
        ASSERT_EQ(events.size(), row.told ? 1u : 0u);
        if (row.told) {
            EXPECT_EQ(events[0].word(kOffChangeType), kDeletedFromDb);
            EXPECT_EQ(deviceNameOf(events[0]), kDevice);
            EXPECT_EQ(events[0].word(kOffControlFlags), mask);
        }
    }
}

TEST_F(DeviceChanges, ADeletionOfADeviceOutsideTheTableSendsNothing)
{
    // SetUp adds no device in this fixture, so the table is empty here. The notice must not cause
    // a release for a name the provider does not hold.
    deleted(kDevice);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(atManager("DeAcquireDeviceReq").empty());
    EXPECT_TRUE(atRegistrar("CtiUnSubscribeRegUnRegNotificationReq").empty());
}

// ---------------------------------------------------------------- configuration

struct ConfigCase {
    const char* name;
    uint32_t type;
    bool configFilter;
    bool ipv6;
    DBLTypeIPAddressingMode mode;
    bool event;
};

// The first two rows meet all the conditions and get the event. Each later row changes one thing
// against the CTI port case: the type, the filter flag, the IPv6 setting or a mode that is no
// change.
TEST_F(DeviceChanges, AChangedAddressingModeIsStoredAndToldOnlyForPortsAndRoutePointsUnderTheFilterWithIpv6)
{
    const std::vector<ConfigCase> rows = {
        {"a CTI port", kCtiPort, true, true, IPADDRESSINGMODE_IPV6_ONLY, true},
        {"a route point", kRoutePoint, true, true, IPADDRESSINGMODE_IPV4_AND_IPV6, true},
        {"a phone", kPhone, true, true, IPADDRESSINGMODE_IPV6_ONLY, false},
        {"without the filter flag", kCtiPort, false, true, IPADDRESSINGMODE_IPV6_ONLY, false},
        {"with IPv6 disabled", kCtiPort, true, false, IPADDRESSINGMODE_IPV6_ONLY, false},
        {"the mode the entry has", kCtiPort, true, true, IPADDRESSINGMODE_IPV4_ONLY, false},
    };
    for (const ConfigCase& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        filter.bDeviceConfigurationChangedNotify = row.configFilter;
        setFilter();
        MmmanService::setEnableIpv6(row.ipv6);
        addDevice(kDevice, {.type = row.type, .mode = DeviceIpAddrMode_ipv4});
        clearAll();
        // The roll-over mode and the built-in flag are changed in every row too. They are stored
        // without an event of their own, as the last row shows, where the mode stays the same.
        configChanged({.type = row.type, .mode = row.mode, .rollOver = 2, .bib = true});

        const std::optional<AppDeviceInfo> e = entry(kDevice);
        ASSERT_TRUE(e);
        // The notice and the entry use different enumerations with the same numbers, so the stored
        // mode is compared by a cast.
        EXPECT_EQ(e->mDeviceIpAddrMode, static_cast<CtiIpAddrMode>(row.mode));
        EXPECT_EQ(e->mOutboundCallRollOverMode, 2u);
        EXPECT_TRUE(e->mbBIBEnabled);
        // The update has to keep what the notice does not carry, such as the group membership;
        // writing a new entry from the notice would lose it.
        EXPECT_TRUE(e->mbInControlList);
        const std::vector<Written> events = writtenWithPdu(kPduConfigChanged);
        ASSERT_EQ(events.size(), row.event ? 1u : 0u);
        if (row.event) {
            EXPECT_EQ(events[0].bytes, configEvent(kDevice, row.mode));
        }
        // Both names in the notice are equal, so this is an update in place and not a rename with
        // its release and acquire.
        EXPECT_TRUE(atManager("DeAcquireDeviceReq").empty());
        EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
    }
}

TEST_F(DeviceChanges, ANoticeForADeviceOutsideTheTableChangesNothing)
{
    // A CTI port with a new mode would be told if it were in the table, so the silence comes from
    // the missing entry alone.
    configChanged({.type = kCtiPort, .mode = IPADDRESSINGMODE_IPV6_ONLY});
    ipModeChanged(kDevice, kCtiPort, IPADDRESSINGMODE_IPV6_ONLY);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(session()->deviceTable().size(), 0u);
}

TEST_F(DeviceChanges, ANameThatDiffersOnlyInLetterCaseIsNoRename)
{
    addDevice(kDevice, {});
    clearAll();
    // Device names compare without regard to letter case. An exact comparison would take this for
    // a rename and release a device that is still in use.
    configChanged({.name = kDevice, .old = "sep00000000c001"});
    EXPECT_TRUE(entry(kDevice));
    EXPECT_TRUE(userChangedTypes().empty());
    EXPECT_TRUE(atManager("DeAcquireDeviceReq").empty());
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
}

TEST_F(DeviceChanges, ARenamedControlListDeviceIsReleasedUnderItsOldNameAndAcquiredUnderItsNew)
{
    constexpr const char* kNew = "SEP00000000C002";
    // Both memberships are set so that the new acquire can be seen to carry them over; the
    // control-list membership is what makes the session acquire the new name at all.
    addDevice(kDevice, {.pkid = "PK-C001", .userLoggedIn = true, .profileActive = true});
    clearAll();
    configChanged({.name = kNew, .old = kDevice, .pkid = "PK-C001"});

    // Up to here the client hears only that the old name is gone. The new one is told when its
    // acquire completes.
    EXPECT_EQ(userChangedTypes(), std::vector<uint32_t>{kDeletedFromDb});
    EXPECT_EQ(deviceNameOf(writtenWithPdu(kPduUserChanged).at(0)), kDevice);
    EXPECT_EQ(unsubscribedNames(), std::vector<std::string>{kDevice});
    EXPECT_EQ(releasedNames(), std::vector<std::string>{kDevice});
    EXPECT_FALSE(entry(kDevice));
    // The release goes before the acquire of the new name.
    const std::vector<std::string> order = probe("CTIDeviceLineMgr").names();
    ASSERT_EQ(order, (std::vector<std::string>{"DeAcquireDeviceReq", "AcquireDeviceReq"}));
    const auto& acquire = static_cast<const AcquireDeviceReq&>(*atManager("AcquireDeviceReq").at(0));
    // No client request stands behind this acquire, so it has no id and its completion sends
    // events but no response.
    EXPECT_EQ(acquire.mRequestId, 0u);
    EXPECT_STREQ(acquire.mDeviceName.c_str(), kNew);
    // The user's login gives 0x1 and the active profile 0x2, together 0x3, both read from the old
    // entry before it is removed.
    EXPECT_EQ(acquire.mEMTypes, 0x3u);
    EXPECT_EQ(acquire.mDeviceGroup, static_cast<uint32_t>(CtiDeviceGroup_Controllable));
    EXPECT_STREQ(acquire.mDevicePkid.c_str(), "PK-C001");
    EXPECT_EQ(acquire.mCtiHandlerPid, sessionPid);
    EXPECT_EQ(acquire.mFilterBitmap, filter);

    // The acquire completes as for a device added to the control list.
    AcquireDeviceRes answer;
    answer.mDeviceName = kNew;
    answer.mDeviceGroup = CtiDeviceGroup_Controllable;
    answer.mDeviceType = kPhone;
    answer.mDevicePkId = "PK-C001";
    // The new name gets a handle of its own, different from the (4, 21) of the old entry.
    answer.mLocalHandle = CCtiApiDeviceHandle(4, 22);
    sendSignal(answer);
    // As with other acquires, the entry and the event wait for the subscription to be confirmed.
    probe("CTIDeviceRegManager").output(CtiSubscribeRegUnRegNotificationRes(CTIDeviceName(kNew), 0), sessionPid,
                                        kNormalPriority);
    rt.drain();
    EXPECT_EQ(userChangedTypes(), (std::vector<uint32_t>{kDeletedFromDb, kAddedToControlList}));
    const std::optional<AppDeviceInfo> renamed = entry(kNew);
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->mbInControlList);
    CCtiApiDeviceName byPkid;
    // The key is the same before and after, so it must now lead to the new name. The old entry's
    // removal has to be done before this is set.
    ASSERT_TRUE(session()->providerDevices().nameOfPkid(CCtiApiPKID("PK-C001"), byPkid));
    EXPECT_STREQ(byPkid.c_str(), kNew);
}

TEST_F(DeviceChanges, ARenamedDeviceOutsideTheControlListIsOnlyReleased)
{
    // The device is held only because the application acquired it. The user's list does not bring
    // it back under its new name, so the rename ends with the release.
    addDevice(kDevice, {.group = CtiDeviceGroup_AcquiredByApplication});
    clearAll();
    configChanged({.name = "SEP00000000C002", .old = kDevice});
    EXPECT_EQ(userChangedTypes(), std::vector<uint32_t>{kDeletedFromDb});
    EXPECT_EQ(releasedNames(), std::vector<std::string>{kDevice});
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
    EXPECT_EQ(session()->deviceTable().size(), 0u);
}

// ---------------------------------------------------------------- addressing mode notices

TEST_F(DeviceChanges, AnAddressingModeNoticeIsToldOnceAndARepeatSendsNothing)
{
    addDevice(kDevice, {.type = kCtiPort, .mode = DeviceIpAddrMode_ipv4});
    addDevice("SEP00000000C003", {.type = kPhone, .pkid = "PK-C003", .mode = DeviceIpAddrMode_ipv4});
    clearAll();
    ipModeChanged(kDevice, kCtiPort, IPADDRESSINGMODE_IPV6_ONLY);
    ipModeChanged(kDevice, kCtiPort, IPADDRESSINGMODE_IPV6_ONLY);
    // The phone's mode is stored like the port's, but it is not told. Of the three notices, only
    // the first yields an event.
    ipModeChanged("SEP00000000C003", kPhone, IPADDRESSINGMODE_IPV6_ONLY);
    const std::vector<Written> events = writtenWithPdu(kPduConfigChanged);
    ASSERT_EQ(events.size(), 1u);
    // The notice leads to the same event, byte for byte, as a changed mode in a configuration
    // notice.
    EXPECT_EQ(events[0].bytes, configEvent(kDevice, DeviceIpAddrMode_ipv6));
    EXPECT_EQ(entry(kDevice)->mDeviceIpAddrMode, DeviceIpAddrMode_ipv6);
    EXPECT_EQ(entry("SEP00000000C003")->mDeviceIpAddrMode, DeviceIpAddrMode_ipv6);
}

// ---------------------------------------------------------------- remote destinations

CtiRemoteDestinationData destination(const wchar_t* name, const char* number, bool active)
{
    // The name is wide text and the number narrow, which is why the expected frame below writes
    // them with different calls.
    CtiRemoteDestinationData d;
    d.remoteDestinationName = name;
    d.remoteDestinationNumber = number;
    d.isActiveRD = active;
    return d;
}

TEST_F(DeviceChanges, ARemoteDestinationChangeReachesClientsFrom0xE0000WithTheNoticesRecords)
{
    const std::vector<CtiRemoteDestinationData> records = {destination(L"Mobile", "0170", true),
                                                            destination(L"Home", "0301", false)};
    struct Row {
        uint32_t version;
        bool told;
    };
    // 0xDFFFF is the last version that is not told and 0xE0000 the first that is; the server's own
    // version stands for a current client.
    for (const Row row : {Row{0xE0000, true}, Row{0xDFFFF, false}, Row{Qbe::kServerVersion, true}}) {
        SCOPED_TRACE(row.version);
        TearDown();
        SetUp();
        setClientVersion(row.version);
        // Not in the table, and no filter flag asked for.
        filter = CCtiApiProviderEventFilter();
        setFilter();
        CtiDbRdConfigChangeNotify n(CCtiApiDeviceName("RDP1"), 7, records, false, 9);
        n.mIsMyAppLastToSetActiveRD = true;
        // A count above the records it holds reads only the records.
        n.mCount = 5;
        sendSignal(n);
        const std::vector<Written> events = writtenWithPdu(kPduConfigChangedV2);
        ASSERT_EQ(events.size(), row.told ? 1u : 0u);
        if (!row.told) continue;

        // The word at 12 is taken from the received frame, so its value is not checked here. All
        // the other bytes are built independently and compared.
        HandFrame g(kPduConfigChangedV2, 20, events[0].word(12));
        g.text(32, "RDP1");
        const uint32_t change = reserveZeros(g, 24);
        g.word(change, 1);
        // Carries the notice's mIsMyAppLastToSetActiveRD, which the test sets to true so that it
        // shows in the frame.
        g.word(change + 20, boolWord(true));
        // Two records of 28 bytes make 56, reserved in one piece so that they lie next to each
        // other. In each record the name's reference is at 0, the number's at 16 and the active
        // flag at 24.
        const uint32_t rds = reserveZeros(g, 56);
        g.text(rds + 16, "0170");
        // The length counts the terminator: 6 letters and 1 make 7 for this name, 4 and 1 make 5
        // for the other. The number is written before the name, and as texts are added at the end,
        // that order matters to the comparison.
        g.wide(rds, u"Mobile", 7);
        g.word(rds + 24, boolWord(true));
        g.text(rds + 28 + 16, "0301");
        // No flag is written for this record. It is the inactive one, and its reserved bytes are
        // already zero.
        g.wide(rds + 28, u"Home", 5);
        // Comes after all the texts, because the length reaches to the end of the frame. The count
        // is 2, the records really held, although the notice claims 5.
        arrayRef(g, change + 4, rds, static_cast<uint32_t>(g.size()) - rds, 2, 28);
        structRef(g, 40, change, 24);
        EXPECT_EQ(events[0].bytes, g.b);
    }
}

}  // namespace
