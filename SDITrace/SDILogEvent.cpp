#include "SDITrace/SDILogEvent.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

SDILogEvent::SDILogEvent() : m_iFacility(LOG_LOCAL7)
{
    SDIUtility::safeStrCpy(m_strSourceName, "Orvex Anonymous Application", sizeof m_strSourceName);
    // The program's file name up to its first dot, however long its path.
    std::error_code failed;
    std::string name = std::filesystem::read_symlink("/proc/self/exe", failed).filename().string();
    name = name.substr(0, name.find('.'));
    if (!failed && !name.empty()) SDIUtility::safeStrCpy(m_strSourceName, name.c_str(), sizeof m_strSourceName);
}

SDILogEvent& SDILogEvent::instance()
{
    static SDILogEvent event;
    return event;
}

void SDILogEvent::setObserver(SDILogEventObserver* observer)
{
    SDILogEvent& e = instance();
    std::lock_guard<std::recursive_mutex> lock(e.m_hTraceCriticalSection);
    e.mObserver = observer;
}

void SDILogEvent::setSourceName(const char* name)
{
    if (name == nullptr) return;
    SDILogEvent& e = instance();
    std::lock_guard<std::recursive_mutex> lock(e.m_hTraceCriticalSection);
    SDIUtility::safeStrCpy(e.m_strSourceName, name, sizeof e.m_strSourceName);
}

void SDILogEvent::LogEvent(_SDILogEventSeverity_ severity, const char* format, ...)
{
    if (format == nullptr) return;
    char text[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    instance().write(severity, text);
}

void SDILogEvent::write(_SDILogEventSeverity_ severity, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_hTraceCriticalSection);
    if (mObserver != nullptr) mObserver->logged(severity, text);
    openlog(m_strSourceName, LOG_NDELAY, m_iFacility);
    syslog(static_cast<int>(severity) | m_iFacility, "%s", text);
    closelog();
}
