// The device/line cache's device side: lookups by pkid, name and profile,
// the final do-not-disturb option, the addressing mode and built-in-bridge
// defaults, configuration changes and renames, deletions, extension-mobility
// logins, do-not-disturb lists and the common configurations.

#include "db/DbSettings.h"
#include "db/MmmanService.h"
#include "tests/dbaccess/LineCacheFixture.h"

namespace {

using namespace linecache;

// Helpers shared by the device tests: they turn a few arguments into change notices, pass those to
// the fixture's cache and read records back. A test usually seeds the cache through device(),
// line(), templ(), cpc() or cdc(), applies one change, then checks both the call's return value
// and the stored record, because the two can differ: a change may be stored and still return
// false.
class DeviceLookups : public LineCacheTest {
protected:
    // Unlike cdc(), this asserts nothing about the result, since some actions are expected to
    // return false. The result goes to lastCpcResult for the test to judge.
    void cpc(const std::string& pkid, const char* action, DBLTypeDNDOption option)
    {
        CtiDbChangeCPCChangedNotify n;
        n.mCPCPkid = pkid.c_str();
        n.mActionItem = action;
        n.mDNDOption = option;
        lastCpcResult = cache.UpdateCPC(nullptr, n);
    }
    // Expects the notice to be accepted, so it suits only configurations that must be stored. The
    // locale is a plain number so that tests can pass values such as 14 without an enumerator.
    void cdc(const std::string& pkid, uint32_t locale, DBLTypeIPAddressingMode mode)
    {
        CtiDbChangeCDCChangedNotify n;
        n.mCDCPkid = pkid.c_str();
        n.mCDCUserLocale = static_cast<DBLTypeUserLocale>(locale);
        n.mIpAddrMode = mode;
        EXPECT_EQ(cache.UpdateCDC(n), 1);
    }
    CtiDBAccessDeviceInfo stored(const std::string& pkid)
    {
        CtiDBAccessDeviceInfo d;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one. On a miss the test is marked failed, the
        // pkid is printed, and the caller goes on with a default record.
        EXPECT_TRUE(cache.GetDeviceInfo(pkid, d)) << pkid;
        return d;
    }
    // A configuration notice that keeps everything of the stored record.
    CtiDbDeviceConfigurationChangeNotify configOf(const std::string& pkid)
    {
        const CtiDBAccessDeviceInfo d = stored(pkid);
        CtiDbDeviceConfigurationChangeNotify n;
        n.mDevicePkId = pkid.c_str();
        n.mDeviceName = d.mDBDeviceName.c_str();
        // The old and new names start out equal, so the notice is no rename until a test changes
        // one of them. The device pool is not copied; a test that checks it sets mDevicePoolPkId
        // itself.
        n.mOldDeviceName = d.mDBDeviceName.c_str();
        n.mDeviceType = d.mDBDeviceType;
        n.mDeviceId = d.mDBDeviceId;
        n.mPhoneTemplatePkid = d.mPhoneTemplatePkID.c_str();
        n.mDNDOption = d.mDNDOption;
        n.mCommonPhoneConfigPkid = d.mCommonPhoneConfigPkId.c_str();
        return n;
    }
    // Result of the latest cpc() call. Each call overwrites it, so check it before sending the
    // next notice.
    bool lastCpcResult = false;
};

// A device's own option wins even when the configuration it names says otherwise: ringer off stays
// ringer off beside "reject". DND_OPTION_COMMON_PROFILE defers to the configuration, and falls
// back to ringer off when that one is not cached.
TEST_F(DeviceLookups, TheFinalDndOptionIsTheDevicesUnlessItDefersToItsCommonConfiguration)
{
    cpc("reject", "I", DND_OPTION_CALL_REJECT);
    const struct {
        DBLTypeDNDOption device;
        const char* cpc;
        DBLTypeDNDOption final;
    } cases[] = {
        {DND_OPTION_RINGER_OFF, "reject", DND_OPTION_RINGER_OFF},
        {DND_OPTION_CALL_REJECT, "none", DND_OPTION_CALL_REJECT},
        {DND_OPTION_COMMON_PROFILE, "reject", DND_OPTION_CALL_REJECT},
        {DND_OPTION_COMMON_PROFILE, "uncached", DND_OPTION_RINGER_OFF},
    };
    for (const auto& c : cases) EXPECT_EQ(cache.getDNDOption(c.device, c.cpc), c.final) << c.device << " " << c.cpc;
}

// The return value tells whether the final option changed, not whether the record did. Moving from
// ringer off to deferring to "off" rewrites the record and returns false, as both end in ringer
// off.
TEST_F(DeviceLookups, OneDevicesDndOptionChangeReportsAChangedFinalOption)
{
    cpc("off", "I", DND_OPTION_RINGER_OFF);
    device("d");
    CtiDbDeviceConfigurationChangeNotify n = configOf("d");
    n.mCommonPhoneConfigPkid = "off";
    n.mDNDOption = DND_OPTION_COMMON_PROFILE;
    EXPECT_FALSE(cache.UpdateDeviceDNDOption(n));   // 0 to 2 while the configuration says 0
    EXPECT_EQ(stored("d").mDNDOption, DND_OPTION_COMMON_PROFILE);
    EXPECT_EQ(stored("d").mCommonPhoneConfigPkId, "off");

    // The final option now goes from ringer off, reached through the configuration, to the
    // device's own call reject, so the same call returns true.
    n.mDNDOption = DND_OPTION_CALL_REJECT;
    EXPECT_TRUE(cache.UpdateDeviceDNDOption(n));
    EXPECT_EQ(n.mDNDOption, DND_OPTION_CALL_REJECT);

    // A non-empty profile pkid marks the device as logged in. The copy comes from the fixture's
    // own record, which still has ringer off although the cached "d" now rejects calls; that is
    // the value expected to survive below.
    CtiDBAccessDeviceInfo em = devices["d"];
    em.mDBEMProfilePkId = "profile";
    cache.AddDevice("em", em);
    CtiDbDeviceConfigurationChangeNotify login = configOf("em");
    login.mDNDOption = DND_OPTION_COMMON_PROFILE;
    login.mCommonPhoneConfigPkid = "off";
    EXPECT_FALSE(cache.UpdateDeviceDNDOption(login));   // a logged-in device keeps its option
    EXPECT_EQ(login.mDNDOption, DND_OPTION_COMMON_PROFILE);
    EXPECT_EQ(stored("em").mDNDOption, DND_OPTION_RINGER_OFF);

    // An unknown device gives the same false as an unchanged option, so callers can't tell the two
    // apart by the result.
    CtiDbDeviceConfigurationChangeNotify unknown;
    unknown.mDevicePkId = "unknown";
    EXPECT_FALSE(cache.UpdateDeviceDNDOption(unknown));
}

TEST_F(DeviceLookups, ARenameMovesTheNameAndAddsOneThatWasNeverCached)
{
    device("d");
    CtiDbDeviceConfigurationChangeNotify n = configOf("d");
    // The old name is given in another case than the stored one, and the entry must still go. If
    // names were matched exactly, "SEPd" would go on finding the device.
    n.mOldDeviceName = "sepd";   // stored as "SEPd"
    n.mDeviceName = "SEPrenamed";
    n.mDevicePoolPkId = "pool2";
    EXPECT_EQ(cache.UpdateDevice(n), 1);
    CTIDB_PkID pkid;
    EXPECT_FALSE(cache.GetDevicePkidGivenDeviceName("SEPd", pkid));
    ASSERT_TRUE(cache.GetDevicePkidGivenDeviceName("seprenamed", pkid));
    EXPECT_EQ(pkid, "d");
    EXPECT_EQ(stored("d").mDBDevicePoolPkId, "pool2");

    // The old name was never in the name table: the new one still finds the device.
    n.mOldDeviceName = "SEPnever";
    n.mDeviceName = "SEPthird";
    EXPECT_EQ(cache.UpdateDevice(n), 1);
    // Cleared because pkid still holds "d" from the lookup before; a lookup that returned true
    // without writing its output would otherwise pass.
    pkid.clear();
    ASSERT_TRUE(cache.GetDevicePkidGivenDeviceName("SEPthird", pkid));
    EXPECT_EQ(pkid, "d");
    EXPECT_EQ(stored("d").mDBDeviceName, "SEPthird");

    // The record is found by pkid, so an unknown pkid returns 0 and must not leave its new name in
    // the name table, where it would lead to no device.
    CtiDbDeviceConfigurationChangeNotify unknown = n;
    unknown.mDevicePkId = "unknown";
    unknown.mDeviceName = "SEPunknown";
    EXPECT_EQ(cache.UpdateDevice(unknown), 0);
    EXPECT_FALSE(cache.GetDevicePkidGivenDeviceName("SEPunknown", pkid));
}

TEST_F(DeviceLookups, ANewTemplateRecomputesTheOwnLinesOnly)
{
    templ("t1", {kLine, kLine});
    templ("t2", {kIntercom, kLine, kLine});
    device("d", "t1");
    const std::string a = line("d", "np1", "1001", 1);
    const std::string b = line("d", "np2", "1002", 2);
    CtiDbDeviceConfigurationChangeNotify n = configOf("d");
    n.mPhoneTemplatePkid = "t2";
    EXPECT_EQ(cache.UpdateDevice(n), 1);
    EXPECT_EQ(instance(a), 2u);
    EXPECT_EQ(instance(b), 3u);
    EXPECT_EQ(stored("d").mPhoneTemplatePkID, "t2");
}

// Both overloads drop the device, its name and its list of lines, but leave the line and remote
// destination records themselves. They differ in the device's list of remote destinations:
// deleting by name drops it, deleting by pkid keeps it, hence the !byName check.
TEST_F(DeviceLookups, DeletingByNameAlsoForgetsTheRemoteDestinationsNeitherTheLines)
{
    for (bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "by name" : "by pkid");
        device("d");
        const std::string own = line("d", "np1", "1001", 1);
        cache.AddRemoteDestinationInformation("d", "rd", L"mobile");
        EXPECT_TRUE(byName ? cache.DeleteDevice("sepD", "d") : cache.DeleteDevice("d"));
        CTIDB_PkID pkid;
        EXPECT_FALSE(cache.CheckDeviceExists("d"));
        EXPECT_FALSE(cache.GetDevicePkidGivenDeviceName("SEPd", pkid));
        CTIDeviceLineCache::PkidList list;
        EXPECT_FALSE(cache.GetLines("d", list));
        EXPECT_EQ(cache.GetRemoteDestinations("d", list), !byName);
        CtiDBAccessLineInfo l;
        EXPECT_TRUE(cache.GetLineInfo(own, l));
        CtiDBAccessRDInfo rd;
        EXPECT_TRUE(cache.GetRemoteDestinationInfo("rd", rd));
        // Repeating the delete returns false, since the device is already gone.
        EXPECT_FALSE(byName ? cache.DeleteDevice("SEPd", "d") : cache.DeleteDevice("d"));
        cache.DeleteRdInfoFromDevice("rd", "d");
    }
}

