#pragma once
// Test helpers of the socket services: the one network service of the test
// program, and an owner process that records every signal it receives.

#include <string>

#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/net/SdlTCP.h"
#include "support/net/NetTestService.h"
#include "support/net/SignalKeeper.h"

// Lines of the shared log written since a mark.
struct NetLogMark {
    explicit NetLogMark(TestRuntime& rt) : rt(rt), from(rt.log.lines().size()) {}
    int count(const std::string& part)
    {
        int n = 0;
        auto lines = rt.log.lines();
        for (size_t i = from; i < lines.size(); ++i) n += lines[i].find(part) != std::string::npos;
        return n;
    }
    TestRuntime& rt;
    size_t from;
};

class NetOwner
    : public SignalKeeper<NetOwner, "NetOwner", SdlListenRsp, SdlListenErrRsp, SdlConnectRsp, SdlConnectErrRsp,
                          SdlConnectionInd, SdlCloseInd, SdlCloseRsp, SdlReadRsp, SdlDataInd, SdlSendfileRsp,
                          SdlSendfileErrRsp, SdlReassociateRsp, SdlReassociateInd, SdlDoSInd, SdlProcessNE,
                          SdlGetHostByNameRsp, SdlGetHostByNameErr, SdlGetHostByAddrRsp, SdlGetHostByAddrErr,
                          SdlDnsSrvRecordRsp> {};

// Drains the router until the owner received an S (bounded); null if none came.
template <class S>
S* awaitSignal(TestRuntime& rt, NetOwner& owner, int ms = testwait::kWaitMs)
{
    return awaitTaken<S>(rt, owner, ms);
}
