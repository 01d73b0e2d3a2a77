#include "Utilities/ZQUtf8.h"

#include <cstdint>
#include <cwchar>

namespace ZQUtf8 {

namespace {

bool isScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void append(std::string& out, uint32_t c)
{
    if (!isScalar(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string toUTF8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) append(out, static_cast<uint32_t>(w));
    return out;
}

std::string toUTF8(const wchar_t* text)
{
    return text ? toUTF8(std::wstring(text)) : std::string();
}

std::wstring toUCS2(const std::string& text)
{
    std::wstring out;
    toUCS2(text, out, text.size());
    return out;
}

void toUCS2(std::string_view text, std::wstring& out, size_t most)
{
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n && out.size() < most) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int need;
        uint32_t c;
        unsigned char lo = 0x80, hi = 0xBF;   // range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) { need = 1; c = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) {
            need = 2; c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3; c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            unsigned char cb = s[j];
            unsigned char l = got == 0 ? lo : 0x80, h = got == 0 ? hi : 0xBF;
            if (cb < l || cb > h) break;
            c = (c << 6) | (cb & 0x3F);
            ++j;
            ++got;
        }
        out.push_back(got == need ? static_cast<wchar_t>(c) : kReplacement);
        i = j;
    }
}

std::wstring toUCS2(const char* text)
{
    return text ? toUCS2(std::string(text)) : std::wstring();
}

}  // namespace ZQUtf8
