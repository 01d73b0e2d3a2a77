#pragma once
// Seven-priority signal queues: growing rings whose reader, once it finds
// them empty, sleeps on a futex word that a writer bumps and wakes only then;
// or unbounded lists with a condition variable. Served strictly in the order
// delete, high, normal, low, lowest, lazy, database update; a list may be
// told to bound how long its later rings wait behind one ring's run.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSignal.h"

constexpr int kNumPriorities = 7;

// Sizes of the seven queues after a removal, and the priority taken.
struct SdlQueueSizes {
    int32_t size[kNumPriorities] = {};
    int32_t priority = -1;
};

class SdlMsgQueueBase {
public:
    virtual ~SdlMsgQueueBase() = default;
    // False when the queue refused the signal (the caller still owns it).
    virtual bool enqueueSignal(SdlSignal* signal, int32_t priority) = 0;
    // The same from the reader's own thread (a handler's signal for the
    // reader's own processes): it keeps its place after what other threads
    // wrote before it, as enqueueSignal would.
    virtual bool enqueueFromReader(SdlSignal* signal, int32_t priority) { return enqueueSignal(signal, priority); }
    // Waits for a signal; nullptr after a wakeup or once the queue stops.
    virtual SdlSignal* getSignalFromAQueue(SdlQueueSizes& sizes) = 0;
    // The next signal when one waits now, in the same order, without a wait
    // and without the sizes: a reader's take between handlings of a run.
    // It notes the empty queues itself (noteIfHitZero).
    virtual SdlSignal* takeWaiting() = 0;
    virtual void wakeup() = 0;
    // Once the queue holds fewer than count signals, notice is called once,
    // by the reader that took the signal that made it so, or here when the
    // queue is already that short. For a reader of outside input that stopped
    // while the queue was long.
    virtual void noticeWhenBelow(int32_t count, void (*notice)()) = 0;

    // A reset of the handled counts, made lazily by the reader's next take:
    // until then every count reads 0 and the empty queues read not noted.
    void resetQueueCounts() { mReaderAsks.fetch_or(kAskReset, std::memory_order_release); }
    bool resetQueueCountsFlag() const { return mReaderAsks.load(std::memory_order_acquire) & kAskReset; }
    void doResetQueueCounts();
    int32_t getHandled(int32_t priority) const;
    // The high, normal and low queues were found empty since the last reset.
    bool queuesHitZeroInLastSecond() const { return !(mReaderAsks.load(std::memory_order_acquire) & kAskHitZero); }
    void setQueuesHitZero()
    {
        if (mReaderAsks.load(std::memory_order_relaxed) & kAskHitZero)
            mReaderAsks.fetch_and(static_cast<uint8_t>(~kAskHitZero), std::memory_order_relaxed);
    }
    // After a take: notes when the high, normal and low queues are empty.
    void noteIfHitZero()
    {
        if (!(mReaderAsks.load(std::memory_order_relaxed) & kAskHitZero)) return;
        if (size(kHighPriority) == 0 && size(kNormalPriority) == 0 && size(kLowPriority) == 0) setQueuesHitZero();
    }
    // Noted, and no reset pending.
    bool getQueuesHitZero() const
    {
        return (mReaderAsks.load(std::memory_order_acquire) & (kAskReset | kAskHitZero)) == 0;
    }
    int32_t size(int32_t priority) const
    {
        return mSize[priority].load(std::memory_order_relaxed) + ownSize(priority);
    }
    // Signals waiting at every priority.
    int32_t queued() const
    {
        int32_t n = 0;
        for (int32_t r = 0; r < kNumPriorities; ++r) n += size(r);
        return n;
    }
    int32_t highWaterMark(int32_t priority) const { return mHWM[priority]; }
    uint32_t refused() const { return mRefused; }
    // For a reader that no sender waits on within its handling: a sleeping
    // reader is woken when the sender's delivery ends (see SdlHeldWakes), so a
    // run of handlings that each send it one signal wakes it once. Set before
    // the queue is shared; the rings honour it.
    void letWakesWaitForDeliveries() { mWakesMayWait = true; }

