// links: server
// The device objects on a router the bench thread drives: device events
// fanned out per second by one router to 1, 10 and 100 opened applications
// (each application a process that counts what it gets), beside the
// runtime's bare delivery of the same notice to as many processes; and the
// resident memory of 10,000 opened devices (a router, a third party and
// their entries each), per device; the logout of a session of 50,000
// opened devices, each router forgotten by the references and destroyed in
// turn. Each figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceOwner.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/ServerObjectFactory.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsZQStationMedia.h"

namespace {

constexpr int kMaxApps = 100;
constexpr int kHeldDevices = 10000;
constexpr int kSessionDevices = 50000;

using plexor::bench::BenchSink;

struct Runtime : plexor::bench::DrivenRuntime {
    plexor::bench::BenchNodes nodes;
    plexor::bench::BenchDeviceOwner* owner = nullptr;
    std::vector<BenchSink*> apps;

    Runtime() : DrivenRuntime(&nodes)
    {
        owner = new plexor::bench::BenchDeviceOwner(
            SdlProcessControl::createProcessType("BenchDeviceOwner", sizeof(plexor::bench::BenchDeviceOwner)));
        owner->startProcess();
        const SdlProcessType app = SdlProcessControl::createProcessType("BenchDeviceApp", sizeof(BenchSink));
        for (int k = 0; k < kMaxApps; ++k) apps.push_back(BenchSink::started(app));
        drain();
    }
    long received(int n)
    {
        long total = 0;
        for (int k = 0; k < n; ++k) total += apps[k]->received;
        return total;
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

// A read router with n applications, each asking for transmission events.
std::unique_ptr<DeviceEventRouterImpl> routerWith(Runtime& rt, int n)
{
    auto r = std::make_unique<DeviceEventRouterImpl>(*rt.owner, CCtiApiDeviceName("BENCHPHONE"));
    r->mState = DERState_ready;
    r->mCurrentDeviceInServiceState = deviceISVState_InService;
    DeviceEventFilterBitmap filter;
    filter.set(DEVICE_EVENT_FILTER_StartTransmission);
    for (int k = 0; k < n; ++k)
        r->addApplication(CCtiApiDeviceHandle(1, static_cast<CTI_ULONG>(2 * (k + 1))), filter, rt.apps[k]->processId());
    return r;
}

void BM_RouterFanOut(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int n = static_cast<int>(state.range(0));
    auto router = routerWith(rt, n);
    CtiStartTransmissionNotify notice;
    const long before = rt.received(n);
    for (auto _ : state) {
        router->startTransmissionNotify(notice);
        rt.drain();
    }
    if (rt.received(n) - before != static_cast<long>(state.iterations()) * n) state.SkipWithError("events missing");
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BareDelivery(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int n = static_cast<int>(state.range(0));
    CtiStartTransmissionNotify notice;
    const long before = rt.received(n);
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) rt.owner->output(notice, rt.apps[k]->processId());
        rt.drain();
    }
    if (rt.received(n) - before != static_cast<long>(state.iterations()) * n) state.SkipWithError("events missing");
    state.SetItemsProcessed(state.iterations() * n);
}

// 10,000 opened devices: a router and a third party each, one application.
void BM_OpenedDeviceMemory(benchmark::State& state)
{
    Runtime& rt = runtime();
    double kbPerDevice = 0;
    for (auto _ : state) {
        const long before = plexor::bench::residentKb();
        std::vector<std::unique_ptr<DeviceEventRouterImpl>> routers;
        std::vector<std::unique_ptr<DeviceThirdPartyImpl>> parties;
        routers.reserve(kHeldDevices);
        parties.reserve(kHeldDevices);
        for (int k = 0; k < kHeldDevices; ++k) {
            const CCtiApiDeviceName name(("BENCH" + std::to_string(k)).c_str());
            routers.push_back(std::make_unique<DeviceEventRouterImpl>(*rt.owner, name));
            DeviceEventRouterImpl& r = *routers.back();
            r.mState = DERState_ready;
            r.mAcquiredAppsInfo.insert(rt.apps[k % kMaxApps]->processId());
            parties.push_back(std::make_unique<DeviceThirdPartyImpl>(*rt.owner, &r, name));
            DevicePartyCore& core = parties.back()->core();
            core.createLocalDeviceHandle();
            CtiDeviceOpenDeviceReq open;
            open.mCtiInterface = rt.apps[k % kMaxApps]->processId();
            const CCtiApiDeviceHandle app = core.createOpenedDeviceInfo(open);
            r.addApplication(app, DeviceEventFilterBitmap(), open.mCtiInterface);
        }
        kbPerDevice = static_cast<double>(plexor::bench::residentKb() - before) / kHeldDevices;
        benchmark::DoNotOptimize(routers.data());
        state.PauseTiming();
        routers.clear();
        parties.clear();
        rt.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kHeldDevices);
    state.counters["KB/opened device"] = kbPerDevice;
}

// A session's 50,000 devices, a router and a third-party entry each, gone
// at its logout: each router forgotten by the references, then destroyed.
void BM_SessionLogout(benchmark::State& state)
{
    Runtime& rt = runtime();
    DeviceObjectRefMgr& refs = rt.owner->deviceObjectRefs();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<DeviceEventRouterImpl>> routers;
        routers.reserve(kSessionDevices);
        for (int k = 0; k < kSessionDevices; ++k) {
            const CCtiApiDeviceName name(("LOGOUT" + std::to_string(k)).c_str());
            routers.push_back(std::make_unique<DeviceEventRouterImpl>(*rt.owner, name));
            if (refs.AddThirdParty(*rt.owner, routers.back().get(), name).mCtiHandlerId == 0)
                state.SkipWithError("no entry made");
        }
        state.ResumeTiming();
        for (auto& r : routers) {
            refs.forgetRouter(r.get());
            r.reset();
        }
        state.PauseTiming();
        for (const auto& [handle, entry] : refs.entries())
            if (entry.mpDeviceEventRouter) state.SkipWithError("an entry kept its router");
        refs.clear();
        rt.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSessionDevices);
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    for (int n : {1, 10, 100}) {
        const std::string suffix = std::to_string(n) + " applications";
        inRounds(benchmark::RegisterBenchmark(("router fan-out to " + suffix).c_str(), BM_RouterFanOut)->Arg(n));
        inRounds(benchmark::RegisterBenchmark(("bare delivery to " + suffix).c_str(), BM_BareDelivery)->Arg(n));
    }
    inRounds(benchmark::RegisterBenchmark("10000 opened devices", BM_OpenedDeviceMemory)->Iterations(1));
    inRounds(benchmark::RegisterBenchmark("logout of 50000 devices", BM_SessionLogout)->Iterations(1)->Unit(benchmark::kMillisecond));
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"router fan-out to 1 applications/1_median", "bare delivery to 1 applications/1_median"},
         {"router fan-out to 10 applications/10_median", "bare delivery to 10 applications/10_median"},
         {"router fan-out to 100 applications/100_median", "bare delivery to 100 applications/100_median"}});
}
