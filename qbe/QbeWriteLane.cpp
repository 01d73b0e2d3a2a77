#include "qbe/QbeWriteLane.h"

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlNetDataSignals.h"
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
    if (!mQueue.send(*mTransport) || !mQueue.dropped()) return false;
    mLastOut = true;
    return true;
}

void QbeWriteLane::open(const SdlProcessId& connection, QbeTCPProtocol* framing)
{
    mConnection = connection;
    mFraming = framing;
    mOwnerThread = thisThread();
    enlist(connection);
}

// A framing that was never found by a connection (over a stream of the
// tests) is written on the thread that starts it.
void QbeWriteLane::start(SdlStreamTransport* transport)
{
    if (mOwnerThread == 0) mOwnerThread = thisThread();
    mTransport = transport;
}

void QbeWriteLane::closing() { mClosed = true; }

void QbeWriteLane::stop()
{
    mClosed = true;
    mTransport = nullptr;
    mFraming = nullptr;
    delist();
}

// Frames held for the end of a delivery are offered the socket before the
// bound is judged; past it the closed event is the last frame.
QbeWriteLane::Due QbeWriteLane::queue(SdlDataBuffer&& frame)
{
    if (mQueue.dropped()) return {};
    return pushed(mQueue.push(std::move(frame), mTransport, QbeTCPProtocol::backlogClosedFrame()));
}

QbeWriteLane::Due QbeWriteLane::queue(const char* data, size_t length)
{
    if (mQueue.dropped()) return {};
    return pushed(mQueue.push(data, length, mTransport, QbeTCPProtocol::backlogClosedFrame()));
}

QbeWriteLane::Due QbeWriteLane::pushed(const SdlStreamQueue::Dropped& d)
{
    Due due;
    due.droppedFrames = d.frames;
    due.droppedBytes = d.bytes;
    due.flush = !mFlushAsked;
    mFlushAsked = true;
    return due;
}

void QbeWriteLane::flushing() { mFlushAsked = false; }

void QbeConnectionWriter::write(SdlProcess& from, const SdlProcessId& connection, const char* frame, size_t length)
{
    if (connection != mConnection) {
        mConnection = connection;
        mLane = QbeWriteLane::of(connection);
    }
    if (mLane && mLane->write(frame, length)) return;
    from.outputOwned(std::make_unique<SdlWriteReq>(frame, static_cast<int32_t>(length)), connection, kNormalPriority);
}
