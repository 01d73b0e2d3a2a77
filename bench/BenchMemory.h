#pragma once
// The server's memory as the benchmarks read it: resident figures from its
// /proc, heap figures as the server itself reports them, less the signal
// blocks its pool keeps for reuse (SIGUSR2 asks it to
// write its allocator's figures to "/tmp/plexor-memory.txt" under its
// root), and the measures several benchmarks share: lines opened by many
// sessions, and clients connected and left idle after their init.

#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#include <sys/types.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/BenchCluster.h"
#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "support/Eventually.h"

namespace plexor::bench {

// A process's resident KB by what is mapped, largest first, from
// /proc/PID/smaps: a file's name ("shared memory" for the /dev/shm
// objects), or the kind of an anonymous mapping: [heap], [stack], "thread
// stacks" (behind a guard page), "thread arenas" (the allocator's heaps of
// the other threads, which it maps at a 64 MB boundary), "anonymous" for
// the rest.
inline std::vector<std::pair<std::string, long>> residentByMapping(pid_t pid)
{
    constexpr unsigned long long kArenaAlign = 64ULL << 20;
    std::unordered_map<std::string, long> kb;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string name = "anonymous";
    unsigned long long lastEnd = 0;
    bool lastGuard = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            kb[name] += std::strtol(line.c_str() + 4, nullptr, 10);
            continue;
        }
        // A mapping's header: address range, mode, offset, device, inode, path.
        const size_t dash = line.find('-');
        if (dash == std::string::npos || dash == 0 || line.find(':') < dash) continue;
        const unsigned long long start = std::strtoull(line.c_str(), nullptr, 16);
        const unsigned long long end = std::strtoull(line.c_str() + dash + 1, nullptr, 16);
        const size_t space = line.find(' ');
        const std::string mode = space == std::string::npos ? "" : line.substr(space + 1, 4);
        const size_t path = line.find_first_of("/[");
        if (path != std::string::npos && line.compare(path, 9, "/dev/shm/") == 0) name = "shared memory";
        else if (path != std::string::npos && line[path] == '[') name = line.substr(path);
        else if (path != std::string::npos) name = line.substr(line.find_last_of('/') + 1);
        else if (mode == "---p") name = "guard pages";
        else if (start % kArenaAlign == 0) name = "thread arenas";
        else if (lastGuard && lastEnd == start) name = "thread stacks";
        else name = "anonymous";
        lastGuard = path == std::string::npos && mode == "---p";
        lastEnd = end;
    }
    std::vector<std::pair<std::string, long>> out(kb.begin(), kb.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// What grew between two readings of residentByMapping, most first: "name
// before -> after" for each mapping whose share changed by more than 256 KB.
inline std::string residentChange(const std::vector<std::pair<std::string, long>>& before,
                                  const std::vector<std::pair<std::string, long>>& after)
{
    std::unordered_map<std::string, std::pair<long, long>> both;
    for (const auto& [name, kb] : before) both[name].first = kb;
    for (const auto& [name, kb] : after) both[name].second = kb;
    std::vector<std::pair<std::string, std::pair<long, long>>> changed;
    for (const auto& entry : both)
        if (std::abs(entry.second.second - entry.second.first) > 256) changed.push_back(entry);
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
        return a.second.second - a.second.first > b.second.second - b.second.first;
    });
    std::string text;
    for (const auto& [name, kb] : changed)
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(kb.first) + " -> " + std::to_string(kb.second);
    return text.empty() ? "none" : text;
}

// A "name: value" line of a report; -1 when missing.
inline long long reportValue(const std::string& report, const std::string& name)
{
    const std::string key = name + ": ";
    const size_t at = report.find(key);
    return at == std::string::npos ? -1 : std::atoll(report.c_str() + at + key.size());
}

// The server's heap report, asked anew; none when it did not answer within
// the deadline.
inline std::optional<std::string> serverReport(pid_t pid, const std::string& root, int deadlineMs = kAnswerMs)
{
    const std::string path = root + "/tmp/plexor-memory.txt";
    auto read = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const long long last = reportValue(read(), "report");
    if (kill(pid, SIGUSR2) != 0) return std::nullopt;
    std::string report;
    const bool answered = eventually([&] {
        report = read();
        return reportValue(report, "report") > last;
    }, deadlineMs, std::chrono::milliseconds(5));
    if (!answered) return std::nullopt;
    return report;
}

