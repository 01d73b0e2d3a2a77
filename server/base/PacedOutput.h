#pragma once
// Bursts of one signal per device or line (registration reports, a lost
// node's notices, line closes at a session's end) leave their process at the
// router's pace, so that the router's queue, of a fixed size, never fills
// with them and refuses what others send meanwhile (a session's answer).
//
// The rule is one: the router has room while it holds fewer than
// kRouterRoom signals. A paced sender sends while there is room, and
// otherwise waits for its next turn: a signal to itself, behind what the
// router holds now, or, when a turn found no room at all, a timer of the
// timer service's tick.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "Sdl/runtime/SdlProcessBase.h"
#include "signals/SignalsPlxrTimers.h"

namespace pacing {

// A quarter of the router's ring, and above the mark at which the readers of
// outside input pause: what they let in never holds a paced sender back.
inline constexpr int32_t kRouterRoom = 16384;

// The router holds fewer than kRouterRoom signals (no router: room).
bool routerHasRoom();
// The signals the router holds now.
int32_t routerHolds();
// Asks the process's next turn: the turn signal to the process itself at
// the given priority, or after the tick when the router is full. False when
// it could not be asked (no timer service).
bool askTurn(SdlProcessBase& process, SdlTimer& turn, bool routerFull, SignalPriority priority = kNormalPriority);

}  // namespace pacing

// One process's paced signals, sent in order: at once while none waits and
// the router has room; else kept, and sent a turn as room allows. The process's state table hands CtiPacedOutputTurn to turn(). The
// signals go past the process's own output, so a process may pace all it
// sends by handing its output here.
class PacedOutput {
public:
    explicit PacedOutput(SdlProcessBase& owner) : mOwner(owner) {}

    void send(const SdlSignal& signal, const SdlProcessId& to, SignalPriority priority = kNormalPriority);
    void turn();
    size_t waiting() const { return mWaiting.size(); }
    // Signals that had to wait for a turn, since the start.
    uint64_t heldBack() const { return mHeldBack; }

private:
    struct Waiting {
        std::unique_ptr<SdlSignal> signal;
        SdlProcessId to;
        SignalPriority priority;
    };
    void askTurn(bool routerFull);

    SdlProcessBase& mOwner;
    std::deque<Waiting> mWaiting;
    CtiPacedOutputTurn mTurn;
    bool mTurnAsked = false;
    uint64_t mHeldBack = 0;
};
