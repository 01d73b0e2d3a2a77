// An application's call requests through its line: every member relayed to
// the station under a fresh async id and the local line handle and answered
// back with the application's own request id; the answers the line and the
// opened line build themselves; time-outs, late answers and the members
// with checks of their own.

#include <map>
#include <optional>

#include "server/lines/LineSignalFields.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

constexpr uint32_t kAppRequestId = 77;
constexpr uint32_t kStationResult = 0x8CCC0042;
const CCtiApiCallHandle kCall(2, 0x02000031);
const CCtiApiCallHandle kConsultCall(2, 0x02000032);

// Addresses a request to the application's line, as the manager hands it on.
template <class Req>
void address(Req& r, const CCtiApiLineHandle& appLine, const SdlProcessId& sender)
{
    if constexpr (requires { r.mAppLineHandle; })
        r.mAppLineHandle = appLine;
    else
        r.mLineHandle = appLine;
    linefields::setRequestId(r, kAppRequestId);
    if constexpr (requires { r.mCtiInterface; }) r.mCtiInterface = sender;
    if constexpr (requires { r.mCallHandle; }) r.mCallHandle = kCall;
    r.mSenderPid = sender;
}

size_t toStationAny(const LineTest& t)
{
    size_t n = 0;
    for (const auto& s : t.links.sent)
        if (s->mDestinationPid == station()) ++n;
    return n;
}

struct CallCase {
    const char* name;
    std::function<void(LineTest&)> run;
};

// What the round trip checks of a request relayed to the station or of an
// answer handed to the application: the members its type has, the others
// absent. The checks are written once, over these, and each request type
// adds only the small steps that know it.
struct Relayed {
    uint32_t requestId = 0;
    std::optional<CCtiApiLineHandle> appLine;
    std::optional<CCtiApiLineHandle> line;
    std::optional<SdlProcessId> ctiInterface;
    uint32_t result = 0;
};

template <class S>
std::vector<Relayed> relayed(const std::vector<const S*>& signals)
{
    std::vector<Relayed> out;
    for (const S* s : signals) {
        Relayed r;
        r.requestId = linefields::requestId(*s);
        if constexpr (requires { s->mAppLineHandle; }) r.appLine = s->mAppLineHandle;
        if constexpr (requires { s->mLineHandle; }) r.line = s->mLineHandle;
        if constexpr (requires { s->mCtiInterface; }) r.ctiInterface = s->mCtiInterface;
        if constexpr (requires { s->mResult; }) r.result = s->mResult;
        out.push_back(r);
    }
    return out;
}

// A request's entry at the line: a member, or a function for the members
// that take more than the request.
template <class Req, auto Entry>
uint32_t enter(ServerLine& l, Req& r)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Entry)>)
        return (l.*Entry)(r);
    else
        return Entry(l, r);
}

// The steps of a round trip that know the request's and the answer's types.
struct RoundTripSteps {
    uint32_t requestType;
    bool restoresLineHandle;
    // What the opened line needs for the request to pass (may be null).
    void (*prepare)(LineTest&);
    // Builds the application's request and hands it to the line.
    uint32_t (*send)(LineTest&, void (*prepare)(LineTest&));
    std::vector<Relayed> (*toStation)(const LineTest&);
    // The station's answer to the relayed request id.
    void (*answer)(LineTest&, uint32_t);
    std::vector<Relayed> (*toApp)(const LineTest&);
};

template <class Req, class Res, auto Entry, void (ServerLine::*Answer)(Res&)>
struct TypedSteps {
    static uint32_t send(LineTest& t, void (*prepare)(LineTest&))
    {
        Req r;
        address(r, t.appHandle, t.app(0));
        if (prepare) prepare(t);
        return enter<Req, Entry>(*t.line, r);
    }
    static std::vector<Relayed> toStation(const LineTest& t) { return relayed(t.toStation<Req>()); }
    static void answer(LineTest& t, uint32_t id)
    {
        Res a;
        linefields::setRequestId(a, id);
        if constexpr (requires { a.mLineHandle; }) a.mLineHandle = t.line->mLocalHandle;
        a.mResult = kStationResult;
        a.mSenderPid = station();
        ((*t.line).*Answer)(a);
    }
    static std::vector<Relayed> toApp(const LineTest& t) { return relayed(t.toApp<Res>(0)); }
};

void roundTripChecks(LineTest& t, const RoundTripSteps& steps)
{
    const uint32_t id = steps.send(t, steps.prepare);
    t.rt.drain();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(id, t.line->sNextAsyncID);
    const auto sent = steps.toStation(t);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].requestId, id);
    if (sent[0].appLine) {
        EXPECT_EQ(*sent[0].appLine, t.appHandle);
    } else {
        ASSERT_TRUE(sent[0].line.has_value());
        EXPECT_EQ(*sent[0].line, t.line->mLocalHandle);
    }
    if (sent[0].ctiInterface) {
        EXPECT_EQ(*sent[0].ctiInterface, t.host->processId());
    }
    CtiLineRequest record;
    ASSERT_TRUE(t.line->findRequest(id, record));
    EXPECT_EQ(record.getAppRequestId(), kAppRequestId);
    EXPECT_EQ(record.getRequestType(), steps.requestType);

    steps.answer(t, id);
    t.rt.drain();
    const auto got = steps.toApp(t);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].requestId, kAppRequestId);
    EXPECT_EQ(got[0].result, kStationResult);
    if (got[0].line) {
        EXPECT_EQ(*got[0].line, steps.restoresLineHandle ? t.appHandle : t.line->mLocalHandle);
    }
    EXPECT_FALSE(t.line->findRequest(id, record));
}

