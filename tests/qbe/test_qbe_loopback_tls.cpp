// Client connections framed by QbeTCPProtocol over real loopback TLS: the
// certificate notice ahead of the first frame and the frames before a
// close's close-notify.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlOwnedConnection.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"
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
    // n bytes, or fewer once the socket's time-outs have run out.
    std::string readN(size_t n)
    {
        std::string got;
        char buf[16384];
        for (int timeouts = 0; got.size() < n && timeouts < 12;) {
            const int r = SSL_read(mSsl, buf, static_cast<int>(std::min(sizeof buf, n - got.size())));
            if (r > 0) {
                got.append(buf, static_cast<size_t>(r));
                continue;
            }
            if (SSL_get_error(mSsl, r) != SSL_ERROR_WANT_READ) break;
            ++timeouts;
        }
        return got;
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
    // The client's side runs on a thread of its own; the server's runs on
    // this one, as it drains the router.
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
    // A TLS connection's frames are all its session's to write, also those a
    // sender's thread hands to its lane: no plain byte reaches the client.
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
        EXPECT_NE(QbeWriteLane::of(conn), nullptr);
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

// Frames a client wrote in one go, far more than one read of the socket
// takes, are all delivered with no further byte from it: what the session
// read ahead is read out by the reads the framing asks, also when those come
// only once the server's back-pressure lets the connection read again.
TEST_F(QbeTlsLoopback, AFlightOfFramesIsDeliveredWholeAlsoAfterABackPressurePause)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    TlsClient client;
    const SdlProcessId conn = acceptTls(client, 71);
    ASSERT_FALSE(conn.isNull());
    struct Case {
        const char* name;
        bool paused;
    };
    const Case cases[] = {{"read at once", false}, {"read once the pause lifts", true}};
    uint32_t pdu = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = frames().size();
        const uint64_t pausesBefore = SdlIntakeGate::pauses();
        if (c.paused) {
            // The router's queue at the high-water mark: the connection stops
            // after its next frame and reads again once the queue drained.
            for (int32_t i = 0; i < SdlIntakeGate::kPauseAt; ++i) {
                auto* work = new SdlProtocolWakeup();
                work->mPriority = kLowPriority;
                work->mDestinationPid = owner->processId();
                rt.router.queue().enqueueSignal(work, kLowPriority);
            }
        }
        // A record each, written back to back.
        const std::vector<std::string> sent = handFrames(12, 3000, pdu);
        pdu += 100;
        for (const std::string& f : sent) ASSERT_TRUE(client.write(f));
        ASSERT_TRUE(await([&] { return frames().size() == before + sent.size(); }))
            << frames().size() - before << " of " << sent.size();
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), frames().begin() + static_cast<long>(before)));
        EXPECT_EQ(SdlIntakeGate::pauses() > pausesBefore, c.paused);
    }
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// One thread reads and writes a TLS connection, handshake included: the one
// that runs it, as for a plain connection; its frames go through the same
// lane, and those another thread writes reach it as write requests.
TEST_F(QbeTlsLoopback, ATlsConnectionIsReadAndWrittenOnlyOnTheThreadThatRunsIt)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    const uint64_t offBefore = SdlOwnedStream::offThreadCalls() + QbeWriteLane::offThreadSends();
    TlsClient client;
    const SdlProcessId conn = acceptTls(client, 61, 4096);
    ASSERT_FALSE(conn.isNull());
    auto* process = SdlProcessControl::getProcessInstance(conn);
    ASSERT_NE(dynamic_cast<SdlSSLTCPConnection*>(process), nullptr);
    ASSERT_TRUE(shrinkServerSendBuffer(conn));
    std::shared_ptr<QbeWriteLane> lane = laneOnThisThread(conn);
    ASSERT_NE(lane, nullptr);

    // Far more than the session and both sockets hold, then frames of another thread.
    const std::vector<std::string> mine = handFrames(40, 3000, 700), theirs = handFrames(5, 500, 800);
    write(conn, mine, Writer::HeldLane);
    EXPECT_TRUE(framing(conn)->hasUnsent());
    writeFromAnotherThread(conn, *lane, theirs);
    // The client's request is read while the writes wait for room.
    const std::string request = qbeFrame(9, 4, 0, 'r');
    ASSERT_TRUE(client.write(request));
    ASSERT_TRUE(await([&] { return frames().size() == 1; }));
    EXPECT_EQ(frames()[0], request);

    std::string expected;
    for (const std::string& f : mine) expected += f;
    for (const std::string& f : theirs) expected += f;
    auto reading = std::async(std::launch::async, [&client, n = expected.size()] { return client.readN(n); });
    await([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(reading.get() == expected) << "every frame whole and in order";
    EXPECT_TRUE(await([&] { return !framing(conn)->hasUnsent(); }));
    EXPECT_EQ(SdlOwnedStream::offThreadCalls() + QbeWriteLane::offThreadSends(), offBefore);
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// A peer that stops partway, in its handshake or inside a record, holds up
// only its own connection: another client meanwhile connects, is read and
// written; and once the stalled peer goes, its connection and socket go too.
TEST_F(QbeTlsLoopback, APeerStalledMidHandshakeOrMidRecordHoldsUpNoOtherConnection)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    struct Case {
        const char* name;
        bool handshakes;     // the stall comes after a whole handshake
        std::string bytes;   // sent raw before the stall
    };
    const Case cases[] = {
        {"a peer that says nothing", false, ""},
        {"a hello cut inside its record header", false, std::string("\x16\x03\x01", 3)},
        // A handshake record of 512 bytes holding the start of a client hello.
        {"a hello record announcing more than it sends", false,
         std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
        // An application-data record of 64 bytes of which 20 come.
        {"a record cut short after the handshake", true, std::string("\x17\x03\x03\x00\x40", 5) + std::string(20, 'x')},
    };
    SdlNetworkService& net = netTestService();
    unsigned corr = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t instances = SdlSSLTCPConnection::myType()->numOfCurrentInstances;
        const size_t registered = net.registeredCount();

        TlsClient stalledClient;
        SdlProcessId stalled;
        int fd = -1;
        if (c.handshakes) {
            stalled = acceptTls(stalledClient, ++corr);
            ASSERT_FALSE(stalled.isNull());
            fd = clients.back();
        } else {
            fd = dial();
            ASSERT_GE(fd, 0);
        }
        sendAll(fd, c.bytes);
        // Its connection is there, waiting for the rest.
        ASSERT_TRUE(await([&] { return SdlSSLTCPConnection::myType()->numOfCurrentInstances == instances + 1; }));

        TlsClient client;
        const SdlProcessId conn = acceptTls(client, ++corr);
        ASSERT_FALSE(conn.isNull());
        const std::string request = qbeFrame(5, 4, 0, 'q'), answer = qbeFrame(6, 28, 12, 'a');
        const size_t seen = frames().size();
        ASSERT_TRUE(client.write(request));
        ASSERT_TRUE(await([&] { return frames().size() == seen + 1; }));
        EXPECT_EQ(frames().back(), request);
        write(conn, {answer}, Writer::Lane);
        auto reading = std::async(std::launch::async, [&client, n = answer.size()] { return client.readN(n); });
        await([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_TRUE(reading.get() == answer);

        // The stalled peer goes: so do its connection and its socket.
        ::shutdown(fd, SHUT_RDWR);
        if (c.handshakes) {
            ASSERT_TRUE(await([&] {
                for (const SdlCloseInd* ind : owner->all<SdlCloseInd>())
                    if (ind->mSenderPid == stalled) return true;
                return false;
            }));
            SdlCloseAck ack;
            owner->output(ack, stalled);
            EXPECT_TRUE(gone(stalled));
        }
        EXPECT_TRUE(await([&] { return SdlSSLTCPConnection::myType()->numOfCurrentInstances == instances + 1; }));
        SdlCloseReq close;
        owner->output(close, conn);
        SdlCloseAck ack;
        owner->output(ack, conn);
        EXPECT_TRUE(gone(conn));
        EXPECT_TRUE(await([&] {
            return SdlSSLTCPConnection::myType()->numOfCurrentInstances == instances &&
                   net.registeredCount() == registered;
        }));
    }
}

}  // namespace
