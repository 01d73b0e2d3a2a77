// links: sim qbetestclient auth platform AlarmInterface
// Calls through the real programs: plexor (on two cores) with dorvane-sim as
// its node's call-control server, more phones seeded into the private
// database, two applications of the demo user with every line open, and
// this program as a node linked to the stand-in to drive its load mode.
// - Event fan-out latency: one pair of lines makes calls while this node
//   has the callers' lines open at the stand-in too; the time from a call
//   state reaching this node to the same state's frame reaching the client,
//   median and 99th percentile, beside as many frames of the same size sent
//   one at a time over a bare loopback socket.
// - Busy-hour call completions: the load between the line pairs for a few
//   seconds, then the time until both applications have seen every call
//   cleared; calls per hour and event frames per second, beside the same
//   load at a stand-in with no server, and a bare loopback socket carrying
//   the same number of frames of the same size.
// - Open lines: 50 sessions each open 1,000 lines, each session a user
//   that controls its own share of the phones (not every device, as the
//   demo user does); the time to open them all and the server's resident
//   memory per open line, beside the same count of entries in a plain hash
//   map.
// At each asked rate the busy hour also gives the fan-out latency of the
// first fifty pairs' calls (p50, p99, p99.9, beside a bare loopback frame's on
// the server's own two cores), the stand-in's pace (calls started a second
// beside the server and alone, against the rate asked, and its CPU per
// call), the server's CPU time per call beside the
// stand-in alone's and beside a bare loopback write that wakes a sleeping
// reader on another core (what the machine charges the sender of each
// write), that time split by the threads that carry the events
// (the router, the network service's, the link control's), the time those
// threads stood ready but waited for a CPU (per call, and per run: what a
// hop costs when its thread is woken and must wait its turn), what else
// ran on the server's cores meanwhile (this machine's other tasks and
// interrupts, and the time the host took from them), the cores the server
// used, the most bytes the server left unread in one socket during the
// load, and the CPU of this program's application readers (a reader that
// cannot keep up would hold the figures back; the readers run real-time
// when the benchmark runs as root, so their own waits for a core are not
// counted as the server's); it goes on through every asked rate, so the
// rates above the ceiling are measured too. The ceiling
// is the highest rate below the first where a call went unseen or the
// server held the stand-in's completions more than a tenth below its own
// pace alone.
// Each figure is min / median / max over five rounds. The run ends with the
// peak resident memory of the server and the stand-ins together and the
// run's wall time, each with its goal's verdict.
// Options: --pairs=N (1000), --rate=CALLS_PER_SECOND (2000), --seconds=S (5),
// --talk-ms=MS (50), --sessions=N (50), --lines-per-session=N (1000),
// --rates=R1,R2,... (the busy hour at each rate in turn, for its ceiling),
// --latency=0 / --busy=0 / --open=0 (leave that part out), --hold-seconds=S
// (the server kept running at the end for a look from outside),
// --beat-ms=MS (1: both stand-ins' loads start and clear their calls every
// millisecond; 0 on their 10 ms timer tick), --other-work=1 (a busy loop at
// nice 0 on the server's two cores for the whole run; the cores it got are
// printed at the end), --server-rt=N (the server's event threads in
// SCHED_FIFO at priority N once it is up, as its unit's LimitRTPRIO lets
// them take it; 10 is what they ask), --server-cores=A,B (0,1: the server's two cores; this
// program and the stand-ins run on the other cores it was started on).
// PLEXOR_BENCH_SERVER=PATH runs another tree's server beside this bench's own
// node and stand-ins: an A/B of two servers where the reference point stays.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>
#include <unordered_map>

#include "bench/BenchCallSetup.h"
#include "bench/BenchMemory.h"
#include "bench/BenchOtherWork.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSupport.h"
#include "bench/bench_calls_bare.h"
#include "bench/bench_calls_busy.h"
#include "bench/bench_calls_setup.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;
using namespace plexor::bench::calls;


