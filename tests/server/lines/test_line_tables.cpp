// The line objects' state tables: which states run each operation, and what
// the pairs that once were dropped without a word do now.

#include "server/lines/LineSignalFields.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

constexpr uint32_t kTablesRequestId = 91;
constexpr uint32_t kTablesOutOfService = 0x8CCC0076;

ServerOpenedLine& opened(LineTest& t, const CCtiApiLineHandle& app) { return *t.line->openedLine(app); }

TEST(LineTables, ARedirectAnswersItsApplicationInEveryState)
{
    for (uint32_t op = 0; op < RedirectCall::kOps; ++op)
        for (uint32_t s = 0; s < RedirectCall::kStates; ++s) {
            SCOPED_TRACE(RedirectCall::stateText(s));
            const bool runs = RedirectCall::table().find(op, s) == &RedirectCall::star_run;
            const bool expected = op == RedirectCall::opRedirectRequest ? s == redirectCallState_start
                                                                         : s == redirectCallState_inService;
            EXPECT_EQ(runs, expected) << "operation " << op;
        }
    EXPECT_EQ(RedirectCall::table().find(RedirectCall::opRedirectRequest, redirectCallState_inService),
              &RedirectCall::inService_secondRequest);
}

template <class Req>
void addressed(Req& r, const CCtiApiLineHandle& appLine, const SdlProcessId& sender)
{
    if constexpr (requires { r.mAppLineHandle; })
        r.mAppLineHandle = appLine;
    else
        r.mLineHandle = appLine;
    linefields::setRequestId(r, kTablesRequestId);
    if constexpr (requires { r.mCtiInterface; }) r.mCtiInterface = sender;
    r.mSenderPid = sender;
}

// A request the line once dropped: sent, and its answer's result read back.
struct RefusedRequest {
    const char* name;
    std::function<void(LineTest&)> send;
    std::function<std::vector<uint32_t>(const LineTest&)> results;
};

template <class Req, class Res>
RefusedRequest refusedRequest(const char* name, std::function<void(LineTest&, Req&)> entry)
{
    return {name,
            [entry](LineTest& t) {
                Req r;
                addressed(r, t.appHandle, t.app(0));
                entry(t, r);
            },
            [](const LineTest& t) {
                std::vector<uint32_t> out;
                for (const Res* a : t.toApp<Res>(0)) {
                    EXPECT_EQ(linefields::requestId(*a), kTablesRequestId);
                    out.push_back(a->mResult);
                }
                return out;
            }};
}

std::vector<RefusedRequest> requestsOnceDropped()
{
    return {
        refusedRequest<CtiLineCallAnswerReq, CtiLineCallAnswerRes>(
            "answer", [](LineTest& t, CtiLineCallAnswerReq& r) { EXPECT_EQ(t.line->request<callrequest::AnswerCall>(r), 0u); }),
        refusedRequest<CtiLineCallInitiateReq, CtiLineCallInitiateRes>(
            "initiate", [](LineTest& t, CtiLineCallInitiateReq& r) { EXPECT_EQ(t.line->request<callrequest::InitiateCall>(r), 0u); }),
        refusedRequest<CtiLineSetForwardReq, CtiLineSetForwardRes>(
            "set forward",
            [](LineTest& t, CtiLineSetForwardReq& r) { EXPECT_EQ(t.line->setCFWD(r, CtiZqList()), 0u); }),
        refusedRequest<CtiLineGetForwardInfoReq, CtiLineGetForwardInfoRes>(
            "forward information", [](LineTest& t, CtiLineGetForwardInfoReq& r) { t.line->getCFWDInfo(r); }),
        refusedRequest<CtiLineSetMessageWaitingReq, CtiLineSetMessageWaitingRes>(
            "message waiting",
            [](LineTest& t, CtiLineSetMessageWaitingReq& r) { EXPECT_EQ(t.line->setMWI(r, CtiZqList()), 0u); }),
        refusedRequest<CtiLineCallRedirectReq, CtiLineCallRedirectRes>("redirect",
                                                                        [](LineTest& t, CtiLineCallRedirectReq& r) {
                                                                            bool delayed = true;
                                                                            EXPECT_EQ(t.line->redirectCall(r, 0, delayed), 0u);
                                                                            EXPECT_FALSE(delayed);
                                                                        }),
    };
}

// While the line asks where its device is, a request was dropped and its
// application waited in vain: it is answered out of service now, and
// nothing reaches a station.
TEST_F(LineTest, ARequestWhileTheLineAsksForTheRegistrationIsAnsweredOutOfService)
{
    for (const RefusedRequest& c : requestsOnceDropped()) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        appHandle = open(0);
        ASSERT_EQ(line->mState, LineState_gettingRegistrationStatus);
        apps[0]->received.clear();
        links.sent.clear();
        c.send(*this);
        rt.drain();
        EXPECT_EQ(c.results(*this), std::vector<uint32_t>{kTablesOutOfService});
        EXPECT_TRUE(line->mOutstandingLineRequests.empty());
        EXPECT_TRUE(links.sent.empty());
    }
}

