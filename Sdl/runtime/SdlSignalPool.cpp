#include "Sdl/runtime/SdlSignalPool.h"
#include "Sdl/runtime/SdlSignalPoolCounts.h"

// What a thread keeps beyond a chain or two of a size goes to a depot shared
// by all threads, where a thread that makes more signals than it deletes (a
// link's reader) takes them back; both are bounded, and what is beyond goes
// back to the heap. A block handed out is zero-filled, so a member a signal
// does not set never carries an earlier signal's value, unless its type
// says it sets every member.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

using namespace SdlSignalPool::detail;

namespace {
constexpr std::size_t kThreadBytes = SdlSignalPool::kThreadKeepBytes;
constexpr std::size_t kDepotBytes = 1024 * 1024;    // kept in the depot, per class
// Kept in the depot over all classes: a chain or two in flight for each
// size that crosses threads, not what a burst left.
constexpr std::size_t kDepotTotalBytes = SdlSignalPool::kDepotKeepBytes;

// A block's links are read and written with its header open; the rest of
// the block stays poisoned while it is kept.
FreeBlock* openHeader(FreeBlock* b)
{
    SDL_POOL_UNPOISON(b, sizeof(FreeBlock));
    return b;
}
void closeHeader(FreeBlock* b) { SDL_POOL_POISON(b, sizeof(FreeBlock)); }

void freeChain(FreeBlock* b)
{
    while (b) {
        FreeBlock* next = openHeader(b)->next;
        ::operator delete(b);
        b = next;
    }
}

// Chains that one thread gave back and another takes: a signal made on one
// thread and deleted on another comes back to the first without the heap.
// Never destroyed, so a thread that ends after the program's statics still
// finds it.
class Depot {
public:
    // False when the class holds its bound already; the caller frees the
    // chain. Over the bound of all classes, chains of other classes go to
    // the heap first: the sizes that flow now keep their way back, and what
    // a burst of other sizes left does not stay.
    bool put(std::size_t c, FreeBlock* chain, std::size_t count)
    {
        Shelf& s = shelves[c];
        const std::size_t bytes = count * bytesOf(c);
        if (bytes > kDepotTotalBytes) return false;
        if (total.load(std::memory_order_relaxed) + bytes > kDepotTotalBytes) makeRoom(c, bytes);
        std::lock_guard<std::mutex> lock(s.guard);
        if (s.bytes + bytes > kDepotBytes) return false;
        if (total.fetch_add(bytes, std::memory_order_relaxed) + bytes > kDepotTotalBytes) {
            total.fetch_sub(bytes, std::memory_order_relaxed);
            return false;
        }
        openHeader(chain)->nextChain = s.chains;
        chain->count = count;
        closeHeader(chain);
        s.chains = chain;
        s.bytes += count * bytesOf(c);
        return true;
    }
    FreeBlock* take(std::size_t c, std::size_t& count)
    {
        Shelf& s = shelves[c];
        std::lock_guard<std::mutex> lock(s.guard);
        FreeBlock* chain = s.chains;
        if (!chain) return nullptr;
        openHeader(chain);
        s.chains = chain->nextChain;
        count = chain->count;
        closeHeader(chain);
        s.bytes -= count * bytesOf(c);
        total.fetch_sub(count * bytesOf(c), std::memory_order_relaxed);
        return chain;
    }

    // At the program's end, so a leak check finds no block the depot kept
    // (the links between kept blocks lie in poisoned memory it does not
    // read), and when a quiet server gives its load's blocks back.
    std::size_t clear()
    {
        std::size_t freed = 0;
        for (std::size_t c = 0; c < kClasses; ++c) {
            Shelf& s = shelves[c];
            FreeBlock* chains = nullptr;
            {
                std::lock_guard<std::mutex> lock(s.guard);
                chains = s.chains;
                freed += s.bytes;
                total.fetch_sub(s.bytes, std::memory_order_relaxed);
                s.chains = nullptr;
                s.bytes = 0;
            }
            while (FreeBlock* chain = chains) {
                chains = openHeader(chain)->nextChain;
                freeChain(chain);
            }
        }
        return freed;
    }

