#pragma once
// The write side of one client connection: the frames queued for it, their
// bound and the backlog drop. A connection read and written on its owner's
// thread (an owned stream: plain TCP or TLS, through its transport) is the
// lane's only writer, and the lane is that thread's alone, with no lock: the
// processes of that thread (the session, the manager) hand their frames to
// its framing through the lane, those of one delivery are written together
// in one gather write when it ends, and what the transport does not take
// waits in the queue for the socket's next notice. A framing with no such
// connection (a port of the tests) writes what is queued as write requests
// of its port, one in flight at a time.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlWriteLane.h"

class QbeTCPProtocol;
class SdlProcess;
class SdlStreamTransport;

class QbeWriteLane final : public SdlWriteLane {
public:
    // Frames one write takes at most.
    static constexpr size_t kFramesPerWrite = 256;
    // Bytes held for the end of a delivery at most; more are sent at once.
    static constexpr size_t kMostHeldBytes = 65536;

    // 0 bytes: unsent frames are not bounded.
    explicit QbeWriteLane(size_t unsentBound) : mUnsentBound(unsentBound) {}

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
        bool flush = false;  // the queue waits for no write: ask for a flush
    };
    Due queue(SdlDataBuffer&& frame);
    // The flush asked is being made.
    void flushing();
    // The queued frames, oldest first, into a new write; false while one is
    // in flight or nothing is queued.
    bool take(SdlWriteChunks& batch);
    // On the connection's own thread: the queue, as far as the socket takes
    // it; true once, when the closed event that ends a dropped backlog is out.
    bool sendOwn();
    // The write was refused: its frames go back to the head of the queue.
    void putBack(SdlWriteChunks& batch);
    struct Completed {
        bool last = false;  // the closed event is out: the connection closes
        bool flush = false;
    };
    Completed completed();

    // The thread that writes the socket (the one the connection opened on).
    pid_t ownerThread() const { return mOwnerThread; }
    // Writes of a lane made on any other thread; none is ever made (for the tests).
    static uint64_t offThreadSends() { return sOffThread.load(std::memory_order_relaxed); }
    // Whether the connection started: frames go to its socket.
    bool started() const;
    size_t queuedWrites() const;
    bool writing() const;
    size_t writesStarted() const;
    size_t unsentBytes() const;
    bool hasUnsent() const;
    bool droppingBacklog() const;

private:
    // Under the lock.
    bool passesBound(size_t frameBytes) const;
    void dropBacklog(size_t frameBytes, Due& due);
    void enqueue(const char* data, size_t length);
    // Writes the queue from this thread, past a drop only when evenDropping;
    // what the socket does not take stays queued.
    void sendQueued(bool evenDropping);
    void sendHeld() override;

    const size_t mUnsentBound;
    std::deque<SdlDataBuffer> mQueue;
    bool mClosed = false;
    bool mWriting = false;
    bool mFlushAsked = false;
    bool mDropping = false;
    // The queue's head is the rest of a frame the lane wrote in part; in the
    // write in flight, while it is the connection's.
    bool mFrontIsRest = false;
    bool mRestInFlight = false;
    size_t mInFlightBytes = 0;
    size_t mWrites = 0;
    size_t mUnsentBytes = 0;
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
