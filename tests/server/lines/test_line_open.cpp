// A line's open, registration, service and close, as the manager drives it.

#include "tests/server/lines/LineFixture.h"

#include "db/DbSettings.h"

namespace linetest {
namespace {

// The handle the application gets and the line's own local handle come from the same handler, but
// their ids differ in parity: even for applications, odd for the line itself. The application is
// answered with result 0 before the registration manager has said anything, so success here means
// only that the open was taken, not that the line is in service.
TEST_F(LineTest, FirstOpenIsAnsweredAtOnceAndAsksTheRegistrationManager)
{
    // The name is 31 characters long on purpose. The question to the registration manager further
    // down carries only its first 15, "SEP0001-A-VERY-", so a longer name must be cut and not
    // refused.
    router.mDeviceName = "SEP0001-A-VERY-LONG-DEVICE-NAME";
    CtiLineOpenLineReq r = openRequest(0);
    r.mDeviceName = "SEP0001-A-VERY-LONG-DEVICE-NAME";
    const CCtiApiLineHandle h = line->openLine(r, &router);
    rt.drain();

    EXPECT_EQ(h.mCtiHandlerId, 1u);
    EXPECT_EQ(h.mApiLineId % 2, 0u);
    EXPECT_EQ(line->mLocalHandle.mCtiHandlerId, 1u);
    EXPECT_EQ(line->mLocalHandle.mApiLineId % 2, 1u);
    EXPECT_EQ(line->mState, LineState_gettingRegistrationStatus);

    auto answers = toApp<CtiLineOpenLineRes>(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->mResult, 0u);
    EXPECT_EQ(answers[0]->mAsyncResp, 11u);
    EXPECT_EQ(answers[0]->mLineHandle, h);
    EXPECT_EQ(answers[0]->mCtiInterface, host->processId());

    auto asks = regMgr->named("CtiDeviceRegistrationStatusReq");
    ASSERT_EQ(asks.size(), 1u);
    const auto& ask = static_cast<const CtiDeviceRegistrationStatusReq&>(*asks[0]);
    // The question also subscribes to later changes, which is what lets the line hear of a pause
    // or a new registration without asking again.
    EXPECT_FALSE(ask.mbOneTimeNotifyIfPaused);
    EXPECT_TRUE(ask.mbSubscribeForNotification);
    EXPECT_STREQ(ask.mDeviceName.c_str(), "SEP0001-A-VERY-");
}

// A refusal leaves no trace on the line: the returned handle and the one in the answer are both
// the default handle, nothing is added to mOpenedLines, the registration manager is not asked and
// the state stays at the start. The application still gets its one answer, with the reason in
// mResult.
TEST_F(LineTest, RefusedOpens)
{
    struct Case {
        const char* name;
        uint32_t deviceType;
        bool restricted;
        uint32_t autoAccept;
        uint32_t result;
        // The restricted device is refused quietly, while auto-accept on a device that does not
        // take it also raises an alarm.
        bool alarm;
    };
    const Case cases[] = {
        {"restricted device", 7, true, 0, 0x8CCC00D2, false},
        {"auto-accept on a phone", 7, false, 1, 0x8CCC0099, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's line is replaced for each case, but the probes, the alarms and the router
        // outlive it. They are cleared or set again here, or one case would count what another
        // left behind.
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        regMgr->received.clear();
        host->alarms.clear();
        router.mDbDevInfoStatic.mDeviceType = c.deviceType;
        router.mDbDevInfoDynamic.mbDeviceRestricted = c.restricted;
        CtiLineOpenLineReq r = openRequest(0);
        r.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(c.autoAccept);
        EXPECT_EQ(line->openLine(r, &router), CCtiApiLineHandle());
        rt.drain();
        auto answers = toApp<CtiLineOpenLineRes>(0);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->mResult, c.result);
        EXPECT_EQ(answers[0]->mLineHandle, CCtiApiLineHandle());
        EXPECT_TRUE(line->mOpenedLines.empty());
        EXPECT_TRUE(regMgr->received.empty());
        EXPECT_EQ(line->mState, LineState_start);
        if (c.alarm) {
            ASSERT_EQ(host->alarmNames(), std::vector<std::string>{"CtiLineOpenFailure"});
            // The alarm carries the result as decimal text, not hex: 0x8CCC0099 is expected as
            // "2362179737".
            EXPECT_EQ(host->alarms[0].text("Reason"), std::to_string(0x8CCC0099ul));
        } else {
            EXPECT_TRUE(host->alarms.empty());
        }
    }
}

// The counterpart of the refused auto-accept: the same request passes once the device type is a
// route point. The setting is kept on the line at the open and reaches the registrar only later,
// with the open sent after the device is found registered.
TEST_F(LineTest, AutoAcceptOnARoutePointOpens)
{
    router.mDbDevInfoStatic.mDeviceType = DeviceTapiRoutePoint;
    CtiLineOpenLineReq r = openRequest(0);
    r.mAutoAcceptCallStatus = CtiAutoAccept_On;
    EXPECT_NE(line->openLine(r, &router), CCtiApiLineHandle());
    rt.drain();
    EXPECT_EQ(line->mAutoAcceptCallStatus, 1u);
    registered();
    EXPECT_EQ(lastOpenAtRegistrar().mAutoAcceptCallStatus, CtiAutoAccept_On);
}

// An application can hold a line only once. The repeat is refused with its own result code, and
// openLine returns the default handle, so the caller must not take that for a new open. The answer
// nevertheless names the handle the application already has, which lets it go on using the first
// open.
TEST_F(LineTest, SecondOpenOfTheSameApplicationNamesItsHandle)
{
    const CCtiApiLineHandle first = open(0);
    apps[0]->received.clear();
    CtiLineOpenLineReq again = openRequest(0, 12);
    EXPECT_EQ(line->openLine(again, &router), CCtiApiLineHandle());
    rt.drain();
    auto answers = toApp<CtiLineOpenLineRes>(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->mResult, 0x8CCC0114u);
    EXPECT_EQ(answers[0]->mLineHandle, first);
    EXPECT_EQ(line->mOpenedLines.size(), 1u);
}

// The registration answer is what triggers the open at the registrar, on the node where the
// device's station lives. That open is made in the line's own name, with mLocalHandle and the
// host's process id, so the application's handle does not travel with it.
TEST_F(LineTest, RegisteredAnswerOpensAtTheRegistrarOfTheStationNode)
{
    open(0, filter({3, 4, 9}));
    registered();
    EXPECT_EQ(line->mState, LineState_opening);
    const CtiLineOpenLineReq& o = lastOpenAtRegistrar();
    EXPECT_EQ(o.mLineFilterBitmap, filter({3, 4, 9}));
    EXPECT_STREQ(o.mLinePartition.c_str(), "Part1");
    // A request id other than 0 is needed because this open is to be answered; id 0 elsewhere
    // stands for a request whose answer nobody wants.
    EXPECT_NE(o.mAsyncResp, 0u);
    EXPECT_EQ(o.mCtiInterface, host->processId());
    EXPECT_EQ(o.mLineHandle, line->mLocalHandle);
    EXPECT_EQ(o.mRingOverride, CtiRingOverride_DoNotReset);
    EXPECT_EQ(o.mRequestTimeout, 0u);
    EXPECT_STREQ(o.mLinePatt.c_str(), "1000");
    // The line remembers which node it asked. An answer from a different node is later ignored by
    // this value.
    EXPECT_EQ(line->mPendingLineOpenNodeID, kStationNode);
}

// Only a registered device leads on to an open. Unregistered and paused devices park the line in
// two different waiting states, and an unknown status leaves it where it was, still getting the
// registration status.
TEST_F(LineTest, RegistrationAnswerByStatus)
{
    struct Case {
        DeviceRegistrationStatus status;
        LineState after;
    };
    const Case cases[] = {
        {DeviceRegistration_Registered, LineState_opening},
        {DeviceRegistration_Unregistered, LineState_Unregistered},
        {DeviceRegistration_Paused, LineState_waitingForRegStatusNotify},
        {DeviceRegistration_Unknown, LineState_gettingRegistrationStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        line = std::make_unique<ServerLine>(host);
        open(0);
        registered(c.status);
        EXPECT_EQ(line->mState, c.after);
    }
}

// The open itself succeeds even though the device cannot be controlled, and the close follows only
// when the registration answer arrives. The application therefore holds a valid handle for a while
// and must be told of the close by that handle.
TEST_F(LineTest, NotControllableDeviceClosesAndTheLineGoes)
{
    router.mDbDevInfoDynamic.mCtiControl = 2;
    const CCtiApiLineHandle h = open(0);
    registered();
    auto closed = toApp<CtiLineCloseNotify>(0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]->closeReason, CtiLineCloseReason_unsupported_protocol);
    EXPECT_EQ(closed[0]->lineHandle, h);
    EXPECT_TRUE(line->mOpenedLines.empty());
    // With its last open gone the line is finished, and it has never asked the registrar for
    // anything.
    EXPECT_TRUE(line->closedForGood());
    EXPECT_TRUE(links.toProcess<CtiLineOpenLineReq>(registrar()).empty());
}

// The registrar's success is the step that makes the line ready and tells the application it is in
// service, under the application's own handle. The true result means the line is to be kept.
TEST_F(LineTest, InServiceOnTheRegistrarsSuccess)
{
    const CCtiApiLineHandle h = open(0, filter({3, 4, 24}));
    registered();
    EXPECT_TRUE(registrarAnswers(0));
    EXPECT_EQ(line->mState, LineState_ready);
    auto ins = toApp<CtiLineInServiceNotify>(0);
    ASSERT_EQ(ins.size(), 1u);
    EXPECT_EQ(ins[0]->lineHandle, h);
    EXPECT_STREQ(ins[0]->mConfiguredIntercomSpeeddial.mSpeeddial.c_str(), "7001");
    EXPECT_STREQ(ins[0]->mIntercomSpeeddial.mSpeeddial.c_str(), "7002");
    // Neither existing calls nor park status asked: completed at once.
    ASSERT_EQ(toApp<CtiExistingCallCompletedNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiExistingCallCompletedNotify>(0)[0]->mLineHandle, h);
    EXPECT_TRUE(toStation<CtiExistingCallEventReq>().empty());
}

// Filter bits decide what is asked of the station on entry into service. Bit 8 adds 1 to the
// request mask and bit 41 adds 2, so {3, 4, 8, 41} sends a single request with mask 3. With
// neither bit nothing is asked, and bit 24 then brings the completed event at once; without bit 24
// the application hears nothing of it.
TEST_F(LineTest, EntryIntoServiceAsksTheSnapshotItsFilterNeeds)
{
    struct Case {
        std::initializer_list<int> bits;
        uint32_t kind;   // 0: no request
        bool completed;
    };
    const Case cases[] = {
        {{3, 4, 8}, 1, false}, {{3, 4, 41}, 2, false}, {{3, 4, 8, 41}, 3, false},
        {{3, 4}, 0, false},    {{3, 4, 24}, 0, true},
    };
    for (const Case& c : cases) {
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        apps[0]->received.clear();
        const CCtiApiLineHandle h = openReady(0, filter(c.bits));
        auto asks = toStation<CtiExistingCallEventReq>();
        if (c.kind == 0) {
            EXPECT_TRUE(asks.empty());
        } else {
            ASSERT_EQ(asks.size(), 1u);
            EXPECT_EQ(asks[0]->mExistingCallEventReqTypeBmask, c.kind);
            // Both handles go along: the local one names the line, and the application's tells for
            // whom the snapshot was asked. The answer brings the latter back as routingHandle.
            EXPECT_EQ(asks[0]->mAppLineHandle, h);
            EXPECT_EQ(asks[0]->mLineHandle, line->mLocalHandle);
            EXPECT_TRUE(asks[0]->mbRequestFlag);
            EXPECT_EQ(asks[0]->mCtiInterface, host->processId());
        }
        EXPECT_EQ(toApp<CtiExistingCallCompletedNotify>(0).size(), c.completed ? 1u : 0u);
    }
}

// Bit 8 makes the line ask for a snapshot on entry, so the completed event is held back at first.
// An answer with result 0 does not send it, but a failed one does, so that an application waiting
// for the end of the snapshot is not left hanging.
TEST_F(LineTest, SnapshotAnswerEndsInTheCompletedEventUnlessItSucceeded)
{
    struct Case {
        uint32_t result;
        size_t completed;
    };
    for (const Case c : {Case{0, 0}, Case{0x8CCC00C8, 1}, Case{0x8CCC0042, 1}}) {
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        const CCtiApiLineHandle h = openReady(0, filter({3, 4, 8, 24}));
        CtiExistingCallEventRes res;
        res.lineHandle = line->mLocalHandle;
        res.routingHandle = h;
        res.mResult = c.result;
        line->existingCallEventRes(res);
        rt.drain();
        EXPECT_EQ(toApp<CtiExistingCallCompletedNotify>(0).size(), c.completed) << std::hex << c.result;
    }
}

// The registrar's result picks one of four ways on. Result 0 makes the line ready; 0x8CCC001E and
// 0x8CCC00E0 send it back to ask for the registration again; 0x8CCC009A parks it as unregistered;
// the remaining four close it. Only the closing results return false, which tells the caller not
// to keep the line.
TEST_F(LineTest, RegistrarAnswersByResult)
{
    struct Case {
        uint32_t result;
        bool keep;
        LineState after;
        int closeReason;   // -1: no close notice
        bool alarm;
        // The question sent by the open itself is counted, so 1 means nothing more was asked and 2
        // means the line asked once again.
        size_t registrationAsks;
    };
    const Case cases[] = {
        {0, true, LineState_ready, -1, false, 1},
        {0x8CCC001E, true, LineState_gettingRegistrationStatus, -1, false, 2},
        {0x8CCC00E0, true, LineState_gettingRegistrationStatus, -1, false, 2},
        {0x8CCC009A, true, LineState_Unregistered, -1, false, 1},
        {0x8CCC0005, false, LineState_closing, 4, false, 1},
        {0x8CCC0018, false, LineState_closing, 7, true, 1},
        {0x8CCC00D3, false, LineState_closing, 8, true, 1},
        {0x8CCC0077, false, LineState_closing, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.result);
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        regMgr->received.clear();
        host->alarms.clear();
        open(0);
        registered();
        EXPECT_EQ(registrarAnswers(c.result), c.keep);
        EXPECT_EQ(line->mState, c.after);
        EXPECT_EQ(regMgr->named("CtiDeviceRegistrationStatusReq").size(), c.registrationAsks);
        auto closed = toApp<CtiLineCloseNotify>(0);
        // Zero is a real close reason, as in the last case, so only a negative value may stand for
        // no notice.
        if (c.closeReason < 0) {
            EXPECT_TRUE(closed.empty());
        } else {
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(static_cast<int>(closed[0]->closeReason), c.closeReason);
            EXPECT_TRUE(line->mOpenedLines.empty());
        }
        const std::vector<std::string> names = host->alarmNames();
        // The alarm is counted by name and not compared with the whole list, which leaves room for
        // alarms of other names.
        EXPECT_EQ(std::count(names.begin(), names.end(), "CtiLineOpenFailure"), c.alarm ? 1 : 0);
        EXPECT_TRUE(toApp<CtiLineInServiceNotify>(0).size() == (c.result == 0 ? 1u : 0u));
    }
}

// Even a success is dropped when it comes from a node the line did not ask. The result is true, so
// the line is kept, and the pending node stays set, so the right answer can still arrive.
TEST_F(LineTest, RegistrarAnswerFromAnotherNodeIsIgnored)
{
    open(0);
    registered();
    EXPECT_TRUE(registrarAnswers(0, kOtherNode));
    EXPECT_EQ(line->mState, LineState_opening);
    EXPECT_EQ(line->mPendingLineOpenNodeID, kStationNode);
    EXPECT_TRUE(toApp<CtiLineInServiceNotify>(0).empty());
}

// After 0x8CCC009A the line asks nobody and waits for the device to register. The notice brings
// the station's process id, from which the line can open again, and the false result keeps the
// line. The registrar has then seen two opens: the first one and this one.
TEST_F(LineTest, MarkedForResetWaitsAndReopensWhenTheDeviceRegisters)
{
    open(0);
    registered();
    registrarAnswers(0x8CCC009A);
    ASSERT_EQ(line->mState, LineState_Unregistered);
    CtiDeviceRegisterNotifyWithLineInfo back;
    back.mStationPid = station();
    EXPECT_FALSE(line->deviceRegisterNotify(back, false));
    rt.drain();
    EXPECT_EQ(line->mState, LineState_opening);
    EXPECT_EQ(links.toProcess<CtiLineOpenLineReq>(registrar()).size(), 2u);
    // A second notice while that open is pending opens nothing more.
    line->mState = LineState_Unregistered;
    EXPECT_FALSE(line->deviceRegisterNotify(back, false));
    EXPECT_EQ(links.toProcess<CtiLineOpenLineReq>(registrar()).size(), 2u);
}

// A restricted directory number does not by itself prevent the reopening: it closes the line with
// reason 8 when the notice comes with a reset, or when the device is also not controllable. A
// device that is not controllable but not restricted closes it with reason 7. With control 2 and a
// restriction together, reason 8 wins over 7.
TEST_F(LineTest, DeviceRegisteringAgainClosesWhenItCameBackRestrictedOrUncontrollable)
{
    struct Case {
        bool reset;
        bool dnRestricted;
        uint32_t control;
        int reason;   // -1: reopened
    };
    const Case cases[] = {
        {false, false, 1, -1}, {true, false, 1, -1}, {false, true, 1, -1},
        {true, true, 1, 8},    {false, false, 2, 7}, {false, true, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reset << c.dnRestricted << c.control);
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        openReady(0);
        // The line must first lose its device, since the cases are about a device that comes back
        // to a line that was in service.
        CtiDeviceUnRegisterNotify gone;
        gone.mStationPid = station();
        line->deviceUnRegisterNotify(gone);
        ASSERT_EQ(line->mState, LineState_Unregistered);
        line->mDNRestricted = c.dnRestricted;
        CtiDeviceRegisterNotifyWithLineInfo back;
        back.mStationPid = station();
        back.mDeviceAndLineInfoMsg.mDeviceRegistrationInfo.mCtiControllable = c.control;
        const bool remove = line->deviceRegisterNotify(back, c.reset);
        rt.drain();
        // The return value asks the caller to remove the line, so it must be true exactly when a
        // close notice was due.
        EXPECT_EQ(remove, c.reason >= 0);
        auto closed = toApp<CtiLineCloseNotify>(0);
        if (c.reason < 0) {
            EXPECT_EQ(line->mState, LineState_opening);
            EXPECT_TRUE(closed.empty());
        } else {
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(static_cast<int>(closed[0]->closeReason), c.reason);
        }
    }
}

// Losing the device or its station link takes the application out of service but leaves its open
// in place. Events that name a node other than the station's change nothing, and a repeated
// registered status brings no second notice. Only a pause also closes the line at the registrar.
TEST_F(LineTest, ReadyLineFollowsRegistrationAndLinks)
{
    struct Case {
        const char* name;
        std::function<void(LineTest&)> event;
        int outOfService;   // reason, -1: none
        LineState after;
        bool closedAtRegistrar;
    };
    auto notify = [](DeviceRegistrationStatus s) {
        // The status is captured by value because the returned function runs after notify has
        // returned. It takes the test as a parameter, so it reaches the line made for the current
        // case and not the one that was there when the table was built.
        return [s](LineTest& t) {
            CtiDeviceRegistrationStatusNotify n;
            n.mRegistrationStatus = s;
            n.mStationPid = station();
            t.line->deviceRegistrationStatusNotify(n);
        };
    };
    auto linkDown = [](uint32_t node) {
        return [node](LineTest& t) {
            SdlLinkOOS oos;
            oos.sdlLinkId = SdlLinkId{node, 100};
            t.line->LinkOOS(oos);
        };
    };
    auto unregister = [](uint32_t node, CtiApiDeviceUnRegisterReason reason) {
        return [node, reason](LineTest& t) {
            CtiDeviceUnRegisterNotify n;
            n.mStationPid = station(node);
            n.unRegisterReason = reason;
            t.line->deviceUnRegisterNotify(n);
        };
    };
    const Case cases[] = {
        {"unregistered", notify(DeviceRegistration_Unregistered), 5, LineState_Unregistered, false},
        {"paused", notify(DeviceRegistration_Paused), 5, LineState_waitingForRegStatusNotify, true},
        {"registered again", notify(DeviceRegistration_Registered), -1, LineState_ready, false},
        {"station link lost", linkDown(kStationNode), 1, LineState_Unregistered, false},
        {"other link lost", linkDown(kOtherNode), -1, LineState_ready, false},
        {"unregistered to save power", unregister(kStationNode, CtiDeviceUnRegisterReason_PowerSave), 6,
         LineState_Unregistered, false},
        {"unregistered on reset", unregister(kStationNode, CtiDeviceUnRegisterReason_Reset), 5, LineState_Unregistered,
         false},
        {"unregistered elsewhere", unregister(kOtherNode, CtiDeviceUnRegisterReason_Reset), -1, LineState_ready, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        // Cleared before the line becomes ready, so the count of closes at the registrar covers
        // the whole case and nothing from the one before.
        links.sent.clear();
        const CCtiApiLineHandle h = openReady(0);
        c.event(*this);
        rt.drain();
        EXPECT_EQ(line->mState, c.after);
        auto oos = toApp<CtiLineOutOfServiceNotify>(0);
        if (c.outOfService < 0) {
            EXPECT_TRUE(oos.empty());
        } else {
            ASSERT_EQ(oos.size(), 1u);
            EXPECT_EQ(static_cast<int>(oos[0]->outOfServiceReason), c.outOfService);
            EXPECT_EQ(oos[0]->lineHandle, h);
        }
        EXPECT_EQ(links.toProcess<CtiLineCloseLineReq>(registrar()).size(), c.closedAtRegistrar ? 1u : 0u);
    }
}

// A pause forgets the station, so the device may come back on another node. The line then opens
// afresh there and needs that node's answer before it is ready.
TEST_F(LineTest, PausedThenRegisteredComesBackInService)
{
    openReady(0);
    CtiDeviceRegistrationStatusNotify n;
    n.mRegistrationStatus = DeviceRegistration_Paused;
    line->deviceRegistrationStatusNotify(n);
    EXPECT_TRUE(line->getStationPid().isNull());
    n.mRegistrationStatus = DeviceRegistration_Registered;
    n.mStationPid = station(kOtherNode);
    line->deviceRegistrationStatusNotify(n);
    rt.drain();
    EXPECT_EQ(line->mState, LineState_opening);
    // The reopened line now waits for kOtherNode, so the answer has to come from there; one from
    // the first node would be ignored and leave the line opening.
    lastOpenNode = kOtherNode;
    EXPECT_TRUE(registrarAnswers(0, kOtherNode));
    EXPECT_EQ(line->mState, LineState_ready);
    // One notice is from the first entry into service and the other from the return.
    EXPECT_EQ(toApp<CtiLineInServiceNotify>(0).size(), 2u);
}

// A pause can arrive while the registrar still owes its answer. The pending node goes back to 0
// and one close is sent for the open already on its way.
TEST_F(LineTest, PausedWhileOpeningClosesAtTheRegistrarOnlyWithAKnownStation)
{
    open(0);
    registered();
    CtiDeviceRegistrationStatusNotify n;
    n.mRegistrationStatus = DeviceRegistration_Paused;
    line->deviceRegistrationStatusNotify(n);
    rt.drain();
    EXPECT_EQ(line->mState, LineState_waitingForRegStatusNotify);
    EXPECT_EQ(line->mPendingLineOpenNodeID, 0u);
    EXPECT_EQ(links.toProcess<CtiLineCloseLineReq>(registrar()).size(), 1u);
}

// Notices from call control are passed on without moving the line's own state: after an out of
// service it is still ready, and the in service that follows is the second the application hears.
// The close is different, since it ends the application's open and returns true for the line to be
// removed.
TEST_F(LineTest, CallControlNoticesOnAReadyLine)
{
    const CCtiApiLineHandle h = openReady(0, filter({3, 4}));
    CtiLineOutOfServiceNotify out;
    out.outOfServiceReason = CtiOutOfService_DeviceFailure;
    line->outOfServiceNotify(out);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineOutOfServiceNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineOutOfServiceNotify>(0)[0]->outOfServiceReason, CtiOutOfService_DeviceFailure);
    EXPECT_EQ(line->mState, LineState_ready);

    CtiLineInServiceNotify in;
    line->inServiceNotify(in);
    rt.drain();
    EXPECT_EQ(toApp<CtiLineInServiceNotify>(0).size(), 2u);

    CtiLineCloseNotify close;
    close.lineHandle = line->mLocalHandle;
    close.closeReason = CtiLineCloseReason_DeviceRemoved;
    EXPECT_TRUE(line->closeNotify(close));
    rt.drain();
    auto closed = toApp<CtiLineCloseNotify>(0);
    ASSERT_EQ(closed.size(), 1u);
    // The notice came in under the local handle and goes out under the application's.
    EXPECT_EQ(closed[0]->lineHandle, h);
    EXPECT_EQ(closed[0]->closeReason, CtiLineCloseReason_DeviceRemoved);
    EXPECT_TRUE(line->mOpenedLines.empty());
}

// Until the registration is known the line has not been opened at the registrar, so an in service
// from call control must neither move the state nor reach the application.
TEST_F(LineTest, CallControlsInServiceIsIgnoredWhileGettingTheRegistration)
{
    open(0);
    CtiLineInServiceNotify in;
    line->inServiceNotify(in);
    rt.drain();
    EXPECT_EQ(line->mState, LineState_gettingRegistrationStatus);
    EXPECT_TRUE(toApp<CtiLineInServiceNotify>(0).empty());
}

// ---------------------------------------------------------------- two applications

TEST_F(LineTest, SecondApplicationJoinsAReadyLineInServiceAtOnce)
{
    const CCtiApiLineHandle first = openReady(0, filter({3, 4}));
    links.sent.clear();
    const CCtiApiLineHandle second = open(1, filter({3, 4, 9}));
    EXPECT_NE(first, second);
    EXPECT_EQ(second.mCtiHandlerId, 1u);
    EXPECT_EQ(second.mApiLineId % 2, 0u);
    ASSERT_EQ(toApp<CtiLineOpenLineRes>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiLineOpenLineRes>(1)[0]->mResult, 0u);
    ASSERT_EQ(toApp<CtiLineInServiceNotify>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiLineInServiceNotify>(1)[0]->lineHandle, second);
    auto updates = toStation<CtiUpdateLineFilterBitmapReq>();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->mLineFilterBitmap, filter({3, 4, 9}));
    EXPECT_EQ(updates[0]->mAsyncResp, 0u);
    EXPECT_TRUE(links.toProcess<CtiLineOpenLineReq>(registrar()).empty());
}

// The line keeps what the registrar told of it in its own size, a text
// that repeats the directory number as that number: every later open is
// answered with each text as it was given.
TEST_F(LineTest, AJoiningApplicationHearsTheLinesTextsAsTheRegistrarGaveThem)
{
    // These texts fill their types to the last character, to show that nothing is cut at the
    // bound. The wide one uses a letter outside ASCII, so a detour through narrow text would show.
    const std::string address(CCtiApiAddress::maxSize(), '5');
    const std::string dialName(CCtiApiLineDirName::maxSize(), 'n');
    const std::wstring wideName(CCtiApiUnicodeLineDirName::maxSize(), L'\u00c5');
    const std::string longText(400, '9');
    struct Case {
        const char* name;
        std::string path, fullyQualified, searchSpace, partition, forwardAll, dial, dialName;
        std::wstring wideName;
    };
    // The directory number is "1000". The cases set the path and the qualified number equal to it
    // both together and one at a time, since each must be remembered apart from the other: "+1000"
    // must not come back as "1000", and an empty text must stay empty.
    const Case cases[] = {
        {"each text the directory number", "1000", "1000", "", "Part1", "", "", "", L""},
        {"texts of their own", "\\+1000", "+14085551000", "PSS1:PSS2", "Part7", "2000", "7001", "Intercom", L"Int"},
        {"every text empty", "", "", "", "", "", "", "", L""},
        {"the path the number, the qualified number not", "1000", "+1000", "", "Part1", "", "", "", L""},
        {"the qualified number the number, the path not", "91000", "1000", "", "Part1", "", "", "", L""},
        {"long and at their bounds", longText, longText + "8", longText + "7", std::string(64, 'p'), address, address,
         dialName, wideName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        for (Probe* p : apps) p->received.clear();
        open(0);
        registered();
        CtiLineOpenLineRes res;
        res.mResult = 0;
        res.mLineHandle = line->mLocalHandle;
        // The answer is matched to the open as the registrar would do it: the request id is taken
        // from the line's last open, and the sender is on the node that was asked.
        res.mAsyncResp = lastOpenAtRegistrar().mAsyncResp;
        res.mSenderPid = registrar(kStationNode);
        res.mPath = c.path.c_str();
        res.mFullyQualifiedDirNum = c.fullyQualified.c_str();
        res.mPartitionSearchSpace = c.searchSpace.c_str();
        res.mPartition = c.partition.c_str();
        res.mIsCFwdAllActive = !c.forwardAll.empty();
        res.mCFwdAllDestn = c.forwardAll.c_str();
        res.mIntercomSpeeddial.mSpeeddial = c.dial.c_str();
        res.mIntercomSpeeddial.mSpeeddialName = c.dialName.c_str();
        res.mIntercomSpeeddial.mSpeeddialUnicodeName.set(c.wideName.c_str(), static_cast<unsigned>(c.wideName.size()));
        // The speed dial appears twice in the message, alone and inside the info, and both places
        // are compared in the joining application's answer.
        res.mIntercomSpeeddialInfo.mIntercomSpeeddial = res.mIntercomSpeeddial;
        ASSERT_TRUE(line->openLineResp(res));
        rt.drain();
        ASSERT_EQ(line->mState, LineState_ready);

        open(1);
        auto answers = toApp<CtiLineOpenLineRes>(1);
        ASSERT_EQ(answers.size(), 1u);
        const CtiLineOpenLineRes& a = *answers[0];
        EXPECT_EQ(a.mResult, 0u);
        EXPECT_EQ(a.mPath.str(), c.path);
        EXPECT_EQ(a.mFullyQualifiedDirNum.str(), c.fullyQualified);
        EXPECT_EQ(a.mPartitionSearchSpace.str(), c.searchSpace);
        EXPECT_EQ(a.mPartition.str(), c.partition);
        EXPECT_STREQ(a.mDeviceName.c_str(), "SEP0001");
        EXPECT_EQ(a.mIsCFwdAllActive, !c.forwardAll.empty());
        EXPECT_EQ(std::string(a.mCFwdAllDestn.c_str()), c.forwardAll);
        for (const CCtiApiIntercomSpeeddial* d : {&a.mIntercomSpeeddial, &a.mIntercomSpeeddialInfo.mIntercomSpeeddial}) {
            EXPECT_EQ(std::string(d->mSpeeddial.c_str()), c.dial);
            EXPECT_EQ(std::string(d->mSpeeddialName.c_str()), c.dialName);
            // The wide text is compared by its stored length, so a wrong length is found as well
            // as a wrong letter.
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(d->mSpeeddialUnicodeName), d->mSpeeddialUnicodeName.length()),
                      c.wideName);
        }
        // What the first application was told of its open is what it was
        // told before the registrar answered.
        ASSERT_EQ(toApp<CtiLineOpenLineRes>(0).size(), 1u);
        EXPECT_EQ(toApp<CtiLineOpenLineRes>(0)[0]->mPath.str(), "1000");
    }
}