    // Frees chains of the other classes, one shelf at a time, the next ones
    // after c first, until bytes more fit under the bound of all classes.
    void makeRoom(std::size_t c, std::size_t bytes)
    {
        for (std::size_t i = 1; i < kClasses; ++i) {
            if (total.load(std::memory_order_relaxed) + bytes <= kDepotTotalBytes) return;
            Shelf& other = shelves[(c + i) % kClasses];
            FreeBlock* chains = nullptr;
            {
                std::lock_guard<std::mutex> lock(other.guard);
                chains = other.chains;
                total.fetch_sub(other.bytes, std::memory_order_relaxed);
                other.chains = nullptr;
                other.bytes = 0;
            }
            while (FreeBlock* chain = chains) {
                chains = openHeader(chain)->nextChain;
                freeChain(chain);
            }
        }
    }

    std::size_t bytes()
    {
        std::size_t sum = 0;
        for (Shelf& s : shelves) {
            std::lock_guard<std::mutex> lock(s.guard);
            sum += s.bytes;
        }
        return sum;
    }

private:
    struct Shelf {
        std::mutex guard;
        FreeBlock* chains = nullptr;
        std::size_t bytes = 0;
    };
    Shelf shelves[kClasses];
    std::atomic<std::size_t> total{0};
};
Depot& depot()
{
    static Depot* d = new Depot;
    return *d;
}
// The main thread's keeper runs before the statics' destructors, so what it
// gave the depot is freed here too.
struct DepotEmptier {
    ~DepotEmptier() { depot().clear(); }
} depotEmptier;

}  // namespace

constinit thread_local ThreadBlocks SdlSignalPool::detail::tBlocks{};
constinit std::atomic<std::uint64_t> SdlSignalPool::detail::gFlushesAsked{0};

namespace {
// Every thread that keeps blocks, for the figures. Never destroyed, like
// the depot.
struct Owners {
    std::mutex guard;
    ThreadBlocks* first = nullptr;
};
Owners& owners()
{
    static Owners* o = new Owners;
    return *o;
}

std::atomic<std::uint64_t> gFlushedBytes{0};

void giveToDepot(std::size_t c, FreeBlock* chain, std::size_t count)
{
    if (!chain) return;
    subKept(count * bytesOf(c));
    if (!depot().put(c, chain, count)) freeChain(chain);
}

struct Keeper {
    ~Keeper()
    {
        tBlocks.closed = true;
        tBlocks.flushSeen = kNotOpen;
        for (std::size_t c = 0; c < kClasses; ++c) {
            ThreadClass& k = tBlocks.cls[c];
            giveToDepot(c, k.head, k.count);
            giveToDepot(c, k.spare, k.spareCount);
            k = ThreadClass{};
        }
        tBlocks.keptBytes.store(0, std::memory_order_relaxed);
        Owners& o = owners();
        std::lock_guard<std::mutex> lock(o.guard);
        if (tBlocks.prevOwner) tBlocks.prevOwner->nextOwner = tBlocks.nextOwner;
        else o.first = tBlocks.nextOwner;
        if (tBlocks.nextOwner) tBlocks.nextOwner->prevOwner = tBlocks.prevOwner;
    }
};
thread_local Keeper tKeeper;

void armKeeperNow();
// Called before a thread first keeps a block.
[[gnu::always_inline]] inline void armKeeper()
{
    if (!tBlocks.keeperArmed) armKeeperNow();
}

void armKeeperNow()
{
    (void)&tKeeper;   // its first use on a thread arranges the emptying at the thread's end
    tBlocks.keeperArmed = true;
    tBlocks.flushSeen = gFlushesAsked.load(std::memory_order_relaxed);
    Owners& o = owners();
    std::lock_guard<std::mutex> lock(o.guard);
    tBlocks.nextOwner = o.first;
    if (o.first) o.first->prevOwner = &tBlocks;
    o.first = &tBlocks;
}

// Every block this thread keeps, to the heap: on this thread, so no other
// thread ever touches its lists.
[[gnu::noinline]] void flushThisThread(std::uint64_t asked)
{
    tBlocks.flushSeen = asked;
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < kClasses; ++c) {
        ThreadClass& k = tBlocks.cls[c];
        bytes += (k.count + k.spareCount) * bytesOf(c);
        freeChain(k.head);
        freeChain(k.spare);
        k = ThreadClass{};
    }
    tBlocks.keptBytes.store(0, std::memory_order_relaxed);
    gFlushedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

[[gnu::always_inline]] inline void flushIfAskedHere()
{
    const std::uint64_t asked = gFlushesAsked.load(std::memory_order_relaxed);
    if (asked != tBlocks.flushSeen && tBlocks.keeperArmed && !tBlocks.closed) flushThisThread(asked);
}
}  // namespace

