// What a line hands its opened lines of call control's events: the line
// states in which each event stops at the line, the events meant for one
// application, the held-back idle state of hunt-list calls and the intercom
// speed-dial changes.

#include "server/objects/LineDelivery.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

const CCtiApiCallHandle kCall(2, 0x02000041);
const CCtiApiCallHandle kOtherCall(2, 0x02000042);

class FanOutTest : public LineTest {
public:
    void SetUp() override
    {
        LineTest::SetUp();
        MmmanService::setHuntCallClearDelayTimer(200);
    }
    // Both applications in service with every bit, both knowing both calls.
    void twoApplications()
    {
        LineEventFilterBitmap all;
        for (size_t b = 0; b < LINE_EVENT_FILTER_Maximum; ++b) all.set(b);
        appHandle = openReady(0, all);
        second = open(1, all);
        for (const CCtiApiLineHandle& h : {appHandle, second}) {
            ServerOpenedLine& o = *line->openedLine(h);
            o.mState = openedLineState_inService;
            o.mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo();
            o.mCallHandleToCtiCallInfo[kOtherCall] = CCtiApiCtiCallInfo();
        }
        for (Probe* p : apps) p->received.clear();
    }
    CtiCallStateNotify callState(const CCtiApiCallHandle& call, uint32_t state, uint32_t clearedAt) const
    {
        CtiCallStateNotify e;
        e.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
        e.mCallStateEvent.edit().callHandle = call;
        e.mCallStateEvent.edit().callState = static_cast<CtiCallState>(state);
        e.mCallStateEvent.edit().huntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(clearedAt);
        return e;
    }
    // Lets the clock run and hands the line the hunt-list timers that ended.
    void run(int64_t ms)
    {
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
        for (const HuntCallClearDelayTimer* t : host->got<HuntCallClearDelayTimer>()) {
            if (!handedHunt.insert(t).second) continue;
            HuntCallClearDelayTimer copy(*t);
            line->huntCallClearDelayTimer(copy);
        }
        rt.drain();
    }
    size_t states(int k) const { return toApp<CtiCallStateNotify>(k).size(); }

    CCtiApiLineHandle second;
    std::set<const HuntCallClearDelayTimer*> handedHunt;
};

// Handled by the manager as the runtime delivers it, a call state reaches
// every application whole under its own handle: the last hears the event
// itself, the others a copy, each freed once.
TEST_F(FanOutTest, AnEventTheManagerHandlesArrivesWholeAtEveryApplication)
{
    twoApplications();
    host->handling = [&](SdlSignal& s) {
        if (s.mSignalId != CtiCallStateNotify::myType.id) return false;
        line->callStateNotify(static_cast<CtiCallStateNotify&>(s));
        return true;
    };
    struct Case {
        std::string dn;
        std::string name;
        std::string host;
    };
    const Case cases[] = {
        {"1001", "Alice", "node1.example"},
        {std::string(49, '9'), std::string(99, 'n'), std::string(100, 'h')},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        auto* e = new CtiCallStateNotify(callState(kCall, 4, 0));
        CTIPartyInfo& calling = e->mCallStateEvent.edit().callingPartyInfo;
        calling.mDN = c.dn;
        calling.mDisplayName = c.name;
        calling.mURL.host = c.host;
        e->mCallStateEvent.edit().calledPartyInfo.mDN = c.dn;
        e->mDestinationPid = host->processId();
        e->mSenderPid = host->processId();
        rt.router.enqueueSignal(e);
        rt.drain();
        const CCtiApiLineHandle handles[] = {appHandle, second};
        for (int k = 0; k < 2; ++k) {
            ASSERT_FALSE(toApp<CtiCallStateNotify>(k).empty()) << "application " << k;
            const auto& heard = toApp<CtiCallStateNotify>(k).back()->mCallStateEvent;
            const CtiCallStateRecord& r = *heard;
            EXPECT_EQ(heard.lineHandle(), handles[k]) << "application " << k;
            EXPECT_EQ(r.callHandle, kCall);
            EXPECT_EQ(r.callingPartyInfo.mDN.str(), c.dn);
            EXPECT_EQ(r.callingPartyInfo.mDisplayName.str(), c.name);
            EXPECT_EQ(r.callingPartyInfo.mURL.host.str(), c.host);
            EXPECT_EQ(r.calledPartyInfo.mDN.str(), c.dn);
        }
    }
    EXPECT_TRUE(host->got<CtiCallStateNotify>().empty()) << "every state was handed to the line";
}

