// The router's notices: registration notices to the acquiring sessions,
// service notices and device events to the applications, each event passed
// only when the application's filter asks for it.

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/objects/DeviceNoticeHandles.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsRegManager.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

}  // namespace

bool deviceStateFilterBit(uint32_t deviceState, uint32_t& bit)
{
    static constexpr uint32_t kBits[] = {DEVICE_EVENT_FILTER_IdleState, DEVICE_EVENT_FILTER_ActiveState,
                                         DEVICE_EVENT_FILTER_AlertingState, DEVICE_EVENT_FILTER_HeldState, 0,
                                         DEVICE_EVENT_FILTER_WhisperState};
    if (deviceState > 5 || deviceState == 4) return false;
    bit = kBits[deviceState];
    return true;
}

bool stationStateFilterBit(uint32_t eventId, uint32_t& bit)
{
    if (eventId <= 5) {
        bit = eventId;
        return true;
    }
    if (eventId == 6) {
        bit = DEVICE_EVENT_FILTER_HuntLogStatusChange;
        return true;
    }
    return false;
}

// ------------------------------------------------------------ registration

void DeviceEventRouterImpl::deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer)
{
    DeviceObjectCall c{&answer, "deviceRegistrationStatusRes"};
    dispatch(opRegStatusRes, c);
}

void DeviceEventRouterImpl::star_deviceRegStatusRes(DeviceObjectCall& c)
{
    printObjectInfo("star_deviceRegStatusRes", "deviceRegistrationStatusRes");
    mState = DERState_ready;
    const auto& answer = static_cast<const CtiDeviceRegistrationStatusRes&>(*c.signal);
    printSDLTraceInfo(devtrace::kInfo, "star_deviceRegStatusRes", "deviceName=%s RegState=%d", mDeviceName.c_str(),
                      static_cast<int>(answer.mRegistrationStatus));
    registrationStatusKnown(answer);
}

void DeviceEventRouterImpl::deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice)
{
    printSDLTraceInfo(devtrace::kInfo, "deviceRegistrationStatusNotify", "deviceName=%s (mState=%d)",
                      mDeviceName.c_str(), static_cast<int>(mState));
    DeviceObjectCall c{&notice, "deviceRegistrationStatusNotify"};
    dispatch(opRegStatusNotify, c, false);
}

void DeviceEventRouterImpl::star_deviceRegStatusNotify(DeviceObjectCall&)
{
    printObjectInfo("star_deviceRegStatusNotify", "deviceRegistrationStatusNotify");
    CtiDeviceUnRegisterNotify unregistered;
    unregistered.deviceName = mDeviceName;
    DeviceObjectCall c{&unregistered, "star_deviceUnRegisterNotify"};
    star_deviceUnRegisterNotify(c);
}

void DeviceEventRouterImpl::deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice)
{
    DeviceObjectCall c{&notice, "deviceUnRegisterNotify"};
    dispatch(opUnRegisterNotify, c);
}

void DeviceEventRouterImpl::star_deviceUnRegisterNotify(DeviceObjectCall& c)
{
    printSDLTraceInfo(devtrace::kInfo, "star_deviceUnRegisterNotify", "deviceName=%s", mDeviceName.c_str());
    toAcquirers(*c.signal);
}

void DeviceEventRouterImpl::updateDeviceRegisterInfoNotify(CtiUpdateDeviceRegisterInfoNotify& notice)
{
    // Sessions waiting for a single-device answer served from registration
    // notices are skipped.
    for (const SdlProcessId& pid : mAcquiredAppsInfo)
        if (!checkIfPendingRequester(pid)) send(notice, pid);
}

// ------------------------------------------------------------ the fan-out rule

bool DeviceEventRouterImpl::fwdOpenedDeviceEvent(SdlSignal& notice, uint32_t bit, const AppDeviceInfo& app, bool forced)
{
    if (mCurrentDeviceInServiceState == deviceISVState_OutOfService &&
        notice.mSignalId != CtiDeviceInServiceNotify::myType.id &&
        notice.mSignalId != CtiDeviceOutOfServiceNotify::myType.id)
        return false;
    if (!forced && !(bit < DEVICE_EVENT_FILTER_Maximum && app.mDeviceFilterBitmap.isOn(bit))) return false;
    send(notice, app.mClientPid);
    return true;
}

