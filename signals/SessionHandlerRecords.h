#pragma once
// What a provider session handler keeps per session beside its maps: one
// entry per device the application may see, the state of each device and
// park-number enumeration, the monitored park numbers, the notifications
// still pending per device and the state of each feature-activation code.
// All of it belongs to one handler process and takes no lock.

#include <list>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Enums.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrDevices.h"

enum CtiDeviceNotificationType : uint32_t {
    CtiDeviceNotificationType_Unknown = 0,
    CtiDeviceNotificationType_DeviceRegister = 1,
    CtiDeviceNotificationType_DeviceUnRegister = 2,
    CtiDeviceNotificationType_DeviceAddedToDirectory = 3,
    CtiDeviceNotificationType_SingleDeviceInfoReq = 4,
    CtiDeviceNotificationType_DeviceReq = 5,
    CtiDeviceNotificationType_LineReq = 6,
    CtiDeviceNotificationType_LoginUserId = 7,
    CtiDeviceNotificationType_PendingDeviceInfoQuery = 8,
    CtiDeviceNotificationType_AppReq = 9,
};

enum DeviceListQueryStatus : uint32_t {
    DeviceListQueryStatus_None = 0,
    DeviceListQueryStatus_InProgress = 1,
    DeviceListQueryStatus_Completed = 2,
    DeviceListQueryStatus_Incomplete = 3,
    DeviceListQueryStatus_DirTimedOut = 4,
    DeviceListQueryStatus_DbTimedOut = 5,
    DeviceListQueryStatus_Aborted = 6,
};

enum MonitorDNListQueryStatus : uint32_t {
    MonitorDNListQueryStatus_None = 0,
    MonitorDNListQueryStatus_InProgress = 1,
    MonitorDNListQueryStatus_Completed = 2,
    MonitorDNListQueryStatus_Incomplete = 3,
    MonitorDNListQueryStatus_ParkMgrTimedOut = 4,
    MonitorDNListQueryStatus_Aborted = 5,
};

enum CtiFeatActRegState : uint32_t {
    PROVIDER_FEAT_REGISTERED = 0,
    PROVIDER_FEAT_UNREGISTERED = 1,
    PROVIDER_FEAT_REGISTER_SENT = 2,
};

enum CtiDeviceRegistrationState : uint32_t {
    DeviceState_Unknown = 0,
    DeviceState_Registered = 1,
    DeviceState_UnRegistered = 2,
};

// A device type the database has not reported yet.
constexpr uint32_t kCtiDeviceTypeUnknown = 255;

// The session's entry for one device, keyed by device name.
struct AppDeviceInfo {
    uint32_t mDeviceType = kCtiDeviceTypeUnknown;
    CCtiApiString_CaseSensitive<99u> mDeviceTypeName;
    uint32_t mDbDeviceId = 0;
    bool mbInControlList = false;
    bool mbUserLoggedIn = false;
    bool mbHotelingAllowed = false;
    bool mbAppAcquired = false;
    CCtiApiDeviceHandle mLocalDeviceHandle;
    CCtiApiUnicodeString<128u> mLoginUserId;
    bool mbJustAcquired = false;
    uint32_t mDeviceLocale = 0;
    CCtiApiPKID mDevicePkId;
    uint32_t mProtocol = 0;
    bool mbDeviceRestricted = false;
    CCtiApiString_CaseInSensitive<20u> mAltScript;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mDNDOption = 0;
    CtiIpAddrMode mDeviceIpAddrMode = DeviceIpAddrMode_unknown;
    uint32_t mDeviceSupportsFeature = 0;
    bool mbControlledProfileActive = false;
    CtiDeviceRegistrationState mDeviceState = DeviceState_Unknown;
    bool mbIsVisitingDevice = false;

    // Sets the flag of the groups the session tracks per device (1, 9, 10
    // and 11); other groups change nothing.
    void joinGroup(CtiDeviceGroup group);
};


// One device-information enumeration, keyed by enumeration handle.
struct DeviceInfoRequestData {
    std::vector<CtiDeviceListFetchInfo> mDeviceList;
    uint32_t mDeviceListIndex = 0;
    CtiDeviceGroup mDeviceGroup = CtiDeviceGroup_None;
    bool mbExt = true;
    DeviceListQueryStatus mDeviceListQueryStatus = DeviceListQueryStatus_None;
    uint32_t mPendingSeqNumber = 0;
    uint32_t mPendingDevCount = 0;
    uint32_t mTimeoutCountdown = 0;
    uint32_t mPendingDeviceAcquireCount = 0;
};

// One park-number list enumeration, keyed by enumeration handle.
struct CallParkDNInfoRequestData {
    std::vector<CCtiApiString_CaseSensitive<49u>> mParkDNList;
    MonitorDNListQueryStatus mMonitorDNListQueryStatus = MonitorDNListQueryStatus_None;
    uint32_t mPendingSeqNumber = 0;
    uint32_t mPendingDevCount = 0;
    uint32_t mTimeoutCountdown = 0;
};

// One monitored park number, keyed by line handle.
struct CTIParkDNInfo {
    CCtiApiString_CaseSensitive<49u> directoryNumber;
    SdlProcessId callParkManager;
    bool lineInService = false;
    CCtiApiString_CaseSensitive<64u> partitions;
};

struct CtiDeviceNotificationInfo {
    CtiDeviceNotificationType deviceNotificationType = CtiDeviceNotificationType_Unknown;
    uint32_t deviceNotificationHandle = 0;
    uint32_t dwSequenceNumber = 0;
    bool operator==(const CtiDeviceNotificationInfo&) const = default;
};

// Pending notifications of one device in arrival order.
class CtiDeviceNotificationList : public std::list<CtiDeviceNotificationInfo> {
public:
    // The first entry of handle, copied to info and removed; false (info
    // untouched) when there is none.
    bool retrieveByHandle(uint32_t handle, CtiDeviceNotificationInfo& info);
    // The first entry of type, copied to info; the list is left as it is.
    bool findByType(CtiDeviceNotificationType type, CtiDeviceNotificationInfo& info) const;
};

class CtiPendingDeviceNotifications
    : public CtiHashMap<CCtiApiDeviceName, CtiDeviceNotificationList, CCtiApiDeviceNameHash, CCtiApiDeviceNameEq> {
public:
    // As the list's, and a device whose last entry is retrieved leaves the map.
    bool retrieveByHandle(const CCtiApiDeviceName& device, uint32_t handle, CtiDeviceNotificationInfo& info);
    bool findByType(const CCtiApiDeviceName& device, CtiDeviceNotificationType type,
                    CtiDeviceNotificationInfo& info) const;
};
