#include "server/session/SessionAcquires.h"

#include <strings.h>

#include <cstring>

namespace session {
namespace {
// The registration manager's key of a device name.
constexpr size_t kRegistrarNameLength = 15;

bool meansName(const char* text, const CCtiApiDeviceName& name)
{
    const CCtiApiDeviceName whole(text);
    if (CCtiApiDeviceNameEq()(whole, name)) return true;
    if (std::strlen(text) != kRegistrarNameLength) return false;
    return strncasecmp(text, name.c_str(), kRegistrarNameLength) == 0;
}
}  // namespace

CCtiApiDeviceName SessionAcquires::heldNameFor(const char* text) const
{
    const CCtiApiDeviceName whole(text);
    if (mSavedAcquireDeviceRes.contains(whole)) return whole;
    for (const auto& [name, answers] : mSavedAcquireDeviceRes)
        if (meansName(text, name)) return name;
    return whole;
}

CCtiApiDeviceName SessionAcquires::directoryNameFor(const char* text) const
{
    const CCtiApiDeviceName whole(text);
    if (directoryPending(whole)) return whole;
    for (const Name& name : mDirectoryNotificationPending)
        if (meansName(text, name)) return name;
    return whole;
}

void SessionAcquires::addPending(const CCtiApiDeviceName& name, const CtiDeviceNotificationInfo& item)
{
    mPendingDeviceNotifications[name].push_back(item);
}

bool SessionAcquires::hasPendingOfType(const CCtiApiDeviceName& name, CtiDeviceNotificationType type) const
{
    const auto it = mPendingDeviceNotifications.find(name);
    if (it == mPendingDeviceNotifications.end()) return false;
    for (const CtiDeviceNotificationInfo& item : it->second)
        if (item.type == type) return true;
    return false;
}

std::optional<CtiDeviceNotificationInfo> SessionAcquires::takePending(const CCtiApiDeviceName& name, uint32_t handle)
{
    const auto it = mPendingDeviceNotifications.find(name);
    if (it == mPendingDeviceNotifications.end()) return std::nullopt;
    std::list<CtiDeviceNotificationInfo>& items = it->second;
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (item->deviceNotificationHandle != handle) continue;
        const CtiDeviceNotificationInfo found = *item;
        items.erase(item);
        if (items.empty()) mPendingDeviceNotifications.erase(it);
        return found;
    }
    return std::nullopt;
}

void SessionAcquires::hold(const AcquireDeviceRes& answer) { mSavedAcquireDeviceRes[answer.mDeviceName].push_back(answer); }

std::vector<AcquireDeviceRes> SessionAcquires::held(const CCtiApiDeviceName& name) const
{
    std::vector<AcquireDeviceRes> out;
    mSavedAcquireDeviceRes.findValue(name, out);
    return out;
}

bool SessionAcquires::directoryPending(const CCtiApiDeviceName& name) const { return directoryPendingCount(name) > 0; }

size_t SessionAcquires::directoryPendingCount(const CCtiApiDeviceName& name) const
{
    size_t n = 0;
    for (const Name& pending : mDirectoryNotificationPending)
        if (CCtiApiDeviceNameEq()(pending, name)) ++n;
    return n;
}

void SessionAcquires::saveChange(const CCtiApiDeviceName& name, const DirDeviceChangeNotify& change)
{
    mPendingDirDeviceChangeMap.insertKeyAndValue(name, change);
}

std::optional<DirDeviceChangeNotify> SessionAcquires::savedChange(const CCtiApiDeviceName& name) const
{
    DirDeviceChangeNotify change;
    if (!mPendingDirDeviceChangeMap.findValue(name, change)) return std::nullopt;
    return change;
}

void SessionAcquires::clearDirectoryNames(const CCtiApiDeviceName& name)
{
    mDirectoryNotificationPending.remove_if([&](const Name& n) { return CCtiApiDeviceNameEq()(n, name); });
}

void SessionAcquires::clearDirectory(const CCtiApiDeviceName& name)
{
    clearDirectoryNames(name);
    mPendingDirDeviceChangeMap.eraseIt(name);
}

}  // namespace session
