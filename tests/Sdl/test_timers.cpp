#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/Sdl/TestProcesses.h"
#include "support/InstalledRuntime.h"

namespace {
struct TimerRuntime : ::testing::Test, RecorderRun {
    // Advances the clock in 10 ms steps, turning the wheel and delivering.
    int runFor(int64_t ms)
    {
        size_t before = p->seen.size();
        for (int64_t t = 0; t < ms; t += 10) {
            rt.clock.advanceMs(10);
            rt.timers.poll();
            rt.drain();
        }
        return static_cast<int>(p->seen.size() - before);
    }
    TTimer timer(uint32_t word)
    {
        TTimer t;
        t.mUserDefined = word;
        return t;
    }
};
}  // namespace

TEST_F(TimerRuntime, WheelOfTenMillisecondSlots)
{
    EXPECT_EQ(rt.timers.periodMicros(), 10000);
    EXPECT_EQ(rt.timers.slots(), 6000);
}

TEST_F(TimerRuntime, TimerExpiresAsASignalFromTheTimerService)
{
    TTimer t = timer(5);
    ASSERT_EQ(p->startTimer(t, 100), 0);
    EXPECT_TRUE(p->activeTimer(t));
    EXPECT_EQ(runFor(90), 0);
    EXPECT_EQ(runFor(20), 1);
    EXPECT_EQ(p->seen.back(), "timer:5");
    EXPECT_FALSE(p->activeTimer(t));
    EXPECT_EQ(rt.timers.mNumTimersExpired.load(), 1);
}

TEST_F(TimerRuntime, ZeroLengthIsRaisedToOnePeriod)
{
    TTimer t = timer(0);
    p->startTimer(t, 0);
    EXPECT_EQ(rt.log.count("SdlTimers::add() - timer length appears invalid: 0"), 1);
    rt.timers.poll();
    rt.drain();
    EXPECT_EQ(p->seen.size(), 1u);   // nothing before 10 ms
    EXPECT_EQ(runFor(20), 1);
}

TEST_F(TimerRuntime, RestartStopAndUserWords)
{
    TTimer one = timer(1), two = timer(2);
    p->startTimer(one, 100);
    p->startTimer(one, 300);   // restart: one timer, second expiry
    p->startTimer(two, 200);
    EXPECT_EQ(rt.timers.activeTimers(), 2);
    EXPECT_EQ(rt.timers.mNumTimersInserted.load(), 3);
    EXPECT_EQ(runFor(150), 0);
    EXPECT_EQ(runFor(100), 1);
    EXPECT_EQ(p->seen.back(), "timer:2");
    p->stopTimer(one);
    EXPECT_EQ(runFor(200), 0);
    EXPECT_EQ(rt.timers.activeTimers(), 0);
    p->stopTimer(one);   // not running: nothing happens
}

TEST_F(TimerRuntime, CancellingOneOfASlotLeavesTheOthersToExpire)
{
    // Three timers of one length share a slot; each in turn is the one cancelled.
    for (uint32_t cancelled = 1; cancelled <= 3; ++cancelled) {
        SCOPED_TRACE(cancelled);
        TTimer timers[] = {timer(1), timer(2), timer(3)};
        for (TTimer& t : timers) p->startTimer(t, 100);
        p->stopTimer(timers[cancelled - 1]);
        EXPECT_EQ(rt.timers.activeTimers(), 2);
        EXPECT_EQ(runFor(110), 2);
        for (uint32_t word = 1; word <= 3; ++word) {
            const std::string line = "timer:" + std::to_string(word);
            const bool expired = std::find(p->seen.end() - 2, p->seen.end(), line) != p->seen.end();
            EXPECT_EQ(expired, word != cancelled) << line;
        }
    }
}

TEST_F(TimerRuntime, TimersBeyondOneTurnOfTheWheel)
{
    TTimer t = timer(9);
    p->startTimer(t, 90000);
    EXPECT_EQ(runFor(60000), 0);   // passed over once on the way
    EXPECT_EQ(runFor(29980), 0);
    EXPECT_EQ(runFor(40), 1);
}

