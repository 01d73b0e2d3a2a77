// Changes of the user's devices that the database reports while the
// provider is open: devices added to and taken off the control list, the
// user deleted, extension-mobility logins, logouts and profiles, and the
// closes that follow a withdrawn permission.

#include "server/session/CTIHandler.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsRegManager.h"

namespace {
constexpr uint32_t kEmUserLoggedIn = 0x1;
constexpr uint32_t kEmProfileActive = 0x2;
constexpr uint32_t kSupportsConnectedXferConf = 0x1;
constexpr uint32_t kDefaultLocale = 1;
// Outbound roll-over to another line (1) or to another device (2).
bool rollsOver(const AppDeviceInfo& e) { return e.mOutboundCallRollOverMode == 1 || e.mOutboundCallRollOverMode == 2; }
}  // namespace

void CTIHandler::ready_DirDeviceChangeNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const DirDeviceChangeNotify&>(s);
    const CtiDbChangeInfo& c = notice.mDbChange;
    switch (c.mChangeNotificationType) {
    case CtiAddDeviceNotification: return directoryDeviceAdded(c);
    case CtiDeAssociateDeviceNotification: return directoryDeviceRemoved(c);
    case CtiUserDeleteNotification: return directoryUserDeleted();
    case CtiAddDeviceByEMNotification:
    case CtiAddDeviceByAddProfileNotification: return directoryLoginAdded(notice);
    case CtiRemoveDeviceByEMNotification: return directoryLogoutRemoved(notice);
    case CtiRemoveDeviceByDeleteProfileNotification: return directoryProfileRemoved(c);
    default: return;
    }
}

void CTIHandler::sendDirectoryAcquire(const CtiDbChangeInfo& c, CtiDeviceGroup group)
{
    mAcquires.addDirectoryPending(c.mDeviceName);
    AcquireDeviceReq acquire(0, c.mDeviceName, mProviderFilter, processId(), c.mEMTypes, group, c.mDevicePkid);
    output(acquire, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
    mPendingAcquireDeviceRes.push_back(c.mDeviceName);
}

void CTIHandler::directoryDeviceAdded(const CtiDbChangeInfo& c)
{
    const char* method = "ready_DirDeviceChangeNotify";
    traceInfo(tracelevel::kApp, method, "Added device to control list");
    traceInfo(tracelevel::kApp, method, "CTIHandler.DeviceChangeNotify.Device added");
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(c.mDeviceName, entry)) {
        sendDirectoryAcquire(c, CtiDeviceGroup_Controllable);
        return;
    }
    mCtiDeviceNameToAppDevices.addToGroup(c.mDeviceName, CtiDeviceGroup_Controllable);
    mCtiDeviceNameToAppDevices.findValue(c.mDeviceName, entry);
    if (hiddenFromClient(entry, method)) return;
    sendProviderUserChanged(CtiAddDeviceNotification, entryDeviceInfo(c.mDeviceName, entry),
                            mCtiDeviceNameToAppDevices.controlBitMask(c.mDeviceName));
}

void CTIHandler::directoryDeviceRemoved(const CtiDbChangeInfo& c)
{
    CCtiApiDeviceName name;
    if (!mCtiDeviceNameToAppDevices.nameOfPkid(c.mDevicePkid, name)) return;
    AppDeviceInfo before;
    if (!mCtiDeviceNameToAppDevices.findValue(name, before)) return;
    AppDeviceInfo after;
    mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_Controllable, after);
    if (hiddenFromClient(before, "ready_DirDeviceChangeNotify")) return;
    sendProviderUserChanged(CtiDeAssociateDeviceNotification, entryDeviceInfo(name, before),
                            mCtiDeviceNameToAppDevices.controlBitMask(name));
}

void CTIHandler::directoryUserDeleted()
{
    CCtiApiDeviceInfo none;
    none.mDeviceLocale = kDefaultLocale;
    none.mDeviceIpAddrMode = DeviceIpAddrMode_unknown;
    sendProviderUserChanged(CtiUserDeleteNotification, none, 0);
    requestShutdown(CtiHandlerShutdownReason_UserDeleted, 0);
    nextState(shutting_down());
}

void CTIHandler::directoryLoginAdded(const DirDeviceChangeNotify& notice)
{
    const CtiDbChangeInfo& c = notice.mDbChange;
    const bool profile = c.mChangeNotificationType == CtiAddDeviceByAddProfileNotification;
    if (profile)
        traceInfo(tracelevel::kApp, "ready_DirDeviceChangeNotify",
                  "Device added to control list because active profile added to control list");
    if (!mCtiDeviceNameToAppDevices.contains(c.mDeviceName)) {
        sendDirectoryAcquire(c, profile ? CtiDeviceGroup_ProfileLoggedIn : CtiDeviceGroup_LoggedIn);
        mAcquires.saveChange(c.mDeviceName, notice);
        return;
    }
    AppDeviceInfo info;
    if (c.mEMTypes & kEmUserLoggedIn) mCtiDeviceNameToAppDevices.addToGroup(c.mDeviceName, CtiDeviceGroup_UserLoggedIn);
    if (c.mEMTypes & kEmProfileActive)
        mCtiDeviceNameToAppDevices.addToGroup(c.mDeviceName, CtiDeviceGroup_ProfileLoggedIn);
    if (!(c.mEMTypes & kEmUserLoggedIn))
        mCtiDeviceNameToAppDevices.removeFromGroup(c.mDeviceName, CtiDeviceGroup_UserLoggedIn, info);
    if (!(c.mEMTypes & kEmProfileActive))
        mCtiDeviceNameToAppDevices.removeFromGroup(c.mDeviceName, CtiDeviceGroup_ProfileLoggedIn, info);
    if (!mCtiDeviceNameToAppDevices.findValue(c.mDeviceName, info)) return;
    sendProviderUserChanged(c.mChangeNotificationType, entryDeviceInfo(c.mDeviceName, info),
                            mCtiDeviceNameToAppDevices.controlBitMask(c.mDeviceName));
}

