#pragma once
// What the randomized driver holds an application to: the call states a
// client may see a call move through on one line, as the stand-in models a
// node, and a record per (application, line, call) of what it was told.
// Every break of the rules is kept as a violation text; the driver adds
// its seed and step.

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "client/ClientObjects.h"

namespace randomized {

// Call states as the client reads them.
enum State : uint32_t {
    kIdle = 1, kOffering = 2, kAccepted = 3, kDialtone = 4, kDialing = 5, kRingback = 6, kBusy = 7, kConnected = 8,
    kProceeding = 9, kOnhold = 10, kOnholdPending = 11, kTransferOnHold = 12, kTransferOnholdPending = 13,
    kDisconnected = 14, kCallWaiting = 15, kRemoteInUse = 16, kProgressing = 17,
};

// The states a call may go to from each state on one line. A call appears
// (new or existing) in any state but Idle; it may repeat its state (a
// reason or a party changes); Idle is its last.
inline const std::map<uint32_t, std::set<uint32_t>>& transitions()
{
    static const std::map<uint32_t, std::set<uint32_t>> table = {
        // Ringing: answered here, at another appearance, or given up.
        // A phone in talk hears a new call waiting; it rings once that call
        // is over, or is taken and the other held.
        {kOffering, {kAccepted, kCallWaiting, kConnected, kRemoteInUse, kDisconnected, kIdle}},
        {kCallWaiting, {kAccepted, kConnected, kRemoteInUse, kDisconnected, kIdle}},
        {kAccepted, {kConnected, kRemoteInUse, kDisconnected, kIdle}},
        // Dialling out: the number rings, is busy or unknown, or the call
        // goes on to another node or out of the cluster.
        {kDialtone, {kDialing, kDisconnected, kIdle}},
        {kDialing, {kProceeding, kRingback, kBusy, kConnected, kDisconnected, kIdle}},
        // Gone on to another node (ringing back once it rings there), or
        // out of the cluster, where the far network plays its progress.
        {kProceeding,
         {kRingback, kProgressing, kBusy, kConnected, kOnhold, kOnholdPending, kTransferOnholdPending, kDisconnected,
          kIdle}},
        {kProgressing, {kRingback, kConnected, kDisconnected, kIdle}},
        // A consult still ringing may be held for the transfer or
        // conference it was made for.
        {kRingback, {kConnected, kBusy, kOnhold, kOnholdPending, kTransferOnholdPending, kDisconnected, kIdle}},
        {kBusy, {kDisconnected, kIdle}},
        // In talk; its other party redirected elsewhere hears ringback while
        // the new destination rings.
        {kConnected,
         {kOnhold, kOnholdPending, kTransferOnHold, kTransferOnholdPending, kRemoteInUse, kRingback, kDisconnected,
          kIdle}},
        {kOnholdPending, {kOnhold, kConnected, kDisconnected, kIdle}},
        {kOnhold, {kConnected, kRemoteInUse, kTransferOnHold, kOnholdPending, kDisconnected, kIdle}},
        {kTransferOnholdPending, {kTransferOnHold, kConnected, kOnhold, kDisconnected, kIdle}},
        // Held for a transfer on a shared line: watched from the other
        // appearances once taken back at one of them.
        {kTransferOnHold, {kConnected, kOnhold, kRemoteInUse, kDisconnected, kIdle}},
        // Watching a call answered at another appearance: taken back here,
        // held there, or ended.
        {kRemoteInUse, {kConnected, kOnhold, kDisconnected, kIdle}},
        {kDisconnected, {kIdle}},
    };
    return table;
}

inline bool mayFollow(uint32_t from, uint32_t to)
{
    if (from == to) return to != kIdle;
    const auto it = transitions().find(from);
    return it != transitions().end() && it->second.count(to) != 0;
}

using Key = std::tuple<int, uint32_t, uint32_t>;   // application, line id, call leg id
using Clock = std::chrono::steady_clock;

// A call's orphan status as the client reads it: resumed 0, paused 1.
inline constexpr uint32_t kOrphanPaused = 1;

// What one application was told of one call on one line.
struct CallRecord {
    int line = -1;                                 // the driver's index of the line
    uint32_t global[2] = {0, 0};                  // its global call handle, as it appeared
    uint32_t handle[2] = {0, 0};
    std::vector<uint32_t> states;
    // When a new-call event brought it; unset for an existing call, which
    // may be an ended one announced again.
    Clock::time_point newAt;
    // Told orphaned, paused (its line's node out of reach) and not yet
    // resumed or ended.
    bool paused = false;
    bool idle() const { return !states.empty() && states.back() == kIdle; }
    uint32_t state() const { return states.empty() ? 0 : states.back(); }
    std::string history() const
    {
        std::string out;
        for (uint32_t s : states) out += std::string(out.empty() ? "" : " ") + plexorclient::callStateName(s);
        return out;
    }
};

// The calls one application was told of, checked event by event.
class CallBook {
public:
    explicit CallBook(int app) : mApp(app) {}

