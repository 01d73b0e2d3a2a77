// Client connections framed by QbeTCPProtocol over real loopback TLS: the
// certificate notice ahead of the first frame and the frames before a
// close's close-notify.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "support/certs/TestCerts.h"
#include "tests/qbe/QbeLoopback.h"

namespace {

// A TLS client with the test authority's client certificate that checks the
// server's; blocking, bounded by its socket's time-outs.
class TlsClient {
public:
    ~TlsClient()
    {
        if (mSsl) SSL_free(mSsl);
        if (mCtx) SSL_CTX_free(mCtx);
    }
    bool handshake(int fd, const testcerts::Certs& certs)
    {
        mCtx = SSL_CTX_new(TLS_client_method());
        if (!mCtx || SSL_CTX_use_certificate_file(mCtx, certs.clientPem.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(mCtx, certs.clientKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_load_verify_locations(mCtx, certs.caPem.c_str(), nullptr) != 1)
            return false;
        SSL_CTX_set_verify(mCtx, SSL_VERIFY_PEER, nullptr);
        mSsl = SSL_new(mCtx);
        SSL_set_fd(mSsl, fd);
        SSL_set1_host(mSsl, "localhost");
        return SSL_connect(mSsl) == 1;
    }
    bool write(const std::string& bytes)
    {
        return SSL_write(mSsl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    }
    // Everything up to the end of the stream, and whether it ended with
    // the server's close-notify (rather than a bare close or a time-out).
    std::pair<std::string, bool> readToEnd()
    {
        std::string got;
        char buf[16384];
        for (int round = 0, timeouts = 0; round < 100000 && timeouts < 12; ++round) {
            const int n = SSL_read(mSsl, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
                continue;
            }
            // The socket's receive time-out on a busy machine: read on.
            const int e = SSL_get_error(mSsl, n);
            if (e == SSL_ERROR_WANT_READ) {
                ++timeouts;
                continue;
            }
            return {got, e == SSL_ERROR_ZERO_RETURN};
        }
        return {got, false};
    }

private:
    SSL_CTX* mCtx = nullptr;
    SSL* mSsl = nullptr;
};

class QbeTlsLoopback : public QbeLoopback {
protected:
    // The listener's port on TLS with the test authority's server
    // certificate, from now on the port dialled.
    bool listenTls()
    {
        if (!certs.ok) return false;
        SdlListenReq req;
        req.portTag = "CTI-QBE-TLS";
        SdlNetworkServiceSigs::pushCertKey(req.mCerts, req.mKeys, certs.serverDer.c_str(), certs.serverKey.c_str());
        req.privateKeyPhrase = certs.phrase.c_str();
        req.rootCACertPath = certs.caPem.c_str();
        port = listen(req, SdlService::getSdlSSLTCPService());
        return port != 0;
    }
    // A TLS client through its handshake, and its connection acknowledged.
    // The server's side of the handshake runs on the network service's
    // threads while this one drains the router.
    SdlProcessId acceptTls(TlsClient& client, unsigned corr, int clientReceiveBuffer = 0)
    {
        const int fd = dial(clientReceiveBuffer);
        if (fd < 0) return SdlProcessId();
        std::future<bool> handshake = std::async(std::launch::async, [&] { return client.handshake(fd, certs); });
        if (!await([&] { return handshake.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }) ||
            !handshake.get())
            return SdlProcessId();
        return acknowledge(corr);
    }

    const testcerts::Certs& certs = testcerts::get();
};

TEST_F(QbeTlsLoopback, OnTlsOneCertificateNoticePrecedesTheFirstFrame)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    TlsClient client;
    SdlProcessId conn = acceptTls(client, 12);
    ASSERT_FALSE(conn.isNull());

    const std::string a = qbeFrame(1, 28, 40, 'a'), b = qbeFrame(2, 4, 0, 'b');
    ASSERT_TRUE(client.write(a + b));
    ASSERT_TRUE(await([&] { return frames().size() == 2; }));
    EXPECT_EQ(frames(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(owner->framingSignals(), (std::vector<std::string>{"cert", "data", "data"}));

    const SdlCertificateInfo* info = owner->all<SdlCertificateInfo>()[0];
    EXPECT_EQ(info->mSenderPid, conn);
    EXPECT_NE(info->x509Name.str().find("CN=plexor-client"), std::string::npos) << info->x509Name.str();
    EXPECT_FALSE(info->cipher.str().empty());
    ASSERT_FALSE(info->x509Cert.isEmpty());
    EXPECT_EQ(info->x509Cert.subjectName(), info->x509Name.str());
    EXPECT_TRUE(info->srpUser.str().empty());
}

// Over TLS too, frames asked for just before the owner's close reach the
// client whole and in order, and the close-notify comes after them.
TEST_F(QbeTlsLoopback, FramesAskedBeforeACloseReachTheClientBeforeTheCloseNotify)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    struct Case {
        const char* name;
        int frames;
        size_t frameSize;
        Writer how;
    };
    // A TLS connection's frames are all the connection's to write, also those
    // a sender's thread hands to it: no plain byte reaches the client.
    const Case cases[] = {
        {"a failure answer", 1, 60, Writer::Request},
        {"frames beyond what the sockets hold", 12, 16000, Writer::Request},
        {"a failure answer from the sender's thread", 1, 60, Writer::Lane},
        {"frames of one delivery beyond what the sockets hold", 12, 16000, Writer::HeldLane},
    };
    unsigned corr = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client;
        const SdlProcessId conn = acceptTls(client, ++corr, 4096);
        ASSERT_FALSE(conn.isNull());
        EXPECT_EQ(QbeWriteLane::of(conn), nullptr);
        const std::vector<std::string> sent = handFrames(c.frames, c.frameSize, 900);
        std::string expected;
        for (const std::string& f : sent) expected += f;
        write(conn, sent, c.how);
        const size_t rsps = owner->all<SdlCloseRsp>().size();
        SdlCloseReq close;
        owner->output(close, conn);
        ASSERT_TRUE(await([&] { return owner->all<SdlCloseRsp>().size() > rsps; }));
        auto reading = std::async(std::launch::async, [&client] { return client.readToEnd(); });
        EXPECT_TRUE(gone(conn));
        const auto [got, notified] = reading.get();
        EXPECT_TRUE(notified);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the frames whole and in order";
    }
}

}  // namespace