// Message waiting is refused also while the line waits for the device's
// registration notice; before, it was dropped there too.
TEST_F(LineTest, MessageWaitingWhileTheLineWaitsForTheRegistrationNoticeIsAnsweredOutOfService)
{
    appHandle = open(0);
    registered(DeviceRegistration_Paused);
    ASSERT_EQ(line->mState, LineState_waitingForRegStatusNotify);
    apps[0]->received.clear();
    CtiLineSetMessageWaitingReq r;
    addressed(r, appHandle, app(0));
    EXPECT_EQ(line->setMWI(r, CtiZqList()), 0u);
    rt.drain();
    auto answers = toApp<CtiLineSetMessageWaitingRes>(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->mResult, kTablesOutOfService);
}

// After call control closed the line, a close or an open that reaches it
// before the manager removes it was dropped without an answer.
TEST_F(LineTest, ACloseOrAnOpenOfALineClosedAtCallControlIsAnswered)
{
    appHandle = openReady(0);
    CtiLineCloseNotify close;
    close.lineHandle = line->mLocalHandle;
    close.closeReason = CtiLineCloseReason_UndefinedLine;
    ASSERT_TRUE(line->closeNotify(close));
    ASSERT_EQ(line->mState, LineState_closing);
    rt.drain();
    apps[0]->received.clear();
    apps[1]->received.clear();

    CtiLineCloseLineReq closeLine;
    closeLine.mLineHandle = appHandle;
    closeLine.mAsyncResp = kTablesRequestId;
    closeLine.mSenderPid = app(0);
    EXPECT_TRUE(line->closeLine(closeLine));
    CtiLineOpenLineReq reopen = openRequest(1, kTablesRequestId);
    EXPECT_EQ(line->openLine(reopen, &router), CCtiApiLineHandle());
    rt.drain();

    auto closed = toApp<CtiLineCloseLineRes>(0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]->mResult, 0u);
    EXPECT_EQ(closed[0]->mAsyncResp, kTablesRequestId);
    EXPECT_EQ(closed[0]->mLineHandle, appHandle);
    auto opened = toApp<CtiLineOpenLineRes>(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->mResult, kTablesOutOfService);
    EXPECT_EQ(opened[0]->mAsyncResp, kTablesRequestId);
    EXPECT_TRUE(line->mOpenedLines.empty());
}

// Call control's close notice while the line still asks where its device
// is has nothing to close at a station: the line and its opened line stay,
// and no application hears a close.
TEST_F(LineTest, ACloseNoticeWhileTheLineAsksForTheRegistrationLeavesTheLineAsItIs)
{
    appHandle = open(0);
    apps[0]->received.clear();
    CtiLineCloseNotify close;
    close.lineHandle = line->mLocalHandle;
    close.closeReason = CtiLineCloseReason_UndefinedLine;
    EXPECT_FALSE(line->closeNotify(close));
    rt.drain();
    EXPECT_EQ(line->mState, LineState_gettingRegistrationStatus);
    EXPECT_EQ(line->mOpenedLines.size(), 1u);
    EXPECT_TRUE(apps[0]->received.empty());
    registered();
    EXPECT_EQ(line->mState, LineState_opening);
}

