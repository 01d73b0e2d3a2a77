// The revocation check against real `openssl ocsp` responders on loopback,
// started by the test with certificates the test's own CA issued: good,
// revoked and unknown certificates, a responder that signs with a key
// nobody trusts, one refusing connections, one never answering, one never
// completing a connection, a small responder of the test's own for a stale
// status and a foreign nonce, and certificates that name no usable responder
// or do not chain to the trust folder; then the same checks through the
// directory process, after a login and on the session's own request, asked
// by its pool of check threads or by its own thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "Sdl/runtime/PlexorRoot.h"
#include "tests/auth/AuthTestSupport.h"
#include "tests/auth/DirectoryFixture.h"
#include "auth/OcspCheckPool.h"
#include "support/certs/TestCerts.h"
#include "support/net/StuckListener.h"
#include "support/net/HeldPort.h"

namespace {

using authtest::program;
using testcerts::readFile;
using testcerts::writeFile;

// A loopback listener that never accepts: connections complete in the
// kernel, the request is never read and no answer comes.
class SilentListener {
public:
    SilentListener()
    {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        socklen_t len = sizeof a;
        if (bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(mFd, kBacklog) == 0 &&
            getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            mPort = ntohs(a.sin_port);
    }
    ~SilentListener() { close(mFd); }
    unsigned port() const { return mPort; }
    int fd() const { return mFd; }

private:
    static constexpr int kBacklog = 16;
    int mFd = -1;
    unsigned mPort = 0;
};

// A responder of the test's own for the answers `openssl ocsp` never gives:
// a status whose next update has passed, a nonce that is not the request's,
// and a good status signed by whichever signer the test gives it last. It
// signs with the test CA until told otherwise, and sends its signer's
// certificate with every answer.
class CannedResponder {
public:
    enum class Mode { Stale, OtherNonce, Good };
    explicit CannedResponder(Mode mode) : mMode(mode) { mPort = mListener.port(); }
    ~CannedResponder()
    {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        X509_free(mCa);
        EVP_PKEY_free(mKey);
    }
    unsigned port() const { return mPort; }
    bool start(const std::string& caPem, const std::string& caKey)
    {
        if (!signWith(caPem, caKey)) return false;
        mThread = std::thread([this] { serve(); });
        return true;
    }
    // The signer of the answers from the next one on.
    bool signWith(const std::string& certPem, const std::string& keyPem)
    {
        BIO* c = BIO_new_file(certPem.c_str(), "r");
        BIO* k = BIO_new_file(keyPem.c_str(), "r");
        X509* cert = c ? PEM_read_bio_X509(c, nullptr, nullptr, nullptr) : nullptr;
        EVP_PKEY* key = k ? PEM_read_bio_PrivateKey(k, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(c);
        BIO_free(k);
        if (!cert || !key) {
            X509_free(cert);
            EVP_PKEY_free(key);
            return false;
        }
        std::lock_guard<std::mutex> lock(mSignerGuard);
        X509_free(mCa);
        EVP_PKEY_free(mKey);
        mCa = cert;
        mKey = key;
        return true;
    }

private:
    static constexpr int kPollMs = 50;
    static constexpr long kHour = 3600;

    void serve()
    {
        while (!mStop) {
            pollfd p{mListener.fd(), POLLIN, 0};
            if (poll(&p, 1, kPollMs) != 1) continue;
            const int fd = accept(mListener.fd(), nullptr, nullptr);
            if (fd < 0) continue;
            answer(fd);
            close(fd);
        }
    }
    void answer(int fd)
    {
        std::string in;
        char buffer[4096];
        size_t body = std::string::npos, length = 0;
        while (body == std::string::npos || in.size() < body + length) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) return;
            in.append(buffer, static_cast<size_t>(got));
            if (body == std::string::npos && (body = in.find("\r\n\r\n")) != std::string::npos) {
                body += 4;
                const size_t at = in.find("Content-Length:");
                length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 15));
            }
        }
        const auto* der = reinterpret_cast<const unsigned char*>(in.data() + body);
        OCSP_REQUEST* req = d2i_OCSP_REQUEST(nullptr, &der, static_cast<long>(length));
        if (!req) return;
        OCSP_BASICRESP* basic = OCSP_BASICRESP_new();
        OCSP_CERTID* id = OCSP_CERTID_dup(OCSP_onereq_get0_id(OCSP_request_onereq_get0(req, 0)));
        const bool stale = mMode == Mode::Stale;
        ASN1_TIME* thisUpdate = X509_gmtime_adj(nullptr, stale ? -2 * kHour : 0);
        ASN1_TIME* nextUpdate = X509_gmtime_adj(nullptr, stale ? -kHour : kHour);
        OCSP_basic_add1_status(basic, id, V_OCSP_CERTSTATUS_GOOD, 0, nullptr, thisUpdate, nextUpdate);
        if (mMode == Mode::OtherNonce)
            OCSP_basic_add1_nonce(basic, reinterpret_cast<unsigned char*>(const_cast<char*>("not-the-nonce")), 13);
        else
            OCSP_copy_nonce(basic, req);
        {
            std::lock_guard<std::mutex> lock(mSignerGuard);
            OCSP_basic_sign(basic, mCa, mKey, EVP_sha256(), nullptr, 0);
        }
        OCSP_RESPONSE* response = OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic);
        unsigned char* out = nullptr;
        const int size = i2d_OCSP_RESPONSE(response, &out);
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/ocsp-response\r\nContent-Length: " +
                                 std::to_string(size) + "\r\n\r\n";
        std::string reply = head;
        if (size > 0) reply.append(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = write(fd, reply.data() + sent, reply.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        OPENSSL_free(out);
        OCSP_RESPONSE_free(response);
        ASN1_TIME_free(thisUpdate);
        ASN1_TIME_free(nextUpdate);
        OCSP_CERTID_free(id);
        OCSP_BASICRESP_free(basic);
        OCSP_REQUEST_free(req);
    }

    Mode mMode;
    SilentListener mListener;
    unsigned mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mSignerGuard;
    X509* mCa = nullptr;
    EVP_PKEY* mKey = nullptr;
};

