// Calls with a party at another stand-in node, and calls paused or moved
// with their device.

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

// Names both ends of the pair: this node's leg and the peer's. On the calling side the peer's id
// is 0 until its Alerting has come.
void SimCallModel::tellRemote(SimEmitter& out, const SimLeg& stub, uint32_t kind, const std::string& numbers)
{
    SimCallLegInd ind(static_cast<SimCallLegInd::Kind>(kind), stub.id, stub.remoteLeg);
    ind.name = numbers;
    out.emit(ind, SdlProcessId(stub.remoteNode, sdlRuntime().appId(), "CTIRegistrar", 0, 1));
}

// Handles a signal from a peer. Setup has no leg here yet and makes one; for the other kinds toLeg
// must name a stub of this node that points back at fromNode.
void SimCallModel::remoteLeg(SimEmitter& out, uint32_t fromNode, uint32_t kind, uint32_t fromLeg, uint32_t toLeg,
                             const std::string& numbers)
{
    if (kind == SimCallLegInd::Setup) {
        // For "1001 2002" the space is at 4, which gives calling 1001 and called 2002. Without a
        // space the whole text is the calling number and the called one is empty.
        const size_t space = numbers.find(' ');
        const std::string calling = numbers.substr(0, space);
        const std::string called = space == std::string::npos ? std::string() : numbers.substr(space + 1);
        SimRoute r = mModel.route(called, "");
        // Only the node where the device is registered takes the call.
        if (r.kind != SimRoute::Line || !r.line->device->registered) {
            // No leg was made here, so the reply gives 0 as its own leg and fromLeg as the one it
            // is meant for.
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
        // Both must be set before tellRemote(), which takes the address from the stub. Alerting
        // goes out ahead of ring(), so the caller's node is told this leg's id before anything
        // ring() sends.
        stub.remoteNode = fromNode;
        stub.remoteLeg = fromLeg;
        tellRemote(out, stub, SimCallLegInd::Alerting);
        ring(out, c, *r.line);
        return;
    }
    SimLeg* stub = find(toLeg);
    // Among the kinds that need a stub, only Resume gets a reply when none matches: the asker
    // still holds its side and has to be told to end it.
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
            // A nonzero remoteLeg marks the stub as taken: from then on Absent and Busy are
            // ignored for it, and once connected the call can outlive a lost link.
            stub->remoteLeg = fromLeg;
            // The call rings there: the caller, told so far that it went on, hears ringback.
            for (uint32_t id : c->second.legs)
                if (SimLeg* o = find(id); o && o->line && o->origin && o->state == CtiProceedingState) {
                    o->state = CtiRingbackState;
                    sendState(out, *o, CtiRingbackState);
                }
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
                if (o && o->line && (o->state == CtiRingbackState || o->state == CtiProceedingState)) {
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

// Takes away one stub, then decides what is left of the call. With a caller and two stubs, a first
// Absent leaves two legs, one still unanswered, so the call waits; a second leaves the caller
// alone, and it is sent Disconnected with the cause.
void SimCallModel::remoteGone(SimEmitter& out, SimLeg& stub, CtiCallState callerState, uint32_t cause)
{
    const uint32_t callId = stub.callId;
    const bool untaken = !stub.remoteLeg;
    // Cleared first, so that the stub names no peer by the time removeLeg() runs. The two values
    // above are read before that, as the stub is gone afterwards.
    stub.remoteNode = 0;
    removeLeg(out, stub.id, kCloseNormal);
    auto c = mCalls.find(callId);
    if (c == mCalls.end()) return;
    // A caller still waiting for a node to take the call, with no node left
    // to ask, keeps its leg in the state that says why, until it hangs up.
    if (untaken && c->second.legs.size() == 1) {
        SimLeg* caller = find(c->second.legs.front());
        if (caller && caller->origin && (caller->state == CtiRingbackState || caller->state == CtiProceedingState)) {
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
        // mPeersUp loses the peer again when the link goes, mPeersSeen does not. routeCall() can
        // thus tell a peer yet to come up from one that was lost.
        mPeersUp.insert(peer);
        mPeersSeen.insert(peer);
        std::vector<std::pair<uint32_t, std::string>> awaiting;
        // The list is emptied before use, so each entry is spent once. A caller that has hung up
        // or moved on meanwhile is passed over.
        awaiting.swap(mAwaitingPeers);
        for (const auto& [legId, numbers] : awaiting) {
            SimLeg* caller = find(legId);
            if (!caller || caller->state != CtiProceedingState) continue;
            SimLeg& stub = newLeg(mCalls.at(caller->callId), nullptr, CtiOfferingState, false);
            stub.remoteNode = peer;
            tellRemote(out, stub, SimCallLegInd::Setup, numbers);
        }
        // Each orphaned call asks the other node whether its side is there.
        for (const auto& [id, l] : mLegs)
            if (l.remoteNode == peer && l.orphaned) tellRemote(out, l, SimCallLegInd::Resume);
        return;
    }
    mPeersUp.erase(peer);
    // Ids are gathered first because remoteGone() removes legs, which must not happen while mLegs
    // is walked. Ending one call may take other stubs along, hence the new find() for each id.
    std::vector<uint32_t> stubs;
    for (const auto& [id, l] : mLegs)
        if (l.remoteNode == peer) stubs.push_back(id);
    for (uint32_t id : stubs) {
        SimLeg* l = find(id);
        if (!l) continue;
        if (l->remoteLeg && l->state == CtiConnectedState) {
            // The flag is tested before it is set, so a link reported down twice gives one pause
            // notice. A call not yet connected is ended instead.
            if (!l->orphaned) orphanNotice(out, *l, true);
            l->orphaned = true;
        } else {
            remoteGone(out, *l, CtiDisconnectedState, CtiDDestinationOutOfOrder);
        }
    }
}

// Goes to the legs that have a line here; a stub has none.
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

// Sends one notice for each live leg of the device and changes no state; redirectIfSuccess is
// carried by the pause notice alone.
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

// Only the notice is sent: the leg and its call stay as they are, and the new node number is not
// stored here.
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
