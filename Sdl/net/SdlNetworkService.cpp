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

// Chunks one gather write hands the system at most: a flush's frames for
// each of two connections.
constexpr size_t kChunksPerCall = SdlServicePacing::kDeliveriesPerFlush / 2;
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
    for (auto& e : mAsyncSocketList) delete e.second;
    mAsyncSocketList.clear();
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
    while (!mIsStopped) {
        if (!queueEmpty()) {
            deliverQueued();
            const SdlServicePacing::Step step = pacing.delivered(SdlServicePacing::Clock::now());
            if (step.flush) flushDeferred();
            if (step.look)
                while (!mIsStopped && takeReadiness(false)) {
                }
            continue;
        }
        pacing.emptied();
        flushDeferred();
        if (!queueEmpty()) continue;
        mSleeping = true;
        if (!queueEmpty() || mIsStopped) {
            mSleeping = false;
            continue;
        }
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
        case SdlAsyncOperation::AsyncListen:
            asyncEventDump(op->mPid, op->mFd, "Async Listen Completed - calling handleAcceptComplete");
            h->handleAcceptComplete(op->mFd, op->mEveryWaiting);
            break;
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

// ---- requests ----

bool SdlNetworkService::asyncOpen(int fd, const SdlProcessId& pid, const SdlSignalTagBase&, int protocol,
                                  const char* caller)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    if (find(fd)) {
        asyncEventDump(pid, fd, (std::string("Async Open - already exists, asyncOpen caller(") + caller + ")").c_str());
        return false;
    }
    // The signal and its thread are chosen before readiness signals start,
    // and they start with no call that waits, in one change of the flags.
    if (!directNotices(fd, 0, SIGRTMAX)) {
        SdlNetTrace::netErrorf(myId(), "asyncOpen - fcntl F_SETOWN_EX or F_SETSIG failed. errno: %d", errno);
        return false;
    }
    // A socket carries no other flag this call sets (append, direct, no
    // access time), so the flags are set whole, without reading them first.
    if (fcntl(fd, F_SETFL, O_ASYNC | O_NONBLOCK) < 0) {
        SdlNetTrace::netErrorf(myId(), "asyncOpen - fcntl F_SETFL, FASYNC and O_NONBLOCK failed. errno: %d", errno);
        return false;
    }
    AsyncSocket* s = new AsyncSocket();
    s->mPid = pid;
    s->mFd = fd;
    s->mProtocol = protocol;
    mAsyncSocketList[fd] = s;
    // Built only when the detailed lines are written: every accept opens one.
    if (SdlNetTrace::netDetail())
        asyncEventDump(pid, fd, (std::string("Async Open - asyncOpen caller(") + caller + ")").c_str());
    return true;
}

bool SdlNetworkService::checkRequest(AsyncSocket* s, int fd, const SdlProcessId& pid, const SdlSignalTagBase&,
                                     const char* kind)
{
    char text[64];
    if (!s) {
        std::snprintf(text, sizeof text, "Async %s - unknown socket", kind);
        asyncEventDump(pid, fd, text);
        return false;
    }
    if (s->mPid != pid) {
        std::snprintf(text, sizeof text, "Async %s - caller is not fd owner", kind);
        asyncEventDump(pid, fd, text);
        return false;
    }
    return true;
}

namespace {
SdlAsyncOperation* newOp(SdlAsyncOperation::AsyncOp type, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fd,
                         int protocol)
{
    SdlAsyncOperation* op = new SdlAsyncOperation();
    op->mType = type;
    op->mPid = pid;
    op->mSignalTag = tag;
    op->mFd = fd;
    op->mProtocol = protocol;
    return op;
}
}  // namespace

// The read, write and sendfile requests: one operation of each side at a
// time. The operation waits in its side's slot from the start, so that an
// operation finished at once leaves the slot as readiness would.

