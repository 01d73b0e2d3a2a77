/*
 * Extrapolates the time of day from a tick counter between readings of the system clock.
 * Calibration measures the ticks per microsecond and sets a base pair of time and ticks;
 * update_timeofday() then turns the ticks since that base into m_curr and mCurrTm, or takes a new
 * base when the gap is too long or the counter did not advance. The timestamp texts are built from
 * those two members alone, so they show the last update, not the moment of the call, and are
 * rebuilt only when their visible part has changed or force is set.
 */
#include "Sdl/runtime/FastGettimeofday.h"

#include <errno.h>

#include <cmath>
#include <cstring>

#include "Sdl/runtime/FastSprintfBuf.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PLEXOR_HAVE_TSC 1
#endif

namespace {

constexpr int kSamples = 10;
constexpr long kPauseNanoseconds = 25000;
constexpr int kMaxInterruptedPauses = 100;
constexpr unsigned long long kMaxBridgedMicroseconds = 250000;
constexpr unsigned long long kInitialSmallestRatio = 999000000ULL;

bool calibrationPause()
{
    timespec ts{0, kPauseNanoseconds};
    // Only a signal counts as an interrupted pause; another nanosleep() failure passes as a
    // finished one, so measure() does not retry it.
    return ::nanosleep(&ts, nullptr) == 0 || errno != EINTR;
}

class MonotonicSource : public FastClockSource {
public:
    unsigned long long ticks() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<unsigned long long>(ts.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(ts.tv_nsec);
    }
    void timeOfDay(timeval& now) override { ::gettimeofday(&now, nullptr); }
    bool pause() override { return calibrationPause(); }
};

MonotonicSource& monotonicSource()
{
    static MonotonicSource source;
    return source;
}

#ifdef PLEXOR_HAVE_TSC
class TscSource : public FastClockSource {
public:
    unsigned long long ticks() override { return __rdtsc(); }
    void timeOfDay(timeval& now) override { ::gettimeofday(&now, nullptr); }
    bool pause() override { return calibrationPause(); }
    FastClockSource* fallback() override { return &monotonicSource(); }
};

bool tscPresent()
{
    unsigned a, b, c, d;
    // CPUID leaf 1 reports the time-stamp counter in EDX bit 4; __get_cpuid() returns 0 where the
    // leaf does not exist.
    return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 4)) != 0;
}
#endif

FastClockSource& defaultSource()
{
#ifdef PLEXOR_HAVE_TSC
    static TscSource tsc;
    static const bool usable = tscPresent();
    if (usable) return tsc;
#endif
    return monotonicSource();
}

long long signedMicroseconds(timeval const& later, timeval const& earlier)
{
    // Stays signed so that measure() can see a wall clock that stepped back. From 10 s 900000 us
    // to 11 s 100000 us gives 200000.
    return (static_cast<long long>(later.tv_sec) * 1000000LL + later.tv_usec) -
           (static_cast<long long>(earlier.tv_sec) * 1000000LL + earlier.tv_usec);
}

void appendChar(FastSprintfBuf& b, char c)
{
    if (b.room() > 1) {
        *b.currentBufLoc++ = c;
        *b.currentBufLoc = '\0';
    }
}

bool sameDay(tm const& a, tm const& b)
{
    return a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

bool copyOut(const char* text, size_t size, char* out)
{
    std::memcpy(out, text, size);
    return true;
}

}  // namespace

fastGettimeofday::fastGettimeofday(bool doCalibrate) : mSource(&defaultSource())
{
    if (doCalibrate) calibrate();
}

fastGettimeofday::fastGettimeofday(FastClockSource& source) : mSource(&source) { calibrate(); }

