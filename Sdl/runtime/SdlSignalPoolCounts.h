#pragma once
// What the signal pool tells of its own work, for tests and figures.

#include <cstddef>
#include <cstdint>

namespace SdlSignalPool {
// How many blocks this thread has taken from the heap.
std::uint64_t heapTakesOfThisThread();
// The bytes of the blocks this thread keeps.
std::size_t keptBytesOfThisThread();
}  // namespace SdlSignalPool
