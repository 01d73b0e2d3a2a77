#pragma once
// A cold object's cache lines asked for at once. An event's handler reads
// a few fields on each line of an object it has not touched for a while;
// fetched as the code reaches them, each miss waits for the one before.
// A prefetch is only a hint: it changes no value and never faults.

#include <cstddef>

namespace objprefetch {

inline constexpr size_t kLine = 64;

// Every line the object's bytes lie on, wherever it starts.
template <class T>
inline void whole(const T* object)
{
    if (!object) return;
    const char* p = reinterpret_cast<const char*>(object);
    for (size_t at = 0; at < sizeof(T); at += kLine) __builtin_prefetch(p + at);
    __builtin_prefetch(p + sizeof(T) - 1);
}

// The first line of a block that may be empty.
inline void first(const void* block)
{
    if (block) __builtin_prefetch(block);
}

}  // namespace objprefetch