    // The event, of the line the driver knows as `line`, heard at `at`;
    // violations go to out.
    void take(const CCtiApiObject& event, int line, std::vector<std::string>& out, Clock::time_point at = {})
    {
        const auto id = event.mApiObjectID;
        const auto* callEvent = dynamic_cast<const CCtiApiObject_LineCallEvent*>(&event);
        const auto state = plexorclient::callStateOf(event);
        CCtiApiCallHandle call;
        if (state) call = state->call;
        else if (callEvent) call = callEvent->mApiCallHandle;
        else return;
        const Key key{mApp, state ? state->line.mApiLineId : callEvent->mApiLineHandle.mApiLineId, call.mCallLegId};
        const bool appears = id == CtiApiObjectID_LineNewCallEvent || id == CtiApiObjectID_LineExistingCallEvent;
        auto it = mCalls.find(key);
        const std::string what = std::string(event.apiObjectName()) + " of call " + text(call) + " on line " +
                                 std::to_string(line);
        // A node started again numbers its calls from the start: a new call
        // under the handle of one that ended is another call. An existing
        // call under it is the ended one announced again.
        if (it != mCalls.end() && it->second.idle() && id == CtiApiObjectID_LineNewCallEvent) {
            mCalls.erase(it);
            it = mCalls.end();
        }
        if (it == mCalls.end()) {
            if (!appears) {
                out.push_back(what + " before its new-call or existing-call event");
                return;
            }
            CallRecord r;
            r.line = line;
            if (id == CtiApiObjectID_LineNewCallEvent) r.newAt = at;
            r.handle[0] = call.mDorvaneId;
            r.handle[1] = call.mCallLegId;
            if (id == CtiApiObjectID_LineNewCallEvent) {
                const auto& n = static_cast<const CCtiApiLineNewCallEvent&>(event);
                r.global[0] = n.mNewGlobalCallHandle.mDorvaneId;
                r.global[1] = n.mNewGlobalCallHandle.mCallId;
            } else {
                const auto& n = static_cast<const CCtiApiLineExistingCallEvent&>(event);
                r.global[0] = n.mGlobalCallHandle.mDorvaneId;
                r.global[1] = n.mGlobalCallHandle.mCallId;
            }
            if (state->state == kIdle) out.push_back(what + " appears Idle");
            r.states.push_back(state->state);
            mCalls.emplace(key, r);
            return;
        }
        CallRecord& r = it->second;
        if (r.idle()) {
            // Nothing after Idle but the call's close.
            if (id != CtiApiObjectID_LineCallClosedEvent)
                out.push_back(what + " after Idle (" + r.history() + (state ? " then " + std::string(
                                                                                  plexorclient::callStateName(state->state))
                                                                            : std::string()) + ")");
            return;
        }
        if (appears) {
            out.push_back(what + " announces a call it already had (" + r.history() + ")");
            return;
        }
        if (id == CtiApiObjectID_CallOrphanStatusEvent) {
            const bool paused = static_cast<const CCtiApiCallOrphanStatusEvent&>(event).mOrphanStatus == kOrphanPaused;
            if (paused == r.paused)
                out.push_back(what + (paused ? " pauses a call already paused" : " resumes a call not paused"));
            r.paused = paused;
            return;
        }
        if (!state) return;
        if (state->state == kIdle) r.paused = false;
        if (!mayFollow(r.state(), state->state))
            out.push_back(what + ": " + plexorclient::callStateName(state->state) + " may not follow " +
                          r.history());
        r.states.push_back(state->state);
    }
    // The line was closed, or the application logged out: what it knew of
    // its calls ends without an event.
    void forgetLine(int line)
    {
        for (auto it = mCalls.begin(); it != mCalls.end();)
            it = it->second.line == line ? mCalls.erase(it) : std::next(it);
    }
    void forgetAll() { mCalls.clear(); }

