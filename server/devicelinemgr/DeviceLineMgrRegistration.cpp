// Notices about devices: registration and unregistration from call
// control, registration status from the registration manager, in and out
// of service from the device objects, and the database's device changes.
// Each goes to the device's router, party object and lines.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <algorithm>

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr uint32_t kRegistrationInfoContent = 4;

int w0(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mApiDeviceId); }
int l0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int l1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }
bool bothWords(const CCtiApiDeviceHandle& h) { return h.mCtiHandlerId != 0 && h.mApiDeviceId != 0; }
bool routerReady(const DeviceEventRouter& r) { return r.mState == DERState_ready || r.mState == DERState_gettingRegistrationStatus; }

}  // namespace

// ------------------------------------------------------------ shared steps

DeviceObjectRef* ProcessCTIDeviceLineMgr::partyEntry(const CCtiApiDeviceName& name, const char* handler)
{
    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
        printSDLTraceError(handler, "Couldn't find this deviceHandle in mDeviceNameToDeviceHandle table:  device name %s ",
                           name.c_str());
        return nullptr;
    }
    DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(local);
    if (!e)
        printSDLTraceError(handler, "Could not find local device handle %d|%d in mDeviceHandleToDeviceObjectRef",
                           w0(local), w1(local));
    return e;
}

std::list<CCtiApiLineHandle> ProcessCTIDeviceLineMgr::linesOfDevice(const CCtiApiDeviceName& name, bool& listed)
{
    auto it = mDeviceNameToLineHandleList.find(name);
    listed = it != mDeviceNameToLineHandleList.end();
    return listed ? it->second : std::list<CCtiApiLineHandle>();
}

// ------------------------------------------------------------ call control's notices

