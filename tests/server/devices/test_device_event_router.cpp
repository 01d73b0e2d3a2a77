// The device event router: one configuration read per device name, the
// acquiring sessions, configuration and registration notices, and the
// fan-out of device events by each application's filter.

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationMedia.h"
#include "tests/server/devices/DeviceOwnerFixture.h"

namespace devtest {
namespace {

// Events enter in two ways: as signals sent from an application or the database process, or by
// calling the router directly. After a direct call that sends something, rt.drain() must run
// before the probes are read. toApp<T>(k) gives the notices of type T that reached session k.
// References to a router are taken afresh in each test, since the owner holds the object.
class Router : public DeviceObjects {
protected:
    // Two applications on a read router, in service: the first with the
    // given bit, the second without any.
    DeviceEventRouterImpl& twoApps(uint32_t bit)
    {
        // The acquire comes first because the router exists only once a session has asked for the
        // device, and the next line dereferences the lookup without a check.
        acquirePhone();
        DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
        DeviceEventFilterBitmap with;
        // Handle A's filter holds just the bit under test and B's holds none, so a fan-out that
        // ignored the filter would show up at application 1.
        with.set(bit);
        r.addApplication(handleA, with, app(0));
        r.addApplication(handleB, DeviceEventFilterBitmap(), app(1));
        // The state is set by hand because an ordinary event such as a start of transmission is
        // held back while the device is out of service.
        r.mCurrentDeviceInServiceState = deviceISVState_InService;
        // Whatever the acquisition sent is dropped here, so the callers can expect exact counts
        // such as one notice for their single event.
        clearAll();
        return r;
    }
    // Counts the log lines that match the given text. A test that expects a number from one step
    // alone takes the count before the step and subtracts it.
    size_t lines(const std::string& part) { return rt.log.with(part).size(); }

    const CCtiApiDeviceHandle handleA{1, 2};
    // The log prints a handle as its two numbers with a bar between them, so this one appears as
    // 1|4 in the line that the out-of-service test looks for.
    const CCtiApiDeviceHandle handleB{1, 4};
};

// Both acquires arrive before the database has answered, so the second joins the read already
// under way. The single answer then serves both, and each reply must carry the values of its own
// request rather than those of the latest.
TEST_F(Router, AcquiresBeforeTheReadShareOneReadAndAreAnsweredInArrivalOrder)
{
    AcquireDeviceReq q;
    q.mDeviceName = "SEPPHONE1";
    q.mRequestId = 11;
    q.mDeviceGroup = 3;
    q.mEMTypes = 5;
    q.mCtiHandlerPid = app(0);
    // The same request object is refilled and sent again below. The first row checks that the
    // earlier acquire kept its 11, 3 and 5 and did not pick up 12, 4 and 6.
    fromApp(0, q);
    q.mRequestId = 12;
    q.mDeviceGroup = 4;
    q.mEMTypes = 6;
    q.mCtiHandlerPid = app(1);
    fromApp(1, q);
    // Two acquires but one read. Neither session may be answered yet, because the reply carries
    // data that comes with the configuration.
    ASSERT_EQ(dbAccess->named("DbSimpleDeviceServerReq").size(), 1u);
    EXPECT_TRUE(toApp<AcquireDeviceRes>(0).empty());
    answerConfig("SEPPHONE1");

    struct Row {
        int app;
        uint32_t id, group, em;
    } rows[] = {{0, 11, 3, 5}, {1, 12, 4, 6}};
    for (const Row& r : rows) {
        auto res = toApp<AcquireDeviceRes>(r.app);
        ASSERT_EQ(res.size(), 1u) << r.app;
        EXPECT_EQ(res[0]->mRequestId, r.id);
        EXPECT_EQ(res[0]->mDeviceGroup, r.group);
        EXPECT_EQ(res[0]->mEMTypes, r.em);
        EXPECT_EQ(res[0]->mAcquireResult, 0u);
        // Acquiring opens nothing, so the reply has the default handle. The device id 42 on the
        // next line is the one in the fixture's configuration answer.
        EXPECT_EQ(res[0]->mLocalHandle, CCtiApiDeviceHandle());
        EXPECT_EQ(res[0]->mDbDeviceId, 42u);
    }
    // Ready: answered from the stored record, nothing read.
    acquire(2, "SEPPHONE1", 13);
    // The probe keeps earlier signals, so a count that is still 1 means the third acquire caused
    // no read of its own.
    EXPECT_EQ(dbAccess->named("DbSimpleDeviceServerReq").size(), 1u);
    ASSERT_EQ(toApp<AcquireDeviceRes>(2).size(), 1u);
    EXPECT_EQ(toApp<AcquireDeviceRes>(2)[0]->mRequestId, 13u);
    EXPECT_EQ(owner->router("SEPPHONE1")->mAcquiredAppsInfo.size(), 3u);
}

// A failed read answers all three waiting sessions with the same error and removes the router.
// Nothing of the failure is remembered, so a later acquire starts from the beginning.
TEST_F(Router, AFailedReadRefusesEveryWaitingAcquirerAndTheRouterGoes)
{
    acquire(0, "SEPGONE", 1);
    acquire(1, "SEPGONE", 2);
    acquire(2, "SEPGONE", 3);
    // The failed answer carries two marked values to show what gets through: the feature value
    // 0x21 is passed on to the sessions, while the restricted flag is not and stays false in their
    // replies.
    answerConfig("SEPGONE", false, [](DbSimpleDeviceServerRes& a) {
        a.mSupportsFeature = 0x21;
        a.mbDeviceRestricted = true;
    });
    for (int k = 0; k < 3; ++k) {
        auto res = toApp<AcquireDeviceRes>(k);
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0]->mAcquireResult, 0x8CCC0022u);
        EXPECT_EQ(res[0]->mProtocol, 0u);
        // Control is reported as 1 even in a refusal, whereas the protocol and the do-not-disturb
        // option are reported as 0.
        EXPECT_EQ(res[0]->mCtiControl, 1u);
        EXPECT_EQ(res[0]->mDNDOption, 0u);
        EXPECT_FALSE(res[0]->mbDeviceRestricted);
        EXPECT_EQ(res[0]->mCtiDeviceSupportsFeature, 0x21u);
    }
    EXPECT_EQ(owner->router("SEPGONE"), nullptr);
    acquire(0, "SEPGONE", 4);
    // The first three acquires shared one read and the fourth, coming after the router had gone,
    // caused another, which makes two.
    EXPECT_EQ(dbAccess->named("DbSimpleDeviceServerReq").size(), 2u);
}

