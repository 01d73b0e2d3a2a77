#include "Sdl/net/SdlNetworkService.h"

#include "Sdl/net/SdlNetNumbers.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/signalfd.h>
#include <sys/uio.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlServicePacing.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/net/SdlTCP.h"
#include "Sdl/net/SdlUDP.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

int SdlNetworkService::mTLSHandshakeTimeout = 0;
bool SdlNetworkService::mDoSFlag = false;
SdlNetworkService* SdlNetworkService::mInstance = nullptr;
int (*SdlNetworkService::mSetScheduling)(pthread_t, int, const sched_param*) = pthread_setschedparam;
SdlSignalTypeNoCreate SdlAsyncOpSignal::myType("SdlAsyncOperation");

namespace {
// The service thread of the running service, for the signal handler.
std::atomic<pid_t> gServiceTid{0};

// Socket protocol registry.
SdlRecursiveMutex& factoryMutex()
{
    static SdlRecursiveMutex m;
    return m;
}
SdlSocketProtocolFactory* gFactories[32] = {};
int gNextFactory = 0;

// The signals the service thread keeps blocked and takes with sigwaitinfo.
const sigset_t& readinessSignals()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGRTMAX);
        sigaddset(&s, SIGIO);
        return s;
    }();
    return set;
}

// The process of the service thread, read when it starts rather than on every wake-up.
std::atomic<pid_t> gServicePid{0};

int signalThread(pid_t tid, int sig) { return static_cast<int>(syscall(SYS_tgkill, gServicePid.load(), tid, sig)); }
}  // namespace

// Readiness is directed at the service thread, which keeps these signals
// blocked; a notice that reaches another thread (a descriptor registered
// before the thread ran, or one addressed to the whole process) is passed on
// as the overflow notice, so every descriptor is polled and none is lost.
void sdlNetSigpollHandler(int, siginfo_t*, void*) { SdlNetworkService::pollEverything(); }

void SdlNetworkService::pollEverything()
{
    int saved = errno;
    pid_t tid = gServiceTid.load();
    if (tid > 0) signalThread(tid, SIGIO);
    errno = saved;
}

// A kernel notice's code is not ours to make; a queued one names the
// descriptor in its value instead.
void SdlNetworkService::passOnNotice(int fd)
{
    const int saved = errno;
    const pid_t tid = gServiceTid.load();
    siginfo_t info{};
    info.si_signo = SIGRTMAX;
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_int = fd;
    const bool passed = tid > 0 && syscall(SYS_rt_tgsigqueueinfo, gServicePid.load(), tid, SIGRTMAX, &info) == 0;
    errno = saved;
    if (!passed) pollEverything();
}

void SdlMessageBlock::init(size_t size)
{
    delete[] buf;
    addr = sockaddr_storage{};
    addrLen = 0;
    bufSize = size;
    rdPtr = wrPtr = 0;
    buf = new char[size + 1];
    buf[0] = '\0';
}

const char* SdlAsyncOperation::name(int32_t type)
{
    static const char* const names[] = {"AsyncWrite", "AsyncRead", "AsyncSendfile", "AsyncClosed", "AsyncListen", "AsyncConnect"};
    return type >= 0 && type <= 5 ? names[type] : "Undefined";
}

void AsyncSocket::cleanup()
{
    delete mWriteOperation;
    delete mReadOp;
    delete mListenOp;
    delete mConnectOperation;
    mWriteOperation = mReadOp = mListenOp = mConnectOperation = nullptr;
}

// The service's queue has no bound, whatever the runtime's queue kind: a
// write asked for is never refused, as the connections' own queues hold
// what their peers have not read yet. A bounded ring dropped the frames of
// a burst the service thread had not caught up with.
SdlNetworkService::SdlNetworkService(SdlMsgQueueType) : sdlMsgQueue(kMsgQueueList)
{
    orderOfTaking(static_cast<SdlMsgQueueList&>(sdlMsgQueue.queue()));
    mInstance = this;
    addProtocolFactory(&sdlUDPProtocolFactory);
}

namespace {
std::atomic<SdlNetworkService::ServiceCreator> gSecureServiceCreator{nullptr};
std::atomic<SdlNetworkService::ProcessNumbers> gSecureProcessNumbers{nullptr};
}

