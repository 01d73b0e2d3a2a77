#include "Sdl/link/SdlLinkReader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>

#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

namespace {
// The readers of the link control whose thread this is; set on that thread
// before any readiness is directed at it, read by the signal's handler.
thread_local SdlLinkReaders* tReaders = nullptr;
// On the router's thread once it reads links: the router, which outlives
// the readers (a notice after they went is dropped by its next look). The
// notice reaches that thread only while it waits for work.
thread_local SdlRouter* tRouter = nullptr;

// The bands of a notice that reading alone answers.
constexpr long kReadBands = POLLIN | POLLRDNORM | POLLRDBAND | POLLPRI | POLLMSG;

void toRouter(SdlSignal* signal)
{
    if (SdlRouter* router = sdlRuntime().router())
        router->enqueueSignal(signal);
    else
        delete signal;
}
}  // namespace

SdlLinkIntake sdlHandOnWhole(SdlLinkFramer& framer, const SdlProcessId& connection, bool& paused,
                             SdlLinkWriteLane& lane, bool readMore,
                             const std::function<void(const SdlLinkFramer::Piece&)>& deliver)
{
    for (;;) {
        const bool waiting = framer.hasMessage();
        if (!waiting && !readMore) return SdlLinkIntake::Empty;
        const bool may = SdlIntakeGate::mayRead(connection, paused);
        lane.noteReadingHeld(!may);
        if (!may) return SdlLinkIntake::Held;
        if (!waiting) return SdlLinkIntake::Empty;
        const SdlLinkFramer::Piece piece = framer.next(SdlLinkReader::kMessagesPerInd);
        if (piece.kind == SdlLinkFramer::Bad) {
            SdlNetTrace::netErrorf(connection,
                                   "SdlLinkProtocol - link message size %u (type %d) outside 8..%d: connection closed",
                                   piece.header.totalSize, piece.header.msgType,
                                   SdlLinkMsg::kHeaderSize + SdlLinkMsg::kMaxBodyRead);
            return SdlLinkIntake::Bad;
        }
        deliver(piece);
    }
}

// ---- one link ----

SdlLinkReader::SdlLinkReader(int fd, const SdlProcessId& connection, const SdlProcessId& owner, uint32_t appCorr,
                             std::shared_ptr<SdlLinkWriteLane> lane, std::shared_ptr<SdlLinkReaders> readers)
    : mFd(fd), mConnection(connection), mOwner(owner), mAppCorr(appCorr), mLane(std::move(lane)),
      mReaders(std::move(readers))
{
}

void SdlLinkReader::read(SdlLinkDecodeHere* decoder)
{
    int err = 0;
    Outcome end;
    {
        SdlMutexGuard g(mMutex);
        if (!mReading) return;
        end = readAll(err, decoder);
        if (end != Outcome::Idle) mReading = false;
        if (end == Outcome::Bad) mCloseAsked = true;
    }
    // Asked unlocked: the connection may be stopping meanwhile, and then
    // neither finds it any more.
    if (end == Outcome::Ended) {
        if (SdlNetworkService* net = SdlNetworkService::instance()) net->streamEnded(mFd, mConnection, err);
    } else if (end == Outcome::Bad) {
        askConnection();
    }
}

