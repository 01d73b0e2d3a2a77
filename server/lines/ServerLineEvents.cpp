// Call control's events for the line: each goes to every opened line of
// the line, which passes it to its application by the event's rule.

#include "db/MmmanService.h"
#include "server/objects/LineDelivery.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

using linedelivery::Rule;
using linedelivery::State;

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
constexpr uint32_t kIdleState = 1;
constexpr uint32_t kClearedAtLastMember = 2;

constexpr const char* kCallInfoStateText =
    "OpenedLine App%d|%d- callInfoChangeNotify state = %d -  Filter=%s event not send";
constexpr const char* kBargeStateText = "OpenedLine App%d|%d- bargeStartedNotify state = %d - event not send";

}  // namespace

void ServerLine::prefetchForEvent() const
{
    objprefetch::whole(this);
    for (const auto& [handle, app] : mOpenedLines) objprefetch::whole(static_cast<const ServerOpenedLine*>(app.get()));
    for (const auto& [handle, app] : mOpenedLines) static_cast<const ServerOpenedLine&>(*app).prefetchCalls();
}

template <class Event>
void ServerLine::fanOut(Event& event, const char* operation, const char* signalName, Op op,
                        void (ServerOpenedLine::*handler)(Event&))
{
    static_assert(linedelivery::hasLineHandle<Event>(), "an event the line hands on names the line");
    if (!assertLine(operation)) return;
    printObjectInfo(operation, signalName);
    issueCorrelationTagMap(event);
    runIn(op, operation, [&] {
        size_t left = mOpenedLines.size();
        for (auto& [handle, app] : mOpenedLines) {
            ServerOpenedLine& line = static_cast<ServerOpenedLine&>(*app);
            const ServerOpenedLine::LastToHear last(line, --left == 0);
            (line.*handler)(event);
            printSDLTraceInfo(linetrace::kArbitrary, operation, "Sending %s to OpenedLine with AppLineHandle=%d|%d",
                              signalName, handle.mCtiHandlerId, handle.mApiLineId);
        }
    });
}

template <class Event>
void ServerLine::fanOutByRule(Event& event, const char* operation, const char* signalName, Op op,
                              const linedelivery::Rule& rule, const CCtiApiLineHandle* onlyTo)
{
    static_assert(linedelivery::hasLineHandle<Event>(), "an event the line hands on names the line");
    prefetchForEvent();
    if (!assertLine(operation)) return;
    printObjectInfo(operation, signalName);
    issueCorrelationTagMap(event);
    runIn(op, operation, [&] {
        size_t left = mOpenedLines.size();
        for (auto& [handle, app] : mOpenedLines) {
            --left;
            if (onlyTo && !(handle == *onlyTo)) continue;
            ServerOpenedLine& line = static_cast<ServerOpenedLine&>(*app);
            const ServerOpenedLine::LastToHear last(line, left == 0 || onlyTo);
            line.deliverByRule(event, rule);
            printSDLTraceInfo(linetrace::kArbitrary, operation, "Sending %s to OpenedLine with AppLineHandle=%d|%d",
                              signalName, handle.mCtiHandlerId, handle.mApiLineId);
        }
    });
}