// A call's states, each handed to the line as the runtime delivers it,
// reach every application in order, each under its own handle with the
// parties whole; each opened line keeps the call's state from them and
// forgets the call at its idle state, after which the call's news stop.
TEST_F(FanOutTest, ACallsStatesReachEveryApplicationInOrderAndItsIdleStateEndsThem)
{
    twoApplications();
    host->handling = [&](SdlSignal& s) {
        if (s.mSignalId != CtiCallStateNotify::myType.id) return false;
        line->callStateNotify(static_cast<CtiCallStateNotify&>(s));
        return true;
    };
    struct Step {
        uint32_t state;
        const char* dn;
        bool heard;            // by both applications
        uint32_t kept;         // the state each opened line keeps; 0: the call is forgotten
    };
    const Step steps[] = {
        {2, "1001", true, 2},
        {3, "", true, 3},
        {4, "999999999999999999999999999999999999999999999999", true, 4},
        {1, "1002", true, 0},
        {4, "1003", false, 0},
    };
    std::vector<uint32_t> sent;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        auto* e = new CtiCallStateNotify(callState(kCall, step.state, 0));
        e->mCallStateEvent.edit().callingPartyInfo.mDN = step.dn;
        e->mCallStateEvent.edit().calledPartyInfo.mDisplayName = std::string(99, 'n');
        e->mDestinationPid = host->processId();
        e->mSenderPid = host->processId();
        rt.router.enqueueSignal(e);
        rt.drain();
        if (step.heard) sent.push_back(step.state);
        const CCtiApiLineHandle handles[] = {appHandle, second};
        for (int k = 0; k < 2; ++k) {
            const auto heard = toApp<CtiCallStateNotify>(k);
            ASSERT_EQ(heard.size(), sent.size()) << "application " << k;
            for (size_t i = 0; i < heard.size(); ++i) {
                EXPECT_EQ(static_cast<uint32_t>(heard[i]->mCallStateEvent->callState), sent[i]) << "application " << k;
                EXPECT_EQ(heard[i]->mCallStateEvent.lineHandle(), handles[k]) << "application " << k;
                EXPECT_EQ(heard[i]->mCallStateEvent->calledPartyInfo.mDisplayName.str(), std::string(99, 'n'));
            }
            if (step.heard) {
                EXPECT_EQ(heard.back()->mCallStateEvent->callingPartyInfo.mDN.str(), step.dn) << "application " << k;
            }
            CCtiApiCtiCallInfo info;
            const bool known = line->openedLine(handles[k])->mCallHandleToCtiCallInfo.findValue(kCall, info);
            EXPECT_EQ(known, step.kept != 0) << "application " << k;
            if (known) {
                EXPECT_EQ(info.mCtiCallState, step.kept) << "application " << k;
            }
            CCtiApiCtiCallInfo other;
            EXPECT_TRUE(line->openedLine(handles[k])->mCallHandleToCtiCallInfo.findValue(kOtherCall, other))
                << "the other call stays known";
        }
    }
}

