// links: Sdl
// Where a bare peer's TLS handshake spends its CPU: one full handshake with
// the peers' own context (bench/BenchTlsContext.h: the server's settings, the
// test certificates, an RSA-2048 server key, a client certificate required),
// served on this thread over a memory pair, so no socket, wake-up or other
// thread weighs in; beside it, in turns within each iteration so that a change
// of the shared machine's speed weighs on every figure alike, the key work
// the peers are judged by and the pieces of library work a server's side of
// the handshake is made of, each through the calls libssl makes for it.
// Counters, CPU microseconds a handshake:
// - handshake_us: the server's side of the handshake (the client's side is
//   not counted), from its SSL object's making to its freeing;
// - key_us: one RSA-2048 signature and one P-256 exchange as `openssl speed
//   rsa2048 ecdhp256` times them, and key_ratio, handshake_us over it;
// - the pieces: sign_us (the CertificateVerify signature, RSA-PSS), share_us
//   (the server's P-256 key share made and encoded), peer_us (the client's
//   share taken into a key), exchange_us (the shared secret, the client's
//   share checked first as libssl asks), decode_us (the client's certificate
//   decoded), chain_us (its chain verified against the trusted store),
//   proof_us (the client's CertificateVerify signature verified);
// - rest_us: the handshake less its pieces: the key schedule, the transcript
//   hashes, the records, the messages, the SSL object;
// - allocs: the library's allocations in the server's side of a handshake,
//   decode_allocs those of the client certificate's decode alone, and
//   rest_allocs the handshake's less all the pieces'.

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTlsContext.h"

namespace {

using plexor::bench::threadCpuNs;

// The library's allocations (its malloc, and a realloc that makes a block)
// while a count is on; the bench runs on one thread.
struct LibraryAllocations {
    std::atomic<uint64_t> made{0};
    bool counting = false;
};
LibraryAllocations gAllocations;
void* countedMalloc(size_t n, const char*, int)
{
    if (gAllocations.counting) gAllocations.made.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void* countedRealloc(void* p, size_t n, const char*, int)
{
    if (gAllocations.counting && !p) gAllocations.made.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(p, n);
}
void countedFree(void* p, const char*, int) { std::free(p); }

// The CPU nanoseconds of a call, its allocations added to the count given.
template <class Call>
double counted(uint64_t& allocations, Call call)
{
    const uint64_t before = gAllocations.made.load(std::memory_order_relaxed);
    gAllocations.counting = true;
    const double start = threadCpuNs();
    call();
    const double ns = threadCpuNs() - start;
    gAllocations.counting = false;
    allocations += gAllocations.made.load(std::memory_order_relaxed) - before;
    return ns;
}

// What signs a TLS 1.3 CertificateVerify: 64 spaces, the context string, a
// zero byte and the transcript hash (48 bytes with SHA-384).
std::vector<unsigned char> certificateVerifyInput(const std::string& context)
{
    std::string in(64, ' ');
    in += context;
    in.push_back('\0');
    in.append(48, 'Z');
    return {in.begin(), in.end()};
}

// The client a peer serves in the intake bench (support/qbe/QbeTestClient).
SSL_CTX* clientContext(const testcerts::Certs& c)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    const bool ok = SSL_CTX_load_verify_locations(ctx, c.caPem.c_str(), nullptr) == 1 &&
                    SSL_CTX_use_certificate_file(ctx, c.clientPem.c_str(), SSL_FILETYPE_PEM) == 1 &&
                    SSL_CTX_use_PrivateKey_file(ctx, c.clientKey.c_str(), SSL_FILETYPE_PEM) == 1 &&
                    SSL_CTX_set1_groups_list(ctx, "P-256:X25519:X448:P-521:P-384") == 1;
    if (!ok) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

// A P-256 key made as libssl makes a key share: a fresh key pair, or the
// group alone, for the client's point to be set into.
enum class P256 { KeyPair, GroupOnly };
EVP_PKEY* p256(P256 what)
{
    EVP_PKEY_CTX* gen = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    const bool pair = what == P256::KeyPair;
    const bool ready = gen && (pair ? EVP_PKEY_keygen_init(gen) : EVP_PKEY_paramgen_init(gen)) == 1 &&
                       EVP_PKEY_CTX_set_group_name(gen, "P-256") == 1;
    if (ready && pair) EVP_PKEY_keygen(gen, &key);
    if (ready && !pair) EVP_PKEY_paramgen(gen, &key);
    EVP_PKEY_CTX_free(gen);
    return key;
}

bool pssSign(EVP_PKEY* key, const std::vector<unsigned char>& in, std::vector<unsigned char>& signature)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pk = nullptr;
    signature.resize(512);
    size_t length = signature.size();
    const bool ok = md && EVP_DigestSignInit_ex(md, &pk, "SHA256", nullptr, nullptr, key, nullptr) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(pk, RSA_PKCS1_PSS_PADDING) == 1 &&
                    EVP_PKEY_CTX_set_rsa_pss_saltlen(pk, RSA_PSS_SALTLEN_DIGEST) == 1 &&
                    EVP_DigestSign(md, signature.data(), &length, in.data(), in.size()) == 1;
    EVP_MD_CTX_free(md);
    signature.resize(ok ? length : 0);
    return ok;
}

bool pssVerify(EVP_PKEY* key, const std::vector<unsigned char>& in, const std::vector<unsigned char>& signature)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pk = nullptr;
    const bool ok = md && EVP_DigestVerifyInit_ex(md, &pk, "SHA256", nullptr, nullptr, key, nullptr) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(pk, RSA_PKCS1_PSS_PADDING) == 1 &&
                    EVP_PKEY_CTX_set_rsa_pss_saltlen(pk, RSA_PSS_SALTLEN_DIGEST) == 1 &&
                    EVP_DigestVerify(md, signature.data(), signature.size(), in.data(), in.size()) == 1;
    EVP_MD_CTX_free(md);
    return ok;
}