bool SdlNetworkService::asyncReadRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int numBytes,
                                         bool allowPartialRead)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Read") || s->mReadOp) return false;
    asyncEventDump(pid, fd, "Async Read Initiated - asyncReadRequest");
    SdlAsyncOperation* op = s->mReadOp = newOp(SdlAsyncOperation::AsyncRead, pid, tag, fd, s->mProtocol);
    op->mData.init(numBytes > 0 ? static_cast<size_t>(numBytes) : 0);
    op->mAllowPartialRead = allowPartialRead;
    if (!s->mMayRead) return true;
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Read - async close detected");
    return false;
}

bool SdlNetworkService::asyncWriteRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                          const char* data, int len, const sockaddr_storage* to, unsigned toLen)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncWriteRequest");
    SdlAsyncOperation* op = s->mWriteOperation = newOp(SdlAsyncOperation::AsyncWrite, pid, tag, fd, s->mProtocol);
    size_t n = len > 0 ? static_cast<size_t>(len) : 0;
    op->mData.init(n);
    if (n) std::memcpy(op->mData.buf, data, n);
    op->mData.wrPtr = n;
    if (to && toLen > 0) {
        op->mAddrLen = toLen < sizeof op->mAddr ? toLen : sizeof op->mAddr;
        std::memcpy(&op->mAddr, to, op->mAddrLen);
    }
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncWritevRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                           SdlWriteChunks& chunks)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncWritevRequest");
    SdlAsyncOperation* op = s->mWriteOperation = newOp(SdlAsyncOperation::AsyncWrite, pid, tag, fd, s->mProtocol);
    op->mChunks = std::move(chunks);
    chunks.clear();
    size_t total = 0;
    for (const SdlDataBuffer& c : op->mChunks) total += static_cast<size_t>(c.length());
    if (total == 0) {
        s->mWriteOperation = nullptr;
        postAsyncOp(op);
        return true;
    }
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncSendfileRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fileFd,
                                             size_t size, size_t offset)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncSendfileRequest");
    SdlAsyncOperation* op = s->mWriteOperation = newOp(SdlAsyncOperation::AsyncSendfile, pid, tag, fd, 6);
    op->mFileFD = fileFd;
    op->mFileSize = size;
    op->mFileOffset = static_cast<off_t>(offset);
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncListenRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int backlog,
                                           int protocol)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Listen")) return false;
    if (s->mListenOp) {
        asyncEventDump(pid, fd, "Async Listen - already listening on socket");
        return false;
    }
    if (protocol == kSdlProtocolTCP && listen(fd, backlog) < 0) {
        asyncEventDump(pid, fd, "Async Listen - Error starting listener");
        return false;
    }
    s->mListenOp = newOp(SdlAsyncOperation::AsyncListen, pid, tag, fd, s->mProtocol);
    return true;
}

bool SdlNetworkService::asyncConnectRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                            const ACE_INET_Addr& peer)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Connect")) return false;
    if (s->mConnectOperation) {
        asyncEventDump(pid, fd, "Async Connect - already connecting on socket");
        return false;
    }
    bool done = s->mProtocol != 6;
    if (s->mProtocol == 6) {
        socklen_t len = peer.get_type() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        int rc = connect(fd, static_cast<const sockaddr*>(peer.get_addr()), len);
        if (rc < 0 && errno != EINPROGRESS) {
            char text[256];
            std::snprintf(text, sizeof text, "Async Connect - connection error - errno: %s", std::strerror(errno));
            asyncEventDump(pid, fd, text);
            return false;
        }
        done = rc == 0;
    }
    s->mConnectOperation = newOp(SdlAsyncOperation::AsyncConnect, pid, tag, fd, s->mProtocol);
    // Finished at once (a datagram socket, or a stream that connected in the call).
    if (done) completeAsyncOp(*s, s->mConnectOperation);
    return true;
}

bool SdlNetworkService::asyncClose(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Close")) return false;
    closeIt(*s, tag, "Async Close - Initiated - asyncClose");
    return true;
}

bool SdlNetworkService::directNotices(int fd, pid_t tid, int sig)
{
    // Tid 0: the service thread alone; before it runs, the process.
    f_owner_ex owner{};
    owner.type = tid || mThreadTid ? F_OWNER_TID : F_OWNER_PID;
    owner.pid = tid ? tid : mThreadTid ? mThreadTid.load() : getpid();
    return fcntl(fd, F_SETSIG, sig) == 0 && fcntl(fd, F_SETOWN_EX, &owner) == 0;
}

