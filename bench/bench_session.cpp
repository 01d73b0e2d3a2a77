// links: server
// Client requests through one provider session per second (frame in, the
// request signal to itself, the answer written back), and client heartbeats
// handled per second across 5,000 sessions (a heartbeat frame and the
// supervision tick that reads it), and device requests passed on per second
// through one session (the client's frame decoded, the handle checked
// against the session's own, the signal passed on), and call-state events and
// hold answers turned into client frames per second through one session.
// Each figure is printed as its minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSession.h"
#include "Sdl/runtime/SdlService.h"
#include "db/MmmanService.h"
#include "qbe/QbeFrame.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kPduCapabilities = 127;
constexpr uint32_t kPduHeartbeat = 120;
constexpr int kSessions = 5000;

using plexor::bench::BenchSink;
using plexor::bench::frame;
using Runtime = plexor::bench::SessionRuntime;

Runtime& runtime() { return plexor::bench::sessionRuntime(); }

void BM_RequestsThroughOneSession(benchmark::State& state)
{
    Runtime& rt = runtime();
    CTIHandler* s = rt.openSession();
    const std::vector<unsigned char> f = frame(kPduCapabilities, {1});
    const CtiQbeGenericMessage request(f.data(), f.size());
    const long before = rt.socket->received;
    for (auto _ : state) {
        rt.socket->output(request, s->processId(), kLowPriority);
        rt.drain();
    }
    if (rt.socket->received - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("requests answered");
}

void BM_HeartbeatsAcrossSessions(benchmark::State& state)
{
    Runtime& rt = runtime();
    static std::vector<CTIHandler*> sessions;
    while (sessions.size() < kSessions) sessions.push_back(rt.openSession());
    const std::vector<unsigned char> f = frame(kPduHeartbeat, {});
    const CtiQbeGenericMessage beat(f.data(), f.size());
    const CtiClientHeartbeatTimer tick;
    // The beats are delivered before the ticks read them: a tick is sent at
    // a higher priority and would otherwise find no beat and count a miss.
    for (auto _ : state) {
        for (CTIHandler* s : sessions) rt.socket->output(beat, s->processId(), kLowPriority);
        rt.drain();
        for (CTIHandler* s : sessions) rt.socket->output(tick, s->processId(), kHighPriority);
        rt.drain();
    }
    for (CTIHandler* s : sessions)
        if (s->currentState() != CTIHandler::ready()) state.SkipWithError("a session closed");
    state.SetItemsProcessed(state.iterations() * kSessions);
    state.SetLabel("heartbeats handled");
}

// A call-state notice of an open line in, the client's event written out,
// beside the hold answer: the two halves of a call's traffic at one session.
void BM_CallStateEventsThroughOneSession(benchmark::State& state)
{
    Runtime& rt = runtime();
    CTIHandler* s = rt.openSession();
    CtiCallStateEventMsg m;
    m.lineHandle = CCtiApiLineHandle(s->providerId(), 2);
    m.callHandle = CCtiApiCallHandle(1, 0x01000001);
    m.callState = static_cast<CtiCallState>(2);
    m.callingPartyInfo.mDN = "1000";
    m.callingPartyInfo.mDisplayName = "Alice";
    m.calledPartyInfo.mDN = "2000";
    m.calledPartyInfo.mDisplayName = "Bob";
    const CtiCallStateNotify notice(m);
    const long before = rt.socket->received;
    for (auto _ : state) {
        rt.deviceLineManager->output(notice, s->processId(), kNormalPriority);
        rt.drain();
    }
    if (rt.socket->received - before != static_cast<long>(state.iterations())) state.SkipWithError("events missing");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("call-state events written");
}

void BM_HoldAnswersThroughOneSession(benchmark::State& state)
{
    Runtime& rt = runtime();
    CTIHandler* s = rt.openSession();
    CtiLineCallHoldRes answer;
    answer.mAsyncResp = 9;
    answer.mCallHandle = CCtiApiCallHandle(1, 0x01000001);
    answer.mLineHandle = CCtiApiLineHandle(s->providerId(), 2);
    const long before = rt.socket->received;
    for (auto _ : state) {
        rt.deviceLineManager->output(answer, s->processId(), kNormalPriority);
        rt.drain();
    }
    if (rt.socket->received - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("hold answers written");
}

// After the table, each figure in one line: items per second, min / median / max.
class RoundsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (run.run_type != Run::RT_Aggregate || run.error_occurred || it == run.counters.end()) continue;
            mFigures[run.run_name.str()][run.aggregate_name] = it->second.value;
        }
    }
    void printFigures() const
    {
        for (const auto& [name, figure] : mFigures) {
            auto of = [&](const char* which) {
                auto it = figure.find(which);
                return it == figure.end() ? 0.0 : it->second;
            };
            std::printf("%-40s per second: min %12.0f  median %12.0f  max %12.0f\n", name.c_str(), of("min"),
                        of("median"), of("max"));
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> mFigures;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("client requests through one session", BM_RequestsThroughOneSession));
    inRounds(benchmark::RegisterBenchmark("heartbeats across 5000 sessions", BM_HeartbeatsAcrossSessions))
        ->Unit(benchmark::kMillisecond);
    inRounds(benchmark::RegisterBenchmark("device requests passed on", plexor::bench::deviceRequestsPassedOn));
    inRounds(benchmark::RegisterBenchmark("call-state events through one session", BM_CallStateEventsThroughOneSession));
    inRounds(benchmark::RegisterBenchmark("hold answers through one session", BM_HoldAnswersThroughOneSession));
    RoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printFigures();
    benchmark::Shutdown();
    return 0;
}
