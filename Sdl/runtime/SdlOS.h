#pragma once
// Threads and locks of the runtime: every runtime and server class uses these
// instead of calling the platform directly.

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include <ace/Recursive_Thread_Mutex.h>

class SdlOS {
public:
    typedef void* (*ThreadFunc)(void*);

    // Starts a detached thread; 0 on success, -1 on failure.
    // policy 1 is first-in-first-out, 2 round-robin; any other value or
    // priority 0 means no scheduling request.
    static int create(ThreadFunc function, void* argument, int priority, int policy);
    static int create(ThreadFunc function, void* argument, int priority) { return create(function, argument, priority, 1); }
    static int create(ThreadFunc function, void* argument) { return create(function, argument, 0, 0); }

    // The priority actually requested for (priority, policy), for tests and traces:
    // clamped into the policy's range, 0 when no scheduling is requested.
    static int effectivePriority(int priority, int policy);

    // Asks the fair scheduler to give the calling thread short turns
    // (kShortTurnNs): a thread that wakes for short handlings then takes its
    // core as soon as it is woken, where it would wait out the whole turn of
    // whatever else holds the core. Its nice value is kept, and a real-time
    // thread is left as it is. 0, or the error the system refused it with.
    static int askShortTurns();
    // Whether the thread tid runs with the short fair turns askShortTurns gives.
    static bool hasShortTurns(int tid);
    static constexpr uint64_t kShortTurnNs = 100000;   // the least the scheduler takes

    // For a thread that every event crosses (the router's, the links'):
    // the real-time class at kEventPriority (lower when the limit is lower)
    // where the process's real-time limit grants one, as a unit's
    // LimitRTPRIO does; otherwise, or when the system refuses it, short
    // turns. The class is not passed on to children.
    struct EventTurns {
        int realTimePriority = 0;   // granted, 0 when the thread runs fair
        int refused = 0;            // the error a real-time class granted by the limit met
        int shortTurnsRefused = 0;  // the error short turns met, when asked
    };
    static EventTurns askEventTurns();
    static constexpr int kEventPriority = 10;
    // The priority askEventTurns asks for under a real-time limit, 0 for none.
    static int eventPriorityFor(unsigned long rtLimit);

    // A pair of barriers for a flag that one side reads often and the other
    // sets rarely: the reader's is a compiler barrier alone where the system
    // can make every thread of the process pass a full barrier at the
    // setter's request, which the setter's asks for (a full fence each
    // elsewhere). Between a write before one and a read after the other, at
    // least one of the two sides sees the other's write.
    // Should the system refuse the setter's request for good (a filter
    // added later), both sides fall back to the full fence, for the rest of
    // the program.
    static void frequentSideBarrier()
    {
        if (sAsymmetricBarriers.load(std::memory_order_relaxed)) std::atomic_signal_fence(std::memory_order_seq_cst);
        else std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    static void rareSideBarrier();
    static bool asymmetricBarriers() { return sAsymmetricBarriers.load(std::memory_order_relaxed); }
    // The system call the setter's barrier makes (membarrier's command in,
    // 0 when done); the previous one is returned. For tests that refuse it.
    using BarrierCall = long (*)(int command);
    static BarrierCall useBarrierCall(BarrierCall call);
    // Asks the setter's barrier makes of a refusing system before it falls back.
    static constexpr int kBarrierTries = 8;

    static pthread_t self();
    static long threadId();   // kernel thread id
    static void yield();
    // Both sleep their whole time: a signal's handler that runs on the
    // thread meanwhile (a link's readiness notice) does not end them early.
    // nanosleep fails only on a bad request (remaining is then the request).
    static unsigned int sleep(unsigned int seconds);
    static int nanosleep(const struct timespec* request, struct timespec* remaining);

private:
    static std::atomic<bool> sAsymmetricBarriers;
};

// A thread that its owner starts and joins. Runtime threads are never
// detached: an owner's stop returns only when its thread has left, so no
// thread outlives the objects it reads.
class SdlThread {
public:
    SdlThread() = default;
    ~SdlThread() { join(); }
    SdlThread(const SdlThread&) = delete;
    SdlThread& operator=(const SdlThread&) = delete;

