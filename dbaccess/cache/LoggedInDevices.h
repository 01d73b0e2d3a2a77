#pragma once
// The devices a user is logged in on through extension mobility: the user is
// the one logged in on the device, or the profile logged in on it is one of
// the user's controlled profiles. Kept per user by the user cache, with the
// open enumerations of these lists.

#include <cstdint>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "dbaccess/cache/CacheRecords.h"

// Why a device is in a user's logged-in list: bits of mEMTypes.
constexpr uint32_t kEMUserLoggedIn = 1;     // this user is logged in on the device
constexpr uint32_t kEMProfileOfUser = 2;    // the device's profile is one of this user's

// The device class of a visiting phone of another cluster: its name and
// model come from its dynamic row.
constexpr int kVisitingDeviceClass = 249;

struct CtiDBAccessLoggedInDeviceInfo {
    CTIDB_DeviceName mDeviceName;
    uint32_t mCtiID = 0;
    DeviceType mDeviceType = DeviceNotDefined;
    CTIDB_PkID mDevicePkid;
    CTIDB_PkID mUserPkid;
    CTIDB_PkID mDBEMProfilePkId;
    bool mbIsVisitingDevice = false;
    uint32_t mEMTypes = 0;
    bool operator==(const CtiDBAccessLoggedInDeviceInfo&) const = default;
};

// Device pkid -> the device as one user's list holds it.
typedef CtiHashMap<CTIDB_PkID, CtiDBAccessLoggedInDeviceInfo> DevicePkidToLoggedInDeviceInfoList;

// An open enumeration of a user's logged-in list by a session handler.
struct LoggedInDeviceListReqInfo {
    uint32_t mDeviceListPosition = 0;
    SdlProcessId mCTIHandlerPid;
    CTIDB_PkID mUserPkid;
};