bool SdlNetworkService::readElsewhere(int fd, const SdlProcessId& pid, pid_t tid, int sig,
                                      std::shared_ptr<SdlStreamReader> reader)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Read Elsewhere") || !reader || tid <= 0) return false;
    if (s->mProtocol != kSdlProtocolTCP || s->mReadOp || s->mListenOp || s->mConnectOperation) return false;
    // No notice while the owner and the signal change, so none reaches a
    // thread with the other's signal; the reader reads once it is told to.
    if (fcntl(fd, F_SETFL, O_NONBLOCK) < 0) return false;
    const bool moved = directNotices(fd, tid, sig);
    if (!moved) directNotices(fd, 0, SIGRTMAX);
    if (fcntl(fd, F_SETFL, O_ASYNC | O_NONBLOCK) < 0) {
        SdlNetTrace::netErrorf(myId(), "readElsewhere - fcntl F_SETFL, FASYNC failed. errno: %d", errno);
        return false;
    }
    if (!moved) {
        SdlNetTrace::netErrorf(myId(), "readElsewhere - fd %d stays read by the service. errno: %d", fd, errno);
        return false;
    }
    s->mReader = std::move(reader);
    asyncEventDump(pid, fd, "Read Elsewhere - readiness goes to the reader's thread");
    return true;
}

void SdlNetworkService::streamEnded(int fd, const SdlProcessId& pid, int err)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Stream Ended") || !s->mReader) return;
    s->mErrno = err;
    closeIt(*s, SdlSignalTagBase(), err ? "read elsewhere - read failed" : "read elsewhere - retVal 0");
}

void SdlNetworkService::closeIt(AsyncSocket& s, const SdlSignalTagBase& tag, const char* text)
{
    SdlAsyncOperation* closed = nullptr;
    if (!s.mListenOp && !s.mConnectOperation) {
        closed = newOp(SdlAsyncOperation::AsyncClosed, s.mPid, tag, s.mFd, s.mProtocol);
        closed->mErrno = s.mErrno;
    }
    asyncEventDump(s.mPid, s.mFd, text);
    mAsyncSocketList.erase(s.mFd);
    delete &s;
    if (closed) postAsyncOp(closed);
}

// ---- readiness ----

bool SdlNetworkService::completeAsyncOp(AsyncSocket& s, SdlAsyncOperation* op)
{
    if (!SdlProcessControl::getProcessInstance(op->mPid)) {
        asyncEventDump(op->mPid, op->mFd, "Unknown process");
        return false;
    }
    switch (op->mType) {
    case SdlAsyncOperation::AsyncListen: {
        SdlAsyncOperation* fresh = newOp(SdlAsyncOperation::AsyncListen, s.mPid, op->mSignalTag, s.mFd, s.mProtocol);
        fresh->mEveryWaiting = op->mEveryWaiting;
        op->mEveryWaiting = false;
        postAsyncOp(fresh);
        return true;
    }
    case SdlAsyncOperation::AsyncConnect: {
        s.mConnectOperation = nullptr;
        mAsyncSocketList.erase(s.mFd);
        delete &s;
        postAsyncOp(op);
        return true;
    }
    default:
        break;
    }
    // Readiness notices are edges: a notice can come and go while no operation
    // waits, so a stream keeps reading or writing until the operation completes
    // or the socket has nothing more to give or take.
    const bool streamRead = op->mType == SdlAsyncOperation::AsyncRead && s.mProtocol == 6;
    for (;;) {
        bool done = false;
        const size_t room = op->mData.bufSize - (op->mData.wrPtr - op->mData.rdPtr);
        ssize_t rc = transferOnce(s, op, done);
        if (done) return true;
        if (rc < 0) {
            int e = errno;
            if (e == EINTR) continue;
            if (streamRead && (e == EAGAIN || e == EWOULDBLOCK)) {
                s.mMayRead = false;
                ++mEmptyReads;
            }
            failTransfer(s, op, e);
            return false;
        }
        // A stream read that got less than it asked for emptied the socket.
        if (streamRead && static_cast<size_t>(rc) < room) s.mMayRead = false;
        SdlMessageBlock& m = op->mData;
        if (rc == 0 && !(op->mType == SdlAsyncOperation::AsyncWrite && m.wrPtr == m.rdPtr)) {
            asyncEventDump(op->mPid, op->mFd, "retVal 0");
            if (s.mProtocol == 6) {
                s.mErrno = 0;
                s.mClosing = true;
            }
            return false;
        }
        if (takeTransferred(s, op, static_cast<size_t>(rc))) return true;
    }
}

