#pragma once
// The field-list mechanism of the codec. A message or an element structure
// is described once, as a list of fields with their offsets, wire forms,
// members and client versions; the shared code below writes it into a frame
// and reads it back, bounded. List order is the order in which variable items
// are appended, so a description states the wire form completely.
//
//   struct QbeMsg_ProviderCloseResponse {
//       using Class = CCtiApiProviderCloseResponse;
//       static constexpr uint32_t kPdu = 10, kFixedPart = 40;
//       static constexpr auto fields = QbeWire::list(QbeWire::word(32, &Class::mApiRequestID));
//   };
//
// An element structure adds `using Value`, `fixedSize(version)` and `fields`
// with offsets from the structure's start.

#include <iterator>
#include <type_traits>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "Sdl/runtime/SdlIndexedItems.h"
#include "qbe/QbeFrameView.h"
#include "qbe/QbeFrameWriter.h"
#include "qbe/QbeTrace.h"

namespace QbeWire {

// A field list, its fields in flat indexed bases; join puts lists one after
// another.
template <class... F>
constexpr auto list(F... f)
{
    return SdlFields::itemList(f...);
}
template <class... L>
constexpr auto join(const L&... lists)
{
    return SdlFields::joinItems(lists...);
}

// Client versions a field exists for: from <= version < below.
struct Versions {
    uint32_t from = 0;
    uint32_t below = 0xFFFFFFFFu;
    constexpr bool has(uint32_t v) const { return v >= from && v < below; }
};
constexpr Versions kAll{};
constexpr Versions since(uint32_t v) { return {v, 0xFFFFFFFFu}; }
constexpr Versions before(uint32_t v) { return {0, v}; }

// How a boolean word is written and read: 0xFFFFFFFF for true and true only
// when all bits are set; or written 1/0; or read true when non-zero.
enum class BoolForm { AllBits, OneZero, NonZero };

// Value changes on the way out (for example a number sent plus one).
using WordMap = uint32_t (*)(uint32_t value, uint32_t version);

template <class C, class V>
struct WordField {
    uint32_t off;
    V C::*m;
    Versions ver;
    WordMap map;
    // The map's reverse, for a client reading what a map wrote.
    WordMap unmap = nullptr;
};
template <class C>
struct BoolField {
    uint32_t off;
    bool C::*m;
    Versions ver;
    BoolForm form;
};
// What a limit does to an item above it: refuse the message before anything
// is read, or read it cut to capacity and report the code once the whole
// request is built.
enum class LimitAction { Refuse, Report };
// A limit above which the parse fails with code (0: cut at capacity).
struct Limit {
    uint32_t max = 0xFFFFFFFFu;
    uint32_t code = 0;
    LimitAction action = LimitAction::Refuse;
};
// How an empty text goes out: one NUL of size 1, or a reference {position, 0}.
enum class EmptyText { Nul, NoBytes };
template <class C, class S>
struct TextField {
    uint32_t off;
    S C::*m;
    Versions ver;
    uint32_t readMax;
    Limit limit;
    EmptyText empty;
};
template <class C, class S>
struct WideField {
    uint32_t off;
    S C::*m;
    Versions ver;
    uint32_t readMax;
};
template <class C, class S>
struct BytesField {
    uint32_t off;
    S C::*m;
    Versions ver;
    Limit limit;
};
// What an array or structure reference's size covers: its elements with all
// their items, or the elements alone.
enum class ArraySize { ElementsAndItems, ElementsOnly };
template <class E, class C, class V>
struct StructField {
    uint32_t off;
    V C::*m;
    Versions ver;
    ArraySize span = ArraySize::ElementsAndItems;
};
// An element filled from the members of the object itself.
template <class E>
struct SelfStructField {
    uint32_t off;
    Versions ver;
};
// An element laid out inside its owner's fixed part, not referenced.
template <class E, class C, class V>
struct InlineField {
    uint32_t off;
    V C::*m;
    Versions ver;
};
// count null: as many elements as the list holds.
template <class E, class C, class N, class L>
struct ArrayField {
    uint32_t off;
    N C::*count;
    L C::*list;
    Versions ver;
    ArraySize span;
    // At most this many elements are written (the list's first ones).
    uint32_t most = 0xFFFFFFFFu;
    // The room the items after the array need, given the message object:
    // when set, elements are left out from the end until those items fit
    // too (with a trace line), rather than the frame being cut at the array.
    uint32_t (*roomAfter)(const void* message, uint32_t version) = nullptr;
};
// A field written and read only when pred holds for the object (the fixed
// part keeps its zeros otherwise).
template <class T, class F>
struct WhenField {
    bool (*pred)(const T&);
    F field;
};
struct ConstWord {
    uint32_t off;
    uint32_t value;
    Versions ver;
};
// A text that is not a member: "" gives one NUL byte of size 1.
struct ConstText {
    uint32_t off;
    const char* text;
    Versions ver;
};
// An empty wide text: one zero unit.
struct EmptyWide {
    uint32_t off;
    Versions ver;
};
// A reference {position, 0}: an item of no bytes.
struct EmptyItem {
    uint32_t off;
    Versions ver;
};
// An element that is a plain word (a list of numbers): the value itself.
struct SelfWord {
    uint32_t off;
};
struct BuildContext;
struct ReadContext;
// A part of a layout no field kind describes, written by hand (base is the
// owner's fixed layout). Reading skips it, or calls the hand-written reverse
// when one is given (it returns 0 or a failing code; a null build writes
// nothing).
template <class C>
struct CustomField {
    void (*build)(BuildContext& c, uint64_t base, const C& object);
    uint32_t (*read)(const ReadContext& c, uint64_t base, C& object) = nullptr;
};

template <class C, class V>
constexpr WordField<C, V> word(uint32_t off, V C::*m, Versions ver = kAll, WordMap map = nullptr,
                               WordMap unmap = nullptr)
{
    return {off, m, ver, map, unmap};
}
template <class C>
constexpr BoolField<C> flag(uint32_t off, bool C::*m, Versions ver = kAll, BoolForm form = BoolForm::AllBits)
{
    return {off, m, ver, form};
}
template <class C, class S>
constexpr TextField<C, S> text(uint32_t off, S C::*m, Versions ver = kAll, uint32_t readMax = 0xFFFFFFFFu)
{
    return {off, m, ver, readMax, {}, EmptyText::Nul};
}
template <class C, class S>
constexpr TextField<C, S> limitedText(uint32_t off, S C::*m, Limit limit)
{
    return {off, m, kAll, 0xFFFFFFFFu, limit, EmptyText::Nul};
}
template <class C, class S>
constexpr TextField<C, S> optionalText(uint32_t off, S C::*m)
{
    return {off, m, kAll, 0xFFFFFFFFu, {}, EmptyText::NoBytes};
}
template <class C, class S>
constexpr WideField<C, S> wide(uint32_t off, S C::*m, Versions ver = kAll, uint32_t readMax = 0xFFFFFFFFu)
{
    return {off, m, ver, readMax};
}
template <class C, class S>
constexpr BytesField<C, S> bytes(uint32_t off, S C::*m, Versions ver = kAll, Limit limit = {})
{
    return {off, m, ver, limit};
}
template <class E, class C, class V>
constexpr StructField<E, C, V> element(uint32_t off, V C::*m, Versions ver = kAll)
{
    return {off, m, ver};
}
template <class E>
constexpr SelfStructField<E> elementOfSelf(uint32_t off, Versions ver = kAll)
{
    return {off, ver};
}
template <class E, class C, class V>
constexpr InlineField<E, C, V> inlined(uint32_t off, V C::*m, Versions ver = kAll)
{
    return {off, m, ver};
}
// A structure whose reference's size covers its fixed part alone.
template <class E, class C, class V>
constexpr StructField<E, C, V> elementOnly(uint32_t off, V C::*m, Versions ver = kAll)
{
    return {off, m, ver, ArraySize::ElementsOnly};
}
template <class E, class C, class N, class L>
constexpr ArrayField<E, C, N, L> array(uint32_t off, N C::*count, L C::*list, Versions ver = kAll,
                                       ArraySize span = ArraySize::ElementsAndItems)
{
    return {off, count, list, ver, span};
}
// An array that leaves room for the items after it (see ArrayField).
template <class E, class C, class N, class L>
constexpr ArrayField<E, C, N, L> fittedArray(uint32_t off, N C::*count, L C::*list, uint32_t most, ArraySize span,
                                             uint32_t (*roomAfter)(const void*, uint32_t))
{
    return {off, count, list, kAll, span, most, roomAfter};
}
constexpr SelfWord selfWord(uint32_t off) { return {off}; }
template <class C>
constexpr CustomField<C> custom(void (*build)(BuildContext&, uint64_t, const C&),
                                uint32_t (*read)(const ReadContext&, uint64_t, C&) = nullptr)
{
    return {build, read};
}
template <class E, class C, class L>
constexpr ArrayField<E, C, uint32_t, L> arrayOfList(uint32_t off, L C::*list, Versions ver = kAll)
{
    return {off, nullptr, list, ver, ArraySize::ElementsAndItems};
}
// The list's first element alone, as an array of one.
template <class E, class C, class L>
constexpr ArrayField<E, C, uint32_t, L> firstOf(uint32_t off, L C::*list, ArraySize span, Versions ver = kAll)
{
    return {off, nullptr, list, ver, span, 1};
}
template <class T, class F>
constexpr WhenField<T, F> when(bool (*pred)(const T&), F field)
{
    return {pred, field};
}
constexpr ConstWord constant(uint32_t off, uint32_t value, Versions ver = kAll) { return {off, value, ver}; }
constexpr ConstText constText(uint32_t off, const char* t, Versions ver = kAll) { return {off, t, ver}; }
constexpr EmptyWide emptyWide(uint32_t off, Versions ver = kAll) { return {off, ver}; }
constexpr EmptyItem emptyItem(uint32_t off, Versions ver = kAll) { return {off, ver}; }

// A view of a record that lies inside its owner's fixed part of Size
// bytes: its fields at the owner's own offsets, placed with inlined(0, ...).
// Lets a message interleave the items of several records in its own order.
template <uint32_t Size, auto... F>
struct Within {
    static constexpr uint32_t fixedSize(uint32_t) { return Size; }
    static constexpr auto fields = list(F...);
};

// The four handles: two words each.
template <class H>
struct HandleWords;
template <>
struct HandleWords<CCtiApiDeviceHandle> {
    static CTI_ULONG& first(CCtiApiDeviceHandle& h) { return h.mCtiHandlerId; }
    static CTI_ULONG& second(CCtiApiDeviceHandle& h) { return h.mApiDeviceId; }
};
template <>
struct HandleWords<CCtiApiLineHandle> {
    static CTI_ULONG& first(CCtiApiLineHandle& h) { return h.mCtiHandlerId; }
    static CTI_ULONG& second(CCtiApiLineHandle& h) { return h.mApiLineId; }
};
template <>
struct HandleWords<CCtiApiCallHandle> {
    static CTI_ULONG& first(CCtiApiCallHandle& h) { return h.mDorvaneId; }
    static CTI_ULONG& second(CCtiApiCallHandle& h) { return h.mCallLegId; }
};
template <>
struct HandleWords<CCtiApiGlobalCallHandle> {
    static CTI_ULONG& first(CCtiApiGlobalCallHandle& h) { return h.mDorvaneId; }
    static CTI_ULONG& second(CCtiApiGlobalCallHandle& h) { return h.mCallId; }
};
template <class C, class H>
struct HandleField {
    uint32_t off;
    H C::*m;
    Versions ver;
};
template <class C, class H>
constexpr HandleField<C, H> handle(uint32_t off, H C::*m, Versions ver = kAll)
{
    return {off, m, ver};
}

// 8-bit texts: the API strings and the counted digit strings.
template <class S>
struct TextTraits {
    static constexpr uint32_t capacity() { return S::maxSize(); }
    static const char* data(const S& s) { return s.c_str(); }
    static uint32_t length(const S& s) { return std::min<uint32_t>(s.length(), capacity()); }
    static void read(const QbeFrameView& v, uint32_t off, uint32_t size, S& out, uint32_t max)
    {
        v.readText(off, size, out, max);
    }
};
template <>
struct TextTraits<CCtiApiNumString> {
    static constexpr uint32_t capacity() { return CCtiApiNumString::kMaxDigits; }
    static const char* data(const CCtiApiNumString& s) { return s; }
    static uint32_t length(const CCtiApiNumString& s) { return static_cast<uint32_t>(strnlen(s, capacity())); }
    static void read(const QbeFrameView& v, uint32_t off, uint32_t size, CCtiApiNumString& out, uint32_t max)
    {
        CCtiApiString<CCtiApiNumString::kMaxDigits> t;
        v.readText(off, size, t, max);
        out = t.c_str();
    }
};

// Byte items: the API byte arrays and call control's user-to-user record,
// whose count is never taken beyond the bytes it holds.
template <class S>
struct BytesTraits {
    static const unsigned char* data(const S& s) { return s.get(); }
    static uint32_t length(const S& s) { return s.length(); }
    static void read(const QbeFrameView& v, uint32_t off, uint32_t size, S& out) { v.readBytes(off, size, out); }
};
template <>
struct BytesTraits<CtiUserToUserData> {
    static const unsigned char* data(const CtiUserToUserData& s) { return s.mData; }
    static uint32_t length(const CtiUserToUserData& s) { return std::min(s.mCount, CtiUserToUserData::kCapacity); }
    static void read(const QbeFrameView& v, uint32_t off, uint32_t size, CtiUserToUserData& out)
    {
        out.mCount = std::min<uint32_t>(size, CtiUserToUserData::kCapacity);
        const uint32_t n = out.mCount;
        if (n && v.validate(off, n) == 0) std::copy_n(v.data() + off, n, out.mData);
    }
};

// ---- Building ----------------------------------------------------------

// Under the sanitizers (the test build) the steps that do not depend on the
// object's type run out of line, once per unit: each field kind of each
// class is then a call with the member's value rather than an instrumented
// copy of the whole step, which is what the units' compile time follows. A
// build without them writes the steps in place.
#if defined(__SANITIZE_ADDRESS__)
#define QBE_WIRE_STEP [[gnu::noinline]] inline
#else
#define QBE_WIRE_STEP inline
#endif

struct BuildContext {
    QbeFrameWriter& w;
    uint32_t version;
};

// Writes the fields of one structure (or a message's fixed part) whose
// fixed layout starts at base and is limit bytes long; fields past limit are
// not part of this version's layout and are skipped.
template <class Fields, class T>
void buildFields(BuildContext& c, uint64_t base, uint32_t limit, const Fields& fields, const T& object);

// What writing a field needs beyond the member's value.
struct BuildSteps {
    BuildContext& c;
    uint64_t base;
    uint32_t limit;

