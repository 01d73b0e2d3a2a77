// links: qbe
// A new call's frame as two phones give it: built, and the same frame once
// built given another application's line, as each further application of
// the line gets it.

#include <benchmark/benchmark.h>

#include "bench/BenchQbeNewCall.h"
#include "qbe/CQBEInterface.h"

namespace {

void BM_BuildNewCall(benchmark::State& state)
{
    CCtiApiLineNewCallEvent e = plexor::bench::typicalNewCall();
    CQBEInterface codec;
    static CCtiInterfaceMsgBuffer out;
    uint32_t line = 0;
    for (auto _ : state) {
        e.mApiLineHandle.mCtiHandlerId = ++line;
        benchmark::DoNotOptimize(codec.Build(&out, &e));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = out.mMsgSize;
}
BENCHMARK(BM_BuildNewCall);

void BM_RelabelNewCall(benchmark::State& state)
{
    CCtiApiLineNewCallEvent e = plexor::bench::typicalNewCall();
    CQBEInterface codec;
    static CCtiInterfaceMsgBuffer out;
    codec.Build(&out, &e);
    uint32_t line = 0;
    for (auto _ : state) {
        e.mApiLineHandle.mCtiHandlerId = ++line;
        benchmark::DoNotOptimize(codec.RelabelLine(out.mBuffer, out.mMsgSize, e));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = out.mMsgSize;
}
BENCHMARK(BM_RelabelNewCall);

}  // namespace

BENCHMARK_MAIN();
