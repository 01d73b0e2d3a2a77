#pragma once
// The write side of one client connection: the frames queued for it, their
// bound and the backlog drop. A connection read and written on its owner's
// thread (an owned stream: plain TCP or TLS, through its transport) is the
// lane's only writer, and the lane is that thread's alone, with no lock: the
// processes of that thread (the session, the manager) hand their frames to
// its framing through the lane, those of one delivery are written together
// in one gather write when it ends, and what the transport does not take
// waits in the queue for the socket's next notice. The queue, its bound and
// the backlog drop are the stream's own (SdlStreamQueue), as for every
// protocol on an owned stream.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlStreamTransport.h"
#include "Sdl/net/SdlWriteLane.h"

class QbeTCPProtocol;
class SdlProcess;

class QbeWriteLane final : public SdlWriteLane {
public:
    // Bytes held for the end of a delivery at most; more are sent at once.
    static constexpr size_t kMostHeldBytes = 65536;

    // 0 bytes: unsent frames are not bounded.
    explicit QbeWriteLane(size_t unsentBound) : mQueue(unsentBound) {}

    // The lane of a client connection, or null.
    static std::shared_ptr<QbeWriteLane> of(const SdlProcessId& connection);

    // On the sender's thread. True when the framing took the frame (on the
    // connection's own thread); false on any other thread, before the
    // connection opened and once its close began: the sender sends a write
    // request, which the connection drops as it drops every request after
    // its close. Frames taken before the connection starts wait for its start.
    bool write(const char* data, size_t length);

    // ---- the connection's own side ----
    // Found by its connection; framing takes the frames of this thread's senders.
    void open(const SdlProcessId& connection, QbeTCPProtocol* framing);
    // Frames go through the connection's transport from now on; the
    // connection writes what waits.
    void start(SdlStreamTransport* transport);
    // The connection's close began: no more frames are taken.
    void closing();
    // The descriptor is given up; what is queued stays for the framing.
    void stop();

    // What the connection must do after a frame joined the queue.
    struct Due {
        size_t droppedFrames = 0;  // non-zero: the backlog was dropped past the bound
        size_t droppedBytes = 0;
        bool flush = false;  // no flush asked yet: ask for one
    };
    Due queue(SdlDataBuffer&& frame);
    // The same for a frame's bytes, copied where they wait.
    Due queue(const char* data, size_t length);
    // The flush asked is being made.
    void flushing();
    // On the connection's own thread: the queue, as far as the socket takes
    // it; true once, when the closed event that ends a dropped backlog is out.
    bool sendOwn();

    // The thread that writes the socket (the one the connection opened on).
    pid_t ownerThread() const { return mOwnerThread; }
    // Writes of a lane made on any other thread; none is ever made (for the tests).
    static uint64_t offThreadSends() { return sOffThread.load(std::memory_order_relaxed); }
    // Whether the connection started: frames go to its socket.
    bool started() const { return mTransport != nullptr; }
    size_t queuedWrites() const { return mQueue.frames(); }
    size_t writesStarted() const { return mQueue.writes(); }
    size_t unsentBytes() const { return mQueue.bytes(); }
    bool hasUnsent() const { return !mQueue.empty(); }
    bool droppingBacklog() const { return mQueue.dropped(); }

private:
    void sendHeld() override {}
    Due pushed(const SdlStreamQueue::Dropped& d);

    SdlStreamQueue mQueue;
    bool mClosed = false;
    bool mFlushAsked = false;
    bool mLastOut = false;
    QbeTCPProtocol* mFraming = nullptr;
    SdlStreamTransport* mTransport = nullptr;
    pid_t mOwnerThread = 0;
    static std::atomic<uint64_t> sOffThread;
};

// What a process keeps to write the frames of one connection: its lane,
// found once.
class QbeConnectionWriter {
public:
    // Through the connection's lane when it takes the frame, else as a
    // write request of the process.
    void write(SdlProcess& from, const SdlProcessId& connection, const char* frame, size_t length);

private:
    SdlProcessId mConnection;
    std::shared_ptr<QbeWriteLane> mLane;
};
