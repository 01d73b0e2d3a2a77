#pragma once
// Sockets connecting to a loopback port all at once, none waiting for
// another, and the longest listen queue the system grants.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <vector>

namespace nettest {

inline int systemListenQueue()
{
    int longest = 0;
    std::ifstream system("/proc/sys/net/core/somaxconn");
    return system >> longest && longest > 0 ? longest : SOMAXCONN;
}

class ConnectBurst {
public:
    ConnectBurst(int count, uint16_t port)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) continue;
            mPolls.push_back(pollfd{fd, POLLOUT, 0});
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
                mFailed = true;
        }
    }
    ~ConnectBurst()
    {
        for (const pollfd& p : mPolls)
            if (p.fd >= 0) ::close(p.fd);
    }
    ConnectBurst(const ConnectBurst&) = delete;
    ConnectBurst& operator=(const ConnectBurst&) = delete;

    bool allStarted(int count) const { return !mFailed && static_cast<int>(mPolls.size()) == count; }

    // Connections whose handshake the listening side has completed: a
    // connection the listen queue refused is still waiting to send its
    // first packet again.
    int connected()
    {
        if (poll(mPolls.data(), mPolls.size(), 0) < 0) return -1;
        int n = 0;
        for (const pollfd& p : mPolls) {
            int error = 0;
            socklen_t length = sizeof error;
            n += (p.revents & POLLOUT) && getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        return n;
    }

    // Ends connection i with a reset: its peer finds it gone, not closed.
    void reset(int i)
    {
        const linger abort{1, 0};
        setsockopt(mPolls[static_cast<size_t>(i)].fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(mPolls[static_cast<size_t>(i)].fd);
        mPolls[static_cast<size_t>(i)].fd = -1;
    }
    // Ends connection i with a close of both directions.
    void close(int i)
    {
        ::close(mPolls[static_cast<size_t>(i)].fd);
        mPolls[static_cast<size_t>(i)].fd = -1;
    }

private:
    std::vector<pollfd> mPolls;
    bool mFailed = false;
};

}  // namespace nettest
