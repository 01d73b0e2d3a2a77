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
// - Open lines: 50 sessions each open 1,000 lines; the time to open them
//   all and the server's resident memory per open line, beside the same
//   count of entries in a plain hash map.
// At each asked rate the busy hour also gives the fan-out latency of the
// first fifty pairs' calls (p50, p99, p99.9, beside a bare loopback frame's on
// the server's own two cores), the server's CPU time per call beside the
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
// Each figure is min / median / max over five rounds.
// Options: --pairs=N (1000), --rate=CALLS_PER_SECOND (2000), --seconds=S (5),
// --talk-ms=MS (50), --sessions=N (50), --lines-per-session=N (1000),
// --rates=R1,R2,... (the busy hour at each rate in turn, for its ceiling),
// --latency=0 / --busy=0 / --open=0 (leave that part out), --hold-seconds=S
// (the server kept running at the end for a look from outside),
// --beat-ms=MS (1: both stand-ins' loads start and clear their calls every
// millisecond; 0 on their 10 ms timer tick), --other-work=1 (a busy loop at
// nice 0 on the server's two cores for the whole run; the cores it got are
// printed at the end).

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unordered_map>

#include "bench/BenchCallSetup.h"
#include "bench/BenchMemory.h"
#include "bench/BenchOtherWork.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSupport.h"
#include "support/certs/TestCerts.h"

namespace {

using namespace plexor::bench;

constexpr unsigned kAloneNode = 3;
constexpr const char* kAloneAddress = "127.0.0.3";

// The server's cores, where the bare-frame peer runs too.
const std::vector<int> kServerCores = {0, 1};

// The value at a fraction of a sorted list.
double at(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * fraction))];
}

struct Settings {
    int pairs = 1000;
    int rate = 2000;
    int seconds = 5;
    int talkMs = 50;
    int sessions = 50;
    int linesPerSession = 1000;
    std::vector<int> rates;
    int latency = 1, busy = 1, open = 1;
    int holdSeconds = 0;
    int beatMs = 1;
    int otherWork = 0;
};

struct Bench : CallSetup {
    Settings settings;
    pid_t alonePid = -1;
    // The first caller's line is open at this node too: its call states are
    // heard here as the stand-in sends them.
    bool watching = false;
    // When the last load's work ended: its calls seen, or its sessions gone.
    Clock::time_point loadEnded = Clock::now();

    ~Bench() { stopChild(alonePid); }

    std::string start()
    {
        const std::vector<std::string> beat = {"--load-beat", std::to_string(settings.beatMs)};
        if (std::string failed = CallSetup::start(settings.pairs, beat); !failed.empty()) return failed;
        // The stand-in alone: the same database, no server, only this node.
        const unsigned alonePort = qbetest::freePort();
        alonePid = spawn({linktest::SimChild::binary(), "--node", std::to_string(kAloneNode), "--address", kAloneAddress,
                          "--port", std::to_string(alonePort), "--cti", node->peerEntry(), "--protocol-version",
                          platform::getProductVersion(), "--database", cluster.database(), "--trace", "off", beat[0], beat[1]},
                         cluster.root() + "/alone-output.txt");
        if (!node->link(kAloneNode, kAloneAddress, alonePort, kAnswerMs)) return "no link to the lone stand-in";
        return "";
    }
};

std::vector<double> bareHopMicros(size_t frames, size_t size);

// The callers whose call states are timed: enough that a round holds a
// thousand or more at 2,000 calls/s, so its p99 is not its slowest state.
constexpr size_t kWatchedCallers = 50;

// The watched callers' line handles in the first application, by index.
std::vector<EventApp::LineHandle> watchedHandles(const Bench& b)
{
    std::vector<EventApp::LineHandle> out;
    for (size_t k = 0; k < kWatchedCallers && 2 * k < b.lines.size(); ++k) out.push_back(b.apps[0].handles[2 * k]);
    return out;
}

// Opens the watched callers' lines here too, caller k with the handle k + 1.
bool watchCallers(Bench& b)
{
    if (b.watching) return true;
    for (size_t k = 0; k < kWatchedCallers && 2 * k < b.lines.size(); ++k) {
        const PhoneLine& caller = b.lines[2 * k];
        const auto opened = b.node->openLine(kClusterNode, caller.device, caller.number, static_cast<uint32_t>(k + 1), kAnswerMs);
        if (!opened || *opened != 0) {
            std::printf("fan-out latency: the stand-in did not open %s here\n", caller.number.c_str());
            return false;
        }
    }
    b.watching = true;
    return true;
}

