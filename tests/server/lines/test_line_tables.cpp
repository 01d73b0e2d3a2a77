// The line objects' state tables: which states run each operation, and what
// the pairs that once were dropped without a word do now.

#include "server/lines/LineSignalFields.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

constexpr uint32_t kTablesRequestId = 91;
constexpr uint32_t kTablesOutOfService = 0x8CCC0076;

// The states whose bit is set run the operation's body; the rest refuse it.
TEST(LineTables, EachOperationRunsInTheStatesItServes)
{
    struct Case {
        ServerLine::Op op;
        uint32_t runs;   // bit n: state n
    };
    // start, getting the registration status, unregistered, opening, ready,
    // waiting for the registration notice, closing.
    const Case cases[] = {
        {ServerLine::opEvent, 0x7D},        {ServerLine::opNarrowEvent, 0x5D}, {ServerLine::opRequest, 0x7D},
        {ServerLine::opNarrowRequest, 0x5D}, {ServerLine::opReadyRequest, 0x10}, {ServerLine::opAnswer, 0x7D},
        {ServerLine::opNarrowAnswer, 0x5D},  {ServerLine::opUpdateAutoAccept, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ServerLine::opText(c.op));
        for (uint32_t s = 0; s < ServerLine::kStates; ++s)
            EXPECT_EQ(ServerLine::table().find(c.op, s) == &ServerLine::star_run, ((c.runs >> s) & 1) != 0)
                << ServerLine::stateText(s);
    }
    // Out of range, a pair still gets the refusal, never nothing.
    EXPECT_EQ(ServerLine::table().find(ServerLine::kOps, 0), &ServerLine::refused);
    EXPECT_EQ(ServerLine::table().find(ServerLine::opEvent, ServerLine::kStates), &ServerLine::refused);
}

TEST(LineTables, AnOpenedLineAnswersARequestInEveryState)
{
    const struct {
        uint32_t state;
        ServerOpenedLine::Table::Handler handler;
    } cases[] = {
        {openedLineState_start, &ServerOpenedLine::notOpen_request},
        {openedLineState_outOfService, &ServerOpenedLine::outOfService_request},
        {openedLineState_inService, &ServerOpenedLine::star_run},
        {openedLineState_stopping, &ServerOpenedLine::notOpen_request},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerOpenedLine::table().find(ServerOpenedLine::opRequest, c.state), c.handler)
            << ServerOpenedLine::stateText(c.state);
}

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

}  // namespace
}  // namespace linetest