std::string urlOf(unsigned port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// The test's CA, its certificates and the responders, made once. Elliptic
// curve keys: the check does not care, and they are made at once.
struct OcspWorld {
    bool ok = false;
    std::string dir, log, caPem, caKey, foreignPem, foreignKey;
    unsigned mainPortNumber = 0, foreignPortNumber = 0;
    HeldPort refusedPort;
    SilentListener silent;
    // Never accepts until a test takes the connection waiting there.
    SilentListener held;
    StuckListener stuck{"127.0.0.1"};
    CannedResponder stale{CannedResponder::Mode::Stale};
    CannedResponder otherNonce{CannedResponder::Mode::OtherNonce};
    CannedResponder signing{CannedResponder::Mode::Good};
    std::unique_ptr<testcerts::Child> mainResponder, foreignResponder;

    bool ossl(std::vector<std::string> args)
    {
        args.insert(args.begin(), "openssl");
        return testcerts::run(args, log) == 0;
    }
    // A client certificate of the CA (or of the foreign one), serial given,
    // naming the responder url (none when empty).
    bool issue(const std::string& name, const std::string& serial, const std::string& url, bool byForeign = false)
    {
        const std::string base = dir + "/" + name;
        writeFile(base + ".ext", "extendedKeyUsage=clientAuth\n" +
                                     (url.empty() ? std::string() : "authorityInfoAccess=OCSP;URI:" + url + "\n"));
        return ossl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj",
                     "/O=Plexor/CN=" + name}) &&
               ossl({"x509", "-req", "-in", base + ".csr", "-CA", byForeign ? foreignPem : caPem, "-CAkey",
                     byForeign ? foreignKey : caKey, "-set_serial", "0x" + serial, "-days", "2", "-out", base + ".pem",
                     "-extfile", base + ".ext"});
    }
    // A responder's certificate on the one signer key and name, issued by
    // the CA (or the foreign one) with the extensions given.
    bool signer(const std::string& name, const std::string& serial, const std::string& extensions,
                bool byForeign = false)
    {
        const std::string base = dir + "/" + name;
        writeFile(base + ".ext", extensions);
        return ossl({"x509", "-req", "-in", dir + "/signer.csr", "-CA", byForeign ? foreignPem : caPem, "-CAkey",
                     byForeign ? foreignKey : caKey, "-set_serial", "0x" + serial, "-days", "2", "-out", base + ".pem",
                     "-extfile", base + ".ext"});
    }
    std::unique_ptr<testcerts::Child> responder(const std::string& name, const std::string& signerPem,
                                                const std::string& signerKey, unsigned& port)
    {
        return testcerts::ocspResponder(dir + "/index.txt", caPem, signerPem, signerKey,
                                        dir + "/responder-" + name + ".log", port);
    }

    OcspWorld()
    {
        char tmpl[] = "/tmp/plexor-ocsp-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        log = dir + "/openssl.log";
        caPem = dir + "/ca.pem";
        caKey = dir + "/ca.key";
        foreignPem = dir + "/foreign.pem";
        foreignKey = dir + "/foreign.key";
        ok = ossl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", caKey, "-out", caPem, "-days", "2",
                   "-subj", "/CN=OCSP Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                   "keyUsage=keyCertSign,cRLSign,digitalSignature"}) &&
             ossl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", foreignKey, "-out", foreignPem, "-days",
                   "2", "-subj", "/CN=Foreign CA", "-addext", "basicConstraints=critical,CA:TRUE"}) &&
             true;
        std::string index;
        for (const char* serial : {"1001", "1004", "1005", "1006", "1007", "1008", "1009"})
            index += testcerts::ocspIndexLine(serial, false);
        index += testcerts::ocspIndexLine("1002", true);
        writeFile(dir + "/index.txt", index);
        writeFile(dir + "/index.txt.attr", "unique_subject = no\n");
        mainResponder = responder("main", caPem, caKey, mainPortNumber);
        foreignResponder = responder("foreign", foreignPem, foreignKey, foreignPortNumber);
        ok = ok && mainPortNumber && foreignPortNumber &&
             issue("good", "1001", urlOf(mainPortNumber)) && issue("revoked", "1002", urlOf(mainPortNumber)) &&
             issue("unknown", "1003", urlOf(mainPortNumber)) &&
             issue("foreign-signed", "1004", urlOf(foreignPortNumber)) &&
             issue("refused", "1005", urlOf(refusedPort.number())) && issue("silent", "1006", urlOf(silent.port())) &&
             issue("held", "1014", urlOf(held.port())) &&
             issue("stuck", "1007", urlOf(stuck.port())) && issue("secure", "1008", "https://127.0.0.1:1/") &&
             issue("no-responder", "1009", "") && issue("stranger", "1010", urlOf(mainPortNumber), true) &&
             issue("stale", "1011", urlOf(stale.port())) && issue("other-nonce", "1012", urlOf(otherNonce.port())) &&
             issue("signed", "1013", urlOf(signing.port())) &&
             ossl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   dir + "/signer.key", "-out", dir + "/signer.csr", "-subj", "/O=Plexor/CN=OCSP Signer"}) &&
             signer("signer", "2001", "extendedKeyUsage=OCSPSigning\n") &&
             signer("signer-again", "2002", "extendedKeyUsage=OCSPSigning\n") &&
             signer("signer-foreign", "2003", "extendedKeyUsage=OCSPSigning\n", true) &&
             signer("signer-plain", "2004", "keyUsage=digitalSignature\n") && stale.start(caPem, caKey) &&
             otherNonce.start(caPem, caKey) && signing.start(caPem, caKey);
        // No connect to see whether the responders listen: their ACCEPT line
        // says so, and `openssl ocsp` serves one connection at a time and
        // never leaves one that ended without a request.
    }
    ~OcspWorld()
    {
        mainResponder.reset();
        foreignResponder.reset();
        if (dir.rfind("/tmp/plexor-ocsp-", 0) == 0) testcerts::run({"rm", "-rf", "--", dir}, "/dev/null");
    }

    SdlX509Certificate cert(const std::string& name) const
    {
        BIO* in = BIO_new_file((dir + "/" + name + ".pem").c_str(), "r");
        X509* x = in ? PEM_read_bio_X509(in, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(in);
        return SdlX509Certificate(x);
    }
};

