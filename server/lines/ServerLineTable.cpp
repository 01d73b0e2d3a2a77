// The line's state table: each operation in each state and its handler.
// A pair without a row is refused: traced, and a request answered out of
// service, so nothing an application asks goes unanswered.

#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"

const ServerLine::Table& ServerLine::table()
{
    typedef ServerLine T;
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
            {opUpdateAutoAccept, kAny, &T::star_run},
            // While the line asks where its device is, notices are dropped,
            // requests refused, and a filed request's answer waits for its
            // timer; the narrow ones also while it waits for the device's
            // registration notice.
            {opEvent, kRegStatus, &T::refused},
            {opEvent, kAny, &T::star_run},
            {opNarrowEvent, kRegStatus, &T::refused},
            {opNarrowEvent, kWaiting, &T::refused},
            {opNarrowEvent, kAny, &T::star_run},
            {opRequest, kRegStatus, &T::refused},
            {opRequest, kAny, &T::star_run},
            {opNarrowRequest, kRegStatus, &T::refused},
            {opNarrowRequest, kWaiting, &T::refused},
            {opNarrowRequest, kAny, &T::star_run},
            // Persistent connections are served only while the line is ready.
            {opReadyRequest, kReady, &T::star_run},
            {opAnswer, kRegStatus, &T::gettingRegistrationStatus_holdAnswer},
            {opAnswer, kAny, &T::star_run},
            {opNarrowAnswer, kRegStatus, &T::gettingRegistrationStatus_holdAnswer},
            {opNarrowAnswer, kWaiting, &T::gettingRegistrationStatus_holdAnswer},
            {opNarrowAnswer, kAny, &T::star_run},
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
        "narrowAnswer",
    };
    static_assert(sizeof kTexts / sizeof kTexts[0] == kOps, "one text per operation");
    return op < kOps ? kTexts[op] : "unknown";
}

void ServerLine::star_run(LineObjectCall& c) { c.work(); }

bool ServerLine::admits(Op op, const char* operation, BorrowedWork refusal)
{
    const Table::Handler handler = table().find(op, mState);
    if (handler == &ServerLine::star_run) return true;
    LineObjectCall c(operation);
    c.refusal = refusal;
    (this->*handler)(c);
    return false;
}

void ServerLine::refused(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s refused in state %s", c.operation, stateText(mState));
    if (c.refusal) c.refusal();
}

void ServerLine::gettingRegistrationStatus_holdAnswer(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "%s held in state %s: its request waits for its timer",
                      c.operation, stateText(mState));
}
