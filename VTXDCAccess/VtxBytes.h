#pragma once
// Field access to the status tables' mapped bytes at stated offsets,
// little-endian, and bounded text fields: a text of a field of n bytes holds
// at most n - 1 characters and the bytes after its terminator are zero.

#include <cstdint>
#include <cstring>

namespace vtxbytes {

inline int32_t ld32(const uint8_t* base, size_t offset)
{
    int32_t v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}

inline void st32(uint8_t* base, size_t offset, int32_t value) { std::memcpy(base + offset, &value, sizeof value); }

inline uint32_t ldu32(const uint8_t* base, size_t offset) { return static_cast<uint32_t>(ld32(base, offset)); }
inline void stu32(uint8_t* base, size_t offset, uint32_t value) { st32(base, offset, static_cast<int32_t>(value)); }

// Copies text into a field of n bytes: cut at n - 1, the rest zero.
inline void putText(uint8_t* field, size_t n, const char* text)
{
    std::memset(field, 0, n);
    if (text == nullptr || n == 0) return;
    const size_t len = strnlen(text, n - 1);
    std::memcpy(field, text, len);
}

// Reads a field of n bytes into out (capacity n): up to its first NUL,
// always terminated.
inline void getText(const uint8_t* field, size_t n, char* out)
{
    const size_t len = strnlen(reinterpret_cast<const char*>(field), n - 1);
    std::memcpy(out, field, len);
    std::memset(out + len, 0, n - len);
}

// Copies a text into a char array of n bytes with the field rule.
inline void setText(char* out, size_t n, const char* text) { putText(reinterpret_cast<uint8_t*>(out), n, text); }

}  // namespace vtxbytes