void fastGettimeofday::measure()
{
    unsigned long long sumTicks = 0, sumMicroseconds = 0;
    unsigned long long smallest = kInitialSmallestRatio, largest = 0;
    for (int i = 0; i < kSamples; ++i) {
        timeval t1, t2;
        unsigned long long c1, c2;
        for (int attempt = 0;; ++attempt) {
            mSource->timeOfDay(t1);
            c1 = mSource->ticks();
            bool slept = mSource->pause();
            // An interrupted pause restarts the sample with fresh start readings. After 100
            // retries the shortened sample is used, so a steady stream of signals cannot hold
            // calibration up for good.
            if (!slept && attempt < kMaxInterruptedPauses) continue;
            mSource->timeOfDay(t2);
            c2 = mSource->ticks();
            break;
        }
        long long microseconds = signedMicroseconds(t2, t1);
        // a wall clock that stood still or stepped back says nothing of the rate
        if (microseconds <= 0) continue;
        // A counter that went back counts as zero ticks instead of wrapping to a huge ratio.
        unsigned long long ticks = c2 > c1 ? c2 - c1 : 0;
        unsigned long long ratio = ticks / static_cast<unsigned long long>(microseconds);
        sumTicks += ticks;
        sumMicroseconds += static_cast<unsigned long long>(microseconds);
        if (ratio < smallest) smallest = ratio;
        if (ratio > largest) largest = ratio;
    }
    if (sumMicroseconds != 0) {
        // The ratios of the samples are truncated, so the rounded-up average may exceed them:
        // 240040 ticks in 80 microseconds give a ratio of 3000, while the average of 3000.5
        // becomes 3001. Dividing by the larger figure makes extrapolated time lag slightly rather
        // than run ahead.
        auto average = static_cast<unsigned long long>(
            std::ceil(static_cast<double>(sumTicks) / static_cast<double>(sumMicroseconds)));
        if (average > largest) largest = average;
    } else {
        smallest = 0;
    }
    mSmallestRatio = smallest;
    mLargestRatio = largest;
}

void fastGettimeofday::calibrate()
{
    tzset();
    measure();
    // Zero means that no sample was usable or no tick was counted at all; a counter slower than
    // one tick per microsecond still gets 1 from the rounded-up average.
    if (mLargestRatio == 0) {
        if (FastClockSource* other = mSource->fallback()) {
            mSource = other;
            measure();
        }
    }
    mTicksPerMicrosec = mLargestRatio != 0 ? mLargestRatio : 1;
    resyncToSystem();
    buildHMS(true);
    buildHMSmS(true);
    buildMDYYYY(true);
    buildYYYYMD(true);
}

void fastGettimeofday::resyncToSystem()
{
    // Time and ticks are read back to back because together they form the base that later updates
    // count from.
    mSource->timeOfDay(mBaseTime);
    mBaseTsc = mSource->ticks();
    m_last_tsc_sample = mBaseTsc;
    m_curr = mBaseTime;
    time_t seconds = m_curr.tv_sec;
    localtime_r(&seconds, &mCurrTm);
}

void fastGettimeofday::update_timeofday()
{
    unsigned long long now = mSource->ticks();
    // With a counter that stood still or went back, no elapsed time can be derived, and the
    // unsigned subtraction from the base could wrap, so the system clock is read instead.
    if (now <= m_last_tsc_sample) {
        m_last_tsc_sample = now;
        resyncToSystem();
        return;
    }
    unsigned long long elapsed = diff_in_microsec(now, mBaseTsc);
    m_last_tsc_sample = now;
    // Past a quarter second the error of the measured rate could add up, so a new base is taken.
    if (elapsed > kMaxBridgedMicroseconds) {
        resyncToSystem();
        return;
    }
    time_t previousSecond = m_curr.tv_sec;
    // Counting from the base, not from the last update, keeps rounding losses from adding up. A
    // base of 900000 microseconds plus 150000 elapsed gives 1050000: one second more, and 50000
    // left over.
    unsigned long long microseconds = static_cast<unsigned long long>(mBaseTime.tv_usec) + elapsed;
    m_curr.tv_sec = mBaseTime.tv_sec + static_cast<time_t>(microseconds / 1000000ULL);
    m_curr.tv_usec = static_cast<suseconds_t>(microseconds % 1000000ULL);
    // The conversion to local time is the costly part, and its result changes only with the
    // second.
    if (m_curr.tv_sec != previousSecond) {
        time_t seconds = m_curr.tv_sec;
        localtime_r(&seconds, &mCurrTm);
    }
}

void fastGettimeofday::gettimeofday(timeval& now, tm& local)
{
    update_timeofday();
    now = m_curr;
    local = mCurrTm;
}

unsigned long long fastGettimeofday::microsec_diff_since_last_update()
{
    timeval before = m_curr;
    update_timeofday();
    return diff_in_microsec(m_curr, before);
}

unsigned long long fastGettimeofday::diff_in_microsec(unsigned long long later, unsigned long long earlier) const
{
    return (later - earlier) / mTicksPerMicrosec;
}

