#pragma once
// The connection process of TLS sockets: a TCP connection with a TLS engine
// between the socket and its protocol. The handshake runs first, bounded by
// the network service's handshake time-out; only then does the owner hear
// of the connection, with the session's cipher, peer certificate and
// subject. The engine's records go through the socket BIO to the base's
// asynchronous reads and writes, so no thread ever blocks on it.

#include <openssl/ssl.h>

#include <string>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/net/tls/SdlSSLContext.h"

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

// Runs the engine again on the connection's own turn, so that an owner's
// read or write never completes inside the call that asked for it.
class SdlTLSDriveInd : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlTLSDriveInd, SdlSignal)
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

class SdlSSLTCPConnection
    : public SdlSocketProcessT<SdlSSLTCPConnection, SdlConnectionBase, "SdlSSLTCPConnection"> {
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

    // The socket BIO's entries: bytes taken or given, or -1 with retry
    // telling whether the engine should try again later.
    int sslBIOWrite(const char* data, int len, bool& retry);
    int sslBIORead(char* buf, int size, bool& retry);

    // Library callbacks of the SRP contexts.
    static int srp_server_cb(SSL* ssl, int* alert, void* arg);
    static char* srp_client_cb(SSL* ssl, void* arg);

    void initiateClose(int err) override;
    void handleWriteComplete(int fd) override;
    void handleSendfileComplete(int fd) override {}
    void handleReadComplete(int fd, const char* data, int len) override;
    void handleReadComplete(int, const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleCloseComplete(int fd, int err) override;

    void StartTransition(SdlSignal& s);
    void handshaking_SdlHandshakeCompleteInd(SdlSignal& s);
    void handshaking_SdlHandshakeErrInd(SdlSignal& s);
    void handshakeErr_SdlConnectReq(SdlSignal& s);
    void handshakeErr_SdlConnectionInd(SdlSignal& s);
    void initing_SdlConnectionInd(SdlSignal& s);
    void star_SdlHandshakeTimer(SdlSignal& s);
    void star_SdlTLSDriveInd(SdlSignal& s);

    static const SdlState& handshaking() { return sdlNamedState<"handshaking">(); }
    static const SdlState& handshakeErr() { return sdlNamedState<"handshakeErr">(); }

    int mErr = 0;
    // Its bytes go through the TLS session, never straight to the descriptor.
    int handle() const override { return -1; }

protected:
    bool readIt(int numBytes, bool allowPartialRead) override;
    bool writeIt(const char* data, int len) override;
    bool writevIt(SdlWriteChunks& chunks) override { return writeJoined(chunks); }
    bool sendIt() override;
    void outputSdlConnectionRsp() override;

private:
    bool handshakeInProgress();
    void doSSLStateMachine();
    void doSSLRead();
    void doSSLWrite();
    // An engine read or write that did not complete: traced, and the
    // connection closed on a failure or the peer's close.
    void engineStopped(int status, int rc, bool reading);
    void drainSSLError();
    void HandleSSLError(SSL* ssl, unsigned long code);
    void reportFailure(unsigned long code);
    void handshakeFailed();
    bool nextFileChunk();
    void driveLater();
    // Owner bytes not yet through the engine, or a record still being written.
    bool writePending() const { return (mWriteInProgress && mCurWriteBlock.buf) || mBIOWriteInProgress; }
    void fillSessionInfo(SSLInfo& info);
    void appTrace(uint32_t mask, const char* format, ...) __attribute__((format(printf, 3, 4)));

    SdlSSLContext* mSdlSSLContext = nullptr;
    ConnectionBehavior mBehavior;
    SSL* mSSL = nullptr;
    BIO* mBIO = nullptr;
    SdlStringBuffer mX509Name;
    SdlStringBuffer mSRPUser;
    SdlStringBuffer* mSRPPwd = nullptr;
    bool mShutdown = false;
    bool mAllowPartialRead = false;
    SdlMessageBlock mCurReadBlock;
    SdlMessageBlock mCurWriteBlock;
    SdlMessageBlock mBIOReadMsg;
    bool mBIOReadInProgress = false;
    bool mBIOWriteInProgress = false;
    bool mHandshakeFailed = false;
    bool mSendingFile = false;
    bool mCloseNotifySent = false;
    bool mDrivePending = false;
    // A close asked for while a write was pending: it follows the write.
    bool mCloseAfterWrite = false;
    int mCloseAfterWriteErr = 0;
    SdlStringBuffer mPeerHostname;
    SdlHandshakeTimer mTimer;
};