// The return value of deAcquireDevice tells whether the router may go. It is true only for the
// call that removes the last session.
TEST_F(Router, DeAcquireLetsTheRouterGoOnlyWithItsLastSession)
{
    acquire(0, "SEPPHONE1", 1);
    // Session 0 acquires twice, yet the table holds one entry per session: three requests give a
    // size of 2, and one de-acquire is enough to remove session 0.
    acquire(0, "SEPPHONE1", 2);
    acquire(1, "SEPPHONE1", 3);
    answerConfig("SEPPHONE1");
    DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
    EXPECT_EQ(r.mAcquiredAppsInfo.size(), 2u);

    // Builds a list with one device and calls the router directly, because the test needs the
    // return value, which a signal sent through the owner would not give.
    auto deAcquire = [&](int k) {
        CtiDeAcquireDeviceSigs list;
        list.deviceCount = 1;
        list.mDeviceName[0] = "SEPPHONE1";
        DeAcquireDeviceReq q;
        q.mDeviceList = list;
        q.mCtiHandlerPid = app(k);
        return r.deAcquireDevice(q);
    };
    // A session that is not in the table changes nothing and must not let the router go, even
    // though the answer is the same false as for a session that leaves others behind.
    EXPECT_FALSE(deAcquire(2));   // never acquired
    EXPECT_EQ(lines("Device is not acquired by this ctihandler"), 1u);
    EXPECT_FALSE(deAcquire(0));
    // The count in the line is taken after the removal: of sessions 0 and 1 one is left. State 2
    // is the ready state.
    EXPECT_EQ(lines("Device is not DeAcquired  Number of AcquiredPID = 1, State=2 :  (deviceName=SEPPHONE1):"), 1u);
    EXPECT_TRUE(deAcquire(1));
}