    // What a line's calls became when the session failed over.
    struct Reconciled {
        std::vector<std::pair<CCtiApiCallHandle, CCtiApiCallHandle>> moved;   // a continued call's handle, before and now
        std::vector<CallRecord> ended;
        int appeared = 0;
    };
    // The line's calls as the server the session failed over to lists them:
    // `listed`, its existing-call events under the line's new handle (line
    // id `lineId`). A call the book had continues when its leg's handle or
    // its global call handle is listed, under the listed handles and in the
    // listed state (its own, or one that may follow it); one not listed
    // ends; a listed call the book did not have is an existing call. The
    // line's ended calls are forgotten: the handles are the new server's.
    Reconciled reconcile(int line, uint32_t lineId, const std::vector<const CCtiApiLineExistingCallEvent*>& listed,
                         std::vector<std::string>& out, Clock::time_point at = {})
    {
        Reconciled result;
        std::vector<CallRecord> had;
        for (auto it = mCalls.begin(); it != mCalls.end();) {
            if (it->second.line != line) {
                ++it;
                continue;
            }
            if (!it->second.idle()) had.push_back(it->second);
            it = mCalls.erase(it);
        }
        std::vector<bool> matched(had.size(), false);
        for (const CCtiApiLineExistingCallEvent* e : listed) {
            const CCtiApiCallHandle& h = e->mApiCallHandle;
            const CCtiApiGlobalCallHandle& g = e->mGlobalCallHandle;
            const Key key{mApp, lineId, h.mCallLegId};
            const std::string what = "call " + text(h) + " listed on line " + std::to_string(line) + " after the failover";
            if (mCalls.count(key)) {
                out.push_back(what + " twice");
                continue;
            }
            size_t i = 0;
            for (; i < had.size(); ++i)
                if (!matched[i] && ((had[i].handle[0] == h.mDorvaneId && had[i].handle[1] == h.mCallLegId) ||
                                    (g.mCallId != 0 && had[i].global[0] == g.mDorvaneId && had[i].global[1] == g.mCallId)))
                    break;
            if (i == had.size()) {
                take(*e, line, out, at);
                ++result.appeared;
                continue;
            }
            matched[i] = true;
            CallRecord r = had[i];
            result.moved.push_back({CCtiApiCallHandle(r.handle[0], r.handle[1]), h});
            r.handle[0] = h.mDorvaneId;
            r.handle[1] = h.mCallLegId;
            r.paused = false;
            const uint32_t state = e->mCallState;
            if (state == kIdle) out.push_back(what + " Idle");
            else if (state != r.state() && !mayFollow(r.state(), state))
                out.push_back(what + ": " + plexorclient::callStateName(state) + " may not follow " + r.history());
            r.states.push_back(state);
            mCalls.emplace(key, r);
        }
        for (size_t i = 0; i < had.size(); ++i)
            if (!matched[i]) {
                had[i].states.push_back(kIdle);
                result.ended.push_back(had[i]);
            }
        return result;
    }

    const std::map<Key, CallRecord>& calls() const { return mCalls; }
    static std::string text(const CCtiApiCallHandle& h)
    {
        return std::to_string(h.mDorvaneId) + ":" + std::to_string(h.mCallLegId);
    }

private:
    int mApp;
    std::map<Key, CallRecord> mCalls;
};

// The calls that ended on a line at one application, with when the end was
// first heard: every application that had the call then hears it end within
// the driver's bound. A call is told apart by its leg's handle as well as
// its global one, as one call may have two legs on a line (a call
// redirected back to its caller's line).
class EndedCalls {
public:
    // An application heard the call end.
    void ended(const CallRecord& r, Clock::time_point at)
    {
        auto [it, added] = mAt.emplace(where(r), at);
        // A new call after that end is another call under the same handles
        // (a node started again numbers its calls anew): its end is the one
        // to wait for.
        if (!added && r.newAt > it->second) it->second = at;
    }
    // The book's calls that ended elsewhere at least `bound` before `now`
    // and are still up in it. A new call after the end is another call, not
    // one left up.
    std::vector<CallRecord> unended(const CallBook& book, Clock::time_point now, Clock::duration bound) const
    {
        std::vector<CallRecord> out;
        for (const auto& [key, r] : book.calls()) {
            if (r.idle()) continue;
            const auto it = mAt.find(where(r));
            if (it != mAt.end() && now - it->second >= bound && r.newAt <= it->second) out.push_back(r);
        }
        return out;
    }
    // The calls whose end was first heard at or after `since`: the line,
    // the leg's handle and the global call handle.
    using Where = std::tuple<int, uint32_t, uint32_t, uint32_t, uint32_t>;
    std::vector<Where> heardSince(Clock::time_point since) const
    {
        std::vector<Where> out;
        for (const auto& [w, at] : mAt)
            if (at >= since) out.push_back(w);
        return out;
    }
    static Where where(const CallRecord& r) { return {r.line, r.handle[0], r.handle[1], r.global[0], r.global[1]}; }
    // Ends heard at least `bound` before `now` are forgotten.
    void expire(Clock::time_point now, Clock::duration bound)
    {
        std::erase_if(mAt, [&](const auto& e) { return now - e.second >= bound; });
    }
    void clear() { mAt.clear(); }

private:
    std::map<Where, Clock::time_point> mAt;
};

}  // namespace randomized
