#pragma once
// A TLS session as a stream transport: the session's records go through the
// socket's own transport (the socket BIO), never blocking. A write is taken
// whole into the session's record stage and offered again on the next turns
// until it is out; a renegotiation or key update the session makes while it
// reads or writes goes out the same way (the library asks to read or write
// again, and the next notice does).

#include <openssl/ssl.h>

#include <memory>
#include <vector>

#include "Sdl/net/SdlStreamTransport.h"

class SdlTLSTransport final : public SdlStreamTransport {
public:
    enum class Handshake { Done, Wait, Failed };

    // Takes the session (freed with the transport); its records go through socket.
    SdlTLSTransport(SSL* ssl, std::unique_ptr<SdlStreamTransport> socket);
    ~SdlTLSTransport() override;
    SdlTLSTransport(const SdlTLSTransport&) = delete;
    SdlTLSTransport& operator=(const SdlTLSTransport&) = delete;

    // One step of the handshake, as far as the socket goes now.
    Handshake handshake();

    ssize_t read(char* buf, size_t size) override;
    ssize_t writev(const iovec* pieces, size_t count) override;
    bool flush() override;
    bool pending() const override { return mStagedAt < mStaged.size(); }
    // A close-notify once the handshake is done, unless a write is still staged.
    void shutdown() override;

    // The library's code of the failure that ended the session (0: none);
    // the rest of its codes stay on the thread's error queue for the trace.
    unsigned long failure() const { return mFailure; }
    SSL* ssl() const { return mSsl; }

    // Plain bytes one write takes at most.
    static constexpr size_t kMostStaged = 65536;

private:
    // The session stopped short (the library's status of rc): 0 when it
    // waits for the socket, -1 once the stream ended.
    ssize_t stopped(int rc);
    void releaseStage();

    SSL* mSsl;
    std::unique_ptr<SdlStreamTransport> mSocket;
    std::vector<char> mStaged;
    size_t mStagedAt = 0;
    unsigned long mFailure = 0;
    bool mShutdownSent = false;
};
