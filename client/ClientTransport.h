#pragma once
// One connection to a QBE port: TCP or TLS (the server verified against a CA
// file, with a client certificate and key when given), over IPv4 or IPv6.
// Frames are read whole: the 8-byte prefix, whose first word is the length
// that follows, then the rest. Every wait has a deadline.

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "client/PlexorClient.h"

namespace plexorclient {

class ClientTransport {
public:
    // Bytes a frame may hold after its prefix: the largest body the server
    // reads, and room for what it sends.
    static constexpr uint32_t kMaxFrame = 65536;

    ClientTransport() = default;
    ~ClientTransport() { close(); }
    ClientTransport(const ClientTransport&) = delete;
    ClientTransport& operator=(const ClientTransport&) = delete;

    // False with the reason in error: the address that did not answer, the
    // TLS verification that failed.
    bool connect(const std::string& host, unsigned port, const TlsFiles* tls, Clock::time_point deadline,
                 std::string& error);
    bool send(const std::string& bytes, std::string& error);

    // The same steps without a wait, for an application's own loop. Each
    // says whether it is done, needs the descriptor readable or writable
    // first, or failed (error says why). The host is resolved at once.
    enum class Step { Done, WantRead, WantWrite, Failed };
    Step startConnect(const std::string& host, unsigned port, const TlsFiles* tls, std::string& error);
    Step continueConnect(std::string& error);
    // Writes what the socket takes of pending and drops it from there.
    Step writeSome(std::string& pending, std::string& error);

    enum class Read { Frame, Nothing, Closed, Broken };
    // A whole frame into out (prefix included) when one is there by the
    // deadline. A frame partly read by then is completed by a later call.
    // Broken: its length breaks the framing (error says how).
    Read readFrame(std::string& out, Clock::time_point deadline, std::string& error);
    int fd() const { return mFd; }
    void close();

private:
    // Bytes read into mIn; false at the end of the stream or on error.
    bool fill(Clock::time_point deadline, bool& timedOut, std::string& error);
    bool handshake(const std::string& host, const TlsFiles& tls, Clock::time_point deadline, std::string& error);
    bool prepareTls(const std::string& host, const TlsFiles& tls, std::string& error);
    Step handshakeStep(std::string& error);
    bool waitFor(short events, Clock::time_point deadline) const;

    int mFd = -1;
    SSL_CTX* mCtx = nullptr;
    SSL* mSsl = nullptr;
    std::string mIn;
    // The connection being made step by step.
    std::string mHost;
    unsigned mPort = 0;
    const TlsFiles* mTls = nullptr;
    bool mConnected = false;
};

}  // namespace plexorclient
