// TLS listening over loopback against the openssl client: client-certificate
// handshakes and the session information the owner receives, the refused
// handshakes it never hears of, the context's settings, the handshake
// time-out, the refused listen requests and the pass phrase's absence.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "tests/Sdl/test_tls_support.h"
#include "support/certs/TestCerts.h"

namespace {
using testcerts::Child;

// Tests the accepting side of the TLS service with openssl s_client processes, and one plain
// socket, as peers. listen() sends a request and returns the answer with the port and the
// listener's process id; a peer then connects, and the owner gets an SdlConnectionInd only once
// the handshake has succeeded, which it answers with an acknowledgement or a rejection. Runtime
// work moves on when the test drains or awaits, so a peer process needs that to get through its
// handshake. The time-out test changes a static setting, which TearDown puts back.
class TlsListener : public TlsTest {
protected:
    void TearDown() override
    {
        // The time-out is static and outlives the test; resetting it here also covers a test that
        // stopped at a failed assertion.
        SdlNetworkService::mTLSHandshakeTimeout = 0;
        TlsTest::TearDown();
    }

    SdlListenReq request(unsigned minTls = 0)
    {
        // 70 is the listener's correlation number, expected back as listenAppCorr in connection
        // indications and as appCorr in listen errors.
        SdlListenReq req = serverListenRequest(70);
        req.certificateFolderPath = certs().trustDir;
        req.rootCACRLFilePath = certs().crlPem;
        req.mMinTlsVersion = minTls;
        return req;
    }
    SdlListenRsp* listen(const SdlListenReq& req)
    {
        owner->output(req, SdlService::getSdlSSLTCPService());
        SdlListenRsp* rsp = awaitFrom<SdlListenRsp>(rt, *owner);
        // A missing answer is returned as null for the caller to assert on, and nothing is
        // recorded for it.
        if (rsp) processes.push_back(rsp->mSenderPid);
        return rsp;
    }
    std::vector<std::string> client(unsigned port, const std::string& cert, const std::string& key)
    {
        // With -verify_return_error the client gives up if the server's certificate fails to
        // verify. -quiet keeps session details out of the output and keeps the client running when
        // its input ends.
        std::vector<std::string> a = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                                      "-CAfile", certs().caPem, "-verify_return_error", "-quiet"};
        // An empty cert leaves out both options, which is how the case without a client
        // certificate is made.
        if (!cert.empty()) a.insert(a.end(), {"-cert", cert, "-key", key});
        return a;
    }
    std::string out(const char* name) { return certs().dir + "/" + name + ".out"; }
};
}  // namespace