SdlLinkReader::Outcome SdlLinkReader::readAll(int& err, SdlLinkDecodeHere* decoder)
{
    const auto deliverIt = [this, decoder](const SdlLinkFramer::Piece& piece) { deliver(piece, decoder); };
    bool emptied = false;
    for (;;) {
        switch (sdlHandOnWhole(mFramer, mConnection, mPaused, *mLane, !emptied, deliverIt)) {
        case SdlLinkIntake::Held:
            return Outcome::Idle;
        case SdlLinkIntake::Bad:
            return Outcome::Bad;
        case SdlLinkIntake::Empty:
            break;
        }
        if (emptied) return Outcome::Idle;
        mFramer.compact();
        const ssize_t n = ::recv(mFd, mChunk.get(), kReadChunk, MSG_DONTWAIT);
        if (n > 0) {
            if (SdlNetworkService* net = SdlNetworkService::instance())
                net->rawDataDump(mConnection, mFd, false, mChunk.get(), static_cast<size_t>(n));
            mFramer.append(mChunk.get(), static_cast<size_t>(n));
            // A read short of the chunk emptied the socket: bytes that come
            // after it bring a notice of their own.
            emptied = static_cast<size_t>(n) < kReadChunk;
            continue;
        }
        if (n == 0) {
            err = 0;
            return Outcome::Ended;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Outcome::Idle;
        err = errno;
        return Outcome::Ended;
    }
}

void SdlLinkReader::deliver(const SdlLinkFramer::Piece& piece, SdlLinkDecodeHere* decoder)
{
    if (decoder && decoder->decodeHere(mConnection, piece.data, piece.length)) return;
    auto* ind = new SdlDataInd();
    ind->appCorr = mAppCorr;
    ind->appReadCorr = 0;
    ind->sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(piece.length), piece.data);
    SdlIntakeGate::noteLinkEntry(piece.messages);
    // As the connection would send it: the link control knows its links by
    // their connections.
    ind->mSenderPid = mConnection;
    ind->mDestinationPid = mOwner;
    ind->mPriority = kLowPriority;
    if (++mLastTag == 0) mLastTag = 1;
    ind->mSdlSignalTag.pid = mConnection;
    ind->mSdlSignalTag.tagId = mLastTag;
    toRouter(ind);
}

void SdlLinkReader::askConnection() const
{
    auto* wake = new SdlProtocolWakeup();
    wake->mSenderPid = mOwner;
    wake->mDestinationPid = mConnection;
    wake->mPriority = kHighPriority;
    toRouter(wake);
}

bool SdlLinkReader::directNoticesTo(pid_t tid)
{
    SdlMutexGuard g(mMutex);
    if (!mReading) return false;
    f_owner_ex owner{};
    owner.type = F_OWNER_TID;
    owner.pid = tid;
    return fcntl(mFd, F_SETOWN_EX, &owner) == 0;
}

void SdlLinkReader::stop()
{
    SdlMutexGuard g(mMutex);
    mReading = false;
}

bool SdlLinkReader::wakeup()
{
    bool again;
    {
        SdlMutexGuard g(mMutex);
        if (std::exchange(mCloseAsked, false)) return true;
        again = mReading && mPaused;
    }
    if (again) lookAgain();
    return false;
}

void SdlLinkReader::lookAgain()
{
    if (std::shared_ptr<SdlLinkReaders> readers = mReaders.lock()) readers->ready(mFd);
}

// ---- the link control's readers ----

SdlLinkReaders::SdlLinkReaders(SdlThreadedProcess& thread) : mThread(thread) {}

uint64_t SdlLinkReaders::bitsOfNotice(const siginfo_t& info)
{
    // A link's notice the kernel made names its descriptor; any other (the
    // queue of notices overflowed, a notice queued by a program) is passed
    // on so that every descriptor is polled, and every reader here reads.
    if (info.si_signo != signal() || info.si_code <= 0) {
        SdlNetworkService::pollEverything();
        return ~uint64_t{0};
    }
    // A descriptor waiting to write, or failed, is the network service's to
    // look at as well.
    if ((info.si_band & ~kReadBands) != 0) SdlNetworkService::passOnNotice(info.si_fd);
    return bitOf(info.si_fd);
}

void SdlLinkReaders::onReadiness(int, siginfo_t* info, void*)
{
    const int saved = errno;
    SdlLinkReaders* self = tReaders;
    SdlRouter* router = tRouter;
    // A notice on a thread that reads no link is passed on as well.
    if (!info || !(self || router)) {
        SdlNetworkService::pollEverything();
    } else {
        const uint64_t bits = bitsOfNotice(*info);
        if (self) self->mThread.noteOutsideReady(bits);
        else router->noteInputReady(bits);
    }
    errno = saved;
}

