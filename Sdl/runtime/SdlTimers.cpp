/*
 * Keeps running timers on a wheel of slots and hands the expired ones to the router as signals.
 * add files a copy of the timer in a slot, or among the far timers when it lies a full turn or
 * more ahead, and wakes the timer thread if that would sleep too long. The thread calls poll to
 * turn the wheel up to the clock, then sleeps on a futex word until the next due pass. mMutex
 * keeps wheel, far timers and running map in step. Until start or startWheel has built the wheel,
 * add returns -1.
 */
#include "Sdl/runtime/SdlTimers.h"

#include "Sdl/runtime/SdlThreadMonitor.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

// The slot length in milliseconds is (clockResolution - 5) / 2: 25 gives 10 ms, hence 6000 slots
// and a turn of 60 s.
int SdlTimers::clockResolution = 25;

namespace {
SdlRecursiveMutex& timeMutex()
{
    static SdlRecursiveMutex m;
    return m;
}
// The last count read and the wraps seen so far, both guarded by timeMutex().
uint32_t lastTicks = 0;
uint32_t wrapCount = 0;
constexpr long kTicksPerSecond = 100;
constexpr long kNsPerTick = 1000000000L / kTicksPerSecond;

// The system's 100 Hz tick count since boot, from the monotonic clock: read
// without a system call, where times() would also add up every thread's
// processor time on each of the timer thread's hundred looks a second.
uint32_t systemTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast lets the count wrap at 2^32 ticks, about 497 days; get_timevalue makes up for it.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * kTicksPerSecond +
                                 static_cast<uint64_t>(now.tv_nsec / kNsPerTick));
}

// The timer thread sleeps on its wake word while the word still holds what
// it read; a null time-out waits for a wake alone.
void sleepOnWord(std::atomic<uint32_t>& word, uint32_t seen, const timespec* atMost)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the thread sleeps on the word itself");
    // The kernel compares the word with seen before it sleeps, so a wake made just before this
    // call is not lost. The sleep may also end early, so the caller must look again.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, atMost, nullptr, 0);
}

void wakeOnWord(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void errorTrace(const char* text)
{
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog())
        sysLog->sdlErrorTrace(text, nullptr, nullptr);
    else
        std::fprintf(stderr, "%s\n", text);
}
}  // namespace

SdlTimeValue SdlTime::fromTicks(uint32_t ticks, uint32_t wraps)
{
    // A wrap is 2^32 ticks, or 42949672.96 s, added as whole seconds and 960000 us. One wrap and
    // 10 ticks give 1060000 us, which carries to 42949673 s and 60000 us.
    int64_t sec = static_cast<int64_t>(wraps) * 42949672 + ticks / 100;
    int64_t usec = static_cast<int64_t>(wraps) * 960000 + static_cast<int64_t>(ticks % 100) * 10000;
    sec += usec / 1000000;
    usec %= 1000000;
    return SdlTimeValue{sec, usec};
}

SdlTimeValue SdlTime::get_timevalue()
{
    uint32_t ticks, wraps;
    {
        SdlRecursiveMutexGuard g(timeMutex());
        // Read under the lock: otherwise a thread holding an older count could store it after a
        // newer one, and that would pass for a wrap.
        ticks = systemTicks();
        if (ticks < lastTicks) ++wrapCount;
        lastTicks = ticks;
        wraps = wrapCount;
    }
    return fromTicks(ticks, wraps);
}

// Takes a clock microsecond for a real one. Zero or less means the time has been reached.
int64_t SdlClock::microsUntil(int64_t clockUs) { return clockUs - sdlMicros(now()); }

int64_t SdlTickClock::microsUntil(int64_t clockUs)
{
    // Read first: a tick that passes between the two reads makes the wait
    // shorter, never longer, and the thread only looks again early.
    timespec mono{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    // With tv_nsec at 123456789 the tick is 3456 us old, so a time one tick ahead is 6544 us away,
    // not 10000.
    const int64_t intoTickUs = (mono.tv_nsec % kNsPerTick) / 1000;
    return clockUs - sdlMicros(now()) - intoTickUs;
}

size_t SdlTimerKeyHash::operator()(const SdlTimerKey& k) const
{
    const SdlProcessId& id = k.owner;
    uint64_t h = (static_cast<uint64_t>(id.mSdlProcessNumber) << 32 | id.mSdlProcessInstance) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(id.mSdlNodeId) << 32 | id.mSdlAppId) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    // With process number 0 the name counts too, by its address and not its characters.
    if (id.mSdlProcessNumber == 0) h ^= reinterpret_cast<uintptr_t>(id.mSdlProcessName) + (h << 6) + (h >> 2);
    h ^= (static_cast<uint64_t>(k.signalId) << 32 | k.userDefined) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
}