OcspWorld& world()
{
    static OcspWorld* w = new OcspWorld();
    static struct Stopper {
        ~Stopper() { delete w; }
    } stopper;
    return *w;
}

constexpr int kConnectMs = 2000;
constexpr int kReadMs = 3000;

DirectoryOptions limited()
{
    DirectoryOptions o;
    o.ocsp.connectMs = kConnectMs;
    o.ocsp.readMs = kReadMs;
    return o;
}

class Ocsp : public testing::Test {
protected:
    void SetUp() override
    {
        program();
        ASSERT_TRUE(world().ok) << readFile(world().log);
        authtest::writeFile("/usr/local/zq/.security/Dorvane/trust-certs/ca.pem", readFile(world().caPem), 0644);
    }
};

TEST_F(Ocsp, TheResponderAndTheTrustFolderDecide)
{
    TestRuntime rt;
    DirectoryChecks checks(limited());
    const std::string mainUrl = urlOf(world().mainPortNumber);
    const struct {
        const char* cert;
        std::string url;       // as the session sends it
        OcspOutcome outcome;
        const char* trace;
    } cases[] = {
        {"good", mainUrl, OcspOutcome::Good, "check_ocsp_result:  The certificate is VAlID "},
        {"revoked", mainUrl, OcspOutcome::Failed, "check_ocsp_result:  The certificate is REVOKED "},
        {"unknown", mainUrl, OcspOutcome::Failed, "check_ocsp_result:  Unknown error"},
        {"foreign-signed", urlOf(world().foreignPortNumber), OcspOutcome::Failed, "ocsp_check::Response Verify Failure"},
        {"refused", urlOf(world().refusedPort.number()), OcspOutcome::Unreachable, "ocsp_check::Error connecting BIO"},
        {"stuck", urlOf(world().stuck.port()), OcspOutcome::Unreachable, "ocsp_check::Error connecting BIO"},
        {"silent", urlOf(world().silent.port()), OcspOutcome::Failed, "ocsp_check::Error querying OCSP responsder"},
        {"stale", urlOf(world().stale.port()), OcspOutcome::Failed, "check_ocsp_result: WARNING: Status times invalid."},
        {"other-nonce", urlOf(world().otherNonce.port()), OcspOutcome::Failed, "nonce of the response differs"},
        {"secure", "https://127.0.0.1:1/", OcspOutcome::Failed, "ocsp_check,Secure ocsp urls are not supported"},
        {"no-responder", "", OcspOutcome::Failed, "ocsp_check::Error - No ocsp URL"},
        {"stranger", mainUrl, OcspOutcome::Failed, "does not chain to the trust store"},
        // The certificate names the responder, not the request.
        {"good", "http://127.0.0.1:1/", OcspOutcome::Good, "responder of the request is not the certificate's"},
        {"revoked", urlOf(world().refusedPort.number()), OcspOutcome::Failed, "The certificate is REVOKED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cert) + " " + c.url);
        const size_t before = rt.log.lines().size();
        EXPECT_EQ(checks.ocsp_check(world().cert(c.cert).get(), c.url, "OCSP Test CA"), c.outcome);
        const std::vector<std::string> lines = rt.log.lines();
        bool found = false;
        std::string seen;
        for (size_t i = before; i < lines.size(); ++i) {
            found = found || lines[i].find(c.trace) != std::string::npos;
            seen += lines[i] + "\n";
        }
        EXPECT_TRUE(found) << c.trace << "\n" << seen;
    }
}

TEST_F(Ocsp, NoIssuerNameOrNoCertificateFailsWithoutTraffic)
{
    TestRuntime rt;
    DirectoryChecks checks(limited());
    EXPECT_EQ(checks.ocsp_check(world().cert("good").get(), urlOf(world().mainPortNumber), ""), OcspOutcome::Failed);
    EXPECT_EQ(rt.log.count("ocsp_check"), 0);
    EXPECT_EQ(checks.ocsp_check(nullptr, urlOf(world().mainPortNumber), "OCSP Test CA"), OcspOutcome::Failed);
    EXPECT_EQ(rt.log.count("ocsp_check::Error No peer certificate"), 1);
}

TEST_F(Ocsp, AnEmptyTrustFolderTrustsNoResponse)
{
    TestRuntime rt;
    authtest::removeFile("/usr/local/zq/.security/Dorvane/trust-certs/ca.pem");
    DirectoryChecks checks(limited());
    EXPECT_EQ(checks.ocsp_check(world().cert("good").get(), "", "OCSP Test CA"), OcspOutcome::Failed);
    EXPECT_EQ(rt.log.count("does not chain to the trust store"), 1);
}

// The trust folder is read as it is at each check: a CA file rewritten in
// place, one added beside it and one taken away each count from the next
// check on, however soon after the last one.
TEST_F(Ocsp, EachCheckTrustsTheFolderAsItIsNow)
{
    TestRuntime rt;
    DirectoryChecks checks(limited());
    const std::string folder = "/usr/local/zq/.security/Dorvane/trust-certs/";
    const std::string ca = readFile(world().caPem), foreign = readFile(world().foreignPem);
    const struct {
        const char* step;
        std::function<void()> change;
        OcspOutcome outcome;
    } steps[] = {
        {"the CA in the folder", [] {}, OcspOutcome::Good},
        {"the CA file rewritten with another CA", [&] { authtest::writeFile(folder + "ca.pem", foreign, 0644); },
         OcspOutcome::Failed},
        {"the CA added beside it", [&] { authtest::writeFile(folder + "second.pem", ca, 0644); }, OcspOutcome::Good},
        {"the added file taken away", [&] { authtest::removeFile(folder + "second.pem"); }, OcspOutcome::Failed},
        {"the CA file written back", [&] { authtest::writeFile(folder + "ca.pem", ca, 0644); }, OcspOutcome::Good},
        {"nothing changed", [] {}, OcspOutcome::Good},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(checks.ocsp_check(world().cert("good").get(), "", "OCSP Test CA"), step.outcome) << step.step;
    }
}

// The certificate a responder signs with is the one of its answer, however
// like the last one it looks: the same key and name issued by another CA,
// or without the right to sign answers, fail the check that gets it, and
// the right one passes again after them.
TEST_F(Ocsp, EachCheckTrustsTheSignerOfItsOwnAnswer)
{
    TestRuntime rt;
    DirectoryChecks checks(limited());
    const std::string signerKey = world().dir + "/signer.key";
    const struct {
        const char* signer;
        OcspOutcome outcome;
    } steps[] = {
        {"signer", OcspOutcome::Good},          {"signer", OcspOutcome::Good},
        {"signer-foreign", OcspOutcome::Failed}, {"signer", OcspOutcome::Good},
        {"signer-plain", OcspOutcome::Failed},   {"signer-again", OcspOutcome::Good},
        {"signer-plain", OcspOutcome::Failed},   {"signer-again", OcspOutcome::Good},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(world().signing.signWith(world().dir + "/" + step.signer + ".pem", signerKey)) << step.signer;
        EXPECT_EQ(checks.ocsp_check(world().cert("signed").get(), "", "OCSP Test CA"), step.outcome) << step.signer;
    }
    world().signing.signWith(world().caPem, world().caKey);
}

// What an answer is made of, for answers packed by hand around it.
struct Signed {
    std::string data, algorithm, signature;   // each a whole element
    std::vector<std::string> certs;            // the signer's and any given
};

template <class T, class F>
std::string derOf(const T* object, F encode)
{
    unsigned char* out = nullptr;
    const int size = encode(object, &out);
    std::string bytes = size > 0 ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(size)) : "";
    OPENSSL_free(out);
    return bytes;
}

