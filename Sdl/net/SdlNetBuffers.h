#pragma once
// Values carried by the network-service signals: owned byte and text
// buffers, shared certificate handles, TLS connection records, keepalive
// settings, certificate and key file pairs, and the trace operations the
// signal dumps share.

#include <sys/socket.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <ace/INET_Addr.h>

#include "Sdl/net/SdlX509Certificate.h"

class SdlByteWriter;
class SdlByteReader;
class SdlDumpDataBuffer;

class SdlDataBuffer {
public:
    SdlDataBuffer() = default;
    SdlDataBuffer(const SdlDataBuffer& o);
    SdlDataBuffer& operator=(const SdlDataBuffer& o);
    // The block itself changes hands: a frame goes from its request to the
    // socket's write without a copy.
    SdlDataBuffer(SdlDataBuffer&& o) noexcept : mBuffer(o.mBuffer), mLen(o.mLen)
    {
        o.mBuffer = nullptr;
        o.mLen = 0;
    }
    SdlDataBuffer& operator=(SdlDataBuffer&& o) noexcept;
    virtual ~SdlDataBuffer();

    virtual void setBuffer(const char* data, int32_t len) { modifyDataBlock(len, data); }
    // len bytes copied from data, or zero bytes without data; empty for len <= 0.
    void modifyDataBlock(int32_t len, const char* data);
    void clear();

    // The byte form: 32-bit length, then the bytes. A length past the bytes
    // left fails the reader and leaves the buffer empty.
    void insert(SdlByteWriter& w) const;
    bool extract(SdlByteReader& r);

    const char* data() const { return mBuffer; }
    int32_t length() const { return mLen > 0 ? mLen : 0; }
    bool empty() const { return mLen <= 0; }

    char* mBuffer = nullptr;
    int32_t mLen = 0;
};

// A text with its terminating zero (length = characters + 1); the empty text
// is the empty buffer.
class SdlStringBuffer : public SdlDataBuffer {
public:
    SdlStringBuffer() = default;
    SdlStringBuffer(const char* text);
    SdlStringBuffer(const std::string& text) : SdlStringBuffer(text.c_str()) {}
    SdlStringBuffer(const SdlStringBuffer& o) = default;
    SdlStringBuffer& operator=(const SdlStringBuffer& o) = default;
    SdlStringBuffer& operator=(const char* text);

    // The contents change only through construction, copying, modifyDataBlock and extract.
    void setBuffer(const char*, int32_t) override {}

    // The text up to its first zero byte or its length, whichever comes first.
    std::string str() const;
    // Never null; a received text without its zero is shown up to its length.
    const char* c_str() const;

private:
    mutable std::string mView;
};

class SSLInfo {
public:
    virtual ~SSLInfo() = default;

    SdlStringBuffer x509Name;
    SdlStringBuffer cipher;
    SdlX509Certificate x509Cert;
    SdlStringBuffer srpUser;
};

struct SdlTCPKeepalive {
    bool enableKeepalive = false;
    bool mUseOpts = false;
    uint8_t mPad[2] = {0, 0};
    int32_t mCNT = 0;
    int32_t mIDLE = 0;
    int32_t mINTVL = 0;

    void dumpData(SdlDumpDataBuffer& b) const;
};

typedef std::list<SdlStringBuffer> SdlStringBufferList;

// The frames of one gather write, each in its own block, in order.
using SdlWriteChunks = std::vector<SdlDataBuffer>;
// The chunks' bytes in one text, for a socket that writes one buffer at a time.
std::string joinChunks(const SdlWriteChunks& chunks);

namespace SdlNetworkServiceSigs {
void dumpAddr(SdlDumpDataBuffer& b, const ACE_INET_Addr& addr);
void dumpBuffer(SdlDumpDataBuffer& b, const SdlDataBuffer& buffer);
// " [" the first bytes in hex "]", as dumpBuffer writes them.
std::string bufferText(const SdlDataBuffer& buffer);
void dumpProtocol(SdlDumpDataBuffer& b, int protocol);
void dumpFamily(SdlDumpDataBuffer& b, int family);
void dumpCertsKeys(SdlDumpDataBuffer& b, const SdlStringBufferList& certs, const SdlStringBufferList& keys);
void dumpDataRateLimit(SdlDumpDataBuffer& b, unsigned interval, unsigned amount);
// Bytes as lower-case hex pairs, a blank after every 4, at most 64, " ..." when cut.
void hexBytes(std::string& out, const char* data, int32_t len);

void pushCertKey(SdlStringBufferList& certs, SdlStringBufferList& keys, const char* cert, const char* key);
bool popCertKey(SdlStringBufferList& certs, SdlStringBufferList& keys, SdlStringBuffer& cert, SdlStringBuffer& key);

// The 40-byte image of an address: identity word, type, size, socket address.
constexpr size_t kAddrImageSize = 40;
void insertAddr(SdlByteWriter& w, const ACE_INET_Addr& addr);
bool extractAddr(SdlByteReader& r, ACE_INET_Addr& addr);

// The numeric text of an address ("" when it has none).
std::string addrText(const ACE_INET_Addr& addr);
}  // namespace SdlNetworkServiceSigs
