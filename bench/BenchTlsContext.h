#pragma once
// The TLS context the bare peers and the handshake benches serve with: the
// server's own (SdlSSLContext: its protocol floor, P-256 only, no tickets
// and no session cache, reads ahead, the client's certificate required once,
// no authority names sent) and the test authority's certificates; and
// HandshakeKeyWork, the
// private-key work a handshake cannot do without, timed the way
// `openssl speed rsa2048 ecdhp256` times it.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "Sdl/net/tls/SdlSSLContext.h"
#include "bench/BenchProcessTime.h"
#include "support/certs/TestCerts.h"

namespace plexor::bench {

// Nanoseconds of CPU the calling thread has used.
inline double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The context the server's TLS listener makes, with the test certificates.
inline bool serverLikeContext(SdlSSLContext& context, const testcerts::Certs& c)
{
    if (context.set_mode(SdlSSLContext::TLS, 0) != 0 || context.ecdh_params(nullptr, 0) != 0) return false;
    SSL_CTX* ctx = context.context();
    SSL_CTX_set_default_passwd_cb_userdata(ctx, const_cast<char*>(c.phrase.c_str()));
    SSL_CTX_set_default_passwd_cb(ctx, [](char* buf, int size, int, void* phrase) {
        const int n = std::min(size - 1, static_cast<int>(std::strlen(static_cast<char*>(phrase))));
        std::memcpy(buf, phrase, static_cast<size_t>(n));
        return n;
    });
    // The trust as the listener loads it: no list of authority names goes
    // out in the certificate request.
    const bool ok = context.certificate(c.serverPem.c_str(), SSL_FILETYPE_PEM) == 0 &&
                    context.private_key(c.serverKey.c_str(), SSL_FILETYPE_PEM) == 0 &&
                    SSL_CTX_load_verify_locations(ctx, c.caPem.c_str(), nullptr) == 1;
    SSL_CTX_set_default_passwd_cb(ctx, nullptr);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
    context.set_verify_peer(1, 1, 0);
    return ok && context.build_certificate_chains() == 0;
}

// One RSA-2048 signature with the server's key and one P-256 exchange, as
// `openssl speed rsa2048 ecdhp256` times them (contexts made once, the
// operations alone timed), on a thread of the given cores: measured beside
// a peer's round, so both see the same load.
class HandshakeKeyWork {
public:
    HandshakeKeyWork()
    {
        const testcerts::Certs& c = testcerts::get();
        if (BIO* in = BIO_new_file(c.serverKey.c_str(), "r")) {
            mKey = PEM_read_bio_PrivateKey(in, nullptr, nullptr, const_cast<char*>(c.phrase.c_str()));
            BIO_free(in);
        }
        mMine = EVP_EC_gen("P-256");
        mTheirs = EVP_EC_gen("P-256");
    }
    ~HandshakeKeyWork()
    {
        EVP_PKEY_free(mKey);
        EVP_PKEY_free(mMine);
        EVP_PKEY_free(mTheirs);
    }
    HandshakeKeyWork(const HandshakeKeyWork&) = delete;
    HandshakeKeyWork& operator=(const HandshakeKeyWork&) = delete;

    // CPU microseconds of one signature plus one exchange, over `pairs` of
    // each; 0 when a key is missing or an operation failed.
    double microseconds(const std::vector<int>& cores, int pairs) const
    {
        double us = 0;
        std::thread([&] {
            const PinnedThread onCores(cores);
            us = timed(pairs);
        }).join();
        return us;
    }

    // The same on the calling thread.
    double timed(int pairs) const
    {
        if (!mKey || !mMine || !mTheirs || pairs <= 0) return 0;
        EVP_PKEY_CTX* sign = EVP_PKEY_CTX_new(mKey, nullptr);
        EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(mMine, nullptr);
        bool ok = sign && derive && EVP_PKEY_sign_init(sign) == 1 && EVP_PKEY_derive_init(derive) == 1 &&
                  EVP_PKEY_derive_set_peer(derive, mTheirs) == 1;
        // The 36 bytes `openssl speed` signs.
        const unsigned char digest[36] = {1};
        unsigned char signature[512], secret[64];
        double ns = 0;
        for (int i = 0; ok && i < pairs; ++i) {
            size_t signed_ = sizeof signature, shared = sizeof secret;
            const double start = threadCpuNs();
            ok = EVP_PKEY_sign(sign, signature, &signed_, digest, sizeof digest) == 1 &&
                 EVP_PKEY_derive(derive, secret, &shared) == 1;
            ns += threadCpuNs() - start;
        }
        EVP_PKEY_CTX_free(sign);
        EVP_PKEY_CTX_free(derive);
        ERR_clear_error();
        return ok ? ns / 1000.0 / pairs : 0;
    }

private:
    EVP_PKEY* mKey = nullptr;
    EVP_PKEY* mMine = nullptr;
    EVP_PKEY* mTheirs = nullptr;
};

}  // namespace plexor::bench
