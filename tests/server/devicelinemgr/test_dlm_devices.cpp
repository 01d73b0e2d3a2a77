// Devices in the manager: acquire, open, the device-count alarm, close,
// clean-up, de-acquire, and the rule that a destroyed router is never used.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "signals/SignalsDbCache.h"

using namespace dlmtest;

// Two sessions acquire the same device under different spellings. One router is made, and both
// acquireDevice calls are journalled under the first spelling, so the lower-case name found the
// existing router instead of creating a second.
TEST_F(Dlm, AcquireMakesOneRouterPerNameWhateverItsCase)
{
    acquire(0, "SEPAAA");
    acquire(1, "sepaaa");
    EXPECT_EQ(script.with("make router").size(), 1u);
    EXPECT_EQ(script.with("router SEPAAA acquireDevice").size(), 2u);
    EXPECT_EQ(mgr().routerCount(), 1u);
}

// Each case: what exists before, the request, and the answer the manager
// gives itself (0: none from the manager).
TEST_F(Dlm, OpenFailuresTheManagerAnswersItself)
{
    struct Case {
        const char* name;
        const char* device;
        uint32_t deviceType;
        CtiDeviceOpenRequestType type;
        uint32_t expected;
    };
    const Case cases[] = {
        {"never acquired", "SEPNONE", 0, DEVICE_OPEN_REQUEST, 0x8CCC0022},
        {"register on a soft client", "SEPSOFT", 503, DEVICE_REGISTER_REQUEST, 0x8CCC009D},
        {"open on a soft client", "SEPSOFT2", 503, DEVICE_OPEN_REQUEST, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted before the acquire because the router made there takes this type; a later
        // change of the script does not retype a router that exists.
        script.deviceType = c.deviceType;
        // The first case skips the acquire so that its device has no router at all, which is what
        // the manager refuses there.
        if (std::string(c.device) != "SEPNONE") acquire(0, c.device);
        // Answers pile up over the cases in one fixture, so each case compares with the count
        // before its own request: the first goes from 0 to 1, the second from 1 to 2, and the
        // third stays at 2.
        const size_t before = answers<CtiDeviceOpenDeviceRes>(0).size();
        openDevice(0, c.device, c.type, 41);
        const auto got = answers<CtiDeviceOpenDeviceRes>(0);
        if (c.expected == 0) {
            EXPECT_EQ(got.size(), before);
            // With no answer to look at, the session's handle shows that the open went through: it
            // is mapped once the device is open, and a handler id of 0 means no mapping.
            EXPECT_NE(appHandle(0, c.device).mCtiHandlerId, 0u);
            continue;
        }
        ASSERT_EQ(got.size(), before + 1);
        const CtiDeviceOpenDeviceRes& a = *got.back();
        EXPECT_EQ(a.mOpenResult, c.expected);
        EXPECT_EQ(a.mAsyncResp, 41u);
        EXPECT_EQ(a.mRequestType, c.type);
        EXPECT_EQ(a.mCtiInterface, app(0));
        EXPECT_EQ(a.mDeviceHandle, CCtiApiDeviceHandle(app(0).instance(), 77));
        EXPECT_EQ(std::string(a.mDeviceName.c_str()), c.device);
        // Stays 9 even in the case whose router was scripted as 503, so the answer does not report
        // the router's type.
        EXPECT_EQ(a.mDeviceType, 9u);
        EXPECT_TRUE(a.mStationPid.isNull());
        EXPECT_EQ(a.mEncodingType + a.mDNDOption + a.mDSSDeviceState, 0u);
        EXPECT_EQ(a.mPriority, kNormalPriority);
    }
}

// The request type of the first open decides which party object the entry gets: a register makes a
// first party, a plain open a third party. An entry holds one of the two, not both.
TEST_F(Dlm, FirstOpenMakesTheKindOfPartyTheRequestAsksAndMapsBothHandles)
{
    acquire(0, "SEPREG");
    acquire(0, "SEPMON");
    openDevice(0, "SEPREG", DEVICE_REGISTER_REQUEST);
    // The spelling differs from the acquire, yet the entry is found below as SEPMON, so opening
    // ignores case as acquiring does.
    openDevice(0, "sepmon");
    ASSERT_NE(entry("SEPREG"), nullptr);
    EXPECT_TRUE(entry("SEPREG")->mpFirstPartyDev && !entry("SEPREG")->mpThirdPartyDev);
    ASSERT_NE(entry("SEPMON"), nullptr);
    EXPECT_TRUE(!entry("SEPMON")->mpFirstPartyDev && entry("SEPMON")->mpThirdPartyDev);
    const CCtiApiDeviceHandle a = localHandle("SEPREG"), b = localHandle("SEPMON");
    EXPECT_EQ(a.mCtiHandlerId, manager.nodeId());
    // Local device ids advance by two from one first open to the next: if SEPREG has id n, SEPMON
    // has n + 2.
    EXPECT_EQ(b.mApiDeviceId, a.mApiDeviceId + 2);
    EXPECT_EQ(mgr().appDevices().size(), 2u);
    EXPECT_TRUE(answers<CtiDeviceOpenDeviceRes>(0).empty());

    // A refused first open leaves nothing behind and answers nothing itself.
    acquire(1, "SEPREFUSED");
    script.refuseOpen = true;
    openDevice(1, "SEPREFUSED");
    EXPECT_EQ(localHandle("SEPREFUSED").mCtiHandlerId, 0u);
    // Still the two devices opened above. The party object made for the refused open is destroyed
    // and neither an entry nor a name mapping stays, so a later open of this name starts afresh.
    EXPECT_EQ(mgr().deviceEntryCount(), 2u);
    EXPECT_EQ(script.with("tp SEPREFUSED destroyed").size(), 1u);
    EXPECT_TRUE(answers<CtiDeviceOpenDeviceRes>(1).empty());
}

// Follows one device through three later opens: a repeat by its own session, a register by a
// second session that replaces the third party with a first party, and a plain open by a third
// session. Sessions 1 and 2 have not acquired it themselves; the router made for session 0 serves
// them.
TEST_F(Dlm, LaterOpensOfAnOpenDevice)
{
    acquire(0, "SEPX");
    openDevice(0, "SEPX");
    const CCtiApiDeviceHandle first = appHandle(0, "SEPX");
    const CCtiApiDeviceHandle local = localHandle("SEPX");

    // The same session again: already opened, with its first handle.
    openDevice(0, "SEPX", DEVICE_OPEN_REQUEST, 50);
    ASSERT_EQ(answers<CtiDeviceOpenDeviceRes>(0).size(), 1u);
    EXPECT_EQ(answers<CtiDeviceOpenDeviceRes>(0)[0]->mOpenResult, 0x8CCC00A0u);
    EXPECT_EQ(answers<CtiDeviceOpenDeviceRes>(0)[0]->mDeviceHandle, first);

    // Another session registers: the change-over keeps the local handle.
    openDevice(1, "SEPX", DEVICE_REGISTER_REQUEST);
    // Station answers and clean-up find the device by its local handle, so swapping the party
    // object must not change it. The entry is kept and its object replaced.
    EXPECT_EQ(localHandle("SEPX"), local);
    ASSERT_NE(entry("SEPX"), nullptr);
    EXPECT_TRUE(entry("SEPX")->mpFirstPartyDev && !entry("SEPX")->mpThirdPartyDev);
    EXPECT_EQ(script.with("tp SEPX destroyed").size(), 1u);
    EXPECT_NE(appHandle(1, "SEPX").mCtiHandlerId, 0u);

    // A third session's open goes to the first party.
    openDevice(2, "SEPX");
    // One openDevice comes from the change-over and one from this request. A plain open does not
    // bring a third party back while a first party exists.
    EXPECT_EQ(script.with("fp SEPX openDevice").size(), 2u);
    EXPECT_NE(appHandle(2, "SEPX").mCtiHandlerId, 0u);
}

// When the change-over fails, the new first party is thrown away and the requester is told, while
// the third party that session 0 uses stays in the entry. Dropping the old object before the new
// one had succeeded would cut session 0 off.
TEST_F(Dlm, FailedChangeOverKeepsTheThirdParty)
{
    acquire(0, "SEPY");
    openDevice(0, "SEPY");
    script.failTransition = true;
    openDevice(1, "SEPY", DEVICE_REGISTER_REQUEST);
    ASSERT_EQ(answers<CtiDeviceOpenDeviceRes>(1).size(), 1u);
    EXPECT_EQ(answers<CtiDeviceOpenDeviceRes>(1)[0]->mOpenResult, 0x8CCC0022u);
    EXPECT_TRUE(!entry("SEPY")->mpFirstPartyDev && entry("SEPY")->mpThirdPartyDev);
    EXPECT_EQ(script.with("fp SEPY destroyed").size(), 1u);
    EXPECT_EQ(traced("OBJECT TRANSITION FROM TP TO FP FAILED"), 1);
}

// The name still maps to a local handle, but no entry stands behind that handle. The manager
// answers with 0x8CCC0004, unlike the 0x8CCC0022 given for a device that was not acquired, and
// does not go on with a missing entry.
TEST_F(Dlm, OpenOfANameWhoseHandleLostItsEntry)
{
    openedThenLostEntry(0, "SEPZ");
    openDevice(1, "SEPZ");
    ASSERT_EQ(answers<CtiDeviceOpenDeviceRes>(1).size(), 1u);
    EXPECT_EQ(answers<CtiDeviceOpenDeviceRes>(1)[0]->mOpenResult, 0x8CCC0004u);
}

TEST_F(Dlm, OpenAnswerFromTheStationReachesThePartyObject)
{
    acquire(0, "SEPO");
    openDevice(0, "SEPO");
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = 31;
    // The station's answer is matched by the local handle, not by the handle the application
    // knows.
    res.mDeviceHandle = localHandle("SEPO");
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_EQ(script.with("tp SEPO deviceOpenDeviceRes").size(), 1u);
    EXPECT_EQ(traced("(seq#=31 DH=" + text(res.mDeviceHandle) + " devices=1 opened=1)"), 1);
    // This id was not handed out, so the lookup fails; the answer is traced and dropped instead of
    // reaching a party object.
    res.mDeviceHandle = CCtiApiDeviceHandle(manager.nodeId(), 999999);
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_EQ(traced("Could not find local device handle " + text(res.mDeviceHandle) +
                     " in mDeviceHandleToDeviceObjectRef"),
              1);
}

// The alarm depends on how many devices are open before the new one is added. It is due from the
// limit on, whenever the excess times 20 is a multiple of the limit. With a limit of 100, index
// 100 gives 0 and raises it, 101 gives 20 and does not, and 105 and 110 give 100 and 200 and do.
TEST_F(Dlm, DeviceCountAlarmAtTheLimitAndEachTwentiethAfter)
{
    MmmanService::setCTIMaxDevicesPerNode(100);
    // Acquired but not opened. If acquired devices counted, the first alarm would come before
    // index 100.
    acquire(0, "SEPSHARED");
    std::vector<int> raisedAt;
    // Each open is of a device of its own, by one of the sessions; the
    // count of devices already open is the index.
    for (int open = 0; open < 112; ++open) {
        const std::string name = "SEP" + std::to_string(open);
        acquire(open % 3, name.c_str());
        const size_t before = alarms.size();
        openDevice(open % 3, name.c_str());
        if (alarms.size() > before) raisedAt.push_back(open);
    }
    EXPECT_EQ(raisedAt, (std::vector<int>{100, 105, 110}));
    for (const Alarm& a : alarms) {
        EXPECT_EQ(a.name, "MaxDevicesPerNodeExceeded");
        EXPECT_TRUE(a.params.empty());
    }
    // The limit raises an alarm but refuses nothing: all 112 opens succeeded.
    EXPECT_EQ(mgr().appDevices().size(), 112u);
}

// A limit of 0 switches the check off; it must be caught before the excess is tested as a multiple
// of the limit, which has no meaning for 0.
TEST_F(Dlm, NoDeviceCountAlarmWithoutALimit)
{
    MmmanService::setCTIMaxDevicesPerNode(0);
    for (int open = 0; open < 5; ++open) {
        const std::string name = "SEPN" + std::to_string(open);
        acquire(0, name.c_str());
        openDevice(0, name.c_str());
    }
    EXPECT_TRUE(alarms.empty());
    // The new limit applies to the very next open, with the devices opened before it counted in.
    // That open is a second session's use of a device already open, so such opens are checked too.
    MmmanService::setCTIMaxDevicesPerNode(1);
    acquire(1, "SEPN0");
    openDevice(1, "SEPN0");   // 5 open, limit 1: 4 × 20 is a multiple of 1
    EXPECT_EQ(alarmNames(), std::vector<std::string>{"MaxDevicesPerNodeExceeded"});
}

// A close for a handle that maps to nothing is answered by the manager itself, which echoes the
// handle and async id. A close for a known handle goes to the party object, and when that was the
// last use, the entry and the name mapping both go.
TEST_F(Dlm, CloseOfUnknownHandleAndTheLastClose)
{
    CtiDeviceCloseDeviceReq close;
    close.mAsyncResp = 61;
    close.mDeviceHandle = CCtiApiDeviceHandle(app(0).instance(), 4444);
    from(app(0), close);
    ASSERT_EQ(answers<CtiDeviceCloseDeviceRes>(0).size(), 1u);
    const CtiDeviceCloseDeviceRes& a = *answers<CtiDeviceCloseDeviceRes>(0)[0];
    EXPECT_EQ(a.mAsyncResp, 61u);
    EXPECT_EQ(a.mDeviceHandle, close.mDeviceHandle);
    EXPECT_TRUE(a.mTerminateProcess);
    EXPECT_EQ(a.mCloseResult, 0x8CCC0004u);

    acquire(0, "SEPC");
    openDevice(0, "SEPC");
    close.mDeviceHandle = appHandle(0, "SEPC");
    from(app(0), close);
    EXPECT_EQ(mgr().deviceEntryCount(), 0u);
    EXPECT_EQ(localHandle("SEPC").mCtiHandlerId, 0u);
    EXPECT_EQ(traced("REMOVING DEVICENAME_TO_DH Entry FROM Map for SEPC"), 1);
    // Still the one answer from the unknown handle; the manager adds none for the close that
    // worked.
    EXPECT_EQ(answers<CtiDeviceCloseDeviceRes>(0).size(), 1u);
}

TEST_F(Dlm, CloseDeviceAndLineNotifiesTheSessionEvenWhenTheObjectStays)
{
    acquire(0, "SEPD");
    openDevice(0, "SEPD");
    openDevice(1, "SEPD");
    // Read while the device is open, since the close ends this session's use of it and the notice
    // must still carry this handle.
    const CCtiApiDeviceHandle h0 = appHandle(0, "SEPD");
    CtiCloseDeviceAndLineReq r;
    // The request names the device instead of giving a handle, and in another case than it was
    // acquired with.
    r.mDeviceName = "sepd";
    r.mCtiHandlerPid = app(0);
    from(app(0), r);
    ASSERT_EQ(answers<CtiDeviceCloseNotify>(0).size(), 1u);
    const CtiDeviceCloseNotify& n = *answers<CtiDeviceCloseNotify>(0)[0];
    EXPECT_EQ(n.deviceHandle, h0);
    EXPECT_EQ(n.closeReason, 17u);
    EXPECT_TRUE(n.bSingle);
    EXPECT_NE(entry("SEPD"), nullptr);   // the other session holds it
    // Not open by this session any more: nothing.
    from(app(0), r);
    EXPECT_EQ(answers<CtiDeviceCloseNotify>(0).size(), 1u);
}

// Both signals are meant for a first party. SEPF has one and receives them; SEPT has a third
// party, and each of its two signals ends in the trace, which makes the count 2.
TEST_F(Dlm, StationCloseAnswerAndResetReachOnlyAFirstParty)
{
    acquire(0, "SEPF");
    openDevice(0, "SEPF", DEVICE_REGISTER_REQUEST);
    acquire(0, "SEPT");
    openDevice(0, "SEPT");
    for (const char* d : {"SEPF", "SEPT"}) {
        CtiDeviceCloseDeviceRes res;
        res.mDeviceHandle = localHandle(d);
        from(SdlProcessId(5, kCc, 4242, 1), res);
        CtiResetDeviceCloseNotify reset;
        reset.mDeviceHandle = localHandle(d);
        from(SdlProcessId(5, kCc, 4242, 1), reset);
    }
    // Comparing the whole list, not its size, also proves that the third party of SEPT received
    // nothing.
    EXPECT_EQ(script.with("deviceCloseDeviceRes"), std::vector<std::string>{"fp SEPF deviceCloseDeviceRes"});
    EXPECT_EQ(script.with("deviceResetNotify"), std::vector<std::string>{"fp SEPF deviceResetNotify"});
    EXPECT_EQ(traced("Party object does not exist return"), 2);
}

// A clean-up request is a hint, not an order: the manager drops a party object once no session has
// it open. The test asks first while the device is in use, then after its use has been taken away.
TEST_F(Dlm, CleanupRequestsDropUnusedPartyObjects)
{
    acquire(0, "SEPG");
    openDevice(0, "SEPG");
    CtiCleanupThirdPartyDevice c;
    c.mDeviceName = "SEPG";
    from(manager, c, kHighPriority);
    EXPECT_NE(entry("SEPG"), nullptr);   // still open by its session
    // Ends the session's use behind the manager's back. Clearing the double's own list makes the
    // object report itself unused, so the next request may drop it.
    entry("SEPG")->mpThirdPartyDev->cleanupOpenedDevice(appHandle(0, "SEPG"));
    static_cast<ThirdPartyDouble*>(entry("SEPG")->mpThirdPartyDev.get())->mOpened.clear();
    // A first-party request for a device that has a third party: the unused object goes all the
    // same, with its entry and name mapping.
    CtiCleanupFirstPartyDevice f;
    f.mDeviceName = "SEPG";
    from(manager, f, kHighPriority);
    EXPECT_EQ(localHandle("SEPG").mCtiHandlerId, 0u);
    EXPECT_EQ(mgr().deviceEntryCount(), 0u);
    // A repeated request finds no handle for the name and ends with a trace.
    from(manager, f, kHighPriority);
    EXPECT_EQ(traced("DeviceHandle not found for devicename SEPG"), 1);
}

// The first de-acquire ends session 0's line and device use but must leave the router, because
// session 1 has acquired the device too. The second takes away the last acquirer, and the router
// and the remaining line go with it.
TEST_F(Dlm, DeAcquireClosesTheSessionsUseAndDropsTheRouterWithItsLastAcquirer)
{
    acquire(0, "SEPH");
    acquire(1, "SEPH");
    openDevice(0, "SEPH");
    openDevice(1, "SEPH");
    openLine(0, "SEPH", "2000", "", 1);
    openLine(1, "SEPH", "2000", "", 2);
    deAcquire(0, {"SEPH"});
    // The manager gives no answer of its own for a device that has a router.
    EXPECT_TRUE(answers<DeAcquireDeviceRes>(0).empty());
    ASSERT_EQ(alarmNames(), std::vector<std::string>{"CtiDeviceClosed"});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"DeviceName", "SEPH"}, {"DeviceId", std::to_string(1001)}, {"DeviceType", "0"},
        {"CTIconnectionId", std::to_string(app(0).instance())}, {"Reason", "0"}};
    EXPECT_EQ(alarms[0].params, expected);
    // Both sessions opened number 2000 on this device and share one line object. The single
    // closeLine carries session 0's handle, so session 1's use of the line goes on.
    EXPECT_EQ(script.with("closeLine"), std::vector<std::string>{"line " + text(mgr().allLines().front().first) +
                                                                 " closeLine " + text(appLine(0, 1)) + " async 0"});
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 1)).has_value());
    EXPECT_EQ(mgr().routerCount(), 1u);   // the other session holds it
    EXPECT_EQ(traced("Other apps may have acquired it too..."), 1);

    deAcquire(1, {"SEPH"});
    EXPECT_EQ(mgr().routerCount(), 0u);
    EXPECT_TRUE(mgr().lineCount() == 0);
    EXPECT_EQ(script.with("router SEPH destroyed").size(), 1u);
}

