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
            // An event's own rule says what an event out of service traces.
            {.op = opEvent, .state = kInService, .admit = Run},
            {.op = opEvent, .state = kAny, .admit = Skip},
            {.op = opRequest, .state = kInService, .admit = Run},
            {opRequest, kOutOfServiceState, &T::outOfService_request},
            {opRequest, kAny, &T::notOpen_request},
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

bool ServerOpenedLine::admits(Op op, const char* operation)
{
    LineObjectCall c(operation);
    switch (table().admission(op, mState)) {
    case Admit::Run: return true;
    case Admit::Skip:
    case Admit::Hold: return false;
    case Admit::Refuse: refused(c); return false;
    case Admit::Handle: (this->*table().find(op, mState))(c); return false;
    }
    return false;
}

bool ServerOpenedLine::admitsEvent(const char* operation) { return admits(opEvent, operation); }

uint32_t ServerOpenedLine::requestCode()
{
    if (table().admission(opRequest, mState) == Admit::Run) return 0;
    LineObjectCall c("request");
    (this->*table().find(opRequest, mState))(c);
    return c.code;
}
