#include "Sdl/net/tls/SdlSSLContext.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>

#include <sys/uio.h>

#include "Sdl/net/SdlStreamTransport.h"
#include "Sdl/runtime/SdlOS.h"

namespace {
SdlRecursiveMutex& libraryLock()
{
    static SdlRecursiveMutex m;
    return m;
}
int gLibraryInitCount = 0;

constexpr int kBioType = 0x0400 | 22;
constexpr int kBioBind = 106;   // the library's set-file-pointer number
}  // namespace

// The library locks itself since 1.1: set-up loads the error strings once
// and take-down only counts, as a library once cleaned up cannot start again.
void SdlSSLContext::ssl_library_init()
{
    SdlRecursiveMutexGuard g(libraryLock());
    if (gLibraryInitCount == 0) {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        // Seeding failures are ignored: the library seeds itself from the system.
        if (const char* rnd = std::getenv("SSL_RAND_FILE")) RAND_load_file(rnd, -1);
    }
    ++gLibraryInitCount;
}

void SdlSSLContext::ssl_library_fini()
{
    SdlRecursiveMutexGuard g(libraryLock());
    if (gLibraryInitCount > 0) --gLibraryInitCount;
}

int SdlSSLContext::libraryUsers()
{
    SdlRecursiveMutexGuard g(libraryLock());
    return gLibraryInitCount;
}

SdlSSLContext::SdlSSLContext() { ssl_library_init(); }

SdlSSLContext::~SdlSSLContext()
{
    if (context_) SSL_CTX_free(context_);
    context_ = nullptr;
    ssl_library_fini();
}

int SdlSSLContext::set_mode(int mode, unsigned minTlsVersion)
{
    SdlRecursiveMutexGuard g(libraryLock());
    if (context_) return -1;
    context_ = SSL_CTX_new(TLS_method());
    if (!context_) return -1;
    int floor = minTlsVersion == kMinTls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
    if (SSL_CTX_set_min_proto_version(context_, floor) != 1) {
        SSL_CTX_free(context_);
        context_ = nullptr;
        return -1;
    }
    // No session is ever resumed: no tickets, no server-side cache. Set once
    // here, for every connection the context serves.
    SSL_CTX_set_options(context_, SSL_OP_NO_TICKET);
    SSL_CTX_set_num_tickets(context_, 0);
    SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_OFF);
    // A record's header and body in one read of the socket, and a flight of
    // records in one, rather than two reads a record. Whatever the engine
    // holds is read out by the next read asked, not by the socket's notice.
    SSL_CTX_set_read_ahead(context_, 1);
    mode_ = mode;
    return 0;
}

void SdlSSLContext::check_context()
{
    if (!context_) set_mode(TLS, 0);
}

SSL_CTX* SdlSSLContext::context()
{
    check_context();
    return context_;
}

void SdlSSLContext::set_verify_peer(int strict, int once, int depth)
{
    check_context();
    int mode = SSL_VERIFY_PEER;
    if (strict) mode |= SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
    if (once) mode |= SSL_VERIFY_CLIENT_ONCE;
    default_verify_mode_ = mode;
    SSL_CTX_set_verify(context_, mode, nullptr);
    if (depth > 0) SSL_CTX_set_verify_depth(context_, depth + 1);
}

int SdlSSLContext::certificate(const char* file, int type)
{
    check_context();
    return file && SSL_CTX_use_certificate_file(context_, file, type) == 1 ? 0 : -1;
}

int SdlSSLContext::private_key(const char* file, int type)
{
    check_context();
    if (!file || SSL_CTX_use_PrivateKey_file(context_, file, type) != 1) return -1;
    return verify_private_key();
}

int SdlSSLContext::verify_private_key()
{
    check_context();
    return SSL_CTX_check_private_key(context_) > 0 ? 0 : -1;
}

int SdlSSLContext::load_trusted_ca(const char* caFile, const char* caFolder)
{
    check_context();
    if (SSL_CTX_load_verify_locations(context_, caFile, caFolder) <= 0) return -1;
    ++have_ca_;
    if (!caFile) return 0;
    if (STACK_OF(X509_NAME)* list = SSL_CTX_get_client_CA_list(context_)) {
        return SSL_add_file_cert_subjects_to_stack(list, caFile) ? 0 : -1;
    }
    STACK_OF(X509_NAME)* list = SSL_load_client_CA_file(caFile);
    if (!list) return -1;
    SSL_CTX_set_client_CA_list(context_, list);
    return 0;
}

// Ephemeral ECDH on P-256 only; the library makes a fresh key for every handshake.
int SdlSSLContext::ecdh_params(const char* curve, int)
{
    if (curve) return -1;
    check_context();
    return SSL_CTX_set1_groups_list(context_, "P-256") == 1 ? 0 : -1;
}

