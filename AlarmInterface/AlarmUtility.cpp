/*
 * Writes text into fixed-size char buffers, where size counts the terminator, and splits delimited
 * settings into five strings. The append functions measure what dst already holds, so dst must be
 * a terminated string before the first call, and repeated calls then build up one text. The two
 * escaping appenders supply just a per-character replacement to catPieces, which does the bounds
 * work.
 */
#include "AlarmInterface/AlarmUtility.h"

#include <cstring>

int AlarmUtility::safeStrCpy(char* dst, const char* src, int size)
{
    if (dst == nullptr || src == nullptr || size < 1)
        return 0;
    // The check above keeps size - 1 from wrapping to a huge size_t. With size 5 and "abcdefg", n
    // is 4 and dst[4] takes the terminator.
    const size_t n = std::min(std::strlen(src), static_cast<size_t>(size - 1));
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return static_cast<int>(n);
}

int AlarmUtility::safeStrCat(char* dst, const char* src, int size)
{
    if (dst == nullptr || src == nullptr || size <= 0 || *src == '\0')
        return 0;
    // strnlen stops at size, so a dst without a terminator counts as full and is left as it is.
    const size_t have = strnlen(dst, static_cast<size_t>(size));
    if (have >= static_cast<size_t>(size - 1))
        return 0;
    const size_t n = std::min(std::strlen(src), static_cast<size_t>(size - 1) - have);
    std::memcpy(dst + have, src, n);
    dst[have + n] = '\0';
    return static_cast<int>(n);
}

namespace {

// Appends each character of src or its replacement while whole pieces fit.
template <typename Replace>
int catPieces(char* dst, const char* src, int size, Replace replace)
{
    if (dst == nullptr || src == nullptr || size <= 0 || *src == '\0')
        return 0;
    size_t have = strnlen(dst, static_cast<size_t>(size));
    if (have >= static_cast<size_t>(size - 1))
        return 0;
    const size_t start = have;
    for (const char* p = src; *p; ++p) {
        // Must hold the longest piece, the six characters of "&quot;"; no terminator is stored in
        // it.
        char piece[8];
        const size_t n = replace(*p, piece);
        // Stops at the first piece that does not fit, even if a later one would. With size 8 and 4
        // characters present, '&' needs 5 more, 9 exceeds 7, and nothing is added.
        if (have + n > static_cast<size_t>(size - 1))
            break;
        std::memcpy(dst + have, piece, n);
        have += n;
    }
    dst[have] = '\0';
    return static_cast<int>(have - start);
}

} // namespace

int AlarmUtility::safeStrCatEscaped(char* dst, const char* src, int size)
{
    return catPieces(dst, src, size, [](char c, char* piece) -> size_t {
        // Plain char may be signed, and bytes from 0x80 up would then pass the < 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            piece[0] = '\\';
            piece[1] = 'x';
            piece[2] = kHex[u >> 4];
            piece[3] = kHex[u & 0xf];
            return 4;
        }
        piece[0] = c;
        return 1;
    });
}

int AlarmUtility::safeStrCatXml(char* dst, const char* src, int size)
{
    return catPieces(dst, src, size, [](char c, char* piece) -> size_t {
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default: piece[0] = c; return 1;
        }
        const size_t n = std::strlen(entity);
        std::memcpy(piece, entity, n);
        return n;
    });
}

void AlarmUtility::ParseDeLimitedSTRs(std::string fields[5], const std::string& input, const std::string& delimiter)
{
    // An empty delimiter would match without moving start forward.
    if (delimiter.empty())
        return;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t at = input.find(delimiter, start);
        const std::string field = input.substr(start, at == std::string::npos ? std::string::npos : at - start);
        fields[i].clear();
        if (field != "&")
            fields[i] = field;
        if (at == std::string::npos)
            return;
        // A delimiter at the very end leaves start equal to input.size(), which substr accepts, so
        // one more empty field is stored.
        start = at + delimiter.size();
    }
}
