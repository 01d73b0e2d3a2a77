#include "support/qbe/QbeTestClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <chrono>
#include <cstring>

namespace qbetest {
namespace {
constexpr size_t kPrefix = 8;
constexpr uint32_t kHeaderSize = 32;
constexpr size_t kMaxFrame = 1 << 20;

typedef std::chrono::steady_clock Clock;

int remainingMs(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point end)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int left = remainingMs(end);
        const int r = poll(&p, 1, left);
        if (r > 0) return true;
        if (r == 0 || left == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A non-blocking socket connected to host:port, or -1.
int dial(const std::string& host, unsigned port, int deadlineMs, const std::string& source = std::string())
{
    sockaddr_storage a{};
    socklen_t len = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof *v6;
    } else {
        return -1;
    }
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (family != AF_INET || inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        int err = 0;
        socklen_t errLen = sizeof err;
        if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, end) ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}
}  // namespace

void put32(std::string& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint32_t get32(const std::string& bytes, size_t at)
{
    if (bytes.size() < at + 4) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::string frame(uint32_t pdu, uint32_t version, const std::string& fixed, const std::string& variable,
                  uint32_t cookie)
{
    std::string f(kHeaderSize, '\0');
    const uint32_t total = kHeaderSize + static_cast<uint32_t>(fixed.size() + variable.size());
    put32(f, 0, total - kPrefix);
    put32(f, 4, 0);
    put32(f, 8, cookie);
    put32(f, 12, version);
    put32(f, 16, pdu);
    put32(f, 20, kHeaderSize);
    put32(f, 24, static_cast<uint32_t>(fixed.size()));
    put32(f, 28, static_cast<uint32_t>(variable.size()));
    return f + fixed + variable;
}

std::string fixedPart(size_t size, uint32_t requestId)
{
    std::string f(size, '\0');
    if (size >= 4) put32(f, 0, requestId);
    return f;
}

// ---- Request encoders

RequestFrame::RequestFrame(uint32_t pdu, uint32_t fixedSize, uint32_t requestId, uint32_t version)
    : mPdu(pdu), mVersion(version), mFixed(fixedPart(fixedSize, requestId))
{
}

RequestFrame& RequestFrame::word(uint32_t offset, uint32_t value)
{
    put32(mFixed, offset - kHeaderSize, value);
    return *this;
}

uint32_t RequestFrame::item(const std::string& bytes)
{
    const uint32_t at = kHeaderSize + static_cast<uint32_t>(mFixed.size() + mVariable.size());
    mVariable += bytes;
    return at;
}

RequestFrame& RequestFrame::text(uint32_t offset, const std::string& text)
{
    word(offset, item(text + std::string(1, '\0')));
    return word(offset + 4, static_cast<uint32_t>(text.size() + 1));
}

RequestFrame& RequestFrame::bytes(uint32_t offset, const std::string& bytes)
{
    word(offset, item(bytes));
    return word(offset + 4, static_cast<uint32_t>(bytes.size()));
}

namespace {
std::string packed(const std::vector<uint32_t>& words)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) put32(out, 4 * i, words[i]);
    return out;
}
}  // namespace

RequestFrame& RequestFrame::structure(uint32_t offset, const std::vector<uint32_t>& words)
{
    bytes(offset, packed(words));
    return word(offset + 8, static_cast<uint32_t>(4 * words.size()));
}

RequestFrame& RequestFrame::array(uint32_t offset, const std::vector<uint32_t>& words, uint32_t elementSize)
{
    bytes(offset, packed(words));
    word(offset + 8, static_cast<uint32_t>(4 * words.size() / elementSize));
    return word(offset + 12, elementSize);
}

bool QbeTestClient::connect(const std::string& host, unsigned port, int deadlineMs)
{
    close();
    mFd = dial(host, port, deadlineMs);
    return mFd >= 0;
}

bool QbeTestClient::connectFrom(const std::string& source, const std::string& host, unsigned port, int deadlineMs)
{
    close();
    mFd = dial(host, port, deadlineMs, source);
    return mFd >= 0;
}

bool QbeTestClient::connectTls(const std::string& host, unsigned port, const TlsIdentity& identity, int deadlineMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    if (!connect(host, port, deadlineMs)) return false;
    mCtx = SSL_CTX_new(TLS_client_method());
    if (!mCtx) return false;
    SSL_CTX_set_min_proto_version(mCtx, TLS1_2_VERSION);
    SSL_CTX_set_verify(mCtx, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_load_verify_locations(mCtx, identity.caPem.c_str(), nullptr) != 1) return false;
    if (!identity.certPem.empty() &&
        (SSL_CTX_use_certificate_file(mCtx, identity.certPem.c_str(), SSL_FILETYPE_PEM) != 1 ||
         SSL_CTX_use_PrivateKey_file(mCtx, identity.keyPem.c_str(), SSL_FILETYPE_PEM) != 1))
        return false;
    // As the client library does: the first key share on the server's one
    // group, and the certificate's chain without the root the server holds.
    SSL_CTX_set1_groups_list(mCtx, "P-256:X25519:X448:P-521:P-384");
    if (!identity.certPem.empty())
        SSL_CTX_build_cert_chain(mCtx, SSL_BUILD_CHAIN_FLAG_NO_ROOT | SSL_BUILD_CHAIN_FLAG_IGNORE_ERROR);
    ERR_clear_error();
    mSsl = SSL_new(mCtx);
    SSL_set_fd(mSsl, mFd);
    for (;;) {
        const int r = SSL_connect(mSsl);
        if (r == 1) return true;
        const int e = SSL_get_error(mSsl, r);
        if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) ||
            !waitFor(mFd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, end)) {
            close();
            return false;
        }
    }
}

