// The library's TLS handshake as a server with the server's group rule
// (P-256 alone) sees it: one client hello, no retry for another key share,
// and a client certificate sent without the root the server trusts anyway.
// A loopback server on a thread of its own, bounded by its socket's time-out.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "client/ClientTransport.h"
#include "support/certs/TestCerts.h"

namespace {

// The server's thread writes these fields, and the test reads them through seen(), after that
// thread is joined. Without a completed handshake chainBeyondLeaf stays -1, so a 0 means that a
// chain was there and held nothing beside the leaf.
struct Seen {
    std::atomic<int> clientHellos{0};
    bool handshake = false;
    bool certificate = false;
    int chainBeyondLeaf = -1;
};

// OpenSSL calls this for each protocol message; written is 0 for received ones, and a handshake
// message's first byte is its type. A client asked to retry with another key share sends a second
// hello, which would make the count 2.
void countHellos(int written, int, int type, const void* bytes, size_t length, SSL*, void* seen)
{
    if (!written && type == SSL3_RT_HANDSHAKE && length > 0 &&
        static_cast<const unsigned char*>(bytes)[0] == SSL3_MT_CLIENT_HELLO)
        ++static_cast<Seen*>(seen)->clientHellos;
}

class OneHandshakeServer {
public:
    OneHandshakeServer()
    {
        const testcerts::Certs& c = testcerts::get();
        mCtx = SSL_CTX_new(TLS_server_method());
        // With one group allowed, a hello whose key share is for another group cannot be answered
        // directly: it draws a retry request, which the hello count shows.
        SSL_CTX_set1_groups_list(mCtx, "P-256");
        BIO* in = BIO_new_file(c.serverKey.c_str(), "r");
        EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, const_cast<char*>(c.phrase.c_str())) : nullptr;
        BIO_free(in);
        mReady = SSL_CTX_use_certificate_file(mCtx, c.serverPem.c_str(), SSL_FILETYPE_PEM) == 1 && key &&
                 SSL_CTX_use_PrivateKey(mCtx, key) == 1 &&
                 SSL_CTX_load_verify_locations(mCtx, c.caPem.c_str(), nullptr) == 1;
        // The context holds its own reference to the key, so this one is released whether or not
        // the loading succeeded.
        EVP_PKEY_free(key);
        // SSL_VERIFY_PEER alone asks for a certificate but accepts a client that sends none, which
        // the second case relies on.
        SSL_CTX_set_verify(mCtx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_msg_callback(mCtx, countHellos);
        SSL_CTX_set_msg_callback_arg(mCtx, &mSeen);
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The port was left 0, so bind picks a free one and getsockname reads it back into the
        // address.
        mReady = mReady && bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(mListen, 1) == 0 &&
                 getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &size) == 0;
        mPort = ntohs(a.sin_port);
        const timeval limit{10, 0};
        // On the listening socket the limit bounds accept: if no client comes within 10 s the
        // thread returns, and a join cannot hang on it.
        setsockopt(mListen, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (mReady) mThread = std::thread([this] { serveOne(); });
    }
    ~OneHandshakeServer()
    {
        // The thread uses the socket and the context, so it must end before either is released.
        if (mThread.joinable()) mThread.join();
        close(mListen);
        SSL_CTX_free(mCtx);
    }
    bool ready() const { return mReady; }
    unsigned port() const { return mPort; }
    // What the server saw, once its one handshake is over.
    const Seen& seen()
    {
        if (mThread.joinable()) mThread.join();
        return mSeen;
    }

private:
    void serveOne()
    {
        const int fd = accept(mListen, nullptr, nullptr);
        if (fd < 0) return;
        const timeval limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(mCtx);
        SSL_set_fd(ssl, fd);
        mSeen.handshake = SSL_accept(ssl) == 1;
        if (mSeen.handshake) {
            X509* leaf = SSL_get1_peer_certificate(ssl);
            mSeen.certificate = leaf != nullptr;
            X509_free(leaf);
            // The server's view of the chain holds what came beside the leaf.
            mSeen.chainBeyondLeaf = sk_X509_num(SSL_get_peer_cert_chain(ssl));
            SSL_shutdown(ssl);
        }
        // SSL_set_fd leaves the descriptor with the caller, so freeing the SSL does not close it.
        SSL_free(ssl);
        close(fd);
        ERR_clear_error();
    }

    SSL_CTX* mCtx = nullptr;
    bool mReady = false;
    int mListen = -1;
    unsigned mPort = 0;
    Seen mSeen;
    std::thread mThread;
};

struct HandshakeCase {
    const char* what;
    bool withCertificate;
};

const HandshakeCase kCases[] = {
    {.what = "with a client certificate", .withCertificate = true},
    {.what = "without one", .withCertificate = false},
};

}  // namespace

TEST(ClientTlsHandshake, OneHelloOnTheServersGroupAndTheClientCertificateWithoutTheRoot)
{
    const testcerts::Certs& c = testcerts::get();
    ASSERT_TRUE(c.ok) << testcerts::readFile(c.log);
    for (const HandshakeCase& t : kCases) {
        SCOPED_TRACE(t.what);
        OneHandshakeServer server;
        ASSERT_TRUE(server.ready());
        plexorclient::TlsFiles files{c.caPem, t.withCertificate ? c.clientPem : "", t.withCertificate ? c.clientKey : ""};
        plexorclient::ClientTransport transport;
        std::string error;
        const bool connected = transport.connect("127.0.0.1", server.port(), &files,
                                                 plexorclient::Clock::now() + std::chrono::seconds(10), error);
        // In TLS 1.3 a client can finish its side before the server has read the client
        // certificate, so the join in here, not connect's return, makes the fields final.
        const Seen& seen = server.seen();
        ASSERT_TRUE(connected) << error;
        EXPECT_TRUE(seen.handshake);
        EXPECT_EQ(seen.clientHellos.load(), 1);
        EXPECT_EQ(seen.certificate, t.withCertificate);
        // Without a certificate there is no chain and the count is -1; a root sent along would
        // make it 1.
        if (t.withCertificate) EXPECT_EQ(seen.chainBeyondLeaf, 0);
    }
}