namespace {
SdlTimerKey keyOf(const SdlProcessId& owner, const SdlTimer& timer)
{
    return SdlTimerKey{owner, timer.mSignalId, timer.mUserDefined};
}
}  // namespace

SdlTimers::SdlTimers(SdlClock* clock) : mClock(clock ? clock : &mTickClock) {}

// Joins the thread before the members it works on are destroyed.
SdlTimers::~SdlTimers() { stop(); }

bool SdlTimers::buildWheel()
{
    int r = clockResolution - 5;
    if (r % 2 != 0) {
        errorTrace("SdlTimers::start() - (clockResolution-5) % 2 != 0");
        return false;
    }
    int period = r / 2;
    // A turn must be exactly 60 s in whole slots: a period of 7 ms leaves a remainder of 3 and is
    // refused.
    if (period <= 0 || 60000 % period != 0) {
        errorTrace("SdlTimers::start() - 60,000 % timerPeriod != 0");
        return false;
    }
    SdlRecursiveMutexGuard g(mMutex);
    mPeriodUs = static_cast<int64_t>(period) * 1000;
    N = 60000 / period;
    // Slots and far entries point into mRunning, so all three are emptied together. Timers still
    // running are dropped without a signal.
    mFar.clear();
    mRunning.clear();
    mWheel.assign(N, Slot{});
    mOccupied.assign((static_cast<size_t>(N) + 63) / 64, 0);
    mLastTickUs = sdlMicros(mClock->now());
    mCurrentSlot = 0;
    return true;
}

bool SdlTimers::startWheel() { return buildWheel(); }

bool SdlTimers::start()
{
    if (!buildWheel()) return false;
    if (running) return true;
    // Set before the thread starts, because pollThread leaves as soon as it reads false.
    running = true;
    if (!mThread.start(startPollThread, this)) {
        running = false;
        errorTrace("Unable to start timer service thread.");
        return false;
    }
    return true;
}

void SdlTimers::stop()
{
    // The flag goes down before the wake: a thread that still read true finds the wake word
    // changed and does not sleep.
    running = false;
    wakeThread();
    mThread.join();
}

int SdlTimers::add(const SdlProcessId& owner, const SdlTimer* timer, long milliseconds)
{
    return add(owner, timer, milliseconds / 1000, (milliseconds % 1000) * 1000);
}

int SdlTimers::add(const SdlProcessId& owner, const SdlTimer* timer, long seconds, long microseconds)
{
    if (!timer) return -1;
    int64_t lengthUs;
    long lengthMs = microseconds / 1000 + seconds * 1000;
    // A length under one period is traced but still accepted as one period: 4 ms becomes 10 ms on
    // a 10 ms wheel. Microseconds below a whole millisecond were cut off above.
    if (static_cast<int64_t>(lengthMs) * 1000 < mPeriodUs || lengthMs <= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "SdlTimers::add() - timer length appears invalid: %ld", lengthMs);
        errorTrace(text);
        lengthUs = mPeriodUs;
    } else {
        lengthUs = static_cast<int64_t>(lengthMs) * 1000;
    }
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return -1;
    const SdlTimerKey key = keyOf(owner, *timer);
    // Starting a timer that already runs replaces it, so a key has at most one entry.
    removeLocked(key);
    ++mNumTimersInserted;
    const int64_t now = sdlMicros(mClock->now());
    // A wheel left idle by a sleeping thread is brought up to now first,
    // so the thread's next pass has no long run of empty slots to turn.
    skipEmptySlots(now);
    auto placed = mRunning.try_emplace(key, static_cast<SdlTimer*>(timer->createCopy()), now + lengthUs);
    SdlTimerElem& e = placed.first->second;
    // Entries of an unordered_map stay at their address when it grows, so pointers to the element
    // and its key hold until the entry is erased.
    e.key = &placed.first->first;
    place(e);
    wakeFor(e);
    return 0;
}

void SdlTimers::place(SdlTimerElem& e)
{
    // Distances count from mLastTickUs, where the current slot begins. With 10 ms slots an expiry
    // 25 ms on goes two slots ahead, and that slot's pass comes at 30 ms, so the timer is not
    // early.
    int64_t delay = e.expiryUs > mLastTickUs ? e.expiryUs - mLastTickUs : mPeriodUs;
    int64_t turns = (delay / 1000) / (mPeriodUs / 1000);
    if (turns >= N) {
        e.slot = SdlTimerElem::kFar;
        e.farEntry = mFar.emplace(e.expiryUs, &e);
        return;
    }
    int64_t slot = mCurrentSlot + turns;
    // From slot 5990, 20 slots ahead is 6010, which becomes slot 10 of 6000.
    if (slot >= N) slot -= N;
    e.slot = static_cast<int32_t>(slot);
    Slot& s = mWheel[slot];
    e.prev = s.tail;
    e.next = nullptr;
    (s.tail ? s.tail->next : s.head) = &e;
    s.tail = &e;
    // Slot 130 is bit 2 of word 2.
    mOccupied[slot >> 6] |= uint64_t{1} << (slot & 63);
}

