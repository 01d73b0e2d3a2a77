#pragma once
// Values of the station family: the device and line event filters, the
// application's address, media capabilities, the user-to-user string, and
// the readers a peer's station signals need beyond the shared ones: a text
// longer than its member is read whole and cut in the value, and a count in
// front of a fixed array is clamped to the array.

#include <cstdint>
#include <cstring>
#include <string>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/CtiMediaCapabilities.h"
#include "signals/SignalFields.h"
#include "signals/SignalsPlxrTypes.h"

// An event filter of Bits bits in two 32-bit words; bit n in word n / 32.
// Unlike CtiBitMask it also has a raw form.
template <unsigned Bits>
struct CtiEventFilterMask {
    static_assert(Bits > 0 && Bits <= 64);
    uint32_t words[2] = {0, 0};

    bool isOn(unsigned bit) const { return bit < Bits && (words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void set(unsigned bit, bool on = true)
    {
        if (bit >= Bits) return;
        if (on) words[bit / 32] |= 1u << (bit % 32);
        else words[bit / 32] &= ~(1u << (bit % 32));
    }
    // '1' or '0' per bit, the highest bit first.
    std::string toString() const
    {
        std::string s(Bits, '0');
        for (unsigned b = 0; b < Bits; ++b)
            if (isOn(b)) s[Bits - 1 - b] = '1';
        return s;
    }
    bool operator==(const CtiEventFilterMask&) const = default;
};
typedef CtiEventFilterMask<34u> StationDeviceFilterBitmap;

// The application's address: IPv4, IPv6 and which of them holds.
enum CtiIpAddrType : uint32_t { IpAddrType_V4 = 0, IpAddrType_V6 = 1, IpAddrType_Both = 2, IpAddrType_Invalid = 3 };
struct IpAddr {
    uint32_t ipv4 = 0;
    unsigned char ipv6[16] = {};
    CtiIpAddrType addrType = IpAddrType_V4;
    template <class S = IpAddr> static constexpr auto wire() { return CtiSig::raw<24>(&S::ipv4, &S::ipv6, &S::addrType); }

    // A copy takes only the parts its type includes: a new address starts
    // from zeros, an assigned one keeps the parts the new type excludes.
    IpAddr() = default;
    IpAddr(const IpAddr& o) : addrType(o.addrType) { copyParts(o); }
    IpAddr& operator=(const IpAddr& o)
    {
        if (this == &o) return *this;
        addrType = o.addrType;
        copyParts(o);
        return *this;
    }
    bool hasV4() const { return addrType == IpAddrType_V4 || addrType == IpAddrType_Both; }
    bool hasV6() const { return addrType == IpAddrType_V6 || addrType == IpAddrType_Both; }

private:
    void copyParts(const IpAddr& o)
    {
        if (o.hasV4()) ipv4 = o.ipv4;
        if (o.hasV6()) std::memcpy(ipv6, o.ipv6, sizeof ipv6);
    }
};


template <>
struct CtiSig::Record<CCtiApiRTPDestination> {
    template <class S = CCtiApiRTPDestination> static constexpr auto wire()
    {
        return CtiSig::raw<8>(&S::mIpAddr, &S::mRtpPortNumber);
    }
};

// User-to-user information: at most kMax bytes; empty is unset.
struct UserUserStringVar {
    static constexpr size_t kMax = 2559;
    std::string bytes;
    bool operator==(const UserUserStringVar&) const = default;
};

namespace CtiSig {

// A text or wide text of a peer's signal: a length above the capacity
// inside the bytes received is read whole and cut to the capacity.
template <class I>
struct Cut {
    I member;
};
template <class A>
constexpr auto cut(A a)
{
    return Cut<decltype(item(a))>{item(a)};
}

template <class T> struct CutText;
template <ApiString T>
struct CutText<T> {
    static constexpr unsigned N = Counted<T>::N;
    static void keep(T& v, const char* bytes, uint32_t n)
    {
        Counted<T>::clear(v);
        n = std::min<uint32_t>(n, N);
        std::memcpy(v.mData, bytes, n);
        v.noteWritten(n);
        v.mLength = static_cast<CTI_UINT>(strnlen(v.mData, n));
    }
};

template <ByteArray T>
struct CutText<T> {
    static constexpr unsigned N = Counted<T>::N;
    static void keep(T& v, const char* bytes, uint32_t n)
    {
        v.set(reinterpret_cast<const unsigned char*>(bytes), std::min<uint32_t>(n, N));
    }
};

}  // namespace CtiSig

namespace SdlFields {
template <class I>
struct RawItem<CtiSig::Codecs, CtiSig::Cut<I>> {
    using T = std::remove_cv_t<typename I::Type>;
    using Codec = CtiSig::Raw<T>;
    static constexpr size_t size = Codec::size;
    static constexpr size_t align = Codec::align;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::Cut<I>& c, const S& s) { Codec::put(w, c.member.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::Cut<I>& c, S& s)
    {
        T& v = c.member.of(s);
        uint32_t n;
        if (!r.get32(n)) return false;
        if constexpr (CtiSig::ApiUnicode<T>) {
            constexpr unsigned N = Codec::N;
            v.reset();
            std::wmemset(v.mData, 0, N + 1);
            const uint32_t kept = std::min<uint32_t>(n, N);
            v.noteWritten(kept);
            for (uint32_t k = 0; k < N + 1; ++k) {
                uint32_t ch;
                if (!r.get32(ch)) return false;
                if (k < kept) v.mData[k] = static_cast<wchar_t>(ch);
            }
            v.mLength = static_cast<CTI_UINT>(wcsnlen(v.mData, kept));
        } else {
            constexpr uint32_t kArea = size - 4;
            const char* area;
            if (!r.getView(area, kArea)) return false;
            CtiSig::CutText<T>::keep(v, area, std::min<uint32_t>(n, kArea));
        }
        return true;
    }
};
}  // namespace SdlFields

namespace CtiSig {

}  // namespace CtiSig

namespace SdlFields {
template <class I>
struct FieldItem<CtiSig::Codecs, CtiSig::Cut<I>> {
    using T = std::remove_cv_t<typename I::Type>;
    static constexpr size_t kLeast = 4;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::Cut<I>& c, const S& s) { CtiSig::Field<T>::put(w, c.member.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::Cut<I>& c, S& s)
    {
        std::string_view bytes;
        if (!r.getCountedView(bytes)) return false;
        CtiSig::CutText<T>::keep(c.member.of(s), bytes.data(), static_cast<uint32_t>(bytes.size()));
        return true;
    }
};
}  // namespace SdlFields

namespace CtiSig {

// A count of the entries used of a fixed array of Max: read as it comes and
// kept at most Max, so no reader walks past the array.
template <class I, uint32_t Max>
struct Clamped {
    I member;
};
template <uint32_t Max, class A>
constexpr auto clamped(A a)
{
    return Clamped<decltype(item(a)), Max>{item(a)};
}
}  // namespace CtiSig

namespace SdlFields {
template <class I, uint32_t Max>
struct RawItem<CtiSig::Codecs, CtiSig::Clamped<I, Max>> {
    using T = std::remove_cv_t<typename I::Type>;
    using Codec = CtiSig::Raw<T>;
    static constexpr size_t size = Codec::size;
    static constexpr size_t align = Codec::align;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::Clamped<I, Max>& c, const S& s)
    {
        Codec::put(w, static_cast<T>(std::min<uint64_t>(static_cast<uint64_t>(c.member.of(s)), Max)));
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::Clamped<I, Max>& c, S& s)
    {
        T n;
        if (!Codec::get(r, n)) return false;
        c.member.of(s) = static_cast<T>(std::min<uint64_t>(static_cast<uint64_t>(n), Max));
        return true;
    }
};
}  // namespace SdlFields

namespace CtiSig {

// An event filter in a field-wise form: its bit count, then its text, the
// highest bit first. A reader takes the text whole, whatever its length:
// its first Bits characters set the bits from the highest down ('0' clears,
// any other sets), a shorter text leaves the lowest bits clear.
template <unsigned Bits>
struct Field<CtiEventFilterMask<Bits>> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const CtiEventFilterMask<Bits>& v)
    {
        std::string s = v.toString();
        putCounted(w, s.data(), s.size());
    }
    static bool get(SdlByteReader& r, CtiEventFilterMask<Bits>& v)
    {
        v = CtiEventFilterMask<Bits>();
        std::string s;
        if (!getCounted(r, s)) return false;
        for (unsigned k = 0; k < Bits && k < s.size(); ++k) v.set(Bits - 1 - k, s[k] != '0');
        return true;
    }
};
template <unsigned Bits>
struct Raw<CtiEventFilterMask<Bits>> {
    static constexpr size_t size = 8;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const CtiEventFilterMask<Bits>& v)
    {
        w.put32(v.words[0]);
        w.put32(v.words[1]);
    }
    static bool get(SdlByteReader& r, CtiEventFilterMask<Bits>& v) { return r.get32(v.words[0]) && r.get32(v.words[1]); }
};

