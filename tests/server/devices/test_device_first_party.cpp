// The first party that registers CTI ports and route points: its open
// checks, the registration dialogue, the media requests, closing and the
// hand-over of monitoring applications to a third party.

#include "Sdl/link/SdlLinkSignals.h"
#include "tests/server/devices/DeviceOwnerFixture.h"

namespace devtest {
namespace {

constexpr const char* kPort = "CTIPORT1";

// Each test plays all the partners of the first party: the sessions, the registration manager, and
// the registrar and station of a node. The members are public because a derived test class cannot
// form &FirstParty::refusedNotReady from a protected member.
class FirstParty : public DeviceObjects {
public:
    size_t lines(const std::string& part) { return rt.log.with(part).size(); }
    // Looks the party up by name on every call, so the result is current after the object was
    // replaced. It is null once the first party has gone, which several tests check.
    DeviceFirstPartyImpl* fp() { return owner->firstParty(kPort); }
    // The handle by which stations and registrars know the device. It differs from the handles
    // given to applications, so signals that play a station must use this one.
    CCtiApiDeviceHandle local() { return owner->localOf(CCtiApiDeviceName(kPort)); }

    // A read CTI port (or other type) in a pool of the given nodes, all but
    // node 3 in service.
    void acquirePort(uint32_t type = 72, std::function<void(DbSimpleDeviceServerRes&)> edit = {})
    {
        // Only nodes 2 and 4 are brought in service. With the pool order 3, 4, 2 a registration
        // therefore goes to node 4 first and to node 2 when 4 is lost.
        for (uint32_t n : {2u, 4u}) owner->zq().NodeInSvc(n);
        acquirePhone(kPort, [&](DbSimpleDeviceServerRes& a) {
            a.mDeviceType = type;
            a.mNodeId[0] = 3;
            a.mNodeId[1] = 4;
            a.mNodeId[2] = 2;
            // The edit runs last, so a test can override the type and the pool set above it.
            if (edit) edit(a);
        });
    }
    // Session k's register-mode open; its open answer.
    const CtiDeviceOpenDeviceRes* registerOpen(int k, CtiDeviceOpenDeviceReq q)
    {
        // Names the session as the requester, so that the answer and the later notices come to its
        // probe.
        q.mCtiInterface = app(k);
        fromApp(k, q);
        auto res = toApp<CtiDeviceOpenDeviceRes>(k);
        // The probe keeps earlier answers, so the newest is taken. A null result means that the
        // open was not answered at all.
        return res.empty() ? nullptr : res.back();
    }
    void answerRegistration(uint32_t node, uint32_t result = 0)
    {
        // The answer is sent by the node's registrar but names the node's station, and later
        // requests such as the media ones go to that station. A result of 0 accepts the
        // registration.
        CtiDeviceOpenDeviceRes a;
        a.mStationPid = station(node);
        a.mDeviceHandle = local();
        a.mRequestType = DEVICE_REGISTER_REQUEST;
        a.mOpenResult = result;
        from(registrar(node), a);
    }
    // Session 0's request of the kind Req on h under id, and the result,
    // id and handle of its answer Res; nothing went to the station.
    template <class Req, class Res>
    void refusedNotReady(const CCtiApiDeviceHandle& h, uint32_t id)
    {
        Req q;
        q.mDeviceHandle = h;
        q.mAsyncResp = id;
        // Earlier answers and relayed signals are dropped first, so that the single answer and the
        // empty link below belong to this request alone.
        appProbe(0).received.clear();
        links.sent.clear();
        fromApp(0, q);
        auto a = toApp<Res>(0);
        ASSERT_EQ(a.size(), 1u);
        // The result is read through resultOf because the snapshot answer keeps it in a field of
        // another name and type.
        EXPECT_EQ(resultOf(*a[0]), 0x8CCC0045u);
        EXPECT_EQ(a[0]->mAsyncResp, id);
        EXPECT_EQ(a[0]->mDeviceHandle, h);
        EXPECT_TRUE(links.sent.empty()) << "relayed to the station";
    }
    template <class Res>
    static uint32_t resultOf(const Res& a)
    {
        return a.mResult;
    }
    // For a snapshot answer this non-template overload is preferred to the template above, whose
    // body would not compile for a type without mResult.
    static uint32_t resultOf(const CtiDeviceGetSnapshotRes& a) { return static_cast<uint32_t>(a.mReturnCode); }
    // A port registered at node 4 for session 0 with that media termination.
    CCtiApiDeviceHandle registeredPort(uint32_t terminateMedia = 2)
    {
        // The order matters: the open creates the first party, which asks for the registration
        // status. Only the answer "unregistered" makes it register on a node of the pool, and only
        // the registrar's acceptance makes it ready.
        acquirePort();
        const CtiDeviceOpenDeviceRes* res = registerOpen(0, registerRequest(kPort, 10, terminateMedia, 5));
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
        answerRegistration(4);
        // This is the application's handle from the open, not the local one. It is the default
        // handle if the open got no answer.
        return res ? res->mDeviceHandle : CCtiApiDeviceHandle();
    }
};

// The open is answered before the device is registered anywhere. Registration then runs in the
// background, and its success is reported separately by an in-service notice.
TEST_F(FirstParty, ARegisterOpenIsAnsweredAtOnceAndRegistersOnTheFirstNodeInService)
{
    acquirePort();
    const CtiDeviceOpenDeviceRes* res = registerOpen(0, registerRequest(kPort, 10, 2, 5));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->mOpenResult, 0u);
    const CCtiApiDeviceHandle h = res->mDeviceHandle;
    auto reg = regManager->named("CtiDeviceRegistrationStatusReq");
    ASSERT_EQ(reg.size(), 1u);
    // The query asks for one notice at most and no lasting subscription.
    EXPECT_TRUE(static_cast<const CtiDeviceRegistrationStatusReq&>(*reg[0]).mbOneTimeNotifyIfPaused);
    EXPECT_FALSE(static_cast<const CtiDeviceRegistrationStatusReq&>(*reg[0]).mbSubscribeForNotification);

