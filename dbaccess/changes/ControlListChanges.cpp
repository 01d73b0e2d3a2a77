// Devices and profiles added to or removed from a user's control list, and
// users joining or leaving a user group.

#include <cstdio>

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "platform/dbl/Connector.h"
#include "signals/SignalsChangeNotifyUsers.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
const char* const kDeviceMap = "CTIDbChangeNotify::ProcessDbChangeForEndUserDeviceMap";
constexpr uint32_t kDeviceAssociation = 1;
constexpr uint32_t kProfileAssociation = 7;
}

bool CTIDbChangeNotify::ProcessDbChangeForEndUserDeviceMap(CDBString& change, bool isEndUser)
{
    const std::string action = change.getValue("action");
    detailed(kDeviceMap, " Change is ", action);
    const char* userColumn = isEndUser ? "fkenduser" : "fkapplicationuser";
    const bool isDelete = action == "D";
    if (!isDelete && action != "I" && action != "U") {
        error(kDeviceMap, " ERROR incorrect Change Action ", action);
        return false;
    }
    const std::string user = isDelete ? change.getOldValue(userColumn) : change.getNewValue(userColumn);
    const std::string device = isDelete ? change.getOldValue("fkdevice") : change.getNewValue("fkdevice");
    const CCtiApiPKID deviceKey(device.c_str());
    const CCtiApiPKID userKey(user.c_str());
    if (isDelete) {
        detailed("CTIDbChangeNotify::processChangeNotificationForEndUserDeviceMap_Delete", " enduser ", user);
        const uint32_t association = getUInt(change.getOldValue("tkuserassociation"));
        if (association == kProfileAssociation) {
            removeProfileFromControlList(deviceKey, userKey, user);
        } else if (association == kDeviceAssociation) {
            CtiDbChangeDeviceRemoveFromCtrlListNotify removed;
            removed.mDevicePkid = deviceKey;
            removed.mUserPkid = userKey;
            send(removed, kCacheProcess);
        }
        return true;
    }
    detailed("CTIDbChangeNotify::processChangeNotificationForEndUserDeviceMap_Add", " enduser ", user);
    const uint32_t association = getUInt(change.getNewValue("tkuserassociation"));
    if (association == kProfileAssociation) {
        detailed("CTIDbChangeNotify::processChangeNotificationForEndUserDeviceMap_ProfileAdd", " enduser ", user);
        addProfileToControlList(deviceKey, userKey);
    } else if (association == kDeviceAssociation) {
        addDeviceToControlList(deviceKey, userKey);
    }
    return true;
}

void CTIDbChangeNotify::addProfileToControlList(const CCtiApiPKID& profile, const CCtiApiPKID& user)
{
    CCtiApiPKID key = profile;
    CCtiApiDeviceName name;
    if (!mDb.ReadProfileNameFromDB(key, name))
        return;
    CtiDbChangeProfileAddedToCtrlListNotify added;
    added.mProfilePkid = profile;
    added.mProfileName = name;
    added.mUserPkid = user;
    send(added, kCacheProcess);
    std::vector<CtiDBDeviceInfoLite> devices;
    if (!mDb.ReadDeviceListForProfileFromDB(profile, devices))
        return;
    for (const CtiDBDeviceInfoLite& d : devices) {
        CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify loggedIn;
        loggedIn.mProfilePkid = profile;
        loggedIn.mUserPkid = user;
        loggedIn.mDeviceInfoLite = d;
        send(loggedIn, kCacheProcess);
    }
}

void CTIDbChangeNotify::removeProfileFromControlList(const CCtiApiPKID& profile, const CCtiApiPKID& user,
                                                     const std::string& userText)
{
    detailed("CTIDbChangeNotify::processChangeNotificationForEndUserDeviceMap_ProfileDelete", " enduser ", userText);
    CCtiApiPKID key = profile;
    CCtiApiDeviceName name;
    // A profile deleted together with its list row has no name to read any
    // more; the cache removes it by its key, so it is told all the same.
    if (!mDb.ReadProfileNameFromDB(key, name))
        name = "";
    CtiDbChangeProfileRemovedFromCtrlListNotify removed;
    removed.mProfilePkid = profile;
    removed.mProfileName = name;
    removed.mUserPkid = user;
    send(removed, kCacheProcess);
}

