// A redirect through the line and the application's opened line: the
// refusals of the opened line, the questions asked of call control, the
// station and the database and the order their answers may come in, the
// redirect request built from the call's information and the application's
// XML data, the final answers, time-outs, retries and orphaned calls.

#include <algorithm>
#include <array>

#include "CtiInterface/CtiCallRequest.h"
#include "db/MmmanService.h"
#include "server/lines/RedirectXml.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

constexpr uint32_t kAppRequestId = 61;
constexpr uint32_t kSsType = 9;
// The handle kCall is built from this leg id, so this is the application's side of the call. The
// canned call information lists it as side A and kFarLeg as side B unless a case swaps them.
constexpr uint32_t kLeg = 0x02000031;
constexpr uint32_t kFarLeg = 0x02000032;
const CCtiApiCallHandle kCall(2, kLeg);
// These two states matter because the station is asked to restart its timer for an offered call on
// certain device types, and not for a connected one.
constexpr uint32_t kOffering = 2;
constexpr uint32_t kConnected = 8;

// Serves both as the sender of call control's answers and as the address by which sent requests
// are looked up, so a request that went to another node is found only by passing that node.
SdlProcessId cc(uint32_t node = kStationNode) { return SdlProcessId(node, 100, "Cc", 0, 1); }

// Plays everything around one opened line by hand: the application that asks, call control, the
// station and the database. A test files a redirect with redirect(), feeds the answers in an order
// it chooses, then looks at what was sent to call control and to the application. Nothing answers
// by itself, so a redirect stays filed until a test gives a final answer, a failure or a time-out.
class RedirectTest : public LineTest {
public:
    void SetUp() override
    {
        // The base comes first, since the probe and the opened line below need its runtime and
        // host. The time-out of 5 is in seconds: the time-out tests move the clock in milliseconds
        // around 5000.
        LineTest::SetUp();
        dbAccess = Probe::startAs("CTIDbAccess");
        MmmanService::setCTIRequestTimeout(5);
        appHandle = openReady(0, filter({3, 4, 44}));
        opened()->mState = openedLineState_inService;
        // Type 7 gets no timer restart even for an offered call, so by default a redirect waits
        // for the call information alone. Tests that want the restart set 72 or 73 together with
        // kOffering.
        opened()->mDeviceType = 7;
        opened()->mLinePatt = "1000";
        addCall(kConnected);
        clearSent();
    }
    void TearDown() override
    {
        // The database probe was started on top of the base fixture, so it is stopped before the
        // base takes that down.
        dbAccess->stopProcess();
        LineTest::TearDown();
    }
    // Looked up by handle at each use, so tests hold no pointer of their own to the opened line.
    ServerOpenedLine* opened() { return line->openedLine(appHandle); }
    // Writes the call straight into the opened line's table, replacing the whole entry. A flag set
    // by an earlier case is gone afterwards, and a test that wants to keep one, such as the pause
    // mark, has to set it again.
    void addCall(uint32_t state, std::function<void(CCtiApiCtiCallInfo&)> change = {})
    {
        CCtiApiCtiCallInfo info;
        info.mCcNodeId = kStationNode;
        info.mCtiCallState = state;
        // Runs after the defaults are set, so a change wins over the state argument: the
        // "disconnected" refusal passes kConnected and still stores state 14.
        if (change) change(info);
        opened()->mCallHandleToCtiCallInfo[kCall] = info;
    }
    // Drains before clearing, so that signals still queued are delivered and dropped here and do
    // not turn up in the next count. Redirects already filed stay filed, and pointers taken
    // earlier from answers() or redirects() must not be used after this.
    void clearSent()
    {
        rt.drain();
        links.sent.clear();
        for (Probe* p : apps) p->received.clear();
        dbAccess->received.clear();
    }
    // A plain request: no device name, no codes, no XML and no search space choice. Each test
    // changes only the field it is about.
    CtiLineCallRedirectReq request() const
    {
        CtiLineCallRedirectReq r;
        r.mLineHandle = appHandle;
        r.mCallHandle = kCall;
        r.mAsyncResp = kAppRequestId;
        r.mDestAddr = "2000";
        r.mFeaturePriority = 1;
        r.mSenderPid = app(0);
        return r;
    }
    // The redirect's key, 0 when it was answered at once.
    uint32_t redirect(CtiLineCallRedirectReq r, bool* delayedOut = nullptr)
    {
        // The request is taken by value because the line receives it as a modifiable object; the
        // copy is then checked to still hold the application's own id and not the line's key.
        bool delayed = false;
        const uint32_t key = line->redirectCall(r, kSsType, delayed);
        // The manager files the application's request id from the request.
        EXPECT_EQ(r.mAsyncResp, kAppRequestId);
        rt.drain();
        if (delayedOut) *delayedOut = delayed;
        return key;
    }
    // The default answer puts the application's leg on side A and gives the two sides different
    // search spaces and contact parameters. A check can then tell which side a value was taken
    // from: "cssA" or "x=1;" means side A, "cssB" or "sideB" means side B.
    SsCallInfoRes callInfo(uint32_t key, std::function<void(SsCallInfoResMsg&)> change = {}) const
    {
        SsCallInfoRes a;
        SsCallInfoResMsg& m = a.varSsCallInfoResMsg;
        m.ssType = kSsType;
        m.ssKey = key;
        m.sideASsNode = kStationNode;
        m.sideASs = kLeg;
        m.sideBSsNode = kStationNode;
        m.sideBSs = kFarLeg;
        m.callState = TCC_CALL_ACTIVE;
        m.sideAPartitionSearchSpace = "cssA";
        m.sideBPartitionSearchSpace = "cssB";
        m.calledDeviceName = "SEP0002";
        convertDialStringToPtyNumNoUnescape("1000", m.cgpn);
        convertDialStringToPtyNumNoUnescape("2000", m.cdpn);
        convertDialStringToPtyNumNoUnescape("1000@host", m.sideACcContactHeaderInfo.uri);
        m.sideACcContactHeaderInfo.param = "x=1;";
        m.sideACcContactHeaderInfo.isParamSet = true;
        m.sideBCcContactHeaderInfo.param = "sideB";
        if (change) change(m);
        // The sender is call control on the station's node even when a test has moved the call to
        // another node, so an answer's sender does not show where the call now is.
        a.mSenderPid = cc();
        return a;
    }
    // Hands an answer to the line as the manager does; the retry flag.
    bool answerCallInfo(uint32_t key, std::function<void(SsCallInfoResMsg&)> change = {})
    {
        SsCallInfoRes a = callInfo(key, change);
        // Set by the line when the information cannot be used yet and call control has to be asked
        // again; the redirect then stays filed.
        bool retry = false;
        line->ssCallInfoRes(a, kSsType, appHandle, kAppRequestId, retry);
        rt.drain();
        return retry;
    }
    // Returns the line's own verdict: false when a nonzero result has ended the redirect.
    bool answerPkid(uint32_t key, uint32_t result = 0, const char* pkid = "pkid-0001")
    {
        CtiDbQueryDevicePkidRes a;
        a.mDevicePKID = pkid;
        a.mResult = result;
        a.mSsKey = key;
        const bool ok = line->ctiDbQueryDevicePkidRes(a, appHandle, kAppRequestId);
        rt.drain();
        return ok;
    }
    // Unlike the other two answers, this one carries the line's local handle and no application
    // handle or request id, so the line has to find the waiting redirect from the key alone.
    bool answerNca(uint32_t key, uint32_t result = 0)
    {
        CtiRestartNCATimerRes a;
        a.mSsKey = key;
        a.mLineHandle = line->mLocalHandle;
        a.mCallHandle = kCall;
        a.mResult = result;
        a.mSenderPid = station();
        const bool ok = line->restartNCATimerRes(a);
        rt.drain();
        return ok;
    }
    // Stands for the record kept with the application's request, which the final answers and the
    // retry need besides the key: it holds the application's handle, the call and the request id
    // to answer under.
    CtiCallRequest record() const
    {
        return CtiCallRequest(CtiLineCallRedirectReq::myType.id, host, appHandle, kCall, kAppRequestId, 0);
    }
    // Sees only requests sent to the station's node. A test that moves the call asks links for the
    // other node itself.
    std::vector<const SsRedirectCallReq*> redirects() const { return links.toProcess<SsRedirectCallReq>(cc()); }
    std::vector<const CtiLineCallRedirectRes*> answers() const { return toApp<CtiLineCallRedirectRes>(0); }
    // The one redirect request sent after a plain road.
    SsRedirectCallReqMsg sentAfter(CtiLineCallRedirectReq r, std::function<void(SsCallInfoResMsg&)> change = {})
    {
        // Only for requests that wait for nothing but the call information. With a named device or
        // a timer restart pending, no request would go out here. Callers clear the sent signals
        // first, since exactly one request is expected in total.
        const uint32_t key = redirect(r);
        EXPECT_NE(key, 0u);
        answerCallInfo(key, change);
        const auto sent = redirects();
        EXPECT_EQ(sent.size(), 1u);
        // An empty message is returned when nothing was sent, so the test fails on its checks and
        // does not read past an empty list.
        return sent.empty() ? SsRedirectCallReqMsg() : sent[0]->varSsRedirectCallReqMsg;
    }
    // Advances the clock and hands the line the event-delay timers that expired.
    void expireDelays(int64_t ms)
    {
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
        for (const CtiEventDelayTimer* t : host->got<CtiEventDelayTimer>()) {
            // The host's received signals are not cleared by clearSent(), so each call walks the
            // old timers too. A timer already in the set is skipped; otherwise one expiry would be
            // handed to the line twice. No other kind of timer is passed on here.
            if (!handedDelays.insert(t).second) continue;
            CtiEventDelayTimer copy(*t);
            line->eventDelayTimer(copy);
        }
        rt.drain();
    }
    CtiCallOrphanPauseNotify pause() const
    {
        CtiCallOrphanPauseNotify n;
        // Carries the line's local handle, as call control's side knows the line. When the opened
        // line passes the notice on, the application sees its own handle.
        n.mLineHandle = line->mLocalHandle;
        n.mCallHandle = kCall;
        n.mValue = true;
        return n;
    }
    CtiCallOrphanResumeNotify resume() const
    {
        CtiCallOrphanResumeNotify n;
        n.mLineHandle = line->mLocalHandle;
        n.mCallHandle = kCall;
        return n;
    }