TEST_F(Dlm, DeAcquireHandlesAtMostAHundredDevices)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) names.push_back("SEPL" + std::to_string(i));
    for (const std::string& n : names) acquire(0, n.c_str());
    acquire(0, "SEPL100");
    // An empty list with a count of 0 does nothing; all 101 routers stay.
    deAcquire(0, {}, 0);
    EXPECT_EQ(mgr().routerCount(), 101u);
    // The count claims 101 names while the list holds 100, and reading by the count alone would
    // run past the end. The hundred listed devices go, and SEPL100, which is not in the list,
    // keeps its router.
    deAcquire(0, names, 101);   // the list holds a hundred; the count says more
    EXPECT_EQ(mgr().routerCount(), 1u);
    EXPECT_NE(mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPL100")), nullptr);
}

// A session with a node's devices open grows the device tables; once it
// lets them go they are made to fit again, not kept at the burst's size.
TEST_F(Dlm, DeviceTablesComeBackFromABurstOfDevices)
{
    // Taken before the first device, as the base from which the growth is measured.
    const size_t quiet = mgr().deviceTableBuckets();
    constexpr uint32_t kDevices = 3000;
    std::vector<std::string> names;
    for (uint32_t n = 1; n <= kDevices; ++n) {
        names.push_back("SEPB" + std::to_string(n));
        acquire(0, names.back().c_str());
        openDevice(0, names.back().c_str(), DEVICE_OPEN_REQUEST, n, n);
        openLine(0, names.back().c_str(), std::to_string(20000 + n).c_str(), "", n, n);
    }
    ASSERT_EQ(mgr().routerCount(), kDevices);
    ASSERT_EQ(mgr().appDevices().size(), kDevices);
    ASSERT_EQ(mgr().devicesWithLines(), kDevices);
    const size_t peak = mgr().deviceTableBuckets();
    // Makes sure the tables really grew, by more than 9000 buckets for 3000 devices; otherwise the
    // shrink check at the end could pass without showing anything.
    ASSERT_GT(peak, quiet + 3 * kDevices);
    // One request releases no more than kCtiMaxDeAcquireDevices names, so the list is sent in
    // slices, and std::min shortens the last one.
    for (size_t from = 0; from < names.size(); from += kCtiMaxDeAcquireDevices)
        deAcquire(0, std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(from),
                                              names.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                  names.size(), from + kCtiMaxDeAcquireDevices))));
    EXPECT_EQ(mgr().routerCount(), 0u);
    EXPECT_TRUE(mgr().appDevices().empty());
    EXPECT_EQ(mgr().devicesWithLines(), 0u);
    // Erasing entries from a standard hash table does not give buckets back, so empty tables alone
    // would not pass this; they have to be rebuilt smaller.
    EXPECT_LT(mgr().deviceTableBuckets(), peak / 4);
}