// Every take the inline path leaves: a class the thread keeps none of, a
// flush asked, a block too large to keep.
void* SdlSignalPool::detail::takeSlow(std::size_t size, bool zeroFill)
{
    const std::size_t c = classOf(size);
    if (c >= kClasses) {
        ++tBlocks.heapTakes;
        void* b = ::operator new(size);
        return zeroFill ? std::memset(b, 0, size) : b;
    }
    flushIfAskedHere();
    ThreadClass& k = tBlocks.cls[c];
    if (!k.head) {
        if (k.spare) {
            k.head = k.spare;
            k.count = k.spareCount;
            k.spare = nullptr;
            k.spareCount = 0;
        } else if (!tBlocks.closed) {
            std::size_t count = 0;
            if (FreeBlock* chain = depot().take(c, count)) {
                armKeeper();
                k.head = chain;
                k.count = count;
                addKept(count * bytesOf(c));
            }
        }
        if (!k.head) {
            ++tBlocks.heapTakes;
            void* b = ::operator new(bytesOf(c));
            return zeroFill ? std::memset(b, 0, bytesOf(c)) : b;
        }
    }
    return popBlock(k, c, size, zeroFill);
}
// Every release the inline path leaves.
void SdlSignalPool::detail::releaseSlow(void* block, std::size_t size) noexcept
{
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c >= kClasses || tBlocks.closed) {
        ::operator delete(block);
        return;
    }
    armKeeper();
    flushIfAskedHere();
    ThreadClass& k = tBlocks.cls[c];
    if (k.count >= chainBlocks(c)) {
        giveToDepot(c, k.spare, k.spareCount);
        k.spare = k.head;
        k.spareCount = k.count;
        k.head = nullptr;
        k.count = 0;
    }
    if (tBlocks.keptBytes.load(std::memory_order_relaxed) + bytesOf(c) > kThreadBytes) {
        giveToDepot(c, k.spare, k.spareCount);
        k.spare = nullptr;
        k.spareCount = 0;
        if (tBlocks.keptBytes.load(std::memory_order_relaxed) + bytesOf(c) > kThreadBytes) {
            ::operator delete(block);
            return;
        }
    }
    pushBlock(k, c, block);
}

std::size_t SdlSignalPool::releaseShared() noexcept { return depot().clear(); }

void SdlSignalPool::askFlush() noexcept { gFlushesAsked.fetch_add(1, std::memory_order_relaxed); }

void SdlSignalPool::flushIfAsked() noexcept { flushIfAskedHere(); }

SdlSignalPool::Kept SdlSignalPool::kept()
{
    Kept k;
    k.depotBytes = depot().bytes();
    k.flushedBytes = gFlushedBytes.load(std::memory_order_relaxed);
    Owners& o = owners();
    std::lock_guard<std::mutex> lock(o.guard);
    for (const ThreadBlocks* t = o.first; t; t = t->nextOwner) {
        const std::size_t bytes = t->keptBytes.load(std::memory_order_relaxed);
        ++k.threads;
        k.threadBytes += bytes;
        if (bytes > k.mostByAThread) k.mostByAThread = bytes;
    }
    return k;
}

std::uint64_t SdlSignalPool::heapTakesOfThisThread() { return tBlocks.heapTakes; }

std::size_t SdlSignalPool::keptBytesOfThisThread() { return tBlocks.keptBytes.load(std::memory_order_relaxed); }
