/*
 * Turns listen and connect requests into configured TLS contexts and passes those contexts to
 * connection processes. A listener builds its context once, before the base class acts on the
 * request, and lends it to the connections it accepts; a connector builds a context per attempt
 * and gives it away with the connection. SRP data sits in a process-wide table guarded by one
 * mutex, because the library's username callback receives an integer key and not a listener. An
 * entry is made during context set-up, read during handshakes and removed on the close
 * acknowledgement or in the destructor.
 */
#define OPENSSL_SUPPRESS_DEPRECATED   // SRP is deprecated in the library but still served
#include "Sdl/net/tls/SdlSSLTCP.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/srp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Sdl/net/SdlNetTrace.h"

namespace {
// An unset option must reach OpenSSL as null, its sign for "not given"; an empty string would be
// taken as a file name.
const char* orNull(const SdlStringBuffer& b) { return b.empty() || b.str().empty() ? nullptr : b.c_str(); }

// Either member may be null on its own: without a base GetSRPUser finds nobody, without a callback
// GetTransientUser answers false.
struct srp_rec {
    SRP_VBASE* vbase = nullptr;
    SdlSRPTransientUserCallback transientUserCallback = nullptr;
};
SdlMutex& srpMutex()
{
    // Built on first use, so no other static initializer can meet it unconstructed. It guards the
    // table below and the verifier bases its entries own.
    static SdlMutex m;
    return m;
}
std::map<int, srp_rec>& srpRecs()
{
    static std::map<int, srp_rec> m;
    return m;
}

// The pass phrase lives only while the keys are loaded.
struct PassPhrase {
    char text[512] = {};
    // A plain memset on a dying object may be optimized away; OPENSSL_cleanse is not.
    ~PassPhrase() { OPENSSL_cleanse(text, sizeof text); }
};

// Evaluated during static initialization purely for its calls: the comma expression runs the four
// myType() functions in order, drops their results and yields true.
const bool gTypesRegistered =
    (SdlSSLTCPService::myType(), SdlSSLTCPListener::myType(), SdlSSLTCPConnector::myType(),
     SdlSSLTCPConnection::myType(), true);
}  // namespace

// ---- listener ----

SdlSSLTCPListener::~SdlSSLTCPListener()
{
    // A listener closed in any state leaves no SRP entry behind.
    if (mHasSRPRec) DeleteSRPRec(srpKey());
}

// The context has to be complete before the base handles the request, since connections accepted
// later use it. A refusal echoes the request's address, port and appCorr so the owner can match
// it, then ends the process without reaching the base.
void SdlSSLTCPListener::wfListenReq_SdlListenReq(SdlSignal& s)
{
    const SdlListenReq& req = static_cast<const SdlListenReq&>(s);
    bool refused = false;
    if (req.mCerts.empty() && !req.srpTransientUserCallback) {
        netErrorTrace("Invalid certificate or key filename");
        refused = true;
    } else if (!InitContext(req)) {
        refused = true;
    }
    if (refused) {
        SdlListenErrRsp err;
        err.listenAddress = req.listenAddress;
        err.listenPort = req.listenPort;
        err.appCorr = req.appCorr;
        err.mFamily = req.mFamily;
        output(err, mOwnerPid);
        stopProcess(true);
        nextState(closing());
        return;
    }
    SdlListenerBase::wfListenReq_SdlListenReq(s);
}

void SdlSSLTCPListener::wfCloseAck_SdlCloseAck(SdlSignal& s)
{
    if (mHasSRPRec) DeleteSRPRec(srpKey());
    // Clearing the flag keeps the destructor from deleting the entry a second time.
    mHasSRPRec = false;
    SdlListenerBase::wfCloseAck_SdlCloseAck(s);
}

