#pragma once
// The shared pattern of every internal and call-control signal class. A class
// names its members once, in their wire order, and this code gives its copy,
// size, byte form (insert and extract), both dumps and its type object:
//
//   class CtiProviderTimerChangeReq : public SdlSignal {
//       CTI_SIGNAL(CtiProviderTimerChangeReq, SdlSignal, 0x8000)
//       CtiAsyncResp mAsyncResp = 0;
//       CTI_UINT mCtiRequestTimer = 0;
//       static constexpr auto wire() { return CtiSig::raw<8>(&Self::mAsyncResp, &Self::mCtiRequestTimer); }
//       static constexpr auto dump() { return CtiSig::dump("Async Response=", &Self::mAsyncResp, "Timer=", &Self::mCtiRequestTimer); }
//   };
//   CTI_REGISTER(CtiProviderTimerChangeReq);          // in the family unit, in order
//
// wire(): the payload after the 140-byte header, as segments:
//   raw<Size>(items...)  one block in the 32-bit in-memory layout: every item
//                        aligned to its size (at most 4), padding and bytes
//                        after a text's terminator written 0; Size, when
//                        given, is checked at compile time.
//   fields(items...)     one item after the other, variable lengths counted.
//   form(seg, seg...)    segments one after the other.
// Items: a member pointer (its form follows from its type), slot<N>() (N
// bytes that carry no value, e.g. a pointer or handle slot), at(&A::b, &B::c)
// for a member of a member. No wire(): the header alone travels.
// dump(): the stream dump as literal texts, members, lengthOf(&m) and
// callables (sink, signal); bufferDump(): the same for a class that writes
// its buffer dump itself (numbers by the buffer's hex flag, bools T/F).
// static constexpr uint32_t kDataSize, or a member statedDataSize(): a
// dataSize() other than the bytes written. Classes with the same payload share it through a plain base
// struct that holds the members, wire() and dump(). New value types get
// their form by specialising Raw<T> (raw block), Field<T> (field-wise) and
// DumpValue<T>, or Record<T> for a struct of known members. Secrets (secret strings and byte arrays) never reach a dump (a
// compile error) and travel as zeros: their slot keeps its size.
// Readers are bounded: a length or count past the bytes left or above its
// member's capacity fails the whole signal.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlSignal.h"
#include "signals/ccvalues/DVNString.h"

// ---------------------------------------------------------------- types

enum class CtiCreate { kNew, kNull };

// The type object of a signal class: registers (name, kind) and builds a
// default instance, or none for a type that is not rebuilt by name.
template <class S>
class CtiSignalType : public SdlSignalType {
public:
    explicit CtiSignalType(const char* name, CtiCreate creation = CtiCreate::kNew)
        : CtiSignalType(name, std::is_base_of_v<SdlTimer, S> ? kTimerSignal : kStandardSignal, creation)
    {
    }
    CtiSignalType(const char* name, SignalType kind, CtiCreate creation = CtiCreate::kNew)
        : SdlSignalType(name, kind), mCreation(creation)
    {
    }
    SdlSignal* create() const override { return mCreation == CtiCreate::kNew ? new S() : nullptr; }
    bool creates() const { return mCreation == CtiCreate::kNew; }

private:
    CtiCreate mCreation;
};

// Type object definitions, one per class, in the family unit in the order of
// registration: CTI_REGISTER(Cls[, kind][, CtiCreate::kNull]) registers the
// class name; CTI_REGISTER_AS(Cls, "name"[, ...]) a name unlike it.
#define CTI_REGISTER(Cls, ...) CtiSignalType<Cls> Cls::myType{#Cls __VA_OPT__(, ) __VA_ARGS__}
#define CTI_REGISTER_AS(Cls, name, ...) CtiSignalType<Cls> Cls::myType{name __VA_OPT__(, ) __VA_ARGS__}

