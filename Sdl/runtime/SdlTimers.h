#pragma once
// Timer service: running timers on a wheel of 10 ms slots, turned by one
// thread that hands expired timers to the router as signals. The thread
// sleeps until the next slot that holds a timer; a timer added for an
// earlier slot, or a stop, wakes it.

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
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
    // How long to wait, in real microseconds, until the clock reads clockUs.
    virtual int64_t microsUntil(int64_t clockUs);
};

class SdlTickClock : public SdlClock {
public:
    SdlTimeValue now() override { return SdlTime::get_timevalue(); }
    // Less the part of the current tick already gone: the clock reads the
    // next tick sooner than a whole tick after it was read.
    int64_t microsUntil(int64_t clockUs) override;
};

inline int64_t sdlMicros(const SdlTimeValue& t) { return t.sec * 1000000 + t.usec; }
inline SdlTimeValue sdlTimeFromMicros(int64_t us) { return SdlTimeValue{us / 1000000, us % 1000000}; }

// What names a running timer: its owner and the timer's signal and user word.
struct SdlTimerKey {
    SdlProcessId owner;
    uint32_t signalId = 0;
    uint32_t userDefined = 0;
    bool operator==(const SdlTimerKey& o) const
    {
        return signalId == o.signalId && userDefined == o.userDefined && owner == o.owner;
    }
};

struct SdlTimerKeyHash {
    size_t operator()(const SdlTimerKey& k) const;
};

// A running timer: its own copy of the signal, its expiry, and its place
// either in a wheel slot (a list linked through the element) or, when it
// lies beyond one turn of the wheel, among the far timers.
class SdlTimerElem {
public:
    static constexpr int32_t kFar = -1;

    SdlTimerElem(SdlTimer* timer, int64_t expiryUs) : timerSignal(timer), expiryUs(expiryUs) {}
    ~SdlTimerElem() { delete timerSignal; }
    SdlTimerElem(const SdlTimerElem&) = delete;
    SdlTimerElem& operator=(const SdlTimerElem&) = delete;

    SdlTimer* timerSignal;   // owned until it expires
    int64_t expiryUs;
    const SdlTimerKey* key = nullptr;   // its entry's key among the running timers
    int32_t slot = kFar;
    SdlTimerElem* prev = nullptr;
    SdlTimerElem* next = nullptr;
    std::multimap<int64_t, SdlTimerElem*>::iterator farEntry;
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
    // The clock time at which the wheel next has a timer to expire (the end
    // of the first slot that holds one); kNothingDue when none is running.
    int64_t nextDue();
    static constexpr int64_t kNothingDue = INT64_MAX;
    // The clock time the thread last went to sleep until (kNothingDue: until
    // woken); 0 while no thread runs.
    int64_t sleepingUntil();

    int32_t activeTimers();
    int64_t periodMicros() const { return mPeriodUs; }
    // The time on the clock the wheel reads.
    SdlTimeValue now() { return mClock->now(); }
    int32_t slots() const { return N; }

    static int clockResolution;

    uint32_t mTotalTime = 0;
    std::atomic<int32_t> mNumTimersExpired{0};
    std::atomic<int32_t> mNumTimersInserted{0};

private:
    struct Slot {
        SdlTimerElem* head = nullptr;
        SdlTimerElem* tail = nullptr;
    };
    using Running = std::unordered_map<SdlTimerKey, SdlTimerElem, SdlTimerKeyHash>;

    static void* startPollThread(void* timers);
    void pollThread();
    bool buildWheel();
    void removeLocked(const SdlTimerKey& key);
    int64_t nextDueLocked() const;
    // Turns the wheel past slots that cannot hold a timer, up to now:
    // what the thread's pass would do, without a pass per slot.
    void skipEmptySlots(int64_t now);
    // Wakes the thread when it sleeps past a timer just placed.
    void wakeFor(const SdlTimerElem& e);
    void wakeThread();
    // Files a timer in the slot its expiry falls in, or among the far ones.
    void place(SdlTimerElem& e);
    void unlink(SdlTimerElem& e);
    // Brings far timers that now fall within one turn into their slots.
    void bringNear();
    void expireSlot(int64_t now);

    SdlRecursiveMutex mMutex;
    // Every running timer by its key: a start, a cancel or a check is one lookup.
    Running mRunning;
    std::vector<Slot> mWheel;
    // Timers beyond one turn wait here in expiry order and are not walked
    // on every turn of the wheel.
    std::multimap<int64_t, SdlTimerElem*> mFar;
    // One bit per slot that holds a timer, so the next due slot is found
    // without walking the empty ones.
    std::vector<uint64_t> mOccupied;
    int32_t N = 0;
    int32_t mCurrentSlot = 0;
    int64_t mLastTickUs = 0;
    int64_t mPeriodUs = 0;
    std::atomic<bool> running{false};
    // The clock time the thread sleeps until (kNothingDue: until woken);
    // 0 while no thread runs. Written under mMutex.
    int64_t mSleepUntil = 0;
    // Bumped to wake the thread; it sleeps on this word.
    std::atomic<uint32_t> mWakes{0};
    SdlThread mThread;
    SdlTickClock mTickClock;
    SdlClock* mClock;
};
