#include "sim/SimCallModel.h"

#include <algorithm>

#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimNodeModel.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"

namespace {
uint32_t node() { return sdlRuntime().nodeId(); }

constexpr unsigned kLegNodeShift = 24;
constexpr uint32_t kLegNumberMask = (1u << kLegNodeShift) - 1;

CCtiApiCallHandle handleOf(const SimLeg& leg) { return CCtiApiCallHandle(node(), leg.id); }
CCtiApiGlobalCallHandle gchOf(uint32_t callId) { return CCtiApiGlobalCallHandle(node(), callId); }

void party(CTIPartyInfo& p, const std::string& dn, const std::string& partition)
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

bool live(CtiCallState s) { return s != CtiIdleState && s != CtiDisconnectedState; }

// Close reasons: 0 a normal end, 1 the call went elsewhere.
constexpr uint32_t kCloseNormal = 0;
constexpr uint32_t kCloseMoved = 1;
}  // namespace

// ---------------------------------------------------------------- lookups

SimLeg* SimCallModel::find(uint32_t legId)
{
    auto it = mLegs.find(legId);
    return it == mLegs.end() ? nullptr : &it->second;
}
const SimLeg* SimCallModel::leg(uint32_t legId) const
{
    auto it = mLegs.find(legId);
    return it == mLegs.end() ? nullptr : &it->second;
}
const SimCall* SimCallModel::call(uint32_t callId) const
{
    auto it = mCalls.find(callId);
    return it == mCalls.end() ? nullptr : &it->second;
}
const SimCall* SimCallModel::callOf(uint32_t legId) const
{
    const SimLeg* l = leg(legId);
    return l ? call(l->callId) : nullptr;
}

std::vector<const SimLeg*> SimCallModel::legsAt(const SimLine& line) const
{
    std::vector<const SimLeg*> out;
    for (const auto& [id, l] : mLegs)
        if (l.line == &line && live(l.state)) out.push_back(&l);
    return out;
}

std::vector<const SimLeg*> SimCallModel::parked(const std::string& parkDn) const
{
    std::vector<const SimLeg*> out;
    for (const auto& [id, l] : mLegs)
        if (!l.parkedAt.empty() && l.parkedAt == parkDn) out.push_back(&l);
    return out;
}

SimLeg* SimCallModel::farLeg(const SimLeg& leg)
{
    auto c = mCalls.find(leg.callId);
    if (c == mCalls.end() || c->second.legs.size() != 2) return nullptr;
    return find(c->second.legs[0] == leg.id ? c->second.legs[1] : c->second.legs[0]);
}

bool SimCallModel::busy(const SimLine& line) const
{
    const uint32_t trigger = line.busyTrigger ? line.busyTrigger : 1;
    return legsAt(line).size() >= trigger;
}

SimCall& SimCallModel::newCall(uint32_t reservedId)
{
    const uint32_t id = reservedId && mReserved.erase(reservedId) ? reservedId : ++mNextCall;
    SimCall& c = mCalls[id];
    c.id = id;
    return c;
}

SimLeg& SimCallModel::newLeg(SimCall& c, SimLine* line, CtiCallState state, bool origin)
{
    // A leg's id carries its node in the top byte, as call control's do: a
    // call handle whose id names another node is inconsistent.
    const uint32_t id = (node() << kLegNodeShift) | (++mNextLeg & kLegNumberMask);
    SimLeg& l = mLegs[id];
    l.id = id;
    l.callId = c.id;
    l.line = line;
    l.state = state;
    l.origin = origin;
    c.legs.push_back(l.id);
    return l;
}

// ---------------------------------------------------------------- events

template <class S>
void SimCallModel::toLine(SimEmitter& out, const SimLeg& leg, S& signal)
{
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        setLine(signal, o.handle);
        out.emit(signal, o.opener);
    }
}

void SimCallModel::sendNewCall(SimEmitter& out, const SimLeg& leg, uint32_t reason)
{
    const SimCall& c = mCalls.at(leg.callId);
    CtiNewCallEventMsg m;
    m.dorvaneId = node();
    m.globalCallHandle = gchOf(c.id);
    m.callHandle = handleOf(leg);
    m.callState = leg.state;
    m.callReason = static_cast<CtiCallReason>(reason);
    m.callOrigin = leg.origin ? CtiCallOrigin_OutBound : CtiCallOrigin_Kind1;
    m.endpointType = CtiEndpointType_In_Cluster;
    m.farEndpointDorvaneId = node();
    m.callPresentable = true;
    if (leg.line) m.deviceName = leg.line->device->name;
    party(m.callingPartyInfo, c.calling, c.callingPartition);
    party(m.calledPartyInfo, c.called, c.calledPartition);
    party(m.originalCalledPartyInfo, c.originalCalled, c.calledPartition);
    party(m.lastRedirectingPartyInfo, c.lastRedirecting, "");
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        m.lineHandle = o.handle;
        CtiNewCallNotify n(o.opener, m);
        out.emit(n, o.opener);
    }
}