// Builds the context in a fixed order: protocol floor, key exchange, certificates with keys,
// ciphers, trust, revocation, verification, chains, SRP. False at any step makes the caller refuse
// the listen request. SRP comes last so that earlier failures have no table entry to undo.
bool SdlSSLTCPListener::InitContext(const SdlListenReq& req)
{
    if (mSSLContext.set_mode(SdlSSLContext::TLS, req.mMinTlsVersion) != 0) {
        netErrorTrace("SdlSSLTCPListener::InitContext unable to create the context");
        return false;
    }
    SSL_CTX* ctx = mSSLContext.context();
    if (mSSLContext.ecdh_params(nullptr, 0) != 0) {
        netErrorTrace("SdlSSLTCPListener::InitContext unable to set the key exchange");
        return false;
    }

    {
        PassPhrase phrase;
        std::string given = req.privateKeyPhrase.str();
        // Copies at most 511 bytes; the array starts zeroed, so its last byte stays the
        // terminator. A phrase of 600 bytes would lose its final 89.
        std::memcpy(phrase.text, given.data(), std::min(given.size(), sizeof phrase.text - 1));
        OPENSSL_cleanse(given.data(), given.size());
        SSL_CTX_set_default_passwd_cb(ctx, GetServerPrivateKeyPhrase);
        // The library keeps only this pointer to a stack object, which is why both callback
        // settings are reset before the block ends.
        SSL_CTX_set_default_passwd_cb_userdata(ctx, &phrase);
        bool ok = true;
        auto cert = req.mCerts.begin();
        auto key = req.mKeys.begin();
        // Certificates and keys pair up by position, and the walk ends with the shorter list:
        // three certificates and two keys load two pairs.
        for (; ok && cert != req.mCerts.end() && key != req.mKeys.end(); ++cert, ++key) {
            mSSLContext.certificate(cert->c_str(), SSL_FILETYPE_ASN1);
            if (mSSLContext.private_key(key->c_str(), SSL_FILETYPE_PEM) != 0) {
                netErrorTrace("SdlSSLTCPListener::InitContext certificate/key error. Check certificate/key pair.");
                ok = false;
            }
        }
        SSL_CTX_set_default_passwd_cb(ctx, nullptr);
        SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
        // The error queue belongs to the thread, so leftovers from loading would otherwise be
        // blamed on a later TLS call.
        ERR_clear_error();
        if (!ok) return false;
    }

    // This list governs TLS 1.2 and below; OpenSSL configures the TLS 1.3 suites separately.
    if (req.cipherStr.str().empty()) {
        netEventTrace("No cipher string supplied -- using default cipher list.");
    } else if (SSL_CTX_set_cipher_list(ctx, req.cipherStr.c_str()) != 1) {
        netErrorTrace("SdlSSLTCPListener::InitContext Setting Cipher failed");
        return false;
    }
    // With both paths null the library reports failure, so a listener needs a CA file or a CA
    // folder, even when it uses SRP.
    if (SSL_CTX_load_verify_locations(ctx, orNull(req.rootCACertPath), orNull(req.certificateFolderPath)) <= 0) {
        netErrorTrace("SdlSSLTCPListener::InitContext SSL_CTX_load_verify_locations failed");
        ERR_clear_error();
        return false;
    }
    if (!req.rootCACRLFilePath.str().empty() && !LoadCertificateRevocationList(ctx, req.rootCACRLFilePath.c_str())) {
        netErrorTrace("Loading Certificate Revocation list failed");
        return false;
    }
    // Asks each client for a certificate, fails the handshake if none comes, and does not ask
    // again on renegotiation. The SRP branch below replaces this mode.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT | SSL_VERIFY_CLIENT_ONCE, verify_cb);
    // Needs the certificates and trust loaded above. Failure is only traced, because handshakes
    // can still build the chain themselves.
    if (mSSLContext.build_certificate_chains() != 0)
        netEventTrace("SdlSSLTCPListener::InitContext a certificate's chain is left to each handshake");

    if (req.hasSrpSettings()) {
        const int key = srpKey();
        if (!CreateSRPRec(key, orNull(req.srpVerifierFilePath), orNull(req.srpDefaultUserSalt),
                          reinterpret_cast<SdlSRPTransientUserCallback>(req.srpTransientUserCallback))) {
            netErrorTrace("SRP VBASE allocation failed");
            return false;
        }
        mHasSRPRec = true;
        // Overrides the mode set above: this context no longer requests a client certificate.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, verify_cb);
        // The argument is the key itself stored in a pointer, never an address to follow. A lookup
        // after the entry is deleted therefore finds nothing instead of reaching a freed record.
        if (SSL_CTX_set_srp_cb_arg(ctx, reinterpret_cast<void*>(static_cast<intptr_t>(key))) != 1) {
            netErrorTrace("Setting SRP callback argument failed");
            DeleteSRPRec(key);
            mHasSRPRec = false;
            return false;
        }
        if (SSL_CTX_set_srp_username_callback(ctx, SdlSSLTCPConnection::srp_server_cb) != 1) {
            netErrorTrace("Setting SRP callback failed");
            DeleteSRPRec(key);
            mHasSRPRec = false;
            return false;
        }
    }
    // OpenSSL needs a session id context to resume sessions on a server that verifies clients;
    // without one such resumption attempts fail. Sessions stay resumable for 300 seconds.
    static const unsigned char sessionContext[4] = {1, 0, 0, 0};
    SSL_CTX_set_session_id_context(ctx, sessionContext, sizeof sessionContext);
    SSL_CTX_set_timeout(ctx, 300);
    netEventTrace("SdlSSLTCPListener::InitContext TLS Initializtion of Context done");
    return true;
}

