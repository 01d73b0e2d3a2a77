// The devices each user is logged in on through extension mobility: the
// fill, the changes that logins, logouts, profile additions, renames and
// deletions make, the reads of enumerations and their handles.

#include "dbaccess/cache/LoggedInDevices.h"

#include "dbaccess/cache/UserCache.h"

using namespace dbaccess;

namespace {

// Every device that allows extension mobility and has a profile logged in,
// with the user and profile logged in and a visiting phone's own row.
const char* const kLoggedInDevicesQuery =
    "SELECT D.Name AS DeviceName,  D.pkid AS DevicePkid,  D.tkModel AS DevicetkModel,  D.CtiID AS DeviceCtiID,  "
    "D.tkClass AS DeviceClass,  EMCCD.devicename AS EMCCDeviceName,  EMCCD.tkModel AS EMCCDeviceModel,  "
    "EMD.fkenduser AS EMdevicefkenduser,  EMD.fkdevice_currentloginprofile AS EMProfilePkId  FROM "
    "ExtensionMobilityDynamic AS EMD INNER JOIN Device AS D ON D.pkid = EMD.fkDevice LEFT OUTER JOIN EMCCDynamic AS "
    "EMCCD ON EMCCD.fkDevice = D.pkid  WHERE EMD.fkdevice_currentloginprofile IS NOT NULL  AND D.AllowHotelingFlag = 1";

CtiDBAccessLoggedInDeviceInfo loggedInRecordOf(const odbc::ResultSet& row)
{
    CtiDBAccessLoggedInDeviceInfo d;
    d.mbIsVisitingDevice = row.getInt("DeviceClass") == kVisitingDeviceClass;
    d.mDeviceType = getUnsigned(row, d.mbIsVisitingDevice ? "EMCCDeviceModel" : "DevicetkModel");
    d.mDeviceName = row.getString(d.mbIsVisitingDevice ? "EMCCDeviceName" : "DeviceName");
    d.mDevicePkid = row.getString("DevicePkid");
    d.mDBEMProfilePkId = row.getString("EMProfilePkId");
    d.mUserPkid = row.getString("EMdevicefkenduser");
    d.mCtiID = getUnsigned(row, "DeviceCtiID");
    return d;
}

}  // namespace

uint32_t CTIUserCache::emTypesFor(const CTIDB_PkID& userPkid, const CTIDB_PkID& loggedInUserPkid,
                                  const CTIDB_PkID& profilePkid) const
{
    uint32_t types = userPkid == loggedInUserPkid ? kEMUserLoggedIn : 0;
    auto profiles = mUserPkidToProfileList.find(userPkid);
    if (profiles != mUserPkidToProfileList.end())
        for (const CtiDBAccessProfileInfoLite& p : profiles->second)
            if (p.mDBProfilePkId == profilePkid) {
                types |= kEMProfileOfUser;
                break;
            }
    return types;
}

// Only users with a profile-list entry are given logged-in devices; the
// profile lists are filled before.
bool CTIUserCache::QueryLoggedInDeviceLists()
{
    const char* const name = "CTIUserCache::QueryLoggedInDeviceLists";
    traceText(CtiTrace, Level::Error, name);
    const bool result = runFillQuery(
        CtiTrace, name, kLoggedInDevicesQuery, QueryTrace::Standard,
        {"dBProcs::QueryLoggedInDeviceLists - ERROR SQLException - ", "dBProcs::QueryLoggedInDeviceLists - Unknown Exception"},
        everyRow([&](const odbc::ResultSet& row) {
            CtiDBAccessLoggedInDeviceInfo device = loggedInRecordOf(row);
            for (const auto& [userPkid, profiles] : mUserPkidToProfileList) {
                device.mEMTypes = emTypesFor(userPkid, device.mUserPkid, device.mDBEMProfilePkId);
                if (device.mEMTypes != 0) mUserPkidToLoggedInUserDeviceList[userPkid][device.mDevicePkid] = device;
            }
        }));
    traceText(CtiTrace, Level::Error, std::string(name) + " returned " + std::to_string(flag(result)));
    return result;
}

// At a login every user who logged in or owns the profile gets the device
// and every user who had it under another login loses it; at a logout every
// user loses it. Only users whose word changed hear of it.
bool CTIUserCache::UpdateLoggedInDeviceForEMLoginLogout(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& device,
                                                         const CTIDB_PkID& emUserPkid, SdlProcessBase* sender)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::UpdateLoggedInDeviceForEMLoginLogout");
    CtiDBAccessLoggedInDeviceInfo candidate;
    candidate.mDeviceName = device.mDBDeviceName.c_str();
    candidate.mCtiID = device.mDBDeviceId;
    candidate.mDeviceType = device.mDBDeviceType;
    candidate.mDevicePkid = device.mDBpkID.c_str();
    candidate.mDBEMProfilePkId = device.mDBEMProfilePkId.c_str();
    candidate.mbIsVisitingDevice = device.mbDBIsVisitingDevice;
    for (const auto& [userPkid, profiles] : mUserPkidToProfileList) {
        DevicePkidToLoggedInDeviceInfoList& list = mUserPkidToLoggedInUserDeviceList[userPkid];
        uint32_t oldTypes = 0;
        auto it = list.find(devicePkid);
        if (it != list.end()) {
            oldTypes = it->second.mEMTypes;
            list.erase(it);
        }
        const uint32_t newTypes =
            candidate.mDBEMProfilePkId.empty() ? 0 : emTypesFor(userPkid, emUserPkid, candidate.mDBEMProfilePkId);
        if (newTypes != 0) {
            candidate.mEMTypes = newTypes;
            list[devicePkid] = candidate;
        }
        if (newTypes != oldTypes)
            notifySubscribers(sender, userPkid, candidate.mDevicePkid, candidate.mDeviceName,
                              newTypes ? CtiAddDeviceByEMNotification : CtiRemoveDeviceByEMNotification, newTypes);
    }
    return true;
}

