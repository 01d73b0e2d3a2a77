/*
 * Builds trace and error lines through ctitrace::formatLine and hands them to the system log under
 * the given process's id. The leveled path asks the log first and formats afterwards, while the
 * error path needs only an error log. Both add the suffix only to a text that fitted. The caller
 * owns the va_list and must start and end it around the call. The correlation-tag mask at the end
 * is separate process-wide state.
 */
#include "server/lines/LineTrace.h"

#include <atomic>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/CtiTraceLine.h"

namespace linetrace {

namespace {

// The limit covers text, blank and suffix together: a text of exactly kLineChars characters loses
// the blank and the whole suffix.
std::string withSuffix(const std::string& text, const std::string& suffix)
{
    std::string line = text + " " + suffix;
    if (line.size() > ctitrace::kLineChars) line.resize(ctitrace::kLineChars);
    return line;
}

}  // namespace

// A null process yields false. Asking here first saves the caller's own work; info repeats the
// test for itself.
bool enabled(SdlProcessBase* process, uint32_t level)
{
    // A level the settings leave out is written by neither form below: the
    // log's own levels and device list are not asked then.
    SdlSystemLog* log = ctitrace::infoLog(level);
    return process && log && log->willAppTrace(process, level);
}

void info(SdlProcessBase& process, uint32_t level, const std::string& label, const char* operation,
          const std::string& suffix, const char* format, va_list args)
{
    SdlSystemLog* log = ctitrace::infoLog(level);
    if (!log || !log->willAppTrace(&process, level)) return;
    std::string text;
    ctitrace::Outcome o =
        ctitrace::formatLine(text, ctitrace::levelTag(level), label.c_str(), operation, format, args);
    // Nothing at all is written when the format itself is too long.
    if (o == ctitrace::Outcome::FormatTooLong) return;
    if (o == ctitrace::Outcome::Truncated) {
        log->deprecatedAppError(process.processId(), ctitrace::kTruncated);
        log->deprecatedAppTrace(level, process.processId(), text.c_str());
        return;
    }
    log->deprecatedAppTrace(level, process.processId(), withSuffix(text, suffix).c_str());
}

void error(SdlProcessBase& process, const std::string& label, const char* operation, const std::string& suffix,
           const char* format, va_list args)
{
    SdlSystemLog* log = ctitrace::errorLog();
    if (!log) return;
    std::string text;
    ctitrace::Outcome o =
        ctitrace::formatLine(text, ctitrace::levelTag(kError), label.c_str(), operation, format, args);
    if (o == ctitrace::Outcome::FormatTooLong) return;
    // Here the cut text goes out first and the truncation line follows, both as application
    // errors.
    if (o == ctitrace::Outcome::Truncated) {
        log->deprecatedAppError(process.processId(), text.c_str());
        log->deprecatedAppError(process.processId(), ctitrace::kTruncated);
        return;
    }
    log->deprecatedAppError(process.processId(), withSuffix(text, suffix).c_str());
}

// No level test and no length limit apply here, so the caller asks enabled first.
void plain(SdlProcessBase& process, const std::string& text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->deprecatedAppTrace(kEntryExit, process.processId(), text.c_str());
}

}  // namespace linetrace

namespace linetrace {
namespace {
// Relaxed order is enough because the mask is a single value that publishes no other data. It
// starts at 0, so line tags are off until set.
std::atomic<uint32_t> gTagMask{0};
}
uint32_t correlationTagMask() { return gTagMask.load(std::memory_order_relaxed); }
void setCorrelationTagMask(uint32_t mask) { gTagMask.store(mask, std::memory_order_relaxed); }
}  // namespace linetrace