void CTIDbChangeNotify::addDeviceToControlList(const CCtiApiPKID& deviceKey, const CCtiApiPKID& user)
{
    std::printf("ProcessDbChangeForEndUserDeviceMap - Device ADDED\n  DeviceName=%s\n", deviceKey.c_str());
    std::fflush(stdout);
    dbl::Connector connection(dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    CtiDBDeviceInfo record;
    record.mDBpkID = deviceKey;
    DBLTypeUserLocale locale = static_cast<DBLTypeUserLocale>(1);
    CCtiApiPKID cdc, cpc;
    bool intercom = false;
    std::vector<CtiDBLineInfo> lines, profileLines;
    if (!mDb.ReadDeviceAndLineInfoByDeviceName(CCtiApiDeviceName(""), record, locale, cdc, cpc, intercom, lines,
                                               profileLines, connection)) {
        detailed("CTIDbChangeNotify::processChangeNotificationForEndUserDeviceMap_DeviceAddedToCtrlList failed -- ",
                 "ReadDeviceAndLineInfoByDeviceName failed for DevicePkid =", deviceKey.c_str());
        return;
    }
    detailed("CTIDbChangeNotify::ProcessDbChangeForEndUserDeviceMap ***", " model=",
             static_cast<int>(record.mDBDeviceType), " product=", static_cast<int>(record.mProduct), " proto=",
             static_cast<int>(record.mProtocol));
    if (mpProcessCTIDb)
        mpProcessCTIDb->sendDeviceLineAndProfileLineInfoUpdateCacheNotify(profileLines, lines, record, locale, cdc, cpc,
                                                                          CtiAddToCache_AddedToControlList);
    std::vector<CtiDBRemoteDestinationInfo> destinations;
    mDb.ReadDeviceRdInfoByDevicePkidFromDB(deviceKey, destinations, connection);
    if (!destinations.empty())
        UpdateRdInfo(deviceKey, destinations);
    CtiDbChangeDeviceAddedToCtrlListNotify added;
    added.mDevicePkid = deviceKey;
    added.mDeviceInfo = record;
    added.mDeviceUserLocale = locale;
    added.mCDCPkid = cdc;
    added.mDevCPCPkid = cpc;
    added.mUserPkid = user;
    send(added, kCacheProcess);
}

void CTIDbChangeNotify::UpdateRdInfo(const CCtiApiPKID& deviceKey, const std::vector<CtiDBRemoteDestinationInfo>& list)
{
    CtiDbChangeUpdateRdInfoForDeviceAddedNotify notice;
    notice.mRdInfo = list;
    notice.mRemoteDestinationCount = static_cast<int32_t>(list.size());
    notice.mDevicePkid = deviceKey;
    send(notice, kCacheProcess);
}

bool CTIDbChangeNotify::ProcessDbChangeForEndUserDirGroupMap(CDBString& change, bool isEndUser)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForEndUserDirGroupMap";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    const char* userColumn = isEndUser ? "fkenduser" : "fkapplicationuser";
    const bool isDelete = action == "D";
    if (!isDelete && action != "I" && action != "U") {
        error(kHandler, " ERROR incorrect Change Action ", action);
        return false;
    }
    const std::string user = isDelete ? change.getOldValue(userColumn) : change.getNewValue(userColumn);
    const CCtiApiPKID group((isDelete ? change.getOldValue("fkdirgroup") : change.getNewValue("fkdirgroup")).c_str());
    detailed("CTIDbChangeNotify::ProcessDbChangeForEndUserDirGroupMap_Update", " enduser ", user);
    // No sender given: the procedure sends through the query process.
    mDb.processDbChangeForEndUserDirGroupMap_Update(nullptr, CCtiApiPKID(user.c_str()), group, isEndUser);
    return true;
}
