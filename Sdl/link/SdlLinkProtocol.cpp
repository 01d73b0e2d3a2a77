#include "Sdl/link/SdlLinkProtocol.h"

#include <errno.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

bool SdlLinkProtocol::mInitialized = false;

SdlLinkWriteLane::Outcome SdlLinkWriteLane::write(const char* data, size_t length)
{
    const bool delivering = SdlHeldWakes::holding();
    bool ask = false;
    bool held = false;
    {
        SdlMutexGuard g(mMutex);
        // Held bytes go first: what follows them joins them, whoever writes.
        if (length == 0 || (mHeld.empty() && !mayWriteHere())) {
            ++mHandedOver;
            return HandOver;
        }
        if (mHeld.empty() && !delivering) {
            const ssize_t n = send(data, length);
            if (n == static_cast<ssize_t>(length)) return Written;
            ++mHandedOver;
            // No room, or a failure the connection's own write meets again.
            if (n <= 0) return HandOver;
            mTail.assign(data + n, length - static_cast<size_t>(n));
            return WrittenInPart;
        }
        mHeld.append(data, length);
        held = delivering && mHeld.size() < kMostHeldBytes;
        if (!held) ask = flushHeld();
    }
    if (ask) askConnection();
    if (held) holdOnThisThread();
    return Written;
}

void SdlLinkWriteLane::sendHeldNow()
{
    if (mHeld.empty() || !mayWriteHere()) return;
    const ssize_t n = send(mHeld.data(), mHeld.size());
    if (n > 0) mHeld.erase(0, static_cast<size_t>(n));
}

bool SdlLinkWriteLane::flushHeld()
{
    sendHeldNow();
    if (mHeld.empty()) return false;
    // Closed meanwhile: the connection sent what it could as it stopped.
    if (mFd < 0) {
        mHeld.clear();
        return false;
    }
    // No room, or a failure the connection's own write meets again; it
    // writes these bytes before anything queued after them.
    mTail += mHeld;
    mHeld.clear();
    if (mConnectionWrites || mHandedOver > 0) return false;
    ++mHandedOver;
    return true;
}

void SdlLinkWriteLane::askConnection() const
{
    // As the handler asks: an empty request of the connection's owner.
    auto* request = new SdlWriteReq("", 0);
    request->mPriority = kNormalPriority;
    signalConnection(request, mOwner);
}

void SdlLinkWriteLane::sendHeld()
{
    bool ask;
    {
        SdlMutexGuard g(mMutex);
        ask = flushHeld();
    }
    if (ask) askConnection();
}

void SdlLinkWriteLane::noteReadingHeld(bool held)
{
    if (!held) {
        mReadHeld.store(false, std::memory_order_release);
        return;
    }
    // The count moves first: a reader that sees the flag clear again still sees the hold.
    if (!mReadHeld.load(std::memory_order_acquire)) mReadHolds.fetch_add(1, std::memory_order_acq_rel);
    mReadHeld.store(true, std::memory_order_release);
}

bool SdlLinkWriteLane::readingHeldSince(uint64_t& mark) const
{
    const uint64_t holds = mReadHolds.load(std::memory_order_acquire);
    const bool held = mReadHeld.load(std::memory_order_acquire) || holds != mark;
    mark = holds;
    return held;
}

std::shared_ptr<SdlLinkWriteLane> SdlLinkProtocol::laneOf(const SdlProcessId& connection)
{
    return SdlWriteLane::ofKind<SdlLinkWriteLane>(connection);
}

SdlLinkProtocolFactory& SdlLinkProtocolFactory::instance()
{
    static SdlLinkProtocolFactory factory;
    return factory;
}

SdlLinkProtocol::SdlLinkProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory)
    : SdlSocketProtocol(socket, factory)
{
    mInitialized = true;
}

