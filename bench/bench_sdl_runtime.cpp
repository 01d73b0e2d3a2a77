// links: Sdl
// Signals delivered per second through the router thread between two
// processes (a ping-pong), the same between two threaded processes (with and
// without the yield after a signal while more are queued),
// timers started and expired per second, and a timer cancelled among many; beside them the peers: one deque
// and one dispatch per message on one thread (a virtual call the compiler
// makes direct), and (when CAF is there)
// a one-thread CAF actor ping-pong; the router's ping-pong once more beside
// the floor's and beside CAF's, in alternating slices of one run. The router of an earlier
// commit is a peer too: bench/run-with-peer builds this source against it
// and runs both.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "Sdl/runtime/SdlTimers.h"
#include "bench/BenchProcessTime.h"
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

// Asks the thread that delivers it to keep to one core (-1: to the cores it had).
class PinHere : public SdlSignal {
    SDL_SIGNAL_CLASS(PinHere, SdlSignal)
public:
    int core = -1;
};
SdlSignalTypeT<PinHere> PinHere::myType("BenchPinHere");

class BenchTimer : public SdlTimer {
    SDL_SIGNAL_CLASS(BenchTimer, SdlTimer)
};
SdlSignalTypeT<BenchTimer> BenchTimer::myType("BenchTimer", kTimerSignal);

std::atomic<long> finished{0};
std::atomic<long> timersSeen{0};
std::atomic<long> pinsDone{0};

// The calling thread kept to one core while it holds the result; none for -1.
std::unique_ptr<plexor::bench::PinnedThread> pinnedTo(int core)
{
    return core < 0 ? nullptr : std::make_unique<plexor::bench::PinnedThread>(std::vector<int>{core});
}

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
    void play_PinHere(SdlSignal& s)
    {
        pinned.reset();
        pinned = pinnedTo(static_cast<PinHere&>(s).core);
        ++pinsDone;
        pinsDone.notify_all();
    }
    SdlProcessId peer;
    std::unique_ptr<plexor::bench::PinnedThread> pinned;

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
                {play, PinHere::myType.id, &Player::play_PinHere},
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

// The thread that delivers the player's signals kept to a core (-1: to
// the cores it had), waited for.
template <class P>
void pinDeliverer(P* player, int core)
{
    long target = pinsDone + 1;
    PinHere pin;
    pin.core = core;
    player->output(pin, player->processId());
    for (long seen = pinsDone; seen < target; seen = pinsDone) pinsDone.wait(seen);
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
        // Hidden from the optimiser, so the rally is not worked out at compile
        // time. Seeing the file's one player class, the compiler still calls
        // its receive directly: the floor is a deque and a direct call.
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
    state.SetLabel("deque and dispatch");
}
BENCHMARK(BM_FloorPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

// The router's ping-pong and a peer's in alternating slices of one run: a
// steal of the shared machine, which spans a slice or a few, weighs on both
// sides of the ratio instead of on one side's separate run. A slice holds
// many rallies: the router's thread sleeps through each peer slice, and its
// wake-up from a longer idle (hundreds of microseconds on a virtual machine)
// weighed a tenth of a 3 ms slice.
constexpr int kSlicePairs = 30;
constexpr std::chrono::milliseconds kSlice{30};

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

// The router's rate and a peer's over the alternated slices of the last run
// beside it, for the goals; 0 when it did not run.
struct SideBySide {
    double router = 0;
    double peer = 0;
};
struct Alternated {
    SideBySide floor;
    SideBySide caf;
} alternated;

// Where the slices run: every thread of both sides on one core, the first
// the bench may use. A core of this shared machine changes speed for
// seconds at a time (the same rally 1.7 times slower), and the router's
// thread and the bench thread, where the floor runs, stayed on different
// cores for whole runs, so the ratio weighed one core against the other;
// and a wake-up across cores cost 20 to 50 us a rally of about 330 us, a
// cost of this virtual machine's idle cores that the floor, whose rally
// starts and ends on the bench thread, never pays. -1 when the cores
// cannot be read.
int sliceCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) return c;
    return -1;
}

// Each iteration is a slice of the router and one of the peer, in turns of
// either order. NAME_ratio is the router's rate over the peer's in this run,
// router_lo/hi and NAME_lo/hi the slowest and fastest slice of each side
// (M/s): a stall shows as one slow slice. pinPeer keeps the thread of the
// peer's own that runs its rallies, if it has one, to a core (-1: to the
// cores it had).
template <class Rally>
void besidePeer(benchmark::State& state, SideBySide& result, Rally peerRally, const std::string& name,
                const std::function<void(int)>& pinPeer)
{
    auto players = runtime().plain;
    const int core = sliceCore();
    pinDeliverer(players.first, core);
    pinPeer(core);
    Slices router, peer;
    {
        const auto here = pinnedTo(core);
        int pair = 0;
        for (auto _ : state) {
            const auto routerSlice = [&] { router.run([&] { playRally(players); }); };
            const auto peerSlice = [&] { peer.run(peerRally); };
            if (pair++ % 2 == 0) {
                routerSlice();
                peerSlice();
            } else {
                peerSlice();
                routerSlice();
            }
        }
    }
    pinDeliverer(players.first, -1);
    pinPeer(-1);
    result = {router.rate(), peer.rate()};
    state.counters[name + "_ratio"] = peer.rate() > 0 ? router.rate() / peer.rate() : 0;
    state.counters["router_lo"] = router.slowest() / 1e6;
    state.counters["router_hi"] = router.fastest() / 1e6;
    state.counters[name + "_lo"] = peer.slowest() / 1e6;
    state.counters[name + "_hi"] = peer.fastest() / 1e6;
}

