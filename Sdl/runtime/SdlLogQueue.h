#pragma once
// The rings that carry the system log's line buffers to the writer and back.

#include <atomic>
#include <cstddef>

// A bounded ring of entry pointers, oldest first, that any number of threads
// put into and take from without a lock: each cell carries the position it
// is ready for, and a taker or giver claims a position by one compare-and-swap.
class SdlLogRing {
public:
    // Room for at least `capacity` entries (rounded up to a power of two).
    explicit SdlLogRing(unsigned capacity);
    ~SdlLogRing();
    SdlLogRing(const SdlLogRing&) = delete;
    SdlLogRing& operator=(const SdlLogRing&) = delete;

    // False when full: all cells hold entries, or the oldest taker has not
    // yet left its cell.
    bool put(void* entry);
    // For a ring that has room for every entry there is: waits out a taker
    // that has not left its cell.
    void putSurely(void* entry);
    // The oldest entry, or null when none is ready.
    void* take();
    // Up to max entries in ring order, claimed at once; their count.
    int takeMany(void** out, int max);
    // Puts the first entries of the n given, in order, claimed at once; how
    // many went in (fewer when the ring fills).
    int putMany(void* const* entries, int n);
    // putMany for a ring that has room for them all.
    void putManySurely(void* const* entries, int n);
    // Entries put and not yet taken (those being put or taken count too).
    int size() const;
    bool empty() const { return size() == 0; }
    int capacity() const { return static_cast<int>(mMask + 1); }

private:
    // The cells lie in zeroed pages of their own, each page taken from the
    // system only once a position reaches it: a ring sized for the busiest
    // moment holds memory for what it has carried. A cell keeps the position
    // it is ready for less its own index, so a zero cell is ready for the
    // first lap's put.
    struct Cell {
        size_t ready;   // read and written through std::atomic_ref
        void* entry;
    };
    size_t readyFor(size_t at) const;
    void setReady(size_t at, size_t position);
    Cell* mCells;
    size_t mMask;
    alignas(64) std::atomic<size_t> mPutAt{0};
    alignas(64) std::atomic<size_t> mTakeAt{0};
};
