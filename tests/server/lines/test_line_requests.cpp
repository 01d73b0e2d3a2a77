// A line's outstanding requests: time-outs of every kind, answers that come
// in time, the clean-up, filter changes and auto-accept.

#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

constexpr int64_t kTimeoutMs = 5000;   // the open request's 5 seconds

struct TimeoutCase {
    const char* kind;
    uint32_t requestType;
    const char* answer;
    bool toManager;
    int handle;   // 0 none, 1 application, 2 local
    bool cleanup;
};

template <class Req>
uint32_t idOf()
{
    return Req::myType.id;
}

std::vector<TimeoutCase> timeoutCases()
{
    return {
        {"initiate", idOf<CtiLineCallInitiateReq>(), "CtiLineCallInitiateRes", true, 0, true},
        {"accept", idOf<CtiLineCallAcceptReq>(), "CtiLineCallAcceptRes", true, 0, false},
        {"answer", idOf<CtiLineCallAnswerReq>(), "CtiLineCallAnswerRes", true, 0, true},
        {"disconnect", idOf<CtiLineCallDisconnectReq>(), "CtiLineCallDisconnectRes", true, 0, false},
        {"dial", idOf<CtiLineCallDialReq>(), "CtiLineCallDialRes", true, 0, false},
        {"hold", idOf<CtiLineCallHoldReq>(), "CtiLineCallHoldRes", true, 0, true},
        {"retrieve", idOf<CtiLineCallHoldRetrieveReq>(), "CtiLineCallHoldRetrieveRes", true, 0, true},
        {"park", idOf<CtiLineCallParkReq>(), "CtiLineCallParkRes", true, 0, true},
        {"unpark", idOf<CtiLineCallUnParkReq>(), "CtiLineCallUnParkRes", true, 0, true},
        {"dtmf", idOf<CtiLinePlayDTMF>(), "CtiLinePlayDTMFRes", true, 0, false},
        {"tone", idOf<CtiLinePlayTone>(), "CtiLinePlayToneRes", true, 0, false},
        {"line info", idOf<CtiLineInfoReq>(), "CtiLineInfoRes", true, 0, false},
        {"call close", idOf<CtiLineCloseCallReq>(), "CtiLineCloseCallRes", true, 0, false},
        {"call info", idOf<CtiLineCallInfoReq>(), "CtiLineCallInfoRes", true, 0, false},
        {"filter", idOf<CtiUpdateLineFilterBitmapReq>(), "CtiUpdateLineFilterBitmapRes", true, 2, false},
        {"ringer", idOf<CtiLineRingerReq>(), "CtiLineRingerResp", true, 0, false},
        {"transfer setup", idOf<CtiLineCallTransferSetupReq>(), "CtiLineCallTransferSetupRes", true, 0, true},
        {"transfer complete", idOf<CtiLineCallTransferCompleteReq>(), "CtiLineCallTransferCompleteRes", true, 0, true},
        {"direct transfer", idOf<CtiLineCallDirectTransferReq>(), "CtiLineCallDirectTransferRes", true, 0, true},
        {"join", idOf<CtiLineCallJoinReq>(), "CtiLineCallJoinRes", true, 0, true},
        {"conference setup", idOf<CtiLineCallConferenceSetupReq>(), "CtiLineCallConferenceSetupRes", true, 0, true},
        {"conference complete", idOf<CtiLineCallConferenceCompleteReq>(), "CtiLineCallConferenceCompleteRes", true, 0,
         true},
        {"drop party", idOf<CtiLineCallConferenceDropPartyReq>(), "CtiLineCallConferenceDropPartyRes", true, 0, true},
        {"message waiting", idOf<CtiLineSetMessageWaitingReq>(), "CtiLineSetMessageWaitingRes", false, 1, false},
        {"auto-accept", idOf<CtiLineUpdateAutoAcceptCallStatusReq>(), "CtiLineUpdateAutoAcceptCallStatusRes", true, 0,
         false},
        {"monitoring", idOf<CtiLineCallStartMonitoringReq>(), "CtiLineCallStartMonitoringRes", true, 0, true},
        {"monitor update", idOf<CtiCallMonitorUpdateReq>(), "CtiCallMonitorUpdateRes", true, 0, true},
        {"start recording", idOf<CtiCallStartRecordingReq>(), "CtiCallStartRecordingRes", true, 0, true},
        {"stop recording", idOf<CtiCallStopRecordingReq>(), "CtiCallStopRecordingRes", true, 0, true},
        {"intercom speed dial", idOf<CtiLineChangeIntercomSpeeddialReq>(), "CtiLineChangeIntercomSpeeddialRes", true, 0,
         true},
        {"talkback", idOf<CtiLineCallTalkbackReq>(), "CtiLineCallTalkbackRes", true, 1, true},
        {"pickup", idOf<CtiLineCallPickupRequest>(), "CtiLineCallPickupResponse", true, 0, true},
        {"media to bridge", idOf<CtiCallStartSendMediaToBIBReq>(), "CtiCallStartSendMediaToBIBRes", true, 0, true},
        {"stop media to bridge", idOf<CtiCallStopSendMediaToBIBReq>(), "CtiCallStopSendMediaToBIBRes", true, 0, true},
        {"persistent connection", idOf<CtiLineCreatePersistentConnectionReq>(), "CtiLineCreatePersistentConnectionRes",
         true, 1, true},
        {"persistent disconnect", idOf<CtiLineDisconnectPersistentConnectionReq>(),
         "CtiLineDisconnectPersistentConnectionRes", true, 0, true},
        {"announcement", idOf<CtiLinePlayAnnouncementReq>(), "CtiLinePlayAnnouncementRes", true, 1, true},
        {"stop announcement", idOf<CtiCallStopAnnouncementReq>(), "CtiCallStopAnnouncementRes", true, 1, true},
        {"redirect", idOf<CtiLineCallRedirectReq>(), "CtiLineCallRedirectRes", false, 0, false},
        {"set forward", idOf<CtiLineSetForwardReq>(), "CtiLineSetForwardRes", false, 1, false},
    };
}

