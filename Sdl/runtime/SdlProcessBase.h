#pragma once
// Base of every SDL process: id, type, state, save queue and lock; stamps and
// sends outgoing signals, delivers incoming ones to the state machine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlSystemLog.h"

class SdlRouter;
class SdlTimer;

enum SignalProcessState : int32_t { Process = 0, Disposed = 1, Enqueued = 2 };

struct SdlSaveSignal {
    SdlSaveSignal(SdlSignal* s) : sigPtr(s) {}
    ~SdlSaveSignal() { delete sigPtr; }
    SdlSaveSignal(const SdlSaveSignal&) = delete;
    SdlSaveSignal& operator=(const SdlSaveSignal&) = delete;
    bool ignores(uint32_t stateId) const
    {
        for (uint32_t s : ignoreStateIdList)
            if (s == stateId) return true;
        return false;
    }
    SdlSignal* sigPtr;
    std::vector<uint32_t> ignoreStateIdList;
};

class SdlProcessBase {
public:
    SdlProcessBase(const SdlProcessType& type, const SdlProcessId& parent) : SdlProcessBase(type, parent, false) {}
    virtual ~SdlProcessBase();
    SdlProcessBase(const SdlProcessBase&) = delete;
    SdlProcessBase& operator=(const SdlProcessBase&) = delete;

    // Process objects start zero-filled.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual void prepareSignal(const SdlSignal& signal, SignalPriority priority, const SdlProcessId& destination);
    virtual void lowestPriorityOutput(const SdlSignal& signal, const SdlProcessId& destination)
    {
        prepareSignal(signal, kLowestPriority, destination);
    }
    virtual void lowPriorityOutput(const SdlSignal& signal, const SdlProcessId& destination)
    {
        prepareSignal(signal, kLowPriority, destination);
    }
    virtual void output(const SdlSignal& signal, const SdlProcessId& destination,
                        SignalPriority priority = kNormalPriority)
    {
        prepareSignal(signal, priority, destination);
    }
    virtual void highPriorityOutput(const SdlSignal& signal, const SdlProcessId& destination)
    {
        prepareSignal(signal, kHighPriority, destination);
    }
    virtual void lazyPriorityOutput(const SdlSignal& signal, const SdlProcessId& destination)
    {
        prepareSignal(signal, kLazyPriority, destination);
    }
    // Sends a signal the caller hands over: stamped and queued as it is,
    // never copied; otherwise as output does.
    void outputOwned(std::unique_ptr<SdlSignal> signal, const SdlProcessId& destination,
                     SignalPriority priority = kNormalPriority)
    {
        if (!signal) return refuseNullOutput();
        sendStamped(signal.release(), priority, destination);
    }
    // A signal of class S made for outputOwned: its sender, destination and
    // tag are not zeroed first, since the send writes them whole.
    template <class S>
    static std::unique_ptr<S> signalToSend()
    {
        return std::unique_ptr<S>(new S(SdlToSend{}));
    }
    // Sends the signal being handled itself, rather than a copy, once its
    // handler returns: the handler may still read it, never change it. Any
    // other signal, or a second hand-on of the same one, goes as a copy now.
    void handOn(SdlSignal& signal, const SdlProcessId& destination, SignalPriority priority = kNormalPriority);
    virtual void fireSignal(SdlSignal& signal);
    virtual void findTraceSettings(const SdlSignal& signal, int32_t* traceIt);
    // True when the caller must delete the signal. Overridden by threaded
    // processes alone: the router delivers to the others through
    // deliverFromRouter, which makes the same steps.
    virtual bool inputSignal(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts);
    // inputSignal's steps for the router's thread with the trace off, inline
    // in its loop (SdlDelivery.h); for a process no thread of its own runs.
    inline bool deliverFromRouter(SdlSignal* signal);
    virtual int32_t getProcessQueueEntries() { return 0; }
    // A thread of its own delivers its signals (SdlThreadedProcess): the
    // router hands them over through inputSignal.
    bool hasOwnThread() const { return mOwnThread; }

    SdlProcessId startProcess();
    virtual void stopProcess(bool sendStop = true);

    // Handler operations on the signal being delivered.
    void consumeSignal(SdlSignal& signal);
    void saveSignal(SdlSignal& signal, bool ignoreCurrentState);
    void saveSignal(SdlSignal& signal) { saveSignal(signal, true); }
    void nextState(const SdlState& state);

    const SdlProcessId& processId() const { return mkProcessId; }
    const SdlProcessId& parentId() const { return mkParent; }
    const SdlState& currentState() const { return mCurrentState; }
    bool isStopped() const { return mStopped; }
    const SdlProcessType& getMyType() const { return sdlProcessType; }
    const char* processName() const { return sdlProcessType->sdlProcessName; }
    uint32_t getProcessNumber() const { return sdlProcessType->sdlProcessNumber; }
    bool ignoreDeadLinks() const { return mIgnoreDeadLinks; }
    void ignoreDeadLinks(bool flag) { mIgnoreDeadLinks = flag; }
    bool getCallThrottlingFlag() const;
    size_t saveQueueSize() const { return mSaveQueue.size(); }

