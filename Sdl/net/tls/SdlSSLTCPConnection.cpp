/*
 * Runs one TLS connection as a state machine that completes the handshake before the base class's
 * ordinary connection states begin. The constructor wraps the plain transport in a TLS transport,
 * the start transition opens the stream and asks for a turn, and sessionStep advances the
 * handshake. Its outcome comes back as a signal the process sends to itself, while the owner's
 * request is saved. After success the saved request goes through the base; after failure it is
 * answered with an error or a close. The SRP callbacks and the session details reported to the
 * owner are here too.
 */
#define OPENSSL_SUPPRESS_DEPRECATED   // SRP is deprecated in the library but still served
#include "Sdl/net/tls/SdlSSLTCPConnection.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/srp.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/net/tls/SdlSSLTCP.h"

SdlHandshakeTimerType SdlHandshakeTimer::myType;
SdlSignalTypeT<SdlHandshakeCompleteInd> SdlHandshakeCompleteInd::myType("SdlHandshakeCompleteInd");
SdlSignalTypeT<SdlHandshakeErrInd> SdlHandshakeErrInd::myType("SdlHandshakeErrInd");

namespace {
constexpr uint32_t kErrorMask = 0x10800u;
constexpr uint32_t kDetailMask = 0x400800u;

// The probe has room for the 16 bytes of an IPv6 address, which also covers the 4 of IPv4. A bare
// address in either form gives true; a DNS name, or an IPv6 address in brackets, gives false.
bool numericAddress(const std::string& text)
{
    unsigned char probe[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), probe) == 1 || inet_pton(AF_INET6, text.c_str(), probe) == 1;
}
}  // namespace

// A saved signal is not lost: it is offered again in the next state. The same SdlConnectReq
// therefore meets the handshakeErr handler after a failure and the initing state after a success.
void SdlSSLTCPConnection::buildTable(SdlStateMachine<SdlSSLTCPConnection>& f)
{
    using C = SdlSSLTCPConnection;
    f.rows({
        {handshaking(), SdlHandshakeCompleteInd::myType.id, &C::handshaking_SdlHandshakeCompleteInd},
        {handshaking(), SdlHandshakeErrInd::myType.id, &C::handshaking_SdlHandshakeErrInd},
        // The owner hears of the connection only once the handshake ends.
        {handshaking(), SdlConnectReq::myType.id, SdlSignalFate::save},
        {handshaking(), SdlConnectionInd::myType.id, SdlSignalFate::save},
        {handshakeErr(), SdlConnectReq::myType.id, &C::handshakeErr_SdlConnectReq},
        {handshakeErr(), SdlConnectionInd::myType.id, &C::handshakeErr_SdlConnectionInd},
        {SdlState::star, SdlHandshakeTimer::myType.id, &C::star_SdlHandshakeTimer},
        // Its turns come in every state: the one after the close ends the process.
        {SdlState::star, SdlStreamTurn::myType.id, &C::star_SdlStreamTurn},
    });
    SdlConnectionBase::buildTable(f, true, &C::StartTransition);
}

