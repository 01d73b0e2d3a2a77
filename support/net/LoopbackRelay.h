#pragma once
// Loopback connections to one port passed to another, both ways, until
// either end closes: a server's port that tests and benchmarks open, cut
// or silence at will in front of the real one. cut() closes every
// connection at once and stops listening (as the kernel closes a killed
// process's); hush() stops passing bytes (as SIGSTOP leaves a server).
// With cutAfterLineOpens, the first connection is closed once the client
// has sent that many line opens through it (a server lost while the
// library opens its lines).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plexor::test {

class LoopbackRelay {
public:
    // Listening on `from` (0: a port of the system's choosing) once
    // started, passing to `to`.
    LoopbackRelay(unsigned from, unsigned to, int cutAfterLineOpens = 0)
        : mFrom(from), mTo(to), mCutAfter(cutAfterLineOpens)
    {
    }
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;
    ~LoopbackRelay()
    {
        cut();
        for (auto& t : mPumps) t.join();
        for (int fd : mOpen) ::close(fd);
    }
    // Bound and accepting; false when the port could not be had.
    bool start()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = address(mFrom);
        socklen_t length = sizeof a;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(mListener, 64) != 0 ||
            getsockname(mListener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return false;
        mPort = ntohs(a.sin_port);
        mAccepting = std::thread([this] { accept(); });
        return true;
    }
    unsigned port() const { return mPort; }
    int accepted() const { return mAccepted; }
    void cut()
    {
        if (mCut.exchange(true)) return;
        if (mAccepting.joinable()) mAccepting.join();
        std::lock_guard<std::mutex> lock(mMutex);
        for (int fd : mOpen) ::shutdown(fd, SHUT_RDWR);
        if (mListener >= 0) ::close(mListener);
        mListener = -1;
    }
    void hush() { mHushed = true; }

private:
    static sockaddr_in address(unsigned port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void accept()
    {
        while (!mCut) {
            pollfd p{mListener, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int in = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (in < 0) continue;
            const int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = address(mTo);
            if (::connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(in);
                ::close(out);
                continue;
            }
            const bool cutting = mAccepted++ == 0 && mCutAfter > 0;
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen.insert(mOpen.end(), {in, out});
            mPumps.emplace_back([this, in, out, cutting] { pump(in, out, cutting); });
        }
    }
    // The frames a client sent: their length past the first 8 bytes, then
    // the PDU at 16.
    static constexpr uint32_t kPduLineOpen = 37;
    static uint32_t word(const std::string& bytes, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    }
    // Closed by shutting both ends down; the descriptors are closed with the
    // relay, so that cut() never reaches a number used again.
    void pump(int a, int b, bool cutting)
    {
        std::vector<char> bytes(1 << 16);
        std::string sent;
        int opens = 0;
        for (bool closed = false; !closed;) {
            if (mHushed) {
                if (mCut) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) {
                if (mCut) break;
                continue;
            }
            for (int i = 0; i < 2 && !closed; ++i) {
                if (!p[i].revents) continue;
                const ssize_t n = ::read(p[i].fd, bytes.data(), bytes.size());
                // Hushed meanwhile: what it read is not passed on.
                if (n > 0 && mHushed) continue;
                closed = n <= 0 || ::send(p[1 - i].fd, bytes.data(), static_cast<size_t>(n), MSG_NOSIGNAL) != n;
                if (closed || !cutting || i != 0) continue;
                sent.append(bytes.data(), static_cast<size_t>(n));
                while (sent.size() >= 20 && sent.size() >= word(sent, 0) + 8) {
                    if (word(sent, 16) == kPduLineOpen) ++opens;
                    sent.erase(0, word(sent, 0) + 8);
                }
                closed = opens >= mCutAfter;
            }
        }
        ::shutdown(a, SHUT_RDWR);
        ::shutdown(b, SHUT_RDWR);
    }

    const unsigned mFrom, mTo;
    const int mCutAfter;
    unsigned mPort = 0;
    std::atomic<int> mAccepted{0};
    int mListener = -1;
    std::atomic<bool> mCut{false}, mHushed{false};
    std::thread mAccepting;
    std::mutex mMutex;
    std::vector<int> mOpen;
    std::vector<std::thread> mPumps;
};

}  // namespace plexor::test