    bool fits(uint32_t off, uint32_t width, const Versions& ver) const
    {
        return ver.has(c.version) && off + width <= limit;
    }
    QBE_WIRE_STEP void ref(uint32_t off, uint32_t at, uint32_t size)
    {
        c.w.put32(base + off, at);
        c.w.put32(base + off + 4, size);
    }
    QBE_WIRE_STEP void word(uint32_t off, const Versions& ver, WordMap map, uint32_t v)
    {
        if (fits(off, 4, ver)) c.w.put32(base + off, map ? map(v, c.version) : v);
    }
    QBE_WIRE_STEP void flag(uint32_t off, const Versions& ver, BoolForm form, bool v)
    {
        if (fits(off, 4, ver)) c.w.put32(base + off, v ? (form == BoolForm::OneZero ? 1u : Qbe::kTrue) : 0u);
    }
    QBE_WIRE_STEP void pair(uint32_t off, const Versions& ver, uint32_t first, uint32_t second)
    {
        if (!fits(off, 8, ver)) return;
        c.w.put32(base + off, first);
        c.w.put32(base + off + 4, second);
    }
    QBE_WIRE_STEP void text(uint32_t off, const Versions& ver, const char* data, uint32_t len, EmptyText empty)
    {
        if (!fits(off, 8, ver)) return;
        uint32_t at;
        if (len == 0 && empty == EmptyText::NoBytes) {
            if (!c.w.cut()) ref(off, c.w.position(), 0);
            return;
        }
        if (c.w.appendText(data, len, at)) ref(off, at, len + 1);
    }
    QBE_WIRE_STEP void wideText(uint32_t off, const Versions& ver, const wchar_t* data, uint32_t len)
    {
        if (fits(off, 16, ver)) wide(off, data, len);
    }
    QBE_WIRE_STEP void wide(uint32_t off, const wchar_t* text, uint32_t len)
    {
        uint32_t at;
        if (!c.w.appendWide(text, len, at)) return;
        ref(off, at, 2 * (len + 1));
        c.w.put32(base + off + 8, len + 1);
        c.w.put32(base + off + 12, 2);
    }
    QBE_WIRE_STEP void bytes(uint32_t off, const Versions& ver, const unsigned char* data, uint32_t n)
    {
        if (!fits(off, 8, ver)) return;
        uint32_t at;
        if (c.w.appendBytes(data, n, at)) ref(off, at, n);
    }
    // A structure's fixed part reserved at the end of the frame (false when
    // the field is not written).
    QBE_WIRE_STEP bool openStructure(uint32_t off, const Versions& ver, uint32_t size, uint32_t& at)
    {
        return fits(off, 12, ver) && c.w.reserve(size, at);
    }
    QBE_WIRE_STEP void closeStructure(uint32_t off, uint32_t at, uint32_t size, ArraySize span)
    {
        ref(off, at, span == ArraySize::ElementsOnly ? size : c.w.position() - at);
        c.w.put32(base + off + 8, size);
    }
    QBE_WIRE_STEP void operator()(const ConstWord& f)
    {
        if (fits(f.off, 4, f.ver)) c.w.put32(base + f.off, f.value);
    }
    QBE_WIRE_STEP void operator()(const ConstText& f)
    {
        text(f.off, f.ver, f.text, static_cast<uint32_t>(std::strlen(f.text)), EmptyText::Nul);
    }
    QBE_WIRE_STEP void operator()(const EmptyWide& f)
    {
        if (fits(f.off, 16, f.ver)) wide(f.off, L"", 0);
    }
    QBE_WIRE_STEP void operator()(const EmptyItem& f)
    {
        if (fits(f.off, 8, f.ver) && !c.w.cut()) ref(f.off, c.w.position(), 0);
    }
};

template <class T>
struct Builder : BuildSteps {
    const T& o;

