#pragma once
// The write side of one client connection: the frames queued for it and in
// flight, their bound and the backlog drop, for plain TCP and TLS alike. The
// connection process is the socket's only writer: on the network thread it
// writes what is queued in one gather write, through its transport. The
// processes of the router's thread (the session, the manager) hand their
// frames to the lane instead of sending write requests: the frames join the
// queue at once, in order, and the connection is asked once to write them,
// those of one delivery together when it ends. The lane's lock guards only
// that hand-over, never a write.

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
    // Bytes held for the end of a delivery at most; past them the connection is asked at once.
    static constexpr size_t kMostHeldBytes = 65536;

    // 0 bytes: unsent frames are not bounded.
    explicit QbeWriteLane(size_t unsentBound) : mUnsentBound(unsentBound) {}

    // The lane of a client connection, or null.
    static std::shared_ptr<QbeWriteLane> of(const SdlProcessId& connection);

    // On the sender's thread. True when the lane took the frame (queued for
    // the connection, or dropped as the backlog is); false once the
    // connection's close began: the sender sends a write request, which the
    // connection drops as it drops every request after its close. Frames
    // taken before the connection starts wait for its start.
    bool write(const char* data, size_t length);

    // ---- the connection's own side ----
    void open(const SdlProcessId& connection);
    // The connection writes from now on, what waits first.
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
    // The write was refused: its frames go back to the head of the queue,
    // less the bytes already written of them.
    void putBack(SdlWriteChunks& batch, size_t written = 0);
    struct Completed {
        bool last = false;  // the closed event is out: the connection closes
        bool flush = false;
    };
    Completed completed();

    // Whether the connection started writing.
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
    // The delivery ended: the connection is asked to write.
    void sendHeld() override;
    void askConnection() const;

    const size_t mUnsentBound;
    std::deque<SdlDataBuffer> mQueue;
    bool mClosed = false;
    bool mWriting = false;
    bool mFlushAsked = false;
    // The ask waits for the end of the sender's delivery.
    bool mAskHeld = false;
    bool mDropping = false;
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