void SdlNetworkService::setSecureServiceCreator(ServiceCreator create, ProcessNumbers numbers)
{
    gSecureProcessNumbers = numbers;
    gSecureServiceCreator = create;
}

void SdlNetworkService::routeSocketProcesses()
{
    mRoutedNumbers = {
        SdlTCPService::myType()->sdlProcessNumber,    SdlTCPListener::myType()->sdlProcessNumber,
        SdlTCPConnector::myType()->sdlProcessNumber,  SdlTCPConnection::myType()->sdlProcessNumber,
        SdlUDPService::myType()->sdlProcessNumber,    SdlUDPListener::myType()->sdlProcessNumber,
        SdlUDPConnector::myType()->sdlProcessNumber,  SdlUDPConnection::myType()->sdlProcessNumber,
    };
    if (const ProcessNumbers secure = gSecureProcessNumbers) {
        for (uint32_t n : secure()) mRoutedNumbers.push_back(n);
    }
    for (uint32_t n : mRoutedNumbers) sdlRuntime().registerServiceProcess(n, kRouteNetwork);
}

SdlNetworkService::~SdlNetworkService() { stop(); }

void SdlNetworkService::stop()
{
    if (std::exchange(mEnded, true)) return;
    mIsStopped = true;
    sdlMsgQueue.wakeup();
    if (const pid_t tid = mThreadTid) signalThread(tid, SIGRTMAX);
    if (mThread.joinable()) mThread.join();
    if (mLookNotices >= 0) close(std::exchange(mLookNotices, -1));
    // A late writer's wake goes to no thread: the id may be another's by now.
    pid_t ours = mThreadTid.exchange(0);
    if (ours) gServiceTid.compare_exchange_strong(ours, 0);
    {
        // A connection that the router's thread still runs may forget its
        // socket meanwhile.
        SdlRecursiveMutexGuard g(mAsyncMutex);
        for (auto& e : mAsyncSocketList) delete e.second;
        mAsyncSocketList.clear();
    }
    // The service processes it created end with it.
    for (const SdlProcessId& id : {mSdlTCPServicePid, mSdlSSLTCPServicePid, mSdlUDPServicePid}) {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(id)) {
            SdlProcessControl::processStopped(id);
            delete p;
        }
    }
    for (uint32_t n : mRoutedNumbers) sdlRuntime().unregisterServiceProcess(n, kRouteNetwork);
    mRoutedNumbers.clear();
    if (mInstance == this) mInstance = nullptr;
}

SdlProcessId SdlNetworkService::myId() const { return SdlProcessId(kNetworkServiceNumber, 1); }

const char* SdlNetworkService::get_family(int family)
{
    return family == AF_INET6 ? "AF_INET6" : family == AF_INET ? "AF_INET" : "AF_UNSPEC";
}

AsyncSocket* SdlNetworkService::find(int fd)
{
    auto it = mAsyncSocketList.find(fd);
    return it == mAsyncSocketList.end() ? nullptr : it->second;
}

size_t SdlNetworkService::registeredCount()
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    return mAsyncSocketList.size();
}

bool SdlNetworkService::addProtocolFactory(SdlSocketProtocolFactory* factory)
{
    SdlRecursiveMutexGuard g(factoryMutex());
    if (!factory || getSocketProtocolFactory(factory->name()) || gNextFactory >= 32) return false;
    gFactories[gNextFactory++] = factory;
    return true;
}

SdlSocketProtocolFactory* SdlNetworkService::getSocketProtocolFactory(const char* name)
{
    static SdlDefaultSocketProtocolFactory defaultFactory;
    if (!name || !*name) return &defaultFactory;
    for (int i = 0; i < gNextFactory; ++i)
        if (std::strcmp(gFactories[i]->name(), name) == 0) return gFactories[i];
    return nullptr;
}

bool SdlNetworkService::raiseToRealtime(const char* threadName)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    int rc = mSetScheduling(pthread_self(), SCHED_FIFO, &param);
    if (rc == 0) return true;
    SdlNetTrace::errorf("Real-time scheduling refused for %s (%s); running with normal scheduling.", threadName,
                        std::strerror(rc));
    return false;
}

