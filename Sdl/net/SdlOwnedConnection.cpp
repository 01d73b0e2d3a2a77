#include "Sdl/net/SdlOwnedConnection.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/net/SdlWriteLane.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"

SdlSignalTypeT<SdlStreamTurn> SdlStreamTurn::myType("SdlStreamTurn");
std::atomic<uint64_t> SdlOwnedStream::sOffThread{0};

namespace {
// Registered at program start so the router knows the number.
const bool gTypeRegistered = (SdlOwnedTCPConnection::myType(), true);

SdlNetworkService* net() { return SdlNetworkService::instance(); }

// The connections whose flush is due when this thread's delivery ends.
thread_local std::vector<SdlProcessId> tFlushDue;

// A file goes out in pieces of this size.
constexpr size_t kFileChunk = 32000;
}  // namespace

void SdlStreamTurns::lookAgain()
{
    if (mStopped.load(std::memory_order_acquire) || mAsked.exchange(true, std::memory_order_acq_rel)) return;
    SdlRouter* router = sdlRuntime().router();
    if (!router) return;
    auto* turn = new SdlStreamTurn();
    turn->mDestinationPid = mConnection;
    turn->mPriority = kNormalPriority;
    router->enqueueSignal(turn);
}

SdlOwnedStream::SdlOwnedStream(const SdlProcessType& type, const SdlConnectionSetup& setup)
    : SdlConnectionBase(type, setup), mTransport(std::make_unique<SdlSocketTransport>(mHandle, processId()))
{
}

SdlOwnedStream::~SdlOwnedStream()
{
    if (mTurns) mTurns->stop();
    if (!mReleased && mTurns && net()) net()->forgetOwned(mHandle, processId());
    // No writer of the protocol keeps the transport past this.
    if (mSdlSocketProtocol) mSdlSocketProtocol->stop();
    if (mSendfileFD >= 0) close(mSendfileFD);
    mSendfileFD = -1;
    // The room of the last read keeps what came in the clear (a login's
    // pass phrase, a TLS session's plain bytes): wiped before it is freed.
    mPart.resize(mPart.capacity());
    if (!mPart.empty()) explicit_bzero(mPart.data(), mPart.size());
}

SdlOwnedTCPConnection::SdlOwnedTCPConnection(const SdlConnectionSetup& setup)
    : SdlSocketProcessT(myType(), setup)
{
}

void SdlOwnedTCPConnection::buildTable(SdlStateMachine<SdlOwnedTCPConnection>& f)
{
    // Its turns come in every state: the one after the close ends the process.
    f.rows({{SdlState::star, SdlStreamTurn::myType.id, &SdlOwnedTCPConnection::star_SdlStreamTurn}});
    SdlConnectionBase::buildTable<SdlOwnedTCPConnection>(f, false, &SdlConnectionBase::StartTransition);
}

void SdlOwnedStream::noteThread()
{
    const pid_t here = SdlWriteLane::thisThread();
    if (mThread == 0) mThread = here;
    else if (mThread != here) sOffThread.fetch_add(1, std::memory_order_relaxed);
}

bool SdlOwnedStream::openStream()
{
    noteThread();
    if (!SdlConnectionBase::openStream()) return false;
    mTurns = std::make_shared<SdlStreamTurns>(processId());
    if (net()->ownElsewhere(mHandle, processId(), mTurns)) return true;
    SdlNetTrace::netErrorf(processId(), "fd %d cannot be read and written by its connection's thread", mHandle);
    mTurns.reset();
    net()->asyncClose(mHandle, processId(), SdlSystemLog::getCurSignalTag());
    return false;
}

void SdlOwnedStream::releaseStream()
{
    if (mReleased) return;
    // The peer hears the end of the session before the socket goes.
    if (!mEnded) mTransport->shutdown();
    giveUpSocket();
    // Answered as the service answers a close: on a turn of its own.
    mCloseDue = true;
    auto* turn = new SdlStreamTurn();
    outputOwned(std::unique_ptr<SdlSignal>(turn), processId(), kNormalPriority);
}

void SdlOwnedStream::giveUpSocket()
{
    mReleased = true;
    if (mTurns) mTurns->stop();
    if (net()) net()->forgetOwned(mHandle, processId());
    // Closed here, by the thread that saw the end: the peer hears it now,
    // not once the process is gone. Nothing reads or writes it after this.
    if (mHandle != -1) close(std::exchange(mHandle, -1));
}

void SdlOwnedStream::askTurn()
{
    if (mTurns) mTurns->lookAgain();
}

bool SdlOwnedStream::readIt(int numBytes, bool allowPartialRead)
{
    mWant = numBytes > 0 ? numBytes : 0;
    mWantPartial = allowPartialRead;
    mPart.clear();
    // Never inside the call that asked: the turn reads it.
    if (!mInTurn) askTurn();
    return true;
}

bool SdlOwnedStream::writeIt(const char* data, int len)
{
    SdlWriteChunks chunks;
    chunks.emplace_back().modifyDataBlock(len, data);
    return writevIt(chunks);
}

bool SdlOwnedStream::writevIt(SdlWriteChunks& chunks)
{
    if (mReleased || writeInFlight()) return false;
    for (SdlDataBuffer& c : chunks) mOut.push(std::move(c));
    chunks.clear();
    startOut();
    return true;
}

