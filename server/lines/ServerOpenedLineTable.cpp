// The opened line's state table: each operation in each state and its
// handler. An application's request is answered in every state: it goes on
// in service, and is refused out of service or when the line is not open.

#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"

const ServerOpenedLine::Table& ServerOpenedLine::table()
{
    typedef ServerOpenedLine T;
    constexpr Admit Run = Admit::Run, Skip = Admit::Skip;
    constexpr uint32_t kStart = openedLineState_start, kOutOfServiceState = openedLineState_outOfService,
                       kInService = openedLineState_inService, kAny = Table::kAnyState;
    static const Table t(
        {
            {.op = opOpenLine, .state = kStart, .admit = Run},
            {.op = opInService, .state = kOutOfServiceState, .admit = Run},
            {.op = opSnapshotAnswer, .state = kInService, .admit = Run},
            // A filter or auto-accept change is kept in every state; only in
            // service does it reach call control.
            {.op = opFilterChange, .state = kInService, .admit = Run},
            {.op = opFilterChange, .state = kAny, .admit = Skip},
            {.op = opAutoAcceptChange, .state = kInService, .admit = Run},
            {.op = opAutoAcceptChange, .state = kAny, .admit = Skip},
            // An event out of service stays behind; its own rule says whether
            // that is traced.
            {.op = opNewCallNotify, .state = kInService, .admit = Run},
            {.op = opNewCallNotify, .state = kAny, .admit = Skip},
            {.op = opExistingCallNotify, .state = kInService, .admit = Run},
            {.op = opExistingCallNotify, .state = kAny, .admit = Skip},
            {.op = opCallStateNotify, .state = kInService, .admit = Run},
            {.op = opCallStateNotify, .state = kAny, .admit = Skip},
            {.op = opToneChangeNotify, .state = kInService, .admit = Run},
            {.op = opToneChangeNotify, .state = kAny, .admit = Skip},
            {.op = opCfwdInd, .state = kInService, .admit = Run},
            {.op = opCfwdInd, .state = kAny, .admit = Skip},
            {.op = opSnapshotEnded, .state = kInService, .admit = Run},
            {.op = opSnapshotEnded, .state = kAny, .admit = Skip},
            {.op = opRuleEvent, .state = kInService, .admit = Run},
            {.op = opRuleEvent, .state = kAny, .admit = Skip},
            {.op = opMediaEvent, .state = kInService, .admit = Run},
            {.op = opMediaEvent, .state = kAny, .admit = Skip},
            // A request goes on in service; out of service, or before the line
            // is open or while it stops, it is refused with its own code.
            {opCallRequest, kInService, &T::inService_request},
            {opCallRequest, kOutOfServiceState, &T::outOfService_request},
            {opCallRequest, kAny, &T::notOpen_request},
            {opRedirectCall, kInService, &T::inService_request},
            {opRedirectCall, kOutOfServiceState, &T::outOfService_request},
            {opRedirectCall, kAny, &T::notOpen_request},
            {opSetCFWD, kInService, &T::inService_request},
            {opSetCFWD, kOutOfServiceState, &T::outOfService_request},
            {opSetCFWD, kAny, &T::notOpen_request},
            {opSetMWI, kInService, &T::inService_request},
            {opSetMWI, kOutOfServiceState, &T::outOfService_request},
            {opSetMWI, kAny, &T::notOpen_request},
        },
        &T::refused);
    return t;
}

void ServerOpenedLine::refused(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "OpenedLine App%d|%d - %s refused in state %s",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, c.operation, stateText(mState));
}

void ServerOpenedLine::outOfService_request(LineObjectCall& c) { c.code = kRefusedOutOfService; }

void ServerOpenedLine::notOpen_request(LineObjectCall& c) { c.code = kRefusedNotOpen; }

void ServerOpenedLine::inService_request(LineObjectCall& c) { c.code = 0; }

bool ServerOpenedLine::admits(Op op, const char* operation)
{
    // Most events run: the call record is made only for a refusal or handler.
    const Admit admit = table().admission(op, mState);
    if (admit == Admit::Run) return true;
    LineObjectCall c(operation);
    switch (admit) {
    case Admit::Run: return true;
    case Admit::Skip:
    case Admit::Hold: return false;
    case Admit::Refuse: refused(c); return false;
    case Admit::Handle: (this->*table().find(op, mState))(c); return false;
    }
    return false;
}

bool ServerOpenedLine::admitsEvent(const char* operation) { return admits(opMediaEvent, operation); }

uint32_t ServerOpenedLine::requestCode(Op op)
{
    LineObjectCall c("request");
    (this->*table().find(op, mState))(c);
    return c.code;
}
