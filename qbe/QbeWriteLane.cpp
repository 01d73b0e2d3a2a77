#include "qbe/QbeWriteLane.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlStreamTransport.h"
#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlProcessBase.h"

std::shared_ptr<QbeWriteLane> QbeWriteLane::of(const SdlProcessId& connection)
{
    return SdlWriteLane::ofKind<QbeWriteLane>(connection);
}

bool QbeWriteLane::write(const char* data, size_t length)
{
    // The owner's thread is set before the lane can be found; all else is
    // that thread's alone.
    if (thisThread() != mOwnerThread || mClosed || !mFraming) return false;
    mFraming->handleWriteReq(data, static_cast<int>(length));
    return true;
}

std::atomic<uint64_t> QbeWriteLane::sOffThread{0};

bool QbeWriteLane::sendOwn()
{
    if (mLastOut || !mTransport) return false;
    if (thisThread() != mOwnerThread) sOffThread.fetch_add(1, std::memory_order_relaxed);
    sendQueued(true);
    if (!mDropping || !mQueue.empty()) return false;
    mLastOut = true;
    return true;
}

void QbeWriteLane::enqueue(const char* data, size_t length)
{
    mQueue.emplace_back().modifyDataBlock(static_cast<int32_t>(length), data);
    mUnsentBytes += length;
}

void QbeWriteLane::sendQueued(bool evenDropping)
{
    while (mTransport && !mWriting && (evenDropping || !mDropping) && !mQueue.empty()) {
        iovec pieces[kFramesPerWrite];
        const size_t count = std::min(mQueue.size(), kFramesPerWrite);
        size_t total = 0;
        for (size_t i = 0; i < count; ++i) {
            pieces[i].iov_base = mQueue[i].mBuffer;
            pieces[i].iov_len = static_cast<size_t>(mQueue[i].length());
            total += pieces[i].iov_len;
        }
        const ssize_t n = mTransport->writev(pieces, count);
        if (n > 0) ++mWrites;
        size_t took = n > 0 ? static_cast<size_t>(n) : 0;
        mUnsentBytes -= std::min(mUnsentBytes, took);
        while (took > 0 && took >= static_cast<size_t>(mQueue.front().length())) {
            took -= static_cast<size_t>(mQueue.front().length());
            mQueue.pop_front();
            mFrontIsRest = false;
        }
        // The rest of a frame taken in part goes first, whoever writes next.
        if (took > 0) {
            SdlDataBuffer rest;
            rest.modifyDataBlock(mQueue.front().length() - static_cast<int32_t>(took), mQueue.front().data() + took);
            mQueue.front() = std::move(rest);
            mFrontIsRest = true;
        }
        if (static_cast<size_t>(n > 0 ? n : 0) < total) break;
    }
}

void QbeWriteLane::sendHeld() {}

void QbeWriteLane::open(const SdlProcessId& connection, QbeTCPProtocol* framing)
{
    mConnection = connection;
    mFraming = framing;
    mOwnerThread = thisThread();
    enlist(connection);
}

void QbeWriteLane::start(SdlStreamTransport* transport) { mTransport = transport; }

void QbeWriteLane::closing()
{
    mClosed = true;
}

void QbeWriteLane::stop()
{
    mClosed = true;
    mTransport = nullptr;
    mFraming = nullptr;
    delist();
}

bool QbeWriteLane::passesBound(size_t frameBytes) const
{
    return mUnsentBound && mUnsentBytes + frameBytes > mUnsentBound;
}

void QbeWriteLane::dropBacklog(size_t frameBytes, Due& due)
{
    // The rest of a frame partly written ends whole, as a frame in flight does.
    std::optional<SdlDataBuffer> rest;
    if (mFrontIsRest && !mQueue.empty()) {
        rest = std::move(mQueue.front());
        mQueue.pop_front();
    }
    for (const SdlDataBuffer& f : mQueue) due.droppedBytes += static_cast<size_t>(f.length());
    due.droppedFrames += mQueue.size() + 1;
    due.droppedBytes += frameBytes;
    mQueue.clear();
    mUnsentBytes = mInFlightBytes;
    if (rest) {
        mUnsentBytes += static_cast<size_t>(rest->length());
        mQueue.push_back(std::move(*rest));
    }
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
    if (mDropping) return due;
    // Frames held for the end of a delivery are not the peer's backlog: the
    // socket is offered them before the bound is judged.
    if (mFraming && passesBound(n)) sendQueued(false);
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

void QbeWriteLane::flushing()
{
    mFlushAsked = false;
}

bool QbeWriteLane::take(SdlWriteChunks& batch)
{
    if (mWriting || mQueue.empty()) return false;
    const size_t n = std::min(mQueue.size(), kFramesPerWrite);
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        mInFlightBytes += static_cast<size_t>(mQueue.front().length());
        batch.push_back(std::move(mQueue.front()));
        mQueue.pop_front();
    }
    mRestInFlight = mFrontIsRest;
    mFrontIsRest = false;
    mWriting = true;
    ++mWrites;
    return true;
}

void QbeWriteLane::putBack(SdlWriteChunks& batch)
{
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) mQueue.push_front(std::move(*it));
    mFrontIsRest = mRestInFlight;
    mInFlightBytes = 0;
    mWriting = false;
    --mWrites;
}

QbeWriteLane::Completed QbeWriteLane::completed()
{
    Completed c;
    mUnsentBytes -= std::min(mUnsentBytes, mInFlightBytes);
    mInFlightBytes = 0;
    mWriting = false;
    c.last = mDropping && mQueue.empty();
    c.flush = !c.last && !mQueue.empty() && !mFlushAsked;
    if (c.flush) mFlushAsked = true;
    return c;
}

bool QbeWriteLane::started() const { return mTransport != nullptr; }

size_t QbeWriteLane::queuedWrites() const
{
    return mQueue.size();
}

bool QbeWriteLane::writing() const
{
    return mWriting;
}

size_t QbeWriteLane::writesStarted() const
{
    return mWrites;
}

size_t QbeWriteLane::unsentBytes() const
{
    return mUnsentBytes;
}

bool QbeWriteLane::hasUnsent() const
{
    return mWriting || !mQueue.empty();
}

bool QbeWriteLane::droppingBacklog() const
{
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