SdlLinkProtocol::~SdlLinkProtocol()
{
    stop();
    SdlMutexGuard g(mLane->mMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    for (SdlWriteReq* r : mWriteQueue) delete r;
    mWriteQueue.clear();
}

void SdlLinkProtocol::handOn()
{
    const auto deliverIt = [this](const SdlLinkFramer::Piece& piece) { deliver(piece); };
    switch (sdlHandOnWhole(mFramer, mSdlSocket->processId(), mPaused, *mLane, !mReadAsked, deliverIt)) {
    case SdlLinkIntake::Held:
        return;
    case SdlLinkIntake::Bad:
        mSdlSocket->initiateClose(0);
        return;
    case SdlLinkIntake::Empty:
        break;
    }
    if (mReadAsked) return;
    mFramer.compact();
    mReadAsked = true;
    if (!mSdlSocket->initiateRead(kReadChunk, true, kReadChunk)) mReadAsked = false;
}

bool SdlLinkProtocol::readOnOwnerThread()
{
    SdlNetworkService* net = SdlNetworkService::instance();
    const int fd = mSdlSocket->handle();
    if (!net || fd < 0) return false;
    const SdlProcessId owner = mSdlSocket->mOwnerPid;
    std::shared_ptr<SdlLinkReaders> readers = sdllinkuse::with(
        [&](SdlLinkControlInterface& links) {
            auto* control = dynamic_cast<SdlLinkControl*>(&links);
            return control && control->processId() == owner ? control->readers() : nullptr;
        },
        std::shared_ptr<SdlLinkReaders>());
    if (!readers || readers->threadId() == 0) return false;
    auto reader = std::make_shared<SdlLinkReader>(fd, mRegistered, owner, mSdlSocket->mAppCorr, mLane, readers);
    // Listed first: a notice that comes as the readiness moves finds it.
    if (!readers->add(reader)) return false;
    if (!net->readElsewhere(fd, mRegistered, readers->threadId(), SdlLinkReaders::signal(), reader)) {
        readers->remove(reader.get());
        return false;
    }
    mReader = std::move(reader);
    mReaders = std::move(readers);
    // What came before the readiness moved is read now.
    mReaders->ready(fd);
    return true;
}

void SdlLinkProtocol::wakeup()
{
    if (mReader) {
        if (mReader->wakeup()) mSdlSocket->initiateClose(0);
        return;
    }
    if (mPaused) handOn();
}

void SdlLinkProtocol::readingEnds()
{
    if (mReader) mReader->stop();
}

void SdlLinkProtocol::opened()
{
    mRegistered = mSdlSocket->processId();
    {
        SdlMutexGuard g(mLane->mMutex);
        mLane->mConnection = mRegistered;
        mLane->mOwner = mSdlSocket->mOwnerPid;
    }
    mLane->enlist(mRegistered);
}

void SdlLinkProtocol::start()
{
    {
        SdlMutexGuard g(mLane->mMutex);
        mLane->mFd = mSdlSocket->handle();
    }
    if (readOnOwnerThread()) return;
    handOn();
}

void SdlLinkProtocol::stop()
{
    {
        SdlMutexGuard g(mLane->mMutex);
        // What the handler was promised goes out before the descriptor is given up.
        mLane->sendHeldNow();
        mLane->mHeld.clear();
        mLane->mFd = -1;
    }
    if (mReader) {
        // Waits for a read under way: the descriptor is closed after this.
        mReader->stop();
        mReaders->remove(mReader.get());
    }
    if (mRegistered.isNull()) return;
    SdlIntakeGate::forget(mRegistered);
    mLane->delist();
    mRegistered.reset();
}

void SdlLinkProtocol::deliver(const SdlLinkFramer::Piece& piece)
{
    auto ind = std::make_unique<SdlDataInd>();
    ind->appCorr = mSdlSocket->mAppCorr;
    ind->appReadCorr = 0;
    ind->sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(piece.length), piece.data);
    SdlIntakeGate::noteLinkEntry(piece.messages);
    // To the link control's own queue: its thread decodes and routes the
    // messages, while this thread goes on with the other sockets.
    mSdlSocket->outputOwned(std::move(ind), mSdlSocket->mOwnerPid, kLowPriority);
}

void SdlLinkProtocol::handleReadComplete(const char* data, int length)
{
    mReadAsked = false;
    if (length > 0) mFramer.append(data, static_cast<size_t>(length));
    handOn();
}

void SdlLinkProtocol::write(SdlWriteReq* request)
{
    if (!mSdlSocket->initiateWrite(request->sdlDataBuffer.data(), request->sdlDataBuffer.length()))
        cleanupWriteSignal();
}

SdlWriteReq* SdlLinkProtocol::takeTail()
{
    if (mCurWriteSignal || mLane->mTail.empty()) return nullptr;
    mCurWriteSignal = new SdlWriteReq(mLane->mTail.data(), static_cast<int32_t>(mLane->mTail.size()));
    mLane->mTail.clear();
    return mCurWriteSignal;
}

void SdlLinkProtocol::noteWriting() { mLane->mConnectionWrites = mCurWriteSignal || !mWriteQueue.empty(); }

void SdlLinkProtocol::handleWriteReq(SdlWriteReq& request)
{
    SdlWriteReq* now = nullptr;
    const bool fromOwner = request.mSenderPid == mSdlSocket->mOwnerPid;
    {
        SdlMutexGuard g(mLane->mMutex);
        if (fromOwner && mLane->mHandedOver > 0) --mLane->mHandedOver;
        now = takeTail();
        // An empty request of the handler's only asks for the tail to be written.
        if (!(fromOwner && request.sdlDataBuffer.length() == 0)) {
            SdlWriteReq* copy = static_cast<SdlWriteReq*>(request.createCopy());
            if (mCurWriteSignal) {
                const SdlDataBuffer& b = copy->sdlDataBuffer;
                if (SdlLinkMsg::messageType(b.data(), b.length()) == SdlLinkMsg::SdlSig)
                    mWriteQueue.push_back(copy);
                else
                    mWriteQueue.push_front(copy);
            } else {
                mCurWriteSignal = now = copy;
            }
        }
        noteWriting();
    }
    if (now) write(now);
}

void SdlLinkProtocol::handleWriteComplete()
{
    SdlWriteReq* next = nullptr;
    {
        SdlMutexGuard g(mLane->mMutex);
        delete mCurWriteSignal;
        mCurWriteSignal = nullptr;
        next = takeTail();
        if (!next && !mWriteQueue.empty()) {
            next = mCurWriteSignal = mWriteQueue.front();
            mWriteQueue.pop_front();
        }
        noteWriting();
    }
    if (next) write(next);
}

void SdlLinkProtocol::cleanupWriteSignal()
{
    SdlMutexGuard g(mLane->mMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    noteWriting();
}

size_t SdlLinkProtocol::queuedWrites()
{
    SdlMutexGuard g(mLane->mMutex);
    return mWriteQueue.size();
}
