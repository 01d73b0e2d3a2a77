#pragma once
// What the call model's files share: the leg's handles and parties as the
// station events carry them, and the sending of a leg's events to its line.

#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "sim/SimCallModel.h"
#include "sim/SimNodeModel.h"

namespace simcallmodel {
inline uint32_t node() { return sdlRuntime().nodeId(); }

constexpr unsigned kLegNodeShift = 24;
constexpr uint32_t kLegNumberMask = (1u << kLegNodeShift) - 1;

inline CCtiApiCallHandle handleOf(const SimLeg& leg) { return CCtiApiCallHandle(node(), leg.id); }
inline CCtiApiGlobalCallHandle gchOf(uint32_t callId) { return CCtiApiGlobalCallHandle(node(), callId); }

inline void party(CTIPartyInfo& p, const std::string& dn, const std::string& partition)
{
    p.mDN = dn;
    p.mUnmodifiedDN = dn;
    p.mPartition = partition;
}

template <class S>
void setLine(S& s, const CCtiApiLineHandle& h)
{
    if constexpr (requires { s.lineHandle; })
        s.lineHandle = h;
    else
        s.mLineHandle = h;
}

inline bool live(CtiCallState s) { return s != CtiIdleState && s != CtiDisconnectedState; }
inline bool heldState(CtiCallState s) { return s == CtiOnholdState || s == CtiTransferOnHoldState; }
// A call offered to a line and not yet answered there.
inline bool ringingState(CtiCallState s)
{
    return s == CtiOfferingState || s == CtiAcceptedState || s == CtiCallWaitingState;
}
// A call made at a line that no party has answered yet.
inline bool outgoingState(CtiCallState s)
{
    return s == CtiDialtoneState || s == CtiDialingState || s == CtiProceedingState || s == CtiRingbackState ||
           s == CtiProgressingState;
}

// Two appearances of one shared number.
inline bool sameNumber(const SimLine* a, const SimLine* b)
{
    return a && b && a != b && a->dn == b->dn && a->partition == b->partition;
}

// Close reasons: 0 a normal end, 1 the call went elsewhere.
constexpr uint32_t kCloseNormal = 0;
constexpr uint32_t kCloseMoved = 1;
}  // namespace simcallmodel

template <class S>
void SimCallModel::toLine(SimEmitter& out, const SimLeg& leg, S& signal)
{
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        simcallmodel::setLine(signal, o.handle);
        out.emit(signal, o.opener);
    }
}