    // Pool 3, 4, 2 with 3 out of service: node 4.
    answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
    auto sent = links.toProcess<CtiDeviceOpenDeviceReq>(registrar(4));
    ASSERT_EQ(sent.size(), 1u);
    const CtiDeviceOpenDeviceReq& o = *sent[0];
    EXPECT_EQ(o.mRequestType, DEVICE_REGISTER_REQUEST);
    EXPECT_EQ(o.mTerminateMedia, 2u);
    // The registration carries its time-out in milliseconds, unlike the change-of-mode request,
    // which carries the same constant in seconds.
    EXPECT_EQ(o.mRequestTimeout, kRequestTimeoutSeconds * 1000);
    EXPECT_EQ(o.mAppIPAddress.ipv4, 0x0A000001u);
    // The 5 is the application id given to registerRequest above, so this checks that it survives
    // the way to the registrar.
    EXPECT_EQ(o.mApplicationIdList[0], 5u);
    EXPECT_TRUE(o.mAppLoginUserId == L"alice") << o.mAppLoginUserId.toUTF8(false);
    // The router passes device states 0 and 5 on these bits, and the first party must hear of such
    // states itself to know when the device is free to move.
    EXPECT_TRUE(o.mFilterBitmap.isOn(20) && o.mFilterBitmap.isOn(28));
    EXPECT_EQ(fp()->state(), deviceFPState_registering);
    // Nothing is in service yet, although the open succeeded. The notice has to wait for the
    // registrar's answer below.
    EXPECT_TRUE(toApp<CtiDeviceInServiceNotify>(0).empty());

    answerRegistration(4);
    EXPECT_EQ(fp()->state(), deviceFPState_ready);
    ASSERT_EQ(toApp<CtiDeviceInServiceNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(0)[0]->deviceHandle, h);
}

// Each row alters the device or the request and names the first check that refuses it. The checks
// run before anything is registered, so no registrar takes part.
TEST_F(FirstParty, TheChecksOfTheFirstRegisterOpen)
{
    struct Row {
        const char* what;
        uint32_t type;
        // Going by the rows, 0 means no media, 1 static, 2 dynamic and 6 static with get-port. The
        // value 7 counts as dynamic, so a port with an intercom line accepts it while refusing 1.
        uint32_t terminateMedia;
        uint32_t ipMode;
        bool intercom;
        uint32_t result;
    } rows[] = {
        {"a port, dynamic", 72, 2, 0, false, 0},
        {"unknown addressing mode", 72, 2, 3, false, 0x8CCC00F3},
        {"IPv6 only while IPv6 is off", 72, 2, 1, false, 0x8CCC00F3},
        {"a phone", 7, 2, 0, false, 0x8CCC009D},
        {"a route point, static", 73, 1, 0, false, 0x8CCC009D},
        {"a route point, static with get-port", 73, 6, 0, false, 0x8CCC009D},
        {"a port without media", 72, 0, 0, false, 0x8CCC009E},
        {"a port with an intercom line, static", 72, 1, 0, true, 0x8CCC00DE},
        {"a port with an intercom line, dynamic", 72, 7, 0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        // The intercom flag must be in the configuration answer, because the open checks the
        // stored record and not the request.
        acquirePort(r.type, [&](DbSimpleDeviceServerRes& a) { a.mbInt = r.intercom; });
        CtiDeviceOpenDeviceReq q = registerRequest(kPort, 10, r.terminateMedia);
        q.mApplnIpAddrMode = r.ipMode;
        const CtiDeviceOpenDeviceRes* res = registerOpen(0, q);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->mOpenResult, r.result);
        // A refused first open leaves no object.
        EXPECT_EQ(fp() != nullptr, r.result == 0);
    }
}

// Once a register-mode application holds the device, further ones must agree with it on media,
// capabilities, TLS, algorithms and addressing mode. An open that only monitors is not compared.
TEST_F(FirstParty, TheChecksOfLaterOpens)
{
    auto caps = [](std::initializer_list<uint32_t> types) {
        CtiMediaCapabilities c;
        // The count is used as the index and then raised, so it always equals the number of
        // entries filled in.
        for (uint32_t t : types) c.caps[c.capCount++].payloadCapability = t;
        return c;
    };
    struct Row {
        const char* what;
        // The termination of the first open. With 1 the second register open is refused even
        // though it asks for the same, so a static termination cannot be shared. With 2 an equal
        // request is accepted.
        uint32_t firstMedia;
        std::function<void(CtiDeviceOpenDeviceReq&)> later;
        uint32_t result;
    } rows[] = {
        {"same media, capabilities in another order", 2, [&](CtiDeviceOpenDeviceReq& q) { q.mMediaCaps = caps({9, 4}); }, 0},
        {"one capability less", 2, [&](CtiDeviceOpenDeviceReq& q) { q.mMediaCaps = caps({4}); }, 0x8CCC009F},
        {"static first", 1, [](CtiDeviceOpenDeviceReq& q) { q.mTerminateMedia = 1; }, 0x8CCC00A3},
        {"another termination", 2, [](CtiDeviceOpenDeviceReq& q) { q.mTerminateMedia = 7; }, 0x8CCC00A4},
        {"TLS differs", 2, [](CtiDeviceOpenDeviceReq& q) { q.mIsCTIC = true; }, 0x8CCC009D},
        {"algorithms differ", 2, [](CtiDeviceOpenDeviceReq& q) { q.mAlgorithmIdList[0] = 8; }, 0x8CCC00D4},
        {"addressing mode differs", 2, [](CtiDeviceOpenDeviceReq& q) { q.mApplnIpAddrMode = 1; }, 0x8CCC00F4},
        {"a monitoring open", 1, [](CtiDeviceOpenDeviceReq& q) { q.mRequestType = DEVICE_OPEN_REQUEST; }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        acquirePort();
        CtiDeviceOpenDeviceReq first = registerRequest(kPort, 10, r.firstMedia);
        // The first open offers 4 and 9. The list 9, 4 matches it because order does not count,
        // while 4 alone does not match.
        first.mMediaCaps = caps({4, 9});
        first.mAlgorithmIdCount = 1;
        first.mAlgorithmIdList[0] = 7;
        registerOpen(0, first);
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
        answerRegistration(4);
        // The second request starts as a copy of the first, so the one field the row changes is
        // the only difference that could cause a refusal.
        CtiDeviceOpenDeviceReq later = first;
        later.mAsyncResp = 11;
        r.later(later);
        const CtiDeviceOpenDeviceRes* res = registerOpen(1, later);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->mOpenResult, r.result);
        // An accepted open of a registered device is in service at once.
        EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(1).size(), r.result == 0 ? 1u : 0u);
    }
}

