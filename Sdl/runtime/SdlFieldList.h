#pragma once
// The field-list engine every signal layer builds on. A signal class names
// its members once, in wire order, and the engine gives its byte form
// (insert and extract), its data size and its dumps:
//
//   template <class S = Self> static constexpr auto wire() { return SdlFields::fields<Codecs>(&S::a, &S::b); }
//   template <class S = Self> static constexpr auto bufferDump() { return SdlFields::dump<Codecs>(" A: ", &S::a); }
//
// Segments:
//   raw<C, Size>(items...)  one block in the 32-bit in-memory layout: every
//                           item aligned to its size (at most 4), padding
//                           written 0; Size, when given, is checked at
//                           compile time.
//   fields<C>(items...)     one item after the other, variable lengths counted.
//   form(seg, seg...)       segments one after the other.
// Items: a member pointer (its form follows from its type), slot<N>() (N
// bytes that carry no value), at(&A::b, &B::c) for a member of a member,
// withheld() (a counted value that travels empty and is skipped on receipt),
// fixedText<N>(&m) (a text in a zero-filled field of N bytes, raw blocks only).
// Dump items: literal texts, members, lengthOf(&m), when(test, items...),
// nonZero(&m, items...), choice(&flag, yes, no), hexFromHere(), another
// dump, and callables (sink, signal).
//
// C is the codec family of a layer: a struct naming the templates Raw<T>,
// Field<T>, Record<T> and DumpValue<T>. A layer's templates derive from the
// engine's (SdlFields::Raw<C, T>, SdlFields::Field<C, T>) and specialise
// them for its own value types; numbers, bools, enums, arrays, process ids,
// std::string, text maps, sequences and records with a wire() are the
// engine's. Readers are bounded: a length or count past the bytes left fails
// the whole signal.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlIndexedItems.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

namespace SdlFields {

constexpr size_t alignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }

template <class T> concept Number = std::is_integral_v<T> || std::is_enum_v<T>;
template <class T> concept OwnWire = requires { T::wire(); };
template <class C, class T> concept RecordWire = requires { C::template Record<T>::wire(); };
template <class C, class T> concept HasWire = OwnWire<T> || RecordWire<C, T>;

template <class C, class T>
constexpr auto wireOf()
{
    if constexpr (OwnWire<T>) return T::wire();
    else return C::template Record<T>::wire();
}

// ---------------------------------------------------------------- items

template <class S, class T>
struct Member {
    T S::*m;
    using Type = T;
    const T& of(const S& s) const { return s.*m; }
    T& of(S& s) const { return s.*m; }
};

template <class S, class A, class T>
struct Path {
    A S::*outer;
    T A::*inner;
    using Type = T;
    const T& of(const S& s) const { return (s.*outer).*inner; }
    T& of(S& s) const { return (s.*outer).*inner; }
};

template <size_t N>
struct Slot {
    static constexpr size_t kSize = N;
};
template <size_t N>
constexpr Slot<N> slot() { return {}; }

// A counted value whose place in a field-wise form travels empty.
struct Withheld {};
constexpr Withheld withheld() { return {}; }

template <class S, class T>
constexpr Member<S, T> item(T S::*m) { return {m}; }
template <class I>
constexpr I item(I i) { return i; }

template <class S, class A, class T>
constexpr Path<S, A, T> at(A S::*outer, T A::*inner) { return {outer, inner}; }

template <class I> concept MemberItem = requires { typename I::Type; };

// A text in a field of N bytes: at most N - 1 characters and zeros to the
// end; read back up to its first zero.
template <class S, size_t N>
struct FixedText {
    std::string S::*m;
};
template <size_t N, class S>
constexpr FixedText<S, N> fixedText(std::string S::*m) { return {m}; }

// ---------------------------------------------------------------- raw codecs

// Form of a value inside a raw block: size, alignment, put (exactly size
// bytes) and get (bounded; false fails the signal).
template <class C, class T> struct Raw;