// ---- queueing and the reader thread ----

void SdlNetworkService::orderOfTaking(SdlMsgQueueList& queue)
{
    queue.boundWaitBehind(kLowPriority, kCompletionsPerNewSignal);
}

void SdlNetworkService::enqueueSignal(SdlSignal* signal)
{
    int32_t priority = kLowestPriority;
    if (signal->mSignalId == SdlProcessStop::myType.id) {
        priority = kDeletePriority;
    } else if (signal->mSignalId == SdlWriteReq::myType.id &&
               sdlRuntime().serviceRoute(signal->mSenderPid.mSdlProcessNumber) == kRouteLinkControl) {
        const SdlDataBuffer& b = static_cast<SdlWriteReq*>(signal)->sdlDataBuffer;
        uint32_t type = 3;
        if (b.length() >= 8) std::memcpy(&type, b.data() + 4, 4);
        if (type != 3) priority = kHighPriority;
    }
    signal->mPriority = static_cast<SignalPriority>(priority);
    if (!sdlMsgQueue.enqueueSignal(signal, priority)) {
        delete signal;
        return;
    }
    // Asked by a handler on the router's thread: woken once, when it ends.
    if (this == mInstance && SdlHeldWakes::hold(&wakeInstance)) return;
    wakeServiceThread();
}

void SdlNetworkService::wakeInstance()
{
    if (SdlNetworkService* net = mInstance) net->wakeServiceThread();
}

void SdlNetworkService::postAsyncOp(SdlAsyncOperation* op)
{
    SdlAsyncOpSignal* s = new SdlAsyncOpSignal(op);
    s->mPriority = kLowPriority;
    if (!sdlMsgQueue.enqueueSignal(s, kLowPriority)) {
        delete s;
        return;
    }
    wakeServiceThread();
}

void SdlNetworkService::wakeServiceThread()
{
    // Pairs with the thread's own store before its last look at the queue:
    // either it sees the signal just queued or this sees it asleep. The
    // fence keeps the look at the flag behind the writes that queued it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!mSleeping.load() || !mSleeping.exchange(false)) return;
    if (const pid_t tid = mThreadTid) signalThread(tid, SIGRTMAX);
}

bool SdlNetworkService::queueEmpty()
{
    const SdlMsgQueueBase& q = sdlMsgQueue.queue();
    for (int32_t p = 0; p < kNumPriorities; ++p)
        if (q.size(p) > 0) return false;
    return true;
}

void SdlNetworkService::deliverQueued()
{
    SdlQueueSizes sizes;
    SdlSignal* s = sdlMsgQueue.getSignalFromAQueue(sizes);
    if (!s) return;
    try {
        if (s->mSignalId == SdlAsyncOpSignal::myType.id) {
            SdlAsyncOpSignal* a = static_cast<SdlAsyncOpSignal*>(s);
            SdlAsyncOperation* op = a->mOp;
            a->mOp = nullptr;
            delete s;
            processAsyncOperation(op);
        } else if (s->mSignalId == SdlProcessStop::myType.id) {
            processStopSignal(s);
        } else {
            processSdlSignal(s, sizes.priority >= 0 ? sizes.size[sizes.priority] : 0);
        }
    } catch (...) {
        // A handler's failure must not end the service thread.
    }
}

void SdlNetworkService::openNoticeDescriptors()
{
    mLookNotices = signalfd(-1, &readinessSignals(), SFD_CLOEXEC | SFD_NONBLOCK);
    if (mLookNotices >= 0) return;
    SdlNetTrace::errorf("Unable to open a signal descriptor (%s); readiness notices are taken one at a time.",
                        std::strerror(errno));
}

bool SdlNetworkService::ReadinessBatch::seenBefore(size_t at) const
{
    for (size_t i = 0; i < at; ++i)
        if (fds[i] == fds[at]) return true;
    return false;
}

bool SdlNetworkService::noticeAgain(int fd)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!s || s->mProtocol != kSdlProtocolTCP || s->mListenOp) return false;
    // What the look left unread (a close behind the last bytes) is read at the next request.
    s->mMayRead = true;
    return true;
}

