#pragma once
// Raw images of the interface layer's party records inside call-control
// signals: a party number with its URL (476 bytes) and a display name
// (516 bytes). Texts above their member's room are cut; the dumps are the
// records' own.

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/SignalsZQStationTypes.h"

template <>
struct CtiSig::Record<CCtiApiURL> {
    template <class S = CCtiApiURL> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<228>(&R::urlType, CtiSig::cut(&R::user), CtiSig::cut(&R::host), &R::transport, &R::port);
    }
};

template <>
struct CtiSig::Record<CCtiApiPartyDnInfo> {
    template <class S = CCtiApiPartyDnInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<476>(CtiSig::cut(&R::dn), CtiSig::cut(&R::unmodifiedDn), &R::url, &R::pi,
                                CtiSig::cut(&R::partition), CtiSig::cut(&R::voiceMailbox), &R::numberType);
    }
};

template <>
struct CtiSig::Record<CCtiApiPartyDisplayNameInfo> {
    template <class S = CCtiApiPartyDisplayNameInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<516>(CtiSig::cut(&R::displayName), CtiSig::cut(&R::unicodeDisplayName), &R::pi, &R::userLocale);
    }
};

namespace CtiSig {
template <class T> requires std::is_same_v<T, CCtiApiPartyDnInfo> || std::is_same_v<T, CCtiApiPartyDisplayNameInfo>
struct DumpValue<T> {
    template <class K>
    static void put(K& sink, const T& v)
    {
        if constexpr (requires { sink.buffer; }) v.dumpData(sink.buffer);
    }
};
}  // namespace CtiSig
