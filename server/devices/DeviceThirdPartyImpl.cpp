// The third party's life: its state table, opens and closes of its
// applications, the registration dialogue and the open at the station.

#include "server/devices/DeviceThirdPartyImpl.h"

#include <cstdio>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

constexpr uint32_t kRegistrationNameChars = 15;
constexpr uint32_t kTerminateNoRegistration = 5;
constexpr uint32_t kIpAddrModeUnknown = 3;
constexpr uint32_t kDeviceNotOpen = 0x8CCC001A;
constexpr uint32_t kDeviceShuttingDown = 0x8CCC009A;
constexpr uint32_t kStationGoingAway = 0x8CCC00E0;
constexpr uint32_t kDatabaseInitError = 0x8CCC00DA;
constexpr uint32_t kNotCtiControllable = 0x8CCC0018;
constexpr uint32_t kOpenRetries = 3;
constexpr uint32_t kUnRegisterPowerSave = 4;

bool isSystemUser(const CCtiApiLoginUserId& user)
{
    return user == L"DVNQRTSysUser" || user == L"DVNQRTSecureSysUser";
}

}  // namespace

const char* deviceThirdPartyStateText(uint32_t state)
{
    static constexpr const char* kTexts[] = {"deviceTPState_start",
                                             "deviceTPState_gettingRegistrationStatus",
                                             "deviceTPState_opening",
                                             "deviceTPState_ready",
                                             "deviceTPState_unregistered",
                                             "deviceTPState_waitingForRegStatusNotify"};
    return state < 6 ? kTexts[state] : "deviceTPState_unknown";
}

const DeviceThirdPartyImpl::Table& DeviceThirdPartyImpl::table()
{
    typedef DeviceThirdPartyImpl T;
    constexpr uint32_t kStart = deviceTPState_start, kRegStatus = deviceTPState_gettingRegistrationStatus,
                       kOpening = deviceTPState_opening, kReady = deviceTPState_ready,
                       kUnreg = deviceTPState_unregistered, kWaiting = deviceTPState_waitingForRegStatusNotify,
                       kAny = Table::kAnyState;
    static const Table t({
        {opOpenDevice, kStart, &T::unregistered_openDevice},
        {opOpenDevice, kRegStatus, &T::unregistered_openDevice},
        {opOpenDevice, kOpening, &T::opening_openDevice},
        {opOpenDevice, kReady, &T::ready_openDevice},
        {opOpenDevice, kUnreg, &T::unregistered_openDevice},
        {opOpenDevice, kWaiting, &T::unregistered_openDevice},
        {opCloseDevice, kRegStatus, &T::unregistered_closeDevice},
        {opCloseDevice, kOpening, &T::opening_closeDevice},
        {opCloseDevice, kReady, &T::ready_closeDevice},
        {opCloseDevice, kUnreg, &T::unregistered_closeDevice},
        {opCloseDevice, kWaiting, &T::unregistered_closeDevice},
        {opUpdateDeviceFilterReq, kRegStatus, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kOpening, &T::opening_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kReady, &T::ready_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kUnreg, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kWaiting, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterRes, kRegStatus, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kOpening, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kReady, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kUnreg, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kWaiting, &T::ready_updateDeviceFilterRes},
        {opDeviceRegStatusRes, kRegStatus, &T::gettingRegistrationStatus_deviceRegStatusRes},
        {opDeviceRegStatusNotify, kRegStatus, &T::opening_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kOpening, &T::opening_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kReady, &T::ready_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kUnreg, &T::unregistered_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kWaiting, &T::unregistered_deviceRegStatusNotify},
        {opDeviceOpenDeviceRes, kOpening, &T::opening_deviceOpenDeviceRes},
        {opDeviceOpenDeviceRes, kRegStatus, &T::star_ignored},
        {opDeviceOpenDeviceRes, kReady, &T::star_ignored},
        {opDeviceOpenDeviceRes, kUnreg, &T::star_ignored},
        {opDeviceOpenDeviceRes, kWaiting, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kReady, &T::ready_deviceUpdateDeviceRes},
        {opDeviceUpdateDeviceRes, kRegStatus, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kOpening, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kUnreg, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kWaiting, &T::star_ignored},
        {opDeviceUnRegisterNotify, kRegStatus, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kOpening, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kReady, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kWaiting, &T::handleUnRegisterNotify},
        {opDeviceRegisterNotify, kUnreg, &T::handleRegisterNotify},
        // Requests: served in ready, answered not ready in every other state.
        {opDeviceGetDeviceStateReq, kReady, &T::ready_DeviceGetDeviceStateReq},
        {opDeviceGetDeviceStateReq, kAny, &T::notReady_DeviceGetDeviceStateReq},
        {opSetDeviceDNDStatusReq, kReady, &T::ready_setDeviceDNDStatusReq},
        {opSetDeviceDNDStatusReq, kAny, &T::notReady_setDeviceDNDStatusReq},
        {opDeviceGetDNDOptionReq, kReady, &T::ready_deviceGetDNDOptionReq},
        {opDeviceGetDNDOptionReq, kAny, &T::notReady_deviceGetDNDOptionReq},
        {opUpdateDeviceHuntLogStatusRequest, kReady, &T::ready_updateDeviceHuntLogStatusRequest},
        {opUpdateDeviceHuntLogStatusRequest, kAny, &T::notReady_updateDeviceHuntLogStatusRequest},
        {opGetSnapshotReq, kReady, &T::ready_getSnapshotReq},
        {opGetSnapshotReq, kAny, &T::notReady_getSnapshotReq},
        {opSetLampReq, kReady, &T::ready_setLampReq},
        {opSetLampReq, kAny, &T::notReady_setLampReq},
        {opDisplayStringReq, kReady, &T::ready_displayStringReq},
        {opDisplayStringReq, kAny, &T::notReady_displayStringReq},
        {opDataPassThroughReq, kReady, &T::ready_dataPassThroughReq},
        {opDataPassThroughReq, kAny, &T::notReady_dataPassThroughReq},
        // A station answer, real or made up on expiry, is taken in every state
        // the object has a station or had one, so the application is answered.
        {opStationAnswer, kRegStatus, &T::star_stationAnswer},
        {opStationAnswer, kOpening, &T::star_stationAnswer},
        {opStationAnswer, kReady, &T::star_stationAnswer},
        {opStationAnswer, kUnreg, &T::star_stationAnswer},
        {opStationAnswer, kWaiting, &T::star_stationAnswer},
        {opNotifyState, kReady, &T::ready_notifyState},
        {opDataPassThroughNotify, kReady, &T::ready_dataPassThroughNotify},
        {opSoftKeyAnswer, kReady, &T::ready_softKeyAnswer},
    });
    return t;
}

