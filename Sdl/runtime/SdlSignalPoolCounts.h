#pragma once
// What the signal pool tells of its own work, for tests and figures.

#include <cstdint>

namespace SdlSignalPool {
// How many blocks this thread has taken from the heap.
std::uint64_t heapTakesOfThisThread();
}  // namespace SdlSignalPool