namespace {
// A kernel notice names its descriptor, and one passed on by another thread
// carries it as its value; a wake-up names none.
template <class Notice>
void noteNotice(int signo, int code, int fd, int value, Notice& batch)
{
    if (signo == SIGIO)
        batch.overflow = true;
    else if (code > 0)
        batch.fds[batch.count++] = fd;
    else if (code == SI_QUEUE)
        batch.fds[batch.count++] = value;
}
}  // namespace

bool SdlNetworkService::readNotices(bool wait, ReadinessBatch& batch)
{
    // The wait is a signal wait, never a read of the signal descriptor: a
    // sleeper there wakes for every signal any thread of the process takes
    // (the link control's readiness among them), to find none of its own.
    if (wait || mLookNotices < 0) {
        siginfo_t info;
        const timespec none{0, 0};
        const int sig = wait ? sigwaitinfo(&readinessSignals(), &info) : sigtimedwait(&readinessSignals(), &info, &none);
        if (sig < 0) return false;
        noteNotice(sig, info.si_code, info.si_fd, info.si_value.sival_int, batch);
        if (mLookNotices < 0) {
            batch.full = true;
            return true;
        }
    }
    signalfd_siginfo notices[kNoticesPerTake];
    const size_t room = kNoticesPerTake - batch.count;
    const ssize_t n = read(mLookNotices, notices, room * sizeof notices[0]);
    const size_t taken = n > 0 ? static_cast<size_t>(n) / sizeof notices[0] : 0;
    if (taken == 0) return wait;
    batch.full = taken == room;
    for (size_t i = 0; i < taken; ++i)
        noteNotice(static_cast<int>(notices[i].ssi_signo), notices[i].ssi_code, static_cast<int>(notices[i].ssi_fd),
                   notices[i].ssi_int, batch);
    return true;
}

bool SdlNetworkService::takeReadiness(bool wait)
{
    ReadinessBatch batch;
    const bool taken = readNotices(wait, batch);
    // Awake again: what the notices lead to is queued without a wake-up.
    if (wait) mSleeping = false;
    if (!taken) {
        if (!wait) ++mEmptyLooks;
        return false;
    }
    ++mReadinessTakes;
    if (batch.overflow) {
        pollAll();
        return true;
    }
    // A connected stream is looked at once for all its notices of the batch:
    // the look reads and writes all it can, and bytes that come after it
    // bring a notice of their own. A listener or a datagram socket takes one
    // connection or datagram per notice, so each of its notices is served.
    for (size_t i = 0; i < batch.count; ++i)
        if (!batch.seenBefore(i) || !noticeAgain(batch.fds[i])) processFd(batch.fds[i]);
    return batch.full;
}

void SdlNetworkService::serviceThread()
{
    SdlSystemLog::createTraceBlock();
    SdlServicePacing pacing;
    // What a run of deliveries sends to other threads (a burst of accepted
    // connections for their owner, frames read for their sessions) wakes
    // each of them once, when the run pauses to flush or look, or ends.
    std::optional<SdlHeldWakes::Delivery> run;
    while (!mIsStopped) {
        if (!queueEmpty()) {
            if (!run) run.emplace();
            deliverQueued();
            const SdlServicePacing::Step step = pacing.delivered(SdlServicePacing::Clock::now());
            if (step.flush || step.look) run.reset();
            if (step.flush) flushDeferred();
            if (step.look) {
                // The turns a look hands to other threads (owned streams'
                // notices) wake each thread once, when the look ends.
                SdlHeldWakes::Delivery look;
                while (!mIsStopped && takeReadiness(false)) {
                }
            }
            continue;
        }
        run.reset();
        pacing.emptied();
        flushDeferred();
        if (!queueEmpty()) continue;
        mSleeping = true;
        if (!queueEmpty() || mIsStopped) {
            mSleeping = false;
            continue;
        }
        SdlHeldWakes::Delivery take;
        takeReadiness(true);
    }
    SdlSystemLog::deleteTraceBlock();
}

void SdlNetworkService::flushLater(const SdlProcessId& pid)
{
    SdlMutexGuard g(mFlushMutex);
    mFlushList.push_back(pid);
}

