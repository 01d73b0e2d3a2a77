#include "Sdl/link/SdlLinkReader.h"

#include <errno.h>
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
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

namespace {
// The readers of the link control whose thread this is; set on that thread
// before any readiness is directed at it, read by the signal's handler.
thread_local SdlLinkReaders* tReaders = nullptr;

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

void SdlLinkReader::read()
{
    int err = 0;
    Outcome end;
    {
        SdlMutexGuard g(mMutex);
        if (!mReading) return;
        end = readAll(err);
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

SdlLinkReader::Outcome SdlLinkReader::readAll(int& err)
{
    const auto deliverIt = [this](const SdlLinkFramer::Piece& piece) { deliver(piece); };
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

void SdlLinkReader::deliver(const SdlLinkFramer::Piece& piece)
{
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

void SdlLinkReaders::onReadiness(int, siginfo_t* info, void*)
{
    const int saved = errno;
    SdlLinkReaders* self = tReaders;
    // A notice the kernel made names its descriptor.
    const bool named = info && info->si_code > 0;
    // A descriptor waiting to write, or failed, is the network service's to
    // look at as well; and a notice on a thread that reads no link, or that
    // names no descriptor, is passed on so that every descriptor is polled.
    if (!self || !named) SdlNetworkService::pollEverything();
    else if ((info->si_band & ~kReadBands) != 0) SdlNetworkService::passOnNotice(info->si_fd);
    if (self) self->mThread.noteOutsideReady(named ? bitOf(info->si_fd) : ~uint64_t{0});
    errno = saved;
}

bool SdlLinkReaders::attachThisThread()
{
    if (!mThread.takesOutsideInput()) return false;
    static const bool handled = [] {
        struct sigaction sa {};
        sa.sa_sigaction = onReadiness;
        sigfillset(&sa.sa_mask);
        // Restarted calls: the thread's other system calls never see the notice.
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        return sigaction(signal(), &sa, nullptr) == 0;
    }();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal());
    if (!handled || pthread_sigmask(SIG_UNBLOCK, &set, nullptr) != 0) return false;
    tReaders = this;
    mTid.store(static_cast<pid_t>(SdlOS::threadId()), std::memory_order_release);
    return true;
}

void SdlLinkReaders::detach()
{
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
    if (!mDetached) mThread.noteOutsideReady(bitOf(fd));
}

void SdlLinkReaders::readReady(uint64_t bits)
{
    {
        SdlMutexGuard g(mMutex);
        for (const auto& r : mReaders)
            if (bits & bitOf(r->fd())) mTurn.push_back(r);
    }
    for (const auto& r : mTurn) r->read();
    mTurn.clear();
}