CallCase roundTripCase(const char* name, const RoundTripSteps& steps)
{
    return {name, [steps](LineTest& t) { roundTripChecks(t, steps); }};
}

// One member from the application's request to the station and back.
template <class Req, class Res, auto Entry, void (ServerLine::*Answer)(Res&)>
CallCase roundTrip(const char* name, bool restoresLineHandle, void (*prepare)(LineTest&) = nullptr)
{
    using Steps = TypedSteps<Req, Res, Entry, Answer>;
    return roundTripCase(name, {Req::myType.id, restoresLineHandle, prepare, &Steps::send, &Steps::toStation,
                                &Steps::answer, &Steps::toApp});
}

ServerOpenedLine& opened(LineTest& t) { return *t.line->openedLine(t.appHandle); }
void knowCall(LineTest& t) { opened(t).mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo(); }
void remoteDevice(LineTest& t) { opened(t).mDeviceType = CtiRemoteDevice; }

// The persistent connection members, without a router.
uint32_t createPersistent(ServerLine& l, CtiLineCreatePersistentConnectionReq& r)
{
    return l.createPersistentConnection(r, nullptr);
}
uint32_t disconnectPersistent(ServerLine& l, CtiLineDisconnectPersistentConnectionReq& r)
{
    return l.disconnectPersistentConnection(r, nullptr);
}