#define LINE_EVENT_BY_RULE(op, Sig, tableOp, ...)                          \
    void ServerLine::op(class Sig& event)                                  \
    {                                                                      \
        static const Rule rule{__VA_ARGS__};                               \
        fanOutByRule(event, #op, #Sig, tableOp, rule);                     \
    }

// name, bit, word traced when clear, bit first, state rule, known call, state text
LINE_EVENT_BY_RULE(gcidNotify, CtiGlobalCallHandleChangeNotify, opGcidNotify, "gcidNotify", 0, nullptr, false,
                   State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(callInfoChangeNotify, CtiCallInfoChangeNotify, opCallInfoChangeNotify, "callInfoChangeNotify", 1, nullptr,
                   false, State::Traced, true, kCallInfoStateText)
LINE_EVENT_BY_RULE(callCloseNotify, CtiCallCloseNotify, opCallCloseNotify, "callCloseNotify", 4, nullptr, false,
                   State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(dtmfNotify, CtiDTMFNotify, opDtmfNotify, "dtmfNotify", 5, nullptr, false, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(ringNotify, CtiRingingNotify, opRingNotify, "ringNotify", 6, nullptr, false, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(lineCallTransferStartedNotify, CtiLineCallTransferStartedNotify, opTransferStartedNotify,
                   "lineCallTransferStartedNotify", 11, "TransferStartedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineCallTransferEndedNotify, CtiLineCallTransferEndedNotify, opTransferEndedNotify,
                   "lineCallTransferEndedNotify", 12, "TransferEndedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineCallConferenceStartedNotify, CtiLineCallConferenceStartedNotify, opConferenceStartedNotify,
                   "lineCallConferenceStartedNotify", 14, "ConferenceStartedEvent", true, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(lineCallConferenceEndedNotify, CtiLineCallConferenceEndedNotify, opConferenceEndedNotify,
                   "lineCallConferenceEndedNotify", 15, "ConferenceEndedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(bargeStartedNotify, CtiBargeStartedNotify, opBargeStartedNotify, "bargeStartedNotify", 17,
                   "BargeStartedEvent", true, State::Traced, false, kBargeStateText)
LINE_EVENT_BY_RULE(bargeEndedNotify, CtiBargeEndedNotify, opBargeEndedNotify, "bargeEndedNotify", 18, "BargeEndedEvent",
                   true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(cBargeStartedNotify, CtiCBargeStartedNotify, opCBargeStartedNotify, "cBargeStartedNotify", 19,
                   "CBargeStartedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(cBargeEndedNotify, CtiCBargeEndedNotify, opCBargeEndedNotify, "cBargeEndedNotify", 20, "CBargeEndedEvent",
                   true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(callPrivacyChangeNotify, CtiCallPrivacyChangeNotify, opCallPrivacyChangeNotify, "callPrivacyChangeNotify", 21,
                   "PrivacyChangedEvent", true, State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(callSelectChangedNotify, CtiCallSelectChangedNotify, opCallSelectChangedNotify, "callSelectChangedNotify", 22,
                   "CallSelectChangedEvent", true, State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(lineCallHoldReversionNotify, CtiLineCallHoldReversionNotify, opHoldReversionNotify,
                   "lineCallHoldReversionNotify", 27, "HoldReversionEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(conferenceStateChangedNotify, CtiCallConferenceStateChangedNotify, opConferenceStateChangedNotify,
                   "conferenceStateChangedNotify", -1, nullptr, false, State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(CallSecurityStatusUpdateNotify, CtiCallSecurityStatusUpdateNotify, opCallSecurityStatusUpdateNotify,
                   "CallSecurityStatusUpdateNotify", 38, "CallSecurityStatusUpdateEvent", true, State::Silent, false,
                   nullptr)
LINE_EVENT_BY_RULE(CallPresentEventNotify, CtiCallPresentEventNotify, opCallPresentNotify, "CallPresentEvent", 39, nullptr,
                   false, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(CtiCallFeatureCancelledEventNotify, CtiCallFeatureCancelledEventNotify, opCallFeatureCancelledNotify,
                   "callFeatureCancelledNotify", 40, nullptr, false, State::Silent, false, nullptr)
LINE_EVENT_BY_RULE(lineParkStatusEventNotify, CtiLineParkStatusEventNotify, opParkStatusNotify, "lineParkStatusEventNotify",
                   41, nullptr, false, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineHuntCallStatusNotify, CtiLineHuntCallStatusNotify, opHuntCallStatusNotify, "lineHuntCallStatusNotify", 42,
                   "HuntCallStatusNotify", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineMonitorTerminatedEventNotify, CtiLineMonitorTerminatedEventNotify, opMonitorTerminatedNotify,
                   "lineMonitorTerminatedEventNotify", 43, nullptr, false, State::Traced, false, nullptr)

// A completion names the playback by the async id call control was given:
// it goes to the application that asked, under that application's request
// id. One the line has no record of goes to every opened line as it came.
void ServerLine::dtmfCompleteNotify(CtiLinePlayDTMFCompleteNotify& event)
{
    static const Rule rule{"dtmfCompleteNotify", -1, nullptr, false, State::Traced, false, nullptr};
    SeldomTables* t = mSeldom.made();
    auto it = t ? t->mDtmfPlaybacks.find(event.dwSequenceNumber) : decltype(t->mDtmfPlaybacks)::iterator();
    if (!t || it == t->mDtmfPlaybacks.end()) {
        fanOutByRule(event, "dtmfCompleteNotify", "CtiLinePlayDTMFCompleteNotify", opDtmfCompleteNotify, rule);
        return;
    }
    const DtmfPlayback owner = it->second;
    t->mDtmfPlaybacks.erase(it);
    event.dwSequenceNumber = owner.appRequestId;
    fanOutByRule(event, "dtmfCompleteNotify", "CtiLinePlayDTMFCompleteNotify", opDtmfCompleteNotify, rule,
                 &owner.appLineHandle);
}

void ServerLine::newCallNotify(CtiNewCallNotify& event)
{
    prefetchForEvent();
    const CCtiApiCallHandle& call = event.mNewCallEvent->callHandle;
    mCallsCounted.started(uint64_t{call.mDorvaneId} << 32 | call.mCallLegId);
    fanOut(event, "newCallNotify", "CtiNewCallNotify", opNewCallNotify, &ServerOpenedLine::newCallNotify);
}

void ServerLine::toneChangeNotify(CtiToneChangeNotify& event)
{
    fanOut(event, "toneChangeNotify", "CtiToneChangeNotify", opToneChangeNotify, &ServerOpenedLine::toneChangeNotify);
}

void ServerLine::ctiCcNodeIdChangedNotify(CtiCcNodeIdChangedNotify& event)
{
    fanOut(event, "ctiCcNodeIdChangedNotify", "CtiCcNodeIdChangedNotify", opCcNodeIdChangedNotify,
           &ServerOpenedLine::ctiCcNodeIdChangedNotify);
}

void ServerLine::callWithEarlyAnnouncementNotify(CtiCallWithEarlyAnnouncementNotify& event)
{
    for (auto& [handle, app] : mOpenedLines) static_cast<ServerOpenedLine&>(*app).callWithEarlyAnnouncementNotify(event);
}

// The snapshot goes only to the application that asked for it; a call the
// line's other applications were told ended over an outage is not news to
// it either.
void ServerLine::existingCallNotify(CtiExistingCallNotify& event)
{
    if (!assertLine("existingCallNotify")) return;
    printObjectInfo("existingCallNotify", "CtiExistingCallNotify");
    issueCorrelationTagMap(event);
    runIn(opExistingCallNotify, "existingCallNotify", [&] {
        const CCtiApiLineHandle routing = event.mExistingCallEvent.routingHandle;
        if (ServerOpenedLine* app = openedLine(routing)) {
            const CCtiApiCallHandle call = event.mExistingCallEvent.callHandle;
            for (auto& [handle, other] : mOpenedLines)
                if (other.get() != app && static_cast<ServerOpenedLine&>(*other).endedForApp(call)) {
                    app->endedElsewhere(call);
                    break;
                }
            app->existingCallNotify(event);
            printSDLTraceInfo(kArbitrary, "star_existingCallNotify",
                              "Sent CtiExistingCallNotify to OpenLine with routingHandle:%d|%d", routing.mCtiHandlerId,
                              routing.mApiLineId);
        } else {
            printSDLTraceInfo(kArbitrary, "star_existingCallNotify", "couldn't find OpenLine with routingHandle:%d|%d",
                              routing.mCtiHandlerId, routing.mApiLineId);
        }
        printObjectInfo("star_existingCallNotify", "CtiExistingCallNotify");
    });
}

// The idle state of a call a hunt list cleared at its last member waits a
// short while, so the member's own idle state comes first.
void ServerLine::callStateNotify(CtiCallStateNotify& event)
{
    prefetchForEvent();
    const CtiCallStateRecord& state = *event.mCallStateEvent;
    if (state.callState == kIdleState)
        mCallsCounted.ended(uint64_t{state.callHandle.mDorvaneId} << 32 | state.callHandle.mCallLegId,
                            static_cast<uint32_t>(state.stateChangeCause));
    if (state.callState != kIdleState || state.huntCallClearedAtMember != kClearedAtLastMember) {
        fanOut(event, "callStateNotify", "CtiCallStateNotify", opCallStateNotify, &ServerOpenedLine::callStateNotify);
        return;
    }
    if (!assertLine("callStateNotify")) return;
    printObjectInfo("callStateNotify", "CtiCallStateNotify");
    issueCorrelationTagMap(event);
    runIn(opCallStateNotify, "callStateNotify", [&] {
        mSeldom.edit().mCallHandleToHLCallStateMap.insertKeyAndValue(state.callHandle, event);
        HuntCallClearDelayTimer timer;
        timer.mLineHandle = state.lineHandle;
        timer.mCallHandle = state.callHandle;
        // The runtime keeps one timer per user word: each held call gets a
        // word of its own so every hold runs its own delay.
        timer.mUserDefined = MmmanService::getNextAsyncID();
        mProcess->startTimer(timer, static_cast<long>(MmmanService::getHuntCallClearDelayTimer()));
        printSDLTraceInfo(kArbitrary, "star_callStateNotify", "HuntList Call Idle is delayed CallHandle=%d|%d",
                          state.callHandle.mDorvaneId, state.callHandle.mCallLegId);
    });
}

// The first delay to end releases every idle state held at that moment.
void ServerLine::huntCallClearDelayTimer(HuntCallClearDelayTimer& timer)
{
    SeldomTables* t = mSeldom.made();
    if (!t || !t->mCallHandleToHLCallStateMap.contains(timer.mCallHandle)) {
        printSDLTraceError("huntCallClearDelayTimer", "Couldnt find CallHandle:%d|%d", timer.mCallHandle.mDorvaneId,
                           timer.mCallHandle.mCallLegId);
        return;
    }
    const auto held = std::move(t->mCallHandleToHLCallStateMap);
    t->mCallHandleToHLCallStateMap.clear();
    for (const auto& [call, state] : held) {
        printSDLTraceInfo(kArbitrary, "huntCallClearDelayTimer",
                          "Sending CtiCallSelectChangedNotify(IDLE) for Call - CallHandle =%d|%d", call.mDorvaneId,
                          call.mCallLegId);
        for (auto& [handle, app] : mOpenedLines) {
            CtiCallStateNotify copy(state);
            static_cast<ServerOpenedLine&>(*app).callStateNotify(copy);
        }
    }
}

void ServerLine::eventDelayTimer(CtiEventDelayTimer& timer)
{
    if (!assertLine("eventDelayTimer")) return;
    printObjectInfo("eventDelayTimer", "CtiEventDelayTimer");
    if (ServerOpenedLine* app = openedLine(timer.mAppLineHandle))
        app->eventDelayTimer(timer);
    else
        printSDLTraceInfo(kArbitrary, "eventDelayTimer",
                          "NO OpenedLine found for CtiEventDelayTimer -- Timer Expired - eventType=%d, LH=%d|%d",
                          timer.mEventType, timer.mAppLineHandle.mCtiHandlerId, timer.mAppLineHandle.mApiLineId);
}

void ServerLine::IntercomSpeeddialChangeNotify(CtiLineIntercomSpeeddialChangeNotify& event)
{
    if (!assertLine("IntercomSpeeddialChangeNotify")) return;
    auto refused = [&] { printObjectInfo("IntercomSpeeddialChangeNotify", "CtiLineIntercomSpeeddialChangeNotify"); };
    runIn(opIntercomSpeeddialChangeNotify, "IntercomSpeeddialChangeNotify", [&] {
        if (mDnUsage == kIntercomUsage && !mIntercomActiveStatus) {
            printSDLTraceInfo(kArbitrary, "star_IntercomSpeeddialChangeNotify",
                              "Ignoring IntercomSpeeddialChangeNotify due to mIntercomActiveStatus = false");
            return;
        }
        // An application's override stays until that application gives it back.
        if (mAppLHWithIntercomOverride.mCtiHandlerId == 0 && mAppLHWithIntercomOverride.mApiLineId == 0) {
            mCurrentIntercomSpeeddial = event.mCurrIntercomSpeeddial;
            mbIntercomOverride = event.mbAppOverride;
        }
        for (auto& [handle, app] : mOpenedLines) {
            static_cast<ServerOpenedLine&>(*app).intercomSpeeddialChangeNotify(event);
            printSDLTraceInfo(kArbitrary, "star_IntercomSpeeddialChangeNotify",
                              "Sending IntercomSpeeddialChangeNotify to OpenedLine with AppLineHandle=%d|%d",
                              handle.mCtiHandlerId, handle.mApiLineId);
        }
        printObjectInfo("star_IntercomSpeeddialChangeNotify", "CtiLineIntercomSpeeddialChangeNotify");
    }, refused);
}

void ServerLine::IntercomSpeeddialRestorationFailedNotify(CtiLineIntercomSpeeddialRestorationFailedNotify& event)
{
    if (!assertLine("IntercomSpeeddialRestorationFailedNotify")) return;
    runIn(opIntercomSpeeddialRestorationFailedNotify, "IntercomSpeeddialRestorationFailedNotify", [&] {
        if (ServerOpenedLine* app = openedLine(event.mAppLineHandle)) {
            app->intercomSpeeddialRestorationFailedNotify(event);
            printSDLTraceInfo(kArbitrary, "star_IntercomSpeeddialRestorationFailedNotify",
                              "Sending IntercomSpeeddialRestorationFailedNotify to OpenedLine with AppLineHandle=%d|%d",
                              event.mAppLineHandle.mCtiHandlerId, event.mAppLineHandle.mApiLineId);
        }
    });
    printObjectInfo("IntercomSpeeddialRestorationFailedNotify", "CtiLineIntercomSpeeddialRestorationFailedNotify");
}
