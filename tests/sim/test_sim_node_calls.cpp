// What a node does beyond the plain call, through the stations: a shared
// number at every appearance, the conference every party hears, park and
// its retrieval told to the parking line, unanswered and unknown numbers
// ending with their cause, and a transfer refused while its consult rings.

#include "tests/sim/SimCallsFixture.h"

using namespace simtest;

namespace {
constexpr const char* kShared = "SEPSHARED";

// Line 1002 has a second appearance on a phone of its own, opened under
// handle 4.
class SharedLine : public Calls {
protected:
    // The shared phone is put in the model before the base set-up runs, because atStart() already
    // names it there. A fatal assertion in the base only returns from the base's own function, so
    // HasFatalFailure() is what keeps this one from going on with a half-built node.
    void SetUp() override
    {
        SimDevice& d = model.addDevice(kShared);
        model.addLine(d, "1002", "Demo_PT");
        Calls::SetUp();
        if (HasFatalFailure()) return;
        CtiLineOpenLineReq open;
        open.mAsyncResp = 104;
        open.mDeviceName = kShared;
        open.mLinePatt = "1002";
        open.mLineHandle = lineHandle(4);
        send(open, registrar);
        ASSERT_EQ(last<CtiLineOpenLineRes>()->mResult, 0u);
        manager->clear();
    }
    std::vector<std::string> atStart() override { return {kPhone1, kPhone2, kPhone3, kShared}; }

public:
    // Public because the case lambdas call it through a SharedLine reference, which protected
    // access would not allow even from a test derived from it.
    SdlProcessId stationOf(int line) override { return line == 4 ? station(kShared) : Calls::stationOf(line); }
    // Sends any request that names one call on one line, going to the station that owns the line.
    // Each request gets the next async number, so its answer can be told from earlier ones.
    template <class Req>
    void onLine(int line, const CCtiApiCallHandle& call)
    {
        Req req;
        req.mCtiInterface = managerId;
        req.mLineHandle = lineHandle(line);
        req.mCallHandle = call;
        req.mAsyncResp = ++mAsync;
        send(req, stationOf(line));
    }
    // The flag of the latest state event on a line.
    bool remoteInUseOn(int line)
    {
        // Each matching event overwrites the flag, so the last one stands. A line without a state
        // event since the last clear gives false.
        bool flag = false;
        for (const auto* n : manager->all<CtiCallStateNotify>())
            if (n->mCallStateEvent.lineHandle() == lineHandle(line)) flag = n->mCallStateEvent->bRemoteInUse;
        return flag;
    }
};
}  // namespace