TEST_F(FirstParty, TheRegistrarsRefusals)
{
    struct Row {
        uint32_t code;
        DeviceFirstPartyState state;
        // The total number of status queries after the refusal. The first open always makes one,
        // so 2 means that the party asked again at once.
        size_t statusQueries;
    } rows[] = {
        {0x8CCC001A, deviceFPState_unregistered, 1},
        {0x8CCC009A, deviceFPState_awaitStationShutdownNotify, 1},
        {0x8CCC00E0, deviceFPState_gettingRegistrationStatus, 2},
        {0x8CCC00DA, deviceFPState_gettingRegistrationStatus, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        TearDown();
        SetUp();
        acquirePort();
        registerOpen(0, registerRequest(kPort, 10));
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
        answerRegistration(4, r.code);
        ASSERT_NE(fp(), nullptr);
        EXPECT_EQ(fp()->state(), r.state);
        EXPECT_EQ(regManager->named("CtiDeviceRegistrationStatusReq").size(), r.statusQueries);
        // None of these refusals costs the application its open on the first occurrence. The
        // device merely stays unregistered, waits or tries again.
        EXPECT_TRUE(toApp<CtiDeviceCloseNotify>(0).empty());
    }
    // The refusing station's shutdown asks for the status again.
    CtiStationShutdownNotify shutdown;
    shutdown.mDeviceHandle = local();
    // A fresh set-up is needed, since the loop ended on a refusal with another code. Only
    // 0x8CCC009A makes the party wait for the station's shutdown.
    TearDown();
    SetUp();
    acquirePort();
    registerOpen(0, registerRequest(kPort, 10));
    answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
    answerRegistration(4, 0x8CCC009A);
    shutdown.mDeviceHandle = local();
    fromStation(shutdown, station(4));
    EXPECT_EQ(fp()->state(), deviceFPState_gettingRegistrationStatus);
}

// The fourth refusal gives the device up; its station id was never set, so
// the handle clean-up names no node and is not sent.
TEST_F(FirstParty, AFourthDatabaseInitRefusalClosesTheRegisterModeApplications)
{
    acquirePort();
    registerOpen(0, registerRequest(kPort, 10));
    // Each of the first three refusals leads to another status query, which the next pass answers.
    // The open made one and the refusals three, so the total stays at 4 because the fourth refusal
    // asks no more.
    for (int attempt = 0; attempt < 4; ++attempt) {
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
        answerRegistration(4, 0x8CCC00DA);
    }
    EXPECT_EQ(regManager->named("CtiDeviceRegistrationStatusReq").size(), 4u);
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, 14u);
    // The close is started by the party itself, not by the application. With no application left,
    // the object goes as well.
    EXPECT_EQ(fp(), nullptr);
    EXPECT_TRUE(links.to<CtiCleanupHandlesReq>(0).empty());
    EXPECT_EQ(lines("CtiCleanupHandlesReq not sent: no call-control node"), 1u);
}

