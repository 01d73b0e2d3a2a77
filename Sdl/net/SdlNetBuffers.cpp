/*
 * Implements the owned byte block behind the signals' data and text buffers, its byte form, and
 * the helpers that turn addresses, certificate lists and rate limits into trace text or bytes.
 * Copies, texts and extracted bytes fill a buffer through modifyDataBlock, and clear gives the
 * block back to the signal pool. The pool is told the block's size from mLen, so mBuffer and mLen
 * have to change together. The address and buffer codecs write and read the same fields in the
 * same order, so each pair must be changed as one.
 */
#include "Sdl/net/SdlNetBuffers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/x509.h>

#include <cstring>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlSignalPool.h"

// The members start as null and 0, so the clear inside modifyDataBlock finds no old block to
// release.
SdlDataBuffer::SdlDataBuffer(const SdlDataBuffer& o) { modifyDataBlock(o.mLen, o.mBuffer); }

SdlDataBuffer& SdlDataBuffer::operator=(const SdlDataBuffer& o)
{
    if (this != &o) modifyDataBlock(o.mLen, o.mBuffer);
    return *this;
}

SdlDataBuffer& SdlDataBuffer::operator=(SdlDataBuffer&& o) noexcept
{
    // Without this test a self-move would release the very block it is about to take.
    if (this != &o) {
        clear();
        mBuffer = o.mBuffer;
        mLen = o.mLen;
        // The source must let go of the block, or both destructors would release it.
        o.mBuffer = nullptr;
        o.mLen = 0;
    }
    return *this;
}

SdlDataBuffer::~SdlDataBuffer() { clear(); }

// A frame's block is made on one thread (the router's, for a client's
// frame) and given back on another (the network service's): it comes from
// the signal pool, which hands such blocks back to their maker without the
// heap, zero-filled.
void SdlDataBuffer::clear()
{
    // A buffer moved from or never filled, as most are when they end.
    if (!mBuffer) {
        mLen = 0;
        return;
    }
    // The size must be the one modifyDataBlock allocated with, so mLen may not be altered while a
    // block is held.
    SdlSignalPool::release(mBuffer, static_cast<size_t>(mLen > 0 ? mLen : 0));
    mBuffer = nullptr;
    mLen = 0;
}

void SdlDataBuffer::modifyDataBlock(int32_t len, const char* data)
{
    if (len <= 0) {
        clear();
        return;
    }
    // Zero-filled only where no bytes are copied over it.
    const size_t n = static_cast<size_t>(len);
    char* block = static_cast<char*>(data ? SdlSignalPool::allocateUnfilled(n) : SdlSignalPool::allocate(n));
    // The copy is made before the old block is released, so data may point into this buffer's own
    // block.
    if (data) std::memcpy(block, data, n);
    clear();
    mBuffer = block;
    mLen = len;
}

void SdlDataBuffer::insert(SdlByteWriter& w) const
{
    // An empty buffer is written as a zero length with nothing after it, four bytes in all.
    w.put32(static_cast<uint32_t>(length()));
    if (mLen > 0) w.putBytes(mBuffer, static_cast<size_t>(mLen));
}

bool SdlDataBuffer::extract(SdlByteReader& r)
{
    clear();
    uint32_t raw;
    if (!r.get32(raw)) return false;
    // A raw length with the top bit set turns negative, so 0xFFFFFFFF becomes -1 and reads as an
    // empty buffer, not as a failure.
    int32_t len = static_cast<int32_t>(raw);
    if (len <= 0) return true;
    // Checked before allocating, so a length of 1000 with 10 bytes left fails without taking a
    // block.
    if (static_cast<size_t>(len) > r.remaining()) {
        r.fail();
        return false;
    }
    modifyDataBlock(len, nullptr);
    r.getBytes(mBuffer, static_cast<size_t>(len));
    return true;
}

