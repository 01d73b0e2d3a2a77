#include "AlarmInterface/CDatabaseConfigData.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

#include "AlarmInterface/AlarmMonitorBase.h"
#include "AlarmInterface/AlarmUtility.h"
#include "platform/dbl/Connector.h"

namespace {

constexpr const char* kServiceTypeQuery = "SELECT enum FROM TypeService WHERE Name = ?";
constexpr const char* kClusterIdQuery = "SELECT ParamValue FROM ProcessConfig WHERE ParamName = 'ClusterID'";
constexpr const char* kMonitorQuery =
    "SELECT ProcessNode.Name AS nodename, TypeMonitor.Name AS monitorname, "
    "AlarmConfig.tkAlarmSeverity AS severity, AlarmConfig.MonitorStatus, AlarmConfig.Server, "
    "AlarmConfig.fkProcessNodeService, AlarmConfig.enableAlternativeLog "
    "FROM AlarmConfig "
    "LEFT OUTER JOIN ProcessNodeService ON AlarmConfig.fkProcessNodeService = ProcessNodeService.pkid "
    "LEFT OUTER JOIN TypeService ON TypeService.enum = ProcessNodeService.tkService "
    "LEFT OUTER JOIN TypeMonitor ON TypeMonitor.enum = AlarmConfig.tkMonitor "
    "LEFT OUTER JOIN ProcessNode ON ProcessNode.pkid = ProcessNodeService.fkProcessNode "
    "WHERE TypeService.Name = ?";

// The first IPv4 address of a name; false when it does not resolve.
bool resolveIPv4(const std::string& name, in_addr& out)
{
    if (name.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    out = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

// A stored severity outside the scale is taken as the nearest end of it.
AlarmDefStruct::Severity severityOf(long value)
{
    return static_cast<AlarmDefStruct::Severity>(value < 0 ? 0 : value > 7 ? 7 : value);
}

} // namespace

CDatabaseConfigData::CDatabaseConfigData(const char* appId, const char* dsn, bool useDatabase)
    : mUseDatabase(useDatabase), mDSN(dsn)
{
    mAppID = appId ? appId : "";
    AlarmUtility::safeStrCpy(myHostName, alarmNodeName().c_str(), sizeof myHostName);
}

CDatabaseConfigData::CDatabaseConfigData(const char* appId, const char* clusterId, const char* nodeId,
                                         const char* dsn, bool useDatabase)
    : CDatabaseConfigData(appId, dsn, useDatabase)
{
    mClusterID = clusterId ? clusterId : "";
    mNodeID = nodeId ? nodeId : "";
}

int CDatabaseConfigData::SetAppInfo(const char* appName)
{
    if (!mUseDatabase)
        return kConfigOk;
    const std::string name = appName ? appName : "";
    try {
        dbl::Connector db(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto typeQuery = db.prepareStatement(kServiceTypeQuery);
        typeQuery->setString(1, name);
        int type = -1;
        for (auto rows = db.executeQuery(typeQuery); rows && rows->next();)
            type = rows->getInt("enum");
        if (type == 11)
            return kConfigServiceType;
        mNodeID = alarmNodeName();
        if (mNodeID.empty())
            return kConfigNoNodeName;
        for (auto rows = db.executeQuery(kClusterIdQuery); rows && rows->next();)
            mClusterID = rows->getString("ParamValue");
        if (mClusterID.empty())
            return kConfigNoClusterId;
    } catch (...) {
        return kConfigQueryFailed;
    }
    mAppID = name;
    return kConfigOk;
}

int CDatabaseConfigData::GetMonitorInformation(MonitorMap& table)
{
    if (!mUseDatabase) {
        table = mMonitorMap;
        return kConfigOk;
    }
    in_addr mine{};
    if (!resolveIPv4(myHostName, mine))
        return kConfigHostUnresolved;
    int answer = kConfigNoNodeRow;
    try {
        dbl::Connector db(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto query = db.prepareStatement(kMonitorQuery);
        query->setString(1, mAppID);
        for (auto rows = db.executeQuery(query); rows && rows->next();) {
            in_addr node{};
            if (!resolveIPv4(rows->getString("nodename"), node) || node.s_addr != mine.s_addr)
                continue;
            const std::string monitor = rows->getString("monitorname");
            const int severity = rows->getInt("severity");
            const bool enabled = rows->getBoolean("MonitorStatus");
            fkLocalNodeService = rows->getString("fkProcessNodeService");
            const std::string servers = rows->getString("Server");
            const bool alternate = rows->getBoolean("enableAlternativeLog");
            MonitorData* record = monitorRecord(monitor);
            if (record == nullptr)
                return kConfigNoMemory;
            record->mAlarmSeverity = severityOf(severity);
            record->mMonitorEnabled = enabled;
            record->mEnableAlternateLog = alternate;
            record->setServers(servers.c_str());
            answer = kConfigOk;
        }
    } catch (...) {
        return kConfigMonitorQueryFailed;
    }
    table = mMonitorMap;
    return answer;
}

int CDatabaseConfigData::GetMonitorInformation(MonitorMap& table, CDBString change)
{
    if (change.empty()) {
        table = mMonitorMap;
        return kConfigOk;
    }
    const std::string action = change.getValue("action");
    if (change.getValue("table") != "alarmconfig" || (action != "U" && action != "I"))
        return kConfigNoNodeRow;
    const bool update = action == "U";
    const std::string key =
        update ? change.getOldValue("fkprocessnodeservice") : change.getNewValue("fkprocessnodeservice");
    if (key != fkLocalNodeService) {
        table = mMonitorMap;
        return kConfigNoNodeRow;
    }
    const std::string servers = change.getNewValue("server");
    const long severity = std::strtol(change.getNewValue("tkalarmseverity").c_str(), nullptr, 10);
    const bool enabled = change.getNewValue("monitorstatus") == "t";
    const std::string type = update ? change.getOldValue("tkmonitor") : change.getNewValue("tkmonitor");
    const long typeNumber = std::strtol(type.c_str(), nullptr, 10);
    const int typeValue = (typeNumber < 0 || typeNumber > 1000) ? -1 : static_cast<int>(typeNumber);

    MonitorData* record = monitorRecord(monitorNameOfType(typeValue));
    if (record == nullptr)
        return kConfigNoMemory;
    record->mAlarmSeverity = severityOf(severity);
    record->mMonitorEnabled = enabled;
    record->setServers(servers.c_str());
    for (auto& [name, r] : mMonitorMap)
        if (r->mAlarmMonitor != nullptr && r->mAlarmMonitor->IsServerNameRequired())
            r->mAlarmMonitor->ServerName(r->mServer);
    table = mMonitorMap;
    return kConfigOk;
}

int CDatabaseConfigData::GetCatalogContent(const char* path, long& content, long& length, bool&)
{
    return readFile(path, content, length);
}

int CDatabaseConfigData::SetMonitorInformation(const char* monitorName, AlarmDefStruct::Severity severity,
                                               const char* servers)
{
    MonitorData* record = monitorRecord(monitorName ? monitorName : "");
    if (record == nullptr)
        return kConfigNoMemory;
    record->mAlarmSeverity = severity;
    record->mMonitorEnabled = true;
    record->setServers(servers);
    return kConfigOk;
}