void SimCallModel::sendState(SimEmitter& out, const SimLeg& leg, CtiCallState state, uint32_t cause)
{
    const SimCall& c = mCalls.at(leg.callId);
    CtiCallStateEventMsg m;
    m.dorvaneId = node();
    m.globalCallHandle = gchOf(c.id);
    m.callHandle = handleOf(leg);
    m.callState = state;
    m.callReason = CtiReasonDirectCall;
    m.stateChangeCause = static_cast<CtiCallStateChangeCause>(cause);
    m.endpointType = CtiEndpointType_In_Cluster;
    m.farEndpointDorvaneId = node();
    party(m.callingPartyInfo, c.calling, c.callingPartition);
    party(m.calledPartyInfo, c.called, c.calledPartition);
    party(m.originalCalledPartyInfo, c.originalCalled, c.calledPartition);
    CtiCallStateNotify n(m);
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        n.mCallStateEvent.lineHandle = o.handle;
        out.emit(n, o.opener);
    }
}

void SimCallModel::sendRinging(SimEmitter& out, const SimLeg& leg)
{
    CtiRingingNotify n;
    n.mRingingEvent.dorvaneId = node();
    n.mRingingEvent.globalCallHandle = gchOf(leg.callId);
    n.mRingingEvent.callHandle = handleOf(leg);
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        n.mRingingEvent.lineHandle = o.handle;
        out.emit(n, o.opener);
    }
}

void SimCallModel::sendInfoChange(SimEmitter& out, const SimLeg& leg)
{
    const SimCall& c = mCalls.at(leg.callId);
    CtiCallInfoChangeNotify n;
    CtiCallInfoChangeRecord& m = n.mCallInfoChangeEvent;
    m.dorvaneId = node();
    m.globalCallHandle = gchOf(c.id);
    m.callHandle = handleOf(leg);
    m.callReason = CtiReasonTransferredCall;
    m.farEndpointType = CtiEndpointType_In_Cluster;
    m.callingPartyInfoChange = true;
    m.calledPartyInfoChange = true;
    party(m.callingPartyInfo, c.calling, c.callingPartition);
    party(m.calledPartyInfo, c.called, c.calledPartition);
    party(m.originalCalledPartyInfo, c.originalCalled, c.calledPartition);
    party(m.lastRedirectingPartyInfo, c.lastRedirecting, "");
    if (!leg.line) return;
    for (const SimLine::Open& o : leg.line->opens) {
        m.lineHandle = o.handle;
        out.emit(n, o.opener);
    }
}

void SimCallModel::sendGchChange(SimEmitter& out, const SimLeg& leg, uint32_t oldCallId)
{
    CtiGlobalCallHandleChangeNotify n;
    n.dorvaneId = node();
    n.newGlobalCallHandle = gchOf(leg.callId);
    n.oldGlobalCallHandle = gchOf(oldCallId);
    n.callHandle = handleOf(leg);
    n.callReason = CtiReasonTransferredCall;
    toLine(out, leg, n);
}

void SimCallModel::sendClose(SimEmitter& out, const SimLeg& leg, uint32_t reason)
{
    CtiCallCloseNotify n;
    n.globalCallHandle = gchOf(leg.callId);
    n.callHandle = handleOf(leg);
    n.canDelete = true;
    n.closeReason = reason;
    toLine(out, leg, n);
}

// A real node's park process tells its monitors; the stations report to it.
void SimCallModel::sendPark(SimEmitter& out, const SimLeg& leg, uint32_t event)
{
    if (parkProcess.isNull()) return;
    const SimCall& c = mCalls.at(leg.callId);
    CtiCallParkNotify n;
    n.mDorvaneId = node();
    n.mGlobalCallHandle = gchOf(c.id);
    n.mCallHandle = handleOf(leg);
    n.mCallingPartyInfo.dn = leg.line ? leg.line->dn.c_str() : c.calling.c_str();
    n.mCalledPartyInfo.dn = leg.parkedAt.c_str();
    // The park manager knows a park number by its partition too.
    if (const SimParkNumber* slot = mModel.parkNumber(leg.parkedAt)) n.mCalledPartyInfo.partition = slot->partition.c_str();
    n.mParkEventType = static_cast<ParkEventType>(event);
    out.emit(n, parkProcess);
}