std::string joinChunks(const SdlWriteChunks& chunks)
{
    // Summing first lets the text reserve its room once instead of growing chunk by chunk.
    size_t total = 0;
    for (const SdlDataBuffer& c : chunks) total += static_cast<size_t>(c.length());
    std::string joined;
    joined.reserve(total);
    for (const SdlDataBuffer& c : chunks) joined.append(c.data(), static_cast<size_t>(c.length()));
    return joined;
}

SdlStringBuffer::SdlStringBuffer(const char* text) { *this = text; }

SdlStringBuffer& SdlStringBuffer::operator=(const char* text)
{
    // Null and "" both end as the empty buffer, while "abc" is stored with length 4, its zero
    // included.
    if (!text || !*text)
        clear();
    else
        modifyDataBlock(static_cast<int32_t>(std::strlen(text) + 1), text);
    return *this;
}

std::string SdlStringBuffer::str() const
{
    if (mLen <= 0) return std::string();
    return std::string(mBuffer, strnlen(mBuffer, static_cast<size_t>(mLen)));
}

const char* SdlStringBuffer::c_str() const
{
    // The pointer returned stays good only until the next c_str call on this object or its end.
    // Though const, the call writes mView, so two threads may not make it on one object at the
    // same time.
    mView = str();
    return mView.c_str();
}

void SdlTCPKeepalive::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(enableKeepalive ? " Keepalive: Y" : " Keepalive: N");
    if (!mUseOpts) return;
    // Signed decimal whatever the buffer's mode.
    b.addData(" (CNT: ");
    b.addData(std::to_string(mCNT));
    b.addData(" IDLE: ");
    b.addData(std::to_string(mIDLE));
    b.addData(" INTVL: ");
    b.addData(std::to_string(mINTVL));
    b.addData(")");
}

