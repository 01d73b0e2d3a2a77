// What reaches an application of call control's events on its line: the
// state, the event's filter bit and the known call, as one table, and the
// calls the application is told of.

#include <set>

#include "server/base/ServerMetrics.h"
#include "server/objects/LineDelivery.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationNotify.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

const CCtiApiCallHandle kCall(2, 77);

struct EventCase {
    const char* name;
    int bit;          // -1: no bit
    bool knownCall;   // delivered only for a call the application knows
    // Hands the line one event on the call, addressed to the line's local handle.
    std::function<size_t(LineTest&)> fire;
};

template <class Event, void (ServerLine::*Entry)(Event&)>
std::function<size_t(LineTest&)> fireOf()
{
    return [](LineTest& t) {
        Event e;
        linedelivery::setLineHandle(e, t.line->mLocalHandle);
        if (auto* c = const_cast<CCtiApiCallHandle*>(linedelivery::callHandleOf(e))) *c = kCall;
        ((*t.line).*Entry)(e);
        t.rt.drain();
        size_t delivered = 0;
        for (const Event* got : t.toApp<Event>(0)) {
            Event copy(*got);
            EXPECT_EQ(*linedelivery::lineHandleOf(copy), t.line->openedLine(t.appHandle)->getAppLineHandle());
            ++delivered;
        }
        return delivered;
    };
}

std::vector<EventCase> eventCases()
{
    return {
        {"global call handle", 0, true, fireOf<CtiGlobalCallHandleChangeNotify, &ServerLine::gcidNotify>()},
        {"call information", 1, true, fireOf<CtiCallInfoChangeNotify, &ServerLine::callInfoChangeNotify>()},
        {"call close", 4, false, fireOf<CtiCallCloseNotify, &ServerLine::callCloseNotify>()},
        {"dtmf", 5, false, fireOf<CtiDTMFNotify, &ServerLine::dtmfNotify>()},
        {"ringing", 6, false, fireOf<CtiRingingNotify, &ServerLine::ringNotify>()},
        {"transfer started", 11, false,
         fireOf<CtiLineCallTransferStartedNotify, &ServerLine::lineCallTransferStartedNotify>()},
        {"transfer ended", 12, false, fireOf<CtiLineCallTransferEndedNotify, &ServerLine::lineCallTransferEndedNotify>()},
        {"conference started", 14, false,
         fireOf<CtiLineCallConferenceStartedNotify, &ServerLine::lineCallConferenceStartedNotify>()},
        {"conference ended", 15, false,
         fireOf<CtiLineCallConferenceEndedNotify, &ServerLine::lineCallConferenceEndedNotify>()},
        {"barge started", 17, false, fireOf<CtiBargeStartedNotify, &ServerLine::bargeStartedNotify>()},
        {"barge ended", 18, false, fireOf<CtiBargeEndedNotify, &ServerLine::bargeEndedNotify>()},
        {"privacy", 21, true, fireOf<CtiCallPrivacyChangeNotify, &ServerLine::callPrivacyChangeNotify>()},
        {"call select", 22, true, fireOf<CtiCallSelectChangedNotify, &ServerLine::callSelectChangedNotify>()},
        {"hold reversion", 27, false, fireOf<CtiLineCallHoldReversionNotify, &ServerLine::lineCallHoldReversionNotify>()},
        {"feature cancelled", 40, false,
         fireOf<CtiCallFeatureCancelledEventNotify, &ServerLine::CtiCallFeatureCancelledEventNotify>()},
        {"park status", 41, false, fireOf<CtiLineParkStatusEventNotify, &ServerLine::lineParkStatusEventNotify>()},
        {"monitor terminated", 43, false,
         fireOf<CtiLineMonitorTerminatedEventNotify, &ServerLine::lineMonitorTerminatedEventNotify>()},
        {"dtmf complete", -1, false, fireOf<CtiLinePlayDTMFCompleteNotify, &ServerLine::dtmfCompleteNotify>()},
    };
}

