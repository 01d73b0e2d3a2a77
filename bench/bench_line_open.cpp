// links: server
// Line opens inside a host in the manager's place, on a router the bench
// thread drives: opens completed per second, from the application's open
// through the registration manager's answer and the registrar's open to
// the application's open answer and in-service notice, beside a bare
// round trip of as many hops (one signal to the registration manager, one
// to call control, two to the session); and the heap memory held by
// 10,000 open lines (a line and one application's opened line each), per
// line, beside the objects' own sizes. Each figure is the minimum, median
// and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchLineHost.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr int kHeldLines = 10000;
constexpr int kSessions = 100;
constexpr uint32_t kNode = 2;

using plexor::bench::BenchLineHost;
using plexor::bench::BenchSink;

struct Runtime : plexor::bench::DrivenRuntime {
    plexor::bench::BenchNodes nodes;
    BenchLineHost* host = nullptr;
    BenchSink* regManager = nullptr;
    BenchSink* callControl = nullptr;
    std::vector<BenchSink*> sessions;
    std::unique_ptr<DeviceEventRouterImpl> router;

    Runtime() : DrivenRuntime(&nodes)
    {
        // The registrar's opens are kept for their answers.
        nodes.keep = [](const SdlSignal& s) {
            return std::strcmp(s.mSignalName, CtiLineOpenLineReq::myType.name()) == 0;
        };
        host = new BenchLineHost("BenchLineOpenMgr", 0);
        host->zq.NodeInSvc(kNode);
        host->startProcess();
        regManager = BenchSink::named("CTIDeviceRegManager");
        callControl = BenchSink::started(SdlProcessControl::createProcessType("BenchLineOpenCc", sizeof(BenchSink)));
        const SdlProcessType session = SdlProcessControl::createProcessType("BenchLineOpenSession", sizeof(BenchSink));
        for (int k = 0; k < kSessions; ++k) sessions.push_back(BenchSink::started(session));
        router = std::make_unique<DeviceEventRouterImpl>(*host, CCtiApiDeviceName("SEPBENCH0001"));
        router->mState = DERState_ready;
        router->mDbDevInfoStatic.mDeviceType = 7;
        drain();
    }
    long received()
    {
        long total = 0;
        for (BenchSink* s : sessions) total += s->received;
        return total;
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

// Line n of the device opened by a session and brought in service: the
// open, the registration manager's "registered at node 2", the
// registrar's success.
std::unique_ptr<ServerLine> openedLine(Runtime& rt, int n)
{
    auto line = std::make_unique<ServerLine>(rt.host);
    CtiLineOpenLineReq open;
    open.mAsyncResp = 11;
    open.mCtiInterface = rt.sessions[static_cast<size_t>(n % kSessions)]->processId();
    open.mSenderPid = open.mCtiInterface;
    open.mDeviceName = "SEPBENCH0001";
    open.mLinePatt = std::to_string(10000 + n).c_str();
    open.mLinePartition = "Part1";
    open.mRequestTimeout = 5;
    open.mLineFilterBitmap.set(3);
    open.mLineFilterBitmap.set(4);
    open.mAppLineHandle = CCtiApiLineHandle(open.mCtiInterface.instance(), static_cast<CTI_ULONG>(n + 1));
    line->openLine(open, rt.router.get());
    rt.drain();
    CtiDeviceRegistrationStatusRes status;
    status.mRegistrationStatus = DeviceRegistration_Registered;
    status.mStationPid = SdlProcessId(kNode, 100, 4242, 1);
    status.mDeviceName = "SEPBENCH0001";
    line->deviceRegistrationStatusRes(status, rt.router.get());
    rt.drain();
    if (rt.nodes.kept.empty()) return line;
    CtiLineOpenLineRes opened;
    opened.mResult = 0;
    opened.mLineHandle = line->getLocalLineHandle();
    opened.mAsyncResp = static_cast<const CtiLineOpenLineReq&>(*rt.nodes.kept.back()).mAsyncResp;
    opened.mSenderPid = SdlProcessId(kNode, 100, "CTIRegistrar", 0, 1);
    opened.mStationPid = status.mStationPid;
    rt.nodes.kept.clear();
    line->openLineResp(opened);
    rt.drain();
    return line;
}

void BM_LineOpenToInService(benchmark::State& state)
{
    Runtime& rt = runtime();
    const long before = rt.received();
    int n = 0;
    for (auto _ : state) {
        std::unique_ptr<ServerLine> line = openedLine(rt, n++);
        state.PauseTiming();
        line.reset();
        rt.drain();
        state.ResumeTiming();
    }
    // Each open is answered and followed by its in-service notice.
    if (rt.received() - before < 2 * static_cast<long>(state.iterations())) state.SkipWithError("opens unanswered");
    state.SetItemsProcessed(state.iterations());
}

// The same hops with nothing between.
void BM_BareRoundTrip(benchmark::State& state)
{
    Runtime& rt = runtime();
    CtiLineOpenLineRes s;
    for (auto _ : state) {
        rt.host->output(s, rt.regManager->processId(), kNormalPriority);
        rt.drain();
        rt.host->output(s, rt.callControl->processId(), kNormalPriority);
        rt.drain();
        rt.host->output(s, rt.sessions[0]->processId(), kNormalPriority);
        rt.host->output(s, rt.sessions[0]->processId(), kNormalPriority);
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OpenLinesMemory(benchmark::State& state)
{
    Runtime& rt = runtime();
    double bytesPerLine = 0;
    for (auto _ : state) {
        const size_t before = plexor::bench::heapInUseBytes();
        std::vector<std::unique_ptr<ServerLine>> held;
        held.reserve(kHeldLines);
        for (int n = 0; n < kHeldLines; ++n) held.push_back(openedLine(rt, n));
        bytesPerLine = static_cast<double>(plexor::bench::heapInUseBytes() - before) / kHeldLines;
        benchmark::DoNotOptimize(held.data());
        state.PauseTiming();
        held.clear();
        rt.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kHeldLines);
    state.counters["B/open line"] = bytesPerLine;
    state.counters["sizeof Line B"] = sizeof(ServerLine);
    state.counters["sizeof OpenedLine B"] = sizeof(ServerOpenedLine);
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("line open to in service", BM_LineOpenToInService));
    inRounds(benchmark::RegisterBenchmark("bare round trip, as many hops", BM_BareRoundTrip));
    inRounds(benchmark::RegisterBenchmark("10000 open lines", BM_OpenLinesMemory)->Iterations(1));
    return plexor::bench::runWithRatios(
        argc, argv, {{"line open to in service/repeats:5_median", "bare round trip, as many hops/repeats:5_median"}});
}