// {3, 4} lies within {3, 4, 9}, so the union stays as it was and the station need not be told.
TEST_F(LineTest, JoinAddingNoBitSendsNoFilterUpdate)
{
    openReady(0, filter({3, 4, 9}));
    links.sent.clear();
    open(1, filter({3, 4}));
    EXPECT_TRUE(toStation<CtiUpdateLineFilterBitmapReq>().empty());
}

// The filter is worked out again from the opens that remain: without the first application's bit
// 9, {3, 4, 9} shrinks to {3, 4}, and the station is told. The false result keeps the line, and
// the registrar hears nothing because another application still uses it.
TEST_F(LineTest, ClosingOneApplicationKeepsTheLineAndDropsItsBits)
{
    const CCtiApiLineHandle first = openReady(0, filter({3, 4, 9}));
    open(1, filter({3, 4}));
    links.sent.clear();
    CtiLineCloseLineReq close;
    close.mAsyncResp = 21;
    close.mLineHandle = first;
    close.mSenderPid = app(0);
    EXPECT_FALSE(line->closeLine(close));
    rt.drain();
    ASSERT_EQ(toApp<CtiLineCloseLineRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineCloseLineRes>(0)[0]->mAsyncResp, 21u);
    EXPECT_EQ(line->mOpenedLines.size(), 1u);
    auto updates = toStation<CtiUpdateLineFilterBitmapReq>();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->mLineFilterBitmap, filter({3, 4}));
    EXPECT_TRUE(links.toProcess<CtiLineCloseLineReq>(registrar()).empty());
}

