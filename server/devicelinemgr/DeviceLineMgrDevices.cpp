// Devices in the manager: acquire (a router per name), open (a party object
// per device, a handle per application), close, clean-up and de-acquire.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <cmath>

#include "db/MmmanService.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsZQStationDevice.h"

namespace {

constexpr uint32_t kSoftClientDevice = 503;
constexpr int32_t kCloseReasonDeviceAndLine = 17;
constexpr int32_t kCloseReasonUnknown = 0;

int w0(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiDeviceHandle& h) { return static_cast<int>(h.mApiDeviceId); }
unsigned long u0(const CCtiApiDeviceHandle& h) { return static_cast<unsigned long>(h.mCtiHandlerId); }
unsigned long u1(const CCtiApiDeviceHandle& h) { return static_cast<unsigned long>(h.mApiDeviceId); }
bool bothWords(const CCtiApiDeviceHandle& h) { return h.mCtiHandlerId != 0 && h.mApiDeviceId != 0; }

CtiDeviceCloseDeviceReq closeOfManager(const SdlProcessId& manager, const CCtiApiDeviceHandle& app, int32_t reason)
{
    CtiDeviceCloseDeviceReq close;
    close.mAsyncResp = 0;
    close.mCtiInterface = manager;
    close.mDeviceHandle = app;
    close.mbCloseImmediate = true;
    close.mAppIPAddress = IpAddr();
    close.mDeviceCloseReason = reason;
    return close;
}

}  // namespace

// ------------------------------------------------------------ shared steps

void ProcessCTIDeviceLineMgr::destroyRouter(const CCtiApiDeviceName& deviceName)
{
    auto it = mDeviceNameToDeviceEventRouter.find(deviceName);
    if (it == mDeviceNameToDeviceEventRouter.end()) return;
    std::unique_ptr<DeviceEventRouter> router = std::move(it->second);
    mDeviceNameToDeviceEventRouter.erase(it);
    fitAfterBurst(mDeviceNameToDeviceEventRouter);
    mDeviceHandleToDeviceObjectRef.forgetRouter(router.get());
}

void ProcessCTIDeviceLineMgr::dropNameWhenEntryGone(const CCtiApiDeviceName& deviceName,
                                                    const CCtiApiDeviceHandle& localHandle, const char* handler)
{
    if (mDeviceHandleToDeviceObjectRef.contains(localHandle)) return;
    mDeviceNameToLocalDeviceHandle.erase(deviceName);
    fitAfterBurst(mDeviceNameToLocalDeviceHandle);
    printSDLTraceInfo(kLevelArbitrary, handler, "REMOVING DEVICENAME_TO_DH Entry FROM Map for %s", deviceName.c_str());
}

void ProcessCTIDeviceLineMgr::checkDeviceLimit(const char* handler)
{
    const size_t n = mAppDeviceHandleToLocalDeviceHandle.size();
    const uint32_t m = MmmanService::getCTIMaxDevicesPerNode();
    if (m == 0 || n == 0 || n - 1 < m) {
        printSDLTraceInfo(kLevelEntryExit, handler, ": Total Opened Devices is=%d, Limit is=%d", static_cast<int>(n),
                          static_cast<int>(m));
        return;
    }
    const size_t d = n - 1 - m;
    printSDLTraceInfo(kLevelEntryExit, handler, ": Total Opened Devices exceed the Limit by=%d", static_cast<int>(d));
    const double q = static_cast<double>(d) * 20.0 / static_cast<double>(m);
    if (q == std::trunc(q)) raiseAlarm("MaxDevicesPerNodeExceeded", {});
}

void ProcessCTIDeviceLineMgr::failDeviceOpenReq(const CtiDeviceOpenDeviceReq& request, uint32_t result)
{
    CtiDeviceOpenDeviceRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mRequestType = request.mRequestType;
    answer.mCtiInterface = request.mCtiInterface;
    answer.mStationPid = SdlProcessId();
    answer.mDeviceHandle = request.mDeviceHandle;
    answer.mDeviceName = request.mDeviceName;
    answer.mDeviceType = request.mDeviceType;
    answer.mOpenResult = result;
    answer.mEncodingType = 0;
    answer.mDNDOption = 0;
    answer.mDSSDeviceState = 0;
    output(answer, request.mSenderPid, kNormalPriority);
}

// ------------------------------------------------------------ acquire