SdlSSLTCPConnection::SdlSSLTCPConnection(const SdlConnectionSetup& setup, ConnectionBehavior behavior,
                                         SdlSSLContext* context, bool takeOwnership, SdlStringBuffer* srpPassword,
                                         const SdlStringBuffer& peerHostname)
    : SdlSocketProcessT(myType(), setup), mBehavior(behavior), mPeerHostname(peerHostname)
{
    // A lent context is not remembered in the member, so the destructor deletes only what was
    // handed over. The session created below holds its own reference to the SSL_CTX.
    if (takeOwnership) {
        mSdlSSLContext = context;
        mSRPPwd = srpPassword;
    }
    SSL_CTX* ctx = context ? context->context() : nullptr;
    if (ctx) mSSL = SSL_new(ctx);
    // Without a session the object is left with its plain transport; StartTransition sees the null
    // and stops the process.
    if (!mSSL) return;
    // Idle connections give their record buffers back to the library.
    SSL_set_mode(mSSL, SSL_MODE_RELEASE_BUFFERS);
    // The TLS transport takes over both the session and the plain transport beneath it. mTls is a
    // plain view of it, valid only while mTransport holds the object.
    auto tls = std::make_unique<SdlTLSTransport>(mSSL, std::move(mTransport));
    mTls = tls.get();
    mTransport = std::move(tls);
    if (mBehavior == Client) {
        SSL_set_connect_state(mSSL);
        std::string host = mPeerHostname.str();
        if (!host.empty()) {
            X509_VERIFY_PARAM* param = SSL_get0_param(mSSL);
            // An address is compared with the certificate's IP entries, a name with its DNS
            // entries. Only a name is also sent to the server, because the server name extension
            // does not allow literal addresses.
            if (numericAddress(host)) {
                X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
            } else {
                // The flag matters for a host given with a leading dot: it may then match one
                // label below the domain but nothing deeper.
                X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_SINGLE_LABEL_SUBDOMAINS);
                X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
                SSL_set_tlsext_host_name(mSSL, host.c_str());
            }
        }
    } else {
        SSL_set_accept_state(mSSL);
    }
    SdlNetTrace::netEvent(processId(), "TLSSDL SdlSSLTCPConnection started");
}

// Order matters: the protocol that writes through the session stops first, then the transport goes
// with the session, then an owned context. The password is last, since the context's SRP callback
// points to it.
SdlSSLTCPConnection::~SdlSSLTCPConnection()
{
    // The session goes before its context: no writer keeps it.
    if (mSdlSocketProtocol) mSdlSocketProtocol->stop();
    mTransport.reset();
    // Tearing down the session may leave errors in the thread's queue, where the next connection
    // served by this thread would find them.
    ERR_clear_error();
    delete mSdlSSLContext;
    if (mSRPPwd) {
        if (mSRPPwd->mBuffer) OPENSSL_cleanse(mSRPPwd->mBuffer, static_cast<size_t>(mSRPPwd->length()));
        delete mSRPPwd;
    }
    SdlNetTrace::netEvent(processId(), "TLSSDL SdlSSLTCPConnection stopped");
}

// Longer text is cut at 1023 characters. The result is passed on through "%s", so a percent sign
// inside it is not interpreted again.
void SdlSSLTCPConnection::appTrace(uint32_t mask, const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    SdlNetTrace::appTracef(mask, "%s", text);
}

// ---- start and the handshake ----

void SdlSSLTCPConnection::StartTransition(SdlSignal&)
{
    if (!mSSL || !openStream()) {
        stopProcess(true);
        return;
    }
    // Zero means no time limit, and the same test guards each stopTimer so that a timer never
    // started is not stopped.
    if (SdlNetworkService::mTLSHandshakeTimeout != 0) startTimer(mTimer, SdlNetworkService::mTLSHandshakeTimeout);
    // Set before the first turn is asked for, because the failure paths decide by the current
    // state whether a failure belongs to the handshake.
    nextState(handshaking());
    // Its protocol writes through the session once the owner takes it.
    if (mSdlSocketProtocol) mSdlSocketProtocol->opened();
    // The first step on a turn of its own: the hello may be waiting already.
    askTurn();
}

void SdlSSLTCPConnection::handshakeFailed()
{
    // The state changes only when the signal is handled, but the flag counts at once: until then
    // it stops further handshake steps and a second report of the same failure.
    mHandshakeFailed = true;
    SdlHandshakeErrInd ind;
    output(ind, processId());
}

