// links: server
// Redirects through the line objects for 100 applications, each with a
// call of its own on the line, call control answering at once: redirects
// completed per second (the request, the call-information answer that lets
// the redirect request go, call control's final answer and the response to
// the session), beside the same applications' hold round trips in the same
// run. Every redirect step copies the redirect object out of its table and
// back, with its 10,000-byte XML area and its redirect message. Each figure
// is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CtiInterface/CtiCallRequest.h"
#include "bench/BenchLineHost.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "db/MmmanService.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStationCall.h"

namespace {

constexpr int kApplications = 100;
constexpr uint32_t kSsType = 3;

using plexor::bench::BenchLineHost;
using plexor::bench::BenchSink;

// The station keeps the last hold request id it saw.
void keepHoldId(BenchSink& me, const SdlSignal& s)
{
    if (s.mSignalId == CtiLineCallHoldReq::myType.id) me.kept = static_cast<const CtiLineCallHoldReq&>(s).mAsyncResp;
}

// One application: its opened line and its call.
struct Application {
    CCtiApiLineHandle line;
    CCtiApiCallHandle call;
    BenchSink* session = nullptr;
};

struct Runtime : plexor::bench::DrivenRuntime {
    SdlNoLinkControl links;
    BenchLineHost* host = nullptr;
    BenchSink* station = nullptr;
    std::unique_ptr<ServerLine> line;
    std::vector<Application> apps;
    Runtime() : DrivenRuntime(&links)
    {
        host = new BenchLineHost("BenchRedirectMgr", kSsType);
        host->startProcess();
        station = BenchSink::started(SdlProcessControl::createProcessType("BenchRedirectStation", sizeof(BenchSink)));
        station->onSignal = keepHoldId;
        const SdlProcessType session = SdlProcessControl::createProcessType("BenchRedirectSession", sizeof(BenchSink));
        line = std::make_unique<ServerLine>(host);
        line->mState = LineState_ready;
        line->mLocalHandle = CCtiApiLineHandle(host->processId().nodeId(), MmmanService::getNextLocalLineHandleId());
        line->mStationPid = station->processId();
        for (int i = 0; i < kApplications; ++i) {
            Application a;
            a.session = BenchSink::started(session);
            a.call = CCtiApiCallHandle(2, 0x02000001 + static_cast<uint32_t>(i));
            auto o = std::make_unique<ServerOpenedLine>(host);
            o->mState = openedLineState_inService;
            o->mClientPid = a.session->processId();
            o->mStationPid = station->processId();
            o->mTimeout = 5;
            o->mDeviceType = 7;
            CCtiApiCtiCallInfo info;
            info.mCcNodeId = 2;
            info.mCtiCallState = 8;
            o->mCallHandleToCtiCallInfo[a.call] = info;
            a.line = o->getAppLineHandle();
            line->mOpenedLines[a.line] = std::move(o);
            apps.push_back(a);
        }
        drain();
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

// One redirect from the request to the session's response.
void redirectOnce(Runtime& rt, const Application& a)
{
    CtiLineCallRedirectReq r;
    r.mLineHandle = a.line;
    r.mCallHandle = a.call;
    r.mAsyncResp = 1;
    r.mDestAddr = "2000";
    r.mFeaturePriority = 1;
    r.mSenderPid = a.session->processId();
    bool delayed = false;
    const uint32_t key = rt.line->redirectCall(r, kSsType, delayed);
    rt.drain();
    SsCallInfoRes info;
    info.varSsCallInfoResMsg.ssType = kSsType;
    info.varSsCallInfoResMsg.ssKey = key;
    info.varSsCallInfoResMsg.sideASs = a.call.mCallLegId;
    info.varSsCallInfoResMsg.sideBSs = a.call.mCallLegId + 0x1000;
    bool retry = false;
    rt.line->ssCallInfoRes(info, kSsType, a.line, 1, retry);
    rt.drain();
    SsRedirectCallRes done;
    done.varSsRedirectCallResMsg.ssKey = key;
    CtiCallRequest record(CtiLineCallRedirectReq::myType.id, rt.host, a.line, a.call, 1, 0);
    rt.line->redirectCallResp(done, record);
    rt.drain();
}

void holdOnce(Runtime& rt, const Application& a)
{
    CtiLineCallHoldReq r;
    r.mLineHandle = a.line;
    r.mCallHandle = a.call;
    r.mAsyncResp = 1;
    r.mSenderPid = a.session->processId();
    rt.line->request<callrequest::HoldCall>(r);
    rt.drain();
    CtiLineCallHoldRes h;
    h.mAsyncResp = rt.station->kept;
    h.mCallHandle = a.call;
    h.mSenderPid = rt.station->processId();
    rt.line->answer<callrequest::HoldCall>(h);
    rt.drain();
}

void BM_Redirects(benchmark::State& state)
{
    Runtime& rt = runtime();
    size_t next = 0;
    for (auto _ : state) {
        redirectOnce(rt, rt.apps[next]);
        next = (next + 1) % rt.apps.size();
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(rt.apps[0].session->received);
}

void BM_HoldRoundTrips(benchmark::State& state)
{
    Runtime& rt = runtime();
    size_t next = 0;
    for (auto _ : state) {
        holdOnce(rt, rt.apps[next]);
        next = (next + 1) % rt.apps.size();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("redirects completed, 100 applications", BM_Redirects))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("hold round trips, the same applications", BM_HoldRoundTrips))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
