// The opened line's state table: each operation in each state and its
// handler. An application's request is answered in every state: it goes on
// in service, and is refused out of service or when the line is not open.

#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"

const ServerOpenedLine::Table& ServerOpenedLine::table()
{
    typedef ServerOpenedLine T;
    constexpr uint32_t kStart = openedLineState_start, kOutOfServiceState = openedLineState_outOfService,
                       kInService = openedLineState_inService, kAny = Table::kAnyState;
    static const Table t(
        {
            {opOpenLine, kStart, &T::star_run},
            {opInService, kOutOfServiceState, &T::star_run},
            {opSnapshotAnswer, kInService, &T::star_run},
            // A filter or auto-accept change is kept in every state; only in
            // service does it reach call control.
            {opFilterChange, kInService, &T::star_run},
            {opFilterChange, kAny, &T::star_skip},
            {opAutoAcceptChange, kInService, &T::star_run},
            {opAutoAcceptChange, kAny, &T::star_skip},
            // An event's own rule says what an event out of service traces.
            {opEvent, kInService, &T::star_run},
            {opEvent, kAny, &T::star_skip},
            {opRequest, kInService, &T::star_run},
            {opRequest, kOutOfServiceState, &T::outOfService_request},
            {opRequest, kAny, &T::notOpen_request},
        },
        &T::refused);
    return t;
}

void ServerOpenedLine::star_run(LineObjectCall& c)
{
    if (c.work) c.work();
}

void ServerOpenedLine::star_skip(LineObjectCall&) {}

void ServerOpenedLine::refused(LineObjectCall& c)
{
    printSDLTraceInfo(linetrace::kArbitrary, c.operation, "OpenedLine App%d|%d - %s refused in state %s",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, c.operation, stateText(mState));
}

void ServerOpenedLine::outOfService_request(LineObjectCall& c) { c.code = kRefusedOutOfService; }

void ServerOpenedLine::notOpen_request(LineObjectCall& c) { c.code = kRefusedNotOpen; }

bool ServerOpenedLine::admits(Op op, const char* operation)
{
    const Table::Handler handler = table().find(op, mState);
    if (handler == &ServerOpenedLine::star_run) return true;
    LineObjectCall c(operation);
    (this->*handler)(c);
    return false;
}

uint32_t ServerOpenedLine::requestCode()
{
    LineObjectCall c("request");
    (this->*table().find(opRequest, mState))(c);
    return c.code;
}