// Returning 1 lets verification go on, 0 ends it. A revoked certificate arrives with preverified 0
// and a different error code, so it stays refused.
int SdlSSLTCPListener::verify_cb(int preverified, X509_STORE_CTX* store)
{
    int err = X509_STORE_CTX_get_error(store);
    SdlNetTrace::appTracef(0x400800u, "SdlSSLTCPListener::verify_cb pre-verified=%d,cert verification errno=%d,depth=%d",
                           preverified, err, X509_STORE_CTX_get_error_depth(store));
    // Certificates whose issuer publishes no list here are not refused for it.
    return err == X509_V_ERR_UNABLE_TO_GET_CRL ? 1 : preverified;
}

bool SdlSSLTCPListener::LoadCertificateRevocationList(SSL_CTX* ctx, const char* path)
{
    if (!path) return false;
    BIO* in = BIO_new_file(path, "r");
    if (!in) {
        netErrorTrace("Error while opening  CRL file:%s\n", path);
        ERR_clear_error();
        return false;
    }
    X509_CRL* crl = PEM_read_bio_X509_CRL(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    if (!crl) {
        netErrorTrace("Error while reading CRL file:%s\n", path);
        ERR_clear_error();
        return false;
    }
    // A borrowed pointer: the store belongs to the context and must not be freed here.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    bool added = X509_STORE_add_crl(store, crl) == 1;
    // The store holds its own reference after a successful add, so this one is released in either
    // case.
    X509_CRL_free(crl);
    // A list that is present is consulted for every client certificate.
    if (added) X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK);
    return added;
}