TEST_F(TimerRuntime, FarTimersExpireInOrderAndCancelOrRestartLikeNearOnes)
{
    // Beyond one turn of the wheel timers wait apart until they come within a turn.
    TTimer cancelled = timer(1), far = timer(2), farther = timer(3), madeNear = timer(4);
    p->startTimer(farther, 150000);
    p->startTimer(far, 61000);
    p->startTimer(cancelled, 70000);
    p->startTimer(madeNear, 200000);
    EXPECT_EQ(rt.timers.activeTimers(), 4);
    EXPECT_EQ(runFor(5000), 0);
    p->stopTimer(cancelled);
    p->startTimer(madeNear, 100);   // a far timer restarted as a near one
    EXPECT_EQ(runFor(110), 1);
    EXPECT_EQ(p->seen.back(), "timer:4");
    EXPECT_EQ(runFor(55880), 0);   // 60,990 ms since the start
    EXPECT_EQ(runFor(20), 1);
    EXPECT_EQ(p->seen.back(), "timer:2");
    EXPECT_EQ(runFor(88980), 0);   // 149,990 ms
    EXPECT_EQ(runFor(20), 1);
    EXPECT_EQ(p->seen.back(), "timer:3");
    EXPECT_EQ(rt.timers.activeTimers(), 0);
    EXPECT_EQ(runFor(60000), 0);
}

TEST_F(TimerRuntime, StoppingAnExpiredButUnhandledTimerStillDelivers)
{
    TTimer t = timer(3);
    p->startTimer(t, 20);
    for (int i = 0; i < 3; ++i) {
        rt.clock.advanceMs(10);
        rt.timers.poll();
    }
    p->stopTimer(t);
    rt.drain();
    EXPECT_EQ(p->seen.back(), "timer:3");
}

