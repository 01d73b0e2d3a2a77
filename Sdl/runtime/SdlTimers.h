#pragma once
// Timer service: running timers on a wheel of 10 ms slots, turned by one
// thread that hands expired timers to the router as signals.

#include <atomic>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

// Monotonic time since boot from the system tick count; ignores wall-clock changes.
class SdlTime {
public:
    static SdlTimeValue get_timevalue();
    // The time of a tick count after a number of wraps of the 32-bit counter.
    static SdlTimeValue fromTicks(uint32_t ticks, uint32_t wraps);
};

// The clock the timer service reads; tests drive their own.
class SdlClock {
public:
    virtual ~SdlClock() = default;
    virtual SdlTimeValue now() = 0;
};

class SdlTickClock : public SdlClock {
public:
    SdlTimeValue now() override { return SdlTime::get_timevalue(); }
};

inline int64_t sdlMicros(const SdlTimeValue& t) { return t.sec * 1000000 + t.usec; }
inline SdlTimeValue sdlTimeFromMicros(int64_t us) { return SdlTimeValue{us / 1000000, us % 1000000}; }

class SdlTimerElem {
public:
    SdlTimerElem(const SdlProcessId& owner, SdlTimer* timer, SdlTimeValue expiry, int32_t slot, bool deleteTimer)
        : processId(owner), timerSignal(timer), expirationTime(expiry), timerListId(slot),
          deleteTimerSignal(deleteTimer)
    {
    }
    virtual ~SdlTimerElem()
    {
        if (timerListId != -1 && deleteTimerSignal) delete timerSignal;
    }
    SdlTimerElem(const SdlTimerElem&) = delete;
    SdlTimerElem& operator=(const SdlTimerElem&) = delete;

    int compare(const SdlTimerElem& o) const;

    SdlProcessId processId;
    SdlTimer* timerSignal;
    SdlTimeValue expirationTime;
    int32_t timerListId;
    bool deleteTimerSignal;
    // Its place in its slot, so a cancel takes it out without a search.
    std::list<SdlTimerElem*>::iterator slotEntry;
};

class SdlTimers {
public:
    explicit SdlTimers(SdlClock* clock = nullptr);
    ~SdlTimers();

    // Builds the wheel and starts the timer thread.
    bool start();
    // Builds the wheel only: the owner turns it with poll().
    bool startWheel();
    void stop();

    int add(const SdlProcessId& owner, const SdlTimer* timer, long milliseconds);
    int add(const SdlProcessId& owner, const SdlTimer* timer, long seconds, long microseconds);
    void remove(const SdlProcessId& owner, const SdlTimer* timer);
    bool isActive(const SdlProcessId& owner, const SdlTimer* timer);

    // One pass of the timer thread: turns the wheel up to the clock's now.
    void poll();

    int32_t activeTimers();
    int64_t periodMicros() const { return mPeriodUs; }
    int32_t slots() const { return N; }

    static int clockResolution;

    uint32_t mTotalTime = 0;
    std::atomic<int32_t> mNumTimersExpired{0};
    std::atomic<int32_t> mNumTimersInserted{0};

private:
    struct ElemLess {
        bool operator()(const SdlTimerElem* a, const SdlTimerElem* b) const { return a->compare(*b) < 0; }
    };
    static void* startPollThread(void* timers);
    void pollThread();
    bool buildWheel();
    void removeLocked(const SdlProcessId& owner, const SdlTimer* timer);

    SdlRecursiveMutex mMutex;
    std::vector<std::list<SdlTimerElem*>> mWheel;
    std::set<SdlTimerElem*, ElemLess> mIndex;
    int32_t N = 0;
    int32_t mCurrentSlot = 0;
    int64_t mLastTickUs = 0;
    int64_t mPeriodUs = 0;
    std::atomic<bool> running{false};
    SdlThread mThread;
    SdlTickClock mTickClock;
    SdlClock* mClock;
};