TEST_F(DeviceLookups, AnEmLoginChangesItsFieldsOrAddsTheDeviceItLogsInOn)
{
    CtiDBDeviceInfo info;
    info.mDBDeviceName = "SEPvisit";
    info.mDBDeviceType = 7;
    info.mDBDeviceId = 9;
    info.mDBDevicePoolPkId = "pool";
    info.mDBHotelingFlag = true;
    info.mDBLoginUserId = L"alice";
    info.mEMPhoneTemplatePkID = "emt";
    info.mDBEMBase = 1;
    info.mbDBIsVisitingDevice = true;
    info.mRerouteCSS = "css";
    // With an empty profile this is no login, so a device that isn't cached is not added and the
    // call returns false.
    EXPECT_FALSE(cache.UpdateDeviceForEMLoginLogout("v", info, USER_LOCALE_ENGLISH_UNITED_STATES, "cdc", "cpc"));
    EXPECT_FALSE(cache.CheckDeviceExists("v"));

    info.mDBEMProfilePkId = "profile";
    EXPECT_TRUE(cache.UpdateDeviceForEMLoginLogout("v", info, static_cast<DBLTypeUserLocale>(14), "cdc", "cpc"));
    const CtiDBAccessDeviceInfo added = stored("v");
    EXPECT_EQ(added.mDBDeviceId, 9u);
    EXPECT_EQ(added.mDBDevicePoolPkId, "pool");
    EXPECT_TRUE(added.mbIsVisitingDevice);
    EXPECT_EQ(added.mDeviceUserLocale, 14);
    EXPECT_EQ(added.mCommonDevConfigPkId, "cdc");
    // The search space in the login data, "css", is not taken over when the device is added.
    EXPECT_EQ(added.mRerouteCSS, "");
    EXPECT_TRUE(cache.CheckProfileExists("profile"));

    // A logout on a cached device keeps its id, pool, hoteling flag and search space.
    CtiDBDeviceInfo logout = info;
    // An empty profile makes this a logout. The other fields get values unlike the cached ones, so
    // that one copied by mistake would show: the id must stay 9, not become 99.
    logout.mDBEMProfilePkId = "";
    logout.mDBDeviceId = 99;
    logout.mDBDevicePoolPkId = "other";
    logout.mDBHotelingFlag = false;
    logout.mDBLoginUserId = L"";
    // Gives the record a search space that differs from the "css" still in the logout data, so the
    // later check can tell a kept value from a copied one. It also needs the login to have entered
    // the name.
    ASSERT_TRUE(cache.updateRerouteCSS("SEPvisit", "css2"));
    EXPECT_TRUE(cache.UpdateDeviceForEMLoginLogout("v", logout, USER_LOCALE_ENGLISH_UNITED_STATES, "", ""));
    const CtiDBAccessDeviceInfo after = stored("v");
    EXPECT_EQ(after.mDBEMProfilePkId, "");
    EXPECT_EQ(after.mDBLoginUserId, L"");
    EXPECT_EQ(after.mDBDeviceId, 9u);
    EXPECT_EQ(after.mDBDevicePoolPkId, "pool");
    EXPECT_TRUE(after.mDBHotelingFlag);
    EXPECT_EQ(after.mRerouteCSS, "css2");
    // The one device that used the profile has logged out, so the profile no longer exists for the
    // cache.
    EXPECT_FALSE(cache.CheckProfileExists("profile"));
}

