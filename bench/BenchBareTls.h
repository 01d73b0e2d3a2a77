#pragma once
// The bare TLS peers the server's TLS intake is judged against: OpenSSL with
// the server's own context (SdlSSLContext: its protocol floor, P-256 only, no
// tickets and no session cache, reads ahead, the client's certificate
// required once) and the test authority's certificates. Each connection is
// accepted, its handshake completed, a close-notify sent and the socket closed.
// - BareTlsOneThread serves every connection on one thread, non-blocking,
//   with as many handshakes in flight as clients came, as the server does.
// - BareTlsThreadPerConnection blocks a thread of its own per connection.
// HandshakeKeyWork times the private-key work a handshake cannot do without,
// on the peers' cores, beside their rounds.

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_map>
#include <utility>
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
    return ok && context.build_certificate_chains() == 0;
}

// One RSA-2048 signature with the server's key and one P-256 exchange, as
// `openssl speed rsa2048 ecdhp256` times them (contexts made once, the
// operations alone timed), on a thread of the given cores: measured beside
// a peer's round, so both see the same load.
class HandshakeKeyWork {
public:
    HandshakeKeyWork()
    {
        const testcerts::Certs& c = testcerts::get();
        if (BIO* in = BIO_new_file(c.serverKey.c_str(), "r")) {
            mKey = PEM_read_bio_PrivateKey(in, nullptr, nullptr, const_cast<char*>(c.phrase.c_str()));
            BIO_free(in);
        }
        mMine = EVP_EC_gen("P-256");
        mTheirs = EVP_EC_gen("P-256");
    }
    ~HandshakeKeyWork()
    {
        EVP_PKEY_free(mKey);
        EVP_PKEY_free(mMine);
        EVP_PKEY_free(mTheirs);
    }
    HandshakeKeyWork(const HandshakeKeyWork&) = delete;
    HandshakeKeyWork& operator=(const HandshakeKeyWork&) = delete;

    // CPU microseconds of one signature plus one exchange, over `pairs` of
    // each; 0 when a key is missing or an operation failed.
    double microseconds(const std::vector<int>& cores, int pairs) const
    {
        double us = 0;
        std::thread([&] {
            const PinnedThread onCores(cores);
            us = timed(pairs);
        }).join();
        return us;
    }

private:
    static double threadNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    }
    double timed(int pairs) const
    {
        if (!mKey || !mMine || !mTheirs || pairs <= 0) return 0;
        EVP_PKEY_CTX* sign = EVP_PKEY_CTX_new(mKey, nullptr);
        EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(mMine, nullptr);
        bool ok = sign && derive && EVP_PKEY_sign_init(sign) == 1 && EVP_PKEY_derive_init(derive) == 1 &&
                  EVP_PKEY_derive_set_peer(derive, mTheirs) == 1;
        // The 36 bytes `openssl speed` signs.
        const unsigned char digest[36] = {1};
        unsigned char signature[512], secret[64];
        double ns = 0;
        for (int i = 0; ok && i < pairs; ++i) {
            size_t signed_ = sizeof signature, shared = sizeof secret;
            const double start = threadNs();
            ok = EVP_PKEY_sign(sign, signature, &signed_, digest, sizeof digest) == 1 &&
                 EVP_PKEY_derive(derive, secret, &shared) == 1;
            ns += threadNs() - start;
        }
        EVP_PKEY_CTX_free(sign);
        EVP_PKEY_CTX_free(derive);
        ERR_clear_error();
        return ok ? ns / 1000.0 / pairs : 0;
    }

    EVP_PKEY* mKey = nullptr;
    EVP_PKEY* mMine = nullptr;
    EVP_PKEY* mTheirs = nullptr;
};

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