template <class C, Number T>
struct Raw<C, T> {
    static constexpr size_t size = sizeof(T);
    static constexpr size_t align = sizeof(T) < 4 ? sizeof(T) : 4;
    using Word = std::conditional_t<sizeof(T) == 1, uint8_t,
                 std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    static void put(SdlByteWriter& w, const T& v)
    {
        if constexpr (std::is_same_v<T, bool>) w.put8(v ? 1 : 0);
        else if constexpr (sizeof(T) == 1) w.put8(static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 2) w.put16(static_cast<uint16_t>(v));
        else if constexpr (sizeof(T) == 4) w.put32(static_cast<uint32_t>(v));
        else w.put64(static_cast<uint64_t>(v));
    }
    SDL_READ_STEP static bool get(SdlByteReader& r, T& v)
    {
        Word b;
        bool ok;
        if constexpr (sizeof(T) == 1) ok = r.get8(b);
        else if constexpr (sizeof(T) == 2) ok = r.get16(b);
        else if constexpr (sizeof(T) == 4) ok = r.get32(b);
        else ok = r.get64(b);
        if (!ok) return false;
        if constexpr (std::is_same_v<T, bool>) v = b != 0;
        else v = static_cast<T>(b);
        return true;
    }
};

// The name reference is written 0 and ignored on receipt.
template <class C>
struct Raw<C, SdlProcessId> {
    static constexpr size_t size = SdlProcessId::kImageSize;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const SdlProcessId& v) { v.writeImage(w); }
    static bool get(SdlByteReader& r, SdlProcessId& v) { return v.readImage(r); }
};

template <class C, class T, size_t K>
struct Raw<C, T[K]> {
    using E = typename C::template Raw<T>;
    static constexpr bool kBytes = std::is_same_v<T, unsigned char> || std::is_same_v<T, char>;
    static constexpr size_t size = K * E::size;
    static constexpr size_t align = E::align;
    static void put(SdlByteWriter& w, const T (&v)[K])
    {
        if constexpr (kBytes) w.putBytes(v, K);
        else for (const T& e : v) E::put(w, e);
    }
    static bool get(SdlByteReader& r, T (&v)[K])
    {
        if constexpr (kBytes) return r.getBytes(v, K);
        for (T& e : v)
            if (!E::get(r, e)) return false;
        return true;
    }
};

template <class C, class T> requires HasWire<C, T>
struct Raw<C, T> {
    static constexpr auto seg = wireOf<C, T>();
    static constexpr size_t size = decltype(seg)::kSize;
    static constexpr size_t align = decltype(seg)::kAlign;
    static void put(SdlByteWriter& w, const T& v) { seg.put(w, v); }
    static bool get(SdlByteReader& r, T& v) { return seg.get(r, v); }
};

// Under the sanitizers (the test build) a member's codec runs out of line,
// one function per codec and value type: a list of a hundred members is then
// a hundred calls rather than a hundred instrumented codecs written out in
// place, which is what a family unit's compile time and code size follow.
// A build without them writes the codecs in place, as the signal path wants.
#if defined(__SANITIZE_ADDRESS__)
#define SDL_FIELD_CODEC [[gnu::noinline]]
#else
#define SDL_FIELD_CODEC inline
#endif
template <class Codec, class T>
SDL_FIELD_CODEC void putMember(SdlByteWriter& w, const T& v)
{
    Codec::put(w, v);
}
template <class Codec, class T>
SDL_FIELD_CODEC bool getMember(SdlByteReader& r, T& v)
{
    return Codec::get(r, v);
}

template <class C, class I> struct RawItem;
template <class C, MemberItem I>
struct RawItem<C, I> {
    using Codec = typename C::template Raw<std::remove_cv_t<typename I::Type>>;
    static constexpr size_t size = Codec::size;
    static constexpr size_t align = Codec::align;
    template <class S> static void put(SdlByteWriter& w, const I& i, const S& s) { putMember<Codec>(w, i.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const I& i, S& s) { return getMember<Codec>(r, i.of(s)); }
};
template <class C, size_t N>
struct RawItem<C, Slot<N>> {
    static constexpr size_t size = N;
    static constexpr size_t align = N >= 4 ? 4 : N == 0 ? 1 : N;
    template <class S> static void put(SdlByteWriter& w, const Slot<N>&, const S&) { w.putZeros(N); }
    template <class S> static bool get(SdlByteReader& r, const Slot<N>&, S&) { return r.skip(N); }
};

template <class C, class S, size_t N>
struct RawItem<C, FixedText<S, N>> {
    static constexpr size_t size = N;
    static constexpr size_t align = 1;
    template <class D> static void put(SdlByteWriter& w, const FixedText<S, N>& i, const D& d)
    {
        const std::string& t = d.*i.m;
        w.putFixedText(t.c_str(), N - 1);
        w.putZeros(1);
    }
    template <class D> static bool get(SdlByteReader& r, const FixedText<S, N>& i, D& d)
    {
        char field[N];
        if (!r.getBytes(field, N)) return false;
        (d.*i.m).assign(field, strnlen(field, N));
        return true;
    }
};

// ---------------------------------------------------------------- field-wise codecs

// Every field codec states kLeast, the fewest bytes its form takes: what
// bounds a count read from the wire. A value without a field form of its
// own travels as its raw block.
template <class C, class T>
struct Field : C::template Raw<T> {
    static constexpr size_t kLeast = C::template Raw<T>::size;
};

template <class C>
struct Field<C, std::string> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const std::string& v) { SdlSignal::insert(w, v); }
    static bool get(SdlByteReader& r, std::string& v) { return SdlSignal::extract(r, v); }
};

