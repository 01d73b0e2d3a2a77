// links: sim
// Calls a second the call-control stand-in's call model sustains alone (no
// server, no link): each call made from one line to another, answered and
// cleared, its events built for one opener of each line; over 1 and 100
// pairs of lines; min / median / max over rounds.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchRounds.h"
#include "sim/SimNodeModel.h"

namespace {

// Counts what the model sends in place of a router.
struct CountingEmitter : SimEmitter {
    uint64_t signals = 0;
    void emit(const SdlSignal&, const SdlProcessId&) override { ++signals; }
};

void callsPerSecond(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    SimNodeModel model;
    std::vector<SimLine*> lines;
    for (int k = 0; k < 2 * pairs; ++k) {
        SimDevice& d = model.addDevice("SEPBENCH" + std::to_string(k));
        SimLine& l = model.addLine(d, std::to_string(500000 + k), "");
        model.addLineOpen(l, SdlProcessId(1, 200, 7u, 1u), CCtiApiLineHandle(1, static_cast<CTI_ULONG>(k + 1)));
        lines.push_back(&l);
    }
    CountingEmitter out;
    int pair = 0;
    for (auto _ : state) {
        SimLine& from = *lines[2 * pair];
        SimLine& to = *lines[2 * pair + 1];
        uint32_t leg = 0;
        model.calls().initiate(out, from, to.dn, leg);
        model.calls().answer(out, model.calls().legsAt(to).front()->id);
        model.calls().disconnect(out, leg);
        pair = (pair + 1) % pairs;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["events_per_call"] =
        benchmark::Counter(static_cast<double>(out.signals) / static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    plexor::bench::inRounds(benchmark::RegisterBenchmark("SimCalls/pairs", callsPerSecond)->Arg(1)->Arg(100));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
