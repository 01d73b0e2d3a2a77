// Call control's events for the line: each goes to every opened line of
// the line, which passes it to its application by the event's rule.

#include "server/lines/LineDelivery.h"
#include "server/lines/ServerLine.h"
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

constexpr uint32_t kCommonGate = 0x7D;
// Also refused while the line waits for its registration notice.
constexpr uint32_t kNarrowGate = 0x5D;

constexpr const char* kCallInfoStateText =
    "OpenedLine App%d|%d- callInfoChangeNotify state = %d -  Filter=%s event not send";
constexpr const char* kBargeStateText = "OpenedLine App%d|%d- bargeStartedNotify state = %d - event not send";

}  // namespace

template <class Event>
void ServerLine::fanOut(Event& event, const char* operation, const char* signalName, uint32_t mask,
                        void (ServerOpenedLine::*handler)(Event&))
{
    static_assert(linedelivery::hasLineHandle<Event>(), "an event the line hands on names the line");
    if (!assertLine(operation)) return;
    printObjectInfo(operation, signalName);
    issueCorrelationTagMap(event);
    if (!gate(mask)) return;
    for (auto& [handle, app] : mOpenedLines) (static_cast<ServerOpenedLine&>(*app).*handler)(event);
}

template <class Event>
void ServerLine::fanOutByRule(Event& event, const char* operation, const char* signalName, uint32_t mask,
                              const linedelivery::Rule& rule)
{
    static_assert(linedelivery::hasLineHandle<Event>(), "an event the line hands on names the line");
    if (!assertLine(operation)) return;
    printObjectInfo(operation, signalName);
    issueCorrelationTagMap(event);
    if (!gate(mask)) return;
    for (auto& [handle, app] : mOpenedLines) static_cast<ServerOpenedLine&>(*app).deliverByRule(event, rule);
}