void SimCallModel::sendPickupAlert(SimEmitter& out, const SimCall& c, const SimLine& ringing)
{
    if (ringing.pickupGroupDn.empty() || !pickupManagerOf) return;
    CtiProviderPickupAlertNotify n;
    n.mCallingPartyInfo.dn = c.calling.c_str();
    n.mCalledPartyInfo.dn = ringing.dn.c_str();
    n.mCallPickupGroupNumber = ringing.pickupGroupDn.c_str();
    n.mCallPickupGroupPartition = ringing.pickupGroupPartition.c_str();
    n.mGlobalCallHandle = gchOf(c.id);
    std::vector<SdlProcessId> told;
    for (const SimLine::Open& o : ringing.opens) {
        const SdlProcessId to = pickupManagerOf(o.opener);
        if (std::find(told.begin(), told.end(), to) != told.end()) continue;
        told.push_back(to);
        out.emit(n, to);
    }
}

// ---------------------------------------------------------------- making calls

SimLine* SimCallModel::ringTarget(const std::string& digits, std::string& forwardedFrom)
{
    SimRoute r = mModel.route(digits, "");
    // A forward loop ends where it started: a few hops at most.
    for (int hop = 0; hop < 4 && r.kind == SimRoute::Line; ++hop) {
        SimLine* l = r.line;
        std::string next = !l->forwardAll.empty() ? l->forwardAll : busy(*l) ? l->forwardBusy : std::string();
        if (next.empty() || next == digits) return l;
        forwardedFrom = l->dn;
        r = mModel.route(next, "");
    }
    return r.kind == SimRoute::Line ? r.line : nullptr;
}

void SimCallModel::ring(SimEmitter& out, SimCall& c, SimLine& target, uint32_t reason)
{
    SimLeg& callee = newLeg(c, &target, CtiOfferingState, false);
    if (!reason) reason = c.originalCalled != c.called ? CtiReasonForwardAll : CtiReasonDirectCall;
    sendNewCall(out, callee, reason);
    if (!target.forwardNoAnswer.empty() && noAnswerMs) out.startNoAnswerTimer(callee.id, noAnswerMs);
    // Phones take their calls at once; ports and route points wait for
    // the application to accept, unless the line accepts by itself.
    if (target.device->deviceClass == 1 || target.autoAccept != 0) {
        callee.state = CtiAcceptedState;
        sendState(out, callee, CtiAcceptedState);
        sendRinging(out, callee);
        sendPickupAlert(out, c, target);
    }
}

uint32_t SimCallModel::initiate(SimEmitter& out, SimLine& line, const std::string& digits, uint32_t& legId,
                                uint32_t reservedCallId)
{
    std::string forwardedFrom;
    SimLine* target = ringTarget(digits, forwardedFrom);
    if (!target) {
        return simresult::kUnknownNumber;
    }
    SimCall& c = newCall(reservedCallId);
    c.calling = line.dn;
    c.callingPartition = line.partition;
    c.called = target->dn;
    c.calledPartition = target->partition;
    c.originalCalled = forwardedFrom.empty() ? target->dn : digits;
    SimLeg& caller = newLeg(c, &line, CtiDialtoneState, true);
    legId = caller.id;
    sendNewCall(out, caller, CtiReasonDirectCall);
    caller.state = CtiDialingState;
    sendState(out, caller, CtiDialingState);
    if (busy(*target) || target == &line) {
        caller.state = CtiBusyState;
        sendState(out, caller, CtiBusyState, CtiUserBusy);
        return simresult::kOk;
    }
    caller.state = CtiRingbackState;
    sendState(out, caller, CtiRingbackState);
    if (!target->device->registered && !peerNodes.empty()) {
        // The device is registered at another node: each peer in service is
        // asked, and the one where it is registered rings it. With none to
        // ask, the caller hears the destination out of order, as a node
        // does for a device it cannot reach.
        bool asked = false;
        for (uint32_t peer : peerNodes) {
            if (!mPeersUp.count(peer)) continue;
            SimLeg& stub = newLeg(mCalls.at(caller.callId), nullptr, CtiOfferingState, false);
            stub.remoteNode = peer;
            tellRemote(out, stub, SimCallLegInd::Setup, line.dn + " " + target->dn);
            asked = true;
        }
        if (!asked) {
            caller.state = CtiDisconnectedState;
            sendState(out, caller, CtiDisconnectedState, CtiDDestinationOutOfOrder);
        }
        return simresult::kOk;
    }
    ring(out, mCalls.at(caller.callId), *target);
    return simresult::kOk;
}

