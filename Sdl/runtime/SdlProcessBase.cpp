/*
 * Runs an SDL process: it sends signals for the state machine, hands incoming ones to the handler
 * and keeps those the handler saves. Outgoing signals are copied in prepareSignal, stamped in
 * sendStamped and queued through the router, or refused and deleted. A handler reports its verdict
 * through mSignalProcessState; disposedOrSaved turns Enqueued into an entry of mSaveQueue, and
 * runSaveQueue later offers that entry again. startProcess has to run before any output, since it
 * sets the id used as sender. shareLock moves deliveries from running without the lock to taking
 * it.
 */
#include "Sdl/runtime/SdlProcessBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "Sdl/runtime/SdlDelivery.h"
#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStats.h"
#include "Sdl/runtime/SdlTimers.h"

void* SdlProcessBase::operator new(size_t size)
{
    // The global operator throws rather than returning null, so the fill needs no check.
    // Constructors run after it and overwrite what they initialize.
    void* p = ::operator new(size);
    std::memset(p, 0, size);
    return p;
}

void SdlProcessBase::operator delete(void* p) { ::operator delete(p); }

SdlProcessBase::SdlProcessBase(const SdlProcessType& type, const SdlProcessId& parent, bool ownThread)
    : sdlProcessType(type), mkParent(parent), mCurrentState(SdlState::start), mOwnThread(ownThread)
{
    ++sdlProcessType->numOfCurrentInstances;
}

SdlProcessBase::~SdlProcessBase()
{
    clearSaveQueue();
    --sdlProcessType->numOfCurrentInstances;
}

void SdlProcessBase::clearSaveQueue()
{
    // The list holds raw pointers but owns its entries; deleting an entry also deletes the signal
    // inside it.
    for (SdlSaveSignal* s : mSaveQueue) delete s;
    mSaveQueue.clear();
}

void SdlProcessBase::crashBecauseWeCannotCopySignal(const char* text)
{
    std::printf("%s\n", text);
    // abort need not flush stdio buffers, so without this the message could be lost.
    std::fflush(stdout);
    std::abort();
}

void SdlProcessBase::freshTag(SdlSignal& signal)
{
    SdlSignalTagBase& tag = signal.mSdlSignalTag;
    tag.pid = mkProcessId;
    std::memset(tag.userInfo1, 0, sizeof tag.userInfo1);
    std::memset(tag.userInfo2, 0, sizeof tag.userInfo2);
    // Tag id 0 means "no tag" to sendStamped and runSaveQueue, so the counter steps over it when
    // it wraps: 4294967295 is followed by 1.
    if (++mLastSignalTag == 0) mLastSignalTag = 1;
    tag.tagId = mLastSignalTag;
}

// The caller keeps its own signal; the copy belongs to sendStamped from the last line on. The copy
// time is read before sending, so queueing is not counted in it.
void SdlProcessBase::prepareSignal(const SdlSignal& signal, SignalPriority priority, const SdlProcessId& destination)
{
    SdlStatsTimer copyTime;
    SdlSignal* copy = signal.createCopy();
    if (!copy) crashBecauseWeCannotCopySignal("NULL returned from signal create copy");
    if (copyTime.active()) SdlStatsCollector::addCreateCopyStats(signal.mSignalId, copyTime.elapsed());
    sendStamped(copy, priority, destination);
}

void SdlProcessBase::refuseNullOutput()
{
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
        sysLog->sdlErrorTrace("NULL signal handed to output", nullptr, "NA");
}

void SdlProcessBase::handOn(SdlSignal& signal, const SdlProcessId& destination, SignalPriority priority)
{
    // Handing the same signal to A and then to B leaves the original waiting for A until the
    // handler returns, while B gets a copy at once. B's signal can therefore be queued first.
    if (&signal != mHandOn.signal || mHandOn.pending) {
        prepareSignal(signal, priority, destination);
        return;
    }
    mHandOn.pending = true;
    mHandOn.destination = destination;
    mHandOn.priority = priority;
}

void SdlProcessBase::routeStamped(SdlRouter* router, SdlSignal* signal)
{
    const SdlProcessId& to = signal->mDestinationPid;
    // Ownership ends here on both paths, so sendStamped must not touch the signal afterwards.
    if (to.mSdlNodeId == 0 || to.mSdlAppId == 0 || !router) return refuseStamped(router, signal);
    router->enqueueSignal(signal);
}

