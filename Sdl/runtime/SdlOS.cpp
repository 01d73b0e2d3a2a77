/*
 * Puts thread creation, scheduling requests, sleeps, locks and a two-sided memory barrier on top
 * of pthreads and raw Linux system calls. Detached and joinable threads go through one creation
 * helper, which clamps the requested priority before handing it to pthreads. The barrier pair
 * shares a process-wide flag that starts with the result of registering for membarrier and is
 * cleared when the system keeps refusing. Timed waits and sleeps both run against the monotonic
 * clock, so setting the wall clock does not stretch or cut them.
 */
#include "Sdl/runtime/SdlOS.h"

#include <errno.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {
// A negative priority still counts as a request here; effectivePriority then raises it to the
// policy's minimum.
bool schedulingRequested(int priority, int policy)
{
    return priority != 0 && (policy == 1 || policy == 2);
}

// Everything but 1 becomes round-robin, so callers check schedulingRequested first.
int nativePolicy(int policy) { return policy == 1 ? SCHED_FIFO : SCHED_RR; }
}  // namespace

namespace {
long membarrier(int command) { return syscall(__NR_membarrier, command, 0, 0); }
// Constant-initialised, so the pointer is valid even for a barrier used while other static objects
// are being constructed.
std::atomic<SdlOS::BarrierCall> gBarrierCall{&membarrier};
}  // namespace

// Decided before main; a barrier used before then is the full fence on both sides.
std::atomic<bool> SdlOS::sAsymmetricBarriers{membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0};

SdlOS::BarrierCall SdlOS::useBarrierCall(BarrierCall call) { return gBarrierCall.exchange(call); }

