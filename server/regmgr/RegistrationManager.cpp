#include "server/regmgr/RegistrationManager.h"

#include <algorithm>

#include "server/regmgr/SubscriptionManager.h"
#include "signals/SignalsSupplementaryBulk.h"

namespace regmgr {

// ---------------------------------------------------------------- one device

DeviceRegistrationStatus DeviceRegistrationInfo::GetRegistrationStatus() const
{
    const size_t n = stationCount();
    if (n == 0) return DeviceRegistration_Unregistered;
    return n == 1 ? DeviceRegistration_Registered : DeviceRegistration_Paused;
}

DeviceLoginStatus DeviceRegistrationInfo::GetLoginStatus() const
{
    return stationCount() >= 2 ? DeviceLoginStatus_Unknown : mLoginStatus;
}

SdlProcessId DeviceRegistrationInfo::GetStationPid() const
{
    return stationCount() == 1 ? mFirst : SdlProcessId();
}

std::vector<SdlProcessId> DeviceRegistrationInfo::stations() const
{
    std::vector<SdlProcessId> all;
    if (mFirst.isNull()) return all;
    all.push_back(mFirst);
    if (mMore) all.insert(all.end(), mMore->begin(), mMore->end());
    return all;
}

void DeviceRegistrationInfo::keepOnly(const std::vector<SdlProcessId>& stations)
{
    mFirst = stations.empty() ? SdlProcessId() : stations.front();
    if (stations.size() > 1)
        mMore = std::make_unique<std::vector<SdlProcessId>>(stations.begin() + 1, stations.end());
    else
        mMore.reset();
}

void DeviceRegistrationInfo::UpdateRegistrationStatus(const SdlProcessId& station, DeviceLoginStatus login)
{
    if (station.isNull()) return;
    if (mFirst == station || (mMore && std::find(mMore->begin(), mMore->end(), station) != mMore->end())) return;
    if (mFirst.isNull()) {
        mFirst = station;
    } else {
        if (!mMore) mMore = std::make_unique<std::vector<SdlProcessId>>();
        mMore->push_back(station);
    }
    mLoginStatus = login;
}

void DeviceRegistrationInfo::UpdateUnregistrationStatus(const SdlProcessId& station, DeviceLoginStatus login)
{
    if (station.isNull()) return;
    std::vector<SdlProcessId> all = stations();
    auto end = std::remove(all.begin(), all.end(), station);
    if (end == all.end()) return;
    all.erase(end, all.end());
    keepOnly(all);
    mLoginStatus = login;
}

std::vector<SdlProcessId> DeviceRegistrationInfo::ClearStationPidInNode(uint32_t node)
{
    std::vector<SdlProcessId> cleared;
    std::vector<SdlProcessId> all = stations();
    auto end = std::remove_if(all.begin(), all.end(), [&](const SdlProcessId& p) {
        if (p.nodeId() != node) return false;
        cleared.push_back(p);
        return true;
    });
    all.erase(end, all.end());
    keepOnly(all);
    return cleared;
}

// ---------------------------------------------------------------- the table

RegistrationManager::RegistrationManager(CtiLogStream& trace, SubscriptionManager& subs, RegOutput& out)
    : mTrace(trace), mSubs(subs), mOut(out), mDeviceLineMgrPid(kDeviceLineMgrName)
{
}

DeviceRegistrationStatus RegistrationManager::GetRegistrationStatus(const CTIDeviceName& device) const
{
    mTrace.arbitrary("       RegistrationManager::GetRegistrationStatus ", " Device=", device);
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it == mDeviceToRegistrationInfoMap.end()) return DeviceRegistration_Unregistered;
    mTrace.arbitrary("       RegStatus=", it->second.GetRegistrationStatus());
    return it->second.GetRegistrationStatus();
}

DeviceLoginStatus RegistrationManager::GetLoginStatus(const CTIDeviceName& device) const
{
    mTrace.arbitrary("       RegistrationManager::GetLoginStatus ", " Device=", device);
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it == mDeviceToRegistrationInfoMap.end()) return DeviceLoginStatus_Unknown;
    mTrace.arbitrary("       login Status=", it->second.GetLoginStatus());
    return it->second.GetLoginStatus();
}

SdlProcessId RegistrationManager::GetStationPid(const CTIDeviceName& device) const
{
    auto it = mDeviceToRegistrationInfoMap.find(device);
    return it == mDeviceToRegistrationInfoMap.end() ? SdlProcessId() : it->second.GetStationPid();
}

void RegistrationManager::UpdateRegistrationStatus(const CTIDeviceName& device, const SdlProcessId& station,
                                                   DeviceLoginStatus login)
{
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it != mDeviceToRegistrationInfoMap.end()) {
        it->second.UpdateRegistrationStatus(station, login);
        return;
    }
    DeviceRegistrationInfo& info = mDeviceToRegistrationInfoMap[device];
    if (!station.isNull()) info.UpdateRegistrationStatus(station, login);
}