    // The ring of a priority: values out of range go to the lazy ring.
    static int32_t ringFor(int32_t priority)
    {
        return (priority >= kDeletePriority && priority <= kDbUpdatePriority) ? priority : kLazyPriority;
    }

protected:
    // Sizes, high-water marks and handled counts change only under the
    // queue's lock; other threads only read them.
    std::atomic<int32_t> mHWM[kNumPriorities] = {};
    std::atomic<int32_t> mSize[kNumPriorities] = {};
    std::atomic<int32_t> mHandled[kNumPriorities] = {};   // none for the delete queue
    // The reader's own signals put and taken since the start (written by
    // the reader alone); their difference waits, and the taken since the
    // last reset of the counts were handled.
    std::atomic<uint32_t> mOwnPut[kNumPriorities] = {};
    std::atomic<uint32_t> mOwnTaken[kNumPriorities] = {};
    std::atomic<uint32_t> mOwnTakenAtReset[kNumPriorities] = {};
    // What the reader's next take has to look at besides the signal, in one
    // byte its takes read at once: a reset of the counts asked, a notice
    // set, the empty queues not yet noted since the last reset. It is the
    // one record of the reset and of the empty queues; the readers above
    // derive from it. Changed with atomic bit operations, on those rare
    // paths alone, so no change overwrites another thread's.
    static constexpr uint8_t kAskReset = 1;
    static constexpr uint8_t kAskNotice = 2;
    static constexpr uint8_t kAskHitZero = 4;
    std::atomic<uint8_t> mReaderAsks{kAskHitZero};
    std::atomic<uint32_t> mRefused{0};
    bool mWakesMayWait = false;