TEST_F(FanOutTest, OnlyTheIdleStateOfAHuntCallClearedAtItsLastMemberWaits)
{
    struct Case {
        const char* name;
        uint32_t state;
        uint32_t clearedAt;
        bool held;
    };
    const Case cases[] = {
        {"idle, cleared at the last member", 1, 2, true},
        {"idle, not a hunt call", 1, 0, false},
        {"idle, cleared at another member", 1, 1, false},
        {"connected, cleared at the last member", 4, 2, false},
        {"ringing", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        twoApplications();
        CtiCallStateNotify e = callState(kCall, c.state, c.clearedAt);
        line->callStateNotify(e);
        rt.drain();
        EXPECT_EQ(states(0), c.held ? 0u : 1u);
        EXPECT_EQ(states(1), c.held ? 0u : 1u);
        if (!c.held) {
            EXPECT_EQ(line->mSeldom.made(), nullptr) << "no table for a state that does not wait";
            continue;
        }
        run(150);
        EXPECT_EQ(states(0), 0u) << "still within the delay";
        run(100);
        ASSERT_EQ(states(0), 1u);
        EXPECT_EQ(states(1), 1u);
        EXPECT_EQ(toApp<CtiCallStateNotify>(0)[0]->mCallStateEvent.lineHandle(), appHandle);
        EXPECT_EQ(toApp<CtiCallStateNotify>(1)[0]->mCallStateEvent.lineHandle(), second);
        EXPECT_TRUE(line->mSeldom.get().mCallHandleToHLCallStateMap.empty());
    }
}

TEST_F(FanOutTest, TheFirstHuntDelayToEndReleasesEveryHeldIdleState)
{
    twoApplications();
    CtiCallStateNotify first = callState(kCall, 1, 2);
    line->callStateNotify(first);
    run(50);
    CtiCallStateNotify next = callState(kOtherCall, 1, 2);
    line->callStateNotify(next);
    rt.drain();
    EXPECT_EQ(line->mSeldom.get().mCallHandleToHLCallStateMap.size(), 2u);
    EXPECT_EQ(states(0), 0u);
    run(160);   // the first delay has ended, the second not yet
    EXPECT_EQ(handedHunt.size(), 1u);
    EXPECT_EQ(states(0), 2u);
    EXPECT_EQ(states(1), 2u);
    run(100);   // the second finds nothing left
    EXPECT_EQ(handedHunt.size(), 2u);
    EXPECT_EQ(states(0), 2u);
    EXPECT_EQ(states(1), 2u);
}

// Each opened line is put in service by hand, so what reaches an
// application shows which opened lines the line called.
TEST_F(FanOutTest, SomeEventsStopAtTheLineWhileItWaitsForItsRegistrationNotice)
{
    struct Case {
        const char* name;
        bool narrow;   // stops in the waiting state too
        std::function<size_t(FanOutTest&)> fire;
    };
    auto fire = [](auto event, auto entry) {
        return [event, entry](FanOutTest& t) mutable {
            linedelivery::setLineHandle(event, t.line->mLocalHandle);
            if (auto* c = const_cast<CCtiApiCallHandle*>(linedelivery::callHandleOf(event))) *c = kCall;
            ((*t.line).*entry)(event);
            t.rt.drain();
            return t.toApp<decltype(event)>(0).size() + t.toApp<decltype(event)>(1).size();
        };
    };
    const Case cases[] = {
        {"barge started", true, fire(CtiBargeStartedNotify(), &ServerLine::bargeStartedNotify)},
        {"conference ended", true, fire(CtiLineCallConferenceEndedNotify(), &ServerLine::lineCallConferenceEndedNotify)},
        {"hold reversion", true, fire(CtiLineCallHoldReversionNotify(), &ServerLine::lineCallHoldReversionNotify)},
        {"call select", true, fire(CtiCallSelectChangedNotify(), &ServerLine::callSelectChangedNotify)},
        {"barge ended", false, fire(CtiBargeEndedNotify(), &ServerLine::bargeEndedNotify)},
        {"transfer started", false,
         fire(CtiLineCallTransferStartedNotify(), &ServerLine::lineCallTransferStartedNotify)},
        {"privacy", false, fire(CtiCallPrivacyChangeNotify(), &ServerLine::callPrivacyChangeNotify)},
        {"conference state", false,
         fire(CtiCallConferenceStateChangedNotify(), &ServerLine::conferenceStateChangedNotify)},
    };
    const struct {
        LineState state;
        bool waiting;
    } lineStates[] = {{LineState_ready, false},
                      {LineState_waitingForRegStatusNotify, true},
                      {LineState_gettingRegistrationStatus, false}};
    for (const Case& c : cases) {
        for (const auto& s : lineStates) {
            SCOPED_TRACE(std::string(c.name) + " in " + ServerLine::stateText(s.state));
            line = std::make_unique<ServerLine>(host);
            twoApplications();
            line->mState = s.state;
            const bool stops = s.state == LineState_gettingRegistrationStatus || (s.waiting && c.narrow);
            EXPECT_EQ(c.fire(*this), stops ? 0u : 2u);
        }
    }
}

TEST_F(FanOutTest, AnExistingCallGoesOnlyToTheApplicationThatAskedForIt)
{
    twoApplications();
    for (const CCtiApiLineHandle& routing : {second, CCtiApiLineHandle(9, 9)}) {
        CtiExistingCallNotify call;
        call.mExistingCallEvent.lineHandle = line->mLocalHandle;
        call.mExistingCallEvent.routingHandle = routing;
        call.mExistingCallEvent.callHandle = CCtiApiCallHandle(2, 0x02000099);
        call.mExistingCallEvent.callState = static_cast<CtiCallState>(2);
        line->existingCallNotify(call);
    }
    rt.drain();
    EXPECT_TRUE(toApp<CtiExistingCallNotify>(0).empty());
    ASSERT_EQ(toApp<CtiExistingCallNotify>(1).size(), 1u);
    EXPECT_EQ(toApp<CtiExistingCallNotify>(1)[0]->mExistingCallEvent.lineHandle, second);
}

TEST_F(FanOutTest, IntercomSpeedDialChangesKeepAnApplicationsOverride)
{
    struct Case {
        const char* name;
        uint32_t usage;
        bool active;
        bool overridden;
        bool delivered;
        const char* currentAfter;
    };
    const Case cases[] = {
        {"no override", 1, true, false, true, "7100"},
        {"an application's override", 1, true, true, true, "7555"},
        {"inactive intercom", 1, false, false, false, "7555"},
        {"an ordinary line", 0, false, false, true, "7100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_unique<ServerLine>(host);
        twoApplications();
        line->mDnUsage = c.usage;
        line->mIntercomActiveStatus = c.active;
        line->mCurrentIntercomSpeeddial.mSpeeddial = "7555";
        line->mAppLHWithIntercomOverride = c.overridden ? appHandle : CCtiApiLineHandle();
        line->mbIntercomOverride = c.overridden;
        CtiLineIntercomSpeeddialChangeNotify e;
        e.mLineHandle = line->mLocalHandle;
        e.mCurrIntercomSpeeddial.mSpeeddial = "7100";
        e.mbAppOverride = false;
        line->IntercomSpeeddialChangeNotify(e);
        rt.drain();
        EXPECT_STREQ(line->mCurrentIntercomSpeeddial.mSpeeddial.c_str(), c.currentAfter);
        EXPECT_EQ(line->mbIntercomOverride, c.overridden);
        EXPECT_EQ(toApp<CtiLineIntercomSpeeddialChangeNotify>(0).size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(toApp<CtiLineIntercomSpeeddialChangeNotify>(1).size(), c.delivered ? 1u : 0u);
    }
}

TEST_F(FanOutTest, EventsForOneApplicationFindOnlyThatApplication)
{
    twoApplications();
    CtiLineIntercomSpeeddialRestorationFailedNotify failed;
    failed.mLineHandle = line->mLocalHandle;
    failed.mAppLineHandle = second;
    line->IntercomSpeeddialRestorationFailedNotify(failed);
    CtiEventDelayTimer gone;
    gone.mAppLineHandle = CCtiApiLineHandle(9, 9);
    gone.mEventType = static_cast<int32_t>(CtiCallOrphanPauseNotify::myType.id);
    line->eventDelayTimer(gone);
    rt.drain();
    EXPECT_TRUE(apps[0]->received.empty());
    ASSERT_EQ(toApp<CtiLineIntercomSpeeddialRestorationFailedNotify>(1).size(), 1u);
    EXPECT_EQ(apps[1]->received.size(), 1u);
}

TEST_F(FanOutTest, CallControlsNodeAndAnnouncementNoticesUpdateTheCallsSilently)
{
    twoApplications();
    CtiCcNodeIdChangedNotify moved;
    moved.mLineHandle = line->mLocalHandle;
    moved.mCallHandle = kCall;
    moved.mCcNodeId = 3;
    line->ctiCcNodeIdChangedNotify(moved);
    CtiCallWithEarlyAnnouncementNotify early;
    early.mLineHandle = line->mLocalHandle;
    early.mCallHandle = kCall;
    early.mValue = true;
    line->mState = LineState_gettingRegistrationStatus;   // no gate for this one
    line->callWithEarlyAnnouncementNotify(early);
    rt.drain();
    for (const CCtiApiLineHandle& h : {appHandle, second}) {
        CCtiApiCtiCallInfo info;
        ASSERT_TRUE(line->openedLine(h)->mCallHandleToCtiCallInfo.findValue(kCall, info));
        EXPECT_EQ(info.mCcNodeId, 3u);
        EXPECT_TRUE(info.mbCallWithEarlyAnnouncement);
    }
    EXPECT_TRUE(apps[0]->received.empty());
    EXPECT_TRUE(apps[1]->received.empty());
}

}  // namespace
}  // namespace linetest