DeviceThirdPartyImpl::DeviceThirdPartyImpl(DeviceLineMgrServices& owner, DeviceEventRouter* router,
                                           const CCtiApiDeviceName& deviceName)
    : mCore(owner, *this, deviceName, "DeviceThirdParty")
{
    mpDeviceEventRouter = router;
    char text[512];
    std::snprintf(text, sizeof text, "DeviceThirdParty CREATED with  devicename=%s, dER=%p, DLM=%p",
                  deviceName.c_str(), static_cast<void*>(router), static_cast<void*>(&owner));
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppError(owner.process().processId(), text);
}

bool DeviceThirdPartyImpl::dispatch(Op op, DeviceObjectCall& c, const char* invalidText)
{
    Table::Handler h = table().find(op, mState);
    if (!h) {
        mCore.printSDLTraceError(c.operation, invalidText, mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return false;
    }
    (this->*h)(c);
    return true;
}

void DeviceThirdPartyImpl::star_ignored(DeviceObjectCall& c)
{
    mCore.printSDLTraceError(c.operation, "Ignoring: deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                             static_cast<int>(mState));
}

void DeviceThirdPartyImpl::printObjectInfo(const char* method, const char* signalName)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "[CTI-APP] [DeviceThirdParty(%lu)::%s]     (Signal=%s DeviceName=%s State=%s , mLocalHandle=%lu|%lu)",
                  static_cast<unsigned long>(mCore.mLocalHandle.mApiDeviceId), method, signalName,
                  mCore.mDeviceName.c_str(), deviceThirdPartyStateText(mState),
                  static_cast<unsigned long>(mCore.mLocalHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mCore.mLocalHandle.mApiDeviceId));
    devtrace::plain(mCore.mpDeviceLineMgr, devtrace::kApp, text);
}

void DeviceThirdPartyImpl::tagIncoming(const SdlSignal& s)
{
    mCore.updateSignalTagUserInfo();
    mCore.issueCorrelationTagMap(s);
}

// ------------------------------------------------------------ opening