// Setting the address for a call makes sense only with dynamic termination, so a static one is
// refused even when the device is ready. Refusals are answered here and never reach the station.
TEST_F(FirstParty, SetRtpForACallByMediaTermination)
{
    struct Row {
        const char* what;
        uint32_t media;
        bool ready;
        uint32_t result;   // 0: relayed
    } rows[] = {
        {"dynamic", 2, true, 0},
        {"static", 1, true, 0x8CCC009D},
        {"not registered", 2, false, 0x8CCC0045},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        CCtiApiDeviceHandle h;
        if (r.ready) h = registeredPort(r.media);
        else {
            acquirePort();
            // The open is accepted but the status query is left unanswered, so the handle is valid
            // while the device is not yet registered.
            h = registerOpen(0, registerRequest(kPort, 10, r.media))->mDeviceHandle;
        }
        CtiDeviceSetRTPForCallReq q;
        q.mDeviceHandle = h;
        q.mAsyncResp = 90;
        fromApp(0, q);
        // The relayed requests are collected before any time passes, and for the refused rows this
        // list must be empty.
        auto relayed = links.toProcess<CtiDeviceSetRTPForCallReq>(station(4));
        if (r.result != 0) {
            EXPECT_TRUE(relayed.empty());
            ASSERT_EQ(toApp<CtiDeviceSetRTPForCallRes>(0).size(), 1u);
            EXPECT_EQ(toApp<CtiDeviceSetRTPForCallRes>(0)[0]->mResult, r.result);
            continue;
        }
        ASSERT_EQ(relayed.size(), 1u);
        // The application's handle is replaced by the local one on the way out. The answer at the
        // end must be translated back to h and to the request's own id 90.
        EXPECT_EQ(relayed[0]->mDeviceHandle, local());
        // A silent station: exactly one answer after the time-out.
        advanceThroughRequestTimeout();
        // The time-out is passed twice to show that the first expiry removed the pending request,
        // since otherwise a second answer would appear.
        advanceThroughRequestTimeout();
        auto res = toApp<CtiDeviceSetRTPForCallRes>(0);
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0]->mResult, 0x8CCC0001u);
        EXPECT_EQ(res[0]->mAsyncResp, 90u);
        EXPECT_EQ(res[0]->mDeviceHandle, h);
    }
}

// The termination changes only when the station confirms, not when the application asks: from 1,
// static, to 6, static with get-port.
TEST_F(FirstParty, GetPortSupportTurnsAStaticTerminationIntoOneWithGetPort)
{
    const CCtiApiDeviceHandle h = registeredPort(1);
    CtiDeviceSetGetPortSupportReq q;
    q.mDeviceHandle = h;
    q.mAsyncResp = 91;
    q.mbGetPortEnabled = true;
    fromApp(0, q);
    auto relayed = links.toProcess<CtiDeviceSetGetPortSupportReq>(station(4));
    ASSERT_EQ(relayed.size(), 1u);
    CtiDeviceSetGetPortSupportRes answer;
    // The answer must use the id of the relayed request, which need not be the application's. The
    // application then sees its own 91 again.
    answer.mAsyncResp = relayed[0]->mAsyncResp;
    answer.mDeviceHandle = local();
    answer.mbGetPortEnabled = true;
    fromStation(answer, station(4));
    ASSERT_EQ(toApp<CtiDeviceSetGetPortSupportRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceSetGetPortSupportRes>(0)[0]->mAsyncResp, 91u);
    EXPECT_EQ(fp()->terminateMedia(), 6u);
    const CtiDeviceOpenDeviceRes* later = registerOpen(1, registerRequest(kPort, 12, 1));
    ASSERT_NE(later, nullptr);
    // A plain static open now differs from the first party's termination 6 and gets its own error.
    // Without get-port the same open would be refused with 0x8CCC00A3.
    EXPECT_EQ(later->mOpenResult, 0x8CCC0116u);
}

// The state answer has a value for this case as well: besides the not-ready result it reports
// state 4.
TEST_F(FirstParty, SharedRequestsOutsideReadyAreAnsweredNotReady)
{
    acquirePort();
    const CCtiApiDeviceHandle h = registerOpen(0, registerRequest(kPort, 10))->mDeviceHandle;
    DeviceGetDeviceStateReq q;
    q.mDeviceHandle = h;
    q.mAsyncResp = 92;
    fromApp(0, q);
    auto a = toApp<DeviceGetDeviceStateRes>(0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->mDeviceState, 4u);
    EXPECT_EQ(a[0]->mResult, 0x8CCC0045u);
}

