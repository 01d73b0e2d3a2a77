#include "SDITrace/SdiSdlForceIntercept.h"

#include <cstdarg>
#include <cstdio>

#include "Sdl/runtime/FastSprintfBuf.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

void toStdout(const char* text) { std::fprintf(stdout, "SDI Trace: %s\n", text); }

}  // namespace

SdiSdlForceIntercept::SdiSdlForceIntercept() : SDIBaseFileDirect() {}

SdiSdlForceIntercept::~SdiSdlForceIntercept() = default;

bool SdiSdlForceIntercept::traceLayer(const char*, const char*, const char* device, SDI_SystemBitType mask,
                                      const char* text)
{
    if (text == nullptr) return false;
    SDI_SystemBitType user = userMaskPart(mask);
    SDI_SystemBitType level = systemMaskPart(mask);
    SdlSystemLog* log = sdlRuntime().systemLog();
    std::shared_ptr<SDIFile> file = fileSink();
    if (log != nullptr && file && file->willTraceLayer(device, user, level >> 16))
        log->appTrace(nullptr, user, level, text);
    else
        toStdout(text);
    return false;
}

bool SdiSdlForceIntercept::traceLayer(const char*, const char*, const char* device, int user, int mask,
                                      const char* text)
{
    if (text == nullptr) return false;
    SdlSystemLog* log = sdlRuntime().systemLog();
    std::shared_ptr<SDIFile> file = fileSink();
    if (log != nullptr && file &&
        file->willTraceLayer(device, static_cast<SDI_SystemBitType>(user), static_cast<SDI_SystemBitType>(mask) >> 16))
        log->appTrace(nullptr, static_cast<uint32_t>(user), static_cast<uint32_t>(mask), text);
    else
        std::fprintf(stdout, "%s\n", text);
    return false;
}

bool SdiSdlForceIntercept::trace(SDI_SystemBitType mask, const char* text)
{
    return traceLayer(nullptr, nullptr, nullptr, mask, text);
}

bool SdiSdlForceIntercept::traceString(const char*, const char*, const char*, int mask, const char* text)
{
    if (text == nullptr) return false;
    SDI_SystemBitType m = static_cast<SDI_SystemBitType>(mask);
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->appTrace(nullptr, userMaskPart(m), systemMaskPart(m), text);
    else
        toStdout(text);
    return false;
}

bool SdiSdlForceIntercept::vtracef(SDI_SystemBitType mask, const char* format, va_list args)
{
    if (format == nullptr) return false;
    SdlSystemLog* log = sdlRuntime().systemLog();
    std::shared_ptr<SDIFile> file = fileSink();
    if (log != nullptr && file && file->willTrace(mask)) {
        va_list copy;
        va_copy(copy, args);
        bool queued = log->appTracef(nullptr, format, &copy, false);
        va_end(copy);
        return queued;
    }
    char text[kStdoutTextSize];
    FastSprintfBuf b(text, sizeof text);
    b.FAST_vsnprintf(format, args);
    text[sizeof text - 1] = '\0';
    toStdout(text);
    return false;
}

bool SdiSdlForceIntercept::tracef(SDI_SystemBitType mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracef(mask, format, args);
    va_end(args);
    return r;
}

bool SdiSdlForceIntercept::tracef(int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracef(static_cast<SDI_SystemBitType>(mask), format, args);
    va_end(args);
    return r;
}