// Each state's rows seen from outside the table: a line put in each state
// with application 0's opened line ready, then a call request (the station
// hears it, or the application is answered out of service at once), the
// persistent connection served only while ready (else out of service, and
// once admitted, refused by its remote-device gate instead), and the
// station's answer to a request filed while ready (handed to the
// application, or held for its timer with its record kept).
TEST_F(LineTest, EachLineStateServesRefusesOrHoldsWhatReachesIt)
{
    struct Case {
        LineState state;
        bool requestGoesOn;
        bool readyRequestGoesOn;
        bool answerHeld;
    };
    const Case cases[] = {
        {LineState_start, true, false, false},
        {LineState_gettingRegistrationStatus, false, false, true},
        {LineState_Unregistered, true, false, false},
        {LineState_opening, true, false, false},
        {LineState_ready, true, true, false},
        {LineState_waitingForRegStatusNotify, true, false, false},
        {LineState_closing, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ServerLine::stateText(c.state));
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        apps[0]->received.clear();
        appHandle = openReady(0);

        // A request filed while ready, whose answer comes in the state.
        CtiLineCallDialReq filed;
        addressed(filed, appHandle, app(0));
        const uint32_t filedId = line->request<callrequest::DialCall>(filed);
        ASSERT_NE(filedId, 0u);
        line->mState = c.state;
        rt.drain();
        links.sent.clear();
        apps[0]->received.clear();

        CtiLineCallHoldReq hold;
        addressed(hold, appHandle, app(0));
        line->request<callrequest::HoldCall>(hold);
        rt.drain();
        const auto holdAnswers = toApp<CtiLineCallHoldRes>(0);
        if (c.requestGoesOn) {
            EXPECT_EQ(toStation<CtiLineCallHoldReq>().size(), 1u);
            EXPECT_TRUE(holdAnswers.empty());
        } else {
            EXPECT_TRUE(toStation<CtiLineCallHoldReq>().empty());
            ASSERT_EQ(holdAnswers.size(), 1u);
            EXPECT_EQ(holdAnswers[0]->mResult, kTablesOutOfService);
        }

        CtiLineCreatePersistentConnectionReq persistent;
        addressed(persistent, appHandle, app(0));
        EXPECT_EQ(line->createPersistentConnection(persistent, nullptr), 0u);
        rt.drain();
        const auto persistentAnswers = toApp<CtiLineCreatePersistentConnectionRes>(0);
        ASSERT_EQ(persistentAnswers.size(), 1u);
        if (c.readyRequestGoesOn)
            EXPECT_NE(persistentAnswers[0]->mResult, kTablesOutOfService);
        else
            EXPECT_EQ(persistentAnswers[0]->mResult, kTablesOutOfService);

        CtiLineCallDialRes answer;
        answer.mAsyncResp = filedId;
        answer.mSenderPid = station();
        line->answer<callrequest::DialCall>(answer);
        rt.drain();
        CtiLineRequest record;
        EXPECT_EQ(line->findRequest(filedId, record), c.answerHeld);
        EXPECT_EQ(toApp<CtiLineCallDialRes>(0).size(), c.answerHeld ? 0u : 1u);
    }
}

// What the line tells the station of its own, when an opened line closes
// and the union of the rest changes: the auto-accept reaches the station
// only while the line is ready; the filter too, and while the line opens
// it waits to be sent once it is open.
TEST_F(LineTest, AClosedOpenUpdatesTheStationOnlyWhileTheLineIsReady)
{
    struct Case {
        LineState state;
        bool sent;
        bool filterKept;   // waits for the open to finish
    };
    const Case cases[] = {
        {LineState_ready, true, false},
        {LineState_opening, false, true},
        {LineState_Unregistered, false, false},
        {LineState_gettingRegistrationStatus, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ServerLine::stateText(c.state));
        line = std::make_unique<ServerLine>(host);
        links.sent.clear();
        const CCtiApiLineHandle first = openReady(0, filter({3, 4}));
        appHandle = openReady(1, filter({3}));
        opened(*this, first).mAutoAcceptCallStatus = CtiAutoAccept_On;
        line->mAutoAcceptCallStatus = 1;
        line->mFilterUpdateNeeded = false;
        line->mState = c.state;
        rt.drain();
        links.sent.clear();
        CtiLineCloseLineReq close;
        close.mLineHandle = first;
        close.mSenderPid = app(0);
        line->closeLine(close);
        rt.drain();
        EXPECT_EQ(toStation<CtiUpdateLineFilterBitmapReq>().size(), c.sent ? 1u : 0u);
        EXPECT_EQ(toStation<CtiLineUpdateAutoAcceptCallStatusReq>().size(), c.sent ? 1u : 0u);
        EXPECT_EQ(line->mFilterUpdateNeeded, c.filterKept);
    }
}

// An application's request is answered in every state of its opened line:
// it goes on to the station in service, and is refused out of service or
// when the line is not open.
TEST_F(LineTest, AnOpenedLineAnswersARequestInEveryState)
{
    const struct {
        uint32_t state;
        uint32_t code;   // 0: on to the station
    } cases[] = {
        {openedLineState_start, ServerOpenedLine::kRefusedNotOpen},
        {openedLineState_outOfService, ServerOpenedLine::kRefusedOutOfService},
        {openedLineState_inService, 0},
        {openedLineState_stopping, ServerOpenedLine::kRefusedNotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ServerOpenedLine::stateText(c.state));
        line = std::make_unique<ServerLine>(host);
        appHandle = openReady(0);
        opened(*this, appHandle).mState = c.state;
        rt.drain();
        links.sent.clear();
        apps[0]->received.clear();
        CtiLineCallHoldReq hold;
        addressed(hold, appHandle, app(0));
        line->request<callrequest::HoldCall>(hold);
        rt.drain();
        const auto answers = toApp<CtiLineCallHoldRes>(0);
        EXPECT_EQ(toStation<CtiLineCallHoldReq>().size(), c.code == 0 ? 1u : 0u);
        if (c.code == 0) {
            EXPECT_TRUE(answers.empty());
        } else {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0]->mResult, c.code);
        }
    }
}

