#pragma once
// Storage of signal objects: each thread keeps the blocks of the signals it
// deleted, by size, and hands them to the next signals it creates, so a
// delivery in steady state reaches no allocator. A thread keeps a bounded
// number of bytes; what is beyond goes back to the heap.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SdlSignalPool {
// A zero-filled block, so a member its signal does not set starts at zero.
inline void* allocate(std::size_t size);
// The same block as it was left, for a signal type that sets every member.
inline void* allocateUnfilled(std::size_t size);
// Size is the one the block was allocated with.
inline void release(void* block, std::size_t size) noexcept;
// Gives the heap every block the threads left for each other; for a quiet
// server, after a load. Returns the bytes given back.
std::size_t releaseShared() noexcept;

// What one thread keeps at most, over all sizes: a few chains of the sizes
// it uses most, enough for the signal path at any rate.
constexpr std::size_t kThreadKeepBytes = 1 << 20;
// What the depot the threads share keeps at most, over all sizes: after a
// burst, what is beyond goes back to the heap at once.
constexpr std::size_t kDepotKeepBytes = 2 << 20;

// Asks every thread to give the blocks it keeps to the heap. Each does so
// itself, when it next makes or deletes a signal (or calls flushIfAsked),
// so no thread touches another's blocks; for a quiet server, after a load.
void askFlush() noexcept;
void flushIfAsked() noexcept;

// What the pool keeps now, and what threads' flushes gave back since the
// program started (a total that only grows).
struct Kept {
    std::size_t threads = 0;        // threads that keep blocks
    std::size_t threadBytes = 0;
    std::size_t mostByAThread = 0;
    std::size_t depotBytes = 0;
    std::size_t flushedBytes = 0;
};
Kept kept();

