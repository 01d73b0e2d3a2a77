#pragma once
// Bytes of the loopback socket tests: what a client socket reads, and what
// a data buffer of the socket services holds.

#include <sys/socket.h>
#include <sys/types.h>

#include <string>

#include "Sdl/SdlNetBuffers.h"

// Up to n bytes from a connected socket; fewer when the peer closes first
// or the socket's receive time-out passes.
inline std::string readN(int fd, size_t n)
{
    std::string s(n, '\0');
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, s.data() + got, n - got, 0);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    s.resize(got);
    return s;
}

inline std::string bytesOf(const SdlDataBuffer& b) { return std::string(b.data() ? b.data() : "", b.length()); }
