#pragma once
// The field kinds of the codec's field lists, the functions that make them,
// and how each kind of member is seen as words, texts and bytes. Writing
// and reading them: QbeWireBuild.h and QbeWireRead.h; QbeWire.h has both.

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "Sdl/runtime/SdlIndexedItems.h"
#include "qbe/QbeFrameView.h"

// Under the sanitizers (the test build) the build and read steps that do
// not depend on the object's type run out of line, once per unit: each field
// kind of each class is then a call with the member's value rather than an
// instrumented copy of the whole step, which is what the units' compile time
// follows. A build without them writes the steps in place.
#if defined(__SANITIZE_ADDRESS__)
#define QBE_WIRE_STEP [[gnu::noinline]] inline
#else
#define QBE_WIRE_STEP [[gnu::always_inline]] inline
#endif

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

}  // namespace QbeWire