namespace CtiSig {

// ---------------------------------------------------------------- value kinds

template <unsigned N> constexpr unsigned apiStringCapacity(const CCtiApiString<N>*) { return N; }
template <unsigned N> constexpr unsigned apiUnicodeCapacity(const CCtiApiUnicodeString<N>*) { return N; }
template <unsigned N> constexpr unsigned byteArrayCapacity(const CCtiApiByteArray<N>*) { return N; }
template <class C, unsigned N> constexpr unsigned ctiStringCapacity(const CTIString<C, N>*) { return N; }
template <unsigned N> constexpr unsigned ctiUnicodeCapacity(const CTIUnicodeString<N>*) { return N; }

template <class T> concept ApiString = requires { apiStringCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept ApiUnicode = requires { apiUnicodeCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept ByteArray = requires { byteArrayCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept CtiText = requires { ctiStringCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept CtiUnicodeText = requires { ctiUnicodeCapacity(static_cast<const T*>(nullptr)); };

template <class T> struct IsSecretT : std::false_type {};
template <unsigned N> struct IsSecretT<CCtiApiSecretString<N>> : std::true_type {};
template <unsigned N> struct IsSecretT<CCtiApiSecretByteArray<N>> : std::true_type {};
template <class T> concept Secret = IsSecretT<T>::value;

template <class T> concept Number = std::is_integral_v<T> || std::is_enum_v<T>;
template <class T> concept TwoWords =
    std::is_same_v<T, CCtiApiDeviceHandle> || std::is_same_v<T, CCtiApiLineHandle> ||
    std::is_same_v<T, CCtiApiCallHandle> || std::is_same_v<T, CCtiApiGlobalCallHandle>;

// Wire and dump of a value type owned elsewhere: specialise Record<T> with
// static wire() (and dump()) the way a signal class declares them.
template <class T> struct Record {};
template <class T> concept OwnWire = requires { T::wire(); };
template <class T> concept RecordWire = requires { Record<T>::wire(); };
template <class T> concept HasWire = OwnWire<T> || RecordWire<T>;
template <class T>
constexpr auto wireOf()
{
    if constexpr (OwnWire<T>) return T::wire();
    else return Record<T>::wire();
}

constexpr size_t alignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }

// ---------------------------------------------------------------- items

template <class C, class T>
struct Member {
    T C::*m;
    using Type = T;
    const T& of(const C& s) const { return s.*m; }
    T& of(C& s) const { return s.*m; }
};

template <class C, class A, class T>
struct Path {
    A C::*outer;
    T A::*inner;
    using Type = T;
    const T& of(const C& s) const { return (s.*outer).*inner; }
    T& of(C& s) const { return (s.*outer).*inner; }
};

template <size_t N>
struct Slot {
    static constexpr size_t kSize = N;
};
template <size_t N>
constexpr Slot<N> slot() { return {}; }

template <class C, class T>
constexpr Member<C, T> item(T C::*m) { return {m}; }
template <class I>
constexpr I item(I i) { return i; }

template <class C, class A, class T>
constexpr Path<C, A, T> at(A C::*outer, T A::*inner) { return {outer, inner}; }

template <class I> concept MemberItem = requires { typename I::Type; };

// ---------------------------------------------------------------- raw codecs

// Form of a value inside a raw block: size, alignment, put (exactly size
// bytes) and get (bounded; false fails the signal).
template <class T> struct Raw;

template <Number T>
struct Raw<T> {
    static constexpr size_t size = sizeof(T);
    static constexpr size_t align = sizeof(T) < 4 ? sizeof(T) : 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        if constexpr (std::is_same_v<T, bool>) w.put8(v ? 1 : 0);
        else if constexpr (sizeof(T) == 1) w.put8(static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 2) w.put16(static_cast<uint16_t>(v));
        else if constexpr (sizeof(T) == 4) w.put32(static_cast<uint32_t>(v));
        else w.put64(static_cast<uint64_t>(v));
    }
    static bool get(SdlByteReader& r, T& v)
    {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b;
            if (!r.get8(b)) return false;
            v = b != 0;
        } else if constexpr (sizeof(T) == 1) {
            uint8_t b;
            if (!r.get8(b)) return false;
            v = static_cast<T>(b);
        } else if constexpr (sizeof(T) == 2) {
            uint16_t b;
            if (!r.get16(b)) return false;
            v = static_cast<T>(b);
        } else if constexpr (sizeof(T) == 4) {
            uint32_t b;
            if (!r.get32(b)) return false;
            v = static_cast<T>(b);
        } else {
            uint64_t b;
            if (!r.get64(b)) return false;
            v = static_cast<T>(b);
        }
        return true;
    }
};

// What the counted codecs need of an API string or byte array: its capacity,
// its raw slot (length word, the capacity, padding to 4), the length of its
// value, how it is emptied, and its length once n bytes have been read in.
template <class T> struct Counted;
template <ApiString T>
struct Counted<T> {
    static constexpr unsigned N = apiStringCapacity(static_cast<const T*>(nullptr));
    static constexpr size_t slot = alignUp(4 + N + 1, 4);   // N + 1 characters: the text, then zeros
    static uint32_t length(const T& v) { return static_cast<uint32_t>(strnlen(v.mData, std::min<uint32_t>(v.mLength, N))); }
    static void clear(T& v)
    {
        v.reset();
        std::memset(v.mData, 0, sizeof v.mData);
    }
    static CTI_UINT lengthRead(const T& v, uint32_t n) { return static_cast<CTI_UINT>(strnlen(v.mData, n)); }
};
template <ByteArray T>
struct Counted<T> {
    static constexpr unsigned N = byteArrayCapacity(static_cast<const T*>(nullptr));
    static constexpr size_t slot = alignUp(4 + N, 4);
    static uint32_t length(const T& v) { return v.length(); }
    static void clear(T& v) { v.reset(); }
    static CTI_UINT lengthRead(const T&, uint32_t n) { return n; }
};
template <class T> concept CountedValue = (ApiString<T> || ByteArray<T>) && !Secret<T>;

// Secrets keep their slot and carry zeros; a reader leaves them empty.
template <Secret T>
struct Raw<T> {
    static constexpr size_t size = Counted<T>::slot;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const T&) { w.putZeros(size); }
    static bool get(SdlByteReader& r, T& v)
    {
        wipe(v);
        return r.skip(size);
    }
    static void wipe(T& v)
    {
        if constexpr (requires { v.clear(); }) v.clear();
        else v.reset();
    }
};

// Length word, the value, zeros to the end of the slot.
template <CountedValue T>
struct Raw<T> {
    using C = Counted<T>;
    static constexpr size_t size = C::slot;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        uint32_t n = C::length(v);
        w.put32(n);
        w.putBytes(v.mData, n);
        w.putZeros(size - 4 - n);
    }
    static bool get(SdlByteReader& r, T& v)
    {
        uint32_t n;
        if (!r.get32(n) || n > C::N) return false;
        C::clear(v);
        if (!r.getBytes(v.mData, n) || !r.skip(size - 4 - n)) return false;
        v.mLength = C::lengthRead(v, n);
        return true;
    }
};

