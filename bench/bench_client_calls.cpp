// links: plexorclient sim qbetestclient auth platform AlarmInterface
// Calls made and cleared through the client library: plexor (on two cores)
// with dorvane-sim as its node's call-control server, phones seeded into
// the private database, and ONE library session of the demo user with
// every line of the pairs open. Each call is the application's requests:
// a global call handle, the initiate from the pair's first line, the
// answer at the second once it is offered there, and the disconnect once
// both ends are connected; the pair is free again when both lines are idle.
// Drivers are threads of this program sharing the one session, each with
// pairs of its own, one call at a time per driver.
// Beside it, in the same run, the stand-in's load mode makes the same
// calls between the same number of pairs at the rate the client reached,
// with no client requests, while the same session keeps the lines open
// and reads their events: what differs is the client path.
// For each: calls made and cleared per second, and the CPU per call of
// the server, of the stand-in and of this program (the library's reading
// and, in the first, its requests). Each figure is min / median / max
// over five rounds.
// Options: --pairs=N (50), --drivers=D1,D2,... (1,16), --seconds=S (5),
// --talk-ms=MS (0, the load's talk time).

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "bench/BenchCallSetup.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "client/PlexorClient.h"
#include "client/ClientObjects.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;
using plexorclient::Failure;
using Handle = std::pair<uint32_t, uint32_t>;

const std::vector<int> kServerCores = {0, 1};
constexpr auto kWait = std::chrono::milliseconds(kAnswerMs);

struct Settings {
    int pairs = 50;
    std::vector<int> drivers = {1, 16};
    int seconds = 5;
    int talkMs = 0;
};

Handle key(const CCtiApiLineHandle& h) { return {h.mCtiHandlerId, h.mApiLineId}; }
Handle key(const CCtiApiCallHandle& h) { return {h.mDorvaneId, h.mCallLegId}; }

// One pair of lines: their handles and the latest state of each call the
// session heard on them, kept by the event callback.
struct Pair {
    PhoneLine from, to;
    CCtiApiLineHandle fromLine, toLine;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<Handle, uint32_t> callsFrom, callsTo;
};

// What the session's events say, by line, for the drivers; counts of every
// call state and of the idle ones, for the load mode's calls.
class Lines {
public:
    explicit Lines(std::vector<std::unique_ptr<Pair>>& pairs) : mPairs(pairs)
    {
        for (size_t i = 0; i < pairs.size(); ++i) {
            mSides[key(pairs[i]->fromLine)] = {i, false};
            mSides[key(pairs[i]->toLine)] = {i, true};
        }
    }
    // On the session's thread.
    void heard(const CCtiApiObject& event)
    {
        const auto state = plexorclient::callStateOf(event);
        if (!state) return;
        callStates.fetch_add(1, std::memory_order_relaxed);
        if (state->state == CtiIdleState) idles.fetch_add(1, std::memory_order_relaxed);
        const auto side = mSides.find(key(state->line));
        if (side == mSides.end()) return;
        Pair& p = *mPairs[side->second.first];
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            auto& calls = side->second.second ? p.callsTo : p.callsFrom;
            // A call the load clears while a driver never knew it stays out.
            if (mKeep.load(std::memory_order_relaxed)) calls[key(state->call)] = state->state;
        }
        p.changed.notify_all();
    }
    // Whether the drivers' tables keep the calls (not while the load runs).
    void keepCalls(bool keep) { mKeep = keep; }

    std::atomic<uint64_t> callStates{0}, idles{0};

private:
    std::vector<std::unique_ptr<Pair>>& mPairs;
    std::map<Handle, std::pair<size_t, bool>> mSides;
    std::atomic<bool> mKeep{true};
};

struct Bench {
    Settings settings;
    ServerCluster cluster;
    std::unique_ptr<SimNode> node;
    plexorclient::Session session;
    std::vector<std::unique_ptr<Pair>> pairs;
    std::unique_ptr<Lines> lines;