bool CTIUserCache::AddDeviceToProfileLoggedInDeviceList(const CTIDB_PkID& userPkid, const CTIDB_PkID&,
                                                         const CtiDBDeviceInfoLite& device, SdlProcessBase* sender)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::AddDeviceToProfileLoggedInDeviceList userPkid=" + userPkid);
    const CTIDB_PkID devicePkid = device.mDBDevicePkid.c_str();
    DevicePkidToLoggedInDeviceInfoList& list = mUserPkidToLoggedInUserDeviceList[userPkid];
    auto it = list.find(devicePkid);
    CtiDBAccessLoggedInDeviceInfo stored;
    if (it != list.end()) {
        stored = it->second;
        stored.mEMTypes |= kEMProfileOfUser;
    } else {
        stored.mDeviceName = device.mDBDeviceName.c_str();
        stored.mCtiID = device.mDBDeviceId;
        stored.mDeviceType = device.mDBDeviceType;
        stored.mDevicePkid = devicePkid;
        stored.mUserPkid = device.mDBLoginUserPkid.c_str();
        stored.mDBEMProfilePkId = device.mDBEMProfilePkId.c_str();
        stored.mbIsVisitingDevice = device.mbDBIsVisitingDevice;
        stored.mEMTypes = kEMProfileOfUser;
    }
    list[devicePkid] = stored;
    notifySubscribers(sender, userPkid, devicePkid, device.mDBDeviceName.c_str(), CtiAddDeviceByAddProfileNotification,
                      stored.mEMTypes);
    return false;
}

bool CTIUserCache::UpdateLoggedInDevice(const CtiDbDeviceConfigurationChangeNotify& notice)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::UpdateLoggedInDevice");
    for (auto& [user, list] : mUserPkidToLoggedInUserDeviceList) {
        auto it = list.find(notice.mDevicePkId.c_str());
        if (it != list.end()) it->second.mDeviceName = notice.mDeviceName.c_str();
    }
    return true;
}

bool CTIUserCache::RemoveDeviceFromLoggedInUserList(const CTIDB_PkID& devicePkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveDeviceFromLoggedInUserList devName=" + devicePkid);
    bool found = false;
    for (auto& [user, list] : mUserPkidToLoggedInUserDeviceList) found = list.eraseIt(devicePkid) || found;
    return found;
}

bool CTIUserCache::GetLoggedInDeviceListForUser(const CTIDB_PkID& userPkid,
                                                 DevicePkidToLoggedInDeviceInfoList& out) const
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::GetLoggedInDeviceListForUser userPkid=" + userPkid);
    out.clear();
    return mUserPkidToLoggedInUserDeviceList.findValue(userPkid, out);
}

uint32_t CTIUserCache::ReadLoggedInDeviceListForUser(const CTIDB_PkID& userPkid,
                                                      std::vector<CtiLoggedInDeviceListFetchInfo>& out)
{
    const DevicePkidToLoggedInDeviceInfoList& list = mUserPkidToLoggedInUserDeviceList[userPkid];
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::ReadLoggedInDeviceListForUser userPkid=" + userPkid +
                  " count=" + std::to_string(list.size()));
    for (const auto& [pkid, d] : list) {
        CtiLoggedInDeviceListFetchInfo info;
        info.deviceName = d.mDeviceName.c_str();
        info.deviceType = d.mDeviceType;
        info.deviceIdentifier = d.mCtiID;
        info.devicePkid = d.mDevicePkid.c_str();
        info.bIsVisitingDevice = d.mbIsVisitingDevice;
        info.EMTypes = d.mEMTypes;
        out.push_back(info);
    }
    return static_cast<uint32_t>(list.size());
}

// ---- Enumeration handles ---------------------------------------------------------

bool CTIUserCache::TrackLoggedInUserEnumHandle(uint32_t enumHandle, const SdlProcessId& ctiHandler,
                                               const CTIDB_LoginUserId& loginUserId)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::TrackLoggedInUserEnumHandle enumHandle=" + std::to_string(enumHandle));
    CTIDB_PkID userPkid;
    if (!mLoginUserIdToEndUserPkidMap.findValue(loginUserId, userPkid)) return false;
    mEnumHandleToLoggedInDeviceListReqInfo[enumHandle] = {0, ctiHandler, userPkid};
    return true;
}

bool CTIUserCache::CleanupLoggedInUserEnumHandle(uint32_t enumHandle)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIUserCache::CleanupLoggedInUserEnumHandle enumHandle=" + std::to_string(enumHandle));
    return mEnumHandleToLoggedInDeviceListReqInfo.eraseIt(enumHandle);
}

void CTIUserCache::RemoveLoggedInUserReqInfoForCTI(const SdlProcessId& ctiHandler)
{
    traceText(CtiTrace, Level::Detailed, "CTIUserCache::RemoveLoggedInUserReqInfoForCTI");
    std::erase_if(mEnumHandleToLoggedInDeviceListReqInfo,
                  [&](const auto& entry) { return entry.second.mCTIHandlerPid == ctiHandler; });
}

bool CTIUserCache::GetLoggedInUserEnumHandle(uint32_t enumHandle, LoggedInDeviceListReqInfo& out) const
{
    return mEnumHandleToLoggedInDeviceListReqInfo.findValue(enumHandle, out);
}
