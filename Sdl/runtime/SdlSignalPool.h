#pragma once
// Storage of signal objects: each thread keeps the blocks of the signals it
// deleted, by size, and hands them to the next signals it creates, so a
// delivery in steady state reaches no allocator. A thread keeps a bounded
// number of bytes; what is beyond goes back to the heap.

#include <cstddef>

namespace SdlSignalPool {
void* allocate(std::size_t size);
// Size is the one the block was allocated with.
void release(void* block, std::size_t size) noexcept;
// Gives the heap every block the threads left for each other; for a quiet
// server, after a load. Returns the bytes given back.
std::size_t releaseShared() noexcept;
}  // namespace SdlSignalPool
