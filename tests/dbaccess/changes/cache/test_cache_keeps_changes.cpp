// Do-not-disturb states and remote destinations changed in the database,
// taken by the real cache process from the change task through the query
// process: the caches hold what the notices carry, and the device/line
// manager hears of it from the cache.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "dbaccess/cache/CTIDbAccess.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbRemoteDestinations.h"

namespace dbchanges {
namespace {

const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone1Dnd = "5a1b6f00-0d06-4000-8000-000000000001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kProfileDnd = "5a1b6f00-0d06-4000-8000-000000000101";
const char* const kRemoteDevice = "5a1b6f00-0007-4000-8000-000000000102";
const char* const kRd = "5a1b6f00-0d0a-4000-8000-000000000001";
const char* const kRdd = "5a1b6f00-0d0b-4000-8000-000000000001";

class CacheKeepsChanges : public LiveChanges {
protected:
    CacheKeepsChanges() : LiveChanges("CacheKeepsChangesUnused") {}
    // Every role but the cache's, which the real process takes.
    std::vector<Probe*> probes() override
    {
        return {&requester, &pickupManager, &registrationManager, &deviceLineManager, &directory, &manager};
    }
    void SetUp() override
    {
        LiveChanges::SetUp();
        if (HasFatalFailure()) return;
        SdlProcessControl::setNextInstanceId(CTIDbAccess::myType()->sdlProcessNumber, 1);
        cachePid = CTIDbAccess::create(SdlProcessId(), procs);
        ASSERT_FALSE(cachePid.isNull());
        manager.output(CtiDbAccessInitCache(), cachePid);
        ASSERT_TRUE(eventually([&] { return !manager.all<CtiDbAccessInitComplete>().empty(); },
                               dbquery::kStartMs))
            << "the caches were not filled";
        clearReceived();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(cachePid)) p->stopProcess();
        EXPECT_TRUE(eventually([] { return CTIDbAccess::myType()->numOfCurrentInstances.load() == 0; }));
        LiveChanges::TearDown();
    }
    // The change handled, then a question to the cache process, whose
    // answer comes after the notices the change sent it.
    void changeAndSettle(const std::string& sql, const std::vector<plexor::test::Value>& values = {})
    {
        ASSERT_NO_FATAL_FAILURE(change(sql, values));
        const size_t before = requester.all<CtiUserSettingsRes>().size();
        requester.output(CtiUserSettingsReq(), cachePid);
        ASSERT_TRUE(eventually([&] { return requester.all<CtiUserSettingsRes>().size() > before; }))
            << "the cache process did not answer";
    }
    // Read while the cache process waits for its next signal.
    const CTIDeviceLineCache& lines()
    {
        return static_cast<CTIDbAccess*>(SdlProcessControl::getProcessInstance(cachePid))->dbAccess().deviceLineCache();
    }
    bool dndOf(const char* device)
    {
        CtiDBAccessDeviceInfo info;
        EXPECT_TRUE(lines().GetDeviceInfo(device, info)) << device;
        return info.mbDNDStatus;
    }
    CTIDeviceLineCache::PkidList destinationsOf(const char* device)
    {
        CTIDeviceLineCache::PkidList list;
        lines().GetRemoteDestinations(device, list);
        return list;
    }

    SdlProcessId cachePid;
};

TEST_P(CacheKeepsChanges, ADoNotDisturbStatusIsHeldOnTheDeviceAndPassedToTheDeviceLineManager)
{
    struct Step {
        const char* dndRow;
        bool status;
        const char* device;   // where it shows: the phone, or the one a profile is logged in on
    };
    const Step steps[] = {
        {kPhone1Dnd, true, kPhone1},
        {kPhone1Dnd, false, kPhone1},
        {kProfileDnd, false, kPhone2},
        {kProfileDnd, true, kPhone2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.dndRow) + (s.status ? " on" : " off"));
        ASSERT_NO_FATAL_FAILURE(
            changeAndSettle("UPDATE DNDDynamic SET DNDStatus = ? WHERE pkid = ?", {s.status ? 1 : 0, s.dndRow}));
        EXPECT_EQ(dndOf(s.device), s.status);
        ASSERT_TRUE(eventually([&] { return deviceLineManager.all<CtiDbDeviceDNDStatusChangeNotify>().size() == 1; }))
            << testing::PrintToString(log->with("DND"));
        const auto& told = deviceLineManager.only<CtiDbDeviceDNDStatusChangeNotify>();
        EXPECT_EQ(told.mbDNDStatus, s.status);
        ASSERT_EQ(told.mCount, 1u);
        EXPECT_STREQ(told.mDNDInfo[0].mDevicePkid.c_str(), s.device);
        EXPECT_STREQ(told.mSenderPid.processName(), "CTIDbAccess");
    }
}

// To a device the cache holds: one it does not hold keeps no list of its own.
TEST_P(CacheKeepsChanges, ARemoteDestinationMovedBetweenDevicesLeavesTheFirstAndJoinsTheSecondWhole)
{
    ASSERT_EQ(destinationsOf(kRemoteDevice), CTIDeviceLineCache::PkidList{kRd});
    ASSERT_NO_FATAL_FAILURE(changeAndSettle("UPDATE RemoteDestinationDynamic SET IsPreferredRD = TRUE WHERE pkid = ?", {kRdd}));
    ASSERT_EQ(destinationsOf(kRemoteDevice), CTIDeviceLineCache::PkidList{kRd});

    ASSERT_NO_FATAL_FAILURE(
        changeAndSettle("UPDATE RemoteDestination SET fkDevice_CtiRD = ? WHERE pkid = ?", {kPhone1, kRd}));
    EXPECT_TRUE(destinationsOf(kRemoteDevice).empty());
    EXPECT_EQ(destinationsOf(kPhone1), CTIDeviceLineCache::PkidList{kRd});
    CtiDBAccessRDInfo info;
    ASSERT_TRUE(lines().GetRemoteDestinationInfo(kRd, info));
    EXPECT_EQ(info, (CtiDBAccessRDInfo{kRdd, "5551234", true, L"alice mobile"}));

    // Renamed, then taken off its device.
    ASSERT_NO_FATAL_FAILURE(changeAndSettle("UPDATE RemoteDestination SET Name = 'desk' WHERE pkid = ?", {kRd}));
    ASSERT_TRUE(lines().GetRemoteDestinationInfo(kRd, info));
    EXPECT_EQ(info.mRemoteDestinationName, CTIDB_RemoteDestinationName(L"desk"));
    ASSERT_NO_FATAL_FAILURE(
        changeAndSettle("UPDATE RemoteDestination SET fkDevice_CtiRD = NULL WHERE pkid = ?", {kRd}));
    EXPECT_TRUE(destinationsOf(kPhone1).empty());
}

PLEXOR_INSTANTIATE_BACKENDS(CacheKeepsChanges);

}  // namespace
}  // namespace dbchanges
