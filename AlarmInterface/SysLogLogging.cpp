#include "AlarmInterface/SysLogLogging.h"

#include <syslog.h>

SysLogLogging::SysLogLogging() { openlog("", LOG_NDELAY, LOG_LOCAL7); }

SysLogLogging::~SysLogLogging() { closelog(); }

SysLogLogging& SysLogLogging::instance()
{
    static SysLogLogging logging;
    return logging;
}

void SysLogLogging::setObserver(SysLogObserver* observer)
{
    SysLogLogging& l = instance();
    std::lock_guard<std::mutex> lock(l.mMutex);
    l.mObserver = observer;
}

void SysLogLogging::write(int severity, const char* text)
{
    const int priority = LOG_LOCAL7 | (severity & LOG_PRIMASK);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mObserver != nullptr)
        mObserver->logged(priority, text ? text : "");
    syslog(priority, "%s", text ? text : "");
}
