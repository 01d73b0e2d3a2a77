/*
 * Converts text between UTF-8, wide strings and UTF-16, and parses decimal integers. The
 * converters meet at the code point: decodeUTF8 hands each decoded one to a sink supplied by the
 * caller, and appendUTF8 encodes each one on the way back. Malformed text is not reported to the
 * caller; it shows up as U+FFFD in the result.
 */
#include "platform/dbl/DblUtil.h"

#include <charconv>

namespace dbl::util {
namespace {

bool validScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void appendUTF8(std::string& out, char32_t c)
{
    // Replaced before the length is chosen, so a surrogate or a value above 0x10FFFF comes out as
    // the three bytes EF BF BD.
    if (!validScalar(c))
        c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one sequence at text[pos]; advances pos past it, or by one byte
// for an ill-formed sequence (which yields U+FFFD).
char32_t decodeOne(std::string_view text, size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t need;
    char32_t c;
    // Smallest code point that needs this length; a smaller result is overlong, as C0 80, which
    // decodes to 0 where 0x80 is the least.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) { need = 1; c = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; c = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; c = b0 & 0x07; min = 0x10000; }
    else { ++pos; return kReplacementChar; }
    // The lead byte and its need continuation bytes must all be present, so the loop below stays
    // inside the text.
    if (text.size() - pos <= need) {
        ++pos;
        return kReplacementChar;
    }
    for (size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh: E2 41 gives U+FFFD, then 'A'.
            ++pos;
            return kReplacementChar;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || !validScalar(c)) {
        ++pos;
        return kReplacementChar;
    }
    pos += need + 1;
    return c;
}

template <typename Sink>
void decodeUTF8(std::string_view text, Sink sink)
{
    size_t pos = 0;
    while (pos < text.size())
        sink(decodeOne(text, pos));
}

} // namespace

std::string toUTF8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        appendUTF8(out, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(w)));
    return out;
}

std::string toUTF8(const wchar_t* text) { return text ? toUTF8(std::wstring(text)) : std::string(); }

std::wstring toUCS2(const std::string& utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    decodeUTF8(utf8, [&](char32_t c) { out += static_cast<wchar_t>(c); });
    return out;
}

std::wstring toUCS2(const char* utf8) { return utf8 ? toUCS2(std::string(utf8)) : std::wstring(); }

std::u16string toUTF16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    decodeUTF8(utf8, [&](char32_t c) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (c >> 10));
            out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        }
    });
    return out;
}

std::string fromUTF16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size()
            && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        appendUTF8(out, c);   // a lone surrogate becomes U+FFFD
    }
    return out;
}

bool parseInteger(std::string_view text, long long& value)
{
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is removed here; without the check after
    // it, "+-5" would parse as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    long long parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    // Overflow is reported in ec; trailing characters show only in end, which for "12a" stops at
    // the 'a'.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    // Written only on success, so a failed parse leaves the caller's value as it was.
    value = parsed;
    return true;
}

} // namespace dbl::util