CCtiApiDeviceHandle DeviceThirdPartyImpl::openDevice(CtiDeviceOpenDeviceReq& request)
{
    printObjectInfo("openDevice", "CtiDeviceOpenDeviceReq");
    tagIncoming(request);
    if (!isDeviceOpenValid(request)) return CCtiApiDeviceHandle();
    DeviceObjectCall c{&request, "openDevice"};
    if (!dispatch(opOpenDevice, c, "deviceName=%s  - Invalid State: (mState=%d)")) return CCtiApiDeviceHandle();
    return c.handle;
}

bool DeviceThirdPartyImpl::isDeviceOpenValid(CtiDeviceOpenDeviceReq& request)
{
    const CCtiApiDeviceHandle existing = mCore.getOpenedDevice(request.mCtiInterface);
    if (!(existing == CCtiApiDeviceHandle())) {
        request.mDeviceHandle = existing;
        fail_openDevice(request, kCtiAlreadyOpened);
        return false;
    }
    DeviceEventRouter* r = mCore.router();
    if (r && r->mDbDevInfoDynamic.mbDeviceRestricted && !isSystemUser(request.mAppLoginUserId)) {
        fail_openDevice(request, kCtiDeviceRestricted);
        return false;
    }
    return true;
}

void DeviceThirdPartyImpl::fail_openDevice(CtiDeviceOpenDeviceReq& request, uint32_t error)
{
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mRequestType = request.mRequestType;
    res.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = request.mDeviceHandle;
    res.mDeviceName = request.mDeviceName;
    res.mDeviceType = request.mDeviceType;
    res.mStationPid = mCore.mOpenedDeviceStationPid;
    res.mOpenResult = error;
    res.mEncodingType = mCore.router() ? mCore.router()->mDbDevInfoDynamic.mDeviceEnc : 0;
    mCore.send(res, request.mSenderPid);
    mCore.printSDLTraceError("isDeviceOpenValid", "%s deviceName=%s Sending CtiDeviceOpenDeviceRes (Seq#=%d error=0x%x)",
                             "DeviceThirdParty::isDeviceOpenValid", mCore.mDeviceName.c_str(),
                             static_cast<int>(request.mAsyncResp), error);
}

CCtiApiDeviceHandle DeviceThirdPartyImpl::handleDeviceOpenReq(CtiDeviceOpenDeviceReq& request, const char* method)
{
    mAppLoginUserId = request.mAppLoginUserId;
    const CCtiApiDeviceHandle handle = mCore.createOpenedDeviceInfo(request);
    DeviceEventRouter* r = mCore.router();
    if (r) r->addApplication(handle, fromStationFilter(request.mFilterBitmap), request.mCtiInterface);
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mRequestType = request.mRequestType;
    res.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = handle;
    res.mDeviceName = mCore.mDeviceName;
    res.mDeviceType = r ? r->mDbDevInfoStatic.mDeviceType : 0;
    res.mOpenResult = 0;
    res.mEncodingType = r ? r->mDbDevInfoDynamic.mDeviceEnc : 0;
    res.mDNDOption = r ? r->mDbDevInfoDynamic.mDNDOption : 0;
    res.mDSSDeviceState = 0;
    mCore.send(res, request.mSenderPid);
    mCore.printSDLTraceInfo(devtrace::kInfo, method, "%s Sending CtiDeviceOpenDeviceRes to App (deviceName=%s)", method,
                            mCore.mDeviceName.c_str());
    return handle;
}

void DeviceThirdPartyImpl::unregistered_openDevice(DeviceObjectCall& c)
{
    c.handle = handleDeviceOpenReq(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "unregistered_openDevice");
    sendRegistrationStatusReq();
}

void DeviceThirdPartyImpl::opening_openDevice(DeviceObjectCall& c)
{
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.handle = handleDeviceOpenReq(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "opening_openDevice");
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.mFilterUpdateNeeded = true;
}

