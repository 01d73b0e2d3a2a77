// Devices and device profiles changed in the database, as the cache, the
// registration manager and the device/line manager hear them.

#include "tests/dbaccess/changes/ChangeTaskFixture.h"

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace dbchanges {
namespace {

// Changes devices and profiles and checks what the cache, the registration manager and the
// device/line manager receive. The DeviceChanges tests alter real rows and wait for the change
// task, so they cover the whole path from table to notice. The ChangeTaskTest cases feed
// hand-built records, or call the task directly, to reach actions and values that a plain
// statement would not give. Order within one probe is read from its list of names, and order
// between probes from arrival numbers compared through arrivalOf().
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kProfile = "5a1b6f00-0007-4000-8000-000000000101";
const char* const kCss = "5a1b6f22-0001-4000-8000-000000000001";
const char* const kPool = "5a1b6f22-0013-4000-8000-000000000001";

// Adds nothing to its base. It gives these tests a suite name of their own, which the
// instantiation further down refers to.
class DeviceChanges : public LiveChanges {};

// When the probe's first signal of that class arrived, among those of every probe.
template <class T>
uint64_t arrivalOf(const Probe& probe)
{
    const std::vector<const SdlSignal*> signals = probe.signals();
    const std::vector<uint64_t> arrivals = probe.arrivals();
    // The two lists come from separate calls and may differ in length, so the loop stops at the
    // shorter one. The first match wins, and later signals of the same class are ignored.
    for (size_t i = 0; i < signals.size() && i < arrivals.size(); ++i)
        if (signals[i]->mSignalId == T::myType.id) return arrivals[i];
    // ADD_FAILURE is used because ASSERT macros can't return from a function with a value. The
    // test is marked failed and goes on with 0, so a comparison using that 0 may pass without
    // hiding the failure.
    ADD_FAILURE() << "no " << T::myType.name();
    return 0;
}

TEST_P(DeviceChanges, APhoneUpdateSendsTheComparedChangesThenItsConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(change("UPDATE Device SET Description = 'Renamed phone' WHERE pkid = ?", {kPhone1}));
    // A new description has no notice of its own, so the configuration notice is the only one.
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbDeviceConfigurationChangeNotify"});
    const auto& config = cacheProcess.only<CtiDbDeviceConfigurationChangeNotify>();
    EXPECT_STREQ(config.mDeviceName.c_str(), "SEP000000001001");
    // Old and new name are equal because the update left Name alone.
    EXPECT_STREQ(config.mOldDeviceName.c_str(), "SEP000000001001");
    EXPECT_STREQ(config.mDevicePkId.c_str(), kPhone1);
    EXPECT_STREQ(config.mDevicePoolPkId.c_str(), kPool);
    EXPECT_EQ(config.mDeviceType, 7u);
    EXPECT_EQ(config.mDeviceId, 1u);
    EXPECT_TRUE(config.mHotelingFlag);
    EXPECT_EQ(config.mProduct, 7u);
    EXPECT_EQ(config.mSenderPid, dbPid);

    ASSERT_NO_FATAL_FAILURE(change("UPDATE Device SET fkCallingSearchSpace_Reroute = ? WHERE pkid = ?", {kCss, kPhone1}));
    // The rerouting search space does have its own notice, and it must come before the general
    // configuration notice. The list holds two entries, not three, because the first update's
    // notice was cleared.
    EXPECT_EQ(cacheProcess.names(),
              (std::vector<std::string>{"CtiDbRerouteCSSChangedNotify", "CtiDbDeviceConfigurationChangeNotify"}));
    const auto& reroute = cacheProcess.only<CtiDbRerouteCSSChangedNotify>();
    EXPECT_STREQ(reroute.mRerouteCSS.c_str(), kCss);
    EXPECT_STREQ(reroute.mDevicePkid.c_str(), kPhone1);
    EXPECT_STREQ(reroute.mDeviceName.c_str(), "SEP000000001001");
}

TEST_P(DeviceChanges, APhoneMovedToAnotherPoolIsToldItsNodesBeforeItsConfiguration)
{
    // The pool gets its own change() so that its record is handled and counted before the phone is
    // moved. Otherwise the wait for the phone's update could be met by the pool's record.
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup) VALUES "
                                   "('pool2', 'Second', '5a1b6f22-0011-4000-8000-000000000001')"));
    ASSERT_NO_FATAL_FAILURE(change("UPDATE Device SET fkDevicePool = 'pool2' WHERE pkid = ?", {kPhone1}));
    for (const Probe* p : {&registrationManager, &deviceLineManager}) {
        const auto& moved = p->only<CtiDbDevicePoolChangeNotify>();
        EXPECT_STREQ(moved.mDevicePoolPkid.c_str(), "pool2");
        // The new pool's group yields node 1 alone, so the next slot is expected to be 0.
        EXPECT_EQ(moved.mNodeIds[0], 1u);
        EXPECT_EQ(moved.mNodeIds[1], 0u);
        // Fatal, because the next line reads entry 0.
        ASSERT_EQ(moved.mDeviceCount, 1u);
        EXPECT_STREQ(moved.mDeviceNames.at(0).c_str(), "SEP000000001001");
    }
    EXPECT_STREQ(cacheProcess.only<CtiDbDeviceConfigurationChangeNotify>().mDevicePoolPkId.c_str(), "pool2");
    // The registration manager first, then the device/line manager, then the configuration.
    EXPECT_LT(arrivalOf<CtiDbDevicePoolChangeNotify>(registrationManager),
              arrivalOf<CtiDbDevicePoolChangeNotify>(deviceLineManager));
    // With the comparison above, this fixes the whole order: registration manager, device/line
    // manager, cache. Names within one probe could not show it, since three probes are involved.
    EXPECT_LT(arrivalOf<CtiDbDevicePoolChangeNotify>(deviceLineManager),
              arrivalOf<CtiDbDeviceConfigurationChangeNotify>(cacheProcess));
}