void fanOutLatency(Bench& b)
{
    if (!watchCallers(b)) return;
    EventApp& app = b.apps[0];
    app.startReading(watchedHandles(b));
    b.apps[1].startReading();
    std::vector<double> medians, p99s, bareMedians, bareP99s;
    int mismatched = 0;
    size_t pairedTotal = 0;
    for (int round = 0; round < kRounds; ++round) {
        b.node->takeStates();
        app.takeWatched();
        b.node->load(kClusterNode, 1, 20, 20);
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b.node->load(kClusterNode, 0, 0, 0);
        std::vector<HeardState> direct;
        std::vector<EventApp::Watched> client;
        eventually([&] {
            auto more = b.node->takeStates();
            direct.insert(direct.end(), more.begin(), more.end());
            auto got = app.takeWatched();
            client.insert(client.end(), got.begin(), got.end());
            return !direct.empty() && client.size() >= direct.size();
        }, kAnswerMs, std::chrono::milliseconds(20));
        const std::vector<double> micros = pairedMicros(direct, client, mismatched);
        pairedTotal += micros.size();
        if (micros.empty()) continue;
        medians.push_back(micros[micros.size() / 2]);
        p99s.push_back(micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]);
        const uint64_t frames = app.frames.load();
        const size_t size = frames ? static_cast<size_t>(app.bytes.load() / frames) : 256;
        const std::vector<double> bare = bareHopMicros(micros.size(), size);
        if (bare.empty()) continue;
        bareMedians.push_back(bare[bare.size() / 2]);
        bareP99s.push_back(bare[std::min(bare.size() - 1, bare.size() * 99 / 100)]);
    }
    b.apps[1].stopReading();
    app.stopReading();
    std::printf("fan-out latency, call states paired %zu (states differing in order %d):\n", pairedTotal, mismatched);
    printSpread("  stand-in's call state here -> client frame, median", medians, "us");
    printSpread("  stand-in's call state here -> client frame, p99", p99s, "us");
    printSpread("  as many frames over a bare loopback socket, median", bareMedians, "us");
    printSpread("  as many frames over a bare loopback socket, p99", bareP99s, "us");
}


