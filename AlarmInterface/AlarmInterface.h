#pragma once
// Raising catalogued alarms. Set-up once per process:
//   AlarmInterface::init(appName, &config);      // config: CConfigurationData
//   AlarmInterface::registerMonitor(&sink, "Sys Log");
//   AlarmInterface::bind("PlexorAlarmCatalog");
// then, per user of a catalog:
//   AlarmInterface alarms("PlexorAlarmCatalog");
//   alarms.send("CtiProviderOpened", AlarmDefStruct::CatalogSeverity,
//               AlarmValue("CTIconnectionId", 7), AlarmValue("CTIAppID", appId));
// Operations report numeric codes (AlarmResult) and never throw.
// The interface keeps the configuration and each registered monitor by
// pointer without owning them: they must outlive terminate() (or the
// monitor's unregisterMonitor).

#include <concepts>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmDefStruct.h"
#include "AlarmInterface/AlarmInterfaceImpl.h"
#include "AlarmInterface/AlarmMonitorBase.h"
#include "AlarmInterface/AlarmValue.h"
#include "AlarmInterface/CConfigurationData.h"
#include "platform/CDBString.h"

class AlarmInterface {
public:
    static int init(const char* appName, CConfigurationData* config);
    static int terminate();
    static int bind(const char* catalogName);
    static int unBind(const char* catalogName);
    static int registerMonitor(AlarmMonitorBase* monitor, const char* monitorName);
    static int unregisterMonitor(AlarmMonitorBase* monitor);
    static int reRead();
    static int reRead(CDBString changeRecord);
    // One local syslog record (facility local7) with the text as data.
    static void logEvent(int level, const char* text);
    static bool isInitialized();

    explicit AlarmInterface(const char* catalogName);
    ~AlarmInterface();
    AlarmInterface(const AlarmInterface&) = delete;
    AlarmInterface& operator=(const AlarmInterface&) = delete;

    // Up to eleven parameters; the alarm carries copies of them.
    template <typename... Values>
        requires(sizeof...(Values) <= 11 && (std::same_as<Values, AlarmValue> && ...))
    int send(const char* alarmName, AlarmDefStruct::Severity severity, const Values&... values)
    {
        const AlarmValue* params[sizeof...(Values) + 1] = {&values..., nullptr};
        return sendCopies(alarmName, severity, params, sizeof...(Values));
    }
    // The parameters themselves are handed on (their names may be marked).
    int send(const char* alarmName, AlarmDefStruct::Severity severity, std::vector<AlarmValue*>& values);
    int send(const char* alarmName, AlarmDefStruct::Severity severity, std::vector<AlarmValue>& values);

    bool willTrace(const char* alarmName);
    int setAppInfo(AlarmValue& param, const char* displayName);
    int deleteAppInfo(const char* name);

    const std::string& catalogName() const { return m_catalogName; }

private:
    int sendCopies(const char* alarmName, AlarmDefStruct::Severity severity, const AlarmValue* const* params,
                   size_t count);
    // The whole of one send, under the lock; copies is where the caller's
    // const parameters are copied once the alarm is known to go somewhere.
    int doPreSend(const char* alarmName, AlarmDefStruct::Severity severity, AlarmValue* const* params,
                  size_t count, const AlarmValue* const* copyFrom);

    static std::mutex mAlarmInterfaceMutex;
    static bool m_bInitialized;
    static AlarmInterfaceImpl* mAlarmInterfaceImpl;

    std::map<std::string, AlarmValue*> mStdRunTimeParameters;
    std::map<std::string, AlarmValue*> mAppRunTimeParameters;
    std::string m_catalogName;
};
