#pragma once
// The bare TLS peers the server's TLS intake is judged against: OpenSSL with
// the server's own context (SdlSSLContext: its protocol floor, P-256 only, no
// tickets and no session cache, the client's certificate required once) and
// the test authority's certificates. Each connection is accepted, its
// handshake completed, a close-notify sent and the socket closed.
// - BareTlsOneThread serves every connection on one thread, non-blocking,
//   with as many handshakes in flight as clients came, as the server does.
// - BareTlsThreadPerConnection blocks a thread of its own per connection.

#include <errno.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Sdl/net/tls/SdlSSLContext.h"
#include "bench/BenchCluster.h"
#include "bench/BenchProcessTime.h"
#include "support/certs/TestCerts.h"

namespace plexor::bench {

// The context the server's TLS listener makes, with the test certificates.
inline bool serverLikeContext(SdlSSLContext& context, const testcerts::Certs& c)
{
    if (context.set_mode(SdlSSLContext::TLS, 0) != 0 || context.ecdh_params(nullptr, 0) != 0) return false;
    SSL_CTX* ctx = context.context();
    SSL_CTX_set_default_passwd_cb_userdata(ctx, const_cast<char*>(c.phrase.c_str()));
    SSL_CTX_set_default_passwd_cb(ctx, [](char* buf, int size, int, void* phrase) {
        const int n = std::min(size - 1, static_cast<int>(std::strlen(static_cast<char*>(phrase))));
        std::memcpy(buf, phrase, static_cast<size_t>(n));
        return n;
    });
    const bool ok = context.certificate(c.serverPem.c_str(), SSL_FILETYPE_PEM) == 0 &&
                    context.private_key(c.serverKey.c_str(), SSL_FILETYPE_PEM) == 0 &&
                    context.load_trusted_ca(c.caPem.c_str(), nullptr) == 0;
    SSL_CTX_set_default_passwd_cb(ctx, nullptr);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
    context.set_verify_peer(1, 1, 0);
    return ok;
}

class BareTlsOneThread {
public:
    explicit BareTlsOneThread(const std::vector<int>& cores) : mCores(cores)
    {
        mReady = serverLikeContext(mContext, testcerts::get());
        mListen = loopbackListener(mPort, SOMAXCONN);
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
    };

    void serve()
    {
        const PinnedThread onCores(mCores);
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
            epoll_event e{};
            e.events = EPOLLIN;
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
        epoll_event ev{};
        ev.events = e == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
        ev.data.fd = fd;
        epoll_ctl(mPoll, EPOLL_CTL_MOD, fd, &ev);
    }
    void finish(int fd)
    {
        const auto it = mOpen.find(fd);
        if (it == mOpen.end()) return;
        epoll_ctl(mPoll, EPOLL_CTL_DEL, fd, nullptr);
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