TEST_F(DeviceLookups, ProfileDevicesAreAppendedToTheCallersList)
{
    for (const char* pkid : {"a", "b", "c"}) {
        CtiDBAccessDeviceInfo d;
        d.mDBDeviceName = std::string("SEP") + pkid;
        d.mDBEMProfilePkId = std::string(pkid) == "c" ? "other" : "profile";
        cache.AddDevice(pkid, d);
    }
    CTIDeviceLineCache::PkidList list{"given"};
    EXPECT_TRUE(cache.GetDevicesAssociatedWithProfile("profile", list));
    // Sorted so that the check doesn't depend on the order in which devices are found.
    list.sort();
    EXPECT_EQ(list, (CTIDeviceLineCache::PkidList{"a", "b", "given"}));
    // A profile without devices returns false and leaves the list's three entries in place.
    EXPECT_FALSE(cache.GetDevicesAssociatedWithProfile("none", list));
    EXPECT_EQ(list.size(), 3u);
}

// Misses don't all treat the output alike: GetDeviceInfo resets the record to defaults, while
// GetDeviceName and getRerouteCSS leave the caller's value untouched.
TEST_F(DeviceLookups, MissesLeaveADefaultRecordOrTheCallersValue)
{
    CtiDBAccessDeviceInfo d;
    d.mDBDeviceName = "keep";
    EXPECT_FALSE(cache.GetDeviceInfo("none", d));
    EXPECT_EQ(d, CtiDBAccessDeviceInfo());
    CTIDB_DeviceName name = "keep";
    EXPECT_FALSE(cache.GetDeviceName("none", name));
    EXPECT_EQ(name, "keep");
    // Set again because the failed GetDeviceInfo above has reset the record.
    d.mDBDeviceName = "keep";
    EXPECT_FALSE(cache.getRerouteCSS("none", d));
    EXPECT_EQ(d.mDBDeviceName, "keep");
    EXPECT_FALSE(cache.updateRerouteCSS("none", "css"));
}

