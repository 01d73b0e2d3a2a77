#include "CtiInterface/CtiInterface_BaseTypes.h"

#include <algorithm>
#include <cstdio>

#include "Utilities/ZQUtf8.h"

namespace CtiBase {

void writeText(std::ostream& out, const std::string& bytes)
{
    uint32_t n = static_cast<uint32_t>(bytes.size());
    unsigned char word[4];
    for (int i = 0; i < 4; ++i) word[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xFF);
    out.write(reinterpret_cast<const char*>(word), 4);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(std::istream& in, size_t capacity)
{
    unsigned char word[4];
    if (!in.read(reinterpret_cast<char*>(word), 4)) return std::string();
    uint32_t n = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
    std::string kept;
    char scratch[512];
    uint64_t rest = n;
    while (rest > 0 && in) {
        std::streamsize step = static_cast<std::streamsize>(std::min<uint64_t>(rest, sizeof(scratch)));
        in.read(scratch, step);
        std::streamsize got = in.gcount();
        if (kept.size() < capacity) kept.append(scratch, std::min<size_t>(static_cast<size_t>(got), capacity - kept.size()));
        rest -= static_cast<uint64_t>(got);
        if (got < step) break;
    }
    return kept;
}

std::string wideToUTF8(const std::wstring& text) { return ZQUtf8::toUTF8(text); }

std::wstring utf8ToWide(const std::string& text) { return ZQUtf8::toUCS2(text); }

std::string wideTraceForm(const std::wstring& text, bool always)
{
    if (always || text.empty() || static_cast<uint32_t>(text[0]) <= 0x7F) return ZQUtf8::toUTF8(text);
    std::string out;
    char item[16];
    for (wchar_t c : text) {
        std::snprintf(item, sizeof(item), " 0x%x", static_cast<unsigned>(c));
        out += item;
    }
    return out;
}

}  // namespace CtiBase