// When the session that owns the active destination lets the device go, the database is told to
// reset it. Types 635 and 503 have such a destination to reset, type 9 does not, even with the
// same router fields set.
TEST_F(Dlm, DeAcquireOfTheActiveRemoteDeviceResetsItsPreferredDestination)
{
    for (uint32_t type : {635u, 503u, 9u}) {
        SCOPED_TRACE(type);
        script.deviceType = type;
        const std::string name = "RD" + std::to_string(type);
        acquire(0, name.c_str());
        DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName(name.c_str()));
        // Set directly on the router to stand for an activation by this session. The pointer must
        // not be used after the de-acquire below, which destroys the router.
        r->mActiveCTIHandlerPid = app(0);
        // Differs for each type (636, 504, 10), so an indication left over from an earlier round
        // would not match.
        r->mActiveTransactionId = type + 1;
        const size_t before = db->named("CtiDbResetIsActiveRdInd").size();
        deAcquire(0, {name});
        const auto got = db->named("CtiDbResetIsActiveRdInd");
        if (type == 9) {
            EXPECT_EQ(got.size(), before);
            continue;
        }
        ASSERT_EQ(got.size(), before + 1);
        const auto& ind = *static_cast<const CtiDbResetIsActiveRdInd*>(got.back());
        EXPECT_EQ(std::string(ind.mDeviceName.c_str()), name);
        EXPECT_EQ(ind.mTransactionId, type + 1);
    }
    // Another session's de-acquire does not reset it.
    script.deviceType = 635;
    acquire(0, "RDOTHER");
    acquire(1, "RDOTHER");
    // Session 0 owns the active destination, but session 1 is the one that de-acquires.
    mgr().findDeviceEventRouter(CCtiApiDeviceName("RDOTHER"))->mActiveCTIHandlerPid = app(0);
    const size_t before = db->named("CtiDbResetIsActiveRdInd").size();
    deAcquire(1, {"RDOTHER"});
    EXPECT_EQ(db->named("CtiDbResetIsActiveRdInd").size(), before);
}