TEST_F(LineTest, EveryRequestKindTimesOutWithItsAnswer)
{
    for (const TimeoutCase& c : timeoutCases()) {
        SCOPED_TRACE(c.kind);
        line = std::make_unique<ServerLine>(host);
        host->received.clear();
        handedTimers.clear();
        links.sent.clear();
        apps[0]->received.clear();
        const CCtiApiLineHandle h = openReady(0);
        const uint32_t local = line->getNextAsyncID();
        line->fileRequest(c.requestType, *line->openedLine(h), 77, local);
        expire(kTimeoutMs + 100);

        std::vector<const SdlSignal*> answers;
        if (c.toManager) {
            for (const auto& s : host->received)
                if (std::strcmp(s->mSignalName, c.answer) == 0) answers.push_back(s.get());
            EXPECT_TRUE(apps[0]->named(c.answer).empty());
        } else {
            answers = apps[0]->named(c.answer);
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->mSenderPid, host->processId());

        auto cleanups = toStation<CtiRequestTimerCleanupReq>();
        if (c.cleanup) {
            ASSERT_EQ(cleanups.size(), 1u);
            EXPECT_EQ(cleanups[0]->mAsyncResp, local);
            EXPECT_EQ(cleanups[0]->mLineHandle, line->mLocalHandle);
            EXPECT_EQ(cleanups[0]->mCtiInterface, host->processId());
        } else {
            EXPECT_TRUE(cleanups.empty());
        }
        CtiLineRequest left;
        if (!c.toManager) {
            EXPECT_FALSE(line->findRequest(local, left));
        }
    }
}