// The sockets a process holds open: its connections, not the files its
// status tables keep open for the lines it knows.
long socketCount(pid_t pid)
{
    long n = 0;
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (auto it = std::filesystem::directory_iterator(fds, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::error_code gone;
        if (std::filesystem::read_symlink(it->path(), gone).string().rfind("socket:", 0) == 0) ++n;
    }
    return n;
}

// Waits, at most the seconds given, for a server to finish what a round
// left it (a large node's closes outlast its sessions' connections): a
// second in which it used less than a tenth of a core. The seconds it took.
double waitForQuiet(pid_t pid, int maxSeconds)
{
    const auto from = Clock::now();
    double last = processCpuSeconds(pid);
    for (int i = 0; i < maxSeconds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = processCpuSeconds(pid);
        if (now - last < 0.1) break;
        last = now;
    }
    return seconds(Clock::now() - from);
}

// The longest wait for the server to go quiet after a round.
constexpr int kQuietWaitSeconds = 300;

void openLines(Bench& b)
{
    const Settings& s = b.settings;
    const int total = s.sessions * s.linesPerSession;
    std::vector<double> secondsToOpen, bytesPerLine, mapSeconds, mapBytes;
    int short_ = 0;
    const pid_t server = b.cluster.serverPid();
    const ProcessUse start = processUse(server);
    const long startSockets = socketCount(server);
    std::printf("open lines: server before the first round: resident %ld KB, %ld descriptors\n", start.residentKb,
                start.descriptors);
    for (int round = 0; round < kRounds; ++round) {
        OpenLinesRound r = openLinesRound(b.cluster, b.lines, s.sessions, s.linesPerSession, round,
                                          EventApp::kOpensInFlight, shareUser);
        r.sessions.clear();
        // Once the sessions' connections are gone from the server: what it
        // keeps after a round, against what it held at the start.
        eventually([&] { return socketCount(server) <= startSockets; }, kAnswerMs, std::chrono::milliseconds(100));
        // The next round's logins are not queued behind this round's closes.
        const double quiet = waitForQuiet(server, kQuietWaitSeconds);
        b.loadEnded = Clock::now();
        const ProcessUse after = processUse(server);
        std::printf("  round %d: logins %.1f s, opens %.1f s, server quiet %.1f s after logout; resident %ld KB with "
                    "the lines open, %ld KB after logout (%ld descriptors)\n",
                    round, r.loginSeconds, r.seconds, quiet, r.after.residentKb, after.residentKb, after.descriptors);
        if (r.opened != total) ++short_;
        secondsToOpen.push_back(r.seconds);
        if (r.opened > 0) bytesPerLine.push_back(perItemFromKb(r.before.residentKb, r.after.residentKb, r.opened));
        const HashMapPeer peer = plainHashMapEntries(total, s.linesPerSession);
        mapSeconds.push_back(peer.seconds);
        mapBytes.push_back(peer.residentBytes);
    }
    std::printf("open lines: %d sessions x %d lines = %d opens over %zu lines (%d rounds short of all)\n", s.sessions,
                s.linesPerSession, total, b.lines.size(), short_);
    printSpread("  time to open them all", secondsToOpen, "s");
    printSpread("  same count of entries into a plain hash map", mapSeconds, "s");
    printSpread("  server resident memory per open line", bytesPerLine, "bytes");
    printSpread("  plain hash map resident memory per entry", mapBytes, "bytes");
}

// The seconds the server's resident size holds still before it is read.
constexpr int kSteadySeconds = 5;
// The longest wait for the server's trim after the load.
constexpr int kTrimWaitSeconds = 30;

// Waits for a trim the server makes after the last load ended (it may be
// made already, or wait for a backlog to be worked off), and says when it
// came.
void waitForTrim(Bench& b)
{
    const pid_t pid = b.cluster.serverPid();
    // When the last trim ended, by this program's clock; none before the first.
    std::optional<Clock::time_point> trimmedAt;
    bool answered = false;
    const auto look = [&] {
        const std::optional<std::string> report = serverReport(pid, b.cluster.root());
        answered = answered || report;
        const long long since = report ? reportValue(*report, "ms since the last trim") : -1;
        trimmedAt.reset();
        if (since >= 0) trimmedAt = Clock::now() - std::chrono::milliseconds(since);
        return trimmedAt && *trimmedAt >= b.loadEnded;
    };
    const bool trimmed = eventually(look, kTrimWaitSeconds * 1000, std::chrono::milliseconds(200));
    if (!answered) std::printf("server trim after the load: no heap report\n");
    else if (trimmed)
        std::printf("server trim after the load: %.1f s after it ended\n", seconds(*trimmedAt - b.loadEnded));
    else std::printf("server trim after the load: none within %d s\n", kTrimWaitSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    // Each figure goes out as it is measured, also into a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto runFrom = Clock::now();
    Bench b;
    for (int i = 1; i < argc; ++i) {
        Settings& s = b.settings;
        if (!coresOption(argv[i], "--server-cores", serverCores()) && !option(argv[i], "--pairs", s.pairs) && !option(argv[i], "--rate", s.rate) &&
            !option(argv[i], "--seconds", s.seconds) && !option(argv[i], "--talk-ms", s.talkMs) &&
            !option(argv[i], "--sessions", s.sessions) && !option(argv[i], "--lines-per-session", s.linesPerSession) &&
            !listOption(argv[i], "--rates", s.rates) && !option(argv[i], "--latency", s.latency) &&
            !option(argv[i], "--busy", s.busy) && !option(argv[i], "--open", s.open) &&
            !option(argv[i], "--hold-seconds", s.holdSeconds) && !option(argv[i], "--beat-ms", s.beatMs) &&
            !option(argv[i], "--other-work", s.otherWork) && !option(argv[i], "--server-rt", s.serverRt)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // This program and the stand-ins it starts run beside the server, on the
    // other cores it was given; the server is given its own when it starts.
    const std::vector<int> others = allowedCoresBesides(kServerCores);
    std::optional<PinnedThread> besideTheServer;
    if (!others.empty()) besideTheServer.emplace(others);
    std::printf("server cores %s, this program and the stand-ins on %zu others\n", coreList(kServerCores).c_str(),
                others.size());
    if (std::string failed = b.start(); !failed.empty()) {
        std::printf("bench_calls: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        return 1;
    }
    if (b.settings.rates.empty()) b.settings.rates = {b.settings.rate};
    if (b.settings.serverRt > 0 && !serverEventThreadsToFifo(b.cluster.serverPid(), b.settings.serverRt))
        std::printf("bench_calls: no server thread took the real-time class\n");
    std::optional<OtherWork> otherWork;
    if (b.settings.otherWork) otherWork.emplace(kServerCores);
    // Both resident figures are read once the size holds still: the server
    // hands back what its start-up, or a load once it has gone quiet, held.
    settleResident(b.cluster.serverPid(), kSteadySeconds);
    const long residentBeforeKb = processUse(b.cluster.serverPid()).residentKb;
    if (b.settings.latency) fanOutLatency(b);
    if (b.settings.busy) {
        watchCallers(b);
        // Every asked rate is run; the ceiling is the highest below the first that fails.
        int ceiling = 0;
        bool allSeen = true;
        for (int rate : b.settings.rates) {
            const bool seen = busyHour(b, rate);
            allSeen = allSeen && seen;
            if (allSeen) ceiling = rate;
        }
        std::printf("busy-hour ceiling: every call seen cleared by both applications up to %d calls/s asked\n",
                    ceiling);
    }
    if (otherWork) {
        std::printf("other work on the server's cores: a busy loop at nice 0 got %.2f cores\n", otherWork->coresGot());
        otherWork->stop();
    }
    if (b.settings.open) openLines(b);
    // The server gives back what the load held at its first trim once it has
    // gone quiet: the figure after is read once that trim is made.
    waitForTrim(b);
    settleResident(b.cluster.serverPid(), kSteadySeconds);
    const ProcessUse use = processUse(b.cluster.serverPid());
    std::printf("server resident before %ld KB, after the busy hour and logouts %ld KB\n", residentBeforeKb,
                use.residentKb);
    std::printf("server at the end: resident %ld KB, %ld descriptors, %ld threads\n", use.residentKb, use.descriptors,
                use.threads);
    // The most each program held, added up: at least what they held at once.
    const long serverPeakKb = statusKb(b.cluster.serverPid(), "VmHWM");
    const long standInsPeakKb = statusKb(b.cluster.simPid(), "VmHWM") + statusKb(b.alonePid, "VmHWM");
    const double peakMb = static_cast<double>(serverPeakKb + standInsPeakKb) / 1024.0;
    std::printf("peak resident, server and stand-ins together: %.0f MB (server %.0f MB, stand-ins %.0f MB; "
                "goal at most 4096 MB: %s)\n", peakMb, static_cast<double>(serverPeakKb) / 1024.0,
                static_cast<double>(standInsPeakKb) / 1024.0, peakMb <= 4096 ? "met" : "not met");
    const double runMinutes = seconds(Clock::now() - runFrom) / 60.0;
    std::printf("run time: %.1f min for %d pairs (goal at most 20 min: %s)\n", runMinutes, b.settings.pairs,
                runMinutes <= 20 ? "met" : "not met");
    if (b.settings.holdSeconds > 0) {
        // Time to look at the server from outside before it stops.
        std::printf("server pid %d held for %d s\n", static_cast<int>(b.cluster.serverPid()), b.settings.holdSeconds);
        std::this_thread::sleep_for(std::chrono::seconds(b.settings.holdSeconds));
    }
    std::fflush(nullptr);
    b.cluster.stop();
    stopChild(b.alonePid);
    // The runtime's threads end with the program.
    testcerts::removeNow();
    _exit(0);
}
