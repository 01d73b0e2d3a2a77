#include "signals/ccvalues/CcInfoElements.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace ccinfo {

// The fixed forms keep the sizes call control gives them.
static_assert(sizeof(Q931CallingPtyNumMt) == 40 && sizeof(Q931CalledPtyNumMt) == 36 && sizeof(PriNi2ConnectedNumMt) == 36);
static_assert(sizeof(PriNi2UserCodeMt) == 32 && sizeof(PriRedirectionNumMt) == 64 && sizeof(PriOriginalCalledNumberMt) == 68);
static_assert(sizeof(BriRedirectionNumMt) == 60 && sizeof(Q931DisplayMt) == 92 && sizeof(BriDisplayTextMt) == 92);
static_assert(sizeof(UserUserMt) == 2568 && offsetof(PriOriginalCalledNumberMt, rn) == 12);

namespace {

constexpr uint16_t kPolynomial = 0x1021;
constexpr uint16_t kInitial = 0xFFFF;
constexpr unsigned kBitsPerByte = 8;
constexpr uint16_t kTopBit = 0x8000;

constexpr std::array<uint16_t, 256> kCrcTable = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < t.size(); ++i) {
        uint16_t r = static_cast<uint16_t>(i << kBitsPerByte);
        for (unsigned b = 0; b < kBitsPerByte; ++b) r = static_cast<uint16_t>(r & kTopBit ? (r << 1) ^ kPolynomial : r << 1);
        t[i] = r;
    }
    return t;
}();

// Digits up to the first NUL, at most the array's room less its NUL.
template <size_t N>
void digitsIn(uint32_t& ne, char (&ea)[N], const char* from, size_t available)
{
    std::memset(ea, 0, N);
    const size_t n = std::min(strnlen(from, available), N - 1);
    std::memcpy(ea, from, n);
    ne = static_cast<uint32_t>(n);
}

template <size_t N>
void digitsOut(CdPNumStringVar& to, const char (&ea)[N])
{
    to.assign(reinterpret_cast<const unsigned char*>(ea), static_cast<unsigned>(strnlen(ea, N)));
}

// Text by its length, NULs inside kept, at most the array's room less its NUL.
template <size_t N>
void bytesIn(uint32_t& ne, char (&ea)[N], const char* from, size_t length)
{
    std::memset(ea, 0, N);
    const size_t n = std::min(length, N - 1);
    std::memcpy(ea, from, n);
    ne = static_cast<uint32_t>(n);
}

template <size_t N>
void textOut(DVNString& to, const char (&ea)[N])
{
    to.assign(ea, static_cast<unsigned>(strnlen(ea, N)));
}

}  // namespace

uint16_t crc16(const unsigned char* data, int length)
{
    uint16_t r = kInitial;
    if (!data || length <= 0) return r;
    for (int i = 0; i < length; ++i)
        r = static_cast<uint16_t>((r << kBitsPerByte) ^ kCrcTable[(data[i] ^ (r >> kBitsPerByte)) & 0xFF]);
    return r;
}

void fixedFromVar(ShortCdPNumDigitsMt& to, const CdPNumStringVar& from)
{
    digitsIn(to.ne, to.ea, from.c_str(), from.length());
}
void fixedFromVar(CdPNumDigitsMt& to, const CdPNumStringVar& from)
{
    digitsIn(to.ne, to.ea, from.c_str(), from.length());
}
void fixedFromVar(CPNumStringMt& to, const CdPNumStringVar& from)
{
    digitsIn(to.ne, to.ea, from.c_str(), from.length());
}
void fixedFromVar(Q931DisplayStringMt& to, const DVNString& from)
{
    bytesIn(to.ne, to.ea, from.c_str(), from.length());
}
void fixedFromVar(DisplayInfo& to, const DVNString& from)
{
    digitsIn(to.ne, to.ea, from.c_str(), from.length());
}
void fixedFromVar(UserUserStringMt& to, const UserUserStringVar& from)
{
    const UserUserStringVar::Buffer* b = from.buffer();
    bytesIn(to.ne, to.ea, b && b->ea ? b->ea.get() : "", b && b->ea ? std::min(b->ne, b->sz) : 0);
}

void varFromFixed(CdPNumStringVar& to, const ShortCdPNumDigitsMt& from)
{
    digitsOut(to, from.ea);
}
void varFromFixed(CdPNumStringVar& to, const CdPNumDigitsMt& from)
{
    digitsOut(to, from.ea);
}
void varFromFixed(CdPNumStringVar& to, const CPNumStringMt& from)
{
    digitsOut(to, from.ea);
}
void varFromFixed(DVNString& to, const Q931DisplayStringMt& from)
{
    textOut(to, from.ea);
}
void varFromFixed(DVNString& to, const DisplayInfo& from)
{
    textOut(to, from.ea);
}
void varFromFixed(UserUserStringVar& to, const UserUserStringMt& from)
{
    to = from;
}

UserUserStringVar& UserUserStringVar::operator=(const UserUserStringVar& o)
{
    if (this == &o) return *this;
    if (!o.mBuffer) {
        mBuffer.reset();
        return *this;
    }
    return hold(o.mBuffer->ea ? o.mBuffer->ea.get() : "", o.mBuffer->ea ? std::min(o.mBuffer->ne, o.mBuffer->sz) : 0);
}

UserUserStringVar& UserUserStringVar::operator=(const TunneledUserUserStringVar& t)
{
    if (!t.buffer) return hold("", 0);
    return hold(t.buffer->ea, std::min<uint32_t>(t.buffer->ne, kTunneledUserUserCapacity));
}

UserUserStringVar& UserUserStringVar::hold(const char* bytes, uint32_t n)
{
    if (!mBuffer) mBuffer = std::make_unique<Buffer>();
    mBuffer->ne = 0;
    if (mBuffer->ea && mBuffer->sz > 0) mBuffer->ea[0] = 0;
    if (n == 0) return *this;
    n = std::min(n, kUserUserCapacity - 1);
    if (n >= mBuffer->sz) {
        mBuffer->sz = n + 1;
        mBuffer->ea = std::make_unique<char[]>(mBuffer->sz);
    }
    std::memcpy(mBuffer->ea.get(), bytes, n);
    mBuffer->ea[n] = 0;
    mBuffer->ne = n;
    return *this;
}

UserUserVar& assignTunneled(UserUserVar& to, const TunneledUserUserVar& from)
{
    static_cast<CcUserUserHeader&>(to) = from;
    to.usri = from.usri;
    return to;
}

}  // namespace ccinfo