// The server's heap in use as it reports it, less the signal blocks its
// pool keeps, asked anew each time; none when it did not answer within the
// deadline.
inline std::optional<long long> serverHeapBytes(pid_t pid, const std::string& root, int deadlineMs = kAnswerMs)
{
    const std::optional<std::string> asked = serverReport(pid, root, deadlineMs);
    if (!asked) return std::nullopt;
    const std::string& report = *asked;
    // The signal blocks the pool keeps for reuse are the allocator's cache,
    // as its free lists are: bounded, given back at the next quiet trim, and
    // held by what the last traffic left, not by what the server keeps.
    const long long pooled = std::max(0LL, reportValue(report, "signal pool kept by threads")) +
                             std::max(0LL, reportValue(report, "signal pool depot"));
    return reportValue(report, "heap in use") - pooled;
}

// The server's heap once it has stopped changing: two reports 300 ms apart
// within 1% (or 4 KB) of each other, or the last one at the deadline.
inline std::optional<long long> settledHeapBytes(pid_t pid, const std::string& root, int deadlineMs = 20000)
{
    std::optional<long long> last = serverHeapBytes(pid, root);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (last && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::optional<long long> now = serverHeapBytes(pid, root);
        if (!now) return last;
        const long long change = *now > *last ? *now - *last : *last - *now;
        last = now;
        if (change <= std::max<long long>(4096, *now / 100)) break;
    }
    return last;
}

// "name: median unit (min a, max b; peer)", the figure's name first so
// that a reader finds it by its name.
inline void printFigure(const char* name, const std::vector<double>& v, const char* unit, const std::string& peer)
{
    std::printf("%s: %.0f %s (min %.0f, max %.0f, %zu rounds; %s)\n", name, middle(v), unit, smallest(v), largest(v),
                v.size(), peer.c_str());
}

// The server's resident and heap figures at one moment.
struct ServerMemoryUse {
    long residentKb = -1;
    long anonymousKb = -1;
    long long heapBytes = -1;
};

inline ServerMemoryUse serverMemoryUse(const ServerCluster& cluster, bool settled = true)
{
    ServerMemoryUse use;
    const pid_t pid = cluster.serverPid();
    const std::optional<long long> heap =
        settled ? settledHeapBytes(pid, cluster.root()) : serverHeapBytes(pid, cluster.root());
    use.heapBytes = heap ? *heap : -1;
    use.residentKb = statusKb(pid, "VmRSS");
    use.anonymousKb = statusKb(pid, "RssAnon");
    return use;
}

// The server's figures once it is idle after a load that ended at
// loadEnded: a trim made since (the one the load's end brings about), or
// none due kNoTrimSeconds after the end with the server quiet (a step too
// light to be a load brings none), no follow-up trim left to make, and the resident size held
// still for kIdleSteadySeconds; at the deadline, whatever it holds then.
// Memory the load freed is then back with the system, as it is a few
// seconds after any load, whenever the figure is read. beat keeps the
// bench's sessions heard while it waits.
constexpr int kIdleDeadlineMs = 25000;
constexpr int kIdleSteadySeconds = 3;
constexpr int kNoTrimSeconds = 4;
inline ServerMemoryUse idleServerUse(const ServerCluster& cluster, std::chrono::steady_clock::time_point loadEnded,
                                     const std::function<void()>& beat)
{
    const pid_t pid = cluster.serverPid();
    // Quiet: under a tenth of a core since the last look a second or more ago.
    auto lookedAt = std::chrono::steady_clock::now();
    double lookedCpu = processCpuSeconds(pid);
    bool quiet = false;
    const bool idle = eventually([&] {
        beat();
        const auto now = std::chrono::steady_clock::now();
        if (now - lookedAt >= std::chrono::seconds(1)) {
            const double cpu = processCpuSeconds(pid);
            quiet = cpu - lookedCpu < 0.1 * std::chrono::duration<double>(now - lookedAt).count();
            lookedAt = now;
            lookedCpu = cpu;
        }
        const std::optional<std::string> report = serverReport(pid, cluster.root());
        if (!report) return false;
        const long long since = reportValue(*report, "ms since the last trim");
        const long long ended =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loadEnded).count();
        const bool trimmedSince = since >= 0 && since < ended;
        const bool noneDue =
            quiet && ended >= 1000 * kNoTrimSeconds && reportValue(*report, "ms until the trim") < 0;
        return (trimmedSince || noneDue) && reportValue(*report, "ms until the follow-up trim") < 0;
    }, kIdleDeadlineMs, std::chrono::milliseconds(250));
    if (!idle) std::printf("  the server was not idle within %d s\n", kIdleDeadlineMs / 1000);
    long last = statusKb(pid, "VmRSS");
    for (int i = 0, steady = 0; i < 30 && steady < kIdleSteadySeconds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        beat();
        const long now = statusKb(pid, "VmRSS");
        steady = std::labs(now - last) <= 64 ? steady + 1 : 0;
        last = now;
    }
    return serverMemoryUse(cluster);
}

