// SRP logins over loopback, from a verifier file the openssl command makes:
// the TLS connector against a reference SRP server, and a reference SRP
// client against the TLS listener (verifier file, or transient users). A
// right pass phrase completes the handshake and the owner hears of the
// connection with the SRP user; a wrong one or an unknown user is refused;
// no pass phrase reaches a trace, a dump or a byte form.
//
// The reference peers use the library's SRP calls directly: the openssl
// s_server and s_client commands of this release give their SRP callbacks
// the address of a stack slot instead of their settings, so the server
// refuses every user and the client crashes once a server answers.

#define OPENSSL_SUPPRESS_DEPRECATED   // SRP is deprecated in the library but still served
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/srp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "tests/Sdl/test_tls_support.h"
#include "support/certs/TestCerts.h"

namespace {

// What one reference peer saw of a login.
struct Login {
    bool handshake = false;
    std::string user, cipher, line, error;
};

const int kPeerWaitMs = 15000;

void boundWaits(int fd)
{
    timeval tv{kPeerWaitMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string lastError()
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = "no library error";
    if (code) ERR_error_string_n(code, text, sizeof text);
    return text;
}

// One line (at most 256 bytes) from the engine, or what came before its end.
std::string readLine(SSL* ssl)
{
    std::string line;
    char c;
    while (line.size() < 256 && SSL_read(ssl, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

// Fills the login from a finished handshake.
void sessionOf(SSL* ssl, Login& login)
{
    login.handshake = true;
    if (const char* c = SSL_get_cipher_name(ssl)) login.cipher = c;
}

// The SRP ciphers of TLS 1.2 only, on a context of the method given.
SSL_CTX* srpContext(const SSL_METHOD* method)
{
    SSL_CTX* ctx = SSL_CTX_new(method);
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(ctx, "SRP") != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

// A server that knows its users from a verifier file, and no certificate:
// only the SRP-authenticated ciphers remain.
class ReferenceSrpServer {
public:
    explicit ReferenceSrpServer(const std::string& verifierFile)
    {
        mVerifiers = SRP_VBASE_new(nullptr);
        mCtx = srpContext(TLS_server_method());
        if (!mVerifiers || !mCtx || SRP_VBASE_init(mVerifiers, const_cast<char*>(verifierFile.c_str())) != SRP_NO_ERROR)
            return;
        SSL_CTX_set_srp_cb_arg(mCtx, mVerifiers);
        SSL_CTX_set_srp_username_callback(mCtx, lookUp);
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mFd, 4) != 0 ||
            getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        mPort = ntohs(a.sin_port);
    }
    ~ReferenceSrpServer()
    {
        if (mFd >= 0) close(mFd);
        SSL_CTX_free(mCtx);
        SRP_VBASE_free(mVerifiers);
    }
    ReferenceSrpServer(const ReferenceSrpServer&) = delete;
    ReferenceSrpServer& operator=(const ReferenceSrpServer&) = delete;

    unsigned port() const { return mPort; }
    // Takes one connection on its own thread: the login, and the first line after it.
    std::future<Login> acceptOne()
    {
        return std::async(std::launch::async, [this] { return serve(); });
    }

private:
    static int lookUp(SSL* ssl, int* alert, void* arg)
    {
        const char* user = SSL_get_srp_username(ssl);
        SRP_user_pwd* entry = user ? SRP_VBASE_get1_by_user(static_cast<SRP_VBASE*>(arg), const_cast<char*>(user))
                                   : nullptr;
        if (!entry) {
            *alert = SSL_AD_UNKNOWN_PSK_IDENTITY;
            return SSL3_AL_FATAL;
        }
        int rc = SSL_set_srp_server_param(ssl, entry->N, entry->g, entry->s, entry->v, entry->info);
        SRP_user_pwd_free(entry);
        return rc < 0 ? SSL3_AL_FATAL : SSL_ERROR_NONE;
    }
    Login serve()
    {
        Login login;
        pollfd p{mFd, POLLIN, 0};
        if (mPort == 0 || poll(&p, 1, kPeerWaitMs) != 1) {
            login.error = "no connection came";
            return login;
        }
        int fd = accept(mFd, nullptr, nullptr);
        if (fd < 0) {
            login.error = "accept failed";
            return login;
        }
        boundWaits(fd);
        SSL* ssl = SSL_new(mCtx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            sessionOf(ssl, login);
            login.line = readLine(ssl);
            SSL_shutdown(ssl);
        } else {
            login.error = lastError();
        }
        if (const char* u = SSL_get_srp_username(ssl)) login.user = u;
        SSL_free(ssl);
        close(fd);
        return login;
    }

    SRP_VBASE* mVerifiers = nullptr;
    SSL_CTX* mCtx = nullptr;
    int mFd = -1;
    unsigned mPort = 0;
};

// A client that logs in as the user on its own thread, sends the line and
// reads one line back.
std::future<Login> referenceSrpLogin(unsigned port, std::string user, std::string password, std::string line)
{
    return std::async(std::launch::async, [=] {
        Login login;
        SSL_CTX* ctx = srpContext(TLS_client_method());
        if (!ctx || SSL_CTX_set_srp_username(ctx, const_cast<char*>(user.c_str())) != 1 ||
            SSL_CTX_set_srp_password(ctx, const_cast<char*>(password.c_str())) != 1) {
            login.error = "client context: " + lastError();
            SSL_CTX_free(ctx);
            return login;
        }
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        boundWaits(fd);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        SSL* ssl = SSL_new(ctx);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            login.error = "connect failed";
        } else {
            SSL_set_fd(ssl, fd);
            if (SSL_connect(ssl) == 1) {
                sessionOf(ssl, login);
                if (SSL_write(ssl, line.data(), static_cast<int>(line.size())) == static_cast<int>(line.size()))
                    login.line = readLine(ssl);
                SSL_shutdown(ssl);
            } else {
                login.error = lastError();
            }
        }
        SSL_free(ssl);
        close(fd);
        SSL_CTX_free(ctx);
        return login;
    });
}

// The transient users of the listener tests: one, whose pass phrase is below.
const char* const kTransientUser = "bob";
const char* const kTransientPassword = "bob-Transient-9";
bool transientUsers(const char* user, SdlStringBuffer* password)
{
    if (std::string(user) != kTransientUser) return false;
    *password = kTransientPassword;
    return true;
}

const char* const kWrongPassword = "not-Her-Pass-5";

class TlsSrp : public TlsTest {
protected:
    // The client's login, the runtime run meanwhile: the connection's side
    // of the handshake runs on the runtime's thread (bounded by the
    // client's own waits).
    Login whileRunning(std::future<Login>& client)
    {
        eventually([&] {
            rt.drain();
            return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }, 30000);
        return client.get();
    }
    SdlConnectReq login(unsigned port, const std::string& user, const std::string& password)
    {
        SdlConnectReq req;
        req.peerAddress = "127.0.0.1";
        req.peerPort = port;
        req.mProtocol = 6;
        req.appCorr = 31;
        req.srpuser = user;
        req.srppwd = password;
        return req;
    }
    // The pass phrases of these tests appear in no line of the log, though
    // the lines of their requests and connections are there.
    void expectNoPassPhraseLogged(const std::string& user)
    {
        EXPECT_GE(mark.count(" SRP User: " + user), 1);
        for (const std::string& line : rt.log.lines())
            for (const std::string& secret : {certs().srpPassword, std::string(kWrongPassword),
                                              std::string(kTransientPassword)})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
};
}  // namespace

TEST_F(TlsSrp, ConnectorLogsInWithTheRightPassPhraseOnly)
{
    ReferenceSrpServer server(certs().srpVerifier);
    ASSERT_NE(server.port(), 0u);
    struct Case {
        const char* name;
        std::string user, password;
        bool connects;
        const char* traceLine;
    } cases[] = {
        {"right pass phrase", certs().srpUser, certs().srpPassword, true, "Handshake: Finished"},
        {"wrong pass phrase", certs().srpUser, kWrongPassword, false, "alert bad record mac"},
        {"user not in the verifier file", "mallory", certs().srpPassword, false, "alert unknown psk identity"},
    };
    for (const Case& k : cases) {
        NetLogMark since(rt);
        std::future<Login> seen = server.acceptOne();
        owner->output(login(server.port(), k.user, k.password), SdlService::getSdlSSLTCPService());
        if (k.connects) {
            SdlConnectRsp* rsp = awaitFrom<SdlConnectRsp>(rt, *owner);
            ASSERT_TRUE(rsp) << k.name;
            processes.push_back(rsp->mSenderPid);
            EXPECT_EQ(rsp->appCorr, 31u);
            EXPECT_EQ(rsp->sslInfo.cipher.str().rfind("SRP-", 0), 0u) << rsp->sslInfo.cipher.str();
            EXPECT_EQ(rsp->sslInfo.srpUser.str(), k.user);
            EXPECT_EQ(rsp->sslInfo.x509Name.str(), "");
            std::string line = std::string("hello by ") + k.name + "\n";
            SdlWriteReq w(line.data(), static_cast<int32_t>(line.size()));
            owner->output(w, rsp->mSenderPid);
            rt.drain();
            Login l = seen.get();
            EXPECT_TRUE(l.handshake) << k.name << ": " << l.error;
            EXPECT_EQ(l.user, k.user);
            EXPECT_EQ(l.cipher, rsp->sslInfo.cipher.str());
            EXPECT_EQ(l.line, line);
            SdlCloseReq c;
            owner->output(c, rsp->mSenderPid);
            EXPECT_TRUE(awaitFrom<SdlCloseRsp>(rt, *owner)) << k.name;
            EXPECT_TRUE(processGone(rt, rsp->mSenderPid)) << k.name;
        } else {
            SdlConnectErrRsp* e = awaitFrom<SdlConnectErrRsp>(rt, *owner);
            ASSERT_TRUE(e) << k.name;
            EXPECT_EQ(e->appCorr, 31u);
            EXPECT_EQ(e->mErrno, 0);
            EXPECT_TRUE(processGone(rt, e->mSenderPid)) << k.name;
            Login l = seen.get();
            EXPECT_FALSE(l.handshake) << k.name;
            EXPECT_EQ(l.user, k.user) << k.name;
        }
        rt.drain();
        EXPECT_EQ(owner->pending(), 0u) << k.name;
        EXPECT_GE(since.count(k.traceLine), 1) << k.name;
    }
    expectNoPassPhraseLogged(certs().srpUser);
}

TEST_F(TlsSrp, ListenerTakesTheRightPassPhraseOnly)
{
    struct Case {
        const char* name;
        bool verifierFile;   // else transient users only, and no certificate
        std::string user, password;
        bool connects;
    } cases[] = {
        {"verifier file, right pass phrase", true, certs().srpUser, certs().srpPassword, true},
        {"verifier file, wrong pass phrase", true, certs().srpUser, kWrongPassword, false},
        {"verifier file, unknown user", true, kTransientUser, kTransientPassword, false},
        {"transient user, right pass phrase", false, kTransientUser, kTransientPassword, true},
        {"transient user, wrong pass phrase", false, kTransientUser, kWrongPassword, false},
        {"transient user, unknown user", false, certs().srpUser, certs().srpPassword, false},
    };
    for (const Case& k : cases) {
        SdlListenReq lr;
        lr.listenAddress = "127.0.0.1";
        lr.portTag = "IGNORE";
        lr.appCorr = 72;
        lr.rootCACertPath = certs().caPem;
        if (k.verifierFile) {
            SdlNetworkServiceSigs::pushCertKey(lr.mCerts, lr.mKeys, certs().serverDer.c_str(),
                                               certs().serverKey.c_str());
            lr.privateKeyPhrase = certs().phrase;
            lr.srpVerifierFilePath = certs().srpVerifier;
        } else {
            lr.srpTransientUserCallback = reinterpret_cast<void*>(&transientUsers);
        }
        owner->output(lr, SdlService::getSdlSSLTCPService());
        SdlListenRsp* l = awaitFrom<SdlListenRsp>(rt, *owner);
        ASSERT_TRUE(l) << k.name;
        processes.push_back(l->mSenderPid);
        const int key = static_cast<int>(l->mSenderPid.mSdlProcessInstance);
        EXPECT_TRUE(SdlSSLTCPListener::hasSRPRec(key)) << k.name;
        size_t base = svc->registeredCount();

        std::string line = std::string("hello by ") + k.name + "\n";
        std::future<Login> client = referenceSrpLogin(l->listenPort, k.user, k.password, line);
        if (k.connects) {
            SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
            ASSERT_TRUE(ind) << k.name;
            EXPECT_EQ(ind->listenAppCorr, 72u);
            EXPECT_EQ(ind->sslInfo.srpUser.str(), k.user);
            EXPECT_EQ(ind->sslInfo.cipher.str().rfind("SRP-", 0), 0u) << ind->sslInfo.cipher.str();
            EXPECT_EQ(ind->sslInfo.x509Name.str(), "");
            SdlProcessId conn = ind->mSenderPid;
            SdlConnectionAck ack;
            ack.appCorr = 9;
            owner->output(ack, conn);
            SdlReadReq r;
            r.numBytes = static_cast<int32_t>(line.size());
            owner->output(r, conn);
            SdlReadRsp* rr = awaitFrom<SdlReadRsp>(rt, *owner);
            ASSERT_TRUE(rr) << k.name;
            EXPECT_EQ(bytesOf(rr->sdlDataBuffer), line);
            SdlWriteReq w("welcome\n", 8);
            owner->output(w, conn);
            rt.drain();
            Login seen = whileRunning(client);
            EXPECT_TRUE(seen.handshake) << k.name << ": " << seen.error;
            EXPECT_EQ(seen.cipher, ind->sslInfo.cipher.str());
            EXPECT_EQ(seen.line, "welcome\n");
            SdlCloseReq c;
            owner->output(c, conn);
            EXPECT_TRUE(awaitFrom<SdlCloseRsp>(rt, *owner)) << k.name;
            EXPECT_TRUE(processGone(rt, conn)) << k.name;
        } else {
            Login seen = whileRunning(client);
            EXPECT_FALSE(seen.handshake) << k.name;
            EXPECT_TRUE(socketsBackTo(base, 10000)) << k.name;
        }
        rt.drain();
        EXPECT_EQ(owner->pending(), 0u) << k.name;

        ASSERT_TRUE(closeListener(l->mSenderPid)) << k.name;
        // The entry goes with the listener object, which the service's thread
        // deletes just after the process left the table.
        EXPECT_TRUE(eventually([&] { return !SdlSSLTCPListener::hasSRPRec(key); })) << k.name;
    }
    expectNoPassPhraseLogged(kTransientUser);
}

TEST_F(TlsSrp, PassPhraseIsInNoByteFormOrDump)
{
    SdlConnectReq req = login(4000, certs().srpUser, certs().srpPassword);
    std::string bytes;
    SdlByteWriter w(bytes);
    req.insert(w);
    EXPECT_EQ(bytes.find(certs().srpPassword), std::string::npos);
    char area[8192] = {};
    SdlDumpDataBuffer dump(area, sizeof area);
    req.dumpData(dump);
    std::string text(dump.head(), dump.count());
    EXPECT_NE(text.find(" SRP User: " + certs().srpUser), std::string::npos) << text;
    EXPECT_EQ(text.find(certs().srpPassword), std::string::npos) << text;
}