// A thread's own blocks, which only it touches: the take and release of a
// steady state, inline; every edge is the pool's own (SdlSignalPool.cpp).
namespace detail {
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 128;            // blocks of up to 8 KB are kept
constexpr std::size_t kChainBytes = 64 * 1024;   // a chain moved at once holds about this much
constexpr std::size_t kMaxChainBlocks = 32;
constexpr std::size_t kMinChainBlocks = 4;

constexpr std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
constexpr std::size_t bytesOf(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }
// The blocks of a chain by class, worked out once: no division on the signal path.
struct ChainBlocks {
    std::size_t of[kClasses];
    constexpr ChainBlocks() : of()
    {
        for (std::size_t c = 0; c < kClasses; ++c) {
            const std::size_t n = kChainBytes / ((c + 1) * kGrain);
            of[c] = n < kMinChainBlocks ? kMinChainBlocks : n > kMaxChainBlocks ? kMaxChainBlocks : n;
        }
    }
};
inline constexpr ChainBlocks kChainBlocksOf;
constexpr std::size_t chainBlocks(std::size_t sizeClass) { return kChainBlocksOf.of[sizeClass]; }

// A kept block; the first of a chain also knows the chain's length.
struct FreeBlock {
    FreeBlock* next;
    FreeBlock* nextChain;
    std::size_t count;
};
static_assert(sizeof(FreeBlock) <= kGrain);

// One class of a thread: the list it hands out from and one full chain in
// reserve, so a thread that frees and makes signals by turns at a chain's
// edge does not go to the depot each time.
struct ThreadClass {
    FreeBlock* head;
    std::size_t count;
    FreeBlock* spare;
    std::size_t spareCount;
};

// A count of flushes asked never reaches it.
constexpr std::uint64_t kNotOpen = ~std::uint64_t{0};

// Trivially destructible, so it stays usable while the thread ends; the
// pool's keeper empties it and closes it then. Only its own thread touches
// its blocks; others read its kept bytes, for figures.
struct ThreadBlocks {
    ThreadClass cls[kClasses];
    std::atomic<std::size_t> keptBytes;
    std::uint64_t heapTakes;
    // The last flush asked that this thread has made; kNotOpen before the
    // thread first keeps a block and once it closed, so one compare with
    // the flushes asked tells the inline paths all three.
    std::uint64_t flushSeen = kNotOpen;
    ThreadBlocks* nextOwner;
    ThreadBlocks* prevOwner;
    bool keeperArmed;
    bool closed;
};
extern constinit thread_local ThreadBlocks tBlocks;
// A flush is asked by bumping the count; each thread compares it with the
// last it made when it next makes or deletes a signal.
extern constinit std::atomic<std::uint64_t> gFlushesAsked;

void* takeSlow(std::size_t size, bool zeroFill);
void releaseSlow(void* block, std::size_t size) noexcept;

// Under the address sanitizer a kept block is poisoned, so a use after
// delete is still caught until the block is handed out again.
#if defined(__SANITIZE_ADDRESS__)
#define SDL_SIGNAL_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SDL_SIGNAL_POOL_POISON 1
#endif
#endif
#ifdef SDL_SIGNAL_POOL_POISON
#include <sanitizer/asan_interface.h>
#define SDL_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SDL_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SDL_POOL_POISON(p, n) ((void)(p), (void)(n))
#define SDL_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Written by the owning thread alone: a plain load and store, no locked
// instruction on the signal path.
inline void addKept(std::size_t bytes)
{
    tBlocks.keptBytes.store(tBlocks.keptBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}
inline void subKept(std::size_t bytes)
{
    tBlocks.keptBytes.store(tBlocks.keptBytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
}

// The first of a class's list, which the caller knows is there.
[[gnu::always_inline]] inline void* popBlock(ThreadClass& k, std::size_t c, std::size_t size, bool zeroFill)
{
    FreeBlock* b = k.head;
    SDL_POOL_UNPOISON(b, sizeof(FreeBlock));
    k.head = b->next;
    // A block another thread deleted is likely in that thread's cache: ask
    // for the next one now, so the next signal does not wait for its link.
    // A prefetch of null is a no-op, so the end of the list is not tested.
    __builtin_prefetch(k.head, 1);
    --k.count;
    subKept(bytesOf(c));
    SDL_POOL_UNPOISON(b, bytesOf(c));
    return zeroFill ? std::memset(b, 0, size) : b;
}

[[gnu::always_inline]] inline void pushBlock(ThreadClass& k, std::size_t c, void* block)
{
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = k.head;
    k.head = b;
    ++k.count;
    addKept(bytesOf(c));
    SDL_POOL_POISON(b, bytesOf(c));
}

// A block of a class the thread keeps one of, no flush asked: the whole of
// a take in steady state.
[[gnu::always_inline]] inline void* take(std::size_t size, bool zeroFill)
{
    const std::size_t c = classOf(size);
    ThreadBlocks& t = tBlocks;
    if (c < kClasses && t.cls[c].head && gFlushesAsked.load(std::memory_order_relaxed) == t.flushSeen)
        return popBlock(t.cls[c], c, size, zeroFill);
    return takeSlow(size, zeroFill);
}

// A block to a list below its chain and the thread's bound, of a thread
// that keeps blocks and has not closed, no flush asked: the whole of a
// release in steady state.
[[gnu::always_inline]] inline void give(void* block, std::size_t size) noexcept
{
    const std::size_t c = classOf(size);
    ThreadBlocks& t = tBlocks;
    if (block && c < kClasses && gFlushesAsked.load(std::memory_order_relaxed) == t.flushSeen) {
        ThreadClass& k = t.cls[c];
        if (k.count < chainBlocks(c) &&
            t.keptBytes.load(std::memory_order_relaxed) + bytesOf(c) <= kThreadKeepBytes) {
            pushBlock(k, c, block);
            return;
        }
    }
    releaseSlow(block, size);
}
}  // namespace detail

inline void* allocate(std::size_t size) { return detail::take(size, true); }
inline void* allocateUnfilled(std::size_t size) { return detail::take(size, false); }
inline void release(void* block, std::size_t size) noexcept { detail::give(block, size); }
}  // namespace SdlSignalPool
