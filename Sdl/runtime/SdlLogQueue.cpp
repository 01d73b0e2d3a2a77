#include "Sdl/runtime/SdlLogQueue.h"

#include <sched.h>
#include <sys/mman.h>

#include <new>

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
    void* cells = mmap(nullptr, n * sizeof(Cell), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (cells == MAP_FAILED) throw std::bad_alloc();
    mCells = static_cast<Cell*>(cells);
}

SdlLogRing::~SdlLogRing() { munmap(mCells, (mMask + 1) * sizeof(Cell)); }

size_t SdlLogRing::readyFor(size_t at) const
{
    const size_t i = at & mMask;
    return std::atomic_ref<size_t>(mCells[i].ready).load(std::memory_order_acquire) + i;
}

void SdlLogRing::setReady(size_t at, size_t position)
{
    const size_t i = at & mMask;
    std::atomic_ref<size_t>(mCells[i].ready).store(position - i, std::memory_order_release);
}

// A cell is ready for the put at position p when readyFor(p) is p, and for the
// take at p when it is p + 1; a take leaves it ready for the put one lap later.
// The claims are sequentially consistent, so that a reader of size() who then
// reads a flag the taker raised before its take sees either the entry or the flag.
bool SdlLogRing::put(void* entry)
{
    size_t at = mPutAt.load(std::memory_order_relaxed);
    for (;;) {
        Cell& c = mCells[at & mMask];
        const size_t ready = readyFor(at);
        const auto lag = static_cast<std::ptrdiff_t>(ready - at);
        if (lag == 0) {
            if (mPutAt.compare_exchange_weak(at, at + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
                c.entry = entry;
                setReady(at, at + 1);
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
        const size_t ready = readyFor(at);
        const auto lag = static_cast<std::ptrdiff_t>(ready - (at + 1));
        if (lag == 0) {
            if (mTakeAt.compare_exchange_weak(at, at + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
                void* entry = c.entry;
                setReady(at, at + mMask + 1);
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
        while (n < max && readyFor(at + n) == at + n + 1) ++n;
        if (n == 0) {
            const size_t ready = readyFor(at);
            if (static_cast<std::ptrdiff_t>(ready - (at + 1)) < 0) return 0;
            at = mTakeAt.load(std::memory_order_relaxed);
            continue;
        }
        if (!mTakeAt.compare_exchange_weak(at, at + n, std::memory_order_seq_cst, std::memory_order_relaxed))
            continue;
        for (int i = 0; i < n; ++i) {
            out[i] = mCells[(at + i) & mMask].entry;
            setReady(at + i, at + i + mMask + 1);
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
        while (n < count && readyFor(at + n) == at + n) ++n;
        if (n == 0) {
            const size_t ready = readyFor(at);
            if (static_cast<std::ptrdiff_t>(ready - at) < 0) return 0;
            at = mPutAt.load(std::memory_order_relaxed);
            continue;
        }
        if (!mPutAt.compare_exchange_weak(at, at + n, std::memory_order_seq_cst, std::memory_order_relaxed)) continue;
        for (int i = 0; i < n; ++i) {
            mCells[(at + i) & mMask].entry = entries[i];
            setReady(at + i, at + i + 1);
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