void CTIHandler::directoryLogoutRemoved(const DirDeviceChangeNotify& notice)
{
    const CCtiApiDeviceName& name = notice.mDbChange.mDeviceName;
    mAcquires.addDirectoryPending(name);
    CtiDeviceLoginStatusReq status;
    status.mDeviceName = CTIDeviceName(std::string(name.c_str()));
    output(status, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
    traceError("ready_DirDeviceChangeNotify", "Device=%s - Request Login+Reg Status, only if unregistered send PUC",
               name.c_str());
    mAcquires.saveChange(name, notice);
}

void CTIHandler::directoryProfileRemoved(const CtiDbChangeInfo& c)
{
    traceInfo(tracelevel::kApp, "ready_DirDeviceChangeNotify",
              "Device removed from control list because active EM profile removed from control list");
    CCtiApiDeviceName name;
    if (!mCtiDeviceNameToAppDevices.nameOfPkid(c.mDevicePkid, name)) return;
    AppDeviceInfo before;
    if (!mCtiDeviceNameToAppDevices.findValue(name, before)) return;
    AppDeviceInfo info;
    if (!(c.mEMTypes & kEmUserLoggedIn)) mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_UserLoggedIn, info);
    if (!(c.mEMTypes & kEmProfileActive))
        mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_ProfileLoggedIn, info);
    sendProviderUserChanged(CtiRemoveDeviceByDeleteProfileNotification, entryDeviceInfo(name, before),
                            mCtiDeviceNameToAppDevices.controlBitMask(name));
}

void CTIHandler::processDelayedDirChangeNotify(const CCtiApiDeviceName& name, DeviceLoginStatus login,
                                               DeviceRegistrationStatus registration)
{
    const char* method = "processDelayedDirChangeNotify";
    if (!mAcquires.directoryPending(name)) {
        traceError(method, "Device=%s NO Directory Notifications Pending ", name.c_str());
        return;
    }
    const std::optional<DirDeviceChangeNotify> change = mAcquires.savedChange(name);
    if (!change) {
        traceError(method, "Device=%s NO PendingDirDeviceChangeMap Notifications Pending ", name.c_str());
    } else if (change->mDbChange.mChangeNotificationType == CtiRemoveDeviceByEMNotification) {
        traceError(method, "Device=%s Remove Device By EM", name.c_str());
        if (login == DeviceLoginStatus_Logout || registration == DeviceRegistration_Unregistered)
            processDelayedAcquireForEMLogoutDevices(*change);
        else
            traceError(method, "Device=%s - NO Logout yet wait for Unregister/register", name.c_str());
    } else {
        traceInfo(tracelevel::kInfo, method, " Device=%s - not RemoveDeviceByEM", name.c_str());
    }
    if (!mAcquires.hasHeldList(name)) {
        traceError(method, "Device=%s NO Saved Acquire Res Pending ", name.c_str());
        return;
    }
    const std::vector<AcquireDeviceRes> held = mAcquires.held(name);
    if (held.empty()) {
        traceError(method, "Device=%s NO AcquireRes pending ", name.c_str());
        return;
    }
    const AcquireDeviceRes& first = held.front();
    if (first.mDeviceGroup != CtiDeviceGroup_LoggedIn && first.mDeviceGroup != CtiDeviceGroup_ProfileLoggedIn) {
        traceInfo(tracelevel::kInfo, method, " Device=%s - no LoggedIn or ProfileLoggedIn", name.c_str());
        return;
    }
    traceError(method, "Device=%s - LoggedIn or ProfileLoggedIn Device", name.c_str());
    if (login == DeviceLoginStatus_Login || registration == DeviceRegistration_Unregistered)
        processDelayedAcquireForEMLoginDevices(first);
    else
        traceError(method, "Device=%s NO Login yet wait for unregister/register", name.c_str());
}

// ---------------------------------------------------------------- withdrawn permissions

void CTIHandler::closeTableDevices(bool (*matches)(const AppDeviceInfo&))
{
    mCtiDeviceNameToAppDevices.forEach([&](const CCtiApiDeviceName& name, const AppDeviceInfo& entry) {
        if (!matches(entry)) return;
        CtiCloseDeviceAndLineReq close(0, name, processId());
        output(close, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
    });
}

void CTIHandler::accessToDevicesDisabledCloseDevicesAndLines()
{
    closeTableDevices([](const AppDeviceInfo& e) { return (e.mDeviceSupportsFeature & kSupportsConnectedXferConf) != 0; });
}

void CTIHandler::closeDeviceWithRollOverMode()
{
    closeTableDevices(rollsOver);
}
