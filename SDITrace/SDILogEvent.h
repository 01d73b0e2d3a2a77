#pragma once
// The syslog writer through which the trace library reports its own errors
// (facility local7). One process-wide object.

#include <mutex>

#include "SDITrace/SDI.h"

enum _SDILogEventSeverity_ {
    SDILog_Emergency = 0,
    SDILog_Alert = 1,
    SDILog_Critical = 2,
    SDILog_Error = 3,
    SDILog_Warning = 4,
    SDILog_Notice = 5,
    SDILog_Information = 6,
    SDILog_Debug = 7,
};

// Sees every record before it goes to syslog (tests install one).
class SDILogEventObserver {
public:
    virtual ~SDILogEventObserver() = default;
    virtual void logged(_SDILogEventSeverity_ severity, const char* text) = 0;
};

class SDILogEvent {
public:
    static SDILogEvent& instance();
    // At most 254 characters; the text is passed to syslog as data.
    static void LogEvent(_SDILogEventSeverity_ severity, const char* format, ...) SDI_PRINTF(2, 3);
    static void setObserver(SDILogEventObserver* observer);
    // The syslog identity (at most 79 characters).
    static void setSourceName(const char* name);

    const char* sourceName() const { return m_strSourceName; }
    int facility() const { return m_iFacility; }

private:
    SDILogEvent();
    void write(_SDILogEventSeverity_ severity, const char* text);

    char m_strSourceName[80];
    int m_iFacility;
    std::recursive_mutex m_hTraceCriticalSection;
    SDILogEventObserver* mObserver = nullptr;
};