void BM_RouterBesideFloor(benchmark::State& state)
{
    Floor floor;
    besidePeer(state, alternated.floor, [&] { floor.playRally(); }, "floor", [](int) {});
    state.SetLabel("router and floor slices alternated");
}
BENCHMARK(BM_RouterBesideFloor)->Iterations(kSlicePairs)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef PLEXOR_BENCH_CAF
struct CafPlayerState {
    caf::actor peer;
    caf::actor done;
    std::unique_ptr<plexor::bench::PinnedThread> pinned;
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
        // The scheduler thread kept to a core (-1: to the cores it had).
        [=](double core) {
            self->state.pinned.reset();
            self->state.pinned = pinnedTo(static_cast<int>(core));
            self->send(self->state.done, 0);
        },
    };
}

// Two players on one scheduler thread, and the bench thread as the one
// told at the end of a rally.
class CafPair {
public:
    CafPair() : mSelf(system()), mA(system().spawn(cafPlayer)), mB(system().spawn(cafPlayer))
    {
        mSelf->send(mA, mB, caf::actor_cast<caf::actor>(mSelf));
        mSelf->send(mB, mA, caf::actor_cast<caf::actor>(mSelf));
    }
    ~CafPair()
    {
        caf::anon_send_exit(mA, caf::exit_reason::user_shutdown);
        caf::anon_send_exit(mB, caf::exit_reason::user_shutdown);
    }
    void playRally()
    {
        mSelf->send(mA, kRally);
        mSelf->receive([](int) {});
    }
    // The one scheduler thread kept to a core (-1: to the cores it had), waited for.
    void pin(int core)
    {
        mSelf->send(mA, static_cast<double>(core));
        mSelf->receive([](int) {});
    }

private:
    static caf::actor_system& system()
    {
        static caf::actor_system* s = [] {
            static caf::actor_system_config config;
            config.set("scheduler.max-threads", 1);
            return new caf::actor_system(config);
        }();
        return *s;
    }
    caf::scoped_actor mSelf;
    caf::actor mA;
    caf::actor mB;
};

void BM_CafPingPong(benchmark::State& state)
{
    CafPair pair;
    for (auto _ : state) pair.playRally();
    state.SetItemsProcessed(state.iterations() * (kRally + 1));
    state.SetLabel("CAF actors, one scheduler thread");
}
BENCHMARK(BM_CafPingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RouterBesideCaf(benchmark::State& state)
{
    CafPair caf;
    besidePeer(state, alternated.caf, [&] { caf.playRally(); }, "caf", [&](int core) { caf.pin(core); });
    state.SetLabel("router and CAF slices alternated");
}
BENCHMARK(BM_RouterBesideCaf)->Iterations(kSlicePairs)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
// The router's goals beside its peers of the same run; the one beside an
// earlier commit's router is bench/run-with-peer's. Each is judged on the
// alternated slices when they ran, on the separate runs otherwise.
void printGoals(const plexor::bench::RatioReporter& r)
{
    const double router = r.rate("BM_RouterPingPong/real_time");
    const struct {
        const char* name;
        double least;
        const char* separate;
        const char* besideName;
        const SideBySide& beside;
    } goals[] = {
        {"CAF", 10.0, "BM_CafPingPong/real_time", "BM_RouterBesideCaf", alternated.caf},
        {"the deque floor", 0.05, "BM_FloorPingPong/real_time", "BM_RouterBesideFloor", alternated.floor},
    };
    for (const auto& g : goals) {
        const bool sliced = g.beside.router > 0 && g.beside.peer > 0;
        if (sliced)
            std::printf("ratio %-40s / %-40s %8.3f\n", (std::string(g.besideName) + "/router").c_str(),
                        (std::string(g.besideName) + "/peer").c_str(), g.beside.router / g.beside.peer);
        const double ours = sliced ? g.beside.router : router;
        const double peer = sliced ? g.beside.peer : r.rate(g.separate);
        if (ours <= 0 || peer <= 0) continue;
        std::printf("goal: router ping-pong at least %gx %s%s: %.3fx, %s\n", g.least, g.name,
                    sliced ? " (alternated slices)" : "", ours / peer, ours / peer >= g.least ? "met" : "not met");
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