// When no open is left the line closes at the registrar under its local handle, and closeLine
// returns true so that the caller removes it. An alarm records the close.
TEST_F(LineTest, LastCloseClosesAtTheRegistrarAndRemovesTheLine)
{
    const CCtiApiLineHandle h = openReady(0);
    CtiLineCloseLineReq close;
    close.mAsyncResp = 0;
    close.mLineHandle = h;
    close.mSenderPid = app(0);
    EXPECT_TRUE(line->closeLine(close));
    rt.drain();
    EXPECT_TRUE(toApp<CtiLineCloseLineRes>(0).empty());   // request id 0: nobody
    auto closes = links.toProcess<CtiLineCloseLineReq>(registrar());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]->mLineHandle, line->mLocalHandle);
    EXPECT_EQ(closes[0]->mLineCloseReason, 0);
    const std::vector<std::string> names = host->alarmNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "CtiLineClosed"), 1);
}

// The node's open-lines counter counts every application's open of the
// line: up at each open and join, down at each close and by all that are
// left when the line closes them all.
TEST_F(LineTest, TheOpenLinesCounterFollowsOpensJoinsAndCloses)
{
    struct OpenLines : DbCounters {
        int statsInit(class ITrace*, const char*, bool) override { return 0; }
        int statsUpdate(int, int variable, StatAction action, const char*, long value) override
        {
            // Other counters may be updated through the same object, so everything but the
            // open-lines counter is passed over.
            if (variable != static_cast<int>(ServerLine::kOpenLinesCounter)) return 0;
            if (action == INCREMENT) open += value;
            if (action == DECREMENT) open -= value;
            return 0;
        }
        long open = 0;
    } counters;
    DbCounters::install(&counters);
    // Declared after the counters, this guard is destroyed before them, so the installed pointer
    // is taken back while the object it points to still exists, however the test body is left.
    struct Uninstall {
        ~Uninstall() { DbCounters::install(nullptr); }
    } uninstall;
    const auto close = [&](int k, const CCtiApiLineHandle& h) {
        CtiLineCloseLineReq r;
        r.mAsyncResp = 30 + static_cast<uint32_t>(k);
        r.mLineHandle = h;
        r.mSenderPid = app(k);
        line->closeLine(r);
        rt.drain();
    };
    const CCtiApiLineHandle first = openReady(0);
    EXPECT_EQ(counters.open, 1);
    const CCtiApiLineHandle second = open(1);
    EXPECT_EQ(counters.open, 2);
    close(1, second);
    EXPECT_EQ(counters.open, 1);
    open(1);
    EXPECT_EQ(counters.open, 2);
    CtiLineCloseNotify closedAtCallControl;
    closedAtCallControl.lineHandle = line->mLocalHandle;
    closedAtCallControl.closeReason = CtiLineCloseReason_DeviceRemoved;
    // Two applications are open at this point, and the one notice must take both off the count,
    // from 2 to 0.
    EXPECT_TRUE(line->closeNotify(closedAtCallControl));
    rt.drain();
    EXPECT_EQ(counters.open, 0);
    EXPECT_TRUE(line->mOpenedLines.empty());
    (void)first;

    // A line the registrar refuses closes every open it had.
    line = std::make_unique<ServerLine>(host);
    // Neither open has reached the registrar yet, but both count already: the counter follows
    // opens taken by the line, not lines in service.
    open(0);
    open(1);
    EXPECT_EQ(counters.open, 2);
    registered();
    EXPECT_FALSE(registrarAnswers(ServerLine::kLineRestricted));
    EXPECT_EQ(counters.open, 0);
    EXPECT_TRUE(line->mOpenedLines.empty());
}

