#pragma once
// Network-service signals of name resolution: requests to the process
// "SdlResolverService" and its answers. The requester's bookkeeping fields
// travel from the request into the answer untouched; each group of them is
// declared once, and the signals that carry it derive from it.

#include <vector>

#include "Sdl/net/SdlNetSignals.h"

class SdlProcessBase;
struct dns_rr_list_;

// What a request of a name or of records carries for its requester alone.
// The name signals count questRequestor unsigned, the record signals signed.
namespace SdlNetworkServiceSigs {
// A requester's context pointer as 0x and its low 32 bits in hex.
void dumpContext(SdlDumpDataBuffer& b, void* context);
}  // namespace SdlNetworkServiceSigs

template <class Requestor>
struct SdlResolveBookkeeping {
    uint32_t appCorr = 0;
    int32_t reqType = 0;
    int32_t dnsCount = 0;
    bool isTcp = false;
    Requestor questRequestor = 0;
    uint32_t serversUsed = 0;
    void* context = nullptr;
    uint32_t contextId = 0;

    // dnsCount, the TCP flag, questRequestor and the serversUsed label; its
    // number follows in hexTail().
    template <class S = SdlResolveBookkeeping> static constexpr auto counts()
    {
        using K = S;
        return SdlNetworkServiceSigs::dump(" dnsCount: ", &K::dnsCount, " TCP: ", &K::isTcp, " questRequestor: ",
                                           &K::questRequestor, " serversUsed: ");
    }
    // From serversUsed on, every number is hexadecimal; the buffer stays so.
    template <class S = SdlResolveBookkeeping> static constexpr auto hexTail()
    {
        using namespace SdlNetworkServiceSigs;
        using K = S;
        return dump(hexFromHere(), &K::serversUsed, " context: ", call(dumpContext, &K::context), " contextId: ",
                    &K::contextId);
    }
};

// A host-name question, as both of its answers repeat it.
struct SdlHostNameQuestion : SdlResolveBookkeeping<uint32_t> {
    SdlStringBuffer hostname;
    SdlStringBuffer dnsname;
    uint32_t portNum = 0;
};

class SdlGetHostByNameReq : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL(SdlGetHostByNameReq, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr, &S::hostname, &S::mFamily); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" Hostname: ", &S::hostname, " AppCorr: ", &S::appCorr, family(&S::mFamily),
                    protocol(&S::mProtocol), " reqType: ", &S::reqType, counts(), hexTail(), " prefDnsType: ",
                    &S::prefDnsType);
    }
    int32_t mFamily = kSdlFamilyIPv4;
    int32_t mProtocol = 0;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameRsp : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL_KEEPSIZE(SdlGetHostByNameRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire()
    {
        return SdlNetworkServiceSigs::fields(&S::hostname, &S::mFamily, &S::hostaddrs, &S::portNum,
                                             &S::appCorr);
    }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        constexpr auto firstAddress = [](auto& sink, const Self& s) {
            if (!s.hostaddrs.empty()) sink.text(s.hostaddrs.front().c_str());
        };
        return dump(" AppCorr: ", &S::appCorr, " Hostname: ", &S::hostname, " IP Address: ", firstAddress,
                    " Port Number: ", &S::portNum, " reqType: ", &S::reqType, counts(), family(&S::mFamily),
                    protocol(&S::mProtocol), hexTail(), " prefDnsType: ", &S::prefDnsType);
    }

    SdlStringBufferList hostaddrs;
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameErr : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL(SdlGetHostByNameErr, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr, &S::hostname, &S::mFamily); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" Hostname: ", &S::hostname, " UserApplInfo: ", &S::appCorr, " reqType: ", &S::reqType,
                    counts(), family(&S::mFamily), hexTail());
    }
    int32_t mFamily = kSdlFamilyIPv4;
};

// An address question; its error answer repeats it whole, byte form and all.
struct SdlHostAddrQuestion {
    template <class S = SdlHostAddrQuestion> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::appCorr, &S::hostaddr, &S::mFamily); }
    uint32_t appCorr = 0;
    SdlStringBuffer hostaddr;
    int32_t mFamily = kSdlFamilyIPv4;

    // The request and its error name the correlator differently.
    template <class S = SdlHostAddrQuestion> static constexpr auto questionDump(const char* corrLabel)
    {
        using namespace SdlNetworkServiceSigs;
        using Q = S;
        return dump(" Hostaddr: ", &Q::hostaddr, corrLabel, &Q::appCorr, family(&Q::mFamily));
    }
};

class SdlGetHostByAddrReq : public SdlSignal, public SdlHostAddrQuestion {
    SDL_NET_SIGNAL(SdlGetHostByAddrReq, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = SdlGetHostByAddrReq> static constexpr auto bufferDump() { return questionDump(" AppCorr: "); }
};

class SdlGetHostByAddrRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByAddrRsp, kNetEventTraceFlag)
    template <class S = Self> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::hostname, &S::hostaddr, &S::appCorr, &S::mFamily); }
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        return dump(" AppCorr: ", &S::appCorr, " Hostname: ", &S::hostname, " IP Address: ", &S::hostaddr,
                    family(&S::mFamily));
    }
    uint32_t appCorr = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 0;
};

class SdlGetHostByAddrErr : public SdlSignal, public SdlHostAddrQuestion {
    SDL_NET_SIGNAL(SdlGetHostByAddrErr, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = SdlGetHostByAddrErr> static constexpr auto bufferDump() { return questionDump(" UserApplInfo: "); }
};

// A record question, as its answer repeats it; the byte form of both.
struct SdlDnsRecordQuestion : SdlResolveBookkeeping<int32_t> {
    template <class S = SdlDnsRecordQuestion> static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&S::isTcp, &S::reqType, &S::target); }
    SdlStringBuffer target;
    uint32_t prefDnsType = 0;

    // The text of a record question, from reqType on.
    template <class S = SdlDnsRecordQuestion> static constexpr auto questionDump()
    {
        using Q = S;
        return SdlNetworkServiceSigs::dump(" reqType: ", &Q::reqType, " target: ", &Q::target, counts(), hexTail(),
                                           " prefDnsType: ", &Q::prefDnsType);
    }
};

class SdlDnsSrvRecordReq : public SdlSignal, public SdlDnsRecordQuestion {
    SDL_NET_SIGNAL(SdlDnsSrvRecordReq, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump() { return SdlNetworkServiceSigs::dump("appCorr: ", &S::appCorr, questionDump()); }
    SdlProcessBase* sdlProcessBase = nullptr;
};

// Copies share the record list; whoever holds the answer last releases it
// with free_rr_list.
class SdlDnsSrvRecordRsp : public SdlSignal, public SdlDnsRecordQuestion {
    SDL_NET_SIGNAL(SdlDnsSrvRecordRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    template <class S = Self> static constexpr auto bufferDump()
    {
        using namespace SdlNetworkServiceSigs;
        constexpr auto count = [](auto& sink, const Self& s) { sink.u(s.answerCount()); };
        // A long, as the buffer writes a long.
        constexpr auto retCodeText = [](auto& sink, const Self& s) { sink.buffer.addData(s.retCode); };
        return dump("appCorr: ", &S::appCorr, "count=", count, "retCode: ", retCodeText, questionDump());
    }
    uint32_t answerCount() const;
    SdlProcessBase* sdlProcessBase = nullptr;
    long retCode = -1;
    dns_rr_list_* answerSet = nullptr;
};