// Advances the handshake once and returns true only if this step finished it. Waiting, failing and
// being called after a failure or shutdown all give false.
bool SdlSSLTCPConnection::sessionStep()
{
    if (mHandshakeFailed || mShutdown) return false;
    // OpenSSL judges the result of a call partly by the thread's error queue, so an old entry
    // could make a healthy step look failed.
    drainSSLError();
    switch (mTls->handshake()) {
    case SdlTLSTransport::Handshake::Done: {
        SdlNetTrace::netEvent(processId(), "Handshake: Finished");
        SdlHandshakeCompleteInd ind;
        output(ind, processId());
        return true;
    }
    case SdlTLSTransport::Handshake::Wait:
        SdlNetTrace::netEvent(processId(), "Handshake: Retrying");
        return false;
    case SdlTLSTransport::Handshake::Failed:
        break;
    }
    // Kept for the error signal that is sent to the owner later, when its saved request is
    // handled.
    mErr = static_cast<int>(mTls->failure());
    // A peer gone mid-handshake ends the stream: the close tells of it.
    if (mErr != 0) reportFailure(mTls->failure());
    return false;
}

// The first failure during the handshake becomes a signal, so the owner's request can still be
// answered. A later failure, or a repeated one, closes the connection.
void SdlSSLTCPConnection::reportFailure(unsigned long code)
{
    HandleSSLError(mSSL, code);
    if (!mHandshakeFailed && currentState() == handshaking())
        handshakeFailed();
    else
        initiateClose(0);
}

// ---- errors ----

void SdlSSLTCPConnection::drainSSLError()
{
    // This removes only the oldest entry; HandleSSLError traces it and then empties the rest of
    // the queue.
    unsigned long code = ERR_get_error();
    if (code == 0) return;
    std::string prefix;
    processId().printBrief(prefix);
    appTrace(kErrorMask, "%s: Draining extraneous SSL error", prefix.c_str());
    HandleSSLError(mSSL, code);
}

void SdlSSLTCPConnection::HandleSSLError(SSL* ssl, unsigned long code)
{
    // Saved first, since the calls below may change errno before it is traced.
    int savedErrno = errno;
    std::string prefix;
    processId().printBrief(prefix);
    const char* peer = mPeerIPAddress.c_str();
    unsigned port = mPeerPort;
    long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
    if (verify != X509_V_OK)
        appTrace(kErrorMask, "%s: HandleSSLError - Certificate verification failed:(Verification error:%ld)- %s for %s:%u",
                 prefix.c_str(), verify, X509_verify_cert_error_string(verify), peer, port);
    // The caller has already taken the first code off the queue. With two more waiting, the loop
    // traces three and stops at 0; a starting code of 0 traces nothing here.
    for (; code != 0; code = ERR_get_error()) {
        int reason = ERR_GET_REASON(code);
        // Reason numbers are unique only within one library, so the comparisons with SSL reasons
        // need this test.
        bool ssllib = ERR_GET_LIB(code) == ERR_LIB_SSL;
        if (ssllib && reason == SSL_R_DECRYPTION_FAILED_OR_BAD_RECORD_MAC)
            appTrace(kErrorMask, "%s: HandleSSLError - Bad checksum over SSL connection for %s:%u", prefix.c_str(), peer, port);
        else if (ssllib && reason == SSL_R_CERTIFICATE_VERIFY_FAILED)
            appTrace(kErrorMask, "%s: HandleSSLError - Certificate verification failed for %s:%u", prefix.c_str(), peer, port);
        else if (ssllib && reason == SSL_R_PEER_DID_NOT_RETURN_A_CERTIFICATE)
            appTrace(kErrorMask,
                     "%s: HandleSSLError - Client doese not have certificate or Client certificate not trusted for %s:%u",
                     prefix.c_str(), peer, port);
        else if (ssllib && reason == SSL_R_NO_SHARED_CIPHER)
            appTrace(kErrorMask, "%s: HandleSSLError - Cipher used by client is not supported for %s:%u", prefix.c_str(), peer, port);
        else {
            // Both lookups return null for a code without registered text, hence the empty-string
            // fallbacks below.
            const char* rs = ERR_reason_error_string(code);
            const char* ls = ERR_lib_error_string(code);
            appTrace(kErrorMask,
                     "%s: HandleSSLError - TLS protocol error(ssl reason code=%s [%d]),lib=%s [%d],fun=%s [%d], errno=%d for %s:%u",
                     prefix.c_str(), rs ? rs : "", reason, ls ? ls : "", ERR_GET_LIB(code), "", 0, savedErrno, peer, port);
        }
    }
}