void RegistrationManager::UpdateUnregistrationStatus(const CTIDeviceName& device, const SdlProcessId& station,
                                                     DeviceLoginStatus login)
{
    mTrace.arbitrary("RegistrationManager::UpdateUnregistrationStatus found Device=", device);
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it == mDeviceToRegistrationInfoMap.end()) {
        mTrace.error(" RegistrationManager::UpdateUnregistrationStatus not found Device=", device);
        return;
    }
    mTrace.arbitrary("RegistrationManager::UpdateUnRegistrationStatus - ", "  Station=", PidText{station},
                 "LoginStatus=", login);
    it->second.UpdateUnregistrationStatus(station, login);
}

bool RegistrationManager::UpdateLoginStatusIfDeviceUnRegistered(const CTIDeviceName& device, DeviceLoginStatus login)
{
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it == mDeviceToRegistrationInfoMap.end()) {
        mTrace.error(" RegistrationManager::UpdateLoginStatusIfDeviceUnRegistered not found Device=", device);
        return false;
    }
    if (it->second.IsRegistered()) return false;
    mTrace.error("RegistrationManager::UpdateLoginStatusIfDeviceUnRegistered - EM Status updated for Device=", device,
                 " Old=", it->second.GetLoginStatus(), " New=", login);
    it->second.setLoginStatus(login);
    return true;
}

// A notice held for one of the device's stations goes with it.
size_t RegistrationManager::RemoveDevice(const CTIDeviceName& device)
{
    mTrace.arbitrary(" RemoveDevice - Device=", device);
    auto it = mDeviceToRegistrationInfoMap.find(device);
    if (it == mDeviceToRegistrationInfoMap.end()) return 0;
    for (const SdlProcessId& station : it->second.stations()) mTempRegisterNotifyMap.erase(station);
    mDeviceToRegistrationInfoMap.erase(it);
    fitAfterBurst(mDeviceToRegistrationInfoMap);
    fitAfterBurst(mTempRegisterNotifyMap);
    return 1;
}

// ---------------------------------------------------------------- held notices

void RegistrationManager::AddRegNotifyToTempMap(const SdlProcessId& station,
                                                const CtiDeviceRegisterNotifyWithLineInfo& notice)
{
    if (mTempRegisterNotifyMap.contains(station)) return;
    mTempRegisterNotifyMap[station].reset(static_cast<CtiDeviceRegisterNotifyWithLineInfo*>(notice.createCopy()));
}

const CtiDeviceRegisterNotifyWithLineInfo* RegistrationManager::GetRegNotifyFromTempMap(const SdlProcessId& station) const
{
    auto it = mTempRegisterNotifyMap.find(station);
    return it == mTempRegisterNotifyMap.end() ? nullptr : it->second.get();
}

void RegistrationManager::RemoveRegNotifyFromTempMap(const SdlProcessId& first, const SdlProcessId& second)
{
    mTempRegisterNotifyMap.erase(first);
    if (!second.isNull()) mTempRegisterNotifyMap.erase(second);
}

// ---------------------------------------------------------------- notices

void RegistrationManager::sendRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st,
                                              DeviceRegStatusNotifyReason reason, const SdlProcessId& station)
{
    CtiDeviceRegistrationStatusNotify n;
    n.mRegistrationStatus = st;
    n.mRegStatusReason = reason;
    n.mStationPid = station;
    n.mDeviceName = device;
    mOut.send(n, mDeviceLineMgrPid);
}

void RegistrationManager::SendSubcribedRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st,
                                                       const SdlProcessId& station)
{
    if (!mSubs.IsRegStatusSubscriptionExists(device)) {
        mTrace.error("SendSubcribedRegStatusNotify No Subscription for Device=", device);
        return;
    }
    sendRegStatusNotify(device, st, DeviceRegReason_Subscription, station);
}

void RegistrationManager::SendOneTimeRegStatusNotify(const CTIDeviceName& device, DeviceRegistrationStatus st,
                                                     const SdlProcessId& station)
{
    if (!mSubs.IsOneTimePauseSubscriptionExists(device)) {
        mTrace.error("SendOneTimeRegStatusNotify No One Time Pause Subscription for Device=", device);
        return;
    }
    sendRegStatusNotify(device, st, DeviceRegReason_PausedOneTime, station);
    mSubs.RemoveDeviceFromOneTimePauseSubscription(device);
}

void RegistrationManager::SendUnRegStatusNotifyOnLinkOOS(const CTIDeviceName& device)
{
    CtiDeviceRegistrationStatusNotify n;
    n.mRegistrationStatus = DeviceRegistration_Unregistered;
    n.mRegStatusReason = DeviceRegReason_LinkOutOfService;
    n.mDeviceName = device;
    mOut.send(n, mDeviceLineMgrPid);
}