// Count, N + 1 four-byte characters.
template <ApiUnicode T>
struct Raw<T> {
    static constexpr unsigned N = apiUnicodeCapacity(static_cast<const T*>(nullptr));
    static constexpr size_t size = 4 + 4 * (N + 1);
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        uint32_t n = static_cast<uint32_t>(wcsnlen(v.mData, std::min<uint32_t>(v.mLength, N)));
        w.put32(n);
        for (uint32_t i = 0; i < n; ++i) w.put32(static_cast<uint32_t>(v.mData[i]));
        w.putZeros(4 * (N + 1 - n));
    }
    static bool get(SdlByteReader& r, T& v)
    {
        uint32_t n;
        if (!r.get32(n) || n > N) return false;
        v.reset();
        std::wmemset(v.mData, 0, N + 1);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t c;
            if (!r.get32(c)) return false;
            v.mData[i] = static_cast<wchar_t>(c);
        }
        if (!r.skip(4 * (N + 1 - n))) return false;
        v.mLength = static_cast<CTI_UINT>(wcsnlen(v.mData, n));
        return true;
    }
};

template <TwoWords T>
struct Raw<T> {
    static constexpr size_t size = 8;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        CTI_ULONG words[2];
        std::memcpy(words, &v, sizeof words);
        w.put32(words[0]);
        w.put32(words[1]);
    }
    static bool get(SdlByteReader& r, T& v)
    {
        CTI_ULONG words[2];
        if (!r.get32(words[0]) || !r.get32(words[1])) return false;
        std::memcpy(&v, words, sizeof words);
        return true;
    }
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
};

// The name reference is written 0 and ignored on receipt.
template <>
struct Raw<SdlProcessId> {
    static constexpr size_t size = SdlProcessId::kImageSize;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const SdlProcessId& v) { v.writeImage(w); }
    static bool get(SdlByteReader& r, SdlProcessId& v) { return v.readImage(r); }
};