#define RT(name, Req, Res, entry, answer, restores, ...) \
    roundTrip<Req, Res, &ServerLine::entry, &ServerLine::answer>(name, restores, ##__VA_ARGS__)

std::vector<CallCase> roundTrips()
{
    void (*intercom)(LineTest&) = [](LineTest& t) { opened(t).mDnUsage = 1; };
    void (*known)(LineTest&) = knowCall;
    void (*remote)(LineTest&) = remoteDevice;
    return {
        RT("initiate", CtiLineCallInitiateReq, CtiLineCallInitiateRes, request<callrequest::InitiateCall>, answer<callrequest::InitiateCall>, true),
        RT("accept", CtiLineCallAcceptReq, CtiLineCallAcceptRes, request<callrequest::AcceptCall>, answer<callrequest::AcceptCall>, false),
        RT("answer", CtiLineCallAnswerReq, CtiLineCallAnswerRes, request<callrequest::AnswerCall>, answer<callrequest::AnswerCall>, false),
        RT("disconnect", CtiLineCallDisconnectReq, CtiLineCallDisconnectRes, request<callrequest::DisconnectCall>, answer<callrequest::DisconnectCall>, false),
        RT("dial", CtiLineCallDialReq, CtiLineCallDialRes, request<callrequest::DialCall>, answer<callrequest::DialCall>, false),
        RT("hold", CtiLineCallHoldReq, CtiLineCallHoldRes, request<callrequest::HoldCall>, answer<callrequest::HoldCall>, false),
        RT("retrieve", CtiLineCallHoldRetrieveReq, CtiLineCallHoldRetrieveRes, request<callrequest::RetrieveCall>, answer<callrequest::RetrieveCall>, false),
        RT("park", CtiLineCallParkReq, CtiLineCallParkRes, parkCall, parkCallResp, false),
        RT("unpark", CtiLineCallUnParkReq, CtiLineCallUnParkRes, unparkCall, unparkCallResp, true),
        RT("digits", CtiLinePlayDTMF, CtiLinePlayDTMFRes, playDTMF, playDTMFResp, false),
        RT("tone", CtiLinePlayTone, CtiLinePlayToneRes, request<callrequest::PlayTone>, answer<callrequest::PlayTone>, false),
        RT("ringer", CtiLineRingerReq, CtiLineRingerResp, setRinger, setRingerResp, true),
        RT("line information", CtiLineInfoReq, CtiLineInfoRes, lineInfo, lineInfoResp, true),
        RT("call close", CtiLineCloseCallReq, CtiLineCloseCallRes, request<callrequest::CloseCall>, answer<callrequest::CloseCall>, true, known),
        RT("call information", CtiLineCallInfoReq, CtiLineCallInfoRes, request<callrequest::CallInfo>, answer<callrequest::CallInfo>, true),
        RT("transfer setup", CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, request<callrequest::SetupTransfer>, answer<callrequest::SetupTransfer>,
           false),
        RT("transfer complete", CtiLineCallTransferCompleteReq, CtiLineCallTransferCompleteRes, request<callrequest::CompleteTransfer>,
           answer<callrequest::CompleteTransfer>, false),
        RT("direct transfer", CtiLineCallDirectTransferReq, CtiLineCallDirectTransferRes, request<callrequest::DirectTransfer>,
           answer<callrequest::DirectTransfer>, false),
        RT("join", CtiLineCallJoinReq, CtiLineCallJoinRes, request<callrequest::JoinCalls>, answer<callrequest::JoinCalls>, false),
        RT("conference setup", CtiLineCallConferenceSetupReq, CtiLineCallConferenceSetupRes, request<callrequest::SetupConference>,
           answer<callrequest::SetupConference>, false),
        RT("conference complete", CtiLineCallConferenceCompleteReq, CtiLineCallConferenceCompleteRes,
           request<callrequest::CompleteConference>, answer<callrequest::CompleteConference>, false),
        RT("drop party", CtiLineCallConferenceDropPartyReq, CtiLineCallConferenceDropPartyRes, request<callrequest::DropParty>,
           answer<callrequest::DropParty>, true),
        RT("pickup", CtiLineCallPickupRequest, CtiLineCallPickupResponse, pickupCall, pickupCallResp, true),
        RT("talkback", CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, request<callrequest::Talkback>, answer<callrequest::Talkback>, false, intercom),
        RT("start monitoring", CtiLineCallStartMonitoringReq, CtiLineCallStartMonitoringRes,
           request<callrequest::StartMonitoring>, answer<callrequest::StartMonitoring>, true),
        RT("start recording", CtiCallStartRecordingReq, CtiCallStartRecordingRes, request<callrequest::StartRecording>,
           answer<callrequest::StartRecording>, false),
        RT("stop recording", CtiCallStopRecordingReq, CtiCallStopRecordingRes, request<callrequest::StopRecording>,
           answer<callrequest::StopRecording>, false),
        RT("monitor update", CtiCallMonitorUpdateReq, CtiCallMonitorUpdateRes, request<callrequest::MonitorUpdate>,
           answer<callrequest::MonitorUpdate>, false),
        RT("media to bridge", CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes,
           request<callrequest::StartMediaToBridge>, answer<callrequest::StartMediaToBridge>, false),
        RT("stop media to bridge", CtiCallStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBRes,
           request<callrequest::StopMediaToBridge>, answer<callrequest::StopMediaToBridge>, false),
        RT("announcement", CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes, request<callrequest::PlayAnnouncement>,
           answer<callrequest::PlayAnnouncement>, true, remote),
        RT("stop announcement", CtiCallStopAnnouncementReq, CtiCallStopAnnouncementRes, request<callrequest::StopAnnouncement>,
           answer<callrequest::StopAnnouncement>, true, remote),
        roundTrip<CtiLineCreatePersistentConnectionReq, CtiLineCreatePersistentConnectionRes, &createPersistent,
                  &ServerLine::createPersistentConnectionResp>("persistent connection", true, remote),
        roundTrip<CtiLineDisconnectPersistentConnectionReq, CtiLineDisconnectPersistentConnectionRes,
                  &disconnectPersistent, &ServerLine::disconnectPersistentConnectionResp>("persistent disconnect",
                                                                                          true, remote),
    };
}
#undef RT

TEST_F(LineTest, EveryCallRequestReachesTheStationAndItsAnswerTheApplication)
{
    for (const CallCase& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        apps[0]->received.clear();
        appHandle = openReady(0);
        c.run(*this);
    }
}

// ---------------------------------------------------------------- refusals of the opened line

// A request sent from app 1 to app 0's line, and how to read its answer.
struct Sent {
    std::function<uint32_t(LineTest&)> fire;
    // Whether app k got exactly the request's answer with this code.
    std::function<bool(LineTest&, int, uint32_t)> answered;
};

struct Refusal {
    const char* name;
    std::function<void(ServerOpenedLine&)> setUp;
    Sent request;
    uint32_t code;   // 0: forwarded
    bool toClient;   // answered to the opened line's session, not the sender
};

template <class Res>
bool answeredWith(LineTest& t, int k, uint32_t code)
{
    const auto got = t.toApp<Res>(k);
    return got.size() == 1 && got[0]->mResult == code && linefields::requestId(*got[0]) == kAppRequestId;
}

template <class Req, class Res, uint32_t (ServerLine::*Entry)(Req&)>
Sent fireFromOther(std::function<void(Req&)> fill = {})
{
    return {[fill](LineTest& t) {
                Req r;
                address(r, t.appHandle, t.app(1));
                if (fill) fill(r);
                return ((*t.line).*Entry)(r);
            },
            &answeredWith<Res>};
}

std::vector<Refusal> refusals()
{
    auto usage = [](uint32_t u) { return [u](ServerOpenedLine& o) { o.mDnUsage = u; }; };
    auto device = [](uint32_t d) { return [d](ServerOpenedLine& o) { o.mDeviceType = d; }; };
    auto state = [](uint32_t s) { return [s](ServerOpenedLine& o) { o.mState = s; }; };
    auto both = [](std::function<void(ServerOpenedLine&)> a, std::function<void(ServerOpenedLine&)> b) {
        return [a, b](ServerOpenedLine& o) {
            a(o);
            b(o);
        };
    };
    auto nothing = [](ServerOpenedLine&) {};
    auto call = [](uint32_t feature, bool remoteInUse) {
        return [=](ServerOpenedLine& o) {
            CCtiApiCtiCallInfo info;
            info.mCallWithFeature = feature;
            info.bCallIsRemoteInUse = remoteInUse;
            o.mCallHandleToCtiCallInfo[kCall] = info;
        };
    };
    typedef CtiLineCallHoldReq Hold;
    typedef CtiLineCallHoldRes HoldRes;
    auto hold = fireFromOther<Hold, HoldRes, &ServerLine::request<callrequest::HoldCall>>();
    auto transfer = fireFromOther<CtiLineCallTransferSetupReq, CtiLineCallTransferSetupRes, &ServerLine::request<callrequest::SetupTransfer>>();
    auto media = fireFromOther<CtiCallStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBRes,
                               &ServerLine::request<callrequest::StartMediaToBridge>>();
    auto pickup = fireFromOther<CtiLineCallPickupRequest, CtiLineCallPickupResponse, &ServerLine::pickupCall>();
    auto talkback = fireFromOther<CtiLineCallTalkbackReq, CtiLineCallTalkbackRes, &ServerLine::request<callrequest::Talkback>>();
    auto announce = fireFromOther<CtiLinePlayAnnouncementReq, CtiLinePlayAnnouncementRes,
                                  &ServerLine::request<callrequest::PlayAnnouncement>>();
    const Sent persistent{[](LineTest& t) {
                              CtiLineCreatePersistentConnectionReq r;
                              address(r, t.appHandle, t.app(1));
                              return t.line->createPersistentConnection(r, &t.router);
                          },
                          &answeredWith<CtiLineCreatePersistentConnectionRes>};
    auto join = [](uint32_t n) {
        return fireFromOther<CtiLineCallJoinReq, CtiLineCallJoinRes, &ServerLine::request<callrequest::JoinCalls>>(
            [n](CtiLineCallJoinReq& r) { r.mNumConsultCalls = n; });
    };
    auto digits = [](int32_t n) {
        return fireFromOther<CtiLinePlayDTMF, CtiLinePlayDTMFRes, &ServerLine::playDTMF>(
            [n](CtiLinePlayDTMF& r) { r.mDtmfList.dtmfListSize = n; });
    };
    auto park = [](CtiCallParkType type) {
        return fireFromOther<CtiLineCallParkReq, CtiLineCallParkRes, &ServerLine::parkCall>(
            [type](CtiLineCallParkReq& r) { r.mCallParkType = type; });
    };
    auto close = fireFromOther<CtiLineCloseCallReq, CtiLineCloseCallRes, &ServerLine::request<callrequest::CloseCall>>();
    auto info = fireFromOther<CtiLineInfoReq, CtiLineInfoRes, &ServerLine::lineInfo>();
    return {
        {"hold on an intercom line even in state start", both(usage(1), state(openedLineState_start)), hold, 0x8CCC009D,
         false},
        {"hold in state start", state(openedLineState_start), hold, 0x8CCC0071, false},
        {"hold while stopping", state(openedLineState_stopping), hold, 0x8CCC0071, false},
        {"hold out of service", state(openedLineState_outOfService), hold, 0x8CCC0076, false},
        {"hold in service", nothing, hold, 0, false},
        {"transfer setup on a route point", device(73), transfer, 0x8CCC0099, true},
        {"transfer setup on an intercom line", usage(1), transfer, 0x8CCC009D, true},
        {"transfer setup on a CTI port", device(72), transfer, 0, false},
        {"media to bridge on a CTI port", device(72), media, 0x8CCC009D, false},
        {"pickup on a route point", device(73), pickup, 0x8CCC009D, false},
        {"pickup on an intercom line", usage(1), pickup, 0, false},
        {"talkback on an ordinary line", nothing, talkback, 0x8CCC009D, false},
        {"persistent connection on a CTI port", device(72), persistent, 0x8CCC0099, false},
        {"persistent connection on a remote device out of service",
         both(device(635), state(openedLineState_outOfService)), persistent, 0x8CCC0076, false},
        {"announcement on a Tavik remote device", device(36235), announce, 0, false},
        {"announcement on a phone", nothing, announce, 0x8CCC0099, false},
        {"join with 16 consult calls", nothing, join(16), 0, false},
        {"join with 17 consult calls", nothing, join(17), 0x8CCC001F, false},
        {"digits 1024", nothing, digits(1024), 0, false},
        {"digits 1025", nothing, digits(1025), 0x8CCC0052, false},
        {"park of a call under barge", call(21, false), park(CtiCallParkType_NonDirected), 0x8CCC0009, false},
        {"park of a call in use elsewhere", call(137, true), park(CtiCallParkType_NonDirected), 0x8CCC0009, false},
        {"directed park", nothing, park(CtiCallParkType_Directed), 0x8CCC0080, false},
        {"park of a call not in the map", nothing, park(CtiCallParkType_NonDirected), 0, false},
        {"close of an unknown call", nothing, close, 0x8CCC0004, true},
        {"close of a known call", call(137, false), close, 0, false},
    };
}

TEST_F(LineTest, OpenedLineGatesAnswerRefusalsThemselvesAndKeepNothing)
{
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        appHandle = openReady(0);
        for (Probe* p : apps) p->received.clear();
        links.sent.clear();
        c.setUp(opened(*this));
        const uint32_t before = line->sNextAsyncID;
        const uint32_t id = c.request.fire(*this);
        rt.drain();
        if (c.code == 0) {
            EXPECT_NE(id, 0u);
            EXPECT_EQ(toStationAny(*this), 1u);
            EXPECT_TRUE(apps[0]->received.empty());
            EXPECT_TRUE(apps[1]->received.empty());
            continue;
        }
        EXPECT_EQ(id, 0u);
        EXPECT_NE(line->sNextAsyncID, before) << "a refused request still takes an async id";
        EXPECT_TRUE(line->mOutstandingLineRequests.empty());
        EXPECT_EQ(toStationAny(*this), 0u);
        const int to = c.toClient ? 0 : 1;
        EXPECT_TRUE(c.request.answered(*this, to, c.code));
        EXPECT_TRUE(apps[1 - to]->received.empty());
    }
}