    std::string start()
    {
        std::vector<PhoneLine> all;
        if (std::string failed = startPairsCluster(cluster, node, settings.pairs, all); !failed.empty()) return failed;

        plexorclient::Options options;
        options.port = cluster.tcpPort();
        options.timeout = kWait;
        options.applicationName = "bench-client";
        std::string password = servertest::demoPassword(cluster.root());
        const bool opened = session.open(options, {"ctiapp", password});
        std::fill(password.begin(), password.end(), '\0');
        if (!opened) return "the library's login failed: " + session.failure().text;

        const auto t0 = Clock::now();
        for (int k = 0; k < settings.pairs; ++k) {
            auto p = std::make_unique<Pair>();
            p->from = all[static_cast<size_t>(2 * k)];
            p->to = all[static_cast<size_t>(2 * k + 1)];
            const auto from = openLine(p->from), to = openLine(p->to);
            if (!from || !to) return "line " + (from ? p->to.number : p->from.number) + " did not open";
            p->fromLine = *from;
            p->toLine = *to;
            pairs.push_back(std::move(p));
        }
        lines = std::make_unique<Lines>(pairs);
        // The events of the opens so far are of no call.
        while (session.nextEvent(std::chrono::milliseconds(0))) {
        }
        session.onEvent([this](std::unique_ptr<CCtiApiObject> e) { lines->heard(*e); });
        std::printf("one library session opened %d lines in %.1f s (server and stand-in warming up)\n",
                    2 * settings.pairs, seconds(Clock::now() - t0));
        return "";
    }

    // Asked again while the phone is still registering.
    std::optional<CCtiApiLineHandle> openLine(const PhoneLine& line)
    {
        std::optional<CCtiApiLineHandle> handle;
        eventually([&] {
            CCtiApiLineOpenRequest open = everyEventOpen(line, 0);
            auto r = session.call<CCtiApiLineOpenResponse>(open);
            if (r) handle = r->mApiLineHandle;
            return r || r.failure().kind != Failure::Kind::Refused;
        }, 10 * kAnswerMs, std::chrono::milliseconds(200));
        return handle;
    }
};

// Waits for a call on one side of the pair in one of the states; its handle.
std::optional<Handle> awaitCall(Pair& p, bool to, std::optional<Handle> call, std::initializer_list<uint32_t> states)
{
    std::unique_lock<std::mutex> lock(p.mutex);
    std::optional<Handle> found;
    p.changed.wait_for(lock, kWait, [&] {
        for (const auto& [c, s] : to ? p.callsTo : p.callsFrom)
            if ((!call || c == *call) && std::find(states.begin(), states.end(), s) != states.end()) {
                found = c;
                return true;
            }
        return false;
    });
    return found;
}

void forget(Pair& p, std::optional<Handle> from, std::optional<Handle> to)
{
    std::lock_guard<std::mutex> lock(p.mutex);
    if (from) p.callsFrom.erase(*from);
    if (to) p.callsTo.erase(*to);
}

