#pragma once
// The trace writer of the family's longer records: each call appends one
// label and its value to the dump buffer.

#include "signals/SignalsSupplementary.h"
#include "signals/ccvalues/CcContact.h"
#include "signals/ccvalues/CcFeatureData.h"

namespace CtiSig {

// One trace line's writer: each call appends a label and a value.
struct SsTrace {
    BufferSink& k;
    void u(const char* label, uint32_t v) { k.text(label), k.u(v); }
    void i(const char* label, int64_t v) { k.text(label), k.i(v); }
    void b(const char* label, bool v) { k.text(label), k.flag(v); }
    void s(const char* label, const DVNString& v) { k.text(label), k.text(v.c_str()); }
    void v(const char* label, const CdPNumStringVar& d) { k.text(label), k.text(d.c_str()); }
    void n(const char* label, const CcPtyNum& p) { k.text(label), putValue(k, p); }
    void d(const char* label, const PartyDisplayNameInfo& p)
    {
        k.text(label);
        putValue(k, p.nameInfo);
        k.text(" pi: ");
        k.i(static_cast<int32_t>(p.pi));
    }
    void g(const char* label, const GeoLocationInfo& geo) { k.text(label), putValue(k, geo); }
    void secure(const char* label, const SecureStatusInfo& st)
    {
        k.text(label), k.text("("), k.flag(st.isSet), k.text(","), k.i(static_cast<int32_t>(st.secureStatus)), k.text(")");
    }
    void contact(const char* label, const CcContactHeader& h) { k.text(label), putContactHeader(k, h); }
    void guid(const char* label, const E2E_Data& e)
    {
        k.text(label);
        i("E2Epcol=", static_cast<int32_t>(e.mProtocolID));
        s("E2EcallID=", e.mProtocolCallRef);
    }
    void pid(const char* label, const SdlProcessId& p) { k.text(label), putPidTriple(k, p); }
    template <class T>
    void value(const T& v) { putValue(k, v); }
};

}  // namespace CtiSig