void SdlNetworkService::flushDeferred()
{
    std::vector<SdlProcessId> ids;
    {
        SdlMutexGuard g(mFlushMutex);
        if (mFlushList.empty()) return;
        ids.swap(mFlushList);
    }
    for (const SdlProcessId& id : ids) {
        SdlProcessBase* p = SdlProcessControl::getProcessInstance(id);
        if (auto* h = p ? dynamic_cast<SdlEventHandler*>(p) : nullptr) h->handleFlush();
    }
}

void SdlNetworkService::processSdlSignal(SdlSignal* signal, int32_t depth)
{
    SdlProcessBase* p = SdlProcessControl::getProcessInstance(signal->mDestinationPid);
    if (!p) {
        logDestinationNotActive(*signal);
        delete signal;
        return;
    }
    SdlQueueCounts counts;
    counts.lowest = depth;
    mDelivering.store(deliveryMark(signal->mDestinationPid), std::memory_order_relaxed);
    const bool done = p->inputSignal(signal, SignalThreadedWithPriorities, counts);
    mDelivering.store(0, std::memory_order_relaxed);
    if (done) delete signal;
}

void SdlNetworkService::logDestinationNotActive(SdlSignal& signal)
{
    // Each runtime pointer is read once: a stopping runtime may clear it meanwhile.
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->sdlErrorTrace("Destination process does not exist", &signal, "NA");
    if (signal.mSignalId == SdlProcessNE::myType.id || signal.mSenderPid.isNull()) return;
    if (SdlRouter* router = sdlRuntime().router()) router->answerMissing(signal);
}

void SdlNetworkService::processStopSignal(SdlSignal* signal)
{
    SdlProcessStop* stop = static_cast<SdlProcessStop*>(signal);
    if (SdlProcessBase* p = stop->sdlProcessBase) {
        SdlState last = p->currentState();
        p->processMutex().lock();
        p->processMutex().unlock();
        delete p;
        if (sdlRuntime().trace().on && sdlRuntime().systemLog() && (signal->traceFlag() & sdlRuntime().trace().typeFlags))
            sdlRuntime().systemLog()->traceSignal(last, *signal, SignalThreadedWithPriorities, SdlQueueCounts(), 1);
    }
    delete signal;
}

void SdlNetworkService::processAsyncOperation(SdlAsyncOperation* op)
{
    SdlSystemLog::beginTraceBlock(op);
    SdlProcessBase* p = SdlProcessControl::getProcessInstance(op->mPid);
    SdlEventHandler* h = p ? dynamic_cast<SdlEventHandler*>(p) : nullptr;
    if (h) mDelivering.store(deliveryMark(op->mPid), std::memory_order_relaxed);
    if (!h) {
        SdlNetTrace::netErrorf(myId(), "Outstanding %s for unknown process. PID: [%u,%u,%u,%u]",
                               SdlAsyncOperation::name(op->mType), op->mPid.mSdlNodeId, op->mPid.mSdlAppId,
                               op->mPid.mSdlProcessNumber, op->mPid.mSdlProcessInstance);
    } else {
        switch (op->mType) {
        case SdlAsyncOperation::AsyncWrite:
            asyncEventDump(op->mPid, op->mFd, "Async Write Completed - calling handleWriteComplete");
            h->handleWriteComplete(op->mFd);
            break;
        case SdlAsyncOperation::AsyncRead:
            if (op->mProtocol == 6) {
                asyncEventDump(op->mPid, op->mFd, "Async Read Completed - calling TCP handleReadComplete");
                h->handleReadComplete(op->mFd, op->mData.buf + op->mData.rdPtr,
                                      static_cast<int>(op->mData.wrPtr - op->mData.rdPtr));
            } else {
                asyncEventDump(op->mPid, op->mFd, "Async Read Completed - calling UDP handleReadComplete");
                h->handleReadComplete(op->mFd, op->mData.buf + op->mData.rdPtr,
                                      static_cast<int>(op->mData.wrPtr - op->mData.rdPtr), &op->mAddr, op->mAddrLen);
            }
            break;
        case SdlAsyncOperation::AsyncSendfile:
            asyncEventDump(op->mPid, op->mFd, "Async Write Completed - calling handleSendfileComplete");
            h->handleSendfileComplete(op->mFd);
            break;
        case SdlAsyncOperation::AsyncClosed:
            asyncEventDump(op->mPid, op->mFd, "Async Close Completed - calling handleCloseComplete");
            h->handleCloseComplete(op->mFd, op->mErrno);
            break;
        case SdlAsyncOperation::AsyncListen: {
            uint32_t notices = 1;
            acceptTurnTaken(*op, notices);
            asyncEventDump(op->mPid, op->mFd, "Async Listen Completed - calling handleAcceptComplete");
            h->handleAcceptComplete(op->mFd, notices, op->mEveryWaiting);
            break;
        }
        case SdlAsyncOperation::AsyncConnect:
            asyncEventDump(op->mPid, op->mFd, "Async Connect Completed - calling handleConnectComplete");
            h->handleConnectComplete(op->mFd);
            break;
        }
    }
    mDelivering.store(0, std::memory_order_relaxed);
    SdlSystemLog::endTraceBlock();
    delete op;
}

