// The watchdog: its timing rules, the run state's changes, and a router
// that stops delivering, which ends the process with abort().

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <future>
#include <thread>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "server/Watchdog.h"

using namespace watchdog;

// Checks the watchdog at three levels. The timing rules are plain functions fed with values on
// both sides of each limit. The run-state tests replay changes on a fresh RunStateWord, then let
// one thread change it while another waits in waitForExit. The death test runs a whole runtime in
// a child process, where a process that never returns from its start transition holds the router
// until the watchdog aborts.
TEST(WatchdogRules, TimerLatenessRouterAndTimerLimitsAndThePeriod)
{
    // The limit itself still passes: 1000 is not reported, 1001 is. A negative lateness, a timer
    // that came early, is not reported either.
    const struct {
        long lateness;
        bool reported;
    } late[] = {{-1, false}, {0, false}, {1000, false}, {1001, true}, {20000, true}};
    for (const auto& c : late) EXPECT_EQ(timerLatenessReported(c.lateness), c.reported) << c.lateness;

    const struct {
        long elapsed, limit;
        bool dead;
    } router[] = {{1000, 1000, false}, {1001, 1000, true}, {20000, 20000, false}, {20001, 20000, true}, {0, 1000, false}};
    for (const auto& c : router) EXPECT_EQ(routerDead(c.elapsed, c.limit), c.dead) << c.elapsed << "/" << c.limit;

    EXPECT_FALSE(timerServiceDead(16000));
    EXPECT_TRUE(timerServiceDead(16001));

    // The expected periods fit three times the limit in seconds, rounded down: 1500 ms gives 4.5,
    // so 4.
    const struct {
        unsigned limitMs, period;
    } periods[] = {{1000, 3}, {20000, 60}, {1500, 4}, {2000, 6}};
    for (const auto& c : periods) EXPECT_EQ(periodSeconds(c.limitMs), c.period) << c.limitMs;
}

TEST(WatchdogRules, ElapsedTimeBorrowsAcrossTheSecond)
{
    // The pairs are seconds and microseconds. From 10.9 s to 11.1 s the microsecond part falls by
    // 800000, so a second is borrowed and 200 ms remain.
    EXPECT_EQ(millisBetween({10, 900000}, {11, 100000}), 200);
    // The 999 microseconds are less than a millisecond and are dropped.
    EXPECT_EQ(millisBetween({10, 0}, {12, 999}), 2000);
    // Swapped arguments give a negative result, not a wrapped large one.
    EXPECT_EQ(millisBetween({11, 100000}, {10, 900000}), -200);
}

TEST(WatchdogRunState, ChangesFollowTheTable)
{
    // A refused change must leave the state as it was, also for values outside the known states
    // such as 7 and -1. Repeating kRunActive is refused, but repeating kRunShuttingDown is
    // accepted.
    const struct {
        std::vector<int> before;   // accepted changes that lead to the state
        int requested;
        bool accepted;
        int after;
    } cases[] = {
        {{}, kRunNull, false, kRunNull},
        {{}, kRunInitializing, true, kRunInitializing},
        {{kRunActive}, kRunInitializing, false, kRunActive},
        {{}, kRunActive, true, kRunActive},
        {{kRunInitializing}, kRunActive, true, kRunActive},
        {{kRunActive}, kRunActive, false, kRunActive},
        {{kRunShuttingDown}, kRunActive, false, kRunShuttingDown},
        {{kRunActive}, kRunNormalExit, true, kRunNormalExit},
        {{kRunShuttingDown}, kRunShuttingDown, true, kRunShuttingDown},
        {{kRunNormalExit}, kRunShuttingDown, true, kRunShuttingDown},
        {{kRunActive}, 7, false, kRunActive},
        {{}, -1, false, kRunNull},
    };
    for (const auto& c : cases) {
        RunStateWord word;
        for (int s : c.before) ASSERT_TRUE(word.change(s, "before"));
        EXPECT_EQ(word.change(c.requested, "test"), c.accepted) << c.requested;
        EXPECT_EQ(word.get(), c.after) << c.requested;
    }
    MmmanService::restoreInitialValues();
}

TEST(WatchdogRunState, TheWaitEndsWhenTheStateLeavesActiveOrNeverBecomesActive)
{
    RunStateWord word;
    word.change(kRunInitializing, "start");
    // The waiter may look before, between or after these two changes; each interleaving has to end
    // with kRunShuttingDown.
    std::thread stopper([&] {
        word.change(kRunActive, "up");
        word.change(kRunShuttingDown, "down");
    });
    EXPECT_EQ(word.waitForExit(std::chrono::seconds(600)), kRunShuttingDown);
    stopper.join();

    // This word gets no change at all, so the 1 ms runs out and the wait reports kRunShuttingDown
    // instead of the state it found.
    RunStateWord never;
    EXPECT_EQ(never.waitForExit(std::chrono::milliseconds(1)), kRunShuttingDown);
    MmmanService::restoreInitialValues();
}

