// Consult calls, transfers and conferences.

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
