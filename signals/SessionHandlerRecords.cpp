/*
 * Keeps a device's group flags and looks up its pending notifications. Both lookups take the first
 * match in list order, but retrieveByHandle consumes the entry while findByType leaves it for a
 * later retrieval. The map's versions find the device's list and delegate to it.
 */
#include "signals/SessionHandlerRecords.h"

#include <algorithm>

// Flags are only ever set here, so joining several groups accumulates them.
void AppDeviceInfo::joinGroup(CtiDeviceGroup group)
{
    switch (group) {
    case CtiDeviceGroup_Controllable: mbInControlList = true; break;
    case CtiDeviceGroup_UserLoggedIn: mbUserLoggedIn = true; break;
    case CtiDeviceGroup_ProfileLoggedIn: mbControlledProfileActive = true; break;
    case CtiDeviceGroup_AcquiredByApplication: mbAppAcquired = true; break;
    default: break;
    }
}

bool CtiDeviceNotificationList::retrieveByHandle(uint32_t handle, CtiDeviceNotificationInfo& info)
{
    auto it = std::find_if(begin(), end(), [handle](const auto& n) { return n.deviceNotificationHandle == handle; });
    if (it == end()) return false;
    // Copied before the erase, which invalidates the iterator.
    info = *it;
    erase(it);
    return true;
}

bool CtiDeviceNotificationList::findByType(CtiDeviceNotificationType type, CtiDeviceNotificationInfo& info) const
{
    auto it = std::find_if(begin(), end(), [type](const auto& n) { return n.deviceNotificationType == type; });
    if (it == end()) return false;
    info = *it;
    return true;
}

bool CtiPendingDeviceNotifications::retrieveByHandle(const CCtiApiDeviceName& device, uint32_t handle,
                                                     CtiDeviceNotificationInfo& info)
{
    auto it = find(device);
    if (it == end()) return false;
    bool found = it->second.retrieveByHandle(handle, info);
    // The list call leaves the map alone, so the iterator still holds; with two entries pending,
    // the second retrieval drops the device.
    if (found && it->second.empty()) erase(it);
    return found;
}

bool CtiPendingDeviceNotifications::findByType(const CCtiApiDeviceName& device, CtiDeviceNotificationType type,
                                               CtiDeviceNotificationInfo& info) const
{
    auto it = find(device);
    return it != end() && it->second.findByType(type, info);
}