void DeviceEventRouterImpl::runEventWork(const char* operation, const std::function<void()>& work)
{
    DeviceObjectCall c{nullptr, operation};
    c.work = &work;
    dispatch(opEventWork, c, false);
}

void DeviceEventRouterImpl::star_eventWork(DeviceObjectCall& c)
{
    if (c.work) (*c.work)();
}

template <class Notice>
void DeviceEventRouterImpl::fanOut(Notice& notice, const char* operation, const char* name, uint32_t bit)
{
    runEventWork(operation, [&] {
        printObjectInfo(operation, name);
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            noticeHandle(notice) = handle;
            fwdOpenedDeviceEvent(notice, bit, app, false);
            printSDLTraceInfo(devtrace::kInfo, operation,
                              " deviceName=%s Sending %s to OpenedDevice with AppDeviceHandle %d|%d",
                              mDeviceName.c_str(), name, w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        }
    });
}

// ------------------------------------------------------------ service notices

void DeviceEventRouterImpl::deviceInServiceNotify(CtiDeviceInServiceNotify& notice, const CCtiApiDeviceHandle& handle)
{
    runEventWork("deviceInServiceNotify", [&] {
        auto it = mOpenedDeviceInfo.find(handle);
        if (it == mOpenedDeviceInfo.end()) {
            printSDLTraceInfo(devtrace::kInfo, "deviceInServiceNotify",
                              " deviceName=%s, Did not find OpenedDevice with AppDeviceHandle %d|%d to fwd "
                              "DeviceInServiceNotify",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
            return;
        }
        notice.deviceHandle = handle;
        send(notice, it->second.mClientPid);
        mCurrentDeviceInServiceState = deviceISVState_InService;
    });
}

void DeviceEventRouterImpl::deviceInServiceNotify(CtiDeviceInServiceNotify& notice)
{
    std::vector<CCtiApiDeviceHandle> handles;
    for (const auto& [handle, app] : mOpenedDeviceInfo) handles.push_back(handle);
    for (const CCtiApiDeviceHandle& h : handles) deviceInServiceNotify(notice, h);
}

void DeviceEventRouterImpl::deviceOutOfServiceNotify(CtiDeviceOutOfServiceNotify& notice,
                                                     const CCtiApiDeviceHandle& only)
{
    runEventWork("deviceOutOfServiceNotify", [&] {
        const bool everyone = only == CCtiApiDeviceHandle();
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            notice.deviceHandle = handle;
            if (!everyone && !(handle == only)) continue;
            fwdOpenedDeviceEvent(notice, 0, app, true);
            mCurrentDeviceInServiceState = deviceISVState_OutOfService;
            printSDLTraceInfo(devtrace::kInfo, "deviceOutOfServiceNotify",
                              " deviceName=%s Sending DeviceOutOfServiceNotity to OpenedDevice with AppDeviceHandle "
                              "%d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
            if (!everyone) {
                printSDLTraceInfo(devtrace::kInfo, "deviceOutOfServiceNotify",
                                  "deviceName=%s Sending DeviceOutOfServiceNotity to OpenedDevice with "
                                  "AppDeviceHandle %d|%d ONLY",
                                  mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
                return;
            }
        }
    });
}

// ------------------------------------------------------------ device state

void DeviceEventRouterImpl::fwdDeviceStateChangedNotify(CtiDeviceStateChangedNotify& notice, const AppDeviceInfo& app)
{
    static constexpr const char* kOff[] = {
        "fwdDeviceStateChangedNotify-Idle State received but filter is off filter =",
        "fwdDeviceStateChangedNotify-Active State received but filter is off",
        "fwdDeviceStateChangedNotify-Alerting State received but filter is off",
        "fwdDeviceStateChangedNotify- Held State received but filter is off",
        "",
        "fwdDeviceStateChangedNotify- Whisper State received but filter is off",
    };
    SdlSystemLog* log = sdlRuntime().systemLog();
    uint32_t bit = 0;
    if (!deviceStateFilterBit(notice.deviceState, bit)) {
        if (log)
            log->appTracef(&mpDeviceLineMgr->process(), 0x10800, "%s",
                           "fwdDeviceStateChangedNotify-invalid state in deviceStateChangedNotify signal");
        return;
    }
    if (app.mDeviceFilterBitmap.isOn(bit)) {
        send(notice, app.mClientPid);
        return;
    }
    if (log) log->appTracef(&mpDeviceLineMgr->process(), 0x400800, "%s", kOff[notice.deviceState]);
}

void DeviceEventRouterImpl::deviceStateChangedNotify(CtiDeviceStateChangedNotify& notice)
{
    runEventWork("deviceStateChangedNotify", [&] {
        printObjectInfo("notifyState", "CtiDeviceStateChangedNotify");
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            notice.deviceHandle = handle;
            fwdDeviceStateChangedNotify(notice, app);
            printSDLTraceInfo(devtrace::kInfo, "deviceStateChangedNotify",
                              " deviceName=%s Sending CtiDeviceStateChangedNotify to OpenedDevice with AppDeviceHandle "
                              "%d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        }
    });
}

void DeviceEventRouterImpl::deviceStateChangedNotify(CtiDeviceStateChangedNotify& notice,
                                                     const CCtiApiDeviceHandle& handle)
{
    runEventWork("deviceStateChangedNotify", [&] {
        printObjectInfo("notifyState", "CtiDeviceStateChangedNotify");
        auto it = mOpenedDeviceInfo.find(handle);
        if (it == mOpenedDeviceInfo.end()) {
            printSDLTraceInfo(devtrace::kInfo, "deviceStateChangedNotify",
                              " deviceName=%s could not find OpenedDevice with AppDeviceHandle %d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
            return;
        }
        notice.deviceHandle = handle;
        fwdDeviceStateChangedNotify(notice, it->second);
        printSDLTraceInfo(devtrace::kInfo, "deviceStateChangedNotify",
                          " deviceName=%s Sending CtiDeviceStateChangedNotify to OpenedDevice with AppDeviceHandle %d|%d",
                          mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
    });
}

void DeviceEventRouterImpl::notifyState(CtiDeviceStateNotify& notice)
{
    runEventWork("notifyState", [&] {
        printObjectInfo("notifyState", "CtiDeviceStateNotify");
        uint32_t bit = 0;
        const bool known = stationStateFilterBit(notice.deviceState.eventId, bit);
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            notice.deviceHandle = handle;
            if (known && app.mDeviceFilterBitmap.isOn(bit)) send(notice, app.mClientPid);
            printSDLTraceInfo(devtrace::kInfo, "notifyState",
                              " deviceName=%s Sending CtiDeviceStateNotify to OpenedDevice with AppDeviceHandle %d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        }
    });
}

// ------------------------------------------------------------ media and data notices

void DeviceEventRouterImpl::dataPassThroughNotify(CtiDeviceDataPassThroughNotify& n)
{
    fanOut(n, "dataPassThroughNotify", "CtiDeviceDataPassThroughNotify", DEVICE_EVENT_FILTER_DeviceData);
}

void DeviceEventRouterImpl::dataPassThroughNotify(CtiDeviceDataPassThroughNotify& notice,
                                                  const CCtiApiDeviceHandle& handle)
{
    runEventWork("dataPassThroughNotify", [&] {
        auto it = mOpenedDeviceInfo.find(handle);
        if (it == mOpenedDeviceInfo.end()) {
            printSDLTraceInfo(devtrace::kInfo, "dataPassThroughNotify",
                              " deviceName=%s, OpenedDevice with AppDeviceHandle %d|%d not found to fwd "
                              "CtiDeviceDataPassThroughNotify to CTIHandler",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
            return;
        }
        notice.mDeviceHandle = handle;
        fwdOpenedDeviceEvent(notice, DEVICE_EVENT_FILTER_DeviceData, it->second, false);
        printSDLTraceInfo(devtrace::kInfo, "dataPassThroughNotify",
                          " deviceName=%s Sending CtiDeviceDataPassThroughNotify ONLY to OpenedDevice with "
                          "AppDeviceHandle %d|%d",
                          mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
    });
}

void DeviceEventRouterImpl::snapshotNotify(CtiDeviceSnapshotNotify& n)
{
    fanOut(n, "snapshotNotify", "CtiDeviceSnapshotNotify", DEVICE_EVENT_FILTER_SnapshotEvents);
}
void DeviceEventRouterImpl::snapshotCompletedNotify(CtiDeviceSnapshotCompletedNotify& n)
{
    fanOut(n, "snapshotCompletedNotify", "CtiDeviceSnapshotCompletedNotify", DEVICE_EVENT_FILTER_SnapshotEvents);
}
void DeviceEventRouterImpl::startTransmissionNotify(CtiStartTransmissionNotify& n)
{
    fanOut(n, "startTransmissionNotify", "CtiStartTransmissionNotify", DEVICE_EVENT_FILTER_StartTransmission);
}
void DeviceEventRouterImpl::stopTransmissionNotify(CtiStopTransmissionNotify& n)
{
    fanOut(n, "stopTransmissionNotify", "CtiStopTransmissionNotify", DEVICE_EVENT_FILTER_StopTransmission);
}
void DeviceEventRouterImpl::startReceptionNotify(CtiStartReceptionNotify& n)
{
    fanOut(n, "startReceptionNotify", "CtiStartReceptionNotify", DEVICE_EVENT_FILTER_StartReception);
}
void DeviceEventRouterImpl::stopReceptionNotify(CtiStopReceptionNotify& n)
{
    fanOut(n, "stopReceptionNotify", "CtiStopReceptionNotify", DEVICE_EVENT_FILTER_StopReception);
}
void DeviceEventRouterImpl::transmissionKeyNotify(CtiTransmissionKeyNotify& n)
{
    fanOut(n, "transmissionKeyNotify", "CtiTransmissionKeyNotify", DEVICE_EVENT_FILTER_TransmissionKeyEvent);
}
void DeviceEventRouterImpl::receptionKeyNotify(CtiReceptionKeyNotify& n)
{
    fanOut(n, "receptionKeyNotify", "CtiReceptionKeyNotify", DEVICE_EVENT_FILTER_ReceptionKeyEvent);
}
void DeviceEventRouterImpl::softKeyPressedNotify(CtiDeviceSoftkeyPressedNotify& n)
{
    fanOut(n, "softKeyPressedNotify", "CtiDeviceSoftkeyPressedNotify", DEVICE_EVENT_FILTER_SoftkeyPressed);
}
void DeviceEventRouterImpl::openLogicalChannelNotify(CtiOpenLogicalChannelNotify& n)
{
    fanOut(n, "openLogicalChannelNotify", "CtiOpenLogicalChannelNotify", DEVICE_EVENT_FILTER_OpenLogicalChannel);
}
void DeviceEventRouterImpl::openMediaPortForCallNotify(CtiOpenMediaPortForCallNotify& n)
{
    printSDLTraceInfo(devtrace::kInfo, "openMediaPortForCallNotify", "deviceName=%s (mState=%d)", mDeviceName.c_str(),
                      static_cast<int>(mState));
    fanOut(n, "openMediaPortForCallNotify", "CtiOpenMediaPortForCallNotify", DEVICE_EVENT_FILTER_OpenMediaPortForCall);
}

// ------------------------------------------------------------ do-not-disturb changes

void DeviceEventRouterImpl::deviceDNDOptionChanged(uint32_t dndOption, const CCtiApiDeviceName& deviceName)
{
    mDbDevInfoDynamic.mDNDOption = dndOption;
    runEventWork("deviceDNDOptionChanged", [&] {
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            CtiDeviceDNDOptionChangeNotify n;
            n.mDeviceHandle = handle;
            n.mDeviceName = deviceName;
            n.mDNDOption = dndOption;
            fwdOpenedDeviceEvent(n, DEVICE_EVENT_FILTER_DNDOptionChange, app, false);
            printSDLTraceInfo(devtrace::kInfo, "deviceDNDOptionChanged",
                              " deviceName=%s Sending CtiDeviceDNDOptionChangedNotify to OpenedDevice with "
                              "AppDeviceHandle %d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        }
    });
}

void DeviceEventRouterImpl::deviceDNDStatusChanged(bool dndStatus)
{
    mDbDevInfoDynamic.mDNDStatus = dndStatus;
    runEventWork("deviceDNDStatusChanged", [&] {
        for (auto& [handle, app] : mOpenedDeviceInfo) {
            CtiDeviceDNDStatusChangeNotify n;
            n.mDeviceHandle = handle;
            n.mDNDStatus = dndStatus;
            fwdOpenedDeviceEvent(n, DEVICE_EVENT_FILTER_DNDStatusChange, app, false);
            printSDLTraceInfo(devtrace::kInfo, "deviceDNDStatusChanged",
                              " deviceName=%s Sending CtiDeviceDNDStatusChangedNotify to OpenedDevice with "
                              "AppDeviceHandle %d|%d",
                              mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        }
    });
}