// The requests both kinds of party serve alike, each refused under its own
// id and handle while the port waits for its registration.
TEST_F(FirstParty, EverySharedRequestOutsideReadyIsRefusedNotReadyUnderItsOwnIdAndHandle)
{
    acquirePort();
    const CCtiApiDeviceHandle h = registerOpen(0, registerRequest(kPort, 10))->mDeviceHandle;
    // The status query has not been answered, so the party is still before its registration. This
    // guards the rows below, which would prove nothing in ready.
    ASSERT_NE(fp()->state(), deviceFPState_ready);
    struct Row {
        const char* what;
        // The instantiations for the different request types share one signature, so one kind of
        // member pointer can hold them all.
        void (FirstParty::*refused)(const CCtiApiDeviceHandle&, uint32_t);
    };
    const Row rows[] = {
        {"device state", &FirstParty::refusedNotReady<DeviceGetDeviceStateReq, DeviceGetDeviceStateRes>},
        {"do-not-disturb", &FirstParty::refusedNotReady<CtiDeviceDNDSetReq, CtiDeviceDNDSetRes>},
        {"do-not-disturb option", &FirstParty::refusedNotReady<CtiDeviceGetDNDOptionReq, CtiDeviceGetDNDOptionRes>},
        {"hunt log",
         &FirstParty::refusedNotReady<CtiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateResponse>},
        {"snapshot", &FirstParty::refusedNotReady<CtiDeviceGetSnapshotReq, CtiDeviceGetSnapshotRes>},
    };
    // The id is raised before each call, so the five rows use 61 to 65, and an answer under the id
    // of an earlier row would be noticed.
    uint32_t id = 60;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        (this->*r.refused)(h, ++id);
    }
}

// A first party exists only for register-mode applications. When the last one closes, the monitors
// are moved to a new third party under the same local handle, together with their requests in
// flight.
TEST_F(FirstParty, ClosingTheLastRegisterModeApplicationLeavesTheMonitorsToAThirdParty)
{
    const CCtiApiDeviceHandle reg = registeredPort();
    const CCtiApiDeviceHandle monitor = open(1, kPort, 11);
    ASSERT_EQ(toApp<CtiDeviceInServiceNotify>(1).size(), 1u);
    // Taken before the close, because it is compared with the handle of the object that replaces
    // the first party.
    const CCtiApiDeviceHandle localHandle = local();
    // A do-not-disturb request of the monitor in flight.
    CtiDeviceDNDSetReq dnd;
    dnd.mDeviceHandle = monitor;
    dnd.mAsyncResp = 93;
    fromApp(1, dnd);
    ASSERT_EQ(links.toProcess<CtiDeviceDNDSetReq>(station(4)).size(), 1u);

    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = reg;
    close.mAsyncResp = 94;
    close.mAppIPAddress.ipv4 = 0x0A000001;
    fromApp(0, close);
    EXPECT_EQ(toApp<CtiDeviceCloseDeviceRes>(0).back()->mCloseResult, 0u);
    EXPECT_EQ(fp(), nullptr);
    DeviceThirdPartyImpl* tp = owner->party(kPort);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->getLocalDeviceHandle(), localHandle);
    // The monitor keeps its handle and need not open again. What it notices is the out-of-service
    // notice, since closing the registration unregistered the device.
    EXPECT_TRUE(tp->core().isOpen(monitor));
    ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(1)[0]->outOfServiceReason, CtiOutOfService_DeviceUnregistered);
    // The request in flight is still answered, here by its time-out.
    advanceThroughRequestTimeout();
    auto answered = toApp<CtiDeviceDNDSetRes>(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]->mResult, 0x8CCC0001u);
    EXPECT_EQ(answered[0]->mAsyncResp, 93u);
}

// The station still answers under the old local handle and relay id, so both must remain known to
// the third party after the hand-over.
TEST_F(FirstParty, ARequestInFlightAtTheHandOverIsAnsweredByTheStation)
{
    const CCtiApiDeviceHandle reg = registeredPort();
    const CCtiApiDeviceHandle monitor = open(1, kPort, 11);
    CtiDeviceDNDSetReq dnd;
    dnd.mDeviceHandle = monitor;
    dnd.mAsyncResp = 95;
    fromApp(1, dnd);
    auto relayed = links.toProcess<CtiDeviceDNDSetReq>(station(4));
    ASSERT_EQ(relayed.size(), 1u);
    const CCtiApiDeviceHandle localHandle = local();
    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = reg;
    close.mAsyncResp = 96;
    fromApp(0, close);
    CtiDeviceDNDSetRes answer;
    answer.mAsyncResp = relayed[0]->mAsyncResp;
    // The handle saved before the close is used, as a station would use it that knows nothing of
    // the change of parties.
    answer.mDeviceHandle = localHandle;
    fromStation(answer, station(4));
    auto answered = toApp<CtiDeviceDNDSetRes>(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]->mResult, 0u);
    EXPECT_EQ(answered[0]->mDeviceHandle, monitor);
    advanceThroughRequestTimeout();
    // The station's answer must also end the time-out that came over with the request. If it did
    // not, a second answer would arrive now.
    EXPECT_EQ(toApp<CtiDeviceDNDSetRes>(1).size(), 1u);
}