void ProcessCTIDeviceLineMgr::ready_AcquireDeviceReq(SdlSignal& s)
{
    auto& request = static_cast<AcquireDeviceReq&>(s);
    static constexpr const char* kOp = "ready_AcquireDeviceReq";
    DeviceEventRouter* router = findDeviceEventRouter(request.mDeviceName);
    if (!router) {
        std::unique_ptr<DeviceEventRouter> made = mFactory.makeDeviceEventRouter(*this, request.mDeviceName);
        if (!made) {
            printSDLTraceError(kOp, "No device objects on this node: acquire of device=%s dropped",
                               request.mDeviceName.c_str());
            return;
        }
        router = made.get();
        mDeviceNameToDeviceEventRouter[request.mDeviceName] = std::move(made);
    }
    router->acquireDevice(request);
    printSDLTraceInfo(kLevelArbitrary, kOp,
                      "ProcessCTIDeviceLineMgr::ready_AcquireDeviceReq: ADDE THE ENTRY FOR NEW DER pDER =%p, "
                      "device=%s, mDeviceNameToDeviceEventRouter[]= %p",
                      static_cast<void*>(router), request.mDeviceName.c_str(), static_cast<void*>(router));
}

// ------------------------------------------------------------ open

void ProcessCTIDeviceLineMgr::ready_CtiDeviceOpenDeviceReq(SdlSignal& s)
{
    auto& request = static_cast<CtiDeviceOpenDeviceReq&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceOpenDeviceReq";
    const CCtiApiDeviceName name = request.mDeviceName;
    const bool registering = request.mRequestType == DEVICE_REGISTER_REQUEST;
    auto fail = [&](uint32_t result, const char* text) {
        failDeviceOpenReq(request, result);
        printSDLTraceError(kOp, "%s", text);
    };

    DeviceEventRouter* router = findDeviceEventRouter(name);
    if (!router) {
        failDeviceOpenReq(request, CTIERR_INVALID_DEVICE_NAME);
        printSDLTraceError(kOp, "DID NOT find entry in  mDeviceNameToDeviceEventRouter for device name = %s",
                           name.c_str());
        return;
    }
    DbDeviceInfoStatic info;
    router->getDeviceInfoStatic(info);
    if (info.mDeviceType == kSoftClientDevice && registering)
        return fail(CTIERR_OPERATION_NOT_ALLOWED, "Register Request NOT allowed on TXK device");

    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
        local = registering ? mDeviceHandleToDeviceObjectRef.AddFirstParty(*this, router, name)
                            : mDeviceHandleToDeviceObjectRef.AddThirdParty(*this, router, name);
        DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
        // No object made: nobody else would answer the application.
        if (!party) return fail(CTIERR_INTERNAL_FAILURE, "No party object made for the device");
        const CCtiApiDeviceHandle app = party->openDevice(request);
        if (bothWords(app) && bothWords(local)) {
            mDeviceNameToLocalDeviceHandle[name] = local;
            mAppDeviceHandleToLocalDeviceHandle[app] = local;
            printSDLTraceError(kOp,
                               "Created new device object with application device handle %lu|%lu and local "
                               "device handle %lu|%lu",
                               u0(app), u1(app), u0(local), u1(local));
            checkDeviceLimit(kOp);
            return;
        }
        printSDLTraceError(kOp, "REMOVED DEVICE OBJ REF FROM MAP for devicename %s", name.c_str());
        mDeviceHandleToDeviceObjectRef.cleanupDeviceObjRef(local);
        return;
    }

    DeviceObjectRef* entry = mDeviceHandleToDeviceObjectRef.find(local);
    if (!entry) return fail(CTIERR_ILLEGAL_HANDLE, "ENTRY IN mDeviceHandleToDeviceObjectRef DOES NOT EXIST");
    if (!entry->mpFirstPartyDev && !entry->mpThirdPartyDev)
        return fail(CTIERR_INVALID_DEVICE_NAME, "A VALID OBJECT DOES NOT EXIST");
    DevicePartyObject* held = entry->mpFirstPartyDev ? static_cast<DevicePartyObject*>(entry->mpFirstPartyDev.get())
                                                     : entry->mpThirdPartyDev.get();
    const CCtiApiDeviceHandle already = held->getOpenedDevice(request.mCtiInterface);
    if (bothWords(already)) {
        request.mDeviceHandle = already;
        return fail(CTIERR_DEVICE_ALREADY_OPENED, "Device is already opened by this application");
    }

    if (!entry->mpFirstPartyDev && registering) {
        if (!entry->mpThirdPartyDev) return fail(CTIERR_INVALID_DEVICE_NAME, "INVALID DEVICE OBJECT");
        const CCtiApiDeviceHandle app = entry->mpThirdPartyDev->transitionToFirstParty(request);
        // The change-over made the first party object in this same entry.
        entry = mDeviceHandleToDeviceObjectRef.find(local);
        if (!entry) return fail(CTIERR_INVALID_DEVICE_NAME, "OBJECT TRANSITION FROM TP TO FP FAILED");
        if (bothWords(app) && entry->mpFirstPartyDev) {
            entry->mpThirdPartyDev.reset();
            mAppDeviceHandleToLocalDeviceHandle[app] = local;
            checkDeviceLimit(kOp);
            return;
        }
        entry->mpFirstPartyDev.reset();
        return fail(CTIERR_INVALID_DEVICE_NAME, "OBJECT TRANSITION FROM TP TO FP FAILED");
    }

    DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
    const CCtiApiDeviceHandle app = party->openDevice(request);
    if (!bothWords(app)) return;
    mAppDeviceHandleToLocalDeviceHandle[app] = local;
    checkDeviceLimit(kOp);
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceOpenDeviceRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiDeviceOpenDeviceRes&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceOpenDeviceRes";
    const CCtiApiDeviceHandle local = answer.mDeviceHandle;
    printSDLTraceInfo(kLevelArbitrary, kOp, "(seq#=%d DH=%d|%d devices=%d opened=%d)",
                      static_cast<int>(answer.mAsyncResp), w0(local), w1(local),
                      static_cast<int>(mDeviceHandleToDeviceObjectRef.size()),
                      static_cast<int>(mAppDeviceHandleToLocalDeviceHandle.size()));
    if (!mDeviceHandleToDeviceObjectRef.contains(local)) {
        printSDLTraceError(kOp, "Could not find local device handle %d|%d in mDeviceHandleToDeviceObjectRef",
                           w0(local), w1(local));
        return;
    }
    DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
    if (!party) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Party object does not exist return");
        return;
    }
    party->deviceOpenDeviceRes(answer);
}

