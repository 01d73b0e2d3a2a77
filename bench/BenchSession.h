#pragma once
// One provider session on a runtime the bench thread drives, with the
// connection's socket process and the device/line manager standing in and
// counting what they are given; and the device requests it passes on, the
// row other benches measure their device traffic beside.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchRouter.h"
#include "db/MmmanService.h"
#include "qbe/QbeFrame.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsZQStation.h"

namespace plexor::bench {

constexpr uint32_t kSessionHeartbeatSeconds = 30;
constexpr uint32_t kPduDeviceStateRequest = 210;

// A client frame of the PDU with the fixed words given.
inline std::vector<unsigned char> frame(uint32_t pdu, std::vector<uint32_t> words)
{
    const uint32_t fixed = static_cast<uint32_t>(words.size() * 4);
    std::vector<unsigned char> f(Qbe::kHeaderSize + fixed);
    const uint32_t header[] = {Qbe::kHeaderSize + fixed - Qbe::kPrefixSize, 0, Qbe::kMagicCookie, Qbe::kServerVersion,
                               pdu, Qbe::kHeaderSize, fixed, 0};
    for (size_t i = 0; i < 8; ++i) Qbe::store32(&f[i * 4], header[i]);
    for (size_t i = 0; i < words.size(); ++i) Qbe::store32(&f[Qbe::kHeaderSize + i * 4], words[i]);
    return f;
}

// The connection's socket process and the device/line manager stand in,
// counting what they are given.
struct SessionRuntime : DrivenRuntime {
    BenchSink* socket = nullptr;
    BenchSink* deviceLineManager = nullptr;
    SessionRuntime()
    {
        MmmanService::setCTILoginRequestTimeout(600);
        MmmanService::setCtiApplicationHeartBeatMinInterval(1);
        MmmanService::setCtiApplicationHeartBeatMaxInterval(600);
        socket = BenchSink::started(SdlProcessControl::createProcessType("BenchSessionSocket", sizeof(BenchSink)));
        deviceLineManager = BenchSink::named("CTIDeviceLineMgr");
        drain();
    }
    CTIHandler* openSession()
    {
        CTIHandlerArgs args;
        args.connection.mConnectionPid = socket->processId();
        args.connection.mConnectionType = session::kConnectionTcp;
        args.peerAddress = "127.0.0.1";
        SdlProcessId pid = CTIHandler::create(args);
        drain();
        auto* s = static_cast<CTIHandler*>(SdlProcessControl::getProcessInstance(pid));
        s->setHeartbeatIntervals(kSessionHeartbeatSeconds);
        s->enterReady();
        drain();
        return s;
    }
};

inline SessionRuntime& sessionRuntime()
{
    static SessionRuntime* r = new SessionRuntime();
    return *r;
}

// A device request on a device the session opened: the client's frame in,
// the handle checked, the signal passed on to the device and line manager.
inline void deviceRequestsPassedOn(benchmark::State& state)
{
    SessionRuntime& rt = sessionRuntime();
    CTIHandler* s = rt.openSession();
    CtiDeviceOpenDeviceRes opened;
    opened.mDeviceHandle = CCtiApiDeviceHandle(s->providerId(), 1);
    rt.deviceLineManager->output(opened, s->processId(), kNormalPriority);
    rt.drain();
    const std::vector<unsigned char> f = frame(kPduDeviceStateRequest, {1, s->providerId(), 1});
    const CtiQbeGenericMessage request(f.data(), f.size());
    const long before = rt.deviceLineManager->received;
    for (auto _ : state) {
        rt.socket->output(request, s->processId(), kLowPriority);
        rt.drain();
    }
    if (rt.deviceLineManager->received - before != static_cast<long>(state.iterations()))
        state.SkipWithError("requests not passed on");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("device requests passed on");
}

}  // namespace plexor::bench