TEST_F(TlsListener, ClientCertificateHandshakeReachesTheOwnerWithCipherAndSubject)
{
    SdlListenRsp* l = listen(request());
    ASSERT_TRUE(l);
    Child c(client(l->listenPort, certs().clientPem, certs().clientKey), out("good-client"), true);
    SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind) << c.output();
    EXPECT_EQ(ind->listenAppCorr, 70u);
    EXPECT_EQ(ind->sslInfo.x509Name.str(), "/O=Plexor/CN=plexor-client");
    EXPECT_FALSE(ind->sslInfo.cipher.str().empty());
    EXPECT_EQ(ind->sslInfo.x509Cert.subjectName(), "/O=Plexor/CN=plexor-client");
    SdlProcessId conn = ind->mSenderPid;
    // From here on the connection reports under the 8 given in this acknowledgement, not the
    // listener's 70; the read response and the close indication below both carry it.
    SdlConnectionAck ack;
    ack.appCorr = 8;
    owner->output(ack, conn);
    rt.drain();

    // The listener's context: client certificates required once, no resumption, floor TLS 1.2.
    auto* listener = dynamic_cast<SdlSSLTCPListener*>(SdlProcessControl::getProcessInstance(l->mSenderPid));
    // The lookup is by process id, and the cast gives null if the process is of another type, so
    // this must hold before the context is touched.
    ASSERT_TRUE(listener);
    SSL_CTX* ctx = listener->mSSLContext.context();
    EXPECT_EQ(SSL_CTX_get_verify_mode(ctx), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT | SSL_VERIFY_CLIENT_ONCE);
    EXPECT_TRUE(SSL_CTX_get_options(ctx) & SSL_OP_NO_TICKET);
    EXPECT_EQ(SSL_CTX_get_session_cache_mode(ctx), SSL_SESS_CACHE_OFF);
    // The ticket option alone is not enough: under TLS 1.3 OpenSSL would still send tickets that
    // refer to server-side sessions unless their number is 0.
    EXPECT_EQ(SSL_CTX_get_num_tickets(ctx), 0u);
    // A requested minimum of 0 gives this floor; the cases further down pass 3 to get 1.3.
    EXPECT_EQ(SSL_CTX_get_min_proto_version(ctx), TLS1_2_VERSION);
    // The certificate's chain, up to the trusted authority, built once at set-up.
    STACK_OF(X509)* chain = nullptr;
    SSL_CTX_get0_chain_certs(ctx, &chain);
    // The list leaves out the server's own certificate, so 1 means just the authority.
    EXPECT_EQ(sk_X509_num(chain), 1);

    // Plain bytes both ways through the engine: a whole read across the client's records.
    SdlReadReq r;
    // The read is posted before any data comes and does not allow a partial result. Each send is 5
    // bytes, so the 10 are complete only after the second one.
    r.numBytes = 10;
    r.appReadCorr = 3;
    owner->output(r, conn);
    rt.drain();
    ASSERT_TRUE(c.send("ping\n"));
    ASSERT_TRUE(c.send("pong\n"));
    SdlReadRsp* rr = awaitFrom<SdlReadRsp>(rt, *owner);
    ASSERT_TRUE(rr);
    EXPECT_EQ(bytesOf(rr->sdlDataBuffer), "ping\npong\n");
    EXPECT_EQ(rr->appCorr, 8u);
    SdlWriteReq w("from-server\n", 12);
    owner->output(w, conn);
    rt.drain();
    EXPECT_TRUE(eventually([&] { return c.output().find("from-server") != std::string::npos; }, 10000)) << c.output();

    // The client goes: the owner hears of the close.
    SdlReadReq more;
    // Leaves a read waiting when the client goes; no byte can satisfy it, so the next thing the
    // owner hears is the close.
    more.numBytes = 1;
    more.allowPartialRead = true;
    owner->output(more, conn);
    rt.drain();
    c.stop();
    SdlCloseInd* ci = awaitFrom<SdlCloseInd>(rt, *owner);
    ASSERT_TRUE(ci);
    EXPECT_EQ(ci->appCorr, 8u);
    SdlCloseAck cack;
    // The connection's process ends after the owner has acknowledged the close.
    owner->output(cack, conn);
    EXPECT_TRUE(processGone(rt, conn));
}

// What the owner wrote before it closed reaches the peer before the
// close-notify: a session's last answer is not lost to its close.
// The context is made once for the listener: it refuses resumption before
// any connection comes.
TEST_F(TlsListener, TheContextRefusesResumptionBeforeItsFirstConnection)
{
    // No client is started in this test, so the settings read below can come only from the
    // listener's own set-up.
    SdlListenRsp* l = listen(request());
    ASSERT_TRUE(l);
    auto* listener = dynamic_cast<SdlSSLTCPListener*>(SdlProcessControl::getProcessInstance(l->mSenderPid));
    ASSERT_TRUE(listener);
    SSL_CTX* ctx = listener->mSSLContext.context();
    EXPECT_TRUE(SSL_CTX_get_options(ctx) & SSL_OP_NO_TICKET);
    EXPECT_EQ(SSL_CTX_get_session_cache_mode(ctx), SSL_SESS_CACHE_OFF);
    EXPECT_EQ(SSL_CTX_get_num_tickets(ctx), 0u);
}

TEST_F(TlsListener, BytesWrittenJustBeforeTheOwnersCloseReachThePeer)
{
    SdlListenRsp* l = listen(request());
    ASSERT_TRUE(l);
    Child c(client(l->listenPort, certs().clientPem, certs().clientKey), out("last-words-client"), true);
    SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind) << c.output();
    SdlProcessId conn = ind->mSenderPid;
    SdlConnectionAck ack;
    ack.appCorr = 9;
    owner->output(ack, conn);
    rt.drain();
    SdlWriteReq w("last-words\n", 11);
    owner->output(w, conn);
    SdlCloseReq close;
    // No drain comes between the write and this close, so the close is requested without waiting
    // for the bytes to go out.
    owner->output(close, conn);
    EXPECT_TRUE(awaitFrom<SdlCloseRsp>(rt, *owner));
    EXPECT_TRUE(processGone(rt, conn));
    // The client is a separate process and may print the line a little after the connection is
    // gone, hence the wait.
    EXPECT_TRUE(eventually([&] { return c.output().find("last-words") != std::string::npos; }, 10000)) << c.output();
}