TEST_F(LineTest, ACallClosedAtTheStationLeavesTheOpenedLineFirst)
{
    appHandle = openReady(0, filter({2, 3, 4}));
    knowCall(*this);
    CtiLineCloseCallReq r;
    address(r, appHandle, app(0));
    EXPECT_NE(line->request<callrequest::CloseCall>(r), 0u);
    EXPECT_FALSE(opened(*this).knowsCall(kCall));
}

TEST_F(LineTest, LineInformationWhileTheStationNodeIsDownIsRefused)
{
    appHandle = openReady(0);
    host->zq.NodeOutOfSvc(kStationNode);
    CtiLineInfoReq r;
    address(r, appHandle, app(1));
    EXPECT_EQ(line->lineInfo(r), 0u);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineInfoRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineInfoRes>(0)[0]->mResult, 0x8CCC001Eu);
    EXPECT_EQ(toApp<CtiLineInfoRes>(0)[0]->mLineHandle, appHandle);
    EXPECT_TRUE(toStation<CtiLineInfoReq>().empty());
}

// ---------------------------------------------------------------- answers the line builds itself

TEST_F(LineTest, ARequestForALineTheApplicationHasNotOpenedIsAnsweredWithItsFields)
{
    appHandle = openReady(0);
    const CCtiApiLineHandle stranger(host->processId().nodeId(), 9998);
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    auto send = [&](auto& r) {
        address(r, stranger, app(1));
        return r;
    };
    const Case cases[] = {
        {"hold: zero handles",
         [&] {
             CtiLineCallHoldReq r;
             send(r);
             EXPECT_EQ(line->request<callrequest::HoldCall>(r), 0u);
             rt.drain();
             const auto got = toApp<CtiLineCallHoldRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0]->mResult, 0x8CCC0071u);
             EXPECT_EQ(got[0]->mAsyncResp, kAppRequestId);
             EXPECT_EQ(got[0]->mCallHandle, CCtiApiCallHandle());
             EXPECT_EQ(got[0]->mLineHandle, CCtiApiLineHandle());
         }},
        {"line information: unknown line",
         [&] {
             CtiLineInfoReq r;
             send(r);
             line->lineInfo(r);
             rt.drain();
             const auto got = toApp<CtiLineInfoRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0]->mResult, 0x8CCC0004u);
             EXPECT_EQ(got[0]->mLineHandle, stranger);
         }},
        {"dial: its call",
         [&] {
             CtiLineCallDialReq r;
             send(r);
             line->request<callrequest::DialCall>(r);
             rt.drain();
             const auto got = toApp<CtiLineCallDialRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0]->mCallHandle, kCall);
             EXPECT_EQ(got[0]->mResult, 0x8CCC0071u);
         }},
        {"conference complete: the consult call",
         [&] {
             CtiLineCallConferenceCompleteReq r;
             send(r);
             r.mConsultCallHandle = kConsultCall;
             line->request<callrequest::CompleteConference>(r);
             rt.drain();
             const auto got = toApp<CtiLineCallConferenceCompleteRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0]->mCallHandle, kConsultCall);
         }},
        {"park: the park number",
         [&] {
             CtiLineCallParkReq r;
             send(r);
             r.mCallParkDN = "8100";
             line->parkCall(r);
             rt.drain();
             const auto got = toApp<CtiLineCallParkRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_STREQ(got[0]->mCallParkDN.c_str(), "8100");
         }},
        {"make call: the session",
         [&] {
             CtiLineCallInitiateReq r;
             send(r);
             line->request<callrequest::InitiateCall>(r);
             rt.drain();
             const auto got = toApp<CtiLineCallInitiateRes>(1);
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0]->mCtiInterface, app(1));
             EXPECT_EQ(got[0]->mLineHandle, CCtiApiLineHandle());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apps[1]->received.clear();
        const uint32_t before = line->sNextAsyncID;
        c.check();
        EXPECT_EQ(line->sNextAsyncID, before);
        EXPECT_TRUE(line->mOutstandingLineRequests.empty());
        EXPECT_EQ(toStationAny(*this), 0u);
    }
}

