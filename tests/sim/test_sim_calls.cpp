// The call model through the stations, against hand-built call requests:
// a table of call scenarios, each with the ordered events every line
// receives, and the failures a real node answers with.

#include <functional>
#include <sstream>

#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimResults.h"
#include "platform/dbl/Connector.h"
#include "tests/sim/SimCallsFixture.h"

using namespace simtest;


TEST_F(Calls, ScenariosSendEachLineItsEventsInOrder)
{
    const struct {
        const char* name;
        std::function<void(Calls&)> run;
        std::string line1, line2, line3;
    } cases[] = {
        {"basic call",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             t.hangUp(1);
         },
         kOutgoing + " State(" CONNECTED ") " + kEnd, kIncoming + " State(" CONNECTED ") " + kEnd, ""},
        {"busy",
         [](Calls& t) {
             t.model.line("1002")->busyTrigger = 1;
             t.dial(3, "1002");
             t.dial(1, "1002");
             t.hangUp(1);
         },
         "New(" DIALTONE ") State(" DIALING ") State(" BUSY ") " + kEnd, kIncoming, kOutgoing},
        {"hold and retrieve",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             t.hold(1);
             t.retrieve(1, t.callOn(1));
         },
         kOutgoing + " State(" CONNECTED ") State(" ONHOLD ") State(" CONNECTED ")", kIncoming + " State(" CONNECTED ")",
         ""},
        {"blind transfer",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             CtiLineCallTransferBlindReq req;
             req.mCtiInterface = t.managerId;
             req.mCallHandle = t.callOn(2);
             req.mLineDir = "1003";
             t.toStation(2, req);
         },
         kOutgoing + " State(" CONNECTED ") Info State(" RINGBACK ")", kIncoming + " State(" CONNECTED ") " + kEnd,
         kIncoming},
        {"consult transfer",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             const CCtiApiCallHandle first = t.callOn(2);
             t.setup<CtiLineCallTransferSetupReq>(2, "1003");
             t.answerOn(3);
             t.complete<CtiLineCallTransferCompleteReq>(2, first);
         },
         kOutgoing + " State(" CONNECTED ") Info State(" CONNECTED ")",
         kIncoming + " State(" CONNECTED ") State(" TRANSFER_ONHOLD_PENDING ") State(" TRANSFER_ONHOLD ") " + kOutgoing +
             " State(" CONNECTED ") " + kEnd + " " + kEnd,
         kIncoming + " State(" CONNECTED ") Gch Info State(" CONNECTED ")"},
        {"conference of three and drop",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             const CCtiApiCallHandle first = t.callOn(2);
             t.setup<CtiLineCallConferenceSetupReq>(2, "1003");
             t.answerOn(3);
             t.complete<CtiLineCallConferenceCompleteReq>(2, first);
             CtiLineCallConferenceDropPartyReq drop;
             drop.mCtiInterface = t.managerId;
             drop.mLineHandle = lineHandle(2);
             drop.mCallHandle = first;
             drop.mDropPartyCallHandle = t.callOn(3);
             t.toStation(2, drop);
         },
         kOutgoing + " State(" CONNECTED ") State(" CONNECTED ") Info Conf(1,3) Conf(2,2)",
         kIncoming + " State(" CONNECTED ") State(" ONHOLD_PENDING ") State(" ONHOLD ") " + kOutgoing + " State(" CONNECTED
             ") " + kEnd + " State(" CONNECTED ") Conf(1,3) Conf(2,2) ConfEnded",
         kIncoming + " State(" CONNECTED ") Gch State(" CONNECTED ") Info Conf(1,3) " + kEnd},
        {"join",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             const CCtiApiCallHandle first = t.callOn(2);
             t.hold(2);
             t.dial(2, "1003");
             t.answerOn(3);
             CtiLineCallJoinReq join;
             join.mCtiInterface = t.managerId;
             join.mLineHandle = lineHandle(2);
             join.mCallHandle = first;
             const CCtiApiCallHandle consult = t.callOn(2);
             join.setConsultCalls(&consult, 1);
             t.toStation(2, join);
         },
         kOutgoing + " State(" CONNECTED ") State(" CONNECTED ") Info Conf(1,3)",
         kIncoming + " State(" CONNECTED ") State(" ONHOLD ") " + kOutgoing + " State(" CONNECTED ") " + kEnd +
             " State(" CONNECTED ") Conf(1,3)",
         kIncoming + " State(" CONNECTED ") Gch State(" CONNECTED ") Info Conf(1,3)"},
        {"park and unpark",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             CtiLineCallParkReq park;
             park.mCtiInterface = t.managerId;
             park.mLineHandle = lineHandle(2);
             park.mCallHandle = t.callOn(2);
             t.toStation(2, park);
             CtiLineCallUnParkReq unpark;
             unpark.mCtiInterface = t.managerId;
             unpark.mLineHandle = lineHandle(3);
             unpark.mCallParms.calledParty = "1201";
             t.toStation(3, unpark);
         },
         kOutgoing + " State(" CONNECTED ") Info Info", kIncoming + " State(" CONNECTED ") " + kEnd + " Park(2) Park(4)",
         "New(" CONNECTED ")"},
        {"pickup",
         [](Calls& t) {
             t.dial(2, "1001");
             CtiLineCallPickupRequest pickup;
             pickup.mCtiInterface = t.managerId;
             pickup.mLineHandle = lineHandle(3);
             pickup.mPickupGroupDN = "3000";
             t.toStation(3, pickup);
         },
         kIncoming + " " + kEnd, kOutgoing + " Info State(" CONNECTED ")", "New(" CONNECTED ")"},
        {"redirect",
         [](Calls& t) {
             t.dial(1, "1002");
             CtiLineCallRedirectReq redirect;
             redirect.mCtiInterface = t.managerId;
             redirect.mLineHandle = lineHandle(2);
             redirect.mCallHandle = t.callOn(2);
             redirect.mDestAddr = "1003";
             t.toStation(2, redirect);
         },
         kOutgoing + " Info", kIncoming + " " + kEnd, kIncoming},
        {"forward all",
         [](Calls& t) {
             t.model.line("1002")->forwardAll = "1003";
             t.dial(1, "1002");
             t.answerOn(3);
         },
         kOutgoing + " State(" CONNECTED ")", "", kIncoming + " State(" CONNECTED ")"},
        {"forward no answer",
         [](Calls& t) {
             t.model.line("1002")->forwardNoAnswer = "1003";
             t.model.calls().noAnswerMs = 500;
             t.dial(1, "1002");
             t.advance(400);
             t.answerOn(2);
             t.hangUp(1);
             t.dial(1, "1002");
             t.advance(600);
             t.answerOn(3);
         },
         kOutgoing + " State(" CONNECTED ") " + kEnd + " " + kOutgoing + " Info State(" CONNECTED ")",
         kIncoming + " State(" CONNECTED ") " + kEnd + " " + kIncoming + " " + kEnd,
         kIncoming + " State(" CONNECTED ")"},
        {"digits",
         [](Calls& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             CtiLinePlayDTMF dtmf;
             dtmf.mCtiInterface = t.managerId;
             dtmf.mLineHandle = lineHandle(1);
             dtmf.mCallHandle = t.callOn(1);
             const int32_t digits[] = {'1', '#'};
             dtmf.mDtmfList.set(digits, 2);
             t.send(dtmf, t.stationOf(1));
         },
         kOutgoing + " State(" CONNECTED ")", kIncoming + " State(" CONNECTED ") Dtmf Dtmf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->clear();
        model.line("1002")->busyTrigger = 2;
        model.line("1002")->forwardAll.clear();
        model.line("1002")->forwardNoAnswer.clear();
        c.run(*this);
        EXPECT_EQ(eventsOf(1), c.line1);
        EXPECT_EQ(eventsOf(2), c.line2);
        EXPECT_EQ(eventsOf(3), c.line3);
        EXPECT_EQ(answers().find("Res 0x"), std::string::npos);
        // Every scenario leaves the node without calls.
        for (int line : {1, 2, 3}) {
            SimLine* l = model.openedLine(SimHandleKey::of(managerId, lineHandle(line)));
            for (const SimLeg* leg : model.calls().legsAt(*l)) {
                CtiLineCallDisconnectReq req;
                req.mLineHandle = lineHandle(line);
                // A call handle is made of the node number, 1 here, and the id of the leg.
                req.mCallHandle = CCtiApiCallHandle(1, leg->id);
                send(req, stationOf(line));
            }
        }
        // A call left over would count towards the busy trigger of its line and change the events
        // of the next case.
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

// The manager has both lines open, so one probe receives the answer as well as the events of both
// ends, in the order they were sent. That is what allows the test to compare the place of the
// answer with the events.
TEST_F(Calls, RequestsAreAnsweredWithTheirIdAndTheEventsFollowTheAnswer)
{
    dial(1, "1002");
    const auto names = manager->names();
    ASSERT_FALSE(names.empty());
    // The answer comes first because a client learns the handle of its new call from it; the
    // events that follow refer to that handle.
    EXPECT_EQ(names[0], "CtiLineCallInitiateRes");
    const auto* res = last<CtiLineCallInitiateRes>();
    // The id of the latest request is kept in mAsync, so it has to be compared before another
    // request is sent.
    EXPECT_EQ(res->mAsyncResp, mAsync);
    EXPECT_EQ(res->mResult, 0u);
    EXPECT_EQ(res->mCallHandle, callOn(1));
    EXPECT_EQ(res->mLineHandle, lineHandle(1));
    // The call's global handle is the same at both ends; the legs' are not.
    const auto news = manager->all<CtiNewCallNotify>();
    // The first notice is for the caller's leg and the second for the called one. The assertion
    // stops the test before either index is used if one of them did not come.
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0]->mNewCallEvent->globalCallHandle, news[1]->mNewCallEvent->globalCallHandle);
    EXPECT_NE(news[0]->mNewCallEvent->callHandle, news[1]->mNewCallEvent->callHandle);
    EXPECT_EQ(std::string(news[1]->mNewCallEvent->callingPartyInfo.mDN.c_str()), "1001");
    EXPECT_EQ(std::string(news[1]->mNewCallEvent->calledPartyInfo.mDN.c_str()), "1002");
    EXPECT_EQ(news[1]->mCtiInterface, managerId);
}