void RegistrationManager::applyPausedRule(const CTIDeviceName& device, DeviceRegistrationStatus old,
                                          DeviceRegistrationStatus now, const SdlProcessId& station)
{
    if (old != DeviceRegistration_Paused) {
        if (now == DeviceRegistration_Paused) SendSubcribedRegStatusNotify(device, DeviceRegistration_Paused, SdlProcessId());
        return;
    }
    switch (now) {
    case DeviceRegistration_Unregistered:
        SendSubcribedRegStatusNotify(device, now, SdlProcessId());
        SendOneTimeRegStatusNotify(device, now, SdlProcessId());
        break;
    case DeviceRegistration_Registered:
        SendSubcribedRegStatusNotify(device, now, station);
        SendOneTimeRegStatusNotify(device, now, station);
        break;
    default:
        mTrace.error(" Device=", device, " OldRegStatus=", old, " NewRegStatus=", now);
        break;
    }
}

void RegistrationManager::releaseRemaining(const CTIDeviceName& device, const SdlProcessId& station)
{
    if (const CtiDeviceRegisterNotifyWithLineInfo* held = GetRegNotifyFromTempMap(station)) {
        mOut.send(*held, mDeviceLineMgrPid);
        return;
    }
    CtiReportDeviceRegisterInd report;
    report.mReportDeviceRegisterIndMsg.mDestinationPid = mDeviceLineMgrPid;
    report.mReportDeviceRegisterIndMsg.mDeviceName = device;
    mOut.send(report, station);
}

void RegistrationManager::ProcessRegStatusChangeAndRegister(DeviceRegistrationStatus old, DeviceRegistrationStatus now,
                                                            const CTIDeviceName& device,
                                                            const CtiDeviceRegisterNotifyWithLineInfo& n)
{
    applyPausedRule(device, old, now, n.mStationPid);
    if (old != DeviceRegistration_Paused && now == DeviceRegistration_Paused) AddRegNotifyToTempMap(n.mStationPid, n);
    if (now == DeviceRegistration_Registered) mOut.send(n, mDeviceLineMgrPid);
}

// The leaving station's held notice goes with it, whatever the device's
// status becomes, so a later paused spell at that station holds its own.
void RegistrationManager::ProcessRegStatusChangeAndUnregister(DeviceRegistrationStatus old,
                                                              DeviceRegistrationStatus now,
                                                              const CTIDeviceName& device,
                                                              const CtiDeviceUnRegisterNotify& n)
{
    const SdlProcessId remaining = GetStationPid(device);
    applyPausedRule(device, old, now, remaining);
    if (old == DeviceRegistration_Paused && now == DeviceRegistration_Registered) {
        mOut.send(n, mDeviceLineMgrPid);
        releaseRemaining(device, remaining);
        RemoveRegNotifyFromTempMap(remaining, n.mStationPid);
    }
    if (now == DeviceRegistration_Unregistered) mOut.send(n, mDeviceLineMgrPid);
    mTempRegisterNotifyMap.erase(n.mStationPid);
}

void RegistrationManager::ProcessRegStatusAndNotifyToApp(const CTIDeviceName& device, DeviceRegistrationStatus old,
                                                         DeviceRegistrationStatus now, const SdlProcessId& station)
{
    applyPausedRule(device, old, now, station);
}

void RegistrationManager::UpdateUnregistrationStatus(uint32_t node)
{
    mTrace.arbitrary(" RegistrationManager::UpdateUnregistrationStatus nodeId=", node);
    for (auto& [device, info] : mDeviceToRegistrationInfoMap) {
        const SdlProcessId before = info.GetStationPid();
        const DeviceRegistrationStatus old = info.GetRegistrationStatus();
        const std::vector<SdlProcessId> cleared = info.ClearStationPidInNode(node);
        const DeviceRegistrationStatus now = info.GetRegistrationStatus();
        const SdlProcessId after = info.GetStationPid();
        mTrace.arbitrary("        UpdatingUnregistration Status Device=", device, " Registerted=", !before.isNull(),
                     " PidCleared=", !cleared.empty());
        if (!before.isNull() && !cleared.empty()) SendUnRegStatusNotifyOnLinkOOS(device);
        if (old == DeviceRegistration_Paused) {
            applyPausedRule(device, old, now, after);
            if (now == DeviceRegistration_Registered) {
                releaseRemaining(device, after);
                RemoveRegNotifyFromTempMap(after, before);
            }
        }
        for (const SdlProcessId& lost : cleared) mTempRegisterNotifyMap.erase(lost);
    }
}

}  // namespace regmgr
