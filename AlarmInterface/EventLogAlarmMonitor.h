#pragma once
// The "Event Log" alarm sink: one event-log line per alarm through the local
// syslog, written at once or by a writer thread of its own.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "AlarmInterface/AlarmMonitorBase.h"

struct EventLogAlarmStruct {
    char strBuf[2048] = {};
    AlarmDefStruct::Severity severity = AlarmDefStruct::Emergency;
};

class EventLogAlarmMonitor : public AlarmMonitorBase {
public:
    EventLogAlarmMonitor(const char* sourceName, bool spawnThread);
    ~EventLogAlarmMonitor() override;

    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;
    static void GetHostName(char* out);   // out holds at least 256 bytes
    void FacilityName(const char*) { AlarmUtilityCopyQV(); }

private:
    void AlarmUtilityCopyQV();
    static void AlarmThreadProc(EventLogAlarmMonitor* monitor);
    static void write(const EventLogAlarmStruct& line);

    std::mutex m_cs;
    char m_FacilityName[32] = {};
    int LogCnt = 0;
    std::condition_variable mSignalNotification;
    std::mutex mMutex;
    bool mStopThread = false;
    bool mThreadStopped = false;
    std::deque<std::unique_ptr<EventLogAlarmStruct>> pendingMessages;
    bool mbSpawnThread;
    char m_HostName[256] = {};
    std::thread mThread;
};
