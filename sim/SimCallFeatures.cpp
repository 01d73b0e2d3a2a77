// Redirect, forwarding, park, pickup, digits and a line open's existing calls.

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
#include "sim/SimCallModelShared.h"

using namespace simcallmodel;

// ---------------------------------------------------------------- redirect, park, pickup

uint32_t SimCallModel::redirect(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    std::string forwardedFrom;
    // Routed as the redirecting line would call the number.
    SimLine* target = ringTarget(digits, forwardedFrom, l->line ? SimNodeModel::searchSpaceOf(*l->line) : std::string());
    if (!target) return simresult::kUnknownNumber;
    if (busy(*target)) return simresult::kBusy;
    SimCall& c = mCalls.at(l->callId);
    c.lastRedirecting = l->line ? l->line->dn : std::string();
    c.called = target->dn;
    c.calledPartition = target->partition;
    // A call ringing at a shared number leaves every appearance.
    if (l->line && ringingState(l->state))
        removeRinging(out, c, *l->line, kCloseMoved);
    else
        removeLeg(out, legId, kCloseMoved);
    for (uint32_t other : c.legs) {
        SimLeg& o = mLegs.at(other);
        if (o.state == CtiConnectedState) o.state = CtiRingbackState;
        sendInfoChange(out, o);
    }
    ring(out, c, *target);
    return simresult::kOk;
}

void SimCallModel::redirectFails(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return;
    SimCall& c = mCalls.at(l->callId);
    if (l->line && ringingState(l->state))
        removeRinging(out, c, *l->line, kCloseMoved);
    else
        removeLeg(out, legId, kCloseMoved);
    for (uint32_t id : c.legs) {
        SimLeg& o = mLegs.at(id);
        if (!o.line || o.remoteInUse || !live(o.state)) continue;
        o.state = CtiDisconnectedState;
        sendState(out, o, CtiDisconnectedState, CtiDDestinationOutOfOrder);
    }
}

void SimCallModel::noAnswer(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l || !l->line || !ringingState(l->state)) return;
    SimLine& line = *l->line;
    SimCall& c = mCalls.at(l->callId);
    if (!line.forwardNoAnswer.empty()) {
        std::string forwardedFrom;
        SimLine* target = ringTarget(line.forwardNoAnswer, forwardedFrom, SimNodeModel::searchSpaceOf(line));
        if (target && target != &line && !sameNumber(target, &line) && !busy(*target)) {
            c.lastRedirecting = line.dn;
            c.called = target->dn;
            c.calledPartition = target->partition;
            removeRinging(out, c, line, kCloseMoved);
            for (uint32_t other : c.legs) sendInfoChange(out, mLegs.at(other));
            ring(out, c, *target, CtiReasonForwardNoAnswer);
            return;
        }
    }
    // Nobody answered and there is nowhere to go: the call stops ringing
    // and its caller hears why, until it hangs up.
    removeRinging(out, c, line, kCloseNormal);
    bool told = false;
    for (uint32_t id : c.legs) {
        SimLeg* o = find(id);
        if (!o || !o->line || o->state != CtiRingbackState) continue;
        o->state = CtiDisconnectedState;
        sendState(out, *o, CtiDisconnectedState, CtiNoAnswerFromUser);
        told = true;
    }
    if (!told) endCallIfAlone(out, c);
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
    const SimLine* parker = l->line;
    removeLeg(out, legId, kCloseMoved);
    // The far party waits at the park number; its line sees the call held.
    SimCall& c = mCalls.at(far->callId);
    SimLeg& held = newLeg(c, nullptr, CtiOnholdState, false);
    held.parkedAt = slot->dn;
    held.parkedBy = parker;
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
    if (slot.parkedBy) sendLinePark(out, *slot.parkedBy, slot, CtiLineParkStatus_Retrieved);
    c.legs.erase(std::remove(c.legs.begin(), c.legs.end(), slot.id), c.legs.end());
    eraseLeg(slot.id);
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
            ringingState(l.state)) {
            ringing = &l;
            break;
        }
    if (!ringing) return simresult::kUnknownCall;
    SimCall& c = mCalls.at(ringing->callId);
    removeRinging(out, c, *ringing->line, kCloseMoved);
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

void SimCallModel::existingCall(const SimLeg& leg, CtiExistingCallEventSigs& e) const
{
    const SimCall& c = mCalls.at(leg.callId);
    e.dorvaneId = node();
    if (leg.line) e.deviceName = leg.line->device->name.c_str();
    e.globalCallHandle = gchOf(c.id);
    e.callHandle = handleOf(leg);
    e.callState = leg.state;
    e.bRemoteInUse = leg.remoteInUse;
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