// ------------------------------------------------------------ close

void ProcessCTIDeviceLineMgr::ready_CtiDeviceCloseDeviceReq(SdlSignal& s)
{
    auto& request = static_cast<CtiDeviceCloseDeviceReq&>(s);
    static constexpr const char* kOp = "ready_CtiDeviceCloseDeviceReq";
    CCtiApiDeviceHandle local;
    if (!mAppDeviceHandleToLocalDeviceHandle.findValue(request.mDeviceHandle, local)) {
        CtiDeviceCloseDeviceRes answer;
        answer.mAsyncResp = request.mAsyncResp;
        answer.mDeviceHandle = request.mDeviceHandle;
        answer.mTerminateProcess = true;
        answer.mCloseResult = CTIERR_ILLEGAL_HANDLE;
        output(answer, request.mSenderPid, kNormalPriority);
        return;
    }
    DeviceObjectRef* entry = mDeviceHandleToDeviceObjectRef.find(local);
    if (!entry) return;
    const CCtiApiDeviceName name = entry->mDeviceName;
    DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
    if (!party) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Party object does not exist return");
        return;
    }
    if (!party->closeDevice(request, SdlProcessId())) return;
    mDeviceHandleToDeviceObjectRef.cleanupDeviceObjRef(local);
    dropNameWhenEntryGone(name, local, kOp);
}

void ProcessCTIDeviceLineMgr::ready_CtiCloseDeviceAndLineReq(SdlSignal& s)
{
    auto& request = static_cast<CtiCloseDeviceAndLineReq&>(s);
    static constexpr const char* kOp = "ready_CtiCloseDeviceAndLineReq";
    const CCtiApiDeviceName name = request.mDeviceName;
    const SdlProcessId handler = request.mCtiHandlerPid;
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(name, local) && !mDeviceHandleToDeviceObjectRef.contains(local))
        return;
    DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
    if (!party) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "Party object does not exist return");
        return;
    }
    const CCtiApiDeviceHandle app = party->getOpenedDevice(handler);
    if (!bothWords(app)) return;
    CtiDeviceCloseDeviceReq close = closeOfManager(processId(), app, kCloseReasonDeviceAndLine);
    if (party->closeDevice(close, handler)) {
        mDeviceHandleToDeviceObjectRef.cleanupDeviceObjRef(local);
        dropNameWhenEntryGone(name, local, kOp);
    }
    CtiDeviceCloseNotify notice;
    notice.deviceHandle = app;
    notice.closeReason = kCloseReasonDeviceAndLine;
    notice.bSingle = true;
    output(notice, handler, kNormalPriority);
}