    // Started in SetUp and stopped in TearDown; valid only between the two.
    Probe* dbAccess = nullptr;
    // Timers already given to the line, told apart by address.
    std::set<const CtiEventDelayTimer*> handedDelays;
};

// ---------------------------------------------------------------- refusals

struct Refusal {
    const char* name;
    uint32_t code;
    // Puts the opened line or its call into the refused condition just before the request is made.
    std::function<void(RedirectTest&)> prepare;
};

// A refused redirect must leave no trace: a key of 0, one answer with the refusal's code, no
// record in the line, no redirect table and no question to call control.
TEST_F(RedirectTest, OpenedLineRefusalsAnswerAtOnceWithNothingSent)
{
    auto call = [](std::function<void(CCtiApiCtiCallInfo&)> f) {
        // The function is captured by value, because the returned lambda is kept in the table and
        // runs after this helper has returned.
        return [f](RedirectTest& t) { t.addCall(kConnected, f); };
    };
    const std::vector<Refusal> cases = {
        {"unknown call", 0x8CCC001D, [](RedirectTest& t) { t.opened()->mCallHandleToCtiCallInfo.clear(); }},
        {"disconnected", 0x8CCC003A, call([](CCtiApiCtiCallInfo& c) { c.mCtiCallState = 14; })},
        {"in use elsewhere", 0x8CCC003A, call([](CCtiApiCtiCallInfo& c) { c.bCallIsRemoteInUse = true; })},
        {"barge", 0x8CCC003A, call([](CCtiApiCtiCallInfo& c) { c.mCallWithFeature = 21; })},
        {"chaperone", 0x8CCC0103, call([](CCtiApiCtiCallInfo& c) { c.mbInvolvedInChaperoneConf = true; })},
        {"early announcement", 0x8CCC0106, call([](CCtiApiCtiCallInfo& c) { c.mbCallWithEarlyAnnouncement = true; })},
        {"persistent", 0x8CCC0134, call([](CCtiApiCtiCallInfo& c) { c.mCallAttribute = 0x4000; })},
        {"announcement call", 0x8CCC009D, call([](CCtiApiCtiCallInfo& c) { c.mCallAttribute = 0x8000; })},
        {"intercom line", 0x8CCC009D, [](RedirectTest& t) { t.opened()->mDnUsage = 1; }},
        {"out of service", 0x8CCC0076, [](RedirectTest& t) { t.opened()->mState = openedLineState_outOfService; }},
        {"stopping", 0x8CCC0071, [](RedirectTest& t) { t.opened()->mState = openedLineState_stopping; }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one opened line, and each prepare step may alter the call, the state or
        // the usage. All three are put back first; otherwise the call cleared by "unknown call",
        // for instance, would make each later case report that code.
        addCall(kConnected);
        opened()->mState = openedLineState_inService;
        opened()->mDnUsage = 0;
        c.prepare(*this);
        clearSent();
        // Taken after the preparation, so the comparison below shows what this request alone added
        // to the line's records.
        const size_t filed = line->mOutstandingLineRequests.size();
        EXPECT_EQ(redirect(request()), 0u);
        const auto a = answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0]->mAsyncResp, kAppRequestId);
        EXPECT_EQ(a[0]->mResult, c.code);
        EXPECT_EQ(line->mOutstandingLineRequests.size(), filed);
        // made() gives null until the first accepted redirect, so this also shows that the refusal
        // is decided before the table is made.
        EXPECT_EQ(opened()->mSeldom.made(), nullptr);
        EXPECT_TRUE(links.toProcess<SsCallInfoReq>(cc()).empty());
    }
}

