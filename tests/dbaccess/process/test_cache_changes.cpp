// The cache process applying configuration changes on a seeded database of
// either driver: the test sends each notice to "CTIDbAccess" as the
// change-notification task and the query process do, and reads back the
// caches and what probes in the roles of the device/line manager, the
// registration manager, the manager and the query process received.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "db/DeviceRecords.h"
#include "dbaccess/cache/CTIDbAccess.h"
#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "signals/SignalsChangeNotify.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "support/Eventually.h"
#include "tests/db/DbTestFixture.h"
#include "support/RecordingProbe.h"

namespace {

using Probe = plexor::test::RecordingProbe;

// Keys of the demo cluster's seed: the application user "ctiapp" controls
// both phones; alice's profile is logged in on phone 1002.
const char* const kPhone1 = "5a1b6f00-0007-4000-8000-000000000001";
const char* const kPhone1Name = "SEP000000001001";
const char* const kPhone2 = "5a1b6f00-0007-4000-8000-000000000002";
const char* const kPhone2Name = "SEP000000001002";
const char* const kPhone1Line = "5a1b6f00-0008-4000-8000-000000000001";
const char* const kPhone1LineMap = "5a1b6f00-0009-4000-8000-000000000001";
const char* const kAppUser = "5a1b6f00-000a-4000-8000-000000000001";
const wchar_t* const kAppUserLogin = L"ctiapp";
// A key of the seed's form that stands for no cached device. The line test puts it in a notice to
// show that the cache asks for no fetch on behalf of a device it does not hold.
const char* const kNotCached = "5a1b6f00-0007-4000-8000-00000000ffff";
constexpr DeviceType kDemoModel = 7;
constexpr DBLTypeProduct kDemoProduct = 7;
// The cache holds no CTI information for this model. A device change or an acquired device with it
// is not stored, while a device added to a control list is stored all the same.
constexpr DeviceType kModelWithoutStaticInfo = 999;

// Runs one real cache process on a scheduler between five probes. A test sends from changeTask,
// waits until the process has caught up, then compares the caches and what the other four probes
// received. Each test gets a database, router and process of its own, so changes to the seeded
// rows do not reach the next test.
class CacheChangeTest : public plexor::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        openDatabase("cachechg");
        // The router has to be installed and the probes started before the scheduler and the cache
        // process run, since the fill already ends in a signal to one of the probes.
        installed.use(&SdlRuntimeServices::router, &router);
        for (Probe* p : probes()) p->start();
        ASSERT_TRUE(router.startScheduler());
        // Set just before create, so that the cache process starts from the same instance number
        // in each test, however many instances earlier tests in this program created.
        SdlProcessControl::setNextInstanceId(CTIDbAccess::myType()->sdlProcessNumber, 1);
        pid = CTIDbAccess::create(SdlProcessId(), procs);
        ASSERT_FALSE(pid.isNull());
        // The manager probe asks for the fill because the report of its end is awaited at that
        // same probe. No test body runs before the caches are filled.
        manager.output(CtiDbAccessInitCache(), pid);
        ASSERT_TRUE(eventually([&] { return !manager.all<CtiDbAccessInitComplete>().empty(); }))
            << "the caches were not filled";
        // Drops the report of the fill. Left in place, it would count as one signal in passedOn(),
        // and the tests that expect an exact total would be off by one.
        clearReceived();
    }
    void TearDown() override
    {
        // SetUp may have ended at a failed assertion before the process existed, and TearDown
        // still runs then, so the instance is looked up and may be null.
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(pid)) p->stopProcess();
        // The process ends on the scheduler, not in the call above, so the count of instances is
        // awaited while the router still runs. Stopping the router first would leave nobody to
        // carry out the stop.
        EXPECT_TRUE(eventually([] { return CTIDbAccess::myType()->numOfCurrentInstances.load() == 0; }));
        router.stop();
        for (Probe* p : probes()) p->stopProcess();
        // With the scheduler stopped, the test thread delivers what is still queued, so that no
        // signal is left in the queue when the router is destroyed. The limit of 100000 rounds
        // keeps signals that cause new signals from holding the test forever.
        for (int i = 0; i < 100000 && queuedSignals() > 0; ++i) router.deliverOne();
        DbTest::TearDown();
    }

    // Sends the notice, then a request whose answer comes after everything
    // the notice caused: the process works in arrival order.
    void apply(const SdlSignal& notice)
    {
        changeTask.output(notice, pid);
        settle();
    }
    // A barrier: once the answer is in, the process has handled everything sent before the
    // request. The assertion returns from this helper only, so after a timeout the calling test
    // goes on with the failure recorded.
    void settle()
    {
        // Counted before the request goes out. The answers of earlier calls stay in the probe, so
        // waiting for a non-empty list would succeed at once on an old answer.
        const size_t before = changeTask.all<CtiUserSettingsRes>().size();
        changeTask.output(CtiUserSettingsReq(), pid);
        ASSERT_TRUE(eventually([&] { return changeTask.all<CtiUserSettingsRes>().size() > before; }))
            << "the cache process did not answer";
    }
    void clearReceived()
    {
        for (Probe* p : probes()) p->clear();
    }
    // Leaves out changeTask, which receives an answer on each settle(). Comparing this total with
    // the sum of the expected signals shows that no other signal reached any of the four roles.
    size_t passedOn() { return deviceLineMgr.count() + regManager.count() + manager.count() + db.count(); }

    // Read while the process waits for its next signal.
    const DbAccess& caches() { return static_cast<CTIDbAccess*>(SdlProcessControl::getProcessInstance(pid))->dbAccess(); }
    // A reference into the living process, read here without a lock. Use it after apply() or
    // settle(), when the process is idle, and not across the next signal.
    const CTIDeviceLineCache& lines() { return caches().deviceLineCache(); }
    // A line that is not cached fails the test and yields a default record, so the comparisons
    // after it still run. To check that a line is absent, call GetLineInfo directly.
    CtiDBAccessLineInfo line(const char* devNumPlanPkid)
    {
        CtiDBAccessLineInfo out;
        EXPECT_TRUE(lines().GetLineInfo(devNumPlanPkid, out)) << devNumPlanPkid;
        return out;
    }
    CtiDBAccessDeviceInfo device(const char* pkid)
    {
        CtiDBAccessDeviceInfo out;
        EXPECT_TRUE(lines().GetDeviceInfo(pkid, out)) << pkid;
        return out;
    }
    // False covers both a user without a list and a list without the device, because the result of
    // the lookup is not looked at and the list then simply stays empty.
    bool controls(const char* userPkid, const char* devicePkid)
    {
        CTIUserCache::DeviceList list;
        caches().userCache().GetDeviceListForUser(userPkid, list);
        for (const CtiDBAccessDeviceInfoLite& d : list)
            if (d.mDBDevicePkId == devicePkid) return true;
        return false;
    }
    // Makes the process follow a user by login name. Until then, changes to that user's control
    // list update the cache but are not told to the manager.
    void subscribe(const wchar_t* login)
    {
        ProviderSubscriptionRegNotify reg;
        reg.mUserId = login;
        apply(reg);
    }

    // Declared before the installation and the probes. Members are destroyed in reverse order, so
    // the router outlives everything that refers to it.
    SdlRouter router{kMsgQueueCirc, nullptr};
    plexor::test::InstalledRuntime installed;
    Probe deviceLineMgr{"CTIDeviceLineMgr"};
    Probe regManager{"CTIDeviceRegManager"};
    Probe manager{"Plexor"};
    Probe db{"Db"};
    // The sender of all notices. Answers go back to the requester, which is why settle() looks for
    // them here.
    Probe changeTask{"CacheChangeTestTask"};
    SdlProcessId pid;

