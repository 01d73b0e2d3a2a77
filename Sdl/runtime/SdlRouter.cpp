#include "Sdl/runtime/SdlRouter.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

#include "Sdl/runtime/SdlDelivery.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlPerfMon.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlStats.h"
#include "Sdl/runtime/SdlThreadMonitor.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

namespace {
SdlSystemLog* log() { return sdlRuntime().systemLog(); }

// The longest the network thread's wake-up waits behind further handlings.
constexpr std::chrono::microseconds kHeldRun{100};
// A batch of handlings that took longer is halved, a shorter one doubled.
constexpr std::chrono::microseconds kShortBatch{20};
// The name of a longest batch of signals of several kinds.
constexpr const char* kSeveralSignals = "several signals";

void errorTrace(const char* text, const SdlSignal* signal, const char* state)
{
    if (log()) log()->sdlErrorTrace(text, signal, state);
}

[[gnu::always_inline]] inline bool traceIsOn()
{
    SdlRuntime& rt = sdlRuntime();
    return rt.trace().on.load(std::memory_order_relaxed) && rt.systemLog();
}

bool traced(const SdlSignal& s)
{
    SdlRuntime& rt = sdlRuntime();
    return rt.trace().on.load(std::memory_order_relaxed) && rt.systemLog() &&
           (s.traceFlag() & rt.trace().typeFlags.load(std::memory_order_relaxed)) != 0;
}
}  // namespace

SdlRouter::SdlRouter(SdlMsgQueueType type, SdlPerfMon* monitor)
    : sdlMsgQueue(type), mRing(dynamic_cast<SdlMsgQueueCirc*>(&sdlMsgQueue.queue())), sdlPerfMon(monitor)
{
    // No sender waits on the router within its own handling.
    sdlMsgQueue.queue().letWakesWaitForDeliveries();
    if (monitor) {
        monitor->attachQueue(&sdlMsgQueue.queue());
        SdlService::addSdlPerfMonQueue(monitor);
    }
}

SdlRouter::~SdlRouter() { stop(); }

void SdlRouter::enqueueAny(SdlSignal* signal)
{
    SdlRuntime& rt = sdlRuntime();
    const SdlProcessId& d = signal->mDestinationPid;
    const bool local = d.isLocal();
    if (local) {
        // Each service pointer is read once: another thread may clear it meanwhile.
        const SdlServiceRoute route = rt.serviceRoute(d.mSdlProcessNumber);
        if (route == kRouteNetwork) {
            if (auto* net = rt.networkService()) {
                net->enqueueSignal(signal);
                return;
            }
        }
        // Its start and its stop are the router's: the stop deletes the process.
        if (route == kRouteLinkControl && signal->mSignalId != SdlStartSig::myType.id &&
            signal->mSignalId != SdlProcessStop::myType.id) {
            if (sdllinkuse::with([&](SdlLinkControlInterface& links) { links.enqueueSignal(signal); return true; },
                                 false))
                return;
        }
        if (d.mSdlProcessNumber == kResolverServiceNumber) {
            if (auto* resolver = rt.resolverService()) {
                resolver->enqueueSignal(signal);
                return;
            }
        }
    }
    if (signal->mSignalId == SdlProcessStop::myType.id) {
        signal->mPriority = kDeletePriority;
    } else if (local) {
        // A threaded process's queue is all the router thread would hand the
        // signal to: written at once, it keeps its order and priority and
        // spares a hop. The stop stays here, for the deletion is the router's.
        try {
            if (SdlThreadedProcess::enqueueForThread(signal)) return;
        } catch (...) {
            reportCaught();
            delete signal;
            return;
        }
    }
    // From the router's own thread: its own ring, no lock and no wake.
    const bool ok = tSdlRouterHere.router == this ? mRing->enqueueOwn(signal, signal->mPriority)
                                                  : sdlMsgQueue.enqueueSignal(signal, signal->mPriority);
    if (!ok) delete signal;
}

bool SdlRouter::startScheduler()
{
    mStopped = false;
    mRunning = true;
    {
        // An input attached before: looked at as soon as the thread runs.
        std::lock_guard<std::mutex> g(mInputMutex);
        if (mInput) mInputBits.fetch_or(~uint64_t{0}, std::memory_order_release);
    }
    if (!mThread.start(schedulerInit, this)) {
        mRunning = false;
        errorTrace("Unable to start the scheduler thread.", nullptr, nullptr);
        return false;
    }
    return true;
}

