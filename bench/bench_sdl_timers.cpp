// links: Sdl
// The timer wheel alone, on a clock the bench moves: a timer started and
// cancelled among many pending ones of mixed lengths, and whole turns of the
// wheel while many timers wait beyond one turn.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "Sdl/runtime/SdlTimers.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSupport.h"

namespace {

class BenchTimer : public SdlTimer {
    SDL_SIGNAL_CLASS(BenchTimer, SdlTimer)
};
SdlSignalTypeT<BenchTimer> BenchTimer::myType("BenchTimer", kTimerSignal);

struct MovedClock : SdlClock {
    int64_t us = 1000000000;
    SdlTimeValue now() override { return sdlTimeFromMicros(us); }
};

const SdlProcessId kOwner(1, 100, 40, 1);

// Pending timers from 100 ms to 10 minutes, so most wait beyond one turn.
void fillMixed(SdlTimers& wheel, int64_t count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<long> length(100, 600000);
    BenchTimer t;
    for (int64_t i = 0; i < count; ++i) {
        t.mUserDefined = static_cast<uint32_t>(i);
        wheel.add(kOwner, &t, length(random));
    }
}

void BM_TimerStartAndCancelAmongMixed(benchmark::State& state)
{
    MovedClock clock;
    SdlTimers wheel(&clock);
    wheel.startWheel();
    fillMixed(wheel, state.range(0));
    BenchTimer t;
    t.mUserDefined = static_cast<uint32_t>(state.range(0));
    plexor::bench::AllocationsPerItem allocations(state);
    for (auto _ : state) {
        wheel.add(kOwner, &t, 300000);
        wheel.remove(kOwner, &t);
    }
    state.SetItemsProcessed(state.iterations());
    allocations.finish(state.iterations());
    state.SetLabel("start and cancel");
}
BENCHMARK(BM_TimerStartAndCancelAmongMixed)->Arg(1000)->Arg(100000)->Apply([](auto* b) { plexor::bench::inRounds(b); });

// One iteration is one turn of the wheel (6,000 ticks of 10 ms) with timers
// waiting that are due only after days.
void BM_WheelTurnWithFarTimersWaiting(benchmark::State& state)
{
    MovedClock clock;
    SdlTimers wheel(&clock);
    wheel.startWheel();
    BenchTimer t;
    for (int64_t i = 0; i < state.range(0); ++i) {
        t.mUserDefined = static_cast<uint32_t>(i);
        wheel.add(kOwner, &t, 1000L * 86400 * 20 + i);
    }
    for (auto _ : state) {
        clock.us += 60000000;
        wheel.poll();
    }
    state.SetItemsProcessed(state.iterations() * wheel.slots());
    state.SetLabel("ticks");
}
BENCHMARK(BM_WheelTurnWithFarTimersWaiting)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(200)
    ->Apply([](auto* b) { plexor::bench::inRounds(b); });

}  // namespace

BENCHMARK_MAIN();