// 16-bit count and the bytes. A count above the limit is skipped whole, so
// the fields after it still read right, and leaves the string unset.
template <>
struct Field<UserUserStringVar> {
    static constexpr size_t kLeast = 2;
    static void put(SdlByteWriter& w, const UserUserStringVar& v)
    {
        const size_t n = std::min(v.bytes.size(), UserUserStringVar::kMax);
        w.put16(static_cast<uint16_t>(n));
        w.putBytes(v.bytes.data(), n);
    }
    static bool get(SdlByteReader& r, UserUserStringVar& v)
    {
        v.bytes.clear();
        uint16_t n;
        if (!r.get16(n) || n > r.remaining()) return false;
        if (n > UserUserStringVar::kMax) return r.skip(n);
        v.bytes.resize(n);
        return r.getBytes(v.bytes.data(), n);
    }
};

template <unsigned Bits>
struct DumpValue<CtiEventFilterMask<Bits>> {
    template <class K> static void put(K& sink, const CtiEventFilterMask<Bits>& v) { sink.text(v.toString()); }
};

// Dump items: the buffer's hex flag on or off, the text of an address.
inline constexpr auto hexOn = [](auto& sink, const auto&) {
    if constexpr (requires { sink.buffer; }) sink.buffer.mHex = true;
};
inline constexpr auto hexOff = [](auto& sink, const auto&) {
    if constexpr (requires { sink.buffer; }) sink.buffer.mHex = false;
};