void SimCallModel::tellRemote(SimEmitter& out, const SimLeg& stub, uint32_t kind, const std::string& numbers)
{
    SimCallLegInd ind(static_cast<SimCallLegInd::Kind>(kind), stub.id, stub.remoteLeg);
    ind.name = numbers;
    out.emit(ind, SdlProcessId(stub.remoteNode, sdlRuntime().appId(), "CTIRegistrar", 0, 1));
}

void SimCallModel::remoteLeg(SimEmitter& out, uint32_t fromNode, uint32_t kind, uint32_t fromLeg, uint32_t toLeg,
                             const std::string& numbers)
{
    if (kind == SimCallLegInd::Setup) {
        const size_t space = numbers.find(' ');
        const std::string calling = numbers.substr(0, space);
        const std::string called = space == std::string::npos ? std::string() : numbers.substr(space + 1);
        SimRoute r = mModel.route(called, "");
        // Only the node where the device is registered takes the call.
        if (r.kind != SimRoute::Line || !r.line->device->registered) {
            SimCallLegInd absent(SimCallLegInd::Absent, 0, fromLeg);
            out.emit(absent, SdlProcessId(fromNode, sdlRuntime().appId(), "CTIRegistrar", 0, 1));
            return;
        }
        if (busy(*r.line)) {
            SimCallLegInd busyHere(SimCallLegInd::Busy, 0, fromLeg);
            out.emit(busyHere, SdlProcessId(fromNode, sdlRuntime().appId(), "CTIRegistrar", 0, 1));
            return;
        }
        SimCall& c = newCall();
        c.calling = calling;
        c.called = called;
        c.originalCalled = called;
        c.calledPartition = r.line->partition;
        SimLeg& stub = newLeg(c, nullptr, CtiRingbackState, true);
        stub.remoteNode = fromNode;
        stub.remoteLeg = fromLeg;
        tellRemote(out, stub, SimCallLegInd::Alerting);
        ring(out, c, *r.line);
        return;
    }
    SimLeg* stub = find(toLeg);
    if (kind == SimCallLegInd::Resume && (!stub || stub->remoteNode != fromNode || stub->remoteLeg != fromLeg)) {
        // The call ended here while the link was down.
        SimCallLegInd gone(SimCallLegInd::Cleared, 0, fromLeg);
        out.emit(gone, SdlProcessId(fromNode, sdlRuntime().appId(), "CTIRegistrar", 0, 1));
        return;
    }
    if (!stub || stub->remoteNode != fromNode) return;
    auto c = mCalls.find(stub->callId);
    if (c == mCalls.end()) return;
    switch (kind) {
        case SimCallLegInd::Alerting:
            stub->remoteLeg = fromLeg;
            // The other peers asked at set-up are not needed any more.
            for (uint32_t id : std::vector<uint32_t>(c->second.legs)) {
                SimLeg* other = find(id);
                if (other && other != stub && other->remoteNode && !other->remoteLeg) removeLeg(out, id, kCloseNormal);
            }
            break;
        case SimCallLegInd::Answered:
            stub->state = CtiConnectedState;
            for (uint32_t id : c->second.legs) {
                SimLeg* o = find(id);
                if (o && o->line && o->state == CtiRingbackState) {
                    o->state = CtiConnectedState;
                    sendState(out, *o, CtiConnectedState);
                }
            }
            break;
        case SimCallLegInd::Cleared:
            remoteGone(out, *stub, CtiDisconnectedState, CtiNormalCallClearing);
            break;
        case SimCallLegInd::Absent:
            if (!stub->remoteLeg) remoteGone(out, *stub, CtiDisconnectedState, CtiDDestinationOutOfOrder);
            break;
        case SimCallLegInd::Busy:
            if (!stub->remoteLeg) remoteGone(out, *stub, CtiBusyState, CtiUserBusy);
            break;
        case SimCallLegInd::Resume:
            // The other side is there: the call goes on.
            if (stub->orphaned) {
                stub->orphaned = false;
                orphanNotice(out, *stub, false);
            }
            break;
        default:
            break;
    }
}

void SimCallModel::remoteGone(SimEmitter& out, SimLeg& stub, CtiCallState callerState, uint32_t cause)
{
    const uint32_t callId = stub.callId;
    const bool untaken = !stub.remoteLeg;
    stub.remoteNode = 0;
    removeLeg(out, stub.id, kCloseNormal);
    auto c = mCalls.find(callId);
    if (c == mCalls.end()) return;
    // A caller still waiting for a node to take the call, with no node left
    // to ask, keeps its leg in the state that says why, until it hangs up.
    if (untaken && c->second.legs.size() == 1) {
        SimLeg* caller = find(c->second.legs.front());
        if (caller && caller->origin && caller->state == CtiRingbackState) {
            caller->state = callerState;
            sendState(out, *caller, callerState, cause);
            return;
        }
    }
    for (uint32_t id : c->second.legs) {
        const SimLeg* o = find(id);
        if (o && o->remoteNode && !o->remoteLeg) return;  // another node may still take it
    }
    endCallIfAlone(out, c->second);
}