TEST_P(DeviceChanges, AProfilesNewDndOptionReachesItsPhonesAndNoConfigurationIsSent)
{
    // Removes the existing login so that the 250 phones added next are the only ones. With one
    // more phone the last notice would carry 51 instead of 50.
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM ExtensionMobilityDynamic"));
    ASSERT_NO_FATAL_FAILURE(addLoggedInPhones(kProfile, 250, "EMP-"));
    ASSERT_NO_FATAL_FAILURE(change("UPDATE Device SET tkDNDOption = 1 WHERE pkid = ?", {kProfile}));
    // 250 phones at 100 to a notice make three option notices, then the profile's own notice
    // closes the list. The option notice is listed under a name ending in NotifyType, although its
    // class name ends in Notify, so the strings must not be derived from the class.
    EXPECT_EQ(cacheProcess.names(),
              (std::vector<std::string>{"CtiDbDNDOptionChangeForProfileNotifyType",
                                        "CtiDbDNDOptionChangeForProfileNotifyType",
                                        "CtiDbDNDOptionChangeForProfileNotifyType",
                                        "CtiDbChangeProfileConfigurationChangeNotify"}));
    std::vector<uint32_t> counts;
    for (const auto* n : cacheProcess.all<CtiDbDNDOptionChangeForProfileNotify>()) {
        counts.push_back(n->mCount);
        EXPECT_EQ(static_cast<int>(n->mDNDOption), 1);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{100, 100, 50}));
    const auto& profile = cacheProcess.only<CtiDbChangeProfileConfigurationChangeNotify>();
    EXPECT_STREQ(profile.mProfilePkid.c_str(), kProfile);
    EXPECT_STREQ(profile.mProfileName.c_str(), "EMProfile_alice");
    // A changed option is not a pool change, so the registration manager hears nothing.
    EXPECT_EQ(registrationManager.count(), 0u);
}

TEST_P(DeviceChanges, AnInsertSendsNothingAndADeleteSendsTheOldNameAndKey)
{
    ASSERT_NO_FATAL_FAILURE(change("INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass) VALUES "
                                   "('dev-new', 'SEPNEW', 7, 0, 1)"));
    // The insert sends no notice, so the log line checked next is the evidence that it was handled
    // as an add.
    EXPECT_EQ(cacheProcess.count(), 0u);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDevice Db Change Add for Device SEPNEW"), 1);
    ASSERT_NO_FATAL_FAILURE(change("DELETE FROM Device WHERE pkid = 'dev-new'"));
    const auto& deleted = cacheProcess.only<CtiDeviceDeletedFromDbNotify>();
    // The row no longer exists at this point, yet the notice must still carry both its name and
    // its key.
    EXPECT_STREQ(deleted.mDeviceName.c_str(), "SEPNEW");
    EXPECT_STREQ(deleted.mDevicePkid.c_str(), "dev-new");
}

PLEXOR_INSTANTIATE_BACKENDS(DeviceChanges);