TEST_F(LineTest, TimeoutAnswersCarryTheirIdsAndHandles)
{
    const CCtiApiLineHandle h = openReady(0);
    struct Case {
        uint32_t requestType;
        bool toManager;
    };
    const uint32_t hold = line->getNextAsyncID();
    line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 70, hold);
    const uint32_t filterId = line->getNextAsyncID();
    line->fileRequest(CtiUpdateLineFilterBitmapReq::myType.id, *line->openedLine(h), 71, filterId);
    const uint32_t mwi = line->getNextAsyncID();
    line->fileRequest(CtiLineSetMessageWaitingReq::myType.id, *line->openedLine(h), 72, mwi);
    const uint32_t talk = line->getNextAsyncID();
    line->fileRequest(CtiLineCallTalkbackReq::myType.id, *line->openedLine(h), 73, talk);
    expire(kTimeoutMs + 100);

    auto holdRes = host->got<CtiLineCallHoldRes>();
    ASSERT_EQ(holdRes.size(), 1u);
    EXPECT_EQ(holdRes[0]->mAsyncResp, hold);
    EXPECT_EQ(holdRes[0]->mResult, 0x8CCC0001u);
    EXPECT_EQ(holdRes[0]->mLineHandle, CCtiApiLineHandle());

    auto filterRes = host->got<CtiUpdateLineFilterBitmapRes>();
    ASSERT_EQ(filterRes.size(), 1u);
    EXPECT_EQ(filterRes[0]->mAsyncResp, filterId);
    EXPECT_EQ(filterRes[0]->mLineHandle, line->mLocalHandle);
    EXPECT_EQ(filterRes[0]->mLineFilterBitmap, LineEventFilterBitmap());

    auto talkRes = host->got<CtiLineCallTalkbackRes>();
    ASSERT_EQ(talkRes.size(), 1u);
    EXPECT_EQ(talkRes[0]->mLineHandle, h);

    auto mwiRes = toApp<CtiLineSetMessageWaitingRes>(0);
    ASSERT_EQ(mwiRes.size(), 1u);
    EXPECT_EQ(mwiRes[0]->mAsyncResp, 72u);
    EXPECT_EQ(mwiRes[0]->mLineHandle, h);
    EXPECT_EQ(mwiRes[0]->mResult, 0x8CCC0001u);
}

TEST_F(LineTest, TwoSetForwardsOneExpiryRemovesTheRecordOfTheTimerThatFired)
{
    const CCtiApiLineHandle h = openReady(0);
    ServerOpenedLine& app = *line->openedLine(h);
    const uint32_t first = line->getNextAsyncID();
    line->fileRequest(CtiLineSetForwardReq::myType.id, app, 80, first);
    rt.clock.advanceMs(2000);
    const uint32_t second = line->getNextAsyncID();
    line->fileRequest(CtiLineSetForwardReq::myType.id, app, 81, second);
    expire(kTimeoutMs - 1000);   // only the first has run out

    CtiLineRequest kept;
    EXPECT_FALSE(line->findRequest(first, kept));
    ASSERT_TRUE(line->findRequest(second, kept));
    EXPECT_EQ(kept.getAppRequestId(), 81u);
    ASSERT_EQ(toApp<CtiLineSetForwardRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineSetForwardRes>(0)[0]->mAsyncResp, 80u);

    expire(3000);
    EXPECT_FALSE(line->findRequest(second, kept));
    ASSERT_EQ(toApp<CtiLineSetForwardRes>(0).size(), 2u);
    EXPECT_EQ(toApp<CtiLineSetForwardRes>(0)[1]->mAsyncResp, 81u);
}

TEST_F(LineTest, RedirectTimingOutAfterTheApplicationLeftAnswersNobody)
{
    const CCtiApiLineHandle h = openReady(0);
    open(1);
    const uint32_t id = line->getNextAsyncID();
    line->fileRequest(CtiLineCallRedirectReq::myType.id, *line->openedLine(h), 90, id);
    CtiLineCloseLineReq close;
    close.mLineHandle = h;
    close.mSenderPid = app(0);
    line->closeLine(close);
    expire(kTimeoutMs + 100);
    EXPECT_TRUE(toApp<CtiLineCallRedirectRes>(0).empty());
    CtiLineRequest gone;
    EXPECT_FALSE(line->findRequest(id, gone));
}

