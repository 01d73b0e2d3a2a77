#pragma once
// What a stream connection's reads and writes go through on the thread that
// owns it: the socket itself, or a TLS session over the socket. Neither ever
// blocks: what cannot be done now waits for the socket's next readiness
// notice, which the connection takes as its turn.

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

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
