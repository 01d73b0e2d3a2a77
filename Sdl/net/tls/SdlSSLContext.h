#pragma once
// One TLS context (SSL_CTX) with the system's protocol-version rules, and the
// socket BIO "SDL_Asynch_BIO" through which a TLS engine reads and writes its
// records via the owning connection process instead of a descriptor.

#include <openssl/bio.h>
#include <openssl/ssl.h>

class SdlStreamTransport;

class SdlSSLContext {
public:
    enum { INVALID_METHOD = -1, TLS = 1 };
    // Protocol floors a node's setting may ask for; anything below TLS 1.2 gives TLS 1.2.
    enum { kMinTls12 = 2, kMinTls13 = 3 };

    SdlSSLContext();
    ~SdlSSLContext();
    SdlSSLContext(const SdlSSLContext&) = delete;
    SdlSSLContext& operator=(const SdlSSLContext&) = delete;

    // 0 on success, -1 on failure for every int result.
    int set_mode(int mode, unsigned minTlsVersion);
    void check_context();
    SSL_CTX* context();
    void set_verify_peer(int strict, int once, int depth);
    int certificate(const char* file, int type);
    int private_key(const char* file, int type);
    int verify_private_key();
    int load_trusted_ca(const char* caFile, const char* caFolder);
    int ecdh_params(const char* curve, int type);
    // Called once the certificates and the trusted authorities are in: each
    // certificate's chain is built here, the one every handshake would
    // otherwise build again. 0 when every chain was built.
    int build_certificate_chains();
    int seed_file(const char* file, long bytes);
    int egd_file(const char* socketPath);

    int mode() const { return mode_; }
    int default_verify_mode() const { return default_verify_mode_; }
    int have_ca() const { return have_ca_; }

    static void ssl_library_init();
    static void ssl_library_fini();
    static int libraryUsers();

private:
    SSL_CTX* context_ = nullptr;
    int mode_ = INVALID_METHOD;
    int default_verify_mode_ = 0;
    int have_ca_ = 0;
};

// The BIO method table, process-wide.
BIO_METHOD* sdlSSLBIOMethods();
// A BIO of the table bound to a socket's transport (control 106), or null.
BIO* sdlSSLBIONew(SdlStreamTransport* socket);
