#pragma once
// A client of the QBE ports for tests, written from the framing rules: a
// frame is an 8-byte prefix (its first word the length that follows) and
// the header, fixed and variable parts. Plain TCP or TLS with a client
// certificate, over IPv4 or IPv6 loopback; every read has a deadline.

#include <openssl/ssl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qbetest {

struct TlsIdentity {
    std::string caPem;
    std::string certPem;   // empty: no client certificate
    std::string keyPem;
};

class QbeTestClient {
public:
    QbeTestClient() = default;
    ~QbeTestClient() { close(); }
    QbeTestClient(const QbeTestClient&) = delete;
    QbeTestClient& operator=(const QbeTestClient&) = delete;

    // host is a numeric address ("127.0.0.1", "::1"); false when not connected.
    bool connect(const std::string& host, unsigned port, int deadlineMs = 10000);
    // From an IPv4 source address of the loopback's (127.x.y.z), so that
    // many clients of one test count as many peers.
    bool connectFrom(const std::string& source, const std::string& host, unsigned port, int deadlineMs = 10000);
    bool connectTls(const std::string& host, unsigned port, const TlsIdentity& identity, int deadlineMs = 10000);
    bool send(const std::string& bytes);
    // The next whole frame, prefix included; none when the deadline passed or
    // the connection ended first. A frame partly read by the deadline is
    // kept and completed by a later read.
    std::optional<std::string> readFrame(int deadlineMs = 10000);
    // True once the server has closed the connection (bytes still arriving
    // are read and dropped), within the deadline.
    bool closedByServer(int deadlineMs = 10000);
    // Ends the client's sending side (the server reads the end of the
    // stream) and keeps the connection open for reading; false when not
    // connected.
    bool endSending();
    // True when nothing arrives and the connection stays open for the time.
    bool quietFor(int ms);
    void close();
    bool connected() const { return mFd >= 0; }

private:
    // 1 byte read into *out, 0 at the end of the stream, -1 on error, -2 on time-out.
    int readSome(char* out, size_t size, int deadlineMs, size_t* got);

    int mFd = -1;
    SSL_CTX* mCtx = nullptr;
    SSL* mSsl = nullptr;
    bool mEnded = false;
    // Bytes read and not yet taken as a frame, from mInAt on.
    std::string mIn;
    size_t mInAt = 0;
};

// Frames packed by hand from the header layout.
void put32(std::string& bytes, size_t at, uint32_t value);
uint32_t get32(const std::string& bytes, size_t at);

// A frame: prefix (length after it, 0), cookie, version, PDU, header size
// 32, the sizes of fixed and variable, then both parts.
std::string frame(uint32_t pdu, uint32_t version, const std::string& fixed, const std::string& variable = "",
                  uint32_t cookie = 0xFFFFDDDD);

// A fixed part of the size, zero-filled, with the request id first.
std::string fixedPart(size_t size, uint32_t requestId);

// ---- Request encoders: a request packed field by field at the offsets of
// its layout (counted from the frame's start); items go to the variable part
// in the order they are added.
class RequestFrame {
public:
    RequestFrame(uint32_t pdu, uint32_t fixedSize, uint32_t requestId, uint32_t version = 0x100000);
    RequestFrame& word(uint32_t offset, uint32_t value);
    // A handle: its two words.
    RequestFrame& handle(uint32_t offset, uint32_t first, uint32_t second) { return word(offset, first).word(offset + 4, second); }
    // An 8-bit text with its NUL.
    RequestFrame& text(uint32_t offset, const std::string& text);
    // Bytes as they are, their size their count.
    RequestFrame& bytes(uint32_t offset, const std::string& bytes);
    // Words as a structure item {offset, size, fixed size} or an array item
    // {offset, size, count, element size}.
    RequestFrame& structure(uint32_t offset, const std::vector<uint32_t>& words);
    RequestFrame& array(uint32_t offset, const std::vector<uint32_t>& words, uint32_t elementSize);
    std::string bytes() const { return frame(mPdu, mVersion, mFixed, mVariable); }

private:
    uint32_t item(const std::string& bytes);
    uint32_t mPdu, mVersion;
    std::string mFixed, mVariable;
};

}  // namespace qbetest
