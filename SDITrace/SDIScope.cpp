#include "SDITrace/SDIScope.h"

#include <cstdarg>
#include <cstring>

#include "Sdl/runtime/FastSprintfBuf.h"

bool SDIScope::m_DisableEntryExitTrace = false;
const char SDIScope::GlobalErrorLabel[] = "*ERROR* ";

namespace {

void vformat(char* buffer, size_t size, const char* format, va_list args)
{
    FastSprintfBuf b(buffer, static_cast<int>(size));
    b.FAST_vsnprintf(format, args);
    buffer[size - 1] = '\0';
}

}  // namespace

SDIScope::SDIScope(const char* name, SDI_SystemBitType category) { entry(name, category, SDI_CIID_APP); }

SDIScope::SDIScope(_SDIConfigInstanceID_ id, const char* name, SDI_SystemBitType category)
{
    entry(name, category, id);
}

SDIScope::SDIScope(SDI_SystemBitType category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ventry(SDI_CIID_APP, category, format, args);
    va_end(args);
}

SDIScope::SDIScope(_SDIConfigInstanceID_ id, SDI_SystemBitType category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ventry(id, category, format, args);
    va_end(args);
}

SDIScope::~SDIScope()
{
    std::memcpy(m_ScopeName, "<--", 3);
    if (!m_DisableEntryExitTrace) trace(SDI_LEVEL_ENTRY_EXIT, "");
}

SDIBase* SDIScope::base()
{
    m_Base = SDIGOFSingleton<SDIBase>::forScope(m_InstanceID);
    return m_Base;
}

void SDIScope::ventry(_SDIConfigInstanceID_ id, SDI_SystemBitType category, const char* format, va_list args)
{
    char name[kLineSize] = "";
    if (format != nullptr) vformat(name, sizeof name, format, args);
    entry(name, category, id);
}

void SDIScope::entry(const char* name, SDI_SystemBitType category, _SDIConfigInstanceID_ id)
{
    m_InstanceID = id;
    base();
    std::memcpy(m_ScopeName, "-->", 3);
    size_t n = name != nullptr ? strnlen(name, kNameSize - 4) : 0;
    if (n > 0) std::memcpy(m_ScopeName + 3, name, n);
    m_ScopeName[3 + n] = '\0';
    m_ScopeNameLen = 3 + n;
    m_Category = category;
    if (!m_DisableEntryExitTrace) trace(SDI_LEVEL_ENTRY_EXIT, "");
    std::memset(m_ScopeName, ' ', 3);
    m_MonitorID = 0;
}

SDIBase* SDIScope::tracing(SDI_SystemBitType mask, const char* text)
{
    SDIBase* b = base();
    return b != nullptr && text != nullptr && b->willTrace(mask) ? b : nullptr;
}

bool SDIScope::vformatFor(SDI_SystemBitType mask, char (&text)[kLineSize], const char* format, va_list args)
{
    if (tracing(mask, format) == nullptr) return false;
    vformat(text, sizeof text, format, args);
    return true;
}

bool SDIScope::named(SDI_SystemBitType mask, const char* text)
{
    SDIBase* b = tracing(mask, text);
    if (b == nullptr) return false;
    char line[kLineSize];
    FastSprintfBuf::FAST_snprintf(line, sizeof line, "%s %s", m_ScopeName, text);
    return b->trace(mask, line);
}

bool SDIScope::trace(SDI_SystemBitType mask, const char* text) { return named(mask | m_Category, text); }

bool SDIScope::tracef(SDI_SystemBitType mask, const char* format, ...)
{
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    bool on = vformatFor(mask | m_Category, text, format, args);
    va_end(args);
    return on && trace(mask, text);
}

bool SDIScope::error(const char* text)
{
    SDI_SystemBitType m = m_Category | SDI_LEVEL_ERROR;
    if (tracing(m, text) == nullptr) return false;
    char line[kLineSize];
    size_t label = sizeof GlobalErrorLabel - 1;
    size_t n = strnlen(text, kErrorTextMax);
    std::memcpy(line, GlobalErrorLabel, label);
    std::memcpy(line + label, text, n);
    line[label + n] = '\0';
    return trace(m, line);
}

bool SDIScope::errorf(const char* format, ...)
{
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    bool on = vformatFor(m_Category | SDI_LEVEL_ERROR, text, format, args);
    va_end(args);
    return on && error(text);
}

bool SDIScope::alarm(SDI_SystemBitType mask, const char* text)
{
    return named(mask | SDI_LEVEL_ERROR | m_Category, text);
}

bool SDIScope::alarmf(SDI_SystemBitType mask, const char* format, ...)
{
    SDI_SystemBitType m = mask | SDI_LEVEL_ERROR | m_Category;
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    bool on = vformatFor(m, text, format, args);
    va_end(args);
    return on && trace(m, text);
}

bool SDIScope::bigTrace(SDI_SystemBitType mask, const char* text)
{
    SDI_SystemBitType m = mask | m_Category;
    SDIBase* b = tracing(m, text);
    return b != nullptr && b->bigTrace(m, text);
}

bool SDIScope::vtraceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType decide,
                              int passed, const char* format, va_list args)
{
    SDIBase* b = base();
    if (b == nullptr || format == nullptr || !b->willTraceFunction(device, decide)) return false;
    char text[kLineSize];
    vformat(text, sizeof text, format, args);
    return b->traceString(tag, second, device, passed, text);
}

bool SDIScope::traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                             const char* format, ...)
{
    SDI_SystemBitType m = mask | m_Category;
    va_list args;
    va_start(args, format);
    bool r = vtraceFunction(tag, second, device, m, static_cast<int>(m), format, args);
    va_end(args);
    return r;
}

bool SDIScope::traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format,
                             ...)
{
    SDI_SystemBitType m = static_cast<SDI_SystemBitType>(mask) | m_Category;
    va_list args;
    va_start(args, format);
    bool r = vtraceFunction(tag, second, device, m, mask, format, args);
    va_end(args);
    return r;
}