TEST_P(ChangeTaskTest, DeviceRecordsOfOtherClassesUnreadableDevicesAndPools)
{
    // Builds a record image with lower-case column names. The device name is the same for every
    // key, so only key, class and pool vary between the cases.
    auto phone = [](const char* key, const char* cls, const char* pool) {
        return Image{{"pkid", key}, {"tkClass", cls}, {"name", "SEP000000001001"}, {"fkdevicepool", pool},
                     {"tkdeviceprofile", "0"}};
    };
    // Emergency-call devices: the first trace only.
    const Image emcc = phone(kPhone1, "249", kPool);
    ASSERT_NO_FATAL_FAILURE(feed(record("device", "U", now(), &emcc, &emcc)));
    // Later traces of this handler start with the same text, so a count of exactly one also shows
    // that handling stopped after the first.
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDevice"), 1);

    // The read-back procedure finds no fault in a device it has no row of;
    // odd actions only trace and succeed.
    const Image stray = phone("no-such-device", "1", kPool);
    // Starting value for the two records below. Both must add a success, the update of a device
    // without a row as well as the unknown action.
    const int ok = log->count(" ProcessDbChanges returned SUCCESS");
    ASSERT_NO_FATAL_FAILURE(feed(record("device", "U", now(), &stray, &stray)));
    ASSERT_NO_FATAL_FAILURE(feed(record("device", "X", now(), &stray, &stray)));
    EXPECT_EQ(log->count(" ProcessDbChanges returned SUCCESS"), ok + 2);
    EXPECT_EQ(log->count("CTIDbChangeNotify::ProcessDbChangeForDevice Unknown Change Action X"), 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    // One notice for all three records fed so far. The class 249 update and action X add none, and
    // equal before and after images mean no pool change either.
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbDeviceConfigurationChangeNotify"});
    EXPECT_EQ(registrationManager.count(), 0u);
    // These records are fed directly and not through change(), so the earlier notice has to be
    // dropped by hand before the next check.
    clearReceived();

    // A pool whose nodes cannot be read: no pool change, the configuration still.
    exec("ALTER TABLE DorvaneGroupMember RENAME TO DorvaneGroupMemberGone");
    // The two images differ in their pool, which is what leads the handler to the pool change. The
    // new pool is the one whose nodes it tries to read.
    const Image before = phone(kPhone1, "1", "old-pool");
    const Image after = phone(kPhone1, "1", kPool);
    ASSERT_NO_FATAL_FAILURE(feed(record("device", "U", now(), &before, &after)));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(registrationManager.count(), 0u);
    EXPECT_EQ(deviceLineManager.count(), 0u);
    EXPECT_EQ(cacheProcess.names(), std::vector<std::string>{"CtiDbDeviceConfigurationChangeNotify"});
    // The key in this text is the value of kPool written out, so the two have to be changed
    // together.
    EXPECT_EQ(log->count("device pool not read, no pool change sent DPPkid=5a1b6f22-0013-4000-8000-000000000001"), 1);
}

TEST_P(ChangeTaskTest, LinesGoToTheCacheInNoticesOf36)
{
    // 73 is two full notices and one line over: 36 + 36 + 1.
    std::vector<CtiDBLineInfo> lines(73);
    for (size_t i = 0; i < lines.size(); ++i) lines[i].mLinePkid = ("line-" + std::to_string(i)).c_str();
    task->UpdateLineInfo(CCtiApiPKID(kPhone1), lines, true);
    // An empty list still sends one notice, with no lines in it. It accounts for the 0 at the end
    // of the expected sizes and for the fourth notice.
    task->UpdateLineInfo(CCtiApiPKID(kPhone1), {}, false);
    ASSERT_NO_FATAL_FAILURE(settle());
    std::vector<size_t> sizes;
    for (const auto* n : cacheProcess.all<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>()) {
        sizes.push_back(n->mDeviceLineInfo.size());
        EXPECT_STREQ(n->mDevicePkid.c_str(), kPhone1);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{36, 36, 1, 0}));
    const auto all = cacheProcess.all<CtiDbChangeUpdateLineInfoForDeviceAddedNotify>();
    ASSERT_EQ(all.size(), 4u);
    // Numbering starts at 0, so the 73rd line is line-72. It stands alone in the third notice,
    // which shows that the split loses and repeats nothing at its end.
    EXPECT_STREQ(all[2]->mDeviceLineInfo[0].mLinePkid.c_str(), "line-72");
    // The flag follows the third argument of UpdateLineInfo: true for the first call's notices,
    // false for the empty one.
    EXPECT_TRUE(all[2]->bEmDevice);
    EXPECT_FALSE(all[3]->bEmDevice);
}

}  // namespace
}  // namespace dbchanges
