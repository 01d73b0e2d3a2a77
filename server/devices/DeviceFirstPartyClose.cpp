// The first party's end: an application's close, the close at the station,
// giving the device up, the hand-over of monitoring applications to a
// third party, station shutdown, device reset and configuration changes.

#include <cstring>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }
constexpr uint32_t kOpenDevicesCounter = 2;
constexpr uint32_t kIntercomMediaNotSupported = 0x8CCC00DE;
constexpr uint32_t kIpAddrModeMismatch = 0x8CCC00F3;
constexpr uint32_t kIpAddrModeBoth = 2;

bool sameAddress(const IpAddr& a, const IpAddr& b)
{
    switch (b.addrType) {
    case IpAddrType_V4: return a.ipv4 == b.ipv4;
    case IpAddrType_V6: return std::memcmp(a.ipv6, b.ipv6, sizeof a.ipv6) == 0;
    case IpAddrType_Both: return a.ipv4 == b.ipv4 && std::memcmp(a.ipv6, b.ipv6, sizeof a.ipv6) == 0;
    default: return false;
    }
}

}  // namespace

bool DeviceFirstPartyImpl::closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester)
{
    mCore.printSDLTraceInfo(devtrace::kInfo, "closeDevice", "deviceName=%s  (mState=%d)", mCore.mDeviceName.c_str(),
                            static_cast<int>(mState));
    mCore.updateSignalTagUserInfo();
    if (!requester.isNull()) request.mSenderPid = requester;
    DeviceObjectCall c{&request, "closeDevice"};
    dispatch(opCloseDevice, c, DevicePartyCore::kInvalidStateOfOpen);
    mCore.printSDLTraceInfo(devtrace::kInfo, "closeDevice", "SENDING removeFP=%d to DLM  deviceName=%s  (mState=%d) ",
                            c.result ? 1 : 0, mCore.mDeviceName.c_str(), static_cast<int>(mState));
    return c.result;
}

bool DeviceFirstPartyImpl::handleDeviceCloseReq(CtiDeviceCloseDeviceReq& request, const char* method)
{
    mRegAppIPAddressList.remove_if([&](const IpAddr& a) { return sameAddress(a, request.mAppIPAddress); });
    if (!mCore.isOpen(request.mDeviceHandle)) {
        if (request.mAsyncResp != 0) mCore.answerClose(request, CTIERR_ILLEGAL_HANDLE, method);
        return false;
    }
    mCore.cleanupOpenedDevice(request.mDeviceHandle);
    if (request.mAsyncResp != 0) mCore.answerClose(request, 0, method);
    if (mCore.mOpenedDeviceInfo.empty()) return true;
    if (!noMoreFirstPartyDevice()) return false;
    transitionToThirdParty();
    mCore.printSDLTraceInfo(devtrace::kInfo, method, "deviceName=%s TRANSITIONING TO TP app device handle %d|%d",
                            mCore.mDeviceName.c_str(), w(request.mDeviceHandle.mCtiHandlerId),
                            w(request.mDeviceHandle.mApiDeviceId));
    return true;
}

void DeviceFirstPartyImpl::ready_closeDevice(DeviceObjectCall& c)
{
    printObjectInfo("ready_closeDevice", "CtiDeviceCloseDeviceReq");
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "ready_closeDevice");
    if (c.result) {
        closeDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        return;
    }
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()) &&
        mCore.mPendingFilterUpdate == 0)
        mCore.createAndSendUpdateDeviceFilterReq();
}

void DeviceFirstPartyImpl::registering_closeDevice(DeviceObjectCall& c)
{
    printObjectInfo("registering_closeDevice", "CtiDeviceCloseDeviceReq");
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "registering_closeDevice");
    if (c.result) {
        closeDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        return;
    }
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.mFilterUpdateNeeded = true;
}

void DeviceFirstPartyImpl::unregistered_closeDevice(DeviceObjectCall& c)
{
    printObjectInfo("unregistered_closeDevice", "CtiDeviceCloseDeviceReq");
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "unregistered_closeDevice");
}

void DeviceFirstPartyImpl::closeDeviceToStation(uint32_t node)
{
    mState = deviceFPState_unregistering;
    mCore.sendCloseToStation(node, "closeDeviceToStation");
    mCore.mPendingDeviceCloseNodeId = node;
}