// The call states heard here and the client's frames of the watched lines,
// paired in order line by line: each pair's time in microseconds, sorted,
// and the count of pairs whose states differ.
std::vector<double> pairedMicros(const std::vector<HeardState>& direct, const std::vector<EventApp::Watched>& client,
                                 int& mismatched)
{
    std::vector<std::vector<const HeardState*>> here(kWatchedCallers);
    std::vector<std::vector<const EventApp::Watched*>> there(kWatchedCallers);
    for (const HeardState& d : direct)
        if (d.line >= 1 && d.line <= kWatchedCallers) here[d.line - 1].push_back(&d);
    for (const EventApp::Watched& c : client)
        if (c.line < kWatchedCallers) there[c.line].push_back(&c);
    std::vector<double> micros;
    for (size_t k = 0; k < kWatchedCallers; ++k) {
        for (size_t i = 0, n = std::min(here[k].size(), there[k].size()); i < n; ++i) {
            if (here[k][i]->state != there[k][i]->state) ++mismatched;
            micros.push_back(std::chrono::duration<double, std::micro>(there[k][i]->at - here[k][i]->at).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    return micros;
}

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

// A connected loopback TCP pair, writes not held back: {writer, reader}.
std::pair<int, int> loopbackPair()
{
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(l, 1);
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    const int out = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(out);
        close(l);
        return {-1, -1};
    }
    const int in = accept(l, nullptr, nullptr);
    close(l);
    const int on = 1;
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return {out, in};
}

// Reads one whole frame; false when the connection ended.
bool readFrame(int in, std::vector<char>& frame)
{
    for (size_t got = 0; got < frame.size();) {
        const ssize_t n = recv(in, frame.data() + got, frame.size() - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The peer of the fan-out latency: frames of the size sent one at a time,
// a few milliseconds apart, over a bare loopback socket to a reader
// thread; each one's time from its send to its whole arrival, sorted.
std::vector<double> bareHopMicros(size_t frames, size_t size)
{
    constexpr auto kGap = std::chrono::milliseconds(5);
    const auto [out, in] = loopbackPair();
    if (out < 0) return {};
    std::vector<Clock::time_point> sent(frames), arrived(frames);
    std::atomic<size_t> read{0};
    // The reader times as the applications' readers do; the sender is
    // scheduled as the server's event threads are.
    std::thread reader([&, in = in] {
        const PinnedThread readerOnServerCores(kServerCores);
        promptTimingThread();
        std::vector<char> frame(size);
        for (size_t f = 0; f < frames && readFrame(in, frame); ++f) {
            arrived[f] = Clock::now();
            read.store(f + 1, std::memory_order_release);
        }
    });
    std::thread sender([&, out = out] {
        const PinnedThread senderOnServerCores(kServerCores);
        SdlOS::askShortTurns();
        std::vector<char> frame(size, 'e');
        for (size_t f = 0; f < frames; ++f) {
            sent[f] = Clock::now();
            if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
            std::this_thread::sleep_for(kGap);
        }
        shutdown(out, SHUT_WR);
    });
    sender.join();
    reader.join();
    close(out);
    close(in);
    std::vector<double> micros;
    for (size_t f = 0; f < read.load(std::memory_order_acquire); ++f)
        micros.push_back(std::chrono::duration<double, std::micro>(arrived[f] - sent[f]).count());
    std::sort(micros.begin(), micros.end());
    return micros;
}

// Frames of the size through a loopback TCP connection, read frame by
// frame on another thread; seconds taken.
double bareSocketSeconds(uint64_t frames, size_t size)
{
    const PinnedThread onServerCores(kServerCores);
    const auto [out, in] = loopbackPair();
    if (out < 0) return 0;
    const auto t0 = Clock::now();
    std::thread reader([&, in = in] {
        const PinnedThread readerOnServerCores(kServerCores);
        std::vector<char> frame(size);
        for (uint64_t f = 0; f < frames && readFrame(in, frame); ++f) {
        }
    });
    std::vector<char> frame(size, 'e');
    for (uint64_t f = 0; f < frames; ++f)
        if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
    reader.join();
    const double took = seconds(Clock::now() - t0);
    close(out);
    close(in);
    return took;
}

// The peer of the server's CPU per call: a thread on the server's cores
// writes a frame of the size every millisecond (the stand-in's beat, and
// about how often the router writes to each application at 2,000 calls/s)
// to a reader on the other cores that sleeps between frames, as the
// applications' readers do. The writer's CPU per write, its own wake for
// each included: what this machine charges a sender to wake a sleeping
// reader across cores.
double bareWakingWriteMicros(size_t writes, size_t size)
{
    constexpr auto kGap = std::chrono::milliseconds(1);
    const auto [out, in] = loopbackPair();
    if (out < 0) return 0;
    std::thread reader([&, in = in] {
        promptTimingThread();
        std::vector<char> frame(size);
        for (size_t f = 0; f < writes && readFrame(in, frame); ++f) {
        }
    });
    double ranNs = 0;
    size_t written = 0;
    std::thread writer([&, out = out] {
        const PinnedThread writerOnServerCores(kServerCores);
        SdlOS::askShortTurns();
        const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
        std::vector<char> frame(size, 'e');
        const double ran0 = threadRunNanoseconds(getpid(), self);
        for (; written < writes; ++written) {
            if (send(out, frame.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) break;
            std::this_thread::sleep_for(kGap);
        }
        ranNs = threadRunNanoseconds(getpid(), self) - ran0;
        shutdown(out, SHUT_WR);
    });
    writer.join();
    reader.join();
    close(out);
    close(in);
    return written ? ranNs / 1e3 / static_cast<double>(written) : 0;
}

// Signals refused by a full queue, as the SDL trace files under the root
// record them: the stand-ins' (application 100) and the server's.
struct Refused {
    uint64_t standIns = 0, server = 0;
};
Refused refusedSignals(const std::string& root)
{
    Refused out;
    std::error_code ec;
    for (const char* folder : {"/var/log/active/zq/trace/cti/sdl", "/var/log/ramfs/zq/trace/cti/sdl"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root + folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("SDL", 0) != 0 || entry.path().extension() != ".txt") continue;
            uint64_t& count = name.find("_100_") != std::string::npos ? out.standIns : out.server;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (line.find("Signal queue full") != std::string::npos) ++count;
        }
    }
    return out;
}

// The stand-in's answer, asked again while a backlog keeps it from answering
// (each ask waits 30 s; six at most).
template <class Ask>
std::optional<SimLoadRes> patiently(Ask ask)
{
    for (int attempt = 0; attempt < 6; ++attempt)
        if (std::optional<SimLoadRes> got = ask()) return got;
    return std::nullopt;
}

// Nanoseconds each of this program's application readers has run.
std::vector<double> appReaderRuns()
{
    std::vector<double> runs;
    const std::string tasks = "/proc/self/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != EventApp::kReaderName) continue;
        double ns = 0;
        if (std::ifstream(task.path() / "schedstat") >> ns) runs.push_back(ns);
    }
    return runs;
}

// Whether both applications saw every call cleared at the rate, at the
// pace of the stand-in alone, and the stand-in answered every figures request.
bool busyHour(Bench& b, int rate)
{
    Settings s = b.settings;
    s.rate = rate;
    b.apps[0].startReading(b.watching ? watchedHandles(b) : std::vector<EventApp::LineHandle>{});
    b.apps[1].startReading();
    std::vector<double> callsPerHour, eventsPerSecond, aloneCallsPerHour, bareFramesPerSecond, failedCalls;
    std::vector<double> bareWakingWrites;
    std::vector<double> p50s, p99s, p999s, statesTimed, bareP50s, bareP99s, cpuPerCall, aloneCpuPerCall, coresUsed;
    // The server's threads that carry a call's events, by the names they run under.
    const std::pair<const char*, const char*> threads[] = {
        {"router", "CTI Main"}, {"network service", "SdlNetService"}, {"link control", "SdlLinkControl"}};
    std::vector<double> threadCpuPerCall[std::size(threads)];
    // Time the same threads stood ready but waited for a CPU: per call, and
    // per run (each wake-up or turn they got); the server's threads in all,
    // as the cores they would have used on top; this program's application
    // readers' CPU, as cores.
    std::vector<double> threadWaitPerCall[std::size(threads)], threadWaitPerRun[std::size(threads)];
    std::vector<double> waitingCores, appCores, busiestAppCore;
    // What else ran on the server's cores, in milliseconds a second: other
    // tasks and interrupts of this machine, and the host's (steal). A slow round with much
    // of either says more of the machine than of the server.
    std::vector<double> othersOnCores, stolenFromCores;
    // The most bytes the server left unread in one socket during the load:
    // the node's link's, when the server holds its reading back.
    std::vector<double> unreadBytes;
    int mismatched = 0;
    uint64_t completedAll = 0, unseen = 0;
    bool answered = true;
    const Refused refusedBefore = refusedSignals(b.cluster.root());
    for (int round = 0; round < kRounds; ++round) {
        const auto before = patiently([&] { return b.node->figures(kClusterNode); });
        const uint64_t idles[2] = {b.apps[0].idles.load(), b.apps[1].idles.load()};
        const uint64_t frames = b.apps[0].frames.load() + b.apps[1].frames.load();
        const uint64_t bytes = b.apps[0].bytes.load() + b.apps[1].bytes.load();
        b.node->takeStates();
        b.apps[0].takeWatched();
        const double cpu0 = processCpuSeconds(b.cluster.serverPid());
        const auto threadCpu0 = threadCpuSecondsByName(b.cluster.serverPid());
        const auto sched0 = threadSchedByName(b.cluster.serverPid());
        const auto apps0 = appReaderRuns();
        const CoresTime cores0 = coresTime(kServerCores);
        const auto t0 = Clock::now();
        b.node->load(kClusterNode, static_cast<uint32_t>(s.pairs), static_cast<uint32_t>(s.rate),
                     static_cast<uint32_t>(s.talkMs));
        const auto until = t0 + std::chrono::seconds(s.seconds);
        long unread = 0;
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            unread = std::max(unread, mostUnreadBytes(b.cluster.serverPid()));
        }
        unreadBytes.push_back(static_cast<double>(unread));
        // A load not known to be stopped would run on into the next round.
        const auto after = patiently([&] { return b.node->load(kClusterNode, 0, 0, 0); });
        if (!before || !after) {
            std::printf("busy hour round %d: the stand-in did not answer\n", round);
            answered = false;
            if (!after) break;
            continue;
        }
        const uint64_t completed = after->completed() - before->completed();
        failedCalls.push_back(after->failed() - before->failed());
        completedAll += completed;
        const auto t1 = b.bothSaw(idles, completed, kAnswerMs);
        b.loadEnded = Clock::now();
        const double took = seconds((t1 ? *t1 : Clock::now()) - t0);
        const double cpu = processCpuSeconds(b.cluster.serverPid()) - cpu0;
        const CoresTime cores1 = coresTime(kServerCores);
        if (took > 0) {
            othersOnCores.push_back(std::max(0.0, cores1.busy - cores0.busy - cpu) / took * 1e3);
            stolenFromCores.push_back((cores1.stolen - cores0.stolen) / took * 1e3);
        }
        if (completed > 0) cpuPerCall.push_back(cpu / static_cast<double>(completed) * 1e6);
        const auto threadCpu1 = threadCpuSecondsByName(b.cluster.serverPid());
        for (size_t k = 0; k < std::size(threads) && completed > 0; ++k) {
            auto before = threadCpu0.find(threads[k].second), after = threadCpu1.find(threads[k].second);
            if (before != threadCpu0.end() && after != threadCpu1.end())
                threadCpuPerCall[k].push_back((after->second - before->second) / static_cast<double>(completed) * 1e6);
        }
        if (took > 0) coresUsed.push_back(cpu / took);
        const auto sched1 = threadSchedByName(b.cluster.serverPid());
        for (size_t k = 0; k < std::size(threads) && completed > 0; ++k) {
            auto before = sched0.find(threads[k].second), after = sched1.find(threads[k].second);
            if (before == sched0.end() || after == sched1.end()) continue;
            const double waitNs = after->second.waitNs - before->second.waitNs;
            const double runs = after->second.runs - before->second.runs;
            threadWaitPerCall[k].push_back(waitNs / 1e3 / static_cast<double>(completed));
            if (runs > 0) threadWaitPerRun[k].push_back(waitNs / 1e3 / runs);
        }
        double waitedNs = 0;
        for (const auto& [name, t] : sched1)
            if (auto before = sched0.find(name); before != sched0.end()) waitedNs += t.waitNs - before->second.waitNs;
        if (took > 0) {
            waitingCores.push_back(waitedNs / 1e9 / took);
            const std::vector<double> apps1 = appReaderRuns();
            double all = 0, busiest = 0;
            for (size_t i = 0; i < apps1.size() && i < apps0.size(); ++i) {
                all += apps1[i] - apps0[i];
                busiest = std::max(busiest, apps1[i] - apps0[i]);
            }
            appCores.push_back(all / 1e9 / took);
            busiestAppCore.push_back(busiest / 1e9 / took);
        }
        if (b.watching) {
            // The watched line's last states may still be on their way.
            std::vector<HeardState> direct;
            std::vector<EventApp::Watched> client;
            eventually([&] {
                auto more = b.node->takeStates();
                direct.insert(direct.end(), more.begin(), more.end());
                auto got = b.apps[0].takeWatched();
                client.insert(client.end(), got.begin(), got.end());
                return client.size() >= direct.size();
            }, 2000, std::chrono::milliseconds(20));
            const std::vector<double> micros = pairedMicros(direct, client, mismatched);
            if (!micros.empty()) {
                p50s.push_back(at(micros, 0.5));
                p99s.push_back(at(micros, 0.99));
                p999s.push_back(at(micros, 0.999));
                statesTimed.push_back(static_cast<double>(micros.size()));
                const uint64_t roundFramesSoFar = b.apps[0].frames.load() + b.apps[1].frames.load() - frames;
                const uint64_t roundBytesSoFar = b.apps[0].bytes.load() + b.apps[1].bytes.load() - bytes;
                const size_t size = roundFramesSoFar ? static_cast<size_t>(roundBytesSoFar / roundFramesSoFar) : 256;
                const std::vector<double> bare = bareHopMicros(std::min<size_t>(micros.size(), 200), size);
                if (!bare.empty()) {
                    bareP50s.push_back(at(bare, 0.5));
                    bareP99s.push_back(at(bare, 0.99));
                }
            }
        }
        if (!t1) {
            const uint64_t seenA = (b.apps[0].idles.load() - idles[0]) / 2, seenB = (b.apps[1].idles.load() - idles[1]) / 2;
            unseen += completed - std::min(seenA, seenB);
            std::printf("busy hour round %d: %llu calls completed, application A saw %llu, B %llu\n", round,
                        static_cast<unsigned long long>(completed), static_cast<unsigned long long>(seenA),
                        static_cast<unsigned long long>(seenB));
        }
        const uint64_t roundFrames = b.apps[0].frames.load() + b.apps[1].frames.load() - frames;
        const uint64_t roundBytes = b.apps[0].bytes.load() + b.apps[1].bytes.load() - bytes;
        callsPerHour.push_back(static_cast<double>(completed) / took * 3600.0);
        eventsPerSecond.push_back(static_cast<double>(roundFrames) / took);

        // The same load at the stand-in alone.
        const auto aloneBefore = patiently([&] { return b.node->figures(kAloneNode); });
        const double aloneCpu0 = processCpuSeconds(b.alonePid);
        const auto a0 = Clock::now();
        b.node->load(kAloneNode, static_cast<uint32_t>(s.pairs), static_cast<uint32_t>(s.rate),
                     static_cast<uint32_t>(s.talkMs));
        while (Clock::now() < a0 + std::chrono::seconds(s.seconds)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto aloneAfter = patiently([&] { return b.node->load(kAloneNode, 0, 0, 0); });
        if (aloneBefore && aloneAfter) {
            const uint64_t aloneCompleted = aloneAfter->completed() - aloneBefore->completed();
            aloneCallsPerHour.push_back(static_cast<double>(aloneCompleted) / seconds(Clock::now() - a0) * 3600.0);
            if (aloneCompleted > 0)
                aloneCpuPerCall.push_back((processCpuSeconds(b.alonePid) - aloneCpu0) / static_cast<double>(aloneCompleted) * 1e6);
        } else {
            std::printf("busy hour round %d: the lone stand-in did not answer\n", round);
            answered = false;
        }

        // The bare socket with the round's frames.
        if (roundFrames > 0) {
            const double bare = bareSocketSeconds(roundFrames, std::max<size_t>(1, roundBytes / roundFrames));
            if (bare > 0) bareFramesPerSecond.push_back(static_cast<double>(roundFrames) / bare);
            constexpr size_t kWakingWrites = 500;
            const double waking = bareWakingWriteMicros(kWakingWrites, std::max<size_t>(1, roundBytes / roundFrames));
            if (waking > 0) bareWakingWrites.push_back(waking);
        }
    }
    for (EventApp& app : b.apps) app.stopReading();
    const Refused refused = refusedSignals(b.cluster.root());
    std::printf("busy hour: %d pairs, %d calls/s asked for %d s, talk %d ms; server on cores 0-1; "
                "%llu calls completed in all, %llu not seen by both applications%s\n",
                s.pairs, s.rate, s.seconds, s.talkMs, static_cast<unsigned long long>(completedAll),
                static_cast<unsigned long long>(unseen),
                b.apps[0].ended || b.apps[1].ended ? " (a connection ended)" : "");
    std::printf("signals refused by full queues: stand-ins %llu, server %llu (at %d calls/s)\n",
                static_cast<unsigned long long>(refused.standIns - refusedBefore.standIns),
                static_cast<unsigned long long>(refused.server - refusedBefore.server), s.rate);
    if (!p50s.empty())
        std::printf("fan-out latency at %d calls/s: p50 %.0f us p99 %.0f us p99.9 %.0f us; bare frame p50 %.0f us "
                    "p99 %.0f us (medians of %zu rounds of %.0f call states, states differing in order %d)\n",
                    s.rate, middle(p50s), middle(p99s), middle(p999s), middle(bareP50s), middle(bareP99s), p50s.size(),
                    middle(statesTimed), mismatched);
    std::printf("server cpu per call at %d calls/s: %.1f us (stand-in alone %.1f us)\n", s.rate, middle(cpuPerCall),
                middle(aloneCpuPerCall));
    std::printf("a bare loopback write waking a sleeping reader on another core, every 1 ms from the server's cores: "
                "%.1f us of the writer's cpu\n",
                middle(bareWakingWrites));
    std::printf("server cores used at %d calls/s: %.2f\n", s.rate, middle(coresUsed));
    std::printf("server cpu per call by thread at %d calls/s:", s.rate);
    for (size_t k = 0; k < std::size(threads); ++k)
        if (!threadCpuPerCall[k].empty()) std::printf(" %s %.1f us", threads[k].first, middle(threadCpuPerCall[k]));
    std::printf("\n");
    std::printf("server threads waiting for a cpu at %d calls/s: %.2f cores; per call and per run by thread:", s.rate,
                middle(waitingCores));
    for (size_t k = 0; k < std::size(threads); ++k)
        if (!threadWaitPerCall[k].empty())
            std::printf(" %s %.1f us (%.1f us a run)", threads[k].first, middle(threadWaitPerCall[k]),
                        threadWaitPerRun[k].empty() ? 0.0 : middle(threadWaitPerRun[k]));
    std::printf("\n");
    std::printf("beside the server on its cores at %d calls/s: other work %.1f ms/s, taken by the host %.1f ms/s\n",
                s.rate, middle(othersOnCores), middle(stolenFromCores));
    std::printf("benchmark applications' readers at %d calls/s: %.2f cores, the busiest %.2f\n", s.rate,
                middle(appCores), middle(busiestAppCore));
    std::printf("most bytes unread in one server socket at %d calls/s: %.0f KB\n", s.rate, middle(unreadBytes) / 1024);
    std::printf("  load now %s", loadAverage().c_str());
    printSpread("  fan-out latency p50", p50s, "us");
    printSpread("  fan-out latency p99", p99s, "us");
    printSpread("  fan-out latency p99.9", p999s, "us");
    printSpread("  bare frame on the server's cores p50", bareP50s, "us");
    printSpread("  bare frame on the server's cores p99", bareP99s, "us");
    printSpread("  server cpu per call", cpuPerCall, "us");
    printSpread("  stand-in alone cpu per call", aloneCpuPerCall, "us");
    printSpread("  bare waking write, writer's cpu", bareWakingWrites, "us");
    printSpread("  server cores used", coresUsed, "cores");
    printSpread("  server threads waiting for a cpu", waitingCores, "cores");
    printSpread("  other work on the server's cores", othersOnCores, "ms/s");
    printSpread("  taken by the host from the server's cores", stolenFromCores, "ms/s");
    std::vector<double> unreadKb;
    for (double bytes : unreadBytes) unreadKb.push_back(bytes / 1024);
    printSpread("  most unread in one server socket", unreadKb, "KB");
    printSpread("  calls completed per hour, through the server", callsPerHour, "calls/h");
    printSpread("  calls completed per hour, stand-in alone", aloneCallsPerHour, "calls/h");
    printSpread("  calls the load did not start (no free pair, or the stand-in behind)", failedCalls, "calls");
    printSpread("  event frames delivered per second, both applications", eventsPerSecond, "frames/s");
    printSpread("  same frames over a bare loopback socket", bareFramesPerSecond, "frames/s");
    // A rate is kept when every call was seen and the server held the
    // stand-in back by no more than a tenth of what it completes alone.
    const bool keptPace = !callsPerHour.empty() && !aloneCallsPerHour.empty() &&
                          middle(callsPerHour) >= 0.9 * middle(aloneCallsPerHour);
    return answered && unseen == 0 && keptPace && !b.apps[0].ended && !b.apps[1].ended;
}

void openLines(Bench& b)
{
    const Settings& s = b.settings;
    const int total = s.sessions * s.linesPerSession;
    std::vector<double> secondsToOpen, bytesPerLine, mapSeconds, mapBytes;
    int short_ = 0;
    const pid_t server = b.cluster.serverPid();
    const ProcessUse start = processUse(server);
    std::printf("open lines: server before the first round: resident %ld KB, %ld descriptors\n", start.residentKb,
                start.descriptors);
    for (int round = 0; round < kRounds; ++round) {
        OpenLinesRound r = openLinesRound(b.cluster, b.lines, s.sessions, s.linesPerSession, round);
        r.sessions.clear();
        // Once the sessions' connections are gone from the server: what it
        // keeps after a round, against what it held at the start.
        eventually([&] { return processUse(server).descriptors <= start.descriptors; }, kAnswerMs,
                   std::chrono::milliseconds(100));
        b.loadEnded = Clock::now();
        const ProcessUse after = processUse(server);
        std::printf("  round %d: resident %ld KB with the lines open, %ld KB after logout (%ld descriptors)\n", round,
                    r.after.residentKb, after.residentKb, after.descriptors);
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
    // This program and the stand-ins it starts run beside the server, on the
    // other cores; the server is given its own when it starts.
    const auto runFrom = Clock::now();
    const std::vector<int> others = coresFrom(static_cast<int>(kServerCores.size()));
    std::optional<PinnedThread> besideTheServer;
    if (!others.empty()) besideTheServer.emplace(others);
    Bench b;
    for (int i = 1; i < argc; ++i) {
        Settings& s = b.settings;
        if (!option(argv[i], "--pairs", s.pairs) && !option(argv[i], "--rate", s.rate) &&
            !option(argv[i], "--seconds", s.seconds) && !option(argv[i], "--talk-ms", s.talkMs) &&
            !option(argv[i], "--sessions", s.sessions) && !option(argv[i], "--lines-per-session", s.linesPerSession) &&
            !listOption(argv[i], "--rates", s.rates) && !option(argv[i], "--latency", s.latency) &&
            !option(argv[i], "--busy", s.busy) && !option(argv[i], "--open", s.open) &&
            !option(argv[i], "--hold-seconds", s.holdSeconds) && !option(argv[i], "--beat-ms", s.beatMs) &&
            !option(argv[i], "--other-work", s.otherWork)) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (std::string failed = b.start(); !failed.empty()) {
        std::printf("bench_calls: %s (root %s)\n", failed.c_str(), b.cluster.root().c_str());
        return 1;
    }
    if (b.settings.rates.empty()) b.settings.rates = {b.settings.rate};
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
