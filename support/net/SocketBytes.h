#pragma once
// Bytes of the loopback socket tests: what a client socket reads, and what
// a data buffer of the socket services holds.

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "Sdl/net/SdlNetBuffers.h"

// How a blocking read of a test socket ended. A receive time-out is not a
// close: a test that expects the peer to close asks for Closed.
enum class ReadEnd { Complete, Closed, TimedOut, Failed };

inline std::ostream& operator<<(std::ostream& os, ReadEnd e)
{
    static const char* const names[] = {"complete", "closed by the peer", "timed out", "failed"};
    return os << names[static_cast<int>(e)];
}

struct SocketRead {
    std::string bytes;
    ReadEnd end = ReadEnd::Complete;
};

// Up to n bytes from a connected socket, and why the read stopped: all n
// came, the peer closed (end of file, or a reset when it closed with bytes
// unread), or the socket's receive time-out passed.
inline SocketRead readUpTo(int fd, size_t n)
{
    SocketRead out;
    out.bytes.resize(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, out.bytes.data() + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0 || errno == ECONNRESET)
            out.end = ReadEnd::Closed;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            out.end = ReadEnd::TimedOut;
        else if (errno == EINTR)
            continue;
        else
            out.end = ReadEnd::Failed;
        break;
    }
    out.bytes.resize(got);
    return out;
}

// Up to n bytes; fewer when the read ended first.
inline std::string readN(int fd, size_t n) { return readUpTo(fd, n).bytes; }

// How the socket's next read ends when nothing more should come: Closed
// when the peer's end is closed.
inline ReadEnd endOfStream(int fd)
{
    SocketRead r = readUpTo(fd, 1);
    return r.bytes.empty() ? r.end : ReadEnd::Complete;
}

inline std::string bytesOf(const SdlDataBuffer& b) { return std::string(b.data() ? b.data() : "", b.length()); }