void DeviceThirdPartyImpl::ready_openDevice(DeviceObjectCall& c)
{
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.handle = handleDeviceOpenReq(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "ready_openDevice");
    mCore.sendInServiceNotify(c.handle, "ready_openDevice");
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.createAndSendUpdateDeviceFilterReq();
}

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
    DbDeviceInfoStatic st;
    DbDeviceInfoDynamic dy;
    DeviceEventFilterBitmap filter;
    if (auto* r = dynamic_cast<DeviceEventRouterImpl*>(mCore.router())) r->getDeviceInfo(st, dy, filter);
    else if (mCore.router()) {
        mCore.router()->getDeviceInfoStatic(st);
        filter = mCore.consolidatedFilter();
    }
    CtiDeviceOpenDeviceReq req;
    req.mFilterBitmap = toStationFilter(DevicePartyCore::calculateUpdatedFilterBitMap(filter));
    req.mAsyncResp = DevicePartyCore::getNextAsyncID();
    req.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mCore.mLocalHandle;
    req.mDeviceName = mCore.mDeviceName;
    req.mDeviceType = st.mDeviceType;
    req.mVtxClass = st.mDeviceVTXClass;
    req.mTerminateMedia = kTerminateNoRegistration;
    req.mRequestType = DEVICE_OPEN_REQUEST;
    req.mRequestTimeout = static_cast<uint32_t>(ctiRequestTimeoutMs());
    bool first = true;
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo) {
        if (first) req.mAppLoginUserId = entry.mAppLoginUserId;
        first = false;
        if (entry.mApplicationID != 0 && req.mApplicationIdListCount < CtiDeviceOpenDeviceReq::kMaxIds)
            req.mApplicationIdList[req.mApplicationIdListCount++] = entry.mApplicationID;
        if (entry.mProviderID != 0 && req.mProviderIdListCount < CtiDeviceOpenDeviceReq::kMaxIds)
            req.mProviderIdList[req.mProviderIdListCount++] = entry.mProviderID;
    }
    req.mSoftKeyApplicationID = 0;
    req.mApplnIpAddrMode = kIpAddrModeUnknown;
    mState = deviceTPState_opening;
    const uint32_t node = mCore.mOpenedDeviceStationPid.nodeId();
    mCore.sendToRegistrar(req, node, "createReqAndOpenDeviceToStation");
    mCore.mPendingDeviceOpenCloseNodeId = node;
}

void DeviceThirdPartyImpl::createReqAndCloseDeviceToStation(uint32_t node)
{
    CtiDeviceCloseDeviceReq req;
    req.mAsyncResp = DevicePartyCore::getNextAsyncID();
    req.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mCore.mLocalHandle;
    req.mbCloseImmediate = true;
    req.mDeviceCloseReason = 0;
    mCore.sendToRegistrar(req, node, "createReqAndCloseDeviceToStation");
    setDeviceToUnRegistered();
}

void DeviceThirdPartyImpl::setDeviceToUnRegistered()
{
    mCore.mOpenedDeviceStationPid = SdlProcessId();
    mCore.mDSSDeviceState = Device_Idle;
    mState = deviceTPState_unregistered;
    mCore.mPendingDeviceOpenCloseNodeId = 0;
    mCore.mPendingDeviceCloseNodeId = 0;
    mCore.mPendingFilterUpdate = 0;
}

// ------------------------------------------------------------ registration

void DeviceThirdPartyImpl::deviceRegStatusRes(CtiDeviceRegistrationStatusRes& s)
{
    printObjectInfo("deviceRegStatusRes", "CtiDeviceRegistrationStatusRes");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceRegStatusRes"};
    dispatch(opDeviceRegStatusRes, c);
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
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s PAUSED Registation Status", mCore.mDeviceName.c_str());
        return;
    default:
        mCore.printSDLTraceError(kOp, "deviceName=%s Unknown Registation Status", mCore.mDeviceName.c_str());
        setDeviceToUnRegistered();
        return;
    }
}

void DeviceThirdPartyImpl::deviceRegStatusNotify(CtiDeviceRegistrationStatusNotify& s)
{
    printObjectInfo("deviceRegStatusNotify", "CtiDeviceRegistrationStatusNotify");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceRegStatusNotify"};
    dispatch(opDeviceRegStatusNotify, c);
}

void DeviceThirdPartyImpl::opening_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "opening_deviceRegStatusNotify";
    const char* name = mCore.mDeviceName.c_str();
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s REGISTERED Registation Status", name);
        return;
    case DeviceRegistration_Unregistered:
        setDeviceToUnRegistered();
        return;
    case DeviceRegistration_Paused:
        createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s PAUSED Registation Status", name);
        return;
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s Unknown Registation Status", name);
        return;
    }
}

void DeviceThirdPartyImpl::ready_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "ready_deviceRegStatusNotify";
    const char* name = mCore.mDeviceName.c_str();
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s REGISTERED Registation Status", name);
        return;
    case DeviceRegistration_Unregistered:
        if (!mCore.mOpenedDeviceStationPid.isNull()) mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        setDeviceToUnRegistered();
        return;
    case DeviceRegistration_Paused:
        if (!mCore.mOpenedDeviceStationPid.isNull()) mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        createReqAndCloseDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s PAUSED Registation Status", name);
        return;
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s Unknown Registation Status", name);
        return;
    }
}

