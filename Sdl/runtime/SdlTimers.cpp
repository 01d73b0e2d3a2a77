#include "Sdl/runtime/SdlTimers.h"

#include "Sdl/runtime/SdlThreadMonitor.h"

#include <sys/times.h>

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

void errorTrace(const char* text)
{
    if (sdlRuntime().systemLog())
        sdlRuntime().systemLog()->sdlErrorTrace(text, nullptr, nullptr);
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
        struct tms t;
        ticks = static_cast<uint32_t>(times(&t));
        if (ticks < lastTicks) ++wrapCount;
        lastTicks = ticks;
        wraps = wrapCount;
    }
    return fromTicks(ticks, wraps);
}

int SdlTimerElem::compare(const SdlTimerElem& o) const
{
    if (int c = processId.compare(o.processId)) return c;
    if (!timerSignal || !o.timerSignal) return 0;
    if (timerSignal->mUserDefined != o.timerSignal->mUserDefined)
        return timerSignal->mUserDefined < o.timerSignal->mUserDefined ? -1 : 1;
    if (timerSignal->mSignalId != o.timerSignal->mSignalId)
        return timerSignal->mSignalId < o.timerSignal->mSignalId ? -1 : 1;
    return 0;
}

SdlTimers::SdlTimers(SdlClock* clock) : mClock(clock ? clock : &mTickClock) {}

SdlTimers::~SdlTimers()
{
    stop();
    for (SdlTimerElem* e : mIndex) delete e;
}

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
    for (SdlTimerElem* e : mIndex) delete e;
    mIndex.clear();
    mWheel.assign(N, {});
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
    removeLocked(owner, timer);
    ++mNumTimersInserted;
    int64_t expiry = sdlMicros(mClock->now()) + lengthUs;
    int64_t delay = expiry > mLastTickUs ? expiry - mLastTickUs : mPeriodUs;
    int64_t slot = mCurrentSlot + (delay / 1000) / (mPeriodUs / 1000);
    if (slot >= N) slot %= N;
    SdlTimer* copy = static_cast<SdlTimer*>(timer->createCopy());
    SdlTimerElem* e = new SdlTimerElem(owner, copy, sdlTimeFromMicros(expiry), static_cast<int32_t>(slot), true);
    mIndex.insert(e);
    e->slotEntry = mWheel[slot].insert(mWheel[slot].end(), e);
    return 0;
}

void SdlTimers::removeLocked(const SdlProcessId& owner, const SdlTimer* timer)
{
    SdlTimerElem key(owner, const_cast<SdlTimer*>(timer), SdlTimeValue{}, -1, false);
    auto it = mIndex.find(&key);
    if (it == mIndex.end()) return;
    SdlTimerElem* e = *it;
    mIndex.erase(it);
    mWheel[e->timerListId].erase(e->slotEntry);
    delete e;
}

void SdlTimers::remove(const SdlProcessId& owner, const SdlTimer* timer)
{
    if (!timer) return;
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return;
    removeLocked(owner, timer);
}

bool SdlTimers::isActive(const SdlProcessId& owner, const SdlTimer* timer)
{
    if (!timer) return false;
    SdlRecursiveMutexGuard g(mMutex);
    SdlTimerElem key(owner, const_cast<SdlTimer*>(timer), SdlTimeValue{}, -1, false);
    return mIndex.count(&key) != 0;
}

int32_t SdlTimers::activeTimers()
{
    SdlRecursiveMutexGuard g(mMutex);
    return static_cast<int32_t>(mIndex.size());
}

void SdlTimers::poll()
{
    int64_t now = sdlMicros(mClock->now());
    SdlRecursiveMutexGuard g(mMutex);
    if (N == 0) return;
    while (now >= mLastTickUs + mPeriodUs) {
        std::list<SdlTimerElem*>& slot = mWheel[mCurrentSlot];
        for (auto it = slot.begin(); it != slot.end();) {
            SdlTimerElem* e = *it;
            if (sdlMicros(e->expirationTime) > now) {
                ++it;
                continue;
            }
            mIndex.erase(e);
            SdlTimer* t = e->timerSignal;
            t->mSenderPid = SdlTimerServicePID();
            t->mDestinationPid = e->processId;
            ++mNumTimersExpired;
            e->deleteTimerSignal = false;
            delete e;
            it = slot.erase(it);
            if (sdlRuntime().router())
                sdlRuntime().router()->enqueueSignal(t);
            else
                delete t;
        }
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
