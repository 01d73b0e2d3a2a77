#include "qbe/QbeWriteLane.h"

#include <sys/uio.h>

#include <algorithm>

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlProcessBase.h"

std::shared_ptr<QbeWriteLane> QbeWriteLane::of(const SdlProcessId& connection)
{
    return SdlWriteLane::ofKind<QbeWriteLane>(connection);
}

bool QbeWriteLane::write(const char* data, size_t length)
{
    const bool delivering = SdlHeldWakes::holding();
    bool ask = false;
    bool hold = false;
    {
        SdlMutexGuard g(mMutex);
        if (mClosed) return false;
        if (mDropping) return true;
        if (passesBound(length)) {
            dropBacklog(length, mDroppedHere);
            // Told on the connection's thread, which also closes behind the closed event.
            mFlushAsked = true;
            ask = true;
        } else {
            enqueue(data, length);
            // Behind a write in flight its completion takes the frame; before
            // the start, the start does.
            if (mFd >= 0 && !mWriting && !mFlushAsked) {
                mFlushAsked = true;
                hold = delivering && mUnsentBytes < kMostHeldBytes;
                ask = !hold;
                mAskHeld = hold;
            } else if (mAskHeld && mUnsentBytes >= kMostHeldBytes) {
                mAskHeld = false;
                ask = true;
            }
        }
    }
    if (ask) askConnection();
    if (hold) holdOnThisThread();
    return true;
}

void QbeWriteLane::enqueue(const char* data, size_t length)
{
    mQueue.emplace_back().modifyDataBlock(static_cast<int32_t>(length), data);
    mUnsentBytes += length;
}

// The end of the delivery: the connection writes what its frames left queued.
void QbeWriteLane::sendHeld()
{
    {
        SdlMutexGuard g(mMutex);
        if (!mAskHeld) return;
        mAskHeld = false;
    }
    askConnection();
}

void QbeWriteLane::askConnection() const
{
    SdlProcessId connection;
    {
        SdlMutexGuard g(mMutex);
        if (mClosed) return;
        connection = mConnection;
    }
    if (SdlNetworkService* net = SdlNetworkService::instance()) net->flushSoon(connection);
}

void QbeWriteLane::open(const SdlProcessId& connection)
{
    {
        SdlMutexGuard g(mMutex);
        mConnection = connection;
    }
    enlist(connection);
}

void QbeWriteLane::start(int fd)
{
    SdlMutexGuard g(mMutex);
    mFd = fd;
}

void QbeWriteLane::closing()
{
    SdlMutexGuard g(mMutex);
    mClosed = true;
}

void QbeWriteLane::stop()
{
    {
        SdlMutexGuard g(mMutex);
        mClosed = true;
        mFd = -1;
    }
    delist();
}

bool QbeWriteLane::passesBound(size_t frameBytes) const
{
    return mUnsentBound && mUnsentBytes + frameBytes > mUnsentBound;
}

void QbeWriteLane::dropBacklog(size_t frameBytes, Due& due)
{
    for (const SdlDataBuffer& f : mQueue) due.droppedBytes += static_cast<size_t>(f.length());
    due.droppedFrames += mQueue.size() + 1;
    due.droppedBytes += frameBytes;
    mQueue.clear();
    mUnsentBytes = mInFlightBytes;
    mDropping = true;
    const std::string& closed = QbeTCPProtocol::backlogClosedFrame();
    enqueue(closed.data(), closed.size());
}

// A frame that would take the unsent bytes past the bound drops itself and
// every frame not yet in flight; the frames in flight end whole, the closed
// event follows them and nothing after it is written.
QbeWriteLane::Due QbeWriteLane::queue(SdlDataBuffer&& frame)
{
    Due due;
    const size_t n = static_cast<size_t>(frame.length());
    SdlMutexGuard g(mMutex);
    if (mDropping) return due;
    if (passesBound(n)) {
        dropBacklog(n, due);
    } else {
        mQueue.push_back(std::move(frame));
        mUnsentBytes += n;
    }
    due.flush = !mWriting && !mFlushAsked;
    if (due.flush) mFlushAsked = true;
    return due;
}

QbeWriteLane::Due QbeWriteLane::takeDropped()
{
    SdlMutexGuard g(mMutex);
    Due due = mDroppedHere;
    mDroppedHere = Due();
    return due;
}

void QbeWriteLane::flushing()
{
    SdlMutexGuard g(mMutex);
    mFlushAsked = false;
}

bool QbeWriteLane::take(SdlWriteChunks& batch)
{
    SdlMutexGuard g(mMutex);
    if (mWriting || mQueue.empty()) return false;
    const size_t n = std::min(mQueue.size(), kFramesPerWrite);
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        mInFlightBytes += static_cast<size_t>(mQueue.front().length());
        batch.push_back(std::move(mQueue.front()));
        mQueue.pop_front();
    }
    mWriting = true;
    ++mWrites;
    return true;
}

void QbeWriteLane::putBack(SdlWriteChunks& batch, size_t written)
{
    SdlMutexGuard g(mMutex);
    mUnsentBytes -= std::min(mUnsentBytes, written);
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) mQueue.push_front(std::move(*it));
    mInFlightBytes = 0;
    mWriting = false;
    --mWrites;
}

QbeWriteLane::Completed QbeWriteLane::completed()
{
    Completed c;
    SdlMutexGuard g(mMutex);
    mUnsentBytes -= std::min(mUnsentBytes, mInFlightBytes);
    mInFlightBytes = 0;
    mWriting = false;
    c.last = mDropping && mQueue.empty();
    c.flush = !c.last && !mQueue.empty() && !mFlushAsked;
    if (c.flush) mFlushAsked = true;
    return c;
}

bool QbeWriteLane::started() const
{
    SdlMutexGuard g(mMutex);
    return mFd >= 0;
}

size_t QbeWriteLane::queuedWrites() const
{
    SdlMutexGuard g(mMutex);
    return mQueue.size();
}

bool QbeWriteLane::writing() const
{
    SdlMutexGuard g(mMutex);
    return mWriting;
}

size_t QbeWriteLane::writesStarted() const
{
    SdlMutexGuard g(mMutex);
    return mWrites;
}

size_t QbeWriteLane::unsentBytes() const
{
    SdlMutexGuard g(mMutex);
    return mUnsentBytes;
}

bool QbeWriteLane::hasUnsent() const
{
    SdlMutexGuard g(mMutex);
    return mWriting || !mQueue.empty();
}

bool QbeWriteLane::droppingBacklog() const
{
    SdlMutexGuard g(mMutex);
    return mDropping;
}

void QbeConnectionWriter::write(SdlProcess& from, const SdlProcessId& connection, const char* frame, size_t length)
{
    if (connection != mConnection) {
        mConnection = connection;
        mLane = QbeWriteLane::of(connection);
    }
    if (mLane && mLane->write(frame, length)) return;
    from.outputOwned(std::make_unique<SdlWriteReq>(frame, static_cast<int32_t>(length)), connection, kNormalPriority);
}
