// The line's state table: each operation in each state and its handler.
// A pair without a row is refused: traced, and a request answered out of
// service, so nothing an application asks goes unanswered.

#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"

const ServerLine::Table& ServerLine::table()
{
    typedef ServerLine T;
    constexpr Admit Run = Admit::Run, Skip = Admit::Skip, Refuse = Admit::Refuse, Hold = Admit::Hold;
    constexpr uint32_t kStart = LineState_start, kRegStatus = LineState_gettingRegistrationStatus,
                       kUnreg = LineState_Unregistered, kOpening = LineState_opening, kReady = LineState_ready,
                       kWaiting = LineState_waitingForRegStatusNotify, kClosing = LineState_closing,
                       kAny = Table::kAnyState;
    static const Table t(
        {
            {opOpenLine, kStart, &T::start_openLine},
            {opOpenLine, kRegStatus, &T::notReady_openLine},
            {opOpenLine, kUnreg, &T::notReady_openLine},
            {opOpenLine, kOpening, &T::opening_openLine},
            {opOpenLine, kReady, &T::ready_openLine},
            {opOpenLine, kWaiting, &T::notReady_openLine},
            {opOpenLine, kClosing, &T::closing_openLine},
            {opOpenLineRes, kUnreg, &T::unregistered_openLineRes},
            {opOpenLineRes, kOpening, &T::opening_openLineRes},
            {opRegistrationStatusRes, kRegStatus, &T::gettingRegistrationStatus_registrationStatusRes},
            {opRegistrationStatusNotify, kUnreg, &T::unregistered_registrationStatusNotify},
            {opRegistrationStatusNotify, kOpening, &T::opening_registrationStatusNotify},
            {opRegistrationStatusNotify, kReady, &T::ready_registrationStatusNotify},
            {opRegistrationStatusNotify, kWaiting, &T::waiting_registrationStatusNotify},
            {opDeviceRegisterNotify, kUnreg, &T::unregistered_deviceRegisterNotify},
            {opDeviceUnRegisterNotify, kOpening, &T::opening_deviceUnRegisterNotify},
            {opDeviceUnRegisterNotify, kReady, &T::ready_deviceUnRegisterNotify},
            {opLinkOOS, kOpening, &T::opening_LinkOOS},
            {opLinkOOS, kReady, &T::ready_LinkOOS},
            // A close is answered in every state; before the first open and
            // after the last close no opened line is left to close.
            {opCloseLine, kStart, &T::closed_closeLine},
            {opCloseLine, kClosing, &T::closed_closeLine},
            {opCloseLine, kAny, &T::star_closeLine},
            {opUpdateLineFilter, kOpening, &T::opening_updateLineFilter},
            {opUpdateLineFilter, kAny, &T::star_updateLineFilter},
            {.op = opUpdateAutoAccept, .state = kAny, .admit = Run},
            // While the line asks where its device is, notices are dropped,
            // requests refused, and a filed request's answer waits for its
            // timer; the narrow ones also while it waits for the device's
            // registration notice.
            {.op = opEvent, .state = kRegStatus, .admit = Refuse},
            {.op = opEvent, .state = kAny, .admit = Run},
            {.op = opNarrowEvent, .state = kRegStatus, .admit = Refuse},
            {.op = opNarrowEvent, .state = kWaiting, .admit = Refuse},
            {.op = opNarrowEvent, .state = kAny, .admit = Run},
            {.op = opRequest, .state = kRegStatus, .admit = Refuse},
            {.op = opRequest, .state = kAny, .admit = Run},
            {.op = opNarrowRequest, .state = kRegStatus, .admit = Refuse},
            {.op = opNarrowRequest, .state = kWaiting, .admit = Refuse},
            {.op = opNarrowRequest, .state = kAny, .admit = Run},
            // Persistent connections are served only while the line is ready.
            {.op = opReadyRequest, .state = kReady, .admit = Run},
            {.op = opAnswer, .state = kRegStatus, .admit = Hold},
            {.op = opAnswer, .state = kAny, .admit = Run},
            {.op = opNarrowAnswer, .state = kRegStatus, .admit = Hold},
            {.op = opNarrowAnswer, .state = kWaiting, .admit = Hold},
            {.op = opNarrowAnswer, .state = kAny, .admit = Run},
            // What the line tells the station of its own reaches it only while
            // the line is ready; a filter changed while it opens is sent once
            // it is open, and one changed in any other state is only kept.
            {.op = opStationUpdate, .state = kReady, .admit = Run},
            {.op = opStationUpdate, .state = kAny, .admit = Skip},
            {.op = opStationFilter, .state = kReady, .admit = Run},
            {.op = opStationFilter, .state = kOpening, .admit = Hold},
            {.op = opStationFilter, .state = kAny, .admit = Skip},
        },
        &T::refused);
    return t;
}

const char* ServerLine::opText(uint32_t op)
{
    static constexpr const char* kTexts[] = {
        "openLine",         "openLineRes",       "registrationStatusRes", "registrationStatusNotify",
        "deviceRegisterNotify", "deviceUnRegisterNotify", "LinkOOS",   "closeLine",
        "updateLineFilter", "updateAutoAccept",  "event",                 "narrowEvent",
        "request",          "narrowRequest",     "readyRequest",          "answer",
        "narrowAnswer",     "stationUpdate",     "stationFilter",
    };
    static_assert(sizeof kTexts / sizeof kTexts[0] == kOps, "one text per operation");
    return op < kOps ? kTexts[op] : "unknown";
}

bool ServerLine::admits(Op op, const char* operation, BorrowedWork refusal)
{
    LineObjectCall c(operation);
    c.refusal = refusal;
    switch (table().admission(op, mState)) {
    case Admit::Run: return true;
    case Admit::Skip: return false;
    case Admit::Hold: held(c); return false;
    case Admit::Refuse: refused(c); return false;
    case Admit::Handle: dispatch(op, c); return false;
    }
    return false;
}

Admit ServerLine::admission(Op op) const { return table().admission(op, mState); }

void ServerLine::refused(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s refused in state %s", c.operation, stateText(mState));
    if (c.refusal) c.refusal();
}

void ServerLine::held(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s held in state %s: its request waits for its timer",
                      c.operation, stateText(mState));
}
