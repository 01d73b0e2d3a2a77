// The load mode on the driven clock, and "Cc" on the node's calls:
// redirect, call information and global call handles.

#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "sim/SimLoad.h"
#include "sim/SimResults.h"
#include "sim/SimSupplementary.h"
#include "tests/sim/SimNodeFixture.h"

using namespace simtest;

namespace {
class Load : public SimNode {
protected:
    void SetUp() override
    {
        SimNode::SetUp();
        load = SimLoad::create(model);
        auto* process = dynamic_cast<SimLoad*>(SdlProcessControl::getProcessInstance(load));
        ASSERT_NE(process, nullptr);
        process->setClock([this] { return static_cast<uint64_t>(rt.clock.mUs / 1000); });
        rt.drain();
    }
    void TearDown() override
    {
        send(SimLoadReq(0, 0, 0), load);
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(load)) p->stopProcess();
        SimNode::TearDown();
    }
    SimLoadRes figures()
    {
        send(SimLoadFiguresReq(), load);
        return *last<SimLoadRes>();
    }
    SdlProcessId load;
};

class SupplementaryOnCalls : public SimNode {
protected:
    void SetUp() override
    {
        SimNode::SetUp();
        cc = SimSupplementary::create(&model);
        for (uint32_t k = 0; k < 2; ++k) {
            CtiLineOpenLineReq open;
            open.mDeviceName = k ? kPhone2 : kPhone1;
            open.mLinePatt = k ? "1002" : "1001";
            open.mLineHandle = CCtiApiLineHandle(1, k + 1);
            send(open, registrar);
        }
        CtiLineCallInitiateReq dial;
        dial.mLineHandle = CCtiApiLineHandle(1, 1);
        dial.mCallParms.calledParty = "1002";
        send(dial, station(kPhone1));
        for (const auto* n : manager->all<CtiNewCallNotify>()) {
            if (n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 1)) callerLeg = n->mNewCallEvent->callHandle.mCallLegId;
            if (n->mNewCallEvent.lineHandle() == CCtiApiLineHandle(1, 2)) calleeLeg = n->mNewCallEvent->callHandle.mCallLegId;
        }
        ASSERT_NE(calleeLeg, 0u);
        manager->clear();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(cc)) p->stopProcess();
        SimNode::TearDown();
    }
    SdlProcessId cc;
    uint32_t callerLeg = 0, calleeLeg = 0;
};
}  // namespace

TEST_F(Load, PairsMakeAnswerAndClearCallsAtTheRate)
{
    // Two pairs, 20 calls a second, each talking 50 ms: a pair is free
    // again before its next call is due.
    send(SimLoadReq(2, 20, 50), load);
    advance(1000);
    SimLoadRes f = figures();
    EXPECT_GE(f.started(), 19u);
    EXPECT_LE(f.started(), 21u);
    EXPECT_GE(f.completed() + 2, f.started());
    EXPECT_EQ(f.failed(), 0u);
    EXPECT_LE(model.calls().liveCalls(), 2u);

    // Stopped, the talking calls are cleared and nothing more starts.
    send(SimLoadReq(0, 0, 0), load);
    const uint32_t started = figures().started();
    advance(500);
    EXPECT_EQ(figures().started(), started);
    EXPECT_EQ(figures().completed(), started);
    EXPECT_EQ(model.calls().liveCalls(), 0u);
}

TEST_F(Load, ALoadStartedAgainClearsEachCallOnceAfterItsTalkTime)
{
    // Stopped while its calls talk, then started with a longer talk time:
    // the calls of the first run are not cleared again by the second, and
    // the second's end only after their own talk time.
    send(SimLoadReq(4, 20, 50), load);
    advance(330);
    send(SimLoadReq(0, 0, 0), load);
    const SimLoadRes first = figures();
    EXPECT_EQ(first.completed(), first.started());
    send(SimLoadReq(4, 10, 300), load);
    advance(250);
    const SimLoadRes talking = figures();
    EXPECT_GT(talking.started(), first.started());
    EXPECT_EQ(talking.completed(), first.completed());
    EXPECT_EQ(model.calls().liveCalls(), talking.started() - first.started());
    advance(400);
    const SimLoadRes later = figures();
    EXPECT_GT(later.completed(), first.completed());
    EXPECT_EQ(later.failed(), 0u);
    EXPECT_EQ(model.calls().liveCalls(), later.started() - later.completed());
}