// The cases share one node and nothing is hung up between them, so their order matters: the join
// case uses the call that the hold case leaves ringing.
TEST_F(Calls, FailuresAreAnsweredWithTheirResult)
{
    const struct {
        const char* name;
        std::function<void(Calls&)> run;
        const char* answer;
        uint32_t result;
    } cases[] = {
        {"unknown line",
         [](Calls& t) {
             // The request goes to a station that exists, so the failure comes from line handle 77
             // and not from the delivery.
             CtiLineCallInitiateReq req;
             req.mLineHandle = CCtiApiLineHandle(1, 77);
             req.mCallParms.calledParty = "1002";
             t.toStation(1, req);
         },
         "CtiLineCallInitiateRes", simresult::kUnknownLineHandle},
        {"unknown call", [](Calls& t) { t.callRequest<CtiLineCallAnswerReq>(2, CCtiApiCallHandle(1, 999)); },
         "CtiLineCallAnswerRes", simresult::kUnknownCall},
        {"another node's call", [](Calls& t) { t.callRequest<CtiLineCallHoldReq>(2, CCtiApiCallHandle(7, 1)); },
         "CtiLineCallHoldRes", simresult::kUnknownCall},
        {"hold of a ringing call",
         [](Calls& t) {
             t.dial(1, "1002");
             t.hold(2);
         },
         "CtiLineCallHoldRes", simresult::kInvalidCallState},
        {"join of a call the line does not have",
         [](Calls& t) {
             CtiLineCallJoinReq join;
             join.mLineHandle = lineHandle(2);
             // This handle is a real one, from the call the hold case left ringing. The unknown
             // call is the one in the consult list, so the answer shows that the list is checked
             // too.
             join.mCallHandle = t.callOn(2);
             const CCtiApiCallHandle unknown(1, 999);
             join.setConsultCalls(&unknown, 1);
             t.toStation(2, join);
         },
         "CtiLineCallJoinRes", simresult::kUnknownCall},
        {"scripted answer",
         [](Calls& t) {
             // The script has to reach the station before the dial whose answer it sets. The
             // scripted dial makes no call: the count at the end of the test still finds just the
             // one from the hold case.
             t.send(SimScriptReq("CtiLineCallInitiateReq", 1).withResult(0x8CCC00AA), t.stationOf(1));
             t.dial(1, "1002");
             t.send(SimScriptReq("CtiLineCallInitiateReq", 1), t.stationOf(1));
         },
         "CtiLineCallInitiateRes", 0x8CCC00AAu},
        {"park of a call nobody talks in",
         [](Calls& t) {
             CtiLineCallParkReq park;
             park.mLineHandle = lineHandle(1);
             park.mCallHandle = CCtiApiCallHandle(1, 4242);
             t.toStation(1, park);
         },
         "CtiLineCallParkRes", simresult::kUnknownCall},
        {"unpark of an empty park number",
         [](Calls& t) {
             CtiLineCallUnParkReq unpark;
             unpark.mLineHandle = lineHandle(3);
             // The numbering plan does know 1202 as a park number. The failure comes from no call
             // being parked there, and it is answered like an unknown number.
             unpark.mCallParms.calledParty = "1202";
             t.toStation(3, unpark);
         },
         "CtiLineCallUnParkRes", simresult::kUnknownNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->clear();
        c.run(*this);
        const SdlSignal* found = nullptr;
        // The loop runs on to the end, so the last answer with the name counts. A case may also
        // produce answers of other kinds: the hold case gets the answer to its dial before the one
        // to its hold.
        for (const SdlSignal* s : manager->signals())
            if (std::string(s->mSignalName) == c.answer) found = s;
        ASSERT_NE(found, nullptr);
        // Each answer type is tried in turn, and at most one cast fits. A case with another type
        // of answer needs a cast of its own here; without it the result stays 0 and the comparison
        // with the expected failure does not hold.
        uint32_t result = 0;
        if (auto* r = dynamic_cast<const CtiLineCallInitiateRes*>(found)) result = r->mResult;
        if (auto* r = dynamic_cast<const CtiLineCallAnswerRes*>(found)) result = r->mResult;
        if (auto* r = dynamic_cast<const CtiLineCallHoldRes*>(found)) result = r->mResult;
        if (auto* r = dynamic_cast<const CtiLineCallParkRes*>(found)) result = r->mResult;
        if (auto* r = dynamic_cast<const CtiLineCallJoinRes*>(found)) result = r->mResult;
        if (auto* r = dynamic_cast<const CtiLineCallUnParkRes*>(found)) result = r->mResult;
        EXPECT_EQ(result, c.result);
    }
    // Nothing was left half made: only the ringing call of the hold case.
    EXPECT_EQ(model.calls().liveCalls(), 1u);
}

TEST_F(Calls, AHeldCallRevertsAfterItsTimer)
{
    // The test looks on both sides of the limit: after 400 ms nothing has come, and after 200 ms
    // more, 600 in all, the 500 ms have passed.
    model.calls().holdReversionMs = 500;
    dial(1, "1002");
    answerOn(2);
    hold(1);
    advance(400);
    EXPECT_EQ(eventsOf(1).find("Reversion"), std::string::npos);
    advance(200);
    // The searched text has the two events side by side, so it also requires that nothing comes
    // between OnHold and the reversion.
    EXPECT_NE(eventsOf(1).find("State(" ONHOLD ") Reversion"), std::string::npos) << eventsOf(1);
}

TEST_F(Calls, ParkNoticesReachTheMonitorsAndPickupAlertsThePickupManager)
{
    CtiSubscribeForParkDNMonitoringInd sub;
    // The subscription names the process that is to get the notices. It is sent before any call is
    // parked, so that the notice of the new parked call reaches the manager as well.
    sub.mCtiCallParkMgrPID = managerId;
    send(sub, park);
    dial(2, "1001");
    // Line 1001 rings in pickup group 3000: the pickup manager is told.
    ASSERT_EQ(other->all<CtiProviderPickupAlertNotify>().size(), 1u);
    EXPECT_EQ(std::string(other->all<CtiProviderPickupAlertNotify>()[0]->mCallPickupGroupNumber.c_str()), "3000");
    answerOn(1);
    CtiLineCallParkReq req;
    req.mLineHandle = lineHandle(1);
    req.mCallHandle = callOn(1);
    toStation(1, req);
    EXPECT_EQ(std::string(last<CtiLineCallParkRes>()->mCallParkDN.c_str()), "1201");
    CtiLineCallUnParkReq unpark;
    unpark.mLineHandle = lineHandle(3);
    unpark.mCallParms.calledParty = "1201";
    toStation(3, unpark);
    const auto notices = manager->all<CtiCallParkNotify>();
    // One notice is expected for each step, parking and fetching, in that order. Both carry the
    // park number 1201 as the called party, not the number first dialled.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0]->mParkEventType, ParkedCall_New);
    EXPECT_EQ(notices[1]->mParkEventType, ParkedCall_Retrieve);
    for (const auto* n : notices) EXPECT_EQ(std::string(n->mCalledPartyInfo.dn.c_str()), "1201");
}

TEST_F(Calls, ALineOpenedLaterHearsOfItsExistingCalls)
{
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle call = callOn(2);
    manager->clear();
    CtiExistingCallEventReq req(managerId, lineHandle(2), 9, CCtiApiLineHandle(5, 5), true,
                                CtiExistingCallEventReq::kExistingCalls);
    send(req, stationOf(2));
    // The order is the reverse of an ordinary call request: the calls are listed first, and the
    // answer closes the list. The comparison is with the complete list of names, which is why the
    // probe was emptied just before.
    EXPECT_EQ(manager->names(), (std::vector<std::string>{"CtiExistingCallNotify", "CtiExistingCallEventRes"}));
    // The routing handle belongs to the one who asks and comes back unchanged; it differs from the
    // handle of the line itself.
    EXPECT_EQ(last<CtiExistingCallEventRes>()->routingHandle, CCtiApiLineHandle(5, 5));
    EXPECT_EQ(last<CtiExistingCallEventRes>()->mResult, simresult::kOk);
    const auto& e = last<CtiExistingCallNotify>()->mExistingCallEvent;
    EXPECT_EQ(e.callState, CtiConnectedState);
    EXPECT_EQ(e.callHandle, call);
    EXPECT_FALSE(e.more);
    EXPECT_EQ(std::string(e.callingPartyInfo.dn.c_str()), "1001");
}

// A caller the node leaves Disconnected keeps its call until it hangs up:
// the line's information and its existing calls list it till then, as the
// openers were told of it and not yet of its end.
TEST_F(Calls, ACallerLeftDisconnectedIsOnItsLineUntilItHangsUp)
{
    const struct {
        const char* what;
        const char* dialled;
        CtiCallStateChangeCause cause;
    } cases[] = {
        {"nobody answers", "1002", CtiNoAnswerFromUser},
        {"no line has the number", "5999", CtiUnallocatedNumber},
    };
    // Nobody answers the first call, so it is given up after 200 ms, within the 300 ms the test
    // waits. The call to 5999 has no line to ring and needs no such limit; the same wait does it
    // no harm.
    model.calls().alertingMs = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->clear();
        dial(1, c.dialled);
        advance(300);
        // The caller's leg is still on its line in the Disconnected state, so its handle can be
        // read here. It is kept in a variable because it is needed again after the probe has been
        // emptied.
        const CCtiApiCallHandle caller = callOn(1);
        const auto* told = last<CtiCallStateNotify>();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->mCallStateEvent->callHandle, caller);
        EXPECT_EQ(told->mCallStateEvent->callState, CtiDisconnectedState);
        EXPECT_EQ(told->mCallStateEvent->stateChangeCause, c.cause);

        // Its line lists it, in both of the ways a line lists its calls.
        CtiLineInfoReq info;
        info.mLineHandle = lineHandle(1);
        toStation(1, info);
        // This refers into the signal held by the probe, so it is read before the probe is emptied
        // further down.
        const CtiLineInfoSigs& listed = last<CtiLineInfoRes>()->mLineInfo;
        ASSERT_EQ(listed.numCalls, 1u);
        EXPECT_EQ(listed.callHandle[0], caller);
        CtiExistingCallEventReq existing(managerId, lineHandle(1), 9, CCtiApiLineHandle(5, 5), true,
                                         CtiExistingCallEventReq::kExistingCalls);
        send(existing, stationOf(1));
        EXPECT_EQ(last<CtiExistingCallEventRes>()->mResult, simresult::kOk);
        ASSERT_NE(last<CtiExistingCallNotify>(), nullptr);
        EXPECT_EQ(last<CtiExistingCallNotify>()->mExistingCallEvent.callHandle, caller);
        EXPECT_EQ(last<CtiExistingCallNotify>()->mExistingCallEvent.callState, CtiDisconnectedState);

        // Hung up, it ends, and neither lists it any more.
        manager->clear();
        callRequest<CtiLineCallDisconnectReq>(1, caller);
        EXPECT_EQ(eventsOf(1), kEnd);
        toStation(1, info);
        EXPECT_EQ(last<CtiLineInfoRes>()->mLineInfo.numCalls, 0u);
        send(existing, stationOf(1));
        // A line without calls is answered with a result of its own rather than kOk and an empty
        // list. The case must also end its call here, because the next one dials from the same
        // line.
        EXPECT_EQ(last<CtiExistingCallEventRes>()->mResult, simresult::kNoExistingCall);
    }
}

