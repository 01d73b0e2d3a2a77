// The cluster's layout and directory settings: call-control servers added
// get their links, groups and their members reach the cache and the devices
// of the groups' pools, and the directory process re-reads its settings.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
const char* const kDirectory = "Directory";
const char* const kDorvane = "CTIDbChangeNotify::ProcessDbChangeForDorvane";
const char* const kGroup = "CTIDbChangeNotify::ProcessDbChangeForDorvaneGroup";
const char* const kMember = "CTIDbChangeNotify::ProcessDbChangeForDorvaneGroupMember";
} // namespace

bool CTIDbChangeNotify::ProcessDbChangeForDorvane(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kDorvane, " Change is ", action);
    if (action == "I") {
        const std::string id = change.getNewValue("ctiid");
        const std::string node = change.getNewValue("fkprocessnode");
        error(kDorvane, " NodPkid=", node, " NodeId=", id);
        return mDb.AddSdlLink(leadingDecimal(id), node);
    }
    if (action == "D" || action == "U") {
        error(kDorvane, " Update/Delete Ignored");
        return true;
    }
    error(kDorvane, " Unknown Change Action ", action);
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForDorvaneGroup(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kGroup, " ChangeAction= ", action, " Change=", static_cast<const std::string&>(change));
    if (action == "D") {
        CtiDbChangeZQGroupDeletedNotify deleted;
        deleted.mZQGroupPkid = change.getOldValue("pkid").c_str();
        send(deleted, kCacheProcess);
        return true;
    }
    if (action == "I" || action == "U") {
        error(kGroup, " Update/Delete Ignored");
        return true;
    }
    error(kGroup, " Unknown Change Action ", action);
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForDorvaneGroupMember(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kMember, " ChangeAction= ", action, " Change=", static_cast<const std::string&>(change));
    // On a delete the new-value reader falls back to the old image.
    const std::string group = change.getNewValue("fkdorvanegroup");
    bool result;
    if (action == "D") {
        CtiDbChangeZQGroupMemberDeletedNotify deleted;
        deleted.mZQGroupMemberPkid = change.getOldValue("pkid").c_str();
        send(deleted, kCacheProcess);
        result = true;
    } else if (action == "I") {
        CtiDbChangeZQGroupMemberAddedNotify added;
        added.mZQGroupMemberPkid = change.getNewValue("pkid").c_str();
        added.mZQGroupPkid = group.c_str();
        const std::string server = change.getNewValue("fkdorvane");
        added.mZQPkid = server.c_str();
        added.mPriority = leadingDecimal(change.getNewValue("priority"));
        std::string nodeName;
        int32_t nodeId = 0;
        result = mDb.ReadDorvaneInfo(server, nodeName, nodeId);
        if (result) {
            added.mNodeName = nodeName.c_str();
            added.mNodeId = nodeId;
            send(added, kCacheProcess);
        }
    } else if (action == "U") {
        error(kMember, " Update Ignored");
        return true;
    } else {
        error(kMember, " Unknown Change Action ", action);
        return false;
    }
    sendPoolChangesForGroup(group);
    return result;
}

void CTIDbChangeNotify::sendPoolChangesForGroup(const std::string& groupPkid)
{
    const CCtiApiPKID group(groupPkid.c_str());
    std::vector<CCtiApiPKID> pools;
    mDb.ReadDevicePoolsUsingZQGroup(group, pools);
    for (const CCtiApiPKID& pool : pools) {
        dBProcs::PoolNodeList nodes = {};
        std::vector<CCtiApiDeviceName> devices;
        mDb.ReadDevicePoolConfigAndAffectedDevices(pool, nodes, devices);
        if (!devices.empty())
            sendDevicePoolChangeNotifyForAffectedDevices(pool, nodes, devices);
    }
}

bool CTIDbChangeNotify::ProcessDbChangeForLdapConfig(CDBString& change)
{
    const std::string table = change.getValue("table");
    detailed("CTIDbChangeNotify::ProcessDbChangeForLdapConfig", " Db Changed for table ", table);
    CtiDbLDAPConfigNotify notice;
    notice.mLDAPTable = table.c_str();
    send(notice, kDirectory);
    return true;
}
