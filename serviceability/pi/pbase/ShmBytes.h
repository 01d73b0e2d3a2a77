#pragma once
// Field access to shared-memory bytes at stated offsets: 32-bit words are
// loaded and stored whole (relaxed atomics), so a reader never sees a torn
// value; no C++ object is ever placed over a mapping.

#include <cstdint>
#include <cstring>

namespace pishm {

inline uint32_t ld32(const void* base, size_t offset)
{
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(base) + offset),
                           __ATOMIC_RELAXED);
}

inline void st32(void* base, size_t offset, uint32_t value)
{
    __atomic_store_n(reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(base) + offset), value,
                     __ATOMIC_RELAXED);
}

inline uint32_t add32(void* base, size_t offset, uint32_t delta)
{
    return __atomic_add_fetch(reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(base) + offset), delta,
                              __ATOMIC_RELAXED);
}

inline uint16_t ld16(const void* base, size_t offset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + offset, sizeof v);
    return v;
}

inline void st16(void* base, size_t offset, uint16_t value)
{
    std::memcpy(static_cast<unsigned char*>(base) + offset, &value, sizeof value);
}

inline uint8_t ld8(const void* base, size_t offset) { return static_cast<const unsigned char*>(base)[offset]; }

inline void st8(void* base, size_t offset, uint8_t value) { static_cast<unsigned char*>(base)[offset] = value; }

}  // namespace pishm