    using BuildSteps::operator();
    template <class C, class V>
    void operator()(const WordField<C, V>& f)
    {
        word(f.off, f.ver, f.map, static_cast<uint32_t>(o.*f.m));
    }
    template <class C>
    void operator()(const BoolField<C>& f)
    {
        flag(f.off, f.ver, f.form, o.*f.m);
    }
    template <class C, class H>
    void operator()(const HandleField<C, H>& f)
    {
        H h = o.*f.m;
        pair(f.off, f.ver, HandleWords<H>::first(h), HandleWords<H>::second(h));
    }
    template <class C, class S>
    void operator()(const TextField<C, S>& f)
    {
        const S& s = o.*f.m;
        text(f.off, f.ver, TextTraits<S>::data(s), TextTraits<S>::length(s), f.empty);
    }
    template <class C, class S>
    void operator()(const WideField<C, S>& f)
    {
        const S& s = o.*f.m;
        wideText(f.off, f.ver, static_cast<const wchar_t*>(s), std::min<uint32_t>(s.length(), S::maxSize()));
    }
    template <class C, class S>
    void operator()(const BytesField<C, S>& f)
    {
        const S& s = o.*f.m;
        bytes(f.off, f.ver, BytesTraits<S>::data(s), BytesTraits<S>::length(s));
    }
    template <class E, class C, class V>
    void operator()(const InlineField<E, C, V>& f)
    {
        uint32_t size = E::fixedSize(c.version);
        if (fits(f.off, size, f.ver)) buildFields(c, base + f.off, size, E::fields, o.*f.m);
    }
    template <class E, class C, class V>
    void operator()(const StructField<E, C, V>& f)
    {
        structure<E>(f.off, f.ver, o.*f.m, f.span);
    }
    template <class E>
    void operator()(const SelfStructField<E>& f)
    {
        structure<E>(f.off, f.ver, o);
    }
    template <class E, class V>
    void structure(uint32_t off, const Versions& ver, const V& value, ArraySize span = ArraySize::ElementsAndItems)
    {
        uint32_t size = E::fixedSize(c.version), at;
        if (!openStructure(off, ver, size, at)) return;
        buildFields(c, at, size, E::fields, value);
        closeStructure(off, at, size, span);
    }
    template <class C>
    void operator()(const CustomField<C>& f)
    {
        if (f.build) f.build(c, base, o);
    }
    void operator()(const SelfWord& f)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            if (f.off + 4 <= limit) c.w.put32(base + f.off, static_cast<uint32_t>(o));
    }
    template <class P, class F>
    void operator()(const WhenField<P, F>& f)
    {
        if (f.pred(o)) (*this)(f.field);
    }
    // A count above the list it indexes is cut to the list, with a trace line.
    template <class E, class C, class N, class L>
    static uint32_t elementCount(const ArrayField<E, C, N, L>& f, const T& object)
    {
        auto held = std::min<uint32_t>(static_cast<uint32_t>(std::size(object.*f.list)), f.most);
        if (!f.count) return held;
        auto count = static_cast<uint32_t>(object.*f.count);
        if (count <= held) return count;
        QbeTrace::tracef(Qbe::kTraceError, "QBE array count %u above the %u entries held; %u sent", count, held, held);
        return held;
    }
    template <class E, class C, class N, class L>
    void operator()(const ArrayField<E, C, N, L>& f)
    {
        if (!fits(f.off, 16, f.ver)) return;
        const L& list = o.*f.list;
        uint32_t count = c.w.isMeasuring()
                             ? std::min({f.count ? static_cast<uint32_t>(o.*f.count) : ~0u,
                                         static_cast<uint32_t>(std::size(list)), f.most})
                             : elementCount(f, o);
        uint32_t size = E::fixedSize(c.version);
        // Whole elements only: as many as fit with all their items (and
        // with the items after the array, when the array leaves them room).
        uint32_t whole = 0;
        uint64_t need = 0;
        if (!c.w.isMeasuring() && !c.w.cut()) {
            const uint64_t after = f.roomAfter ? f.roomAfter(&o, c.version) : 0;
            const uint64_t room = c.w.room() > after ? c.w.room() - after : 0;
            for (; whole < count; ++whole) {
                QbeFrameWriter m = QbeFrameWriter::measuring();
                BuildContext mc{m, c.version};
                buildFields(mc, 0, size, E::fields, *(std::begin(list) + whole));
                if (need + size + m.position() > room) break;
                need += size + m.position();
            }
        } else if (c.w.isMeasuring()) {
            whole = count;
        }
        uint32_t at = c.w.position();
        if (whole && !c.w.reserve(whole * size, at)) return;
        for (uint32_t i = 0; i < whole; ++i)
            buildFields(c, uint64_t{at} + uint64_t{i} * size, size, E::fields, *(std::begin(list) + i));
        if (c.w.cut()) return;
        ref(f.off, at, f.span == ArraySize::ElementsOnly ? whole * size : c.w.position() - at);
        c.w.put32(base + f.off + 8, whole);
        c.w.put32(base + f.off + 12, size);
        if (whole == count) return;
        if (!f.roomAfter) {
            c.w.markCut();
            return;
        }
        QbeTrace::tracef(Qbe::kTraceError, "QBE array of %u elements: the last %u left out so the frame fits", count,
                         count - whole);
    }
};

