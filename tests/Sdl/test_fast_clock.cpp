/*
 * Tests fastGettimeofday, which measures a tick counter against the wall clock when constructed
 * and then derives the time from the counter between readings of the system clock. Most tests
 * drive it through FakeClock, whose counter and wall time can be moved together or apart, so the
 * result shows which of the two was used. They usually move the clock, call now() to update the
 * object, and then compare times, texts or the number of wall clock reads. The last test uses the
 * real clock.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Sdl/runtime/FastGettimeofday.h"

namespace {

// A clock the test moves by hand: the counter runs at ticksPerPause per
// calibration pause of 25 microseconds of wall time.
class FakeClock : public FastClockSource {
public:
    // High enough that the 500 ticks one test takes back do not wrap the unsigned value.
    unsigned long long counter = 1000;
    timeval wall{};
    unsigned long long ticksPerPause = 75;   // 3 ticks per microsecond
    long wallPerPause = 25;
    int timeReads = 0;
    // How many of the next pauses fail before one succeeds.
    int interruptsLeft = 0;

    unsigned long long ticks() override { return counter; }
    void timeOfDay(timeval& now) override
    {
        ++timeReads;
        now = wall;
    }
    // A failed pause moves neither clock. A successful one moves both, by default 75 ticks against
    // 25 microseconds, which makes the ratio 3.
    bool pause() override
    {
        if (interruptsLeft > 0) {
            --interruptsLeft;
            return false;
        }
        counter += ticksPerPause;
        advanceWall(wallPerPause);
        return true;
    }
    void advanceWall(long microseconds)
    {
        // Going through total microseconds carries into the seconds: 500000 plus 999999 gives one
        // more second and 499999.
        long long total = static_cast<long long>(wall.tv_sec) * 1000000 + wall.tv_usec + microseconds;
        wall.tv_sec = static_cast<time_t>(total / 1000000);
        wall.tv_usec = static_cast<suseconds_t>(total % 1000000);
    }
    // The given microseconds pass: 3 ticks each.
    void run(unsigned long long microseconds)
    {
        // The rate is fixed at 3 and ignores ticksPerPause, so it matches the calibrated divisor
        // only with the default settings.
        counter += 3 * microseconds;
        advanceWall(static_cast<long>(microseconds));
    }
};

class FastClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because setenv may invalidate the pointer from getenv; hadTz tells
        // an unset variable from an empty one, so TearDown can put back either. The expected texts
        // hold only in UTC, and tzset makes the C library take up the change.
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        // 2024-02-29 23:59:58.500000 UTC
        clock.wall = {1709251198, 500000};
    }
    void TearDown() override
    {
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Updates the object and returns the time; the broken-down local time is dropped.
    timeval now(fastGettimeofday& t)
    {
        timeval tv;
        tm local;
        t.gettimeofday(tv, local);
        return tv;
    }

    FakeClock clock;
    std::string savedTz;
    bool hadTz = false;
};

}  // namespace

TEST_F(FastClock, CalibrationChoosesTheLargestRatioOrTheRoundedUpAverage)
{
    struct Case { unsigned long long ticksPerPause; long wallPerPause; unsigned long long divisor, smallest; } cases[] = {
        {75, 25, 3, 3},
        {80, 25, 4, 3},   // 3.2 per microsecond: the average rounds up above every sample's ratio
        {10, 25, 1, 0},   // slower than a tick per microsecond: never a zero divisor
        {0, 25, 1, 0},    // the counter stands still
        {75, 0, 1, 0},    // the wall clock stands still: no sample counts
    };
    // Calibration happens in the constructor, so each case needs a clock of its own, set up before
    // the object is made.
    for (const Case& c : cases) {
        FakeClock f;
        f.ticksPerPause = c.ticksPerPause;
        f.wallPerPause = c.wallPerPause;
        fastGettimeofday t(f);
        EXPECT_EQ(t.ticksPerMicrosecond(), c.divisor) << c.ticksPerPause << "/" << c.wallPerPause;
        EXPECT_EQ(t.smallestRatio(), c.smallest) << c.ticksPerPause << "/" << c.wallPerPause;
        f.run(1000);
        now(t);   // an update with any divisor must not fail
    }
}

TEST_F(FastClock, InterruptedPauseRepeatsTheSample)
{
    clock.interruptsLeft = 3;
    fastGettimeofday t(clock);
    // ten samples of two reads each, and one first read per interrupted attempt
    EXPECT_EQ(clock.timeReads, 10 * 2 + 3 + 1);
    EXPECT_EQ(t.ticksPerMicrosecond(), 3u);
}

TEST_F(FastClock, CounterBridgesAQuarterSecondThenTheSystemClockIsRead)
{
    fastGettimeofday t(clock);
    timeval base = clock.wall;
    int reads = clock.timeReads;

    // The counter says 1500 microseconds (4500 ticks) while the wall clock is pushed almost a
    // second further. A result of exactly 1500 can therefore come only from the counter.
    clock.run(1500);
    clock.advanceWall(999999);   // the wall clock is not looked at while the counter bridges
    timeval tv = now(t);
    EXPECT_EQ(clock.timeReads, reads);
    EXPECT_EQ(t.diff_in_microsec(tv, base), 1500u);

    // Brings the total to exactly 250000, which is still bridged.
    clock.run(250000 - 1500);
    tv = now(t);
    EXPECT_EQ(clock.timeReads, reads);
    EXPECT_EQ(t.diff_in_microsec(tv, base), 250000u);

    // Only one microsecond has passed since the last update, yet the system clock is read: the
    // limit runs from the last system reading, not from the last update. The time now takes in the
    // earlier jump of the wall clock.
    clock.run(1);
    tv = now(t);
    EXPECT_EQ(clock.timeReads, reads + 1);
    EXPECT_EQ(tv.tv_sec, clock.wall.tv_sec);
    EXPECT_EQ(tv.tv_usec, clock.wall.tv_usec);
}

TEST_F(FastClock, CounterStandingStillOrGoingBackResynchronises)
{
    fastGettimeofday t(clock);
    // The rounds cover a counter that stands still and one that goes back by 500, where an
    // unsigned difference would wrap to a huge value. The wall clock moves 7 microseconds so that
    // a fresh reading differs from the old time.
    for (unsigned long long back : {0ULL, 500ULL}) {
        int reads = clock.timeReads;
        clock.counter -= back;
        clock.advanceWall(7);
        timeval tv = now(t);
        EXPECT_EQ(clock.timeReads, reads + 1) << back;
        EXPECT_EQ(tv.tv_usec, clock.wall.tv_usec) << back;
    }
}

TEST_F(FastClock, MicrosecondDifferences)
{
    fastGettimeofday t(clock);
    clock.run(1234);
    EXPECT_EQ(t.microsec_diff_since_last_update(), 1234u);
    // The overload for counter values divides by the calibrated 3: 231 ticks make 77 microseconds.
    // The timeval overload must borrow across the second, as from 9.999999 to 10.000005.
    EXPECT_EQ(t.diff_in_microsec(3000ULL + 3 * 77, 3000ULL), 77u);
    EXPECT_EQ(t.diff_in_microsec(timeval{10, 5}, timeval{9, 999999}), 6u);
}

TEST_F(FastClock, MillisecondTextRewritesOnlyItsDigitsWithinASecond)
{
    fastGettimeofday t(clock);
    // Copied into a string, so that it can be compared after later updates even if the returned
    // text is rewritten in place. Calibration has moved the wall clock on by 250 microseconds, so
    // the time here is .500250.
    std::string first = t.getTimestamp_HMSmS(false);
    EXPECT_EQ(first, "23:59:58.500");
    EXPECT_STREQ(t.getTimestamp_HMS(false), "23:59:58");

    // Reaches .500650, still millisecond 500; the 700 below make it .501350.
    clock.run(400);   // same millisecond
    now(t);
    EXPECT_EQ(std::string(t.getTimestamp_HMSmS(false)), first);

    clock.run(700);   // next millisecond, same second
    now(t);
    std::string second = t.getTimestamp_HMSmS(false);
    EXPECT_EQ(second, "23:59:58.501");
    EXPECT_EQ(second.substr(0, 9), first.substr(0, 9));

    clock.run(200000);
    now(t);
    EXPECT_STREQ(t.getTimestamp_HMSmS(false), "23:59:58.701");
    // This brings the total to 401100 microseconds, past the quarter second, so the update reads
    // the wall clock. The text runs on without a jump because run() moves both clocks alike.
    clock.run(200000);
    now(t);
    EXPECT_STREQ(t.getTimestamp_HMSmS(false), "23:59:58.901");
    EXPECT_STREQ(t.getTimestamp_HMS(false), "23:59:58");
}

TEST_F(FastClock, DateTextsChangeOnTheFirstUpdateAfterMidnight)
{
    fastGettimeofday t(clock);
    EXPECT_STREQ(t.getTimestamp_MDYYYY(false), "02/29/2024");
    EXPECT_STREQ(t.getTimestamp_YYYYMD(false), "2024/02/29");

    // step to 23:59:59.999 by resynchronising on the wall clock
    clock.wall = {1709251199, 999000};
    // One tick back is enough to make the next update read the wall clock just set.
    clock.counter -= 1;
    now(t);
    EXPECT_STREQ(t.getTimestamp_MDYYYY(false), "02/29/2024");
    EXPECT_STREQ(t.getTimestamp_HMSmS(false), "23:59:59.999");

    // From .999000 these 2000 microseconds lead to .001000 of the next day, so the date must
    // change without a system reading. The leap day also checks that March 1 follows February 29.
    clock.run(2000);   // bridged by the counter across midnight
    now(t);
    EXPECT_STREQ(t.getTimestamp_HMSmS(false), "00:00:00.001");
    EXPECT_STREQ(t.getTimestamp_HMS(false), "00:00:00");
    EXPECT_STREQ(t.getTimestamp_MDYYYY(false), "03/01/2024");
    EXPECT_STREQ(t.getTimestamp_YYYYMD(false), "2024/03/01");
}

TEST_F(FastClock, CopiedTimestampsNeedRoomForTheirTerminator)
{
    fastGettimeofday t(clock);
    char out[16];
    // tooSmall is the length of the text without its terminator: 8 is refused for "23:59:58" and 9
    // is enough. The member pointer type picks the overload that copies into a caller's buffer.
    struct Case { bool (fastGettimeofday::*get)(char*, unsigned, bool); unsigned tooSmall; const char* text; } cases[] = {
        {&fastGettimeofday::getTimestamp_HMS, 8, "23:59:58"},
        {&fastGettimeofday::getTimestamp_HMSmS, 12, "23:59:58.500"},
        {&fastGettimeofday::getTimestamp_MDYYYY, 10, "02/29/2024"},
        {&fastGettimeofday::getTimestamp_YYYYMD, 10, "2024/02/29"},
    };
    for (const Case& c : cases) {
        std::memset(out, '#', sizeof out);
        EXPECT_FALSE((t.*c.get)(out, c.tooSmall, false)) << c.text;
        // A refused copy must leave the buffer untouched, not cut the text short.
        EXPECT_EQ(out[0], '#');
        EXPECT_FALSE((t.*c.get)(nullptr, 16, false));
        EXPECT_TRUE((t.*c.get)(out, c.tooSmall + 1, true)) << c.text;
        EXPECT_STREQ(out, c.text);
    }
}

TEST(FastClockSystem, FollowsTheSystemClock)
{
    fastGettimeofday t(true);
    EXPECT_GE(t.ticksPerMicrosecond(), 1u);
    timeval mine, system;
    tm local;
    t.gettimeofday(mine, local);
    ::gettimeofday(&system, nullptr);
    // The system clock is read after the object's time, and the two may differ by up to a second
    // either way.
    long long apart = static_cast<long long>(system.tv_sec - mine.tv_sec) * 1000000 + (system.tv_usec - mine.tv_usec);
    EXPECT_GE(apart, -1000000);
    EXPECT_LE(apart, 1000000);
    // Converts the seconds the object returned, not the later system reading, so a second passing
    // between the calls cannot fail the check.
    EXPECT_EQ(local.tm_sec, [&] { tm l; time_t s = mine.tv_sec; localtime_r(&s, &l); return l.tm_sec; }());
}
