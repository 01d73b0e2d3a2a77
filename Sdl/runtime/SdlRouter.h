#pragma once
// The router: hands socket, link-control and resolver signals to their
// services, queues everything else by priority and delivers it on the router
// thread, answering signals for missing processes with SdlProcessNE.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>

#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlRouterInput.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

class SdlPerfMon;
class SdlProcessBase;

class SdlRouter {
public:
    SdlRouter(SdlMsgQueueType type, SdlPerfMon* monitor);
    ~SdlRouter();

    // Takes ownership of a stamped signal.
    void enqueueSignal(SdlSignal* signal)
    {
        if (!enqueueOwn(signal)) enqueueAny(signal);
    }
    bool startScheduler();
    // Stops the router thread and waits for it to leave.
    void stop();
    bool isRunning() const { return mRunning; }

    // Runs one iteration of the router loop; false when nothing was taken.
    bool deliverOne();
    bool callProcess(SdlSignal* signal, bool& deleteIt, SignalTraceType traceType, const SdlQueueCounts& counts);
    void deleteProcess(SdlProcessBase* process);
    void route(const SdlProcessId& sender, const SdlProcessId& destination, const SdlSignalTagBase& tag,
               SignalPriority priority, SdlSignal& signal);

    SdlMsgQueueBase& queue() { return sdlMsgQueue.queue(); }
    bool getCallThrottlingFlag() const;
    SdlPerfMon* perfMon() const { return sdlPerfMon; }

    // Tells the sender of a signal that its destination does not exist.
    void answerMissing(SdlSignal& undelivered);

    // The longest the router thread spent on one signal so far, in
    // microseconds, and that signal's name (empty before the first). The
    // router's own thread times short handlings in batches: a batch's time
    // bounds each of its handlings, and a batch of several kinds is named
    // "several signals".
    int64_t longestHandlingMicros() const { return mLongestUs.load(std::memory_order_relaxed); }
    const char* longestHandlingSignal() const { return mLongestName.load(std::memory_order_relaxed); }
    // A handling at least this long is traced when it is the longest so far.
    static constexpr int64_t kTracedHandlingUs = 1000000;

    // The router's own thread reads this input, told so first
    // (SdlRouterInput::attached), as soon as it runs (at once when it runs
    // already; never on deliverOne's callers). False when it cannot: its
    // queue cannot be woken from a signal handler, or another input is
    // attached.
    bool attachInput(SdlRouterInput* input);
    // No take of the input after this returns; one under way is waited for
    // (never call it from within a take).
    void detachInput(SdlRouterInput* input);
    // Input is ready (bits as the input counts them). Safe in a signal
    // handler on any thread.
    void noteInputReady(uint64_t bits);
    // The same only while the router's thread waits for work, with its queue
    // empty; false while it is busy, the input left to the caller to read
    // elsewhere. Exact in a signal handler on the router's thread.
    bool noteInputIfWaiting(uint64_t bits)
    {
        if (!mWaiting.load(std::memory_order_relaxed)) return false;
        noteInputReady(bits);
        return true;
    }

private:
    // A handler's signal on the router's own thread for a process the
    // router delivers itself: into its own ring (SdlProcessBase.h).
    bool enqueueOwn(SdlSignal* signal) { return sdlEnqueueOnRouterHere(signal, this, signal->mPriority); }
    void enqueueAny(SdlSignal* signal);

    static void* schedulerInit(void* router);
    void scheduler();
    // A run of handlings from the signal taken, until the queue is empty or
    // the run has had its time; of the ring's own type, so its takes are inline.
    template <class Queue>
    void runFrom(Queue& queue, SdlSignal* signal);
    // Traces the exception in flight; called from a catch block only.
    void reportCaught() noexcept;
    // On the router's thread: the input noted ready, taken; true when there was any.
    bool takeInput()
    {
        return mInputBits.load(std::memory_order_relaxed) != 0 && takeInputNow();
    }
    [[gnu::noinline]] bool takeInputNow();
    // The next signal, waited for with the input's notices let in (or
    // taken by the sleep).
    SdlSignal* waitForWork(bool afterInput);
    // The input's notice signal is held back on this thread from now on;
    // taken by the queue's sleeps themselves where the input reads them.
    void holdNotices(int signal, SdlRouterInput::NoticeBits bits);
    // A notice the queue's sleep took: the input it names is noted ready.
    static void noticeTaken(const siginfo_t& info, void* router);
    // The signal that wakes this thread's sleeps once they take notices.
    static int wakeSignal() { return SIGRTMAX - 3; }
    // Handlings timed together, at most kMostBatched: one clock read closes
    // the batch. A batch of one is exact.
    static constexpr size_t kMostBatched = 64;
    void noteBatch(const char* const* names, size_t count, int64_t micros);
    // Waits for the next signal; null after a wakeup.
    SdlSignal* take();
    // The sizes of the queues now, for a trace line.
    SdlQueueCounts countsNow();
    [[gnu::always_inline]] inline void handle(SdlSignal* signal);
    [[gnu::noinline]] void handleAny(SdlSignal* signal);
    [[gnu::noinline]] void noProcessFor(SdlSignal& undelivered);

    SdlMsgQueue sdlMsgQueue;
    // The queue when it is a ring, whose reader's own paths are inline.
    SdlMsgQueueCirc* mRing;
    SdlPerfMon* sdlPerfMon;
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mRunning{false};
    std::atomic<int64_t> mLongestUs{0};
    std::atomic<const char*> mLongestName{""};
    // The input the thread reads; the lock is held through each take.
    std::mutex mInputMutex;
    SdlRouterInput* mInput = nullptr;
    bool mInputAttached = false;
    std::atomic<uint64_t> mInputBits{0};
    // Set while the router's thread waits for a signal.
    std::atomic<bool> mWaiting{false};
    // The router's thread's own: the input's notice signal, let in only
    // while it waits, or taken by the queue's sleeps with the wake signal.
    sigset_t mNotices{};
    bool mNoticesHeld = false;
    SdlRouterInput::NoticeBits mNoticeBits = nullptr;
    bool mSleepsOnSignals = false;
    SdlThread mThread;
};