template <class T, size_t K>
struct Raw<T[K]> {
    static constexpr size_t size = K * Raw<T>::size;
    static constexpr size_t align = Raw<T>::align;
    static void put(SdlByteWriter& w, const T (&v)[K])
    {
        if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, char>) w.putBytes(v, K);
        else for (const T& e : v) Raw<T>::put(w, e);
    }
    static bool get(SdlByteReader& r, T (&v)[K])
    {
        if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, char>) return r.getBytes(v, K);
        for (T& e : v)
            if (!Raw<T>::get(r, e)) return false;
        return true;
    }
};

template <HasWire T>
struct Raw<T> {
    static constexpr auto seg = wireOf<T>();
    static constexpr size_t size = decltype(seg)::kSize;
    static constexpr size_t align = decltype(seg)::kAlign;
    static void put(SdlByteWriter& w, const T& v) { seg.put(w, v); }
    static bool get(SdlByteReader& r, T& v) { return seg.get(r, v); }
};

template <class I> struct RawItem;
template <MemberItem I>
struct RawItem<I> {
    using Codec = Raw<std::remove_cv_t<typename I::Type>>;
    static constexpr size_t size = Codec::size;
    static constexpr size_t align = Codec::align;
    template <class S> static void put(SdlByteWriter& w, const I& i, const S& s) { Codec::put(w, i.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const I& i, S& s) { return Codec::get(r, i.of(s)); }
};
template <size_t N>
struct RawItem<Slot<N>> {
    static constexpr size_t size = N;
    static constexpr size_t align = N >= 4 ? 4 : N == 0 ? 1 : N;
    template <class S> static void put(SdlByteWriter& w, const Slot<N>&, const S&) { w.putZeros(N); }
    template <class S> static bool get(SdlByteReader& r, const Slot<N>&, S&) { return r.skip(N); }
};

// ---------------------------------------------------------------- field-wise codecs

void putCounted(SdlByteWriter& w, const char* data, size_t n);
// Reads a 32-bit length and that many bytes; false when they run past the end.
bool getCounted(SdlByteReader& r, std::string& bytes);

// Every field codec states kLeast, the fewest bytes its form takes: what
// bounds a count read from the wire.
template <class T> struct Field : Raw<T> {
    static constexpr size_t kLeast = Raw<T>::size;
};

// Length word and exactly that many characters or bytes; a length above the
// capacity fails the signal.
template <CountedValue T>
struct Field<T> {
    using C = Counted<T>;
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v) { putCounted(w, reinterpret_cast<const char*>(v.mData), C::length(v)); }
    static bool get(SdlByteReader& r, T& v)
    {
        C::clear(v);
        uint32_t n;
        if (!r.get32(n) || n > C::N || !r.getBytes(v.mData, n)) return false;
        v.mLength = C::lengthRead(v, n);
        return true;
    }
};

// Withheld: a zero length; what a peer sends is skipped and not kept.
template <Secret T>
struct Field<T> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T&) { w.put32(0); }
    static bool get(SdlByteReader& r, T& v)
    {
        Raw<T>::wipe(v);
        uint32_t n;
        return r.get32(n) && r.skip(n);
    }
};

template <>
struct Field<std::string> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const std::string& v) { SdlSignal::insert(w, v); }
    static bool get(SdlByteReader& r, std::string& v) { return SdlSignal::extract(r, v); }
};

// Up to the first NUL, at most the capacity; the rest is consumed.
template <CtiText T>
struct Field<T> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v) { putCounted(w, v.mString.data(), v.mString.size()); }
    static bool get(SdlByteReader& r, T& v)
    {
        std::string bytes;
        if (!getCounted(r, bytes)) return false;
        v = bytes.c_str();
        return true;
    }
};

// The UTF-8 form; the text read is cut to the capacity.
std::string wideToUTF8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);
template <CtiUnicodeText T>
struct Field<T> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        std::string u = wideToUTF8(v.mString);
        putCounted(w, u.data(), u.size());
    }
    static bool get(SdlByteReader& r, T& v)
    {
        std::string bytes;
        if (!getCounted(r, bytes)) return false;
        v = utf8ToWide(bytes);
        return true;
    }
};

// A text too long for its 16-bit length word, cut to kMaxShortText bytes: traced.
constexpr size_t kMaxShortText = 0xFFFF;
void traceTextCut(size_t length);

