/*
 * Implements the helpers shared by the fixed-capacity value templates. The stream pair writes and
 * reads a count followed by raw elements; the reader consumes even what it cannot store, so the
 * next value starts at the right place. The others wipe secrets and format wide text for traces.
 */
#include "CtiInterface/CtiInterface_Types.h"

#include <cstring>
#include <vector>

namespace CtiValue {

void wipe(void* data, size_t size)
{
    // Unlike memset, explicit_bzero is not optimised away when the memory is never read again.
    if (data && size) explicit_bzero(data, size);
}

void writeCounted(std::ostream& out, const void* data, uint32_t count, size_t size)
{
    unsigned char word[4];
    for (int i = 0; i < 4; ++i) word[i] = static_cast<unsigned char>((count >> (8 * i)) & 0xFF);
    out.write(reinterpret_cast<const char*>(word), 4);
    if (count) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(count * size));
}

uint32_t readCounted(std::istream& in, void* data, uint32_t capacity, size_t size)
{
    unsigned char word[4];
    if (!in.read(reinterpret_cast<char*>(word), 4)) return 0;
    uint32_t count = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
    uint32_t kept = std::min(count, capacity);
    // On a short read only whole elements count: 10 bytes of 4-byte elements give 2.
    if (kept && !in.read(static_cast<char*>(data), static_cast<std::streamsize>(kept * size)))
        return static_cast<uint32_t>(in.gcount() / size);
    // Elements beyond the capacity are skipped in bounded steps.
    uint64_t rest = static_cast<uint64_t>(count - kept) * size;
    char scratch[512];
    while (rest > 0 && in) {
        std::streamsize step = static_cast<std::streamsize>(std::min<uint64_t>(rest, sizeof(scratch)));
        in.read(scratch, step);
        rest -= static_cast<uint64_t>(in.gcount());
        if (in.gcount() < step) break;
    }
    return kept;
}

std::string wideTraceForm(const wchar_t* text, uint32_t length, bool always)
{
    // Only the first character decides, so empty text also takes this branch.
    if (always || static_cast<uint32_t>(text[0]) <= 0x7F) return ZQUtf8::toUTF8(std::wstring(text, wcsnlen(text, length)));
    std::string out;
    char item[16];
    for (uint32_t i = 0; i < length; ++i) {
        std::snprintf(item, sizeof(item), " 0x%x", static_cast<unsigned>(text[i]));
        out += item;
    }
    return out;
}

}  // namespace CtiValue