TEST_F(Calls, ACallsLegsArePausedAsOrphanedAndResumedAsScripted)
{
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle call = callOn(2);
    SimDeviceReq pause(kPhone2, SimDeviceReq::OrphanPause, 1);
    send(pause, registrar);
    send(SimDeviceReq(kPhone2, SimDeviceReq::OrphanResume), registrar);
    const auto paused = manager->all<CtiCallOrphanPauseNotify>();
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0]->mCallHandle, call);
    EXPECT_EQ(paused[0]->mLineHandle, lineHandle(2));
    EXPECT_TRUE(paused[0]->mValue);
    const auto resumed = manager->all<CtiCallOrphanResumeNotify>();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0]->mCallHandle, call);
    // The call goes on where it was.
    EXPECT_EQ(model.calls().leg(call.mCallLegId)->state, CtiConnectedState);
}

TEST_F(Calls, AnAnnouncementPlaysToItsEndOrUntilItIsStopped)
{
    model.calls().announcementMs = 500;
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle call = callOn(2);
    const CCtiApiGlobalCallHandle gch = last<CtiNewCallNotify>()->mNewCallEvent->globalCallHandle;
    // The announcement is asked for by global call handle and line; the node finds the leg and
    // returns its handle in the answer. The pointer returned is to the latest answer, so callers
    // read it at once.
    auto play = [&](const CCtiApiGlobalCallHandle& which, int line) {
        CtiLinePlayAnnouncementReq req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mGCH = which;
        req.mAnnId = "welcome";
        toStation(line, req);
        return last<CtiLinePlayAnnouncementRes>();
    };
    auto stop = [&](const CCtiApiCallHandle& which) {
        CtiCallStopAnnouncementReq req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(2);
        req.mCallHandle = which;
        toStation(2, req);
        return last<CtiCallStopAnnouncementRes>()->mResult;
    };
    manager->clear();
    const auto* res = play(gch, 2);
    EXPECT_EQ(res->mResult, 0u);
    EXPECT_EQ(res->mCallHandle, call);
    // Each later request changes mAsync, so the id of this one is saved. The started and ended
    // notices carry it, which tells a client which play request they belong to.
    const CtiAsyncResp played = mAsync;
    const auto* started = last<CtiCallAnnouncementStartedNotify>();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(std::string(started->mAnnId.c_str()), "welcome");
    EXPECT_EQ(started->mCallHandle, call);
    EXPECT_EQ(started->mAsyncResp, played);
    // One announcement at a time on a leg.
    EXPECT_EQ(play(gch, 2)->mResult, simresult::kInvalidCallState);
    // The announcement lasts 500 ms: at 400 it is still playing, and at 600 it has ended. The end
    // carries the id of the first request, so the refused second one did not take its place.
    advance(400);
    EXPECT_EQ(last<CtiCallAnnouncementEndedNotify>(), nullptr);
    advance(200);
    ASSERT_EQ(manager->all<CtiCallAnnouncementEndedNotify>().size(), 1u);
    EXPECT_EQ(last<CtiCallAnnouncementEndedNotify>()->mAsyncResp, played);
    EXPECT_TRUE(last<CtiCallAnnouncementEndedNotify>()->mSuccess);
    EXPECT_EQ(stop(call), simresult::kInvalidCallState);

    // Stopped early, it ends once: at the stop.
    manager->clear();
    ASSERT_EQ(play(gch, 2)->mResult, 0u);
    const CtiAsyncResp second = mAsync;
    EXPECT_EQ(stop(call), 0u);
    // The wait goes past the full 500 ms, so an end sent by the timer after the stop would show up
    // here as a second notice.
    advance(600);
    ASSERT_EQ(manager->all<CtiCallAnnouncementEndedNotify>().size(), 1u);
    EXPECT_EQ(last<CtiCallAnnouncementEndedNotify>()->mAsyncResp, second);

    // A call the line is not in, and a line nobody opened.
    EXPECT_EQ(play(CCtiApiGlobalCallHandle(1, 4242), 2)->mResult, simresult::kUnknownCall);
    EXPECT_EQ(play(gch, 3)->mResult, simresult::kUnknownCall);
    CtiLinePlayAnnouncementReq stray;
    stray.mLineHandle = CCtiApiLineHandle(1, 77);
    stray.mGCH = gch;
    toStation(2, stray);
    EXPECT_EQ(last<CtiLinePlayAnnouncementRes>()->mResult, simresult::kUnknownLineHandle);
}