TEST_F(TlsListener, RefusedHandshakesTellTheOwnerNothing)
{
    // floor goes into the request's minimum TLS version and extra is appended to the client's
    // arguments. The TLS 1.1 case also lowers the client's security level, because newer OpenSSL
    // would otherwise not offer that version and the listener's refusal would go untested. A null
    // traceLine skips the trace check.
    struct Case {
        const char* name;
        unsigned floor;
        std::string cert, key;
        std::vector<std::string> extra;
        const char* traceLine;
    } cases[] = {
        {"no certificate", 0, "", "", {}, "Client doese not have certificate"},
        {"untrusted issuer", 0, certs().strangerPem, certs().strangerKey, {}, "Certificate verification failed"},
        {"revoked", 0, certs().revokedPem, certs().revokedKey, {}, "certificate revoked"},
        {"TLS 1.1", 0, certs().clientPem, certs().clientKey, {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, nullptr},
        {"TLS 1.2 below a floor of 1.3", 3, certs().clientPem, certs().clientKey, {"-tls1_2"}, nullptr},
    };
    for (const Case& k : cases) {
        SdlListenRsp* l = listen(request(k.floor));
        ASSERT_TRUE(l) << k.name;
        // Taken after listening, so it includes the listener's own socket; a return to this count
        // means the refused connection's socket is gone.
        size_t base = svc->registeredCount();
        std::vector<std::string> argv = client(l->listenPort, k.cert, k.key);
        argv.insert(argv.end(), k.extra.begin(), k.extra.end());
        // The client must exit with an error by itself within 15 seconds, and the drain passed to
        // wait() lets the listener's side move on meanwhile.
        Child c(argv, out("refused"));
        // The connection's side of the handshake runs as the runtime does.
        EXPECT_NE(c.wait(15000, [&] { rt.drain(); }), 0) << k.name;
        EXPECT_TRUE(socketsBackTo(base, 10000)) << k.name;
        rt.drain();
        // Checked only after the socket is gone and the queue drained, so a late indication or
        // close message would be counted too.
        EXPECT_EQ(owner->pending(), 0u) << k.name;
        if (k.traceLine) {
            EXPECT_GE(mark.count(k.traceLine), 1) << k.name;
        }
        // Each case listens anew with its own floor, so the old listener is closed before the next
        // count is taken.
        ASSERT_TRUE(closeListener(l->mSenderPid)) << k.name;
    }

    // The same floor of 1.3 takes a client that speaks 1.3.
    SdlListenRsp* l = listen(request(3));
    ASSERT_TRUE(l);
    Child c(client(l->listenPort, certs().clientPem, certs().clientKey), out("tls13"), true);
    SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind);
    // Here the owner turns the connection down instead of acknowledging it, and its process must
    // still end.
    SdlConnectionRej rej;
    owner->output(rej, ind->mSenderPid);
    EXPECT_TRUE(processGone(rt, ind->mSenderPid));
}

