#pragma once
// How an opened line decides to pass one call-control event to its
// application: the state, the event's filter bit and whether the call is
// known, checked in the order the event's rule gives, with the trace lines
// that say why an event stayed behind.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "CtiInterface/CtiInterface_Handles.h"

namespace linedelivery {

enum class State { Traced, Silent };

struct Rule {
    const char* name;          // the handler's name in its traces
    int bit;                   // -1: no bit
    const char* bitWord;       // traced when the bit is clear; null: silent
    bool bitFirst;             // the bit is looked at before the state
    State state;
    bool knownCall;            // the call must be in the call-information map
    const char* stateText;     // a text of its own for the state trace, or null
};

// The record of an event that holds its handles: a nested record where the
// signal keeps one, else the signal itself. A record the signal's copies
// share is read only: editRecord gives it to change.
template <class E>
auto& record(E& e)
{
    if constexpr (requires { e.mCallStateEvent.get(); })
        return std::as_const(e.mCallStateEvent).get();
    else if constexpr (requires { e.mCallStateEvent; })
        return e.mCallStateEvent;
    else if constexpr (requires { e.mCallInfoChangeEvent; })
        return e.mCallInfoChangeEvent;
    else if constexpr (requires { e.mNewCallEvent.get(); })
        return std::as_const(e.mNewCallEvent).get();
    else if constexpr (requires { e.mNewCallEvent; })
        return e.mNewCallEvent;
    else if constexpr (requires { e.mExistingCallEvent; })
        return e.mExistingCallEvent;
    else if constexpr (requires { e.mRingingEvent; })
        return e.mRingingEvent;
    else
        return e;
}
template <class E>
auto& editRecord(E& e)
{
    if constexpr (requires { e.mCallStateEvent.edit(); })
        return e.mCallStateEvent.edit();
    else if constexpr (requires { e.mNewCallEvent.edit(); })
        return e.mNewCallEvent.edit();
    else
        return record(e);
}
// The shared record of an event, or null.
template <class E>
auto* sharedOf(E& e)
{
    if constexpr (requires { e.mCallStateEvent.shared(); })
        return &e.mCallStateEvent;
    else if constexpr (requires { e.mNewCallEvent.shared(); })
        return &e.mNewCallEvent;
    else
        return static_cast<void*>(nullptr);
}

// A record's own line handle field, or null where it has none.
template <class R>
auto* lineFieldOf(R& r)
{
    if constexpr (requires { r.lineHandle; })
        return &r.lineHandle;
    else if constexpr (requires { r.mLineHandle; })
        return &r.mLineHandle;
    else
        return static_cast<CCtiApiLineHandle*>(nullptr);
}

// The line the event names, or null.
template <class E>
const CCtiApiLineHandle* lineHandleOf(const E& e)
{
    if constexpr (!std::is_same_v<decltype(sharedOf(e)), void*>)
        return &sharedOf(e)->lineHandle();
    else
        return lineFieldOf(record(e));
}
// Names the line in the event, where it names one; a shared record keeps
// its copies' line handles beside it.
template <class E>
void setLineHandle(E& e, const CCtiApiLineHandle& line)
{
    if constexpr (!std::is_same_v<decltype(sharedOf(e)), void*>)
        sharedOf(e)->setLineHandle(line);
    else if (auto* field = lineFieldOf(record(e)))
        *field = line;
}

// Every event a line hands on names the line, so each opened line can put
// its application's handle in it.
template <class E>
constexpr bool hasLineHandle()
{
    using R = std::remove_reference_t<decltype(record(std::declval<E&>()))>;
    return requires(R r) { r.lineHandle; } || requires(R r) { r.mLineHandle; };
}

template <class E>
const CCtiApiCallHandle* callHandleOf(E& e)
{
    auto& r = record(e);
    if constexpr (requires { r.callHandle; })
        return &r.callHandle;
    else if constexpr (requires { r.mCallHandle; })
        return &r.mCallHandle;
    else
        return nullptr;
}

}  // namespace linedelivery
