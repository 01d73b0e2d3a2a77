/*
 * Formats a tagged line in a fixed buffer and hands it to the system log. The write functions
 * first ask whether the log takes the line, so a switched-off line costs no formatting, and they
 * report a cut line with an extra error. With the text goes a kind made from the unexpanded
 * format, the same for lines that differ only in their arguments.
 */
#include "server/base/CtiTraceLine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace ctitrace {

namespace {
std::atomic<uint64_t> gFormattedLines{0};
}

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
    // Levels are compared whole, not bit by bit: 0xC00000, warning and error together, gets the
    // unknown tag.
    for (const Tag& t : kTags)
        if (t.level == level) return t.text;
    return "[CTI-UNKNOWN] ";
}

Outcome formatLine(std::string& line, const char* tag, const char* label, const char* operation, const char* format,
                   va_list args)
{
    line.clear();
    // Judged on the raw format. A longer one leaves the line empty and is not counted.
    if (std::strlen(format) > kLineChars) return Outcome::FormatTooLong;
    gFormattedLines.fetch_add(1, std::memory_order_relaxed);
    char buffer[kLineChars + 1];
    int head = std::snprintf(buffer, sizeof buffer, "%s[%s::%s]     ", tag, label, operation);
    if (head < 0) return Outcome::Truncated;
    // snprintf() returns the length it wanted, which can exceed the buffer; the cap keeps the
    // body's start inside it.
    size_t used = static_cast<size_t>(head) < kLineChars ? static_cast<size_t>(head) : kLineChars;
    int body = std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
    // Were kLineChars 100 and the head 30, a body of 70 would be whole and one of 71 cut.
    bool whole = static_cast<size_t>(head) <= kLineChars && body >= 0 &&
                 static_cast<size_t>(body) <= kLineChars - used;
    buffer[kLineChars] = 0;
    line = buffer;
    return whole ? Outcome::Whole : Outcome::Truncated;
}

// The switches deprecatedAppTrace and deprecatedAppError write by.
SdlSystemLog* infoLog(uint32_t level)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    const SdlTraceSettings& t = sdlRuntime().trace();
    // One bit shared with typeFlags is enough to let the level through.
    return log && !SdlSystemLog::mDisableTrace && t.on && (level & t.typeFlags) != 0 ? log : nullptr;
}

SdlSystemLog* errorLog()
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    return log && !SdlSystemLog::mDisableTrace ? log : nullptr;
}

namespace {
// The kind a line is folded by: its head and its format before the
// arguments; and where the caller's text starts in the formatted line.
struct LineKind {
    std::string kind;
    size_t bodyAt = 0;
};
LineKind kindOf(const char* tag, const char* label, const char* operation, const char* format)
{
    LineKind k;
    // Has to spell the head exactly as formatLine() does, or bodyAt points to the wrong place.
    k.kind = std::string(tag) + "[" + label + "::" + operation + "]     ";
    // A head too long for the buffer was cut there, so the offset is capped at the line's end.
    k.bodyAt = std::min(k.kind.size(), kLineChars);
    k.kind += format;
    return k;
}
}  // namespace

// A line whose level is off is not formatted, so whether it would have been
// cut is never known: the truncation error goes with written lines only.
void writeInfo(const SdlProcessId& pid, uint32_t level, const char* label, const char* operation, const char* format,
               va_list args)
{
    SdlSystemLog* log = infoLog(level);
    if (!log) return;
    std::string line;
    const Outcome o = formatLine(line, levelTag(level), label, operation, format, args);
    if (o == Outcome::FormatTooLong) return;
    // Here the error precedes the cut line; in writeError() it follows.
    if (o == Outcome::Truncated) log->deprecatedAppError(pid, kTruncated);
    const LineKind k = kindOf(levelTag(level), label, operation, format);
    log->deprecatedAppTrace(level, pid, line.c_str(), k.kind, k.bodyAt);
}

void writeError(const SdlProcessId& pid, const char* label, const char* operation, const char* format, va_list args)
{
    SdlSystemLog* log = errorLog();
    if (!log) return;
    std::string line;
    const Outcome o = formatLine(line, levelTag(kErrorLevel), label, operation, format, args);
    if (o == Outcome::FormatTooLong) return;
    const LineKind k = kindOf(levelTag(kErrorLevel), label, operation, format);
    log->deprecatedAppError(pid, line.c_str(), k.kind, k.bodyAt);
    if (o == Outcome::Truncated) log->deprecatedAppError(pid, kTruncated);
}

uint64_t formattedLines() { return gFormattedLines.load(std::memory_order_relaxed); }

}  // namespace ctitrace