// With no monitor to keep there is nothing to hand over: the device is closed immediately at the
// registrar of its node, and neither kind of party remains.
TEST_F(FirstParty, ClosingTheLastApplicationOfAllClosesAtTheStationNode)
{
    const CCtiApiDeviceHandle reg = registeredPort();
    const CCtiApiDeviceHandle localHandle = local();
    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = reg;
    close.mAsyncResp = 97;
    fromApp(0, close);
    auto closes = links.toProcess<CtiDeviceCloseDeviceReq>(registrar(4));
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(closes[0]->mbCloseImmediate);
    EXPECT_EQ(closes[0]->mDeviceHandle, localHandle);
    EXPECT_EQ(fp(), nullptr);
    EXPECT_EQ(owner->party(kPort), nullptr);
}

// Addresses are kept once per registration, so two opens from the same address give two entries. A
// close removes all entries equal to its address, not just one.
TEST_F(FirstParty, TwoRegistrationsFromOneAddressLoseItTogether)
{
    const CCtiApiDeviceHandle first = registeredPort();
    registerOpen(1, registerRequest(kPort, 11));
    EXPECT_EQ(fp()->regAppIPAddresses().size(), 2u);
    CtiDeviceCloseDeviceReq close;
    close.mDeviceHandle = first;
    close.mAsyncResp = 98;
    close.mAppIPAddress.ipv4 = 0x0A000001;
    fromApp(0, close);
    // Session 1 still holds its register-mode open, so the party stays even though its address
    // list is now empty.
    ASSERT_NE(fp(), nullptr);
    EXPECT_TRUE(fp()->regAppIPAddresses().empty());
}

// The move in the other direction: a register open on a monitored device replaces the third party
// by a first party, which takes over the monitor and its handle.
TEST_F(FirstParty, AMonitoredPortMovesToAFirstPartyAndChangesMode)
{
    acquirePort();
    const CCtiApiDeviceHandle monitor = open(0, kPort, 10);
    answerRegStatus(kPort, DeviceRegistration_Registered, station(4));
    // The third party must have finished its own open at the station, so that the new first party
    // inherits a station it already holds.
    answerOpen(kPort, 0, 0, station(4));
    ASSERT_EQ(owner->party(kPort)->state(), deviceTPState_ready);
    const CtiDeviceOpenDeviceRes* res = registerOpen(1, registerRequest(kPort, 11));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->mOpenResult, 0u);
    ASSERT_NE(fp(), nullptr);
    EXPECT_TRUE(fp()->core().isOpen(monitor));
    EXPECT_EQ(owner->party(kPort), nullptr);
    // Registered at the very station it holds: the station changes mode.
    answerRegStatus(kPort, DeviceRegistration_Registered, station(4));
    // Since the device is registered at that same station, no new registration is sent. The
    // station is asked to change the mode of the existing open.
    auto updates = links.toProcess<CtiDeviceUpdateDeviceReq>(station(4));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->mRequestTimeout, kRequestTimeoutSeconds);
    EXPECT_EQ(updates[0]->mRequestType, 1u);
    // The party is ready while the change is still running, so readiness alone does not tell the
    // new application that it is in service. That waits for the station's answer.
    EXPECT_EQ(fp()->state(), deviceFPState_ready);
    // An answer from another node is ignored.
    CtiDeviceUpdateDeviceRes other;
    // Same device and same handle but node 2. The sender's node must match the held station,
    // otherwise a stray answer would put the application in service too early.
    other.mStationPid = station(2);
    other.mDeviceHandle = local();
    fromStation(other, station(2));
    EXPECT_TRUE(toApp<CtiDeviceInServiceNotify>(1).empty());
    CtiDeviceUpdateDeviceRes done = other;
    done.mStationPid = station(4);
    fromStation(done, station(4));
    EXPECT_EQ(toApp<CtiDeviceInServiceNotify>(1).size(), 1u);
}

// The check must be answered whether or not the registration is complete, because it asks if the
// owner exists and not if the device is ready.
TEST_F(FirstParty, TheOwnerAliveCheckIsAnsweredToItsSender)
{
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        TearDown();
        SetUp();
        if (registered) registeredPort();
        else {
            acquirePort();
            registerOpen(0, registerRequest(kPort, 10));
        }
        CheckDeviceOwnerAliveReq check;
        check.mMediaTerminatingDeviceHandle = local();
        check.mbOpenRequest = true;
        // The pending parameters belong to the asker, which gets them back unchanged to find its
        // own request again.
        check.mPendingReqParams.asyncResp = 77;
        from(registrar(4), check);
        auto res = links.toProcess<CheckDeviceOwnerAliveRes>(registrar(4));
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0]->mMediaTerminatingDeviceHandle, local());
        EXPECT_TRUE(res[0]->mbOpenRequest);
        EXPECT_EQ(res[0]->mPendingReqParams.asyncResp, 77u);
    }
}


TEST_F(FirstParty, AResetOfAPortThatGainedAnIntercomLineGivesItUp)
{
    registeredPort(1);
    // The flag is set directly in the router's record after the registration. Static termination
    // with an intercom line would have been refused at the open, and the reset is the moment when
    // this is checked again.
    owner->router(kPort)->mDbDevInfoDynamic.mbIntercomConfigured = true;
    CtiResetDeviceCloseNotify reset;
    reset.mDeviceHandle = local();
    fromStation(reset, station(4));
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(0)[0]->closeReason, 16u);
    EXPECT_EQ(fp(), nullptr);
}

