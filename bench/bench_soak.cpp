// links: sim qbetestclient auth platform AlarmInterface
// The soak: the real programs as bench_calls runs them, the stand-in's load
// at a steady rate (half the measured maximum) while two applications with
// every line open hear every event and a third logs in, opens a line and
// logs out again and again. The server's resident memory, descriptors and
// threads are sampled at each interval; after the first sample (warm-up)
// each should stay within 5% of where it began. At the end, every call the
// stand-in completed must have been seen by both applications.
// Options: --minutes=N (10), --sample-seconds=N (60), --pairs=N (1000),
// --rate=CALLS_PER_SECOND (1000), --talk-ms=MS (50).

#include <algorithm>
#include <thread>

#include "bench/BenchCallSetup.h"
#include "bench/BenchMemory.h"
#include "bench/BenchSupport.h"

namespace {

using namespace plexor::bench;

struct Settings {
    int minutes = 10;
    int sampleSeconds = 60;
    int pairs = 1000;
    int rate = 1000;
    int talkMs = 50;
};

// Logins and logouts on a thread of their own until stopped.
class Churn {
public:
    Churn(const ServerCluster& cluster, const PhoneLine& line) : mCluster(cluster), mLine(line)
    {
        mThread = std::thread([this] { run(); });
    }
    ~Churn()
    {
        mStop = true;
        mThread.join();
    }
    std::atomic<uint64_t> logins{0}, failed{0};

private:
    void run()
    {
        for (uint32_t round = 0; !mStop; ++round) {
            EventApp app;
            if (!app.login(mCluster, 10 + round * 4) || app.openLines({mLine}, 5) != 1) ++failed;
            else ++logins;
            // The connection's end is the logout.
        }
    }
    const ServerCluster& mCluster;
    PhoneLine mLine;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Whether a figure stayed within 5% of its first value after warm-up; its
// largest drift in percent.
double drift(const std::vector<long>& v)
{
    if (v.size() < 2 || v[1] <= 0) return 0;
    double worst = 0;
    for (size_t i = 1; i < v.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(v[i] - v[1])) * 100.0 / static_cast<double>(v[1]));
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    // Each figure goes out as it is measured, also into a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings s;
    for (int i = 1; i < argc; ++i)
        if (!option(argv[i], "--minutes", s.minutes) && !option(argv[i], "--sample-seconds", s.sampleSeconds) &&
            !option(argv[i], "--pairs", s.pairs) && !option(argv[i], "--rate", s.rate) &&
            !option(argv[i], "--talk-ms", s.talkMs)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    CallSetup setup;
    if (std::string failed = setup.start(s.pairs); !failed.empty()) {
        std::printf("bench_soak: %s (root %s)\n", failed.c_str(), setup.cluster.root().c_str());
        return 1;
    }
    for (EventApp& app : setup.apps) app.startReading();
    const uint64_t idles[2] = {setup.apps[0].idles.load(), setup.apps[1].idles.load()};
    const auto before = setup.node->figures(kClusterNode);
    setup.node->load(kClusterNode, static_cast<uint32_t>(s.pairs), static_cast<uint32_t>(s.rate),
                     static_cast<uint32_t>(s.talkMs));
    std::vector<long> resident, descriptors, threads;
    uint64_t logins = 0, loginsFailed = 0;
    {
        // The line the churning application opens is the last phone's, which
        // the load's pairs leave alone when there are spare lines.
        Churn churn(setup.cluster, setup.lines.back());
        const auto t0 = Clock::now();
        const auto end = t0 + std::chrono::minutes(s.minutes);
        std::printf("%8s %12s %12s %8s %12s %12s\n", "second", "resident KB", "descriptors", "threads", "logins",
                    "frames");
        for (auto next = t0; next <= end; next += std::chrono::seconds(s.sampleSeconds)) {
            while (Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const ProcessUse use = processUse(setup.cluster.serverPid());
            resident.push_back(use.residentKb);
            descriptors.push_back(use.descriptors);
            threads.push_back(use.threads);
            std::printf("%8.0f %12ld %12ld %8ld %12llu %12llu\n", seconds(Clock::now() - t0), use.residentKb,
                        use.descriptors, use.threads, static_cast<unsigned long long>(churn.logins.load()),
                        static_cast<unsigned long long>(setup.apps[0].frames.load() + setup.apps[1].frames.load()));
            std::fflush(stdout);
        }
        logins = churn.logins.load();
        loginsFailed = churn.failed.load();
    }
    const auto after = setup.node->load(kClusterNode, 0, 0, 0);
    const uint64_t completed = before && after ? after->completed() - before->completed() : 0;
    const bool seen = setup.bothSaw(idles, completed, 4 * kAnswerMs).has_value();
    const uint64_t seenA = (setup.apps[0].idles.load() - idles[0]) / 2;
    const uint64_t seenB = (setup.apps[1].idles.load() - idles[1]) / 2;
    for (EventApp& app : setup.apps) app.stopReading();
    std::printf("soak: %d min at %d calls/s over %d pairs (talk %d ms), server on cores 0-1\n", s.minutes, s.rate,
                s.pairs, s.talkMs);
    std::printf("  calls completed %llu (failed to start %u); seen by A %llu, by B %llu: %s\n",
                static_cast<unsigned long long>(completed), after ? after->failed() - (before ? before->failed() : 0) : 0u,
                static_cast<unsigned long long>(seenA), static_cast<unsigned long long>(seenB),
                seen ? "none lost" : "CALLS LOST");
    std::printf("  logins and logouts %llu (failed %llu)\n", static_cast<unsigned long long>(logins),
                static_cast<unsigned long long>(loginsFailed));
    std::printf("  drift after warm-up: resident %.1f%%, descriptors %.1f%%, threads %.1f%% (flat within 5%%: %s)\n",
                drift(resident), drift(descriptors), drift(threads),
                drift(resident) <= 5 && drift(descriptors) <= 5 && drift(threads) <= 5 ? "yes" : "NO");
    std::fflush(nullptr);
    setup.cluster.stop();
    // The runtime's threads end with the program.
    _exit(0);
}
