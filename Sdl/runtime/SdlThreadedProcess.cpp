#include "Sdl/runtime/SdlThreadedProcess.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "Sdl/runtime/SdlHeldWakes.h"

#include "Sdl/runtime/SdlPerfMon.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlThreadMonitor.h"

SdlThreadedProcess::SdlThreadedProcess(const SdlProcessType& type, const SdlProcessId& parent, size_t stackSize,
                                       bool priorities, const char* consoleName, const char* alarmName,
                                       int codeYellowType)
    : SdlProcessBase(type, parent, OwnThread{}), mStackSize(stackSize), sdlMsgQueue(sdlRuntime().queueType()),
      mRing(dynamic_cast<SdlMsgQueueCirc*>(&sdlMsgQueue.queue())), usePriorityQueues(priorities)
{
    noteThreadedType(type->sdlProcessNumber);
    if (codeYellowType != kNoCodeYellow) {
        // Kept in the runtime's list for the life of the process.
        sdlPerfMon = new SdlPerfMon(consoleName, alarmName, static_cast<CodeYellowType>(codeYellowType));
        sdlPerfMon->attachQueue(&sdlMsgQueue.queue());
        SdlService::addSdlPerfMonQueue(sdlPerfMon);
    }
}

SdlThreadedProcess::~SdlThreadedProcess()
{
    // Senders write to the queue straight through the instance table: out of
    // it before the queue goes (a stopped process is out already).
    SdlProcessControl::processStopped(processId());
    if (sdlPerfMon) sdlPerfMon->attachQueue(nullptr);
    endThread();
}

void SdlThreadedProcess::endThread()
{
    // A stopped thread asked for this deletion as its last step and is
    // leaving; one deleted without a stop is told to leave at once.
    mAbandoned = true;
    sdlMsgQueue.wakeup();
    mThread.join();
}

bool SdlThreadedProcess::inputSignal(SdlSignal* signal, SignalTraceType, const SdlQueueCounts&)
{
    if (signal->mSignalId == SdlStartSig::myType.id && !mThread.start(threadQueueReaderInit, this))
        throw SdlExceptionBase("threadQueueReaderInit failure", 0);
    int32_t priority = signal->mPriority;
    if (!usePriorityQueues) {
        signal->mPriority = kNormalPriority;
        priority = kNormalPriority;
    }
    // A refused signal is the queue's to report; the caller must not free it twice.
    if (!sdlMsgQueue.enqueueSignal(signal, priority)) delete signal;
    return false;
}

bool SdlThreadedProcess::noteOutsideReady(uint64_t bits)
{
    if (!mRing) return false;
    mOutside.fetch_or(bits, std::memory_order_release);
    mRing->wakeup();
    return true;
}

int32_t SdlThreadedProcess::getProcessQueueEntries()
{
    SdlMsgQueueBase& q = sdlMsgQueue.queue();
    return q.size(kHighPriority) + q.size(kNormalPriority) + q.size(kLowPriority);
}

int32_t SdlThreadedProcess::getProcessNormalPriorityQueueEntries()
{
    return sdlMsgQueue.queue().size(kNormalPriority);
}

void SdlThreadedProcess::stopProcess(bool)
{
    // Held to the end: the thread may see the stop at once and have the
    // router delete us, which waits for this lock.
    SdlProcessGuard guard(*this);
    SdlProcessBase::stopProcess(false);
    // Out of the instance table no signal reaches the queue any more: wake the
    // thread so it sees the stop instead of waiting for ever.
    sdlMsgQueue.wakeup();
}

