#pragma once
// Checking and reading a field list from a received frame, bounded by the
// frame view.

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "qbe/QbeFrameView.h"
#include "qbe/QbeWireFields.h"

namespace QbeWire {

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
