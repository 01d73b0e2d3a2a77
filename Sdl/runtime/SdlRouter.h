#pragma once
// The router: hands socket, link-control and resolver signals to their
// services, queues everything else by priority and delivers it on the router
// thread, answering signals for missing processes with SdlProcessNE.

#include <atomic>
#include <cstdint>
#include <set>

#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlSystemLog.h"

class SdlPerfMon;
class SdlProcessBase;

class SdlRouter {
public:
    SdlRouter(SdlMsgQueueType type, SdlPerfMon* monitor);
    ~SdlRouter();

    // Takes ownership of a stamped signal.
    void enqueueSignal(SdlSignal* signal);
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

private:
    static void* schedulerInit(void* router);
    void scheduler();
    // Traces the exception in flight; called from a catch block only.
    void reportCaught() noexcept;

    SdlMsgQueue sdlMsgQueue;
    SdlPerfMon* sdlPerfMon;
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mRunning{false};
    SdlThread mThread;
};
