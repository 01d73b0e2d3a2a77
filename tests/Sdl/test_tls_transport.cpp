// A TLS session as a connection's transport, over a socket pair on one
// thread: the server's side is the transport, the client's a plain OpenSSL
// session; both sockets non-blocking, each side stepped in turn.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "Sdl/net/SdlStreamTransport.h"
#include "Sdl/net/tls/SdlSSLContext.h"
#include "Sdl/net/tls/SdlTLSTransport.h"
#include "support/certs/TestCerts.h"

namespace {

int phraseOf(char* buf, int size, int, void*)
{
    const std::string& p = testcerts::get().phrase;
    const int n = std::min(size - 1, static_cast<int>(p.size()));
    std::copy_n(p.data(), n, buf);
    return n;
}

class TlsTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const testcerts::Certs& certs = testcerts::get();
        ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
        mServerCtx = SSL_CTX_new(TLS_server_method());
        mClientCtx = SSL_CTX_new(TLS_client_method());
        ASSERT_TRUE(mServerCtx && mClientCtx);
        SSL_CTX_set_default_passwd_cb(mServerCtx, phraseOf);
        ASSERT_EQ(SSL_CTX_use_certificate_file(mServerCtx, certs.serverPem.c_str(), SSL_FILETYPE_PEM), 1);
        ASSERT_EQ(SSL_CTX_use_PrivateKey_file(mServerCtx, certs.serverKey.c_str(), SSL_FILETYPE_PEM), 1);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        mServerFd = fds[0];
        mClientFd = fds[1];
        for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        SSL* server = SSL_new(mServerCtx);
        SSL_set_accept_state(server);
        mServer = std::make_unique<SdlTLSTransport>(server, std::make_unique<SdlSocketTransport>(mServerFd, SdlProcessId()));
        mClient = SSL_new(mClientCtx);
        SSL_set_fd(mClient, mClientFd);
        SSL_set_connect_state(mClient);
    }
    void TearDown() override
    {
        mServer.reset();
        if (mClient) SSL_free(mClient);
        SSL_CTX_free(mServerCtx);
        SSL_CTX_free(mClientCtx);
        close(mServerFd);
        close(mClientFd);
        ERR_clear_error();
    }
    // Both sides stepped in turn until both are through (bounded).
    bool handshake()
    {
        bool server = false, client = false;
        for (int step = 0; step < 1000 && !(server && client); ++step) {
            if (!server) {
                const SdlTLSTransport::Handshake h = mServer->handshake();
                if (h == SdlTLSTransport::Handshake::Failed) return false;
                server = h == SdlTLSTransport::Handshake::Done;
            }
            if (!client) client = SSL_do_handshake(mClient) == 1;
        }
        return server && client;
    }
    // What the client can read now.
    std::string clientReads()
    {
        std::string got;
        char buf[16384];
        int n;
        while ((n = SSL_read(mClient, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
        return got;
    }
    // What the server reads, stepped until the stream ends (bounded); the
    // client's bytes are out before.
    std::string serverReadsToEnd()
    {
        std::string got;
        char buf[4096];
        for (int step = 0; step < 1000 && !mServer->ended(); ++step) {
            const ssize_t n = mServer->read(buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    void sendRaw(const std::string& bytes) { ASSERT_EQ(send(mClientFd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    SSL_CTX* mServerCtx = nullptr;
    SSL_CTX* mClientCtx = nullptr;
    int mServerFd = -1, mClientFd = -1;
    std::unique_ptr<SdlTLSTransport> mServer;
    SSL* mClient = nullptr;
};

// A write larger than the socket takes is taken a stage at a time; what the
// socket refuses waits in the stage, is offered again as it was, and nothing
// more is taken meanwhile: the peer reads every byte once, in order.
TEST_F(TlsTransport, AWriteTheSocketCannotTakeWaitsStagedAndGoesOutWholeInOrder)
{
    int small = 4096;
    setsockopt(mServerFd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ASSERT_TRUE(handshake());
    std::string payload(300000, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    std::string got;
    size_t at = 0;
    bool stalled = false;
    for (int round = 0; round < 100000 && got.size() < payload.size(); ++round) {
        if (at < payload.size()) {
            // Three pieces of what is left, as a gather write gives them.
            const size_t left = payload.size() - at, third = (left + 2) / 3;
            iovec pieces[3];
            size_t count = 0;
            for (size_t off = at; off < payload.size(); off += third, ++count)
                pieces[count] = {payload.data() + off, std::min(third, payload.size() - off)};
            const ssize_t n = mServer->writev(pieces, count);
            ASSERT_GE(n, 0);
            EXPECT_LE(static_cast<size_t>(n), SdlTLSTransport::kMostStaged);
            if (n == 0) {
                EXPECT_TRUE(mServer->pending()) << "refused only behind a staged write";
                stalled = true;
            }
            at += static_cast<size_t>(n);
        } else {
            mServer->flush();
        }
        got += clientReads();
    }
    EXPECT_TRUE(stalled) << "the socket never refused: nothing was staged";
    EXPECT_FALSE(mServer->pending());
    EXPECT_EQ(got.size(), payload.size());
    EXPECT_TRUE(got == payload) << "every byte once, in order";
    EXPECT_FALSE(mServer->ended());
}

// How the peer ends the stream decides how the transport ends: the session's
// failure only when the session refused what came.
TEST_F(TlsTransport, ThePeersWayOfEndingDecidesTheEndAndTheFailure)
{
    struct Case {
        const char* name;
        std::string raw;     // packed by hand, sent past the client's session
        bool closeNotify;    // the client's close-notify after it
        bool closes;         // the client's socket closed for writing after it
        std::string read;    // what the server reads before the end
        int endErr;
        bool failure;
    };
    const Case cases[] = {
        {"the peer's close-notify", "", true, false, "last words", 0, false},
        // An application-data record announcing 64 bytes of which 20 come.
        {"a bare close inside a record", std::string("\x17\x03\x03\x00\x40", 5) + std::string(20, 'x'), false, true,
         "last words", 0, false},
        // A record of content type 0x63, which no version knows.
        {"a record of no known type", std::string("\x63\x03\x03\x00\x05", 5) + "hello", false, false, "last words",
         EPROTO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(handshake());
        ASSERT_EQ(SSL_write(mClient, c.read.data(), static_cast<int>(c.read.size())), static_cast<int>(c.read.size()));
        if (!c.raw.empty()) sendRaw(c.raw);
        if (c.closeNotify) SSL_shutdown(mClient);
        if (c.closes) shutdown(mClientFd, SHUT_WR);
        EXPECT_EQ(serverReadsToEnd(), c.read);
        EXPECT_TRUE(mServer->ended());
        EXPECT_EQ(mServer->endErr(), c.endErr);
        EXPECT_EQ(mServer->failure() != 0, c.failure);
        // Past its end the transport neither reads nor takes anything.
        char buf[8];
        iovec piece{buf, sizeof buf};
        EXPECT_EQ(mServer->read(buf, sizeof buf), -1);
        EXPECT_EQ(mServer->writev(&piece, 1), -1);
    }
}

// The system's context reads ahead: records that came together leave the
// socket in one read, and what the engine holds comes out on the reads asked
// after it, with nothing more in the socket, every byte once and in order.
TEST_F(TlsTransport, RecordsReadAheadComeOutOnTheNextReadsWithTheSocketEmpty)
{
    const testcerts::Certs& certs = testcerts::get();
    SdlSSLContext context;
    ASSERT_EQ(context.set_mode(SdlSSLContext::TLS, 0), 0);
    SSL_CTX_set_default_passwd_cb(context.context(), phraseOf);
    ASSERT_EQ(context.certificate(certs.serverPem.c_str(), SSL_FILETYPE_PEM), 0);
    ASSERT_EQ(context.private_key(certs.serverKey.c_str(), SSL_FILETYPE_PEM), 0);
    SSL* server = SSL_new(context.context());
    SSL_set_accept_state(server);
    mServer = std::make_unique<SdlTLSTransport>(server, std::make_unique<SdlSocketTransport>(mServerFd, SdlProcessId()));
    ASSERT_TRUE(handshake());
    std::string sent;
    for (const std::string record : {"first record", "second", "the third and last"}) {
        ASSERT_EQ(SSL_write(mClient, record.data(), static_cast<int>(record.size())), static_cast<int>(record.size()));
        sent += record;
    }
    char buf[5];
    ssize_t n = mServer->read(buf, sizeof buf);
    ASSERT_GT(n, 0);
    std::string got(buf, static_cast<size_t>(n));
    char peek;
    EXPECT_EQ(recv(mServerFd, &peek, 1, MSG_PEEK | MSG_DONTWAIT), -1) << "a record was left in the socket";
    for (int step = 0; step < 100 && got.size() < sent.size(); ++step) {
        n = mServer->read(buf, sizeof buf);
        ASSERT_GT(n, 0) << "held by the engine, asked for, not given";
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(mServer->read(buf, sizeof buf), 0) << "nothing more: the read waits";
    EXPECT_FALSE(mServer->ended());
}

}  // namespace