void DeviceThirdPartyImpl::unregistered_deviceRegStatusNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* kOp = "unregistered_deviceRegStatusNotify";
    const char* name = mCore.mDeviceName.c_str();
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (n.mStationPid.isNull()) return;
        mCore.mOpenedDeviceStationPid = n.mStationPid;
        createReqAndOpenDeviceToStation();
        return;
    case DeviceRegistration_Unregistered:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s Unregistered Registation Status", name);
        return;
    case DeviceRegistration_Paused:
        mState = deviceTPState_waitingForRegStatusNotify;
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s PAUSED Registation Status", name);
        return;
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s Unknown Registation Status", name);
        return;
    }
}

void DeviceThirdPartyImpl::deviceOpenDeviceRes(CtiDeviceOpenDeviceRes& s)
{
    printObjectInfo("deviceOpenDeviceRes", "CtiDeviceOpenDeviceRes");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceOpenDeviceRes"};
    dispatch(opDeviceOpenDeviceRes, c);
}

void DeviceThirdPartyImpl::opening_deviceOpenDeviceRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiDeviceOpenDeviceRes&>(*c.signal);
    const char* kOp = "opening_deviceOpenDeviceRes";
    const char* name = mCore.mDeviceName.c_str();
    mCore.mPendingDeviceOpenCloseNodeId = 0;
    mCore.mDSSDeviceState = a.mDSSDeviceState;
    if (a.mOpenResult == 0) {
        mCore.mOpenedDeviceStationPid = a.mStationPid;
        mState = deviceTPState_ready;
        mCore.mOpenRetryCounter = 0;
        if (mCore.router()) mCore.router()->mDbDevInfoDynamic.mDeviceEnc = a.mEncodingType;
        CtiDeviceInServiceNotify notice = mCore.createDeviceInServiceNotify();
        mCore.sendInServiceNotify(notice, kOp);
        if (mCore.mFilterUpdateNeeded && mCore.mPendingFilterUpdate == 0) mCore.createAndSendUpdateDeviceFilterReq();
        mCore.printSDLTraceInfo(devtrace::kInfo, kOp, "deviceName=%s success,  mState=%d", name, static_cast<int>(mState));
        return;
    }
    setDeviceToUnRegistered();
    switch (a.mOpenResult) {
    case kDeviceNotOpen:
        mCore.printSDLTraceError(kOp, "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_NOT_OPEN, no action taken",
                                 name);
        break;
    case kDeviceShuttingDown:
        mCore.printSDLTraceError(kOp,
                                 "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_SHUTTING_DOWN, no action "
                                 "taken. Device would get opened again when registers back",
                                 name);
        break;
    case kStationGoingAway:
        mCore.printSDLTraceError(kOp,
                                 "deviceName=%s DeviceOpen failed with error "
                                 "CTIERR_DEVICE_SHUTTING_DOWN_STATION_GOING_AWAY, no action taken. Device would get "
                                 "opened again when registers back",
                                 name);
        break;
    case kDatabaseInitError:
        if (mCore.mOpenRetryCounter < kOpenRetries) {
            sendRegistrationStatusReq();
            ++mCore.mOpenRetryCounter;
        } else if (mCore.mOpenRetryCounter == kOpenRetries) {
            sendDeviceCloseNotify(a.mOpenResult, false);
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
    printObjectInfo("deviceUnRegisterNotify", "CtiDeviceUnRegisterNotify");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceUnRegisterNotify"};
    dispatch(opDeviceUnRegisterNotify, c);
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
    printObjectInfo("deviceRegisterNotify", "CtiDeviceRegisterNotifyWithLineInfo");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceRegisterNotify"};
    dispatch(opDeviceRegisterNotify, c);
}

void DeviceThirdPartyImpl::handleRegisterNotify(DeviceObjectCall& c)
{
    auto& n = static_cast<CtiDeviceRegisterNotifyWithLineInfo&>(*c.signal);
    DeviceEventRouter* r = mCore.router();
    if (!r) return;
    if (r->mDbDevInfoDynamic.mbDeviceRestricted) {
        std::vector<CCtiApiDeviceHandle> others;
        for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo)
            if (!isSystemUser(entry.mAppLoginUserId)) others.push_back(handle);
        for (const CCtiApiDeviceHandle& h : others) {
            const uint32_t reason = DevicePartyCore::mapCtiErrorToCloseReason(kCtiDeviceRestricted);
            mCore.printSDLTraceInfo(devtrace::kInfo, "handleRegisterNotify", "Sending CloseNotify to app DH %lu|%lu with reason %d",
                                    static_cast<unsigned long>(h.mCtiHandlerId),
                                    static_cast<unsigned long>(h.mApiDeviceId), static_cast<int>(reason));
            closeSingleApp(h, reason, false);
        }
    } else if (r->mDbDevInfoDynamic.mCtiControl == 2) {
        sendDeviceCloseNotify(kNotCtiControllable, true);
        return;
    }
    if (mCore.mOpenedDeviceInfo.empty()) return;
    mCore.mOpenedDeviceStationPid = n.mStationPid;
    createReqAndOpenDeviceToStation();
}