// ---------------------------------------------------------------- router lifetime

TEST_F(Dlm, LastDeAcquireWhileTheCloseIsPendingLeavesNoRouterBehindThePartyObject)
{
    acquire(0, "SEPP");
    openDevice(0, "SEPP", DEVICE_REGISTER_REQUEST);
    script.keepOnClose = true;   // the object waits for the station's close answer
    deAcquire(0, {"SEPP"});
    ASSERT_EQ(mgr().routerCount(), 0u);
    ASSERT_NE(entry("SEPP"), nullptr);
    // Entry and party object each hold a pointer to the router, and both outlive it here. Clearing
    // one and not the other would leave a pointer to a destroyed object for the signals that
    // follow.
    EXPECT_EQ(entry("SEPP")->mpDeviceEventRouter, nullptr);
    EXPECT_EQ(entry("SEPP")->mpFirstPartyDev->mpDeviceEventRouter, nullptr);
    CtiDeviceCloseDeviceRes res;
    res.mDeviceHandle = localHandle("SEPP");
    from(SdlProcessId(5, kCc, 4242, 1), res);
    // Losing the link makes the manager go through its open devices, another path that could touch
    // the router.
    link(5, false);
    EXPECT_EQ(script.with("fp SEPP deviceCloseDeviceRes").size(), 1u);
}