void ProcessCTIDeviceLineMgr::ready_CtiDeviceRegisterNotify(SdlSignal&) {}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceUnRegisterNotify(SdlSignal& s)
{
    if (saveSignalAndMoveToThrottleState(s)) return;
    auto& n = static_cast<CtiDeviceUnRegisterNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceUnRegisterNotify";
    const CCtiApiDeviceName name = n.deviceName;
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "DLM::ready_CtiDeviceUnRegisterNotify: could not find DER for: DevName = %s ",
                          name.c_str());
        return;
    }
    // Kept per device: only this device's next registration passes it on.
    if (n.unRegisterReason == CtiDeviceUnRegisterReason_Reset) mDevicesWereReset[name] = true;
    router->deviceUnRegisterNotify(n);
    printSDLTraceInfo(kLevelArbitrary, kOp, "DLM::ready_CtiDeviceUnRegisterNotify sent to DER: DevName = %s ",
                      name.c_str());
    if (DeviceObjectRef* e = partyEntry(name, kOp))
        if (e->mpThirdPartyDev) e->mpThirdPartyDev->deviceUnRegisterNotify(n);
    bool listed = false;
    const std::list<CCtiApiLineHandle> lines = linesOfDevice(name, listed);
    if (!listed) {
        printSDLTraceError(kOp, "ready_CtiDeviceUnRegisterNotify - Could NOT find any line for device=%s in "
                                "mDeviceNameToLineHandleList",
                           name.c_str());
        return;
    }
    for (const CCtiApiLineHandle& h : lines)
        if (Line* line = openLineOf(h)) line->deviceUnRegisterNotify(n);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s)
{
    if (saveSignalAndMoveToThrottleState(s)) return;
    auto& n = static_cast<CtiDeviceRegisterNotifyWithLineInfo&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceRegisterNotifyWithLineInfo";
    const CCtiApiDeviceName name = n.mDeviceAndLineInfoMsg.mDeviceName;
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "DLM::ready_CtiDeviceRegisterNotifyWithLineInfo: could not find DER for: DevName = %s ",
                          name.c_str());
        return;
    }
    router->deviceRegisterNotifyWithLineInfo(n);
    printSDLTraceInfo(kLevelArbitrary, kOp, "DLM::ready_CtiDeviceRegisterNotifyWithLineInfo sent to DER: DevName = %s ",
                      name.c_str());
    if (!n.mCtiHandlerPid.isNull()) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Special register notify for App: DevName = %s ", name.c_str());
        return;
    }
    const bool withRegistration = (n.mDeviceAndLineInfoMsg.mEventContent & kRegistrationInfoContent) != 0;
    if (withRegistration)
        if (DeviceObjectRef* e = partyEntry(name, kOp))
            if (e->mpThirdPartyDev) e->mpThirdPartyDev->deviceRegisterNotify(n);
    updateLineRestrictionStatusForDevice(n.mDeviceAndLineInfoMsg);
    if (!withRegistration) return;
    auto reset = mDevicesWereReset.find(name);
    const bool wasReset = reset != mDevicesWereReset.end();
    bool listed = false;
    for (const CCtiApiLineHandle& h : linesOfDevice(name, listed)) {
        Line* line = openLineOf(h);
        if (!line) {
            printSDLTraceInfo(kLevelArbitrary, kOp, "Line object NOT found Device=%s LH=%d|%d", name.c_str(), l0(h), l1(h));
            continue;
        }
        if (!line->deviceRegisterNotify(n, wasReset)) continue;
        printSDLTraceError(kOp, "Removing Line. Device=%s, LH=%d|%d", name.c_str(), l0(h), l1(h));
        cleanupLineData(h, CCtiApiLineHandle());
    }
    if (wasReset) mDevicesWereReset.erase(name);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceRegistrationStatusNotify(SdlSignal& s)
{
    if (saveSignalAndMoveToThrottleState(s)) return;
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceRegistrationStatusNotify";
    const CCtiApiDeviceName name(n.mDeviceName.c_str());
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Could not find DER for: DevName = %s", name.c_str());
        return;
    }
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Found localDevicehandle %d|%d in mDeviceNameToLocalDeviceHandle table",
                          w0(local), w1(local));
        if (DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(local)) {
            printSDLTraceInfo(kLevelArbitrary, kOp,
                              "Found localDevicehandle %d|%d in mDeviceHandleToDeviceObjectRef table", w0(local),
                              w1(local));
            const uint32_t reason = n.mRegStatusReason;
            if (e->mpFirstPartyDev && reason == DeviceRegReason_PausedOneTime)
                e->mpFirstPartyDev->deviceRegStatusNotify(n);
            else if (e->mpThirdPartyDev && !e->mpFirstPartyDev) {
                if (reason == DeviceRegReason_Subscription || reason == DeviceRegReason_LinkOutOfService)
                    e->mpThirdPartyDev->deviceRegStatusNotify(n);
            } else
                printSDLTraceInfo(kLevelArbitrary, kOp, "RegStatusNotify is not valid for device handle %d|%d REASON is %d",
                                  w0(local), w1(local), static_cast<int>(reason));
        }
    }
    router->deviceRegistrationStatusNotify(n);
    bool listed = false;
    for (const CCtiApiLineHandle& h : linesOfDevice(name, listed))
        if (Line* line = openLineOf(h)) line->deviceRegistrationStatusNotify(n);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceRegistrationStatusRes(SdlSignal& s)
{
    auto& a = static_cast<CtiDeviceRegistrationStatusRes&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceRegistrationStatusRes";
    const CCtiApiDeviceName name(a.mDeviceName.c_str());
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Could not find DER for: DevName = %s", name.c_str());
        return;
    }
    router->deviceRegistrationStatusRes(a);
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(name, local) && mDeviceHandleToDeviceObjectRef.contains(local)) {
        DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
        if (!party) {
            printSDLTraceInfo(kLevelArbitrary, kOp, "Party object does not exist return");
            return;
        }
        party->deviceRegStatusRes(a);
    }
    bool listed = false;
    const std::list<CCtiApiLineHandle> lines = linesOfDevice(name, listed);
    if (!listed) {
        printSDLTraceError(kOp, "ready_CtiDeviceRegistrationStatusRes - Device=%s not found in mDeviceNameToLineHandleList",
                           name.c_str());
        return;
    }
    for (const CCtiApiLineHandle& h : lines) {
        // A line may take the router away; read it again for each.
        Line* line = openLineOf(h);
        if (!line) continue;
        line->deviceRegistrationStatusRes(a, findDeviceEventRouter(name));
        // A line of a device that is not controllable has closed for its
        // applications and waits only to go.
        if (!line->closedForGood()) continue;
        printSDLTraceInfo(kLevelArbitrary, kOp, "Line closed for good. Removing Line.  LocalLH: %d|%d", l0(h), l1(h));
        cleanupLineData(h, CCtiApiLineHandle());
    }
}

void ProcessCTIDeviceLineMgr::ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiUpdateDeviceRegisterInfoNotify&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(n.deviceName);
    if (!router) return;
    router->updateDeviceRegisterInfoNotify(n);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiUpdateDeviceRegisterInfoNotify",
                      "DLM::ready_CtiUpdateDeviceRegisterInfoNotify sent to DER:DevName = %s ", n.deviceName.c_str());
}

// ------------------------------------------------------------ in and out of service

