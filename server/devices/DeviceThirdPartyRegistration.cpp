// The third party's registration dialogue: where the registration manager
// says the device is, its open at that node's station with the consolidated
// filter, the station's answer, and the device's registrations and their
// loss told to the applications.

#include <vector>

#include "Sdl/runtime/SdlRuntime.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DeviceThirdPartyImpl.h"

namespace {

constexpr uint32_t kRegistrationNameChars = 15;
constexpr uint32_t kTerminateNoRegistration = 5;
constexpr uint32_t kIpAddrModeUnknown = 3;
constexpr uint32_t kUnRegisterPowerSave = 4;

}  // namespace

void DeviceThirdPartyImpl::sendRegistrationStatusReq()
{
    CtiDeviceRegistrationStatusReq req;
    req.mbOneTimeNotifyIfPaused = false;
    req.mbSubscribeForNotification = true;
    const std::string name(mCore.mDeviceName.c_str());
    req.mDeviceName = name.substr(0, kRegistrationNameChars);
    mCore.send(req, SdlProcessId("CTIDeviceRegManager"));
    mState = deviceTPState_gettingRegistrationStatus;
}

void DeviceThirdPartyImpl::createReqAndOpenDeviceToStation()
{
    CtiDeviceOpenDeviceReq req = mCore.stationOpenRequest(DEVICE_OPEN_REQUEST, kTerminateNoRegistration);
    if (!mCore.mOpenedDeviceInfo.empty()) req.mAppLoginUserId = mCore.mOpenedDeviceInfo.begin()->second.mAppLoginUserId;
    req.mApplnIpAddrMode = kIpAddrModeUnknown;
    mState = deviceTPState_opening;
    const uint32_t node = mCore.mOpenedDeviceStationPid.nodeId();
    mCore.sendToRegistrar(req, node, "createReqAndOpenDeviceToStation");
    mCore.mPendingDeviceOpenCloseNodeId = node;
}

void DeviceThirdPartyImpl::createReqAndCloseDeviceToStation(uint32_t node)
{
    mCore.sendCloseToStation(node, "createReqAndCloseDeviceToStation");
    setDeviceToUnRegistered();
}

void DeviceThirdPartyImpl::setDeviceToUnRegistered()
{
    mCore.forgetStation();
    mState = deviceTPState_unregistered;
    mCore.mPendingFilterUpdate = 0;
}

void DeviceThirdPartyImpl::deviceRegStatusRes(CtiDeviceRegistrationStatusRes& s)
{
    enter(opDeviceRegStatusRes, s, "deviceRegStatusRes");
}

void DeviceThirdPartyImpl::gettingRegistrationStatus_deviceRegStatusRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiDeviceRegistrationStatusRes&>(*c.signal);
    const char* kOp = "gettingRegistrationStatus_deviceRegStatusRes";
    switch (a.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (a.mStationPid.isNull()) return;
        mCore.mOpenedDeviceStationPid = a.mStationPid;
        createReqAndOpenDeviceToStation();
        return;
    case DeviceRegistration_Unregistered:
        setDeviceToUnRegistered();
        return;
    case DeviceRegistration_Paused:
        mState = deviceTPState_waitingForRegStatusNotify;
        mCore.mOpenedDeviceStationPid = SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), 0, 1);
        mCore.mPendingDeviceOpenCloseNodeId = 0;
        mCore.mPendingDeviceCloseNodeId = 0;
        mCore.mPendingFilterUpdate = 0;
        mCore.traceRegistrationStatus(kOp, "PAUSED");
        return;
    default:
        mCore.printSDLTraceError(kOp, "deviceName=%s Unknown Registation Status", mCore.mDeviceName.c_str());
        setDeviceToUnRegistered();
        return;
    }
}

void DeviceThirdPartyImpl::deviceRegStatusNotify(CtiDeviceRegistrationStatusNotify& s)
{
    enter(opDeviceRegStatusNotify, s, "deviceRegStatusNotify");
}

void DeviceThirdPartyImpl::opening_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "opening_deviceRegStatusNotify";
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        mCore.traceRegistrationStatus(kOp, "REGISTERED");
        return;
    case DeviceRegistration_Unregistered:
        setDeviceToUnRegistered();
        return;
    case DeviceRegistration_Paused:
        createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        mCore.traceRegistrationStatus(kOp, "PAUSED");
        return;
    default:
        mCore.traceRegistrationStatus(kOp, "Unknown");
        return;
    }
}

void DeviceThirdPartyImpl::ready_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "ready_deviceRegStatusNotify";
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        mCore.traceRegistrationStatus(kOp, "REGISTERED");
        return;
    case DeviceRegistration_Unregistered:
        if (!mCore.mOpenedDeviceStationPid.isNull()) mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        setDeviceToUnRegistered();
        return;
    case DeviceRegistration_Paused:
        if (!mCore.mOpenedDeviceStationPid.isNull()) mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        createReqAndCloseDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        mCore.traceRegistrationStatus(kOp, "PAUSED");
        return;
    default:
        mCore.traceRegistrationStatus(kOp, "Unknown");
        return;
    }
}

void DeviceThirdPartyImpl::unregistered_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "unregistered_deviceRegStatusNotify";
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (n.mStationPid.isNull()) return;
        mCore.mOpenedDeviceStationPid = n.mStationPid;
        createReqAndOpenDeviceToStation();
        return;
    case DeviceRegistration_Unregistered:
        mCore.traceRegistrationStatus(kOp, "Unregistered");
        return;
    case DeviceRegistration_Paused:
        mState = deviceTPState_waitingForRegStatusNotify;
        mCore.traceRegistrationStatus(kOp, "PAUSED");
        return;
    default:
        mCore.traceRegistrationStatus(kOp, "Unknown");
        return;
    }
}