// When a round reads the server's figures: once its heap has settled, or
// once it is idle as well (idleServerUse).
enum class RoundFigures { Settled, Idle };

// Sessions that opened lines, each of its own share of them at once.
struct OpenLinesRound {
    double loginSeconds = 0;
    double seconds = 0;
    int opened = 0;
    int closed = 0;              // sessions closed before their requests were sent
    int refused = 0;             // answered with a failure
    uint32_t firstRefusal = 0;   // the first failure's code
    ServerMemoryUse before, after;
    // With idle figures: the resident size by mapping beside them.
    std::vector<std::pair<std::string, long>> beforeByMapping, afterByMapping;
    std::vector<std::unique_ptr<EventApp>> sessions;
};

// Logs in the sessions, then has session k open lines k * perSession +
// offset ... (modulo the lines) all at once, each at most inFlight
// unanswered; the server's figures before
// the opens and once they are answered. The sessions stay logged in until
// the round is dropped. Session k logs in as userOf(k), when given, else
// as the demo user.
inline OpenLinesRound openLinesRound(const ServerCluster& cluster, const std::vector<PhoneLine>& lines, int sessions,
                                     int perSession, int offset, size_t inFlight = EventApp::kOpensInFlight,
                                     const std::function<std::u16string(int)>& userOf = nullptr,
                                     RoundFigures figures = RoundFigures::Settled)
{
    OpenLinesRound r;
    // Many logins of a user with many devices take longer than the server
    // waits for a silent session: those logged in beat while the rest log in.
    constexpr auto kBeatEvery = std::chrono::seconds(10);
    std::vector<std::chrono::steady_clock::time_point> beatAt;
    auto beat = [&](bool all) {
        const auto now = std::chrono::steady_clock::now();
        for (size_t k = 0; k < beatAt.size(); ++k)
            if (all || now - beatAt[k] >= kBeatEvery) {
                r.sessions[k]->heartbeat();
                beatAt[k] = now;
            }
    };
    const auto loginsFrom = std::chrono::steady_clock::now();
    for (int k = 0; k < sessions; ++k) {
        r.sessions.push_back(std::make_unique<EventApp>());
        if (!r.sessions.back()->login(cluster, 10, userOf ? userOf(k) : std::u16string(u"ctiapp"))) {
            std::printf("open lines: session %d did not log in\n", k);
            r.sessions.clear();
            return r;
        }
        beatAt.push_back(std::chrono::steady_clock::now());
        beat(false);
    }
    const auto loginsEnded = std::chrono::steady_clock::now();
    r.loginSeconds = std::chrono::duration<double>(loginsEnded - loginsFrom).count();
    beat(true);
    // While the server settles the sessions read what it sends them (their
    // devices' lists), as applications do: left unread, it would close them.
    const auto beatDue = [&] {
        beat(false);
        for (const auto& app : r.sessions)
            while (app->client.readFrame(0)) {
            }
    };
    const bool idle = figures == RoundFigures::Idle;
    r.before = idle ? idleServerUse(cluster, loginsEnded, beatDue) : serverMemoryUse(cluster);
    if (idle) r.beforeByMapping = residentByMapping(cluster.serverPid());
    beat(true);
    std::vector<std::vector<PhoneLine>> shares(static_cast<size_t>(sessions));
    for (int k = 0; k < sessions; ++k)
        for (int j = 0; j < perSession; ++j)
            shares[static_cast<size_t>(k)].push_back(lines[static_cast<size_t>(k * perSession + j + offset) % lines.size()]);
    std::atomic<int> opened{0}, closed{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int k = 0; k < sessions; ++k)
        workers.emplace_back([&, k] {
            const int n = r.sessions[static_cast<size_t>(k)]->openLines(shares[static_cast<size_t>(k)], 1000, inFlight);
            // The server closed the session under its requests.
            if (n < 0) ++closed;
            opened += std::max(n, 0);
        });
    for (std::thread& t : workers) t.join();
    const auto answered = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(answered - t0).count();
    r.opened = opened.load();
    r.closed = closed.load();
    for (const auto& app : r.sessions) {
        r.refused += app->failures;
        if (!r.firstRefusal) r.firstRefusal = app->firstFailure;
    }
    r.after = idle ? idleServerUse(cluster, answered, beatDue) : serverMemoryUse(cluster);
    if (idle) r.afterByMapping = residentByMapping(cluster.serverPid());
    return r;
}

