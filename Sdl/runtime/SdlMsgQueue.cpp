/*
 * Moves signals from writing threads to a reader, lowest ring number first unless a list bounds a
 * run. In the ring queue, other threads write under a spin lock, while the reader keeps its own
 * signals in rings that need none; a count stored with each own signal keeps the two kinds in
 * order. A reader that finds nothing spins briefly, looks again and then sleeps on a word that
 * writers bump. The list queue does its waiting on a condition. In both, counts and resets are
 * settled as signals are taken, and a due notice is called after the lock is released.
 */
#include "Sdl/runtime/SdlMsgQueue.h"

#include <chrono>
#include <cstdio>
#include "Sdl/runtime/SdlSystemLog.h"

// The reader's own takes are marked rather than zeroed, because ownSize() subtracts mOwnTaken from
// mOwnPut and needs both to run on. The reset bit is cleared last, with release order: a thread
// whose acquire load finds it gone also sees the counts started over.
void SdlMsgQueueBase::doResetQueueCounts()
{
    for (auto& h : mHandled) h.store(0, std::memory_order_relaxed);
    for (int32_t r = 0; r < kNumPriorities; ++r)
        mOwnTakenAtReset[r].store(mOwnTaken[r].load(std::memory_order_relaxed), std::memory_order_release);
    // The empty queues not noted before the reset ends, so no reader sees
    // them noted from before it. A reset asked meanwhile is this one: no
    // take came between.
    mReaderAsks.fetch_or(kAskHitZero, std::memory_order_relaxed);
    mReaderAsks.fetch_and(static_cast<uint8_t>(~kAskReset), std::memory_order_release);
}

int32_t SdlMsgQueueBase::getHandled(int32_t priority) const
{
    if (resetQueueCountsFlag() || priority == kDeletePriority) return 0;
    // The mark before the count it is taken from, so the difference is never below zero.
    const uint32_t atReset = mOwnTakenAtReset[priority].load(std::memory_order_acquire);
    // Unsigned arithmetic keeps this right when the running count wraps: a mark of 4294967290 and
    // a count of 4 give 10.
    const uint32_t own = mOwnTaken[priority].load(std::memory_order_acquire) - atReset;
    return mHandled[priority].load(std::memory_order_relaxed) + static_cast<int32_t>(own);
}

inline void SdlMsgQueueBase::noteEnqueued(int32_t ring)
{
    // A separate load and store lose no update, since those who change mSize hold the queue's
    // lock; the atomics serve threads that read without it.
    const int32_t s = mSize[ring].load(std::memory_order_relaxed) + 1;
    mSize[ring].store(s, std::memory_order_relaxed);
    if (s > mHWM[ring].load(std::memory_order_relaxed)) mHWM[ring].store(s, std::memory_order_relaxed);
}

