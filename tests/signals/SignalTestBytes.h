#pragma once
// Bytes packed by hand for the wire-form tests, little-endian.

#include <cstdint>
#include <cstring>
#include <string>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlSignal.h"

class Packed {
public:
    Packed& u8(uint8_t v)
    {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    Packed& u16(uint16_t v) { return u8(v & 0xff).u8(v >> 8); }
    Packed& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    Packed& zeros(size_t n)
    {
        b.append(n, '\0');
        return *this;
    }
    Packed& bytes(const std::string& s)
    {
        b += s;
        return *this;
    }
    // Length word and the characters, no terminator.
    Packed& counted(const std::string& s) { return u32(static_cast<uint32_t>(s.size())).bytes(s); }
    // A fixed-capacity text of capacity n in a raw image.
    Packed& fixedText(const std::string& s, size_t capacity)
    {
        u32(static_cast<uint32_t>(s.size())).bytes(s);
        size_t room = (4 + capacity + 1 + 3) / 4 * 4 - 4;
        return zeros(room - s.size());
    }
    // A wide text of capacity n in a raw image.
    Packed& wideText(const std::wstring& s, size_t capacity)
    {
        u32(static_cast<uint32_t>(s.size()));
        for (wchar_t c : s) u32(static_cast<uint32_t>(c));
        return zeros(4 * (capacity + 1 - s.size()));
    }
    // Header image of a signal with a null tag, null addresses and the priority.
    Packed& header(uint32_t priority) { return zeros(132).u32(priority).u32(0); }

    size_t size() const { return b.size(); }
    std::string b;
};

inline uint32_t le32(const std::string& b, size_t at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// A signal's byte form.
inline std::string bytesOf(const SdlSignal& s)
{
    SdlByteWriter w;
    s.insert(w);
    return w.bytes();
}
