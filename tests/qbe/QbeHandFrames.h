/*
 * Packs a frame as a 32-byte header, a zeroed fixed part and items appended behind it, which
 * references in the fixed part or in other items point to. Offsets count from the frame's first
 * byte. Each appended item brings the header's lengths up to date, so a frame needs no closing
 * call. The helpers at the end read words and texts back from a built buffer and record trace
 * lines.
 */
#pragma once
// Frames packed by hand for the codec tests: words at stated offsets, items
// appended to the variable part, little-endian, independent of the builder.

#include <cstdint>
#include <string>
#include <vector>

#include "qbe/QbeFrame.h"
#include "qbe/QbeTrace.h"

struct HandFrame {
    std::vector<uint8_t> b;
    uint32_t fixedSize;

    HandFrame(uint32_t pdu, uint32_t fixed, uint32_t version = 0x100000) : b(32 + fixed, 0), fixedSize(fixed)
    {
        word(8, 0xFFFFDDDD);
        word(12, version);
        word(16, pdu);
        word(20, 32);
        word(24, fixed);
        seal();
    }
    // Overwrites in place, or grows the frame with zeros when off lies past its end. Growing does
    // not touch the header's lengths; they follow at the next seal().
    void word(uint32_t off, uint32_t v)
    {
        if (b.size() < off + 4) b.resize(off + 4, 0);
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t item(const void* data, size_t n)
    {
        uint32_t at = static_cast<uint32_t>(b.size());
        const auto* p = static_cast<const uint8_t*>(data);
        b.insert(b.end(), p, p + n);
        seal();
        return at;
    }
    // An 8-bit text with its NUL (size = length + 1), or with the size given.
    void text(uint32_t refOff, const std::string& s) { ref(refOff, item(s.c_str(), s.size() + 1), s.size() + 1); }
    // The size goes into the reference as given and may differ from the bytes appended; no NUL is
    // added.
    void textSized(uint32_t refOff, const std::string& bytes, uint32_t size)
    {
        ref(refOff, item(bytes.data(), bytes.size()), size);
    }
    void bytes(uint32_t refOff, const std::string& raw) { ref(refOff, item(raw.data(), raw.size()), raw.size()); }
    // A wide text of count units (zero unit included).
    void wide(uint32_t refOff, const std::u16string& s, uint32_t count)
    {
        std::string raw;
        for (char16_t c : s) {
            raw.push_back(static_cast<char>(c & 0xFF));
            raw.push_back(static_cast<char>(c >> 8));
        }
        // The zero unit is always appended and counts in the byte size, while count is stored as
        // the caller gives it: "ab" with count 3 gives size 6, count 3, element size 2.
        raw.append(2, '\0');
        uint32_t at = item(raw.data(), raw.size());
        ref(refOff, at, raw.size());
        word(refOff + 8, count);
        word(refOff + 12, 2);
    }
    void words(uint32_t refOff, const std::vector<uint32_t>& ws, uint32_t fixedOfStruct)
    {
        std::string raw;
        for (uint32_t w : ws)
            for (int i = 0; i < 4; ++i) raw.push_back(static_cast<char>(w >> (8 * i)));
        ref(refOff, item(raw.data(), raw.size()), raw.size());
        word(refOff + 8, fixedOfStruct);
    }
    void ref(uint32_t refOff, uint32_t at, size_t size)
    {
        word(refOff, at);
        word(refOff + 4, static_cast<uint32_t>(size));
    }
    void seal()
    {
        // The length leaves out the 8-byte prefix. With a fixed part of 8 and a 5-byte item, n is
        // 45, the length 37 and the variable size 5. The frame must never be shorter than header
        // and fixed part, or the unsigned subtraction wraps.
        uint32_t n = static_cast<uint32_t>(b.size());
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>((n - 8) >> (8 * i));
        uint32_t var = n - 32 - fixedSize;
        for (int i = 0; i < 4; ++i) b[28 + i] = static_cast<uint8_t>(var >> (8 * i));
    }
    const uint8_t* data() const { return b.data(); }
    size_t size() const { return b.size(); }
};

inline uint32_t wordAt(const CCtiInterfaceMsgBuffer& out, uint32_t off) { return Qbe::load32(out.mBuffer + off); }
// The text an outgoing reference at refOff points to (size includes the NUL).
inline std::string textAt(const CCtiInterfaceMsgBuffer& out, uint32_t refOff)
{
    uint32_t at = wordAt(out, refOff), size = wordAt(out, refOff + 4);
    // Tells an absent text from an empty one, which has size 1 and comes back as a single NUL.
    if (size == 0) return "<none>";
    return std::string(reinterpret_cast<const char*>(out.mBuffer + at), size);
}

// Collects the codec's trace lines while it lives.
struct TraceRecorder {
    static std::vector<std::string>& lines()
    {
        // Static because the sink's lambda captures nothing. All recorders share these lines and
        // the one sink, so only one should live at a time: a second clears the lines, and the end
        // of either removes the sink.
        static std::vector<std::string> l;
        return l;
    }
    TraceRecorder()
    {
        lines().clear();
        QbeTrace::setSink([](uint32_t, const char* line) { lines().push_back(line); });
    }
    ~TraceRecorder() { QbeTrace::setSink(nullptr); }
    bool has(const std::string& part) const
    {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};