// " StationPid=(" node "," application "," process "," instance ")".
template <class K>
void putPidTuple(K& sink, const SdlProcessId& p)
{
    sink.text("(");
    sink.u(p.mSdlNodeId);
    sink.text(",");
    sink.u(p.mSdlAppId);
    sink.text(",");
    sink.u(p.mSdlProcessNumber);
    sink.text(",");
    sink.u(p.mSdlProcessInstance);
    sink.text(")");
}

std::string ipv4Text(uint32_t address);
std::string ipv6Text(const unsigned char (&address)[16]);


// Dump items of the family, each a callable on (sink, signal).
template <class C, class T>
constexpr auto utf8(T C::*m)
{
    return [m](auto& sink, const auto& s) {
        const T& v = s.*m;
        sink.text(wideToUTF8(std::wstring(v.mData, wcsnlen(v.mData, std::min<size_t>(v.mLength, sizeof v.mData / sizeof v.mData[0])))));
    };
}
template <class C>
constexpr auto pidTuple(SdlProcessId C::*m)
{
    return [m](auto& sink, const auto& s) { putPidTuple(sink, s.*m); };
}
// Each used entry followed by ", ".
template <class C, size_t K>
constexpr auto idList(uint32_t C::*count, uint32_t (C::*list)[K])
{
    return [count, list](auto& sink, const auto& s) {
        const uint32_t n = std::min<uint32_t>(s.*count, K);
        for (uint32_t k = 0; k < n; ++k) {
            sink.u((s.*list)[k]);
            sink.text(", ");
        }
    };
}
template <class C>
constexpr auto ipAddr(IpAddr C::*m)
{
    return [m](auto& sink, const auto& s) {
        const IpAddr& a = s.*m;
        sink.text(" ipAddrType=");
        sink.u(a.addrType);
        const bool v4 = a.hasV4();
        const bool v6 = a.hasV6();
        if (v4) sink.text(" ipv4=" + ipv4Text(a.ipv4));
        if (v6) sink.text(" ipv6=" + ipv6Text(a.ipv6));
        if (!v4 && !v6) sink.text(" ipAddr=unknown_ip");
    };
}

}  // namespace CtiSig

// The family's registration table, in order: each type and whether it
// travels between nodes or only between the server's own processes.
struct StationFamilyEntry {
    enum Reach { kNodes, kLocal };
    const SdlSignalType* type;
    Reach reach;
};
const std::vector<StationFamilyEntry>& stationFamilyTypes();
// The names of the family that cross nodes, in registration order.
const std::vector<const char*>& stationSignalNames();
// Lets the station family cross links into this program; true once done.
// Called when the family registers.
bool stationFamilyCrossesLinks();

template <>
struct CtiSig::Record<CCtiApiRTPDestinationV6> {
    template <class S = CCtiApiRTPDestinationV6> static constexpr auto wire()
    {
        return CtiSig::raw<24>(CtiSig::cut(&S::mIpAddr), &S::mRtpPortNumber);
    }
};

template <>
struct CtiSig::Record<CCtiApiMediaResourceID> {
    template <class S = CCtiApiMediaResourceID> static constexpr auto wire() { return CtiSig::raw<4>(&S::mResourceID); }
};