TEST_F(Load, CallsBeyondTheFreePairsAreCountedAsFailed)
{
    // One pair talking a whole second cannot take ten calls a second.
    send(SimLoadReq(1, 10, 1000), load);
    advance(500);
    const SimLoadRes f = figures();
    EXPECT_EQ(f.started(), 1u);
    EXPECT_GE(f.failed(), 3u);
    EXPECT_EQ(f.completed(), 0u);
}

TEST_F(Load, WhileTheNodesRouterIsBehindTheCallsDueAreNotMadeButCounted)
{
    auto* process = dynamic_cast<SimLoad*>(SdlProcessControl::getProcessInstance(load));
    ASSERT_NE(process, nullptr);
    int32_t backlog = 0;
    process->setBacklog([&] { return backlog; });
    // Four pairs, 20 calls a second, 50 ms each: each second's calls as
    // the backlog stands.
    const struct {
        int32_t backlog;
        uint32_t startedAtLeast, startedAtMost, failedAtLeast, failedAtMost;
    } seconds[] = {
        {0, 19, 21, 0, 0},
        {SimLoad::kBusyQueue, 0, 0, 19, 21},        // behind: nothing starts, nothing is owed
        {SimLoad::kBusyQueue - 1, 19, 21, 0, 0},    // caught up: the rate again, not a lump
    };
    send(SimLoadReq(4, 20, 50), load);
    for (const auto& c : seconds) {
        backlog = c.backlog;
        const SimLoadRes before = figures();
        advance(1000);
        const SimLoadRes after = figures();
        EXPECT_GE(after.started() - before.started(), c.startedAtLeast) << c.backlog;
        EXPECT_LE(after.started() - before.started(), c.startedAtMost) << c.backlog;
        EXPECT_GE(after.failed() - before.failed(), c.failedAtLeast) << c.backlog;
        EXPECT_LE(after.failed() - before.failed(), c.failedAtMost) << c.backlog;
    }
    // The calls talking while it was behind were cleared all the same.
    EXPECT_LE(model.calls().liveCalls(), 4u);
}

TEST_F(SupplementaryOnCalls, RedirectOfAPartyRingsTheDestinationOrIsRefused)
{
    SsRedirectCallReq req;
    req.varSsRedirectCallReqMsg.ssKey = 5;
    req.varSsRedirectCallReqMsg.ss = calleeLeg;
    convertDialStringToPtyNumNoUnescape("9999", req.varSsRedirectCallReqMsg.primaryDn);
    send(req, cc);
    ASSERT_NE(last<SsRedirectCallErr>(), nullptr);
    EXPECT_EQ(last<SsRedirectCallErr>()->varSsRedirectCallErrMsg.redirectCallErr, simresult::kSsUnallocatedNumber);
    EXPECT_EQ(last<SsRedirectCallErr>()->varSsRedirectCallErrMsg.ssKey, 5u);

    req.varSsRedirectCallReqMsg.ss = 4242;
    send(req, cc);
    EXPECT_EQ(last<SsRedirectCallErr>()->varSsRedirectCallErrMsg.redirectCallErr, simresult::kUnknownCall);

    // To the caller's own line, busy by its own call: refused as busy.
    req.varSsRedirectCallReqMsg.ss = calleeLeg;
    model.line("1001")->busyTrigger = 1;
    convertDialStringToPtyNumNoUnescape("1001", req.varSsRedirectCallReqMsg.primaryDn);
    send(req, cc);
    EXPECT_EQ(last<SsRedirectCallErr>()->varSsRedirectCallErrMsg.redirectCallErr, simresult::kBusy);
    EXPECT_EQ(last<SsRedirectCallRes>(), nullptr);
}