void SimCallModel::peerLink(SimEmitter& out, uint32_t peer, bool inService)
{
    if (std::find(peerNodes.begin(), peerNodes.end(), peer) == peerNodes.end()) return;
    if (inService) {
        mPeersUp.insert(peer);
        // Each orphaned call asks the other node whether its side is there.
        for (const auto& [id, l] : mLegs)
            if (l.remoteNode == peer && l.orphaned) tellRemote(out, l, SimCallLegInd::Resume);
        return;
    }
    mPeersUp.erase(peer);
    std::vector<uint32_t> stubs;
    for (const auto& [id, l] : mLegs)
        if (l.remoteNode == peer) stubs.push_back(id);
    for (uint32_t id : stubs) {
        SimLeg* l = find(id);
        if (!l) continue;
        if (l->remoteLeg && l->state == CtiConnectedState) {
            if (!l->orphaned) orphanNotice(out, *l, true);
            l->orphaned = true;
        } else {
            remoteGone(out, *l, CtiDisconnectedState, CtiDDestinationOutOfOrder);
        }
    }
}

void SimCallModel::orphanNotice(SimEmitter& out, const SimLeg& stub, bool pause)
{
    auto c = mCalls.find(stub.callId);
    if (c == mCalls.end()) return;
    for (uint32_t id : c->second.legs) {
        const SimLeg* l = find(id);
        if (!l || !l->line) continue;
        if (pause) {
            CtiCallOrphanPauseNotify n;
            n.mCallHandle = handleOf(*l);
            toLine(out, *l, n);
        } else {
            CtiCallOrphanResumeNotify n;
            n.mCallHandle = handleOf(*l);
            toLine(out, *l, n);
        }
    }
}

uint32_t SimCallModel::accept(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiOfferingState) return simresult::kInvalidCallState;
    l->state = CtiAcceptedState;
    sendState(out, *l, CtiAcceptedState);
    sendRinging(out, *l);
    if (l->line) sendPickupAlert(out, mCalls.at(l->callId), *l->line);
    return simresult::kOk;
}

uint32_t SimCallModel::answer(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiOfferingState && l->state != CtiAcceptedState) return simresult::kInvalidCallState;
    l->state = CtiConnectedState;
    sendState(out, *l, CtiConnectedState);
    for (uint32_t other : mCalls.at(l->callId).legs) {
        SimLeg* o = find(other);
        if (o && o != l && o->remoteNode && o->remoteLeg) tellRemote(out, *o, SimCallLegInd::Answered);
        if (o && o != l && o->state == CtiRingbackState) {
            o->state = CtiConnectedState;
            sendState(out, *o, CtiConnectedState);
        }
    }
    return simresult::kOk;
}

// ---------------------------------------------------------------- ending calls

void SimCallModel::removeLeg(SimEmitter& out, uint32_t legId, uint32_t closeReason)
{
    SimLeg* l = find(legId);
    if (!l) return;
    if (l->remoteNode && l->remoteLeg) tellRemote(out, *l, SimCallLegInd::Cleared);
    l->state = CtiIdleState;
    sendState(out, *l, CtiIdleState, CtiNormalCallClearing);
    sendClose(out, *l, closeReason);
    auto c = mCalls.find(l->callId);
    if (c != mCalls.end()) c->second.legs.erase(std::remove(c->second.legs.begin(), c->second.legs.end(), legId), c->second.legs.end());
    mLegs.erase(legId);
}

void SimCallModel::endCallIfAlone(SimEmitter& out, SimCall& c)
{
    if (c.legs.size() >= 2) {
        // A conference of two is a plain call again.
        if (c.legs.size() == 2) c.conference = false;
        return;
    }
    const uint32_t id = c.id;
    const std::vector<uint32_t> rest = c.legs;
    for (uint32_t l : rest) removeLeg(out, l, kCloseNormal);
    mCalls.erase(id);
}

uint32_t SimCallModel::disconnect(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    const uint32_t callId = l->callId;
    removeLeg(out, legId, kCloseNormal);
    auto c = mCalls.find(callId);
    if (c != mCalls.end()) endCallIfAlone(out, c->second);
    return simresult::kOk;
}

// ---------------------------------------------------------------- hold