// An open makes its redirect table at its first redirect. Before that,
// answers for a redirect find nothing, send nothing and make nothing; after
// it, answers for another redirect leave the one filed, whose own answer
// still sends its request.
TEST_F(RedirectTest, TheRedirectTableIsMadeAtTheFirstRedirectAndKeepsWhatWaits)
{
    // A key under which no redirect is filed.
    constexpr uint32_t kStray = 777;
    // Each as the line hands it on once it has found its own record.
    auto strayAnswers = [&] {
        bool retry = false;
        EXPECT_FALSE(opened()->ssCallInfoRes(callInfo(kStray), kSsType, kAppRequestId, retry));
        CtiDbQueryDevicePkidRes pkid;
        pkid.mSsKey = kStray;
        EXPECT_FALSE(opened()->ctiDbQueryDevicePkidRes(pkid, kAppRequestId));
        CtiRestartNCATimerRes nca;
        nca.mSsKey = kStray;
        // An unknown key counts as handled for the station's answer, while the two answers above
        // report false for it. A false from this one is kept for a restart that the station
        // refused.
        EXPECT_TRUE(opened()->restartNCATimerRes(nca));
        CtiDelayRedirectTimer timer;
        timer.mSsKey = kStray;
        EXPECT_FALSE(opened()->retryRedirectRequest(timer));
        SsRedirectCallRes done;
        done.varSsRedirectCallResMsg.ssKey = kStray;
        // With no redirect under the key, even a final answer is dropped: the checks below find
        // nothing sent to the application.
        opened()->redirectCallResponse(done, record());
        opened()->forgetRedirect(kStray);
        rt.drain();
    };
    // The first round runs with no table at all, the second with one redirect filed.
    strayAnswers();
    // A resumed call looks for a redirect of its own to retry.
    opened()->callOrphanResumeNotify(resume());
    rt.drain();
    EXPECT_EQ(opened()->mSeldom.made(), nullptr);
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(links.sent.empty());

    const uint32_t key = redirect(request());
    ASSERT_NE(key, 0u);
    ASSERT_NE(opened()->mSeldom.made(), nullptr);
    strayAnswers();
    // The one entry is the redirect filed above; forgetting the stray key removed nothing else.
    EXPECT_EQ(opened()->mSeldom.get().mRedirectedCalls.size(), 1u);
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(redirects().empty());
    answerCallInfo(key);
    EXPECT_EQ(redirects().size(), 1u);
}

TEST_F(RedirectTest, UnknownLineHandleIsNotOpen)
{
    CtiLineCallRedirectReq r = request();
    // A handle that is not open on this line. The line has to answer by itself, since there is no
    // opened line to do it, and gives the same code as an opened line that is stopping.
    r.mLineHandle = CCtiApiLineHandle(1, 998);
    EXPECT_EQ(redirect(r), 0u);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->mResult, 0x8CCC0071u);
}

// ---------------------------------------------------------------- the road

TEST_F(RedirectTest, AskForCallInformationThenRedirectOnceAndAnswer)
{
    // Follows one redirect from end to end. The line's key, not the application's request id,
    // travels in each question and comes back in each answer; the filed record ties the two
    // together.
    const uint32_t key = redirect(request());
    ASSERT_NE(key, 0u);
    CtiLineRequest filed;
    ASSERT_TRUE(line->findRequest(key, filed));
    EXPECT_EQ(filed.getAppRequestId(), kAppRequestId);
    const auto asked = links.toProcess<SsCallInfoReq>(cc());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ssType, kSsType);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ssKey, key);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ssNode, 0u);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ss, kLeg);
    // A connected call with no device named needs neither the station nor the database, so the
    // call information is the only answer to wait for.
    EXPECT_TRUE(toStation<CtiRestartNCATimerReq>().empty());
    EXPECT_TRUE(dbAccess->named(CtiDbQueryDevicePkidReq::myType.name()).empty());
    EXPECT_TRUE(redirects().empty());

    answerCallInfo(key);
    ASSERT_EQ(redirects().size(), 1u);
    // The request names the party to be moved, which is the other end of the call: the
    // application's leg is side A, so side B's leg is sent.
    EXPECT_EQ(redirects()[0]->varSsRedirectCallReqMsg.ss, kFarLeg);
    // Sending the request is not success. The application hears nothing until call control gives
    // its final answer.
    EXPECT_TRUE(answers().empty());

    SsRedirectCallRes done;
    // The result is left at its default, which is reported to the application as 0.
    done.varSsRedirectCallResMsg.ssKey = key;
    CtiCallRequest rec = record();
    line->redirectCallResp(done, rec);
    rt.drain();
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->mAsyncResp, kAppRequestId);
    EXPECT_EQ(answers()[0]->mResult, 0u);
    EXPECT_EQ(answers()[0]->mCallHandle, kCall);
    EXPECT_EQ(answers()[0]->mCtiInterface, host->processId());
    // A final answer has to clear both places: the line's record and the opened line's entry. One
    // left behind would let a late answer or a time-out act on a finished redirect.
    EXPECT_FALSE(line->findRequest(key, filed));
    EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
}

