// Device pools: the cache's pool records kept current, and the devices of a
// pool moved to another call-control group told their new nodes.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace {
const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForDevicePool";
const char* const kCacheProcess = "CTIDbAccess";
const char* const kRegistrationManager = "CTIDeviceRegManager";
const char* const kDeviceLineManager = "CTIDeviceLineMgr";
}

bool CTIDbChangeNotify::ProcessDbChangeForDevicePool(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kHandler, " ChangeAction= ", action, " Change=", static_cast<const std::string&>(change));
    if (action == "D") {
        CtiDbChangeDevicePoolDeletedNotify deleted;
        deleted.mDevicePoolPkid = change.getOldValue("pkid").c_str();
        send(deleted, kCacheProcess);
        return true;
    }
    if (action != "I" && action != "U") {
        error(kHandler, " Unknown Change Action ", action);
        return false;
    }
    CtiDbChangeDevicePoolUpdatedNotify updated;
    updated.mDevicePoolPkId = change.getNewValue("pkid").c_str();
    updated.mUserLocale = static_cast<DBLTypeUserLocale>(getUInt(change.getNewValue("tkuserlocale")));
    updated.mZQGroupPkId = change.getNewValue("fkdorvanegroup").c_str();
    updated.mDevicePoolName = change.getNewValue("name").c_str();
    send(updated, kCacheProcess);

    if (action == "U" && change.getOldValue("fkdorvanegroup") != change.getNewValue("fkdorvanegroup")) {
        dBProcs::PoolNodeList nodes = {};
        std::vector<CCtiApiDeviceName> devices;
        mDb.ReadDevicePoolConfigAndAffectedDevices(updated.mDevicePoolPkId, nodes, devices);
        detailed(kHandler, " NumDevicesAffected=", static_cast<unsigned long>(devices.size()));
        if (!devices.empty())
            sendDevicePoolChangeNotifyForAffectedDevices(updated.mDevicePoolPkId, nodes, devices);
    }
    detailed(kHandler, " DPPkid=", updated.mDevicePoolPkId.c_str(), " DPName=", updated.mDevicePoolName.c_str(),
             " ZQGroup=", updated.mZQGroupPkId.c_str(), " Locale=", static_cast<int>(updated.mUserLocale));
    return true;
}

void CTIDbChangeNotify::sendDevicePoolChangeNotifyForAffectedDevices(const CCtiApiPKID& pool,
                                                                      const dBProcs::PoolNodeList& nodes,
                                                                      const std::vector<CCtiApiDeviceName>& devices)
{
    if (devices.empty())
        return;
    CtiDbDevicePoolChangeNotify notice;
    notice.mDevicePoolPkid = pool;
    for (int i = 0; i < dBProcs::kMaxPoolNodes && i < static_cast<int>(kCtiMaxPoolNodes); ++i)
        notice.mNodeIds[i] = static_cast<uint32_t>(nodes[i]);
    auto flush = [&] {
        notice.mDeviceCount = static_cast<uint32_t>(notice.mDeviceNames.size());
        send(notice, kRegistrationManager);
        send(notice, kDeviceLineManager);
        notice.mDeviceNames.clear();
    };
    for (const CCtiApiDeviceName& name : devices) {
        notice.mDeviceNames.push_back(name);
        if (notice.mDeviceNames.size() == kPoolBatch)
            flush();
    }
    if (!notice.mDeviceNames.empty())
        flush();
}
