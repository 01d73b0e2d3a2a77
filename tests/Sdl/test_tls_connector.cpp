// TLS connecting over loopback: against the openssl server, the server's
// certificate must verify and name the host asked for (or the address
// connected to); and a file sent over a TLS connection arrives whole from
// its offset, answered once after its last chunk.

#include <gtest/gtest.h>
#include <unistd.h>

#include "Sdl/net/tls/SdlSSLTCP.h"
#include "tests/Sdl/test_tls_support.h"
#include "support/certs/TestCerts.h"
#include "support/net/HeldPort.h"

namespace {
using testcerts::Child;

// Drives the TLS service from the connecting side: a request goes out through owner->output, the
// answer comes back to the owner as a message that awaitFrom picks up, and its mSenderPid is the
// address for every later write, read or close on that connection. The first test runs its cases
// one after another against a single openssl server process. The second has the service play both
// ends, so one owner receives the listener's, the server connection's and the client connection's
// messages and tells them apart by type and process id.
class TlsConnector : public TlsTest {
protected:
    SdlConnectReq request(unsigned port)
    {
        SdlConnectReq req;
        req.peerAddress = "127.0.0.1";
        req.peerPort = port;
        req.mProtocol = 6;
        req.appCorr = 21;
        req.certificateFolderPath = certs().trustDir;
        SdlNetworkServiceSigs::pushCertKey(req.mCerts, req.mKeys, certs().clientDer.c_str(), certs().clientKey.c_str());
        return req;
    }
};
}  // namespace

TEST_F(TlsConnector, ServerCertificateMustVerifyAndNameTheHost)
{
    HeldPort held;
    const unsigned port = held.number();
    // With -verify the server asks the client for a certificate too, which is why request()
    // carries a pair. It also prints the bytes it receives, so its output shows both that it is
    // ready and what arrived.
    Child server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", certs().serverPem,
                  "-key", certs().serverKey, "-pass", "pass:" + certs().phrase, "-CAfile", certs().caPem, "-verify",
                  "1"},
                 certs().dir + "/s_server.out", true);
    // s_server prints ACCEPT once it listens; connecting earlier could be refused and look like a
    // failed case.
    ASSERT_TRUE(eventually([&] { return server.output().find("ACCEPT") != std::string::npos; }, 10000))
        << server.output();
    // Only the host and the trust folder vary; peerAddress stays 127.0.0.1. An empty host
    // therefore leaves the address as the thing the certificate must name. traceLine is read only
    // when connects is false, so the null entries are never passed to count.
    struct Case {
        const char* name;
        const char* host;
        std::string folder;
        bool connects;
        const char* traceLine;
    } cases[] = {
        {"address checked against the certificate", "", certs().trustDir, true, nullptr},
        {"host named by the certificate", "localhost", certs().trustDir, true, nullptr},
        {"host the certificate does not name", "other.example", certs().trustDir, false, "Certificate verification failed"},
        {"issuer not trusted", "localhost", certs().emptyTrustDir, false, "Certificate verification failed"},
        {"no trust folder", "localhost", "", false, "Invalid certificate store path."},
    };
    for (const Case& k : cases) {
        SdlConnectReq req = request(port);
        req.peerHostname = k.host;
        req.certificateFolderPath = k.folder;
        owner->output(req, SdlService::getSdlSSLTCPService());
        if (k.connects) {
            SdlConnectRsp* rsp = awaitFrom<SdlConnectRsp>(rt, *owner);
            ASSERT_TRUE(rsp) << k.name;
            EXPECT_EQ(rsp->appCorr, 21u);
            EXPECT_EQ(rsp->sslInfo.x509Name.str(), "/CN=localhost") << k.name;
            EXPECT_FALSE(rsp->sslInfo.cipher.str().empty());
            // One server's output collects the lines of all connecting cases, so the case name
            // makes each line unique; a fixed text would be found again from an earlier case.
            std::string line = std::string("hello ") + k.name + "\n";
            SdlWriteReq w(line.data(), static_cast<int32_t>(line.size()));
            owner->output(w, rsp->mSenderPid);
            rt.drain();
            EXPECT_TRUE(eventually([&] { return server.output().find(line) != std::string::npos; }, 10000)) << k.name;
            SdlCloseReq c;
            owner->output(c, rsp->mSenderPid);
            EXPECT_TRUE(processGone(rt, rsp->mSenderPid));
        } else {
            SdlConnectErrRsp* e = awaitFrom<SdlConnectErrRsp>(rt, *owner);
            ASSERT_TRUE(e) << k.name;
            EXPECT_EQ(e->appCorr, 21u);
            // The refusal is about certificates and not a failed system call, so the error number
            // stays 0.
            EXPECT_EQ(e->mErrno, 0);
            EXPECT_GE(mark.count(k.traceLine), 1) << k.name;
            EXPECT_TRUE(processGone(rt, e->mSenderPid)) << k.name;
        }
        rt.drain();
        // A refused case must not also report success, and a connected one must not report it
        // twice.
        EXPECT_FALSE(owner->take<SdlConnectRsp>()) << k.name;
    }
}

TEST_F(TlsConnector, SendfileSendsTheWholeFileFromItsOffset)
{
    owner->output(serverListenRequest(1), SdlService::getSdlSSLTCPService());
    SdlListenRsp* l = awaitFrom<SdlListenRsp>(rt, *owner);
    ASSERT_TRUE(l);
    processes.push_back(l->mSenderPid);
    owner->output(request(l->listenPort), SdlService::getSdlSSLTCPService());
    SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind);
    SdlProcessId server = ind->mSenderPid;
    processes.push_back(server);
    SdlConnectionAck ack;
    ack.appCorr = 2;
    owner->output(ack, server);
    SdlConnectRsp* rsp = awaitFrom<SdlConnectRsp>(rt, *owner);
    ASSERT_TRUE(rsp);
    SdlProcessId client = rsp->mSenderPid;
    processes.push_back(client);

    std::string bytes(100000, '\0');
    // i * 13 alone repeats every 256 bytes; adding i / 977 shifts the pattern, so a lost or
    // swapped block shows. Bytes 0 and 1024, for example, would both be 0 without it, but are 0
    // and 1.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + i / 977) & 0xff);
    std::string path = certs().dir + "/sendfile.bin";
    testcerts::writeFile(path, bytes);
    SdlSendfileReq s;
    s.mFilePath = path;
    s.mOffset = 1000;
    s.appSendCorr = 9;
    owner->output(s, client);
    std::string got;
    // An offset of 1000 in 100,000 bytes leaves 99,000 to read. That takes at least seven reads of
    // 16,384; partial reads may need more, and the limit of 200 keeps a stalled transfer from
    // looping on.
    for (int i = 0; i < 200 && got.size() < 99000; ++i) {
        SdlReadReq r;
        r.numBytes = 16384;
        r.allowPartialRead = true;
        owner->output(r, server);
        SdlReadRsp* rr = awaitFrom<SdlReadRsp>(rt, *owner);
        if (!rr) break;
        got += bytesOf(rr->sdlDataBuffer);
    }
    // Comparing inside EXPECT_TRUE makes a mismatch print the size received and not 99,000 binary
    // bytes.
    EXPECT_TRUE(got == bytes.substr(1000)) << got.size();
    SdlSendfileRsp* done = awaitFrom<SdlSendfileRsp>(rt, *owner);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->appSendCorr, 9u);
    rt.drain();
    // Draining first gives a second answer, one per chunk for instance, the chance to arrive and
    // be caught.
    EXPECT_FALSE(owner->take<SdlSendfileRsp>());
}