// A chain holds what the handshake's own building sent: the authorities up
// to the root the trusted store holds, or as far as it got. Certificates
// given with a chain, or a context that builds none, are left as they are;
// a chain that cannot be built is left to the handshake, which fails as before.
int SdlSSLContext::build_certificate_chains()
{
    check_context();
    STACK_OF(X509)* extra = nullptr;
    SSL_CTX_get_extra_chain_certs_only(context_, &extra);
    if ((SSL_CTX_get_mode(context_) & SSL_MODE_NO_AUTO_CHAIN) || sk_X509_num(extra) > 0) return 0;
    int failed = 0;
    for (long more = SSL_CTX_set_current_cert(context_, SSL_CERT_SET_FIRST); more == 1;
         more = SSL_CTX_set_current_cert(context_, SSL_CERT_SET_NEXT)) {
        STACK_OF(X509)* given = nullptr;
        SSL_CTX_get0_chain_certs(context_, &given);
        if (sk_X509_num(given) > 0) continue;
        if (SSL_CTX_build_cert_chain(context_, SSL_BUILD_CHAIN_FLAG_IGNORE_ERROR) <= 0) ++failed;
    }
    ERR_clear_error();
    return failed == 0 ? 0 : -1;
}

int SdlSSLContext::seed_file(const char* file, long bytes)
{
    return file && RAND_load_file(file, bytes) > 0 ? 0 : -1;
}

// The entropy-gathering daemon is not supported by the library any more.
int SdlSSLContext::egd_file(const char*) { return -1; }

// ---- the socket BIO ----

namespace {
int bioCreate(BIO* b)
{
    BIO_set_init(b, 0);
    BIO_set_data(b, nullptr);
    BIO_clear_flags(b, ~0);
    return 1;
}

int bioDestroy(BIO* b)
{
    if (!b) return 0;
    if (BIO_get_shutdown(b)) {
        BIO_set_data(b, nullptr);
        BIO_set_init(b, 0);
        BIO_clear_flags(b, ~0);
    }
    return 1;
}

long bioCtrl(BIO* b, int cmd, long num, void* ptr)
{
    switch (cmd) {
    case BIO_CTRL_GET_CLOSE:
        return BIO_get_shutdown(b);
    case BIO_CTRL_SET_CLOSE:
        BIO_set_shutdown(b, static_cast<int>(num));
        return 1;
    case BIO_CTRL_FLUSH:   // every write is sent at once
    case BIO_CTRL_DUP:
        return 1;
    case kBioBind:
        BIO_set_shutdown(b, static_cast<int>(num));
        BIO_set_data(b, ptr);
        BIO_set_init(b, 1);
        return 1;
    default:
        return 0;
    }
}

SdlStreamTransport* bound(BIO* b) { return b && BIO_get_init(b) ? static_cast<SdlStreamTransport*>(BIO_get_data(b)) : nullptr; }

// The socket's transport answers at once: what it cannot take or give now is
// asked again on the connection's next turn.
int bioWrite(BIO* b, const char* data, int len)
{
    BIO_clear_flags(b, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    SdlStreamTransport* t = bound(b);
    if (!t || !data || len <= 0) return -1;
    iovec piece{const_cast<char*>(data), static_cast<size_t>(len)};
    const ssize_t n = t->writev(&piece, 1);
    if (n == 0) BIO_set_flags(b, BIO_FLAGS_WRITE | BIO_FLAGS_SHOULD_RETRY);
    return n > 0 ? static_cast<int>(n) : -1;
}

int bioRead(BIO* b, char* buf, int size)
{
    BIO_clear_flags(b, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    SdlStreamTransport* t = bound(b);
    if (!t || !buf || size <= 0) return -1;
    const ssize_t n = t->read(buf, static_cast<size_t>(size));
    if (n == 0) BIO_set_flags(b, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
    if (n > 0) return static_cast<int>(n);
    // The peer's close is the end of the stream; anything else a failure.
    return n < 0 && t->endErr() == 0 ? 0 : -1;
}

int bioPuts(BIO* b, const char* text) { return bioWrite(b, text, text ? static_cast<int>(std::strlen(text)) : 0); }
}  // namespace

BIO_METHOD* sdlSSLBIOMethods()
{
    static BIO_METHOD* m = [] {
        BIO_METHOD* t = BIO_meth_new(kBioType, "SDL_Asynch_BIO");
        BIO_meth_set_write(t, bioWrite);
        BIO_meth_set_read(t, bioRead);
        BIO_meth_set_puts(t, bioPuts);
        BIO_meth_set_ctrl(t, bioCtrl);
        BIO_meth_set_create(t, bioCreate);
        BIO_meth_set_destroy(t, bioDestroy);
        return t;
    }();
    return m;
}

BIO* sdlSSLBIONew(SdlStreamTransport* socket)
{
    BIO* b = BIO_new(sdlSSLBIOMethods());
    if (b) BIO_ctrl(b, kBioBind, BIO_NOCLOSE, socket);
    return b;
}