std::string derOfCert(X509* cert) { return derOf(cert, [](const X509* x, unsigned char** o) { return i2d_X509(x, o); }); }

X509* loadCert(const std::string& pem)
{
    BIO* in = BIO_new_file(pem.c_str(), "r");
    X509* x = in ? PEM_read_bio_X509(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    return x;
}

EVP_PKEY* loadKey(const std::string& pem)
{
    BIO* in = BIO_new_file(pem.c_str(), "r");
    EVP_PKEY* k = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    return k;
}

// A good status for the "good" certificate signed by the signer, with the
// extra certificates given.
Signed signedBy(X509* signer, EVP_PKEY* key, const std::vector<X509*>& extra = {})
{
    X509* ca = loadCert(world().caPem);
    SdlX509Certificate good = world().cert("good");
    OCSP_BASICRESP* basic = OCSP_BASICRESP_new();
    ASN1_TIME* now = X509_gmtime_adj(nullptr, 0);
    OCSP_CERTID* id = OCSP_cert_to_id(nullptr, good.get(), ca);
    OCSP_basic_add1_status(basic, id, V_OCSP_CERTSTATUS_GOOD, 0, nullptr, now, nullptr);
    OCSP_CERTID_free(id);
    STACK_OF(X509)* more = sk_X509_new_null();
    for (X509* x : extra) sk_X509_push(more, x);
    OCSP_basic_sign(basic, signer, key, EVP_sha256(), more, 0);
    Signed s;
    s.data = derOf(OCSP_resp_get0_respdata(basic),
                   [](const OCSP_RESPDATA* d, unsigned char** o) { return i2d_OCSP_RESPDATA(d, o); });
    s.algorithm = derOf(OCSP_resp_get0_tbs_sigalg(basic),
                        [](const X509_ALGOR* a, unsigned char** o) { return i2d_X509_ALGOR(a, o); });
    s.signature = derOf(OCSP_resp_get0_signature(basic),
                        [](const ASN1_BIT_STRING* b, unsigned char** o) { return i2d_ASN1_BIT_STRING(b, o); });
    const STACK_OF(X509)* certs = OCSP_resp_get0_certs(basic);
    for (int i = 0; i < sk_X509_num(certs); ++i) s.certs.push_back(derOfCert(sk_X509_value(certs, i)));
    sk_X509_free(more);
    ASN1_TIME_free(now);
    OCSP_BASICRESP_free(basic);
    X509_free(ca);
    return s;
}

// One element in DER: the tag byte, the definite length, the contents.
std::string tlv(unsigned char tag, const std::string& contents)
{
    std::string out(1, static_cast<char>(tag));
    const size_t n = contents.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else {
        std::string length;
        for (size_t rest = n; rest > 0; rest >>= 8) length.insert(length.begin(), static_cast<char>(rest & 0xFF));
        out += static_cast<char>(0x80 | length.size());
        out += length;
    }
    return out + contents;
}

constexpr unsigned char kSequence = 0x30, kOctets = 0x04, kEnumerated = 0x0A, kTagged0 = 0xA0, kInteger = 0x02;
const std::string kBasicType("\x06\x09\x2b\x06\x01\x05\x05\x07\x30\x01\x01", 11);
const std::string kNonceType("\x06\x09\x2b\x06\x01\x05\x05\x07\x30\x01\x02", 11);

// OCSPResponse { successful, [0] { type, OCTET STRING { basic } } }.
std::string answerOf(const std::string& basic, const std::string& type = kBasicType)
{
    return tlv(kSequence, tlv(kEnumerated, std::string(1, '\0')) + tlv(kTagged0, tlv(kSequence, type + tlv(kOctets, basic))));
}

// BasicOCSPResponse { data, algorithm, signature, [0] { certs } }, the
// certificates' element left out when there are none.
std::string basicOf(const Signed& s, const std::vector<std::string>& certs, const std::string& after = "")
{
    std::string list;
    for (const std::string& c : certs) list += c;
    return tlv(kSequence, s.data + s.algorithm + s.signature + (certs.empty() ? "" : tlv(kTagged0, tlv(kSequence, list))) + after);
}

std::vector<std::string> derList(const STACK_OF(X509)* certs)
{
    std::vector<std::string> out;
    for (int i = 0; i < sk_X509_num(certs); ++i) out.push_back(derOfCert(sk_X509_value(certs, i)));
    return out;
}

// The kept certificates give, for every answer, the basic response and the
// certificates the whole decoding gives, and a verification that agrees
// with it; a certificate is decoded once while its bytes stay the same, and
// again when they change, however little it changes.
TEST_F(Ocsp, AnAnswersCertificatesAreDecodedOnceAndTheAnswerReadsAsAWhole)
{
    const std::string& dir = world().dir;
    X509* signer = loadCert(dir + "/signer.pem");
    X509* again = loadCert(dir + "/signer-again.pem");
    X509* ca = loadCert(world().caPem);
    EVP_PKEY* key = loadKey(dir + "/signer.key");
    EVP_PKEY* caKey = loadKey(world().caKey);
    ASSERT_TRUE(signer && again && ca && key && caKey);
    const Signed bySigner = signedBy(signer, key), byAgain = signedBy(again, key, {ca}), byCa = signedBy(ca, caKey);
    ASSERT_EQ(bySigner.certs.size(), 1u);
    ASSERT_EQ(byAgain.certs.size(), 2u);
    const std::string plain = answerOf(basicOf(bySigner, bySigner.certs));
    std::string indefinite = plain;   // the outer element in the indefinite form
    {
        std::string_view rest(plain);
        rest.remove_prefix(plain[1] & 0x80 ? 2 + (plain[1] & 0x7F) : 2);
        indefinite = std::string("\x30\x80", 2) + std::string(rest) + std::string(2, '\0');
    }
    const struct {
        const char* answer;
        std::string der;
        size_t decoded;   // certificates decoded so far
        bool basic;       // a basic response found
    } cases[] = {
        {"signed by the signer, its certificate sent", plain, 1, true},
        {"the same answer again", plain, 1, true},
        {"another answer of the same signer", answerOf(basicOf(bySigner, bySigner.certs)), 1, true},
        {"the signer's key and name on another certificate, and the CA's", answerOf(basicOf(byAgain, byAgain.certs)),
         3, true},
        {"no certificates sent", answerOf(basicOf(byCa, {})), 3, true},
        {"the outer element of indefinite length", indefinite, 3, true},
        {"a type other than the basic response", answerOf(basicOf(bySigner, bySigner.certs), kNonceType), 3, false},
        {"an element after the certificates", answerOf(basicOf(bySigner, bySigner.certs, tlv(kInteger, "\x01"))), 3,
         false},
        {"a certificate that is not one", answerOf(basicOf(bySigner, {tlv(kInteger, "\x01")})), 3, false},
        {"the first certificate again", plain, 3, true},
    };
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, ca);
    OcspResponseCertificates kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto* p = reinterpret_cast<const unsigned char*>(c.der.data());
        OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(c.der.size()));
        ASSERT_TRUE(response);
        OCSP_BASICRESP* whole = OCSP_response_get1_basic(response);
        const OcspBasicResponse ours = kept.basicOf(c.der);
        EXPECT_EQ(kept.decoded(), c.decoded);
        EXPECT_EQ(whole != nullptr, c.basic);
        ASSERT_EQ(ours.basic() != nullptr, whole != nullptr);
        if (whole) {
            const auto data = [](const OCSP_BASICRESP* b) {
                return derOf(OCSP_resp_get0_respdata(b),
                             [](const OCSP_RESPDATA* d, unsigned char** o) { return i2d_OCSP_RESPDATA(d, o); });
            };
            EXPECT_EQ(data(ours.basic()), data(whole));
            EXPECT_EQ(derList(ours.certs() ? ours.certs() : OCSP_resp_get0_certs(ours.basic())),
                      derList(OCSP_resp_get0_certs(whole)));
            EXPECT_EQ(OCSP_basic_verify(ours.basic(), ours.certs(), store, 0) > 0,
                      OCSP_basic_verify(whole, nullptr, store, 0) > 0);
        }
        OCSP_BASICRESP_free(whole);
        OCSP_RESPONSE_free(response);
        ERR_clear_error();
    }
    X509_STORE_free(store);
    for (X509* x : {signer, again, ca}) X509_free(x);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
}

