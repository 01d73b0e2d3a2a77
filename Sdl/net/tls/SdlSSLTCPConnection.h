#pragma once
// The connection process of TLS sockets: an owned stream whose transport is
// a TLS session over the socket, so its handshake, reads, writes and
// close-notify all run on the connection's own thread, on the turns the
// socket's notices give it. The handshake runs first, bounded by the network
// service's handshake time-out; only then does the owner hear of the
// connection, with the session's cipher, peer certificate and subject.

#include <openssl/ssl.h>

#include <string>

#include "Sdl/net/SdlOwnedConnection.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/net/tls/SdlSSLContext.h"
#include "Sdl/net/tls/SdlTLSTransport.h"

class SdlHandshakeTimerType : public SdlSignalTypeNoCreate {
public:
    SdlHandshakeTimerType() : SdlSignalTypeNoCreate("SdlHandshakeTimer", kTimerSignal) {}
};

class SdlHandshakeTimer : public SdlTimer {
public:
    static SdlHandshakeTimerType myType;
    SdlHandshakeTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlHandshakeTimer(*this); }
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

class SdlHandshakeCompleteInd : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlHandshakeCompleteInd, SdlSignal)
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

class SdlHandshakeErrInd : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlHandshakeErrInd, SdlSignal)
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

class SdlSSLTCPConnection
    : public SdlSocketProcessT<SdlSSLTCPConnection, SdlOwnedStream, "SdlSSLTCPConnection"> {
public:
    enum ConnectionBehavior { Client = 1, Server = 2 };

    SdlSSLTCPConnection(const SdlConnectionSetup& setup, ConnectionBehavior behavior, SdlSSLContext* context,
                        bool takeOwnership, SdlStringBuffer* srpPassword, const SdlStringBuffer& peerHostname);
    ~SdlSSLTCPConnection() override;

    // The handshake's rows, then those of the TCP connection with this
    // class's start and indication handlers.
    static void buildTable(SdlStateMachine<SdlSSLTCPConnection>& f);

    // Session information, read in the connection's own context.
    std::string getCipherStr();
    bool getPeerX509Cert(SdlX509Certificate& holder);
    // Null with no peer certificate.
    const char* getPeerX509Name();
    const char* getSRPUser();

    // Library callbacks of the SRP contexts.
    static int srp_server_cb(SSL* ssl, int* alert, void* arg);
    static char* srp_client_cb(SSL* ssl, void* arg);

    void initiateClose(int err) override;
    void handleCloseComplete(int fd, int err) override;

    void StartTransition(SdlSignal& s);
    void handshaking_SdlHandshakeCompleteInd(SdlSignal& s);
    void handshaking_SdlHandshakeErrInd(SdlSignal& s);
    void handshakeErr_SdlConnectReq(SdlSignal& s);
    void handshakeErr_SdlConnectionInd(SdlSignal& s);
    void initing_SdlConnectionInd(SdlSignal& s);
    void star_SdlHandshakeTimer(SdlSignal& s);

    static const SdlState& handshaking() { return sdlNamedState<"handshaking">(); }
    static const SdlState& handshakeErr() { return sdlNamedState<"handshakeErr">(); }

    int mErr = 0;
    // Its bytes go through the TLS session, never straight to the descriptor.
    int handle() const override { return -1; }

protected:
    void outputSdlConnectionRsp() override;
    // The handshake's step on this turn: true once it is done.
    bool sessionStep() override;

private:
    void drainSSLError();
    void HandleSSLError(SSL* ssl, unsigned long code);
    void reportFailure(unsigned long code);
    void handshakeFailed();
    void fillSessionInfo(SSLInfo& info);
    void appTrace(uint32_t mask, const char* format, ...) __attribute__((format(printf, 3, 4)));

    SdlSSLContext* mSdlSSLContext = nullptr;
    ConnectionBehavior mBehavior;
    // The session and its transport (which frees it).
    SSL* mSSL = nullptr;
    SdlTLSTransport* mTls = nullptr;
    SdlStringBuffer mX509Name;
    SdlStringBuffer mSRPUser;
    SdlStringBuffer* mSRPPwd = nullptr;
    bool mShutdown = false;
    bool mHandshakeFailed = false;
    SdlStringBuffer mPeerHostname;
    SdlHandshakeTimer mTimer;
};