// ------------------------------------------------------------ closing

bool DeviceThirdPartyImpl::closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester)
{
    printObjectInfo("closeDevice", "CtiDeviceCloseDeviceReq");
    tagIncoming(request);
    request.mSenderPid = requester.isNull() ? request.mSenderPid : requester;
    DeviceObjectCall c{&request, "closeDevice"};
    dispatch(opCloseDevice, c, "deviceName=%s  - Invalid State: (mState=%d)");
    mCore.printSDLTraceInfo(devtrace::kInfo, "closeDevice", "SENDING removeTP=%d to DLM deviceName=%s  (mState=%d) ",
                            c.result ? 1 : 0, mCore.mDeviceName.c_str(), static_cast<int>(mState));
    return c.result;
}

void DeviceThirdPartyImpl::answerClose(const CtiDeviceCloseDeviceReq& request, uint32_t result, const char* method)
{
    CtiDeviceCloseDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mTerminateProcess = false;
    res.mCloseResult = result;
    mCore.send(res, request.mSenderPid);
    if (result == 0)
        mCore.printSDLTraceInfo(devtrace::kInfo, method, "(%s) Sending CtiDeviceCloseDeviceRes DeviceName=%s(Seq#=%d)",
                                method, mCore.mDeviceName.c_str(), static_cast<int>(request.mAsyncResp));
    else
        mCore.printSDLTraceError(method, "(%s) Sending CtiDeviceCloseDeviceRes DeviceName=%s, (Seq#=%d error=0x%x)", method,
                                 mCore.mDeviceName.c_str(), static_cast<int>(request.mAsyncResp), result);
}

bool DeviceThirdPartyImpl::handleDeviceCloseReq(CtiDeviceCloseDeviceReq& request, const char* method)
{
    auto it = mCore.mOpenedDeviceInfo.find(request.mDeviceHandle);
    if (it == mCore.mOpenedDeviceInfo.end()) {
        if (request.mAsyncResp != 0) answerClose(request, kCtiDeviceNotOpen, method);
        return false;
    }
    if (request.mAsyncResp != 0) answerClose(request, 0, method);
    mCore.sendDisableSoftKeyReq(it->second.mApplicationID);
    mCore.cleanupOpenedDevice(request.mDeviceHandle);
    return mCore.mOpenedDeviceInfo.empty();
}

void DeviceThirdPartyImpl::ready_closeDevice(DeviceObjectCall& c)
{
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::registering_closeDevice");
    if (c.result) {
        createReqAndCloseDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        return;
    }
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.createAndSendUpdateDeviceFilterReq();
}

void DeviceThirdPartyImpl::opening_closeDevice(DeviceObjectCall& c)
{
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::opening_closeDevice");
    if (c.result) {
        createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        return;
    }
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.mFilterUpdateNeeded = true;
}

void DeviceThirdPartyImpl::unregistered_closeDevice(DeviceObjectCall& c)
{
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::unregistered_closeDevice");
}

void DeviceThirdPartyImpl::sendDeviceCloseNotify(uint32_t error, bool cleanupHandles)
{
    CtiDeviceCloseNotify notice;
    notice.closeReason = DevicePartyCore::mapCtiErrorToCloseReason(error);
    notice.bSingle = false;
    if (DeviceEventRouter* r = mCore.router())
        if (r->mState == DERState_ready || r->mState == DERState_gettingRegistrationStatus)
            for (const auto& [handle, app] : r->mOpenedDeviceInfo) {
                notice.deviceHandle = handle;
                mCore.send(notice, app.mClientPid);
            }
    std::vector<CCtiApiDeviceHandle> handles;
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo) handles.push_back(handle);
    for (const CCtiApiDeviceHandle& h : handles) mCore.cleanupOpenedDevice(h);
    mCore.mOpenedDeviceInfo.clear();
    CleanupThirdPartyDevice();
    if (cleanupHandles) sendCleanupHandles();
}