void SdlOS::rareSideBarrier()
{
    // Orders the caller's own earlier write before its later reads; with the flag off, this fence
    // is the setter's whole half of the pair.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!sAsymmetricBarriers.load(std::memory_order_acquire)) return;
    const BarrierCall call = gBarrierCall.load(std::memory_order_acquire);
    if (call(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
    // A child made by fork starts unregistered: it registers again.
    for (int tries = 1; tries < kBarrierTries; ++tries) {
        // Both calls must succeed in the same round, since registering alone puts no barrier on
        // the other threads. With kBarrierTries at 8, the request above plus seven rounds here
        // make eight.
        if (call(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 && call(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
            return;
        sched_yield();
    }
    // Refused for good: from now on the frequent side fences too. One that
    // read the flag just before this made a compiler barrier only; its
    // store before that leaves its core's buffer long before the pause ends
    // (a thread switched out meanwhile passed a full barrier).
    std::fprintf(stderr, "SdlOS: the system refuses membarrier; both sides of a barrier pair fence from now on\n");
    sAsymmetricBarriers.store(false, std::memory_order_seq_cst);
    const struct timespec pause = {0, 1000000};
    ::nanosleep(&pause, nullptr);
    // Keeps the caller's next reads behind the pause, so that they see what a late reader stored
    // before it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int SdlOS::effectivePriority(int priority, int policy)
{
    if (!schedulingRequested(priority, policy)) return 0;
    // Linux gives 1 to 99 for both policies, so 150 becomes 99 and -5 becomes 1.
    int lo = sched_get_priority_min(nativePolicy(policy));
    int hi = sched_get_priority_max(nativePolicy(policy));
    if (priority < lo) return lo;
    if (priority > hi) return hi;
    return priority;
}

namespace {
// Writes tid only for a thread that was created; any pthread error number is reduced to -1. A
// thread made with detached false must later be joined or detached, or its resources stay
// allocated.
int createThread(pthread_t& tid, SdlOS::ThreadFunc function, void* argument, int priority, int policy, bool detached)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return -1;
    if (detached) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (schedulingRequested(priority, policy)) {
        sched_param param{};
        param.sched_priority = SdlOS::effectivePriority(priority, policy);
        if (pthread_attr_setschedpolicy(&attr, nativePolicy(policy)) != 0 ||
            pthread_attr_setschedparam(&attr, &param) != 0) {
            pthread_attr_destroy(&attr);
            return -1;
        }
    }
    int rc = pthread_create(&tid, &attr, function, argument);
    pthread_attr_destroy(&attr);
    return rc == 0 ? 0 : -1;
}
}  // namespace

int SdlOS::create(ThreadFunc function, void* argument, int priority, int policy)
{
    pthread_t tid;
    return createThread(tid, function, argument, priority, policy, true);
}

bool SdlThread::start(SdlOS::ThreadFunc function, void* argument, int priority, int policy)
{
    // A thread whose function has already returned still counts as started until join, because
    // overwriting mThread would lose the handle needed to reclaim it.
    if (mStarted) return false;
    mStarted = createThread(mThread, function, argument, priority, policy, false) == 0;
    return mStarted;
}

void SdlThread::join()
{
    if (!mStarted) return;
    // Cleared before the wait, so the destructor's join after an explicit one does nothing and
    // never uses the handle twice.
    mStarted = false;
    if (pthread_equal(mThread, pthread_self()))
        pthread_detach(mThread);
    else
        pthread_join(mThread, nullptr);
}

pthread_t SdlOS::self() { return pthread_self(); }
long SdlOS::threadId() { return static_cast<long>(syscall(SYS_gettid)); }
namespace {
// The scheduling attributes of a thread as the kernel reads and writes them.
struct SchedAttr {
    // The kernel tells from this size which layout the caller uses, so field order and widths must
    // stay as the kernel defines them.
    uint32_t size = sizeof(SchedAttr);
    uint32_t policy = 0;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime = 0;   // for a fair thread: the turn it asks for
    uint64_t deadline = 0;
    uint64_t period = 0;
};
}  // namespace

int SdlOS::eventPriorityFor(unsigned long rtLimit)
{
    if (rtLimit == RLIM_INFINITY) return kEventPriority;
    // The cast cannot overflow, as only limits below kEventPriority reach it: 5 gives 5, 0 gives
    // 0, and 40 gives 10.
    return rtLimit >= static_cast<unsigned long>(kEventPriority) ? kEventPriority : static_cast<int>(rtLimit);
}

SdlOS::EventTurns SdlOS::askEventTurns()
{
    EventTurns turns;
    struct rlimit limit {};
    // An unreadable limit is treated as 0, which goes straight to short turns and leaves refused
    // at 0.
    const int priority = getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? eventPriorityFor(limit.rlim_cur) : 0;
    if (priority > 0) {
        struct sched_param param {};
        param.sched_priority = priority;
        if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) {
            turns.realTimePriority = priority;
            return turns;
        }
        // Saved before askShortTurns, whose system calls may overwrite errno.
        turns.refused = errno;
    }
    turns.shortTurnsRefused = askShortTurns();
    return turns;
}

int SdlOS::askShortTurns()
{
    SchedAttr attr;
    // Reading the current attributes first is what keeps the nice value, since the set call below
    // writes the whole structure.
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return errno;
    // 0 here means nothing was refused, not that short turns are in force; hasShortTurns answers
    // that.
    if (attr.policy != SCHED_OTHER) return 0;
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = kShortTurnNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0 ? 0 : errno;
}

bool SdlOS::hasShortTurns(int tid)
{
    SchedAttr attr;
    if (syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) != 0) return false;
    return attr.policy == SCHED_OTHER && attr.runtime == kShortTurnNs;
}

void SdlOS::yield() { sched_yield(); }
unsigned int SdlOS::sleep(unsigned int seconds)
{
    // The unqualified call below resolves to SdlOS::nanosleep, which resumes after signals, so the
    // result is 0 or, on failure, the full count.
    const struct timespec whole = {static_cast<time_t>(seconds), 0};
    return nanosleep(&whole, nullptr) == 0 ? 0 : seconds;
}

int SdlOS::nanosleep(const struct timespec* request, struct timespec* remaining)
{
    // Until a point on the monotonic clock, so that a sleep taken up again
    // after a handler does not drift.
    struct timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    // Stays in place when the request fails the check below, so a null or out-of-range request
    // fails without sleeping.
    int rc = EINVAL;
    if (request && request->tv_sec >= 0 && request->tv_nsec >= 0 && request->tv_nsec < 1000000000L) {
        until.tv_sec += request->tv_sec;
        until.tv_nsec += request->tv_nsec;
        // Both parts are under a second, so one carry is enough: 600000000 + 700000000 becomes one
        // second and 300000000.
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        // clock_nanosleep returns its error instead of setting errno, hence the assignment to
        // errno further down.
        while ((rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) == EINTR) {
        }
    }
    if (rc == 0) {
        if (remaining) *remaining = {};
        return 0;
    }
    if (remaining && request) *remaining = *request;
    errno = rc;
    return -1;
}

SdlMutexBase::SdlMutexBase(bool recursive) : mRecursive(recursive)
{
    pthread_mutexattr_init(&mAttr);
    pthread_mutexattr_settype(&mAttr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(&mMutex, &mAttr);
}

SdlMutexBase::~SdlMutexBase()
{
    pthread_mutex_destroy(&mMutex);
    pthread_mutexattr_destroy(&mAttr);
}

void SdlSpinLockBase::waitUntilFree()
{
    // A holder that runs lets go within the spins; one that was preempted
    // needs the core, which the yields and then the naps give it.
    constexpr int kSpins = 128, kYields = 64;
    // Only watches the flag, without claiming it: lock() must still win its exchange, and comes
    // back here if another thread got in first. Looks 0 to 127 spin, 128 to 191 yield, and later
    // ones nap for 50 microseconds each.
    for (int look = 0; mHeld.load(std::memory_order_relaxed); ++look) {
        if (look < kSpins) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else if (look < kSpins + kYields) {
            sched_yield();
        } else {
            struct timespec nap{0, 50000};
            ::nanosleep(&nap, nullptr);
        }
    }
}

SdlConditionBase::SdlConditionBase(bool recursive) : mRecursive(recursive)
{
    pthread_mutexattr_init(&mAttr);
    pthread_mutexattr_settype(&mAttr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(&mMutex, &mAttr);
    pthread_condattr_t cattr;
    pthread_condattr_init(&cattr);
    // Must be the same clock timedWait reads, or its deadlines would be measured against unrelated
    // time.
    pthread_condattr_setclock(&cattr, CLOCK_MONOTONIC);
    pthread_cond_init(&mCond, &cattr);
    pthread_condattr_destroy(&cattr);
}

SdlConditionBase::~SdlConditionBase()
{
    pthread_cond_destroy(&mCond);
    pthread_mutex_destroy(&mMutex);
    pthread_mutexattr_destroy(&mAttr);
}

// The caller must hold the mutex, which is released during the wait and held again on return.
// Wake-ups can be spurious, so 0 does not prove the awaited condition; check it again. For 2500 ms
// from a clock at 700000000 ns, the sum is 2 s and 1200000000 ns, carried to 3 s and 200000000 ns.
int SdlConditionBase::timedWait(long milliseconds)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return pthread_cond_timedwait(&mCond, &mMutex, &ts);
}

// Blocks until the lock is free. The holding thread may enter again, and each entry needs its own
// Release, which CScopedMutex pairs by scope.
void CSimpleMutex::WaitThenSet()
{
    if (InstanceMutex.acquire() != 0) {
        std::fputs("CSimpleMutex::WaitThenSet InstanceMutex.acquire error\n", stdout);
        std::fflush(stdout);
    }
}

void CSimpleMutex::Release()
{
    if (InstanceMutex.release() != 0) {
        std::fputs("CSimpleMutex::Release InstanceMutex.release error\n", stdout);
        std::fflush(stdout);
    }
}
