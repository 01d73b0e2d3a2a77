#pragma once
// A certificate handle as a signal member: its 4-byte slot in a byte form
// carries no value (a reader leaves the member empty), and a dump shows only
// whether one is held.

#include "Sdl/net/SdlX509Certificate.h"
#include "signals/SignalFields.h"

namespace CtiSig {

template <>
struct Raw<SdlX509Certificate> {
    static constexpr size_t size = 4;
    static constexpr size_t align = 4;
    static void put(SdlByteWriter& w, const SdlX509Certificate&) { w.putZeros(4); }
    static bool get(SdlByteReader& r, SdlX509Certificate& v)
    {
        v.reset();
        return r.skip(4);
    }
};

template <>
struct DumpValue<SdlX509Certificate> {
    template <class K>
    static void put(K& sink, const SdlX509Certificate& v) { sink.flag(!v.isEmpty()); }
};

}  // namespace CtiSig