// A configuration change is both stored in the router's records and passed to the acquiring
// sessions, here 0 and 1. Session 2 never acquired the device and must see nothing.
TEST_F(Router, ConfigurationNoticesReachTheSessionsAndAreStored)
{
    acquirePhone();
    DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
    CtiDbDeviceConfigurationChangeNotify change;
    change.mDeviceName = "SEPPHONE1";
    change.mOutboundCallRollOverMode = 2;
    change.mbBIBEnabled = true;
    change.mbDeviceRestricted = true;
    change.mIpAddrMode = IPADDRESSINGMODE_IPV4_AND_IPV6;
    // The signal is sent under the database process id, as the real notice would be, and goes
    // through the owner, which finds the router by the device name.
    from(dbAccess->processId(), change);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(toApp<CtiDbDeviceConfigurationChangeNotify>(k).size(), 1u);
    EXPECT_TRUE(toApp<CtiDbDeviceConfigurationChangeNotify>(2).empty());
    EXPECT_EQ(r.mDbDevInfoDynamic.mOutboundCallRollOverMode, 2u);
    EXPECT_TRUE(r.mDbDevInfoDynamic.mbBIBEnabled);
    EXPECT_TRUE(r.mDbDevInfoDynamic.mbDeviceRestricted);
    // The addressing mode lands in the static record, in the device's own enumeration, while the
    // other three values go to the dynamic one. The mode notices below are compared with this
    // stored value.
    EXPECT_EQ(r.mDbDevInfoStatic.mDeviceConfigIpAddrMode, DeviceIpAddrMode_ipv4_v6);

    // The same IP mode again: nothing; a new one: to every session.
    CtiIPAddrModeChangedNotify mode;
    mode.mDeviceName = "SEPPHONE1";
    mode.mIpAddrMode = IPADDRESSINGMODE_IPV4_AND_IPV6;
    from(dbAccess->processId(), mode);
    // The configuration change has already stored IPv4 and IPv6, so this notice brings no change
    // and is not passed on.
    EXPECT_TRUE(toApp<CtiIPAddrModeChangedNotify>(0).empty());
    mode.mIpAddrMode = IPADDRESSINGMODE_IPV6_ONLY;
    from(dbAccess->processId(), mode);
    EXPECT_EQ(toApp<CtiIPAddrModeChangedNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiIPAddrModeChangedNotify>(1).size(), 1u);

    CtiDeviceDeletedFromDbNotify deleted;
    deleted.mDeviceName = "SEPPHONE1";
    from(dbAccess->processId(), deleted);
    EXPECT_EQ(toApp<CtiDeviceDeletedFromDbNotify>(1).size(), 1u);
}

// Until the configuration has been read no session has been answered, so notices are held back
// from them. The new mode must still be stored, or it would be lost.
TEST_F(Router, AChangedIpModeWhileReadingIsStoredButNotForwarded)
{
    acquire(0, "SEPPHONE1", 1);
    CtiIPAddrModeChangedNotify mode;
    mode.mDeviceName = "SEPPHONE1";
    mode.mIpAddrMode = IPADDRESSINGMODE_IPV6_ONLY;
    from(dbAccess->processId(), mode);
    EXPECT_TRUE(toApp<CtiIPAddrModeChangedNotify>(0).empty());
    EXPECT_EQ(owner->router("SEPPHONE1")->mDbDevInfoStatic.mDeviceConfigIpAddrMode, DeviceIpAddrMode_ipv6);
    CtiDeviceDeletedFromDbNotify deleted;
    deleted.mDeviceName = "SEPPHONE1";
    from(dbAccess->processId(), deleted);
    // The deletion notice is likewise withheld during the read, although the same notice reaches
    // the sessions of a ready router.
    EXPECT_TRUE(toApp<CtiDeviceDeletedFromDbNotify>(0).empty());
}

