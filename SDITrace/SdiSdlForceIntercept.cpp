#include "SDITrace/SdiSdlForceIntercept.h"

#include <cstdarg>
#include <cstdio>

#include "Sdl/runtime/FastSprintfBuf.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

void toStdout(const char* text) { std::fprintf(stdout, "SDI Trace: %s\n", text); }

// Once the runtime has its system log, a line goes there when the file
// output takes it (the log asks its own settings when there is no file
// output), and never to the terminal: a line the settings decline is
// dropped, and so is one after the log has gone at the stop. Before the
// log exists, lines go to standard output.
enum class Route { Log, Drop, Stdout };
template <class Takes>
Route routeOf(bool switched, SdlSystemLog* log, const std::shared_ptr<SDIFile>& file, Takes takes)
{
    if (log == nullptr) return switched ? Route::Drop : Route::Stdout;
    if (!file) return Route::Log;
    return takes(*file) ? Route::Log : Route::Drop;
}

}  // namespace

SdiSdlForceIntercept::SdiSdlForceIntercept() : SDIBaseFileDirect() {}

SdiSdlForceIntercept::~SdiSdlForceIntercept() = default;

bool SdiSdlForceIntercept::write(const SDILine& l)
{
    switch (l.form) {
    case SDILineForm::Plain:
    case SDILineForm::Layer:
        return writeLayer(l.device, l.mask, l.text);
    case SDILineForm::LayerUser:
        return writeLayerUser(l.device, l.user, l.mask, l.text);
    case SDILineForm::String:
        return writeString(l.mask, l.text);
    case SDILineForm::Map:
        return false;
    default:
        return SDIBaseFileDirect::write(l);
    }
}

bool SdiSdlForceIntercept::writef(const SDILine& l, const char* format, va_list args)
{
    switch (l.form) {
    case SDILineForm::Plain:
        return writePlainf(l.mask, format, args);
    default:
        return SDIBaseFileDirect::writef(l, format, args);
    }
}

bool SdiSdlForceIntercept::writeLayer(const char* device, SDI_SystemBitType mask, const char* text)
{
    if (text == nullptr) return false;
    SDI_SystemBitType user = userMaskPart(mask);
    SDI_SystemBitType level = systemMaskPart(mask);
    SdlSystemLog* log = sdlRuntime().systemLog();
    const Route r = routeOf(switched(), log, fileSink(), [&](SDIFile& f) { return f.willTraceLayer(device, user, level >> 16); });
    if (r == Route::Log) log->appTrace(nullptr, user, level, text);
    if (r == Route::Stdout) toStdout(text);
    return false;
}

bool SdiSdlForceIntercept::writeLayerUser(const char* device, SDI_SystemBitType user, SDI_SystemBitType mask,
                                          const char* text)
{
    if (text == nullptr) return false;
    SdlSystemLog* log = sdlRuntime().systemLog();
    const Route r = routeOf(switched(), log, fileSink(), [&](SDIFile& f) { return f.willTraceLayer(device, user, mask >> 16); });
    if (r == Route::Log) log->appTrace(nullptr, user, mask, text);
    if (r == Route::Stdout) std::fprintf(stdout, "%s\n", text);
    return false;
}

bool SdiSdlForceIntercept::writeString(SDI_SystemBitType m, const char* text)
{
    if (text == nullptr) return false;
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->appTrace(nullptr, userMaskPart(m), systemMaskPart(m), text);
    else if (!switched())
        toStdout(text);
    return false;
}

bool SdiSdlForceIntercept::writePlainf(SDI_SystemBitType mask, const char* format, va_list args)
{
    if (format == nullptr) return false;
    SdlSystemLog* log = sdlRuntime().systemLog();
    const std::shared_ptr<SDIFile> file = fileSink();
    const Route r = routeOf(switched(), log, file, [&](SDIFile& f) { return f.willTrace(mask); });
    if (r == Route::Drop) return false;
    if (r == Route::Log) {
        if (!file && !log->willAppTrace(nullptr, mask)) return false;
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