void SdlTimers::unlink(SdlTimerElem& e)
{
    if (e.slot == SdlTimerElem::kFar) {
        mFar.erase(e.farEntry);
        return;
    }
    Slot& s = mWheel[e.slot];
    (e.prev ? e.prev->next : s.head) = e.next;
    (e.next ? e.next->prev : s.tail) = e.prev;
    e.prev = e.next = nullptr;
    // The bit stands for the whole slot, so it goes only with the last timer in it.
    if (!s.head) mOccupied[e.slot >> 6] &= ~(uint64_t{1} << (e.slot & 63));
}

void SdlTimers::removeLocked(const SdlTimerKey& key)
{
    auto it = mRunning.find(key);
    if (it == mRunning.end()) return;
    // Must come before the erase, which destroys the element that the slot list or mFar still
    // points to.
    unlink(it->second);
    mRunning.erase(it);
}

// Stops only a timer still running; a signal already handed to the router is not called back.
void SdlTimers::remove(const SdlProcessId& owner, const SdlTimer* timer)
{
    if (!timer) return;
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return;
    removeLocked(keyOf(owner, *timer));
}

bool SdlTimers::isActive(const SdlProcessId& owner, const SdlTimer* timer)
{
    if (!timer) return false;
    SdlRecursiveMutexGuard g(mMutex);
    return mRunning.count(keyOf(owner, *timer)) != 0;
}

int32_t SdlTimers::activeTimers()
{
    SdlRecursiveMutexGuard g(mMutex);
    return static_cast<int32_t>(mRunning.size());
}

void SdlTimers::bringNear()
{
    const int64_t turn = static_cast<int64_t>(N) * mPeriodUs;
    // Strictly less than a turn, so place finds at most N - 1 slots to go. A timer exactly one
    // turn away would be filed as far again and this loop would not end.
    while (!mFar.empty() && mFar.begin()->first - mLastTickUs < turn) {
        SdlTimerElem* e = mFar.begin()->second;
        mFar.erase(mFar.begin());
        place(*e);
    }
}

void SdlTimers::expireSlot(int64_t now)
{
    for (SdlTimerElem* e = mWheel[mCurrentSlot].head; e;) {
        // Taken first, as unlink clears the links and the erase destroys the element.
        SdlTimerElem* next = e->next;
        if (e->expiryUs <= now) {
            SdlTimer* t = e->timerSignal;
            // Ownership leaves the element here, or its destructor would delete the signal about
            // to be sent.
            e->timerSignal = nullptr;
            // A copy, because e->key points into the entry that is erased next.
            const SdlTimerKey key = *e->key;
            unlink(*e);
            mRunning.erase(key);
            t->mSenderPid = SdlTimerServicePID();
            t->mDestinationPid = key.owner;
            ++mNumTimersExpired;
            if (sdlRuntime().router())
                sdlRuntime().router()->enqueueSignal(t);
            else
                delete t;
        }
        e = next;
    }
}

void SdlTimers::skipEmptySlots(int64_t now)
{
    // Equal sizes mean that all running timers are far and the slots are empty. With even one
    // timer in a slot, the passes must be made one by one.
    if (now < mLastTickUs + mPeriodUs || mRunning.size() != mFar.size()) return;
    int64_t passes = (now - mLastTickUs) / mPeriodUs;
    if (!mFar.empty()) {
        // Not past the pass at which the first far timer comes within a turn.
        const int64_t turn = static_cast<int64_t>(N) * mPeriodUs;
        // With slots of 10 ms, the clock 40 s ahead and the first far timer 75 s ahead, only 1500
        // of 4000 passes are skipped, up to 60 s before its expiry.
        passes = std::min(passes, std::max<int64_t>((mFar.begin()->first - turn - mLastTickUs) / mPeriodUs, 0));
    }
    mLastTickUs += passes * mPeriodUs;
    mCurrentSlot = static_cast<int32_t>((mCurrentSlot + passes % N) % N);
}