TEST_F(Router, RegistrationNoticesToTheAcquiringSessions)
{
    acquirePhone();
    DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
    clearAll();
    // An answer in ready is dropped with the invalid-state line.
    CtiDeviceRegistrationStatusRes answer;
    // The call is direct and needs no drain, because its effects, the unchanged state and the log
    // line, are there when it returns.
    r.deviceRegistrationStatusRes(answer);
    EXPECT_EQ(r.mState, DERState_ready);
    EXPECT_EQ(lines("deviceName=SEPPHONE1 - Invalid State: (mState=2)"), 1u);

    // A status notice in ready: an unregister notice with the name only.
    for (DeviceRegistrationStatus status : {DeviceRegistration_Registered, DeviceRegistration_Unregistered}) {
        // Both statuses are sent, and each gives an unregister notice, so even a notice that says
        // registered is passed on as an unregister. Two passes make the two notices per session
        // expected below.
        CtiDeviceRegistrationStatusNotify n;
        n.mRegistrationStatus = status;
        n.mStationPid = station();
        r.deviceRegistrationStatusNotify(n);
    }
    rt.drain();
    for (int k = 0; k < 2; ++k) {
        auto got = toApp<CtiDeviceUnRegisterNotify>(k);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_STREQ(got[0]->deviceName.c_str(), "SEPPHONE1");
        // The incoming notice names a station, but the outgoing one is built with the device name
        // alone, so its station id stays null.
        EXPECT_TRUE(got[0]->mStationPid.isNull());
    }
    // In the status query state it answers, and notices do nothing more.
    r.mState = DERState_gettingRegistrationStatus;
    CtiDeviceRegistrationStatusNotify n;
    r.deviceRegistrationStatusNotify(n);
    rt.drain();
    // The probes were not cleared, so 2 is the earlier total and shows that the notice in the
    // query state added nothing.
    EXPECT_EQ(toApp<CtiDeviceUnRegisterNotify>(0).size(), 2u);
    r.deviceRegistrationStatusRes(answer);
    // The answer that was refused in ready is accepted in the query state and takes the router
    // back to ready.
    EXPECT_EQ(r.mState, DERState_ready);

    CtiUpdateDeviceRegisterInfoNotify info;
    info.deviceName = "SEPPHONE1";
    info.mIPv4Addr = 0x0100007F;
    // Register information goes to both acquiring sessions with its contents unchanged, which the
    // IPv4 address checks at session 1.
    r.updateDeviceRegisterInfoNotify(info);
    rt.drain();
    EXPECT_EQ(toApp<CtiUpdateDeviceRegisterInfoNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiUpdateDeviceRegisterInfoNotify>(1)[0]->mIPv4Addr, 0x0100007Fu);
}