// Only the last few certificates are kept: one given up is decoded again
// when it comes back.
TEST_F(Ocsp, TheKeptCertificatesAreFewAndAGivenUpOneIsDecodedAgain)
{
    X509* signer = loadCert(world().dir + "/signer.pem");
    EVP_PKEY* key = loadKey(world().dir + "/signer.key");
    EVP_PKEY* caKey = loadKey(world().caKey);
    ASSERT_TRUE(signer && key && caKey);
    std::vector<std::string> answers;
    for (size_t i = 0; i <= OcspResponseCertificates::kMaxKept; ++i) {
        X509* copy = X509_dup(signer);
        ASN1_INTEGER_set(X509_get_serialNumber(copy), static_cast<long>(3000 + i));
        X509_sign(copy, caKey, EVP_sha256());
        const Signed s = signedBy(copy, key);
        answers.push_back(answerOf(basicOf(s, s.certs)));
        X509_free(copy);
    }
    OcspResponseCertificates kept;
    for (const std::string& a : answers) EXPECT_TRUE(kept.basicOf(a).basic());
    EXPECT_EQ(kept.decoded(), answers.size());
    EXPECT_TRUE(kept.basicOf(answers.back()).basic());
    EXPECT_EQ(kept.decoded(), answers.size());
    EXPECT_TRUE(kept.basicOf(answers.front()).basic());
    EXPECT_EQ(kept.decoded(), answers.size() + 1);
    X509_free(signer);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
}

