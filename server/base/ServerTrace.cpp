#include "server/base/ServerTrace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace server {
namespace {
constexpr int kDrainLooks = 1000;
constexpr long kDrainPauseNs = 100000;
}  // namespace

void trace(uint32_t mask, const char* format, ...)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!log || !log->willAppTrace(nullptr, mask)) return;
    char line[kTraceLineChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log->appTrace(nullptr, mask, line);
}

void drainTrace()
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    const timespec pause{0, kDrainPauseNs};
    for (int i = 0; log && i < kDrainLooks && !log->queuesEmpty(); ++i) nanosleep(&pause, nullptr);
}

}  // namespace server