void ProcessCTIDeviceLineMgr::closeDeviceForApp(const CCtiApiDeviceName& deviceName, const SdlProcessId& clientPid)
{
    static constexpr const char* kOp = "closeDeviceForApp";
    const CCtiApiDeviceName name = deviceName;
    printSDLTraceInfo(kLevelArbitrary, kOp, "Close Device=%s for App", name.c_str());
    // A device acquired and never opened has neither: nothing to close.
    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "closeDeviceForApp - Cannot find Device=%s in mDeviceNameToLocalDeviceHandle", name.c_str());
        return;
    }
    DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local);
    if (!party) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "closeDeviceForApp - Party object does not exist return");
        return;
    }
    DbDeviceInfoStatic info;
    if (DeviceEventRouter* router = mDeviceHandleToDeviceObjectRef.find(local)->mpDeviceEventRouter)
        router->getDeviceInfoStatic(info);
    const CCtiApiDeviceHandle app = party->getOpenedDevice(clientPid);
    if (app.mCtiHandlerId == 0) return;
    CtiDeviceCloseDeviceReq close = closeOfManager(processId(), app, kCloseReasonUnknown);
    raiseAlarm("CtiDeviceClosed", {AlarmValue("DeviceName", name.c_str()),
                                   AlarmValue("DeviceId", static_cast<long>(app.mApiDeviceId)),
                                   AlarmValue("DeviceType", static_cast<long>(info.mDeviceType)),
                                   AlarmValue("CTIconnectionId", static_cast<long>(clientPid.instance())),
                                   AlarmValue("Reason", 0)});
    if (party->closeDevice(close, clientPid)) {
        mDeviceHandleToDeviceObjectRef.cleanupDeviceObjRef(local);
        dropNameWhenEntryGone(name, local, kOp);
    }
    printSDLTraceInfo(kLevelArbitrary, kOp, "closing OpenedDevice for appDeviceHandle: %d|%d", w0(app), w1(app));
}

// ------------------------------------------------------------ de-acquire

void ProcessCTIDeviceLineMgr::ready_DeAcquireDeviceReq(SdlSignal& s)
{
    auto& request = static_cast<DeAcquireDeviceReq&>(s);
    static constexpr const char* kOp = "ready_DeAcquireDeviceReq";
    const int32_t count = request.mDeviceList.deviceCount;
    if (count < 1) return;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), kCtiMaxDeAcquireDevices);
    const SdlProcessId handler = request.mCtiHandlerPid;
    for (size_t i = 0; i < n; ++i) {
        const CCtiApiDeviceName name = request.mDeviceList.mDeviceName[i];
        DeviceEventRouter* router = findDeviceEventRouter(name);
        if (!router) {
            printSDLTraceError(kOp,
                               "Couldn't find this DeviceName in mDeviceNameToDeviceEventRouter table:  device Name %s",
                               name.c_str());
            continue;
        }
        DbDeviceInfoStatic info;
        router->getDeviceInfoStatic(info);
        if ((info.mDeviceType == CtiRemoteDevice || info.mDeviceType == kSoftClientDevice) &&
            router->mActiveCTIHandlerPid == handler) {
            CtiDbResetIsActiveRdInd reset;
            reset.mDeviceName = name;
            reset.mTransactionId = router->mActiveTransactionId;
            output(reset, SdlProcessId("Db"), kNormalPriority);
        }
        closeLinesForApp(name, handler);
        closeDeviceForApp(name, handler);
        router = findDeviceEventRouter(name);
        if (!router) continue;
        const bool done = router->deAcquireDevice(request);
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "ProcessCTIDeviceLineMgr::ready_DeAcquireDeviceReq: calling deAcquireDevice() for "
                          "device=%s bRet=%d",
                          name.c_str(), done ? 1 : 0);
        // Kept for the other sessions that hold it, as a logout leaves it.
        if (done)
            destroyRouter(name);
        else
            printSDLTraceInfo(kLevelArbitrary, kOp,
                              "-- ProcessDLM::ready_DeAcquireDeviceReq: DER::deAcquire returned failure Device=%s "
                              "bRet=%d Other apps may have acquired it too...",
                              name.c_str(), 0);
    }
}

