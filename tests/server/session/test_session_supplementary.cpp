// The session's supplementary-service transitions: feature activations
// turned into provider events with their call's information, the client's
// redirect checked before it goes on and its answer, the orphan notices of
// a redirected call and the change of a call's global call handle, each
// read at the offsets of the frame's layout.

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "tests/server/managers/RecordingLinks.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduFeatureActivated = 133;
constexpr uint32_t kPduOrphanStatus = 266;
constexpr uint32_t kPduGchChanged = 88;
constexpr uint32_t kPduRedirectResponse = 77;
constexpr uint32_t kRequestId = 71;
const CCtiApiCallHandle kCall(2, 0x02000044);

class Supplementary : public CallSession {
protected:
    void SetUp() override
    {
        rtLinks();
        CallSession::SetUp();
    }
    void rtLinks() { rt.installed.use(&SdlRuntimeServices::linkControl, &links); }

    SsInfoInd indication(uint32_t key, uint32_t party, const char* device) const
    {
        SsInfoInd s;
        SsInfoIndMsg& m = s.varSsInfoIndMsg;
        m.ssType = 1;
        m.ssKey = key;
        m.ssNode1 = 3;
        m.ss1 = party;
        m.fact.fid = 44;
        m.deviceName1 = device;
        return s;
    }
    SsCallInfoRes callInfo(uint32_t key) const
    {
        SsCallInfoRes a;
        SsCallInfoResMsg& m = a.varSsCallInfoResMsg;
        m.ssKey = key;
        m.globalCallId.dorvaneId = 3;
        m.globalCallId.callId = 777;
        m.callState = TCC_CALL_ACTIVE;
        m.sideASsNode = 3;
        m.sideASs = 0x03000001;
        m.sideBSsNode = 3;
        m.sideBSs = 0x03000002;
        m.callingCause = 16;
        convertDialStringToPtyNumNoUnescape("1001", m.cgpn);
        convertDialStringToPtyNumNoUnescape("1002", m.cdpn);
        return a;
    }
    CtiLineCallRedirectReq redirect() const
    {
        CtiLineCallRedirectReq r;
        r.mLineHandle = ownLine;
        r.mCallHandle = kCall;
        r.mAsyncResp = kRequestId;
        r.mDestAddr = "2000";
        r.mFeaturePriority = 2;
        return r;
    }
    // The device name text of a feature-activated event.
    static std::string deviceName(const Written& w) { return textAt(w, 44); }

    servertest::RecordingLinks links;
};

// ---------------------------------------------------------------- feature activation

TEST_F(Supplementary, FeatureIdZeroGivesNothing)
{
    SsInfoInd s = indication(5, 0x03000001, "SEP1");
    s.varSsInfoIndMsg.fact.fid = 0;
    sendSignal(s);
    rt.drain();
    EXPECT_TRUE(writtenWithPdu(kPduFeatureActivated).empty());
    EXPECT_TRUE(links.sent.empty());
}

TEST_F(Supplementary, WithoutAPartyTheEventGoesAtOnce)
{
    sendSignal(indication(5, 0, "SEP000000001001"));
    rt.drain();
    const Written w = onlyFrame(kPduFeatureActivated);
    EXPECT_EQ(w.word(32), 20u);
    EXPECT_EQ(w.word(36), probe("Plexor").processId().nodeId());
    EXPECT_EQ(w.word(40), 0u);
    EXPECT_EQ(deviceName(w), "SEP000000001001");
    EXPECT_TRUE(links.sent.empty());
}

TEST_F(Supplementary, APartysEventWaitsForItsCallInformation)
{
    sendSignal(indication(5, 0x03000001, "SEP1"));
    rt.drain();
    EXPECT_TRUE(writtenWithPdu(kPduFeatureActivated).empty());
    const auto asked = links.toProcess<SsCallInfoReq>(SdlProcessId(3, 100, "Cc", 0, 1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ssKey, 5u);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ss, 0x03000001u);
    EXPECT_EQ(asked[0]->varSsCallInfoReqMsg.ssNode, 0u);

    // A second indication of the key replaces the first before the answer.
    sendSignal(indication(5, 0x03000001, "SEP2"));
    rt.drain();
    EXPECT_EQ(links.toProcess<SsCallInfoReq>(SdlProcessId(3, 100, "Cc", 0, 1)).size(), 2u);
    sendSignal(callInfo(5));
    rt.drain();
    Written w = onlyFrame(kPduFeatureActivated);
    EXPECT_EQ(w.word(32), 20u);
    EXPECT_EQ(w.word(36), 3u);
    EXPECT_EQ(w.word(40), 777u);
    EXPECT_EQ(deviceName(w), "SEP2");
    EXPECT_EQ(w.word(52), static_cast<uint32_t>(TCC_CALL_ACTIVE));

    // The second answer finds no entry: an empty device name.
    clearAll();
    sendSignal(callInfo(5));
    rt.drain();
    w = onlyFrame(kPduFeatureActivated);
    EXPECT_EQ(w.word(32), 20u);
    EXPECT_EQ(deviceName(w), "");
}

