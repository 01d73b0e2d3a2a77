#include "Sdl/runtime/SdlLogQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

SdlLogQueuePiped::SdlLogQueuePiped(int capacity, bool lifo)
    : mLifo(lifo), mMax(capacity), queue(new void*[static_cast<size_t>(capacity)])
{
    if (pipe(mSignalPipe) != 0) {
        std::printf("Unable to create sdl msg queue pipe. errstring: %s\n", std::strerror(errno));
        mSignalPipe[0] = mSignalPipe[1] = -1;
    }
}

SdlLogQueuePiped::~SdlLogQueuePiped()
{
    running = false;
    wakeup();
    for (int fd : mSignalPipe)
        if (fd >= 0) close(fd);
    delete[] queue;
}

bool SdlLogQueuePiped::put(void* entry)
{
    if (mLifo) {
        if (wr == mMax) return false;
        queue[wr++] = entry;
    } else {
        int next = wr + 1 == mMax ? 0 : wr + 1;
        if (next == rd) return false;
        queue[wr] = entry;
        wr = next;
    }
    mSize = mSize + 1;
    if (mSize > mHWM) mHWM = mSize;
    return true;
}

int SdlLogQueuePiped::enqueueMany(void* const* entries, int n)
{
    if (!running) return 0;
    SdlSpinLockGuard g(lock);
    int done = 0;
    while (done < n && put(entries[done])) ++done;
    return done;
}

bool SdlLogQueuePiped::enqueue(void* entry, bool signal)
{
    if (!running) return false;
    bool wasEmpty;
    {
        SdlSpinLockGuard g(lock);
        wasEmpty = mSize == 0;
        if (!put(entry)) return false;
    }
    if (signal && wasEmpty && mSignalPipe[1] >= 0) {
        int zero = 0;
        ssize_t n = write(mSignalPipe[1], &zero, sizeof zero);
        (void)n;
    }
    return true;
}

void* SdlLogQueuePiped::take(int& size)
{
    void* entry = nullptr;
    dequeueMany(&entry, 1, size);
    return entry;
}

int SdlLogQueuePiped::dequeueMany(void** out, int max, int& size)
{
    if (!running) return 0;
    SdlSpinLockGuard g(lock);
    int n = 0;
    for (; n < max; ++n) {
        if (mLifo ? wr == 0 : rd == wr) break;
        if (mLifo) {
            out[n] = queue[--wr];
        } else {
            out[n] = queue[rd];
            rd = rd + 1 == mMax ? 0 : rd + 1;
        }
    }
    mSize = mSize - n;
    size = mSize;
    return n;
}

void* SdlLogQueuePiped::dequeue(bool wait, int& size)
{
    if (!running) return nullptr;
    for (;;) {
        void* entry = take(size);
        if (entry || !wait || mSignalPipe[0] < 0) return entry;
        int word;
        ssize_t n = read(mSignalPipe[0], &word, sizeof word);
        (void)n;
        if (wake.exchange(false) || !running) return nullptr;
    }
}

void SdlLogQueuePiped::wakeup()
{
    wake = true;
    if (mSignalPipe[1] >= 0) {
        int zero = 0;
        ssize_t n = write(mSignalPipe[1], &zero, sizeof zero);
        (void)n;
    }
}

void SdlLogQueue::initQueue(SdlLogQueueType type)
{
    delete mQueue;
    if (type == kSdlLogQueueLifo)
        mQueue = new SdlLogQueueLifo();
    else
        mQueue = new SdlLogQueueCirc();
}
