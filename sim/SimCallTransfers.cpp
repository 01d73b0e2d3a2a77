// Consult calls, transfers and conferences.

#include "sim/SimCallModel.h"

#include <algorithm>

#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimNodeModel.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"
#include "sim/SimCallModelShared.h"

using namespace simcallmodel;

// ---------------------------------------------------------------- transfer and conference

uint32_t SimCallModel::consult(SimEmitter& out, uint32_t legId, const std::string& digits, uint32_t& consultId,
                               Consult kind)
{
    SimLeg* l = find(legId);
    if (!l || !l->line) return simresult::kUnknownCall;
    if (l->state != CtiConnectedState || l->remoteInUse) return simresult::kInvalidCallState;
    // The hold is asked for, then done, before the consult call starts.
    const bool transfer = kind == Consult::Transfer;
    const CtiCallState pending = transfer ? CtiTransferOnholdPendingState : CtiOnholdPendingState;
    const CtiCallState held = transfer ? CtiTransferOnHoldState : CtiOnholdState;
    l->state = pending;
    sendState(out, *l, pending);
    l->state = held;
    sendState(out, *l, held);
    watchersOf(out, *l, CtiOnholdState);
    // initiate() returns kOk even for a number that cannot be reached; the failure shows in the
    // state of the consult leg, and the first leg stays held.
    return initiate(out, *l->line, digits, consultId);
}

// Joins the two far parties in the call of legId and ends the consult call. For 1001 talking to
// 1002, which consults 1003: first is 1001's leg, second is 1003's, and the kept call ends up with
// calling 1001, called 1003 and last redirecting 1002.
uint32_t SimCallModel::transfer(SimEmitter& out, uint32_t legId, uint32_t consultId)
{
    SimLeg* a = find(legId);
    SimLeg* b = find(consultId);
    if (!a || !b || a == b || a->callId == b->callId) return simresult::kUnknownCall;
    SimLeg* first = farLeg(*a);
    SimLeg* second = farLeg(*b);
    if (!first || !second) return simresult::kInvalidCallState;
    // A consult call still ringing is no call to transfer to.
    if (outgoingState(b->state))
        return simresult::kInvalidCallState;
    SimCall& kept = mCalls.at(a->callId);
    const uint32_t goneCall = b->callId;
    // The far parties now talk to each other in the first call.
    const SimCall gone = mCalls.at(goneCall);
    // Read while the leg exists: a and b must not be used once the two removals below are done.
    const SimLine* controller = a->line;
    removeLeg(out, a->id, kCloseMoved);
    removeLeg(out, b->id, kCloseMoved);
    // The appearances watching the controller leave with it; those watching
    // the moved party move with it.
    for (uint32_t id : std::vector<uint32_t>(kept.legs))
        if (const SimLeg* w = find(id); w && w->remoteInUse && sameNumber(w->line, controller)) removeLeg(out, id, kCloseMoved);
    // Only the far party and the appearances watching it go over. The list is copied because
    // removeLeg() changes the call's own.
    std::vector<uint32_t> moving;
    for (uint32_t id : std::vector<uint32_t>(mCalls.at(goneCall).legs)) {
        const SimLeg* m = find(id);
        if (m == second || (m && m->remoteInUse && sameNumber(m->line, second->line)))
            moving.push_back(id);
        else
            removeLeg(out, id, kCloseMoved);
    }
    // The copy in gone outlives this and still supplies the called number and the redirecting
    // party. The moving legs hold the old callId until the loop below gives them the new one.
    mCalls.erase(goneCall);
    kept.calling = first->line ? first->line->dn : kept.calling;
    kept.called = second->line ? second->line->dn : gone.called;
    kept.lastRedirecting = gone.calling;
    for (uint32_t id : moving) {
        SimLeg& m = mLegs.at(id);
        m.callId = kept.id;
        kept.legs.push_back(id);
        sendGchChange(out, m, goneCall);
    }
    for (SimLeg* p : {first, second}) {
        sendInfoChange(out, *p);
        // A held party is back in talk; one that is neither held nor connected gets the party
        // change only.
        if (heldState(p->state) || p->state == CtiConnectedState) {
            p->state = CtiConnectedState;
            sendState(out, *p, CtiConnectedState);
        }
    }
    return simresult::kOk;
}

