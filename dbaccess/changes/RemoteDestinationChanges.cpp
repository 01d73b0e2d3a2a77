// Remote destinations of CTI remote devices: added, renamed, moved or taken
// off a device, and their dynamic rows, with the transaction ids the
// database holds now.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "db/MmmanService.h"
#include "platform/dbl/Connector.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
// The transaction id that marks a reset of the active remote destination.
constexpr uint32_t kResetTransactionId = 2147483647u;

bool present(const std::string& device)
{
    return !MmmanService::checkIfStringIsEmptyOrNull(device);
}
}  // namespace

void CTIDbChangeNotify::sendRdRemovedFromDevice(const std::string& device, const std::string& rd)
{
    CtiDbChangeRdRemovedFromDeviceNotify removed;
    removed.mDevicePkid = device.c_str();
    removed.mRdPkid = rd.c_str();
    mDb.QueryTransactionIDInfoFromDevicePkid(removed.mDevicePkid, removed.mActiveRdTransactionIDinDB);
    send(removed, kCacheProcess);
}

bool CTIDbChangeNotify::ProcessDbChangeForRemoteDestination(CDBString& change)
{
    detailed("CTIDbChangeNotify::ProcessDbChangeForRDTable");
    const std::string action = change.getValue("action");
    CtiDbRdInfoChangedNotify info;
    if (action == "I") {
        const std::string device = change.getNewValue("fkdevice_ctird");
        if (!present(device))
            return true;
        info.mRdPkid = change.getNewValue("pkid").c_str();
        info.mDevicePkid = device.c_str();
        info.mRemoteDestinationName = getUCS2String(change.getNewValue("name")).c_str();
        info.mRdInfoChangedFlags.mbRemoteDestinationInfoAdded = true;
        send(info, kCacheProcess);
        return true;
    }
    if (action == "D") {
        const std::string device = change.getOldValue("fkdevice_ctird");
        if (!present(device))
            return false;
        sendRdRemovedFromDevice(device, change.getOldValue("pkid"));
        return true;
    }
    if (action != "U") {
        error("CTIDbChangeNotify::ProcessDbChangeForRemoteDestination", " Unknown Change Action ", action);
        return false;
    }
    const std::string oldDevice = change.getOldValue("fkdevice_ctird");
    const std::string newDevice = change.getNewValue("fkdevice_ctird");
    const std::string oldName = change.getOldValue("name");
    const std::string newName = change.getNewValue("name");
    bool sent = false;
    // A destination moved to another device leaves the first one with its
    // number and flags; the new device gets its list read anew, since the
    // move touches no dynamic row.
    const bool moved = present(oldDevice) && present(newDevice) && oldDevice != newDevice;
    if (present(oldDevice) && (!present(newDevice) || moved)) {
        sendRdRemovedFromDevice(oldDevice, change.getOldValue("pkid"));
        sent = true;
    }
    if (!present(newDevice))
        return sent;
    info.mRdPkid = change.getNewValue("pkid").c_str();
    info.mDevicePkid = newDevice.c_str();
    if (moved) {
        std::vector<CtiDBRemoteDestinationInfo> list;
        dbl::Connector connection(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        mDb.ReadDeviceRdInfoByDevicePkidFromDB(info.mDevicePkid, list, connection);
        if (!list.empty())
            UpdateRdInfo(info.mDevicePkid, list);
    }
    info.mRemoteDestinationName = getUCS2String(newName).c_str();
    mDb.QueryTransactionIDInfoFromDevicePkid(info.mDevicePkid, info.mActiveRdTransactionIDinDB);
    info.mRdInfoChangedFlags.mbRemoteDestinationInfoAdded = oldDevice == "NULL" && newDevice != "NULL";
    info.mRdInfoChangedFlags.mbRdNameChanged = oldName != newName;
    send(info, kCacheProcess);
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForRemoteDestinationDynamic(CDBString& change)
{
    detailed("CTIDbChangeNotify::ProcessDbChangeForRDD Table");
    const std::string action = change.getValue("action");
    CtiDbRdInfoChangedNotify info;
    RdInfoChangedFlags& flags = info.mRdInfoChangedFlags;
    if (action == "I") {
        const std::string rd = change.getNewValue("fkremotedestination");
        if (!present(rd))
            return true;
        info.mRdPkid = rd.c_str();
        info.mRdDPkid = change.getNewValue("pkid").c_str();
        info.mRemoteDestinationNumber = change.getNewValue("destination").c_str();
        info.mIsActiveRd = change.getNewValue("ispreferredrd") == "t";
        info.mTransactionIDfromDBCN = getUInt(change.getNewValue("transactionid"));
        mDb.QueryTransactionIDInfoFromRdPkid(info.mRdPkid, info.mActiveRdTransactionIDinDB);
        flags.mbRemoteDestinationDynamicInfoAdded = true;
        send(info, kCacheProcess);
        return true;
    }
    if (action != "U") {
        error("CTIDbChangeNotify::ProcessDbChangeForRemoteDestinationDynamic", " Unknown Change Action ", action);
        return false;
    }
    const std::string rd = change.getNewValue("fkremotedestination");
    if (!present(rd))
        return false;
    info.mRdPkid = rd.c_str();
    const std::string newNumber = change.getNewValue("destination");
    if (change.getOldValue("destination") != newNumber) {
        info.mRemoteDestinationNumber = newNumber.c_str();
        flags.mbRdDestinationNumberChanged = true;
    }
    const bool newPreferred = change.getNewValue("ispreferredrd") == "t";
    if ((change.getOldValue("ispreferredrd") == "t") != newPreferred) {
        info.mIsActiveRd = newPreferred;
        flags.mbIsActiveRdChanged = true;
    }
    const std::string oldTidText = change.getOldValue("transactionid");
    const std::string newTidText = change.getNewValue("transactionid");
    const uint32_t oldTid = getUInt(oldTidText);
    const uint32_t newTid = getUInt(newTidText);
    if (oldTidText != newTidText) {
        flags.mbTransactionIdChanged = true;
        info.mIsActiveRdResetChangeNotification =
            oldTid >= 1 && oldTid <= kResetTransactionId - 1 && newTid == kResetTransactionId;
    }
    info.mTransactionIDfromDBCN = newTid;
    mDb.QueryTransactionIDInfoFromRdPkid(info.mRdPkid, info.mActiveRdTransactionIDinDB);
    send(info, kCacheProcess);
    return true;
}