#define LINE_EVENT_BY_RULE(op, Sig, mask, ...)                             \
    void ServerLine::op(class Sig& event)                                  \
    {                                                                      \
        static const Rule rule{__VA_ARGS__};                               \
        fanOutByRule(event, #op, #Sig, mask, rule);                        \
    }

// name, bit, word traced when clear, bit first, state rule, known call, state text
LINE_EVENT_BY_RULE(gcidNotify, CtiGlobalCallHandleChangeNotify, kCommonGate, "gcidNotify", 0, nullptr, false,
                   State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(callInfoChangeNotify, CtiCallInfoChangeNotify, kCommonGate, "callInfoChangeNotify", 1, nullptr,
                   false, State::Traced, true, kCallInfoStateText)
LINE_EVENT_BY_RULE(callCloseNotify, CtiCallCloseNotify, kCommonGate, "callCloseNotify", 4, nullptr, false,
                   State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(dtmfNotify, CtiDTMFNotify, kCommonGate, "dtmfNotify", 5, nullptr, false, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(ringNotify, CtiRingingNotify, kCommonGate, "ringNotify", 6, nullptr, false, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(lineCallTransferStartedNotify, CtiLineCallTransferStartedNotify, kCommonGate,
                   "lineCallTransferStartedNotify", 11, "TransferStartedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineCallTransferEndedNotify, CtiLineCallTransferEndedNotify, kCommonGate,
                   "lineCallTransferEndedNotify", 12, "TransferEndedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineCallConferenceStartedNotify, CtiLineCallConferenceStartedNotify, kCommonGate,
                   "lineCallConferenceStartedNotify", 14, "ConferenceStartedEvent", true, State::Traced, false,
                   nullptr)
LINE_EVENT_BY_RULE(lineCallConferenceEndedNotify, CtiLineCallConferenceEndedNotify, kNarrowGate,
                   "lineCallConferenceEndedNotify", 15, "ConferenceEndedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(bargeStartedNotify, CtiBargeStartedNotify, kNarrowGate, "bargeStartedNotify", 17,
                   "BargeStartedEvent", true, State::Traced, false, kBargeStateText)
LINE_EVENT_BY_RULE(bargeEndedNotify, CtiBargeEndedNotify, kCommonGate, "bargeEndedNotify", 18, "BargeEndedEvent",
                   true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(cBargeStartedNotify, CtiCBargeStartedNotify, kCommonGate, "cBargeStartedNotify", 19,
                   "CBargeStartedEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(cBargeEndedNotify, CtiCBargeEndedNotify, kCommonGate, "cBargeEndedNotify", 20, "CBargeEndedEvent",
                   true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(callPrivacyChangeNotify, CtiCallPrivacyChangeNotify, kCommonGate, "callPrivacyChangeNotify", 21,
                   "PrivacyChangedEvent", true, State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(callSelectChangedNotify, CtiCallSelectChangedNotify, kNarrowGate, "callSelectChangedNotify", 22,
                   "CallSelectChangedEvent", true, State::Traced, true, nullptr)
LINE_EVENT_BY_RULE(lineCallHoldReversionNotify, CtiLineCallHoldReversionNotify, kNarrowGate,
                   "lineCallHoldReversionNotify", 27, "HoldReversionEvent", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(IntercomSpeeddialChangeNotify, CtiLineIntercomSpeeddialChangeNotify, kCommonGate,
                   "intercomSpeeddialChangeNotify", 29, nullptr, false, State::Silent, false, nullptr)
LINE_EVENT_BY_RULE(CallSecurityStatusUpdateNotify, CtiCallSecurityStatusUpdateNotify, kCommonGate,
                   "CallSecurityStatusUpdateNotify", 38, "CallSecurityStatusUpdateEvent", true, State::Silent, false,
                   nullptr)
LINE_EVENT_BY_RULE(CallPresentEventNotify, CtiCallPresentEventNotify, kCommonGate, "CallPresentEvent", 39, nullptr,
                   false, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(CtiCallFeatureCancelledEventNotify, CtiCallFeatureCancelledEventNotify, kCommonGate,
                   "callFeatureCancelledNotify", 40, nullptr, false, State::Silent, false, nullptr)
LINE_EVENT_BY_RULE(lineParkStatusEventNotify, CtiLineParkStatusEventNotify, kCommonGate, "lineParkStatusEventNotify",
                   41, nullptr, false, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineHuntCallStatusNotify, CtiLineHuntCallStatusNotify, kCommonGate, "lineHuntCallStatusNotify", 42,
                   "HuntCallStatusNotify", true, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(lineMonitorTerminatedEventNotify, CtiLineMonitorTerminatedEventNotify, kCommonGate,
                   "lineMonitorTerminatedEventNotify", 43, nullptr, false, State::Traced, false, nullptr)
LINE_EVENT_BY_RULE(dtmfCompleteNotify, CtiLinePlayDTMFCompleteNotify, kCommonGate, "dtmfCompleteNotify", -1, nullptr,
                   false, State::Traced, false, nullptr)

void ServerLine::newCallNotify(CtiNewCallNotify& event)
{
    fanOut(event, "newCallNotify", "CtiNewCallNotify", kCommonGate, &ServerOpenedLine::newCallNotify);
}

void ServerLine::existingCallNotify(CtiExistingCallNotify& event)
{
    fanOut(event, "existingCallNotify", "CtiExistingCallNotify", kCommonGate, &ServerOpenedLine::existingCallNotify);
}

void ServerLine::callStateNotify(CtiCallStateNotify& event)
{
    fanOut(event, "callStateNotify", "CtiCallStateNotify", kCommonGate, &ServerOpenedLine::callStateNotify);
}

void ServerLine::toneChangeNotify(CtiToneChangeNotify& event)
{
    fanOut(event, "toneChangeNotify", "CtiToneChangeNotify", kCommonGate, &ServerOpenedLine::toneChangeNotify);
}