// A token check that accepts everyone but "refused-user".
DirectoryOptions acceptingTickets()
{
    DirectoryOptions o = limited();
    o.ssoTicket = [](const CtiLoginCheckReq& req, LoginOutcome& out) {
        const bool refused = std::wstring(static_cast<const wchar_t*>(req.mLogin)) == L"refused-user";
        out.resultCode = refused ? 0x8CCC0060 : 0;
    };
    return o;
}

CtiLoginCheckReq ticketLogin(const wchar_t* user, uint32_t sequence, const std::string& certName)
{
    CtiLoginCheckReq req;
    req.mLogin = user;
    req.mAuthType = AuthType_SingleSignOn;
    req.mSequenceNumber = sequence;
    req.mThirdPartyCert = world().cert(certName);
    req.mIssuerName = "OCSP Test CA";
    return req;
}

// The directory's thread itself, or its pool of check threads.
constexpr unsigned kCheckThreads[] = {0, DirectoryOptions::kDefaultOcspThreads};

DirectoryOptions acceptingTickets(unsigned threads)
{
    DirectoryOptions o = acceptingTickets();
    o.ocspThreads = threads;
    return o;
}

TEST_F(Ocsp, AGoodLoginWithACertificateIsCheckedAndARevokedOneRefused)
{
    for (unsigned threads : kCheckThreads) {
        SCOPED_TRACE(threads);
        authtest::DirectoryRig rig(acceptingTickets(threads));
        ASSERT_TRUE(rig.started);
        const struct {
            const wchar_t* user;
            const char* cert;
            uint32_t result;
        } cases[] = {
            {L"user", "good", 0},
            {L"user", "revoked", 0x8CCC0140},
            {L"user", "unknown", 0x8CCC0140},
            {L"user", "refused", 0},   // an unreachable responder lets the login go on
            {L"user", "silent", 0x8CCC0140},
            {L"refused-user", "revoked", 0x8CCC0060},
        };
        uint32_t sequence = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.cert);
            rig.send(ticketLogin(c.user, ++sequence, c.cert));
            ASSERT_TRUE(rig.answers(sequence));
            auto res = rig.probe->at<CtiLoginCheckRes>(sequence - 1);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->mSequenceNumber, sequence);
            EXPECT_EQ(res->mResult, c.result);
        }
        // The refused login was never sent to a responder.
        EXPECT_EQ(rig.rt.log.count("OCSP Revocation Check - Start"), 5);
        EXPECT_EQ(rig.rt.log.count("OCSP Revocation Check - End"), 5);
    }
}

