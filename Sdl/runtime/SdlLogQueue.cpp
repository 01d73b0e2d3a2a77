#include "Sdl/runtime/SdlLogQueue.h"

#include <sched.h>

namespace {
// A wait for another thread to leave a cell: a few pauses, then yields.
void backOff(int look)
{
#if defined(__x86_64__) || defined(__i386__)
    if (look < 64) {
        __builtin_ia32_pause();
        return;
    }
#endif
    sched_yield();
}
}  // namespace

SdlLogRing::SdlLogRing(unsigned capacity)
{
    size_t n = 2;
    while (n < capacity) n <<= 1;
    mMask = n - 1;
    mCells = new Cell[n];
    for (size_t i = 0; i < n; ++i) {
        mCells[i].ready.store(i, std::memory_order_relaxed);
        mCells[i].entry = nullptr;
    }
}

SdlLogRing::~SdlLogRing() { delete[] mCells; }

// A cell is ready for the put at position p when it holds p, and for the take
// at p when it holds p + 1; a take leaves it ready for the put one lap later.
// The claims are sequentially consistent, so that a reader of size() who then
// reads a flag the taker raised before its take sees either the entry or the flag.
bool SdlLogRing::put(void* entry)
{
    size_t at = mPutAt.load(std::memory_order_relaxed);
    for (;;) {
        Cell& c = mCells[at & mMask];
        const size_t ready = c.ready.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(ready - at);
        if (lag == 0) {
            if (mPutAt.compare_exchange_weak(at, at + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
                c.entry = entry;
                c.ready.store(at + 1, std::memory_order_release);
                return true;
            }
        } else if (lag < 0) {
            return false;
        } else {
            at = mPutAt.load(std::memory_order_relaxed);
        }
    }
}

void SdlLogRing::putSurely(void* entry)
{
    for (int look = 0; !put(entry); ++look) backOff(look);
}

void* SdlLogRing::take()
{
    size_t at = mTakeAt.load(std::memory_order_relaxed);
    for (;;) {
        Cell& c = mCells[at & mMask];
        const size_t ready = c.ready.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(ready - (at + 1));
        if (lag == 0) {
            if (mTakeAt.compare_exchange_weak(at, at + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
                void* entry = c.entry;
                c.ready.store(at + mMask + 1, std::memory_order_release);
                return entry;
            }
        } else if (lag < 0) {
            return nullptr;
        } else {
            at = mTakeAt.load(std::memory_order_relaxed);
        }
    }
}

// A run of cells ready for the positions from `at` cannot change before the
// claim of `at` succeeds: only the holder of a position's claim writes its cell.
int SdlLogRing::takeMany(void** out, int max)
{
    if (max <= 0) return 0;
    size_t at = mTakeAt.load(std::memory_order_relaxed);
    for (;;) {
        int n = 0;
        while (n < max && mCells[(at + n) & mMask].ready.load(std::memory_order_acquire) == at + n + 1) ++n;
        if (n == 0) {
            const size_t ready = mCells[at & mMask].ready.load(std::memory_order_acquire);
            if (static_cast<std::ptrdiff_t>(ready - (at + 1)) < 0) return 0;
            at = mTakeAt.load(std::memory_order_relaxed);
            continue;
        }
        if (!mTakeAt.compare_exchange_weak(at, at + n, std::memory_order_seq_cst, std::memory_order_relaxed))
            continue;
        for (int i = 0; i < n; ++i) {
            Cell& c = mCells[(at + i) & mMask];
            out[i] = c.entry;
            c.ready.store(at + i + mMask + 1, std::memory_order_release);
        }
        return n;
    }
}

int SdlLogRing::putMany(void* const* entries, int count)
{
    if (count <= 0) return 0;
    size_t at = mPutAt.load(std::memory_order_relaxed);
    for (;;) {
        int n = 0;
        while (n < count && mCells[(at + n) & mMask].ready.load(std::memory_order_acquire) == at + n) ++n;
        if (n == 0) {
            const size_t ready = mCells[at & mMask].ready.load(std::memory_order_acquire);
            if (static_cast<std::ptrdiff_t>(ready - at) < 0) return 0;
            at = mPutAt.load(std::memory_order_relaxed);
            continue;
        }
        if (!mPutAt.compare_exchange_weak(at, at + n, std::memory_order_seq_cst, std::memory_order_relaxed)) continue;
        for (int i = 0; i < n; ++i) {
            Cell& c = mCells[(at + i) & mMask];
            c.entry = entries[i];
            c.ready.store(at + i + 1, std::memory_order_release);
        }
        return n;
    }
}

void SdlLogRing::putManySurely(void* const* entries, int n)
{
    for (int look = 0; n > 0; ++look) {
        const int put = putMany(entries, n);
        entries += put;
        n -= put;
        if (n > 0 && put == 0) backOff(look);
    }
}

int SdlLogRing::size() const
{
    const size_t taken = mTakeAt.load(std::memory_order_seq_cst);
    const size_t put = mPutAt.load(std::memory_order_seq_cst);
    return put > taken ? static_cast<int>(put - taken) : 0;
}