template <class Fields, class T>
void buildFields(BuildContext& c, uint64_t base, uint32_t limit, const Fields& fields, const T& object)
{
    Builder<T> b{{c, base, limit}, object};
    fields.each(b);
}

// The bytes the items of fields take (their words go nowhere).
template <class Fields, class T>
uint32_t measure(const Fields& fields, const T& object, uint32_t version, uint32_t limit)
{
    QbeFrameWriter m = QbeFrameWriter::measuring();
    BuildContext c{m, version};
    buildFields(c, 0, limit, fields, object);
    return m.position();
}

// ---- Reading -------------------------------------------------------------

struct ReadContext {
    const QbeFrameView& v;
    uint32_t version;
};

// Checks (check true) or reads (check false) the fields of one structure
// whose fixed layout starts at base. Checking validates every item a field
// refers to and the limits; reading fills the object and validates items as
// it goes (an item outside the variable part ends the read). Returns 0 or the
// first failing code.
template <class Fields, class T>
uint32_t readFields(const ReadContext& c, uint64_t base, const Fields& fields, T& object, bool check);

// What reading a field needs beyond the member it fills.
struct ReadSteps {
    const ReadContext& c;
    uint64_t base;
    bool check;
    uint32_t result = 0;
    // A code reported once the whole object is read (LimitAction::Report).
    uint32_t reported = 0;