TEST_F(LineTest, NoStationCleanupAfterTheLinkWasLost)
{
    const CCtiApiLineHandle h = openReady(0);
    const uint32_t id = line->getNextAsyncID();
    line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 70, id);
    SdlLinkOOS oos;
    oos.sdlLinkId = SdlLinkId{kStationNode, 100};
    line->LinkOOS(oos);
    links.sent.clear();
    expire(kTimeoutMs + 100);
    EXPECT_EQ(host->got<CtiLineCallHoldRes>().size(), 1u);
    EXPECT_TRUE(links.sent.empty());
}

TEST_F(LineTest, LastApplicationLeavingStopsEveryTimerAndAnswersNone)
{
    const CCtiApiLineHandle h = openReady(0);
    for (uint32_t k = 0; k < 3; ++k)
        line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 60 + k, line->getNextAsyncID());
    CtiLineCloseLineReq close;
    close.mLineHandle = h;
    close.mSenderPid = app(0);
    EXPECT_TRUE(line->closeLine(close));
    EXPECT_TRUE(line->mOutstandingLineRequests.empty());
    expire(kTimeoutMs + 100);
    EXPECT_TRUE(host->got<CtiRequestTimer>().empty());
    EXPECT_TRUE(host->got<CtiLineCallHoldRes>().empty());
}

// ---------------------------------------------------------------- filter changes

CtiUpdateLineFilterBitmapReq filterChange(const SdlProcessId& from, const CCtiApiLineHandle& h,
                                          const LineEventFilterBitmap& f, uint32_t requestId)
{
    CtiUpdateLineFilterBitmapReq r(from, h, f, requestId);
    r.mSenderPid = from;
    return r;
}

TEST_F(LineTest, FilterChangeOfTheUnionGoesToTheStationAndItsAnswerToTheApplication)
{
    const CCtiApiLineHandle h = openReady(0, filter({3, 4}));
    links.sent.clear();
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), h, filter({3, 4, 9}), 31);
    const uint32_t id = line->updateLineFilter(r);
    rt.drain();
    ASSERT_NE(id, 0u);
    auto sent = toStation<CtiUpdateLineFilterBitmapReq>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->mAsyncResp, id);
    EXPECT_EQ(sent[0]->mLineHandle, line->mLocalHandle);
    EXPECT_EQ(sent[0]->mLineFilterBitmap, filter({3, 4, 9}));
    EXPECT_TRUE(toApp<CtiUpdateLineFilterBitmapRes>(0).empty());

    CtiUpdateLineFilterBitmapRes answer(0, id, filter({3, 4, 9}), line->mLocalHandle);
    answer.mSenderPid = station();
    line->updateLineFilterResp(answer);
    rt.drain();
    auto res = toApp<CtiUpdateLineFilterBitmapRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mAsyncResp, 31u);
    EXPECT_EQ(res[0]->mLineHandle, h);
    EXPECT_EQ(res[0]->mResult, 0u);
    // Answered in time: no time-out follows.
    expire(kTimeoutMs + 100);
    EXPECT_TRUE(host->got<CtiUpdateLineFilterBitmapRes>().empty());
}

// A bit that only the changing application had leaves the union the
// station gets, and the same filter again then changes nothing.
TEST_F(LineTest, ANarrowedFilterReachesTheStationWithoutTheBitsItDropped)
{
    const CCtiApiLineHandle h = openReady(0, filter({3, 4, 9}));
    links.sent.clear();
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), h, filter({3, 4}), 34);
    const uint32_t id = line->updateLineFilter(r);
    rt.drain();
    ASSERT_NE(id, 0u);
    auto sent = toStation<CtiUpdateLineFilterBitmapReq>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->mLineFilterBitmap, filter({3, 4}));
    EXPECT_EQ(line->mLineFilter, filter({3, 4}));
    CtiUpdateLineFilterBitmapRes answer(0, id, filter({3, 4}), line->mLocalHandle);
    answer.mSenderPid = station();
    line->updateLineFilterResp(answer);
    rt.drain();
    links.sent.clear();
    CtiUpdateLineFilterBitmapReq again = filterChange(app(0), h, filter({3, 4}), 35);
    EXPECT_EQ(line->updateLineFilter(again), 0u);
    rt.drain();
    EXPECT_TRUE(toStation<CtiUpdateLineFilterBitmapReq>().empty());
}

