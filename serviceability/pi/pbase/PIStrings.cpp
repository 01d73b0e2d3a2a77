/*
 * Converts, hashes and compares the library's texts; do_cast() is the base of the hash and the
 * number parser, so both see '@' for characters that cannot be narrowed.
 */
#include "serviceability/pi/pbase/PIStrings.h"

#include <climits>
#include <cstdlib>
#include <cwctype>
#include <locale>

std::wstring normalizeString(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L' ') out.push_back(c);
    return out;
}

std::string do_cast(const std::wstring& text)
{
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    std::string out(text.size(), '@');
    for (size_t i = 0; i < text.size(); ++i) out[i] = facet.narrow(text[i], '@');
    return out;
}

std::wstring widen(const std::string& text)
{
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    std::wstring out(text.size(), L'@');
    for (size_t i = 0; i < text.size(); ++i) out[i] = facet.widen(text[i]);
    return out;
}

int32_t piNameHash(const std::wstring& name)
{
    uint32_t h = 0;
    // The signed char step gives the same hash whether or not plain char is signed; "AB" gives 65
    // * 31 + 66 = 2081.
    for (char c : do_cast(name)) h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return static_cast<int32_t>(h);
}

std::wstring boundedWide(const wchar_t* text, size_t capacity)
{
    if (text == nullptr) return std::wstring();
    // The loop tests capacity before it reads, so a buffer without a NUL is not overrun.
    size_t n = 0;
    while (n < capacity && text[n] != L'\0') ++n;
    return std::wstring(text, n);
}

bool piEqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

int32_t piDecimal(const std::wstring& text)
{
    const std::string narrow = do_cast(text);
    // Parsed in 64 bits so that an oversized value can be seen and clamped: 3000000000 gives
    // 2147483647.
    const long long v = std::strtoll(narrow.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