// The peers' context, the client's, and what the pieces start from.
class Handshakes {
public:
    Handshakes()
    {
        const testcerts::Certs& c = testcerts::get();
        mReady = plexor::bench::serverLikeContext(mServer, c);
        mClient = clientContext(c);
        X509* clientCert = nullptr;
        if (BIO* in = BIO_new_file(c.clientPem.c_str(), "r")) {
            clientCert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
            BIO_free(in);
        }
        unsigned char* der = nullptr;
        const int derLength = clientCert ? i2d_X509(clientCert, &der) : -1;
        if (derLength > 0) mClientDer.assign(der, der + derLength);
        OPENSSL_free(der);
        X509_free(clientCert);
        mClientShare = p256(P256::KeyPair);
        unsigned char* point = nullptr;
        const size_t pointLength = mClientShare ? EVP_PKEY_get1_encoded_public_key(mClientShare, &point) : 0;
        if (pointLength > 0) mClientPoint.assign(point, point + pointLength);
        OPENSSL_free(point);
        mServerProof = certificateVerifyInput("TLS 1.3, server CertificateVerify");
        mClientProof = certificateVerifyInput("TLS 1.3, client CertificateVerify");
        EVP_PKEY* clientKey = nullptr;
        if (BIO* in = BIO_new_file(c.clientKey.c_str(), "r")) {
            clientKey = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
            BIO_free(in);
        }
        mReady = mReady && mClient && !mClientDer.empty() && !mClientPoint.empty() && clientKey &&
                 pssSign(clientKey, mClientProof, mClientSignature);
        EVP_PKEY_free(clientKey);
        ERR_clear_error();
    }
    ~Handshakes()
    {
        dropPieces();
        SSL_CTX_free(mClient);
        EVP_PKEY_free(mClientShare);
    }
    Handshakes(const Handshakes&) = delete;
    Handshakes& operator=(const Handshakes&) = delete;

    bool ready() const { return mReady; }
    const plexor::bench::HandshakeKeyWork& keyWork() const { return mKeyWork; }

