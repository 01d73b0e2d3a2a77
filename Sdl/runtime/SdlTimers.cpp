#include "Sdl/runtime/SdlTimers.h"

#include "Sdl/runtime/SdlThreadMonitor.h"

#include <time.h>

#include <cstdio>

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

int SdlTimers::clockResolution = 25;

namespace {
SdlRecursiveMutex& timeMutex()
{
    static SdlRecursiveMutex m;
    return m;
}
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
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * kTicksPerSecond +
                                 static_cast<uint64_t>(now.tv_nsec / kNsPerTick));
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
        ticks = systemTicks();
        if (ticks < lastTicks) ++wrapCount;
        lastTicks = ticks;
        wraps = wrapCount;
    }
    return fromTicks(ticks, wraps);
}

size_t SdlTimerKeyHash::operator()(const SdlTimerKey& k) const
{
    const SdlProcessId& id = k.owner;
    uint64_t h = (static_cast<uint64_t>(id.mSdlProcessNumber) << 32 | id.mSdlProcessInstance) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(id.mSdlNodeId) << 32 | id.mSdlAppId) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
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

SdlTimers::~SdlTimers() { stop(); }

bool SdlTimers::buildWheel()
{
    int r = clockResolution - 5;
    if (r % 2 != 0) {
        errorTrace("SdlTimers::start() - (clockResolution-5) % 2 != 0");
        return false;
    }
    int period = r / 2;
    if (period <= 0 || 60000 % period != 0) {
        errorTrace("SdlTimers::start() - 60,000 % timerPeriod != 0");
        return false;
    }
    SdlRecursiveMutexGuard g(mMutex);
    mPeriodUs = static_cast<int64_t>(period) * 1000;
    N = 60000 / period;
    mFar.clear();
    mRunning.clear();
    mWheel.assign(N, Slot{});
    mLastTickUs = sdlMicros(mClock->now());
    mCurrentSlot = 0;
    return true;
}

bool SdlTimers::startWheel() { return buildWheel(); }

bool SdlTimers::start()
{
    if (!buildWheel()) return false;
    if (running) return true;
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
    running = false;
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
    removeLocked(key);
    ++mNumTimersInserted;
    int64_t expiry = sdlMicros(mClock->now()) + lengthUs;
    auto placed = mRunning.try_emplace(key, static_cast<SdlTimer*>(timer->createCopy()), expiry);
    placed.first->second.key = &placed.first->first;
    place(placed.first->second);
    return 0;
}

void SdlTimers::place(SdlTimerElem& e)
{
    int64_t delay = e.expiryUs > mLastTickUs ? e.expiryUs - mLastTickUs : mPeriodUs;
    int64_t turns = (delay / 1000) / (mPeriodUs / 1000);
    if (turns >= N) {
        e.slot = SdlTimerElem::kFar;
        e.farEntry = mFar.emplace(e.expiryUs, &e);
        return;
    }
    int64_t slot = mCurrentSlot + turns;
    if (slot >= N) slot -= N;
    e.slot = static_cast<int32_t>(slot);
    Slot& s = mWheel[slot];
    e.prev = s.tail;
    e.next = nullptr;
    (s.tail ? s.tail->next : s.head) = &e;
    s.tail = &e;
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
}

void SdlTimers::removeLocked(const SdlTimerKey& key)
{
    auto it = mRunning.find(key);
    if (it == mRunning.end()) return;
    unlink(it->second);
    mRunning.erase(it);
}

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
    while (!mFar.empty() && mFar.begin()->first - mLastTickUs < turn) {
        SdlTimerElem* e = mFar.begin()->second;
        mFar.erase(mFar.begin());
        place(*e);
    }
}

void SdlTimers::expireSlot(int64_t now)
{
    for (SdlTimerElem* e = mWheel[mCurrentSlot].head; e;) {
        SdlTimerElem* next = e->next;
        if (e->expiryUs <= now) {
            SdlTimer* t = e->timerSignal;
            e->timerSignal = nullptr;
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

void SdlTimers::poll()
{
    int64_t now = sdlMicros(mClock->now());
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return;
    while (now >= mLastTickUs + mPeriodUs) {
        bringNear();
        expireSlot(now);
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
    struct timespec ts{0, 10 * 1000000};
    while (running) {
        try {
            poll();
        } catch (...) {
        }
        SdlOS::nanosleep(&ts, nullptr);
    }
}