void DeviceFirstPartyImpl::deviceCloseDeviceRes(CtiDeviceCloseDeviceRes& s)
{
    enter(opDeviceCloseDeviceRes, s, "deviceCloseDeviceRes");
}

void DeviceFirstPartyImpl::unregistering_deviceCloseDeviceRes(DeviceObjectCall& c)
{
    printObjectInfo("unregistering_deviceCloseDeviceRes", "CtiDeviceCloseDeviceRes");
    if (mCore.mOpenedDeviceInfo.empty()) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s NO opened devices ",
                                mCore.mDeviceName.c_str());
        return;
    }
    mCore.mPendingDeviceCloseNodeId = 0;
    rehomeDeviceToHighPriorityNode();
}

void DeviceFirstPartyImpl::sendCloseNotifyToFirstPartyApps(uint32_t error, bool keepHandles)
{
    const uint32_t reason = DevicePartyCore::mapCtiErrorToCloseReason(error);
    std::vector<CCtiApiDeviceHandle> closed;
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo)
        if (entry.mOpenedMode == DEVICE_REGISTER_REQUEST) closed.push_back(handle);
    for (const CCtiApiDeviceHandle& h : closed) mCore.sendCloseNotice(h, reason, false);
    for (const CCtiApiDeviceHandle& h : closed) mCore.cleanupOpenedDevice(h);
    if (keepHandles && !mCore.mOpenedDeviceInfo.empty()) return;
    mCore.sendCleanupHandles("sendCloseNotifyToFirstPartyApps");
}

DeviceThirdPartyImpl* DeviceFirstPartyImpl::makeThirdParty()
{
    DeviceThirdParty* made = mCore.mpDeviceLineMgr->deviceObjectRefs().updateThirdParty(
        *mCore.mpDeviceLineMgr, mCore.router(), mCore.mDeviceName, mCore.mLocalHandle);
    auto* tp = dynamic_cast<DeviceThirdPartyImpl*>(made);
    if (!tp) {
        mCore.printSDLTraceError("transitionToThirdParty", "PartyObject Invalid !!");
        return nullptr;
    }
    // The applications move with their pending requests, so a station's
    // answer or a time-out still reaches them.
    tp->takeOver(mCore, false);
    return tp;
}

void DeviceFirstPartyImpl::closeFPDevicesAndTransition(uint32_t error)
{
    sendCloseNotifyToFirstPartyApps(error, false);
    if (mCore.mOpenedDeviceInfo.empty()) return;
    if (DeviceThirdPartyImpl* tp = makeThirdParty()) tp->sendRegistrationStatusReq();
}

void DeviceFirstPartyImpl::CleanupFirstPartyDevice() { mCore.askOwnerToDrop<CtiCleanupFirstPartyDevice>(); }

void DeviceFirstPartyImpl::transitionToThirdParty()
{
    const DeviceFirstPartyState from = mState;
    if (from == deviceFPState_start || from > deviceFPState_awaitStationShutdownNotify) return;
    DeviceThirdPartyImpl* tp = makeThirdParty();
    if (!tp) return;
    if (from == deviceFPState_ready) tp->core().sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
    if (from == deviceFPState_pause) cleanupPauseQueue();
    tp->sendRegistrationStatusReq();
}

void DeviceFirstPartyImpl::setDeviceUnRegistered()
{
    mCore.forgetStation();
    mState = deviceFPState_unregistered;
    mUpdateDeviceNodeId = 0;
}

// ------------------------------------------------------------ shutdown, reset and configuration

void DeviceFirstPartyImpl::stationShutdownNotify(CtiStationShutdownNotify& s)
{
    enter(opStationShutdownNotify, s, "stationShutdownNotify");
}

void DeviceFirstPartyImpl::star_stationShutdownNotify(DeviceObjectCall&)
{
    printObjectInfo("star_stationShutdownNotify", "CtiStationShutdownNotify");
    if (mCore.mOpenedDeviceInfo.empty()) return;
    if (mCore.router() && mCore.router()->mDbDevInfoDynamic.mbDeviceRestricted) {
        closeFPDevicesAndTransition(CTIERR_DEVICE_RESTRICTED);
        CleanupFirstPartyDevice();
        return;
    }
    sendRegistrationStatusReq();
    mAwaitStationShutDownNodeId = 0;
}

void DeviceFirstPartyImpl::deviceResetNotify(CtiResetDeviceCloseNotify& s)
{
    enter(opDeviceResetNotify, s, "deviceResetNotify");
}