int64_t SdlTimers::nextDueLocked() const
{
    if (N == 0) return kNothingDue;
    int64_t due = kNothingDue;
    // The first slot that holds a timer, from the current one round the
    // wheel: its pass comes when the clock reaches the end of that slot.
    const size_t words = mOccupied.size();
    size_t w = static_cast<size_t>(mCurrentSlot) >> 6;
    // Masks out the slots of this word that lie behind the current one.
    uint64_t bits = mOccupied[w] & (~uint64_t{0} << (mCurrentSlot & 63));
    // One step more than there are words, to see the first word again unmasked. From slot 70, a
    // timer in slot 65 is found only then, 5995 slots ahead.
    for (size_t i = 0; i <= words; ++i) {
        if (bits) {
            const int64_t slot = static_cast<int64_t>(w << 6) + __builtin_ctzll(bits);
            const int64_t ahead = (slot - mCurrentSlot + N) % N;
            due = mLastTickUs + (ahead + 1) * mPeriodUs;
            break;
        }
        w = (w + 1) % words;
        bits = mOccupied[w];
    }
    if (!mFar.empty()) {
        // A far timer comes near on the way and falls in the slot its expiry lies in.
        const int64_t ahead = std::max<int64_t>((mFar.begin()->first - mLastTickUs) / mPeriodUs, 0);
        due = std::min(due, mLastTickUs + (ahead + 1) * mPeriodUs);
    }
    return due;
}

int64_t SdlTimers::nextDue()
{
    SdlRecursiveMutexGuard g(mMutex);
    return nextDueLocked();
}

int64_t SdlTimers::sleepingUntil()
{
    SdlRecursiveMutexGuard g(mMutex);
    return mSleepUntil;
}

void SdlTimers::wakeFor(const SdlTimerElem& e)
{
    if (mSleepUntil == 0) return;   // no thread sleeps: none started yet, or it ended
    const int64_t ahead = e.slot == SdlTimerElem::kFar
                              ? std::max<int64_t>((e.expiryUs - mLastTickUs) / mPeriodUs, 0)
                              : (e.slot - mCurrentSlot + N) % N;
    // The same reckoning as in nextDueLocked, so it compares directly with the time the thread
    // sleeps until.
    const int64_t due = mLastTickUs + (ahead + 1) * mPeriodUs;
    if (due >= mSleepUntil) return;
    // Lowered at once, so further timers due no earlier than this one cause no second wake.
    mSleepUntil = due;
    wakeThread();
}

void SdlTimers::wakeThread()
{
    // The word changes before the wake call, so a thread about to sleep on the old value returns
    // at once.
    mWakes.fetch_add(1, std::memory_order_seq_cst);
    wakeOnWord(mWakes);
}

void SdlTimers::poll()
{
    int64_t now = sdlMicros(mClock->now());
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return;
    skipEmptySlots(now);
    while (now >= mLastTickUs + mPeriodUs) {
        // Far timers come in before the slot is expired, while mLastTickUs and mCurrentSlot still
        // describe the same slot.
        bringNear();
        expireSlot(now);
        // Advances by a whole period, not to now: 25 ms behind makes two passes and leaves 5 ms
        // for later.
        mLastTickUs += mPeriodUs;
        if (++mCurrentSlot == N) mCurrentSlot = 0;
    }
}

void* SdlTimers::startPollThread(void* timers)
{
    SdlThreadMonitor monitor("SDL Timer Thread");
    static_cast<SdlTimers*>(timers)->pollThread();
    return nullptr;
}

void SdlTimers::pollThread()
{
    char text[64];
    std::snprintf(text, sizeof text, "SDL Timer Services started. ThreadId: 0x%lx", SdlOS::threadId());
    errorTrace(text);
    // The wake word is read before anything is looked at: a stop or an
    // earlier timer that comes after that changes it, and the sleep below
    // then returns at once.
    for (;;) {
        const uint32_t wakes = mWakes.load(std::memory_order_seq_cst);
        if (!running) break;
        bool failed = false;
        try {
            poll();
        } catch (...) {
            // poll moves on only after expireSlot returns, so the next try meets the same slot
            // with the timers left in it.
            failed = true;
        }
        int64_t due;
        {
            SdlRecursiveMutexGuard g(mMutex);
            due = nextDueLocked();
            // A pass that failed is tried again a period later.
            if (failed) due = std::min(due, sdlMicros(mClock->now()) + mPeriodUs);
            // Set under the same lock as the search: an add either came before and is counted in
            // due, or comes after and sees this time in wakeFor.
            mSleepUntil = due;
        }
        if (due == kNothingDue) {
            sleepOnWord(mWakes, wakes, nullptr);
            continue;
        }
        const int64_t waitUs = mClock->microsUntil(due);
        if (waitUs <= 0) continue;
        const timespec atMost{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        sleepOnWord(mWakes, wakes, &atMost);
    }
    // Stopped: an add no longer has a sleeper to wake.
    SdlRecursiveMutexGuard g(mMutex);
    mSleepUntil = 0;
}
