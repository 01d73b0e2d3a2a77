/*
 * Formats network and application trace lines and hands them to the system log. The printf-style
 * functions other than errorf build their text in a 1,024-byte stack buffer and pass it to line(),
 * which adds the tag and drops the text when there is no system log. errorf goes to the log's
 * error trace instead, so its lines carry no tag and no process id.
 */
#include "Sdl/net/SdlNetTrace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace SdlNetTrace {
namespace {
void line(const SdlProcessId& pid, const char* kind, const char* text)
{
    if (!sdlRuntime().systemLog()) return;
    std::string s = std::string(kind) + text;
    sdlRuntime().systemLog()->sdlProcessError(pid, s.c_str());
}
}  // namespace

bool netDetail() { return sdlRuntime().trace().on && (sdlRuntime().trace().typeFlags & 0x80000000u) != 0; }

void netEvent(const SdlProcessId& pid, const char* text)
{
    if (netDetail()) line(pid, "NetEvent ", text);
}

void netError(const SdlProcessId& pid, const char* text) { line(pid, "NetError ", text); }

void netEventf(const SdlProcessId& pid, const char* format, ...)
{
    // Checked before formatting, so a silent trace costs no vsnprintf; the caller's arguments are
    // still evaluated.
    if (!netDetail()) return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    line(pid, "NetEvent ", text);
}

void netErrorf(const SdlProcessId& pid, const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    line(pid, "NetError ", text);
}

void appTracef(uint32_t mask, const char* format, ...)
{
    bool error = (mask & 0x10000u) != 0;
    // The low 16 bits of the mask never decide anything. Mask 0x10800 is written even with the
    // trace off, while 0x20800 needs the trace on and bit 0x20000 in typeFlags.
    if (!error && !(sdlRuntime().trace().on && (sdlRuntime().trace().typeFlags & mask & 0xFFFF0000u))) return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    line(SdlProcessId(), "AppTrace ", text);
}

void errorf(const char* format, ...)
{
    if (!sdlRuntime().systemLog()) return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    sdlRuntime().systemLog()->sdlErrorTrace(text, nullptr, nullptr);
}
}  // namespace SdlNetTrace
