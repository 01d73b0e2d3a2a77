#include "Sdl/runtime/SdlSignalPool.h"

#include <cstdint>
#include <new>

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

namespace {
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 16;                // blocks of up to 1 KB are kept
constexpr std::size_t kKeptBytes = 64 * 1024;      // per thread

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so it stays usable while the thread ends; the
// keeper below empties it and closes it then.
struct ThreadBlocks {
    FreeBlock* head[kClasses];
    std::size_t keptBytes;
    bool keeperArmed;
    bool closed;
};
thread_local ThreadBlocks tBlocks{};

struct Keeper {
    ~Keeper()
    {
        tBlocks.closed = true;
        for (FreeBlock*& head : tBlocks.head) {
            while (head) {
                FreeBlock* b = head;
                SDL_POOL_UNPOISON(b, sizeof(FreeBlock));
                head = b->next;
                ::operator delete(b);
            }
        }
        tBlocks.keptBytes = 0;
    }
};
thread_local Keeper tKeeper;

// The class of a size; kClasses when too large to keep.
std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
std::size_t bytesOf(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }
}  // namespace

void* SdlSignalPool::allocate(std::size_t size)
{
    const std::size_t c = classOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = tBlocks.head[c]) {
        SDL_POOL_UNPOISON(b, bytesOf(c));
        tBlocks.head[c] = b->next;
        tBlocks.keptBytes -= bytesOf(c);
        return b;
    }
    return ::operator new(bytesOf(c));
}

void SdlSignalPool::release(void* block, std::size_t size) noexcept
{
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c >= kClasses || tBlocks.closed || tBlocks.keptBytes + bytesOf(c) > kKeptBytes) {
        ::operator delete(block);
        return;
    }
    if (!tBlocks.keeperArmed) {
        (void)&tKeeper;   // its first use on a thread arranges the emptying at the thread's end
        tBlocks.keeperArmed = true;
    }
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = tBlocks.head[c];
    tBlocks.head[c] = b;
    tBlocks.keptBytes += bytesOf(c);
    SDL_POOL_POISON(b, bytesOf(c));
}
