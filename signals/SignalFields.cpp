#include "signals/SignalFields.h"

#include <cstdio>

#include "Utilities/ZQUtf8.h"

namespace CtiSig {

void putCounted(SdlByteWriter& w, const char* data, size_t n)
{
    w.put32(static_cast<uint32_t>(n));
    w.putBytes(data, n);
}

bool getCounted(SdlByteReader& r, std::string& bytes)
{
    uint32_t n;
    if (!r.get32(n) || n > r.remaining()) return false;
    bytes.assign(n, '\0');
    return r.getBytes(bytes.data(), n);
}

std::string wideToUTF8(const std::wstring& text) { return ZQUtf8::toUTF8(text); }
std::wstring utf8ToWide(const std::string& text) { return ZQUtf8::toUCS2(text); }

std::string wideTraceText(const wchar_t* text, size_t length)
{
    if (length == 0) return std::string();
    if (static_cast<uint32_t>(text[0]) < 128) return ZQUtf8::toUTF8(std::wstring(text, length));
    std::string out;
    char item[16];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(item, sizeof item, "0x%x ", static_cast<unsigned>(text[i]));
        out += item;
    }
    return out;
}

}  // namespace CtiSig
