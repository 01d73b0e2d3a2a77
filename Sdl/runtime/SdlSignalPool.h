#pragma once
// Storage of signal objects: each thread keeps the blocks of the signals it
// deleted, by size, and hands them to the next signals it creates, so a
// delivery in steady state reaches no allocator. A thread keeps a bounded
// number of bytes; what is beyond goes back to the heap.

#include <cstddef>

namespace SdlSignalPool {
// A zero-filled block, so a member its signal does not set starts at zero.
void* allocate(std::size_t size);
// The same block as it was left, for a signal type that sets every member.
void* allocateUnfilled(std::size_t size);
// Size is the one the block was allocated with.
void release(void* block, std::size_t size) noexcept;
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
}  // namespace SdlSignalPool