    // The row of a table for the signal in the current state: the one the
    // process found last when it is the same pair, as it mostly is (a table
    // is read-only once defined).
    template <class P>
    const typename SdlStateMachine<P>::Transition& rowFor(const SdlStateMachine<P>& fsm, uint32_t signalId)
    {
        const uint64_t key = (static_cast<uint64_t>(mCurrentState.id()) << 32) | signalId;
        if (mRowSeen.key == key && mRowSeen.table == &fsm)
            return *static_cast<const typename SdlStateMachine<P>::Transition*>(mRowSeen.row);
        const auto& row = fsm.findRow(mCurrentState, signalId);
        mRowSeen = RowSeen{&fsm, key, &row};
        return row;
    }

    int startTimer(SdlTimer& timer, long milliseconds);
    void stopTimer(SdlTimer& timer);
    bool activeTimer(SdlTimer& timer);

    bool registerLinkStatus(const SdlLinkId& link);
    bool unregisterLinkStatus(const SdlLinkId& link);

    void mapTag(const char* key1, const char* value1, const char* key2, const char* value2, const char* key3,
                const char* value3);

    [[noreturn]] static void crashBecauseWeCannotCopySignal(const char* text);

    // The lock of a process entered from another thread than the one that
    // delivers its signals. Until some thread first asks for it, deliveries
    // on the thread that delivered first go without it; from then on each
    // takes it, and the asking thread waits for a delivery already under way
    // without it to end.
    SdlRecursiveMutex& processMutex()
    {
        if (!mLockSettled.load(std::memory_order_acquire)) shareLock();
        return mProcessMutex;
    }

protected:
    // For a process whose own thread delivers its signals.
    struct OwnThread {};
    SdlProcessBase(const SdlProcessType& type, const SdlProcessId& parent, OwnThread)
        : SdlProcessBase(type, parent, true)
    {
    }

    // Sends a stop signal to ourselves so the router deletes this process.
    void sendProcessStop();
    void traceStopping();

    SdlProcessType sdlProcessType;
    SdlProcessId mkProcessId;
    SdlProcessId mkParent;
    std::atomic<bool> mStopped{false};   // read by a threaded process's own thread
    bool mIgnoreCurrentState = false;
    uint32_t mSaveSignalStateId = 0;
    SdlState mCurrentState;
    SignalProcessState mSignalProcessState = Process;
    std::list<SdlSaveSignal*> mSaveQueue;
    SdlRecursiveMutex mProcessMutex;
    bool mIgnoreDeadLinks = false;
    uint32_t mLastSignalTag = 0;

private:
    SdlProcessBase(const SdlProcessType& type, const SdlProcessId& parent, bool ownThread);
    const bool mOwnThread;

    // The pair rowFor found last (state id above the signal id), its table and row.
    struct RowSeen {
        const void* table = nullptr;
        uint64_t key = 0;
        const void* row = nullptr;
    };
    RowSeen mRowSeen;

    // Stamps an owned signal and gives it to the router; both outputs end here.
    inline void sendStamped(SdlSignal* signal, SignalPriority priority, const SdlProcessId& to);
    // Out of sendStamped's path: a signal for the router's queues from
    // another thread or for a service; one without a router, a node or an
    // application is refused (deleted).
    [[gnu::noinline]] static void routeStamped(SdlRouter* router, SdlSignal* signal);
    static void refuseStamped(const SdlRouter* router, SdlSignal* signal);
    [[gnu::noinline]] static void refuseNullOutput();
    void freshTag(SdlSignal& signal);
    // Sends the handled signal a handler handed on; true when it went.
    bool sendHandedOn(SdlSignal& signal);
    void runSaveQueue();
    // Out of a delivery's path: a signal from a link out of service, the
    // trace of a delivery, a signal its handler disposed of or saved.
    [[gnu::noinline]] bool fromDeadLink(const SdlSignal& signal);
    [[gnu::noinline]] void traceDelivery(SdlSignal& signal, SignalTraceType traceType, const SdlQueueCounts& counts);
    [[gnu::noinline]] void disposedOrSaved(SdlSignal& signal);
    void fireTimed(SdlSignal& signal, uint32_t entryStateId);
    // fireTimed's way while the statistics are on: the handling timed.
    [[gnu::noinline]] void fireMeasured(SdlSignal& signal, uint32_t entryStateId);
    bool tracing(const SdlSignal& signal) const;
    static bool traceIsOn();
    // Ends the trace block of a traced delivery, or the note of an untraced one.
    static void endDelivery(bool traced);
    void clearSaveQueue();
    void shareLock();
    // True when this thread delivers the process's signals without its lock
    // until it is shared: it did so first, or does so now.
    bool deliversHere();
    // deliversHere's first claim of a process no thread has delivered yet.
    [[gnu::noinline]] bool claimDeliverer();
    class DeliveryLock;