TEST_F(Calls, ACallForwardedOnNoAnswerCarriesItsReason)
{
    model.calls().noAnswerMs = 200;
    model.line("1002")->forwardNoAnswer = "1003";
    dial(1, "1002");
    advance(300);
    const auto* moved = last<CtiNewCallNotify>();
    ASSERT_NE(moved, nullptr);
    // The latest New has to be the one at 1003, which came after the 200 ms at 1002 ran out; the
    // reason in it tells that line why it rings.
    EXPECT_EQ(moved->mNewCallEvent.lineHandle(), lineHandle(3));
    EXPECT_EQ(moved->mNewCallEvent->callReason, CtiReasonForwardNoAnswer);
    // Busy there: the call stops ringing, and its caller hears why until
    // it hangs up.
    hangUp(1);
    model.line("1003")->busyTrigger = 1;
    dial(2, "1003");
    answerOn(3);
    dial(1, "1002");
    const CCtiApiCallHandle caller = callOn(1);
    manager->clear();
    advance(300);
    EXPECT_EQ(eventsOf(1), "State(" DISCONNECTED ")");
    // The cause is that of the unanswered call, not of the busy line it should have moved to.
    EXPECT_EQ(last<CtiCallStateNotify>()->mCallStateEvent->stateChangeCause, CtiNoAnswerFromUser);
    EXPECT_EQ(eventsOf(2), kEnd);
    EXPECT_EQ(eventsOf(3), "");
    manager->clear();
    callRequest<CtiLineCallDisconnectReq>(1, caller);
    EXPECT_EQ(eventsOf(1), kEnd);
}

