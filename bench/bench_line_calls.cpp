// links: server
// The line objects inside a host in the manager's place, on a router the
// bench thread drives: hold and retrieve pairs per second through the line
// and the application's opened line (request to a station process, its
// answer back to the session process, the request record and its timer in
// between), beside the bare round trip of one signal to the station and
// one back; and call-state events delivered per second to the sessions when
// 1, 10 and 100 applications have the line open, beside the same number of
// bare signal sends; and a call's life on a line two applications have open
// (its new call and its idle state, the call counted in the server's
// figures), on one line and on each of 8,192 lines in turn. Each figure
// is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchLineHost.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "db/MmmanService.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"

namespace {

using plexor::bench::BenchLineHost;
using plexor::bench::BenchSink;

// The station keeps the last request id it saw.
void keepRequestId(BenchSink& me, const SdlSignal& s)
{
    if (s.mSignalId == CtiLineCallHoldReq::myType.id) me.kept = static_cast<const CtiLineCallHoldReq&>(s).mAsyncResp;
    if (s.mSignalId == CtiLineCallHoldRetrieveReq::myType.id)
        me.kept = static_cast<const CtiLineCallHoldRetrieveReq&>(s).mAsyncResp;
}

struct Runtime : plexor::bench::DrivenRuntime {
    SdlNoLinkControl links;
    BenchLineHost* host = nullptr;
    BenchSink* station = nullptr;
    std::vector<BenchSink*> sessions;
    Runtime() : DrivenRuntime(&links)
    {
        host = new BenchLineHost("BenchLineMgr", 0);
        host->startProcess();
        station = BenchSink::started(SdlProcessControl::createProcessType("BenchLineStation", sizeof(BenchSink)));
        station->onSignal = keepRequestId;
        const SdlProcessType session = SdlProcessControl::createProcessType("BenchLineSession", sizeof(BenchSink));
        for (int i = 0; i < 100; ++i) sessions.push_back(BenchSink::started(session));
        drain();
    }
    // A ready line with n applications in service, each with every bit and
    // knowing the call.
    std::unique_ptr<ServerLine> line(int n, const CCtiApiCallHandle& call)
    {
        auto l = std::make_unique<ServerLine>(host);
        l->mState = LineState_ready;
        l->mLocalHandle = CCtiApiLineHandle(host->processId().nodeId(), MmmanService::getNextLocalLineHandleId());
        l->mStationPid = station->processId();
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<ServerOpenedLine>(host);
            o->mState = openedLineState_inService;
            o->mClientPid = sessions[static_cast<size_t>(i)]->processId();
            o->mStationPid = station->processId();
            o->mTimeout = 5;
            for (size_t b = 0; b < LINE_EVENT_FILTER_Maximum; ++b) o->mLineFilter.set(b);
            o->mCallHandleToCtiCallInfo[call] = CCtiApiCtiCallInfo();
            const CCtiApiLineHandle h = o->getAppLineHandle();
            l->mOpenedLines[h] = std::move(o);
        }
        return l;
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

const CCtiApiCallHandle kCall(1, 0x01000001);

template <class Req, class Res>
void pair(Runtime& rt, ServerLine& line, const CCtiApiLineHandle& app, uint32_t (ServerLine::*entry)(Req&),
          void (ServerLine::*answer)(Res&))
{
    Req r;
    r.mLineHandle = app;
    r.mCallHandle = kCall;
    r.mAsyncResp = 1;
    r.mSenderPid = rt.sessions[0]->processId();
    (line.*entry)(r);
    rt.drain();
    Res a;
    a.mAsyncResp = rt.station->kept;
    a.mCallHandle = kCall;
    a.mSenderPid = rt.station->processId();
    (line.*answer)(a);
    rt.drain();
}

void BM_HoldAndRetrieve(benchmark::State& state)
{
    Runtime& rt = runtime();
    std::unique_ptr<ServerLine> line = rt.line(1, kCall);
    const CCtiApiLineHandle app = line->mOpenedLines.begin()->first;
    for (auto _ : state) {
        pair(rt, *line, app, &ServerLine::request<callrequest::HoldCall>, &ServerLine::answer<callrequest::HoldCall>);
        pair(rt, *line, app, &ServerLine::request<callrequest::RetrieveCall>, &ServerLine::answer<callrequest::RetrieveCall>);
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(rt.sessions[0]->received);
}

// The same hops with nothing between: to the station and back.
void BM_BareRoundTrip(benchmark::State& state)
{
    Runtime& rt = runtime();
    CtiLineCallHoldRes s;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            rt.host->output(s, rt.station->processId(), kNormalPriority);
            rt.drain();
            rt.host->output(s, rt.sessions[0]->processId(), kNormalPriority);
            rt.drain();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CallStateFanOut(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int apps = static_cast<int>(state.range(0));
    std::unique_ptr<ServerLine> line = rt.line(apps, kCall);
    CtiCallStateNotify e;
    e.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
    e.mCallStateEvent.edit().callHandle = kCall;
    e.mCallStateEvent.edit().callState = static_cast<CtiCallState>(4);
    for (auto _ : state) {
        line->callStateNotify(e);
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations() * apps);
}

// A call's first and last events on a line two applications have open:
// its new call and its idle state, each handed on to both, and the call
// counted as started and ended in the server's figures.
void BM_CallLife(benchmark::State& state)
{
    Runtime& rt = runtime();
    std::unique_ptr<ServerLine> line = rt.line(2, kCall);
    CtiNewCallNotify fresh;
    fresh.mNewCallEvent.edit().lineHandle = line->mLocalHandle;
    CtiCallStateNotify idle;
    idle.mCallStateEvent.edit().lineHandle = line->mLocalHandle;
    idle.mCallStateEvent.edit().callState = static_cast<CtiCallState>(1);
    idle.mCallStateEvent.edit().stateChangeCause = static_cast<CtiCallStateChangeCause>(16);
    uint32_t leg = 1000;
    for (auto _ : state) {
        const CCtiApiCallHandle call(2, ++leg);
        fresh.mNewCallEvent.edit().callHandle = call;
        idle.mCallStateEvent.edit().callHandle = call;
        line->newCallNotify(fresh);
        line->callStateNotify(idle);
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same across many lines of two applications each, a call on one line
// after another in an order no prefetcher guesses: each line's objects are
// cold when its call comes, as a node's lines are in a busy hour. The
// lines are made in another order than they are visited, with other
// allocations between them, so no two neighbours in memory come in turn.
void BM_CallLifeAcrossLines(benchmark::State& state)
{
    Runtime& rt = runtime();
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<std::unique_ptr<ServerLine>> lines;
    std::vector<std::unique_ptr<char[]>> between;
    for (size_t i = 0; i < count; ++i) {
        lines.push_back(rt.line(2, kCall));
        between.push_back(std::make_unique<char[]>(96 + 32 * (i % 7)));
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    CtiNewCallNotify fresh;
    CtiCallStateNotify idle;
    idle.mCallStateEvent.edit().callState = static_cast<CtiCallState>(1);
    idle.mCallStateEvent.edit().stateChangeCause = static_cast<CtiCallStateChangeCause>(16);
    uint32_t leg = 1000;
    size_t next = 0;
    for (auto _ : state) {
        ServerLine& line = *lines[order[next]];
        next = next + 1 == count ? 0 : next + 1;
        const CCtiApiCallHandle call(2, ++leg);
        fresh.mNewCallEvent.edit().lineHandle = line.mLocalHandle;
        fresh.mNewCallEvent.edit().callHandle = call;
        idle.mCallStateEvent.edit().lineHandle = line.mLocalHandle;
        idle.mCallStateEvent.edit().callHandle = call;
        line.newCallNotify(fresh);
        line.callStateNotify(idle);
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations());
}

// The sends alone: one copy of the event to each session.
void BM_BareFanOut(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int apps = static_cast<int>(state.range(0));
    CtiCallStateNotify e;
    e.mCallStateEvent.edit().callHandle = kCall;
    for (auto _ : state) {
        for (int i = 0; i < apps; ++i) rt.host->output(e, rt.sessions[static_cast<size_t>(i)]->processId(), kNormalPriority);
        rt.drain();
    }
    state.SetItemsProcessed(state.iterations() * apps);
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("hold and retrieve through the line", BM_HoldAndRetrieve))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("bare round trips, as many hops", BM_BareRoundTrip))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("call-state events to applications", BM_CallStateFanOut)
                 ->Arg(1)
                 ->Arg(10)
                 ->Arg(100))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("a call's new call and idle state on a line of two applications", BM_CallLife))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("a call's new call and idle state on each of many lines in turn",
                                          BM_CallLifeAcrossLines)
                 ->Arg(8192))
        ->Unit(benchmark::kMicrosecond);
    inRounds(benchmark::RegisterBenchmark("bare event sends", BM_BareFanOut)->Arg(1)->Arg(10)->Arg(100))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
