#include "AlarmInterface/EventLogAlarmMonitor.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"
#include "AlarmInterface/SysLogLogging.h"
#include "SDITrace/ProgMonUtilLog.h"

namespace {

constexpr int kDetailSize = 1025;
constexpr int kAlertDetailLimit = 824;
constexpr int kPrefixSize = 107;
constexpr int kLineSize = 2048;

} // namespace

EventLogAlarmMonitor::EventLogAlarmMonitor(const char* sourceName, bool spawnThread)
    : AlarmMonitorBase(sourceName), mbSpawnThread(spawnThread)
{
    GetHostName(m_HostName);
    if (mbSpawnThread) {
        try {
            mThread = std::thread(&EventLogAlarmMonitor::AlarmThreadProc, this);
        } catch (const std::system_error&) {
            mbSpawnThread = false;
        }
    }
    AlarmUtilityCopyQV();
}

EventLogAlarmMonitor::~EventLogAlarmMonitor()
{
    AlarmInterface::unregisterMonitor(this);
    if (mThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopThread = true;
        }
        mSignalNotification.notify_all();
        mThread.join();
    }
    pendingMessages.clear();
}

void EventLogAlarmMonitor::AlarmUtilityCopyQV() { AlarmUtility::safeStrCpy(m_FacilityName, "QV", sizeof m_FacilityName); }

void EventLogAlarmMonitor::GetHostName(char* out)
{
    char host[256] = {};
    char domain[256] = {};
    gethostname(host, sizeof host - 1);
    AlarmUtility::safeStrCpy(out, host, 256);
    if (getdomainname(domain, sizeof domain - 1) == 0 && domain[0] != '\0' && std::strcmp(domain, "(none)") != 0) {
        AlarmUtility::safeStrCat(out, ".", 256);
        AlarmUtility::safeStrCat(out, domain, 256);
    }
}

void EventLogAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    std::lock_guard<std::mutex> guard(m_cs);
    char detail[kDetailSize] = "%";
    for (const AlarmValue* p : alarm.vParams) {
        AlarmUtility::safeStrCat(detail, "[", kDetailSize);
        AlarmUtility::safeStrCatEscaped(detail, p->getAlarmParamName(), kDetailSize);
        AlarmUtility::safeStrCat(detail, "=", kDetailSize);
        const bool alertDetail = std::strcmp(p->getAlarmParamName(), "AlertDetail") == 0;
        AlarmUtility::safeStrCatEscaped(detail, p->getAlarmValueStr(), alertDetail ? kAlertDetailLimit + 1 : kDetailSize);
        AlarmUtility::safeStrCat(detail, "]", kDetailSize);
    }
    AlarmUtility::safeStrCat(detail, ": ", kDetailSize);
    if (alarm.strDescription != nullptr && *alarm.strDescription != '\0')
        AlarmUtility::safeStrCatEscaped(detail, alarm.strDescription, kDetailSize);
    else
        AlarmUtility::safeStrCat(detail, " ", kDetailSize);

    char prefix[kPrefixSize] = " %";
    AlarmUtility::safeStrCat(prefix, m_FacilityName, kPrefixSize);
    AlarmUtility::safeStrCat(prefix, "_", kPrefixSize);
    AlarmUtility::safeStrCatEscaped(prefix, alarm.strSubFacility.c_str(), kPrefixSize);
    char severity[16];
    std::snprintf(severity, sizeof severity, "-%d-", static_cast<int>(alarm.severity));
    AlarmUtility::safeStrCat(prefix, severity, kPrefixSize);
    AlarmUtility::safeStrCatEscaped(prefix, alarm.strName, kPrefixSize);
    AlarmUtility::safeStrCat(prefix, ": ", kPrefixSize);

    auto entry = std::unique_ptr<EventLogAlarmStruct>(new (std::nothrow) EventLogAlarmStruct);
    if (!entry)
        return;
    entry->severity = alarm.severity;
    char* line = entry->strBuf;
    char piece[300];
    std::snprintf(piece, sizeof piece, "%d: ", LogCnt++);
    AlarmUtility::safeStrCpy(line, piece, kLineSize);
    std::snprintf(piece, sizeof piece, "%s: ", m_HostName);
    AlarmUtility::safeStrCat(line, piece, kLineSize);
    const time_t when = alarm.lTimeStamp;
    tm utc{};
    gmtime_r(&when, &utc);
    std::strftime(piece, sizeof piece, "%b %d %Y %H:%M:%S", &utc);
    AlarmUtility::safeStrCat(line, piece, kLineSize);
    timeval now{};
    gettimeofday(&now, nullptr);
    std::snprintf(piece, sizeof piece, ".%hu UTC ", static_cast<unsigned short>(now.tv_usec / 1000));
    AlarmUtility::safeStrCat(line, piece, kLineSize);
    AlarmUtility::safeStrCat(line, ": ", kLineSize);
    AlarmUtility::safeStrCat(line, prefix, kLineSize);
    AlarmUtility::safeStrCat(line, detail, kLineSize);

    if (!mbSpawnThread) {
        write(*entry);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        pendingMessages.push_back(std::move(entry));
    }
    mSignalNotification.notify_one();
}

void EventLogAlarmMonitor::write(const EventLogAlarmStruct& line)
{
    SysLogLogging::instance().write(line.severity, line.strBuf);
}

void EventLogAlarmMonitor::AlarmThreadProc(EventLogAlarmMonitor* self)
{
    ThreadMonitor monitor("EventLogAlarmMonitor::AlarmThreadProc", true);
    std::unique_lock<std::mutex> lock(self->mMutex);
    while (!self->mStopThread) {
        if (self->pendingMessages.empty()) {
            self->mSignalNotification.wait(lock);
            continue;
        }
        std::unique_ptr<EventLogAlarmStruct> entry = std::move(self->pendingMessages.front());
        self->pendingMessages.pop_front();
        lock.unlock();
        write(*entry);
        lock.lock();
    }
    self->mThreadStopped = true;
}