inline void SdlMsgQueueBase::noteTaken(int32_t ring)
{
    mSize[ring].store(mSize[ring].load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    incHandled(ring);
}

SdlMsgQueueBase::Notice SdlMsgQueueBase::takeDueNotice()
{
    // Due means strictly below the count: with mBelowCount at 10, the notice comes when 9 signals
    // wait. Clearing it here makes it fire once for each setNotice().
    if (!mBelowNotice || queued() >= mBelowCount) return nullptr;
    Notice due = mBelowNotice;
    mBelowNotice = nullptr;
    return due;
}

void SdlMsgQueueBase::setNotice(int32_t count, Notice notice)
{
    mBelowCount = count;
    mBelowNotice = notice;
}

void SdlMsgQueueBase::reportFull(const SdlSignal& signal, int32_t ring)
{
    ++mRefused;
    char text[128];
    std::snprintf(text, sizeof text, "Signal queue full at priority %d: signal refused", ring);
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlErrorTrace(text, &signal, "NA");
}

SdlMsgQueueCirc::SdlMsgQueueCirc() = default;

SdlMsgQueueCirc::~SdlMsgQueueCirc()
{
    SdlHeldWakes::forget(*mWake);
    running = false;
    wakeup();
    // Signals accepted and never taken belong to the queue, so they are deleted with it. An own
    // ring without slots is skipped because its rd and wr are both 0.
    for (SdlQueueCirc& ring : mRings)
        for (uint32_t i = ring.rd; i != ring.wr; i = ring.after(i)) delete ring.queue[i];
    for (OwnRing& own : mOwn)
        for (uint32_t i = own.rd; i != own.wr; i = (i + 1) & own.mask) delete own.slots[i].signal;
    mWake->release();
}

// Unwraps the ring as it copies: with 64 slots, rd 60 and wr 59, the 63 signals land at 0 to 62,
// and wr becomes 63. The caller holds the lock, and larger must have more slots than this ring.
std::unique_ptr<SdlSignal*[]> SdlMsgQueueCirc::SdlQueueCirc::moveInto(std::unique_ptr<SdlSignal*[]> larger,
                                                                      uint32_t largerSlots)
{
    uint32_t n = 0;
    for (uint32_t i = rd; i != wr; i = after(i)) larger[n++] = queue[i];
    std::unique_ptr<SdlSignal*[]> old = std::move(queue);
    queue = std::move(larger);
    slots = largerSlots;
    rd = 0;
    wr = n;
    return old;
}

bool SdlMsgQueueCirc::enqueueSignal(SdlSignal* signal, int32_t priority)
{
    if (!running) return false;
    int32_t r = ringFor(priority);
    bool full = false;
    bool readerAsleep = false;
    // A full ring grows into slots made outside the lock; the slots it
    // leaves, or a larger set another writer's growth made needless, are
    // freed outside it too.
    std::unique_ptr<SdlSignal*[]> larger;
    uint32_t largerSlots = 0;
    std::unique_ptr<SdlSignal*[]> retired;
    for (;;) {
        uint32_t wanted = 0;
        {
            SdlSpinLockGuard g(lock);
            SdlQueueCirc& ring = mRings[r];
            // One slot stays empty to tell full from empty. A full ring of 64 sends the first pass
            // out to allocate 128 slots. The next pass moves in if the ring is still full and
            // smaller than that; if another writer has made room meanwhile, it simply puts the
            // signal.
            if (ring.after(ring.wr) == ring.rd && ring.slots < kSlots) {
                if (largerSlots > ring.slots) retired = ring.moveInto(std::move(larger), largerSlots);
                else wanted = ring.slots * 2;
            }
            if (wanted == 0) {
                const uint32_t next = ring.after(ring.wr);
                if (next == ring.rd) {
                    full = true;   // refused rather than written over a queued signal
                } else {
                    ring.queue[ring.wr] = signal;
                    ring.wr = next;
                    noteEnqueued(r);
                    mWritten[r].store(mWritten[r].load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                    mSharedRings.store(mSharedRings.load(std::memory_order_relaxed) | (1u << r),
                                       std::memory_order_relaxed);
                    // Read and cleared under the one lock, so that of several writers only the
                    // first after the reader's empty look has to wake it.
                    readerAsleep = mReaderAsleep;
                    mReaderAsleep = false;
                }
            }
        }
        if (wanted == 0) break;
        larger.reset(new SdlSignal*[wanted]());
        largerSlots = wanted;
    }
    if (full) {
        reportFull(*signal, r);
        return false;
    }
    // A reader that is not asleep takes the signal on its next look; one
    // whose wake is held hears of it when the hold ends.
    if (readerAsleep) {
        if (!(mWakesMayWait && SdlHeldWakes::hold(*mWake))) poke();
    } else if (mWakesMayWait) {
        SdlHeldWakes::askedAgain(*mWake);
    }
    return true;
}

[[gnu::noinline]] void SdlMsgQueueCirc::OwnRing::grow()
{
    {
        // The count stays a power of two, as the mask requires. The copy starts again at 0, which
        // is why push() reads wr anew after this.
        const uint32_t count = slots ? (mask + 1) * 2 : kFirstSlots;
        std::unique_ptr<OwnSignal[]> larger(new OwnSignal[count]);
        uint32_t n = 0;
        if (slots)
            for (uint32_t i = rd; i != wr; i = (i + 1) & mask) larger[n++] = slots[i];
        slots = std::move(larger);
        mask = count - 1;
        rd = 0;
        wr = n;
    }
}

bool SdlMsgQueueCirc::enqueueFromReader(SdlSignal* signal, int32_t priority) { return enqueueOwn(signal, priority); }

bool SdlMsgQueueCirc::refuseOwn(const SdlSignal& signal, int32_t ring)
{
    reportFull(signal, ring);
    return false;
}

void SdlMsgQueueCirc::serveAsks(int32_t ring)
{
    const uint8_t asks = mReaderAsks.load(std::memory_order_relaxed);
    if (asks & kAskReset) resetAtOwnTake(ring);
    if (asks & kAskNotice) serveNotice();
    // The bit read again: a reset just made sets it.
    noteIfHitZero();
}

void SdlMsgQueueCirc::resetAtOwnTake(int32_t ring)
{
    doResetQueueCounts();
    // takeOwn() has already counted the present take, so the mark goes back by one: after 10 takes
    // the reset marks 10, this makes it 9, and getHandled() gives 1.
    mOwnTakenAtReset[ring].store(mOwnTaken[ring].load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

inline void SdlMsgQueueCirc::fillSizes(SdlQueueSizes& sizes, int32_t taken) const
{
    for (int32_t r = 0; r < kNumPriorities; ++r) sizes.size[r] = size(r);
    sizes.priority = taken;
}

void SdlMsgQueueCirc::serveNotice()
{
    Notice due;
    {
        // Another thread may be setting a notice through noticeWhenBelow(), so even the reader
        // needs the lock to take it.
        SdlSpinLockGuard g(lock);
        due = takeDueNotice();
        markNotice();
    }
    if (due) due();
}

namespace {
// How long a reader that found its rings empty keeps looking before it
// sleeps: a signal that comes within this costs no sleep and no wake-up.
// It never yields: on a busy machine a yield hands the core to whatever
// else runs there for a whole slice, where a sleep is ended by the next
// writer at once.
constexpr long kSpinNs = 5000;
constexpr int kLooksPerClockRead = 32;

void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

bool SdlMsgQueueCirc::awaitSignal() const
{
    const auto start = std::chrono::steady_clock::now();
    for (long look = 0;; ++look) {
        if (wake || !running) return false;
        if (mSharedRings.load(std::memory_order_relaxed) != 0) return true;
        // The clock is read at looks 0, 32, 64 and so on, so a spin may overrun kSpinNs by the
        // looks in between.
        if (look % kLooksPerClockRead == 0) {
            const long spent = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                     std::chrono::steady_clock::now() - start)
                                                     .count());
            if (spent >= kSpinNs) return false;
        }
        spinPause();
    }
}

namespace {
// The lines of a signal's header that the router reads first.
inline void prefetchHeader(const SdlSignal* s)
{
    const char* p = reinterpret_cast<const char*>(s);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
}
}  // namespace

inline SdlSignal* SdlMsgQueueCirc::popShared(int32_t& taken)
{
    for (int32_t r = 0; r < kNumPriorities; ++r) {
        SdlQueueCirc& ring = mRings[r];
        if (ring.rd == ring.wr) continue;
        SdlSignal* s = ring.queue[ring.rd];
        ring.queue[ring.rd] = nullptr;
        ring.rd = ring.after(ring.rd);
        // The next signal was most likely made on another thread: its
        // header comes into this core's cache while this one is handled.
        if (ring.rd != ring.wr) prefetchHeader(ring.queue[ring.rd]);
        else mSharedRings.store(mSharedRings.load(std::memory_order_relaxed) & ~(1u << r), std::memory_order_relaxed);
        noteTaken(r);
        // This count brings the reader's own signals due: one stored with an after of 5 no longer
        // waits on its own ring once the fifth shared signal there is taken.
        ++mTakenWritten[r];
        taken = r;
        return s;
    }
    return nullptr;
}

SdlSignal* SdlMsgQueueCirc::takeShared()
{
    int32_t taken = -1;
    SdlSignal* s = nullptr;
    Notice due = nullptr;
    {
        SdlSpinLockGuard g(lock);
        s = popShared(taken);
        if (s) {
            due = takeDueNotice();
            // The ask bit changes only when a notice was handed out; otherwise it already tells
            // the truth.
            if (due) markNotice();
        }
    }
    if (due) due();
    if (s) noteIfHitZero();
    return s;
}

SdlSignal* SdlMsgQueueCirc::getSignalFromAQueue(SdlQueueSizes& sizes)
{
    if (!running) return nullptr;
    int32_t ownRing = -1;
    // When this gives nothing, either the reader has no signal of its own or a shared one goes
    // first, and the look under the lock then finds that one.
    if (SdlSignal* own = takeOwnDue(ownRing)) {
        fillSizes(sizes, ownRing);
        return own;
    }
    bool spun = false;
    for (;;) {
        SdlSignal* s = nullptr;
        Notice due = nullptr;
        int32_t taken = -1;
        uint32_t wakes = 0;
        {
            SdlSpinLockGuard g(lock);
            s = popShared(taken);
            fillSizes(sizes, taken);
            // Decided under the lock, so a writer after this look sees it.
            mReaderAsleep = s == nullptr && spun;
            // Read while writers are locked out: a signal put after this look brings a later bump,
            // so waitWhile() cannot sleep through it.
            wakes = mWake->load();
            if (s) {
                due = takeDueNotice();
                if (due) markNotice();
            }
        }
        if (due) due();
        if (s) return s;
        // The first empty look leads to a spin, or straight to a second look when spinning has
        // been given up. Only a second empty look, which sets mReaderAsleep, goes on to sleep.
        if (!spun) {
            spun = true;
            if (mSpinsWorthIt > 0) {
                mSpins.fetch_add(1, std::memory_order_relaxed);
                mSpinsWorthIt = awaitSignal() ? kFruitlessSpins : mSpinsWorthIt - 1;
            }
            continue;
        }
        spun = false;
        if (wake || !running) {
            // Awake from here on: a writer before the next look need not wake it.
            SdlSpinLockGuard g(lock);
            mReaderAsleep = false;
            break;
        }
        // Returns at once when a writer bumped the word since the look above.
        mSleeps.fetch_add(1, std::memory_order_relaxed);
        // Sleeps are counted only while spinning is given up. The 64th grants a single spin: if it
        // fails, mSpinsWorthIt is 0 again and another 64 sleeps follow; if it finds a signal, the
        // full four are restored.
        if (mSpinsWorthIt == 0 && --mSleepsUntilTry == 0) {
            mSleepsUntilTry = kSleepsPerTry;
            mSpinsWorthIt = 1;
        }
        mWake->waitWhile(wakes);
    }
    // The request is used up by the call it ends. That happens only after an empty look, so
    // waiting signals are handed out before a wakeup is reported.
    wake = false;
    return nullptr;
}

void SdlMsgQueueCirc::wakeup()
{
    // The flag must be set before the bump. The other way round, a reader could load the bumped
    // word, still see no flag and go to sleep with nothing left to wake it.
    wake = true;
    poke();
}

void SdlMsgQueueCirc::noticeWhenBelow(int32_t count, void (*notice)())
{
    Notice due;
    {
        SdlSpinLockGuard g(lock);
        setNotice(count, notice);
        // The queue may be short enough already, and then no later take might come along to call
        // the notice.
        due = takeDueNotice();
        markNotice();
    }
    if (due) due();
}

SdlMsgQueueList::~SdlMsgQueueList()
{
    {
        SdlConditionGuard g(mCond);
        running = false;
        wake = true;
        for (auto& l : mLists) {
            for (SdlSignal* s : l) delete s;
            l.clear();
        }
    }
    mCond.broadcast();
}

bool SdlMsgQueueList::enqueueSignal(SdlSignal* signal, int32_t priority)
{
    int32_t r = ringFor(priority);
    {
        SdlConditionGuard g(mCond);
        // Tested under the lock that the destructor holds while it empties the lists, so nothing
        // is added behind it. The lists have no limit, so stopping is the one ground for refusal.
        if (!running) return false;
        mLists[r].push_back(signal);
        noteEnqueued(r);
    }
    mCond.signal();
    return true;
}

SdlSignal* SdlMsgQueueList::takeWaiting()
{
    SdlSignal* s = nullptr;
    Notice due = nullptr;
    {
        SdlConditionGuard g(mCond);
        if (!running) return nullptr;
        if (const int32_t r = nextRing(); r >= 0) {
            s = mLists[r].front();
            mLists[r].pop_front();
            noteTaken(r);
            due = takeDueNotice();
        }
    }
    if (due) due();
    if (s) noteIfHitZero();
    return s;
}

SdlSignal* SdlMsgQueueList::getSignalFromAQueue(SdlQueueSizes& sizes)
{
    Notice due = nullptr;
    SdlSignal* s = takeSignal(sizes, due);
    // Called once takeSignal() has released the lock, so writers are not held up while the notice
    // runs.
    if (due) due();
    return s;
}

void SdlMsgQueueList::noticeWhenBelow(int32_t count, void (*notice)())
{
    Notice due;
    {
        SdlConditionGuard g(mCond);
        setNotice(count, notice);
        due = takeDueNotice();
    }
    if (due) due();
}

void SdlMsgQueueList::boundWaitBehind(int32_t ring, int32_t run)
{
    SdlConditionGuard g(mCond);
    mBoundRing = ring;
    mBoundRun = run;
    mRunTaken = 0;
}

// Each call may move the run count, so it must be followed by a take from the ring it names. With
// ring 2 bound to a run of 3 and rings 2 and 4 both filled, the takes go 2, 2, 2, 4, 2, 2, 2, 4.
// An mBoundRing of -1 matches no ring, which leaves plain priority order. Takes from earlier rings
// leave the count as it stands.
int32_t SdlMsgQueueList::nextRing()
{
    int32_t r = 0;
    while (r < kNumPriorities && mLists[r].empty()) ++r;
    if (r == kNumPriorities) return -1;
    if (r > mBoundRing) mRunTaken = 0;
    if (r != mBoundRing) return r;
    int32_t later = r + 1;
    while (later < kNumPriorities && mLists[later].empty()) ++later;
    if (later == kNumPriorities) {
        mRunTaken = 0;
    } else if (mRunTaken >= mBoundRun) {
        mRunTaken = 0;
        return later;
    } else {
        ++mRunTaken;
    }
    return r;
}

SdlSignal* SdlMsgQueueList::takeSignal(SdlQueueSizes& sizes, Notice& due)
{
    SdlConditionGuard g(mCond);
    // The lists are looked at again after each wait, since a wait may end without a signal for
    // this reader.
    for (;;) {
        if (!running) return nullptr;
        if (const int32_t r = nextRing(); r >= 0) {
            SdlSignal* s = mLists[r].front();
            mLists[r].pop_front();
            noteTaken(r);
            for (int32_t i = 0; i < kNumPriorities; ++i) sizes.size[i] = mSize[i].load(std::memory_order_relaxed);
            sizes.priority = r;
            due = takeDueNotice();
            return s;
        }
        // Looked at only when the lists are empty, so a wakeup never overtakes a queued signal. A
        // priority of -1 tells the caller that none was taken.
        if (wake) {
            wake = false;
            for (int32_t i = 0; i < kNumPriorities; ++i) sizes.size[i] = mSize[i];
            sizes.priority = -1;
            return nullptr;
        }
        mCond.wait();
    }
}

void SdlMsgQueueList::wakeup()
{
    {
        SdlConditionGuard g(mCond);
        // Set under the lock, so it cannot slip in between a reader's test of the flag and its
        // wait.
        wake = true;
    }
    mCond.broadcast();
}

SdlMsgQueueBase* SdlMsgQueue::initSdlMsgQueue(SdlMsgQueueType type)
{
    // Every type other than kMsgQueueCirc gets the lists. The caller owns the new queue.
    if (type == kMsgQueueCirc) return new SdlMsgQueueCirc();
    return new SdlMsgQueueList();
}