ssize_t SdlNetworkService::transferOnce(AsyncSocket& s, SdlAsyncOperation* op, bool& done)
{
    ssize_t rc;
    SdlMessageBlock& m = op->mData;
    if (op->mType == SdlAsyncOperation::AsyncRead) {
        asyncEventDump(op->mPid, op->mFd, "sigpoll read");
        size_t room = m.bufSize - (m.wrPtr - m.rdPtr);
        if (s.mProtocol == 6) {
            rc = read(s.mFd, m.buf + m.wrPtr, room);
        } else {
            op->mAddrLen = sizeof op->mAddr;
            rc = recvfrom(s.mFd, m.buf + m.wrPtr, room, 0, reinterpret_cast<sockaddr*>(&op->mAddr), &op->mAddrLen);
        }
    } else if (op->mType == SdlAsyncOperation::AsyncSendfile) {
        asyncEventDump(op->mPid, op->mFd, "completeAsyncOperation - calling sendfile");
        off_t before = op->mFileOffset;
        size_t left = op->mFileSize > static_cast<size_t>(before) ? op->mFileSize - static_cast<size_t>(before) : 0;
        rc = left ? sendfile(s.mFd, op->mFileFD, &op->mFileOffset, left) : 0;
        int e = errno;
        SdlNetTrace::netEventf(myId(), "sendfile(%d, %d, %ld, %zu) == %zd errno: %d", s.mFd, op->mFileFD,
                               static_cast<long>(before), op->mFileSize, rc, rc < 0 ? e : 0);
        errno = e;
        if (left == 0) {
            s.mWriteOperation = nullptr;
            postAsyncOp(op);
            done = true;
        }
    } else if (!op->mChunks.empty()) {
        asyncEventDump(op->mPid, op->mFd, "sigpoll write");
        rc = gatherOnce(s, op);
    } else {
        asyncEventDump(op->mPid, op->mFd, "sigpoll write");
        size_t n = m.wrPtr - m.rdPtr;
        if (s.mProtocol == 6)
            rc = send(s.mFd, m.buf + m.rdPtr, n, MSG_NOSIGNAL);
        else
            rc = sendto(s.mFd, m.buf + m.rdPtr, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&op->mAddr), op->mAddrLen);
    }
    return rc;
}

ssize_t SdlNetworkService::gatherOnce(AsyncSocket& s, SdlAsyncOperation* op)
{
    iovec iov[kChunksPerCall];
    size_t n = 0;
    for (size_t i = op->mChunkAt; i < op->mChunks.size() && n < kChunksPerCall; ++i) {
        const SdlDataBuffer& c = op->mChunks[i];
        const size_t skip = i == op->mChunkAt ? op->mChunkOffset : 0;
        iov[n].iov_base = const_cast<char*>(c.data()) + skip;
        iov[n].iov_len = static_cast<size_t>(c.length()) - skip;
        ++n;
    }
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = n;
    return sendmsg(s.mFd, &msg, MSG_NOSIGNAL);
}

