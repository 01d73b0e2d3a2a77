// links: server
// The device/line manager on a router the bench thread drives, with doubles
// of its device and line objects that keep no journal: line opens and
// closes per second (one open and its close an item) on one device, and the
// manager's resident memory per opened device and per open line with
// 50,000 of each, beside a bare hash map of 50,000 handle entries measured
// in the same run. The doubles' own memory is in the figures. Call requests
// relayed per second (the request in, the line double's number recorded,
// the answer routed back by it), media events fanned out to 1 and to 16
// applications of one line, and registration and unregistration notices
// handled per second for a device with 10 open lines, beside a bare router
// round trip of two signals through a process on the same router. Each
// timed figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "support/server/DeviceLineDoubles.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr int kHeld = 50000;

using plexor::bench::BenchSink;

struct Runtime : plexor::bench::DrivenRuntime {
    SdlNoLinkControl links;
    dlmtest::Script script;
    dlmtest::FactoryDouble factory{script};
    BenchSink* session = nullptr;
    SdlProcessId manager;
    Runtime() : DrivenRuntime(&links)
    {
        script.quiet = true;
        BenchSink::named("Plexor");
        BenchSink::named("Db");
        session = BenchSink::named("BenchDlmSession");
        DeviceLineMgrSetup setup;
        setup.factory = &factory;
        setup.alarm = [](const char*, const std::vector<AlarmValue>&) {};
        manager = ProcessCTIDeviceLineMgr::create(SdlProcessId(), setup);
        drain();
    }
    void send(const SdlSignal& s, BenchSink* from = nullptr)
    {
        inject((from ? from : session)->processId(), s, manager);
    }
    void acquire(const std::string& device)
    {
        AcquireDeviceReq r;
        r.mDeviceName = device.c_str();
        r.mCtiHandlerPid = session->processId();
        send(r);
    }
    void openDevice(const std::string& device)
    {
        CtiDeviceOpenDeviceReq r;
        r.mCtiInterface = session->processId();
        r.mDeviceName = device.c_str();
        send(r);
    }
    void openLine(const std::string& device, const std::string& number, uint32_t lineId, BenchSink* from = nullptr)
    {
        CtiLineOpenLineReq r;
        r.mDeviceName = device.c_str();
        r.mLinePatt = number.c_str();
        r.mAppLineHandle = CCtiApiLineHandle((from ? from : session)->processId().instance(), lineId);
        send(r, from);
    }
    void closeLine(uint32_t lineId)
    {
        CtiLineCloseLineReq r;
        r.mLineHandle = CCtiApiLineHandle(session->processId().instance(), lineId);
        send(r);
    }
    ProcessCTIDeviceLineMgr& mgr()
    {
        return *static_cast<ProcessCTIDeviceLineMgr*>(SdlProcessControl::getProcessInstance(manager));
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

void BM_LineOpenAndClose(benchmark::State& state)
{
    Runtime& rt = runtime();
    rt.acquire("BENCHDEV");
    rt.drain();
    uint32_t lineId = 1;
    for (auto _ : state) {
        rt.openLine("BENCHDEV", "1000", lineId);
        rt.closeLine(lineId);
        rt.drain();
        ++lineId;
    }
    state.SetItemsProcessed(state.iterations());
}

// Two signals through a sink process on the same router: the floor under
// every relay below.
void BM_RouterRoundTrip(benchmark::State& state)
{
    Runtime& rt = runtime();
    CtiLineCallHoldRes probe;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            SdlSignal* c = probe.createCopy();
            c->mSenderPid = rt.manager;
            c->mDestinationPid = rt.session->processId();
            c->mPriority = kNormalPriority;
            rt.router.enqueueSignal(c);
        }
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CallRequestRelay(benchmark::State& state)
{
    Runtime& rt = runtime();
    rt.acquire("CALLDEV");
    rt.openLine("CALLDEV", "2000", 7);
    rt.drain();
    CtiLineCallHoldReq request;
    request.mLineHandle = CCtiApiLineHandle(rt.session->processId().instance(), 7);
    CtiLineCallHoldRes answer;
    uint32_t number = 1;
    for (auto _ : state) {
        rt.script.lineRequestId = ++number;
        request.mAsyncResp = number;
        rt.send(request);
        answer.mAsyncResp = number;
        rt.send(answer);
        rt.drain();
    }
    if (!rt.mgr().requestsInFlight() == 0) state.SkipWithError("an answer missed its line");
    rt.closeLine(7);
    rt.drain();
    state.SetItemsProcessed(state.iterations());
}

// One recording event to every application of a line that asked for it.
void BM_MediaFanOut(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int apps = static_cast<int>(state.range(0));
    static std::vector<BenchSink*> sinks;
    while (static_cast<int>(sinks.size()) < apps)
        sinks.push_back(BenchSink::named(("BenchDlmApp" + std::to_string(sinks.size())).c_str()));
    const std::string device = "FANDEV" + std::to_string(apps);
    rt.acquire(device);
    // Every sink is instance 1 of its own type: the line ids tell their handles apart.
    for (int k = 0; k < apps; ++k) rt.openLine(device, "3000", 100 + k, sinks[k]);
    rt.drain();
    const CCtiApiCallHandle call(1, 77);
    const CCtiApiLineHandle local =
        rt.mgr().localLineOf(CCtiApiLineHandle(sinks[0]->processId().instance(), 100)).value_or(CCtiApiLineHandle());
    auto& line = static_cast<dlmtest::LineDouble&>(*rt.mgr().lineAt(local));
    for (auto& [h, opened] : line.mOpenedLines) {
        auto& o = static_cast<dlmtest::OpenedLineDouble&>(*opened);
        o.know(call);
        o.mState = openedLineState_inService;
        o.mLineFilter.set(33);
    }
    if (static_cast<int>(line.mOpenedLines.size()) != apps) state.SkipWithError("not every application opened");
    std::vector<long> before;
    for (int k = 0; k < apps; ++k) before.push_back(sinks[k]->received);
    CtiCallRecordingStartedNotify event;
    for (auto _ : state) {
        event.mLineHandle = local;
        event.mCallHandle = call;
        SdlSignal* c = event.createCopy();
        c->mSenderPid = rt.session->processId();
        c->mDestinationPid = rt.manager;
        c->mPriority = kNormalPriority;
        rt.router.enqueueSignal(c);
        rt.drain();
    }
    for (int k = 0; k < apps; ++k)
        if (sinks[k]->received - before[k] != static_cast<long>(state.iterations()))
            state.SkipWithError("an application missed an event");
    state.SetItemsProcessed(state.iterations() * apps);
}

// A registration and an unregistration notice of a device with 10 open
// lines: the manager hands each to the device's router and to every line.
void BM_RegistrationNotices(benchmark::State& state)
{
    Runtime& rt = runtime();
    constexpr int kLinesOpen = 10;
    const std::string device = "REGDEV";
    const size_t linesBefore = rt.mgr().lineCount();
    rt.acquire(device);
    for (int k = 0; k < kLinesOpen; ++k) rt.openLine(device, std::to_string(4000 + k), 200 + k);
    rt.drain();
    if (rt.mgr().lineCount() - linesBefore != kLinesOpen) state.SkipWithError("not every line opened");
    CtiDeviceRegisterNotifyWithLineInfo registered;
    registered.mDeviceAndLineInfoMsg.mDeviceName = device.c_str();
    registered.mDeviceAndLineInfoMsg.mEventContent = 4;   // with the registration
    CtiDeviceUnRegisterNotify unregistered;
    unregistered.deviceName = device.c_str();
    for (auto _ : state) {
        rt.send(registered);
        rt.send(unregistered);
        rt.drain();
    }
    if (rt.mgr().lineCount() - linesBefore != kLinesOpen) state.SkipWithError("a line was lost");
    for (int k = 0; k < kLinesOpen; ++k) rt.closeLine(200 + k);
    rt.drain();
    state.SetItemsProcessed(state.iterations() * 2);
}

// Resident memory of 50,000 opened devices with one line each, then of a
// bare map of as many handle entries.
void BM_MemoryPerDeviceAndLine(benchmark::State& state)
{
    Runtime& rt = runtime();
    double perDevice = 0, perLine = 0, perMapEntry = 0;
    for (auto _ : state) {
        const long start = plexor::bench::residentKb();
        for (int i = 0; i < kHeld; ++i) {
            const std::string name = "MEMDEV" + std::to_string(i);
            rt.acquire(name);
            rt.openDevice(name);
            if (i % 1000 == 999) rt.drain();
        }
        rt.drain();
        const long devices = plexor::bench::residentKb();
        for (int i = 0; i < kHeld; ++i) {
            rt.openLine("MEMDEV" + std::to_string(i), std::to_string(10000 + i), 1000000 + i);
            if (i % 1000 == 999) rt.drain();
        }
        rt.drain();
        const long lines = plexor::bench::residentKb();
        auto bare = std::make_unique<CtiHashMap<CCtiApiLineHandle, CCtiApiLineHandle, CCtiApiLineHandleHash,
                                                CCtiApiLineHandleEq>>();
        for (int i = 0; i < kHeld; ++i)
            (*bare)[CCtiApiLineHandle(7, 2 * i + 3)] = CCtiApiLineHandle(1, static_cast<CTI_ULONG>(i));
        const long map = plexor::bench::residentKb();
        perDevice = (devices - start) * 1024.0 / kHeld;
        perLine = (lines - devices) * 1024.0 / kHeld;
        perMapEntry = (map - lines) * 1024.0 / kHeld;
        benchmark::DoNotOptimize(bare->size());
        benchmark::DoNotOptimize(rt.mgr().lineCount());
    }
    state.counters["bytes_per_device"] = perDevice;
    state.counters["bytes_per_line"] = perLine;
    state.counters["bytes_per_bare_map_entry"] = perMapEntry;
    state.counters["lines_open"] = static_cast<double>(rt.mgr().lineCount());
}
}  // namespace

int main(int argc, char** argv)
{
    plexor::bench::inRounds(benchmark::RegisterBenchmark("line open and close", BM_LineOpenAndClose))
        ->Unit(benchmark::kMicrosecond);
    plexor::bench::inRounds(benchmark::RegisterBenchmark("router round trip, two signals", BM_RouterRoundTrip))
        ->Unit(benchmark::kMicrosecond);
    plexor::bench::inRounds(benchmark::RegisterBenchmark("call request and answer relayed", BM_CallRequestRelay))
        ->Unit(benchmark::kMicrosecond);
    plexor::bench::inRounds(benchmark::RegisterBenchmark("media event fanned out", BM_MediaFanOut))
        ->Arg(1)
        ->Arg(16)
        ->Unit(benchmark::kMicrosecond);
    plexor::bench::inRounds(
        benchmark::RegisterBenchmark("registration notices, device with 10 open lines", BM_RegistrationNotices))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memory per device and line, 50000 of each", BM_MemoryPerDeviceAndLine)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
