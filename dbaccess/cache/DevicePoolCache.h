#pragma once
// Which call-control servers serve each device pool: every pool with its
// call-control group, every group with its servers in priority order. A
// group without members of its own is served by every server of the
// cluster. Filled once when the caches open, kept current by the change
// notices of pools and groups; touched only on the cache process's thread.

#include <string>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/cache/CacheRecords.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"

class SdlProcessBase;

struct CtiDBAccessDevicePool {
    CTIDB_PkID id;
    std::string name;
    std::string dorvaneGroup;   // the group's pkid; may be empty
    bool operator==(const CtiDBAccessDevicePool&) const = default;
};

struct CtiDBAccessDorvaneServerEntry {
    std::string id;   // the member row's pkid; empty in the cluster's full list
    ServerIdentifier ZQName;
    unsigned long nodeId = 0;
};

struct CtiDBAccessDorvaneGroupEntry {
    std::string zqGroupID;   // empty in an entry that holds the full list
    std::vector<CtiDBAccessDorvaneServerEntry> server;
    bool noEntriesInGroup = false;
};

// One row of the group query, while the groups are read.
struct CtiDBAccessZQGroupServerEntryQueryResult {
    std::string zqGroupID;
    std::string id;
    std::string zqGroupName;
    ServerIdentifier ZQName;
    unsigned long nodeId = 0;
};

class CTIDevicePoolCache {
public:
    static constexpr int kPoolServers = static_cast<int>(kCtiPoolNodes);
    typedef ServerIdentifier ServerList[kCtiPoolNodes];
    typedef unsigned long NodeList[kCtiPoolNodes];

    // process: the cache process whose name the trace lines carry.
    explicit CTIDevicePoolCache(SdlProcessBase* process);

    bool InitializeDevicePoolCache();
    bool ReadAllDevicePools();
    bool ReadAllDorvaneGroups();
    void ReadAllDorvanes(CtiDBAccessDorvaneGroupEntry& entry);
    bool ReadDefaultDorvaneGroup();

    // The servers of the pool's group, highest priority first, at most five;
    // the places after the last hold an empty name and node 0.
    bool GetServerAndNodeFromDevicePool(const CTIDB_PkID& poolPkid, ServerList& servers, NodeList& nodes) const;

    bool InsertOrUpdateDevicePool(CtiDbChangeDevicePoolUpdatedNotify notice);
    bool DeleteDevicePool(const CTIDB_PkID& poolPkid);
    bool DeleteZQGroup(const std::string& groupPkid);
    bool DeleteZQGroupMember(const std::string& memberPkid);
    bool InsertZQGroupMember(const std::string& memberPkid, const std::string& groupPkid, const std::string& serverPkid,
                             int priority, const std::string& serverName, int nodeId);

    void Print(const std::string& fileName) const;

    // For the tests and the dump.
    bool GetDevicePool(const CTIDB_PkID& poolPkid, CtiDBAccessDevicePool& out) const;
    bool GetGroup(const std::string& groupPkid, CtiDBAccessDorvaneGroupEntry& out) const;
    const std::string& defaultGroup() const { return mDefaultDorvaneGroup; }

    mutable CtiLogStream CtiTrace;

private:
    CtiHashMap<CTIDB_PkID, CtiDBAccessDevicePool> mDevicePoolPkIdToDevicePoolInfo;
    CtiHashMap<std::string, CtiDBAccessDorvaneGroupEntry> mDorvaneGroup;
    std::string mDefaultDorvaneGroup;
};