bool SdlLinkReaders::setHandler()
{
    static const bool handled = [] {
        struct sigaction sa {};
        sa.sa_sigaction = onReadiness;
        sigfillset(&sa.sa_mask);
        // Restarted calls: the thread's other system calls never see the notice.
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        return sigaction(signal(), &sa, nullptr) == 0;
    }();
    return handled;
}

bool SdlLinkReaders::unblockHere()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal());
    return setHandler() && pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

bool SdlLinkReaders::attachThisThread()
{
    if (!mThread.takesOutsideInput() || !unblockHere()) return false;
    tReaders = this;
    mTid.store(static_cast<pid_t>(SdlOS::threadId()), std::memory_order_release);
    return true;
}

bool SdlLinkReaders::attachRouter(SdlRouter& router, SdlLinkDecodeHere& decoder)
{
    mDecoder.store(&decoder, std::memory_order_release);
    mRouter.store(&router, std::memory_order_release);
    if (router.attachInput(this)) return true;
    mRouter.store(nullptr, std::memory_order_release);
    return false;
}

void SdlLinkReaders::attached()
{
    SdlRouter* router = mRouter.load(std::memory_order_acquire);
    // Handled before any notice is directed here (the router lets it in
    // while it waits); refused, links stay with the link control's thread.
    if (!router || !setHandler()) return;
    tRouter = router;
    const pid_t here = static_cast<pid_t>(SdlOS::threadId());
    uint64_t bits = 0;
    {
        SdlMutexGuard g(mMutex);
        if (mDetached) return;
        mOnRouter.store(true, std::memory_order_release);
        mTid.store(here, std::memory_order_release);
        // Links that started before: their notices come here from now on,
        // and what waits already is read here.
        for (const auto& r : mReaders)
            if (r->directNoticesTo(here)) bits |= bitOf(r->fd());
    }
    if (bits) router->noteInputReady(bits);
}

void SdlLinkReaders::noteReady(uint64_t bits)
{
    // The router's thread reads when it waits, this one's when it is busy.
    if (!mOnRouter.load(std::memory_order_acquire) ||
        !mRouter.load(std::memory_order_relaxed)->noteInputIfWaiting(bits))
        mThread.noteOutsideReady(bits);
}

void SdlLinkReaders::detach()
{
    // A take under way on the router's thread ends first.
    if (SdlRouter* router = mRouter.load(std::memory_order_acquire)) router->detachInput(this);
    SdlMutexGuard g(mMutex);
    mDetached = true;
    mTid.store(0, std::memory_order_release);
    mReaders.clear();
}

bool SdlLinkReaders::add(const std::shared_ptr<SdlLinkReader>& reader)
{
    SdlMutexGuard g(mMutex);
    if (mDetached || threadId() == 0) return false;
    mReaders.push_back(reader);
    return true;
}

void SdlLinkReaders::remove(const SdlLinkReader* reader)
{
    SdlMutexGuard g(mMutex);
    mReaders.erase(std::remove_if(mReaders.begin(), mReaders.end(),
                                  [&](const std::shared_ptr<SdlLinkReader>& r) { return r.get() == reader; }),
                   mReaders.end());
}

void SdlLinkReaders::ready(int fd)
{
    // Under the lock: once detached, the process may be going.
    SdlMutexGuard g(mMutex);
    if (!mDetached) noteReady(bitOf(fd));
}

void SdlLinkReaders::readReady(uint64_t bits)
{
    // The router's thread and the link control's may both read (links
    // started before the router ran keep their notices there): each its own turn.
    thread_local std::vector<std::shared_ptr<SdlLinkReader>> turn;
    {
        SdlMutexGuard g(mMutex);
        for (const auto& r : mReaders)
            if (bits & bitOf(r->fd())) turn.push_back(r);
    }
    // Either thread decodes at once where the connection's order allows it;
    // the signals of a read wake the router once (on its own thread they go
    // into its own ring).
    SdlLinkDecodeHere* decoder = mDecoder.load(std::memory_order_acquire);
    SdlHeldWakes::Delivery held;
    for (const auto& r : turn) r->read(decoder);
    turn.clear();
}