template <class C>
struct Field<C, std::map<std::string, std::string>> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const std::map<std::string, std::string>& v) { SdlSignal::insert(w, v); }
    static bool get(SdlByteReader& r, std::map<std::string, std::string>& v) { return SdlSignal::extract(r, v); }
};

// Count and the elements; a count that the bytes left cannot hold fails
// before anything is allocated, and elements are kept as they are read, so
// memory follows the bytes received.
template <class C, class Seq, class E>
struct SequenceField {
    using Codec = typename C::template Field<E>;
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const Seq& v)
    {
        w.put32(static_cast<uint32_t>(v.size()));
        for (const E& e : v) Codec::put(w, e);
    }
    static bool get(SdlByteReader& r, Seq& v)
    {
        uint32_t n;
        v.clear();
        if (!r.get32(n) || n > r.remaining() / std::max<size_t>(Codec::kLeast, 1)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            E e{};
            if (!Codec::get(r, e)) return false;
            v.push_back(std::move(e));
        }
        return true;
    }
};
template <class C, class E>
struct Field<C, std::vector<E>> : SequenceField<C, std::vector<E>, E> {};
template <class C, class E>
struct Field<C, std::list<E>> : SequenceField<C, std::list<E>, E> {};

template <class C, class T> requires HasWire<C, T>
struct Field<C, T> {
    static constexpr auto seg = wireOf<C, T>();
    static constexpr size_t kLeast = decltype(seg)::kLeast;
    static void put(SdlByteWriter& w, const T& v) { seg.put(w, v); }
    static bool get(SdlByteReader& r, T& v) { return seg.get(r, v); }
};

template <class C, class I> struct FieldItem;
template <class C, MemberItem I>
struct FieldItem<C, I> {
    using Codec = typename C::template Field<std::remove_cv_t<typename I::Type>>;
    static constexpr size_t kLeast = Codec::kLeast;
    template <class S> static void put(SdlByteWriter& w, const I& i, const S& s) { putMember<Codec>(w, i.of(s)); }
    template <class S> static bool get(SdlByteReader& r, const I& i, S& s) { return getMember<Codec>(r, i.of(s)); }
};
template <class C, size_t N>
struct FieldItem<C, Slot<N>> {
    static constexpr size_t kLeast = N;
    template <class S> static void put(SdlByteWriter& w, const Slot<N>&, const S&) { w.putZeros(N); }
    template <class S> static bool get(SdlByteReader& r, const Slot<N>&, S&) { return r.skip(N); }
};
template <class C>
struct FieldItem<C, Withheld> {
    static constexpr size_t kLeast = 4;
    template <class S> static void put(SdlByteWriter& w, const Withheld&, const S&) { w.put32(0); }
    template <class S> static bool get(SdlByteReader& r, const Withheld&, S&)
    {
        uint32_t n;
        return r.get32(n) && r.skip(n);
    }
};

// ---------------------------------------------------------------- segments

template <class C, class... I>
struct RawSeg {
    Items<I...> items;

