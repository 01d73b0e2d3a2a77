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

std::vector<const SimLeg*> SimCallModel::legsAt(const SimLine& line, bool (*keep)(CtiCallState)) const
{
    std::vector<const SimLeg*> out;
    auto at = mLegsAt.find(&line);
    if (at == mLegsAt.end()) return out;
    // In the order of their ids, as the legs are kept.
    std::vector<uint32_t> ids = at->second;
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids)
        if (const SimLeg* l = leg(id); l && keep(l->state)) out.push_back(l);
    return out;
}
std::vector<const SimLeg*> SimCallModel::legsAt(const SimLine& line) const { return legsAt(line, live); }
std::vector<const SimLeg*> SimCallModel::callsAt(const SimLine& line) const
{
    return legsAt(line, [](CtiCallState s) { return s != CtiIdleState; });
}

void SimCallModel::eraseLeg(uint32_t legId)
{
    auto it = mLegs.find(legId);
    if (it == mLegs.end()) return;
    if (auto at = mLegsAt.find(it->second.line); at != mLegsAt.end()) {
        std::vector<uint32_t>& ids = at->second;
        ids.erase(std::remove(ids.begin(), ids.end(), legId), ids.end());
        if (ids.empty()) mLegsAt.erase(at);
    }
    mLegs.erase(it);
    mSent.erase(legId);
}

std::vector<const SimLeg*> SimCallModel::parked(const std::string& parkDn) const
{
    std::vector<const SimLeg*> out;
    for (const auto& [id, l] : mLegs)
        if (!l.parkedAt.empty() && l.parkedAt == parkDn) out.push_back(&l);
    return out;
}

std::vector<uint32_t> SimCallModel::parties(const SimCall& c) const
{
    std::vector<uint32_t> out;
    for (uint32_t id : c.legs)
        if (const SimLeg* l = leg(id); l && !l->remoteInUse) out.push_back(id);
    return out;
}

SimLeg* SimCallModel::farLeg(const SimLeg& leg)
{
    auto c = mCalls.find(leg.callId);
    if (c == mCalls.end()) return nullptr;
    const std::vector<uint32_t> p = parties(c->second);
    if (p.size() != 2) return nullptr;
    return find(p[0] == leg.id ? p[1] : p[0]);
}

bool SimCallModel::busy(const SimLine& line) const
{
    const uint32_t trigger = line.busyTrigger ? line.busyTrigger : 1;
    size_t calls = 0;
    for (const SimLeg* l : legsAt(line))
        if (!l->remoteInUse) ++calls;
    return calls >= trigger;
}

void SimCallModel::appearancesWatch(SimEmitter& out, SimLeg& answered)
{
    for (uint32_t id : mCalls.at(answered.callId).legs) {
        SimLeg* o = find(id);
        if (!o || !sameNumber(o->line, answered.line)) continue;
        if (!ringingState(o->state)) continue;
        o->remoteInUse = true;
        o->state = CtiRemoteInUseState;
        sendState(out, *o, CtiRemoteInUseState);
    }
}

void SimCallModel::watchersOf(SimEmitter& out, const SimLeg& leg, CtiCallState state)
{
    for (uint32_t id : mCalls.at(leg.callId).legs) {
        SimLeg* o = find(id);
        if (!o || !o->remoteInUse || !sameNumber(o->line, leg.line) || o->state == state) continue;
        o->state = state;
        sendState(out, *o, state);
    }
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
    // Ids come round again after 2^24 legs: the old leg of the id goes first.
    eraseLeg(id);
    SimLeg& l = mLegs[id];
    l.id = id;
    l.callId = c.id;
    l.line = line;
    l.state = state;
    l.origin = origin;
    mLegsAt[line].push_back(id);
    c.legs.push_back(l.id);
    return l;
}

// ---------------------------------------------------------------- making calls

void SimCallModel::ring(SimEmitter& out, SimCall& c, SimLine& target, uint32_t reason)
{
    if (!reason) reason = c.originalCalled != c.called ? CtiReasonForwardAll : CtiReasonDirectCall;
    // A shared number rings at every phone that holds it and is there.
    for (SimLine* at : mModel.appearances(target)) {
        SimLeg& callee = newLeg(c, at, CtiOfferingState, false);
        sendNewCall(out, callee, reason);
        // A line forwarded on no answer rings for the no-answer time; any
        // other until the node gives up alerting.
        const uint32_t ringMs = at->forwardNoAnswer.empty() ? alertingMs : noAnswerMs;
        if (ringMs) out.startNoAnswerTimer(callee.id, ringMs);
        // A phone talking on another call hears the new one waiting (its
        // busy trigger lets it in) and rings for it once that call is over.
        if (at->device->deviceClass == 1 && inTalk(*at, callee.id)) {
            callee.state = CtiCallWaitingState;
            sendState(out, callee, CtiCallWaitingState);
            continue;
        }
        // Phones take their calls at once; ports and route points wait for
        // the application to accept, unless the line accepts by itself.
        if (at->device->deviceClass == 1 || at->autoAccept != 0) {
            callee.state = CtiAcceptedState;
            sendState(out, callee, CtiAcceptedState);
            sendRinging(out, callee);
            if (at == &target) sendPickupAlert(out, c, target);
        }
    }
}