    // False when the thread could not start (or one runs already).
    // Scheduling as for SdlOS::create.
    bool start(SdlOS::ThreadFunc function, void* argument, int priority = 0, int policy = 0);
    // Waits for the thread to leave; at once when none runs. Called on the
    // thread itself it lets the thread go instead of deadlocking.
    void join();
    bool started() const { return mStarted; }

private:
    pthread_t mThread{};
    bool mStarted = false;
};

class SdlMutexBase {
public:
    explicit SdlMutexBase(bool recursive);
    ~SdlMutexBase();
    SdlMutexBase(const SdlMutexBase&) = delete;
    SdlMutexBase& operator=(const SdlMutexBase&) = delete;
    int lock() { return pthread_mutex_lock(&mMutex); }
    int unlock() { return pthread_mutex_unlock(&mMutex); }
    int tryLock() { return pthread_mutex_trylock(&mMutex); }
    bool isRecursive() const { return mRecursive; }
    pthread_mutex_t* native() { return &mMutex; }

private:
    bool mRecursive;
    pthread_mutexattr_t mAttr;
    pthread_mutex_t mMutex;
};

class SdlMutex : public SdlMutexBase {
public:
    SdlMutex() : SdlMutexBase(false) {}
};

class SdlRecursiveMutex : public SdlMutexBase {
public:
    SdlRecursiveMutex() : SdlMutexBase(true) {}
};

// A lock for sections of a few hundred nanoseconds that many threads take:
// a waiter spins, then yields, then naps, and never enters the kernel's
// wait queue, so a release costs no wake-up.
class SdlSpinLockBase {
public:
    SdlSpinLockBase() = default;
    SdlSpinLockBase(const SdlSpinLockBase&) = delete;
    SdlSpinLockBase& operator=(const SdlSpinLockBase&) = delete;
    int lock()
    {
        while (mHeld.exchange(true, std::memory_order_acquire)) waitUntilFree();
        return 0;
    }
    int unlock()
    {
        mHeld.store(false, std::memory_order_release);
        return 0;
    }

private:
    void waitUntilFree();
    std::atomic<bool> mHeld{false};
};

class SdlSpinLock : public SdlSpinLockBase {};

// The spin lock taken again by the thread that holds it.
class SdlRecursiveSpinLock {
public:
    int lock()
    {
        const uintptr_t me = self();
        if (mOwner.load(std::memory_order_relaxed) == me) {
            ++mDepth;
            return 0;
        }
        mLock.lock();
        mOwner.store(me, std::memory_order_relaxed);
        mDepth = 1;
        return 0;
    }
    int unlock()
    {
        if (--mDepth == 0) {
            mOwner.store(0, std::memory_order_relaxed);
            mLock.unlock();
        }
        return 0;
    }
    bool heldByMe() const { return mOwner.load(std::memory_order_relaxed) == self(); }

private:
    static uintptr_t self()
    {
        static thread_local char token;
        return reinterpret_cast<uintptr_t>(&token);
    }
    SdlSpinLock mLock;
    std::atomic<uintptr_t> mOwner{0};
    int mDepth = 0;
};

class SdlConditionBase {
public:
    explicit SdlConditionBase(bool recursive);
    ~SdlConditionBase();
    SdlConditionBase(const SdlConditionBase&) = delete;
    SdlConditionBase& operator=(const SdlConditionBase&) = delete;
    int lock() { return pthread_mutex_lock(&mMutex); }
    int unlock() { return pthread_mutex_unlock(&mMutex); }
    int wait() { return pthread_cond_wait(&mCond, &mMutex); }
    // Waits at most the given milliseconds; 0 when signalled, ETIMEDOUT otherwise.
    int timedWait(long milliseconds);
    int signal() { return pthread_cond_signal(&mCond); }
    int broadcast() { return pthread_cond_broadcast(&mCond); }

private:
    bool mRecursive;
    pthread_mutexattr_t mAttr;
    pthread_mutex_t mMutex;
    pthread_cond_t mCond;
};

class SdlCondition : public SdlConditionBase {
public:
    SdlCondition() : SdlConditionBase(false) {}
};

template <class Lock>
class SdlGuard {
public:
    explicit SdlGuard(Lock& l) : mLock(l) { mLock.lock(); }
    ~SdlGuard() { mLock.unlock(); }
    SdlGuard(const SdlGuard&) = delete;
    SdlGuard& operator=(const SdlGuard&) = delete;

private:
    Lock& mLock;
};

typedef SdlGuard<SdlMutex> SdlMutexGuard;
typedef SdlGuard<SdlRecursiveMutex> SdlRecursiveMutexGuard;
typedef SdlGuard<SdlSpinLock> SdlSpinLockGuard;
typedef SdlGuard<SdlRecursiveSpinLock> SdlRecursiveSpinLockGuard;
typedef SdlGuard<SdlConditionBase> SdlConditionGuard;

// The recursive lock of the server's own classes.
class CSimpleMutex {
public:
    CSimpleMutex() = default;
    CSimpleMutex(const CSimpleMutex&) = delete;
    CSimpleMutex& operator=(const CSimpleMutex&) = delete;
    void WaitThenSet();
    void Release();

private:
    ACE_Recursive_Thread_Mutex InstanceMutex;
};

class CScopedMutex {
public:
    explicit CScopedMutex(CSimpleMutex& m) : ScopedMutex(m) { ScopedMutex.WaitThenSet(); }
    ~CScopedMutex() { ScopedMutex.Release(); }
    CScopedMutex(const CScopedMutex&) = delete;
    CScopedMutex& operator=(const CScopedMutex&) = delete;

private:
    CSimpleMutex& ScopedMutex;
};
