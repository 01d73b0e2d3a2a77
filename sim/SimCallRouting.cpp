// Making a call: the number routed by the caller's search space, forwards
// followed, digits collected until the number is complete, and calls that
// go on to another node or out of the cluster.

#include "sim/SimCallModel.h"

#include <algorithm>

#include "signals/SignalsZQStationCallState.h"

#include "sim/SimCallModelShared.h"
#include "sim/SimNodeModel.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"

using namespace simcallmodel;

SimLine* SimCallModel::ringTarget(const std::string& digits, std::string& forwardedFrom, const std::string& searchSpace,
                                  SimRoute* first)
{
    SimRoute r = mModel.route(digits, searchSpace);
    if (first) *first = r;
    // A forward loop ends where it started: a few hops at most. A forward
    // is routed as the forwarding line would call it.
    for (int hop = 0; hop < 4 && r.kind == SimRoute::Line; ++hop) {
        SimLine* l = r.line;
        std::string next = !l->forwardAll.empty() ? l->forwardAll : busy(*l) ? l->forwardBusy : std::string();
        if (next.empty() || next == digits) return l;
        forwardedFrom = l->dn;
        r = mModel.route(next, SimNodeModel::searchSpaceOf(*l));
    }
    return r.kind == SimRoute::Line ? r.line : nullptr;
}

uint32_t SimCallModel::initiate(SimEmitter& out, SimLine& line, const std::string& digits, uint32_t& legId,
                                uint32_t reservedCallId)
{
    // The call is there before its number is known: the caller hears dial
    // tone and dials, and the node routes what it dialled.
    SimCall& c = newCall(reservedCallId);
    c.calling = line.dn;
    c.callingPartition = line.partition;
    c.called = digits;
    c.originalCalled = digits;
    SimLeg& caller = newLeg(c, &line, CtiDialtoneState, true);
    legId = caller.id;
    sendNewCall(out, caller, CtiReasonDirectCall);
    caller.state = CtiDialingState;
    sendState(out, caller, CtiDialingState);
    routeCall(out, caller);
    return simresult::kOk;
}

void SimCallModel::routeCall(SimEmitter& out, SimLeg& caller)
{
    SimCall& c = mCalls.at(caller.callId);
    const std::string digits = c.called;
    std::string forwardedFrom;
    SimRoute first;
    SimLine* target = ringTarget(digits, forwardedFrom, SimNodeModel::searchSpaceOf(*caller.line), &first);
    caller.collecting = false;
    if (!target) {
        if (first.kind == SimRoute::Onward) {
            // Out of the cluster: the far network takes the call and plays
            // its progress tones itself, until the caller hangs up.
            c.calledPartition = first.onward->partition;
            for (CtiCallState s : {CtiProceedingState, CtiProgressingState}) {
                caller.state = s;
                sendState(out, caller, s);
            }
            return;
        }
        if (first.incomplete && !digits.empty()) {
            // More digits would reach a number: the node waits for them.
            caller.collecting = true;
            ++caller.digitTimers;
            out.startInterDigitTimer(caller.id, interDigitMs);
            return;
        }
        caller.state = CtiDisconnectedState;
        sendState(out, caller, CtiDisconnectedState, CtiUnallocatedNumber);
        return;
    }
    // A line reached by its pattern is called by the number dialled.
    const bool byPattern = target->dn.find_first_of("Xx[!.") != std::string::npos;
    c.called = byPattern ? digits : target->dn;
    c.calledPartition = target->partition;
    c.originalCalled = forwardedFrom.empty() ? c.called : digits;
    if (busy(*target) || target == caller.line) {
        caller.state = CtiBusyState;
        sendState(out, caller, CtiBusyState, CtiUserBusy);
        return;
    }
    if (!target->device->registered && !peerNodes.empty()) {
        // The device is registered at another node: the call goes on to
        // each peer in service (the caller hears it proceed), and the one
        // where it is registered rings it. With none to ask, the caller
        // hears the destination out of order, as a node does for a device
        // it cannot reach.
        caller.state = CtiProceedingState;
        sendState(out, caller, CtiProceedingState);
        bool asked = false;
        for (uint32_t peer : peerNodes) {
            if (!mPeersUp.count(peer)) continue;
            SimLeg& stub = newLeg(c, nullptr, CtiOfferingState, false);
            stub.remoteNode = peer;
            tellRemote(out, stub, SimCallLegInd::Setup, caller.line->dn + " " + target->dn);
            asked = true;
        }
        if (!asked) {
            // A peer whose link is still coming up at the start takes the
            // call once it is in service.
            const bool coming = std::any_of(peerNodes.begin(), peerNodes.end(),
                                            [&](uint32_t peer) { return !mPeersSeen.count(peer); });
            if (coming) {
                mAwaitingPeers.emplace_back(caller.id, caller.line->dn + " " + target->dn);
                return;
            }
            caller.state = CtiDisconnectedState;
            sendState(out, caller, CtiDisconnectedState, CtiDDestinationOutOfOrder);
        }
        return;
    }
    caller.state = CtiRingbackState;
    sendState(out, caller, CtiRingbackState);
    ring(out, c, *target);
}

uint32_t SimCallModel::dial(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (!l->collecting) return playDtmf(out, legId, digits);
    if (digits.empty()) return simresult::kOk;
    mCalls.at(l->callId).called += digits;
    routeCall(out, *l);
    return simresult::kOk;
}

void SimCallModel::interDigit(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return;
    // Only the last digit's timer counts.
    if (l->digitTimers > 0) --l->digitTimers;
    if (!l->collecting || l->digitTimers > 0) return;
    l->collecting = false;
    l->state = CtiDisconnectedState;
    sendState(out, *l, CtiDisconnectedState, CtiInvalidNumberFormat);
}