TEST_F(RedirectTest, OfferedCallAtRoutePointRestartsTheNcaTimerAndWaitsForBothAnswers)
{
    // Both rounds use one opened line. The first round's redirect gets no final answer, so the
    // second runs beside it under its own key.
    for (bool ncaFirst : {true, false}) {
        SCOPED_TRACE(ncaFirst ? "NCA first" : "call information first");
        opened()->mDeviceType = 73;
        addCall(kOffering);
        clearSent();
        const uint32_t key = redirect(request());
        const auto nca = toStation<CtiRestartNCATimerReq>();
        ASSERT_EQ(nca.size(), 1u);
        EXPECT_EQ(nca[0]->mSsKey, key);
        EXPECT_EQ(nca[0]->mLineHandle, line->mLocalHandle);
        EXPECT_EQ(nca[0]->mCallHandle, kCall);
        EXPECT_EQ(nca[0]->mCtiInterface, host->processId());
        // The station is asked before call control.
        size_t ncaAt = 0, infoAt = 0;
        for (size_t i = 0; i < links.sent.size(); ++i) {
            if (links.sent[i]->mSignalId == CtiRestartNCATimerReq::myType.id) ncaAt = i;
            if (links.sent[i]->mSignalId == SsCallInfoReq::myType.id) infoAt = i;
        }
        // Strictly less, so the check also fails if both positions are still at their starting 0.
        EXPECT_LT(ncaAt, infoAt);
        if (ncaFirst) {
            EXPECT_TRUE(answerNca(key));
        }
        else answerCallInfo(key);
        // One answer of the two must not send the request, whichever came first.
        EXPECT_TRUE(redirects().empty());
        if (ncaFirst) answerCallInfo(key);
        else EXPECT_TRUE(answerNca(key));
        EXPECT_EQ(redirects().size(), 1u);
    }
}

TEST_F(RedirectTest, NoNcaRestartOnOtherDevicesOrStates)
{
    // Each pair lacks one of the two conditions: 73 and 72 have the right device type but a
    // connected call, 7 has an offered call on another type. Either condition alone must not
    // restart the timer.
    for (auto [type, state] : {std::pair{73u, kConnected}, std::pair{7u, kOffering}, std::pair{72u, kConnected}}) {
        opened()->mDeviceType = type;
        addCall(state);
        clearSent();
        EXPECT_NE(redirect(request()), 0u);
        EXPECT_TRUE(toStation<CtiRestartNCATimerReq>().empty()) << type << "/" << state;
    }
}

TEST_F(RedirectTest, NcaFailureAndUnknownDeviceFailTheRedirect)
{
    // Either failed question ends the redirect, with its result passed to the application
    // unchanged and both records removed. The first half fails the station's answer, the second
    // the database's.
    opened()->mDeviceType = 72;
    addCall(kOffering);
    uint32_t key = redirect(request());
    EXPECT_FALSE(answerNca(key, 0x8CCC0044));
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->mResult, 0x8CCC0044u);
    EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
    CtiLineRequest filed;
    EXPECT_FALSE(line->findRequest(key, filed));

    // Back to a connected call, so that the second redirect waits only for the database and call
    // control.
    addCall(kConnected);
    clearSent();
    CtiLineCallRedirectReq r = request();
    r.mRedirectDeviceName = "CTIRP1";
    key = redirect(r);
    EXPECT_FALSE(answerPkid(key, 0x8CCC0146));
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->mResult, 0x8CCC0146u);
    EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
    EXPECT_FALSE(line->findRequest(key, filed));
    // The call information arrives after the failure and finds no redirect under its key, so it
    // must not start one.
    answerCallInfo(key);
    EXPECT_TRUE(redirects().empty());
}

