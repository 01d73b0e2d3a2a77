// links: Sdl
// Signals delivered per second through the router thread between two
// processes (a ping-pong), the same between two threaded processes (with and
// without the yield after a signal while more are queued),
// timers started and expired per second, and a timer cancelled among many; beside them the peers: one deque
// and one virtual call per message on one thread, and (when CAF is there)
// a one-thread CAF actor ping-pong; the router's ping-pong and the floor's
// once more in alternating slices of one run. The router of an earlier
// commit is a peer too: bench/run-with-peer builds this source against it
// and runs both.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "Sdl/runtime/SdlTimers.h"
#include "bench/BenchSupport.h"
#include "support/InstalledRuntime.h"

#ifdef PLEXOR_BENCH_CAF
#include <caf/all.hpp>
#endif

namespace {
constexpr int kRally = 10000;

class Ball : public SdlSignal {
    SDL_SIGNAL_CLASS(Ball, SdlSignal)
#ifdef SDL_SETS_ITS_MEMBERS
    SDL_SETS_ITS_MEMBERS(Ball)
#endif
    int left = 0;
};
SdlSignalTypeT<Ball> Ball::myType("BenchBall");

class BenchTimer : public SdlTimer {
    SDL_SIGNAL_CLASS(BenchTimer, SdlTimer)
};
SdlSignalTypeT<BenchTimer> BenchTimer::myType("BenchTimer", kTimerSignal);

std::atomic<long> finished{0};
std::atomic<long> timersSeen{0};

// The same player on the router thread (SdlProcess) or on a thread of its
// own (SdlThreadedProcess); Named gives the process type's name.
template <class Base, const char* Named>
class Player : public Base {
public:
    template <class... Extra>
    explicit Player(Extra... extra) : Base(type(), SdlProcessId(), extra...)
    {
        fsm();
    }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType(Named, sizeof(Player));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { this->nextState(SdlState("play")); }
    void play_Ball(SdlSignal& s)
    {
        Ball& b = static_cast<Ball&>(s);
        if (b.left == 0) {
            ++finished;
            finished.notify_all();
            return;
        }
#ifdef SDL_SIGNAL_TO_SEND
        auto next = this->template signalToSend<Ball>();
#else
        auto next = std::make_unique<Ball>();
#endif
        next->left = b.left - 1;
        this->outputOwned(std::move(next), peer);
    }
    void play_Timer(SdlSignal&) { ++timersSeen; }
    SdlProcessId peer;

private:
    static SdlStateMachine<Player>& fsm()
    {
        static SdlStateMachine<Player>* m = [] {
            auto* f = new SdlStateMachine<Player>(Named, type()->sdlProcessNumber);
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
constexpr char kPlainName[] = "BenchPlayer";
constexpr char kThreadedName[] = "BenchThreadedPlayer";
using PlainPlayer = Player<SdlProcess, kPlainName>;
using ThreadedPlayer = Player<SdlThreadedProcess, kThreadedName>;

template <class P, class... Extra>
std::pair<P*, P*> startPair(Extra... extra)
{
    P* a = new P(extra...);
    P* b = new P(extra...);
    a->startProcess();
    b->startProcess();
    a->peer = b->processId();
    b->peer = a->processId();
    return {a, b};
}

struct Runtime {
    SdlSystemLog log;
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;
    std::pair<PlainPlayer*, PlainPlayer*> plain;
    std::pair<ThreadedPlayer*, ThreadedPlayer*> threaded;
    // As the link control runs: no yield after each signal.
    std::pair<ThreadedPlayer*, ThreadedPlayer*> threadedNoYield;
    Runtime()
    {
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
        plexor::test::useService(&SdlRuntimeServices::router, &router);
        plexor::test::useService(&SdlRuntimeServices::timers, &timers);
        timers.start();
        plain = startPair<PlainPlayer>();
        threaded = startPair<ThreadedPlayer>(true);
        threadedNoYield = startPair<ThreadedPlayer>(true);
        threadedNoYield.first->setNoThrYield(true);
        threadedNoYield.second->setNoThrYield(true);
        router.startScheduler();
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

// One rally of kRally + 1 signals between the pair, waited for.
template <class P>
void playRally(std::pair<P*, P*> players)
{
    long target = finished + 1;
    Ball ball;
    ball.left = kRally;
    players.first->output(ball, players.second->processId());
    // Asleep while the rally runs, so the measured threads have the cores.
    for (long seen = finished; seen < target; seen = finished) finished.wait(seen);
}

template <class P>
void rally(benchmark::State& state, std::pair<P*, P*> players)
{
    plexor::bench::AllocationsPerItem allocations(state);
    for (auto _ : state) playRally(players);
    state.SetItemsProcessed(state.iterations() * (kRally + 1));
    allocations.finish(state.iterations() * (kRally + 1));
    state.SetLabel("signals delivered");
}

void BM_RouterPingPong(benchmark::State& state) { rally(state, runtime().plain); }
BENCHMARK(BM_RouterPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreadedPingPong(benchmark::State& state) { rally(state, runtime().threaded); }
BENCHMARK(BM_ThreadedPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreadedNoYieldPingPong(benchmark::State& state) { rally(state, runtime().threadedNoYield); }
BENCHMARK(BM_ThreadedNoYieldPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimersStartedAndExpired(benchmark::State& state)
{
    Runtime& rt = runtime();
    const int batch = 2000;
    for (auto _ : state) {
        long target = timersSeen + batch;
        for (int i = 0; i < batch; ++i) {
            BenchTimer t;
            t.mUserDefined = static_cast<uint32_t>(i);
            rt.plain.first->startTimer(t, 10);
        }
        while (timersSeen < target) SdlOS::yield();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel("timers started and expired");
}
BENCHMARK(BM_TimersStartedAndExpired)->Unit(benchmark::kMillisecond)->UseRealTime();

// One timer started and cancelled while many others of the same length wait
// in the same slot of a wheel that is not turning.
void BM_TimerCancelAmongPending(benchmark::State& state)
{
    struct StillClock : SdlClock {
        SdlTimeValue now() override { return SdlTimeValue{1000, 0}; }
    } still;
    SdlTimers wheel(&still);
    wheel.startWheel();
    const SdlProcessId owner = runtime().plain.first->processId();
    BenchTimer t;
    for (int64_t i = 0; i < state.range(0); ++i) {
        t.mUserDefined = static_cast<uint32_t>(i);
        wheel.add(owner, &t, 30000);
    }
    t.mUserDefined = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        wheel.add(owner, &t, 30000);
        wheel.remove(owner, &t);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("start and cancel");
}
BENCHMARK(BM_TimerCancelAmongPending)->Arg(1000)->Arg(100000);

// The floor: what a ping-pong costs with nothing but a queue and a dispatch.
// No message object is made (each is a 16-byte value in the deque, which
// takes and frees a block every 32), nothing is looked up or stamped, and
// the rally starts and ends on the measuring thread, with no wake-up.
struct FloorActor;
struct FloorMessage {
    FloorActor* to;
    int left;
};
struct FloorActor {
    virtual ~FloorActor() = default;
    virtual void receive(const FloorMessage& m, std::deque<FloorMessage>& queue) = 0;
};
struct FloorPlayer : FloorActor {
    FloorActor* peer = nullptr;
    void receive(const FloorMessage& m, std::deque<FloorMessage>& queue) override
    {
        if (m.left > 0) queue.push_back({peer, m.left - 1});
    }
};

// One rally of kRally + 1 messages; a function of its own, so the separate
// benchmark and the alternated slices run the same instructions.
[[gnu::noinline]] void floorRally(FloorActor* first, std::deque<FloorMessage>& queue)
{
    queue.push_back({first, kRally});
    while (!queue.empty()) {
        FloorMessage m = queue.front();
        queue.pop_front();
        m.to->receive(m, queue);
    }
    benchmark::ClobberMemory();
}

// The two players and their queue.
class Floor {
public:
    Floor()
    {
        // Hidden from the optimiser, so each call stays a virtual one.
        benchmark::DoNotOptimize(mFirst);
        mA.peer = mFirst;
        mB.peer = &mA;
    }
    void playRally() { floorRally(mFirst, mQueue); }

private:
    FloorPlayer mA;
    FloorPlayer mB;
    FloorActor* mFirst = &mB;
    std::deque<FloorMessage> mQueue;
};

void BM_FloorPingPong(benchmark::State& state)
{
    Floor floor;
    for (auto _ : state) floor.playRally();
    state.SetItemsProcessed(state.iterations() * (kRally + 1));
    state.SetLabel("deque and virtual call");
}
BENCHMARK(BM_FloorPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

// The router's ping-pong and the floor's in alternating slices of one run:
// a steal of the shared machine, which spans a slice or a few, weighs on
// both sides of the ratio instead of on one side's separate run.
constexpr int kSlicePairs = 30;
constexpr std::chrono::milliseconds kSlice{3};

// The slices of one side: whole rallies until a slice's time has passed,
// their signals and time summed, and the slowest and fastest slice's rate.
class Slices {
public:
    using Clock = std::chrono::steady_clock;
    template <class Rally>
    void run(Rally rally)
    {
        const Clock::time_point start = Clock::now();
        long signals = 0;
        Clock::duration took;
        do {
            rally();
            signals += kRally + 1;
            took = Clock::now() - start;
        } while (took < kSlice);
        const double rate = signals / std::chrono::duration<double>(took).count();
        mSlowest = mSignals == 0 ? rate : std::min(mSlowest, rate);
        mFastest = std::max(mFastest, rate);
        mSignals += signals;
        mTotal += took;
    }
    // Signals per second over all slices.
    double rate() const
    {
        const double seconds = std::chrono::duration<double>(mTotal).count();
        return seconds > 0 ? mSignals / seconds : 0;
    }
    double slowest() const { return mSlowest; }
    double fastest() const { return mFastest; }

private:
    long mSignals = 0;
    Clock::duration mTotal{};
    double mSlowest = 0, mFastest = 0;
};

// The last run's rates of each side, for the goal.
struct Alternated {
    double router = 0;
    double floor = 0;
} alternated;

// Each iteration is a slice of each side, the two in turns of either order.
// floor_ratio is the router's rate over the floor's in this run, router_lo/hi
// and floor_lo/hi the slowest and fastest slice of each side (M/s): a stall
// shows as one slow slice.
void BM_RouterBesideFloor(benchmark::State& state)
{
    auto players = runtime().plain;
    Floor floor;
    Slices router, floors;
    int pair = 0;
    for (auto _ : state) {
        const auto routerSlice = [&] { router.run([&] { playRally(players); }); };
        const auto floorSlice = [&] { floors.run([&] { floor.playRally(); }); };
        if (pair++ % 2 == 0) {
            routerSlice();
            floorSlice();
        } else {
            floorSlice();
            routerSlice();
        }
    }
    alternated = {router.rate(), floors.rate()};
    state.counters["floor_ratio"] = floors.rate() > 0 ? router.rate() / floors.rate() : 0;
    state.counters["router_lo"] = router.slowest() / 1e6;
    state.counters["router_hi"] = router.fastest() / 1e6;
    state.counters["floor_lo"] = floors.slowest() / 1e6;
    state.counters["floor_hi"] = floors.fastest() / 1e6;
    state.SetLabel("router and floor slices alternated");
}
BENCHMARK(BM_RouterBesideFloor)->Iterations(kSlicePairs)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef PLEXOR_BENCH_CAF
struct CafPlayerState {
    caf::actor peer;
    caf::actor done;
};

caf::behavior cafPlayer(caf::stateful_actor<CafPlayerState>* self)
{
    return {
        [=](caf::actor peer, caf::actor done) {
            self->state.peer = peer;
            self->state.done = done;
        },
        [=](int left) {
            if (left == 0)
                self->send(self->state.done, left);
            else
                self->send(self->state.peer, left - 1);
        },
    };
}

void BM_CafPingPong(benchmark::State& state)
{
    static caf::actor_system* system = [] {
        static caf::actor_system_config config;
        config.set("scheduler.max-threads", 1);
        return new caf::actor_system(config);
    }();
    caf::scoped_actor self{*system};
    caf::actor a = system->spawn(cafPlayer);
    caf::actor b = system->spawn(cafPlayer);
    self->send(a, b, caf::actor_cast<caf::actor>(self));
    self->send(b, a, caf::actor_cast<caf::actor>(self));
    for (auto _ : state) {
        self->send(a, kRally);
        self->receive([](int) {});
    }
    caf::anon_send_exit(a, caf::exit_reason::user_shutdown);
    caf::anon_send_exit(b, caf::exit_reason::user_shutdown);
    state.SetItemsProcessed(state.iterations() * (kRally + 1));
    state.SetLabel("CAF actors, one scheduler thread");
}
BENCHMARK(BM_CafPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
// The router's goals beside its peers of the same run; the one beside an
// earlier commit's router is bench/run-with-peer's. The floor's is judged on
// the alternated slices when they ran, on the separate runs otherwise.
void printGoals(const plexor::bench::RatioReporter& r)
{
    const bool sliced = alternated.router > 0 && alternated.floor > 0;
    if (sliced)
        std::printf("ratio %-40s / %-40s %8.3f\n", "BM_RouterBesideFloor/router", "BM_RouterBesideFloor/floor",
                    alternated.router / alternated.floor);
    const double router = r.rate("BM_RouterPingPong/real_time");
    const struct {
        const char* name;
        double least;
        double ours;
        double peer;
    } goals[] = {
        {"CAF", 10.0, router, r.rate("BM_CafPingPong/real_time")},
        {sliced ? "the deque floor (alternated slices)" : "the deque floor", 0.05,
         sliced ? alternated.router : router, sliced ? alternated.floor : r.rate("BM_FloorPingPong/real_time")},
    };
    for (const auto& g : goals) {
        if (g.ours <= 0 || g.peer <= 0) continue;
        std::printf("goal: router ping-pong at least %gx %s: %.3fx, %s\n", g.least, g.name, g.ours / g.peer,
                    g.ours / g.peer >= g.least ? "met" : "not met");
    }
}
}  // namespace

int main(int argc, char** argv)
{
    return plexor::bench::runWithRatios(argc, argv,
                                        {{"BM_RouterPingPong/real_time", "BM_CafPingPong/real_time"},
                                         {"BM_RouterPingPong/real_time", "BM_FloorPingPong/real_time"},
                                         {"BM_ThreadedPingPong/real_time", "BM_RouterPingPong/real_time"},
                                         {"BM_ThreadedNoYieldPingPong/real_time", "BM_RouterPingPong/real_time"}},
                                        printGoals);
}