// A logout of a session holding many devices, the closes of its first
// parties pending: none of its routers is left, in the manager or behind an
// entry, and the other session's devices keep theirs.
TEST_F(Dlm, ALogoutOfManyDevicesLeavesNoneOfItsRoutersAndKeepsTheOtherSessions)
{
    struct Session {
        int app;
        int devices;
        const char* prefix;
        std::vector<std::string> names;
    };
    // 230 names take several requests with a short last slice, so routers must be cleared across
    // requests and not just for the first full one.
    Session leaving{0, 230, "SEPL", {}}, staying{1, 20, "SEPS", {}};
    for (Session* s : {&leaving, &staying})
        for (int i = 0; i < s->devices; ++i) {
            s->names.push_back(s->prefix + std::to_string(i));
            acquire(s->app, s->names.back().c_str());
            // Both sessions number their devices from 100, so ids 100 to 119 occur twice and a
            // handle is told apart by its session.
            openDevice(s->app, s->names.back().c_str(), DEVICE_REGISTER_REQUEST, 7, static_cast<uint32_t>(100 + i));
        }
    // Set after the opens and before the first de-acquire, so that the party objects and their
    // entries outlast the routers.
    script.keepOnClose = true;
    for (size_t at = 0; at < leaving.names.size(); at += kCtiMaxDeAcquireDevices) {
        const size_t end = std::min(leaving.names.size(), at + kCtiMaxDeAcquireDevices);
        deAcquire(leaving.app, std::vector<std::string>(leaving.names.begin() + at, leaving.names.begin() + end));
    }
    EXPECT_EQ(mgr().routerCount(), staying.names.size());
    for (const std::string& d : leaving.names) {
        const DeviceObjectRef* e = entry(d.c_str());
        // Stops the test at the first missing entry, before the pointers below are read through
        // it.
        ASSERT_TRUE(e && e->mpFirstPartyDev) << d;
        EXPECT_EQ(e->mpDeviceEventRouter, nullptr) << d;
        EXPECT_EQ(e->mpFirstPartyDev->mpDeviceEventRouter, nullptr) << d;
    }
    for (const std::string& d : staying.names) {
        const DeviceObjectRef* e = entry(d.c_str());
        DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName(d.c_str()));
        ASSERT_TRUE(e && e->mpFirstPartyDev && r) << d;
        // Not just non-null but the very router the manager finds by name, so a stale pointer
        // would fail.
        EXPECT_EQ(e->mpDeviceEventRouter, r) << d;
        EXPECT_EQ(e->mpFirstPartyDev->mpDeviceEventRouter, r) << d;
    }
}