TEST_F(TlsListener, HandshakeTimeOutClosesASilentPeer)
{
    // Set before the listener exists, so the connection it accepts runs under this limit of 1000
    // ms.
    SdlNetworkService::mTLSHandshakeTimeout = 1000;
    SdlListenRsp* l = listen(request());
    ASSERT_TRUE(l);
    // Both counts are taken with the listener up and no peer yet, so one more of each below stands
    // for the new connection and its handshake timer.
    size_t base = svc->registeredCount();
    int32_t timers = rt.timers.activeTimers();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(l->listenPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Limits the recv below to 10 seconds, so a connection that is never closed fails the test and
    // does not hang it.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The connection starts on the service's thread: its handshake timer runs
    // from the clock it read there.
    ASSERT_TRUE(eventually([&] {
        rt.drain();
        return svc->registeredCount() == base + 1 && rt.timers.activeTimers() == timers + 1;
    }));
    // 900 ms is still inside the limit of 1000, so the socket must stay registered. The 200 ms
    // added next make 1100, which is past it.
    rt.clock.advanceMs(900);
    rt.timers.poll();
    rt.drain();
    EXPECT_EQ(svc->registeredCount(), base + 1);
    rt.clock.advanceMs(200);
    rt.timers.poll();
    EXPECT_TRUE(socketsBackTo(base));
    char b;
    // 0 means the other end closed in an orderly way; a time-out or a reset would give -1.
    EXPECT_EQ(recv(fd, &b, 1, 0), 0);
    close(fd);
    rt.drain();
    EXPECT_EQ(owner->pending(), 0u);
}

TEST_F(TlsListener, ListenRequestsThatCannotBuildAContextAreRefused)
{
    struct Case {
        const char* name;
        // Each change spoils one thing in a request that is otherwise accepted, so the trace line
        // can be tied to that cause. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*change)(SdlListenReq&);
        const char* traceLine;
    } cases[] = {
        {"no certificate", [](SdlListenReq& r) { r.mCerts.clear(); r.mKeys.clear(); }, "Invalid certificate or key filename"},
        {"wrong pass phrase", [](SdlListenReq& r) { r.privateKeyPhrase = "not-the-phrase"; },
         "SdlSSLTCPListener::InitContext certificate/key error. Check certificate/key pair."},
        {"missing revocation list", [](SdlListenReq& r) { r.rootCACRLFilePath = "/nonexistent/list.pem"; },
         "Error while opening  CRL file:/nonexistent/list.pem"},
        {"unknown ciphers", [](SdlListenReq& r) { r.cipherStr = "NO-SUCH-CIPHER"; },
         "SdlSSLTCPListener::InitContext Setting Cipher failed"},
    };
    for (const Case& k : cases) {
        SdlListenReq req = request();
        k.change(req);
        owner->output(req, SdlService::getSdlSSLTCPService());
        SdlListenErrRsp* e = awaitFrom<SdlListenErrRsp>(rt, *owner);
        ASSERT_TRUE(e) << k.name;
        EXPECT_EQ(e->appCorr, 70u);
        // No system error lies behind these refusals, not even for the missing list file, whose
        // path appears in the trace instead.
        EXPECT_EQ(e->mErrno, 0);
        // The process that answered with the error must end by itself; the test sends it no close.
        EXPECT_TRUE(processGone(rt, e->mSenderPid)) << k.name;
        EXPECT_EQ(mark.count(k.traceLine), 1) << k.name;
    }
}

TEST_F(TlsListener, PassPhraseIsNotKeptAndAppearsNowhere)
{
    SdlListenReq req = request();
    SdlListenRsp* l = listen(req);
    ASSERT_TRUE(l);
    auto* listener = dynamic_cast<SdlSSLTCPListener*>(SdlProcessControl::getProcessInstance(l->mSenderPid));
    ASSERT_TRUE(listener);
    SSL_CTX* ctx = listener->mSSLContext.context();
    // A callback or user data left on the context could still lead to the phrase after the key has
    // been loaded.
    EXPECT_EQ(SSL_CTX_get_default_passwd_cb(ctx), nullptr);
    EXPECT_EQ(SSL_CTX_get_default_passwd_cb_userdata(ctx), nullptr);
    // Starting from "x" shows that the call itself empties the buffer; a zeroed one would pass
    // even if nothing were written. The 0 returned is the phrase's length.
    char buf[64] = "x";
    EXPECT_EQ(SdlSSLTCPListener::GetServerPrivateKeyPhrase(buf, sizeof buf, 0, nullptr), 0);
    EXPECT_STREQ(buf, "");

    std::string bytes;
    // The request's serialized form and its dump are two separate ways out for its fields, so each
    // is searched for the phrase.
    SdlByteWriter w(bytes);
    req.insert(w);
    EXPECT_EQ(bytes.find(certs().phrase), std::string::npos);
    char area[8192] = {};
    SdlDumpDataBuffer dump(area, sizeof area);
    req.dumpData(dump);
    // Only the bytes the dump reports as written are searched, not the zeroed rest of the area.
    EXPECT_EQ(std::string(dump.head(), dump.count()).find(certs().phrase), std::string::npos);
    // The log also holds what the listener traced while it loaded the key with the phrase.
    for (const std::string& line : rt.log.lines()) EXPECT_EQ(line.find(certs().phrase), std::string::npos) << line;
}