void DeviceFirstPartyImpl::star_deviceResetNotify(DeviceObjectCall&)
{
    printObjectInfo("star_deviceResetNotify", "CtiResetDeviceCloseNotify");
    if (mCore.mOpenedDeviceInfo.empty()) return;
    DeviceEventRouter* r = mCore.router();
    if (r && r->mDbDevInfoDynamic.mbDeviceRestricted) {
        closeFPDevicesAndTransition(CTIERR_DEVICE_RESTRICTED);
        CleanupFirstPartyDevice();
        return;
    }
    if (r && r->mDbDevInfoStatic.mDeviceType == MODEL_CTI_PORT && r->mDbDevInfoDynamic.mbIntercomConfigured &&
        mTerminateMedia != 2 && mTerminateMedia != 7) {
        mCore.printSDLTraceError("star_deviceResetNotify",
                                 "Exception: CTIERR_DEVICE_REGISTRATION_FAILED_NOT_SUPPORTED_MEDIATYPE on %s",
                                 mCore.mDeviceName.c_str());
        closeFPDevicesAndTransition(kIntercomMediaNotSupported);
        CleanupFirstPartyDevice();
        return;
    }
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
    setDeviceUnRegistered();
    rehomeDeviceToHighPriorityNode();
}

void DeviceFirstPartyImpl::giveUpAndClose(uint32_t error)
{
    const DeviceFirstPartyState from = mState;
    const uint32_t pendingNode = mCore.mPendingDeviceOpenCloseNodeId;
    const uint32_t stationNode = mCore.mOpenedDeviceStationPid.nodeId();
    closeFPDevicesAndTransition(error);
    if (from == deviceFPState_registering) closeDeviceToStation(pendingNode);
    else if (from == deviceFPState_ready) closeDeviceToStation(stationNode);
    CleanupFirstPartyDevice();
}

void DeviceFirstPartyImpl::deviceIntercomConfigured(CtiDbIntercomLineChangeNotify& s)
{
    mCore.printSDLTraceInfo(devtrace::kInfo, "deviceIntercomConfigured", "deviceName=%s (intercomConfigured=%d)",
                            mCore.mDeviceName.c_str(), s.mIntercomAdded ? 1 : 0);
    if (mCore.router() && mCore.router()->mDbDevInfoStatic.mDeviceType == MODEL_CTI_PORT &&
        s.mIntercomAdded && mTerminateMedia != 2 && mTerminateMedia != 7) {
        mCore.printSDLTraceError("deviceIntercomConfigured",
                                 "Exception: CTIERR_DEVICE_REGISTRATION_FAILED_NOT_SUPPORTED_MEDIATYPE on %s",
                                 mCore.mDeviceName.c_str());
        giveUpAndClose(kIntercomMediaNotSupported);
    }
}

bool DeviceFirstPartyImpl::CheckIpAddrModeMisMatch(uint32_t mode) const
{
    return MmmanService::getEnableIpv6() && mCore.isDeviceCTIPortOrRP() && mode != kIpAddrModeBoth &&
           mode != mApplnIpAddrMode;
}

void DeviceFirstPartyImpl::deviceIpAddrModeChanged(CtiIPAddrModeChangedNotify& s)
{
    const uint32_t mode = static_cast<uint32_t>(s.mIpAddrMode);
    if (mCore.router() &&
        mode == static_cast<uint32_t>(mCore.router()->mDbDevInfoStatic.mDeviceConfigIpAddrMode))
        return;
    if (CheckIpAddrModeMisMatch(mode)) giveUpAndClose(kIpAddrModeMismatch);
}

void DeviceFirstPartyImpl::deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify& notice,
                                                      CtiIpAddrMode configIpAddrModeBefore)
{
    const uint32_t mode = static_cast<uint32_t>(notice.mIpAddrMode);
    mCore.printSDLTraceError("deviceConfigurationChanged",
                             "deviceConfigurationChanged - Device=%s - IPAddrMode from DER=%d from signal=%d "
                             "converted=%d AppIPAddrMode=%d",
                             mCore.mDeviceName.c_str(), static_cast<int>(configIpAddrModeBefore), static_cast<int>(mode),
                             static_cast<int>(mode), static_cast<int>(mApplnIpAddrMode));
    if (static_cast<uint32_t>(configIpAddrModeBefore) == mode) return;
    if (CheckIpAddrModeMisMatch(mode)) giveUpAndClose(kIpAddrModeMismatch);
}