TEST_F(Calls, ForwardChangesReachEveryOpenerOfTheLine)
{
    // The cases build on each other, as a change of one kind leaves the other two in place. After
    // the third, the destinations are 1003, 1001 and 1201; the last one clears the first and keeps
    // 1001 and 1201. Every notice carries all three, so the rows cannot be reordered without
    // changing what they expect.
    const struct {
        SimForwardReq::Kind kind;
        const char* destination;
        std::string all, busy, noAnswer;
    } cases[] = {
        {SimForwardReq::All, "1003", "1003", "", ""},
        {SimForwardReq::Busy, "1001", "1003", "1001", ""},
        {SimForwardReq::NoAnswer, "1201", "1003", "1001", "1201"},
        {SimForwardReq::All, "", "", "1001", "1201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        manager->clear();
        send(SimForwardReq("1002", c.kind, c.destination), registrar);
        const auto all = manager->all<CFwdInd>();
        ASSERT_EQ(all.size(), 1u);
        const CFwdIndDataSigsVar& d = all[0]->mData;
        EXPECT_EQ(d.mLineHandle, lineHandle(2));
        EXPECT_EQ(d.eventType, EventType_Forward);
        EXPECT_EQ(std::string(d.mCFwdSrc.c_str()), "1002");
        EXPECT_EQ(std::string(d.mCFwdAllDestn.c_str()), c.all);
        EXPECT_EQ(std::string(d.mCFwdBusyDestn.c_str()), c.busy);
        EXPECT_EQ(std::string(d.mCFwdNoAnsDestn.c_str()), c.noAnswer);
    }
    // The notices could be right while the model was not, so the line itself is checked as well.
    EXPECT_EQ(model.line("1002")->forwardNoAnswer, "1201");
    model.line("1002")->forwardBusy.clear();
    model.line("1002")->forwardNoAnswer.clear();
}

TEST_F(Calls, AForwardTheServerWroteToTheDatabaseReachesTheLinesOpeners)
{
    auto writeForward = [](const std::string& numPlan, const char* destination) {
        // The connector lives for one call of the lambda, so the write is finished before the
        // clock moves. The returned count must be 1: the line has exactly one row to update.
        dbl::Connector db(demoDatabase(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto update = db.prepareStatement("UPDATE CallForwardDynamic SET CFADestination = ? WHERE fkNumPlan = ?");
        update->setString(1, destination);
        update->setString(2, numPlan);
        return db.executeUpdate(update);
    };
    const std::string numPlan = model.line("1002")->numPlanPkid;
    ASSERT_EQ(writeForward(numPlan, "1003"), 1);
    // No signal tells the node of the write. It finds the new value as its clock moves on, and
    // 1100 ms is enough for that.
    advance(1100);
    const auto all = manager->all<CFwdInd>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->mData.mLineHandle, lineHandle(2));
    EXPECT_EQ(std::string(all[0]->mData.mCFwdAllDestn.c_str()), "1003");
    // The call follows the new forward; nothing more is told while it stays.
    dial(1, "1002");
    EXPECT_EQ(eventsOf(3), kIncoming);
    advance(1100);
    EXPECT_EQ(manager->all<CFwdInd>().size(), 1u);
    // An empty destination is a change like any other and is told with an empty number. The write
    // also restores the database, which all tests of the program share and load at their start; a
    // forward left there would divert their calls to 1002.
    ASSERT_EQ(writeForward(numPlan, ""), 1);
    advance(1100);
    ASSERT_EQ(manager->all<CFwdInd>().size(), 2u);
    EXPECT_EQ(std::string(manager->all<CFwdInd>()[1]->mData.mCFwdAllDestn.c_str()), "");
}