// Clients connected over TCP that sent their provider init and were
// answered, then left idle.
struct IdleClientsRound {
    int answered = 0;
    ServerMemoryUse before, after;
    std::vector<std::unique_ptr<qbetest::QbeTestClient>> clients;
};

inline IdleClientsRound idleClientsRound(const ServerCluster& cluster, int count, bool withHeap = true)
{
    IdleClientsRound r;
    r.before = withHeap ? serverMemoryUse(cluster) : ServerMemoryUse{statusKb(cluster.serverPid(), "VmRSS"), -1, -1};
    for (int i = 0; i < count; ++i) {
        r.clients.push_back(std::make_unique<qbetest::QbeTestClient>());
        qbetest::QbeTestClient& client = *r.clients.back();
        if (!client.connect("127.0.0.1", cluster.tcpPort(), kAnswerMs) ||
            !client.send(qbetest::frame(qbetest::kPduInit, qbetest::kVersion,
                                        qbetest::fixedPart(36, static_cast<uint32_t>(i)))))
            break;
        auto init = client.readFrame(kAnswerMs);
        if (init && qbetest::get32(*init, 16) == qbetest::kPduInitResponse) ++r.answered;
    }
    r.after = withHeap ? serverMemoryUse(cluster) : ServerMemoryUse{statusKb(cluster.serverPid(), "VmRSS"), -1, -1};
    return r;
}

// The peer of an open line: as many handle entries in a plain hash map,
// keyed by session and line as the server's are; the time to make them and
// this program's resident and heap bytes per entry.
struct HashMapPeer {
    double seconds = 0;
    double residentBytes = 0;
    double heapBytes = 0;
};

inline HashMapPeer plainHashMapEntries(int total, int perSession)
{
    HashMapPeer peer;
    const long residentBefore = statusKb(getpid(), "VmRSS");
    const size_t heapBefore = mallinfo2().uordblks;
    const auto t0 = std::chrono::steady_clock::now();
    auto map = std::make_unique<std::unordered_map<uint64_t, std::array<uint32_t, 4>>>();
    for (int i = 0; i < total; ++i)
        (*map)[(static_cast<uint64_t>(i / perSession) << 32) | static_cast<uint32_t>(i)] = {static_cast<uint32_t>(i), 1,
                                                                                             2, 3};
    peer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peer.residentBytes = static_cast<double>(statusKb(getpid(), "VmRSS") - residentBefore) * 1024.0 / total;
    peer.heapBytes = static_cast<double>(mallinfo2().uordblks - heapBefore) / total;
    benchmark::DoNotOptimize(map->size());
    return peer;
}

// The process's sockets: its connections' end shows here, while the other
// descriptors may grow under load and stay (the status tables' files).
inline long socketCount(pid_t pid)
{
    std::error_code ec;
    long n = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(it->path(), linkError).native().rfind("socket:", 0) == 0) ++n;
    }
    return n;
}

// Bytes per item between two figures in KB.
inline double perItemFromKb(long beforeKb, long afterKb, int items)
{
    return items > 0 ? static_cast<double>(afterKb - beforeKb) * 1024.0 / items : 0;
}
inline double perItem(long long before, long long after, int items)
{
    return items > 0 ? static_cast<double>(after - before) / items : 0;
}

}  // namespace plexor::bench