// Returns the length without the terminator. A 20-character phrase and a size of 1024 give 20; a
// size of 1 leaves room for the terminator alone and gives 0.
int SdlSSLTCPListener::GetServerPrivateKeyPhrase(char* buf, int size, int, void* userdata)
{
    if (!buf || size <= 0) return 0;
    const PassPhrase* phrase = static_cast<const PassPhrase*>(userdata);
    size_t n = phrase ? strnlen(phrase->text, 511) : 0;
    n = std::min(n, static_cast<size_t>(size - 1));
    if (n) std::memcpy(buf, phrase->text, n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

bool SdlSSLTCPListener::CreateSRPRec(int key, const char* verifierFile, const char* seedKey,
                                     SdlSRPTransientUserCallback callback)
{
    SdlMutexGuard g(srpMutex());
    srp_rec& rec = srpRecs()[key];
    // A second call for the same key replaces the base, so the old one is freed first.
    if (rec.vbase) SRP_VBASE_free(rec.vbase);
    rec.vbase = SRP_VBASE_new(const_cast<char*>(seedKey));
    if (!rec.vbase) return false;
    // Without a verifier file the base stays empty and users can come only from the transient
    // callback.
    if (verifierFile && SRP_VBASE_init(rec.vbase, const_cast<char*>(verifierFile)) != SRP_NO_ERROR) {
        SRP_VBASE_free(rec.vbase);
        rec.vbase = nullptr;
        return false;
    }
    rec.transientUserCallback = callback;
    return true;
}

void SdlSSLTCPListener::DeleteSRPRec(int key)
{
    SdlMutexGuard g(srpMutex());
    auto it = srpRecs().find(key);
    if (it == srpRecs().end()) return;
    // The record has no destructor, so its base must be freed before the entry is erased.
    if (it->second.vbase) SRP_VBASE_free(it->second.vbase);
    srpRecs().erase(it);
}

bool SdlSSLTCPListener::hasSRPRec(int key)
{
    SdlMutexGuard g(srpMutex());
    return srpRecs().count(key) != 0;
}

SRP_user_pwd* SdlSSLTCPListener::GetSRPUser(int key, const char* user)
{
    SdlMutexGuard g(srpMutex());
    auto it = srpRecs().find(key);
    if (it == srpRecs().end() || !it->second.vbase) return nullptr;
    // The get1 call returns a separate copy, which stays valid once the mutex is released even if
    // the table entry is deleted. With a seed key the library can answer for an unknown user with
    // a made-up entry.
    return SRP_VBASE_get1_by_user(it->second.vbase, const_cast<char*>(user));
}

bool SdlSSLTCPListener::GetTransientUser(int key, const char* user, SdlStringBuffer* password)
{
    SdlMutexGuard g(srpMutex());
    auto it = srpRecs().find(key);
    if (it == srpRecs().end() || !it->second.transientUserCallback) return false;
    // The callback runs with the table mutex held, so a slow one holds up the other SRP lookups in
    // the process.
    return it->second.transientUserCallback(user, password);
}

void SdlSSLTCPListener::createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    // The false argument marks the context as lent, so the connection will not delete it. There is
    // no password or host name to pass on the accepting side.
    SdlConnectionSetup setup = connectionSetup(fd, peer, local);
    announceConnection(SdlSSLTCPConnection::create(setup, SdlSSLTCPConnection::Server, &mSSLContext, false, nullptr,
                                                   SdlStringBuffer()),
                       setup);
}

// ---- connector ----

bool SdlSSLTCPConnector::clientContext(SdlSSLContext& ctx, SdlStringBuffer*& password)
{
    const SdlConnectReq& req = *mSdlConnectReq;
    if (ctx.set_mode(SdlSSLContext::TLS, req.mMinTlsVersion) != 0) {
        netErrorTrace("createConnection - unable to create the context");
        return false;
    }
    SSL_CTX* c = ctx.context();
    if (!req.srpuser.str().empty()) {
        // SRP suites only; they exist below TLS 1.3 alone. The exchange authenticates the server.
        password = new SdlStringBuffer(req.srppwd);
        SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
        if (SSL_CTX_set_cipher_list(c, "SRP") != 1)
            sdlRuntime().systemLog()->traceSdlNetErr(SdlProcessId(), "createConnection - unable to set SRP cipher");
        if (SSL_CTX_set_srp_username(c, const_cast<char*>(req.srpuser.c_str())) != 1)
            sdlRuntime().systemLog()->traceSdlNetErr(SdlProcessId(), "createConnection - unable to set SRP username");
        // The callback argument is the password buffer itself, so that buffer must live as long as
        // handshakes on this context can run.
        if (SSL_CTX_set_srp_cb_arg(c, password) != 1 ||
            SSL_CTX_set_srp_client_pwd_callback(c, SdlSSLTCPConnection::srp_client_cb) != 1)
            sdlRuntime().systemLog()->traceSdlNetErr(SdlProcessId(), "createConnection - unable to set SRP callback");
        ERR_clear_error();
        // Leaves before the certificate, trust folder and cipher settings, none of which an SRP
        // login uses.
        return true;
    }
    if (req.mCerts.empty()) netErrorTrace("No client certificate supplied -- server validation only.");
    auto cert = req.mCerts.begin();
    auto key = req.mKeys.begin();
    for (; cert != req.mCerts.end() && key != req.mKeys.end(); ++cert, ++key) {
        ctx.certificate(cert->c_str(), SSL_FILETYPE_ASN1);
        if (ctx.private_key(key->c_str(), SSL_FILETYPE_PEM) != 0) {
            netErrorTrace("SdlSSLTCPConnector::createConnection certificate/key error. Check certificate/key pair.");
            ERR_clear_error();
            return false;
        }
    }
    ctx.set_verify_peer(1, 0, 0);
    // A certificate-based client must have a trust folder; the left test keeps an empty path from
    // being loaded.
    if (req.certificateFolderPath.str().empty() || ctx.load_trusted_ca(nullptr, req.certificateFolderPath.c_str()) != 0) {
        netErrorTrace("Invalid certificate store path.");
        ERR_clear_error();
        return false;
    }
    if (req.cipherStr.str().empty())
        netEventTrace("No cipher string supplied -- using default cipher list.");
    else
        SSL_CTX_set_cipher_list(c, req.cipherStr.c_str());
    ERR_clear_error();
    return true;
}

// Context and password are owned here until the connection takes both; if the hand-over fails they
// are wiped and deleted below.
void SdlSSLTCPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    SdlSSLContext* ctx = new SdlSSLContext();
    SdlStringBuffer* password = nullptr;
    SdlProcessId c;
    if (clientContext(*ctx, password)) {
        // The server's certificate must name the host asked for, or the address connected to.
        SdlStringBuffer host = mSdlConnectReq->peerHostname.str().empty() ? mSdlConnectReq->peerAddress
                                                                          : mSdlConnectReq->peerHostname;
        // An SRP login has no certificate name to compare, and an empty host makes the connection
        // skip the name check.
        if (password) host = SdlStringBuffer();
        SdlConnectionSetup setup = connectionSetup(peer, local, mFamily, 6);
        setup.parent = SdlProcessId();
        c = SdlSSLTCPConnection::create(setup, SdlSSLTCPConnection::Client, ctx, true, password, host);
    }
    // If no context could be built, c is still its default value, so that case runs into the same
    // clean-up as a connection that was not handed over.
    if (handOver(c, mFamily)) return;
    // Nothing took the context: the connector base stops the connector.
    if (password && password->mBuffer) OPENSSL_cleanse(password->mBuffer, static_cast<size_t>(password->length()));
    delete password;
    delete ctx;
}