void SdlProcessBase::refuseStamped(const SdlRouter* router, SdlSignal* signal)
{
    // The log reads the signal, so the trace comes before the delete. The delete happens even when
    // there is no log.
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
        sysLog->sdlErrorTrace(
            router ? "Destination NodeId or AppId == 0" : "No router to send through", signal, "NA");
    delete signal;
}

// Virtual calls made while the base part is being constructed land here instead of in the derived
// handler. The signal is logged and not handled, and mSignalProcessState keeps its value.
void SdlProcessBase::fireSignal(SdlSignal& signal)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Destination process not fully constructed yet.:[%u,%u,%u]->[%u,%u,%u] - [%s], ParentId: [%u, %u, %u]",
                  signal.mSenderPid.mSdlNodeId, signal.mSenderPid.mSdlProcessNumber,
                  signal.mSenderPid.mSdlProcessInstance, signal.mDestinationPid.mSdlNodeId,
                  signal.mDestinationPid.mSdlProcessNumber, signal.mDestinationPid.mSdlProcessInstance,
                  signal.mSignalName ? signal.mSignalName : "", mkParent.mSdlNodeId, mkParent.mSdlProcessNumber,
                  mkParent.mSdlProcessInstance);
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlErrorTrace(text, nullptr, nullptr);
}

// An override that writes 0 here silences traceDelivery for the signal; other values are passed on
// to the log.
void SdlProcessBase::findTraceSettings(const SdlSignal&, int32_t* traceIt)
{
    if (traceIt) *traceIt = 1;
}

inline bool SdlProcessBase::tracing(const SdlSignal& signal) const
{
    // The signal's flag must share a bit with the type mask: flag 4 under mask 6 gives 4 and is
    // traced, flag 1 gives 0 and is not.
    return traceIsOn() &&
           (signal.traceFlag() & sdlRuntime().trace().typeFlags.load(std::memory_order_relaxed)) != 0;
}

namespace {
void reportException(const SdlProcessId& pid, const char* where, const SdlExceptionBase& e)
{
    char text[1024];
    std::snprintf(text, sizeof text, "SDL exception caught in SdlProcessBase::%s. ErrorCode: %d, Description: %s",
                  where, e.mErrorId, e.mMessage);
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlProcessError(pid, text);
}

void reportText(const SdlProcessId& pid, const char* where, const char* thrown)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Exception caught in SdlProcessBase::%s. Description: %s", where,
                  thrown ? thrown : "");
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlProcessError(pid, text);
}

// Reports the exception in flight, whatever its type: a handler's failure
// ends with that one signal, never with the process or the server. Call
// only from inside a catch block.
void reportCaught(const SdlProcessId& pid, const char* where) noexcept
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type, and they are tried from
        // top to bottom, so the specific ones stand first. With no exception in flight, this
        // statement calls std::terminate.
        throw;
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlError(e, pid);
    } catch (const SdlExceptionBase& e) {
        reportException(pid, where, e);
    } catch (const std::exception& e) {
        reportText(pid, where, e.what());
    } catch (const char* text) {
        reportText(pid, where, text);
    } catch (...) {
        reportText(pid, where, "exception of unknown type");
    }
}

// The deliverer of a process whose lock was shared before its first delivery.
const char kSharedFirst = 0;
}  // namespace

void SdlProcessBase::reportFailure(const char* where) noexcept { reportCaught(mkProcessId, where); }

bool SdlProcessBase::failedHandling(SdlSignal& signal, bool traced, const HandOn* outer)
{
    reportFailure("inputSignal");
    // This must come before the outer hand-on is put back, because sendHandedOn works from the
    // mHandOn of this delivery. True tells the caller that the signal is no longer its own to
    // delete.
    const bool handedOn = sendHandedOn(signal);
    if (outer) mHandOn = *outer;
    endDelivery(traced);
    return handedOn;
}

void SdlProcessBase::fireMeasured(SdlSignal& signal, uint32_t entryStateId)
{
    // Taken before the handler runs, since the handler may change the state; the analysis gets the
    // state the signal arrived in.
    const char* stateName = mCurrentState.name();
    SdlStatsTimer deliveryTime;
    fireSignal(signal);
    if (deliveryTime.active())
        SdlStatsCollector::addStats(signal.mSignalId, getProcessNumber(), entryStateId, deliveryTime.elapsed());
    SdlService::postSignalAnalysis(this, stateName, signal);
}

