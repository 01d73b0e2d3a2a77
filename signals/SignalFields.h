#pragma once
// The shared pattern of every internal and call-control signal class. A class
// names its members once, in their wire order, and this code gives its copy,
// size, byte form (insert and extract), both dumps and its type object:
//
//   class CtiProviderTimerChangeReq : public SdlSignal {
//       CTI_SIGNAL(CtiProviderTimerChangeReq, SdlSignal, 0x8000)
//       CtiAsyncResp mAsyncResp = 0;
//       CTI_UINT mCtiRequestTimer = 0;
//       template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mCtiRequestTimer); }
//       template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, "Timer=", &S::mCtiRequestTimer); }
//   };
//   CTI_REGISTER(CtiProviderTimerChangeReq);          // in the family unit, in order
//
// The lists are templates over Self (members named through S), so a unit that
// only includes the class instantiates none of them: only the family unit,
// which compiles the class's operations, does. Plain structs, Record<T> and
// codec helpers name their members the same way (template <class S = Type>),
// and a list that names another list does so through S (S::wire()): a list
// whose members are not named through S is built in every unit that reads
// its header.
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
// The engine (items, segments, dumps, class operations) is the runtime's
// Sdl/runtime/SdlFieldList.h; this file adds the call-control value types
// and keeps the CtiSig names signal classes are written with.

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
#include "Sdl/runtime/SdlFieldList.h"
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
// The class operations are defined there too, once: the class's vtable and
// its byte form and dumps are compiled in that unit alone, not in every unit
// that makes or sends the signal.
#define CTI_REGISTER(Cls, ...) \
    CTI_SIGNAL_OPERATIONS(Cls) CtiSignalType<Cls> Cls::myType{#Cls __VA_OPT__(, ) __VA_ARGS__}
#define CTI_REGISTER_AS(Cls, name, ...) \
    CTI_SIGNAL_OPERATIONS(Cls) CtiSignalType<Cls> Cls::myType{name __VA_OPT__(, ) __VA_ARGS__}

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

template <class T> concept TwoWords =
    std::is_same_v<T, CCtiApiDeviceHandle> || std::is_same_v<T, CCtiApiLineHandle> ||
    std::is_same_v<T, CCtiApiCallHandle> || std::is_same_v<T, CCtiApiGlobalCallHandle>;

// Wire and dump of a value type owned elsewhere: specialise Record<T> with
// static wire() (and dump()) the way a signal class declares them.
template <class T> struct Record {};

template <class T> struct Raw;
template <class T> struct Field;
template <class T> struct DumpValue;

// The codec family of call-control signals, as the engine sees it.
struct Codecs {
    template <class T> using Raw = CtiSig::Raw<T>;
    template <class T> using Field = CtiSig::Field<T>;
    template <class T> using Record = CtiSig::Record<T>;
    template <class T> using DumpValue = CtiSig::DumpValue<T>;
};

using SdlFields::alignUp;
using SdlFields::at;
using SdlFields::form;
using SdlFields::item;
using SdlFields::lengthOf;
using SdlFields::MemberItem;
using SdlFields::Number;
using SdlFields::OwnWire;
using SdlFields::slot;
using SdlFields::asForm;
using SdlFields::insert;
using SdlFields::extract;
using SdlFields::dataSize;
using SdlFields::dumpStream;
using SdlFields::dumpBuffer;
template <class T> concept HasWire = SdlFields::HasWire<Codecs, T>;

// ---------------------------------------------------------------- raw codecs

// A value type without a form of its own here takes the engine's.
template <class T> struct Raw : SdlFields::Raw<Codecs, T> {};

// What the counted codecs need of an API string or byte array: its capacity,
// its raw slot (length word, the capacity, padding to 4), the length of its
// value, how it is emptied, and its length once n bytes have been read in.
template <class T> struct Counted;
template <ApiString T>
struct Counted<T> {
    static constexpr unsigned N = apiStringCapacity(static_cast<const T*>(nullptr));
    static constexpr size_t slot = alignUp(4 + N + 1, 4);   // N + 1 characters: the text, then zeros
    static uint32_t length(const T& v) { return static_cast<uint32_t>(strnlen(v.mData, std::min<uint32_t>(v.mLength, N))); }
    // The string zeroes every element it may have held.
    static void clear(T& v) { v.reset(); }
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
        v.noteWritten(n);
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
        v.noteWritten(n);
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
    SDL_READ_STEP static bool get(SdlByteReader& r, T& v)
    {
        CTI_ULONG words[2];
        if (!r.get32(words[0]) || !r.get32(words[1])) return false;
        std::memcpy(&v, words, sizeof words);
        return true;
    }
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
};

// ---------------------------------------------------------------- field-wise codecs

void putCounted(SdlByteWriter& w, const char* data, size_t n);
// Reads a 32-bit length and that many bytes; false when they run past the end.
bool getCounted(SdlByteReader& r, std::string& bytes);

template <class T> struct Field : SdlFields::Field<Codecs, T> {};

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
        if (!r.get32(n) || n > C::N) return false;
        v.noteWritten(n);
        if (!r.getBytes(v.mData, n)) return false;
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

// Up to the first NUL, at most the capacity; the rest is consumed.
template <CtiText T>
struct Field<T> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v) { putCounted(w, v.mString.data(), v.mString.size()); }
    static bool get(SdlByteReader& r, T& v)
    {
        std::string_view bytes;
        if (!r.getCountedView(bytes)) return false;
        constexpr size_t N = ctiStringCapacity(static_cast<const T*>(nullptr));
        v.assignMeasured(bytes.data(), CtiBase::boundedLength(bytes.data(), bytes.size(), N));
        return true;
    }
};