// 16-bit length and the bytes; a longer text is cut to fit, with a trace line.
template <class T> requires std::is_base_of_v<DVNString, T>
struct Field<T> {
    static constexpr size_t kLeast = 2;
    static void put(SdlByteWriter& w, const T& v)
    {
        size_t n = v.length();
        if (n > kMaxShortText) {
            traceTextCut(n);
            n = kMaxShortText;
        }
        w.put16(static_cast<uint16_t>(n));
        w.putBytes(v.c_str(), n);
    }
    static bool get(SdlByteReader& r, T& v)
    {
        uint16_t n;
        if (!r.get16(n)) return false;
        std::string bytes(n, '\0');
        if (!r.getBytes(bytes.data(), n)) return false;
        v = bytes.c_str();
        return true;
    }
};

template <>
struct Field<std::map<std::string, std::string>> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const std::map<std::string, std::string>& v) { SdlSignal::insert(w, v); }
    static bool get(SdlByteReader& r, std::map<std::string, std::string>& v) { return SdlSignal::extract(r, v); }
};

// Count and the elements; a count that the bytes left cannot hold fails
// before anything is allocated, and elements are kept as they are read, so
// memory follows the bytes received.
template <class E>
struct Field<std::vector<E>> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const std::vector<E>& v)
    {
        w.put32(static_cast<uint32_t>(v.size()));
        for (const E& e : v) Field<E>::put(w, e);
    }
    static bool get(SdlByteReader& r, std::vector<E>& v)
    {
        uint32_t n;
        v.clear();
        if (!r.get32(n) || n > r.remaining() / std::max<size_t>(Field<E>::kLeast, 1)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            E e{};
            if (!Field<E>::get(r, e)) return false;
            v.push_back(std::move(e));
        }
        return true;
    }
};

template <HasWire T>
struct Field<T> {
    static constexpr auto seg = wireOf<T>();
    static constexpr size_t kLeast = decltype(seg)::kLeast;
    static void put(SdlByteWriter& w, const T& v) { seg.put(w, v); }
    static bool get(SdlByteReader& r, T& v) { return seg.get(r, v); }
};

template <class I> struct FieldItem;
template <MemberItem I>
struct FieldItem<I> {
    using Codec = Field<std::remove_cv_t<typename I::Type>>;
    static constexpr size_t kLeast = Codec::kLeast;
    template <class S> static void put(SdlByteWriter& w, const I& i, const S& s) { Codec::put(w, i.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const I& i, S& s) { return Codec::get(r, i.of(s)); }
};
template <size_t N>
struct FieldItem<Slot<N>> {
    static constexpr size_t kLeast = N;
    template <class S> static void put(SdlByteWriter& w, const Slot<N>&, const S&) { w.putZeros(N); }
    template <class S> static bool get(SdlByteReader& r, const Slot<N>&, S&) { return r.skip(N); }
};

// ---------------------------------------------------------------- segments

template <class... I>
struct RawSeg {
    std::tuple<I...> items;

    static constexpr size_t kAlign = std::max({size_t(1), RawItem<I>::align...});
    static constexpr std::array<size_t, sizeof...(I)> kOffsets = [] {
        std::array<size_t, sizeof...(I)> o{};
        size_t at = 0, k = 0;
        ((at = alignUp(at, RawItem<I>::align), o[k++] = at, at += RawItem<I>::size), ...);
        return o;
    }();
    static constexpr size_t kSize = [] {
        size_t at = 0;
        ((at = alignUp(at, RawItem<I>::align) + RawItem<I>::size), ...);
        return alignUp(at, kAlign);
    }();
    static constexpr size_t kLeast = kSize;
    static constexpr bool kFixed = true;

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        const size_t base = w.size();
        std::apply([&](const auto&... it) {
            size_t k = 0;
            ((w.putZeros(base + kOffsets[k++] - w.size()), RawItem<std::decay_t<decltype(it)>>::put(w, it, s)), ...);
        }, items);
        w.putZeros(base + kSize - w.size());
    }
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        if (r.remaining() < kSize) return false;
        const size_t base = r.position();
        bool ok = std::apply([&](const auto&... it) {
            size_t k = 0;
            return ((r.skip(base + kOffsets[k++] - r.position()) && RawItem<std::decay_t<decltype(it)>>::get(r, it, s)) && ...);
        }, items);
        return ok && r.skip(base + kSize - r.position());
    }
};