// One row per event operation: the notice reaches only the application
// whose filter has the bit, with its own handle; both get the line.
TEST_F(Router, EachEventReachesOnlyTheApplicationWhoseFilterHasItsBit)
{
    // The notices are unrelated types, so each row hides its type behind two functions: one sends
    // the notice into the router, the other reads the handle from whatever came out.
    struct Row {
        const char* name;
        uint32_t bit;
        const char* registered;   // the name it travels under
        std::function<void(DeviceEventRouterImpl&)> send;
        std::function<CCtiApiDeviceHandle(const SdlSignal&)> handle;
    };
    // Each row owns its copy of the notice. The inner lambda is mutable because the router's
    // operations take a reference they may write to, and a captured copy would otherwise be const.
    auto row = [](const char* name, uint32_t bit, auto notice, auto call, auto field) {
        return Row{name, bit, decltype(notice)::myType.name(),
                   [notice, call](DeviceEventRouterImpl& r) mutable { (r.*call)(notice); },
                   [field](const SdlSignal& s) {
                       // The cast is unchecked. It holds because the loop passes in only signals
                       // that the probe found under this type's registered name.
                       return field(static_cast<const decltype(notice)&>(s));
                   }};
    };
    // The cast in the first row names the wanted signature, since an auto parameter cannot choose
    // among overloads. In some notices the handle lies at the top level and in others inside the
    // event, hence one accessor per row.
    typedef DeviceEventRouterImpl R;
    const Row rows[] = {
        row("CtiDeviceDataPassThroughNotify", 11, CtiDeviceDataPassThroughNotify(),
            static_cast<void (R::*)(CtiDeviceDataPassThroughNotify&)>(&R::dataPassThroughNotify),
            [](const CtiDeviceDataPassThroughNotify& n) { return n.mDeviceHandle; }),
        row("CtiDeviceSnapshotNotify", 25, CtiDeviceSnapshotNotify(), &R::snapshotNotify,
            [](const CtiDeviceSnapshotNotify& n) { return n.mSnapshotEvent.deviceHandle; }),
        row("CtiDeviceSnapshotCompletedNotify", 25, CtiDeviceSnapshotCompletedNotify(), &R::snapshotCompletedNotify,
            [](const CtiDeviceSnapshotCompletedNotify& n) { return n.mDeviceHandle; }),
        row("CtiStartTransmissionNotify", 6, CtiStartTransmissionNotify(), &R::startTransmissionNotify,
            [](const CtiStartTransmissionNotify& n) { return n.mStartTransmissionEvent.deviceHandle; }),
        row("CtiStopTransmissionNotify", 7, CtiStopTransmissionNotify(), &R::stopTransmissionNotify,
            [](const CtiStopTransmissionNotify& n) { return n.mStopTransmissionEvent.deviceHandle; }),
        row("CtiStartReceptionNotify", 8, CtiStartReceptionNotify(), &R::startReceptionNotify,
            [](const CtiStartReceptionNotify& n) { return n.mStartReceptionEvent.deviceHandle; }),
        row("CtiStopReceptionNotify", 9, CtiStopReceptionNotify(), &R::stopReceptionNotify,
            [](const CtiStopReceptionNotify& n) { return n.mStopReceptionEvent.deviceHandle; }),
        row("CtiTransmissionKeyNotify", 26, CtiTransmissionKeyNotify(), &R::transmissionKeyNotify,
            [](const CtiTransmissionKeyNotify& n) { return n.mTransmissionKeyEvent.deviceHandle; }),
        row("CtiReceptionKeyNotify", 27, CtiReceptionKeyNotify(), &R::receptionKeyNotify,
            [](const CtiReceptionKeyNotify& n) { return n.mReceptionKeyEvent.deviceHandle; }),
        row("CtiDeviceSoftkeyPressedNotify", 10, CtiDeviceSoftkeyPressedNotify(), &R::softKeyPressedNotify,
            [](const CtiDeviceSoftkeyPressedNotify& n) { return n.mSoftkeyPressedEvent.deviceHandle; }),
        row("CtiOpenLogicalChannelNotify", 12, CtiOpenLogicalChannelNotify(), &R::openLogicalChannelNotify,
            [](const CtiOpenLogicalChannelNotify& n) { return n.mCtiOpenLogicalChannelEvent.deviceHandle; }),
        row("CtiOpenMediaPortForCallNotify", 31, CtiOpenMediaPortForCallNotify(), &R::openMediaPortForCallNotify,
            [](const CtiOpenMediaPortForCallNotify& n) { return n.mDeviceHandle; }),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The framework has already set up the fixture for the test, so the first pass tears that
        // down too. Each row then starts with a fresh owner, and the router reference has to be
        // fetched again inside the loop.
        TearDown();
        SetUp();
        DeviceEventRouterImpl& router = twoApps(r.bit);
        const size_t before = lines(std::string("Sending ") + r.name + " to OpenedDevice");
        r.send(router);
        rt.drain();
        ASSERT_EQ(appProbe(0).named(r.registered).size(), 1u);
        EXPECT_EQ(r.handle(*appProbe(0).named(r.registered)[0]), handleA);
        EXPECT_TRUE(appProbe(1).named(r.registered).empty());
        // The line is written once per application, before the filter has its say, so the
        // application that gets nothing still adds one: 1 + 1 = 2.
        EXPECT_EQ(lines(std::string("Sending ") + r.name + " to OpenedDevice") - before, 2u);
    }
}

