#include "Sdl/runtime/SdlHeldWakes.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace {
constexpr size_t kKinds = 8;

long futex(std::atomic<uint32_t>& word, int op, uint32_t value)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op, value, nullptr, nullptr, 0);
}

// A plain wake, or a reader's word, held with a reference of its own.
struct HeldWake {
    SdlHeldWakes::Wake plain = nullptr;
    SdlWakeWord* word = nullptr;

    bool operator==(const HeldWake&) const = default;
};

struct Held {
    bool active = false;
    size_t asked = 0;
    size_t kinds = 0;
    HeldWake wakes[kKinds] = {};
};

thread_local Held tHeld;
}  // namespace

namespace {
// The word this thread sleeps on now; a handler of a signal that ended the
// sleep runs while it is set.
thread_local const SdlWakeWord* tSleepingOn = nullptr;
}  // namespace

// A reader poking its own word from within its sleep (a notice it took, a
// handler that interrupted it) is not asleep on it: the wait it comes back
// to sees the word moved on, with no wake to make. The word is moved on
// before the sleeper is read, and a sleeper is set before it reads the word
// (both in one total order): a poke that finds no sleeper on signals is
// seen by the sleep's own look at the word.
void SdlWakeWord::poke()
{
    mWord.fetch_add(1, std::memory_order_seq_cst);
    if (tSleepingOn == this) return;
    if (const pid_t sleeper = mSleeper.load(std::memory_order_seq_cst)) {
        syscall(SYS_tgkill, mProcess, sleeper, mWakeSignal);
        return;
    }
    futex(mWord, FUTEX_WAKE_PRIVATE, INT_MAX);
}

void SdlWakeWord::waitWhile(uint32_t seen)
{
    tSleepingOn = this;
    if (mSleeper.load(std::memory_order_relaxed) == 0) {
        futex(mWord, FUTEX_WAIT_PRIVATE, seen);
    } else if (mWord.load(std::memory_order_seq_cst) == seen) {
        // A wake sent since the look is pending already: the take returns at once.
        siginfo_t info;
        const int got = sigwaitinfo(&mSignals, &info);
        if (got > 0 && got != mWakeSignal && mTaken) mTaken(info, mContext);
    }
    tSleepingOn = nullptr;
}

namespace {
// A wake that reaches a thread not blocking it (sent as the sleeper
// stopped) ends nothing and kills nothing.
void ignoreWake(int) {}
}  // namespace

bool SdlWakeWord::sleepOnSignals(const sigset_t& set, int wakeSignal, Taken taken, void* context)
{
    struct sigaction sa {};
    sa.sa_handler = ignoreWake;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (sigaction(wakeSignal, &sa, nullptr) != 0) return false;
    mSignals = set;
    sigaddset(&mSignals, wakeSignal);
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal);
    if (pthread_sigmask(SIG_BLOCK, &wake, nullptr) != 0) return false;
    mProcess = getpid();
    mWakeSignal = wakeSignal;
    mTaken = taken;
    mContext = context;
    mSleeper.store(static_cast<pid_t>(syscall(SYS_gettid)), std::memory_order_seq_cst);
    return true;
}

void SdlWakeWord::stopSleepingOnSignals() { mSleeper.store(0, std::memory_order_seq_cst); }

bool SdlHeldWakes::holding() { return tHeld.active; }

namespace {
bool holdWake(const HeldWake& wake, void (*wakeAll)())
{
    Held& h = tHeld;
    if (!h.active) return false;
    size_t i = 0;
    while (i < h.kinds && !(h.wakes[i] == wake)) ++i;
    if (i == h.kinds) {
        if (h.kinds == kKinds) return false;
        if (wake.word) wake.word->retain();
        h.wakes[h.kinds++] = wake;
    }
    // A handler that writes much is not held back to its end.
    if (++h.asked >= SdlHeldWakes::kMostHeld) wakeAll();
    return true;
}
}  // namespace

bool SdlHeldWakes::hold(Wake wake) { return wake && holdWake(HeldWake{wake, nullptr}, &wakeAll); }

bool SdlHeldWakes::hold(SdlWakeWord& word) { return holdWake(HeldWake{nullptr, &word}, &wakeAll); }

void SdlHeldWakes::askedAgain(const SdlWakeWord& word)
{
    Held& h = tHeld;
    if (!h.active) return;
    for (size_t i = 0; i < h.kinds; ++i) {
        if (h.wakes[i].word != &word) continue;
        if (++h.asked >= kMostHeld) wakeAll();
        return;
    }
}

void SdlHeldWakes::forget(const SdlWakeWord& word)
{
    Held& h = tHeld;
    size_t kept = 0;
    for (size_t i = 0; i < h.kinds; ++i) {
        if (h.wakes[i].word == &word) h.wakes[i].word->release();
        else h.wakes[kept++] = h.wakes[i];
    }
    h.kinds = kept;
}

void SdlHeldWakes::wakeAll()
{
    Held& h = tHeld;
    const size_t kinds = h.kinds;
    HeldWake wakes[kKinds];
    for (size_t i = 0; i < kinds; ++i) wakes[i] = h.wakes[i];
    h.kinds = 0;
    h.asked = 0;
    for (size_t i = 0; i < kinds; ++i) {
        if (wakes[i].plain) {
            wakes[i].plain();
        } else {
            wakes[i].word->poke();
            wakes[i].word->release();
        }
    }
}

SdlHeldWakes::Delivery::Delivery() : mOuter(!tHeld.active) { tHeld.active = true; }

SdlHeldWakes::Delivery::~Delivery()
{
    if (!mOuter) return;
    tHeld.active = false;
    wakeAll();
}