// The UTF-8 form; the text read is cut to the capacity.
std::string wideToUTF8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);
void utf8ToWide(std::string_view text, std::wstring& out, size_t most);
template <CtiUnicodeText T>
struct Field<T> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const T& v)
    {
        std::string u = wideToUTF8(v.mString);
        putCounted(w, u.data(), u.size());
    }
    // Decoded in place, no further than the capacity, and cut at its first NUL.
    static bool get(SdlByteReader& r, T& v)
    {
        std::string_view bytes;
        if (!r.getCountedView(bytes)) return false;
        if (bytes.empty()) {
            v.clear();
            return true;
        }
        utf8ToWide(bytes, v.mString, ctiUnicodeCapacity(static_cast<const T*>(nullptr)));
        v.mString.resize(wcsnlen(v.mString.data(), v.mString.size()));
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
// ---------------------------------------------------------------- segments

template <size_t Expected = 0, class... A>
constexpr auto raw(A... a)
{
    return SdlFields::raw<Codecs, Expected>(a...);
}
template <class... A>
constexpr auto fields(A... a)
{
    return SdlFields::fields<Codecs>(a...);
}

// ---------------------------------------------------------------- dumps

using SdlFields::BufferSink;
using SdlFields::StreamSink;

// The trace form of a wide text: UTF-8 when its first character is below 128,
// else "0x", the code in hexadecimal and a blank for every character.
std::string wideTraceText(const wchar_t* text, size_t length);

template <class K, class T>
void putValue(K& sink, const T& v)
{
    SdlFields::putValue<Codecs>(sink, v);
}
template <class... A>
constexpr auto dump(A... a)
{
    return SdlFields::dump<Codecs>(a...);
}

template <class T> struct DumpValue;
template <Secret T>
struct DumpValue<T> {
    static_assert(!Secret<T>, "a secret never appears in a dump: dump lengthOf() instead");
};
template <ApiString T>
struct DumpValue<T> {
    template <class K> static void put(K& sink, const T& v) { sink.text(std::string_view(v.mData, Counted<T>::length(v))); }
};
template <ApiUnicode T>
struct DumpValue<T> {
    template <class K>
    static void put(K& sink, const T& v)
    {
        sink.text(wideTraceText(v.mData, std::min<uint32_t>(v.mLength, Raw<T>::N)));
    }
};
template <TwoWords T>
struct DumpValue<T> {
    template <class K>
    static void put(K& sink, const T& v)
    {
        CTI_ULONG words[2];
        std::memcpy(words, &v, sizeof words);
        sink.u(words[0]);
        sink.text("|");
        sink.u(words[1]);
    }
};
template <>
struct DumpValue<SdlProcessId> {
    template <class K> static void put(K& sink, const SdlProcessId& v) { SdlFields::putPid(sink, v, SdlFields::PidOrder::kNodeFirst); }
};
template <CtiText T>
struct DumpValue<T> {
    template <class K> static void put(K& sink, const T& v) { sink.text(v.mString); }
};
template <CtiUnicodeText T>
struct DumpValue<T> {
    template <class K> static void put(K& sink, const T& v) { sink.text(v.toUTF8(false)); }
};
template <class T> requires std::is_base_of_v<DVNString, T>
struct DumpValue<T> {
    template <class K> static void put(K& sink, const T& v) { sink.text(v.c_str()); }
};

}  // namespace CtiSig

// Inside a signal class: its type object, default construction from it and
// the class operations of the pattern, with its trace flag.
#define CTI_SIGNAL(Cls, Base, flag)                                                            \
public:                                                                                        \
    typedef Cls Self;                                                                          \
    static CtiSignalType<Cls> myType;                                                          \
    Cls() : Base(myType) {}                                                                    \
    SDL_SIGNAL_ALLOCATION(Cls)                                                                 \
    SdlSignal* createCopy() const override;                                                    \
    uint32_t traceFlag() const override { return flag; }                                       \
    void dumpData(std::ostream& out) const override;                                           \
    void dumpData(SdlDumpDataBuffer& buffer) const override;                                   \
    uint32_t dataSize() const override;                                                        \
    void insert(SdlByteWriter& out) const override;                                            \
    bool extract(SdlByteReader& in) override;

// Defined by CTI_REGISTER beside the type object.
#define CTI_SIGNAL_OPERATIONS(Cls)                                                             \
    SdlSignal* Cls::createCopy() const { return new Cls(*this); }                              \
    void Cls::dumpData(std::ostream& out) const { CtiSig::dumpStream(*this, out); }            \
    void Cls::dumpData(SdlDumpDataBuffer& buffer) const { CtiSig::dumpBuffer(*this, buffer); } \
    uint32_t Cls::dataSize() const { return CtiSig::dataSize(*this); }                         \
    void Cls::insert(SdlByteWriter& out) const { CtiSig::insert(*this, out); }                 \
    bool Cls::extract(SdlByteReader& in) { return CtiSig::extract(*this, in); }