TEST_F(Supplementary, CallInformationErrorOnlyTraces)
{
    sendSignal(indication(6, 0x03000001, "SEP1"));
    rt.drain();
    SsCallInfoErr e;
    e.varSsCallInfoErrMsg.ssKey = 6;
    e.varSsCallInfoErrMsg.callInfoErr = 1;
    sendSignal(e);
    rt.drain();
    EXPECT_TRUE(socket().received.empty());
    // The entry went with the error.
    sendSignal(callInfo(6));
    rt.drain();
    EXPECT_EQ(deviceName(onlyFrame(kPduFeatureActivated)), "");
}

// What a feature activation asked of a node and never heard back leaves
// behind: nothing once the request timer ends or the node's link goes. An
// answer after that finds no entry (an empty device name), one in time
// finds its own. One timeline for every key, kept within the heartbeat.
TEST_F(Supplementary, CallInformationNotAnsweredIsGivenUpAtTheRequestTimerOrWithItsNodesLink)
{
    const unsigned seconds = session()->requestTimerSeconds();
    const int64_t timerMs = static_cast<int64_t>(seconds ? seconds : kRequestTimeout) * 1000;
    const uint32_t ownNode = probe("Plexor").processId().nodeId();
    const auto ask = [&](uint32_t key, uint32_t node, const char* device) {
        SsInfoInd s = indication(key, 0x03000001, device);
        s.varSsInfoIndMsg.ssNode1 = node;
        sendSignal(s);
        ASSERT_FALSE(links.toProcess<SsCallInfoReq>(SdlProcessId(node, 100, "Cc", 0, 1)).empty()) << key;
    };
    const auto linkGoes = [&](uint32_t node) {
        ASSERT_NE(node, ownNode);
        SdlLinkOOS notice;
        notice.sdlLinkId.nodeId = node;
        sendSignal(notice);
    };
    // The device name of the event an answer for the key gives now.
    const auto answeredAs = [&](uint32_t key) {
        clearAll();
        sendSignal(callInfo(key));
        const auto frames = writtenWithPdu(kPduFeatureActivated);
        return frames.size() == 1 ? deviceName(frames[0]) : "(" + std::to_string(frames.size()) + " events)";
    };

    ask(12, 3, "SEP12");
    ask(13, 4, "SEP13");
    ask(14, 4, "SEP14");
    advanceMs(timerMs / 2);
    linkGoes(3);
    linkGoes(6);
    ask(14, 4, "SEP14b");
    ask(15, 5, "SEP15");
    advanceThrough(timerMs - timerMs / 2);
    // Nothing reaches the client as an entry is given up.
    EXPECT_TRUE(writtenWithPdu(kPduFeatureActivated).empty());

    const struct {
        const char* why;
        uint32_t key;
        std::string device;
    } atTheTimer[] = {
        {"its node's link went", 12, ""},
        {"its request timer ended", 13, ""},
        {"asked again, its timer began again", 14, "SEP14b"},
        {"another node's link went", 15, "SEP15"},
    };
    for (const auto& c : atTheTimer) EXPECT_EQ(answeredAs(c.key), c.device) << c.why;
}

// ---------------------------------------------------------------- call events

TEST_F(Supplementary, OrphanNoticesBecomeStatusEvents)
{
    CtiCallOrphanPauseNotify p;
    p.mLineHandle = ownLine;
    p.mCallHandle = kCall;
    p.mValue = true;
    probe("CTIDeviceLineMgr").output(p, sessionPid, kNormalPriority);
    CtiCallOrphanResumeNotify r;
    r.mLineHandle = ownLine;
    r.mCallHandle = kCall;
    probe("CTIDeviceLineMgr").output(r, sessionPid, kNormalPriority);
    rt.drain();
    const std::vector<Written> w = writtenWithPdu(kPduOrphanStatus);
    ASSERT_EQ(w.size(), 2u);
    for (const Written& f : w) {
        EXPECT_EQ(f.word(32), ownLine.mCtiHandlerId);
        EXPECT_EQ(f.word(36), ownLine.mApiLineId);
        EXPECT_EQ(f.word(40), kCall.mDorvaneId);
        EXPECT_EQ(f.word(44), kCall.mCallLegId);
    }
    EXPECT_EQ(w[0].word(48), 1u);
    EXPECT_EQ(w[1].word(48), 0u);
}

TEST_F(Supplementary, GlobalCallHandleChangeBecomesItsEvent)
{
    CtiGlobalCallHandleChangeNotify n;
    n.lineHandle = ownLine;
    n.callHandle = kCall;
    n.newGlobalCallHandle = CCtiApiGlobalCallHandle(2, 901);
    n.oldGlobalCallHandle = CCtiApiGlobalCallHandle(2, 900);
    n.callReason = 5;
    n.bRemoteInUse = true;
    probe("CTIDeviceLineMgr").output(n, sessionPid, kNormalPriority);
    rt.drain();
    const Written w = onlyFrame(kPduGchChanged);
    EXPECT_EQ(w.word(32), ownLine.mCtiHandlerId);
    EXPECT_EQ(w.word(36), ownLine.mApiLineId);
    EXPECT_EQ(w.word(40), kCall.mDorvaneId);
    EXPECT_EQ(w.word(44), kCall.mCallLegId);
    EXPECT_EQ(w.word(48), 2u);
    EXPECT_EQ(w.word(52), 901u);
    EXPECT_EQ(w.word(56), 5u);
    EXPECT_NE(w.word(124), 0u);
}

