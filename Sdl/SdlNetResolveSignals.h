#pragma once
// Network-service signals of name resolution: requests to the process
// "SdlResolverService" and its answers. The requester's bookkeeping fields
// travel from the request into the answer untouched.

#include <vector>

#include "Sdl/SdlNetSignals.h"

class SdlProcessBase;
struct dns_rr_list_;

class SdlGetHostByNameReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByNameReq, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr, hostname, mFamily)
    uint32_t appCorr = 0;
    int32_t reqType = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer dnsname;
    int32_t dnsCount = 0;
    uint32_t portNum = 0;
    uint32_t questRequestor = 0;
    uint32_t serversUsed = 0;
    void* context = nullptr;
    uint32_t contextId = 0;
    bool isTcp = false;
    int32_t mFamily = 2;
    int32_t mProtocol = 0;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameRsp : public SdlSignal {
    SDL_NET_SIGNAL_KEEPSIZE(SdlGetHostByNameRsp, kNetEventTraceFlag)
    void insert(SdlByteWriter& out) const override;
    bool extract(SdlByteReader& in) override;

    uint32_t appCorr = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer dnsname;
    int32_t mFamily = 0;
    int32_t mProtocol = 0;
    SdlStringBufferList hostaddrs;
    int32_t reqType = 0;
    uint32_t portNum = 0;
    int32_t dnsCount = 0;
    uint32_t questRequestor = 0;
    uint32_t serversUsed = 0;
    void* context = nullptr;
    uint32_t contextId = 0;
    bool isTcp = false;
    uint32_t prefDnsType = 0;
};

class SdlGetHostByNameErr : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByNameErr, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr, hostname, mFamily)
    uint32_t appCorr = 0;
    int32_t reqType = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer dnsname;
    int32_t dnsCount = 0;
    uint32_t portNum = 0;
    uint32_t questRequestor = 0;
    uint32_t serversUsed = 0;
    void* context = nullptr;
    uint32_t contextId = 0;
    bool isTcp = false;
    int32_t mFamily = 2;
};

class SdlGetHostByAddrReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByAddrReq, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr, hostaddr, mFamily)
    uint32_t appCorr = 0;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 2;
};

class SdlGetHostByAddrRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByAddrRsp, kNetEventTraceFlag)
    SDL_NET_WIRE(hostname, hostaddr, appCorr, mFamily)
    uint32_t appCorr = 0;
    SdlStringBuffer hostname;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 0;
};

class SdlGetHostByAddrErr : public SdlSignal {
    SDL_NET_SIGNAL(SdlGetHostByAddrErr, kNetEventTraceFlag)
    SDL_NET_WIRE(appCorr, hostaddr, mFamily)
    uint32_t appCorr = 0;
    SdlStringBuffer hostaddr;
    int32_t mFamily = 2;
};

class SdlDnsSrvRecordReq : public SdlSignal {
    SDL_NET_SIGNAL(SdlDnsSrvRecordReq, kNetEventTraceFlag)
    SDL_NET_WIRE(isTcp, reqType, target)
    SdlProcessBase* sdlProcessBase = nullptr;
    uint32_t appCorr = 0;
    int32_t reqType = 0;
    SdlStringBuffer target;
    int32_t dnsCount = 0;
    bool isTcp = false;
    int32_t questRequestor = 0;
    void* context = nullptr;
    uint32_t contextId = 0;
    uint32_t serversUsed = 0;
    uint32_t prefDnsType = 0;
};

// Copies share the record list; whoever holds the answer last releases it
// with free_rr_list.
class SdlDnsSrvRecordRsp : public SdlSignal {
    SDL_NET_SIGNAL(SdlDnsSrvRecordRsp, kNetEventTraceFlag)
    SDL_NET_WIRE(isTcp, reqType, target)
    SdlProcessBase* sdlProcessBase = nullptr;
    uint32_t appCorr = 0;
    long retCode = -1;
    int32_t reqType = 0;
    SdlStringBuffer target;
    dns_rr_list_* answerSet = nullptr;
    int32_t dnsCount = 0;
    bool isTcp = false;
    void* context = nullptr;
    uint32_t contextId = 0;
    int32_t questRequestor = 0;
    uint32_t serversUsed = 0;
    uint32_t prefDnsType = 0;
};
