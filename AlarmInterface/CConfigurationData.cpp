/*
 * Holds the alarm configuration: the application, node and cluster ids and one MonitorData record
 * per monitor name. The base class answers from its stored members, while CRegistryConfigData also
 * reads catalog files, takes the node id from the host and accepts monitor settings. Settings go
 * through monitorRecord, which finds or creates the record, and come back out through
 * GetMonitorInformation.
 */
#include "AlarmInterface/CConfigurationData.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "AlarmInterface/AlarmMonitorBase.h"
#include "AlarmInterface/AlarmUtility.h"

void MonitorData::setServers(const char* servers)
{
    // Cleared first because the parser leaves fields beyond those found untouched: "h1%h2" after a
    // list of five would otherwise keep the old third to fifth names.
    for (auto& s : mServer)
        s.clear();
    if (servers != nullptr && *servers != '\0')
        AlarmUtility::ParseDeLimitedSTRs(mServer, servers, "%");
}

std::string alarmNodeName()
{
    struct utsname u{};
    // The empty result, once stored as mNodeID, makes GetNodeID report kConfigNoNodeId.
    if (uname(&u) != 0)
        return std::string();
    return std::string(u.nodename).substr(0, 1024);
}

// The type is the index into kNames, so the order of the entries matters: 2 gives "AST". A type
// outside 0 to 6 gives an empty string.
std::string monitorNameOfType(int type)
{
    static const char* const kNames[] = {"Event Log", "Sys Log", "AST", "SDI", "SDL", "Data Collector",
                                         "SNMP Traps"};
    if (type < 0 || type >= static_cast<int>(std::size(kNames)))
        return std::string();
    return kNames[type];
}

// On failure nodeId keeps what the caller had in it.
int CConfigurationData::GetNodeID(std::string& nodeId)
{
    if (mNodeID.empty())
        return kConfigNoNodeId;
    nodeId = mNodeID;
    return kConfigOk;
}

int CConfigurationData::GetClusterID(std::string& clusterId)
{
    clusterId = mClusterID;
    return kConfigOk;
}

int CConfigurationData::GetMonitorInformation(MonitorMap& table)
{
    // Copies the map but not the records its pointers lead to, so a change made through table
    // shows here too.
    table = mMonitorMap;
    return kConfigOk;
}

int CConfigurationData::GetMonitorInformation(MonitorMap& table, CDBString)
{
    table = mMonitorMap;
    return kConfigOk;
}

// Checks only that path is a known key; the two unnamed outputs are not written, and flag is
// cleared on success alone.
int CConfigurationData::GetCatalogContent(const char* path, long&, long&, bool& flag)
{
    if (path == nullptr || mMapCatalogInfo.find(path) == mMapCatalogInfo.end())
        return kConfigCatalogUnknown;
    flag = false;
    return kConfigOk;
}

int CConfigurationData::SetAppInfo(const char* appName)
{
    mAppID = appName ? appName : "";
    return kConfigOk;
}

// Accepts the settings without storing them; CRegistryConfigData overwrites its record instead.
int CConfigurationData::SetMonitorInformation(const char*, AlarmDefStruct::Severity, const char*, int)
{
    return kConfigOk;
}

// The record returned stays in mMonitorMap, so callers change it in place. Null means the
// allocation failed, and then nothing was inserted.
MonitorData* CConfigurationData::monitorRecord(const std::string& name)
{
    auto it = mMonitorMap.find(name);
    if (it != mMonitorMap.end())
        return it->second;
    MonitorData* record = new (std::nothrow) MonitorData;
    if (record != nullptr)
        mMonitorMap.emplace(name, record);
    return record;
}

// On success content carries the address of a malloc buffer that the receiver must release with
// std::free. The bytes are not terminated, so length is the only bound. On failure neither output
// is written, and kConfigNoMemory also stands for a file that cannot be opened or measured.
int CConfigurationData::readFile(const char* path, long& content, long& length)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr)
        return kConfigNoMemory;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::rewind(f);
    if (size < 0) {
        std::fclose(f);
        return kConfigNoMemory;
    }
    // malloc(0) may return null, which would look like a failure; asking for one byte lets an
    // empty file succeed with length 0.
    char* buffer = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) {
        std::fclose(f);
        return kConfigNoMemory;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    content = reinterpret_cast<long>(buffer);
    length = static_cast<long>(got);
    return kConfigOk;
}

CRegistryConfigData::CRegistryConfigData(const char* appId) { mAppID = appId ? appId : ""; }

int CRegistryConfigData::GetMonitorInformation(MonitorMap& table)
{
    table = mMonitorMap;
    // Sinks that want server names receive them on each fetch. mServer is an array of strings, so
    // the call picks the ServerName(std::string*) overload. Records with no sink attached are
    // skipped.
    for (auto& [name, record] : mMonitorMap)
        if (record->mAlarmMonitor != nullptr && record->mAlarmMonitor->IsServerNameRequired())
            record->mAlarmMonitor->ServerName(record->mServer);
    return kConfigOk;
}

int CRegistryConfigData::GetCatalogContent(const char* path, long& content, long& length, bool&)
{
    const int r = readFile(path, content, length);
    if (r != kConfigOk)
        std::printf("File pointer is Null\n");
    return r;
}

int CRegistryConfigData::SetAppInfo(const char* appName)
{
    mAppID = appName ? appName : "";
    mNodeID = alarmNodeName();
    return kConfigOk;
}

// A repeated call for the same name overwrites its record, so tables already handed out see the
// new settings. A null name is filed under the empty string, and null servers clear all five
// names.
int CRegistryConfigData::SetMonitorInformation(const char* monitorName, AlarmDefStruct::Severity severity,
                                               const char* servers, int enabled)
{
    MonitorData* record = monitorRecord(monitorName ? monitorName : "");
    if (record == nullptr)
        return kConfigNoMemory;
    record->mAlarmSeverity = severity;
    record->mMonitorEnabled = enabled != 0;
    record->mEnableAlternateLog = false;
    record->setServers(servers);
    return kConfigOk;
}

int CRegistryConfigData::SetClusterInfo(const char* clusterId)
{
    mClusterID = clusterId ? clusterId : "";
    return kConfigOk;
}

bool CRegistryConfigData::IsServiceEnterpriseWide(const std::string& serviceName)
{
    // The node-bound services of the cluster.
    static const char* const kNodeBound[] = {
        "Orvex Plexor", "Dorvane", "Orvex Database Layer Monitor", "Orvex RIS Data Collector",
        "Orvex Tftp", "Orvex Trace Collection Service", "Orvex Certificate Manager", "Orvex DHCP Monitor",
        "Orvex Serviceability Reporter", "Orvex Change Notification", "Orvex Log Partition Monitor",
        "Orvex Trap Agent"};
    // Matches the whole name, case included. Any other name, even an empty one, counts as
    // enterprise-wide, so a new node-bound service has to be added to the list.
    for (const char* name : kNodeBound)
        if (serviceName == name)
            return false;
    return true;
}