    // One full handshake; the server side's CPU nanoseconds, or -1 when it
    // did not complete. Its allocations are added to the count given.
    double serverSide(uint64_t& allocations)
    {
        SSL* client = SSL_new(mClient);
        SSL* server = nullptr;
        double ns = counted(allocations, [&] { server = SSL_new(mServer.context()); });
        BIO* clientEnd = nullptr;
        BIO* serverEnd = nullptr;
        if (!client || !server || BIO_new_bio_pair(&clientEnd, 0, &serverEnd, 0) != 1) {
            SSL_free(client);
            SSL_free(server);
            return -1;
        }
        SSL_set_bio(client, clientEnd, clientEnd);
        SSL_set_bio(server, serverEnd, serverEnd);
        SSL_set_connect_state(client);
        SSL_set_accept_state(server);
        int clientDone = 0, serverDone = 0;
        // A TLS 1.3 handshake takes two turns of each side; a few more are room.
        for (int turn = 0; turn < 8 && (clientDone != 1 || serverDone != 1); ++turn) {
            if (clientDone != 1) clientDone = SSL_do_handshake(client);
            if (serverDone != 1) ns += counted(allocations, [&] { serverDone = SSL_do_handshake(server); });
        }
        ns += counted(allocations, [&] {
            if (serverDone == 1) SSL_shutdown(server);
            SSL_free(server);
        });
        SSL_free(client);
        ERR_clear_error();
        return serverDone == 1 && clientDone == 1 ? ns : -1;
    }

    // The pieces, each true when it did its work.
    bool sign()
    {
        std::vector<unsigned char> signature;
        return pssSign(SSL_CTX_get0_privatekey(mServer.context()), mServerProof, signature);
    }
    bool share()
    {
        EVP_PKEY* mine = p256(P256::KeyPair);
        unsigned char* point = nullptr;
        const bool ok = mine && EVP_PKEY_get1_encoded_public_key(mine, &point) > 0;
        OPENSSL_free(point);
        EVP_PKEY_free(std::exchange(mShare, mine));
        return ok;
    }
    bool peer()
    {
        EVP_PKEY* theirs = p256(P256::GroupOnly);
        const bool ok =
            theirs && EVP_PKEY_set1_encoded_public_key(theirs, mClientPoint.data(), mClientPoint.size()) == 1;
        EVP_PKEY_free(std::exchange(mPeer, theirs));
        return ok;
    }
    bool exchange()
    {
        EVP_PKEY_CTX* derive = mShare ? EVP_PKEY_CTX_new_from_pkey(nullptr, mShare, nullptr) : nullptr;
        unsigned char secret[64];
        size_t length = sizeof secret;
        const bool ok = derive && mPeer && EVP_PKEY_derive_init(derive) == 1 &&
                        EVP_PKEY_derive_set_peer(derive, mPeer) == 1 && EVP_PKEY_derive(derive, secret, &length) == 1;
        EVP_PKEY_CTX_free(derive);
        return ok;
    }
    bool decode()
    {
        X509* cert = X509_new_ex(nullptr, nullptr);
        const unsigned char* p = mClientDer.data();
        const bool ok = cert && d2i_X509(&cert, &p, static_cast<long>(mClientDer.size())) != nullptr &&
                        X509_get0_pubkey(cert) != nullptr;
        if (!ok) X509_free(std::exchange(cert, nullptr));
        X509_free(std::exchange(mDecoded, cert));
        return ok;
    }
    bool chain()
    {
        X509_STORE_CTX* verify = X509_STORE_CTX_new();
        const bool ok =
            verify && mDecoded &&
            X509_STORE_CTX_init(verify, SSL_CTX_get_cert_store(mServer.context()), mDecoded, nullptr) == 1 &&
            X509_STORE_CTX_set_default(verify, "ssl_client") == 1 && X509_verify_cert(verify) == 1;
        X509_STORE_CTX_free(verify);
        return ok;
    }
    bool proof()
    {
        EVP_PKEY* key = mDecoded ? X509_get0_pubkey(mDecoded) : nullptr;
        return key && pssVerify(key, mClientProof, mClientSignature);
    }
    // What the pieces of one handshake made, let go.
    void dropPieces()
    {
        EVP_PKEY_free(std::exchange(mShare, nullptr));
        EVP_PKEY_free(std::exchange(mPeer, nullptr));
        X509_free(std::exchange(mDecoded, nullptr));
    }

private:
    SdlSSLContext mServer;
    SSL_CTX* mClient = nullptr;
    bool mReady = false;
    const plexor::bench::HandshakeKeyWork mKeyWork;
    std::vector<unsigned char> mClientDer, mClientPoint, mServerProof, mClientProof, mClientSignature;
    EVP_PKEY* mClientShare = nullptr;
    EVP_PKEY* mShare = nullptr;
    EVP_PKEY* mPeer = nullptr;
    X509* mDecoded = nullptr;
};