// With an NCA restart and a named device, every order of the three answers
// sends one request, and it carries the device's id.
TEST_F(RedirectTest, EveryOrderOfTheThreeAnswersSendsOneRequestWithTheDeviceId)
{
    // Starts in ascending order, which next_permutation needs to pass through all six orders; it
    // returns false once it is back at this one.
    std::array<int, 3> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        opened()->mDeviceType = 73;
        addCall(kOffering);
        clearSent();
        CtiLineCallRedirectReq r = request();
        r.mRedirectDeviceName = "CTIRP1";
        const uint32_t key = redirect(r);
        const auto query = dbAccess->named(CtiDbQueryDevicePkidReq::myType.name());
        ASSERT_EQ(query.size(), 1u);
        // The cast holds because the probe's signals were picked by this type's name.
        EXPECT_STREQ(static_cast<const CtiDbQueryDevicePkidReq*>(query[0])->mDeviceName.c_str(), "CTIRP1");
        EXPECT_EQ(static_cast<const CtiDbQueryDevicePkidReq*>(query[0])->mSsKey, key);
        for (int step : order) {
            // Checked before each step, the last included, so the request can only come from the
            // third answer.
            EXPECT_TRUE(redirects().empty());
            if (step == 0) answerCallInfo(key);
            if (step == 1) answerNca(key);
            if (step == 2) answerPkid(key);
        }
        const auto sent = redirects();
        ASSERT_EQ(sent.size(), 1u);
        const SsRedirectCallReqMsg& m = sent[0]->varSsRedirectCallReqMsg;
        // Naming a device restricts the redirect to it: the policy changes from Extend, which a
        // request without a device gets, to DoNotExtend, and the id from the database is the only
        // one listed.
        EXPECT_EQ(m.nonTargetPolicy, DoNotExtend);
        ASSERT_EQ(m.pkidList.mPkidList.size(), 1u);
        EXPECT_EQ(m.pkidList.mPkidList.front().str(), "pkid-0001");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(RedirectTest, NamedDeviceWithoutNcaSendsAfterTheSecondOfTwoAnswers)
{
    for (bool pkidFirst : {true, false}) {
        addCall(kConnected);
        clearSent();
        CtiLineCallRedirectReq r = request();
        r.mRedirectDeviceName = "CTIRP1";
        const uint32_t key = redirect(r);
        if (pkidFirst) answerPkid(key);
        else answerCallInfo(key);
        EXPECT_TRUE(redirects().empty());
        if (pkidFirst) answerCallInfo(key);
        else answerPkid(key);
        EXPECT_EQ(redirects().size(), 1u) << pkidFirst;
        // No final answer has come, so the redirect is still filed and these repeats do reach it.
        // It has to remember that its request went out.
        answerPkid(key);
        answerCallInfo(key);
        EXPECT_EQ(redirects().size(), 1u) << "never twice";
    }
}

// ---------------------------------------------------------------- the message

struct MessageCase {
    const char* name;
    std::function<void(CtiLineCallRedirectReq&)> request;
    std::function<void(SsCallInfoResMsg&)> info;
    std::function<void(const SsRedirectCallReqMsg&)> check;
};

// Gives an empty string for a number without data or with a null digit pointer, as building a
// std::string from null is undefined.
std::string digits(const CcPtyNum& n) { return n.hasData() && n.digits() ? n.digits() : ""; }

TEST_F(RedirectTest, RedirectMessageFieldsFollowTheRequestAndTheCallInformation)
{
    // The first case fixes the message of an unchanged request; the others check just the fields
    // that their own change affects.
    const std::vector<MessageCase> cases = {
        {"deflection", {}, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(m.ssType, kSsType);
             EXPECT_EQ(m.ssOriginalRedirectReason, 18u);
             EXPECT_EQ(m.ssLastRedirectReason, 18u);
             // The opposite of the request's unconditional flag: not set here gives true, and the
             // blind transfer case, which sets it, gives false.
             EXPECT_TRUE(m.redirectIfSuccess);
             EXPECT_EQ(m.resetCallHistorySpecification, DoNotReset);
             EXPECT_EQ(m.ignoreInt, 0u);
             EXPECT_EQ(m.featurePriority, NormalFeaturePriority);
             EXPECT_EQ(m.nonTargetPolicy, Extend);
             EXPECT_TRUE(m.fromCTI);
             EXPECT_EQ(m.primaryCallingSearchSpaceDisposition, UseSpecifiedPartysSearchSpace);
             EXPECT_EQ(digits(m.primaryDn), "2000");
             EXPECT_EQ(digits(m.secondaryDn), "");
             EXPECT_TRUE(m.pkidList.mPkidList.empty());
             EXPECT_EQ(m.primaryPartitionSearchSpace.str(), "");
             // The contact parameter comes from the side with the application's leg, here side A,
             // and not from the party being redirected.
             EXPECT_EQ(m.ccContactHeaderInfo.param.str(), "x=1;");
         }},
        {"blind transfer, unconditional", [](CtiLineCallRedirectReq& r) {
             r.mRedirectReason = 1;
             r.mUnconditionalRedirect = 1;
         }, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(m.ssOriginalRedirectReason, 34u);
             EXPECT_EQ(m.ssLastRedirectReason, 34u);
             EXPECT_FALSE(m.redirectIfSuccess);
         }},
        {"emergency priority", [](CtiLineCallRedirectReq& r) { r.mFeaturePriority = 3; }, {},
         [](const SsRedirectCallReqMsg& m) {
             // Priority 3 changes two fields together, where priority 1 gives 0 and the normal
             // priority.
             EXPECT_EQ(m.ignoreInt, 8u);
             EXPECT_EQ(m.featurePriority, EmergencyFeaturePriority);
         }},
        {"called party as original called", [](CtiLineCallRedirectReq& r) {
             // With choice 1 the preferred number is ignored: 3000 is given, yet the message
             // carries only the destination 2000 and asks for the original called party to be
             // reset.
             r.mOriginalCalled = 1;
             r.mPreferredOriginalCalled = "3000";
         }, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(m.resetCallHistorySpecification, ResetOriginalCalledOnly);
             EXPECT_EQ(digits(m.primaryDn), "2000");
             EXPECT_EQ(digits(m.secondaryDn), "");
         }},
        {"preferred original called", [](CtiLineCallRedirectReq& r) {
             // With choice 2 the preferred number takes the primary place and the destination
             // moves to the secondary: 3000 first, then 2000. The next case shows that without a
             // preferred number the destination stays primary.
             r.mOriginalCalled = 2;
             r.mPreferredOriginalCalled = "3000";
         }, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(digits(m.primaryDn), "3000");
             EXPECT_EQ(digits(m.secondaryDn), "2000");
         }},
        {"specified party but none named", [](CtiLineCallRedirectReq& r) { r.mOriginalCalled = 2; }, {},
         [](const SsRedirectCallReqMsg& m) { EXPECT_EQ(digits(m.primaryDn), "2000"); }},
        {"modified calling", [](CtiLineCallRedirectReq& r) {
             r.mModifiedCallingType = 1;
             r.mModifiedCallingNum = "5555";
         }, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(m.modifiedPartyNumAndNameSpecification, ModifiedNumberOnly);
             EXPECT_EQ(digits(m.modifiedCallingPartyNum), "5555");
         }},
        {"redirecting party's space, leg on side A",
         [](CtiLineCallRedirectReq& r) { r.mCallingSearchSpace = 2; }, {},
         [](const SsRedirectCallReqMsg& m) {
             // Choice 2 takes the search space of the side with the application's leg, for the
             // primary and the secondary number alike.
             EXPECT_EQ(m.primaryPartitionSearchSpace.str(), "cssA");
             EXPECT_EQ(m.secondaryPartitionSearchSpace.str(), "cssA");
             EXPECT_EQ(m.ss, kFarLeg);
         }},
        {"redirecting party's space, leg on side B", [](CtiLineCallRedirectReq& r) { r.mCallingSearchSpace = 2; },
         [](SsCallInfoResMsg& m) {
             // The legs change sides while the search spaces stay, so the application's leg now
             // has cssB. The far leg is still the one redirected, which shows that the sides are
             // matched by leg id and not by position.
             m.sideASs = kFarLeg;
             m.sideBSs = kLeg;
         },
         [](const SsRedirectCallReqMsg& m) {
             EXPECT_EQ(m.primaryPartitionSearchSpace.str(), "cssB");
             EXPECT_EQ(m.ss, kFarLeg);
         }},
        {"calling party's space is reset", [](CtiLineCallRedirectReq& r) { r.mCallingSearchSpace = 1; }, {},
         [](const SsRedirectCallReqMsg& m) { EXPECT_EQ(m.primaryPartitionSearchSpace.str(), ""); }},
        {"called number starting with b takes side A's space", {},
         [](SsCallInfoResMsg& m) { convertDialStringToPtyNumNoUnescape("b2000", m.cdpn); },
         [](const SsRedirectCallReqMsg& m) { EXPECT_EQ(m.primaryPartitionSearchSpace.str(), "cssA"); }},
        {"calling number starting with b takes side B's space", {},
         [](SsCallInfoResMsg& m) {
             // The legs are swapped so that the application's leg is on side B and the number
             // starting with b is the other party's, as in the case before. Both times the space
             // comes from the application's own side, though the request chose none.
             m.sideASs = kFarLeg;
             m.sideBSs = kLeg;
             convertDialStringToPtyNumNoUnescape("b1000", m.cgpn);
         },
         [](const SsRedirectCallReqMsg& m) { EXPECT_EQ(m.primaryPartitionSearchSpace.str(), "cssB"); }},
        {"codes travel to call control", [](CtiLineCallRedirectReq& r) {
             r.mFac = "1234";
             r.mCmc = "9876";
         }, {}, [](const SsRedirectCallReqMsg& m) {
             EXPECT_STREQ(m.authorizationCode.c_str(), "1234");
             EXPECT_STREQ(m.clientMatterCode.c_str(), "9876");
         }},
    };
    // The redirects of earlier cases stay filed, as none gets a final answer. Clearing the sent
    // signals is what lets sentAfter() expect exactly one request.
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        addCall(kConnected);
        clearSent();
        CtiLineCallRedirectReq r = request();
        // An empty std::function throws when called, hence the test; the info function gets the
        // same test inside callInfo().
        if (c.request) c.request(r);
        c.check(sentAfter(r, c.info));
    }
}