    static constexpr size_t kAlign = std::max({size_t(1), RawItem<C, I>::align...});
    static constexpr std::array<size_t, sizeof...(I)> kOffsets = [] {
        std::array<size_t, sizeof...(I)> o{};
        size_t at = 0, k = 0;
        ((at = alignUp(at, RawItem<C, I>::align), o[k++] = at, at += RawItem<C, I>::size), ...);
        return o;
    }();
    static constexpr size_t kSize = [] {
        size_t at = 0;
        ((at = alignUp(at, RawItem<C, I>::align) + RawItem<C, I>::size), ...);
        return alignUp(at, kAlign);
    }();
    static constexpr size_t kLeast = kSize;
    static constexpr bool kFixed = true;

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        const size_t base = w.size();
        putItems(w, s, base, std::index_sequence_for<I...>{});
        w.putZeros(base + kSize - w.size());
    }
    // The block is taken whole and its items read from a reader of its own,
    // which the compiler keeps in registers across the items.
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        const char* bytes;
        if (!r.getView(bytes, kSize)) return false;
        SdlByteReader block(bytes, kSize);
        return getItems(block, s, 0, std::index_sequence_for<I...>{});
    }

private:
    template <class S, size_t... K>
    void putItems(SdlByteWriter& w, const S& s, size_t base, std::index_sequence<K...>) const
    {
        ((w.putZeros(base + kOffsets[K] - w.size()), RawItem<C, I>::put(w, items.ItemAt<K, I>::item, s)), ...);
    }
    template <class S, size_t... K>
    bool getItems(SdlByteReader& r, S& s, size_t base, std::index_sequence<K...>) const
    {
        return ((r.skip(base + kOffsets[K] - r.position()) && RawItem<C, I>::get(r, items.ItemAt<K, I>::item, s)) && ...);
    }
};

template <class C, class... I>
struct FieldSeg {
    Items<I...> items;
    static constexpr bool kFixed = false;
    static constexpr size_t kLeast = (size_t(0) + ... + FieldItem<C, I>::kLeast);

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        putItems(w, s, std::index_sequence_for<I...>{});
    }
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        return getItems(r, s, std::index_sequence_for<I...>{});
    }

private:
    template <class S, size_t... K>
    void putItems(SdlByteWriter& w, const S& s, std::index_sequence<K...>) const
    {
        (FieldItem<C, I>::put(w, items.ItemAt<K, I>::item, s), ...);
    }
    template <class S, size_t... K>
    bool getItems(SdlByteReader& r, S& s, std::index_sequence<K...>) const
    {
        return (FieldItem<C, I>::get(r, items.ItemAt<K, I>::item, s) && ...);
    }
};

template <class... G>
struct Form {
    Items<G...> segs;
    static constexpr bool kFixed = (G::kFixed && ...);
    static constexpr size_t kLeast = (size_t(0) + ... + G::kLeast);
    static constexpr size_t kSize = [] {
        if constexpr ((G::kFixed && ...)) return (G::kSize + ...);
        else return size_t(0);
    }();

    template <class S>
    void put(SdlByteWriter& w, const S& s) const
    {
        putSegs(w, s, std::index_sequence_for<G...>{});
    }
    template <class S>
    bool get(SdlByteReader& r, S& s) const
    {
        return getSegs(r, s, std::index_sequence_for<G...>{});
    }

private:
    template <class S, size_t... K>
    void putSegs(SdlByteWriter& w, const S& s, std::index_sequence<K...>) const
    {
        (segs.ItemAt<K, G>::item.put(w, s), ...);
    }
    template <class S, size_t... K>
    bool getSegs(SdlByteReader& r, S& s, std::index_sequence<K...>) const
    {
        return (segs.ItemAt<K, G>::item.get(r, s) && ...);
    }
};