// Without the intercom conflict a reset only interrupts the service. The application keeps its
// open and the party registers the device again by itself.
TEST_F(FirstParty, AResetOtherwiseTakesTheDeviceOutOfServiceAndRehomes)
{
    registeredPort();
    clearAll();
    CtiResetDeviceCloseNotify reset;
    reset.mDeviceHandle = local();
    fromStation(reset, station(4));
    ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
    // No status answer is given here, so the new registration follows the reset directly. It goes
    // to node 4, still the first one in service.
    const auto again = links.toProcess<CtiDeviceOpenDeviceReq>(registrar(4));
    ASSERT_EQ(again.size(), 1u);
    // The login name came with the application's open, so the party must have kept it to be able
    // to register again.
    EXPECT_TRUE(again[0]->mAppLoginUserId == L"alice") << again[0]->mAppLoginUserId.toUTF8(false);
    EXPECT_EQ(fp()->state(), deviceFPState_registering);
}

// A station shutdown matters only in the state entered after the refusal 0x8CCC009A. In ready it
// must start neither a status query nor any signal to a node.
TEST_F(FirstParty, AStationShutdownOutsideItsWaitChangesNothing)
{
    registeredPort();
    clearAll();
    CtiStationShutdownNotify shutdown;
    shutdown.mDeviceHandle = local();
    fromStation(shutdown, station(4));
    EXPECT_EQ(fp()->state(), deviceFPState_ready);
    EXPECT_TRUE(regManager->received.empty());
    EXPECT_TRUE(links.sent.empty());
}

// If the station refuses the change of mode, only the register-mode open fails. The monitor was
// there before and goes back to a third party that is ready at once, with no notice of closing.
TEST_F(FirstParty, AFailedChangeOfModeClosesTheRegisterModeApplicationsAndKeepsTheMonitors)
{
    acquirePort();
    const CCtiApiDeviceHandle monitor = open(0, kPort, 10);
    answerRegStatus(kPort, DeviceRegistration_Registered, station(4));
    answerOpen(kPort, 0, 0, station(4));
    registerOpen(1, registerRequest(kPort, 11));
    answerRegStatus(kPort, DeviceRegistration_Registered, station(4));
    ASSERT_EQ(links.toProcess<CtiDeviceUpdateDeviceReq>(station(4)).size(), 1u);
    CtiDeviceUpdateDeviceRes refused;
    refused.mStationPid = station(4);
    refused.mDeviceHandle = local();
    // Any sender but node 4 would be ignored, so the refusal comes from the held station. It
    // closes session 1 with reason 10.
    refused.mOpenResult = 0x8CCC009F;
    fromStation(refused, station(4));
    ASSERT_EQ(toApp<CtiDeviceCloseNotify>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceCloseNotify>(1)[0]->closeReason, 10u);
    EXPECT_TRUE(toApp<CtiDeviceCloseNotify>(0).empty());
    EXPECT_EQ(fp(), nullptr);
    DeviceThirdPartyImpl* tp = owner->party(kPort);
    ASSERT_NE(tp, nullptr);
    EXPECT_TRUE(tp->core().isOpen(monitor));
    EXPECT_EQ(tp->state(), deviceTPState_ready);
}

// ------------------------------------------------------------ link loss, pause and re-homing

class FirstPartyLinks : public FirstParty {
public:
    // Reports the call-control link to a node as up or down. The signal is sent to the owner under
    // its own process id, and the owner lets its parties know.
    void link(bool up, uint32_t node)
    {
        if (up) {
            SdlLinkISV n;
            n.sdlLinkId = SdlLinkId{node, kCc};
            from(owner->processId(), n);
        } else {
            SdlLinkOOS n;
            n.sdlLinkId = SdlLinkId{node, kCc};
            from(owner->processId(), n);
        }
    }
    // Plays the device's station at a node, so the notice carries the local handle. Active and
    // idle decide whether the device may be moved to another node.
    void deviceState(CtiDeviceState state, uint32_t node)
    {
        CtiDeviceStateChangedNotify n;
        n.deviceState = state;
        n.deviceHandle = local();
        fromStation(n, station(node));
    }
};

// Losing the node that holds the device takes it out of service at once, but the next registration
// waits until the pause is over.
TEST_F(FirstPartyLinks, LosingTheStationNodePausesAndRegistersOnTheNextNodeAfterThePause)
{
    registeredPort();
    clearAll();
    link(false, 4);
    ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0)[0]->outOfServiceReason, CtiOutOfService_DeviceUnregistered);
    EXPECT_EQ(fp()->state(), deviceFPState_pause);
    // The one saved signal is the link loss itself. It is kept during the pause and handled when
    // the pause ends, after which the count is 0 again.
    EXPECT_EQ(fp()->savedSignals(), 1u);
    EXPECT_TRUE(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(2)).empty());
    advanceThroughRequestTimeout();
    // Pool 3, 4, 2: only node 2 is left in service.
    ASSERT_EQ(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(2)).size(), 1u);
    EXPECT_EQ(fp()->state(), deviceFPState_registering);
    EXPECT_EQ(fp()->savedSignals(), 0u);
}