TEST_F(RedirectTest, RedirectingPartySpaceOnAnOfferedCallWithoutCalledDeviceAsksAgain)
{
    // Choice 2 needs the search space of the application's side. With that leg on side B, the call
    // still being offered and no called device named, the information is not ready to use, so the
    // line asks for another try and does not send a request without it.
    CtiLineCallRedirectReq r = request();
    r.mCallingSearchSpace = 2;
    const uint32_t key = redirect(r);
    const bool retry = answerCallInfo(key, [](SsCallInfoResMsg& m) {
        m.sideASs = kFarLeg;
        m.sideBSs = kLeg;
        m.callState = TCC_CALL_OFFERED;
        m.calledDeviceName = "";
    });
    EXPECT_TRUE(retry);
    EXPECT_TRUE(redirects().empty());
    // The entry has to survive, or the next call information would find no redirect to complete.
    EXPECT_FALSE(opened()->mSeldom.get().mRedirectedCalls.empty());
}

// ---------------------------------------------------------------- XML data

struct XmlCase {
    const char* name;
    std::string data;
    // The text expected after the call's own "x=1;". Empty means that the XML is ignored; the
    // redirect itself must still go out.
    std::string appended;
};

std::string item(const std::string& inner) { return "<data><item>" + inner + "</item></data>"; }
// The three elements that have to come before the value, in this order; the "value first" case has
// the same elements and gets nothing appended.
const std::string kInOrder = "<type>contact</type><operation>append</operation><protocol>SIP</protocol>";

