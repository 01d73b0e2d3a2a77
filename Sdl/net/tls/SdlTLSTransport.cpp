/*
 * Runs a TLS session over another stream transport: construction puts a BIO over the socket's
 * transport into the session, and the handshake, reads and writes then step it without waiting. A
 * step that stops short goes through stopped(), which tells waiting from ending and sets the ended
 * state the others test. Outgoing bytes go from writev() into one stage, which flush() must empty
 * before the next write is taken.
 */
#include "Sdl/net/tls/SdlTLSTransport.h"

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>

#include "Sdl/net/tls/SdlSSLContext.h"

SdlTLSTransport::SdlTLSTransport(SSL* ssl, std::unique_ptr<SdlStreamTransport> socket)
    : mSsl(ssl), mSocket(std::move(socket))
{
    BIO* bio = sdlSSLBIONew(mSocket.get());
    SSL_set_bio(mSsl, bio, bio);
}

SdlTLSTransport::~SdlTLSTransport()
{
    releaseStage();
    // Runs before the members are destroyed, so the socket transport under the BIO still exists
    // here.
    SSL_free(mSsl);
}

void SdlTLSTransport::releaseStage()
{
    // No plain byte stays behind in memory given back.
    if (!mStaged.empty()) OPENSSL_cleanse(mStaged.data(), mStaged.size());
    mStaged.clear();
    mStaged.shrink_to_fit();
    mStagedAt = 0;
}

SdlTLSTransport::Handshake SdlTLSTransport::handshake()
{
    if (SSL_is_init_finished(mSsl)) return Handshake::Done;
    if (ended()) return Handshake::Failed;
    // SSL_get_error() also looks at the thread's error queue, so a code left by earlier work could
    // turn a plain wait into a failure.
    ERR_clear_error();
    const int rc = SSL_do_handshake(mSsl);
    if (rc == 1) return Handshake::Done;
    return stopped(rc) == 0 ? Handshake::Wait : Handshake::Failed;
}

ssize_t SdlTLSTransport::stopped(int rc)
{
    switch (SSL_get_error(mSsl, rc)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
    case SSL_ERROR_WANT_X509_LOOKUP:
        return 0;
    case SSL_ERROR_ZERO_RETURN:
        // The peer's close-notify.
        end(0);
        return -1;
    default: {
        const unsigned long code = ERR_get_error();
        // The socket's own end (the peer's bare close, a reset) is no
        // failure of the session; what the session refused is.
        if (mSocket->ended() && (code == 0 || ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
            ERR_clear_error();
            end(mSocket->endErr());
            return -1;
        }
        mFailure = code;
        end(EPROTO);
        return -1;
    }
    }
}

ssize_t SdlTLSTransport::read(char* buf, size_t size)
{
    if (ended()) return -1;
    size_t n = 0;
    const int rc = SSL_read_ex(mSsl, buf, size, &n);
    if (rc == 1) return static_cast<ssize_t>(n);
    return stopped(rc);
}

bool SdlTLSTransport::flush()
{
    while (pending() && !ended()) {
        size_t n = 0;
        // Offered again as it was: the library keeps the record it began.
        const int rc = SSL_write_ex(mSsl, mStaged.data() + mStagedAt, mStaged.size() - mStagedAt, &n);
        if (rc != 1) {
            stopped(rc);
            return false;
        }
        mStagedAt += n;
    }
    if (mStagedAt == mStaged.size() && !mStaged.empty()) releaseStage();
    return !ended();
}

ssize_t SdlTLSTransport::writev(const iovec* pieces, size_t count)
{
    if (ended()) return -1;
    // The stage must be empty before it is refilled, or bytes of a record the library has begun
    // would change. A return of 0 means nothing was taken.
    if (!flush()) return ended() ? -1 : 0;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += pieces[i].iov_len;
    // Pieces of 60000 and 10000 bytes are cut from 70000 to 65536: all of the first is copied and
    // 5536 bytes of the second.
    total = std::min(total, kMostStaged);
    mStaged.resize(total);
    size_t at = 0;
    for (size_t i = 0; i < count && at < total; ++i) {
        const size_t take = std::min(pieces[i].iov_len, total - at);
        std::copy_n(static_cast<const char*>(pieces[i].iov_base), take, mStaged.data() + at);
        at += take;
    }
    mStagedAt = 0;
    // Taken: what the socket does not take now goes on the next turns.
    flush();
    return ended() ? -1 : static_cast<ssize_t>(total);
}

void SdlTLSTransport::shutdown()
{
    if (mShutdownSent || ended() || pending() || !SSL_is_init_finished(mSsl)) return;
    mShutdownSent = true;
    SSL_shutdown(mSsl);
    ERR_clear_error();
}