    // Taken before put is read: a put is written before its take, so the
    // difference is never below zero.
    int32_t ownSize(int32_t ring) const
    {
        const uint32_t taken = mOwnTaken[ring].load(std::memory_order_acquire);
        return static_cast<int32_t>(mOwnPut[ring].load(std::memory_order_acquire) - taken);
    }
    void noteEnqueued(int32_t ring);
    void noteTaken(int32_t ring);
    void incHandled(int32_t priority)
    {
        if (priority == kDeletePriority) return;
        if (mReaderAsks.load(std::memory_order_relaxed) & kAskReset) {
            doResetQueueCounts();
            mHandled[priority].store(1, std::memory_order_relaxed);
        } else {
            mHandled[priority].store(mHandled[priority].load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
    }
    void reportFull(const SdlSignal& signal, int32_t ring);
    // Under the queue's lock: the notice due now, taken (null when none is).
    using Notice = void (*)();
    Notice takeDueNotice();
    bool hasNotice() const { return mBelowNotice != nullptr; }
    void setNotice(int32_t count, Notice notice);

private:
    Notice mBelowNotice = nullptr;
    int32_t mBelowCount = 0;
};

class SdlMsgQueueCirc final : public SdlMsgQueueBase {
public:
    static constexpr uint32_t kSlots = 65536;   // 65,535 usable

    SdlMsgQueueCirc();
    ~SdlMsgQueueCirc() override;
    bool enqueueSignal(SdlSignal* signal, int32_t priority) override;
    bool enqueueFromReader(SdlSignal* signal, int32_t priority) override;
    SdlSignal* getSignalFromAQueue(SdlQueueSizes& sizes) override;
    SdlSignal* takeWaiting() override { return takeNext(); }
    // enqueueFromReader and takeWaiting inline, for a reader that knows its
    // queue is a ring: the router's path. They find the queue running: it
    // stops only as it goes, once its reader has left.
    [[gnu::always_inline]] bool enqueueOwn(SdlSignal* signal, int32_t priority)
    {
        const int32_t r = ringFor(priority);
        const uint32_t put = mOwnPut[r].load(std::memory_order_relaxed) + 1;
        const int32_t own = static_cast<int32_t>(put - mOwnTaken[r].load(std::memory_order_relaxed));
        const int32_t all = own + mSize[r].load(std::memory_order_relaxed);
        if (all > static_cast<int32_t>(kSlots - 1)) return refuseOwn(*signal, r);
        // What other threads wrote before it, as far as this thread can know.
        mOwn[r].push(OwnSignal{signal, mWritten[r].load(std::memory_order_acquire)});
        mOwnRings |= 1u << r;
        mOwnPut[r].store(put, std::memory_order_release);
        if (all > mHWM[r].load(std::memory_order_relaxed)) mHWM[r].store(all, std::memory_order_relaxed);
        return true;
    }
    SdlSignal* takeNext()
    {
        int32_t taken = -1;
        if (SdlSignal* own = takeOwnDue(taken)) return own;
        // Nothing that other threads wrote: no lock.
        return mSharedRings.load(std::memory_order_relaxed) != 0 ? takeShared() : nullptr;
    }
    // Safe in a signal handler (atomics and one system call): a handler on
    // the reader's own thread ends its wait, or its next one.
    void wakeup() override;
    void noticeWhenBelow(int32_t count, void (*notice)()) override;
    // The reader's sleeps become takes of signals its thread blocks
    // (SdlWakeWord::sleepOnSignals); on the reader's thread.
    bool sleepOnSignals(const sigset_t& set, int wakeSignal, SdlWakeWord::Taken taken, void* context)
    {
        return mWake->sleepOnSignals(set, wakeSignal, taken, context);
    }
    void stopSleepingOnSignals() { mWake->stopSleepingOnSignals(); }
    // Times the reader went to sleep on an empty queue, and times it spun first.
    uint64_t sleeps() const { return mSleeps.load(std::memory_order_relaxed); }
    uint64_t spins() const { return mSpins.load(std::memory_order_relaxed); }

private:
    static constexpr uint32_t kFirstSlots = 64;

    // A ring starts small and doubles as it fills, up to kSlots.
    struct SdlQueueCirc {
        uint32_t rd = 0;
        uint32_t wr = 0;
        uint32_t slots = kFirstSlots;   // a power of two
        std::unique_ptr<SdlSignal*[]> queue{new SdlSignal*[kFirstSlots]()};

        uint32_t after(uint32_t i) const { return (i + 1) & (slots - 1); }
        // Moves the signals into larger, made by the caller outside the
        // lock, and hands back the old slots for the caller to free there.
        std::unique_ptr<SdlSignal*[]> moveInto(std::unique_ptr<SdlSignal*[]> larger, uint32_t largerSlots);
    };
    // The reader's own signals of one priority, in a ring of its own that
    // no other thread touches: no lock. Each knows how many signals other
    // threads had written at its priority before it, and goes once the
    // reader has taken those.
    struct OwnSignal {
        SdlSignal* signal;
        uint64_t after;
    };
    struct OwnRing {
        std::unique_ptr<OwnSignal[]> slots;
        uint32_t mask = 0;   // slots - 1; no slots yet: 0
        uint32_t rd = 0;
        uint32_t wr = 0;
        bool empty() const { return rd == wr; }
        void push(const OwnSignal& s)
        {
            // No slots yet: the mask is 0, so this finds the ring full.
            uint32_t at = wr;
            uint32_t next = (at + 1) & mask;
            if (next == rd) [[unlikely]] {
                grow();
                at = wr;
                next = (at + 1) & mask;
            }
            slots[at] = s;
            wr = next;
        }
        void grow();
    };
    // The reader's own signal that is due before any other thread's, its
    // ring in taken; null when none is.
    SdlSignal* takeOwnDue(int32_t& taken)
    {
        // The reader's own signals go before what other threads wrote after
        // them, and after what came before them; priorities first.
        const uint32_t own = mOwnRings;
        if (own == 0) return nullptr;
        const int32_t r = __builtin_ctz(own);
        const uint32_t shared = mSharedRings.load(std::memory_order_relaxed);
        // The rings up to r, r's bit included, and those before it alone.
        const uint32_t upTo = own ^ (own - 1);
        if (shared & upTo) {
            if (shared & (upTo >> 1)) return nullptr;
            if (mTakenWritten[r] < mOwn[r].slots[mOwn[r].rd].after) return nullptr;
        }
        taken = r;
        return takeOwn(r);
    }
    // A signal of the reader's own ring r, taken.
    SdlSignal* takeOwn(int32_t r)
    {
        OwnRing& own = mOwn[r];
        SdlSignal* s = own.slots[own.rd].signal;
        own.rd = (own.rd + 1) & own.mask;
        if (!own.empty()) __builtin_prefetch(own.slots[own.rd].signal);
        else mOwnRings &= ~(1u << r);
        // Counted as handled by the take itself; a reset asked, a notice
        // and the empty queues are seen to here, with one look.
        mOwnTaken[r].store(mOwnTaken[r].load(std::memory_order_relaxed) + 1, std::memory_order_release);
        if (mReaderAsks.load(std::memory_order_relaxed) != 0) [[unlikely]]
            serveAsks(r);
        return s;
    }
    [[gnu::noinline]] bool refuseOwn(const SdlSignal& signal, int32_t ring);
    // Out of the reader's path, after an own take of ring r: the counts
    // reset (the take counts as the first after it), the notice due
    // called, the empty queues noted, as asked.
    [[gnu::noinline]] void serveAsks(int32_t ring);
    void resetAtOwnTake(int32_t ring);
    // The notice due, called; what other threads wrote, taken under the lock.
    void serveNotice();
    // Under the lock: whether a notice is set, told to the reader's takes.
    void markNotice()
    {
        if (hasNotice()) mReaderAsks.fetch_or(kAskNotice, std::memory_order_relaxed);
        else mReaderAsks.fetch_and(static_cast<uint8_t>(~kAskNotice), std::memory_order_relaxed);
    }
    [[gnu::noinline]] SdlSignal* takeShared();
    // Under the lock: the first signal other threads wrote, taken, its ring
    // in taken; null when there is none.
    SdlSignal* popShared(int32_t& taken);
    void fillSizes(SdlQueueSizes& sizes, int32_t taken) const;

    // Moves the wake word on and wakes a reader sleeping on it.
    void poke() { mWake->poke(); }
    // Looks at the sizes for a while without the lock; true once one is not empty.
    bool awaitSignal() const;

    bool mReaderAsleep = false;   // under lock: set by the reader that found the rings empty
    // Spins in a row that found nothing before the reader stops spinning:
    // where signals come in bursts far apart (a node's beat), every spin is
    // lost. Stopped, it tries one spin again every kSleepsPerTry sleeps; one
    // that finds a signal starts it spinning again.
    static constexpr int kFruitlessSpins = 4;
    static constexpr int kSleepsPerTry = 64;
    int mSpinsWorthIt = kFruitlessSpins;   // the reader's own: fruitless spins left
    int mSleepsUntilTry = kSleepsPerTry;
    // The word a sleeping reader waits on: read under the lock as the reader
    // decides to sleep, so a writer's bump after that look ends the wait.
    // A writer's held wake keeps it, should the queue go first.
    SdlWakeWord* mWake = SdlWakeWord::make();
    std::atomic<uint64_t> mSleeps{0};
    std::atomic<uint64_t> mSpins{0};
    std::atomic<bool> wake{false};
    std::atomic<bool> running{true};
    SdlSpinLock lock;
    SdlQueueCirc mRings[kNumPriorities];
    // Signals other threads wrote to each ring since the start (under the
    // lock), and those of them the reader took (the reader's own).
    std::atomic<uint64_t> mWritten[kNumPriorities] = {};
    // A bit for each of mRings that is not empty: set and cleared under the
    // lock, read by the reader without it, as the sizes are.
    std::atomic<uint32_t> mSharedRings{0};
    uint64_t mTakenWritten[kNumPriorities] = {};
    OwnRing mOwn[kNumPriorities];
    uint32_t mOwnRings = 0;   // a bit for each of mOwn that is not empty
};

// The router whose loop runs on this thread when its queue is a ring, and
// that ring: a handler's signal for a process that router delivers itself
// goes straight into the ring. Elsewhere the router is kNone, never one a
// sender names (not null either), and the ring null.
struct SdlRouterHere {
    static constexpr char kNoRouter = 0;
    static constexpr const void* kNone = &kNoRouter;
    const void* router = kNone;
    SdlMsgQueueCirc* ring = nullptr;
};
inline constinit thread_local SdlRouterHere tSdlRouterHere;

class SdlMsgQueueList : public SdlMsgQueueBase {
public:
    ~SdlMsgQueueList() override;
    bool enqueueSignal(SdlSignal* signal, int32_t priority) override;
    SdlSignal* getSignalFromAQueue(SdlQueueSizes& sizes) override;
    SdlSignal* takeWaiting() override;
    void wakeup() override;
    void noticeWhenBelow(int32_t count, void (*notice)()) override;
    // After run signals taken in a row from ring while a later ring waits,
    // the next is the first of the later rings; earlier rings still come
    // first. Set before the queue is shared.
    void boundWaitBehind(int32_t ring, int32_t run);

private:
    SdlSignal* takeSignal(SdlQueueSizes& sizes, Notice& due);
    // The ring to take from next, under the lock; -1 when all are empty.
    int32_t nextRing();
    int32_t mBoundRing = -1;
    int32_t mBoundRun = 0;
    int32_t mRunTaken = 0;   // taken in a row from mBoundRing while a later ring waits
    bool wake = false;
    bool running = true;
    SdlCondition mCond;
    std::deque<SdlSignal*> mLists[kNumPriorities];
};

// Holds the one queue of a router or threaded process.
class SdlMsgQueue {
public:
    explicit SdlMsgQueue(SdlMsgQueueType type) : mQueue(initSdlMsgQueue(type)) {}
    static SdlMsgQueueBase* initSdlMsgQueue(SdlMsgQueueType type);

    bool enqueueSignal(SdlSignal* signal, int32_t priority) { return mQueue->enqueueSignal(signal, priority); }
    SdlSignal* getSignalFromAQueue(SdlQueueSizes& sizes) { return mQueue->getSignalFromAQueue(sizes); }
    void wakeup() { mQueue->wakeup(); }
    SdlMsgQueueBase& queue() { return *mQueue; }

private:
    std::unique_ptr<SdlMsgQueueBase> mQueue;
};