TEST_F(RedirectTest, ApplicationXmlAppendsToTheContactParameterOnlyInItsOneForm)
{
    // Three nested entities of ten each: c is ten b, b is ten a, and a is ten letters, so the
    // short value would grow to 1000 characters. Data that relies on declared entities is dropped
    // whole, not cut short.
    const std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE data [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>" +
                             item(kInOrder + "<value>&c;</value>");
    // The entity's text would have to be read from a file on the server. Nothing may be appended
    // for it.
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE data [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                 item(kInOrder + "<value>&x;</value>");
    // Character references and the predefined entities are decoded first, so "a&amp;b&lt;&#99;"
    // gives "a&b<c". A line break rejects the value whether it is written raw or as a reference,
    // because in a SIP message it would end the header and begin another.
    const std::vector<XmlCase> cases = {
        {"stray characters before the root", "garbage\x01 " + item(kInOrder + "<value>tag=7</value>"), "tag=7"},
        {"two values", item(kInOrder + "<value>a</value><value>b</value>"), "ab"},
        {"value first", item("<value>tag=7</value>" + kInOrder), ""},
        {"other root", "<info><item>" + kInOrder + "<value>tag=7</value></item></info>", ""},
        {"wrong protocol", item("<type>contact</type><operation>append</operation><protocol>H323</protocol><value>v</value>"), ""},
        {"predefined entities and references", item(kInOrder + "<value>a&amp;b&lt;&#99;</value>"), "a&b<c"},
        {"external entity", external, ""},
        {"entity expansion", bomb, ""},
        {"line break in the value", item(kInOrder + "<value>a&#13;&#10;Via: evil</value>"), ""},
        {"raw line feed in the value", item(kInOrder + "<value>a\nb</value>"), ""},
        {"not XML", "no markup here", ""},
        {"broken XML", item(kInOrder + "<value>v</value") , ""},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        addCall(kConnected);
        clearSent();
        CtiLineCallRedirectReq r = request();
        // Passed with its length, as the data carries no closing zero byte here.
        r.mApplicationXMLData.set(reinterpret_cast<const unsigned char*>(c.data.data()),
                                  static_cast<unsigned>(c.data.size()));
        const SsRedirectCallReqMsg m = sentAfter(r);
        EXPECT_EQ(m.ccContactHeaderInfo.param.str(), "x=1;" + c.appended);
    }
}

TEST(RedirectXml, ReadsNoFurtherThanTheDataOrItsFirstZeroByte)
{
    // The reader reports through this callback; the test only looks at the returned value.
    const auto none = [](uint32_t, const std::string&) {};
    std::string doc = item(kInOrder + "<value>v</value>");
    // The whole area, no zero byte: the document ends with the area.
    std::string full(redirectxml::kAreaBytes - doc.size(), ' ');
    full += doc;
    std::vector<unsigned char> area(full.begin(), full.end());
    EXPECT_EQ(redirectxml::extractContactValue(area.data(), area.size(), none), "v");
    // A length beyond the area is bounded by it.
    std::vector<unsigned char> longer(area);
    // The 64 extra bytes lie beyond the area and are no XML; reading them would put stray text
    // after the root.
    longer.resize(redirectxml::kAreaBytes + 64, 'x');
    EXPECT_EQ(redirectxml::extractContactValue(longer.data(), longer.size(), none), "v");
    // A zero byte ends the text, and a length shorter than the document cuts it.
    std::vector<unsigned char> cut(doc.begin(), doc.end());
    // A second copy of the document follows the zero byte. Reading past it would find two roots.
    cut.push_back(0);
    cut.insert(cut.end(), doc.begin(), doc.end());
    EXPECT_EQ(redirectxml::extractContactValue(cut.data(), cut.size(), none), "v");
    // The document ends in "</data>", so four bytes less leaves "</d", which is broken XML and
    // gives nothing, although the missing bytes are there in memory.
    EXPECT_EQ(redirectxml::extractContactValue(cut.data(), doc.size() - 4, none), "");
}

// ---------------------------------------------------------------- final answers

struct FinalCase {
    const char* name;
    // Builds the final signal for the given key and hands it to the line together with the
    // application's record.
    std::function<void(ServerLine&, uint32_t, CtiCallRequest&)> answer;
    uint32_t result;
};

TEST_F(RedirectTest, FinalAnswersMapToTheApplicationsResults)
{
    // Call control's normal final answer: values 0 and 1 both count as success for the
    // application, 2 and 3 do not.
    auto res = [](uint32_t v) {
        return [v](ServerLine& l, uint32_t key, CtiCallRequest& rec) {
            SsRedirectCallRes a;
            a.varSsRedirectCallResMsg.ssKey = key;
            a.varSsRedirectCallResMsg.redirectCallResult = v;
            l.redirectCallResp(a, rec);
        };
    };
    // Call control's error to the redirect. Values 24 and 30 get the same result as error 0, which
    // is the general failure here.
    auto err = [](uint32_t v) {
        return [v](ServerLine& l, uint32_t key, CtiCallRequest& rec) {
            SsRedirectCallErr a;
            a.varSsRedirectCallErrMsg.ssKey = key;
            a.varSsRedirectCallErrMsg.redirectCallErr = v;
            l.redirectCallError(a, rec);
        };
    };
    // An error to the first question, the call information. It ends the redirect before any
    // redirect request is sent; its value 0 is reported as 0.
    auto info = [](uint32_t v) {
        return [v](ServerLine& l, uint32_t key, CtiCallRequest& rec) {
            SsCallInfoErr a;
            a.varSsCallInfoErrMsg.ssKey = key;
            a.varSsCallInfoErrMsg.callInfoErr = v;
            l.callInfoError(a, rec);
        };
    };
    const std::vector<FinalCase> cases = {
        {"result 0", res(0), 0},           {"result 1", res(1), 0},
        {"result 2", res(2), 0x8CCC0034},  {"result 3", res(3), 0x8CCC003C},
        {"error 0", err(0), 0x8CCC0031},   {"error 1", err(1), 0x8CCC0032},
        {"error 10", err(10), 0x8CCC003B}, {"error 15", err(15), 0x8CCC0040},
        {"error 16", err(16), 0x8CCC00D6}, {"error 17", err(17), 0x8CCC00CA},
        {"error 22", err(22), 0x8CCC00CF}, {"error 23", err(23), 0x8CCC00F6},
        {"error 24", err(24), 0x8CCC0031}, {"error 30", err(30), 0x8CCC0031},
        {"info 0", info(0), 0},            {"info 1", info(1), 0x8CCC001D},
        {"info 2", info(2), 0x8CCC003E},   {"info 3", info(3), 0x8CCC003A},
        {"info 4", info(4), 0x8CCC0031},
    };
    for (const FinalCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearSent();
        // The final answer is given straight after the request, with the call information still
        // open, so the mapping must not depend on how far the redirect has come.
        const uint32_t key = redirect(request());
        CtiCallRequest rec = record();
        c.answer(*line, key, rec);
        rt.drain();
        ASSERT_EQ(answers().size(), 1u);
        EXPECT_EQ(answers()[0]->mResult, c.result);
        EXPECT_EQ(answers()[0]->mAsyncResp, kAppRequestId);
        EXPECT_EQ(answers()[0]->mCallHandle, kCall);
        EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
        CtiLineRequest filed;
        EXPECT_FALSE(line->findRequest(key, filed));
    }
}

// ---------------------------------------------------------------- time-outs and retries

TEST_F(RedirectTest, TimedOutRedirectSendsNothingForALateCallInformation)
{
    // The time-out removes the redirect, so answers that come later find nothing under the key: no
    // request goes out, and the application is not answered a second time.
    const uint32_t key = redirect(request());
    expire(5000 + 100);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->mResult, 0x8CCC0001u);
    EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
    answerCallInfo(key);
    answerPkid(key);
    EXPECT_TRUE(redirects().empty());
    EXPECT_EQ(answers().size(), 1u);
}

TEST_F(RedirectTest, RetryAsksTheCallsCurrentNodeAgain)
{
    // A device is named so that the retry can be seen to repeat the database question as well.
    CtiLineCallRedirectReq r = request();
    r.mRedirectDeviceName = "CTIRP1";
    const uint32_t key = redirect(r);
    answerPkid(key);
    answerCallInfo(key);
    ASSERT_EQ(redirects().size(), 1u);
    // Call control on node 3 has the call now.
    addCall(kConnected, [](CCtiApiCtiCallInfo& c) { c.mCcNodeId = kOtherNode; });
    clearSent();
    // The retry comes as a timer that holds the key and call control's error; the rest is found
    // from the redirect still filed and from the record.
    CtiDelayRedirectTimer t;
    t.mSsKey = key;
    t.mRedirectCallErr = 10;
    CtiCallRequest rec = record();
    EXPECT_TRUE(line->retryRedirectRequest(t, rec));
    rt.drain();
    ASSERT_EQ(links.toProcess<SsCallInfoReq>(cc(kOtherNode)).size(), 1u);
    // The id from the first try is not used again. The retry waits for both answers anew, as the
    // first try did.
    EXPECT_EQ(dbAccess->named(CtiDbQueryDevicePkidReq::myType.name()).size(), 1u);
    answerPkid(key);
    answerCallInfo(key);
    // The new request follows the call's entry: it goes to the other node although the answer's
    // sender and both of its sides name the station's node.
    EXPECT_EQ(links.toProcess<SsRedirectCallReq>(cc(kOtherNode)).size(), 1u);
}

TEST_F(RedirectTest, RetryOfAGoneOrStillPausedCallFails)
{
    // A call that is gone gets the code of an unknown call, and one still paused has a code of its
    // own. Either way the retry is the end: the application is answered and both records are
    // removed.
    for (auto [paused, code] : {std::pair{false, 0x8CCC001Du}, std::pair{true, 0x8CCC0105u}}) {
        addCall(kConnected);
        clearSent();
        const uint32_t key = redirect(request());
        // The call is changed only after the redirect was accepted, so it is the retry that finds
        // the problem.
        if (paused)
            addCall(kConnected, [](CCtiApiCtiCallInfo& c) { c.mbOrphanedPauseCallLeg = true; });
        else
            opened()->mCallHandleToCtiCallInfo.clear();
        CtiDelayRedirectTimer t;
        t.mSsKey = key;
        CtiCallRequest rec = record();
        EXPECT_FALSE(line->retryRedirectRequest(t, rec));
        rt.drain();
        ASSERT_EQ(answers().size(), 1u);
        EXPECT_EQ(answers()[0]->mResult, code);
        EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
        CtiLineRequest filed;
        EXPECT_FALSE(line->findRequest(key, filed));
    }
}

// ---------------------------------------------------------------- orphaned calls

TEST_F(RedirectTest, RedirectOfAPausedCallWaitsForItsRetry)
{
    // The call is already paused when the redirect arrives. It is accepted and filed under a key,
    // but marked as delayed, and call control is not asked before a retry.
    addCall(kConnected, [](CCtiApiCtiCallInfo& c) { c.mbOrphanedPauseCallLeg = true; });
    bool delayed = false;
    const uint32_t key = redirect(request(), &delayed);
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(delayed);
    EXPECT_TRUE(links.toProcess<SsCallInfoReq>(cc()).empty());
}

TEST_F(RedirectTest, PauseResumedWithinTheHoldTellsNothingAndRetriesAtOnceAtTheNewNode)
{
    const uint32_t key = redirect(request());
    CtiCallOrphanPauseNotify p = pause();
    // The second argument lists the keys of the redirects waiting on this call. With one in it,
    // the application's notice is held back; an empty list only marks the call.
    line->callOrphanPauseNotify(p, {key});
    rt.drain();
    EXPECT_TRUE(opened()->mCallHandleToCtiCallInfo[kCall].mbOrphanedPauseCallLeg);
    // The notice is held for 9000 ms, so at 8000 the application has still heard nothing.
    expireDelays(8000);
    // The entry is replaced to move the call to the other node, so the pause mark has to be set
    // again or the resume would find a call that is not paused.
    addCall(kConnected, [](CCtiApiCtiCallInfo& c) {
        c.mCcNodeId = kOtherNode;
        c.mbOrphanedPauseCallLeg = true;
    });
    clearSent();
    CtiCallOrphanResumeNotify r = resume();
    line->callOrphanResumeNotify(r, {key});
    rt.drain();
    // This brings the total to 10000 ms, past the end of the hold, to show that the resume
    // cancelled the held notice and that it does not come late.
    expireDelays(2000);
    EXPECT_TRUE(toApp<CtiCallOrphanPauseNotify>(0).empty());
    EXPECT_TRUE(toApp<CtiCallOrphanResumeNotify>(0).empty());
    EXPECT_FALSE(opened()->mCallHandleToCtiCallInfo[kCall].mbOrphanedPauseCallLeg);
    EXPECT_EQ(links.toProcess<SsCallInfoReq>(cc(kOtherNode)).size(), 1u);
}

TEST_F(RedirectTest, PauseHeldPastTheHoldIsReportedAndSoIsTheResume)
{
    const uint32_t key = redirect(request());
    CtiCallOrphanPauseNotify p = pause();
    line->callOrphanPauseNotify(p, {key});
    rt.drain();
    // Just past the 9000 ms hold with no resume, so the notice is now due.
    expireDelays(9000 + 100);
    const auto paused = toApp<CtiCallOrphanPauseNotify>(0);
    ASSERT_EQ(paused.size(), 1u);
    // The notice came in with the line's local handle and leaves with the application's own.
    EXPECT_EQ(paused[0]->mLineHandle, appHandle);
    EXPECT_EQ(paused[0]->mCallHandle, kCall);
    CtiCallOrphanResumeNotify r = resume();
    line->callOrphanResumeNotify(r, {key});
    rt.drain();
    const auto resumed = toApp<CtiCallOrphanResumeNotify>(0);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0]->mLineHandle, appHandle);
    // One question from the first try and one from the retry that the resume started; nothing was
    // cleared in between.
    EXPECT_EQ(links.toProcess<SsCallInfoReq>(cc()).size(), 2u);
    // The call is remembered as reported only until its resume, which is what decides whether the
    // application is told of the resume.
    EXPECT_TRUE(opened()->mSeldom.get().mPausedCallsReportedToApp.empty());
}