uint32_t SimCallModel::hold(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiConnectedState) return simresult::kInvalidCallState;
    l->state = CtiOnholdState;
    sendState(out, *l, CtiOnholdState);
    return simresult::kOk;
}

uint32_t SimCallModel::holdReversion(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l || l->state != CtiOnholdState) return simresult::kInvalidCallState;
    CtiLineCallHoldReversionNotify n;
    n.mCallHandle = handleOf(*l);
    toLine(out, *l, n);
    return simresult::kOk;
}

uint32_t SimCallModel::retrieve(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiOnholdState) return simresult::kInvalidCallState;
    l->state = CtiConnectedState;
    sendState(out, *l, CtiConnectedState);
    return simresult::kOk;
}

// ---------------------------------------------------------------- transfer and conference

uint32_t SimCallModel::consult(SimEmitter& out, uint32_t legId, const std::string& digits, uint32_t& consultId)
{
    SimLeg* l = find(legId);
    if (!l || !l->line) return simresult::kUnknownCall;
    if (l->state != CtiConnectedState) return simresult::kInvalidCallState;
    l->state = CtiOnholdState;
    sendState(out, *l, CtiOnholdState);
    return initiate(out, *l->line, digits, consultId);
}

uint32_t SimCallModel::transfer(SimEmitter& out, uint32_t legId, uint32_t consultId)
{
    SimLeg* a = find(legId);
    SimLeg* b = find(consultId);
    if (!a || !b || a == b || a->callId == b->callId) return simresult::kUnknownCall;
    SimLeg* first = farLeg(*a);
    SimLeg* second = farLeg(*b);
    if (!first || !second) return simresult::kInvalidCallState;
    SimCall& kept = mCalls.at(a->callId);
    const uint32_t goneCall = b->callId;
    // The far parties now talk to each other in the first call.
    const SimCall gone = mCalls.at(goneCall);
    removeLeg(out, a->id, kCloseMoved);
    removeLeg(out, b->id, kCloseMoved);
    mCalls.at(goneCall).legs.erase(std::remove(mCalls.at(goneCall).legs.begin(), mCalls.at(goneCall).legs.end(), second->id),
                                   mCalls.at(goneCall).legs.end());
    mCalls.erase(goneCall);
    second->callId = kept.id;
    kept.legs.push_back(second->id);
    kept.calling = first->line ? first->line->dn : kept.calling;
    kept.called = second->line ? second->line->dn : gone.called;
    kept.lastRedirecting = gone.calling;
    sendGchChange(out, *second, goneCall);
    for (SimLeg* p : {first, second}) {
        sendInfoChange(out, *p);
        if (p->state == CtiOnholdState || p->state == CtiConnectedState) {
            p->state = CtiConnectedState;
            sendState(out, *p, CtiConnectedState);
        }
    }
    return simresult::kOk;
}

uint32_t SimCallModel::blindTransfer(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* a = find(legId);
    if (!a) return simresult::kUnknownCall;
    SimLeg* far = farLeg(*a);
    if (!far) return simresult::kInvalidCallState;
    std::string forwardedFrom;
    SimLine* target = ringTarget(digits, forwardedFrom);
    if (!target) return simresult::kUnknownNumber;
    if (busy(*target)) return simresult::kBusy;
    SimCall& c = mCalls.at(a->callId);
    const std::string controller = a->line ? a->line->dn : std::string();
    removeLeg(out, a->id, kCloseMoved);
    c.calling = far->line ? far->line->dn : c.calling;
    c.called = target->dn;
    c.calledPartition = target->partition;
    c.originalCalled = digits;
    c.lastRedirecting = controller;
    far->state = CtiRingbackState;
    sendInfoChange(out, *far);
    sendState(out, *far, CtiRingbackState);
    ring(out, c, *target);
    return simresult::kOk;
}

uint32_t SimCallModel::conference(SimEmitter& out, uint32_t legId, uint32_t consultId)
{
    SimLeg* a = find(legId);
    SimLeg* b = find(consultId);
    if (!a || !b || a == b || a->callId == b->callId || a->line != b->line) return simresult::kUnknownCall;
    SimCall& kept = mCalls.at(a->callId);
    const uint32_t goneCall = b->callId;
    std::vector<uint32_t> moved;
    for (uint32_t id : mCalls.at(goneCall).legs)
        if (id != b->id) moved.push_back(id);
    removeLeg(out, b->id, kCloseMoved);
    mCalls.erase(goneCall);
    kept.conference = true;
    for (uint32_t id : moved) {
        SimLeg& m = mLegs.at(id);
        m.callId = kept.id;
        kept.legs.push_back(id);
        sendGchChange(out, m, goneCall);
    }
    for (uint32_t id : kept.legs) {
        SimLeg& m = mLegs.at(id);
        if (m.state == CtiOnholdState || m.state == CtiConnectedState) {
            m.state = CtiConnectedState;
            sendState(out, m, CtiConnectedState);
        }
        if (&m != a) sendInfoChange(out, m);
    }
    return simresult::kOk;
}

