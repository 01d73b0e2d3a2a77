#pragma once
// A delivery's steps, inline where deliveries are made: the process's own
// entry (SdlProcessBase.cpp) and the router's loop, which delivers most
// signals without a call per layer.

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStats.h"

inline bool SdlProcessBase::traceIsOn()
{
    SdlRuntime& rt = sdlRuntime();
    return rt.trace().on.load(std::memory_order_relaxed) && rt.systemLog();
}

inline void SdlProcessBase::fireTimed(SdlSignal& signal, uint32_t entryStateId)
{
    // Timed only while the statistics are on, out of the usual path.
    if (SdlStatsCollector::switches().enabled.load(std::memory_order_relaxed))
        return fireMeasured(signal, entryStateId);
    const char* stateName = mCurrentState.name();
    fireSignal(signal);
    SdlService::postSignalAnalysis(this, stateName, signal);
}

namespace sdldelivery {
// A thread's mark, for the process it delivers without the lock.
inline constinit thread_local char tDelivererMark = 0;
}  // namespace sdldelivery

inline bool SdlProcessBase::deliversHere()
{
    const void* deliverer = mDeliverer.load(std::memory_order_relaxed);
    if (deliverer == &sdldelivery::tDelivererMark) [[likely]]
        return true;
    return deliverer == nullptr && claimDeliverer();
}

// Held for one delivery: the process's lock once it is shared, otherwise a
// mark of the delivery under way that a thread asking for the lock waits
// out. Only the process's deliverer (the thread that delivered first) goes
// without the lock; its mark is set before the shared flag is read and the
// flag before the mark is read, with barriers of a pair (SdlOS), so of a
// delivery and a first request for the lock at least one sees the other.
class SdlProcessBase::DeliveryLock {
public:
    // True when the delivery holds the lock, false when it goes with the mark.
    static bool enter(SdlProcessBase& p)
    {
        // The shared flag is read once, after the mark: a process shared
        // after its deliverer's first delivery pays the mark's two stores.
        if (p.deliversHere()) {
            const uint32_t depth = p.mUnlockedDepth.load(std::memory_order_relaxed);
            p.mUnlockedDepth.store(depth + 1, std::memory_order_relaxed);
            SdlOS::frequentSideBarrier();
            if (!p.mLockShared.load(std::memory_order_acquire)) return false;
            p.mUnlockedDepth.store(depth, std::memory_order_release);
        }
        lock(p);
        return true;
    }
    static void leave(SdlProcessBase& p, bool locked)
    {
        if (locked) {
            p.mProcessMutex.unlock();
            return;
        }
        p.mUnlockedDepth.store(p.mUnlockedDepth.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }

    // True when this thread is inside an unlocked delivery to the process:
    // only the deliverer makes them, and only it counts them.
    static bool delivering(const SdlProcessBase* p)
    {
        return p->mDeliverer.load(std::memory_order_relaxed) == &sdldelivery::tDelivererMark &&
               p->mUnlockedDepth.load(std::memory_order_relaxed) != 0;
    }

private:
    // Out of the unlocked delivery's path.
    [[gnu::noinline]] static void lock(SdlProcessBase& p)
    {
        // Another thread may be delivering without the lock: from now on, none does.
        if (!p.mLockShared.load(std::memory_order_acquire)) p.shareLock();
        p.mProcessMutex.lock();
    }
};

inline bool SdlProcessBase::sendHandedOn(SdlSignal& signal)
{
    // Mostly nothing was handed on: one look.
    if (!mHandOn.pending) {
        mHandOn.signal = nullptr;
        return false;
    }
    const bool handed = mHandOn.signal == &signal;
    mHandOn.signal = nullptr;
    mHandOn.pending = false;
    if (!handed) return false;
    // Copied first by sendStamped, so the fields may be reused meanwhile.
    sendStamped(&signal, mHandOn.priority, mHandOn.destination);
    return true;
}

inline void SdlProcessBase::endDelivery(bool traced)
{
    if (traced) SdlSystemLog::endTraceBlock();
    else SdlSystemLog::noteHandledSignal(nullptr);
}

template <bool kMayTrace>
[[gnu::always_inline]] inline bool SdlProcessBase::deliver(SdlSignal* signal, SignalTraceType traceType,
                                                          const SdlQueueCounts& counts, const HandOn* outer)
{
    // Left on every way out; only the lock's one flag outlives the handler.
    const bool locked = DeliveryLock::enter(*this);
    bool deleteIt;
    try {
        deleteIt = deliverEntered<kMayTrace>(signal, traceType, counts, outer);
    } catch (...) {
        DeliveryLock::leave(*this, locked);
        throw;
    }
    DeliveryLock::leave(*this, locked);
    return deleteIt;
}

template <bool kMayTrace>
[[gnu::always_inline]] inline bool SdlProcessBase::deliverEntered(SdlSignal* signal, SignalTraceType traceType,
                                                                 const SdlQueueCounts& counts, const HandOn* outer)
{
    const uint32_t entryState = mCurrentState.id();

    if (mIgnoreDeadLinks && fromDeadLink(*signal)) return true;

    if (signal->mSdlSignalTag.tagId == 0) freshTag(*signal);
    // The trace's bookkeeping only while it is on; otherwise the handled
    // signal alone, for the tags of what its handler sends.
    const bool traceOn = kMayTrace && traceIsOn();
    if (traceOn) SdlSystemLog::beginTraceBlock(signal, entryState, traceType);
    else SdlSystemLog::noteHandledSignal(signal);
    mHandOn.signal = signal;
    mHandOn.pending = false;
    bool handedOn;
    try {
        if (traceOn) traceDelivery(*signal, traceType, counts);
        mSignalProcessState = Process;
        fireTimed(*signal, entryState);
        if (mSignalProcessState != Process) disposedOrSaved(*signal);
        // Sent under the handling's tag; from here on the signal is not ours.
        handedOn = sendHandedOn(*signal);
    } catch (...) {
        return !failedHandling(*signal, traceOn, outer);
    }
    try {
        if (outer) mHandOn = *outer;
        endDelivery(traceOn);
        if (mCurrentState.id() != entryState && !mStopped) runSaveQueue();
    } catch (...) {
        reportFailure("inputSignal");
        endDelivery(traceOn);
    }
    return !handedOn;
}

// The router's delivery to a process that no thread of its own runs, the
// trace off: inputSignal's steps without the call of each.
[[gnu::always_inline]] inline bool SdlProcessBase::deliverFromRouter(SdlSignal* signal)
{
    static constexpr SdlQueueCounts kNoCounts{};
    if (mHandOn.signal != nullptr) return inputNested(signal, SignalRouterThread, kNoCounts);
    return deliver<false>(signal, SignalRouterThread, kNoCounts, nullptr);
}