TEST_F(SharedLine, EveryAppearanceRingsTheAnswererTalksAndTheOthersSeeItInUse)
{
    // Each case is a script and the full event string expected at the caller (1) and at the two
    // appearances (2 and 4). An extra, missing or reordered event fails the comparison.
    const struct {
        const char* name;
        std::function<void(SharedLine&)> run;
        std::string line1, line2, line4;
    } cases[] = {
        {"answered at one appearance",
         [](SharedLine& t) {
             t.dial(1, "1002");
             t.answerOn(4);
             t.hangUp(1);
         },
         kOutgoing + " State(" CONNECTED ") " + kEnd, kIncoming + " State(" REMOTE_IN_USE ") " + kEnd,
         kIncoming + " State(" CONNECTED ") " + kEnd},
        {"held at one appearance, taken back at the other",
         [](SharedLine& t) {
             t.dial(1, "1002");
             t.answerOn(2);
             t.hold(2);
             t.onLine<CtiLineCallHoldRetrieveReq>(4, t.callOn(4));
             t.onLine<CtiLineCallDisconnectReq>(4, t.callOn(4));
         },
         kOutgoing + " State(" CONNECTED ") " + kEnd,
         kIncoming + " State(" CONNECTED ") State(" ONHOLD ") State(" REMOTE_IN_USE ") " + kEnd,
         kIncoming + " State(" REMOTE_IN_USE ") State(" ONHOLD ") State(" CONNECTED ") " + kEnd},
        {"a consult answered at one appearance is transferred, watched on",
         [](SharedLine& t) {
             t.dial(3, "1001");
             t.answerOn(1);
             // Taken before the consult is set up, because afterwards callOn(3) would give the
             // consult call instead.
             const CCtiApiCallHandle first = t.callOn(3);
             t.setup<CtiLineCallTransferSetupReq>(3, "1002");
             t.answerOn(2);
             t.complete<CtiLineCallTransferCompleteReq>(3, first);
             t.hangUp(1);
         },
         kIncoming + " State(" CONNECTED ") Info State(" CONNECTED ") " + kEnd,
         kIncoming + " State(" CONNECTED ") Gch Info State(" CONNECTED ") " + kEnd,
         kIncoming + " State(" REMOTE_IN_USE ") Gch " + kEnd},
        {"the caller gives up while both ring",
         [](SharedLine& t) {
             // Nobody answered, so neither appearance passes through remote in use; both go
             // straight from ringing to the end.
             t.dial(1, "1002");
             t.hangUp(1);
         },
         kOutgoing + " " + kEnd, kIncoming + " " + kEnd, kIncoming + " " + kEnd},
        {"redirected while both ring",
         [](SharedLine& t) {
             t.dial(1, "1002");
             CtiLineCallRedirectReq redirect;
             redirect.mCtiInterface = t.managerId;
             redirect.mLineHandle = lineHandle(4);
             redirect.mCallHandle = t.callOn(4);
             redirect.mDestAddr = "1003";
             redirect.mAsyncResp = 77;
             t.send(redirect, t.stationOf(4));
         },
         kOutgoing + " Info", kIncoming + " " + kEnd, kIncoming + " " + kEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->clear();
        c.run(*this);
        EXPECT_EQ(eventsOf(1), c.line1);
        EXPECT_EQ(eventsOf(2), c.line2);
        EXPECT_EQ(eventsOf(4), c.line4);
        // Whatever call is left ends with its caller.
        if (!model.calls().legsAt(*model.line("1001")).empty()) hangUp(1);
        // The next case counts on an idle node: a call left over here would add its events to that
        // case's strings.
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

TEST_F(SharedLine, TheWatchingAppearanceCarriesTheRemoteInUseFlag)
{
    dial(1, "1002");
    answerOn(2);
    EXPECT_TRUE(remoteInUseOn(4));
    EXPECT_FALSE(remoteInUseOn(2));
    // A watching appearance holds nothing of its own.
    const CCtiApiCallHandle atTwo = callOn(2), atFour = callOn(4);
    manager->clear();
    onLine<CtiLineCallHoldReq>(4, atFour);
    EXPECT_EQ(last<CtiLineCallHoldRes>()->mResult, simresult::kInvalidCallState);
    onLine<CtiLineCallHoldReq>(2, atTwo);
    onLine<CtiLineCallHoldRetrieveReq>(4, atFour);
    EXPECT_FALSE(remoteInUseOn(4));
    EXPECT_TRUE(remoteInUseOn(2));
}

// Each merge and each party leaving is told to every line in the
// conference; it ends, told to its controller, when fewer than three are
// left.
TEST_F(Calls, EveryPartyHearsTheConferenceAndItsEnd)
{
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle first = callOn(2);
    setup<CtiLineCallConferenceSetupReq>(2, "1003");
    answerOn(3);
    const CCtiApiCallHandle consult = callOn(2), atOne = callOn(1), atThree = callOn(3);
    manager->clear();
    callRequest<CtiLineCallConferenceCompleteReq>(2, first, consult);
    EXPECT_EQ(eventsOf(1), "State(" CONNECTED ") Info Conf(1,3)");
    EXPECT_EQ(eventsOf(2), kEnd + " State(" CONNECTED ") Conf(1,3)");
    EXPECT_EQ(eventsOf(3), "Gch State(" CONNECTED ") Info Conf(1,3)");
    const auto* started = last<CtiLineCallConferenceStartedNotify>();
    ASSERT_NE(started, nullptr);
    EXPECT_STREQ(started->controllerNumberInfo.dn.c_str(), "1002");
    EXPECT_STREQ(started->controllerNumberInfo.unmodifiedDn.c_str(), "1002");
    EXPECT_STREQ(started->requestorNumberInfo.unmodifiedDn.c_str(), "1002");
    EXPECT_STREQ(started->requestorDeviceName.c_str(), kPhone2);
    EXPECT_EQ(last<CtiLineCallConferenceEndedNotify>(), nullptr) << "the conference goes on";
    const auto* changed = last<CtiCallConferenceStateChangedNotify>();
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->mConferenceController.mParticipantDnInfo.unmodifiedDn.c_str(), "1002");
    EXPECT_STREQ(changed->mRequestor.mParticipantDnInfo.dn.c_str(), "1002");
    EXPECT_STREQ(changed->mControllerDeviceName.c_str(), kPhone2);
    EXPECT_STREQ(changed->mChangedParticipant.mParticipantDnInfo.dn.c_str(), "1003");
    // Collected in a set, so the order in which the participants are listed does not matter, only
    // that all three are there.
    std::set<std::string> numbers;
    for (int32_t i = 0; i < changed->mNumberOfParticipants; ++i)
        numbers.insert(changed->mParticipantInfos[i].mParticipantDnInfo.dn.c_str());
    EXPECT_EQ(numbers, (std::set<std::string>{"1001", "1002", "1003"}));

    // 1003 hangs up: the others hear it leave, and the conference ends.
    manager->clear();
    callRequest<CtiLineCallDisconnectReq>(3, atThree);
    EXPECT_EQ(eventsOf(3), kEnd);
    EXPECT_EQ(eventsOf(1), "Conf(2,2)");
    EXPECT_EQ(eventsOf(2), "Conf(2,2) ConfEnded");
    EXPECT_STREQ(last<CtiCallConferenceStateChangedNotify>()->mChangedParticipant.mParticipantDnInfo.dn.c_str(), "1003");
    const auto* ended = last<CtiLineCallConferenceEndedNotify>();
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(ended->bSuccess);
    EXPECT_STREQ(ended->controllerNumberInfo.unmodifiedDn.c_str(), "1002");
    // A plain call again: a party to drop is refused.
    manager->clear();
    CtiLineCallConferenceDropPartyReq drop;
    drop.mCtiInterface = managerId;
    drop.mLineHandle = lineHandle(2);
    drop.mCallHandle = first;
    drop.mDropPartyCallHandle = atOne;
    toStation(2, drop);
    EXPECT_EQ(last<CtiLineCallConferenceDropPartyRes>()->mResult, simresult::kInvalidCallState);
    callRequest<CtiLineCallDisconnectReq>(1, atOne);
    EXPECT_EQ(model.calls().liveCalls(), 0u);
}

// The parking line hears where the call waits and whose it is, and hears
// it taken back.
TEST_F(Calls, TheParkingLineHearsTheParkedPartyAndItsRetrieval)
{
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle atTwo = callOn(2);
    manager->clear();
    CtiLineCallParkReq park;
    park.mCtiInterface = managerId;
    park.mLineHandle = lineHandle(2);
    park.mCallHandle = atTwo;
    toStation(2, park);
    const auto* parked = last<CtiLineParkStatusEventNotify>();
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->mLineHandle, lineHandle(2));
    EXPECT_EQ(parked->mLineParkStatus, CtiLineParkStatus_Parked);
    EXPECT_STREQ(parked->mParkSlotDN.c_str(), "1201");
    EXPECT_STREQ(parked->mParkedPartyDN.c_str(), "1001");
    EXPECT_STREQ(parked->mParkedPartyPartition.c_str(), "Demo_PT");
    manager->clear();
    CtiLineCallUnParkReq unpark;
    unpark.mCtiInterface = managerId;
    unpark.mLineHandle = lineHandle(3);
    unpark.mCallParms.calledParty = "1201";
    toStation(3, unpark);
    EXPECT_EQ(eventsOf(2), "Park(" + std::to_string(CtiLineParkStatus_Retrieved) + ")");
    const auto* retrieved = last<CtiLineParkStatusEventNotify>();
    ASSERT_NE(retrieved, nullptr);
    EXPECT_STREQ(retrieved->mParkSlotDN.c_str(), "1201");
    EXPECT_STREQ(retrieved->mParkedPartyDN.c_str(), "1001");
}

// Calls that find nobody end as on a node: the caller's call exists and is
// then disconnected with the cause, until it hangs up.
TEST_F(Calls, ACallNobodyTakesEndsWithItsCause)
{
    const struct {
        const char* name;
        std::function<void(Calls&)> run;
        std::string line1, line2;
        CtiCallStateChangeCause cause;
    } cases[] = {
        {"unknown number", [](Calls& t) { t.dial(1, "9999"); }, "New(" DIALTONE ") State(" DIALING ") State(" DISCONNECTED ")",
         "", CtiUnallocatedNumber},
        {"no answer",
         [](Calls& t) {
             t.model.calls().alertingMs = 300;
             t.dial(1, "1002");
             t.advance(200);
             EXPECT_EQ(t.eventsOf(2), kIncoming) << "rings until its time is up";
             t.advance(200);
         },
         kOutgoing + " State(" DISCONNECTED ")", kIncoming + " " + kEnd, CtiNoAnswerFromUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->clear();
        c.run(*this);
        // The request itself succeeds even for an unknown number; the failure is told only by the
        // later state event.
        EXPECT_EQ(last<CtiLineCallInitiateRes>()->mResult, simresult::kOk);
        EXPECT_EQ(eventsOf(1), c.line1);
        EXPECT_EQ(eventsOf(2), c.line2);
        EXPECT_EQ(last<CtiCallStateNotify>()->mCallStateEvent->stateChangeCause, c.cause);
        // The disconnected call still has a handle and has to be hung up by the caller; only then
        // is no call live.
        const CCtiApiCallHandle caller = callOn(1);
        manager->clear();
        callRequest<CtiLineCallDisconnectReq>(1, caller);
        EXPECT_EQ(eventsOf(1), kEnd);
        EXPECT_EQ(model.calls().liveCalls(), 0u);
    }
}

// A node transfers to a consult party that answered, not to one ringing.
TEST_F(Calls, ATransferToAConsultCallStillRingingIsRefused)
{
    dial(1, "1002");
    answerOn(2);
    const CCtiApiCallHandle first = callOn(2);
    setup<CtiLineCallTransferSetupReq>(2, "1003");
    const CCtiApiCallHandle consult = callOn(2), atThree = callOn(3);
    manager->clear();
    callRequest<CtiLineCallTransferCompleteReq>(2, first, consult);
    EXPECT_EQ(last<CtiLineCallTransferCompleteRes>()->mResult, simresult::kInvalidCallState);
    EXPECT_FALSE(last<CtiLineCallTransferEndedNotify>()->bSuccess);
    // A refused transfer must leave both calls as they were, so neither far party may hear
    // anything.
    EXPECT_EQ(eventsOf(1), "");
    EXPECT_EQ(eventsOf(3), "");
    // Once it answers, the same request goes through.
    callRequest<CtiLineCallAnswerReq>(3, atThree);
    manager->clear();
    callRequest<CtiLineCallTransferCompleteReq>(2, first, consult);
    EXPECT_EQ(last<CtiLineCallTransferCompleteRes>()->mResult, simresult::kOk);
    EXPECT_EQ(eventsOf(2), kEnd + " " + kEnd);
}

// Two lines that take one call at a time call each other at once: the
// first call to reach the node rings, the other finds its line busy.
TEST_F(Calls, TwoLinesCallingEachOtherAtOnceOneRingsTheOtherIsBusy)
{
    // With a trigger of 1 a single call fills the line, and the line's own outgoing call counts
    // too.
    model.line("1001")->busyTrigger = 1;
    model.line("1002")->busyTrigger = 1;
    CtiLineCallInitiateReq fromOne, fromTwo;
    fromOne.mCtiInterface = fromTwo.mCtiInterface = managerId;
    fromOne.mLineHandle = lineHandle(1);
    fromOne.mCallParms.calledParty = "1002";
    fromOne.mAsyncResp = 501;
    fromTwo.mLineHandle = lineHandle(2);
    fromTwo.mCallParms.calledParty = "1001";
    fromTwo.mAsyncResp = 502;
    // Both are queued before either is served.
    manager->output(fromOne, stationOf(1));
    manager->output(fromTwo, stationOf(2));
    rt.drain();
    for (const auto* res : manager->all<CtiLineCallInitiateRes>()) EXPECT_EQ(res->mResult, 0u) << res->mAsyncResp;
    EXPECT_EQ(eventsOf(1), kOutgoing);
    EXPECT_EQ(eventsOf(2), kIncoming + " New(" DIALTONE ") State(" DIALING ") State(" BUSY ")");
    EXPECT_EQ(last<CtiCallStateNotify>()->mCallStateEvent->stateChangeCause, CtiUserBusy);
}