TEST_F(LineTest, EventsReachTheApplicationInServiceWithTheirBitForAKnownCall)
{
    struct Situation {
        const char* name;
        bool inService;
        bool bit;
        bool known;
    };
    const Situation situations[] = {
        {"all hold", true, true, true},
        {"out of service", false, true, true},
        {"bit clear", true, false, true},
        {"call unknown", true, true, false},
    };
    for (const EventCase& c : eventCases()) {
        for (const Situation& s : situations) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            if (c.bit < 0 && !s.bit) continue;
            line = std::make_unique<ServerLine>(host);
            apps[0]->received.clear();
            LineEventFilterBitmap f;
            if (c.bit >= 0 && s.bit) f.set(static_cast<size_t>(c.bit));
            appHandle = openReady(0, f);
            ServerOpenedLine& app = *line->openedLine(appHandle);
            if (s.known) app.mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo();
            if (!s.inService) app.mState = openedLineState_outOfService;
            const bool expected = s.inService && s.bit && (s.known || !c.knownCall);
            EXPECT_EQ(c.fire(*this), expected ? 1u : 0u);
        }
    }
}

// The line's state decides for each event on its own: while the line asks
// where its device is, nothing reaches the application; while it waits for
// the device's registration notice, only the events marked so stay behind.
TEST_F(LineTest, EachEventPassesOrStaysBehindByTheLinesState)
{
    const std::set<std::string> heldWhileWaiting = {"conference ended", "barge started", "call select",
                                                    "hold reversion"};
    const LineState states[] = {LineState_ready, LineState_opening, LineState_waitingForRegStatusNotify,
                                LineState_gettingRegistrationStatus};
    for (const EventCase& c : eventCases()) {
        for (const LineState state : states) {
            SCOPED_TRACE(std::string(c.name) + ", " + ServerLine::stateText(state));
            line = std::make_unique<ServerLine>(host);
            apps[0]->received.clear();
            LineEventFilterBitmap f;
            if (c.bit >= 0) f.set(static_cast<size_t>(c.bit));
            appHandle = openReady(0, f);
            line->openedLine(appHandle)->mCallHandleToCtiCallInfo[kCall] = CCtiApiCtiCallInfo();
            line->mState = state;
            const bool expected = state != LineState_gettingRegistrationStatus &&
                                  !(state == LineState_waitingForRegStatusNotify && heldWhileWaiting.count(c.name));
            EXPECT_EQ(c.fire(*this), expected ? 1u : 0u);
        }
    }
}

TEST_F(LineTest, NewCallsAreLearnedAndIdleCallsForgotten)
{
    appHandle = openReady(0, filter({2, 3, 4, 9}));
    CtiNewCallNotify fresh;
    fresh.mNewCallEvent.edit().lineHandle = line->mLocalHandle;
    fresh.mNewCallEvent.edit().callHandle = kCall;
    fresh.mNewCallEvent.edit().dorvaneId = 2;
    line->newCallNotify(fresh);
    rt.drain();
    ASSERT_EQ(toApp<CtiNewCallNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiNewCallNotify>(0)[0]->mNewCallEvent.lineHandle(), appHandle);
    EXPECT_TRUE(line->openedLine(appHandle)->knowsCall(kCall));

    CtiCallStateNotify idle;
    idle.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
    idle.mCallStateEvent.edit().callHandle = kCall;
    idle.mCallStateEvent.edit().callState = static_cast<CtiCallState>(1);
    line->callStateNotify(idle);
    rt.drain();
    EXPECT_EQ(toApp<CtiCallStateNotify>(0).size(), 1u);
    EXPECT_FALSE(line->openedLine(appHandle)->knowsCall(kCall));
}