// ---- traces ----

void SdlNetworkService::asyncEventDump(const SdlProcessId& pid, int fd, const char* text)
{
    if (!SdlNetTrace::netDetail()) return;
    SdlNetTrace::netEventf(myId(), "(%u,%u,%u,%u) fd: %d - %s", pid.mSdlNodeId, pid.mSdlAppId, pid.mSdlProcessNumber,
                           pid.mSdlProcessInstance, fd, text);
}

void SdlNetworkService::rawDataDump(const SdlProcessId& pid, int fd, bool write, const char* data, size_t len)
{
    if (!SdlNetTrace::netDetail() || !(sdlRuntime().trace().dataFlags & SdlSystemLog::traceRawData)) return;
    std::string bytes;
    SdlNetworkServiceSigs::hexBytes(bytes, data, static_cast<int32_t>(len));
    SdlNetTrace::netEventf(myId(), "(%u,%u,%u,%u) fd: %d %sLen: %zu [%s]", pid.mSdlNodeId, pid.mSdlAppId,
                           pid.mSdlProcessNumber, pid.mSdlProcessInstance, fd, write ? "- Write - " : "- Read - ", len,
                           bytes.c_str());
}

// ---- start ----

bool SdlNetworkService::init()
{
    if (mStarted) return true;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = sdlNetSigpollHandler;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    if (sigaction(SIGRTMAX, &sa, nullptr) != 0) {
        SdlNetTrace::errorf("Unable to sigaction SIGRTMAX");
        return false;
    }
    // A full readiness queue is announced with SIGIO: poll everything once.
    sigaction(SIGIO, &sa, nullptr);
    gServicePid = getpid();
    std::promise<pid_t> started;
    std::future<pid_t> tid = started.get_future();
    try {
        mThread = std::thread([this, &started] {
            pthread_sigmask(SIG_BLOCK, &readinessSignals(), nullptr);
            openNoticeDescriptors();
            const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
            mThreadTid = self;
            gServiceTid = self;
            started.set_value(self);
            pthread_setname_np(pthread_self(), "SdlNetService");
            if (!raiseToRealtime("SdlNetworkService::sigpollHandlerThread"))
                if (const int refused = SdlOS::askShortTurns())
                    SdlNetTrace::errorf("Short scheduling turns refused for the network service (%s).",
                                        std::strerror(refused));
            serviceThread();
        });
    } catch (...) {
        SdlNetTrace::errorf("Unable to start tcp queue reader.");
        return false;
    }
    tid.wait();
    if (sdlRuntime().posixSignalMode() == kSdlPosixSignalRtMax && !SdlService::blockRtMax()) {
        SdlNetTrace::errorf("Unable to block SIGRTMAX");
        return false;
    }
    mStarted = true;
    routeSocketProcesses();
    mSdlTCPServicePid = SdlTCPService::create(myId());
    const ServiceCreator secure = gSecureServiceCreator;
    if (secure) mSdlSSLTCPServicePid = secure(myId());
    mSdlUDPServicePid = SdlUDPService::create(myId());
    return !mSdlTCPServicePid.isNull() && (!secure || !mSdlSSLTCPServicePid.isNull()) && !mSdlUDPServicePid.isNull();
}