template <class... I>
struct FieldSeg {
    std::tuple<I...> items;
    static constexpr bool kFixed = false;
    static constexpr size_t kLeast = (size_t(0) + ... + FieldItem<I>::kLeast);

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        std::apply([&](const auto&... it) { (FieldItem<std::decay_t<decltype(it)>>::put(w, it, s), ...); }, items);
    }
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        return std::apply([&](const auto&... it) { return (FieldItem<std::decay_t<decltype(it)>>::get(r, it, s) && ...); },
                          items);
    }
};

template <class... G>
struct Form {
    std::tuple<G...> segs;
    static constexpr bool kFixed = (G::kFixed && ...);
    static constexpr size_t kLeast = (size_t(0) + ... + G::kLeast);
    static constexpr size_t kSize = [] {
        if constexpr ((G::kFixed && ...)) return (G::kSize + ...);
        else return size_t(0);
    }();

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        std::apply([&](const auto&... g) { (g.put(w, s), ...); }, segs);
    }
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        return std::apply([&](const auto&... g) { return (g.get(r, s) && ...); }, segs);
    }
};

template <size_t Expected = 0, class... A>
constexpr auto raw(A... a)
{
    using Seg = RawSeg<decltype(item(a))...>;
    static_assert(Expected == 0 || Seg::kSize == Expected, "raw image size differs from the stated size");
    return Seg{{item(a)...}};
}
template <class... A>
constexpr auto fields(A... a)
{
    return FieldSeg<decltype(item(a))...>{{item(a)...}};
}
template <class... G>
constexpr auto form(G... g)
{
    return Form<G...>{{g...}};
}
template <class G>
constexpr auto asForm(G g)
{
    if constexpr (requires { g.segs; }) return g;
    else return Form<G>{{g}};
}

// ---------------------------------------------------------------- dumps

// Stream dumps: numbers decimal, bools 1 or 0.
struct StreamSink {
    std::ostream& out;
    void text(std::string_view s) { out << s; }
    void u(uint64_t v) { out << v; }
    void i(int64_t v) { out << v; }
    void flag(bool v) { out << (v ? '1' : '0'); }
};

// Buffer dumps: numbers by the buffer's hex flag, bools T or F.
struct BufferSink {
    SdlDumpDataBuffer& buffer;
    void text(std::string_view s)
    {
        if (!s.empty()) buffer.addData(s.data(), static_cast<int>(s.size()));
    }
    void u(uint64_t v)
    {
        if (v <= 0xFFFFFFFFu) buffer.addData(static_cast<unsigned>(v));
        else buffer.addData(static_cast<unsigned long>(v));
    }
    void i(int64_t v)
    {
        if (v >= INT32_MIN && v <= INT32_MAX) buffer.addData(static_cast<int>(v));
        else buffer.addData(static_cast<long>(v));
    }
    void flag(bool v) { buffer.addData(v ? "T" : "F", 1); }
};

// The trace form of a wide text: UTF-8 when its first character is below 128,
// else "0x", the code in hexadecimal and a blank for every character.
std::string wideTraceText(const wchar_t* text, size_t length);

template <class T> struct DumpValue;

template <class K, class T>
void putValue(K& sink, const T& v)
{
    static_assert(!Secret<T>, "a secret never appears in a dump: dump lengthOf() instead");
    if constexpr (std::is_same_v<T, bool>) sink.flag(v);
    else if constexpr (std::is_enum_v<T>) putValue(sink, static_cast<std::underlying_type_t<T>>(v));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) sink.i(v);
    else if constexpr (std::is_integral_v<T>) sink.u(v);
    else if constexpr (ApiString<T>) sink.text(std::string_view(v.mData, Counted<T>::length(v)));
    else if constexpr (ApiUnicode<T>) sink.text(wideTraceText(v.mData, std::min<uint32_t>(v.mLength, Raw<T>::N)));
    else if constexpr (TwoWords<T>) {
        CTI_ULONG words[2];
        std::memcpy(words, &v, sizeof words);
        sink.u(words[0]);
        sink.text("|");
        sink.u(words[1]);
    } else if constexpr (std::is_same_v<T, SdlProcessId>) {
        sink.u(v.mSdlNodeId);
        sink.text(":");
        sink.u(v.mSdlAppId);
        sink.text(":");
        sink.u(v.mSdlProcessNumber);
        sink.text(":");
        sink.u(v.mSdlProcessInstance);
    } else if constexpr (std::is_same_v<T, std::string>) sink.text(std::string_view(v.c_str()));
    else if constexpr (CtiText<T>) sink.text(v.mString);
    else if constexpr (CtiUnicodeText<T>) sink.text(v.toUTF8(false));
    else if constexpr (std::is_base_of_v<DVNString, T>) sink.text(v.c_str());
    else DumpValue<T>::put(sink, v);
}

