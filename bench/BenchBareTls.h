#pragma once
// The bare TLS peers the server's TLS intake is judged against: OpenSSL with
// the server's own context (SdlSSLContext: its protocol floor, P-256 only, no
// tickets and no session cache, reads ahead, the client's certificate
// required once, no authority names sent) and the test authority's
// certificates. Each connection is accepted, its handshake completed, a
// close-notify sent and the socket closed.
// - BareTlsOneThread serves every connection on one thread, non-blocking,
//   with as many handshakes in flight as clients came, as the server does.
// - BareTlsThreadPerConnection blocks a thread of its own per connection.
// Their context and the key work they are judged by are in BenchTlsContext.h.

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/BenchCluster.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchTlsContext.h"

namespace plexor::bench {

class BareTlsOneThread {
public:
    explicit BareTlsOneThread(const std::vector<int>& cores) : mCores(cores)
    {
        mReady = serverLikeContext(mContext, testcerts::get());
        mListen = loopbackListener(mPort, SOMAXCONN);
        // A connection is taken once its client's first flight is in, so
        // its first handshake step always has bytes to read.
        const int deferSeconds = 5;
        setsockopt(mListen, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
        fcntl(mListen, F_SETFL, fcntl(mListen, F_GETFL) | O_NONBLOCK);
        mPoll = epoll_create1(EPOLL_CLOEXEC);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = mListen;
        epoll_ctl(mPoll, EPOLL_CTL_ADD, mListen, &e);
        mThread = std::thread([this] { serve(); });
    }
    ~BareTlsOneThread()
    {
        mStop = true;
        mThread.join();
        for (auto& [fd, h] : mOpen) {
            SSL_free(h.ssl);
            close(fd);
        }
        close(mPoll);
        close(mListen);
    }
    bool ready() const { return mReady; }
    unsigned port() const { return mPort; }
    double ranNs() const { return threadRunNanoseconds(getpid(), mTid); }

private:
    using Clock = std::chrono::steady_clock;
    // A client that stops answering is dropped after this long.
    static constexpr auto kHandshakeLimit = std::chrono::seconds(5);
    struct Handshake {
        SSL* ssl = nullptr;
        Clock::time_point since;
        bool writesWait = false;
    };

    void serve()
    {
        const PinnedThread onCores(mCores);
        pthread_setname_np(pthread_self(), "bare-tls");
        mTid = gettid();
        epoll_event events[256];
        Clock::time_point swept = Clock::now();
        while (!mStop) {
            const int n = epoll_wait(mPoll, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.fd == mListen)
                    acceptAll();
                else
                    drive(events[i].data.fd);
            }
            if (Clock::now() - swept > std::chrono::seconds(1)) {
                swept = Clock::now();
                dropStale(swept);
            }
        }
    }
    void acceptAll()
    {
        for (;;) {
            const int fd = accept4(mListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            Handshake h;
            h.ssl = SSL_new(mContext.context());
            h.since = Clock::now();
            SSL_set_fd(h.ssl, fd);
            SSL_set_accept_state(h.ssl);
            mOpen[fd] = h;
            // Edge-triggered: each readiness is one handshake step, with no
            // change of interest between steps. A socket that takes every
            // write is never watched for room.
            epoll_event e{};
            e.events = EPOLLIN | EPOLLET;
            e.data.fd = fd;
            epoll_ctl(mPoll, EPOLL_CTL_ADD, fd, &e);
            drive(fd);
        }
    }
    void drive(int fd)
    {
        const auto it = mOpen.find(fd);
        if (it == mOpen.end()) return;
        SSL* ssl = it->second.ssl;
        const int r = SSL_do_handshake(ssl);
        if (r == 1) {
            SSL_shutdown(ssl);
            finish(fd);
            return;
        }
        const int e = SSL_get_error(ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
            ERR_clear_error();
            finish(fd);
            return;
        }
        if (e == SSL_ERROR_WANT_WRITE && !std::exchange(it->second.writesWait, true)) {
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
            ev.data.fd = fd;
            epoll_ctl(mPoll, EPOLL_CTL_MOD, fd, &ev);
        }
    }
    void finish(int fd)
    {
        const auto it = mOpen.find(fd);
        if (it == mOpen.end()) return;
        // The close takes the descriptor out of the poll set.
        SSL_free(it->second.ssl);
        close(fd);
        mOpen.erase(it);
    }
    void dropStale(Clock::time_point now)
    {
        std::vector<int> stale;
        for (const auto& [fd, h] : mOpen)
            if (now - h.since > kHandshakeLimit) stale.push_back(fd);
        for (int fd : stale) finish(fd);
    }

    std::vector<int> mCores;
    SdlSSLContext mContext;
    bool mReady = false;
    int mListen = -1;
    int mPoll = -1;
    unsigned mPort = 0;
    std::unordered_map<int, Handshake> mOpen;
    std::atomic<pid_t> mTid{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class BareTlsThreadPerConnection {
public:
    explicit BareTlsThreadPerConnection(const std::vector<int>& cores) : mCores(cores)
    {
        mReady = serverLikeContext(mContext, testcerts::get());
        mFd = loopbackListener(mPort, SOMAXCONN);
        mThread = std::thread([this] { serve(); });
    }
    ~BareTlsThreadPerConnection()
    {
        mStop = true;
        shutdown(mFd, SHUT_RDWR);
        close(mFd);
        mThread.join();
    }
    bool ready() const { return mReady; }
    unsigned port() const { return mPort; }
    // The accepting thread's CPU time only.
    double ranNs() const { return threadRunNanoseconds(getpid(), mTid); }

private:
    void handshake(int fd)
    {
        const timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(mContext.context());
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) SSL_shutdown(ssl);
        SSL_free(ssl);
        close(fd);
    }
    void serve()
    {
        const PinnedThread onCores(mCores);
        mTid = gettid();
        while (!mStop) {
            const int fd = accept(mFd, nullptr, nullptr);
            if (fd < 0) continue;
            std::thread([this, fd] { handshake(fd); }).detach();
        }
    }

    std::vector<int> mCores;
    SdlSSLContext mContext;
    bool mReady = false;
    int mFd = -1;
    unsigned mPort = 0;
    std::atomic<pid_t> mTid{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

}  // namespace plexor::bench