template <class Notice>
void ProcessCTIDeviceLineMgr::fwdDeviceISVOrOOSNotify(Notice& n, DeviceISVState state)
{
    static constexpr const char* kOp = "fwdDeviceISVOrOOSNotify";
    const CCtiApiDeviceHandle local = n.deviceHandle, app = n.appDeviceHandle;
    CCtiApiDeviceName name;
    if (!findDeviceNameFromLocalDH(local, name)) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "DLM::fwdDeviceISVOrOOSNotify: could not find localDH: %d|%d, appDH: %d|%d",
                          w0(local), w1(local), w0(app), w1(app));
        return;
    }
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "DLM::fwdDeviceISVOrOOSNotify: could not find DER for: DevName = %s localDH: %d|%d, appDH: %d|%d",
                          name.c_str(), w0(local), w1(local), w0(app), w1(app));
        return;
    }
    router->mCurrentDeviceInServiceState = state;
    if (!routerReady(*router)) return;
    if (bothWords(app)) {
        auto it = router->mOpenedDeviceInfo.find(app);
        if (it == router->mOpenedDeviceInfo.end()) return;
        n.deviceHandle = app;
        output(n, it->second.mClientPid, kNormalPriority);
        return;
    }
    for (const auto& [handle, info] : router->mOpenedDeviceInfo) {
        n.deviceHandle = handle;
        output(n, info.mClientPid, kNormalPriority);
    }
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceISVOrOOSNotify(SdlSignal& s)
{
    if (s.mSignalId == CtiDeviceInServiceNotify::myType.id)
        fwdDeviceISVOrOOSNotify(static_cast<CtiDeviceInServiceNotify&>(s), deviceISVState_InService);
    else
        fwdDeviceISVOrOOSNotify(static_cast<CtiDeviceOutOfServiceNotify&>(s), deviceISVState_OutOfService);
}

// ------------------------------------------------------------ database notices

template <class Notice>
void ProcessCTIDeviceLineMgr::toAcquirers(const Notice& n, const char* handler, const char* missing)
{
    DeviceEventRouter* router = findDeviceEventRouter(n.mDeviceName);
    if (!router) {
        printSDLTraceError(handler, missing, n.mDeviceName.c_str());
        return;
    }
    if (!routerReady(*router)) return;
    for (const SdlProcessId& pid : router->mAcquiredAppsInfo) output(n, pid, kNormalPriority);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceLineAssociatedInfoChangedNotify(SdlSignal& s)
{
    toAcquirers(static_cast<CtiDeviceLineAssociatedInfoChangedNotify&>(s), "ready_CtiDeviceLineAssociatedInfoChangedNotify",
                "could not find device=%s in mDeviceNameToDER");
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s)
{
    toAcquirers(static_cast<CtiDeviceDeletedFromDbNotify&>(s), "ready_CtiDeviceDeletedFromDbNotify",
                "could not find device=%s in mDeviceNameToDER (DER already deleted)");
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDeviceEMLoginStatusChangeNotify&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(n.mDeviceName);
    if (!router) {
        printSDLTraceError("ready_CtiDeviceEMLoginStatusChangeNotify",
                           "DLM::ready_CtiDeviceEMLoginStatusChangeNotify: could not find DER for: DevName = %s ",
                           n.mDeviceName.c_str());
        return;
    }
    router->deviceEMLoginStatusChangeNotify(n);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbDeviceDNDOptionChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDeviceDNDOptionChangeNotify&>(s);
    DeviceEventRouter* router = findDeviceEventRouter(n.mDeviceName);
    if (!router) {
        printSDLTraceError("ready_CtiDbDeviceDNDOptionChangeNotify",
                           "Could not find DER object for devicename = %s in mDeviceNameToDeviceEventRouter",
                           n.mDeviceName.c_str());
        return;
    }
    router->deviceDNDOptionChanged(static_cast<uint32_t>(n.mDNDOption), n.mDeviceName);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbDeviceDNDStatusChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDeviceDNDStatusChangeNotify&>(s);
    const size_t count = std::min<size_t>(n.mCount, kCtiMaxNoticeEntries);
    for (size_t i = 0; i < count; ++i) {
        const CCtiApiDeviceName& name = n.mDNDInfo[i].mDeviceName;
        if (DeviceEventRouter* router = findDeviceEventRouter(name))
            router->deviceDNDStatusChanged(n.mbDNDStatus);
        else
            printSDLTraceError("ready_CtiDbDeviceDNDStatusChangeNotify",
                               "Could not find device event router for devicename = %s in mDeviceNameToDeviceEventRouter",
                               name.c_str());
    }
}

void ProcessCTIDeviceLineMgr::ready_CtiDbDevicePoolChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDevicePoolChangeNotify&>(s);
    // Never past the names the notice holds, whatever its count says.
    const size_t count = std::min({static_cast<size_t>(n.mDeviceCount), kCtiMaxNoticeEntries, n.mDeviceNames.size()});
    for (size_t i = 0; i < count; ++i) {
        const CCtiApiDeviceName name = n.mDeviceNames[i];
        if (DeviceEventRouter* router = findDeviceEventRouter(name)) router->devicePoolChanged(n);
        CCtiApiDeviceHandle local;
        if (!mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
            printSDLTraceInfo(kLevelArbitrary, "ready_CtiDbDevicePoolChangeNotify",
                              "Could not find local device handle in mDeviceHandleToDeviceObjectRef for devicename %s",
                              name.c_str());
            continue;
        }
        if (DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(local))
            if (e->mpFirstPartyDev) e->mpFirstPartyDev->devicePoolChangedNotify(n);
    }
}

