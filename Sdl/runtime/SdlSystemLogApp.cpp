// Application lines: asked of the trace switches, folded when their kind
// was written within the fold's window, queued under the number of the
// signal line the thread is handling.
#include "Sdl/runtime/SdlSystemLog.h"

#include <cstdio>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

// Turns application text and printf-style calls into AppInfo and AppError lines. A call first
// passes the trace switches and off(), then heldBack() asks the fold whether its kind was already
// written in the current window. Only a line the fold admits takes a buffer, is filled and is
// queued. Summaries of closed windows leave through writeSummaries(), on a caller's thread or on
// the writer's own.
int SdlSystemLog::getAppTraceSize() { return static_cast<int>(mTraceLineBufferSize) - 140; }

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask, uint32_t)
{
    // One shared bit is enough: mask 0x6 against typeFlags 0x4 gives 0x4 and passes, while a mask
    // of 0 never does. The level plays no part. A stopped application is not looked at here, so
    // callers test off() as well.
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask)
{
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

// A held-back line forces no signal line: only a written one does, in
// enqueueAppTrace.
bool SdlSystemLog::heldBack(TraceType type, uint32_t level, std::string_view kind, std::string_view text,
                            size_t bodyAt)
{
    std::vector<SdlTraceFold::Summary> closed;
    const bool written = mRepeats.admit(type, level, kind, text, bodyAt, closed);
    // These summaries belong to windows that have ended, so they go out before the line that is
    // now being judged.
    if (!closed.empty()) writeSummaries(closed, false);
    return !written;
}

void SdlSystemLog::writeSummaries(std::vector<SdlTraceFold::Summary>& summaries, bool fromWriter)
{
    for (const SdlTraceFold::Summary& s : summaries) {
        // Asked again for each summary, since the log can be switched off while the list is being
        // written.
        if (off()) return;
        SdlTraceLine* l = fromWriter ? takeLineNow() : getTraceLineBuffer(false);
        // Without a free line this summary and those after it are given up; the list is not kept
        // for a later try.
        if (!l) return;
        l->beginTraceLineDefinition(false, label(static_cast<TraceType>(s.type)));
        l->addData(s.text.c_str());
        queue(l, kAlone);
    }
}

void SdlSystemLog::closeRepeatWindows()
{
    std::vector<SdlTraceFold::Summary> closed = mRepeats.closeDue();
    writeSummaries(closed, false);
}

void SdlSystemLog::writerClosesRepeatWindows()
{
    std::vector<SdlTraceFold::Summary> closed = mRepeats.closeDue();
    writeSummaries(closed, true);
}

bool SdlSystemLog::appLine(uint32_t level, const char* format, va_list* args, const char* text)
{
    if (off()) return false;
    char formatted[SdlTraceFold::kLastTextChars];
    const char* line = text;
    // The unexpanded format is the kind, so "x=%d" called with 1 and then with 2 counts as one
    // kind. Ready text is its own kind.
    std::string_view kind = text ? std::string_view(text) : std::string_view(format);
    if (!text && args) {
        va_list copy;
        va_copy(copy, *args);
        // This expansion serves the fold alone and may be cut at kLastTextChars; the written line
        // is formatted afresh from args. Hence the va_copy: a va_list that has been walked once
        // cannot be walked again.
        std::vsnprintf(formatted, sizeof formatted, format, copy);
        va_end(copy);
        line = formatted;
    } else if (!text) {
        line = format;
    }
    if (heldBack(AppInfo, level, kind, line, 0)) return false;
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
    if (text && !off() && willAppTrace(process, mask, level)) appLine(mask | level, nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask, level)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(mask | level, format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTrace(SdlProcessBase* process, uint32_t mask, const char* text)
{
    if (text && !off() && willAppTrace(process, mask)) appLine(mask, nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(mask, format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTracef(SdlProcessBase*, const char* format, va_list* args, bool)
{
    if (!format) return false;
    // No mask is tested on this path; only off(), inside appLine(), and the fold can stop the
    // line.
    return appLine(0, format, args, nullptr);
}

void SdlSystemLog::deprecatedAppTrace(unsigned mask, const SdlProcessId& pid, const char* text)
{
    // Null becomes "" for both arguments, because a string_view must not be built from a null
    // pointer.
    deprecatedAppTrace(mask, pid, text ? text : "", text ? text : "", 0);
}

void SdlSystemLog::deprecatedAppError(const SdlProcessId& pid, const char* text)
{
    deprecatedAppError(pid, text ? text : "", text ? text : "", 0);
}

void SdlSystemLog::deprecatedAppTrace(unsigned mask, const SdlProcessId&, const char* text, std::string_view kind,
                                      size_t bodyAt)
{
    if (!sdlRuntime().trace().on || (mask & sdlRuntime().trace().typeFlags) == 0 || off()) return;
    if (heldBack(AppInfo, mask, kind, text, bodyAt)) return;
    shortLine(AppInfo, text, kAppLine);
}

void SdlSystemLog::deprecatedAppError(const SdlProcessId&, const char* text, std::string_view kind, size_t bodyAt)
{
    // Errors skip the trace switch and the type mask. off() comes first, so a disabled log leaves
    // the fold's counts untouched.
    if (off() || heldBack(AppError, 0, kind, text, bodyAt)) return;
    shortLine(AppError, text, kAppLine);
}