void* SdlThreadedProcess::threadQueueReaderInit(void* process)
{
    SdlThreadedProcess* self = static_cast<SdlThreadedProcess*>(process);
    const SdlProcessId& id = self->processId();
    char name[160];
    std::snprintf(name, sizeof name, "SdlThreadedProcess: %s(%u,%u,%u,%u)", self->processName(), id.mSdlNodeId,
                  id.mSdlAppId, id.mSdlProcessNumber, id.mSdlProcessInstance);
    SdlThreadMonitor monitor(name);
    // Named after its process, so the thread's own figures can be read apart.
    char threadName[16];
    std::snprintf(threadName, sizeof threadName, "%s", self->processName());
    pthread_setname_np(pthread_self(), threadName);
    SdlSystemLog::createTraceBlock();
    if (self->mShortTurns) askEventTurnsFor(self->processName());
    self->threadQueueReader();   // the process may be gone after this
    SdlSystemLog::deleteTraceBlock();
    return nullptr;
}

void SdlThreadedProcess::askEventTurnsFor(const char* who)
{
    const SdlOS::EventTurns turns = SdlOS::askEventTurns();
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!log) return;
    char text[200];
    if (turns.realTimePriority > 0) {
        std::snprintf(text, sizeof text, "Real-time scheduling for %s at priority %d.", who, turns.realTimePriority);
        log->sdlErrorTrace(text, nullptr, "NA");
        return;
    }
    if (turns.refused) {
        std::snprintf(text, sizeof text, "Real-time scheduling refused for %s (%s): it runs fair.", who,
                      std::strerror(turns.refused));
        log->sdlErrorTrace(text, nullptr, "NA");
    }
    if (turns.shortTurnsRefused) {
        std::snprintf(text, sizeof text, "Short scheduling turns refused for %s (%s).", who,
                      std::strerror(turns.shortTurnsRefused));
        log->sdlErrorTrace(text, nullptr, "NA");
    }
}

void SdlThreadedProcess::threadQueueReader()
{
    for (;;) {
        if (mAbandoned) return;
        if (isStopped()) {
            // What is still queued will never be taken: its senders hear so, as
            // they would from the router for a process that is gone. Once out
            // of the table no more comes in.
            SdlProcessControl::processStopped(processId());
            for (;;) {
                SdlQueueSizes sizes;
                SdlSignal* signal =
                    sdlMsgQueue.queue().queued() > 0 ? sdlMsgQueue.getSignalFromAQueue(sizes) : nullptr;
                if (!signal) break;
                answerUndelivered(*signal);
                delete signal;
            }
            if (sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & SdlSystemLog::traceCreate)) traceStopping();
            sendProcessStop();   // the router deletes us; touch nothing after this
            return;
        }
        SdlQueueSizes sizes;
        SdlSignal* signal = sdlMsgQueue.getSignalFromAQueue(sizes);
        if (mAbandoned) {
            delete signal;
            return;
        }
        if (isStopped()) {
            if (signal) answerUndelivered(*signal);
            delete signal;
            continue;
        }
        if (signal) {
            SdlQueueCounts counts;
            counts.high = sizes.size[kHighPriority];
            counts.normal = sizes.size[kNormalPriority];
            counts.low = sizes.size[kLowPriority];
            counts.lowest = sizes.size[kLowestPriority];
            counts.lazy = sizes.size[kLazyPriority];
            counts.dbUpdate = sizes.size[kDbUpdatePriority];
            std::optional<SdlHeldWakes::Delivery> held;
            if (mHoldsWakes) held.emplace();
            if (SdlProcessBase::inputSignal(signal, usePriorityQueues ? SignalThreadedWithPriorities
                                                                      : SignalThreadedNoPriorities,
                                            counts))
                delete signal;
        }
        // A wait ended by outside input returns no signal; input noted while
        // a signal was handled is taken after it.
        if (mOutside.load(std::memory_order_relaxed) != 0)
            takeOutside(mOutside.exchange(0, std::memory_order_acquire));
        if (!noThrYield && !sdlRuntime().noThreadYield()) SdlOS::yield();
    }
}

void SdlThreadedProcess::answerUndelivered(SdlSignal& signal)
{
    if (signal.mSignalId == SdlProcessNE::myType.id || signal.mSignalId == SdlProcessStop::myType.id ||
        signal.mSenderPid.isNull() || !sdlRuntime().router())
        return;
    sdlRuntime().router()->answerMissing(signal);
}