bool SdlNetworkService::takeGathered(AsyncSocket& s, SdlAsyncOperation* op, size_t n)
{
    while (n > 0 && op->mChunkAt < op->mChunks.size()) {
        const SdlDataBuffer& c = op->mChunks[op->mChunkAt];
        const size_t size = static_cast<size_t>(c.length());
        const size_t take = std::min(n, size - op->mChunkOffset);
        rawDataDump(op->mPid, s.mFd, true, c.data() + op->mChunkOffset, take);
        op->mChunkOffset += take;
        n -= take;
        if (op->mChunkOffset == size) {
            ++op->mChunkAt;
            op->mChunkOffset = 0;
        }
    }
    if (op->mChunkAt < op->mChunks.size()) return false;
    if (s.mWriteOperation == op) s.mWriteOperation = nullptr;
    postAsyncOp(op);
    return true;
}

void SdlNetworkService::failTransfer(AsyncSocket& s, SdlAsyncOperation* op, int e)
{
    if (e == EAGAIN || e == EWOULDBLOCK) return;
    if (e == EAFNOSUPPORT && s.mProtocol != 6)
        SdlNetTrace::netErrorf(myId(), "(%u,%u,%u,%u) fd: %d - WARNING: UDP dest addr may be invalid! Closing UDP socket!",
                               op->mPid.mSdlNodeId, op->mPid.mSdlAppId, op->mPid.mSdlProcessNumber,
                               op->mPid.mSdlProcessInstance, s.mFd);
    s.mErrno = e;
    s.mClosing = true;
}

bool SdlNetworkService::takeTransferred(AsyncSocket& s, SdlAsyncOperation* op, size_t n)
{
    SdlMessageBlock& m = op->mData;
    switch (op->mType) {
    case SdlAsyncOperation::AsyncRead:
        rawDataDump(op->mPid, s.mFd, false, m.buf + m.wrPtr, n);
        m.wrPtr += n;
        m.buf[m.wrPtr] = '\0';
        if (m.wrPtr - m.rdPtr == m.bufSize || op->mAllowPartialRead || s.mProtocol != 6) {
            if (s.mReadOp == op) s.mReadOp = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    case SdlAsyncOperation::AsyncSendfile:
        if (static_cast<size_t>(op->mFileOffset) >= op->mFileSize) {
            s.mWriteOperation = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    default:
        if (!op->mChunks.empty()) return takeGathered(s, op, n);
        rawDataDump(op->mPid, s.mFd, true, m.buf + m.rdPtr, n);
        m.rdPtr += n;
        if (m.rdPtr == m.wrPtr) {
            if (s.mWriteOperation == op) s.mWriteOperation = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    }
}

void SdlNetworkService::processFd(int fd, bool everyWaiting)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!s) return;
    s->mMayRead = true;
    if (s->mReader && everyWaiting) s->mReader->lookAgain();
    if (s->mListenOp) {
        s->mListenOp->mEveryWaiting = everyWaiting;
        SdlSystemLog::beginTraceBlock(s->mListenOp);
        completeAsyncOp(*s, s->mListenOp);
        SdlSystemLog::endTraceBlock();
        return;
    }
    if (s->mConnectOperation) {
        SdlSystemLog::beginTraceBlock(s->mConnectOperation);
        completeAsyncOp(*s, s->mConnectOperation);
        SdlSystemLog::endTraceBlock();
        return;
    }
    if (s->mReadOp) {
        SdlSystemLog::beginTraceBlock(s->mReadOp);
        completeAsyncOp(*s, s->mReadOp);
        SdlSystemLog::endTraceBlock();
        if (s->mClosing) {
            closeIt(*s, SdlSignalTagBase(), "sigpoll worker - async close detected");
            return;
        }
    }
    if (s->mWriteOperation) {
        SdlSystemLog::beginTraceBlock(s->mWriteOperation);
        completeAsyncOp(*s, s->mWriteOperation);
        SdlSystemLog::endTraceBlock();
        if (s->mClosing) closeIt(*s, SdlSignalTagBase(), "sigpoll worker - async close detected");
    }
}

void SdlNetworkService::pollAll()
{
    ++mOverflowPolls;
    SdlRecursiveMutexGuard g(mAsyncMutex);
    std::vector<int> fds;
    for (auto& e : mAsyncSocketList) fds.push_back(e.first);
    for (int fd : fds) processFd(fd, true);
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