    // A message's own fields start at offset 0; an element's lie elsewhere.
    bool inMessageFixedPart() const { return base == 0; }
    // Fixed-part words of a message read 0 past its fixed part; words of an
    // element read 0 past the bytes received.
    QBE_WIRE_STEP uint32_t at(uint32_t off) const
    {
        uint64_t p = base + off;
        return inMessageFixedPart() ? c.v.fixedWord(static_cast<uint32_t>(p)) : c.v.word(p);
    }
    bool live(const Versions& ver) const { return result == 0 && ver.has(c.version); }
    QBE_WIRE_STEP bool item(uint32_t off, uint32_t sizeOff = 4)
    {
        result = c.v.validate(at(off), at(off + sizeOff));
        return result == 0;
    }
    // Whether a word field is read, and its value.
    QBE_WIRE_STEP bool word(uint32_t off, const Versions& ver, WordMap unmap, uint32_t& out) const
    {
        if (!live(ver) || check) return false;
        const uint32_t w = at(off);
        out = unmap ? unmap(w, c.version) : w;
        return true;
    }
    QBE_WIRE_STEP bool flag(uint32_t off, const Versions& ver, BoolForm form, bool& out) const
    {
        if (!live(ver) || check) return false;
        const uint32_t w = at(off);
        out = form == BoolForm::AllBits ? w == Qbe::kTrue : (form == BoolForm::NonZero ? w != 0 : w == 1);
        return true;
    }
    QBE_WIRE_STEP bool pair(uint32_t off, const Versions& ver, uint32_t& first, uint32_t& second) const
    {
        if (!live(ver) || check) return false;
        first = at(off);
        second = at(off + 4);
        return true;
    }
    // Whether a text is read: the limit checked, its item validated; over
    // tells that the text is cut and its code reported.
    QBE_WIRE_STEP bool textItem(uint32_t off, const Versions& ver, const Limit& limit, bool& over)
    {
        if (!live(ver)) return false;
        over = limit.code && at(off + 4) > limit.max;
        if (over && limit.action == LimitAction::Refuse) {
            result = limit.code;
            return false;
        }
        return item(off) && !check;
    }
    QBE_WIRE_STEP bool bytesItem(uint32_t off, const Versions& ver, const Limit& limit)
    {
        if (!live(ver) || !item(off)) return false;
        if (limit.code && at(off + 4) > limit.max) {
            result = limit.code;
            return false;
        }
        return !check;
    }
    // The offset of a referenced structure to read (0: none, or not read).
    QBE_WIRE_STEP uint32_t structureAt(uint32_t refOff, const Versions& ver)
    {
        if (!live(ver) || !item(refOff)) return 0;
        return at(refOff);
    }
    void operator()(const ConstWord&) {}
    void operator()(const ConstText&) {}
    void operator()(const EmptyWide&) {}
    void operator()(const EmptyItem&) {}
};