TEST_F(RedirectTest, PauseWithoutARedirectIsOnlyMarked)
{
    CtiCallOrphanPauseNotify p = pause();
    line->callOrphanPauseNotify(p, {});
    rt.drain();
    // Longer than the hold, so a notice that had been held by mistake would have come out by now.
    expireDelays(10000);
    EXPECT_TRUE(opened()->mCallHandleToCtiCallInfo[kCall].mbOrphanedPauseCallLeg);
    EXPECT_TRUE(toApp<CtiCallOrphanPauseNotify>(0).empty());
    // A pause without a redirect must not make the redirect table.
    EXPECT_EQ(opened()->mSeldom.made(), nullptr);
}

TEST_F(RedirectTest, CallGoneIdleWhileItsPauseIsHeldEndsTheNotice)
{
    const uint32_t key = redirect(request());
    CtiCallOrphanPauseNotify p = pause();
    line->callOrphanPauseNotify(p, {key});
    rt.drain();
    CtiCallStateNotify idle;
    idle.mCallStateEvent.edit().callHandle = kCall;
    // The cast goes through the field's own type, so the test need not name the enumeration.
    idle.mCallStateEvent.edit().callState = static_cast<decltype(idle.mCallStateEvent->callState)>(1);
    opened()->callStateNotify(idle);
    expireDelays(10000);
    EXPECT_TRUE(toApp<CtiCallOrphanPauseNotify>(0).empty());
    // The held notice is removed with the call, so the hold timer that expires afterwards finds
    // nothing to report.
    EXPECT_TRUE(opened()->mSeldom.get().mDelayedOrphanPauseNotifyMap.empty());
}

TEST_F(RedirectTest, PausedRedirectNeverResumedTimesOut)
{
    const uint32_t key = redirect(request());
    // The first deadline is at 5000. The pause at 3000 moves it to 8000, so the test is still
    // quiet at 5500 and sees the time-out by 8500.
    expire(3000);
    CtiCallOrphanPauseNotify p = pause();
    line->callOrphanPauseNotify(p, {key});
    rt.drain();
    // The pause started the time again: nothing at the first deadline.
    expire(2500);
    EXPECT_TRUE(answers().empty());
    expire(3000);
    ASSERT_EQ(answers().size(), 1u);
    // The same code as an ordinary time-out: the pause gives the redirect more time but does not
    // keep it for ever.
    EXPECT_EQ(answers()[0]->mResult, 0x8CCC0001u);
    EXPECT_TRUE(opened()->mSeldom.get().mRedirectedCalls.empty());
}

}  // namespace
}  // namespace linetest
