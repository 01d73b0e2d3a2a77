#pragma once
// bench_calls' busy hour: the load at one rate through the server and at
// the stand-in alone, with what it cost the server and its cores.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcessTime.h"
#include "bench/BenchRounds.h"
#include "bench/bench_calls_bare.h"
#include "bench/bench_calls_setup.h"

namespace plexor::bench::calls {


// Signals refused by a full queue, as the SDL trace files under the root
// record them: the stand-ins' (application 100) and the server's.
struct Refused {
    // Totals over whole files, including lines written before the load, so only the difference
    // between two readings describes one load.
    uint64_t standIns = 0, server = 0;
};
inline Refused refusedSignals(const std::string& root)
{
    Refused out;
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty iteration instead
    // of an exception, so either folder may be absent.
    for (const char* folder : {"/var/log/active/zq/trace/cti/sdl", "/var/log/ramfs/zq/trace/cti/sdl"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root + folder, ec)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start of the name, so this is a prefix
            // test.
            if (name.rfind("SDL", 0) != 0 || entry.path().extension() != ".txt") continue;
            // The file name decides the owner for the whole file: a name containing "_100_" adds
            // to standIns, and any other SDL text file adds to server.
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
inline std::optional<SimLoadRes> patiently(Ask ask)
{
    // The request is issued anew on each attempt, so it must be one that can be repeated: reading
    // figures or stopping a load is, starting a load would not be. At 30 s an attempt, the caller
    // may be held for 6 x 30 = 180 s before it gets nullopt.
    for (int attempt = 0; attempt < 6; ++attempt)
        if (std::optional<SimLoadRes> got = ask()) return got;
    return std::nullopt;
}

// Nanoseconds each of this program's application readers has run.
inline std::vector<double> appReaderRuns()
{
    // The values carry no thread id and stand in the order the directory lists the threads, so a
    // caller comparing two readings can match them only by position.
    std::vector<double> runs;
    const std::string tasks = "/proc/self/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        // Linux keeps at most 15 characters of a thread's name in comm, so the reader name has to
        // fit in that to be found here.
        if (name != EventApp::kReaderName) continue;
        double ns = 0;
        // The first number in schedstat is the time spent on a CPU, in nanoseconds. A thread that
        // ends before its file is read fails the extraction and is left out.
        if (std::ifstream(task.path() / "schedstat") >> ns) runs.push_back(ns);
    }
    return runs;
}

// Whether both applications saw every call cleared at the rate, at the
// pace of the stand-in alone, and the stand-in answered every figures request.
inline bool busyHour(Bench& b, int rate)
{
    // A copy, so that the rate under test does not change the settings other measurements use.
    Settings s = b.settings;
    s.rate = rate;
    // Only the first application is given watched lines, which is why watched frames are later
    // taken from apps[0] alone.
    b.apps[0].startReading(b.watching ? watchedHandles(b) : std::vector<EventApp::LineHandle>{});
    b.apps[1].startReading();
    // A round adds to a list only when it could measure that figure, so the lists can differ in
    // length and an index does not stand for the same round in all of them.
    std::vector<double> callsPerHour, eventsPerSecond, aloneCallsPerHour, bareFramesPerSecond, failedCalls;
    std::vector<double> bareWakingWrites;
    // The stand-in's pace: calls it started a second while its load ran
    // (beside the server, and alone), and its CPU per call beside the server.
    std::vector<double> startedPerSecond, aloneStartedPerSecond, standInCpuPerCall;
    std::vector<double> p50s, p99s, p999s, statesTimed, bareP50s, bareP99s, cpuPerCall, aloneCpuPerCall, coresUsed;
    // The server's threads that carry a call's events, by the names they run under.
    const std::pair<const char*, const char*> threads[] = {
        {"router", "CTI Main"}, {"network service", "SdlNetService"}, {"link control", "SdlLinkControl"}};
    // One list per entry of threads, at the same index. The first name of an entry is the printed
    // label, the second is the key looked up in the per-thread readings.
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
    // Summed over all rounds: pairedMicros adds to it and does not reset it.
    int mismatched = 0;
    uint64_t completedAll = 0, unseen = 0;
    bool answered = true;
    const Refused refusedBefore = refusedSignals(b.cluster.root());
    for (int round = 0; round < kRounds; ++round) {
        const auto before = patiently([&] { return b.node->figures(kClusterNode); });
        // Taken before the load starts, since bothSaw and the count of unseen calls both work from
        // these starting values.
        const uint64_t idles[2] = {b.apps[0].idles.load(), b.apps[1].idles.load()};
        const uint64_t frames = b.apps[0].frames.load() + b.apps[1].frames.load();
        const uint64_t bytes = b.apps[0].bytes.load() + b.apps[1].bytes.load();
        // States are paired by their order on each line, so both sides are emptied before the
        // load. A leftover on one side would shift every later pair of its line and falsify the
        // latencies.
        b.node->takeStates();
        b.apps[0].takeWatched();
        const double cpu0 = processCpuSeconds(b.cluster.serverPid());
        const double standInCpu0 = processCpuSeconds(b.cluster.simPid());
        const auto threadCpu0 = threadCpuSecondsByName(b.cluster.serverPid());
        const auto sched0 = threadSchedByName(b.cluster.serverPid());
        const auto apps0 = appReaderRuns();
        const CoresTime cores0 = coresTime(kServerCores);
        // Read before the load is requested, so the time the request takes counts as part of the
        // round.
        const auto t0 = Clock::now();
        b.node->load(kClusterNode, static_cast<uint32_t>(s.pairs), static_cast<uint32_t>(s.rate),
                     static_cast<uint32_t>(s.talkMs));
        const auto until = t0 + std::chrono::seconds(s.seconds);
        long unread = 0;
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Keeps the highest sample of the round. Samples are at least 50 ms apart, about 100
            // at most in a 5 s load, so a shorter peak between two of them can go unnoticed.
            unread = std::max(unread, mostUnreadBytes(b.cluster.serverPid()));
        }
        unreadBytes.push_back(static_cast<double>(unread));
        // A load not known to be stopped would run on into the next round.
        const auto after = patiently([&] { return b.node->load(kClusterNode, 0, 0, 0); });
        // A missing first reading costs only this round's figures, because the load is known to be
        // stopped. A missing answer to the stop ends the rounds altogether. Either way the result
        // is false.
        if (!before || !after) {
            std::printf("busy hour round %d: the stand-in did not answer\n", round);
            answered = false;
            if (!after) break;
            continue;
        }
        const uint64_t completed = after->completed() - before->completed();
        failedCalls.push_back(after->failed() - before->failed());
        startedPerSecond.push_back(static_cast<double>(after->started() - before->started()) /
                                   seconds(Clock::now() - t0));
        // CPU seconds over calls, in microseconds: 0.5 s for 10,000 calls gives 50 us. The guard
        // avoids dividing by zero when no call completed.
        if (completed > 0)
            standInCpuPerCall.push_back((processCpuSeconds(b.cluster.simPid()) - standInCpu0) /
                                        static_cast<double>(completed) * 1e6);
        completedAll += completed;
        const auto t1 = b.bothSaw(idles, completed, kAnswerMs);
        b.loadEnded = Clock::now();
        // If the applications did not see every call, the time runs to now, so the wait for them
        // is included and the round's rates come out lower.
        const double took = seconds((t1 ? *t1 : Clock::now()) - t0);
        // Read after the wait for both applications, so it covers the server's work on events
        // delivered after the load was stopped.
        const double cpu = processCpuSeconds(b.cluster.serverPid()) - cpu0;
        const CoresTime cores1 = coresTime(kServerCores);
        if (took > 0) {
            // What the server used is taken off the cores' busy time: 6.0 s busy less 5.5 s of
            // server CPU over 5 s is 100 ms a second. The readings are not taken at one instant,
            // so a small negative remainder is possible and is raised to zero.
            othersOnCores.push_back(std::max(0.0, cores1.busy - cores0.busy - cpu) / took * 1e3);
            stolenFromCores.push_back((cores1.stolen - cores0.stolen) / took * 1e3);
        }
        if (completed > 0) cpuPerCall.push_back(cpu / static_cast<double>(completed) * 1e6);
        const auto threadCpu1 = threadCpuSecondsByName(b.cluster.serverPid());
        // A thread name absent from either reading adds nothing for this round, rather than a
        // false zero. The loop does not run at all when no call completed.
        for (size_t k = 0; k < std::size(threads) && completed > 0; ++k) {
            auto before = threadCpu0.find(threads[k].second), after = threadCpu1.find(threads[k].second);
            if (before != threadCpu0.end() && after != threadCpu1.end())
                threadCpuPerCall[k].push_back((after->second - before->second) / static_cast<double>(completed) * 1e6);
        }
        // CPU seconds per second of wall time: 7.5 s used in a 5 s round is 1.5 cores.
        if (took > 0) coresUsed.push_back(cpu / took);
        const auto sched1 = threadSchedByName(b.cluster.serverPid());
        for (size_t k = 0; k < std::size(threads) && completed > 0; ++k) {
            auto before = sched0.find(threads[k].second), after = sched1.find(threads[k].second);
            if (before == sched0.end() || after == sched1.end()) continue;
            const double waitNs = after->second.waitNs - before->second.waitNs;
            const double runs = after->second.runs - before->second.runs;
            // The same wait is divided in two ways. With 20,000,000 ns waited, 10,000 calls and
            // 40,000 runs, it is 2 us per call and 0.5 us per run. A thread that did not run in
            // the round has no per-run value.
            threadWaitPerCall[k].push_back(waitNs / 1e3 / static_cast<double>(completed));
            if (runs > 0) threadWaitPerRun[k].push_back(waitNs / 1e3 / runs);
        }
        double waitedNs = 0;
        // Names that appear only in the second reading are left out, as there is no earlier value
        // to subtract.
        for (const auto& [name, t] : sched1)
            if (auto before = sched0.find(name); before != sched0.end()) waitedNs += t.waitNs - before->second.waitNs;
        if (took > 0) {
            // Waiting time summed over threads, per second of the round: 2.5 s waited in 5 s means
            // half a core more would have been used.
            waitingCores.push_back(waitedNs / 1e9 / took);
            const std::vector<double> apps1 = appReaderRuns();
            double all = 0, busiest = 0;
            // Readers are matched by position, which relies on both readings listing the same
            // threads in the same order. The second bound keeps the index inside the shorter list.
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
            // Each pass appends what both sides have gathered since the last one and ends once the
            // client has at least as many states as were heard directly. The outcome is not
            // checked, since pairedMicros pairs each line only as far as its shorter side reaches.
            eventually([&] {
                auto more = b.node->takeStates();
                direct.insert(direct.end(), more.begin(), more.end());
                auto got = b.apps[0].takeWatched();
                client.insert(client.end(), got.begin(), got.end());
                return client.size() >= direct.size();
            }, 2000, std::chrono::milliseconds(20));
            const std::vector<double> micros = pairedMicros(direct, client, mismatched);
            if (!micros.empty()) {
                // at() needs a sorted list, which pairedMicros returns. Of 2,000 times, the p50 is
                // the one at index 1000 and the p99 the one at index 1980.
                p50s.push_back(at(micros, 0.5));
                p99s.push_back(at(micros, 0.99));
                p999s.push_back(at(micros, 0.999));
                statesTimed.push_back(static_cast<double>(micros.size()));
                const uint64_t roundFramesSoFar = b.apps[0].frames.load() + b.apps[1].frames.load() - frames;
                const uint64_t roundBytesSoFar = b.apps[0].bytes.load() + b.apps[1].bytes.load() - bytes;
                // The mean frame size so far, so that the bare hop carries a comparable load:
                // 3,000,000 bytes in 20,000 frames gives 150. With no frames counted, 256 avoids a
                // division by zero.
                const size_t size = roundFramesSoFar ? static_cast<size_t>(roundBytesSoFar / roundFramesSoFar) : 256;
                // At most 200 hops are timed, and fewer when the round itself had fewer pairs.
                const std::vector<double> bare = bareHopMicros(std::min<size_t>(micros.size(), 200), size);
                if (!bare.empty()) {
                    bareP50s.push_back(at(bare, 0.5));
                    bareP99s.push_back(at(bare, 0.99));
                }
            }
        }
        if (!t1) {
            // An application counts two idles for each call, hence the halving. The one that saw
            // less decides: with 10,000 calls completed, 19,996 idles at A and 20,000 at B, A saw
            // 9,998 and two calls are added to unseen.
            const uint64_t seenA = (b.apps[0].idles.load() - idles[0]) / 2, seenB = (b.apps[1].idles.load() - idles[1]) / 2;
            unseen += completed - std::min(seenA, seenB);
            std::printf("busy hour round %d: %llu calls completed, application A saw %llu, B %llu\n", round,
                        static_cast<unsigned long long>(completed), static_cast<unsigned long long>(seenA),
                        static_cast<unsigned long long>(seenB));
        }
        // Counted again here because frames may have arrived since the size for the bare hop was
        // worked out.
        const uint64_t roundFrames = b.apps[0].frames.load() + b.apps[1].frames.load() - frames;
        const uint64_t roundBytes = b.apps[0].bytes.load() + b.apps[1].bytes.load() - bytes;
        // Scaled to an hour from the round's own length: 10,000 calls in 5 s is 7,200,000 an hour.
        callsPerHour.push_back(static_cast<double>(completed) / took * 3600.0);
        eventsPerSecond.push_back(static_cast<double>(roundFrames) / took);

        // The same load at the stand-in alone.
        const auto aloneBefore = patiently([&] { return b.node->figures(kAloneNode); });
        const double aloneCpu0 = processCpuSeconds(b.alonePid);
        const auto a0 = Clock::now();
        // The load beside the server has been stopped by now, so the two do not compete for the
        // machine.
        b.node->load(kAloneNode, static_cast<uint32_t>(s.pairs), static_cast<uint32_t>(s.rate),
                     static_cast<uint32_t>(s.talkMs));
        while (Clock::now() < a0 + std::chrono::seconds(s.seconds)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto aloneAfter = patiently([&] { return b.node->load(kAloneNode, 0, 0, 0); });
        if (aloneBefore && aloneAfter) {
            const uint64_t aloneCompleted = aloneAfter->completed() - aloneBefore->completed();
            aloneStartedPerSecond.push_back(static_cast<double>(aloneAfter->started() - aloneBefore->started()) /
                                            seconds(Clock::now() - a0));
            aloneCallsPerHour.push_back(static_cast<double>(aloneCompleted) / seconds(Clock::now() - a0) * 3600.0);
            if (aloneCompleted > 0)
                aloneCpuPerCall.push_back((processCpuSeconds(b.alonePid) - aloneCpu0) / static_cast<double>(aloneCompleted) * 1e6);
        } else {
            std::printf("busy hour round %d: the lone stand-in did not answer\n", round);
            // The round's figures through the server are kept, but the missing comparison makes
            // the whole result false.
            answered = false;
        }

        // The bare socket with the round's frames.
        if (roundFrames > 0) {
            // The whole-number division gives 0 if there are fewer bytes than frames, so the size
            // is raised to at least one byte. A result that is not positive is taken as no
            // measurement and left out.
            const double bare = bareSocketSeconds(roundFrames, std::max<size_t>(1, roundBytes / roundFrames));
            if (bare > 0) bareFramesPerSecond.push_back(static_cast<double>(roundFrames) / bare);
            constexpr size_t kWakingWrites = 500;
            const double waking = bareWakingWriteMicros(kWakingWrites, std::max<size_t>(1, roundBytes / roundFrames));
            if (waking > 0) bareWakingWrites.push_back(waking);
        }
    }
    // Reached after an early end of the rounds as well, so the readers started above are stopped
    // on either path.
    for (EventApp& app : b.apps) app.stopReading();
    const Refused refused = refusedSignals(b.cluster.root());
    std::string cores;
    for (int c : serverCores()) cores += (cores.empty() ? "" : ",") + std::to_string(c);
    std::printf("busy hour: %d pairs, %d calls/s asked for %d s, talk %d ms; server on cores %s; "
                "%llu calls completed in all, %llu not seen by both applications%s\n",
                s.pairs, s.rate, s.seconds, s.talkMs, cores.c_str(), static_cast<unsigned long long>(completedAll),
                static_cast<unsigned long long>(unseen),
                b.apps[0].ended || b.apps[1].ended ? " (a connection ended)" : "");
    // Both totals have the reading from before the first round subtracted, so refusals already in
    // the trace files are not charged to this rate.
    std::printf("signals refused by full queues: stand-ins %llu, server %llu (at %d calls/s)\n",
                static_cast<unsigned long long>(refused.standIns - refusedBefore.standIns),
                static_cast<unsigned long long>(refused.server - refusedBefore.server), s.rate);
    // Without watched lines, or when no states could be paired, there are no latencies and the
    // line is left out.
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
    printSpread("  calls started per second, beside the server", startedPerSecond, "calls/s");
    printSpread("  calls started per second, stand-in alone", aloneStartedPerSecond, "calls/s");
    printSpread("  stand-in cpu per call beside the server", standInCpuPerCall, "us");
    printSpread("  event frames delivered per second, both applications", eventsPerSecond, "frames/s");
    printSpread("  same frames over a bare loopback socket", bareFramesPerSecond, "frames/s");
    // The stand-in keeps its pace when it starts what is asked, within a
    // hundredth, beside the server and alone.
    const double asked = static_cast<double>(s.seconds * s.rate);
    // Medians are compared, so one poor round need not fail the goal. At 2,000 calls/s for 5 s,
    // 10,000 calls are asked for: at least 1,980 a second must start and at most 100 a round may
    // be left out. The outcome is only printed and does not enter the returned value.
    const bool standInPace = !startedPerSecond.empty() && !aloneStartedPerSecond.empty() &&
                             middle(startedPerSecond) >= 0.99 * s.rate && middle(aloneStartedPerSecond) >= 0.99 * s.rate &&
                             middle(failedCalls) <= 0.01 * asked;
    std::printf("stand-in's pace at %d calls/s asked over %zu lines: %.0f calls/s started beside the server, %.0f "
                "alone, %.0f calls a round not started; its cpu per call %.1f us beside the server, %.1f us alone "
                "(goal: asked within 1%%, at most 1%% not started: %s)\n",
                s.rate, b.lines.size(), middle(startedPerSecond), middle(aloneStartedPerSecond), middle(failedCalls),
                middle(standInCpuPerCall), middle(aloneCpuPerCall), standInPace ? "met" : "not met");
    // A rate is kept when every call was seen and the server held the
    // stand-in back by no more than a tenth of what it completes alone.
    const bool keptPace = !callsPerHour.empty() && !aloneCallsPerHour.empty() &&
                          middle(callsPerHour) >= 0.9 * middle(aloneCallsPerHour);
    return answered && unseen == 0 && keptPace && !b.apps[0].ended && !b.apps[1].ended;
}

}  // namespace plexor::bench::calls
