/*
 * Builds one trace line of bounded length from a level tag, a label and the caller's printf-style
 * text, working in a stack buffer and reporting whether any text was lost.
 */
#include "server/CtiTraceLine.h"

#include <cstdio>
#include <cstring>

namespace ctitrace {

const char* levelTag(uint32_t level)
{
    struct Tag {
        uint32_t level;
        const char* text;
    };
    static constexpr Tag kTags[] = {
        {0x8000, "[CTI-SDL] "},       {0x100000, "[CTI-APP] "},   {0x200000, "[CTI-INFO] "},
        {0x400000, "[CTI-WARNING] "}, {0x800000, "[CTI-ERROR] "},
    };
    for (const Tag& t : kTags)
        if (t.level == level) return t.text;
    return "[CTI-UNKNOWN] ";
}

Outcome formatLine(std::string& line, const char* tag, const char* label, const char* operation, const char* format,
                   va_list args)
{
    line.clear();
    if (std::strlen(format) > kLineChars) return Outcome::FormatTooLong;
    char buffer[kLineChars + 1];
    int head = std::snprintf(buffer, sizeof buffer, "%s[%s::%s]     ", tag, label, operation);
    if (head < 0) return Outcome::Truncated;
    // The print calls return the length they wanted, not what fitted, so the head is clamped
    // before it serves as an offset. A head of 40 leaves 2008 characters: a text of 2009 loses its
    // last one and gives Truncated.
    size_t used = static_cast<size_t>(head) < kLineChars ? static_cast<size_t>(head) : kLineChars;
    int body = std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
    bool whole = static_cast<size_t>(head) <= kLineChars && body >= 0 &&
                 static_cast<size_t>(body) <= kLineChars - used;
    buffer[kLineChars] = 0;
    line = buffer;
    return whole ? Outcome::Whole : Outcome::Truncated;
}

}  // namespace ctitrace
