// links: sim qbetestclient auth platform AlarmInterface
// What the real server spends with nothing to do: plexor (on its two cores)
// with dorvane-sim as its node's call-control server, more phones seeded
// into the private database, two applications of the demo user with every
// line open, and no calls. Over each round of --seconds the server's CPU
// in milliseconds a second, whole and by thread name (threads of one name
// added up), and the wakes a second of each, from the scheduler's own
// figures; each figure min / median / max over five rounds.
// Options: --pairs=N (1000: 2,000 lines beside the demo phones'),
// --seconds=S (10), --server-cores=A,B (0,1; this program and the stand-in
// run on the other cores it was started on).
// PLEXOR_BENCH_SERVER=PATH runs another tree's server beside this bench's
// own stand-in: run the bench once as is and once with it, alternating.

#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "bench/BenchCallSetup.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSupport.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;

struct Settings {
    int pairs = 1000;
    int seconds = 10;
};

struct ThreadFigures {
    std::vector<double> msPerSecond, wakesPerSecond;
};

void idleRounds(CallSetup& b, const Settings& s)
{
    const pid_t server = b.cluster.serverPid();
    std::map<std::string, ThreadFigures> byThread;
    std::vector<double> whole;
    for (int round = 0; round < kRounds; ++round) {
        const auto before = threadSchedByName(server);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(s.seconds));
        const auto after = threadSchedByName(server);
        const double span = seconds(Clock::now() - from);
        double sum = 0;
        for (const auto& [name, now] : after) {
            const auto was = before.find(name);
            const ThreadSched then = was == before.end() ? ThreadSched{} : was->second;
            const double ms = (now.runNs - then.runNs) / 1e6 / span;
            byThread[name].msPerSecond.push_back(ms);
            byThread[name].wakesPerSecond.push_back((now.runs - then.runs) / span);
            sum += ms;
        }
        whole.push_back(sum);
    }
    std::printf("server CPU with %zu lines open by each of two applications and no calls, %d s a round:\n",
                b.lines.size(), s.seconds);
    printSpread("  whole server", whole, "ms/s");
    for (const auto& [name, f] : byThread) {
        if (largest(f.msPerSecond) < 0.005) continue;
        printSpread(("  " + name).c_str(), f.msPerSecond, "ms/s");
        printSpread(("  " + name + ", runs").c_str(), f.wakesPerSecond, "/s");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings s;
    for (int i = 1; i < argc; ++i) {
        if (!coresOption(argv[i], "--server-cores", serverCores()) && !option(argv[i], "--pairs", s.pairs) &&
            !option(argv[i], "--seconds", s.seconds)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const std::vector<int> others = allowedCoresBesides(serverCores());
    std::optional<PinnedThread> besideTheServer;
    if (!others.empty()) besideTheServer.emplace(others);
    const char* other = std::getenv("PLEXOR_BENCH_SERVER");
    std::printf("server %s on cores %s, this program and the stand-in on %zu others\n",
                other && *other ? other : "of this tree", coreList(serverCores()).c_str(), others.size());
    CallSetup b;
    if (std::string failed = b.start(s.pairs); !failed.empty()) {
        std::printf("bench_idle: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        return 1;
    }
    for (EventApp& app : b.apps) app.startReading();
    // The opens' own work and the first trim after them are over first.
    settleResident(b.cluster.serverPid(), 5);
    idleRounds(b, s);
    for (EventApp& app : b.apps) app.stopReading();
    std::fflush(nullptr);
    b.cluster.stop();
    testcerts::removeNow();
    _exit(0);
}