uint32_t SimCallModel::dropParty(SimEmitter& out, uint32_t legId, uint32_t dropId)
{
    SimLeg* a = find(legId);
    SimLeg* d = find(dropId);
    if (!a || !d || a->callId != d->callId) return simresult::kUnknownCall;
    SimCall& c = mCalls.at(a->callId);
    if (!c.conference) return simresult::kInvalidCallState;
    removeLeg(out, dropId, kCloseNormal);
    endCallIfAlone(out, c);
    return simresult::kOk;
}

// ---------------------------------------------------------------- redirect, park, pickup

uint32_t SimCallModel::redirect(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    std::string forwardedFrom;
    SimLine* target = ringTarget(digits, forwardedFrom);
    if (!target) return simresult::kUnknownNumber;
    if (busy(*target)) return simresult::kBusy;
    SimCall& c = mCalls.at(l->callId);
    c.lastRedirecting = l->line ? l->line->dn : std::string();
    c.called = target->dn;
    c.calledPartition = target->partition;
    removeLeg(out, legId, kCloseMoved);
    for (uint32_t other : c.legs) {
        SimLeg& o = mLegs.at(other);
        if (o.state == CtiConnectedState) o.state = CtiRingbackState;
        sendInfoChange(out, o);
    }
    ring(out, c, *target);
    return simresult::kOk;
}

void SimCallModel::noAnswer(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l || !l->line || (l->state != CtiOfferingState && l->state != CtiAcceptedState)) return;
    const std::string destination = l->line->forwardNoAnswer;
    if (destination.empty()) return;
    std::string forwardedFrom;
    SimLine* target = ringTarget(destination, forwardedFrom);
    // Nowhere to go, or busy there: the call rings on here.
    if (!target || target == l->line || busy(*target)) return;
    SimCall& c = mCalls.at(l->callId);
    c.lastRedirecting = l->line->dn;
    c.called = target->dn;
    c.calledPartition = target->partition;
    removeLeg(out, legId, kCloseMoved);
    for (uint32_t other : c.legs) sendInfoChange(out, mLegs.at(other));
    ring(out, c, *target, CtiReasonForwardNoAnswer);
}

void SimCallModel::forwardChanged(SimEmitter& out, const SimLine& line)
{
    CFwdInd ind;
    CFwdIndDataSigsVar& d = ind.mData;
    d.eventType = EventType_Forward;
    d.mCFwdSrc = line.dn.c_str();
    d.mCFwdAllDestn = line.forwardAll.c_str();
    d.mCFwdBusyDestn = line.forwardBusy.c_str();
    d.mCFwdNoAnsDestn = line.forwardNoAnswer.c_str();
    for (const SimLine::Open& o : line.opens) {
        d.mLineHandle = o.handle;
        out.emit(ind, o.opener);
    }
}

uint32_t SimCallModel::park(SimEmitter& out, uint32_t legId, std::string& parkDn)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    SimLeg* far = farLeg(*l);
    if (!far) return simresult::kInvalidCallState;
    // The first free park number of the node holds the call; one of
    // another node is that node's to hand out.
    const SimParkNumber* slot = nullptr;
    for (const SimParkNumber& p : mModel.parkNumbers())
        if ((p.node == 0 || p.node == node()) && parked(p.dn).empty()) {
            slot = &p;
            break;
        }
    if (!slot) return simresult::kBusy;
    parkDn = slot->dn;
    removeLeg(out, legId, kCloseMoved);
    // The far party waits at the park number; its line sees the call held.
    SimCall& c = mCalls.at(far->callId);
    SimLeg& held = newLeg(c, nullptr, CtiOnholdState, false);
    held.parkedAt = slot->dn;
    c.called = slot->dn;
    c.calledPartition = slot->partition;
    sendInfoChange(out, *far);
    sendPark(out, held, ParkedCall_New);
    return simresult::kOk;
}

