#pragma once
// Threads and locks of the runtime: every runtime and server class uses these
// instead of calling the platform directly.

#include <pthread.h>
#include <time.h>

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

    static pthread_t self();
    static long threadId();   // kernel thread id
    static void yield();
    static unsigned int sleep(unsigned int seconds);
    static int nanosleep(const struct timespec* request, struct timespec* remaining);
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

// Adaptive mutex: a waiter spins briefly before it sleeps.
class SdlSpinLockBase {
public:
    SdlSpinLockBase();
    ~SdlSpinLockBase();
    SdlSpinLockBase(const SdlSpinLockBase&) = delete;
    SdlSpinLockBase& operator=(const SdlSpinLockBase&) = delete;
    int lock() { return pthread_mutex_lock(&mMutex); }
    int unlock() { return pthread_mutex_unlock(&mMutex); }

private:
    pthread_mutexattr_t mAttr;
    pthread_mutex_t mMutex;
};

class SdlSpinLock : public SdlSpinLockBase {};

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