TEST_F(LineTest, AnswersWithoutARecordOrForAClosedApplicationGoNowhere)
{
    appHandle = openReady(0);
    CtiLineCallHoldRes stray;
    stray.mAsyncResp = 123456;
    stray.mSenderPid = station();
    line->answer<callrequest::HoldCall>(stray);
    rt.drain();
    EXPECT_TRUE(toApp<CtiLineCallHoldRes>(0).empty());

    CtiLineCallHoldReq r;
    address(r, appHandle, app(0));
    const uint32_t id = line->request<callrequest::HoldCall>(r);
    ASSERT_NE(id, 0u);
    line->mOpenedLines.erase(appHandle);
    CtiLineCallHoldRes late;
    late.mAsyncResp = id;
    late.mSenderPid = station();
    line->answer<callrequest::HoldCall>(late);
    expire(10000);
    EXPECT_TRUE(toApp<CtiLineCallHoldRes>(0).empty());
    EXPECT_TRUE(line->mOutstandingLineRequests.empty());
    EXPECT_TRUE(host->got<CtiLineCallHoldRes>().empty()) << "its timer was stopped";
}

// A request the station never answers: its time-out answer goes to the
// manager, which hands it back to the line as the answer; a late answer of
// the station then finds no record.
struct TimeoutCase {
    const char* name;
    bool cleanup;
    uint32_t (*request)(LineTest&);
    void (*answer)(LineTest&, uint32_t, const SdlProcessId&);   // id, sender
    std::vector<uint32_t> (*appResults)(LineTest&);
};

