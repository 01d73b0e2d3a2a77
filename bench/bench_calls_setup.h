#pragma once
// bench_calls: its settings, the running programs, and the lines whose call
// states are timed from the node to the client.

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchCallSetup.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSupport.h"
#include "Sdl/runtime/SdlOS.h"

namespace plexor::bench::calls {


inline constexpr unsigned kAloneNode = 3;
inline constexpr const char* kAloneAddress = "127.0.0.3";

// The server's cores (--server-cores), where the bare-frame peer runs too.
inline const std::vector<int>& kServerCores = serverCores();

// The value at a fraction of a sorted list.
inline double at(const std::vector<double>& sorted, double fraction)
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
    int serverRt = 0;
};

// The server's event threads put in SCHED_FIFO at the priority, as its unit
// would let them take it themselves (LimitRTPRIO): the router and the link
// control, which asked for event turns and, refused the real-time class,
// took the short fair turns instead. Threads the router started inherit its
// short turns (in the real-time class they would not: it resets on fork),
// so the router is the first of the others with them; the network service
// takes short turns only. Prints each thread and its class as read
// back; false when none was moved.
inline bool serverEventThreadsToFifo(pid_t server, int priority)
{
    const std::string tasks = "/proc/" + std::to_string(server) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    struct Thread {
        pid_t tid;
        std::string name;
    };
    std::vector<Thread> shortTurns;
    while (dirent* e = readdir(dir)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
        if (tid <= 0) continue;
        if (!SdlOS::hasShortTurns(tid)) continue;
        std::string name;
        std::getline(std::ifstream(tasks + "/" + e->d_name + "/comm"), name);
        shortTurns.push_back({tid, name});
    }
    closedir(dir);
    std::sort(shortTurns.begin(), shortTurns.end(), [](const Thread& a, const Thread& b) { return a.tid < b.tid; });
    bool routerFound = false;
    int moved = 0;
    std::printf("server event threads in the real-time class at priority %d:", priority);
    for (const Thread& t : shortTurns) {
        const bool router = !routerFound && t.name != "SdlLinkControl" && t.name != "SdlNetService";
        if (!router && t.name != "SdlLinkControl") continue;
        routerFound = routerFound || router;
        sched_param param{};
        param.sched_priority = priority;
        const bool set = sched_setscheduler(t.tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
        sched_param now{};
        sched_getparam(t.tid, &now);
        const int policy = sched_getscheduler(t.tid) & ~SCHED_RESET_ON_FORK;
        std::printf(" %s%s (%d) %s %d%s;", router ? "the router, " : "", t.name.c_str(), static_cast<int>(t.tid),
                    policy == SCHED_FIFO ? "FIFO" : policy == SCHED_OTHER ? "OTHER" : "other class",
                    now.sched_priority, set ? "" : " (refused)");
        moved += set ? 1 : 0;
    }
    std::printf(" %d moved\n", moved);
    return moved > 0;
}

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
        // Each open-lines session logs in as a user of its own share of the
        // lines, the lines it opens in every round among them.
        const ShareUsers shares{settings.open ? settings.sessions : 0, settings.linesPerSession,
                                settings.linesPerSession + kRounds};
        if (std::string failed = CallSetup::start(settings.pairs, beat, shares); !failed.empty()) return failed;
        // The stand-in alone: the same database, no server, only this node.
        const unsigned alonePort = qbetest::freePort();
        alonePid = spawn({linktest::SimChild::binary(), "--node", std::to_string(kAloneNode), "--address", kAloneAddress,
                          "--port", std::to_string(alonePort), "--cti", node->peerEntry(), "--protocol-version",
                          platform::getProductVersion(), "--database", cluster.database(), "--trace", "off", "--record", "off", beat[0], beat[1]},
                         cluster.root() + "/alone-output.txt");
        if (!node->link(kAloneNode, kAloneAddress, alonePort, kAnswerMs)) return "no link to the lone stand-in";
        return "";
    }
};

// The callers whose call states are timed: enough that a round holds a
// thousand or more at 2,000 calls/s, so its p99 is not its slowest state.
inline constexpr size_t kWatchedCallers = 50;

// The watched callers' line handles in the first application, by index.
inline std::vector<EventApp::LineHandle> watchedHandles(const Bench& b)
{
    std::vector<EventApp::LineHandle> out;
    for (size_t k = 0; k < kWatchedCallers && 2 * k < b.lines.size(); ++k) out.push_back(b.apps[0].handles[2 * k]);
    return out;
}

// Opens the watched callers' lines here too, caller k with the handle k + 1.
inline bool watchCallers(Bench& b)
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
inline std::vector<double> pairedMicros(const std::vector<HeardState>& direct, const std::vector<EventApp::Watched>& client,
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

}  // namespace plexor::bench::calls