// ---- handshake outcome ----

void SdlSSLTCPConnection::handshaking_SdlHandshakeCompleteInd(SdlSignal&)
{
    if (SdlNetworkService::mTLSHandshakeTimeout != 0) stopTimer(mTimer);
    nextState(initing());
}

// Entering handshakeErr is what releases the saved request to its error handler.
void SdlSSLTCPConnection::handshaking_SdlHandshakeErrInd(SdlSignal&)
{
    if (SdlNetworkService::mTLSHandshakeTimeout != 0) stopTimer(mTimer);
    nextState(handshakeErr());
}

void SdlSSLTCPConnection::star_SdlHandshakeTimer(SdlSignal&)
{
    // A time-out that comes after the handshake ended changes nothing.
    if (currentState() != handshaking()) return;
    SdlNetTrace::netError(processId(), "TLS handshake timed out");
    // Already inside a signal handler, so the state changes directly instead of through another
    // signal. The flag makes any turn still to come leave the handshake alone.
    mHandshakeFailed = true;
    nextState(handshakeErr());
}

// The connecting owner gets its error, with the stored code and the session, before the close
// begins.
void SdlSSLTCPConnection::handshakeErr_SdlConnectReq(SdlSignal& s)
{
    const SdlConnectReq& req = static_cast<const SdlConnectReq&>(s);
    SdlConnectErrRsp err(req, mFamily, 0, mErr, mSSL);
    output(err, mOwnerPid);
    initiateClose(0);
}

void SdlSSLTCPConnection::handshakeErr_SdlConnectionInd(SdlSignal& s)
{
    const SdlConnectionInd& ind = static_cast<const SdlConnectionInd&>(s);
    // Only a connection from listen port 5061 produces an error indication; from any other port it
    // is closed without one.
    if (ind.listenPort != 5061) {
        initiateClose(0);
        return;
    }
    SdlConnectionErrInd err;
    err.peerIPAddress = ind.peerIPAddress;
    err.peerPort = ind.peerPort;
    err.listenPort = 5061;
    err.mSSLError = mErr;
    // Set before the base handler runs, so that an initiateClose in this state stops the process
    // directly.
    mShutdown = true;
    initing_SdlConnectionErrInd(err);
}

// Empty values leave the defaults in the structure untouched. The certificate name can be null and
// is tested for it; the SRP user cannot, as it comes from a member string.
void SdlSSLTCPConnection::fillSessionInfo(SSLInfo& info)
{
    getPeerX509Cert(info.x509Cert);
    std::string cipher = getCipherStr();
    if (!cipher.empty()) info.cipher = cipher;
    if (const char* name = getPeerX509Name()) {
        if (*name) info.x509Name = name;
    }
    const char* srp = getSRPUser();
    if (*srp) info.srpUser = srp;
}

void SdlSSLTCPConnection::initing_SdlConnectionInd(SdlSignal& s)
{
    // The session details must be in the signal before the base handles it.
    fillSessionInfo(static_cast<SdlConnectionInd&>(s).sslInfo);
    SdlConnectionBase::initing_SdlConnectionInd(s);
}

void SdlSSLTCPConnection::outputSdlConnectionRsp()
{
    SdlConnectRsp rsp;
    fillSessionInfo(rsp.sslInfo);
    outputConnectRsp(rsp);
}

// ---- close ----

void SdlSSLTCPConnection::initiateClose(int err)
{
    // Both conditions hold once the stream has closed or the error indication was prepared; the
    // base's close is then skipped.
    if (mShutdown && currentState() == handshakeErr()) {
        stopProcess(true);
        return;
    }
    // The close-notify leaves as the stream is given up, after what the
    // owner wrote before the close (the base waits for it, bounded).
    SdlConnectionBase::initiateClose(err);
}