void DeviceThirdPartyImpl::closeSingleApp(const CCtiApiDeviceHandle& appHandle, uint32_t closeReason, bool single)
{
    DeviceEventRouter* r = mCore.router();
    if (r && (r->mState == DERState_ready || r->mState == DERState_gettingRegistrationStatus)) {
        auto it = r->mOpenedDeviceInfo.find(appHandle);
        if (it != r->mOpenedDeviceInfo.end()) {
            CtiDeviceCloseNotify notice;
            notice.deviceHandle = appHandle;
            notice.closeReason = closeReason;
            notice.bSingle = single;
            mCore.send(notice, it->second.mClientPid);
        }
    }
    if (!mCore.isOpen(appHandle)) return;
    mCore.cleanupOpenedDevice(appHandle);
    if (!mCore.mOpenedDeviceInfo.empty()) return;
    CleanupThirdPartyDevice();
    sendCleanupHandles();
}

void DeviceThirdPartyImpl::CleanupThirdPartyDevice()
{
    CtiCleanupThirdPartyDevice cleanup;
    cleanup.mDeviceName = mCore.mDeviceName;
    SdlProcessBase& p = mCore.mpDeviceLineMgr->process();
    p.highPriorityOutput(cleanup, p.processId());
}

void DeviceThirdPartyImpl::sendCleanupHandles()
{
    CtiCleanupHandlesReq req;
    req.mDeviceHandle = mCore.mLocalHandle;
    mCore.sendToRegistrar(req, mCore.mOpenedDeviceStationPid.nodeId(), "sendCleanupHandles");
}

// ------------------------------------------------------------ filters

void DeviceThirdPartyImpl::filterAnswer(const CtiUpdateDeviceFilterBitmapReq& request, uint32_t result)
{
    CtiUpdateDeviceFilterBitmapRes res;
    res.mDeviceFilterBitmap = request.mDeviceFilterBitmap;
    res.mResult = result;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mAsyncResp = request.mAsyncResp;
    mCore.send(res, request.mSenderPid);
}

void DeviceThirdPartyImpl::updateDeviceFilterReq(CtiUpdateDeviceFilterBitmapReq& s)
{
    printObjectInfo("updateDeviceFilterReq", "CtiUpdateDeviceFilterBitmapReq");
    tagIncoming(s);
    DeviceEventFilterBitmap current;
    if (mCore.router()) mCore.router()->getApplicationFilter(s.mDeviceHandle, current);
    if (fromStationFilter(s.mDeviceFilterBitmap) == current) {
        mCore.printSDLTraceInfo(devtrace::kInfo, "updateDeviceFilterReq",
                                "deviceName=%s Ignoring - No change in filter for OpenedDeviceInfo with AppDeviceHandle "
                                "%d|%d",
                                mCore.mDeviceName.c_str(), w(s.mDeviceHandle.mCtiHandlerId),
                                w(s.mDeviceHandle.mApiDeviceId));
        filterAnswer(s, 0);
        return;
    }
    DeviceObjectCall c{&s, "updateDeviceFilterReq"};
    dispatch(opUpdateDeviceFilterReq, c);
}

void DeviceThirdPartyImpl::unregistered_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& s = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    if (mCore.router())
        mCore.router()->updateApplicationFilter(s.mDeviceHandle, fromStationFilter(s.mDeviceFilterBitmap));
    filterAnswer(s, 0);
}

void DeviceThirdPartyImpl::opening_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& s = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    if (mCore.router())
        mCore.router()->updateApplicationFilter(s.mDeviceHandle, fromStationFilter(s.mDeviceFilterBitmap));
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.mFilterUpdateNeeded = true;
    filterAnswer(s, 0);
}

void DeviceThirdPartyImpl::ready_updateDeviceFilterReq(DeviceObjectCall& c)
{
    auto& s = static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal);
    const CCtiApiDeviceHandle appHandle = s.mDeviceHandle;
    DeviceEventFilterBitmap oldFilter;
    if (mCore.router()) mCore.router()->getApplicationFilter(appHandle, oldFilter);
    const DeviceEventFilterBitmap newFilter = fromStationFilter(s.mDeviceFilterBitmap);
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    if (mCore.router()) mCore.router()->updateApplicationFilter(appHandle, newFilter);
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.sendUpdateDeviceFilterReq(s);
    else
        filterAnswer(s, 0);
    mCore.sendStatusOnFilterChange(oldFilter, newFilter, appHandle);
}