// These two changes come as plain values, not as a finished notice. The router stores the value
// and builds a notice with the application's own handle: the option travels on bit 30, the status
// on bit 29.
TEST_F(Router, DoNotDisturbChangesAreBuiltPerApplicationOnTheirBits)
{
    struct Row {
        uint32_t bit;
        bool option;
    } rows[] = {{30, true}, {29, false}};
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        DeviceEventRouterImpl& r = twoApps(row.bit);
        if (row.option) r.deviceDNDOptionChanged(2, CCtiApiDeviceName("SEPPHONE1"));
        else r.deviceDNDStatusChanged(true);
        rt.drain();
        if (row.option) {
            ASSERT_EQ(toApp<CtiDeviceDNDOptionChangeNotify>(0).size(), 1u);
            EXPECT_EQ(toApp<CtiDeviceDNDOptionChangeNotify>(0)[0]->mDNDOption, 2u);
            EXPECT_EQ(toApp<CtiDeviceDNDOptionChangeNotify>(0)[0]->mDeviceHandle, handleA);
            EXPECT_TRUE(toApp<CtiDeviceDNDOptionChangeNotify>(1).empty());
            EXPECT_EQ(r.mDbDevInfoDynamic.mDNDOption, 2u);
        } else {
            ASSERT_EQ(toApp<CtiDeviceDNDStatusChangeNotify>(0).size(), 1u);
            EXPECT_TRUE(toApp<CtiDeviceDNDStatusChangeNotify>(0)[0]->mDNDStatus);
            EXPECT_TRUE(toApp<CtiDeviceDNDStatusChangeNotify>(1).empty());
            EXPECT_TRUE(r.mDbDevInfoDynamic.mDNDStatus);
        }
    }
    // Stored in any state, passed in none but the two.
    DeviceEventRouterImpl& r = twoApps(29);
    // Application 0 has bit 29 on, so its filter would let the status through. If nothing arrives,
    // it is the router's state that held it back.
    r.mState = DERState_gettingConfig;
    r.deviceDNDStatusChanged(false);
    r.deviceDNDOptionChanged(3, CCtiApiDeviceName("SEPPHONE1"));
    rt.drain();
    EXPECT_FALSE(r.mDbDevInfoDynamic.mDNDStatus);
    EXPECT_EQ(r.mDbDevInfoDynamic.mDNDOption, 3u);
    // The last row of the loop had delivered such a notice to this session. The clearing in
    // twoApps is what makes an empty probe meaningful here.
    EXPECT_TRUE(toApp<CtiDeviceDNDStatusChangeNotify>(0).empty());
}

// Ordinary events stop while the device is out of service, but service notices pass regardless of
// filter, because an application must learn of both changes.
TEST_F(Router, OutOfServiceOnlyTheServiceNoticesPass)
{
    DeviceEventRouterImpl& r = twoApps(6);
    r.mCurrentDeviceInServiceState = deviceISVState_OutOfService;
    CtiStartTransmissionNotify start;
    // Application 0 has bit 6, on which this notice would reach it if the device were in service.
    r.startTransmissionNotify(start);
    rt.drain();
    EXPECT_TRUE(toApp<CtiStartTransmissionNotify>(0).empty());

    // For the null handle: everyone, whatever the filter.
    CtiDeviceOutOfServiceNotify oos;
    oos.outOfServiceReason = CtiOutOfService_DeviceUnregistered;
    r.deviceOutOfServiceNotify(oos, CCtiApiDeviceHandle());
    rt.drain();
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
    ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1).size(), 1u);
    // One notice is given to the router, but each application receives it under its own handle.
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1)[0]->deviceHandle, handleB);
    EXPECT_EQ(r.mCurrentDeviceInServiceState, deviceISVState_OutOfService);

    // For one handle: that application only, with the ONLY line.
    r.deviceOutOfServiceNotify(oos, handleB);
    rt.drain();
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
    // Counts run on from the broadcast: application 0 stays at 1 and application 1 goes from 1 to
    // 2.
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1).size(), 2u);
    EXPECT_EQ(lines("AppDeviceHandle 1|4 ONLY"), 1u);

    // In service again through the in-service notice of one application.
    CtiDeviceInServiceNotify isv;
    // The notice is addressed to one application, but the in-service state belongs to the device,
    // so it changes for the router as a whole. Application 0 has only bit 6 set and is still told.
    r.deviceInServiceNotify(isv, handleA);
    rt.drain();
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(0).size(), 1u);
    EXPECT_EQ(r.mCurrentDeviceInServiceState, deviceISVState_InService);
}