// Every check that can refuse comes before removeLeg(), so a refused transfer leaves the call as
// it was.
uint32_t SimCallModel::blindTransfer(SimEmitter& out, uint32_t legId, const std::string& digits)
{
    SimLeg* a = find(legId);
    if (!a) return simresult::kUnknownCall;
    SimLeg* far = farLeg(*a);
    if (!far) return simresult::kInvalidCallState;
    std::string forwardedFrom;
    SimLine* target = ringTarget(digits, forwardedFrom, a->line ? SimNodeModel::searchSpaceOf(*a->line) : std::string());
    if (!target) return simresult::kUnknownNumber;
    if (busy(*target)) return simresult::kBusy;
    SimCall& c = mCalls.at(a->callId);
    const std::string controller = a->line ? a->line->dn : std::string();
    removeLeg(out, a->id, kCloseMoved);
    c.calling = far->line ? far->line->dn : c.calling;
    // If 1002 transfers 1001 to 1003, and 1003 forwards all its calls to 1004, called is 1004,
    // originalCalled is 1003 as dialled and lastRedirecting is 1002.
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

// Merges the consult call into the call of legId. Both legs must be on one line, because that line
// becomes the controller of the conference.
uint32_t SimCallModel::conference(SimEmitter& out, uint32_t legId, uint32_t consultId)
{
    SimLeg* a = find(legId);
    SimLeg* b = find(consultId);
    if (!a || !b || a == b || a->callId == b->callId || a->line != b->line) return simresult::kUnknownCall;
    SimCall& kept = mCalls.at(a->callId);
    const uint32_t goneCall = b->callId;
    // Gathers everything but the controller's second leg, as the controller stays in the
    // conference through its first.
    std::vector<uint32_t> moved;
    for (uint32_t id : mCalls.at(goneCall).legs)
        if (id != b->id) moved.push_back(id);
    removeLeg(out, b->id, kCloseMoved);
    mCalls.erase(goneCall);
    kept.conference = true;
    kept.controllerLine = a->line;
    for (uint32_t id : moved) {
        SimLeg& m = mLegs.at(id);
        m.callId = kept.id;
        kept.legs.push_back(id);
        sendGchChange(out, m, goneCall);
    }
    for (uint32_t id : kept.legs) {
        SimLeg& m = mLegs.at(id);
        if (m.remoteInUse) continue;
        if (heldState(m.state) || m.state == CtiConnectedState) {
            m.state = CtiConnectedState;
            sendState(out, m, CtiConnectedState);
        }
        if (&m != a) sendInfoChange(out, m);
    }
    // Only the first moved leg is named as the change; with none moved that field stays unfilled.
    conferenceChanged(out, kept, kConfAdd, moved.empty() ? nullptr : find(moved.front()));
    return simresult::kOk;
}

uint32_t SimCallModel::dropParty(SimEmitter& out, uint32_t legId, uint32_t dropId)
{
    SimLeg* a = find(legId);
    SimLeg* d = find(dropId);
    if (!a || !d || a->callId != d->callId) return simresult::kUnknownCall;
    SimCall& c = mCalls.at(a->callId);
    if (!c.conference || d->remoteInUse) return simresult::kInvalidCallState;
    // A copy, because conferenceChanged() still needs the leg's state and line after removeLeg()
    // has taken it away.
    const SimLeg gone = *d;
    removeLeg(out, dropId, kCloseNormal);
    conferenceChanged(out, c, kConfRemove, &gone);
    // Comes last, so that the notice goes out before the call can end.
    endCallIfAlone(out, c);
    return simresult::kOk;
}

uint32_t SimCallModel::farEndDrops(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    SimCall& c = mCalls.at(l->callId);
    // Acts on the first party other than legId and returns: one that rings is turned away, any
    // other is disconnected as if it had hung up itself. With no other party the request is
    // refused.
    for (uint32_t id : parties(c)) {
        SimLeg* o = find(id);
        if (!o || id == legId) continue;
        if (o->line && ringingState(o->state)) {
            // Turned away while it rings: at every appearance.
            removeRinging(out, c, *o->line, kCloseNormal);
            endCallIfAlone(out, c);
            return simresult::kOk;
        }
        return disconnect(out, id);
    }
    return simresult::kInvalidCallState;
}

namespace {
void fillParty(CCtiApiPartyDnInfo& p, const SimLine* line)
{
    // A leg standing for a party at another node has no line, and the fields stay as constructed.
    if (!line) return;
    p.dn = line->dn.c_str();
    p.unmodifiedDn = line->dn.c_str();
    p.partition = line->partition.c_str();
}

void fillParticipant(CtiParticipant& p, const SimLeg& leg)
{
    p.mParticipantCH = handleOf(leg);
    p.mCallState = leg.state;
    fillParty(p.mParticipantDnInfo, leg.line);
    if (leg.line) p.mParticipantName.displayName = leg.line->alertingName.c_str();
}
}  // namespace

// Fills one notice and sends it to each party with only mCallHandle changed. conference() and
// dropParty() change the legs first, so the participant list shows the conference after the
// change.
void SimCallModel::conferenceChanged(SimEmitter& out, const SimCall& c, int32_t action, const SimLeg* changed)
{
    CtiCallConferenceStateChangedNotify n;
    n.mGci = gchOf(c.id);
    n.mConfId = c.id;
    n.mConfActionFlag = action;
    if (c.controllerLine) {
        n.mControllerDeviceName = c.controllerLine->device->name.c_str();
        n.mRequestorDeviceName = c.controllerLine->device->name.c_str();
    }
    if (changed) fillParticipant(n.mChangedParticipant, *changed);
    const std::vector<uint32_t> all = parties(c);
    for (uint32_t id : all) {
        const SimLeg& p = mLegs.at(id);
        // Parties past the size of the array are left out of the list, yet the loop below still
        // notifies them.
        if (n.mNumberOfParticipants < static_cast<int32_t>(kCtiMaxConferenceEntries))
            fillParticipant(n.mParticipantInfos[n.mNumberOfParticipants++], p);
        // Without the test of p.line, a leg with no line would match a conference that has no
        // controller line, as both are null.
        if (p.line && p.line == c.controllerLine) {
            fillParticipant(n.mConferenceController, p);
            fillParticipant(n.mRequestor, p);
        }
    }
    for (uint32_t id : all) {
        const SimLeg& p = mLegs.at(id);
        n.mCallHandle = handleOf(p);
        toLine(out, p, n);
    }
}

void SimCallModel::conferenceEnds(SimEmitter& out, SimCall& c)
{
    // Cleared even when there is no controller line, which only leaves the notice out.
    c.conference = false;
    const SimLine* controller = c.controllerLine;
    if (!controller) return;
    CtiLineCallConferenceEndedNotify ended;
    ended.bSuccess = true;
    fillParty(ended.controllerNumberInfo, controller);
    fillParty(ended.requestorNumberInfo, controller);
    ended.controllerDeviceName = controller->device->name.c_str();
    ended.requestorDeviceName = controller->device->name.c_str();
    // Addressed to the openers of the controller's line, not to legs, so the controller need not
    // have a leg left in the call.
    for (const SimLine::Open& o : controller->opens) {
        ended.mLineHandle = o.handle;
        out.emit(ended, o.opener);
    }
}