// However many applications have the line open, a call on it is one call
// in the figures; one the line still holds when it goes ends unwatched.
TEST_F(LineTest, ACallIsCountedOnceForTheLineWhateverItsOpens)
{
    openReady(0, filter({2, 3, 4, 9}));
    openReady(1, filter({2, 3, 4, 9}));
    const CCtiApiCallHandle other(2, 78);
    auto fresh = [&](const CCtiApiCallHandle& call) {
        CtiNewCallNotify e;
        e.mNewCallEvent.edit().lineHandle = line->mLocalHandle;
        e.mNewCallEvent.edit().callHandle = call;
        line->newCallNotify(e);
    };
    auto idle = [&](const CCtiApiCallHandle& call, uint32_t cause) {
        CtiCallStateNotify e;
        e.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
        e.mCallStateEvent.edit().callHandle = call;
        e.mCallStateEvent.edit().callState = static_cast<CtiCallState>(1);
        e.mCallStateEvent.edit().stateChangeCause = static_cast<CtiCallStateChangeCause>(cause);
        line->callStateNotify(e);
    };
    const server::metrics::CallFigures before = server::metrics::callFigures();
    auto ended = [&](const char* label) {
        const auto now = server::metrics::callFigures().ended;
        const auto was = before.ended.find(label);
        const auto is = now.find(label);
        return (is == now.end() ? 0 : is->second) - (was == before.ended.end() ? 0 : was->second);
    };
    fresh(kCall);
    fresh(kCall);
    fresh(other);
    rt.drain();
    EXPECT_EQ(server::metrics::callFigures().started - before.started, 2u);
    EXPECT_EQ(server::metrics::callFigures().inProgress - before.inProgress, 2u);
    idle(kCall, 17);
    idle(kCall, 17);
    rt.drain();
    ASSERT_GE(toApp<CtiCallStateNotify>(0).size(), 1u);
    ASSERT_GE(toApp<CtiCallStateNotify>(1).size(), 1u);
    EXPECT_EQ(ended("busy"), 1u);
    EXPECT_EQ(server::metrics::callFigures().inProgress - before.inProgress, 1u);
    line.reset();
    EXPECT_EQ(ended("unwatched"), 1u);
    EXPECT_EQ(server::metrics::callFigures().inProgress, before.inProgress);
    EXPECT_EQ(server::metrics::callFigures().started - before.started, 2u);
}

TEST_F(LineTest, ExistingCallsAreReportedOnceAndTheLastEndsTheReport)
{
    appHandle = openReady(0, filter({3, 4, 8, 24}));
    apps[0]->received.clear();
    for (bool more : {true, false}) {
        CtiExistingCallNotify call;
        call.mExistingCallEvent.lineHandle = line->mLocalHandle;
        call.mExistingCallEvent.routingHandle = appHandle;
        call.mExistingCallEvent.callHandle = kCall;
        call.mExistingCallEvent.callState = static_cast<CtiCallState>(2);
        call.mExistingCallEvent.more = more;
        line->existingCallNotify(call);
    }
    rt.drain();
    EXPECT_EQ(toApp<CtiExistingCallNotify>(0).size(), 1u);
    EXPECT_EQ(toApp<CtiExistingCallCompletedNotify>(0).size(), 1u);
}

TEST_F(LineTest, ToneEventsByTheirGroupBits)
{
    struct Case {
        std::initializer_list<int> bits;
        uint32_t tone;
        uint32_t feature;
        bool delivered;
    };
    const Case cases[] = {
        {{10}, 1, 1, true},   {{26}, 45, 1, true},  {{26}, 44, 1, false}, {{25}, 1, 121, true},
        {{25}, 1, 23, false}, {{28}, 1, 23, true},  {{}, 45, 121, false},
    };
    for (const Case& c : cases) {
        line = std::make_unique<ServerLine>(host);
        apps[0]->received.clear();
        LineEventFilterBitmap f = filter({3, 4});
        for (int b : c.bits) f.set(static_cast<size_t>(b));
        appHandle = openReady(0, f);
        CtiToneChangeNotify tone;
        tone.lineHandle = line->mLocalHandle;
        tone.tone = c.tone;
        tone.featureId = c.feature;
        line->toneChangeNotify(tone);
        rt.drain();
        EXPECT_EQ(toApp<CtiToneChangeNotify>(0).size(), c.delivered ? 1u : 0u) << c.tone << "/" << c.feature;
    }
}

}  // namespace
}  // namespace linetest