// The state inside the notice selects the filter bit. States 0 to 3 use bits 20 to 23 and state 5
// uses bit 28, while 4 and 9 have no bit and are dropped with a log line.
TEST_F(Router, DeviceCallStatesPassOnTheirBits)
{
    struct Row {
        uint32_t state;
        int bit;   // -1: none
    } rows[] = {{0, 20}, {1, 21}, {2, 22}, {3, 23}, {5, 28}, {4, -1}, {9, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        TearDown();
        SetUp();
        // A row without a bit still needs some valid one for the set-up, since -1 cannot index the
        // filter. Which one it is does not matter to the result.
        DeviceEventRouterImpl& r = twoApps(row.bit < 0 ? 20 : row.bit);
        if (row.bit < 0) {
            // Even an application with every bit gets nothing.
            DeviceEventFilterBitmap all;
            // The filter's bits run from 0 to 33. Turning all of them on shows that the state
            // itself is refused and not merely filtered out.
            for (uint32_t b = 0; b < 34; ++b) all.set(b);
            r.updateApplicationFilter(handleB, all);
        }
        const size_t before = lines("fwdDeviceStateChangedNotify-invalid state in deviceStateChangedNotify signal");
        CtiDeviceStateChangedNotify n;
        n.deviceState = static_cast<CtiDeviceState>(row.state);
        r.deviceStateChangedNotify(n);
        rt.drain();
        if (row.bit < 0) {
            EXPECT_TRUE(toApp<CtiDeviceStateChangedNotify>(0).empty());
            EXPECT_TRUE(toApp<CtiDeviceStateChangedNotify>(1).empty());
            // The refusal is logged once for each of the two applications, so one notice gives two
            // lines.
            EXPECT_EQ(lines("fwdDeviceStateChangedNotify-invalid state in deviceStateChangedNotify signal") - before, 2u);
        } else {
            ASSERT_EQ(toApp<CtiDeviceStateChangedNotify>(0).size(), 1u);
            EXPECT_EQ(toApp<CtiDeviceStateChangedNotify>(0)[0]->deviceHandle, handleA);
            EXPECT_TRUE(toApp<CtiDeviceStateChangedNotify>(1).empty());
        }
    }
}

// Events 0 to 5 use the bit of the same number, but event 6 uses bit 33, because bit 6 already
// belongs to the start of transmission. Event 7 has no bit and reaches nobody.
TEST_F(Router, StationStateEventsPassOnTheirBits)
{
    struct Row {
        uint32_t eventId;
        int bit;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 33}, {7, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.eventId);
        TearDown();
        SetUp();
        DeviceEventRouterImpl& r = twoApps(row.bit < 0 ? 0 : row.bit);
        CtiDeviceStateNotify n;
        n.deviceState.eventId = static_cast<CtiDeviceStateEventId>(row.eventId);
        r.notifyState(n);
        rt.drain();
        EXPECT_EQ(toApp<CtiDeviceStateNotify>(0).size(), row.bit < 0 ? 0u : 1u);
        EXPECT_TRUE(toApp<CtiDeviceStateNotify>(1).empty());
    }
}

TEST_F(Router, TheConsolidatedFilterIsTheOrOfTheApplications)
{
    acquirePhone();
    DeviceEventRouterImpl& r = *owner->router("SEPPHONE1");
    DeviceEventFilterBitmap out;
    // A bit is set beforehand to show that the result replaces the caller's bitmap. With no
    // application added the union is empty, so bit 5 must be gone.
    out.set(5);
    r.getConsolidatedFilter(out);
    EXPECT_EQ(out, DeviceEventFilterBitmap());
    DeviceEventFilterBitmap a, b;
    a.set(3);
    b.set(33);
    r.addApplication(handleA, a, app(0));
    r.addApplication(handleB, b, app(1));
    r.getConsolidatedFilter(out);
    // With 3 from one application and 33 from the other, the union has exactly these two on. Bit
    // 33 is the highest, so a mask that covers only 32 bits would fail here.
    for (uint32_t bit = 0; bit < 34; ++bit) EXPECT_EQ(out.isOn(bit), bit == 3 || bit == 33) << bit;
    uint32_t pool[7] = {};
    // The second argument is the room in the caller's array. With 7 places the call reports 5
    // entries, and with none it reports 0.
    EXPECT_EQ(r.getDevicePoolInfo(pool, 7), 5);
    EXPECT_EQ(pool[0], kNode);
    EXPECT_EQ(r.getDevicePoolInfo(pool, 0), 0);
}

}  // namespace
}  // namespace devtest