    // The signal inputSignal is delivering, and where its handler handed it.
    struct HandOn {
        SdlSignal* signal = nullptr;
        bool pending = false;
        SdlProcessId destination;
        SignalPriority priority = kNormalPriority;
    };
    HandOn mHandOn;
    // A delivery with the outer hand-on, when there is one, to put back;
    // traced when kMayTrace and the trace is on.
    template <bool kMayTrace>
    bool deliver(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts, const HandOn* outer);
    // deliver's steps once its lock or mark is taken.
    template <bool kMayTrace>
    bool deliverEntered(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts,
                        const HandOn* outer);
    // Reports the exception in flight; called from a catch block only.
    [[gnu::noinline]] void reportFailure(const char* where) noexcept;
    // A handling that threw, from its catch block: what the handler handed
    // on before it threw still goes, as a copy would have. True when it went.
    [[gnu::noinline]] bool failedHandling(SdlSignal& signal, bool traced, const HandOn* outer);
    [[gnu::noinline]] bool inputNested(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts);
    std::atomic<bool> mLockShared{false};
    // Set once no delivery without the lock is under way or can begin.
    std::atomic<bool> mLockSettled{false};
    // The thread whose deliveries go without the lock until it is shared:
    // the first to deliver, or a mark that the lock was shared before that.
    std::atomic<const void*> mDeliverer{nullptr};
    // Its deliveries in progress without the lock (written by it alone).
    std::atomic<uint32_t> mUnlockedDepth{0};
};

// A signal stamped on the thread of the router given, for a local process
// that router delivers itself (no service takes it, none of its number's
// processes has a thread of its own, not the resolver's, not a stop), while
// this node and application are known (neither 0): into the router's own
// ring, inline, and true (a full ring refuses and drops it). False for any
// other signal, which the router's queues take or the send refuses. The
// priority is the signal's, as the caller knows it.
inline bool sdlEnqueueOnRouterHere(SdlSignal* signal, const void* router, SignalPriority priority)
{
    const SdlRouterHere& here = tSdlRouterHere;
    if (here.router != router) return false;
    const SdlProcessId& d = signal->mDestinationPid;
    const uint32_t number = d.mSdlProcessNumber;
    uint64_t nodeThenApp;
    std::memcpy(&nodeThenApp, &d.mSdlNodeId, sizeof nodeThenApp);
    if (!SdlLocalNode::isSendablePair(nodeThenApp) || !sdlRuntime().routerDelivers(number) ||
        signal->mSignalId == SdlProcessStop::myType.id)
        return false;
    if (!here.ring->enqueueOwn(signal, priority)) delete signal;
    return true;
}

inline void SdlProcessBase::sendStamped(SdlSignal* signal, SignalPriority priority, const SdlProcessId& to)
{
    // The caller's destination may be a field of the signal being stamped.
    const SdlProcessId destination = to;
    signal->mSenderPid = mkProcessId;
    signal->mDestinationPid = destination;
    signal->mPriority = priority;
    const SdlSignalTagBase& current = SdlSystemLog::getCurSignalTag();
    if (current.tagId != 0)
        static_cast<SdlSignalTagBase&>(signal->mSdlSignalTag) = current;
    else
        freshTag(*signal);
    SdlRouter* router = sdlRuntime().router();
    // The router's own ring first: what it takes has a node and an application.
    if (sdlEnqueueOnRouterHere(signal, router, priority)) return;
    routeStamped(router, signal);
}

// Base of processes that run on the router thread.
class SdlProcess : public SdlProcessBase {
public:
    SdlProcess(const SdlProcessType& type, const SdlProcessId& parent) : SdlProcessBase(type, parent) {}
    void fireSignal(SdlSignal& signal) override = 0;
};

// Holds a process's lock for the life of the guard.
class SdlProcessGuard {
public:
    explicit SdlProcessGuard(SdlProcessBase& p) : mProcess(p) { mProcess.processMutex().lock(); }
    ~SdlProcessGuard() { mProcess.processMutex().unlock(); }

private:
    SdlProcessBase& mProcess;
};

// Runs the handler that a process class's table gives for the signal, then
// enters the row's next state when the row names one.
template <class P>
inline void sdlFireSignal(P* self, SdlStateMachine<P>& fsm, SdlSignal& signal)
{
    const typename SdlStateMachine<P>::Transition& t = self->rowFor(fsm, signal.mSignalId);
    (self->*t.handler)(signal);
    if (t.next.id() != kThisStateId) self->nextState(t.next);
}