unsigned long long fastGettimeofday::diff_in_microsec(timeval const& later, timeval const& earlier) const
{
    return static_cast<unsigned long long>(signedMicroseconds(later, earlier));
}

void fastGettimeofday::buildHMS(bool force)
{
    if (!force && m_last_timeval_HMS.tv_sec == m_curr.tv_sec) return;
    FastSprintfBuf b(mTextHMS, sizeof mTextHMS);
    b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_hour));
    appendChar(b, ':');
    b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_min));
    appendChar(b, ':');
    b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_sec));
    m_last_timeval_HMS = m_curr;
}

void fastGettimeofday::buildHMSmS(bool force)
{
    unsigned long milliseconds = static_cast<unsigned long>(m_curr.tv_usec / 1000);
    if (force || mLastTimevalHMSmS.tv_sec != m_curr.tv_sec) {
        FastSprintfBuf b(mTextHMSmS, sizeof mTextHMSmS);
        b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_hour));
        appendChar(b, ':');
        b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_min));
        appendChar(b, ':');
        b.uLongToA_2spaces(static_cast<unsigned long>(mCurrTm.tm_sec));
        appendChar(b, '.');
        b.uLongToA_3spaces(milliseconds);
    } else if (mLastTimevalHMSmS.tv_usec / 1000 != m_curr.tv_usec / 1000) {
        // Only the milliseconds changed: offset 9 skips the hours, minutes and seconds with their
        // separators and the dot, leaving four bytes for three digits and the terminator.
        FastSprintfBuf b(mTextHMSmS + 9, sizeof mTextHMSmS - 9);
        b.uLongToA_3spaces(milliseconds);
    }
    mLastTimevalHMSmS = m_curr;
}

void fastGettimeofday::buildMDYYYY(bool force)
{
    if (!force && sameDay(mLastTmMDYYYY, mCurrTm)) return;
    FastSprintfBuf::FAST_snprintf(mTextMDYYYY, sizeof mTextMDYYYY, "%02d/%02d/%04d", mCurrTm.tm_mon + 1,
                                  mCurrTm.tm_mday, mCurrTm.tm_year + 1900);
    mLastTmMDYYYY = mCurrTm;
}

void fastGettimeofday::buildYYYYMD(bool force)
{
    if (!force && sameDay(mLastTmYYYYMD, mCurrTm)) return;
    FastSprintfBuf::FAST_snprintf(mTextYYYYMD, sizeof mTextYYYYMD, "%04d/%02d/%02d", mCurrTm.tm_year + 1900,
                                  mCurrTm.tm_mon + 1, mCurrTm.tm_mday);
    mLastTmYYYYMD = mCurrTm;
}

const char* fastGettimeofday::getTimestamp_HMS(bool force)
{
    buildHMS(force);
    return mTextHMS;
}

const char* fastGettimeofday::getTimestamp_HMSmS(bool force)
{
    buildHMSmS(force);
    return mTextHMSmS;
}

const char* fastGettimeofday::getTimestamp_MDYYYY(bool force)
{
    buildMDYYYY(force);
    return mTextMDYYYY;
}

const char* fastGettimeofday::getTimestamp_YYYYMD(bool force)
{
    buildYYYYMD(force);
    return mTextYYYYMD;
}

bool fastGettimeofday::getTimestamp_HMS(char* out, unsigned length, bool force)
{
    // The whole array is copied, terminator included, so the caller needs 9 bytes for a text of 8
    // characters; a smaller buffer gets false and stays untouched.
    if (out == nullptr || length < sizeof mTextHMS) return false;
    return copyOut(getTimestamp_HMS(force), sizeof mTextHMS, out);
}

bool fastGettimeofday::getTimestamp_HMSmS(char* out, unsigned length, bool force)
{
    if (out == nullptr || length < sizeof mTextHMSmS) return false;
    return copyOut(getTimestamp_HMSmS(force), sizeof mTextHMSmS, out);
}

bool fastGettimeofday::getTimestamp_MDYYYY(char* out, unsigned length, bool force)
{
    if (out == nullptr || length < sizeof mTextMDYYYY) return false;
    return copyOut(getTimestamp_MDYYYY(force), sizeof mTextMDYYYY, out);
}

bool fastGettimeofday::getTimestamp_YYYYMD(char* out, unsigned length, bool force)
{
    if (out == nullptr || length < sizeof mTextYYYYMD) return false;
    return copyOut(getTimestamp_YYYYMD(force), sizeof mTextYYYYMD, out);
}