// Out of the delivery's path, so the compare-and-swap's operand leaves the
// registers of the router's loop alone.
bool SdlProcessBase::claimDeliverer()
{
    // Null means no thread has delivered yet. One thread at most can win the exchange; it fails
    // too when shareLock has already put kSharedFirst there.
    const void* expected = nullptr;
    return mDeliverer.compare_exchange_strong(expected, &sdldelivery::tDelivererMark, std::memory_order_acq_rel);
}

void SdlProcessBase::shareLock()
{
    // Raised before the deliverer is examined, so deliveries that begin later see it and take the
    // lock; the wait below is for those begun earlier.
    mLockShared.store(true, std::memory_order_seq_cst);
    // A handler asking for its own process's lock would wait for itself.
    if (DeliveryLock::delivering(this)) return;
    const void* deliverer = mDeliverer.load(std::memory_order_acquire);
    // When the exchange fails, it loads the winner's mark into deliverer, so the test below still
    // notices a thread that claimed the process in between.
    if (deliverer == nullptr && mDeliverer.compare_exchange_strong(deliverer, &kSharedFirst, std::memory_order_acq_rel))
        deliverer = &kSharedFirst;
    // Only another thread than this one can be delivering without the lock now.
    if (deliverer != &kSharedFirst && deliverer != &sdldelivery::tDelivererMark) {
        SdlOS::rareSideBarrier();
        while (mUnlockedDepth.load(std::memory_order_acquire) != 0) SdlOS::yield();
    }
    // Pairs with the acquire load in processMutex, which then skips this method. The early return
    // above leaves it false, so a later call goes through the steps again.
    mLockSettled.store(true, std::memory_order_release);
}

bool SdlProcessBase::inputSignal(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts)
{
    // A delivery made from inside a handler has a hand-on of its own; the
    // outer one is kept aside only then, out of the usual path.
    if (mHandOn.signal != nullptr) return inputNested(signal, traceType, counts);
    return deliver<true>(signal, traceType, counts, nullptr);
}

bool SdlProcessBase::inputNested(SdlSignal* signal, SignalTraceType traceType, const SdlQueueCounts& counts)
{
    // Copied by value because the nested delivery reuses mHandOn. The pointer passed on stays
    // valid, as deliver finishes before this frame ends.
    const HandOn outer = mHandOn;
    return deliver<true>(signal, traceType, counts, &outer);
}

bool SdlProcessBase::fromDeadLink(const SdlSignal& signal)
{
    // A local sender has no link, so the link control is not asked about it.
    return !signal.mSenderPid.isLocal() &&
           sdllinkuse::with(
               [&](SdlLinkControlInterface& links) {
                   return links.getLinkServiceState(signal.mSenderPid.mSdlNodeId, signal.mSenderPid.mSdlAppId,
                                                    signal.mLinkInstance) != InService;
               },
               false);
}

void SdlProcessBase::traceDelivery(SdlSignal& signal, SignalTraceType traceType, const SdlQueueCounts& counts)
{
    // Starts at 1 so that an override which leaves the value alone still gets its trace.
    int32_t traceIt = 1;
    findTraceSettings(signal, &traceIt);
    if (traceIt == 0 || !tracing(signal)) return;
    if (signal.mSenderPid.isLocal())
        sdlRuntime().systemLog()->traceSignal(mCurrentState, signal, traceType, counts, traceIt);
    else
        sdlRuntime().systemLog()->traceIncomingRemoteSignal(mCurrentState, signal, traceType, counts, traceIt);
}

void SdlProcessBase::disposedOrSaved(SdlSignal& signal)
{
    if (tracing(signal)) {
        if (mSignalProcessState == Disposed) sdlRuntime().systemLog()->traceSignalDisposed(mCurrentState, signal);
        if (mSignalProcessState == Enqueued) sdlRuntime().systemLog()->traceSignalEnqueued(mCurrentState, signal);
    }
    if (mSignalProcessState != Enqueued) return;
    // The delivered signal may be deleted by its deliverer, so the queue needs a copy of its own.
    SdlSignal* copy = signal.createCopy();
    if (!copy) crashBecauseWeCannotCopySignal("NULL returned from signal create copy");
    SdlSaveSignal* saved = new SdlSaveSignal(copy);
    // A signal saved in state 3 is passed over while the process stays in 3 and offered again once
    // it is in, say, 4. Without the flag the list stays empty, and the next walk offers it
    // whatever the state.
    if (mIgnoreCurrentState) saved->ignoreStateIdList.push_back(mSaveSignalStateId);
    mSaveQueue.push_back(saved);
}

