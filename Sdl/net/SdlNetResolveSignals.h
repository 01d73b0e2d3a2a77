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
};

// A host-name question, as both of its answers repeat it.
struct SdlHostNameQuestion : SdlResolveBookkeeping<uint32_t> {
    SdlStringBuffer hostname;
    SdlStringBuffer dnsname;
    uint32_t portNum = 0;
};

class SdlGetHostByNameReq : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL(SdlGetHostByNameReq, kNetEventTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::appCorr, &Self::hostname, &Self::mFamily); }
    SDL_NET_WIRE_CODE
    int32_t mFamily = 2;
    int32_t mProtocol = 0;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameRsp : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL_KEEPSIZE(SdlGetHostByNameRsp, kNetEventTraceFlag)
    void insert(SdlByteWriter& out) const override;
    bool extract(SdlByteReader& in) override;

    SdlStringBufferList hostaddrs;
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameErr : public SdlSignal, public SdlHostNameQuestion {
    SDL_NET_SIGNAL(SdlGetHostByNameErr, kNetEventTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::appCorr, &Self::hostname, &Self::mFamily); }
    SDL_NET_WIRE_CODE
    int32_t mFamily = 2;
};

// An address question; its error answer repeats it whole, byte form and all.
struct SdlHostAddrQuestion {
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&SdlHostAddrQuestion::appCorr, &SdlHostAddrQuestion::hostaddr, &SdlHostAddrQuestion::mFamily); }
    uint32_t appCorr = 0;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 2;
};

class SdlGetHostByAddrReq : public SdlSignal, public SdlHostAddrQuestion {
    SDL_NET_SIGNAL(SdlGetHostByAddrReq, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
};

class SdlGetHostByAddrRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByAddrRsp, kNetEventTraceFlag)
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&Self::hostname, &Self::hostaddr, &Self::appCorr, &Self::mFamily); }
    SDL_NET_WIRE_CODE
    uint32_t appCorr = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 0;
};

class SdlGetHostByAddrErr : public SdlSignal, public SdlHostAddrQuestion {
    SDL_NET_SIGNAL(SdlGetHostByAddrErr, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
};

// A record question, as its answer repeats it; the byte form of both.
struct SdlDnsRecordQuestion : SdlResolveBookkeeping<int32_t> {
    static constexpr auto wire() { return SdlNetworkServiceSigs::fields(&SdlDnsRecordQuestion::isTcp, &SdlDnsRecordQuestion::reqType, &SdlDnsRecordQuestion::target); }
    SdlStringBuffer target;
    uint32_t prefDnsType = 0;
};

class SdlDnsSrvRecordReq : public SdlSignal, public SdlDnsRecordQuestion {
    SDL_NET_SIGNAL(SdlDnsSrvRecordReq, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    SdlProcessBase* sdlProcessBase = nullptr;
};

// Copies share the record list; whoever holds the answer last releases it
// with free_rr_list.
class SdlDnsSrvRecordRsp : public SdlSignal, public SdlDnsRecordQuestion {
    SDL_NET_SIGNAL(SdlDnsSrvRecordRsp, kNetEventTraceFlag)
    SDL_NET_WIRE_CODE
    SdlProcessBase* sdlProcessBase = nullptr;
    long retCode = -1;
    dns_rr_list_* answerSet = nullptr;
};
