#pragma once
// Supplementary-services family: the signals shared with call control's
// supplementary-services interface ("Cc", digit analysis "Da"). Their
// registered names and byte forms are a contract with the call-control
// node. Each class writes its buffer dump only; the stream dump stays empty.
// Payload process ids travel as numbers only: their name is never kept.

#include <vector>

#include "signals/SignalFields.h"
#include "signals/SignalsZQStationTypes.h"

#define CTI_SS(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x200)
#define CTI_SS_FLAG(Cls, flag) CTI_SIGNAL(Cls, SdlSignal, flag)

namespace CtiSig {

// "(" node "," process number "," instance ")".
template <class K>
void putPidTriple(K& sink, const SdlProcessId& p)
{
    sink.text("(");
    sink.u(p.mSdlNodeId);
    sink.text(",");
    sink.u(p.mSdlProcessNumber);
    sink.text(",");
    sink.u(p.mSdlProcessInstance);
    sink.text(")");
}
template <class C, class A>
constexpr auto pidTriple(A C::*outer, SdlProcessId A::*inner)
{
    return [outer, inner](auto& sink, const auto& s) { putPidTriple(sink, (s.*outer).*inner); };
}

}  // namespace CtiSig

// The precedence level of a new record.
constexpr uint32_t kDefaultPrecedenceLevel = 5;

// Type, key and node: the answers share them.
struct SsTypeKeyNode {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
};
// Type, key, node and party: the requests and errors about one party share them.
struct SsTypeKeyNodeParty : SsTypeKeyNode {
    uint32_t ss = 0;
    template <class S = SsTypeKeyNodeParty> static constexpr auto raw()
    {
        return CtiSig::raw<16>(&S::ssType, &S::ssKey, &S::ssNode,
                               &S::ss);
    }
};

namespace CtiSig {
// "Type=", " Key=" and " NodeId=" of a record member.
template <class C, class M>
constexpr auto typeKeyNode(M C::*m)
{
    return [m](auto& sink, const auto& s) {
        const SsTypeKeyNode& t = s.*m;
        sink.text("Type="), sink.u(t.ssType), sink.text(" Key="), sink.u(t.ssKey), sink.text(" NodeId="), sink.u(t.ssNode);
    };
}
// A dump item that hands a record member to the class's trace function.
template <class C, class M>
constexpr auto traced(M C::*m, void (*fn)(BufferSink&, const M&))
{
    return [m, fn](auto& sink, const auto& s) {
        if constexpr (requires { sink.buffer; }) fn(sink, s.*m);
    };
}

}  // namespace CtiSig

// Every supplementary-services signal name this program registers, in order.
const std::vector<const char*>& supplementarySignalNames();
// Lets the family cross links into this program; true once done.
bool supplementaryFamilyCrossesLinks();
// Lets each of the names cross links, as signals of the family named.
bool allowCrossingNames(const std::vector<const char*>& names, const char* family);

// Texts the call-control headers share with every user of the family.
inline constexpr const char* DVNDB_STR_REGISTER_ALL_KEY = "";
inline constexpr const char* DVNDB_STR_MANDATORY_TAG = "DVNDB_STR_MANDATORY_TAG";
inline constexpr const char* DVNDB_STR_NULL_TAG = "DVNDB_STR_NULL_TAG";
inline constexpr const char* blankGeoLocVal = "";
inline constexpr const char* kZeroedCallableEPName = "00000000-0000-0000-0000-000000000000";
// Client application names as the clients give them.
inline constexpr const char* kCtiClientApplicationNames[] = {"OrvexTsp", "OrvexTSP.exe", "OrvexJTAPI", "zq-tsp-plugin",
                                                             "zq-jtapi-plugin"};
