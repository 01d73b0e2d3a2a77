#pragma once
// The registration manager's registration table: per device the stations it
// is registered at and its login status, from which its status follows
// (none: Unregistered, one: Registered, more: Paused). It also decides what
// the device/line manager hears when a device moves into or out of paused,
// and holds back the second station's register notice meanwhile.

#include <memory>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "server/regmgr/RegOutput.h"
#include "server/regmgr/RegTrace.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace regmgr {

class SubscriptionManager;

class DeviceRegistrationInfo {
public:
    DeviceRegistrationStatus GetRegistrationStatus() const;
    DeviceLoginStatus GetLoginStatus() const;
    SdlProcessId GetStationPid() const;
    bool IsRegistered() const { return stationCount() == 1; }
    void UpdateRegistrationStatus(const SdlProcessId& station, DeviceLoginStatus login);
    void UpdateUnregistrationStatus(const SdlProcessId& station, DeviceLoginStatus login);
    // The stations of the node that were removed.
    std::vector<SdlProcessId> ClearStationPidInNode(uint32_t node);
    void setLoginStatus(DeviceLoginStatus login) { mLoginStatus = login; }
    // In the order they registered.
    std::vector<SdlProcessId> stations() const;

private:
    size_t stationCount() const { return (mFirst.isNull() ? 0 : 1) + (mMore ? mMore->size() : 0); }
    void keepOnly(const std::vector<SdlProcessId>& stations);

    DeviceLoginStatus mLoginStatus = DeviceLoginStatus_Unknown;
    // The first station in place (null when none) and the later ones
    // beside it: a device is registered at one station nearly always.
    SdlProcessId mFirst;
    std::unique_ptr<std::vector<SdlProcessId>> mMore;
};

// A station id keys by its instance, or by its number when it is instance 1.
struct StationPidHash {
    uint32_t operator()(const SdlProcessId& id) const
    {
        return id.instance() == 1 ? id.processNumber() : id.instance();
    }
};

class RegistrationManager {
public:
    RegistrationManager(CtiLogStream& trace, SubscriptionManager& subs, RegOutput& out);

    DeviceRegistrationStatus GetRegistrationStatus(const CTIDeviceName& device) const;
    DeviceLoginStatus GetLoginStatus(const CTIDeviceName& device) const;
    SdlProcessId GetStationPid(const CTIDeviceName& device) const;
    bool IsDeviceSubscribed(const CTIDeviceName& device) const { return mDeviceToRegistrationInfoMap.contains(device); }
    void UpdateRegistrationStatus(const CTIDeviceName& device, const SdlProcessId& station, DeviceLoginStatus login);
    void UpdateUnregistrationStatus(const CTIDeviceName& device, const SdlProcessId& station, DeviceLoginStatus login);
    // The node's link is lost: its stations leave every device.
    void UpdateUnregistrationStatus(uint32_t node);
    bool UpdateLoginStatusIfDeviceUnRegistered(const CTIDeviceName& device, DeviceLoginStatus login);
    size_t RemoveDevice(const CTIDeviceName& device);

    void AddRegNotifyToTempMap(const SdlProcessId& station, const CtiDeviceRegisterNotifyWithLineInfo& notice);
    const CtiDeviceRegisterNotifyWithLineInfo* GetRegNotifyFromTempMap(const SdlProcessId& station) const;
    void RemoveRegNotifyFromTempMap(const SdlProcessId& first, const SdlProcessId& second);
    size_t heldNotices() const { return mTempRegisterNotifyMap.size(); }
    // The buckets of the tables a device's registration has entries in.
    size_t deviceTableBuckets() const
    {
        return mDeviceToRegistrationInfoMap.bucket_count() + mTempRegisterNotifyMap.bucket_count();
    }

    void ProcessRegStatusChangeAndRegister(DeviceRegistrationStatus old, DeviceRegistrationStatus now,
                                           const CTIDeviceName& device, const CtiDeviceRegisterNotifyWithLineInfo& n);
    void ProcessRegStatusChangeAndUnregister(DeviceRegistrationStatus old, DeviceRegistrationStatus now,
                                             const CTIDeviceName& device, const CtiDeviceUnRegisterNotify& n);
    void ProcessRegStatusAndNotifyToApp(const CTIDeviceName& device, DeviceRegistrationStatus old,
                                        DeviceRegistrationStatus now, const SdlProcessId& station);

    void SendSubcribedRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st, const SdlProcessId& station);
    // The manager's notice of a device's registration status, for the reason given.
    void sendRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st, DeviceRegStatusNotifyReason reason,
                             const SdlProcessId& station);
    void SendOneTimeRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st, const SdlProcessId& station);
    void SendUnRegStatusNotifyOnLinkOOS(const CTIDeviceName& device);

private:
    // The status notices of a change into or out of paused.
    void applyPausedRule(const CTIDeviceName& device, DeviceRegistrationStatus old, DeviceRegistrationStatus now,
                         const SdlProcessId& station);
    // The remaining station's registration reaches the device/line manager:
    // its held notice, or a fresh report asked of it.
    void releaseRemaining(const CTIDeviceName& device, const SdlProcessId& station);

    CtiHashMap<CTIDeviceName, DeviceRegistrationInfo, CTIDeviceNameHash, CTIDeviceNameEq> mDeviceToRegistrationInfoMap;
    CtiHashMap<SdlProcessId, std::unique_ptr<CtiDeviceRegisterNotifyWithLineInfo>, StationPidHash> mTempRegisterNotifyMap;
    mutable RegTrace mTrace;
    SubscriptionManager& mSubs;
    RegOutput& mOut;
    SdlProcessId mDeviceLineMgrPid;
};

}  // namespace regmgr
