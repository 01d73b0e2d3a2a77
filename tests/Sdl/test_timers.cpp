#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    EXPECT_TRUE(eventually([&] { return real.mNumTimersExpired.load() == 1; }, 3000));
    EXPECT_TRUE(eventually([&] { return rt.queued() == 0; }));
    rt.router.stop();
    real.stop();
    p->stopProcess();
    rt.drain();
    rt.installed.use(&SdlRuntimeServices::timers, &rt.timers);
}