void SdlRouter::stop()
{
    if (!mRunning) return;
    mStopped = true;
    sdlMsgQueue.wakeup();
    mThread.join();
    std::printf("SDL Router longest handling: %lld ms, Signal: %s\n",
                static_cast<long long>(longestHandlingMicros() / 1000), longestHandlingSignal());
}

void* SdlRouter::schedulerInit(void* router)
{
    {
        SdlThreadMonitor monitor("SDLRouter");
        SdlSystemLog::createTraceBlock();
        // Every event passes through this thread: woken, it runs at once.
        SdlThreadedProcess::askEventTurnsFor("the router");
        SdlSystemLog::waitBrieflyForLinesOnThisThread();
        static_cast<SdlRouter*>(router)->scheduler();
        SdlSystemLog::deleteTraceBlock();
    }
    static_cast<SdlRouter*>(router)->mRunning = false;
    return nullptr;
}

template <class Queue>
void SdlRouter::runFrom(Queue& queue, SdlSignal* signal)
{
    // The clock is read once a batch of handlings, not once a signal: a
    // run starts with batches of one, which grow while they stay short.
    const auto runStart = std::chrono::steady_clock::now();
    auto batchStart = runStart;
    size_t batchSize = 1;
    size_t inBatch = 0;
    const char* names[kMostBatched];
    // Closes the batch; true when the run has had its time.
    const auto closeBatch = [&] {
        const auto now = std::chrono::steady_clock::now();
        const auto spent = now - batchStart;
        noteBatch(names, inBatch, std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
        if (spent > kShortBatch) batchSize = batchSize > 1 ? batchSize / 2 : 1;
        else if (inBatch == batchSize && batchSize < kMostBatched) batchSize *= 2;
        batchStart = now;
        inBatch = 0;
        return now - runStart >= kHeldRun;
    };
    for (;;) {
        names[inBatch++] = signal->mSignalName;
        handle(signal);
        // A stop is seen as a batch closes: within a batch of handlings
        // at most, and at once after a long one.
        if (inBatch == batchSize && (closeBatch() || mStopped)) return;
        // The take notes the empty queues itself.
        signal = queue.takeWaiting();
        // Input that came during the run continues it.
        if (!signal && takeInput()) signal = queue.takeWaiting();
        if (!signal) {
            if (inBatch > 0) closeBatch();
            return;
        }
    }
}

void SdlRouter::scheduler()
{
    if (mRing) tSdlRouterHere = SdlRouterHere{this, mRing};
    char text[64];
    std::snprintf(text, sizeof text, "SDL Router Services started. ThreadId: 0x%lx", SdlOS::threadId());
    errorTrace(text, nullptr, nullptr);
    while (!mStopped) {
        // Handlings that follow one another while signals wait hand their
        // writes to the network thread with one wake-up, for a short while
        // at most: its own wake-up per handling cost more than the writes.
        SdlHeldWakes::Delivery run;
        // Input read on this thread goes into its own ring, inside the run:
        // the frames it leads to leave with the run's.
        const bool tookInput = takeInput();
        SdlSignal* signal = waitForWork(tookInput);
        if (!signal) continue;
        // Each handling of the run names its signal in the record.
        SdlLastDelivery& last = sdlRuntime().lastDelivery();
        last.local.store(true, std::memory_order_relaxed);
        if (mRing) runFrom(*mRing, signal);
        else runFrom(sdlMsgQueue.queue(), signal);
        last.local.store(false, std::memory_order_relaxed);
    }
    if (mSleepsOnSignals) mRing->stopSleepingOnSignals();
    mSleepsOnSignals = false;
    // The notices were this thread's: a thread started again holds them
    // itself, and its input is told of it (its notices directed there).
    mNoticesHeld = false;
    {
        std::lock_guard<std::mutex> g(mInputMutex);
        mInputAttached = false;
    }
    tSdlRouterHere = SdlRouterHere{};
}

SdlSignal* SdlRouter::waitForWork(bool afterInput)
{
    // The input's notices reach this thread only here: one that came during
    // the run is taken as the wait starts, and one that comes as it ends
    // still finds the thread waiting. Right after a take of the input that
    // left signals, the take cannot wait: its notices wait for the next.
    // A queue that takes the notices in its sleeps needs no opening.
    mWaiting.store(true, std::memory_order_relaxed);
    const bool open = mNoticesHeld && !mSleepsOnSignals && !(afterInput && mRing->queued() > 0) &&
                      pthread_sigmask(SIG_UNBLOCK, &mNotices, nullptr) == 0;
    SdlSignal* signal = take();
    if (open) pthread_sigmask(SIG_BLOCK, &mNotices, nullptr);
    mWaiting.store(false, std::memory_order_relaxed);
    return signal;
}

bool SdlRouter::attachInput(SdlRouterInput* input)
{
    if (!input || !mRing) return false;
    {
        std::lock_guard<std::mutex> g(mInputMutex);
        if (mInput) return false;
        mInput = input;
        mInputAttached = false;
    }
    // Every bit, so that the thread looks at once and is told first.
    noteInputReady(~uint64_t{0});
    return true;
}

void SdlRouter::detachInput(SdlRouterInput* input)
{
    std::lock_guard<std::mutex> g(mInputMutex);
    if (mInput != input) return;
    mInput = nullptr;
    mInputAttached = false;
}

void SdlRouter::noteInputReady(uint64_t bits)
{
    mInputBits.fetch_or(bits, std::memory_order_release);
    if (mRing) mRing->wakeup();
}

bool SdlRouter::takeInputNow()
{
    std::lock_guard<std::mutex> g(mInputMutex);
    const uint64_t bits = mInputBits.exchange(0, std::memory_order_acquire);
    if (!mInput) return false;
    if (!mInputAttached) {
        mInputAttached = true;
        holdNotices(mInput->noticeSignal(), mInput->noticeBits());
        mInput->attached();
    }
    if (bits) mInput->take(bits);
    return true;
}

void SdlRouter::holdNotices(int signal, SdlRouterInput::NoticeBits bits)
{
    if (mNoticesHeld || signal <= 0) return;
    sigemptyset(&mNotices);
    sigaddset(&mNotices, signal);
    // The kernel's word that a queue of such notices overflowed.
    sigaddset(&mNotices, SIGIO);
    mNoticesHeld = pthread_sigmask(SIG_BLOCK, &mNotices, nullptr) == 0;
    if (!mNoticesHeld || !bits) return;
    mNoticeBits = bits;
    mSleepsOnSignals = mRing->sleepOnSignals(mNotices, wakeSignal(), &SdlRouter::noticeTaken, this);
}

void SdlRouter::noticeTaken(const siginfo_t& info, void* router)
{
    auto* self = static_cast<SdlRouter*>(router);
    self->noteInputReady(self->mNoticeBits(info));
}

bool SdlRouter::deliverOne()
{
    SdlSignal* signal = take();
    if (!signal) return false;
    const char* name = signal->mSignalName;
    const auto began = std::chrono::steady_clock::now();
    SdlLastDelivery& last = sdlRuntime().lastDelivery();
    last.local.store(true, std::memory_order_relaxed);
    {
        // The network thread hears of the writes this handling asks for once, at its end.
        SdlHeldWakes::Delivery held;
        handle(signal);
    }
    last.local.store(false, std::memory_order_relaxed);
    noteBatch(&name, 1,
              std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count());
    return true;
}

SdlSignal* SdlRouter::take()
{
    SdlQueueSizes sizes;
    SdlSignal* signal = sdlMsgQueue.getSignalFromAQueue(sizes);
    if (signal) sdlMsgQueue.queue().noteIfHitZero();
    return signal;
}

SdlQueueCounts SdlRouter::countsNow()
{
    const SdlMsgQueueBase& q = sdlMsgQueue.queue();
    SdlQueueCounts c;
    c.high = q.size(kHighPriority);
    c.normal = q.size(kNormalPriority);
    c.low = q.size(kLowPriority);
    c.lowest = q.size(kLowestPriority);
    c.lazy = q.size(kLazyPriority);
    c.dbUpdate = q.size(kDbUpdatePriority);
    return c;
}

namespace {
// Hands a signal to its local process; false when there is none.
inline bool deliverLocal(SdlSignal* signal, bool& deleteIt, SignalTraceType traceType, const SdlQueueCounts& counts)
{
    sdlRuntime().lastDelivery().begin(signal->mSignalId, signal->mDestinationPid);
    SdlProcessBase* process = SdlProcessControl::getProcessInstance(signal->mDestinationPid);
    if (!process) {
        deleteIt = true;
        return false;
    }
    deleteIt = process->inputSignal(signal, traceType, counts);
    return true;
}
}  // namespace

bool SdlRouter::callProcess(SdlSignal* signal, bool& deleteIt, SignalTraceType traceType,
                            const SdlQueueCounts& counts)
{
    return deliverLocal(signal, deleteIt, traceType, counts);
}

namespace {
// The queue's sizes a delivery is given while the trace is off.
constexpr SdlQueueCounts kNoCounts{};
}  // namespace

inline void SdlRouter::handle(SdlSignal* signal)
{
    // A signal for a local process while the trace is off, the most of
    // them, goes the short way; a stop, a remote one or one traced the
    // whole way of handleAny. A stop is queued at the delete priority
    // (enqueueAny), so the priority tells it.
    if (signal->mPriority == kDeletePriority || !signal->mDestinationPid.isLocal() || traceIsOn()) {
        handleAny(signal);
        return;
    }
    bool deleteIt = true;
    try {
        const SdlProcessId& to = signal->mDestinationPid;
        sdlRuntime().lastDelivery().begin(signal->mSignalId, to);
        if (SdlProcessBase* process = SdlProcessControl::getProcessInstance(to)) {
            // A process no thread of its own runs takes it inline.
            deleteIt = process->hasOwnThread() ? process->inputSignal(signal, SignalRouterThread, kNoCounts)
                                               : process->deliverFromRouter(signal);
        } else {
            noProcessFor(*signal);
        }
    } catch (...) {
        reportCaught();
    }
    if (deleteIt) delete signal;
}

void SdlRouter::noProcessFor(SdlSignal& signal)
{
    errorTrace("Destination process does not exist", &signal, "NA");
    if (signal.mSignalId != SdlProcessNE::myType.id) answerMissing(signal);
}

void SdlRouter::handleAny(SdlSignal* signal)
{
    // The queue's sizes are for the trace alone.
    const SdlQueueCounts counts = traceIsOn() ? countsNow() : SdlQueueCounts{};
    bool deleteIt = true;
    try {
        if (signal->mSignalId == SdlProcessStop::myType.id) {
            SdlProcessStop* stop = static_cast<SdlProcessStop*>(signal);
            // The deletion waits for the process's lock: named, should it never come.
            sdlRuntime().lastDelivery().begin(signal->mSignalId, signal->mDestinationPid);
            SdlState noted = stop->sdlProcessBase ? stop->sdlProcessBase->currentState() : SdlState::start;
            if (stop->sdlProcessBase) deleteProcess(stop->sdlProcessBase);
            if (traced(*signal)) log()->traceSignal(noted, *signal, SignalRouterThread, counts, 1);
        } else if (signal->mDestinationPid.isLocal()) {
            if (!deliverLocal(signal, deleteIt, SignalRouterThread, counts)) {
                noProcessFor(*signal);
                deleteIt = true;
            }
        } else {
            if (traced(*signal)) log()->traceOutgoingRemoteSignal(*signal, counts, 1);
            SdlLastDelivery& last = sdlRuntime().lastDelivery();
            last.begin(signal->mSignalId, signal->mDestinationPid);
            last.tcp.store(true, std::memory_order_relaxed);
            SdlLinkControlInterface* links = sdlRuntime().linkControl();
            int32_t rc = links ? links->send(signal) : NotFound;
            last.tcp.store(false, std::memory_order_relaxed);
            if (rc == 0) {
                deleteIt = false;
            } else {
                errorTrace("Remote SdlLink not active", signal, "NA RemoteSignal");
            }
        }
    } catch (...) {
        reportCaught();
    }
    if (deleteIt) delete signal;
}

void SdlRouter::noteBatch(const char* const* names, size_t count, int64_t micros)
{
    // Only the router thread writes; readers take the pair as it comes.
    if (count == 0 || micros <= mLongestUs.load(std::memory_order_relaxed)) return;
    // A batch of several is one handling's upper bound; it is named by its
    // signal when all were of one kind.
    const char* name = names[0] ? names[0] : "";
    for (size_t i = 1; i < count; ++i)
        if (names[i] != names[0]) name = kSeveralSignals;
    mLongestName.store(name, std::memory_order_relaxed);
    mLongestUs.store(micros, std::memory_order_relaxed);
    if (micros < kTracedHandlingUs) return;
    char text[400];
    int at = std::snprintf(text, sizeof text, "SDL Router longest handling so far: %lld ms, Signal: %s",
                           static_cast<long long>(micros / 1000), name);
    if (name == kSeveralSignals)
        for (size_t i = 0; i < count && at > 0 && static_cast<size_t>(at) < sizeof text; ++i)
            at += std::snprintf(text + at, sizeof text - static_cast<size_t>(at), "%s%s", i ? ", " : " (",
                                names[i] ? names[i] : "");
    if (name == kSeveralSignals && at > 0 && static_cast<size_t>(at) + 1 < sizeof text) {
        text[at] = ')';
        text[at + 1] = 0;
    }
    errorTrace(text, nullptr, nullptr);
}

void SdlRouter::reportCaught() noexcept
{
    char t[1024];
    try {
        throw;
    } catch (const SdlExceptionBase& e) {
        std::snprintf(t, sizeof t, "SDL exception caught in SdlRouter. ErrorCode: %d, Description: %s", e.mErrorId,
                      e.mMessage);
    } catch (const std::exception& e) {
        std::snprintf(t, sizeof t, "Exception caught in SdlRouter. Description: %s", e.what());
    } catch (const char* thrown) {
        std::snprintf(t, sizeof t, "Exception caught in SdlRouter. Description: %s", thrown ? thrown : "");
    } catch (...) {
        std::snprintf(t, sizeof t, "Exception caught in SdlRouter. Description: exception of unknown type");
    }
    errorTrace(t, nullptr, nullptr);
}

void SdlRouter::answerMissing(SdlSignal& undelivered)
{
    SdlProcessNE* ne = new SdlProcessNE();
    ne->setSrcSignal(undelivered.mSignalId, undelivered.mSignalName);
    ne->mSdlSignalTag = undelivered.mSdlSignalTag;
    ne->mSenderPid = undelivered.mDestinationPid;
    ne->mDestinationPid = undelivered.mSenderPid;
    ne->mPriority = kHighPriority;
    if (ne->mDestinationPid.isLocal()) {
        enqueueSignal(ne);
        return;
    }
    SdlLinkControlInterface* links = sdlRuntime().linkControl();
    if (!links || links->send(ne) != 0) {
        errorTrace("Remote SdlLink not active", ne, "NA RemoteSignal");
        delete ne;
    }
}

void SdlRouter::deleteProcess(SdlProcessBase* process)
{
    process->processMutex().lock();
    process->processMutex().unlock();
    delete process;
}

void SdlRouter::route(const SdlProcessId& sender, const SdlProcessId& destination, const SdlSignalTagBase& tag,
                      SignalPriority priority, SdlSignal& signal)
{
    if (destination.mSdlNodeId == 0 || destination.mSdlAppId == 0) {
        signal.mSenderPid = sender;
        errorTrace("Destination NodeId or AppId == 0", &signal, "NA");
        return;
    }
    SdlStatsTimer copyTime;
    SdlSignal* copy = signal.createCopy();
    if (copyTime.active() && copy) SdlStatsCollector::addCreateCopyStats(signal.mSignalId, copyTime.elapsed());
    if (!copy) {
        signal.mSenderPid = sender;
        signal.mDestinationPid = destination;
        errorTrace("NULL signal createCopy()", &signal, "NA");
        return;
    }
    static_cast<SdlSignalTagBase&>(copy->mSdlSignalTag) = tag;
    copy->mPriority = priority;
    copy->mSenderPid = sender;
    copy->mDestinationPid = destination;
    enqueueSignal(copy);
}

bool SdlRouter::getCallThrottlingFlag() const { return sdlPerfMon ? sdlPerfMon->getCallThrottlingFlag() : false; }
