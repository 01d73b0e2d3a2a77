// Lines assigned to or taken off devices, their recording flags, common
// device configurations and extension-mobility logins and logouts.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "platform/dbl/Connector.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
const char* const kLineMap = "CTIDbChangeNotify::ProcessDbChangeForDeviceNumPlanMap";
const char* const kRecording = "CTIDbChangeNotify::ProcessDbChangeForRecordingDynamic";
const char* const kCdc = "CTIDbChangeNotify::ProcessDbChangeForCommonDeviceConfig";
const char* const kMobility = "CTIDbChangeNotify::ProcessDbChangeForExtensionMobilityDynamic";

// Columns of the new image for an insert or update, of the old for a delete.
std::string imageOf(CDBString& change, bool isDelete, const char* column)
{
    return isDelete ? change.getOldValue(column) : change.getNewValue(column);
}
} // namespace

// Inserts and updates share one notice and deletes have another; both name the device and the
// assignment by pkid. An unknown action is refused with false before the columns are read.
bool CTIDbChangeNotify::ProcessDbChangeForDeviceNumPlanMap(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kLineMap, " Change is ", action);
    const bool isDelete = action == "D";
    if (!isDelete && action != "I" && action != "U") {
        error(kLineMap, " ERROR incorrect Change Action ", action);
        return false;
    }
    const std::string device = imageOf(change, isDelete, "fkdevice");
    const std::string assignment = imageOf(change, isDelete, "pkid");
    if (isDelete) {
        detailed("CTIDbChangeNotify::ProcessDbChangeForDeviceNumPlanMap_Delete", " device ", device);
        // Both pkids come from the old image here, through imageOf.
        CtiDbChangeLineRemovedFromDeviceNotify removed;
        removed.mDevicePkid = device.c_str();
        removed.mDevNumPlanPkid = assignment.c_str();
        send(removed, kCacheProcess);
    } else {
        detailed("CTIDbChangeNotify::ProcessDbChangeForDeviceNumPlanMap_Add", " device ", device);
        CtiDbLineInfoChangedNotify added;
        added.mDevicePkid = device.c_str();
        added.mDevNumPlanPkid = assignment.c_str();
        // The notice type serves many kinds of line change, so the flag has to be set to say which
        // one this is. Without it the notice would carry two keys and no marked change.
        added.mLineInfoChangedFlags.mbDevNumPlanChanged = true;
        send(added, kCacheProcess);
    }
    return true;
}

// Reduces all three actions to one notice holding the assignment's pkid and its recording flag. An
// unknown action returns false before anything is sent.
bool CTIDbChangeNotify::ProcessDbChangeForRecordingDynamic(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kRecording, " Change is ", action);
    CtiDbChangeLineRecordingInfoNotify notice;
    if (action == "I" || action == "U") {
        notice.mDevNumPlanPkid = change.getNewValue("fkdevicenumplanmap").c_str();
        notice.mRecordingFlag = static_cast<uint32_t>(leadingDecimal(change.getNewValue("tkrecordingflag")));
    } else if (action == "D") {
        notice.mDevNumPlanPkid = change.getOldValue("fkdevicenumplanmap").c_str();
        // A removed row is reported as flag 0, so a delete needs no notice type of its own.
        notice.mRecordingFlag = 0;
    } else {
        error(kRecording, " ERROR incorrect Change Action ", action);
        return false;
    }
    detailed(kRecording, " DNPMPkid=", notice.mDevNumPlanPkid.c_str(), " RecFlag=",
             static_cast<unsigned int>(notice.mRecordingFlag));
    send(notice, kCacheProcess);
    return true;
}

// Inserts and updates send the full set of values, a delete just the pkid. An unknown action is
// traced but returns true, unlike in the two handlers above, which return false.
bool CTIDbChangeNotify::ProcessDbChangeForCommonDeviceConfig(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kCdc, " Change is ", action);
    if (action == "U" || action == "I") {
        CtiDbChangeCDCChangedNotify changed;
        changed.mCDCPkid = change.getNewValue("pkid").c_str();
        changed.mCDCUserLocale = static_cast<DBLTypeUserLocale>(leadingDecimal(change.getNewValue("tkuserlocale")));
        changed.mIpAddrMode =
            static_cast<DBLTypeIPAddressingMode>(leadingDecimal(change.getNewValue("tkipaddressingmode")));
        send(changed, kCacheProcess);
        detailed(kCdc, " Db Change Update for CDC ", changed.mCDCPkid.c_str());
    } else if (action == "D") {
        CtiDbChangeCDCDeletedNotify deleted;
        deleted.mCDCPkid = change.getOldValue("pkid").c_str();
        send(deleted, kCacheProcess);
        detailed(kCdc, " Db Delete for CDC ", deleted.mCDCPkid.c_str());
    } else {
        error(kCdc, " Unknown Change Action ", action);
    }
    return true;
}

// Only updates are acted on; inserts and deletes count as handled without a notice, and any other
// action returns false. The device's record and profile lines are read first, then handed to the
// cache update, and last the login or logout notice is sent with the same record.
bool CTIDbChangeNotify::ProcessDbChangeForExtensionMobilityDynamic(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed(kMobility, " Change is ", action);
    if (action == "D" || action == "I")
        return true;
    if (action != "U")
        return false;
    const std::string user = change.getNewValue("fkenduser");
    const CCtiApiPKID device(change.getNewValue("fkdevice").c_str());

    CtiDBDeviceInfo record;
    std::vector<CtiDBLineInfo> profileLines;
    // Stays empty: the cache update takes two line lists, and only the profile's lines are passed
    // on from here.
    const std::vector<CtiDBLineInfo> ownLines;
    DBLTypeUserLocale locale = static_cast<DBLTypeUserLocale>(1);
    CCtiApiPKID cdc, cpc;
    {
        // The inner block bounds the connection's life. It is destroyed before any notice is sent,
        // and on the early return too, so it is not held while signals go out.
        dbl::Connector connection(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // A failed read sends neither the cache update nor the notice, yet returns true, so the
        // caller sees the change as handled.
        if (!mDb.ReadDeviceProfileLineInfoFromDB(device, record, profileLines, locale, cdc, cpc, connection))
            return true;
    }
    detailed(kMobility, " model=", static_cast<int>(record.mDBDeviceType), " product=", static_cast<int>(record.mProduct),
             " proto=", static_cast<int>(record.mProtocol));
    // Without this object the cache update is skipped, but the notice below is still sent.
    if (mpProcessCTIDb)
        mpProcessCTIDb->sendDeviceLineAndProfileLineInfoUpdateCacheNotify(profileLines, ownLines, record, locale, cdc,
                                                                          cpc, CtiAddToCache_EMLoginLogout);
    CtiDeviceEMLoginLogoutNotify notice;
    // The record as read, together with the user from the new image, makes up the whole notice.
    notice.mDeviceInfo = record;
    notice.mUserPkid = user.c_str();
    send(notice, kCacheProcess);
    return true;
}
