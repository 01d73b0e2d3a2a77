#pragma once
// Writing a field list into a frame, bounded by the frame writer.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "qbe/QbeFrameWriter.h"
#include "qbe/QbeTrace.h"
#include "qbe/QbeWireFields.h"

namespace QbeWire {

struct BuildContext {
    QbeFrameWriter& w;
    uint32_t version;
};

// Writes the fields of one structure (or a message's fixed part) whose
// fixed layout starts at base and is limit bytes long; fields past limit are
// not part of this version's layout and are skipped.
template <class Fields, class T>
void buildFields(BuildContext& c, uint64_t base, uint32_t limit, const Fields& fields, const T& object);
// The same for a list that is a constant of the program (a message's or an
// element's own): each field's offset, versions and member are then known
// where it is written, not read from the list as the frame is built.
template <const auto& Fields, class T>
void buildFieldsOf(BuildContext& c, uint64_t base, uint32_t limit, const T& object);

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
    QBE_WIRE_STEP void operator()(const WordField<C, V>& f)
    {
        word(f.off, f.ver, f.map, static_cast<uint32_t>(o.*f.m));
    }
    template <class C>
    QBE_WIRE_STEP void operator()(const BoolField<C>& f)
    {
        flag(f.off, f.ver, f.form, o.*f.m);
    }
    template <class C, class H>
    QBE_WIRE_STEP void operator()(const HandleField<C, H>& f)
    {
        H h = o.*f.m;
        pair(f.off, f.ver, HandleWords<H>::first(h), HandleWords<H>::second(h));
    }
    template <class C, class S>
    QBE_WIRE_STEP void operator()(const TextField<C, S>& f)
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
    QBE_WIRE_STEP void operator()(const BytesField<C, S>& f)
    {
        const S& s = o.*f.m;
        bytes(f.off, f.ver, BytesTraits<S>::data(s), BytesTraits<S>::length(s));
    }
    template <class E, class C, class V>
    QBE_WIRE_STEP void operator()(const InlineField<E, C, V>& f)
    {
        uint32_t size = E::fixedSize(c.version);
        if (fits(f.off, size, f.ver)) buildFieldsOf<E::fields>(c, base + f.off, size, o.*f.m);
    }
    template <class E, class C, class V>
    QBE_WIRE_STEP void operator()(const StructField<E, C, V>& f)
    {
        structure<E>(f.off, f.ver, o.*f.m, f.span);
    }
    template <class E>
    QBE_WIRE_STEP void operator()(const SelfStructField<E>& f)
    {
        structure<E>(f.off, f.ver, o);
    }
    template <class E, class V>
    QBE_WIRE_STEP void structure(uint32_t off, const Versions& ver, const V& value, ArraySize span = ArraySize::ElementsAndItems)
    {
        uint32_t size = E::fixedSize(c.version), at;
        if (!openStructure(off, ver, size, at)) return;
        buildFieldsOf<E::fields>(c, at, size, value);
        closeStructure(off, at, size, span);
    }
    template <class C>
    QBE_WIRE_STEP void operator()(const CustomField<C>& f)
    {
        if (f.build) f.build(c, base, o);
    }
    QBE_WIRE_STEP void operator()(const SelfWord& f)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            if (f.off + 4 <= limit) c.w.put32(base + f.off, static_cast<uint32_t>(o));
    }
    template <class P, class F>
    QBE_WIRE_STEP void operator()(const WhenField<P, F>& f)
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
    QBE_WIRE_STEP void operator()(const ArrayField<E, C, N, L>& f)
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
                buildFieldsOf<E::fields>(mc, 0, size, *(std::begin(list) + whole));
                if (need + size + m.position() > room) break;
                need += size + m.position();
            }
        } else if (c.w.isMeasuring()) {
            whole = count;
        }
        uint32_t at = c.w.position();
        if (whole && !c.w.reserve(whole * size, at)) return;
        for (uint32_t i = 0; i < whole; ++i)
            buildFieldsOf<E::fields>(c, uint64_t{at} + uint64_t{i} * size, size, *(std::begin(list) + i));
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

template <const auto& Fields, class V, size_t... K>
QBE_WIRE_STEP void visitEachOf(V& visit, std::index_sequence<K...>)
{
    (visit(SdlFields::itemAt<K>(Fields)), ...);
}

template <const auto& Fields, class T>
void buildFieldsOf(BuildContext& c, uint64_t base, uint32_t limit, const T& object)
{
    Builder<T> b{{c, base, limit}, object};
    using List = std::remove_cvref_t<decltype(Fields)>;
    visitEachOf<Fields>(b, std::make_index_sequence<List::kCount>{});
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

}  // namespace QbeWire
