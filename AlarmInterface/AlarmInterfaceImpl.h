#pragma once
// The one process-wide object behind AlarmInterface: the bound catalogs, the
// monitor table and the standard run-time parameters. Every operation runs
// under AlarmInterface's lock.

#include <map>
#include <memory>
#include <string>

#include "AlarmInterface/AlarmDefStruct.h"
#include "AlarmInterface/CConfigurationData.h"

using ParamListMap = std::map<std::string, AlarmValueStaticData>;

// One catalog entry.
struct ParsedAlarmData {
    AlarmDefStruct::Severity m_severity = AlarmDefStruct::Debug;
    std::string m_strDescription;
    std::string m_strSubFacility;
    bool m_bAlternateLogMonitorPresent = false;
    std::string m_strKeyParameter;
    ParamListMap m_paramListMap;
    RouteListMap m_routeListMap;
    std::string m_strExplanation;
    std::string m_strRecommendedAction;
};

struct CatalogAlarms {
    std::map<std::string, ParsedAlarmData> mAlarmMap;
};

class CatalogParser;

// Return codes of the alarm interface.
enum AlarmResult : int {
    kAlarmOk = 0,
    kAlarmNoAppName = 1,
    kAlarmAlreadyInitialized = 5,
    kAlarmNoObject = 6,
    kAlarmMonitorTaken = 11,
    kAlarmMonitorNotConfigured = 12,
    kAlarmMonitorNull = 13,
    kAlarmMonitorNotRegistered = 21,
    kAlarmCatalogBad = 31,
    kAlarmCatalogNotBound = 32,
    kAlarmUnknownAlarm = 34,
    kAlarmNoSink = 43,
    kAlarmParamExists = 51,
    kAlarmParamNotFound = 61,
    kAlarmNotInitialized = 1001,
    kAlarmNotBound = 1002,
    kAlarmNoConfig = 1003,
};

class AlarmInterfaceImpl {
public:
    AlarmInterfaceImpl();
    ~AlarmInterfaceImpl();
    AlarmInterfaceImpl(const AlarmInterfaceImpl&) = delete;
    AlarmInterfaceImpl& operator=(const AlarmInterfaceImpl&) = delete;

    int doInit(const char* appName, CConfigurationData* config);
    int doTerminate();
    int doBind(const char* catalogName);
    // Binds a catalog from its document rather than from the catalog folder.
    int bindContent(const char* catalogName, const char* bytes, size_t length);
    // The parameter definitions of a bound alarm; null when it is not bound.
    const ParamListMap* definitionsOf(const std::string& catalog, const char* alarmName) const;
    int doUnBind(const char* catalogName);
    int findCatalog(const char* catalogName) const;
    int doRegisterMonitor(AlarmMonitorBase* monitor, const char* monitorName);
    int doUnregisterMonitor(AlarmMonitorBase* monitor);
    int doReRead();
    int doReRead(MonitorMap& table, bool own);
    int doReRead(const CDBString& change);
    void SetMonitor(MonitorMap& table);

    // Looks the alarm up and decides whether any sink takes it at the
    // severity it is raised with (the entry's for CatalogSeverity).
    int getAlarmIfWillTrace(const std::string& catalog, const char* alarmName, AlarmDefStruct& record,
                            ParamListMap& definitions, AlarmDefStruct::Severity severity);
    int doSend(AlarmDefStruct& record, const std::string& unused, bool forced);
    int willTrace(const std::string& catalog, const char* alarmName);

    MonitorMap& monitorTable() { return mMonitorTable; }
    AlarmValue* appIdValue() const { return mAppIdValue.get(); }
    AlarmValue* nodeIdValue() const { return mNodeIdValue.get(); }
    AlarmValue* clusterIdValue() const { return mClusterIdValue.get(); }

    // The catalog folder under the installation root, with its trailing '/'.
    static std::string catalogFolder();

private:
    bool takes(const std::string& monitorName, const MonitorData& monitor, AlarmDefStruct::Severity severity,
               const RouteListMap& routes) const;
    int readCatalogData(const void* catalogList, const std::string& catalogName);
    const ParsedAlarmData* findAlarm(const std::string& catalog, const char* alarmName) const;

    MonitorMap mMonitorTable;
    std::map<std::string, std::unique_ptr<CatalogAlarms>> mCatalogs;
    std::string mAppId, mNodeId, mClusterId;
    std::unique_ptr<AlarmValue> mAppIdValue, mNodeIdValue, mClusterIdValue;
    CConfigurationData* mConfig = nullptr;
    std::unique_ptr<CatalogParser> mParser;
};
