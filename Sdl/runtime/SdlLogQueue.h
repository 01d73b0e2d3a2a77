#pragma once
// Queues of the system log's line buffers: a ring (oldest first) or a stack
// (newest first) of entry pointers under a briefly spinning lock, with a pipe
// that wakes a waiting reader.

#include <atomic>

#include "Sdl/runtime/SdlOS.h"

enum SdlLogQueueType : int {
    kSdlLogQueueList = 0,
    kSdlLogQueueCirc = 1,
    kSdlLogQueueLifo = 2,
    kSdlLogQueueUdp = 3,
    kSdlLogQueueTcp = 4,
    kSdlLogQueuePipe = 5,
};

class SdlLogQueueBase {
public:
    virtual ~SdlLogQueueBase() = default;
    // False when not running or full. With signal, an empty queue's reader is woken.
    virtual bool enqueue(void* entry, bool signal) = 0;
    // The next entry or null; size gets the entries left.
    virtual void* dequeue(bool wait, int& size) = 0;
    // Up to max entries at once, in queue order, without waiting; their count.
    virtual int dequeueMany(void** out, int max, int& size) = 0;
    // As many of the n entries as there is room for, in order; their count.
    virtual int enqueueMany(void* const* entries, int n) = 0;
    virtual void wakeup() = 0;
    virtual bool empty() = 0;

    volatile int mHWM = 0;
    volatile int mSize = 0;
};

// Ring and stack share everything but the end that is taken.
class SdlLogQueuePiped : public SdlLogQueueBase {
public:
    SdlLogQueuePiped(int capacity, bool lifo);
    ~SdlLogQueuePiped() override;
    SdlLogQueuePiped(const SdlLogQueuePiped&) = delete;
    SdlLogQueuePiped& operator=(const SdlLogQueuePiped&) = delete;

    bool enqueue(void* entry, bool signal) override;
    void* dequeue(bool wait, int& size) override;
    int dequeueMany(void** out, int max, int& size) override;
    int enqueueMany(void* const* entries, int n) override;
    void wakeup() override;
    bool empty() override { return mSize == 0; }
    int capacity() const { return mLifo ? mMax : mMax - 1; }

private:
    void* take(int& size);
    // Under the lock: one entry in, false when full.
    bool put(void* entry);

    int mSignalPipe[2] = {-1, -1};
    std::atomic<bool> wake{false};
    std::atomic<bool> running{true};
    SdlSpinLock lock;
    const bool mLifo;
    const int mMax;
    int rd = 0;
    int wr = 0;   // the stack's top of stack
    void** queue;
};

class SdlLogQueueCirc : public SdlLogQueuePiped {
public:
    static constexpr int kMax = 65536;   // one slot stays free: 65,535 entries
    SdlLogQueueCirc() : SdlLogQueuePiped(kMax, false) {}
};

class SdlLogQueueLifo : public SdlLogQueuePiped {
public:
    static constexpr int kMax = 16384;
    SdlLogQueueLifo() : SdlLogQueuePiped(kMax, true) {}
};

class SdlLogQueue {
public:
    SdlLogQueue() = default;
    ~SdlLogQueue() { delete mQueue; }
    SdlLogQueue(const SdlLogQueue&) = delete;
    SdlLogQueue& operator=(const SdlLogQueue&) = delete;

    // kSdlLogQueueLifo makes a stack, every other kind a ring.
    void initQueue(SdlLogQueueType type);
    SdlLogQueueBase* queue() { return mQueue; }

private:
    SdlLogQueueBase* mQueue = nullptr;
};