bool SimCallModel::inTalk(const SimLine& line, uint32_t besides) const
{
    for (const SimLeg* l : legsAt(line))
        if (l->id != besides && !l->remoteInUse && (l->state == CtiConnectedState || heldState(l->state))) return true;
    return false;
}

void SimCallModel::waitingRings(SimEmitter& out, const SimLine& line)
{
    if (inTalk(line, 0)) return;
    for (const SimLeg* w : legsAt(line)) {
        if (w->state != CtiCallWaitingState) continue;
        SimLeg& l = mLegs.at(w->id);
        l.state = CtiAcceptedState;
        sendState(out, l, CtiAcceptedState);
        sendRinging(out, l);
    }
}

void SimCallModel::removeRinging(SimEmitter& out, SimCall& c, const SimLine& line, uint32_t closeReason)
{
    for (uint32_t id : std::vector<uint32_t>(c.legs)) {
        const SimLeg* o = find(id);
        if (o && (o->line == &line || sameNumber(o->line, &line)) &&
            ringingState(o->state))
            removeLeg(out, id, closeReason);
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
    if (!ringingState(l->state)) return simresult::kInvalidCallState;
    // A waiting call taken puts the one in talk on hold, as the phone does.
    if (l->state == CtiCallWaitingState && l->line)
        for (const SimLeg* o : legsAt(*l->line))
            if (o->id != legId && !o->remoteInUse && o->state == CtiConnectedState) hold(out, o->id);
    l->state = CtiConnectedState;
    sendState(out, *l, CtiConnectedState);
    appearancesWatch(out, *l);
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
    const SimLine* line = l->line;
    eraseLeg(legId);
    if (line) waitingRings(out, *line);
}

void SimCallModel::endCallIfAlone(SimEmitter& out, SimCall& c)
{
    // The appearances of one number ringing together are one party.
    std::set<std::string> numbers;
    size_t left = 0;
    for (uint32_t id : parties(c)) {
        const SimLeg& l = mLegs.at(id);
        const bool ringing = ringingState(l.state);
        if (!ringing || !l.line || numbers.insert(l.line->dn + "\n" + l.line->partition).second) ++left;
    }
    // A conference of two is a plain call again, its end told.
    if (left < 3 && c.conference) conferenceEnds(out, c);
    if (left >= 2) return;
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
    const SimLine* line = l->line;
    const bool watching = l->remoteInUse;
    const bool answered = !ringingState(l->state);
    const SimLeg gone = *l;
    removeLeg(out, legId, kCloseNormal);
    auto c = mCalls.find(callId);
    if (c == mCalls.end()) return simresult::kOk;
    // The party leaves at every appearance of its line.
    if (!watching && answered)
        for (uint32_t id : std::vector<uint32_t>(c->second.legs))
            if (const SimLeg* o = find(id); o && o->remoteInUse && sameNumber(o->line, line)) removeLeg(out, id, kCloseNormal);
    if (c->second.conference && !watching && answered) conferenceChanged(out, c->second, kConfRemove, &gone);
    endCallIfAlone(out, c->second);
    return simresult::kOk;
}

// ---------------------------------------------------------------- hold

uint32_t SimCallModel::hold(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (l->state != CtiConnectedState || l->remoteInUse) return simresult::kInvalidCallState;
    l->state = CtiOnholdState;
    sendState(out, *l, CtiOnholdState);
    // The other appearances of the line see it held, and may take it back.
    watchersOf(out, *l, CtiOnholdState);
    return simresult::kOk;
}

uint32_t SimCallModel::holdReversion(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l || !heldState(l->state)) return simresult::kInvalidCallState;
    CtiLineCallHoldReversionNotify n;
    n.mCallHandle = handleOf(*l);
    toLine(out, *l, n);
    return simresult::kOk;
}

uint32_t SimCallModel::retrieve(SimEmitter& out, uint32_t legId)
{
    SimLeg* l = find(legId);
    if (!l) return simresult::kUnknownCall;
    if (!heldState(l->state)) return simresult::kInvalidCallState;
    if (l->remoteInUse) {
        // Taken back at another appearance: the one that held it watches.
        for (uint32_t id : mCalls.at(l->callId).legs) {
            SimLeg* holder = find(id);
            if (holder && !holder->remoteInUse && sameNumber(holder->line, l->line) && heldState(holder->state)) {
                holder->remoteInUse = true;
                l->remoteInUse = false;
                break;
            }
        }
        if (l->remoteInUse) return simresult::kInvalidCallState;
    }
    l->state = CtiConnectedState;
    sendState(out, *l, CtiConnectedState);
    watchersOf(out, *l, CtiRemoteInUseState);
    return simresult::kOk;
}