template <class Req, class Res, uint32_t (ServerLine::*Entry)(Req&), void (ServerLine::*Answer)(Res&)>
TimeoutCase timeoutCase(const char* name, bool cleanup)
{
    return {name, cleanup,
            [](LineTest& t) {
                Req r;
                address(r, t.appHandle, t.app(0));
                return ((*t.line).*Entry)(r);
            },
            [](LineTest& t, uint32_t id, const SdlProcessId& sender) {
                for (const Res* timedOut : t.host->got<Res>()) {
                    if (linefields::requestId(*timedOut) != id) continue;
                    Res copy(*timedOut);
                    copy.mSenderPid = sender;
                    ((*t.line).*Answer)(copy);
                    return;
                }
                Res late;
                late.mAsyncResp = id;
                late.mSenderPid = sender;
                ((*t.line).*Answer)(late);
            },
            [](LineTest& t) {
                std::vector<uint32_t> out;
                for (const Res* got : t.toApp<Res>(0)) out.push_back(got->mResult);
                return out;
            }};
}

// A line of its own, with application 0's opened line ready.
void freshLine(LineTest& t)
{
    t.line = std::make_unique<ServerLine>(t.host);
    t.links.sent.clear();
    t.apps[0]->received.clear();
    t.host->received.clear();
    t.handedTimers.clear();
    t.appHandle = t.openReady(0);
}

// The case's request left unanswered: the application gets the time-out
// answer, the station is told to clean up as the case says, and a late
// answer gives nothing.
void timesOut(LineTest& t, const TimeoutCase& c)
{
    const uint32_t id = c.request(t);
    ASSERT_NE(id, 0u);
    t.expire(5000 + 100);
    c.answer(t, id, t.host->processId());
    t.rt.drain();
    EXPECT_EQ(c.appResults(t), std::vector<uint32_t>{0x8CCC0001});
    const auto cleanups = t.toStation<CtiRequestTimerCleanupReq>();
    if (c.cleanup) {
        ASSERT_EQ(cleanups.size(), 1u);
        EXPECT_EQ(cleanups[0]->mAsyncResp, id);
        EXPECT_EQ(cleanups[0]->mLineHandle, t.line->mLocalHandle);
    } else {
        EXPECT_TRUE(cleanups.empty());
    }
    t.host->received.clear();
    c.answer(t, id, station());
    t.rt.drain();
    EXPECT_EQ(c.appResults(t).size(), 1u) << "the late answer gives nothing";
}

TEST_F(LineTest, ARequestTheStationNeverAnswersTimesOutForTheApplication)
{
    const TimeoutCase cases[] = {
        timeoutCase<CtiLineCallHoldReq, CtiLineCallHoldRes, &ServerLine::request<callrequest::HoldCall>, &ServerLine::answer<callrequest::HoldCall>>("hold",
                                                                                                             true),
        timeoutCase<CtiLineCallDialReq, CtiLineCallDialRes, &ServerLine::request<callrequest::DialCall>, &ServerLine::answer<callrequest::DialCall>>("dial",
                                                                                                             false),
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshLine(*this);
        timesOut(*this, c);
    }
}

// ---------------------------------------------------------------- the call requests, from their description

// Every call request as its one description gives it to the
// line: relayed to the station and answered back with the application's id
// and, as the row says, its line handle; and once more left unanswered, when
// its time-out answer reaches the manager, the station is told to clean up
// as the row says, and a late answer gives nothing.
struct DescribedCase {
    const char* name;
    linefamily::Gate gate;
    CallCase roundTrip;
    TimeoutCase timeout;
};

TEST_F(LineTest, EveryDescribedCallRequestIsRelayedAnsweredAndTimedOut)
{
    using linefamily::Gate;
    std::vector<DescribedCase> cases;
    forEachCall(CallRequestList{}, [&cases]<class Call>(std::type_identity<Call>) {
        using Req = typename Call::Request;
        using Res = typename Call::Answer;
        constexpr const CallRequest& row = callRow<Call>();
        cases.push_back({Req::myType.name(), row.line.gate,
                         roundTrip<Req, Res, &ServerLine::request<Call>, &ServerLine::answer<Call>>(
                             Req::myType.name(), row.line.restoresLineHandle),
                         timeoutCase<Req, Res, &ServerLine::request<Call>, &ServerLine::answer<Call>>(
                             Req::myType.name(), row.timeout.stationCleanup)});
    });
    // What each gate asks of the opened line for the request to pass; every
    // request's call is one the application knows.
    auto ready = [&](Gate gate) {
        freshLine(*this);
        knowCall(*this);
        if (gate == Gate::NotIntercom) opened(*this).mDnUsage = 1;
        if (gate == Gate::Announcement) remoteDevice(*this);
    };
    for (const DescribedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ready(c.gate);
        c.roundTrip.run(*this);
        ready(c.gate);
        timesOut(*this, c.timeout);
    }
}

// ---------------------------------------------------------------- members with checks of the line

