#pragma once
// The "Data Collector" alarm sinks: alarms are queued on the raising thread
// and turned into status-table updates on a worker thread of the sink.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AlarmInterface/AlarmMonitorBase.h"
#include "AlarmInterface/StatusTableWriter.h"

class DataCollectorAlarmMonitor : public AlarmMonitorBase {
public:
    explicit DataCollectorAlarmMonitor(const char* sourceName) : AlarmMonitorBase(sourceName) {}
    void handleEvent(AlarmDefStruct& alarm, const char* extra) override = 0;
};

// The queued copy of one alarm.
struct VTXAlarmDefStruct {
    char strCatalog[AlarmDefStruct::kNameSize] = {};
    char strName[AlarmDefStruct::kNameSize] = {};
    time_t lTimeStamp = 0;
    std::vector<std::unique_ptr<AlarmValue>> vParams;
};

class CtiDataCollectorAlarmMonitor : public DataCollectorAlarmMonitor {
public:
    // factory makes the status-table writer before the constructor returns;
    // without one the sink records into a RecordingStatusTables.
    explicit CtiDataCollectorAlarmMonitor(const char* sourceName, StatusTableFactory factory = nullptr);
    ~CtiDataCollectorAlarmMonitor() override;

    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;

    // The writer the factory made.
    StatusTableWriter* statusTables();

private:
    void AlarmThreadProc();
    void internalTrace(std::unique_ptr<VTXAlarmDefStruct> entry);

    std::mutex mMutex;
    std::condition_variable mSignalNotification;
    bool mStopThread = false;
    bool mThreadStopped = false;
    std::unique_ptr<StatusTableWriter> m_VtxPlexorAccess;
    std::deque<std::unique_ptr<VTXAlarmDefStruct>> pendingMessages;
    std::thread mThread;
};