void SdlSSLTCPConnection::handleCloseComplete(int fd, int err)
{
    SdlProcessGuard g(*this);
    // What the session failed on, traced before it goes.
    if (mTls && mTls->failure() && !mHandshakeFailed) HandleSSLError(mSSL, mTls->failure());
    mShutdown = true;
    // A stream that ends mid-handshake is turned into a handshake failure, and the base's
    // completion is held back. The process thus lives on to deal with the owner's saved request.
    if (!mHandshakeFailed && currentState() == handshaking()) {
        handshakeFailed();
        return;
    }
    SdlConnectionBase::handleCloseComplete(fd, err);
}

// ---- session information ----

std::string SdlSSLTCPConnection::getCipherStr()
{
    const SSL_CIPHER* c = mSSL ? SSL_get_current_cipher(mSSL) : nullptr;
    const char* name = c ? SSL_CIPHER_get_name(c) : nullptr;
    return name ? std::string(name) : std::string();
}

bool SdlSSLTCPConnection::getPeerX509Cert(SdlX509Certificate& holder)
{
    // The get1 call yields a reference of its own; it is not released here but passes to the
    // holder.
    X509* cert = mSSL ? SSL_get1_peer_certificate(mSSL) : nullptr;
    if (!cert) return false;
    holder = SdlX509Certificate(cert);
    return true;
}

// The name is copied into a member because the local certificate is gone on return. Null means no
// peer certificate; an empty subject returns whatever name was stored before.
const char* SdlSSLTCPConnection::getPeerX509Name()
{
    SdlX509Certificate cert;
    if (!getPeerX509Cert(cert)) return nullptr;
    std::string name = cert.subjectName();
    if (!name.empty()) mX509Name = name;
    return mX509Name.c_str();
}

const char* SdlSSLTCPConnection::getSRPUser()
{
    const char* user = mSSL ? SSL_get_srp_username(mSSL) : nullptr;
    // Copied so that the returned pointer does not depend on the session's own string.
    if (user && *user) mSRPUser = user;
    return mSRPUser.c_str();
}

// ---- SRP ----

int SdlSSLTCPConnection::srp_server_cb(SSL* ssl, int* alert, void* arg)
{
    // Undoes the cast made by the listener: the argument is its table key, not an address.
    const int key = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    const char* user = SSL_get_srp_username(ssl);
    if (!user) return SSL3_AL_FATAL;
    // A stored verifier takes precedence; the transient callback is asked only when the lookup
    // returns nothing.
    if (SRP_user_pwd* entry = SdlSSLTCPListener::GetSRPUser(key, user)) {
        int rc = SSL_set_srp_server_param(ssl, entry->N, entry->g, entry->s, entry->v, entry->info);
        // The session has made its own copies of the parameters, so the entry can be freed at
        // once, whatever the result.
        SRP_user_pwd_free(entry);
        if (rc < 0) {
            *alert = SSL_AD_INTERNAL_ERROR;
            return SSL3_AL_FATAL;
        }
        return SSL_ERROR_NONE;
    }
    SdlStringBuffer password;
    if (!SdlSSLTCPListener::GetTransientUser(key, user, &password)) return SSL3_AL_FATAL;
    std::string pw = password.str();
    // The library derives a verifier from the password with a fresh salt; the null selects its
    // default group.
    int rc = SSL_set_srp_server_param_pw(ssl, user, pw.c_str(), nullptr);
    // The password exists twice here, in the string and in the buffer, and both are wiped before
    // the result is examined.
    OPENSSL_cleanse(pw.data(), pw.size());
    if (password.mBuffer) OPENSSL_cleanse(password.mBuffer, static_cast<size_t>(password.length()));
    return rc < 0 ? SSL3_AL_FATAL : SSL_ERROR_NONE;
}

char* SdlSSLTCPConnection::srp_client_cb(SSL*, void* arg)
{
    const SdlStringBuffer* pw = static_cast<const SdlStringBuffer*>(arg);
    std::string text = pw ? pw->str() : std::string();
    // OpenSSL frees the returned string itself, so it must come from the library's allocator. The
    // temporary is wiped once copied.
    char* copy = OPENSSL_strdup(text.c_str());
    OPENSSL_cleanse(text.data(), text.size());
    return copy;
}