void DeviceThirdPartyImpl::updateDeviceFilterRes(CtiUpdateDeviceFilterBitmapRes& s)
{
    printObjectInfo("updateDeviceFilterRes", "CtiUpdateDeviceFilterBitmapRes");
    tagIncoming(s);
    DeviceObjectCall c{&s, "updateDeviceFilterRes"};
    dispatch(opUpdateDeviceFilterRes, c);
}

void DeviceThirdPartyImpl::ready_updateDeviceFilterRes(DeviceObjectCall& c)
{
    auto& a = static_cast<CtiUpdateDeviceFilterBitmapRes&>(*c.signal);
    CtiDeviceRequest record;
    if (mCore.getOutStandingReq(a.mAsyncResp, record)) {
        DeviceEventFilterBitmap own;
        if (mCore.router()) mCore.router()->getApplicationFilter(record.getAppDeviceHandle(), own);
        a.mDeviceFilterBitmap = toStationFilter(own);
        mCore.printSDLTraceInfo(devtrace::kInfo, "ready_updateDeviceFilterRes",
                                "deviceName=%s Sending CtiUpdateDeviceFilterBitmapRes to OpenedDeviceInfo with "
                                "AppDeviceHandle %d|%d",
                                mCore.mDeviceName.c_str(), w(record.getAppDeviceHandle().mCtiHandlerId),
                                w(record.getAppDeviceHandle().mApiDeviceId));
    }
    mCore.answerRoad(a, "ready_updateDeviceFilterRes",
                     "devcieName=%s - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d");
}

void DeviceThirdPartyImpl::deviceUpdateDeviceRes(CtiDeviceUpdateDeviceRes& s)
{
    printObjectInfo("deviceUpdateDeviceRes", "CtiDeviceUpdateDeviceRes");
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceUpdateDeviceRes"};
    dispatch(opDeviceUpdateDeviceRes, c);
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

void DeviceThirdPartyImpl::deviceStateChangedNotify(CtiDeviceStateChangedNotify& s)
{
    printObjectInfo("deviceStateChangedNotify", "CtiDeviceStateChangedNotify");
    mCore.reportDeviceStateChangedNotifyToDER(s);
}

// ------------------------------------------------------------ the move to a first party

void DeviceThirdPartyImpl::takeOver(const DevicePartyCore& from, bool withDeviceState)
{
    mCore.copyLocalInfo(from, withDeviceState);
}

CCtiApiDeviceHandle DeviceThirdPartyImpl::transitionToFirstParty(CtiDeviceOpenDeviceReq& request)
{
    printObjectInfo("transitionToFirstParty", "CtiDeviceOpenDeviceReq");
    DeviceFirstParty* made = mCore.mpDeviceLineMgr->deviceObjectRefs().updateFirstParty(
        *mCore.mpDeviceLineMgr, mCore.router(), mCore.mDeviceName, mCore.mLocalHandle);
    auto* fp = dynamic_cast<DeviceFirstPartyImpl*>(made);
    if (!fp) {
        mCore.printSDLTraceError("transitionToFirstParty", "PartyObject Invalid !!");
        return CCtiApiDeviceHandle();
    }
    // The applications move with their pending requests, so a station's
    // answer or a time-out still reaches them.
    fp->core().copyLocalInfo(mCore, true);
    mCore.printSDLTraceInfo(devtrace::kInfo, "transitionToFirstParty", "deviceName=%s TRANSITIOING TO FP",
                            mCore.mDeviceName.c_str());
    switch (mState) {
    case deviceTPState_opening:
        createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        fp->core().mOpenedDeviceStationPid = SdlProcessId();
        break;
    case deviceTPState_ready:
        break;
    case deviceTPState_gettingRegistrationStatus:
    case deviceTPState_unregistered:
    case deviceTPState_waitingForRegStatusNotify:
        fp->core().mOpenedDeviceStationPid = SdlProcessId();
        break;
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, "transitionToFirstParty", "deviceName=%s Invalid State %d",
                                mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return CCtiApiDeviceHandle();
    }
    return fp->transitioning_openDevice(request);
}