TEST_F(Ocsp, TheSessionsCheckIsAnsweredOnlyWhenItFails)
{
    for (unsigned threads : kCheckThreads) {
        SCOPED_TRACE(threads);
        authtest::DirectoryRig rig(acceptingTickets(threads));
        ASSERT_TRUE(rig.started);
        for (const char* name : {"good", "refused", "revoked"}) {
            CtiOCSPRevocationCheckReq req;
            req.mThirdPartyCert = world().cert(name);
            req.mOcsp_url = urlOf(world().mainPortNumber);
            req.mIssuerName = "OCSP Test CA";
            rig.send(req);
        }
        rig.send(ticketLogin(L"user", 7, "good"));
        ASSERT_TRUE(rig.answers(2));
        // Checks asked at once are answered as each ends.
        std::vector<std::string> names = rig.probe->names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"CtiLoginCheckRes", "CtiOCSPRevocationCheckRes"}));
        for (size_t i = 0; i < 2; ++i) {
            if (auto res = rig.probe->at<CtiOCSPRevocationCheckRes>(i)) {
                EXPECT_EQ(static_cast<uint32_t>(res->mResult), 0x8CCC0140u);
            }
        }
    }
}

// The connection waiting at the held responder, taken and ended without an
// answer when the guard ends: its check fails at once.
struct HeldAnswer {
    bool waiting() const
    {
        pollfd p{world().held.fd(), POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
    void end()
    {
        if (!waiting()) return;
        const int fd = accept(world().held.fd(), nullptr, nullptr);
        if (fd >= 0) close(fd);
    }
    ~HeldAnswer() { end(); }
};

// Longer than a check of a responder that answers: only its end answers the held one.
constexpr int kHeldReadMs = 30000;

// A responder that keeps its answer holds its own login only: the login
// after it is checked and answered meanwhile, and the held one when its
// responder ends the exchange.
TEST_F(Ocsp, AResponderSlowToAnswerHoldsNoOtherLogin)
{
    DirectoryOptions o = acceptingTickets();
    o.ocsp.readMs = kHeldReadMs;
    authtest::DirectoryRig rig(o);
    ASSERT_TRUE(rig.started);
    HeldAnswer held;
    rig.send(ticketLogin(L"user", 1, "held"));
    ASSERT_TRUE(eventually([&] { return held.waiting(); }));
    rig.send(ticketLogin(L"user", 2, "good"));
    ASSERT_TRUE(rig.answers(1));
    auto first = rig.probe->at<CtiLoginCheckRes>(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mSequenceNumber, 2u);
    EXPECT_EQ(first->mResult, 0u);
    held.end();
    ASSERT_TRUE(rig.answers(2));
    auto second = rig.probe->at<CtiLoginCheckRes>(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mSequenceNumber, 1u);
    EXPECT_EQ(second->mResult, 0x8CCC0140u);
}

// A pool whose threads are all held keeps kMostWaiting checks and refuses
// the next; the kept ones run once a thread is free.
TEST_F(Ocsp, APoolTakesABoundedNumberOfChecks)
{
    TestRuntime rt;
    OcspLimits limits = limited().ocsp;
    limits.readMs = kHeldReadMs;
    std::atomic<int> good{0};
    std::atomic<bool> heldFailed{false};
    {
        HeldAnswer held;
        OcspCheckPool pool(limits, 1);
        ASSERT_TRUE(pool.submit(world().cert("held"), "", "OCSP Test CA",
                                [&](OcspOutcome o) { heldFailed = o == OcspOutcome::Failed; }));
        ASSERT_TRUE(eventually([&] { return held.waiting(); }));
        for (size_t i = 0; i < OcspCheckPool::kMostWaiting; ++i)
            ASSERT_TRUE(pool.submit(world().cert("good"), "", "OCSP Test CA", [&](OcspOutcome o) {
                if (o == OcspOutcome::Good) ++good;
            }));
        EXPECT_FALSE(pool.submit(world().cert("good"), "", "OCSP Test CA", [](OcspOutcome) {}));
        held.end();
        EXPECT_TRUE(eventually([&] { return good.load() > 0; }));
    }
    EXPECT_TRUE(heldFailed.load());
    // With no thread, no check is taken.
    OcspCheckPool none(limits, 0);
    EXPECT_FALSE(none.submit(world().cert("good"), "", "OCSP Test CA", [](OcspOutcome) {}));
}

}  // namespace