// Offers the saved signals to the state machine in the order they were saved, passing over entries
// that ignore the current state. Handled, disposed and throwing entries are removed; those saved
// again stay in place.
void SdlProcessBase::runSaveQueue()
{
    uint32_t expected = mCurrentState.id();
    auto it = mSaveQueue.begin();
    while (it != mSaveQueue.end()) {
        if (mStopped) break;
        // The state can differ from the expected one after a handler changed it and then saved the
        // signal again or threw. The walk ends there and the remaining entries stay queued.
        if (mCurrentState.id() != expected) return;
        SdlSaveSignal* entry = *it;
        if (entry->ignores(mCurrentState.id())) {
            ++it;
            expected = mCurrentState.id();
            continue;
        }
        SdlSignal& signal = *entry->sigPtr;
        if (signal.mSdlSignalTag.tagId == 0) freshTag(signal);
        SdlSystemLog::beginTraceBlock(&signal, mCurrentState.id(), SignalSaveQueue);
        if (tracing(signal)) sdlRuntime().systemLog()->traceQueuedSignal(mCurrentState, signal);
        const uint32_t before = mCurrentState.id();
        try {
            SdlOS::yield();
            // Reset before each handler call: a leftover Enqueued from the previous entry would
            // keep this one in the queue although it was handled.
            mSignalProcessState = Process;
            fireTimed(signal, before);
            if (mSignalProcessState == Enqueued) {
                if (tracing(signal)) sdlRuntime().systemLog()->traceSignalEnqueued(mCurrentState, signal);
                // The entry itself is kept, so no new copy is made; the state is added once at
                // most.
                if (mIgnoreCurrentState && !entry->ignores(mSaveSignalStateId))
                    entry->ignoreStateIdList.push_back(mSaveSignalStateId);
                SdlSystemLog::endTraceBlock();
                ++it;
                expected = before;
                continue;
            }
            SdlSystemLog::endTraceBlock();
            if (mSignalProcessState == Disposed && tracing(signal))
                sdlRuntime().systemLog()->traceSignalDisposed(mCurrentState, signal);
            it = mSaveQueue.erase(it);
            delete entry;
            // A new state may accept entries passed over before, so the walk starts again. With A
            // ignoring state 1 and B moving the process from 1 to 2, B is removed and A is offered
            // next.
            if (mCurrentState.id() != before) {
                expected = mCurrentState.id();
                it = mSaveQueue.begin();
            }
            continue;
        } catch (...) {
            // The failed signal is dropped below instead of being retried, so it cannot block the
            // entries behind it.
            reportCaught(mkProcessId, "runSaveQueue");
        }
        SdlSystemLog::endTraceBlock();
        it = mSaveQueue.erase(it);
        delete entry;
    }
    if (mStopped) clearSaveQueue();
}

SdlProcessId SdlProcessBase::startProcess()
{
    // Must come first: the trace and the start signal below both use this id, and sending to a
    // node or application id of 0 is refused.
    mkProcessId = SdlProcessControl::startProcess(this);
    if (sdlRuntime().systemLog()) {
        SdlProcessType parentType = SdlProcessControl::getProcessType(mkParent.mSdlProcessNumber);
        sdlRuntime().systemLog()->sdlProcessEventTrace(SdlSystemLog::Created, sdlProcessType, mkProcessId, parentType, mkParent);
    }
    if (sdlProcessType->startSignalRule == StartSignalRequired) {
        outputOwned(std::make_unique<SdlStartSig>(), mkProcessId, kHighPriority);
    }
    return mkProcessId;
}

void SdlProcessBase::traceStopping()
{
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
        sysLog->sdlProcessEventTrace(SdlSystemLog::Stopping, sdlProcessType, mkProcessId, sdlProcessType,
                                                       mkProcessId);
}