private:
    // The one list behind starting, stopping and clearing. A new probe belongs here, and in
    // passedOn() as well if its signals are to count.
    std::vector<Probe*> probes() { return {&deviceLineMgr, &regManager, &manager, &db, &changeTask}; }
    // Adds up the queues of all priorities, since a signal left at any of them must keep the
    // draining in TearDown going.
    int32_t queuedSignals()
    {
        int32_t n = 0;
        for (int p = 0; p < kNumPriorities; ++p) n += router.queue().size(p);
        return n;
    }
};

// ---- Line changes -------------------------------------------------------------------

struct LineChangeCase {
    const char* what;
    LineInfoChangedFlags flags;
    // Goes into the notice of each case, but decides the result only for the device-numplan flag:
    // a cached device leads to one fetch, another device to none.
    const char* devicePkid;
    size_t forwarded;   // copies of the notice at the device/line manager
    size_t fetches;     // single-line reads asked of the query process
    size_t cacheNotices;   // the cache's own notices of a changed voice-mail pilot
    // Left empty in the device-numplan cases, where the outcome is a fetch or nothing and there is
    // no new value to read back.
    std::function<void(const CtiDBAccessLineInfo&)> check;
};

TEST_P(CacheChangeTest, LineChangesUpdateTheLineAndPassOnOnlyWhatTheManagerKeeps)
{
    // Each row gives the flags and the signals they must cause. The first row sets three flags and
    // expects three copies of the notice, one per flag. The voice-mail row expects no copy but one
    // notice of the cache's own, so its total is 0 + 0 + 1 = 1.
    const std::vector<LineChangeCase> cases = {
        {"forward spaces and policy",
         {.mbCallFwdCSSChanged = true, .mbCallFwdsCSSChanged = true, .mbActivationPolicyChanged = true}, kPhone1, 3, 0, 0,
         [](const CtiDBAccessLineInfo& l) {
             EXPECT_EQ(l.mDBLineCFwdAllCSS, "css-all");
             EXPECT_EQ(l.mDBLineCFwdAllsCSS, "css-all-secondary");
             EXPECT_EQ(l.mtkCFACSSActivationPolicy, 2u);
         }},
        {"speed dial", {.mbSpeeddialChanged = true}, kPhone1, 0, 0, 0,
         [](const CtiDBAccessLineInfo& l) { EXPECT_EQ(l.mIntercomDBSpeeddialDN, "5000"); }},
        {"pickup group", {.mbPickupGroupInfoChanged = true}, kPhone1, 0, 0, 0,
         [](const CtiDBAccessLineInfo& l) { EXPECT_EQ(l.mPickupGroupDN, "3999"); }},
        {"partition", {.mbPartitionChanged = true}, kPhone1, 0, 0, 0,
         [](const CtiDBAccessLineInfo& l) { EXPECT_EQ(l.mLinePartition, "New_PT"); }},
        {"voice-mail profile", {.mbLineAssociatedInfoChanged = true}, kPhone1, 0, 0, 1,
         [](const CtiDBAccessLineInfo& l) { EXPECT_EQ(l.mVMProfilePkid, "vm-profile"); }},
        {"device-numplan of a cached device", {.mbDevNumPlanChanged = true}, kPhone1, 0, 1, 0, nullptr},
        {"device-numplan of a device not cached", {.mbDevNumPlanChanged = true}, kNotCached, 0, 0, 0, nullptr},
    };
    for (const LineChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CtiDbLineInfoChangedNotify n;
        // The values below are the same in each case and always filled in. The flags alone tell
        // the cache which of them to take, so a mix-up of flags shows as a wrong count or an old
        // value.
        n.mLinePkid = kPhone1Line;
        n.mLineCallFwdCSS = "css-all";
        n.mLineCallFwdsCSS = "css-all-secondary";
        n.mtkCFACSSActivationPolicy = 2;
        n.mSpeeddial = "5000";
        n.mPickupGroupDN = "3999";
        n.mPartitionPkid = "5a1b6f00-0006-4000-8000-000000000001";
        n.mPartitionName = "New_PT";
        n.mVMProfilePkid = "vm-profile";
        n.mDevicePkid = c.devicePkid;
        n.mDevNumPlanPkid = kPhone1LineMap;
        n.mLineInfoChangedFlags = c.flags;
        apply(n);
        EXPECT_EQ(deviceLineMgr.all<CtiDbLineInfoChangedNotify>().size(), c.forwarded);
        const auto fetches = db.all<CtiDbSingleLineInfoFetchReq>();
        ASSERT_EQ(fetches.size(), c.fetches);
        // A fetch names the line by its device-numplan key and not by the line's own key. The
        // guard keeps the index off an empty list in the cases without a fetch.
        if (c.fetches) {
            EXPECT_STREQ(fetches[0]->mDevNumPlanPkid.c_str(), kPhone1LineMap);
        }
        EXPECT_EQ(deviceLineMgr.all<CtiDeviceLineAssociatedInfoChangedNotify>().size(), c.cacheNotices);
        // Closes the account: a signal of any other kind, or to any other role, makes the total
        // larger than the three expected counts together.
        EXPECT_EQ(passedOn(), c.forwarded + c.fetches + c.cacheNotices);
        if (c.check) c.check(line(kPhone1LineMap));
        // The counts start again for each case, but the cached line does not: values stored by
        // earlier cases stay, so each check looks only at the fields its own flags changed.
        clearReceived();
    }
}