// The first party of a device's entry for a database change, with the
// traces when the name or object is missing.
DeviceFirstParty* ProcessCTIDeviceLineMgr::firstPartyForChange(const CCtiApiDeviceName& name, const char* handler)
{
    CCtiApiDeviceHandle local;
    const bool named = mDeviceNameToLocalDeviceHandle.findValue(name, local);
    DeviceObjectRef* e = named ? mDeviceHandleToDeviceObjectRef.find(local) : nullptr;
    if (!e) {
        printSDLTraceError(handler, "Could not find local device handle %d|%d in mDeviceHandleToDeviceObjectRef for devicename %s",
                           w0(local), w1(local), name.c_str());
        return nullptr;
    }
    if (!e->mpFirstPartyDev) printSDLTraceInfo(kLevelArbitrary, handler, "Party object does not exist return");
    return e->mpFirstPartyDev.get();
}

void ProcessCTIDeviceLineMgr::ready_CtiDbIntercomLineChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbIntercomLineChangeNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDbIntercomLineChangeNotify";
    const CCtiApiDeviceName name = n.mDeviceName;
    printSDLTraceInfo(kLevelArbitrary, kOp, "received signal:mDeviceName=%s, mIntercomAdded=%d", name.c_str(),
                      n.mIntercomAdded ? 1 : 0);
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceError(kOp, "Could not find DER object for devicename = %s in mDeviceNameToDeviceEventRouter",
                           name.c_str());
        return;
    }
    router->deviceIntercomConfigured(n);
    if (DeviceFirstParty* fp = firstPartyForChange(name, kOp)) fp->deviceIntercomConfigured(n);
}

void ProcessCTIDeviceLineMgr::ready_CtiIPAddrModeChangedNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiIPAddrModeChangedNotify&>(s);
    const CCtiApiDeviceName name = n.mDeviceName;
    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        printSDLTraceError("ready_CtiIPAddrModeChangedNotify",
                           "DLM::ready_CtiIPAddrModeChangedNotify: could not find DER for: DevName = %s ", name.c_str());
        return;
    }
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(name, local))
        if (DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(local))
            if (e->mpFirstPartyDev) e->mpFirstPartyDev->deviceIpAddrModeChanged(n);
    if (DeviceEventRouter* still = findDeviceEventRouter(name)) still->deviceIpAddrModeChanged(n);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDeviceConfigurationChangeNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDbDeviceConfigurationChangeNotify";
    // A renamed device is still known under its old name.
    const bool renamed = n.mOldDeviceName.length() != 0 && !(n.mOldDeviceName == n.mDeviceName);
    const CCtiApiDeviceName name = renamed ? n.mOldDeviceName : n.mDeviceName;
    CtiIpAddrMode before = DeviceIpAddrMode_unknown;
    if (DeviceEventRouter* router = findDeviceEventRouter(name)) {
        DbDeviceInfoStatic info;
        router->getDeviceInfoStatic(info);
        before = info.mDeviceConfigIpAddrMode;
        router->deviceConfigurationChanged(n);
    }
    if (DeviceFirstParty* fp = firstPartyForChange(name, kOp)) fp->deviceConfigurationChanged(n, before);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbRdConfigChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbRdConfigChangeNotify&>(s);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiDbRdConfigChangeNotify", "In DeviceLineMgr");
    if (DeviceEventRouter* router = findDeviceEventRouter(n.mDeviceName)) router->rdConfigurationChanged(n);
}