template <class T>
struct Reader : ReadSteps {
    T& o;

    using ReadSteps::operator();
    template <class C, class V>
    void operator()(const WordField<C, V>& f)
    {
        uint32_t w;
        if (word(f.off, f.ver, f.unmap, w)) o.*f.m = static_cast<V>(w);
    }
    template <class C>
    void operator()(const BoolField<C>& f)
    {
        bool v;
        if (flag(f.off, f.ver, f.form, v)) o.*f.m = v;
    }
    template <class C, class H>
    void operator()(const HandleField<C, H>& f)
    {
        H& h = o.*f.m;
        uint32_t first, second;
        if (!pair(f.off, f.ver, first, second)) return;
        HandleWords<H>::first(h) = first;
        HandleWords<H>::second(h) = second;
    }
    template <class C, class S>
    void operator()(const TextField<C, S>& f)
    {
        bool over = false;
        if (!textItem(f.off, f.ver, f.limit, over)) return;
        TextTraits<S>::read(c.v, at(f.off), at(f.off + 4), o.*f.m,
                            std::min<uint32_t>(f.readMax, TextTraits<S>::capacity()));
        if (over) reported = f.limit.code;
    }
    template <class C, class S>
    void operator()(const WideField<C, S>& f)
    {
        if (live(f.ver) && item(f.off) && !check)
            c.v.readWide(at(f.off), at(f.off + 4), at(f.off + 8), o.*f.m, std::min<uint32_t>(f.readMax, S::maxSize()));
    }
    template <class C, class S>
    void operator()(const BytesField<C, S>& f)
    {
        if (bytesItem(f.off, f.ver, f.limit)) BytesTraits<S>::read(c.v, at(f.off), at(f.off + 4), o.*f.m);
    }
    template <class E, class C, class V>
    void operator()(const InlineField<E, C, V>& f)
    {
        if (live(f.ver)) result = readFields(c, base + f.off, E::fields, o.*f.m, check);
    }
    template <class E, class C, class V>
    void operator()(const StructField<E, C, V>& f)
    {
        structure<E>(f.off, f.ver, o.*f.m);
    }
    template <class E>
    void operator()(const SelfStructField<E>& f)
    {
        structure<E>(f.off, f.ver, o);
    }
    template <class E, class V>
    void structure(uint32_t refOff, const Versions& ver, V& value)
    {
        const uint32_t off = structureAt(refOff, ver);
        if (off == 0) return;   // no structure, or not read
        result = readFields(c, off, E::fields, value, check);
        if constexpr (requires { E::traceRead(value); })
            if (!check && result == 0) E::traceRead(value);
    }
    template <class P, class F>
    void operator()(const WhenField<P, F>& f)
    {
        if (f.pred(o)) (*this)(f.field);
    }
    template <class E, class C, class N, class L>
    void operator()(const ArrayField<E, C, N, L>& f)
    {
        if (!live(f.ver) || !item(f.off)) return;
        uint32_t off = at(f.off), count = at(f.off + 8), size = at(f.off + 12);
        L& list = o.*f.list;
        uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(std::size(list)));
        for (uint32_t i = 0; i < n && result == 0; ++i) {
            uint64_t p = uint64_t{off} + uint64_t{i} * size;
            if (p > 0xFFFFFFFFu || (result = c.v.validate(static_cast<uint32_t>(p), size)) != 0) break;
            result = readFields(c, p, E::fields, *(std::begin(list) + i), check);
        }
        if (!check && result == 0 && f.count) o.*f.count = static_cast<N>(n);
    }
    template <class C>
    void operator()(const CustomField<C>& f)
    {
        if (f.read && result == 0 && !check) result = f.read(c, base, o);
    }
    void operator()(const SelfWord& f)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            if (result == 0 && !check) o = static_cast<T>(at(f.off));
    }
};

template <class Fields, class T>
uint32_t readFields(const ReadContext& c, uint64_t base, const Fields& fields, T& object, bool check)
{
    Reader<T> r{{c, base, check}, object};
    fields.each(r);
    return r.result ? r.result : r.reported;
}

}  // namespace QbeWire