TEST_F(LineTest, ClearingABitAnotherApplicationHasIsAnsweredAtOnce)
{
    const CCtiApiLineHandle first = openReady(0, filter({3, 4, 9}));
    open(1, filter({3, 4, 9}));
    links.sent.clear();
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), first, filter({3, 4}), 32);
    EXPECT_EQ(line->updateLineFilter(r), 0u);
    rt.drain();
    EXPECT_TRUE(toStation<CtiUpdateLineFilterBitmapReq>().empty());
    auto res = toApp<CtiUpdateLineFilterBitmapRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mResult, 0u);
    EXPECT_EQ(res[0]->mAsyncResp, 32u);
    EXPECT_EQ(line->openedLine(first)->mLineFilter, filter({3, 4}));
}

TEST_F(LineTest, FilterChangeWhileOpeningFollowsTheRegistrarsAnswer)
{
    const CCtiApiLineHandle h = open(0, filter({3, 4}));
    registered();
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), h, filter({3, 4, 6}), 33);
    EXPECT_EQ(line->updateLineFilter(r), 0u);
    rt.drain();
    ASSERT_EQ(toApp<CtiUpdateLineFilterBitmapRes>(0).size(), 1u);
    EXPECT_TRUE(line->mFilterUpdateNeeded);
    EXPECT_TRUE(toStation<CtiUpdateLineFilterBitmapReq>().empty());
    registrarAnswers(0);
    auto sent = toStation<CtiUpdateLineFilterBitmapReq>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->mAsyncResp, 0u);
    EXPECT_EQ(sent[0]->mLineFilterBitmap, filter({3, 4, 6}));
}

TEST_F(LineTest, FilterChangeTakesAFreshIdWhileAnotherRequestIsOutstanding)
{
    const CCtiApiLineHandle h = openReady(0, filter({3, 4}));
    const uint32_t hold = line->getNextAsyncID();
    line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 70, hold);
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), h, filter({3, 4, 9}), 34);
    const uint32_t id = line->updateLineFilter(r);
    EXPECT_NE(id, hold);
    CtiLineRequest record;
    ASSERT_TRUE(line->findRequest(hold, record));
    EXPECT_EQ(record.getRequestType(), CtiLineCallHoldReq::myType.id);
    ASSERT_TRUE(line->findRequest(id, record));
    EXPECT_EQ(record.getRequestType(), CtiUpdateLineFilterBitmapReq::myType.id);
}

TEST_F(LineTest, TurningOnExistingCallsAsksTheSnapshot)
{
    struct Case {
        std::initializer_list<int> before;
        std::initializer_list<int> after;
        int kind;   // 0: none
    };
    const Case cases[] = {
        {{3, 4}, {3, 4, 8}, 1},
        {{3, 4}, {3, 4, 8, 41}, 3},
        {{3, 4, 8}, {3, 4, 8, 9}, 0},
    };
    for (const Case& c : cases) {
        line = std::make_unique<ServerLine>(host);
        const CCtiApiLineHandle h = openReady(0, filter(c.before));
        links.sent.clear();
        CtiUpdateLineFilterBitmapReq r = filterChange(app(0), h, filter(c.after), 35);
        line->updateLineFilter(r);
        rt.drain();
        auto asks = toStation<CtiExistingCallEventReq>();
        if (c.kind == 0) {
            EXPECT_TRUE(asks.empty());
        } else {
            ASSERT_EQ(asks.size(), 1u);
            EXPECT_EQ(static_cast<int>(asks[0]->mExistingCallEventReqTypeBmask), c.kind);
        }
    }
}