// The device record answer says whether the device has an intercom line it
// would report, read from the cache as the last notice left it: a line
// added is seen by the next answer, a line removed is gone from it.
TEST_P(CacheChangeTest, TheDeviceRecordAnswerSeesTheIntercomLinesTheLastNoticeLeft)
{
    // The phones' template with an intercom button after its two lines:
    // the first intercom line takes it, a second finds no button.
    CtiDbPhoneTemplateChangeNotify buttons;
    buttons.mPhoneTemplatePkID = "5a1b6f00-0d02-4000-8000-000000000001";
    const uint32_t features[] = {FEATURE_LINE, FEATURE_LINE, FEATURE_INTERCOM};
    // Button numbers start at 1 while the array starts at 0. The entry at i = 2 therefore
    // describes button 3, the intercom button.
    for (uint32_t i = 0; i < std::size(features); ++i) {
        buttons.mPhoneButtonInfo[i].mPBIndex = i + 1;
        buttons.mPhoneButtonInfo[i].mPBFeature = features[i];
    }
    // Tells how many entries of the button array are filled, here 3.
    buttons.mPhoneButtons = static_cast<int32_t>(std::size(features));
    apply(buttons);
    struct Case {
        const char* what;
        uint32_t usage;
        uint32_t npIndex;
        const char* defaultDevice;
        bool intercom;
    };
    // The second row meets every condition: intercom usage, this phone as default device, and
    // index 1 for the single intercom button. The third row changes only the default device and
    // the fourth only the index, so each shows that its condition alone is enough to turn the
    // answer to false.
    const Case cases[] = {
        {"a regular line", 0, 2, "", false},
        {"an intercom line of this device", kIntercomLineUsage, 1, kPhone1, true},
        {"an intercom line of another device", kIntercomLineUsage, 1, kPhone2, false},
        {"an intercom line without a button", kIntercomLineUsage, 2, kPhone1, false},
    };
    // Asks for the record and returns the newest one. The answer goes to the device/line manager
    // and not to the requester, so it is awaited there by a growing count. On a timeout the
    // failure is recorded and an older record, or a default one if there is none, comes back.
    auto record = [&] {
        const size_t before = deviceLineMgr.copies<DbSimpleDeviceServerRes>().size();
        DbSimpleDeviceServerReq read;
        read.mDeviceName = kPhone1Name;
        read.mDevicePkid = kPhone1;
        changeTask.output(read, pid);
        EXPECT_TRUE(eventually([&] { return deviceLineMgr.copies<DbSimpleDeviceServerRes>().size() > before; }));
        const auto all = deviceLineMgr.copies<DbSimpleDeviceServerRes>();
        return all.empty() ? DbSimpleDeviceServerRes() : all.back();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtiDbChangeLineAddedToDeviceNotify added;
        added.mDevicePkid = kPhone1;
        // The key stands both in the notice and in the line it carries. All cases use the same
        // key, so each must remove its line before the next one adds its own.
        added.mDeviceNumPlanPkid = "dnpm-second";
        added.mSingleLineInfo.mDevNumPlanPkid = "dnpm-second";
        added.mSingleLineInfo.mLinePkid = "line-second";
        added.mSingleLineInfo.mIComDefDevPkid = c.defaultDevice;
        added.mSingleLineInfo.mLineInfo.lineDir = "1778";
        added.mSingleLineInfo.mLineInfo.lineInstance = 2;
        added.mSingleLineInfo.mLineInfo.lineNPIndex = c.npIndex;
        added.mSingleLineInfo.mLineInfo.dnUsage = c.usage;
        apply(added);
        const DbSimpleDeviceServerRes with = record();
        // Shows that the device itself was found. Only then does a false mbInt mean that no
        // intercom line would be reported, and not that the lookup missed.
        EXPECT_TRUE(with.mRC);
        EXPECT_EQ(with.mbInt, c.intercom);
        CtiDbChangeLineRemovedFromDeviceNotify removed;
        removed.mDevicePkid = kPhone1;
        removed.mDevNumPlanPkid = "dnpm-second";
        apply(removed);
        const DbSimpleDeviceServerRes without = record();
        EXPECT_TRUE(without.mRC);
        // The line is gone, so the answer must be false again even in the intercom case, although
        // the template still has its intercom button.
        EXPECT_FALSE(without.mbInt);
        clearReceived();
    }
}