// One call of the pair made, answered and cleared by requests; false with
// the step that failed printed once.
bool oneCall(plexorclient::Session& s, Pair& p, std::atomic<bool>& told)
{
    auto failed = [&](const char* step, const Failure& f) {
        if (!told.exchange(true))
            std::printf("client calls: %s on %s -> %s failed: %s\n", step, p.from.number.c_str(), p.to.number.c_str(),
                        f.text.c_str());
        return false;
    };
    CCtiApiAllocateGlobalCallHandleRequest allocate;
    auto global = s.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
    if (!global) return failed("the global call handle", global.failure());
    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = p.fromLine;
    initiate.mGlobalCallHandle = global->mGlobalCallHandle;
    initiate.mDestinationAddr = p.to.number.c_str();
    initiate.mFeaturePriority = 1;
    auto made = s.call<CCtiApiLineInitiateCallResponse>(initiate);
    if (!made) return failed("the initiate", made.failure());
    const Handle fromCall = key(made->mCallHandle);
    const auto toCall = awaitCall(p, true, std::nullopt, {CtiOfferingState, CtiAcceptedState});
    if (!toCall) return failed("the offer", Failure{Failure::Kind::TimedOut, 0, "no call offered"});
    CCtiApiLineCallAnswerRequest answer;
    answer.mApiLineHandle = p.toLine;
    answer.mApiCallHandle = CCtiApiCallHandle(toCall->first, toCall->second);
    if (auto r = s.request(answer); !r) return failed("the answer", r.failure());
    if (!awaitCall(p, false, fromCall, {CtiConnectedState}) || !awaitCall(p, true, toCall, {CtiConnectedState}))
        return failed("the connection", Failure{Failure::Kind::TimedOut, 0, "not connected"});
    CCtiApiLineCallDisconnectRequest hangup;
    hangup.mApiLineHandle = p.fromLine;
    hangup.mApiCallHandle = made->mCallHandle;
    if (auto r = s.request(hangup); !r) return failed("the disconnect", r.failure());
    const bool cleared = awaitCall(p, false, fromCall, {CtiIdleState}) && awaitCall(p, true, toCall, {CtiIdleState});
    forget(p, fromCall, toCall);
    if (!cleared) return failed("the clearing", Failure{Failure::Kind::TimedOut, 0, "not idle"});
    return true;
}

struct Round {
    double callsPerSecond = 0;
    double serverCpuPerCall = 0, simCpuPerCall = 0, selfCpuPerCall = 0;
    uint64_t calls = 0, failed = 0;
};

// CPU of the server, the stand-in and this program over a round.
struct Cpu {
    double server, sim, self;
    static Cpu now(const Bench& b)
    {
        return {processCpuSeconds(b.cluster.serverPid()), processCpuSeconds(b.cluster.simPid()),
                processCpuSeconds(getpid())};
    }
    void perCall(const Cpu& before, uint64_t calls, Round& r) const
    {
        if (!calls) return;
        const double n = static_cast<double>(calls);
        r.serverCpuPerCall = (server - before.server) / n * 1e6;
        r.simCpuPerCall = (sim - before.sim) / n * 1e6;
        r.selfCpuPerCall = (self - before.self) / n * 1e6;
    }
};

// The drivers make calls for the round's seconds; each one's call under
// way then is finished, and counts.
Round clientRound(Bench& b, int drivers)
{
    std::atomic<uint64_t> calls{0}, failed{0};
    std::atomic<bool> told{false};
    const Cpu before = Cpu::now(b);
    const auto t0 = Clock::now();
    const auto until = t0 + std::chrono::seconds(b.settings.seconds);
    std::vector<std::thread> threads;
    for (int d = 0; d < drivers; ++d)
        threads.emplace_back([&, d] {
            std::vector<Pair*> own;
            for (size_t k = static_cast<size_t>(d); k < b.pairs.size(); k += static_cast<size_t>(drivers))
                own.push_back(b.pairs[k].get());
            for (size_t n = 0; !own.empty() && Clock::now() < until && b.session.isOpen(); ++n) {
                if (oneCall(b.session, *own[n % own.size()], told))
                    calls.fetch_add(1, std::memory_order_relaxed);
                else
                    failed.fetch_add(1, std::memory_order_relaxed);
            }
        });
    for (std::thread& t : threads) t.join();
    Round r;
    r.calls = calls.load();
    r.failed = failed.load();
    r.callsPerSecond = static_cast<double>(r.calls) / seconds(Clock::now() - t0);
    Cpu::now(b).perCall(before, r.calls, r);
    return r;
}