TEST_F(FirstPartyLinks, LosingAnotherNodeWhileReadyChangesNothing)
{
    registeredPort();
    clearAll();
    // Node 2 is in the pool but does not hold the device, so its loss is only logged. State 3 in
    // that line is ready.
    link(false, 2);
    EXPECT_EQ(fp()->state(), deviceFPState_ready);
    EXPECT_TRUE(toApp<CtiDeviceOutOfServiceNotify>(0).empty());
    EXPECT_EQ(lines("-- No OpenedStationPid : deviceName=CTIPORT1 (mState=3) - device will not rehome"), 1u);
}

// Here any link loss leads to the pause, even of a node the device was never on. The application
// was not yet in service, so there is no service to report as lost.
TEST_F(FirstPartyLinks, ALinkLossWhileTheStatusIsAskedPausesWithoutANotice)
{
    acquirePort();
    registerOpen(0, registerRequest(kPort, 10));
    link(false, 2);
    EXPECT_EQ(fp()->state(), deviceFPState_pause);
    EXPECT_TRUE(toApp<CtiDeviceOutOfServiceNotify>(0).empty());
}

// An answer that comes during the pause is saved and judged afterwards. One from the lost node 4
// is of no use, and the party registers on node 2. One from node 2 leads to a close there and no
// new registration yet.
TEST_F(FirstPartyLinks, AnswersSavedDuringThePauseAreJudgedByTheirNode)
{
    struct Row {
        uint32_t answeringNode;
        bool closedThere;
    } rows[] = {{4, false}, {2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answeringNode);
        TearDown();
        SetUp();
        acquirePort();
        registerOpen(0, registerRequest(kPort, 10));
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());   // registering on 4
        link(false, 4);
        ASSERT_EQ(fp()->state(), deviceFPState_pause);
        answerRegistration(r.answeringNode);
        // The link loss and the answer, in this order, make two saved signals.
        EXPECT_EQ(fp()->savedSignals(), 2u);
        // Cleared before the pause ends, so that the counts below show only what handling the
        // saved signals sent.
        clearAll();
        advanceThroughRequestTimeout();
        EXPECT_EQ(links.toProcess<CtiDeviceCloseDeviceReq>(registrar(2)).size(), r.closedThere ? 1u : 0u);
        EXPECT_EQ(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(2)).size(), r.closedThere ? 0u : 1u);
    }
}

TEST_F(FirstPartyLinks, FailBackWaitsUntilTheDeviceIsIdle)
{
    // Only node 2 is in service and acquirePort is not used, since it would also bring node 4 up.
    // With the pool 4, 2 the device thus starts on its second choice.
    owner->zq().NodeInSvc(2);
    acquirePhone(kPort, [](DbSimpleDeviceServerRes& a) {
        a.mDeviceType = 72;
        a.mNodeId[0] = 4;
        a.mNodeId[1] = 2;
    });
    registerOpen(0, registerRequest(kPort, 10));
    answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());
    answerRegistration(2);
    ASSERT_EQ(fp()->state(), deviceFPState_ready);
    // The device is made busy before the better node returns. Moving it now would cut a call, so
    // the return is only remembered.
    deviceState(CtiDeviceState_Active, 2);
    clearAll();
    link(true, 4);
    EXPECT_TRUE(links.toProcess<CtiDeviceCloseDeviceReq>(registrar(2)).empty());
    EXPECT_EQ(fp()->state(), deviceFPState_ready);
    // Idle is what sets the remembered move going: the applications lose service with the reason
    // for it, and the device is closed on node 2 first.
    deviceState(CtiDeviceState_Idle, 2);
    ASSERT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiDeviceOutOfServiceNotify>(0)[0]->outOfServiceReason, CtiOutOfService_RehomedToHigherPriority);
    ASSERT_EQ(links.toProcess<CtiDeviceCloseDeviceReq>(registrar(2)).size(), 1u);
    EXPECT_EQ(fp()->state(), deviceFPState_unregistering);
    // The close answer re-homes to the returned node.
    CtiDeviceCloseDeviceRes closed;
    closed.mDeviceHandle = local();
    // The registration on node 4 is sent only after this answer, so the device is never registered
    // on two nodes at a time.
    from(registrar(2), closed);
    EXPECT_EQ(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(4)).size(), 1u);
}

// Idle may start a move only from ready. During a pause or a running registration the notice must
// leave the state alone and send nothing, or it would disturb the registration in progress.
TEST_F(FirstPartyLinks, AnIdleStateNoticeOutsideReadyMovesNothing)
{
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        TearDown();
        SetUp();
        acquirePort();
        registerOpen(0, registerRequest(kPort, 10));
        answerRegStatus(kPort, DeviceRegistration_Unregistered, SdlProcessId());   // registering on 4
        if (paused) link(false, 4);
        // The state differs between the two passes, pause in one and registering in the other, so
        // it is noted here and compared after the notice.
        const DeviceFirstPartyState before = fp()->state();
        clearAll();
        deviceState(CtiDeviceState_Idle, 4);
        EXPECT_EQ(fp()->state(), before);
        EXPECT_TRUE(links.sent.empty());
    }
}

}  // namespace
}  // namespace devtest
