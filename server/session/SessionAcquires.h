#pragma once
// What a provider session keeps of the acquires it has in flight: the items
// that wait for an acquire answer by its request id, the successful answers
// held until the device's registration subscription is confirmed, and the
// directory changes that wait for an acquire or a device's login state.
// Device names are compared without regard to case. One session's
// router-thread handlers use it; no lock.

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "signals/SessionHandlerRecords.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"

namespace session {

// One item waiting for the acquire whose request id is its handle.
struct CtiDeviceNotificationInfo {
    CtiDeviceNotificationType type = CtiDeviceNotificationType_Unknown;
    uint32_t deviceNotificationHandle = 0;
    uint32_t dwSequenceNumber = 0;
};

class SessionAcquires {
public:
    // Waiting items, per device name in arrival order.
    void addPending(const CCtiApiDeviceName& name, const CtiDeviceNotificationInfo& item);
    bool hasPendingOfType(const CCtiApiDeviceName& name, CtiDeviceNotificationType type) const;
    // Takes the first item of the name waiting for the request id; the
    // name's list goes with its last item.
    std::optional<CtiDeviceNotificationInfo> takePending(const CCtiApiDeviceName& name, uint32_t handle);
    size_t pendingNames() const { return mPendingDeviceNotifications.size(); }

    // Successful answers held until the subscription answer, in arrival order.
    void hold(const AcquireDeviceRes& answer);
    // The held answers of the name; empty when none.
    std::vector<AcquireDeviceRes> held(const CCtiApiDeviceName& name) const;
    bool hasHeldList(const CCtiApiDeviceName& name) const { return mSavedAcquireDeviceRes.contains(name); }
    void dropHeld(const CCtiApiDeviceName& name) { mSavedAcquireDeviceRes.eraseIt(name); }
    // The registration manager names a device by its first 15 characters:
    // the held or waiting name it means, or the text itself when none.
    CCtiApiDeviceName heldNameFor(const char* text) const;
    CCtiApiDeviceName directoryNameFor(const char* text) const;

    // Directory changes waiting for their device.
    void addDirectoryPending(const CCtiApiDeviceName& name) { mDirectoryNotificationPending.push_back(name); }
    bool directoryPending(const CCtiApiDeviceName& name) const;
    size_t directoryPendingCount(const CCtiApiDeviceName& name) const;
    void saveChange(const CCtiApiDeviceName& name, const DirDeviceChangeNotify& change);
    std::optional<DirDeviceChangeNotify> savedChange(const CCtiApiDeviceName& name) const;
    // Every copy of the name in the waiting list.
    void clearDirectoryNames(const CCtiApiDeviceName& name);
    // Those, and the name's saved change.
    void clearDirectory(const CCtiApiDeviceName& name);

private:
    using Name = CCtiApiDeviceName;
    template <class V> using ByName = CtiHashMap<Name, V, CCtiApiDeviceNameHash, CCtiApiDeviceNameEq>;
    ByName<std::list<CtiDeviceNotificationInfo>> mPendingDeviceNotifications;
    ByName<std::vector<AcquireDeviceRes>> mSavedAcquireDeviceRes;
    std::list<Name> mDirectoryNotificationPending;
    ByName<DirDeviceChangeNotify> mPendingDirDeviceChangeMap;
};

}  // namespace session
