#pragma once
// Wake-ups of another thread asked while this thread delivers one signal are
// made once, when the delivery ends (or once kMostHeld were asked): the
// frames one handler writes reach the network thread together, with one
// wake-up and one write per connection instead of a wake-up each, and a
// queue whose reader lets wakes wait hears of a run of signals once.

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// The word a queue's reader sleeps on, shared with every thread that holds
// a wake of it: it lives until the queue and each held wake have let it go,
// so a wake made after its queue went wakes nobody and touches nothing freed.
class SdlWakeWord {
public:
    // A new word with one reference, its maker's.
    static SdlWakeWord* make() { return new SdlWakeWord(); }
    void retain() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Moves the word on and wakes a reader sleeping on it.
    void poke();
    // Sleeps while the word still holds seen (at once when it moved on).
    void waitWhile(uint32_t seen);
    uint32_t load() const { return mWord.load(std::memory_order_seq_cst); }

    // A reader whose thread keeps the signals of set blocked sleeps by
    // taking one of them: a poke is then the wake signal (one of set) sent
    // to that thread, and any other signal of set it takes is handed to
    // taken, on that thread, before the sleep ends. One system call a sleep,
    // a readiness notice among them, and none to let notices in or out.
    // Called by the reader's thread while awake; the futex again once it
    // stops (on the same thread).
    using Taken = void (*)(const siginfo_t& info, void* context);
    bool sleepOnSignals(const sigset_t& set, int wakeSignal, Taken taken, void* context);
    void stopSleepingOnSignals();

private:
    SdlWakeWord() = default;
    std::atomic<uint32_t> mWord{0};
    std::atomic<uint32_t> mRefs{1};
    // The thread that sleeps on signals, 0 while the reader sleeps on the
    // futex; the rest is that thread's own.
    std::atomic<pid_t> mSleeper{0};
    pid_t mProcess = 0;
    int mWakeSignal = 0;
    sigset_t mSignals{};
    Taken mTaken = nullptr;
    void* mContext = nullptr;
};

class SdlHeldWakes {
public:
    using Wake = void (*)();
    using WakeOf = void (*)(void* what);
    // A burst's frames for two applications (about 20 each at 2,000 calls
    // a second) are asked in one run; a longer run wakes the reader part-way.
    static constexpr size_t kMostHeld = 64;

    // Inside a delivery: the wake is made when it ends, and true; elsewhere
    // false, and the caller wakes at once.
    static bool hold(Wake wake);
    // The same for a queue reader's word, kept alive while it is held.
    static bool hold(SdlWakeWord& word);
    // Another signal for a reader whose wake this thread may hold: counted
    // as an ask, so a long handling wakes it once kMostHeld were asked.
    static void askedAgain(const SdlWakeWord& word);
    // Drops this thread's held wakes of a word whose queue is going.
    static void forget(const SdlWakeWord& word);
    // Whether this thread holds wake-ups now.
    static bool holding();

    // The wake-ups held while it lives; nested ones add to the outer.
    class Delivery {
    public:
        Delivery();
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        bool mOuter;
    };

private:
    static void wakeAll();
};