// Each request the opened line gates has rows of its own: out of service,
// before the line is open and while it stops, each is answered with the
// state's code and nothing reaches a station; in service none is refused.
TEST_F(LineTest, EachRequestOfAnOpenedLineIsAnsweredByItsState)
{
    const RefusedRequest requests[] = {
        refusedRequest<CtiLineCallAnswerReq, CtiLineCallAnswerRes>(
            "call request", [](LineTest& t, CtiLineCallAnswerReq& r) { t.line->request<callrequest::AnswerCall>(r); }),
        refusedRequest<CtiLineSetMessageWaitingReq, CtiLineSetMessageWaitingRes>(
            "message waiting", [](LineTest& t, CtiLineSetMessageWaitingReq& r) { t.line->setMWI(r, CtiZqList()); }),
        refusedRequest<CtiLineCallRedirectReq, CtiLineCallRedirectRes>("redirect",
                                                                        [](LineTest& t, CtiLineCallRedirectReq& r) {
                                                                            bool delayed = false;
                                                                            t.line->redirectCall(r, 0, delayed);
                                                                        }),
    };
    const struct {
        uint32_t state;
        uint32_t code;   // 0: not refused
    } states[] = {
        {openedLineState_start, ServerOpenedLine::kRefusedNotOpen},
        {openedLineState_outOfService, ServerOpenedLine::kRefusedOutOfService},
        {openedLineState_inService, 0},
        {openedLineState_stopping, ServerOpenedLine::kRefusedNotOpen},
    };
    for (const RefusedRequest& c : requests)
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(c.name) + ", " + ServerOpenedLine::stateText(s.state));
            line = std::make_unique<ServerLine>(host);
            appHandle = openReady(0);
            opened(*this, appHandle).mState = s.state;
            rt.drain();
            links.sent.clear();
            apps[0]->received.clear();
            c.send(*this);
            rt.drain();
            const std::vector<uint32_t> results = c.results(*this);
            if (s.code != 0) {
                EXPECT_EQ(results, std::vector<uint32_t>{s.code});
                EXPECT_TRUE(links.sent.empty());
            } else {
                for (const uint32_t r : results) {
                    EXPECT_NE(r, ServerOpenedLine::kRefusedNotOpen);
                    EXPECT_NE(r, ServerOpenedLine::kRefusedOutOfService);
                }
            }
        }
}

// The snapshot's answer is held while the line asks where its device is
// and also while it waits for the device's registration notice; in the
// other states a refused snapshot ends in the completed event.
TEST_F(LineTest, ASnapshotAnswerIsHeldWhileTheLineWaitsForItsRegistration)
{
    const struct {
        LineState state;
        bool held;
    } cases[] = {
        {LineState_ready, false},
        {LineState_opening, false},
        {LineState_waitingForRegStatusNotify, true},
        {LineState_gettingRegistrationStatus, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ServerLine::stateText(c.state));
        line = std::make_unique<ServerLine>(host);
        appHandle = openReady(0, filter({3, 4, 8, 24}));
        line->mState = c.state;
        rt.drain();
        apps[0]->received.clear();
        CtiExistingCallEventRes res;
        res.lineHandle = line->mLocalHandle;
        res.routingHandle = appHandle;
        res.mResult = 0x8CCC0042;
        line->existingCallEventRes(res);
        rt.drain();
        EXPECT_EQ(toApp<CtiExistingCallCompletedNotify>(0).size(), c.held ? 0u : 1u);
    }
}

// An opened line takes a call's media event only in service.
TEST_F(LineTest, AnOpenedLineTakesAMediaEventOnlyInService)
{
    for (const uint32_t state : std::initializer_list<uint32_t>{openedLineState_start, openedLineState_outOfService, openedLineState_inService,
                                 openedLineState_stopping}) {
        SCOPED_TRACE(ServerOpenedLine::stateText(state));
        line = std::make_unique<ServerLine>(host);
        appHandle = openReady(0, filter({33}));
        ServerOpenedLine& app0 = opened(*this, appHandle);
        app0.mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo();
        app0.mState = state;
        rt.drain();
        apps[0]->received.clear();
        CtiCallRecordingStartedNotify event;
        event.mCallHandle = kCall;
        line->fanOutMediaEvent(event, event.mLineHandle, kCall, 33, "CtiCallRecordingStartedNotify");
        rt.drain();
        EXPECT_EQ(toApp<CtiCallRecordingStartedNotify>(0).size(), state == openedLineState_inService ? 1u : 0u);
    }
}

}  // namespace
}  // namespace linetest