// The exact text "NULL" is stored as an empty search space; lower-case "null" is an ordinary
// value. "NULL" runs after "css1", so the empty result shows that an existing value is cleared.
// Names, in contrast, match in any case.
TEST_F(DeviceLookups, RerouteSearchSpacesAreFoundByNameInAnyCase)
{
    device("d");
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"css1", "css1"}, {"NULL", ""}, {"null", "null"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(cache.updateRerouteCSS("sepd", c.given));
        CtiDBAccessDeviceInfo d;
        ASSERT_TRUE(cache.getRerouteCSS("SEPD", d));
        EXPECT_EQ(d.mRerouteCSS, c.kept) << c.given;
    }
}

TEST_F(DeviceLookups, DndListsAreReadForTheirSlotsOnly)
{
    // A count past the slots reads the slots; the last slot's device is changed.
    device("last");
    CtiDbDeviceDNDStatusChangeNotify status;
    status.mCount = 150;
    status.mbDNDStatus = true;
    status.mDNDInfo[kCtiMaxNoticeEntries - 1].mDevicePkid = "last";
    status.mDNDInfo[kCtiMaxNoticeEntries - 1].mDeviceName = "SEPlast";
    EXPECT_TRUE(cache.UpdateDeviceDNDStatus(status));
    EXPECT_TRUE(stored("last").mbDNDStatus);

    CtiDbDNDOptionChangeForProfileNotify option;
    option.mCount = 150;
    option.mDNDOption = DND_OPTION_CALL_REJECT;
    option.mDNDInfo[kCtiMaxNoticeEntries - 1] = status.mDNDInfo[kCtiMaxNoticeEntries - 1];
    // An uncached device in the first slot must neither stop the loop nor turn the result false,
    // as the last slot still names a cached one.
    option.mDNDInfo[0].mDevicePkid = "uncached";
    EXPECT_TRUE(cache.UpdateDeviceDNDOptionChangeForProfile(option, nullptr));
    EXPECT_EQ(stored("last").mDNDOption, DND_OPTION_CALL_REJECT);

    // Now no slot names a cached device, so the result is false.
    status.mDNDInfo[kCtiMaxNoticeEntries - 1].mDevicePkid = "uncached";
    EXPECT_FALSE(cache.UpdateDeviceDNDStatus(status));
}