namespace SdlNetworkServiceSigs {

std::string addrText(const ACE_INET_Addr& addr)
{
    // Zero-filled so that a failed inet_ntop leaves the empty text.
    char text[1025] = {};
    const sockaddr* sa = static_cast<const sockaddr*>(addr.get_addr());
    if (addr.get_type() == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
    else
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    return text;
}

void dumpAddr(SdlDumpDataBuffer& b, const ACE_INET_Addr& addr)
{
    b.addData(" Addr: ");
    b.addData(addrText(addr));
    b.addData(" Port: ");
    b.addData(static_cast<unsigned>(addr.get_port_number()));
}

void hexBytes(std::string& out, const char* data, int32_t len)
{
    static const char digits[] = "0123456789abcdef";
    // A negative len gives a negative n, and the loop writes nothing.
    int32_t n = len < 64 ? len : 64;
    for (int32_t i = 0; i < n; ++i) {
        // Bytes 01 02 03 04 05 come out as "01020304 05": the blank goes before the fifth byte,
        // never at the end.
        if (i > 0 && i % 4 == 0) out += ' ';
        // Unsigned, because a byte such as 0xAF could otherwise be negative and index outside
        // digits; here it gives 'a' then 'f'.
        unsigned char c = static_cast<unsigned char>(data[i]);
        out += digits[c >> 4];
        out += digits[c & 0xf];
    }
    if (len > 64) out += " ...";
}

std::string bufferText(const SdlDataBuffer& buffer)
{
    std::string s = " [";
    if (!buffer.empty()) hexBytes(s, buffer.data(), buffer.length());
    s += "]";
    return s;
}

void dumpBuffer(SdlDumpDataBuffer& b, const SdlDataBuffer& buffer) { b.addData(bufferText(buffer)); }

namespace {
// Writes the name of whichever of the two known values matches; another number, say 7 as a
// protocol, appears as "Unknown (7)".
void named(SdlDumpDataBuffer& b, const char* label, int value, int a, const char* aName, int c, const char* cName)
{
    b.addData(label);
    if (value == a)
        b.addData(aName);
    else if (value == c)
        b.addData(cName);
    else {
        b.addData("Unknown (");
        b.addData(value);
        b.addData(")");
    }
}
}  // namespace

void dumpProtocol(SdlDumpDataBuffer& b, int protocol) { named(b, " Protocol: ", protocol, 6, "TCP", 17, "UDP"); }

void dumpFamily(SdlDumpDataBuffer& b, int family) { named(b, " Family: ", family, 2, "IPV4", 10, "IPV6"); }

void dumpCertsKeys(SdlDumpDataBuffer& b, const SdlStringBufferList& certs, const SdlStringBufferList& keys)
{
    unsigned n = 1;
    auto k = keys.begin();
    for (auto c = certs.begin(); c != certs.end(); ++c, ++n) {
        b.addData(" Cert #");
        b.addData(n);
        b.addData(": ");
        b.addData(c->c_str());
        b.addData(" Key #");
        b.addData(n);
        b.addData(": ");
        // The certificates set the count: one without a key still gets its key label with nothing
        // after it, and surplus keys are not shown.
        if (k != keys.end()) {
            b.addData(k->c_str());
            ++k;
        }
    }
}

void dumpDataRateLimit(SdlDumpDataBuffer& b, unsigned interval, unsigned amount)
{
    // An interval of 0 leaves no trace; 1000 with an amount of 500 reads " Data Rate:
    // 500b/1000ms".
    if (interval == 0) return;
    b.addData(" Data Rate: ");
    b.addData(amount);
    b.addData("b/");
    b.addData(interval);
    b.addData("ms");
}

// Both lists grow together, so the nth key belongs to the nth certificate; a null key is stored as
// an empty text and keeps the places aligned.
void pushCertKey(SdlStringBufferList& certs, SdlStringBufferList& keys, const char* cert, const char* key)
{
    certs.emplace_back(cert);
    keys.emplace_back(key);
}

bool popCertKey(SdlStringBufferList& certs, SdlStringBufferList& keys, SdlStringBuffer& cert, SdlStringBuffer& key)
{
    // On empty lists cert and key are left as the caller had them.
    if (certs.empty()) return false;
    cert = certs.front();
    certs.pop_front();
    if (!keys.empty()) {
        key = keys.front();
        keys.pop_front();
    } else {
        // Cleared so that a key from an earlier call is not paired with this certificate.
        key.clear();
    }
    return true;
}

void insertAddr(SdlByteWriter& w, const ACE_INET_Addr& addr)
{
    int size = addr.get_size();
    // 28 is the size of sockaddr_in6 and of image, so the copy below cannot run past the array.
    if (size < 0 || size > 28) size = 28;
    w.put32(0);
    w.put32(static_cast<uint32_t>(addr.get_type()));
    w.put32(static_cast<uint32_t>(size));
    uint8_t image[28] = {};
    std::memcpy(image, addr.get_addr(), static_cast<size_t>(size));
    // The whole image goes out whatever the family: an IPv4 address fills 16 bytes and 12 zeros
    // follow, keeping the total at 12 + 28 = 40.
    w.putBytes(image, sizeof image);
}

bool extractAddr(SdlByteReader& r, ACE_INET_Addr& addr)
{
    uint32_t identity, type, size;
    uint8_t image[28];
    // False means only that the bytes ran out; an unknown type or size still returns true, with
    // the reader past the image and ready for the next field.
    if (!r.get32(identity) || !r.get32(type) || !r.get32(size) || !r.getBytes(image, sizeof image)) return false;
    if ((type == AF_INET && size == sizeof(sockaddr_in)) || (type == AF_INET6 && size == sizeof(sockaddr_in6))) {
        // Makes the family inside the image agree with the type word just checked.
        reinterpret_cast<sockaddr*>(image)->sa_family = static_cast<sa_family_t>(type);
        addr.set_addr(image, static_cast<int>(size));
    } else {
        addr = ACE_INET_Addr();   // not an address we know: unset
    }
    return true;
}

}  // namespace SdlNetworkServiceSigs
