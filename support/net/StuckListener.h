#pragma once
// A loopback listener that never accepts and whose accept queue is full:
// the kernel drops every further handshake, so a connect to it hangs until
// the connector's own time-out. Ready once the kernel reports the queue
// full, never after a guessed pause.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/Eventually.h"

class StuckListener {
public:
    // On the address and port (0: the system's choice).
    explicit StuckListener(const char* address, unsigned port = 0)
    {
        mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &a.sin_addr);
        if (bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mListener, 0) != 0) return;
        socklen_t len = sizeof a;
        getsockname(mListener, reinterpret_cast<sockaddr*>(&a), &len);
        mPort = ntohs(a.sin_port);
        // A backlog of 0 holds one connection: one filler fills it.
        mFiller = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(mFiller, reinterpret_cast<sockaddr*>(&a), sizeof a);
        mFull = eventually([this] { return queueFull(); });
    }
    ~StuckListener()
    {
        if (mFiller >= 0) close(mFiller);
        if (mListener >= 0) close(mListener);
    }
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;

    unsigned port() const { return mPort; }
    // False when the queue never filled: the test cannot rely on it.
    bool ready() const { return mFull; }

private:
    // For a listening socket the kernel reports the accept queue's length and
    // its limit in these two fields.
    bool queueFull() const
    {
        tcp_info info{};
        socklen_t len = sizeof info;
        if (getsockopt(mListener, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
        return info.tcpi_unacked > info.tcpi_sacked;
    }

    int mListener = -1;
    int mFiller = -1;
    unsigned mPort = 0;
    bool mFull = false;
};