uint32_t SimCallModel::unpark(SimEmitter& out, SimLine& line, const std::string& parkDn, uint32_t& legId)
{
    const auto waiting = parked(parkDn);
    if (waiting.empty()) return simresult::kUnknownNumber;
    SimLeg& slot = mLegs.at(waiting.front()->id);
    SimCall& c = mCalls.at(slot.callId);
    sendPark(out, slot, ParkedCall_Retrieve);
    c.legs.erase(std::remove(c.legs.begin(), c.legs.end(), slot.id), c.legs.end());
    mLegs.erase(slot.id);
    c.called = line.dn;
    c.calledPartition = line.partition;
    SimLeg& taker = newLeg(c, &line, CtiConnectedState, false);
    legId = taker.id;
    sendNewCall(out, taker, CtiReasonUnPark);
    for (uint32_t other : c.legs)
        if (other != taker.id) sendInfoChange(out, mLegs.at(other));
    return simresult::kOk;
}

uint32_t SimCallModel::pickup(SimEmitter& out, SimLine& line, uint32_t& legId)
{
    if (line.pickupGroupDn.empty()) return simresult::kUnknownNumber;
    SimLeg* ringing = nullptr;
    for (auto& [id, l] : mLegs)
        if (l.line && l.line != &line && l.line->pickupGroupDn == line.pickupGroupDn &&
            (l.state == CtiAcceptedState || l.state == CtiOfferingState)) {
            ringing = &l;
            break;
        }
    if (!ringing) return simresult::kUnknownCall;
    SimCall& c = mCalls.at(ringing->callId);
    removeLeg(out, ringing->id, kCloseMoved);
    c.called = line.dn;
    c.calledPartition = line.partition;
    SimLeg& taker = newLeg(c, &line, CtiConnectedState, false);
    legId = taker.id;
    sendNewCall(out, taker, CtiReasonCallPickup);
    for (uint32_t other : c.legs) {
        SimLeg& o = mLegs.at(other);
        if (&o == &taker) continue;
        sendInfoChange(out, o);
        if (o.state == CtiRingbackState) {
            o.state = CtiConnectedState;
            sendState(out, o, CtiConnectedState);
        }
    }
    return simresult::kOk;
}

// ---------------------------------------------------------------- digits

uint32_t SimCallModel::playDtmf(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiConnectedState) return simresult::kInvalidCallState;
    // The far parties hear each digit.
    for (uint32_t other : mCalls.at(l->callId).legs) {
        if (other == legId) continue;
        const SimLeg& o = mLegs.at(other);
        for (char d : digits) {
            CtiDTMFNotify n;
            n.dorvaneId = node();
            n.globalCallHandle = gchOf(o.callId);
            n.callHandle = handleOf(o);
            n.dtmfSignal = static_cast<uint32_t>(d);
            toLine(out, o, n);
        }
    }
    return simresult::kOk;
}

void SimCallModel::orphan(SimEmitter& out, const std::string& deviceName, bool pause, bool redirectIfSuccess)
{
    for (const auto& [id, l] : mLegs) {
        if (!l.line || l.line->device->name != deviceName || !live(l.state)) continue;
        if (pause) {
            CtiCallOrphanPauseNotify n;
            n.mCallHandle = handleOf(l);
            n.mValue = redirectIfSuccess;
            toLine(out, l, n);
        } else {
            CtiCallOrphanResumeNotify n;
            n.mCallHandle = handleOf(l);
            toLine(out, l, n);
        }
    }
}

void SimCallModel::moveCalls(SimEmitter& out, const std::string& deviceName, uint32_t node)
{
    for (const auto& [id, l] : mLegs) {
        if (!l.line || l.line->device->name != deviceName || !live(l.state)) continue;
        CtiCcNodeIdChangedNotify n;
        n.mCallHandle = handleOf(l);
        n.mCcNodeId = node;
        toLine(out, l, n);
    }
}

void SimCallModel::existingCall(const SimLeg& leg, CtiExistingCallEventSigs& e) const
{
    const SimCall& c = mCalls.at(leg.callId);
    e.dorvaneId = node();
    if (leg.line) e.deviceName = leg.line->device->name.c_str();
    e.globalCallHandle = gchOf(c.id);
    e.callHandle = handleOf(leg);
    e.callState = leg.state;
    e.callOrigin = leg.origin ? CtiCallOrigin_OutBound : CtiCallOrigin_Kind1;
    e.farEndpointDorvaneId = node();
    e.endpointType = CtiEndpointType_In_Cluster;
    if (leg.line) e.lineDir = leg.line->dn.c_str();
    e.callReason = CtiReasonDirectCall;
    e.callingPartyInfo.dn = c.calling.c_str();
    e.callingPartyInfo.partition = c.callingPartition.c_str();
    e.calledPartyInfo.dn = c.called.c_str();
    e.calledPartyInfo.partition = c.calledPartition.c_str();
    e.originalCalledPartyInfo.dn = c.originalCalled.c_str();
}
