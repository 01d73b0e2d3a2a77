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
    const void* here = &sdldelivery::tDelivererMark;
    const void* deliverer = mDeliverer.load(std::memory_order_relaxed);
    if (deliverer == here) return true;
    if (deliverer != nullptr) return false;
    return claimDeliverer();
}

// Held for one delivery: the process's lock once it is shared, otherwise a
// mark of the delivery under way that a thread asking for the lock waits
// out. Only the process's deliverer (the thread that delivered first) goes
// without the lock; its mark is set before the shared flag is read and the
// flag before the mark is read, with barriers of a pair (SdlOS), so of a
// delivery and a first request for the lock at least one sees the other.
class SdlProcessBase::DeliveryLock {
public:
    explicit DeliveryLock(SdlProcessBase& p) : mProcess(p)
    {
        bool share = false;
        if (!p.mLockShared.load(std::memory_order_acquire)) {
            if (p.deliversHere()) {
                const uint32_t depth = p.mUnlockedDepth.load(std::memory_order_relaxed);
                p.mUnlockedDepth.store(depth + 1, std::memory_order_relaxed);
                SdlOS::frequentSideBarrier();
                if (!p.mLockShared.load(std::memory_order_relaxed)) return;
                p.mUnlockedDepth.store(depth, std::memory_order_release);
            } else {
                share = true;
            }
        }
        mLocked = true;
        lock(p, share);
    }
    ~DeliveryLock()
    {
        if (mLocked) {
            mProcess.mProcessMutex.unlock();
            return;
        }
        mProcess.mUnlockedDepth.store(mProcess.mUnlockedDepth.load(std::memory_order_relaxed) - 1,
                                      std::memory_order_release);
    }
    DeliveryLock(const DeliveryLock&) = delete;
    DeliveryLock& operator=(const DeliveryLock&) = delete;

    // True when this thread is inside an unlocked delivery to the process:
    // only the deliverer makes them, and only it counts them.
    static bool delivering(const SdlProcessBase* p)
    {
        return p->mDeliverer.load(std::memory_order_relaxed) == &sdldelivery::tDelivererMark &&
               p->mUnlockedDepth.load(std::memory_order_relaxed) != 0;
    }

private:
    // Out of the unlocked delivery's path.
    [[gnu::noinline]] static void lock(SdlProcessBase& p, bool share)
    {
        // Another thread may be delivering without the lock: from now on, none does.
        if (share) p.shareLock();
        p.mProcessMutex.lock();
    }

    SdlProcessBase& mProcess;
    bool mLocked = false;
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
    DeliveryLock guard(*this);
    const uint32_t entryState = mCurrentState.id();
    mCurSignalId = signal->mSignalId;
    mCurSignalSender = signal->mSenderPid;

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
