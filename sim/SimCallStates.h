#pragma once
// The call state changes the node sends a line's openers: for each state,
// the states a leg may go to next. A leg appears (new or existing) in any
// state but Idle, may repeat its state (a reason or a party changes), and
// Idle is its last. Every state event the model sends is held to this
// table (SimCallModel::sendState); a client's view of a call on one line
// is the same table, which the randomized driver states on its own side
// and a test holds equal to this one.

#include <array>
#include <cstddef>
#include <cstdint>

#include "CtiInterface/CtiInterface_Enums.h"

namespace simcallstates {

// The states a change may lead to, CtiUnknownState after the last.
constexpr size_t kMostNext = 10;
struct Change {
    CtiCallState from;
    std::array<CtiCallState, kMostNext> to;
};

inline constexpr Change kChanges[] = {
    // Ringing: answered here, at another appearance, or given up. A
    // phone in talk hears a new call waiting; it rings once that call
    // is over, or is taken and the other held.
    {.from = CtiOfferingState,
     .to = {CtiAcceptedState, CtiCallWaitingState, CtiConnectedState, CtiRemoteInUseState, CtiDisconnectedState,
            CtiIdleState}},
    {.from = CtiCallWaitingState,
     .to = {CtiAcceptedState, CtiConnectedState, CtiRemoteInUseState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiAcceptedState, .to = {CtiConnectedState, CtiRemoteInUseState, CtiDisconnectedState, CtiIdleState}},
    // Dialling out: the number rings, is busy or unknown, or the call
    // goes on to another node or out of the cluster.
    {.from = CtiDialtoneState, .to = {CtiDialingState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiDialingState,
     .to = {CtiProceedingState, CtiRingbackState, CtiBusyState, CtiConnectedState, CtiDisconnectedState,
            CtiIdleState}},
    // Gone on to another node (ringing back once it rings there), or out
    // of the cluster, where the far network plays its progress.
    {.from = CtiProceedingState,
     .to = {CtiRingbackState, CtiProgressingState, CtiBusyState, CtiConnectedState, CtiOnholdState,
            CtiOnholdPendingState, CtiTransferOnholdPendingState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiProgressingState, .to = {CtiRingbackState, CtiConnectedState, CtiDisconnectedState, CtiIdleState}},
    // A consult still ringing may be held for the transfer or conference
    // it was made for.
    {.from = CtiRingbackState,
     .to = {CtiConnectedState, CtiBusyState, CtiOnholdState, CtiOnholdPendingState, CtiTransferOnholdPendingState,
            CtiDisconnectedState, CtiIdleState}},
    {.from = CtiBusyState, .to = {CtiDisconnectedState, CtiIdleState}},
    // In talk: held, held for a transfer or conference, taken at another
    // appearance, or its other party redirected elsewhere (ringback while
    // the new destination rings).
    {.from = CtiConnectedState,
     .to = {CtiOnholdState, CtiOnholdPendingState, CtiTransferOnHoldState, CtiTransferOnholdPendingState,
            CtiRemoteInUseState, CtiRingbackState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiOnholdPendingState, .to = {CtiOnholdState, CtiConnectedState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiOnholdState,
     .to = {CtiConnectedState, CtiRemoteInUseState, CtiTransferOnHoldState, CtiOnholdPendingState,
            CtiDisconnectedState, CtiIdleState}},
    {.from = CtiTransferOnholdPendingState,
     .to = {CtiTransferOnHoldState, CtiConnectedState, CtiOnholdState, CtiDisconnectedState, CtiIdleState}},
    // A call held for a transfer on a shared line: the other appearances
    // watch it (RemoteInUse) once it is taken back at one of them.
    {.from = CtiTransferOnHoldState,
     .to = {CtiConnectedState, CtiOnholdState, CtiRemoteInUseState, CtiDisconnectedState, CtiIdleState}},
    // Watching a call answered at another appearance: taken back here,
    // held there, or ended.
    {.from = CtiRemoteInUseState, .to = {CtiConnectedState, CtiOnholdState, CtiDisconnectedState, CtiIdleState}},
    {.from = CtiDisconnectedState, .to = {CtiIdleState}},
};

// Whether a leg in state `from` may be sent state `to` next.
inline bool mayFollow(CtiCallState from, CtiCallState to)
{
    if (from == to) return to != CtiIdleState;
    for (const Change& c : kChanges)
        if (c.from == from)
            for (CtiCallState s : c.to)
                if (s == to && s != CtiUnknownState) return true;
    return false;
}

}  // namespace simcallstates