// Unlike a session's own request, the notice removes the router at once although session 1 has
// acquired the device as well. The sender's lines are closed, while the open device and its first
// party stay, now without a router.
TEST_F(Dlm, DeAcquireNoticeDropsTheRouterForEveryHolder)
{
    acquire(0, "SEPQ");
    acquire(1, "SEPQ");
    openDevice(0, "SEPQ", DEVICE_REGISTER_REQUEST);
    openDevice(1, "SEPQ");
    openLine(0, "SEPQ", "3000", "", 1);
    DeAcquireDeviceNotify n;
    n.mDeviceName = "SEPQ";
    from(app(0), n);
    EXPECT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPQ")), nullptr);
    EXPECT_EQ(script.with("router SEPQ destroyed").size(), 1u);
    EXPECT_TRUE(mgr().lineCount() == 0);   // the sender's lines closed
    ASSERT_NE(entry("SEPQ"), nullptr);   // the device stays open for both
    EXPECT_EQ(entry("SEPQ")->mpFirstPartyDev->mpDeviceEventRouter, nullptr);
    // Events for the device afterwards find no router.
    CtiPauseTimeout t;
    t.mDeviceHandle = localHandle("SEPQ");
    from(app(1), t);
    link(5, true);
    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = appHandle(1, "SEPQ");
    from(app(1), close);
    // The pause timeout was still passed on once; losing the router does not stop signals for an
    // open device.
    EXPECT_EQ(script.with("pauseTimerExpired").size(), 1u);
    // A fresh acquire makes a router of its own.
    acquire(1, "SEPQ");
    // One router from the first acquire and one from this one: the name was fully released and can
    // be used again.
    EXPECT_EQ(script.with("make router SEPQ").size(), 2u);
}