namespace CtiSig {

// SRTP key or salt bytes as the station sends them for the client: carried
// (the client needs them), never dumped.
template <>
struct Raw<SrtpKeyBytes> {
    static constexpr size_t size = SrtpKeyBytes::kSize;
    static constexpr size_t align = 1;
    static void put(SdlByteWriter& w, const SrtpKeyBytes& v) { w.putBytes(v.bytes, size); }
    static bool get(SdlByteReader& r, SrtpKeyBytes& v) { return r.getBytes(v.bytes, size); }
};
template <>
struct DumpValue<SrtpKeyBytes> {
    template <class K>
    static void put(K&, const SrtpKeyBytes&)
    {
        static_assert(sizeof(K) == 0, "key material never appears in a dump");
    }
};

// Key material of a media stream in a field-wise form: its length and the
// bytes. A longer item inside the bytes received is read whole and cut to
// the key's room; the value is wiped with its owner.
template <class I>
struct KeyMaterial {
    I member;
};
template <class A>
constexpr auto keyMaterial(A a)
{
    return KeyMaterial<decltype(item(a))>{item(a)};
}

}  // namespace CtiSig

namespace SdlFields {
template <class I>
struct FieldItem<CtiSig::Codecs, CtiSig::KeyMaterial<I>> {
    using T = std::remove_cv_t<typename I::Type>;
    static_assert(CtiSig::Secret<T>);
    static constexpr size_t kLeast = 4;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::KeyMaterial<I>& k, const S& s)
    {
        const T& v = k.member.of(s);
        CtiSig::putCounted(w, reinterpret_cast<const char*>(v.get()), v.length());
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::KeyMaterial<I>& k, S& s)
    {
        std::string bytes;
        const bool ok = CtiSig::getCounted(r, bytes);
        if (ok) k.member.of(s).set(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
        CtiValue::wipe(bytes.data(), bytes.size());
        return ok;
    }
};
}  // namespace SdlFields

namespace CtiSig {

// Ten records of a field-wise form, used or not, one after the other.
template <class T, size_t K> requires OwnWire<T> && (!decltype(asForm(T::wire()))::kFixed)
struct Field<T[K]> {
    static constexpr size_t kLeast = K * Field<T>::kLeast;
    static void put(SdlByteWriter& w, const T (&v)[K])
    {
        for (const T& e : v) Field<T>::put(w, e);
    }
    static bool get(SdlByteReader& r, T (&v)[K])
    {
        for (T& e : v)
            if (!Field<T>::get(r, e)) return false;
        return true;
    }
};

// Dump items of the family, each a callable on (sink, signal).

// A record's own buffer dump, for a signal that carries it as a member.
template <class C, class R>
constexpr auto nested(R C::*m)
{
    return [m](auto& sink, const auto& s) { R::bufferDump().put(sink, s.*m); };
}
// A record's dumpData of the interface layer, in a buffer dump.
template <class C, class R>
constexpr auto recordDump(R C::*m)
{
    return [m](auto& sink, const auto& s) {
        if constexpr (requires { sink.buffer; }) (s.*m).dumpData(sink.buffer);
    };
}
// A 32-bit value shown as a signed number.
template <class C, class T>
constexpr auto asSigned(T C::*m)
{
    return [m](auto& sink, const auto& s) { sink.i(static_cast<int32_t>(s.*m)); };
}
// The 16 address bytes of an IPv6 address as text.
template <class C>
constexpr auto ipv6Of(CCtiApiIpv6Addr C::*m)
{
    return [m](auto& sink, const auto& s) {
        unsigned char bytes[16] = {};
        (s.*m).assignToByteArray(bytes, sizeof bytes);
        sink.text(ipv6Text(bytes));
    };
}
// Bytes of a data area as text, up to the first zero byte.
template <class C, class T>
constexpr auto dataText(T C::*m)
{
    return [m](auto& sink, const auto& s) {
        const T& v = s.*m;
        sink.text(std::string_view(reinterpret_cast<const char*>(v.get()), strnlen(reinterpret_cast<const char*>(v.get()), v.length())));
    };
}
// The two words of a handle (a member, or a member of a member) joined by ",".
template <class A>
constexpr auto handleWords(A a)
{
    return [m = item(a)](auto& sink, const auto& s) {
        CTI_ULONG words[2];
        std::memcpy(words, &m.of(s), sizeof words);
        sink.u(words[0]);
        sink.text(",");
        sink.u(words[1]);
    };
}

}  // namespace CtiSig
