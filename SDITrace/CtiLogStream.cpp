#include "SDITrace/CtiLogStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

CtiLogStream::CtiLogStream() : pCurrentLoc(buffer) { std::memset(buffer, 0, sizeof buffer); }

CtiLogStream::~CtiLogStream()
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!empty() && !mProcessId.isNull() && log != nullptr) log->deprecatedAppError(mProcessId, buffer);
}

void CtiLogStream::reset()
{
    std::memset(buffer, 0, sizeof buffer);
    pCurrentLoc = buffer;
    mSdlTraceLevel = 0;
    mSdlTraceError = mSdiTraceError = mSdiTraceDetailed = mSdiTraceSignificant = mCtiHexDisplay = false;
}

void CtiLogStream::CheckAndCopyToBuffer(const char* text)
{
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    if (n < kBufferSize - length()) {
        std::memcpy(pCurrentLoc, text, n + 1);
        pCurrentLoc += n;
        return;
    }
    // Written out at once rather than lost: what was collected, the text
    // that did not fit, and the warning.
    if (SdlSystemLog* log = sdlRuntime().systemLog()) {
        log->deprecatedAppError(mProcessId, buffer);
        log->deprecatedAppError(mProcessId, text);
        log->deprecatedAppError(mProcessId, kOverflowWarning);
    }
    reset();
}

CtiLogStream& CtiLogStream::operator<<(const char* text)
{
    CheckAndCopyToBuffer(text);
    return *this;
}

CtiLogStream& CtiLogStream::operator<<(const std::string& text)
{
    CheckAndCopyToBuffer(text.c_str());
    return *this;
}

void CtiLogStream::appendNumber(const char* hexFormat, const char* decimalFormat, ...)
{
    char digits[32];
    va_list args;
    va_start(args, decimalFormat);
    std::vsnprintf(digits, sizeof digits, mCtiHexDisplay ? hexFormat : decimalFormat, args);
    va_end(args);
    mCtiHexDisplay = false;
    CheckAndCopyToBuffer(digits);
}

// An int shows in hexadecimal as its 32 bits; unsigned long in decimal
// without a sign.
CtiLogStream& CtiLogStream::operator<<(int value)
{
    if (mCtiHexDisplay) appendNumber("%x", "%d", static_cast<unsigned int>(value));
    else appendNumber("%x", "%d", value);
    return *this;
}

CtiLogStream& CtiLogStream::operator<<(unsigned int value)
{
    appendNumber("%x", "%u", value);
    return *this;
}

CtiLogStream& CtiLogStream::operator<<(long value)
{
    appendNumber("%lx", "%ld", value);
    return *this;
}

CtiLogStream& CtiLogStream::operator<<(unsigned long value)
{
    appendNumber("%lx", "%lu", value);
    return *this;
}

CtiLogStream& WriteTraceToFile(CtiLogStream& s)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (log != nullptr && !s.empty()) {
        if (!s.mProcessId.isNull()) {
            if (s.mSdlTraceLevel != 0)
                log->deprecatedAppTrace(s.mSdlTraceLevel, s.mProcessId, s.buffer);
            else if (s.mSdlTraceError)
                log->deprecatedAppError(s.mProcessId, s.buffer);
        }
        if (s.mProcessPtr != nullptr) {
            const struct {
                bool on;
                uint32_t mask;
            } sdiLines[] = {
                {s.mSdiTraceError, kCtiSdiErrorMask},
                {s.mSdiTraceSignificant, kCtiSdiSignificantMask},
                {s.mSdiTraceDetailed, kCtiSdiDetailedMask},
            };
            for (const auto& line : sdiLines)
                if (line.on) log->appTrace(s.mProcessPtr, line.mask, s.buffer);
        }
    }
    s.reset();
    return s;
}

bool WillTraceDetailed(const CtiLogStream& s)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    return log != nullptr && s.mProcessPtr != nullptr && log->willAppTrace(s.mProcessPtr, kCtiSdiDetailedMask);
}

bool WillTraceAtLevel(const CtiLogStream& s, uint32_t sdlTraceLevel)
{
    const SdlTraceSettings& trace = sdlRuntime().trace();
    return sdlRuntime().systemLog() != nullptr && !s.mProcessId.isNull() && trace.on &&
           (sdlTraceLevel & trace.typeFlags) != 0;
}

CtiLogStream& WriteTraceToStdout(CtiLogStream& s)
{
    if (!s.empty()) {
        std::fputs(s.buffer, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    s.reset();
    return s;
}

CtiLogStream& sdiTraceError(CtiLogStream& s)
{
    s.mSdiTraceError = true;
    return s;
}

CtiLogStream& sdiTraceDetailed(CtiLogStream& s)
{
    s.mSdiTraceDetailed = true;
    return s;
}