struct Piece {
    const char* counter;
    bool (Handshakes::*run)();
};
// In the order a server meets them; each may use what the one before made.
constexpr std::array<Piece, 7> kPieces = {{
    {.counter = "share_us", .run = &Handshakes::share},
    {.counter = "peer_us", .run = &Handshakes::peer},
    {.counter = "exchange_us", .run = &Handshakes::exchange},
    {.counter = "sign_us", .run = &Handshakes::sign},
    {.counter = "decode_us", .run = &Handshakes::decode},
    {.counter = "chain_us", .run = &Handshakes::chain},
    {.counter = "proof_us", .run = &Handshakes::proof},
}};
constexpr size_t kDecode = 4;
static_assert(kPieces[kDecode].run == &Handshakes::decode);

void BM_HandshakeAndItsPieces(benchmark::State& state)
{
    static Handshakes h;
    if (!h.ready()) return state.SkipWithError("the peers' or the client's TLS context could not be made");
    double handshakeNs = 0, keyUs = 0;
    std::array<double, kPieces.size()> pieceNs{};
    std::array<uint64_t, kPieces.size()> pieceAllocations{};
    uint64_t allocations = 0;
    int failed = 0, done = 0;
    for (auto _ : state) {
        uint64_t made = 0;
        const double ns = h.serverSide(made);
        if (ns < 0) {
            ++failed;
            continue;
        }
        handshakeNs += ns;
        allocations += made;
        ++done;
        keyUs += h.keyWork().timed(1);
        for (size_t i = 0; i < kPieces.size(); ++i) {
            bool ok = false;
            pieceNs[i] += counted(pieceAllocations[i], [&] { ok = (h.*kPieces[i].run)(); });
            if (!ok) return state.SkipWithError((std::string("a piece failed: ") + kPieces[i].counter).c_str());
        }
        h.dropPieces();
        ERR_clear_error();
    }
    if (done == 0) return state.SkipWithError("no handshake completed");
    const double handshakeUs = handshakeNs / 1000.0 / done;
    double piecesUs = 0, piecesAllocations = 0;
    for (size_t i = 0; i < kPieces.size(); ++i) {
        state.counters[kPieces[i].counter] = pieceNs[i] / 1000.0 / done;
        piecesUs += pieceNs[i] / 1000.0 / done;
        piecesAllocations += static_cast<double>(pieceAllocations[i]) / done;
    }
    keyUs /= done;
    const double allocationsEach = static_cast<double>(allocations) / done;
    state.counters["failed"] = failed;
    state.counters["handshake_us"] = handshakeUs;
    state.counters["key_us"] = keyUs;
    state.counters["key_ratio"] = keyUs > 0 ? handshakeUs / keyUs : 0;
    state.counters["rest_us"] = handshakeUs - piecesUs;
    state.counters["allocs"] = allocationsEach;
    state.counters["decode_allocs"] = static_cast<double>(pieceAllocations[kDecode]) / done;
    state.counters["rest_allocs"] = allocationsEach - piecesAllocations;
}

double minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double maximum(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_HandshakeAndItsPieces)
    ->Iterations(200)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace

int main(int argc, char** argv)
{
    // Before the library's first allocation.
    CRYPTO_set_mem_functions(countedMalloc, countedRealloc, countedFree);
    return plexor::bench::runWithRatios(argc, argv, {});
}