bool QbeTestClient::send(const std::string& bytes)
{
    if (mFd < 0) return false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(10000);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n;
        if (mSsl) {
            const int r = SSL_write(mSsl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            n = r > 0 ? r : -1;
            if (r <= 0) {
                const int e = SSL_get_error(mSsl, r);
                if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) ||
                    !waitFor(mFd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, end))
                    return false;
                continue;
            }
        } else {
            n = ::send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if ((errno != EAGAIN && errno != EINTR) || !waitFor(mFd, POLLOUT, end)) return false;
                continue;
            }
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

int QbeTestClient::readSome(char* out, size_t size, int deadlineMs, size_t* got)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        if (mSsl) {
            const int r = SSL_read(mSsl, out, static_cast<int>(size));
            if (r > 0) {
                *got = static_cast<size_t>(r);
                return 1;
            }
            const int e = SSL_get_error(mSsl, r);
            if (e == SSL_ERROR_ZERO_RETURN) return 0;
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return e == SSL_ERROR_SYSCALL ? 0 : -1;
            if (!waitFor(mFd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, end)) return -2;
            continue;
        }
        const ssize_t n = ::recv(mFd, out, size, 0);
        if (n > 0) {
            *got = static_cast<size_t>(n);
            return 1;
        }
        if (n == 0) return 0;
        if (errno == ECONNRESET) return 0;
        if (errno != EAGAIN && errno != EINTR) return -1;
        if (!waitFor(mFd, POLLIN, end)) return -2;
    }
}

std::optional<std::string> QbeTestClient::readFrame(int deadlineMs)
{
    if (mFd < 0) return std::nullopt;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    // Bytes of a frame not whole by the deadline stay for the next read.
    for (;;) {
        const size_t have = mIn.size() - mInAt;
        if (have >= kPrefix) {
            const uint32_t length = get32(mIn, mInAt);
            if (length > kMaxFrame) return std::nullopt;
            if (have >= kPrefix + length) {
                std::string f = mIn.substr(mInAt, kPrefix + length);
                mInAt += kPrefix + length;
                if (mInAt == mIn.size()) {
                    mIn.clear();
                    mInAt = 0;
                }
                return f;
            }
        }
        if (mInAt > 0) {
            mIn.erase(0, mInAt);
            mInAt = 0;
        }
        char chunk[65536];
        size_t got = 0;
        const int r = readSome(chunk, sizeof chunk, remainingMs(end), &got);
        if (r == 0 || r == -1) mEnded = true;
        if (r != 1) return std::nullopt;
        mIn.append(chunk, got);
    }
}

bool QbeTestClient::closedByServer(int deadlineMs)
{
    if (mFd < 0) return true;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    char sink[4096];
    while (!mEnded) {
        size_t got = 0;
        const int r = readSome(sink, sizeof sink, remainingMs(end), &got);
        if (r == 0 || r == -1) mEnded = true;
        if (r == -2) return false;
    }
    return true;
}

bool QbeTestClient::endSending() { return mFd >= 0 && ::shutdown(mFd, SHUT_WR) == 0; }

bool QbeTestClient::quietFor(int ms)
{
    if (mFd < 0 || mEnded || mInAt < mIn.size()) return false;
    char byte;
    size_t got = 0;
    const int r = readSome(&byte, 1, ms, &got);
    if (r == 0 || r == -1) mEnded = true;
    return r == -2;
}

void QbeTestClient::close()
{
    if (mSsl) {
        SSL_free(mSsl);
        mSsl = nullptr;
    }
    if (mCtx) {
        SSL_CTX_free(mCtx);
        mCtx = nullptr;
    }
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    mEnded = false;
    mIn.clear();
    mInAt = 0;
}

}  // namespace qbetest
