// The station events of a leg, to every opener of its line.

#include "sim/SimCallModel.h"

#include <algorithm>
#include <cstdio>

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
#include "sim/SimCallStates.h"
#include "CtiInterface/CtiNewCallEventDump.h"

using namespace simcallmodel;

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
    m.bRemoteInUse = leg.remoteInUse;
    if (leg.line) m.deviceName = leg.line->device->name;
    party(m.callingPartyInfo, c.calling, c.callingPartition);
    party(m.calledPartyInfo, c.called, c.calledPartition);
    party(m.originalCalledPartyInfo, c.originalCalled, c.calledPartition);
    party(m.lastRedirectingPartyInfo, c.lastRedirecting, "");
    if (!leg.line) return;
    noteSent(leg, leg.state, true);
    for (const SimLine::Open& o : leg.line->opens) {
        m.lineHandle = o.handle;
        CtiNewCallNotify n(o.opener, m);
        out.emit(n, o.opener);
    }
}

void SimCallModel::noteSent(const SimLeg& leg, CtiCallState state, bool appears)
{
    const auto [it, first] = mSent.try_emplace(leg.id, state);
    const CtiCallState from = it->second;
    it->second = state;
    if (appears ? state != CtiIdleState : first || simcallstates::mayFollow(from, state)) return;
    ++mOffTable;
    char text[200];
    std::snprintf(text, sizeof text, "leg %u at %s: %s %s %s, a call state change not in the node's table", leg.id,
                  leg.line->dn.c_str(), ctiCallStateName(state), appears ? "as it" : "after",
                  appears ? "appears" : ctiCallStateName(from));
    mLastOffTable = text;
    std::fprintf(stderr, "dorvane-sim: ERROR %s\n", text);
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
    m.bRemoteInUse = leg.remoteInUse;
    party(m.callingPartyInfo, c.calling, c.callingPartition);
    party(m.calledPartyInfo, c.called, c.calledPartition);
    party(m.originalCalledPartyInfo, c.originalCalled, c.calledPartition);
    CtiCallStateNotify n(m);
    if (!leg.line) return;
    noteSent(leg, state, false);
    for (const SimLine::Open& o : leg.line->opens) {
        n.mCallStateEvent.setLineHandle(o.handle);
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

void SimCallModel::sendLinePark(SimEmitter& out, const SimLine& parker, const SimLeg& held, uint32_t status)
{
    CtiLineParkStatusEventNotify n;
    n.mGlobalCallHandle = gchOf(held.callId);
    n.mLineParkStatus = static_cast<CtiLineParkStatus>(status);
    n.mParkSlotDN = held.parkedAt.c_str();
    if (const SimParkNumber* slot = mModel.parkNumber(held.parkedAt)) n.mParkSlotPartition = slot->partition.c_str();
    // The parked party is the call's other party, at its line.
    for (uint32_t id : mCalls.at(held.callId).legs) {
        const SimLeg* p = leg(id);
        if (!p || p == &held || !p->line) continue;
        n.mParkedPartyDN = p->line->dn.c_str();
        n.mParkedPartyPartition = p->line->partition.c_str();
        break;
    }
    for (const SimLine::Open& o : parker.opens) {
        n.mLineHandle = o.handle;
        out.emit(n, o.opener);
    }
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
