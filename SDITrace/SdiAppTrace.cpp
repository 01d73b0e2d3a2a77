#include "SDITrace/SdiAppTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace sdiapp {

namespace {

SdlSystemLog* logFor(uint32_t mask)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    return log && log->willAppTrace(nullptr, mask) ? log : nullptr;
}

}  // namespace

bool on(uint32_t mask) { return logFor(mask) != nullptr; }

void write(uint32_t mask, const char* text)
{
    SdlSystemLog* log = logFor(mask);
    if (!log || !text) return;
    if (std::strlen(text) <= kLineChars) {
        log->appTrace(nullptr, mask, text);
        return;
    }
    char line[kLineChars + 1];
    std::memcpy(line, text, kLineChars);
    line[kLineChars] = 0;
    log->appTrace(nullptr, mask, line);
}

void tracef(uint32_t mask, const char* format, ...)
{
    SdlSystemLog* log = logFor(mask);
    if (!log || !format) return;
    char line[kLineChars + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log->appTrace(nullptr, mask, line);
}

}  // namespace sdiapp