template <class I>
struct LengthOf {
    I member;
};
template <class A>
constexpr auto lengthOf(A a)
{
    return LengthOf<decltype(item(a))>{item(a)};
}

template <class K, class S, class I>
void putItem(K& sink, const S& s, const I& it)
{
    if constexpr (std::is_same_v<I, const char*>) sink.text(it);
    else if constexpr (MemberItem<I>) putValue(sink, it.of(s));
    else if constexpr (requires { it.member; }) sink.u(it.member.of(s).length());
    else it(sink, s);
}

template <class... I>
struct Dump {
    std::tuple<I...> items;
    template <class K, class S>
    void put(K& sink, const S& s) const
    {
        std::apply([&](const auto&... it) { (putItem(sink, s, it), ...); }, items);
    }
};

template <class A>
constexpr auto dumpItem(A a)
{
    if constexpr (std::is_convertible_v<A, const char*>) return static_cast<const char*>(a);
    else return item(a);
}
template <class... A>
constexpr auto dump(A... a)
{
    return Dump<decltype(dumpItem(a))...>{{dumpItem(a)...}};
}

// ---------------------------------------------------------------- class operations

template <class S>
void insert(const S& s, SdlByteWriter& w)
{
    s.insertHeader(w);
    if constexpr (OwnWire<S>) {
        static constexpr auto f = asForm(S::wire());
        f.put(w, s);
    }
}

template <class S>
bool extract(S& s, SdlByteReader& r)
{
    if (!s.extractHeader(r)) return false;
    if constexpr (OwnWire<S>) {
        static constexpr auto f = asForm(S::wire());
        if (!f.get(r, s)) {
            r.fail();
            return false;
        }
    }
    return true;
}

template <class S>
uint32_t dataSize(const S& s)
{
    if constexpr (requires { S::kDataSize; }) {
        return S::kDataSize;
    } else if constexpr (requires { s.statedDataSize(); }) {
        return s.statedDataSize();
    } else if constexpr (!OwnWire<S>) {
        return SdlSignal::kHeaderSize;
    } else if constexpr (decltype(asForm(S::wire()))::kFixed) {
        return SdlSignal::kHeaderSize + static_cast<uint32_t>(decltype(asForm(S::wire()))::kSize);
    } else {
        SdlByteWriter w;   // the bytes a variable form writes
        insert(s, w);
        return static_cast<uint32_t>(w.size());
    }
}

template <class S>
void dumpStream(const S& s, std::ostream& out)
{
    if constexpr (requires { S::dump(); }) {
        StreamSink sink{out};
        S::dump().put(sink, s);
    }
}

template <class S>
void dumpBuffer(const S& s, SdlDumpDataBuffer& b)
{
    if constexpr (requires { S::bufferDump(); }) {
        BufferSink sink{b};
        S::bufferDump().put(sink, s);
    } else {
        s.SdlSignal::dumpData(b);
    }
}

}  // namespace CtiSig

// Inside a signal class: its type object, default construction from it and
// the class operations of the pattern, with its trace flag.
#define CTI_SIGNAL(Cls, Base, flag)                                                            \
public:                                                                                        \
    typedef Cls Self;                                                                          \
    static CtiSignalType<Cls> myType;                                                          \
    Cls() : Base(myType) {}                                                                    \
    SdlSignal* createCopy() const override { return new Cls(*this); }                          \
    uint32_t traceFlag() const override { return flag; }                                       \
    void dumpData(std::ostream& out) const override { CtiSig::dumpStream(*this, out); }        \
    void dumpData(SdlDumpDataBuffer& buffer) const override { CtiSig::dumpBuffer(*this, buffer); } \
    uint32_t dataSize() const override { return CtiSig::dataSize(*this); }                     \
    void insert(SdlByteWriter& out) const override { CtiSig::insert(*this, out); }             \
    bool extract(SdlByteReader& in) override { return CtiSig::extract(*this, in); }
