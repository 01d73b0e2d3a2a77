// Application lines: asked of the trace switches, queued under the
// number of the signal line the thread is handling.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

int SdlSystemLog::getAppTraceSize() { return static_cast<int>(mTraceLineBufferSize) - 140; }

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask, uint32_t)
{
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask)
{
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

bool SdlSystemLog::appLine(const char* format, va_list* args, const char* text)
{
    if (off()) return false;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return false;
    l->beginTraceLineDefinition(false, label(AppInfo));
    if (text)
        l->addData(text);
    else if (args)
        l->formatPrintf(format, *args);
    else
        l->addData(format);
    enqueueAppTrace(l);
    return true;
}

bool SdlSystemLog::appTrace(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* text)
{
    if (text && !off() && willAppTrace(process, mask, level)) appLine(nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask, level)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTrace(SdlProcessBase* process, uint32_t mask, const char* text)
{
    if (text && !off() && willAppTrace(process, mask)) appLine(nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTracef(SdlProcessBase*, const char* format, va_list* args, bool)
{
    if (!format) return false;
    return appLine(format, args, nullptr);
}

void SdlSystemLog::deprecatedAppTrace(unsigned mask, const SdlProcessId&, const char* text)
{
    if (sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0) shortLine(AppInfo, text, kAppLine);
}

void SdlSystemLog::deprecatedAppError(const SdlProcessId&, const char* text) { shortLine(AppError, text, kAppLine); }
