#pragma once
// Cheap time of day: the system clock is read at most every quarter second,
// in between the time is extrapolated from a tick counter (the processor's
// time-stamp counter, or the monotonic clock where that is unusable).
// Keeps four ready-made timestamp texts. One owner per object; no lock.

#include <sys/time.h>
#include <time.h>

// Where the clock takes its ticks and its time of day; tests drive their own.
class FastClockSource {
public:
    virtual ~FastClockSource() = default;
    virtual unsigned long long ticks() = 0;
    virtual void timeOfDay(timeval& now) = 0;
    // The short calibration pause; false when a signal interrupted it.
    virtual bool pause() = 0;
    // Called when calibration found fewer than one tick per microsecond;
    // returns the source to use instead, or null to keep this one.
    virtual FastClockSource* fallback() { return nullptr; }
};

class fastGettimeofday {
public:
    explicit fastGettimeofday(bool doCalibrate);
    // Calibrates at once against the given source, which must outlive the object.
    explicit fastGettimeofday(FastClockSource& source);

    void calibrate();
    void resyncToSystem();
    void update_timeofday();
    void gettimeofday(timeval& now, tm& local);
    // The time of the last update or reading, without reading the clock.
    const timeval& lastTime() const { return m_curr; }
    const tm& lastLocalTime() const { return mCurrTm; }
    unsigned long long microsec_diff_since_last_update();
    unsigned long long diff_in_microsec(unsigned long long later, unsigned long long earlier) const;
    unsigned long long diff_in_microsec(timeval const& later, timeval const& earlier) const;

    // The object's own texts, valid for its life, overwritten by the next call.
    const char* getTimestamp_HMS(bool force);
    const char* getTimestamp_HMSmS(bool force);
    const char* getTimestamp_MDYYYY(bool force);
    const char* getTimestamp_YYYYMD(bool force);
    bool getTimestamp_HMS(char* out, unsigned length, bool force);
    bool getTimestamp_HMSmS(char* out, unsigned length, bool force);
    bool getTimestamp_MDYYYY(char* out, unsigned length, bool force);
    bool getTimestamp_YYYYMD(char* out, unsigned length, bool force);

    unsigned long long ticksPerMicrosecond() const { return mTicksPerMicrosec; }
    unsigned long long smallestRatio() const { return mSmallestRatio; }

private:
    void buildHMS(bool force);
    void buildHMSmS(bool force);
    void buildMDYYYY(bool force);
    void buildYYYYMD(bool force);
    void measure();

    unsigned long long mBaseTsc = 0;
    unsigned long long m_last_tsc_sample = 0;
    timeval mBaseTime{};
    timeval m_curr{};
    tm mCurrTm{};
    unsigned long long mSmallestRatio = 0;
    unsigned long long mLargestRatio = 0;
    unsigned long long mTicksPerMicrosec = 1;   // never 0: it is a divisor
    timeval m_last_timeval_HMS{};
    timeval mLastTimevalHMSmS{};
    tm mLastTmMDYYYY{};
    tm mLastTmYYYYMD{};
    char mTextHMS[9] = {};
    char mTextHMSmS[13] = {};
    char mTextMDYYYY[11] = {};
    char mTextYYYYMD[11] = {};
    FastClockSource* mSource;
};
