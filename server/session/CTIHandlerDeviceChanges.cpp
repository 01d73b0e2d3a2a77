// Devices the database changes while the provider is open: a device
// deleted, its configuration changed (a rename among it), its addressing
// mode changed and its remote destinations changed. The table follows the
// change; the client hears of it as its filter and version allow.

#include "db/MmmanService.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"

namespace {
constexpr uint32_t kTraceChange = 0x400800;
constexpr uint32_t kCtiPortType = 72;
constexpr uint32_t kCtiRoutePointType = 73;
// Clients up to this version know nothing of remote-destination changes.
constexpr uint32_t kLastVersionWithoutRdChanges = 0x000DFFFF;
constexpr uint32_t kEmUserLoggedIn = 0x1;
constexpr uint32_t kEmProfileActive = 0x2;

// Names that differ only in letter case name the same device.
bool renamed(const CCtiApiDeviceName& name, const CCtiApiDeviceName& old)
{
    return !CCtiApiDeviceNameEq()(name, old);
}
}  // namespace

void CTIHandler::deviceDeletedFromDb(const CCtiApiDeviceName& noticeName)
{
    // The client and the manager know the device by the name the table holds.
    CCtiApiDeviceName name;
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findStored(noticeName, name, entry)) return;
    // A visiting device stays until the application lets it go.
    if (entry.mbIsVisitingDevice && !entry.mbAppAcquired) return;
    if (!hiddenFromClient(entry, "ready_CtiDeviceDeletedFromDbNotify"))
        sendProviderUserChanged(CtiDeleteDeviceFromDbNotification, entryDeviceInfo(name, entry),
                                session::getDeviceControlBitMask(entry));
    mCtiDeviceNameToAppDevices.remove(name, entry);
}

void CTIHandler::ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s)
{
    deviceDeletedFromDb(static_cast<const CtiDeviceDeletedFromDbNotify&>(s).mDeviceName);
}

void CTIHandler::sendDeviceConfigurationChanged(const CCtiApiDeviceName& name, uint32_t deviceType,
                                                CtiIpAddrMode mode, const char* method)
{
    if (!mProviderFilter.bDeviceConfigurationChangedNotify || !MmmanService::getEnableIpv6() ||
        (deviceType != kCtiPortType && deviceType != kCtiRoutePointType)) {
        traceInfo(kTraceChange, method,
                  "%s: DeviceConfigurationChangedNotify filter is not set || IpV6 Disabled || Device is Not a CTI "
                  "Port/RP",
                  method);
        return;
    }
    CCtiApiProviderDeviceConfigurationChangedEvent event;
    event.mDeviceCount = 1;
    event.mDeviceConfigChange[0].mDeviceName = name;
    event.mDeviceConfigChange[0].mDeviceConfigInfo.mDeviceIpAddrMode = mode;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbDeviceConfigurationChangeNotify&>(s);
    const char* method = "ready_CtiDbDeviceConfigurationChangeNotify";
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(n.mDeviceName, entry)) {
        traceInfo(kTraceChange, method, "%s: could not find %s in mCtiDeviceNameToAppDevices", method,
                  n.mDeviceName.c_str());
    } else {
        const auto mode = static_cast<CtiIpAddrMode>(n.mIpAddrMode);
        if (mode != entry.mDeviceIpAddrMode) {
            entry.mDeviceIpAddrMode = mode;
            if (remoteDeviceHidden(n.mDeviceType))
                traceInfo(kTraceChange, method, "%s:CTITavikRemoteDevice can't be controleed by client version: 0x%08X",
                          method, m_qbeInterface.clientProtocolVersion());
            else
                sendDeviceConfigurationChanged(n.mDeviceName, n.mDeviceType, mode, method);
        }
        entry.mOutboundCallRollOverMode = n.mOutboundCallRollOverMode;
        entry.mbBIBEnabled = n.mbBIBEnabled;
        mCtiDeviceNameToAppDevices.store(n.mDeviceName, entry);
    }
    if (!renamed(n.mDeviceName, n.mOldDeviceName)) return;
    AppDeviceInfo old;
    if (!mCtiDeviceNameToAppDevices.findValue(n.mOldDeviceName, old)) return;
    deviceDeletedFromDb(n.mOldDeviceName);
    if (!old.mbInControlList) return;
    // The device comes back under its new name, as a device added to the
    // control list does, with the old entry's logins and key.
    CtiDbChangeInfo change;
    change.mDeviceName = n.mDeviceName;
    change.mDevicePkid = old.mDevicePkId;
    change.mEMTypes = (old.mbUserLoggedIn ? kEmUserLoggedIn : 0) | (old.mbControlledProfileActive ? kEmProfileActive : 0);
    sendDirectoryAcquire(change, CtiDeviceGroup_Controllable);
}

void CTIHandler::ready_CtiIPAddrModeChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiIPAddrModeChangedNotify&>(s);
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(n.mDeviceName, entry)) {
        traceInfo(kTraceChange, "ready_CtiIPAddrModeChangedNotify",
                  "ready_CtiIPAddrModeChangedNotify: could not find %s in mCtiDeviceNameToAppDevices",
                  n.mDeviceName.c_str());
        return;
    }
    const auto mode = static_cast<CtiIpAddrMode>(n.mIpAddrMode);
    if (mode == entry.mDeviceIpAddrMode) return;
    entry.mDeviceIpAddrMode = mode;
    mCtiDeviceNameToAppDevices.store(n.mDeviceName, entry);
    sendDeviceConfigurationChanged(n.mDeviceName, n.mDeviceType, mode, "ready_CtiIpAddrModeChangeNotify");
}

void CTIHandler::ready_CtiDbRdConfigChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbRdConfigChangeNotify&>(s);
    if (m_qbeInterface.clientProtocolVersion() <= kLastVersionWithoutRdChanges) return;
    CCtiApiProviderDeviceConfigurationChangedEventV2 event;
    event.mDeviceName = n.mDeviceName;
    CtiDeviceConfigChangeInfoV2& change = event.mDeviceConfigChangeInfo;
    change.mDeviceConfigChangeType = kCtiDeviceConfigChange_RemoteDestinations;
    // Never more records than the notice holds, whatever its count says.
    const size_t count = std::min<size_t>(n.mCount, n.mRdInfo.size());
    change.mRemoteDestinationInfo.assign(n.mRdInfo.begin(), n.mRdInfo.begin() + static_cast<long>(count));
    event.mRemoteDestinationCount = static_cast<CTI_UINT>(count);
    change.mIsMyAppLastToSetActiveRD = n.mIsMyAppLastToSetActiveRD;
    OutputCtiMessage(event);
}
