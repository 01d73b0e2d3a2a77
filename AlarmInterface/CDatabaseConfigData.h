#pragma once
// Alarm configuration from the configuration database: the service's type,
// the cluster id service parameter and this node's AlarmConfig rows; applies
// AlarmConfig change records while the server runs.

#include <string>

#include "AlarmInterface/CConfigurationData.h"

class CDatabaseConfigData : public CConfigurationData {
public:
    CDatabaseConfigData(const char* appId, const char* dsn, bool useDatabase);
    CDatabaseConfigData(const char* appId, const char* clusterId, const char* nodeId, const char* dsn,
                        bool useDatabase);

    int GetMonitorInformation(MonitorMap& table) override;
    int GetMonitorInformation(MonitorMap& table, CDBString changeRecord) override;
    int GetCatalogContent(const char* path, long& content, long& length, bool& flag) override;
    int SetAppInfo(const char* appName) override;
    using CConfigurationData::SetMonitorInformation;
    // Enables the monitor with the severity and '%'-separated servers.
    virtual int SetMonitorInformation(const char* monitorName, AlarmDefStruct::Severity severity,
                                      const char* servers);

    int getAppType(const char*) { return 11; }
    // The AlarmConfig key of this node's service, once a row was read.
    const std::string& localNodeService() const { return fkLocalNodeService; }

private:
    bool mUseDatabase;
    const char* mDSN;
    char myHostName[1025] = {};
    std::string fkLocalNodeService;
};
