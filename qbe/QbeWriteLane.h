#pragma once
// The write side of one client connection: the frames queued for it and in
// flight, their bound and the backlog drop. The connection process writes
// what is queued, on the network thread, as its framing asks. The processes
// of the router's thread (the session, the manager) write their frames
// through the lane instead of sending write requests: while nothing is
// queued or in flight the frames go to the socket from their own thread,
// those of one delivery together in one gather write when it ends;
// otherwise, and for what the socket does not take, they join the queue in
// order and the connection writes them. So the network thread is not woken
// for a burst's frames while its clients read them.
//
// Only plain TCP connections have a lane that takes frames; a TLS
// connection's frames are all written by the connection.

#include <cstddef>
#include <deque>
#include <memory>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlWriteLane.h"

class SdlProcess;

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

    // On the sender's thread. True when the lane took the frame (written,
    // held, queued, or dropped as the backlog is); false once the
    // connection's close began: the sender sends a write request, which the
    // connection drops as it drops every request after its close. Frames
    // taken before the connection starts wait for its start.
    bool write(const char* data, size_t length);

    // ---- the connection's own side ----
    void open(const SdlProcessId& connection);
    // Frames go to fd from now on; the connection writes what waits.
    void start(int fd);
    // The connection's close began: no more frames are taken.
    void closing();
    // The descriptor is given up; what is queued stays for the framing.
    void stop();

    // What the connection must do after a frame joined the queue, or after
    // the lane took frames on another thread.
    struct Due {
        size_t droppedFrames = 0;  // non-zero: the backlog was dropped past the bound
        size_t droppedBytes = 0;
        bool flush = false;  // the queue waits for no write: ask for a flush
    };
    Due queue(SdlDataBuffer&& frame);
    // A drop the lane made on another thread, told once.
    Due takeDropped();
    // The flush asked is being made.
    void flushing();
    // The queued frames, oldest first, into a new write; false while one is
    // in flight or nothing is queued.
    bool take(SdlWriteChunks& batch);
    // The write was refused: its frames go back to the head of the queue.
    void putBack(SdlWriteChunks& batch);
    struct Completed {
        bool last = false;  // the closed event is out: the connection closes
        bool flush = false;
    };
    Completed completed();

    // Whether the connection started: senders write its socket themselves.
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
    // Writes the queue from this thread; true when the connection must be
    // asked to write what the socket did not take.
    bool sendQueued();
    // True when the connection is to be asked (and it is noted as asked).
    bool askOnce();
    void sendHeld() override;
    void askConnection() const;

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
    Due mDroppedHere;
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
