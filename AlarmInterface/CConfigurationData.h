#pragma once
// The alarm interface's view of its environment: node and cluster ids, the
// monitor table, the catalog files and the application name. The plain
// in-memory source; CDatabaseConfigData and CRegistryConfigData fill it.
// Sources hold no lock: the alarm interface calls them under its own.

#include <map>
#include <string>
#include <utility>

#include "AlarmInterface/AlarmDefStruct.h"
#include "platform/CDBString.h"

class AlarmMonitorBase;

// The settings of one monitor. Records are shared by the source and the
// alarm interface's table; the interface deletes them when it terminates.
struct MonitorData {
    bool mMonitorEnabled = false;
    AlarmDefStruct::Severity mAlarmSeverity = AlarmDefStruct::Emergency;
    std::string mServer[5];
    AlarmMonitorBase* mAlarmMonitor = nullptr;
    bool mEnableAlternateLog = false;

    void setServers(const char* servers);
};

using MonitorMap = std::map<std::string, MonitorData*>;
using MapCatalogInfo = std::map<std::string, std::string>;

// Result codes of the configuration sources.
enum ConfigResult : int {
    kConfigOk = 0,
    kConfigServiceType = 1,
    kConfigNoNodeName = 3,
    kConfigNoClusterId = 4,
    kConfigNoMemory = 6,
    kConfigNoNodeId = 7,
    kConfigCatalogUnknown = 36,
    kConfigHostUnresolved = 82,
    kConfigMonitorQueryFailed = 83,
    kConfigQueryFailed = 85,
    kConfigNoNodeRow = 86,
};

class CConfigurationData {
public:
    CConfigurationData() = default;
    virtual ~CConfigurationData() = default;
    CConfigurationData(const CConfigurationData&) = delete;
    CConfigurationData& operator=(const CConfigurationData&) = delete;

    virtual int GetNodeID(std::string& nodeId);
    virtual int GetClusterID(std::string& clusterId);
    virtual int GetMonitorInformation(MonitorMap& table);
    virtual int GetMonitorInformation(MonitorMap& table, CDBString changeRecord);
    // The file's bytes in a buffer of the C allocator that the caller frees.
    virtual int GetCatalogContent(const char* path, long& content, long& length, bool& flag);
    virtual int SetAppInfo(const char* appName);
    virtual int SetMonitorInformation(const char* monitorName, AlarmDefStruct::Severity severity,
                                      const char* servers, int enabled);

    // Hands the monitor records over to the alarm interface when it
    // terminates, so that the source keeps no pointer to a deleted record.
    MonitorMap takeMonitorRecords() { return std::exchange(mMonitorMap, MonitorMap()); }

protected:
    // The record of a monitor, made when missing; null when out of memory.
    MonitorData* monitorRecord(const std::string& name);
    // Reads a whole file; 6 when it cannot be opened or held.
    static int readFile(const char* path, long& content, long& length);

    MonitorMap mMonitorMap;
    MapCatalogInfo mMapCatalogInfo;
    std::string mClusterID;
    std::string mNodeID;
    std::string mAppID;
};

// Settings put in by its user; no database.
class CRegistryConfigData : public CConfigurationData {
public:
    CRegistryConfigData() = default;
    explicit CRegistryConfigData(const char* appId);

    int GetMonitorInformation(MonitorMap& table) override;
    using CConfigurationData::GetMonitorInformation;
    int GetCatalogContent(const char* path, long& content, long& length, bool& flag) override;
    int SetAppInfo(const char* appName) override;
    int SetMonitorInformation(const char* monitorName, AlarmDefStruct::Severity severity, const char* servers,
                              int enabled) override;

    int SetClusterInfo(const char* clusterId);
    std::string getLocalHostName() { return std::string(); }
    bool IsServiceEnterpriseWide(const std::string& serviceName);
};

// This machine's node name (the node-name field of uname), empty on failure.
std::string alarmNodeName();
// The monitor name of a TypeMonitor number; empty for an unknown one.
std::string monitorNameOfType(int type);