// The stand-in's load at the rate for the round's seconds, stopped, and
// the time until the session heard every call's two lines idle.
Round loadRound(Bench& b, int rate)
{
    Round r;
    const auto figures = b.node->figures(kClusterNode);
    const uint64_t idles = b.lines->idles.load();
    const Cpu before = Cpu::now(b);
    const auto t0 = Clock::now();
    b.node->load(kClusterNode, static_cast<uint32_t>(b.settings.pairs), static_cast<uint32_t>(rate),
                 static_cast<uint32_t>(b.settings.talkMs));
    const auto until = t0 + std::chrono::seconds(b.settings.seconds);
    while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto after = b.node->load(kClusterNode, 0, 0, 0);
    if (!figures || !after) {
        std::printf("stand-in load: the stand-in did not answer\n");
        return r;
    }
    r.calls = after->completed() - figures->completed();
    r.failed = after->failed() - figures->failed();
    const bool seen = eventually([&] { return b.lines->idles.load() - idles >= 2 * r.calls; }, kAnswerMs,
                                 std::chrono::milliseconds(2));
    if (!seen)
        std::printf("stand-in load: the session heard %llu of %llu calls cleared\n",
                    static_cast<unsigned long long>((b.lines->idles.load() - idles) / 2),
                    static_cast<unsigned long long>(r.calls));
    r.callsPerSecond = static_cast<double>(r.calls) / seconds(Clock::now() - t0);
    Cpu::now(b).perCall(before, r.calls, r);
    return r;
}

struct Figures {
    std::vector<double> callsPerSecond, server, sim, self;
    uint64_t calls = 0, failed = 0;
    void add(const Round& r)
    {
        callsPerSecond.push_back(r.callsPerSecond);
        server.push_back(r.serverCpuPerCall);
        sim.push_back(r.simCpuPerCall);
        self.push_back(r.selfCpuPerCall);
        calls += r.calls;
        failed += r.failed;
    }
    void print(const char* what) const
    {
        std::printf("%s: %llu calls made and cleared, %llu failed\n", what, static_cast<unsigned long long>(calls),
                    static_cast<unsigned long long>(failed));
        printSpread("  calls made and cleared per second", callsPerSecond, "calls/s");
        printSpread("  server cpu per call", server, "us");
        printSpread("  stand-in cpu per call", sim, "us");
        printSpread("  this program's cpu per call (the library session)", self, "us");
    }
};

void compare(Bench& b, int drivers)
{
    Figures client, load;
    for (int round = 0; round < kRounds; ++round) {
        const Round c = clientRound(b, drivers);
        client.add(c);
        // The same calls per second, from the stand-in's load.
        b.lines->keepCalls(false);
        load.add(loadRound(b, std::max(1, static_cast<int>(c.callsPerSecond + 0.5))));
        b.lines->keepCalls(true);
    }
    std::printf("---- %d pairs, %d driver%s on one library session; load %s", b.settings.pairs, drivers,
                drivers == 1 ? "" : "s", loadAverage().c_str());
    client.print("  client requests (allocate, initiate, answer, disconnect)");
    load.print("  stand-in load mode at the client's rate (no client requests)");
    const double c = middle(client.server), l = middle(load.server);
    if (l > 0) std::printf("  server cpu per call, client path / load mode: %.2f\n", c / l);
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // This program and the stand-in run beside the server's own cores.
    const std::vector<int> others = coresFrom(static_cast<int>(kServerCores.size()));
    std::optional<PinnedThread> besideTheServer;
    if (!others.empty()) besideTheServer.emplace(others);
    Bench b;
    for (int i = 1; i < argc; ++i) {
        Settings& s = b.settings;
        if (!option(argv[i], "--pairs", s.pairs) && !listOption(argv[i], "--drivers", s.drivers) &&
            !option(argv[i], "--seconds", s.seconds) && !option(argv[i], "--talk-ms", s.talkMs)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (std::string failed = b.start(); !failed.empty()) {
        std::printf("bench_client_calls: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        return 1;
    }
    std::printf("load at the start %s", loadAverage().c_str());
    for (int drivers : b.settings.drivers) compare(b, drivers);
    b.session.onEvent(nullptr);
    b.session.close();
    std::fflush(nullptr);
    b.cluster.stop();
    // The runtime's threads end with the program.
    testcerts::removeNow();
    _exit(0);
}