TEST_F(LineTest, FilterChangeForAnUnknownHandleIs0x8CCC0004)
{
    openReady(0);
    CtiUpdateLineFilterBitmapReq r = filterChange(app(0), CCtiApiLineHandle(1, 9998), filter({3}), 36);
    EXPECT_EQ(line->updateLineFilter(r), 0u);
    rt.drain();
    ASSERT_EQ(toApp<CtiUpdateLineFilterBitmapRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiUpdateLineFilterBitmapRes>(0)[0]->mResult, 0x8CCC0004u);
}

// ---------------------------------------------------------------- auto-accept

TEST_F(LineTest, AutoAcceptUnionAndItsStationRequest)
{
    router.mDbDevInfoStatic.mDeviceType = DeviceTapiPort;
    const CCtiApiLineHandle first = openReady(0);
    links.sent.clear();
    CtiLineUpdateAutoAcceptCallStatusReq r(app(0), first, CtiAutoAccept_On, 41);
    r.mSenderPid = app(0);
    const uint32_t id = line->updateLineAutoAccept(r);
    rt.drain();
    ASSERT_NE(id, 0u);
    auto sent = toStation<CtiLineUpdateAutoAcceptCallStatusReq>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->mAutoAcceptCallStatus, CtiAutoAccept_On);
    EXPECT_EQ(sent[0]->mAsyncResp, id);
    EXPECT_EQ(line->mAutoAcceptCallStatus, 1u);

    CtiLineUpdateAutoAcceptCallStatusRes answer(0, line->mLocalHandle, CtiAutoAccept_On, id);
    answer.mSenderPid = station();
    line->updateLineAutoAcceptResp(answer);
    rt.drain();
    auto res = toApp<CtiLineUpdateAutoAcceptCallStatusRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mAsyncResp, 41u);
    EXPECT_EQ(res[0]->mLineHandle, first);
}

TEST_F(LineTest, AutoAcceptOnAnIntercomLineIs0x8CCC009D)
{
    const CCtiApiLineHandle h = openReady(0);
    line->mDnUsage = 1;
    CtiLineUpdateAutoAcceptCallStatusReq r(app(0), h, CtiAutoAccept_On, 42);
    r.mSenderPid = app(0);
    EXPECT_EQ(line->updateLineAutoAccept(r), 0u);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineUpdateAutoAcceptCallStatusRes>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineUpdateAutoAcceptCallStatusRes>(0)[0]->mResult, 0x8CCC009Du);
}

TEST_F(LineTest, AutoAcceptWhileGettingTheRegistrationIsKeptAndAnswered)
{
    const CCtiApiLineHandle h = open(0);
    CtiLineUpdateAutoAcceptCallStatusReq r(app(0), h, CtiAutoAccept_On, 43);
    r.mSenderPid = app(0);
    EXPECT_EQ(line->updateLineAutoAccept(r), 0u);
    rt.drain();
    auto res = toApp<CtiLineUpdateAutoAcceptCallStatusRes>(0);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0]->mResult, 0u);
    EXPECT_EQ(res[0]->mAutoAcceptCallStatus, CtiAutoAccept_On);
    EXPECT_EQ(line->openedLine(h)->mAutoAcceptCallStatus, 1u);
}

TEST_F(LineTest, StationsAutoAcceptChangeReachesEveryApplication)
{
    const CCtiApiLineHandle first = openReady(0, filter({3}));
    const CCtiApiLineHandle second = open(1, filter({3}));
    CtiLineAutoAcceptCallStatusChangeNotify n;
    n.mLineHandle = line->mLocalHandle;
    n.mAutoAcceptCallStatus = CtiAutoAccept_On;
    line->autoAcceptChangeNotify(n);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineAutoAcceptCallStatusChangeNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiLineAutoAcceptCallStatusChangeNotify>(0)[0]->mLineHandle, first);
    ASSERT_EQ(toApp<CtiLineAutoAcceptCallStatusChangeNotify>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiLineAutoAcceptCallStatusChangeNotify>(1)[0]->mLineHandle, second);
}

}  // namespace
}  // namespace linetest
