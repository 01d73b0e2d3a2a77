/*
 * Carries frames over one non-blocking socket, with or without TLS, and offers two ways to drive
 * it. The waiting way is connect, send and readFrame, which poll through waitFor when the socket
 * is not ready; the stepwise way is startConnect, continueConnect and writeSome, which return what
 * to wait for instead. Both share prepareTls and handshakeStep, and a null mSsl is what marks a
 * plain connection. Bytes received gather in mIn until readFrame can cut a whole frame from the
 * front. Either way of connecting begins with close(), so an object can be used again.
 */
#include "client/ClientTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qbe/QbeFrame.h"

namespace plexorclient {

namespace {

// Never negative, as poll takes a negative time-out to mean no limit. Parts of a millisecond are
// cut off: 1.5 ms left gives 1, and a deadline already past gives 0, a poll that returns at once.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 60000 ? 60000 : static_cast<int>(left);
}

// Takes the oldest queued error and drops the others. SSL_get_error also looks at this queue, so
// an entry left behind could make a later call on the connection look failed.
std::string sslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return "no detail";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::string endpoint(const std::string& host, unsigned port)
{
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// True also when poll reports an error or a hang-up rather than the events asked for; the socket
// call that follows then meets the cause. After a signal the time left is worked out afresh, so
// interruptions do not stretch the wait.
bool ClientTransport::waitFor(short events, Clock::time_point deadline) const
{
    for (;;) {
        pollfd p{mFd, events, 0};
        const int n = poll(&p, 1, msLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

bool ClientTransport::connect(const std::string& host, unsigned port, const TlsFiles* tls,
                              Clock::time_point deadline, std::string& error)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        error = "cannot resolve " + host + ": " + gai_strerror(e);
        return false;
    }
    std::string last = "no address";
    // Tries the addresses in the resolver's order until one leaves mFd open. They share one
    // deadline, so a slow address leaves less time for those after it.
    for (addrinfo* a = found; a && mFd < 0; a = a->ai_next) {
        mFd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (mFd < 0) {
            last = std::strerror(errno);
            continue;
        }
        int result = ::connect(mFd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            // Stays as the reason when the wait runs out, since SO_ERROR is then not read. When
            // the socket does turn writable, SO_ERROR must still be asked, because a refused
            // connection is writable too.
            int soError = ETIMEDOUT;
            socklen_t len = sizeof soError;
            if (waitFor(POLLOUT, deadline)) getsockopt(mFd, SOL_SOCKET, SO_ERROR, &soError, &len);
            // Put back into errno so that the strerror below serves an immediate failure and a
            // late one alike.
            errno = soError;
            result = soError == 0 ? 0 : -1;
        }
        if (result != 0) {
            last = std::strerror(errno);
            ::close(mFd);
            mFd = -1;
        }
    }
    freeaddrinfo(found);
    if (mFd < 0) {
        error = "cannot connect to " + endpoint(host, port) + ": " + last;
        return false;
    }
    const int on = 1;
    // Sends small frames at once instead of holding them back to be joined with later ones.
    setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (tls && !handshake(host, *tls, deadline, error)) {
        error = "TLS with " + endpoint(host, port) + " failed: " + error;
        close();
        return false;
    }
    return true;
}

// Expects mFd to be connected and mCtx and mSsl to be null, as it overwrites both. On failure what
// was made stays in the members, and close() frees it.
bool ClientTransport::prepareTls(const std::string& host, const TlsFiles& tls, std::string& error)
{
    mCtx = SSL_CTX_new(TLS_client_method());
    if (!mCtx) {
        error = sslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(mCtx, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER a chain that does not verify ends the handshake; the null callback
    // leaves OpenSSL's verdict as it is.
    SSL_CTX_set_verify(mCtx, SSL_VERIFY_PEER, nullptr);
    if (tls.caFile.empty() || SSL_CTX_load_verify_locations(mCtx, tls.caFile.c_str(), nullptr) != 1) {
        error = "cannot read the CA file '" + tls.caFile + "': " + sslError();
        return false;
    }
    if (!tls.certFile.empty()) {
        if (SSL_CTX_use_certificate_chain_file(mCtx, tls.certFile.c_str()) != 1) {
            error = "cannot read the client certificate '" + tls.certFile + "': " + sslError();
            return false;
        }
        if (SSL_CTX_use_PrivateKey_file(mCtx, tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(mCtx) != 1) {
            error = "cannot use the client key '" + tls.keyFile + "': " + sslError();
            return false;
        }
        // The chain once, here, and without the root the server must hold anyway.
        SSL_CTX_build_cert_chain(mCtx, SSL_BUILD_CHAIN_FLAG_UNTRUSTED | SSL_BUILD_CHAIN_FLAG_NO_ROOT |
                                           SSL_BUILD_CHAIN_FLAG_IGNORE_ERROR);
        // The chain building is allowed to fail, so its errors must not stay queued for the
        // handshake to trip over.
        ERR_clear_error();
    }
    // The server takes P-256 alone: the first key share on it spares a retry round.
    SSL_CTX_set1_groups_list(mCtx, "P-256:X25519:X448:P-521:P-384");
    mSsl = SSL_new(mCtx);
    // The SSL object does not own the descriptor set this way: SSL_free leaves it open and close()
    // closes it.
    SSL_set_fd(mSsl, mFd);
    // A write may end part way and go on from a buffer that moved.
    SSL_set_mode(mSsl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The server's name, or its address, must be what its certificate names.
    X509_VERIFY_PARAM* param = SSL_get0_param(mSsl);
    // An IPv6 address is the larger of the two forms, so the one buffer holds either. Its content
    // is not used, only whether the text parses.
    in6_addr probe{};
    const bool literal = inet_pton(AF_INET, host.c_str(), &probe) == 1 || inet_pton(AF_INET6, host.c_str(), &probe) == 1;
    // An address is matched against the certificate's IP entries and a name against its host
    // names. Only a name is sent as server name indication, which does not allow addresses.
    if (literal) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        SSL_set_tlsext_host_name(mSsl, host.c_str());
    }
    return true;
}

ClientTransport::Step ClientTransport::handshakeStep(std::string& error)
{
    const int r = SSL_connect(mSsl);
    if (r == 1) return Step::Done;
    const int e = SSL_get_error(mSsl, r);
    if (e == SSL_ERROR_WANT_READ) return Step::WantRead;
    if (e == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
    // Asked first, since a failed verification tells more than the general handshake error that
    // comes with it.
    const long verify = SSL_get_verify_result(mSsl);
    if (verify != X509_V_OK)
        error = std::string("the server's certificate did not verify: ") + X509_verify_cert_error_string(verify);
    else
        error = "handshake refused: " + sslError();
    return Step::Failed;
}

bool ClientTransport::handshake(const std::string& host, const TlsFiles& tls, Clock::time_point deadline,
                                std::string& error)
{
    if (!prepareTls(host, tls, error)) return false;
    for (;;) {
        const Step step = handshakeStep(error);
        if (step == Step::Done) return true;
        if (step == Step::Failed) return false;
        // The handshake can need either direction at any step, so the wait follows what OpenSSL
        // asked for. All rounds count against the same deadline.
        if (!waitFor(step == Step::WantRead ? POLLIN : POLLOUT, deadline)) {
            error = "no handshake within the time-out";
            return false;
        }
    }
}

ClientTransport::Step ClientTransport::startConnect(const std::string& host, unsigned port, const TlsFiles* tls,
                                                    std::string& error)
{
    close();
    mHost = host;
    mPort = port;
    // Only the pointer is kept, so the caller's TlsFiles must live until continueConnect has
    // prepared TLS.
    mTls = tls;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        error = "cannot resolve " + host + ": " + gai_strerror(e);
        return Step::Failed;
    }
    std::string last = "no address";
    bool inProgress = false;
    for (addrinfo* a = found; a && mFd < 0; a = a->ai_next) {
        mFd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (mFd < 0) {
            last = std::strerror(errno);
            continue;
        }
        // A connection made at once leaves inProgress false, and the return below goes straight on
        // to continueConnect. One in progress also ends the loop, with mFd set, and its outcome is
        // read later.
        if (::connect(mFd, a->ai_addr, a->ai_addrlen) == 0) break;
        if (errno == EINPROGRESS) {
            inProgress = true;
            break;
        }
        // The reason is read before the descriptor is closed, as that call may change errno.
        last = std::strerror(errno);
        ::close(mFd);
        mFd = -1;
    }
    freeaddrinfo(found);
    if (mFd < 0) {
        error = "cannot connect to " + endpoint(host, port) + ": " + last;
        return Step::Failed;
    }
    return inProgress ? Step::WantWrite : continueConnect(error);
}

// Call it when the descriptor is ready for what the last step asked. The first part runs until the
// TCP connection stands, and mConnected then keeps it from running again, which would make a
// second TLS context over the first. Later calls only move the handshake on.
ClientTransport::Step ClientTransport::continueConnect(std::string& error)
{
    if (!mConnected) {
        int soError = 0;
        socklen_t len = sizeof soError;
        if (getsockopt(mFd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError == EINPROGRESS || soError == EALREADY) return Step::WantWrite;
        if (soError != 0) {
            error = "cannot connect to " + endpoint(mHost, mPort) + ": " + std::strerror(soError);
            return Step::Failed;
        }
        const int on = 1;
        setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        mConnected = true;
        if (mTls && !prepareTls(mHost, *mTls, error)) {
            error = "TLS with " + endpoint(mHost, mPort) + " failed: " + error;
            return Step::Failed;
        }
    }
    if (!mSsl) return Step::Done;
    const Step step = handshakeStep(error);
    if (step == Step::Failed) error = "TLS with " + endpoint(mHost, mPort) + " failed: " + error;
    return step;
}

// When the socket is full, the unsent rest stays in pending for the next call: of 5000 bytes with
// 3000 taken, 2000 remain. Those bytes must stay unchanged at the front, because OpenSSL may have
// begun a record with them; more may be added behind.
ClientTransport::Step ClientTransport::writeSome(std::string& pending, std::string& error)
{
    while (!pending.empty()) {
        ssize_t n;
        if (mSsl) {
            n = SSL_write(mSsl, pending.data(), static_cast<int>(pending.size()));
            if (n <= 0) {
                const int e = SSL_get_error(mSsl, static_cast<int>(n));
                if (e == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
                if (e == SSL_ERROR_WANT_READ) return Step::WantRead;
                error = "the connection failed while sending: " + sslError();
                return Step::Failed;
            }
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error here, where it would
            // otherwise raise SIGPIPE and by default end the process.
            n = ::send(mFd, pending.data(), pending.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) return Step::WantWrite;
                error = std::string("the connection failed while sending: ") + std::strerror(errno);
                return Step::Failed;
            }
        }
        pending.erase(0, static_cast<size_t>(n));
    }
    return Step::Done;
}

bool ClientTransport::send(const std::string& bytes, std::string& error)
{
    size_t done = 0;
    // One limit for the whole buffer, not for each write. On false a part of the bytes may already
    // have gone out.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (done < bytes.size()) {
        ssize_t n;
        if (mSsl) {
            n = SSL_write(mSsl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n <= 0) {
                const int e = SSL_get_error(mSsl, static_cast<int>(n));
                if ((e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) &&
                    waitFor(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                    continue;
                error = "the connection failed while sending: " + sslError();
                return false;
            }
        } else {
            n = ::send(mFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0) {
                if ((errno == EAGAIN || errno == EINTR) && waitFor(POLLOUT, deadline)) continue;
                error = std::string("the connection failed while sending: ") + std::strerror(errno);
                return false;
            }
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returns after the first read that brings bytes, which need not make up a frame. On false,
// timedOut tells a wait that ran out from a connection that ended.
bool ClientTransport::fill(Clock::time_point deadline, bool& timedOut, std::string& error)
{
    timedOut = false;
    char buffer[16384];
    for (;;) {
        ssize_t n;
        if (mSsl) {
            // Read first and wait after: OpenSSL may hold decrypted bytes that poll on the
            // descriptor would not show.
            n = SSL_read(mSsl, buffer, sizeof buffer);
            if (n <= 0) {
                const int e = SSL_get_error(mSsl, static_cast<int>(n));
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                    if (waitFor(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) continue;
                    timedOut = true;
                    return false;
                }
                error = e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL ? "" : sslError();
                return false;
            }
        } else {
            n = ::recv(mFd, buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) {
                    // A wait that has run out needs no poll: the caller's own loop waits.
                    if (deadline > Clock::now() && waitFor(POLLIN, deadline)) continue;
                    timedOut = true;
                    return false;
                }
                error = std::strerror(errno);
                return false;
            }
            // Zero is the peer's orderly end of the stream; timedOut is still false, so readFrame
            // reports Closed.
            if (n == 0) return false;
        }
        mIn.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

ClientTransport::Read ClientTransport::readFrame(std::string& out, Clock::time_point deadline, std::string& error)
{
    if (mFd < 0) return Read::Closed;
    for (;;) {
        // The buffer is looked at before the socket, as one read can bring several frames. With
        // the 8-byte prefix and a length of 100 a frame is 108 bytes: of 150 buffered, 42 stay for
        // the next call.
        if (mIn.size() >= Qbe::kPrefixSize) {
            const uint32_t length = Qbe::load32(reinterpret_cast<const unsigned char*>(mIn.data()));
            // Checked as soon as the prefix is in, before waiting for a body of that length.
            // Nothing is removed on Broken, so further calls report it again until close().
            if (length < Qbe::kHeaderSize - Qbe::kPrefixSize || length > kMaxFrame) {
                error = "a frame of " + std::to_string(length) + " bytes after its prefix breaks the framing";
                return Read::Broken;
            }
            if (mIn.size() >= Qbe::kPrefixSize + length) {
                out.assign(mIn, 0, Qbe::kPrefixSize + length);
                mIn.erase(0, Qbe::kPrefixSize + length);
                return Read::Frame;
            }
        }
        bool timedOut = false;
        if (!fill(deadline, timedOut, error)) {
            // An idle connection keeps no room from its largest read.
            if (mIn.empty()) std::string().swap(mIn);
            return timedOut ? Read::Nothing : Read::Closed;
        }
    }
}

// Can be called at any time and repeatedly, since each handle is reset once released. Leftover
// input is dropped so that it is not read as the start of the next connection's first frame, and
// mConnected is reset so that continueConnect checks the new socket.
void ClientTransport::close()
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
    mIn.clear();
    mConnected = false;
}

}  // namespace plexorclient