void DeviceThirdPartyImpl::deviceOpenDeviceRes(CtiDeviceOpenDeviceRes& s)
{
    enter(opDeviceOpenDeviceRes, s, "deviceOpenDeviceRes");
}

void DeviceThirdPartyImpl::opening_deviceOpenDeviceRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiDeviceOpenDeviceRes&>(*c.signal);
    const char* kOp = "opening_deviceOpenDeviceRes";
    const char* name = mCore.mDeviceName.c_str();
    mCore.stationAnswered(a);
    if (a.mOpenResult == 0) {
        mState = deviceTPState_ready;
        mCore.stationOpened(a, kOp);
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s success,  mState=%d", name, static_cast<int>(mState));
        return;
    }
    setDeviceToUnRegistered();
    switch (a.mOpenResult) {
    case CTIERR_DEVICE_NOT_OPEN:
        mCore.printSDLTraceError(kOp, "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_NOT_OPEN, no action taken",
                                 name);
        break;
    case CTIERR_DEVICE_SHUTTING_DOWN:
        mCore.printSDLTraceError(kOp,
                                 "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_SHUTTING_DOWN, no action "
                                 "taken. Device would get opened again when registers back",
                                 name);
        break;
    case CTIERR_DEVICE_SHUTTING_DOWN_STATION_GOING_AWAY:
        mCore.printSDLTraceError(kOp,
                                 "deviceName=%s DeviceOpen failed with error "
                                 "CTIERR_DEVICE_SHUTTING_DOWN_STATION_GOING_AWAY, no action taken. Device would get "
                                 "opened again when registers back",
                                 name);
        break;
    case CTIERR_DATABASE_INIT_ERROR:
        switch (mCore.nextOpenRetry()) {
        case DevicePartyCore::OpenRetry::again: sendRegistrationStatusReq(); break;
        case DevicePartyCore::OpenRetry::giveUp: sendDeviceCloseNotify(a.mOpenResult, false); break;
        case DevicePartyCore::OpenRetry::none: break;
        }
        break;
    default:
        sendDeviceCloseNotify(a.mOpenResult, false);
        break;
    }
    mCore.printSDLTraceError(kOp, "deviceName=%s failed to register, mState=%d, FailReason=%d", name,
                             static_cast<int>(mState), static_cast<int>(a.mOpenResult));
}

void DeviceThirdPartyImpl::deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& s)
{
    enter(opDeviceUnRegisterNotify, s, "deviceUnRegisterNotify");
}

void DeviceThirdPartyImpl::handleUnRegisterNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceUnRegisterNotify&>(*c.signal);
    if (n.mStationPid.nodeId() != mCore.mOpenedDeviceStationPid.nodeId()) return;
    mCore.sendDeviceOutOfServiceNotify(n.unRegisterReason == kUnRegisterPowerSave ? CtiOutOfService_PowerSavePlus
                                                                                  : CtiOutOfService_DeviceUnregistered);
    setDeviceToUnRegistered();
}

void DeviceThirdPartyImpl::deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo& s)
{
    enter(opDeviceRegisterNotify, s, "deviceRegisterNotify");
}

void DeviceThirdPartyImpl::handleRegisterNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegisterNotifyWithLineInfo&>(*c.signal);
    DeviceEventRouter* r = mCore.router();
    if (!r) return;
    if (r->mDbDevInfoDynamic.mbDeviceRestricted) {
        std::vector<CCtiApiDeviceHandle> others;
        for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo)
            if (!DevicePartyCore::isSystemUser(entry.mAppLoginUserId)) others.push_back(handle);
        for (const CCtiApiDeviceHandle& h : others) {
            const uint32_t reason = DevicePartyCore::mapCtiErrorToCloseReason(CTIERR_DEVICE_RESTRICTED);
            mCore.printSDLTraceInfo(devtrace::kInfo, "handleRegisterNotify", "Sending CloseNotify to app DH %lu|%lu with reason %d",
                                    static_cast<unsigned long>(h.mCtiHandlerId),
                                    static_cast<unsigned long>(h.mApiDeviceId), static_cast<int>(reason));
            closeSingleApp(h, reason, false);
        }
    } else if (r->mDbDevInfoDynamic.mCtiControl == 2) {
        sendDeviceCloseNotify(CTIERR_ACCESS_TO_DEVICE_DENIED, true);
        return;
    }
    if (mCore.mOpenedDeviceInfo.empty()) return;
    mCore.mOpenedDeviceStationPid = n.mStationPid;
    createReqAndOpenDeviceToStation();
}

void DeviceThirdPartyImpl::deviceUpdateDeviceRes(CtiDeviceUpdateDeviceRes& s)
{
    enter(opDeviceUpdateDeviceRes, s, "deviceUpdateDeviceRes");
}

void DeviceThirdPartyImpl::ready_deviceUpdateDeviceRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiDeviceUpdateDeviceRes&>(*c.signal);
    if (a.mIsDeviceClosing || a.mOpenResult != 0) return;
    if (mCore.mFilterUpdateNeeded) {
        mCore.createAndSendUpdateDeviceFilterReq();
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, "ready_deviceUpdateDeviceRes",
                            "No update is needed: State=%d, deviceName=%s, deviceClosing=%d ", static_cast<int>(mState),
                            mCore.mDeviceName.c_str(), a.mIsDeviceClosing ? 1 : 0);
}
