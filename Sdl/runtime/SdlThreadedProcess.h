#pragma once
// A process with a thread and a priority queue of its own: the router only
// queues its signals, its own thread delivers them.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlProcessBase.h"

class SdlPerfMon;

class SdlThreadedProcess : public SdlProcessBase {
public:
    SdlThreadedProcess(const SdlProcessType& type, const SdlProcessId& parent, size_t stackSize,
                       bool usePriorityQueues, const char* consoleName = nullptr, const char* alarmName = nullptr,
                       int codeYellowType = 0);
    SdlThreadedProcess(const SdlProcessType& type, const SdlProcessId& parent, bool usePriorityQueues,
                       const char* consoleName = nullptr, const char* alarmName = nullptr, int codeYellowType = 0)
        : SdlThreadedProcess(type, parent, 0, usePriorityQueues, consoleName, alarmName, codeYellowType)
    {
    }
    ~SdlThreadedProcess() override;

    void fireSignal(SdlSignal& signal) override = 0;
    bool inputSignal(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts) override;
    // Puts a signal for a local threaded process straight into its queue;
    // false (keeping nothing) when its destination is no such process. May
    // throw as inputSignal does.
    static bool enqueueForThread(SdlSignal* signal)
    {
        return mayBeThreaded(signal->mDestinationPid.mSdlProcessNumber) && enqueueForThreadNumber(signal);
    }
    // True once the process number has had a threaded instance.
    static bool mayBeThreaded(uint32_t number)
    {
        return number < SdlProcessControl::MaxNumTypes && sThreadedNumbers[number].load(std::memory_order_relaxed);
    }
    int32_t getProcessQueueEntries() override;
    virtual int32_t getProcessNormalPriorityQueueEntries();
    void stopProcess(bool sendStop = true) override;

    // Tells the thread to leave and waits until it has: a derived process
    // calls it first in its destructor, so its thread never handles a signal
    // in a half-destroyed process. At once when no thread runs.
    void endThread();

    void setNoThrYield(bool flag) { noThrYield = flag; }
    bool getNoThrYield() const { return noThrYield; }
    bool usesPriorityQueues() const { return usePriorityQueues; }
    SdlMsgQueueBase& queue() { return sdlMsgQueue.queue(); }

    // Input from outside the queue (a socket this thread reads) is ready;
    // bits say which, as the process counts them. The thread hands them to
    // takeOutside once the signal it handles now is done, or at once when it
    // waits. Safe in a signal handler on any thread. False when the queue
    // cannot be woken so (a list queue): the input must come another way.
    bool noteOutsideReady(uint64_t bits);
    bool takesOutsideInput() const { return mRing != nullptr; }

    // Asks the calling thread's event turns (SdlOS::askEventTurns) and
    // traces what it got; a real-time class refused is traced as an error.
    static void askEventTurnsFor(const char* who);

protected:
    // For a process every event passes through: its thread asks for event
    // turns when it starts (see SdlOS::askEventTurns).
    void takeShortTurns() { mShortTurns = true; }
    // For a process one of whose signals hands many on (a link read's):
    // readers that let wakes wait hear of them once per handling, or once
    // per SdlHeldWakes::kMostHeld, not once each.
    void holdWakesPerSignal() { mHoldsWakes = true; }
    // On the thread: the input noted ready since the last call (bits or'ed).
    virtual void takeOutside(uint64_t) {}

private:
    // Marks a process number as having threaded instances (before any registers).
    static void noteThreadedType(uint32_t number);
    static bool enqueueForThreadNumber(SdlSignal* signal);
    // Only the signals of these numbers are looked up for a queue of their
    // own, the rest go to the router at once. Constant-initialised, so
    // senders read it without the registry's guard.
    static inline std::atomic<bool> sThreadedNumbers[SdlProcessControl::MaxNumTypes] = {};
    static void* threadQueueReaderInit(void* process);
    void threadQueueReader();
    void answerUndelivered(SdlSignal& signal);

    size_t mStackSize;
    SdlMsgQueue sdlMsgQueue;
    // The queue when it is a ring, whose wake-up a signal handler may make.
    SdlMsgQueueCirc* mRing;
    std::atomic<uint64_t> mOutside{0};
    bool usePriorityQueues;
    bool noThrYield = false;
    bool mShortTurns = false;
    bool mHoldsWakes = false;
    SdlPerfMon* sdlPerfMon = nullptr;
    std::atomic<bool> mAbandoned{false};
    SdlThread mThread;
};