// The stop signal carries a raw pointer to this object, so nothing else may delete the process
// while the signal is queued.
void SdlProcessBase::sendProcessStop()
{
    auto stop = std::make_unique<SdlProcessStop>();
    stop->sdlProcessBase = this;
    stop->sdlProcessType = sdlProcessType;
    outputOwned(std::move(stop), mkProcessId, kNormalPriority);
}

void SdlProcessBase::stopProcess(bool sendStop)
{
    // The mutex is recursive, so a handler can stop its own process while its delivery already
    // holds the lock.
    SdlRecursiveMutexGuard guard(processMutex());
    if (mStopped) {
        if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
            sysLog->sdlErrorTrace("Process Stopped called twice. Ignoring second request.", nullptr,
                                                    nullptr);
        return;
    }
    // Set before the calls below, so a second stop made from within them returns early. It also
    // makes runSaveQueue break off and discard what is left.
    mStopped = true;
    sdllinkuse::with([&](SdlLinkControlInterface& links) { links.processStopped(mkProcessId); return true; }, false);
    SdlProcessControl::processStopped(mkProcessId);
    // Under this rule no stop signal is sent, whatever sendStop says, so the object is not deleted
    // by that route.
    if (sdlProcessType->processDisposalRule == SaveOnStop) {
        traceStopping();
        return;
    }
    if (!sendStop) return;
    if (sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & SdlSystemLog::traceCreate)) traceStopping();
    sendProcessStop();
}

// Records the verdict without freeing the signal; the delivery acts on it after the handler
// returns.
void SdlProcessBase::consumeSignal(SdlSignal&) { mSignalProcessState = Disposed; }

void SdlProcessBase::saveSignal(SdlSignal&, bool ignoreCurrentState)
{
    mSignalProcessState = Enqueued;
    mIgnoreCurrentState = ignoreCurrentState;
    // The state is noted now because sdlFireSignal may enter the next state as soon as the handler
    // returns, before the signal is put in the queue.
    if (ignoreCurrentState) mSaveSignalStateId = mCurrentState.id();
}

void SdlProcessBase::nextState(const SdlState& state)
{
    // kThisStateId is a marker for staying put, not a real state, and must never become the
    // current one.
    if (state.id() != kThisStateId) mCurrentState = state;
}

bool SdlProcessBase::getCallThrottlingFlag() const
{
    return sdlRuntime().router() ? sdlRuntime().router()->getCallThrottlingFlag() : false;
}

int SdlProcessBase::startTimer(SdlTimer& timer, long milliseconds)
{
    // The timer takes the tag of the signal being handled, which ties it to the same trace. This
    // happens even when there is no timer service and -1 is returned.
    static_cast<SdlSignalTagBase&>(timer.mSdlSignalTag) = SdlSystemLog::getCurSignalTag();
    if (!sdlRuntime().timers()) return -1;
    return sdlRuntime().timers()->add(mkProcessId, &timer, milliseconds);
}

void SdlProcessBase::stopTimer(SdlTimer& timer)
{
    if (sdlRuntime().timers()) sdlRuntime().timers()->remove(mkProcessId, &timer);
}

bool SdlProcessBase::activeTimer(SdlTimer& timer)
{
    // Without a timer service no timer counts as active.
    return sdlRuntime().timers() ? sdlRuntime().timers()->isActive(mkProcessId, &timer) : false;
}

bool SdlProcessBase::registerLinkStatus(const SdlLinkId& link)
{
    // The link control reports success as 0, which becomes true here.
    return sdllinkuse::with(
        [&](SdlLinkControlInterface& links) { return links.registerLinkStatus(mkProcessId, link) == 0; }, false);
}

bool SdlProcessBase::unregisterLinkStatus(const SdlLinkId& link)
{
    return sdllinkuse::with(
        [&](SdlLinkControlInterface& links) { return links.unregisterLinkStatus(mkProcessId, link) == 0; }, false);
}

void SdlProcessBase::mapTag(const char* key1, const char* value1, const char* key2, const char* value2,
                            const char* key3, const char* value3)
{
    // The pairs are attached to the tag of the signal being handled on this call; without a log
    // they are dropped.
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
        sysLog->traceTagMap(mkProcessId, SdlSystemLog::getCurSignalTag(), key1, value1, key2,
                                              value2, key3, value3);
}