TEST_F(LineTest, AnIntercomLineCallsOnlyItsSpeedDialWhileActive)
{
    struct Case {
        const char* name;
        bool active;
        const char* called;
        uint32_t code;   // 0: relayed
    };
    const Case cases[] = {
        {"the speed-dial number", true, "7001", 0},
        {"no number", true, "", 0},
        {"another number", true, "7002", 0x8CCC00ED},
        {"a longer number", true, "70011", 0x8CCC00ED},
        {"intercom inactive", false, "7001", 0x8CCC009D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        apps[0]->received.clear();
        appHandle = openReady(0);
        line->mDnUsage = 1;
        opened(*this).mDnUsage = 1;
        line->mIntercomActiveStatus = c.active;
        line->mbIntercomOverride = false;
        line->mDbIntercomSpeeddial.mSpeeddial = "7001";
        line->mCurrentIntercomSpeeddial.mSpeeddial = "7999";
        CtiLineCallInitiateReq r;
        address(r, appHandle, app(0));
        r.mCallParms.calledParty = c.called;
        const uint32_t id = line->request<callrequest::InitiateCall>(r);
        rt.drain();
        if (c.code == 0) {
            EXPECT_NE(id, 0u);
            EXPECT_EQ(toStation<CtiLineCallInitiateReq>().size(), 1u);
            continue;
        }
        EXPECT_EQ(id, 0u);
        EXPECT_TRUE(toStation<CtiLineCallInitiateReq>().empty());
        const auto got = toApp<CtiLineCallInitiateRes>(0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->mResult, c.code);
        EXPECT_EQ(got[0]->mCtiInterface, app(0));
    }
}

TEST_F(LineTest, ClosingACallAnotherApplicationKnowsStaysAtTheLine)
{
    appHandle = openReady(0, filter({2, 3, 4}));
    const CCtiApiLineHandle second = open(1, filter({2, 3, 4}));
    ServerOpenedLine& other = *line->openedLine(second);
    other.mState = openedLineState_inService;
    knowCall(*this);
    other.mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo();
    links.sent.clear();
    CtiLineCloseCallReq r;
    address(r, appHandle, app(0));
    EXPECT_EQ(line->request<callrequest::CloseCall>(r), 0u);
    rt.drain();
    const auto got = toApp<CtiLineCloseCallRes>(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->mResult, 0u);
    EXPECT_EQ(got[0]->mAsyncResp, kAppRequestId);
    EXPECT_EQ(got[0]->mCallHandle, kCall);
    EXPECT_EQ(got[0]->mLineHandle, appHandle);
    EXPECT_TRUE(toStation<CtiLineCloseCallReq>().empty());
    EXPECT_FALSE(opened(*this).knowsCall(kCall));
    EXPECT_TRUE(other.knowsCall(kCall));
    EXPECT_TRUE(line->mOutstandingLineRequests.empty());
}

TEST_F(LineTest, PersistentConnectionsWaitForTheLineToBeReady)
{
    appHandle = open(0);
    remoteDevice(*this);
    CtiLineCreatePersistentConnectionReq create;
    address(create, appHandle, app(0));
    EXPECT_EQ(line->createPersistentConnection(create, &router), 0u);
    CtiLineDisconnectPersistentConnectionReq drop;
    address(drop, appHandle, app(0));
    EXPECT_EQ(line->disconnectPersistentConnection(drop, &router), 0u);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineCreatePersistentConnectionRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineCreatePersistentConnectionRes>(0)[0]->mResult, 0x8CCC0076u);
    EXPECT_EQ(toApp<CtiLineCreatePersistentConnectionRes>(0)[0]->mCtiInterface, app(0));
    ASSERT_EQ(toApp<CtiLineDisconnectPersistentConnectionRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineDisconnectPersistentConnectionRes>(0)[0]->mResult, 0x8CCC0076u);
    EXPECT_EQ(toApp<CtiLineDisconnectPersistentConnectionRes>(0)[0]->mCallHandle, kCall);
    EXPECT_EQ(toStationAny(*this), 0u);
}

TEST_F(LineTest, AForwardedRingerRequestSetsTheLinesRingOverride)
{
    appHandle = openReady(0);
    line->mRingOverride = 0;
    opened(*this).mDnUsage = 1;
    CtiLineRingerReq refused;
    address(refused, appHandle, app(0));
    refused.mRingOverride = static_cast<CtiRingOverride>(2);
    EXPECT_EQ(line->setRinger(refused), 0u);
    EXPECT_EQ(line->mRingOverride, 0u);
    opened(*this).mDnUsage = 0;
    CtiLineRingerReq sent(refused);
    EXPECT_NE(line->setRinger(sent), 0u);
    EXPECT_EQ(line->mRingOverride, 2u);
}

}  // namespace
}  // namespace linetest

namespace linetest {
namespace {

// An intercom line with two applications; the configured speed dial 7001.
class IntercomTest : public LineTest {
public:
    void SetUp() override
    {
        LineTest::SetUp();
        prepare();
    }
    void prepare()
    {
        line = std::make_unique<ServerLine>(host);
        nodes = CtiZqList();
        appHandle = openReady(0);
        second = open(1);
        for (const CCtiApiLineHandle& h : {appHandle, second}) {
            line->openedLine(h)->mState = openedLineState_inService;
            line->openedLine(h)->mDnUsage = 1;
        }
        line->mDnUsage = 1;
        line->mIntercomActiveStatus = true;
        line->mbIntercomOverride = false;
        line->mAppLHWithIntercomOverride = CCtiApiLineHandle();
        line->mDbIntercomSpeeddial.mSpeeddial = "7001";
        line->mCurrentIntercomSpeeddial = line->mDbIntercomSpeeddial;
        nodes.NodeInSvc(kStationNode);
        links.sent.clear();
        for (Probe* p : apps) p->received.clear();
    }
    uint32_t change(int k, const char* number, bool override)
    {
        CtiLineChangeIntercomSpeeddialReq r;
        address(r, k == 0 ? appHandle : second, app(k));
        r.mLocalLineHandle = line->mLocalHandle;
        r.mIntercomSpeeddial.mSpeeddial = number;
        r.mbOverrideIntercomSpeeddial = override;
        const uint32_t id = line->changeIntercomSpeeddialReq(r, nodes);
        rt.drain();
        return id;
    }
    void stationAnswers(uint32_t id, bool override, const char* current)
    {
        CtiLineChangeIntercomSpeeddialRes a;
        a.mAsyncResp = id;
        a.mLineHandle = line->mLocalHandle;
        a.mbAppOverrideIntercomSpeeddial = override;
        a.mCurrSpeeddial.mSpeeddial = current;
        a.mSenderPid = station();
        line->changeIntercomSpeeddialRes(a);
        rt.drain();
    }
    uint32_t lastResult(int k) const
    {
        const auto got = toApp<CtiLineChangeIntercomSpeeddialRes>(k);
        return got.empty() ? 0xFFFFFFFF : got.back()->mResult;
    }