bool SdlOwnedStream::sendIt()
{
    if (mReleased || writeInFlight()) return false;
    mSendingFile = true;
    // An empty file is out at once.
    nextFileChunk();
    startOut();
    return true;
}

bool SdlOwnedStream::writeInFlight() const { return !mOut.empty() || mSendingFile; }

void SdlOwnedStream::startOut()
{
    noteThread();
    // The completion comes on a turn, never inside the call that asked.
    mWriteDone = mSessionReady && sendOut();
    if ((mWriteDone || mEnded) && !mInTurn) askTurn();
}

bool SdlOwnedStream::nextFileChunk()
{
    if (mSendfileFD < 0 || mSendfileOffset >= mSendfileSize) return false;
    const size_t chunk = std::min(kFileChunk, mSendfileSize - mSendfileOffset);
    SdlDataBuffer piece;
    piece.modifyDataBlock(static_cast<int32_t>(chunk), nullptr);
    size_t got = 0;
    while (got < chunk) {
        const ssize_t n = pread(mSendfileFD, piece.mBuffer + got, chunk - got, static_cast<off_t>(mSendfileOffset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    mSendfileOffset += got;
    // A file that shrank while being sent ends where its bytes end.
    if (got < chunk) mSendfileSize = mSendfileOffset;
    if (got == 0) return false;
    piece.mLen = static_cast<int32_t>(got);
    mOut.push(std::move(piece));
    return true;
}

bool SdlOwnedStream::sendOut()
{
    do {
        // No room: the next notice goes on.
        if (!mOut.send(*mTransport)) {
            noteEnd();
            return false;
        }
    } while (mSendingFile && nextFileChunk());
    return true;
}

void SdlOwnedStream::noteEnd()
{
    if (!mTransport->ended() || mEnded) return;
    mEnded = true;
    mEndErr = mTransport->endErr();
}

bool SdlOwnedStream::flushLater()
{
    if (mFlushAsked) return true;
    std::vector<SdlProcessId>& due = tFlushDue;
    due.push_back(processId());
    // Marked first: a hold that runs the held wakes at once flushes it there.
    mFlushAsked = true;
    if (due.size() == 1 && !SdlHeldWakes::hold(&flushDue)) {
        due.clear();
        mFlushAsked = false;
        return false;
    }
    return true;
}

void SdlOwnedStream::flushDue()
{
    std::vector<SdlProcessId> due;
    due.swap(tFlushDue);
    for (const SdlProcessId& id : due) {
        // Gone meanwhile: nothing to flush.
        auto* c = dynamic_cast<SdlOwnedStream*>(SdlProcessControl::getProcessInstance(id));
        if (!c) continue;
        c->mFlushAsked = false;
        c->handleFlush();
    }
    // The list's room is kept for the next run, unless flushes were asked meanwhile.
    if (tFlushDue.empty()) {
        due.clear();
        due.swap(tFlushDue);
    }
}

void SdlOwnedStream::star_SdlStreamTurn(SdlSignal&)
{
    if (std::exchange(mCloseDue, false)) {
        handleCloseComplete(mHandle, mEndErr);
        return;
    }
    if (mReleased) return;
    turn();
}

void SdlOwnedStream::turn()
{
    if (mTurns) mTurns->taken();
    noteThread();
    mInTurn = true;
    if (!mSessionReady) mSessionReady = sessionStep();
    if (mSessionReady && !mReleased) {
        // What the transport took first, then the write in flight.
        if (!mTransport->flush()) noteEnd();
        if (writeInFlight() && !mWriteDone && !mTransport->pending() && sendOut()) mWriteDone = true;
        if (std::exchange(mWriteDone, false)) {
            if (std::exchange(mSendingFile, false))
                handleSendfileComplete(mHandle);
            else
                handleWriteComplete(mHandle);
        }
        if (!mReleased && mSdlSocketProtocol) mSdlSocketProtocol->writable();
        if (!mReleased) readWhatWaits();
    }
    noteEnd();
    mInTurn = false;
    if (mReleased) return;
    // Asked meanwhile: a write whose completion is due.
    if (mWriteDone) askTurn();
    if (mEnded) {
        // As the service's own close: the socket is given up first, so the
        // close that follows answers nothing more.
        giveUpSocket();
        handleCloseComplete(mHandle, mEndErr);
        return;
    }
    noteIfDrained();
}

void SdlOwnedStream::readWhatWaits()
{
    while (mWant > 0 && !mReleased && !mEnded) {
        // No more than the read asked: what follows stays in the socket.
        const size_t have = mPart.size();
        const size_t want = static_cast<size_t>(mWant);
        mPart.resize(want);
        const ssize_t n = mTransport->read(mPart.data() + have, want - have);
        mPart.resize(have + static_cast<size_t>(n > 0 ? n : 0));
        if (n == 0) return;
        if (n < 0) {
            noteEnd();
            return;
        }
        if (mPart.size() < want && !mWantPartial) continue;
        // The read is answered; the protocol may ask the next one meanwhile.
        std::vector<char> got;
        got.swap(mPart);
        mWant = 0;
        handleReadComplete(mHandle, got.data(), static_cast<int>(got.size()));
        // Its room is kept for the next read.
        if (mPart.empty()) {
            got.clear();
            mPart.swap(got);
        }
    }
}