void ProcessCTIDeviceLineMgr::ready_DeAcquireDeviceNotify(SdlSignal& s)
{
    auto& notice = static_cast<DeAcquireDeviceNotify&>(s);
    static constexpr const char* kOp = "ready_DeAcquireDeviceNotify";
    const CCtiApiDeviceName name = notice.mDeviceName;
    if (mDeviceNameToLineHandleList.contains(name))
        closeLinesForApp(name, notice.mSenderPid);
    else
        printSDLTraceError(kOp, "ready_DeAcquireDeviceNotify - Devce=%s NOT found in DeviceNameToLineHandList",
                           name.c_str());
    if (!findDeviceEventRouter(name)) {
        printSDLTraceError(kOp, "Couldn't find this DeviceName in mDeviceNameToDeviceEventRouter table:  device Name %s",
                           name.c_str());
        return;
    }
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(name, local))
        printSDLTraceInfo(kLevelArbitrary, kOp, "Closing- processed for device handle %d|%d", w0(local), w1(local));
    else
        printSDLTraceError(kOp, "Couldn't find this deviceHandle in mAppDeviceHandleToDevice table:  device handle %d|%d",
                           w0(local), w1(local));
    // Whatever others hold; every reference to the router goes with it.
    destroyRouter(name);
}

// ------------------------------------------------------------ station answers and clean-ups

DeviceFirstParty* ProcessCTIDeviceLineMgr::firstPartyFor(const CCtiApiDeviceHandle& localHandle, const char* handler)
{
    bool found = false;
    if (DeviceFirstParty* party = firstPartyOf(localHandle, found)) return party;
    if (found)
        printSDLTraceInfo(kLevelArbitrary, handler, "Party object does not exist return");
    else
        printSDLTraceError(handler, "couldn't find device in mDeviceHandleToDeviceObjectRef table localDeviceHandle %d|%d ",
                           w0(localHandle), w1(localHandle));
    return nullptr;
}

void ProcessCTIDeviceLineMgr::ready_CtiDeviceCloseDeviceRes(SdlSignal& s)
{
    auto& answer = static_cast<CtiDeviceCloseDeviceRes&>(s);
    if (DeviceFirstParty* party = firstPartyFor(answer.mDeviceHandle, "ready_CtiDeviceCloseDeviceRes"))
        party->deviceCloseDeviceRes(answer);
}

void ProcessCTIDeviceLineMgr::ready_CtiResetDeviceCloseNotify(SdlSignal& s)
{
    auto& notice = static_cast<CtiResetDeviceCloseNotify&>(s);
    if (DeviceFirstParty* party = firstPartyFor(notice.mDeviceHandle, "ready_CtiResetDeviceCloseNotify"))
        party->deviceResetNotify(notice);
}

void ProcessCTIDeviceLineMgr::cleanupDeviceByName(const CCtiApiDeviceName& deviceName, const char* handler)
{
    const CCtiApiDeviceName name = deviceName;
    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(name, local)) {
        printSDLTraceError(handler, "DeviceHandle not found for devicename %s", name.c_str());
        return;
    }
    if (!mDeviceHandleToDeviceObjectRef.contains(local)) {
        printSDLTraceError(handler, "DeviceObject not found for devicename %s", name.c_str());
        return;
    }
    mDeviceHandleToDeviceObjectRef.cleanupDeviceObjRef(local);
    dropNameWhenEntryGone(name, local, handler);
}

void ProcessCTIDeviceLineMgr::ready_CtiCleanupFirstPartyDevice(SdlSignal& s)
{
    cleanupDeviceByName(static_cast<CtiCleanupFirstPartyDevice&>(s).mDeviceName, "ready_CtiCleanupFirstPartyDevice");
}

void ProcessCTIDeviceLineMgr::ready_CtiCleanupThirdPartyDevice(SdlSignal& s)
{
    cleanupDeviceByName(static_cast<CtiCleanupThirdPartyDevice&>(s).mDeviceName, "ready_CtiCleanupThirdPartyDevice");
}
