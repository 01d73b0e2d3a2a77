#pragma once
// What a stream connection's reads and writes go through on the thread that
// owns it: the socket itself, or a TLS session over the socket. Neither ever
// blocks: what cannot be done now waits for the socket's next readiness
// notice, which the connection takes as its turn.

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <deque>
#include <string>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/runtime/SdlProcessId.h"

class SdlStreamTransport {
public:
    virtual ~SdlStreamTransport() = default;

    // Bytes read (> 0); 0 when nothing waits now; -1 once the stream ended.
    virtual ssize_t read(char* buf, size_t size) = 0;
    // Bytes of the pieces taken, in their order (> 0); 0 when nothing is
    // taken now; -1 once the stream ended. Bytes taken are the transport's:
    // the caller may reuse the pieces.
    virtual ssize_t writev(const iovec* pieces, size_t count) = 0;
    // Bytes taken but not yet on the socket go on as far as it takes them;
    // true once none is left.
    virtual bool flush() { return !ended(); }
    // Whether bytes taken still wait for the socket.
    virtual bool pending() const { return false; }
    // The peer is told the stream ends, as far as the socket takes it now.
    virtual void shutdown() {}

    bool ended() const { return mEnded; }
    // Why the stream ended: an errno, 0 for the peer's close.
    int endErr() const { return mEndErr; }

protected:
    void end(int err)
    {
        if (mEnded) return;
        mEnded = true;
        mEndErr = err;
    }

private:
    bool mEnded = false;
    int mEndErr = 0;
};

// The socket itself; what it reads and writes is dumped as the connection's
// raw data.
class SdlSocketTransport final : public SdlStreamTransport {
public:
    SdlSocketTransport(int fd, const SdlProcessId& connection) : mFd(fd), mConnection(connection) {}

    ssize_t read(char* buf, size_t size) override;
    ssize_t writev(const iovec* pieces, size_t count) override;

private:
    const int mFd;
    const SdlProcessId mConnection;
};

// What waits for a stream's transport, whatever the protocol: frames in
// the order they came, written by gather writes as far as the transport
// takes them, the rest of a frame taken in part first. Past its bound (0:
// none) the backlog is dropped: every frame not begun goes, the frame begun
// ends whole, the protocol's last frame follows it and nothing after.
class SdlStreamQueue {
public:
    // Pieces one gather write takes at most.
    static constexpr size_t kPiecesPerWrite = 256;

    explicit SdlStreamQueue(size_t bound = 0) : mBound(bound) {}

    struct Dropped {
        size_t frames = 0;  // non-zero: the backlog went past the bound
        size_t bytes = 0;
    };
    // The frame joins the queue. One that would take the waiting bytes past
    // the bound is first offered the transport with what waits (when one is
    // given); when that does not make room it drops itself and the backlog,
    // and last is queued in their place. Nothing joins after a drop.
    Dropped push(SdlDataBuffer&& frame, SdlStreamTransport* offer = nullptr, const std::string& last = {});
    // The same for a frame's bytes, copied into a block of the queue's own
    // where it joins: no block is made and handed over for it.
    Dropped push(const char* data, size_t length, SdlStreamTransport* offer = nullptr, const std::string& last = {});
    // As far as the transport takes it; true once nothing waits.
    bool send(SdlStreamTransport& transport);
    // Everything goes (the stream is given up).
    void clear();

    bool empty() const { return mFrames.empty(); }
    size_t frames() const { return mFrames.size(); }
    // Bytes waiting, the frame begun counted from where it stands.
    size_t bytes() const { return mBytes; }
    bool dropped() const { return mDropped; }
    // Gather writes the transport took bytes of.
    size_t writes() const { return mWrites; }

private:
    bool passesBound(size_t frameBytes) const { return mBound && mBytes + frameBytes > mBound; }
    // Whether a frame of n bytes may join; when it may not, the backlog is
    // dropped and told in d.
    bool admit(size_t n, SdlStreamTransport* offer, const std::string& last, Dropped& d);

    const size_t mBound;
    std::deque<SdlDataBuffer> mFrames;
    // Bytes of the head already written.
    size_t mHeadOut = 0;
    size_t mBytes = 0;
    size_t mWrites = 0;
    bool mDropped = false;
};
