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
    virtual SdlSignal* takeWaiting() = 0;
    virtual void wakeup() = 0;
    // Once the queue holds fewer than count signals, notice is called once,
    // by the reader that took the signal that made it so, or here when the
    // queue is already that short. For a reader of outside input that stopped
    // while the queue was long.
    virtual void noticeWhenBelow(int32_t count, void (*notice)()) = 0;

    void resetQueueCounts() { resetQueueCountsFlag = true; }
    void doResetQueueCounts();
    void incHandled(int32_t priority);
    int32_t getHandled(int32_t priority) const;
    void setQueuesHitZero()
    {
        if (!queuesHitZeroInLastSecond.load(std::memory_order_relaxed))
            queuesHitZeroInLastSecond.store(true, std::memory_order_relaxed);
    }
    // After a take: notes when the high, normal and low queues are empty.
    void noteIfHitZero()
    {
        if (queuesHitZeroInLastSecond.load(std::memory_order_relaxed)) return;
        if (size(kHighPriority) == 0 && size(kNormalPriority) == 0 && size(kLowPriority) == 0)
            queuesHitZeroInLastSecond.store(true, std::memory_order_relaxed);
    }
    bool getQueuesHitZero() const { return resetQueueCountsFlag ? false : queuesHitZeroInLastSecond.load(); }
    int32_t size(int32_t priority) const
    {
        return mSize[priority].load(std::memory_order_relaxed) + mOwnSize[priority].load(std::memory_order_relaxed);
    }
    // Signals waiting at every priority.
    int32_t queued() const
    {
        int32_t n = mOwnQueued.load(std::memory_order_relaxed);
        for (const auto& s : mSize) n += s.load(std::memory_order_relaxed);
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
    static int32_t ringFor(int32_t priority);

protected:
    // Sizes, high-water marks and handled counts change only under the
    // queue's lock; other threads only read them.
    std::atomic<int32_t> mHWM[kNumPriorities] = {};
    std::atomic<int32_t> mSize[kNumPriorities] = {};
    std::atomic<int32_t> mHandled[kNumPriorities] = {};   // none for the delete queue
    // The reader's own signals waiting (written by the reader alone).
    std::atomic<int32_t> mOwnSize[kNumPriorities] = {};
    std::atomic<int32_t> mOwnQueued{0};
    std::atomic<bool> resetQueueCountsFlag{false};
    std::atomic<bool> queuesHitZeroInLastSecond{false};
    std::atomic<uint32_t> mRefused{0};
    bool mWakesMayWait = false;

    void noteEnqueued(int32_t ring);
    void noteTaken(int32_t ring);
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

class SdlMsgQueueCirc : public SdlMsgQueueBase {
public:
    static constexpr uint32_t kSlots = 65536;   // 65,535 usable

    SdlMsgQueueCirc();
    ~SdlMsgQueueCirc() override;
    bool enqueueSignal(SdlSignal* signal, int32_t priority) override;
    bool enqueueFromReader(SdlSignal* signal, int32_t priority) override;
    SdlSignal* getSignalFromAQueue(SdlQueueSizes& sizes) override;
    SdlSignal* takeWaiting() override;
    // Safe in a signal handler (atomics and one system call): a handler on
    // the reader's own thread ends its wait, or its next one.
    void wakeup() override;
    void noticeWhenBelow(int32_t count, void (*notice)()) override;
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
            if (!slots || ((wr + 1) & mask) == rd) grow();
            slots[wr] = s;
            wr = (wr + 1) & mask;
        }
        void grow();
    };
    // The reader's own signal that is due before any other thread's, its
    // ring in taken; null when none is.
    SdlSignal* takeOwnDue(int32_t& taken);
    // A signal of the reader's own ring r, taken.
    SdlSignal* takeOwn(int32_t r);
    // Out of the reader's path: the notice due, called; what other threads
    // wrote, taken under the lock.
    [[gnu::noinline]] void serveNotice();
    [[gnu::noinline]] SdlSignal* takeShared();
    // Under the lock: the first signal other threads wrote, taken, its ring
    // in taken; null when there is none.
    SdlSignal* popShared(int32_t& taken);
    bool sharedWaiting() const
    {
        for (const auto& size : mSize)
            if (size.load(std::memory_order_relaxed) > 0) return true;
        return false;
    }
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
    uint64_t mTakenWritten[kNumPriorities] = {};
    OwnRing mOwn[kNumPriorities];
    uint32_t mOwnRings = 0;   // a bit for each of mOwn that is not empty
    // A notice is set: the reader's own takes look for it under the lock.
    std::atomic<bool> mNoticeSet{false};
};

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
