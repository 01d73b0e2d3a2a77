// links: Sdl
// Signals delivered per second through the router thread between two
// processes (a ping-pong), and timers started and expired per second.

#include <benchmark/benchmark.h>

#include <atomic>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "support/InstalledRuntime.h"

namespace {
class Ball : public SdlSignal {
    SDL_SIGNAL_CLASS(Ball, SdlSignal)
    int left = 0;
};
SdlSignalTypeT<Ball> Ball::myType("BenchBall");

class BenchTimer : public SdlTimer {
    SDL_SIGNAL_CLASS(BenchTimer, SdlTimer)
};
SdlSignalTypeT<BenchTimer> BenchTimer::myType("BenchTimer", kTimerSignal);

std::atomic<long> finished{0};
std::atomic<long> timersSeen{0};

class Player : public SdlProcess {
public:
    Player() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("BenchPlayer", sizeof(Player));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("play")); }
    void play_Ball(SdlSignal& s)
    {
        Ball& b = static_cast<Ball&>(s);
        if (b.left == 0) {
            ++finished;
            return;
        }
        Ball next;
        next.left = b.left - 1;
        output(next, peer);
    }
    void play_Timer(SdlSignal&) { ++timersSeen; }
    SdlProcessId peer;

private:
    static SdlStateMachine<Player>& fsm()
    {
        static SdlStateMachine<Player>* m = [] {
            auto* f = new SdlStateMachine<Player>("BenchPlayer", type()->sdlProcessNumber);
            const SdlState play("play");
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Player::start_Start},
                {play, Ball::myType.id, &Player::play_Ball},
                {play, BenchTimer::myType.id, &Player::play_Timer},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

struct Runtime {
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    Player* a;
    Player* b;
    Runtime()
    {
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
        plexor::test::useService(&SdlRuntimeServices::router, &router);
        plexor::test::useService(&SdlRuntimeServices::timers, &timers);
        timers.start();
        a = new Player();
        b = new Player();
        a->startProcess();
        b->startProcess();
        a->peer = b->processId();
        b->peer = a->processId();
        router.startScheduler();
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

void BM_RouterPingPong(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int rally = 10000;
    for (auto _ : state) {
        long target = finished + 1;
        Ball ball;
        ball.left = rally;
        rt.a->output(ball, rt.b->processId());
        while (finished < target) SdlOS::yield();
    }
    state.SetItemsProcessed(state.iterations() * (rally + 1));
    state.SetLabel("signals delivered");
}
BENCHMARK(BM_RouterPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimersStartedAndExpired(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int batch = 2000;
    for (auto _ : state) {
        long target = timersSeen + batch;
        for (int i = 0; i < batch; ++i) {
            BenchTimer t;
            t.mUserDefined = static_cast<uint32_t>(i);
            rt.a->startTimer(t, 10);
        }
        while (timersSeen < target) SdlOS::yield();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel("timers started and expired");
}
BENCHMARK(BM_TimersStartedAndExpired)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
