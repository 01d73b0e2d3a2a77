#include "SDITrace/SDIBase.h"

#include <cstdarg>

#include "Sdl/runtime/FastSprintfBuf.h"

namespace {

// Formats into the caller's buffer of SDI_TRACEF_BUFFER_SIZE bytes.
void formatOnStack(char* buffer, const char* format, va_list args)
{
    FastSprintfBuf b(buffer, SDI_TRACEF_BUFFER_SIZE);
    b.FAST_vsnprintf(format, args);
    buffer[SDI_TRACEF_BUFFER_SIZE - 1] = '\0';
}

}  // namespace

SDIBase::SDIBase(const char* name, SDI_SystemBitType level) : SDIComposite(name, level) {}

SDIBase::~SDIBase() = default;

bool SDIBase::vtracefOnStack(SDI_SystemBitType mask, const char* format, va_list args)
{
    if (format == nullptr || !willTrace(mask)) return false;
    char text[SDI_TRACEF_BUFFER_SIZE];
    formatOnStack(text, format, args);
    return SDIComposite::trace(mask, text);
}

bool SDIBase::tracef(int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracefOnStack(static_cast<SDI_SystemBitType>(mask), format, args);
    va_end(args);
    return r;
}

bool SDIBase::tracef(SDI_SystemBitType mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracefOnStack(mask, format, args);
    va_end(args);
    return r;
}

int SDIBase::genLogf(const char*, ...) { return 0; }
int SDIBase::genLog(const char*) { return 0; }
bool SDIBase::write_stampedTagedContent(const char*, unsigned int, bool) { return false; }

bool SDIBase::trace(SDI_SystemBitType mask, const char* text)
{
    return text != nullptr && SDIComposite::trace(mask, text);
}

bool SDIBase::vtraceFunctionOnStack(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                                    const char* format, va_list args)
{
    if (format == nullptr || !willTraceLayer(device, userMaskPart(mask), systemMaskPart(mask) >> 16)) return false;
    char text[SDI_TRACEF_BUFFER_SIZE];
    formatOnStack(text, format, args);
    return SDIComposite::traceLayer(tag, second, device, mask, text);
}

bool SDIBase::traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                            const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtraceFunctionOnStack(tag, second, device, mask, format, args);
    va_end(args);
    return r;
}

bool SDIBase::traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format,
                            ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtraceFunctionOnStack(tag, second, device, static_cast<SDI_SystemBitType>(mask), format, args);
    va_end(args);
    return r;
}

bool SDIBase::traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                            const char* format, ...)
{
    if (format == nullptr ||
        !willTraceLayer(device, static_cast<SDI_SystemBitType>(user), static_cast<SDI_SystemBitType>(mask) >> 16))
        return false;
    char text[SDI_TRACEF_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    formatOnStack(text, format, args);
    va_end(args);
    return SDIComposite::traceLayer(tag, second, device, user, mask, text);
}

bool SDIBase::traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                         const char* text)
{
    return text != nullptr && SDIComposite::traceLayer(tag, second, device, user, mask, text);
}

bool SDIBase::traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                         const char* text)
{
    return text != nullptr && SDIComposite::traceLayer(tag, second, device, mask, text);
}

bool SDIBase::mapTrace(const char* tag, const char* device, char* key, char* value)
{
    return SDIComposite::mapTrace(tag, device, key, value);
}

bool SDIBase::traceString(const char* tag, const char* second, const char* device, int mask, const char* text)
{
    SDI_SystemBitType m = static_cast<SDI_SystemBitType>(mask);
    if (text == nullptr || !willTraceLayer(device, userMaskPart(m), systemMaskPart(m) >> 16)) return false;
    return SDIComposite::traceLayer(tag, second, device, m, text);
}

bool SDIBase::willTraceFunction()
{
    std::lock_guard<std::recursive_mutex> lock(m_TraceCriticalSection);
    return enabled();
}

bool SDIBase::deviceDecision(const char* device, bool r)
{
    if (!m_bDeviceNameTrace) return r;
    if (m_bNonDeviceTrace && (device == nullptr || *device == '\0')) return true;
    return checkDeviceInList(device);
}

bool SDIBase::willTraceFunction(const char* device, SDI_SystemBitType mask)
{
    if (!enabled()) return false;
    bool r = (!m_EnableUserBitmask || userMaskPart(mask & m_TraceMask) != 0) &&
             systemMaskPart(mask & m_TraceMask) != 0;
    return deviceDecision(device, r);
}

bool SDIBase::willTraceFunction(const char* device, SDI_SystemBitType user, SDI_SystemBitType level)
{
    if (!enabled()) return false;
    bool r = (!m_EnableUserBitmask || (user & m_UserMask) != 0) && ((level >> 16) & m_SystemLevel) != 0;
    return deviceDecision(device, r);
}