// ---------------------------------------------------------------- redirect

struct RedirectCheck {
    const char* name;
    std::function<void(CtiLineCallRedirectReq&)> change;
    bool mayModify;
    uint32_t refusal;   // 0: passed on
    std::function<void(const CtiLineCallRedirectReq&)> check;
};

TEST_F(Supplementary, RedirectChecksBeforeItGoesOn)
{
    const std::string sixty(60, '7');
    const std::vector<RedirectCheck> cases = {
        {"long destination cut", [&](CtiLineCallRedirectReq& r) { r.mDestAddr = sixty.c_str(); }, false, 0,
         [](const CtiLineCallRedirectReq& r) { EXPECT_EQ(std::string(r.mDestAddr.c_str()), std::string(49, '7')); }},
        {"URI whole", [&](CtiLineCallRedirectReq& r) { r.mDestAddr = (sixty + "@example.com").c_str(); }, false, 0,
         [&](const CtiLineCallRedirectReq& r) { EXPECT_EQ(std::string(r.mDestAddr.c_str()), sixty + "@example.com"); }},
        {"priority 0", [](CtiLineCallRedirectReq& r) { r.mFeaturePriority = 0; }, false, 0,
         [](const CtiLineCallRedirectReq& r) { EXPECT_EQ(r.mFeaturePriority, 1u); }},
        {"priority 4", [](CtiLineCallRedirectReq& r) { r.mFeaturePriority = 4; }, false, 0,
         [](const CtiLineCallRedirectReq& r) { EXPECT_EQ(r.mFeaturePriority, 1u); }},
        {"priority 3", [](CtiLineCallRedirectReq& r) { r.mFeaturePriority = 3; }, false, 0,
         [](const CtiLineCallRedirectReq& r) { EXPECT_EQ(r.mFeaturePriority, 3u); }},
        {"modify without the right", [](CtiLineCallRedirectReq& r) { r.mModifiedCallingType = 2; }, false,
         0x8CCC00C7, {}},
        {"modify with the right", [](CtiLineCallRedirectReq& r) { r.mModifiedCallingType = 2; }, true, 0, {}},
        {"no modify", [](CtiLineCallRedirectReq& r) { r.mModifiedCallingType = 0; }, false, 0, {}},
    };
    for (const RedirectCheck& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        session()->userSettings().mbModifyingCallingNumber = c.mayModify;
        CtiLineCallRedirectReq r = redirect();
        c.change(r);
        sendSignal(r);
        rt.drain();
        const auto passed = atManager("CtiLineCallRedirectReq");
        if (c.refusal) {
            EXPECT_TRUE(passed.empty());
            const Written w = onlyFrame(kPduFailure);
            EXPECT_EQ(w.requestId(), kRequestId);
            EXPECT_EQ(w.result(), c.refusal);
            EXPECT_EQ(failureText(w), "redirect failure: App not authorized to modify the calling number");
            continue;
        }
        ASSERT_EQ(passed.size(), 1u);
        if (c.check) c.check(*static_cast<const CtiLineCallRedirectReq*>(passed[0]));
    }
}

TEST_F(Supplementary, AnotherSessionsLineIsNotPassedOn)
{
    CtiLineCallRedirectReq r = redirect();
    r.mLineHandle = CCtiApiLineHandle(ownLine.mCtiHandlerId, kOtherLine);
    sendSignal(r);
    rt.drain();
    EXPECT_TRUE(atManager("CtiLineCallRedirectReq").empty());
}

TEST_F(Supplementary, RedirectAnswerBecomesTheResponseOrAFailure)
{
    CtiLineCallRedirectRes ok;
    ok.mAsyncResp = kRequestId;
    ok.mCallHandle = kCall;
    probe("CTIDeviceLineMgr").output(ok, sessionPid, kNormalPriority);
    rt.drain();
    Written w = onlyFrame(kPduRedirectResponse);
    EXPECT_EQ(w.requestId(), kRequestId);
    EXPECT_EQ(w.result(), 0u);

    clearAll();
    CtiLineCallRedirectRes failed;
    failed.mAsyncResp = kRequestId + 1;
    failed.mResult = 0x8CCC003B;
    probe("CTIDeviceLineMgr").output(failed, sessionPid, kNormalPriority);
    rt.drain();
    w = onlyFrame(kPduFailure);
    EXPECT_EQ(w.requestId(), kRequestId + 1);
    EXPECT_EQ(w.result(), 0x8CCC003Bu);
    EXPECT_EQ(failureText(w), "redirect failure");
}

}  // namespace
