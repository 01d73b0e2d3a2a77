#include "server/devices/DeviceObjectTrace.h"

#include <cstdarg>
#include <cstdio>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/CtiTraceLine.h"
#include "server/objects/DeviceObjects.h"

namespace devtrace {

namespace {

void write(DeviceLineMgrServices* owner, bool asError, uint32_t level, const std::string& label,
           const char* operation, const char* format, va_list args)
{
    if (!owner) return;
    SdlSystemLog* log = asError ? ctitrace::errorLog() : ctitrace::infoLog(level);
    if (!log) return;
    SdlProcessBase& p = owner->process();
    if (!asError && !log->willAppTrace(&p, level)) return;
    std::string line;
    const char* tag = asError ? ctitrace::levelTag(kError) : ctitrace::levelTag(level);
    ctitrace::Outcome o = ctitrace::formatLine(line, tag, label.c_str(), operation, format, args);
    if (o == ctitrace::Outcome::FormatTooLong) return;
    if (o == ctitrace::Outcome::Truncated) log->deprecatedAppError(p.processId(), ctitrace::kTruncated);
    if (asError) log->deprecatedAppError(p.processId(), line.c_str());
    else log->deprecatedAppTrace(level, p.processId(), line.c_str());
}

}  // namespace

bool enabled(DeviceLineMgrServices* owner, uint32_t level)
{
    if (!owner) return false;
    SdlSystemLog* log = sdlRuntime().systemLog();
    return log && log->willAppTrace(&owner->process(), level);
}

void info(DeviceLineMgrServices* owner, uint32_t level, const std::string& label, const char* operation,
          const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write(owner, false, level, label, operation, format, args);
    va_end(args);
}

void error(DeviceLineMgrServices* owner, const std::string& label, const char* operation, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write(owner, true, kError, label, operation, format, args);
    va_end(args);
}

void infoList(DeviceLineMgrServices* owner, uint32_t level, const std::string& label, const char* operation,
              const char* format, va_list args)
{
    char text[ctitrace::kLineChars + 1];
    std::vsnprintf(text, sizeof text, format, args);
    info(owner, level, label, operation, "%s", text);
}

void errorList(DeviceLineMgrServices* owner, const std::string& label, const char* operation, const char* format,
               va_list args)
{
    char text[ctitrace::kLineChars + 1];
    std::vsnprintf(text, sizeof text, format, args);
    error(owner, label, operation, "%s", text);
}

void plain(DeviceLineMgrServices* owner, uint32_t level, const std::string& text)
{
    if (!owner) return;
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!log || !log->willAppTrace(&owner->process(), level)) return;
    log->deprecatedAppTrace(level, owner->process().processId(), text.substr(0, ctitrace::kLineChars).c_str());
}

}  // namespace devtrace
