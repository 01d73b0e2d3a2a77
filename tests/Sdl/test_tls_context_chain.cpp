// The certificate chain a context builds at set-up: what a client receives
// is what the handshake's own building sent, and a chain the certificates
// came with is kept. Handshakes over a socket pair on one thread.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Sdl/net/tls/SdlSSLContext.h"
#include "support/certs/TestCerts.h"

namespace {

// Checks a server context's certificate chain from two sides: what the context holds after set-up
// and what a client is sent. For each row of kCases, prepare() sets up a context in that row's way
// and builds the chain last, then received() runs a handshake with it and returns the peer's
// certificates. The test compares these by content with certificates read from the same files.
// Both readCertificate() and received() hand over references the caller must free;
// readCertificate() returns null if the file can't be opened or parsed.
X509* readCertificate(const std::string& path)
{
    BIO* in = BIO_new_file(path.c_str(), "r");
    X509* x = in ? PEM_read_bio_X509(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    return x;
}

// How the context got its certificate and what else it was given.
enum class Given { TrustedAuthority, NoAuthority, ExtraChainCertificate, ChainFile };
enum class Cert { Server, Authority };

// The two expectations count differently: builtAtSetUp leaves out the server's own certificate,
// received includes it. The first row thus has 1 built and 2 received.
struct ChainCase {
    const char* what;
    Given given;
    size_t builtAtSetUp;         // certificates the context's own chain holds after set-up
    std::vector<Cert> received;  // what the client receives, in order
};

constexpr Cert kServer = Cert::Server, kAuthority = Cert::Authority;

// In the third row 0 are built yet 2 received, because OpenSSL keeps extra chain certificates in a
// list of their own, which SSL_CTX_get0_chain_certs does not return but the handshake sends.
const ChainCase kCases[] = {
    {.what = "the authority the store trusts goes with the certificate",
     .given = Given::TrustedAuthority, .builtAtSetUp = 1, .received = {kServer, kAuthority}},
    {.what = "without a known issuer the certificate goes alone",
     .given = Given::NoAuthority, .builtAtSetUp = 0, .received = {kServer}},
    {.what = "the context's extra chain certificates are kept",
     .given = Given::ExtraChainCertificate, .builtAtSetUp = 0, .received = {kServer, kAuthority}},
    {.what = "a chain read with the certificate is kept",
     .given = Given::ChainFile, .builtAtSetUp = 1, .received = {kServer, kAuthority}},
};

// A server context as the listener makes one, the case's way.
bool prepare(SdlSSLContext& context, Given given, const std::string& chainFile)
{
    const testcerts::Certs& c = testcerts::get();
    if (context.set_mode(SdlSSLContext::TLS, 0) != 0 || context.ecdh_params(nullptr, 0) != 0) return false;
    SSL_CTX* ctx = context.context();
    // OpenSSL's call reports success as 1 and the context's own methods as 0, so both are turned
    // into a bool here. The chain file call takes the first certificate as the server's and the
    // rest as its chain.
    const bool certified = given == Given::ChainFile
                               ? SSL_CTX_use_certificate_chain_file(ctx, chainFile.c_str()) == 1
                               : context.certificate(c.serverPem.c_str(), SSL_FILETYPE_PEM) == 0;
    BIO* in = BIO_new_file(c.serverKey.c_str(), "r");
    // With no callback given, OpenSSL takes the last argument as the null-terminated pass phrase
    // itself.
    EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, const_cast<char*>(c.phrase.c_str())) : nullptr;
    BIO_free(in);
    // The context takes its own reference to the key, so the local one is freed right after, also
    // when a step failed.
    const bool keyed = key && SSL_CTX_use_PrivateKey(ctx, key) == 1 && context.verify_private_key() == 0;
    EVP_PKEY_free(key);
    if (!certified || !keyed) return false;
    // Only this case gives the context the authority to find as issuer; NoAuthority skips it and
    // so ends with the certificate alone.
    if (given == Given::TrustedAuthority && context.load_trusted_ca(c.caPem.c_str(), nullptr) != 0) return false;
    if (given == Given::ExtraChainCertificate) {
        X509* authority = readCertificate(c.caPem);
        // On success the context owns the authority, so it must not be freed here.
        if (!authority || SSL_CTX_add_extra_chain_cert(ctx, authority) != 1) return false;
    }
    // Building comes last because it depends on the certificate, the trusted authority and any
    // chain already given.
    return context.build_certificate_chains() == 0;
}

// The certificates a client receives in a handshake with the context (bounded).
std::vector<X509*> received(SSL_CTX* serverCtx)
{
    std::vector<X509*> out;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return out;
    // One thread drives both ends, so a blocking handshake call would wait for a peer that never
    // gets its turn.
    for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A fresh client context does not verify its peer, so the handshake completes even when the
    // server's certificate comes without its issuer.
    SSL_CTX* clientCtx = SSL_CTX_new(TLS_client_method());
    SSL* server = SSL_new(serverCtx);
    SSL* client = SSL_new(clientCtx);
    SSL_set_fd(server, fds[0]);
    SSL_set_fd(client, fds[1]);
    SSL_set_accept_state(server);
    SSL_set_connect_state(client);
    bool serverDone = false, clientDone = false;
    // Each call goes as far as the bytes present allow and is repeated until it returns 1. A
    // handshake that really fails just uses up the steps, and the result is then empty.
    for (int step = 0; step < 1000 && !(serverDone && clientDone); ++step) {
        if (!serverDone) serverDone = SSL_do_handshake(server) == 1;
        if (!clientDone) clientDone = SSL_do_handshake(client) == 1;
    }
    if (serverDone && clientDone) {
        // On the client's side this chain starts with the server's own certificate. It belongs to
        // the connection, so each certificate needs its own reference to outlive SSL_free below.
        STACK_OF(X509)* chain = SSL_get_peer_cert_chain(client);
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            X509* x = sk_X509_value(chain, i);
            X509_up_ref(x);
            out.push_back(x);
        }
    }
    SSL_free(client);
    SSL_free(server);
    SSL_CTX_free(clientCtx);
    close(fds[0]);
    close(fds[1]);
    // The unfinished handshake calls may leave entries in the thread's error queue, which would
    // confuse later OpenSSL calls.
    ERR_clear_error();
    return out;
}

}  // namespace