TEST_F(TimerRuntime, TheThreadsDeadlineIsTheFirstPassThatExpiresATimer)
{
    // The thread sleeps until nextDue(): a pass before it must expire nothing,
    // the pass that reaches it must expire something. Each case starts its
    // timers after the wheel has turned idle for a while (so they cross the
    // wheel's end at some point) and may cancel the first it started.
    struct Case {
        const char* name;
        int64_t idleMs;
        std::vector<long> lengths;
        bool cancelFirst;
    } cases[] = {
        {"one near", 0, {100}, false},
        {"a shared slot and a later one", 0, {100, 100, 250}, false},
        {"raised to one period", 0, {0}, false},
        {"the earliest cancelled", 0, {50, 300}, true},
        {"across the wheel's end", 59900, {80, 200, 400}, false},
        {"the last slot of a turn and the first far", 0, {59990, 60000, 61000}, false},
        {"far only", 30000, {90000, 150000}, false},
        {"a far one cancelled before a nearer far one", 0, {100000, 120000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runFor(c.idleMs);
        std::vector<TTimer> started;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            started.push_back(timer(static_cast<uint32_t>(100 + i)));
            p->startTimer(started.back(), c.lengths[i]);
        }
        if (c.cancelFirst) p->stopTimer(started.front());
        // What the thread would sleep until now, a turn or more ahead for far ones.
        const int64_t firstDue = rt.timers.nextDue();
        size_t expected = c.lengths.size() - (c.cancelFirst ? 1 : 0), expired = 0;
        for (int step = 0; expired < expected && step < 20000; ++step) {
            const int64_t due = rt.timers.nextDue();
            ASSERT_NE(due, SdlTimers::kNothingDue);
            const int n = runFor(10);
            if (n > 0 && expired == 0) {
                EXPECT_EQ(rt.clock.mUs, firstDue);
            }
            expired += static_cast<size_t>(n);
            ASSERT_EQ(n > 0, rt.clock.mUs >= due) << "step " << step << " due " << due << " now " << rt.clock.mUs;
        }
        EXPECT_EQ(expired, expected);
        EXPECT_EQ(rt.timers.nextDue(), SdlTimers::kNothingDue);
    }
}

TEST_F(TimerRuntime, AWheelLeftIdleIsTurnedInOneLookAndFarTimersStillComeNear)
{
    // The clock jumps as it does for a thread that slept; each jump is one poll.
    struct Case {
        const char* name;
        long lengthMs;
        std::vector<int64_t> jumpsMs;   // the last one expires the timer, none before
    } cases[] = {
        {"an hour idle, then a near timer", 100, {110}},
        {"near, in one jump past it", 100, {5000}},
        {"far, in one jump past it", 90000, {200000}},
        {"far, up to the slot before, then into it", 90000, {89990, 20}},
        {"far, a turn before it, then the rest", 150000, {89000, 60990, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.clock.advanceMs(3600 * 1000);   // idle: nothing running
        rt.timers.poll();
        TTimer t = timer(7);
        p->startTimer(t, c.lengthMs);
        for (size_t i = 0; i < c.jumpsMs.size(); ++i) {
            const size_t before = p->seen.size();
            rt.clock.advanceMs(c.jumpsMs[i]);
            rt.timers.poll();
            rt.drain();
            EXPECT_EQ(p->seen.size() - before, i + 1 == c.jumpsMs.size() ? 1u : 0u) << "jump " << i;
        }
        EXPECT_FALSE(p->activeTimer(t));
    }
}

TEST(SdlTime, TickCountWrapsAddTheirSpan)
{
    SdlTimeValue a = SdlTime::fromTicks(150, 0);
    EXPECT_EQ(a.sec, 1);
    EXPECT_EQ(a.usec, 500000);
    SdlTimeValue w = SdlTime::fromTicks(0, 1);
    EXPECT_EQ(w.sec, 42949672);
    EXPECT_EQ(w.usec, 960000);
    SdlTimeValue w2 = SdlTime::fromTicks(5, 1);   // 960,000 + 50,000 carries a second
    EXPECT_EQ(w2.sec, 42949673);
    EXPECT_EQ(w2.usec, 10000);
    SdlTimeValue now1 = SdlTime::get_timevalue(), now2 = SdlTime::get_timevalue();
    EXPECT_LE(sdlMicros(now1), sdlMicros(now2));
}

TEST(SdlTimersConfig, BadResolutionRefusesToStart)
{
    struct { int resolution; const char* message; } cases[] = {
        {26, "SdlTimers::start() - (clockResolution-5) % 2 != 0"},
        {5, "SdlTimers::start() - 60,000 % timerPeriod != 0"},
        {19, "SdlTimers::start() - 60,000 % timerPeriod != 0"},   // period 7
    };
    for (auto& c : cases) {
        RecordingLog log;
        plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
        SdlTimers::clockResolution = c.resolution;
        SdlTimers t;
        EXPECT_FALSE(t.startWheel());
        EXPECT_EQ(log.count(c.message), 1) << c.resolution;
        plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
    }
    SdlTimers::clockResolution = 25;
    plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
}

TEST(SdlTimersThread, RealThreadDeliversThroughTheRouter)
{
    TestRuntime rt;
    SdlTimers real;   // the tick clock
    rt.installed.use(&SdlRuntimeServices::timers, &real);
    ASSERT_TRUE(real.start());
    Recorder* p = new Recorder();
    p->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    TTimer t;
    t.mUserDefined = 4;
    p->startTimer(t, 30);
    // A machine that holds the process still for seconds must not fail it.
    EXPECT_TRUE(eventually([&] { return real.mNumTimersExpired.load() == 1; }));
    EXPECT_TRUE(eventually([&] { return rt.queued() == 0; }));
    rt.router.stop();
    real.stop();
    p->stopProcess();
    rt.drain();
    rt.installed.use(&SdlRuntimeServices::timers, &rt.timers);
}

namespace {
// The timer service on its own thread and the tick clock, beside a router
// that is not running: expired timers wait in its queue and the end
// delivers them to the recorder.
struct TimerThread : ::testing::Test, RecorderRun {
    TimerThread() { rt.installed.use(&SdlRuntimeServices::timers, &real); }
    ~TimerThread() override
    {
        real.stop();
        rt.drain();
        rt.installed.use(&SdlRuntimeServices::timers, &rt.timers);
    }
    TTimer timer(uint32_t word)
    {
        TTimer t;
        t.mUserDefined = word;
        return t;
    }
    int64_t clockUs() { return sdlMicros(real.now()); }
    // Starts the thread; with a long timer, waits until the thread sleeps on it.
    void startSleepingOn(long longMs)
    {
        ASSERT_TRUE(real.start());
        int64_t due = SdlTimers::kNothingDue;
        if (longMs > 0) {
            longTimer = timer(999);
            real.add(pid, &longTimer, longMs);
            due = real.nextDue();
        }
        ASSERT_TRUE(eventually([&] { return real.sleepingUntil() == due; }, 20000));
    }
    SdlTimers real;
    TTimer longTimer;
    // Far shorter than any long sleep below, far longer than a busy machine needs.
    static constexpr int kWithinMs = 20000;
};

struct LongSleep {
    const char* name;
    long ms;   // 0: nothing running
};
const LongSleep kLongSleeps[] = {{"nothing running", 0}, {"a near timer", 50000}, {"a far timer", 600000}};
}  // namespace

TEST_F(TimerThread, ATimerAddedWhileTheThreadSleepsLongFiresInItsSlot)
{
    for (const LongSleep& sleep : kLongSleeps) {
        SCOPED_TRACE(sleep.name);
        startSleepingOn(sleep.ms);
        TTimer t = timer(1);
        const int64_t expiry = clockUs() + 30000;
        real.add(pid, &t, 30);
        ASSERT_TRUE(eventually([&] { return !real.isActive(pid, &t); }, kWithinMs));
        EXPECT_GE(clockUs(), expiry);   // never before its slot
        EXPECT_EQ(real.isActive(pid, &longTimer), sleep.ms > 0);
        real.remove(pid, &longTimer);
        real.stop();
        rt.drain();
        ASSERT_FALSE(p->seen.empty());
        EXPECT_EQ(p->seen.back(), "timer:1");
    }
}

TEST_F(TimerThread, ATimerCancelledWhileTheThreadSleepsForItNeverFires)
{
    startSleepingOn(50000);
    TTimer cancelled = timer(1), marker = timer(2);
    real.add(pid, &cancelled, 100);
    ASSERT_TRUE(eventually([&] { return real.sleepingUntil() == real.nextDue(); }, kWithinMs));
    real.remove(pid, &cancelled);
    real.add(pid, &marker, 300);
    ASSERT_TRUE(eventually([&] { return !real.isActive(pid, &marker); }, kWithinMs));
    EXPECT_EQ(real.mNumTimersExpired.load(), 1);
    real.stop();
    rt.drain();
    EXPECT_EQ(std::count(p->seen.begin(), p->seen.end(), "timer:1"), 0);
    EXPECT_EQ(std::count(p->seen.begin(), p->seen.end(), "timer:2"), 1);
}

TEST_F(TimerThread, ManyTimersAddedFromOtherThreadsAtOnceAllFire)
{
    startSleepingOn(50000);
    constexpr int kThreads = 8, kEach = 50;
    std::atomic<bool> go{false};
    std::vector<std::thread> adders;
    for (int a = 0; a < kThreads; ++a)
        adders.emplace_back([&, a] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                TTimer t = timer(static_cast<uint32_t>(a * kEach + i));
                real.add(pid, &t, 10 + (i % 20) * 10);
            }
        });
    go = true;
    for (std::thread& t : adders) t.join();
    ASSERT_TRUE(eventually([&] { return real.mNumTimersExpired.load() == kThreads * kEach; }, kWithinMs));
    real.stop();
    rt.drain();
    std::set<std::string> seen(p->seen.begin(), p->seen.end());
    for (int w = 0; w < kThreads * kEach; ++w) EXPECT_TRUE(seen.count("timer:" + std::to_string(w))) << w;
}

TEST_F(TimerThread, AStopWhileTheThreadSleepsEndsItPromptly)
{
    for (const LongSleep& sleep : kLongSleeps) {
        SCOPED_TRACE(sleep.name);
        startSleepingOn(sleep.ms);
        auto stopped = std::async(std::launch::async, [&] { real.stop(); });
        if (stopped.wait_for(std::chrono::milliseconds(kWithinMs)) != std::future_status::ready) {
            ADD_FAILURE() << "stop did not end the sleeping thread";
            TTimer t = timer(1);
            real.add(pid, &t, 10);   // lets the thread see the stop
        }
        stopped.wait();
        real.remove(pid, &longTimer);
    }
}