// Both kinds of line enter and leave the cache in the same way; the usage of the line alone
// decides whether the device/line manager is told.
TEST_P(CacheChangeTest, AnIntercomLineJoiningOrLeavingAPhoneIsToldToTheManager)
{
    struct Case {
        const char* what;
        const char* devNumPlanPkid;
        uint32_t usage;
        size_t told;
    };
    const Case cases[] = {{"a regular line", "dnpm-regular", 0, 0},
                          {"an intercom pattern", "dnpm-intercom", kIntercomPatternUsage, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtiDbChangeLineAddedToDeviceNotify added;
        added.mDevicePkid = kPhone1;
        added.mDeviceNumPlanPkid = c.devNumPlanPkid;
        added.mSingleLineInfo.mDevNumPlanPkid = c.devNumPlanPkid;
        added.mSingleLineInfo.mLinePkid = "line-new";
        added.mSingleLineInfo.mLineInfo.lineDir = "1777";
        added.mSingleLineInfo.mLineInfo.lineInstance = 2;
        added.mSingleLineInfo.mLineInfo.dnUsage = c.usage;
        apply(added);
        EXPECT_EQ(line(c.devNumPlanPkid).mLineDir, "1777");
        CtiDbChangeLineRemovedFromDeviceNotify removed;
        removed.mDevicePkid = kPhone1;
        removed.mDevNumPlanPkid = c.devNumPlanPkid;
        apply(removed);
        // Read directly instead of through line(), which would fail the test on the very miss that
        // is expected here.
        CtiDBAccessLineInfo gone;
        EXPECT_FALSE(lines().GetLineInfo(c.devNumPlanPkid, gone));

        const auto told = deviceLineMgr.all<CtiDbIntercomLineChangeNotify>();
        ASSERT_EQ(told.size(), 2 * c.told);
        if (c.told) {
            EXPECT_STREQ(told[0]->mDeviceName.c_str(), kPhone1Name);
            // The process works in arrival order, so the first notice belongs to the line added
            // and the second to the line removed.
            EXPECT_TRUE(told[0]->mIntercomAdded);
            EXPECT_FALSE(told[1]->mIntercomAdded);
        }
        EXPECT_EQ(passedOn(), 2 * c.told);
        clearReceived();
    }
}

// ---- Device changes ------------------------------------------------------------------

TEST_P(CacheChangeTest, ADeviceChangeOfACtiCapableModelIsStoredCompletedAndPassedOn)
{
    struct Case {
        const char* what;
        DeviceType model;
        bool applied;
    };
    // The order matters. The phone starts unrestricted, and the refused model must be tried while
    // it still is; after the accepted change the flag would be true and the first check would no
    // longer tell the cases apart.
    const Case cases[] = {{"a model without CTI information", kModelWithoutStaticInfo, false},
                          {"the demo phone's model", kDemoModel, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtiDbDeviceConfigurationChangeNotify n;
        n.mDeviceName = kPhone1Name;
        n.mOldDeviceName = kPhone1Name;
        n.mDevicePkId = kPhone1;
        n.mDeviceType = c.model;
        n.mProduct = kDemoProduct;
        n.mProtocol = CtiDeviceProtocolType_STATION;
        // The mark that shows whether the change was stored, since the seeded phone is not
        // restricted.
        n.mbDeviceRestricted = true;
        n.mDNDOption = DND_OPTION_CALL_REJECT;
        apply(n);
        EXPECT_EQ(device(kPhone1).mbDBDeviceRestricted, c.applied);
        const auto forwarded = deviceLineMgr.all<CtiDbDeviceConfigurationChangeNotify>();
        const auto dnd = deviceLineMgr.all<CtiDbDeviceDNDOptionChangeNotify>();
        ASSERT_EQ(forwarded.size(), c.applied ? 1u : 0u);
        ASSERT_EQ(dnd.size(), c.applied ? 1u : 0u);
        if (c.applied) {
            // The type name, the class and the supported features were not set in the notice sent
            // above. The cache adds them from what it knows of the model before it passes the
            // notice on.
            EXPECT_STREQ(forwarded[0]->mDeviceTypeName.c_str(), "Demo Phone");
            EXPECT_EQ(forwarded[0]->mDeviceVTXClass, VTX_CLASS_PHONE);
            EXPECT_TRUE(supportsFeature(forwarded[0]->mSupportsFeature, CTIControlled));
            EXPECT_STREQ(dnd[0]->mDeviceName.c_str(), kPhone1Name);
            EXPECT_EQ(dnd[0]->mDNDOption, DND_OPTION_CALL_REJECT);
        }
        // Two signals for one change: the completed notice itself and a separate one for the
        // do-not-disturb option.
        EXPECT_EQ(passedOn(), c.applied ? 2u : 0u);
        clearReceived();
    }
}

// A device record the query process fetched, as its notice carries it.
CtiDeviceLineInfoUpdateCacheNotify fetchedDevice(const char* pkid, const char* name, DeviceType model,
                                                 CtiDeviceAddToCacheReason reason, int32_t mask)
{
    // Key and name are given twice, once for the notice and once for the record inside it. The
    // restricted flag is set so that a stored record can be told from the seeded one.
    CtiDeviceLineInfoUpdateCacheNotify n;
    n.mDevicePkid = pkid;
    n.mDeviceName = name;
    n.mEventContentMask = mask;
    n.mReason = reason;
    n.mDeviceInfo.mDBpkID = pkid;
    n.mDeviceInfo.mDBDeviceName = name;
    n.mDeviceInfo.mDBDeviceType = model;
    n.mDeviceInfo.mProduct = kDemoProduct;
    n.mDeviceInfo.mProtocol = CtiDeviceProtocolType_STATION;
    n.mDeviceInfo.mbDBDeviceRestricted = true;
    return n;
}

TEST_P(CacheChangeTest, AFetchedDeviceIsStoredByItsReasonAndItsLinesFollow)
{
    struct Case {
        const char* what;
        const char* pkid;
        DeviceType model;
        CtiDeviceAddToCacheReason reason;
        bool stored;
    };
    // The reason decides. An acquired device is stored only if its model is CTI-capable, one added
    // to a control list is stored without that check, and one without a reason is not stored even
    // with a good model.
    const Case cases[] = {
        {"acquired, CTI-capable", "5a1b6f00-0007-4000-8000-00000000f001", kDemoModel, CtiAddToCache_AcquiredByApplication, true},
        {"acquired, not CTI-capable", "5a1b6f00-0007-4000-8000-00000000f002", kModelWithoutStaticInfo,
         CtiAddToCache_AcquiredByApplication, false},
        {"added to a control list, unchecked", "5a1b6f00-0007-4000-8000-00000000f003", kModelWithoutStaticInfo,
         CtiAddToCache_AddedToControlList, true},
        {"no reason", "5a1b6f00-0007-4000-8000-00000000f004", kDemoModel, CtiAddToCache_None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The four devices share one name, which does no harm because the check below goes by key.
        apply(fetchedDevice(c.pkid, "SEPFETCHED", c.model, c.reason, CtiCacheContent_DeviceRecord));
        EXPECT_EQ(lines().CheckDeviceExists(c.pkid), c.stored);
    }

    // No reason with the device bit: the record stays as cached, the lines are stored.
    CtiDeviceLineInfoUpdateCacheNotify n = fetchedDevice(kPhone1, kPhone1Name, kDemoModel, CtiAddToCache_None,
                                                         CtiCacheContent_DeviceRecord | CtiCacheContent_Lines);
    CtiDBLineInfo l;
    l.mDevNumPlanPkid = "dnpm-fetched";
    l.mLinePkid = "line-fetched";
    l.mLineInfo.lineDir = "1888";
    l.mLineInfo.lineInstance = 2;
    // The lines travel in a list with a count beside it, and both are set to describe one line.
    n.varDbFetchDeviceLineInfoEvMsg.mLineInfo = {l};
    n.varDbFetchDeviceLineInfoEvMsg.lineCountInThisPacket = 1;
    apply(n);
    // The notice said restricted, so a false here proves that its record was left aside even
    // though the device bit was set in the mask.
    EXPECT_FALSE(device(kPhone1).mbDBDeviceRestricted);
    EXPECT_EQ(line("dnpm-fetched").mLineDir, "1888");
    // Nothing was cleared in this test, so the zero covers the four cases above as well: storing a
    // fetched device is told to nobody.
    EXPECT_EQ(passedOn(), 0u);
}

TEST_P(CacheChangeTest, AVisitingDeviceLoggedOutLeavesTheCacheAndBothManagersHear)
{
    const char* const visitor = "5a1b6f00-0007-4000-8000-00000000e001";
    // Brought in with the control-list reason, which stores the device without a look at its
    // model.
    apply(fetchedDevice(visitor, "EMCC_visitor", kDemoModel, CtiAddToCache_AddedToControlList,
                        CtiCacheContent_DeviceRecord));
    // Without this check, the absence tested after the logout could also mean that the device had
    // never been stored.
    ASSERT_TRUE(lines().CheckDeviceExists(visitor));

    CtiDeviceEMLoginLogoutNotify logout;
    logout.mDeviceInfo.mDBpkID = visitor;   // no name: the cache gives it
    logout.mDeviceInfo.mbDBIsVisitingDevice = true;
    apply(logout);

    EXPECT_FALSE(lines().CheckDeviceExists(visitor));
    const auto deleted = deviceLineMgr.all<CtiDeviceDeletedFromDbNotify>();
    ASSERT_EQ(deleted.size(), 1u);
    // The notice had no name, so this one can come only from the cached record. The cache has to
    // read it before it removes the device.
    EXPECT_STREQ(deleted[0]->mDeviceName.c_str(), "EMCC_visitor");
    EXPECT_STREQ(deleted[0]->mDevicePkid.c_str(), visitor);
    const auto status = regManager.all<CtiDeviceEMLoginStatusChangeNotify>();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_STREQ(status[0]->mDeviceName.c_str(), "EMCC_visitor");
    EXPECT_EQ(status[0]->mEMStatus, DeviceLoginStatus_Logout);
}

// A device deleted in the database leaves the cache under its key, and the
// device/line manager hears the deletion with the name and key it came with.
TEST_P(CacheChangeTest, ADeletedDeviceLeavesTheCacheAndTheDeviceLineManagerHears)
{
    ASSERT_TRUE(lines().CheckDeviceExists(kPhone1));
    CtiDeviceDeletedFromDbNotify deleted;
    deleted.mDeviceName = kPhone1Name;
    deleted.mDevicePkid = kPhone1;
    apply(deleted);

    EXPECT_FALSE(lines().CheckDeviceExists(kPhone1));
    const auto passed = deviceLineMgr.all<CtiDeviceDeletedFromDbNotify>();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_STREQ(passed[0]->mDeviceName.c_str(), kPhone1Name);
    EXPECT_STREQ(passed[0]->mDevicePkid.c_str(), kPhone1);
    // Unlike the logout of a visiting device, a plain deletion is no matter for the registration
    // manager.
    EXPECT_EQ(regManager.count(), 0u);
}

// ---- Control lists and users ------------------------------------------------------------

TEST_P(CacheChangeTest, ControlListAndUserChangesReachTheManagerOnlyWhileTheUserIsFollowed)
{
    CtiDbChangeDeviceRemoveFromCtrlListNotify unfollowed;
    unfollowed.mDevicePkid = kPhone1;
    unfollowed.mUserPkid = kAppUser;
    ASSERT_TRUE(controls(kAppUser, kPhone1));
    apply(unfollowed);
    EXPECT_FALSE(controls(kAppUser, kPhone1));
    // Leaving a control list ends only the tie between user and device. The device itself stays
    // cached.
    EXPECT_TRUE(lines().CheckDeviceExists(kPhone1));
    EXPECT_EQ(passedOn(), 0u);

    // The user is followed by login name, while the notices below name the user by key, so the
    // process has to bring the two together.
    subscribe(kAppUserLogin);
    CtiDbChangeDeviceRemoveFromCtrlListNotify followed;
    followed.mDevicePkid = kPhone2;
    followed.mUserPkid = kAppUser;
    apply(followed);
    CtiDbChangeDeviceAddedToCtrlListNotify added;
    // Phone 1 left the list in the first step, so this notice really adds it again.
    added.mDevicePkid = kPhone1;
    added.mUserPkid = kAppUser;
    added.mDeviceInfo.mDBDeviceName = kPhone1Name;
    apply(added);
    EXPECT_TRUE(controls(kAppUser, kPhone1));
    // This user is not cached, and the removal must cause no signal. The count of three below
    // would show one.
    CtiDbChangeUserRemovedNotify unknownUser;
    unknownUser.mUserPkid = "5a1b6f00-000a-4000-8000-00000000ffff";
    apply(unknownUser);
    CtiDbChangeUserRemovedNotify removed;
    removed.mUserPkid = kAppUser;
    removed.mUserId = kAppUserLogin;
    apply(removed);

    const auto told = manager.all<DirDeviceChangeNotify>();
    ASSERT_EQ(told.size(), 3u);
    const CtiDbChangeInfo& gone = told[0]->mDbChange;
    EXPECT_EQ(gone.mChangeNotificationType, CtiDeAssociateDeviceNotification);
    // The removal notice carried keys only. The name here, and the login below, were filled in
    // from the caches.
    EXPECT_STREQ(gone.mDeviceName.c_str(), kPhone2Name);
    EXPECT_STREQ(gone.mDevicePkid.c_str(), kPhone2);
    EXPECT_EQ(dbaccess::loginIdOf(gone.mLoginUserId), kAppUserLogin);
    EXPECT_EQ(told[1]->mDbChange.mChangeNotificationType, CtiAddDeviceNotification);
    EXPECT_STREQ(told[1]->mDbChange.mDeviceName.c_str(), kPhone1Name);
    EXPECT_EQ(told[2]->mDbChange.mChangeNotificationType, CtiUserDeleteNotification);
    // The deletion of a user concerns no single device, so the device key stays empty and the user
    // key tells who is meant.
    EXPECT_STREQ(told[2]->mDbChange.mDevicePkid.c_str(), "");
    EXPECT_STREQ(told[2]->mDbChange.mUserPkid.c_str(), kAppUser);
    EXPECT_EQ(passedOn(), 3u);
}

TEST_P(CacheChangeTest, UserSettingsChangesAreStoredAndAlwaysPassedToTheManager)
{
    DbCtiUserChangeNotify n;
    // Tells how many entries of the settings array are filled. The one entry belongs to an
    // application user, hence the false flag for end users.
    n.mCount = 1;
    n.mbEndUser = false;
    n.mUserSettings[0].mPkid = kAppUser;
    n.mUserSettings[0].mUserId = kAppUserLogin;
    n.mUserSettings[0].mbSuperProvider = true;
    n.mUserSettings[0].mbCTIEnabled = true;
    apply(n);
    CTIDB_UserSettings settings;
    ASSERT_TRUE(caches().userCache().GetUserSettings(kAppUser, settings));
    EXPECT_TRUE(settings.mbSuperProvider);
    // No subscription was made in this test, so the notice reaches the manager whether or not the
    // user is followed.
    ASSERT_EQ(manager.all<DbCtiUserChangeNotify>().size(), 1u);
}

// ---- Remote destinations -----------------------------------------------------------------

TEST_P(CacheChangeTest, ARemoteDestinationIsToldToTheManagerOnceItHasANumber)
{
    // The first notice brings a destination without a number. It is listed under the phone, but
    // the manager is not told yet.
    CtiDbRdInfoChangedNotify added;
    added.mRdPkid = "rd-new";
    added.mDevicePkid = kPhone1;
    added.mRemoteDestinationName = L"desk";
    added.mRdInfoChangedFlags.mbRemoteDestinationInfoAdded = true;
    apply(added);
    CTIDeviceLineCache::PkidList listed;
    ASSERT_TRUE(lines().GetRemoteDestinations(kPhone1, listed));
    EXPECT_EQ(listed, CTIDeviceLineCache::PkidList{"rd-new"});
    EXPECT_EQ(passedOn(), 0u);

    CtiDbRdInfoChangedNotify dynamic;
    // This notice does not name the phone. The cache finds it through the destination's key from
    // the first notice, which is why the signal below can carry the phone's name.
    dynamic.mRdPkid = "rd-new";
    dynamic.mRdDPkid = "rd-new-dynamic";
    dynamic.mRemoteDestinationNumber = "5550001";
    dynamic.mActiveRdTransactionIDinDB = 7;
    dynamic.mRdInfoChangedFlags.mbRemoteDestinationDynamicInfoAdded = true;
    apply(dynamic);
    CtiDbChangeRdRemovedFromDeviceNotify removed;
    removed.mDevicePkid = kPhone1;
    removed.mRdPkid = "rd-new";
    apply(removed);

    const auto told = deviceLineMgr.all<CtiDbRdConfigChangeNotify>();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_STREQ(told[0]->mDeviceName.c_str(), kPhone1Name);
    EXPECT_EQ(told[0]->mActiveRdTransactionIDinDB, 7u);
    ASSERT_EQ(told[0]->mRdInfo.size(), 1u);
    EXPECT_STREQ(told[0]->mRdInfo[0].remoteDestinationNumber.c_str(), "5550001");
    // A removal is told as the list that remains for the phone, which is empty here because its
    // only destination has gone.
    EXPECT_TRUE(told[1]->mRdInfo.empty());
    EXPECT_EQ(passedOn(), 2u);
}

// Parameterized tests run only through an instantiation. This one runs the suite once for each
// database driver.
PLEXOR_INSTANTIATE_BACKENDS(CacheChangeTest);

}  // namespace
