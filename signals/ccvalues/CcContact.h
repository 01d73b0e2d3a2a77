#pragma once
// The SIP contact header of a party and the list of database pkids that
// the call information and redirect records carry.

#include <list>
#include <string>
#include <string_view>

#include "signals/ccvalues/CcPtyNum.h"

struct CcContactHeader {
    virtual ~CcContactHeader() = default;
    CcPtyNum uri;
    DVNString param;
    bool isParamSet = false;
    template <class S = CcContactHeader> static constexpr auto wire() { return CtiSig::fields(&S::uri, &S::param, &S::isParamSet); }
};

// The longest value appended to a contact header's parameters.
constexpr size_t kMaxContactAppend = 255;
// Appends an application's value to the header's parameters, unless it
// holds a control character (CR, LF, NUL and the like) or is longer than
// kMaxContactAppend: such a value is refused with a trace line and the
// header keeps what it had. Returns whether it was appended.
bool appendContactParam(CcContactHeader& header, std::string_view value);

struct PkidList {
    virtual ~PkidList() = default;
    std::list<DVNString> mPkidList;
};

namespace CtiSig {

// A pkid list: count and entries; a count the bytes left cannot hold fails.
template <>
struct Field<PkidList> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const PkidList& v) { Field<std::list<DVNString>>::put(w, v.mPkidList); }
    static bool get(SdlByteReader& r, PkidList& v) { return Field<std::list<DVNString>>::get(r, v.mPkidList); }
};

template <class K>
void putContactHeader(K& sink, const CcContactHeader& h)
{
    if (h.uri.present()) {
        sink.text(" uri=");
        putValue(sink, h.uri);
    }
    if (!h.param.isEmpty()) {
        sink.text(" param=");
        sink.text(h.param.c_str());
    }
    sink.text(" isParamSet=");
    sink.flag(h.isParamSet);
    sink.text("'");
}

}  // namespace CtiSig