template <class C, size_t Expected = 0, class... A>
constexpr auto raw(A... a)
{
    using Seg = RawSeg<C, decltype(item(a))...>;
    static_assert(Expected == 0 || Seg::kSize == Expected, "raw image size differs from the stated size");
    return Seg{Items<decltype(item(a))...>(item(a)...)};
}
template <class C, class... A>
constexpr auto fields(A... a)
{
    return FieldSeg<C, decltype(item(a))...>{Items<decltype(item(a))...>(item(a)...)};
}
template <class... G>
constexpr auto form(G... g)
{
    return Form<G...>{Items<G...>(g...)};
}
template <class G>
constexpr auto asForm(G g)
{
    if constexpr (requires { g.segs; }) return g;
    else return Form<G>{Items<G>(g)};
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

// The one type dispatch of a dump: numbers, bools and enums by the sink,
// std::string as its text, every other type by the family's DumpValue<T>.
template <class C, class K, class T>
void putValue(K& sink, const T& v)
{
    if constexpr (std::is_same_v<T, bool>) sink.flag(v);
    else if constexpr (std::is_enum_v<T>) putValue<C>(sink, static_cast<std::underlying_type_t<T>>(v));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) sink.i(v);
    else if constexpr (std::is_integral_v<T>) sink.u(v);
    else if constexpr (std::is_same_v<T, std::string>) sink.text(std::string_view(v.c_str()));
    else C::template DumpValue<T>::put(sink, v);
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

template <class C, class K, class S, class I>
void putItem(K& sink, const S& s, const I& it)
{
    if constexpr (std::is_same_v<I, const char*>) sink.text(it);
    else if constexpr (MemberItem<I>) putValue<C>(sink, it.of(s));
    else if constexpr (requires { it.member; }) sink.u(it.member.of(s).length());
    else if constexpr (requires { it.put(sink, s); }) it.put(sink, s);   // a dump inside a dump
    else it(sink, s);
}

template <class C, class... I>
struct Dump {
    Items<I...> items;
    template <class K, class S>
    void put(K& sink, const S& s) const
    {
        putItems(sink, s, std::index_sequence_for<I...>{});
    }

private:
    template <class K, class S, size_t... N>
    void putItems(K& sink, const S& s, std::index_sequence<N...>) const
    {
        (putItem<C>(sink, s, items.ItemAt<N, I>::item), ...);
    }
};

template <class A>
constexpr auto dumpItem(A a)
{
    if constexpr (std::is_convertible_v<A, const char*>) return static_cast<const char*>(a);
    else return item(a);
}
template <class C, class... A>
constexpr auto dump(A... a)
{
    return Dump<C, decltype(dumpItem(a))...>{Items<decltype(dumpItem(a))...>(dumpItem(a)...)};
}

// The items after the test, only when test(signal) holds.
template <class C, class P, class... R>
constexpr auto when(P test, R... rest)
{
    return [test, d = dump<C>(rest...)](auto& sink, const auto& s) {
        if (test(s)) d.put(sink, s);
    };
}

// The items after the member, only when the member is not zero.
template <class C, class A, class... R>
constexpr auto nonZero(A member, R... rest)
{
    return when<C>([m = item(member)](const auto& s) { return m.of(s) != 0; }, rest...);
}

// One of two texts, by a flag member.
template <class A>
constexpr auto choice(A member, const char* yes, const char* no)
{
    return [m = item(member), yes, no](auto& sink, const auto& s) { sink.text(m.of(s) ? yes : no); };
}

// From here on the buffer writes its numbers in hexadecimal, and stays so.
constexpr auto hexFromHere()
{
    return [](auto& sink, const auto&) {
        if constexpr (requires { sink.buffer; }) sink.buffer.mHex = true;
    };
}

// Which part of a process id a dump writes first; the other parts follow
// as process number and instance, colon-separated.
enum class PidOrder { kAppFirst, kNodeFirst };
template <class K>
void putPid(K& sink, const SdlProcessId& v, PidOrder order)
{
    const bool appFirst = order == PidOrder::kAppFirst;
    sink.u(appFirst ? v.mSdlAppId : v.mSdlNodeId);
    sink.text(":");
    sink.u(appFirst ? v.mSdlNodeId : v.mSdlAppId);
    sink.text(":");
    sink.u(v.mSdlProcessNumber);
    sink.text(":");
    sink.u(v.mSdlProcessInstance);
}

// A layer's trace function, called with the dump buffer and the members named.
template <class F, class... A>
constexpr auto call(F fn, A... members)
{
    return [fn, ms = std::tuple{item(members)...}](auto& sink, const auto& s) {
        std::apply([&](const auto&... m) { fn(sink.buffer, m.of(s)...); }, ms);
    };
}

// ---------------------------------------------------------------- class operations

// A class that states kNoHeader travels as its payload alone, without the
// header image; it states its dataSize too.
template <class S> concept Headerless = requires { S::kNoHeader; };

template <class S>
void insert(const S& s, SdlByteWriter& w)
{
    if constexpr (!Headerless<S>) s.insertHeader(w);
    if constexpr (OwnWire<S>) {
        static constexpr auto f = asForm(S::wire());
        f.put(w, s);
    }
}

template <class S>
bool extract(S& s, SdlByteReader& r)
{
    if constexpr (!Headerless<S>)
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

}  // namespace SdlFields
