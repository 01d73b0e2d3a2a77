/*
 * Sends signals straight out while the router has room and queues the rest. send() appends and
 * asks for a turn; turn() drains the queue from the front and asks again while anything is left.
 * mTurnAsked bars a second request until turn() runs.
 */
#include "server/base/PacedOutput.h"

#include <algorithm>

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlTimers.h"

namespace {

// Sent past the process's own output, which may be paced itself.
std::unique_ptr<SdlSignal> copyOf(const SdlSignal& signal)
{
    SdlSignal* copy = signal.createCopy();
    if (!copy) SdlProcessBase::crashBecauseWeCannotCopySignal("NULL returned from signal create copy");
    return std::unique_ptr<SdlSignal>(copy);
}

}  // namespace

namespace pacing {

int32_t routerHolds()
{
    SdlRouter* router = sdlRuntime().router();
    return router ? router->queue().queued() : 0;
}

bool routerHasRoom() { return routerHolds() < kRouterRoom; }

bool askTurn(SdlProcessBase& process, SdlTimer& turn, bool routerFull, SignalPriority priority)
{
    if (!routerFull) {
        process.outputOwned(copyOf(turn), process.processId(), priority);
        return true;
    }
    const SdlTimers* timers = sdlRuntime().timers();
    if (!timers) return false;
    // Whole milliseconds, at least 1: a period of 500 microseconds divides to 0 and is raised to
    // 1.
    const long tickMs = std::max<long>(1, static_cast<long>(timers->periodMicros() / 1000));
    return process.startTimer(turn, tickMs) >= 0;
}

}  // namespace pacing

void PacedOutput::send(const SdlSignal& signal, const SdlProcessId& to, SignalPriority priority)
{
    // The empty check keeps order: a new signal must not overtake those already waiting.
    if (mWaiting.empty() && pacing::routerHasRoom()) {
        mOwner.outputOwned(copyOf(signal), to, priority);
        return;
    }
    mWaiting.push_back(Waiting{copyOf(signal), to, priority});
    ++mHeldBack;
    askTurn(false);
}

void PacedOutput::turn()
{
    // Cleared first, or the askTurn below would return at once and leave the rest waiting.
    mTurnAsked = false;
    size_t sent = 0;
    for (; !mWaiting.empty() && pacing::routerHasRoom(); ++sent) {
        Waiting next = std::move(mWaiting.front());
        mWaiting.pop_front();
        mOwner.outputOwned(std::move(next.signal), next.to, next.priority);
    }
    // With nothing sent, the timer spaces the next try.
    if (!mWaiting.empty()) askTurn(sent == 0);
}

void PacedOutput::askTurn(bool routerFull)
{
    if (mTurnAsked) return;
    // A failed request leaves the flag false, so the next send asks again.
    mTurnAsked = pacing::askTurn(mOwner, mTurn, routerFull);
}