TEST_F(DeviceLookups, CommonPhoneConfigurationActions)
{
    device("d");
    cpc("c", "I", DND_OPTION_CALL_REJECT);
    EXPECT_TRUE(lastCpcResult);
    cpc("c", "U", DND_OPTION_RINGER_OFF);   // no device defers to it: stored, no notice
    EXPECT_FALSE(lastCpcResult);
    CtiDBAccessCPCInfo info;
    ASSERT_TRUE(cache.GetCommonPhoneInfo("c", info));
    EXPECT_EQ(info.mDNDOption, DND_OPTION_RINGER_OFF);
    // An unknown action returns false and must change nothing. The notice carries call reject
    // while the record holds ringer off, so a stray write would show.
    cpc("c", "X", DND_OPTION_CALL_REJECT);
    EXPECT_FALSE(lastCpcResult);
    EXPECT_TRUE(cache.GetCommonPhoneInfo("c", info));
    EXPECT_EQ(info.mDNDOption, DND_OPTION_RINGER_OFF);
    cpc("c", "D", DND_OPTION_RINGER_OFF);
    EXPECT_TRUE(lastCpcResult);
    // A second delete finds nothing and returns false.
    cpc("c", "D", DND_OPTION_RINGER_OFF);
    EXPECT_FALSE(lastCpcResult);
    EXPECT_FALSE(cache.GetCommonPhoneInfo("c", info));
}

TEST_F(DeviceLookups, AddressingModeAndLocaleComeFromTheCommonDeviceConfigurationOrTheDefaults)
{
    // The default is shared static state, so it is saved here and put back at the end for the
    // tests that follow. The checks between are non-fatal, so a failed one doesn't skip the
    // restore.
    const unsigned before = MmmanService::getDefaultIPAddrMode();
    MmmanService::setDefaultIPAddrMode(IPADDRESSINGMODE_IPV6_ONLY);
    cdc("c", 14, IPADDRESSINGMODE_IPV4_AND_IPV6);
    EXPECT_EQ(cache.GetIpAddrMode("c"), IPADDRESSINGMODE_IPV4_AND_IPV6);
    EXPECT_EQ(cache.GetIpAddrMode("none"), IPADDRESSINGMODE_IPV6_ONLY);
    // Locale 0 means the device has none of its own, so the configuration's 14 is used; a device
    // locale of 3 takes precedence over it.
    EXPECT_EQ(cache.computeUserLocale(static_cast<DBLTypeUserLocale>(0), "c"), 14);
    EXPECT_EQ(cache.computeUserLocale(static_cast<DBLTypeUserLocale>(3), "c"), 3);
    CtiDbChangeCDCDeletedNotify gone;
    gone.mCDCPkid = "c";
    EXPECT_TRUE(cache.DeleteCDC(gone));
    EXPECT_FALSE(cache.DeleteCDC(gone));
    // With the configuration deleted, the same pkid falls back to the default mode.
    EXPECT_EQ(cache.GetIpAddrMode("c"), IPADDRESSINGMODE_IPV6_ONLY);
    MmmanService::setDefaultIPAddrMode(before);
}

TEST_F(DeviceLookups, TheBuiltInBridgeSettingIsOnOffOrTheEndpointDefault)
{
    DbMemorySettings settings;
    DbSettings::install(&settings);
    // Both defaults are tried because value 2 alone follows the setting: 0 and 3 stay off and 1
    // stays on whichever default is installed.
    for (bool endpointDefault : {false, true}) {
        settings.mBibEnabled = endpointDefault;
        const struct {
            unsigned value;
            bool on;
        } cases[] = {{0, false}, {1, true}, {2, endpointDefault}, {3, false}};
        for (const auto& c : cases) EXPECT_EQ(CTIDeviceLineCache::getBibEnabledFlag(c.value), c.on) << c.value;
    }
    // The installed settings object is local to this test, so it has to be uninstalled before it
    // goes out of scope, or later tests would read through a dangling pointer.
    DbSettings::install(nullptr);
}

}  // namespace