TEST(WatchdogRunState, AStopAskedForEndsTheWaitFromEveryStateBeforeTheEnd)
{
    const struct {
        std::vector<int> before;
        bool changed;
    } cases[] = {
        {{}, true},
        {{kRunInitializing}, true},
        {{kRunActive}, true},
        {{kRunNormalExit}, false},
        {{kRunShuttingDown}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.empty() ? kRunNull : c.before.back());
        RunStateWord word;
        for (int s : c.before) ASSERT_TRUE(word.change(s, "before"));
        // Relies on the numeric order of the states: those below kRunNormalExit are replaced by
        // kRunShuttingDown, while an ending already reached stays. So stop() keeps kRunNormalExit,
        // although change() to kRunShuttingDown would be accepted from there.
        const int ending = c.before.empty() || c.before.back() < kRunNormalExit ? kRunShuttingDown : c.before.back();
        EXPECT_EQ(word.stop("stop"), c.changed);
        EXPECT_EQ(word.get(), ending);
        // The monitoring thread that comes late finds the stop.
        EXPECT_FALSE(word.change(kRunActive, "late"));
        EXPECT_EQ(word.get(), ending);
    }
    MmmanService::restoreInitialValues();
}

TEST(WatchdogRunState, AStopCaughtBeforeTheMonitoringThreadMadeTheStateActiveEndsTheWait)
{
    RunStateWord word;
    word.change(kRunInitializing, "start");
    std::promise<int> ended;
    std::thread waiter([&] { ended.set_value(word.waitForExit(std::chrono::seconds(600))); });
    word.stop("caught early");
    word.change(kRunActive, "the monitoring thread, late");
    std::future<int> result = ended.get_future();
    // Sixty seconds is far below the waiter's own 600, so a wait that ends only by its timeout
    // counts as not returned.
    const bool returned = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Without this release a stuck waiter would hold up the join for the rest of its 600 seconds.
    if (!returned) word.change(kRunShuttingDown, "let the waiter go");
    waiter.join();
    // Asserted only after the join, because leaving the test with a joinable thread would
    // terminate the whole test program.
    ASSERT_TRUE(returned);
    EXPECT_EQ(result.get(), kRunShuttingDown);
    MmmanService::restoreInitialValues();
}

namespace {

// Writes every queued line to standard error, where the parent reads it.
class StderrLog : public SdlSystemLog {
public:
    StderrLog()
    {
        disableFileWrites();
        init();
    }

protected:
    void lineQueued(const char* line) override { std::fputs(line, stderr); }
};

// Takes the router thread with its start signal and never gives it back.
class RouterBlocker : public SdlProcess {
public:
    // Calling FSM() here builds the transition table before the first signal can arrive.
    RouterBlocker() : SdlProcess(myType(), SdlProcessId()) { FSM(); }
    static const SdlProcessType& myType()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("RouterBlocker", sizeof(RouterBlocker));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, FSM(), s); }
    void StartTransition(SdlSignal&)
    {
        // Not returning is the point: the thread that delivers the start signal stays in this
        // transition.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }

private:
    static SdlStateMachine<RouterBlocker>& FSM()
    {
        // Built once, on first use, and not deleted, so the table stays valid while the blocked
        // transition runs.
        static SdlStateMachine<RouterBlocker>* m = [] {
            auto* f = new SdlStateMachine<RouterBlocker>("RouterBlocker", myType()->sdlProcessNumber);
            f->rows({{SdlState::start, SdlStartSig::myType.id, &RouterBlocker::StartTransition}});
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

constexpr unsigned kShortLimitSecs = 1;
constexpr int kTestListenPort = 8003;

// The child's whole life: a runtime, the watchdog with a short limit, then a
// router that stops delivering.
void blockTheRouter()
{
    static StderrLog log;
    // The limit is set before the runtime and the watchdog are created.
    MmmanService::setSdlMaxRouterLatencySecs(kShortLimitSecs);
    SdlServiceSettings settings;
    settings.nodeId = 1;
    settings.appId = 200;
    settings.appName = "CTI";
    settings.listenHost = "localhost";
    settings.listenPort = kTestListenPort;
    settings.systemLog = &log;
    // Each failed step leaves with its own exit code, and a normal exit of any kind fails the
    // test, which accepts only SIGABRT.
    if (!SdlService::initService(settings)) std::exit(1);
    sdlRuntime().trace().on = true;
    sdlRuntime().trace().typeFlags = 0xFFFFFFFFu;
    // The watchdog's start comes first and sets it up; the blocker's start
    // then holds the router before the first test signal.
    if (ZQProcMon::create(SdlProcessId(), false).isNull()) std::exit(2);
    (new RouterBlocker())->startProcess();
    if (!SdlService::startService()) std::exit(3);
    // Keeps the main thread from returning, so that the abort is what ends the child.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

TEST(WatchdogDeathTest, ARouterBlockedPastTheLimitEndsTheProcessWithAbortAndATraceLine)
{
    // The threadsafe style runs the test binary anew for the child, so it does not inherit the
    // state of a process in which earlier tests started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both texts must appear in this order, with any other output between them. The last two
    // numbers of the process id may vary.
    EXPECT_EXIT(blockTheRouter(), testing::KilledBySignal(SIGABRT),
                "SDL Router Services Dead: .*LoopCount= 0(.|\n)*"
                "Local send blocked: SignalName: Start, DestPID: RouterBlocker\\[1:[0-9]+:[0-9]+\\]");
}
