#pragma once
// Many logged-in sessions of the real server driven at once, one thread
// each from one start, and the bare request round trip they are measured
// against: a client's heartbeat gets no answer, so the bare request is a
// line close naming a handle the session never opened, which the session
// refuses at once without a hop to another process.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchCallSetup.h"
#include "bench/BenchRounds.h"

namespace plexor::bench {

using Handle = std::pair<uint32_t, uint32_t>;

// An answer's PDU by its layout's name; asked for at run time, after the
// layouts' own statics are made.
inline uint32_t pduOf(const char* answer)
{
    const qbetest::Layout* l = qbetest::answerLayout(answer);
    return l ? l->pdu : 0xFFFFFFFF;
}

inline constexpr uint32_t kPduFailure = 0;
inline uint32_t lineCloseResponsePdu()
{
    static const uint32_t pdu = pduOf("LineCloseResponse");
    return pdu;
}

// Figures go out as they are measured, also into a pipe; a closed client
// socket is a failed send, not a signal. The options "--name=N" into their
// values; false after naming one it does not know.
inline bool takeOptions(int argc, char** argv, const std::vector<std::pair<const char*, int*>>& known)
{
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int i = 1; i < argc; ++i)
        if (std::none_of(known.begin(), known.end(), [&](const auto& k) { return option(argv[i], k.first, *k.second); })) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return false;
        }
    return true;
}

// One logged-in session and what its last step measured: microseconds per
// request, and whether every request was answered as asked.
struct Session {
    EventApp app;
    std::vector<PhoneLine> lines;
    std::vector<Handle> handles;
    uint32_t nextRequest = 100;
    // Requests the bare step sends at once.
    size_t bareCount = 1;
    std::vector<double> micros;
    bool complete = false;
    uint32_t firstFailure = 0;
    // The result the last bare request was answered with.
    uint32_t bareResult = 0;

    // The next ids for n requests, the first returned.
    uint32_t takeRequests(size_t n)
    {
        const uint32_t first = nextRequest;
        nextRequest += static_cast<uint32_t>(n);
        return first;
    }
};

inline std::string closeFrame(const Handle& h, uint32_t requestId)
{
    return qbetest::encode("LineCloseRequest",
                           qbetest::Message().with("mApiRequestID", requestId).with("mApiLineHandle", h.first, h.second));
}

// The session's bareCount refused closes sent at once; complete when each
// was answered.
inline void bareRequests(Session& s)
{
    s.micros.clear();
    s.complete = false;
    const size_t n = s.bareCount;
    const uint32_t first = s.takeRequests(n);
    std::vector<Clock::time_point> sent(n);
    for (size_t i = 0; i < n; ++i) {
        sent[i] = Clock::now();
        // Odd ids: the session hands out only even ones.
        if (!s.app.client.send(
                closeFrame({kClusterNode, 0x7FFFFFF1u - 2 * static_cast<uint32_t>(i)}, first + static_cast<uint32_t>(i))))
            return;
    }
    for (size_t answered = 0; answered < n;) {
        auto f = s.app.client.readFrame(kAnswerMs);
        if (!f) return;
        const uint32_t pdu = qbetest::get32(*f, 16);
        const uint32_t index = qbetest::get32(*f, 32) - first;
        if ((pdu != lineCloseResponsePdu() && pdu != kPduFailure) || index >= n) continue;
        ++answered;
        s.bareResult = qbetest::get32(*f, 36);
        s.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent[index]).count());
    }
    s.complete = true;
}

// The step on every session at once, each on a thread of its own, from one
// start (then the kick, on this thread); seconds from the start to the
// last session's end.
inline double onEverySession(std::vector<std::unique_ptr<Session>>& sessions, const std::function<void(Session&)>& step,
                             const std::function<void()>& kick = {})
{
    std::mutex m;
    std::condition_variable go;
    bool started = false;
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (auto& s : sessions)
        threads.emplace_back([&, session = s.get()] {
            {
                std::unique_lock<std::mutex> lock(m);
                ++ready;
                go.wait(lock, [&] { return started; });
            }
            step(*session);
        });
    while (ready.load() < static_cast<int>(sessions.size())) std::this_thread::yield();
    const auto t0 = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m);
        started = true;
    }
    go.notify_all();
    if (kick) kick();
    for (std::thread& t : threads) t.join();
    return seconds(Clock::now() - t0);
}

// Over rounds: items completed per second by all sessions, and the median
// and 99th percentile of one item's time.
struct RoundFigures {
    std::vector<double> perSecond, medianMicros, p99Micros;
    int incomplete = 0;
    uint32_t firstFailure = 0;

    void add(const std::vector<std::unique_ptr<Session>>& sessions, double took)
    {
        std::vector<double> all;
        for (const auto& s : sessions) {
            if (!s->complete) {
                ++incomplete;
                if (!firstFailure) firstFailure = s->firstFailure;
            }
            all.insert(all.end(), s->micros.begin(), s->micros.end());
        }
        if (all.empty() || took <= 0) return;
        std::sort(all.begin(), all.end());
        perSecond.push_back(static_cast<double>(all.size()) / took);
        medianMicros.push_back(all[all.size() / 2]);
        p99Micros.push_back(all[std::min(all.size() - 1, all.size() * 99 / 100)]);
    }
    void print(const char* what, const char* unit) const
    {
        std::printf("  %s:\n", what);
        printSpread("    completed per second, all sessions", perSecond, unit);
        printSpread("    one, send -> answer, median", medianMicros, "us");
        printSpread("    one, send -> answer, p99", p99Micros, "us");
        if (incomplete) std::printf("  %s: %d session steps incomplete (first failure 0x%08X)\n", what, incomplete, firstFailure);
    }
};

}  // namespace plexor::bench