// Scripted to fail after it was accepted: the redirect is answered, the
// redirecting party's leg leaves, and the caller hears the destination out
// of order; nothing rings at the destination.
TEST_F(SupplementaryOnCalls, ARedirectScriptedToFailAfterItWasAcceptedTellsTheCaller)
{
    send(SimScriptReq("SsRedirectCallReq", 1).failingAfter(), cc);
    SsRedirectCallReq req;
    req.varSsRedirectCallReqMsg.ssKey = 6;
    req.varSsRedirectCallReqMsg.ss = callerLeg;
    convertDialStringToPtyNumNoUnescape("1001", req.varSsRedirectCallReqMsg.primaryDn);
    send(req, cc);
    ASSERT_NE(last<SsRedirectCallRes>(), nullptr);
    EXPECT_EQ(last<SsRedirectCallRes>()->varSsRedirectCallResMsg.ssKey, 6u);
    EXPECT_EQ(last<SsRedirectCallErr>(), nullptr);
    bool calleeGone = false, callerTold = false;
    for (const auto* n : manager->all<CtiCallCloseNotify>()) calleeGone = calleeGone || n->callHandle.mCallLegId == calleeLeg;
    for (const auto* n : manager->all<CtiCallStateNotify>())
        callerTold = callerTold || (n->mCallStateEvent->callHandle.mCallLegId == callerLeg &&
                                    n->mCallStateEvent->callState == CtiDisconnectedState &&
                                    n->mCallStateEvent->stateChangeCause == CtiDDestinationOutOfOrder);
    EXPECT_TRUE(calleeGone);
    EXPECT_TRUE(callerTold);
    EXPECT_TRUE(manager->all<CtiNewCallNotify>().empty());
    send(SimScriptReq("SsRedirectCallReq", 1), cc);
}

TEST_F(SupplementaryOnCalls, CallInformationTellsThePartiesOrThatTheCallIsGone)
{
    SsCallInfoReq req;
    req.varSsCallInfoReqMsg.ssKey = 3;
    req.varSsCallInfoReqMsg.ss = callerLeg;
    send(req, cc);
    const auto* res = last<SsCallInfoRes>();
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->varSsCallInfoResMsg.ssKey, 3u);
    EXPECT_STREQ(res->varSsCallInfoResMsg.cgpn.digits(), "1001");
    EXPECT_STREQ(res->varSsCallInfoResMsg.cdpn.digits(), "1002");

    req.varSsCallInfoReqMsg.ss = 4242;
    send(req, cc);
    ASSERT_NE(last<SsCallInfoErr>(), nullptr);
    EXPECT_EQ(last<SsCallInfoErr>()->varSsCallInfoErrMsg.callInfoErr, kSsCallDoesNotExist);
}

TEST_F(SupplementaryOnCalls, GlobalCallHandlesAreTheNodesAndNeverRepeat)
{
    GlobalCallHandleReq req;
    req.varSequenceNumber = 8;
    send(req, cc);
    send(req, cc);
    const auto all = manager->all<GlobalCallHandleRes>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->varSequenceNumber, 8u);
    EXPECT_EQ(all[0]->varDorvaneId, 1u);
    EXPECT_NE(all[0]->varCallId, all[1]->varCallId);
    EXPECT_EQ(model.calls().call(all[0]->varCallId), nullptr);
}

TEST_F(SupplementaryOnCalls, MessageWaitingSetsTheLampOfTheLineTheNumberReaches)
{
    auto indicate = [&](const char* dn, uint32_t status, uint32_t newMessages) {
        SsInfoReq req;
        SsInfoReqMsg& m = req.varSsInfoReqMsg;
        m.find.fid = 122;
        m.find.sv = status;
        m.emwiData.voiceMsgC = true;
        m.emwiData.numberOfVoiceMsgNew = newMessages;
        m.emwiData.numberOfVoiceMsgOld = 1;
        convertDialStringToPtyNumNoUnescape(dn, m.dn);
        send(req, cc);
    };
    SimLine* line = model.line("1002");
    indicate("1002", 2, 3);
    EXPECT_TRUE(line->messageWaiting);
    EXPECT_EQ(line->newVoiceMessages, 3u);
    EXPECT_EQ(line->oldVoiceMessages, 1u);
    // Status 1 is the lamp-off request.
    indicate("1002", 1, 0);
    EXPECT_FALSE(line->messageWaiting);
    EXPECT_EQ(line->newVoiceMessages, 0u);
    // A number that reaches no line changes nothing and is not answered.
    manager->clear();
    indicate("9999", 2, 5);
    EXPECT_FALSE(model.line("1001")->messageWaiting);
    EXPECT_TRUE(manager->names().empty());
}