    CCtiApiLineHandle second;
    CtiZqList nodes;
};

TEST_F(IntercomTest, OneApplicationHoldsTheOverrideUntilItGivesItBack)
{
    const uint32_t first = change(0, "", true);
    ASSERT_NE(first, 0u);
    ASSERT_EQ(toStation<CtiLineChangeIntercomSpeeddialReq>().size(), 1u);
    EXPECT_EQ(toStation<CtiLineChangeIntercomSpeeddialReq>()[0]->mAsyncResp, first);
    EXPECT_EQ(toStation<CtiLineChangeIntercomSpeeddialReq>()[0]->mCtiInterface, host->processId());
    stationAnswers(first, true, "7100");
    EXPECT_EQ(lastResult(0), 0u);
    EXPECT_EQ(toApp<CtiLineChangeIntercomSpeeddialRes>(0).back()->mAsyncResp, kAppRequestId);
    EXPECT_EQ(toApp<CtiLineChangeIntercomSpeeddialRes>(0).back()->mLineHandle, appHandle);
    EXPECT_TRUE(line->mbIntercomOverride);
    EXPECT_STREQ(line->mCurrentIntercomSpeeddial.mSpeeddial.c_str(), "7100");
    EXPECT_EQ(line->mAppLHWithIntercomOverride, appHandle);

    EXPECT_EQ(change(1, "", true), 0u);
    EXPECT_EQ(lastResult(1), 0x8CCC00DBu);
    EXPECT_EQ(toApp<CtiLineChangeIntercomSpeeddialRes>(1).back()->mLineHandle, second);
    EXPECT_EQ(toStation<CtiLineChangeIntercomSpeeddialReq>().size(), 1u);

    // Given back, the request asks for the configured number, which digit
    // analysis checks first.
    nodes.SetCurrentNode(kStationNode);
    const uint32_t back = change(0, "", false);
    ASSERT_NE(back, 0u);
    const auto da = links.toProcess<DaReq>(SdlProcessId(kStationNode, 100, "Da", 0, 1));
    ASSERT_EQ(da.size(), 1u);
    EXPECT_STREQ(da[0]->varDaReqMsg.dialedDigits.digits(), "7001");
    stationAnswers(back, false, "7100");
    EXPECT_FALSE(line->mbIntercomOverride);
    EXPECT_STREQ(line->mCurrentIntercomSpeeddial.mSpeeddial.c_str(), "7001");
    EXPECT_EQ(line->mAppLHWithIntercomOverride, CCtiApiLineHandle());
}

TEST_F(IntercomTest, SpeedDialChangesByCase)
{
    struct Case {
        const char* name;
        std::function<void(IntercomTest&)> setUp;
        const char* number;
        bool override;
        uint32_t code;        // 0: sent on
        const char* toDa;     // the number digit analysis gets, or null when it goes to the station
    };
    const Case cases[] = {
        {"inactive intercom", [](IntercomTest& t) { t.line->mIntercomActiveStatus = false; }, "", true, 0x8CCC009D,
         nullptr},
        {"an ordinary line", [](IntercomTest& t) { t.line->openedLine(t.appHandle)->mDnUsage = 0; }, "", true,
         0x8CCC009D, nullptr},
        {"a number without a current node", [](IntercomTest& t) { t.nodes.SetCurrentNode(0); }, "7200", true, 0x8CCC0017, nullptr},
        {"a number to digit analysis", [](IntercomTest& t) { t.nodes.SetCurrentNode(kStationNode); }, "7200", true, 0,
         "7200"},
        {"given back: the configured number to digit analysis",
         [](IntercomTest& t) { t.nodes.SetCurrentNode(kStationNode); }, "7200", false, 0, "7001"},
        {"an empty number to the station", [](IntercomTest&) {}, "", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.setUp(*this);
        const uint32_t id = change(0, c.number, c.override);
        if (c.code != 0) {
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(lastResult(0), c.code);
            EXPECT_TRUE(links.sent.empty());
            continue;
        }
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(apps[0]->received.empty());
        CtiLineRequest record;
        EXPECT_TRUE(line->findRequest(id, record));
        const auto da = links.toProcess<DaReq>(SdlProcessId(kStationNode, 100, "Da", 0, 1));
        if (!c.toDa) {
            EXPECT_TRUE(da.empty());
            EXPECT_EQ(toStation<CtiLineChangeIntercomSpeeddialReq>().size(), 1u);
            continue;
        }
        ASSERT_EQ(da.size(), 1u);
        EXPECT_EQ(da[0]->varDaReqMsg.requestID, id);
        EXPECT_STREQ(da[0]->varDaReqMsg.dialedDigits.digits(), c.toDa);
        EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mDaResP.contains(id));
        EXPECT_TRUE(line->openedLine(appHandle)->mSeldom.get().mPendingChangeSpeeddialReq.contains(id));
        EXPECT_TRUE(toStation<CtiLineChangeIntercomSpeeddialReq>().empty());
    }
}

}  // namespace
}  // namespace linetest