TEST(TlsContextChain, AChainBuiltAtSetUpSendsWhatTheHandshakeBuiltAndKeepsAGivenOne)
{
    const testcerts::Certs& c = testcerts::get();
    ASSERT_TRUE(c.ok) << testcerts::readFile(c.log);
    const std::string chainFile = c.dir + "/server-chain.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // case reads it. The server's certificate must come first.
    std::ofstream(chainFile) << testcerts::readFile(c.serverPem) << testcerts::readFile(c.caPem);
    X509* server = readCertificate(c.serverPem);
    X509* authority = readCertificate(c.caPem);
    ASSERT_TRUE(server && authority);
    for (const ChainCase& t : kCases) {
        SCOPED_TRACE(t.what);
        SdlSSLContext context;
        ASSERT_TRUE(prepare(context, t.given, chainFile));
        STACK_OF(X509)* built = nullptr;
        SSL_CTX_get0_chain_certs(context.context(), &built);
        // sk_X509_num gives -1 for a null stack, which is what a context without a chain returns;
        // max turns that into 0.
        EXPECT_EQ(static_cast<size_t>(std::max(sk_X509_num(built), 0)), t.builtAtSetUp);
        const std::vector<X509*> got = received(context.context());
        // Stops the test on a size mismatch, since the loop below indexes t.received by the
        // position in got.
        ASSERT_EQ(got.size(), t.received.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(X509_cmp(got[i], t.received[i] == Cert::Server ? server : authority), 0) << "certificate " << i;
        for (X509* x : got) X509_free(x);
    }
    X509_free(server);
    X509_free(authority);
}