// The router refuses the database answer with its configuration, and the manager deletes it while
// a first party still points to it. That pointer must be cleared first-hand, as the close and the
// link loss that follow still run through the party object.
TEST_F(Dlm, RouterRejectingItsConfigurationGoesWhileItsDeviceIsOpen)
{
    acquire(0, "SEPR");
    openDevice(0, "SEPR", DEVICE_REGISTER_REQUEST);
    script.dbSimpleOk = false;
    DbSimpleDeviceServerRes res;
    res.mDeviceName = "SEPR";
    from(SdlProcessId("CTIDbAccess"), res);
    EXPECT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPR")), nullptr);
    EXPECT_EQ(traced("Deleted DER for dev=SEPR, dbSimple failed"), 1);
    EXPECT_EQ(entry("SEPR")->mpFirstPartyDev->mpDeviceEventRouter, nullptr);
    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = appHandle(0, "SEPR");
    from(app(0), close);
    link(5, false);
    openLine(0, "SEPR", "4000", "", 1);
    ASSERT_EQ(answers<CtiLineOpenLineRes>(0).size(), 1u);
    // Without a router the line open cannot go ahead, and the manager answers it itself.
    EXPECT_EQ(answers<CtiLineOpenLineRes>(0)[0]->mResult, 0x8CCC0090u);
}