// An unregistered device gives the line no station, so there was no open at the registrar to undo.
// The application still gets its answer, as its request id is 3 and not 0.
TEST_F(LineTest, LastCloseWithoutAStationSendsNothingToTheRegistrar)
{
    const CCtiApiLineHandle h = open(0);
    registered(DeviceRegistration_Unregistered);
    CtiLineCloseLineReq close;
    close.mAsyncResp = 3;
    close.mLineHandle = h;
    close.mSenderPid = app(0);
    EXPECT_TRUE(line->closeLine(close));
    rt.drain();
    EXPECT_TRUE(links.toProcess<CtiLineCloseLineReq>(registrar()).empty());
    EXPECT_EQ(toApp<CtiLineCloseLineRes>(0).size(), 1u);
}

TEST_F(LineTest, ClosingTheIntercomOverrideOwnerRestoresTheSpeeddial)
{
    const CCtiApiLineHandle first = openReady(0);
    // The second application keeps the line in use, so the close below is not the last one and the
    // speed dial has to be put right for those who stay.
    open(1);
    // The override is set up by hand: the first application owns it, 7999 is in force and 7001 is
    // the configured number to go back to.
    line->mbIntercomOverride = true;
    line->mAppLHWithIntercomOverride = first;
    line->mDbIntercomSpeeddial.mSpeeddial = "7001";
    line->mCurrentIntercomSpeeddial.mSpeeddial = "7999";
    links.sent.clear();
    CtiLineCloseLineReq close;
    close.mLineHandle = first;
    close.mSenderPid = app(0);
    line->closeLine(close);
    rt.drain();
    auto restore = toStation<CtiLineChangeIntercomSpeeddialReq>();
    ASSERT_EQ(restore.size(), 1u);
    EXPECT_STREQ(restore[0]->mIntercomSpeeddial.mSpeeddial.c_str(), "7001");
    EXPECT_FALSE(restore[0]->mbOverrideIntercomSpeeddial);
    // The restoring request still names the handle that is being closed, since that is the one
    // that made the override.
    EXPECT_EQ(restore[0]->mAppLineHandle, first);
    EXPECT_FALSE(line->mbIntercomOverride);
    EXPECT_STREQ(line->mCurrentIntercomSpeeddial.mSpeeddial.c_str(), "7001");
}

// The line waits only to be removed: the open is refused out of service,
// where it once went unanswered.
TEST_F(LineTest, OpenWhileClosingIsAnsweredOutOfService)
{
    open(0);
    // The state is set directly, with the first application's open still in the list, so the count
    // of 1 at the end shows that the refused open was not added.
    line->mState = LineState_closing;
    apps[1]->received.clear();
    CtiLineOpenLineReq r = openRequest(1);
    EXPECT_EQ(line->openLine(r, &router), CCtiApiLineHandle());
    rt.drain();
    auto answers = toApp<CtiLineOpenLineRes>(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->mResult, 0x8CCC0076u);
    EXPECT_EQ(answers[0]->mLineHandle, CCtiApiLineHandle());
    EXPECT_EQ(line->mOpenedLines.size(), 1u);
}

}  // namespace
}  // namespace linetest
