// The first party's life: its state table, the opens and their checks, the
// registration dialogue with the registration manager and the station.

#include "server/devices/DeviceFirstPartyImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsChangeNotifyDevices.h"

namespace {

constexpr uint32_t kIpAddrModeUnknown = 3;
constexpr uint32_t kIpAddrModeBoth = 2;
constexpr uint32_t kDeviceNotOpen = 0x8CCC001A;
constexpr uint32_t kDeviceShuttingDown = 0x8CCC009A;
constexpr uint32_t kStationGoingAway = 0x8CCC00E0;
constexpr uint32_t kDatabaseInitError = 0x8CCC00DA;
constexpr uint32_t kIpAddrModeMismatch = 0x8CCC00F3;
constexpr uint32_t kIpAddrModeMismatchLater = 0x8CCC00F4;
constexpr uint32_t kMediaTerminationNone = 0x8CCC009E;
constexpr uint32_t kIntercomMediaNotSupported = 0x8CCC00DE;
constexpr uint32_t kCapabilitiesDiffer = 0x8CCC009F;
constexpr uint32_t kCryptoDiffer = 0x8CCC00D4;
constexpr uint32_t kOpenRetries = 3;

bool isDynamic(uint32_t terminateMedia) { return terminateMedia == 2 || terminateMedia == 7; }
bool isStatic(uint32_t terminateMedia) { return terminateMedia == 1 || terminateMedia == 6; }

// The change-mode refusals that close the register-mode applications.
bool closesOnChangeMode(uint32_t code)
{
    static constexpr uint32_t kCodes[] = {0x8CCC0016, 0x8CCC009F, 0x8CCC00A2, 0x8CCC00A3, 0x8CCC00A4,
                                          0x8CCC00A5, 0x8CCC00F4, 0x8CCC0116, 0x8CCC0117};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

}  // namespace

const char* deviceFirstPartyStateText(uint32_t state)
{
    static constexpr const char* kTexts[] = {"deviceFPState_start",
                                             "deviceFPState_gettingRegistrationStatus",
                                             "deviceFPState_registering",
                                             "deviceFPState_ready",
                                             "deviceFPState_unregistering",
                                             "deviceFPState_unregistered",
                                             "deviceFPState_waitingForRegStatusNotify",
                                             "deviceFPState_pause",
                                             "deviceFPState_awaitStationShutdownNotify"};
    return state < 9 ? kTexts[state] : "deviceFPState_unknown";
}

uint32_t mapTerminateMediaToErrors(uint32_t terminateMedia)
{
    static constexpr uint32_t kCodes[] = {0x8CCC00A2, 0x8CCC00A3, 0x8CCC00A4, 0x8CCC009E,
                                          0x8CCC0003, 0x8CCC009E, 0x8CCC0116, 0x8CCC0117};
    return terminateMedia < 8 ? kCodes[terminateMedia] : 0x8CCC009E;
}

const DeviceFirstPartyImpl::Table& DeviceFirstPartyImpl::table()
{
    typedef DeviceFirstPartyImpl F;
    constexpr uint32_t kStart = deviceFPState_start, kRegStatus = deviceFPState_gettingRegistrationStatus,
                       kRegistering = deviceFPState_registering, kReady = deviceFPState_ready,
                       kUnregistering = deviceFPState_unregistering, kUnreg = deviceFPState_unregistered,
                       kWaiting = deviceFPState_waitingForRegStatusNotify, kPause = deviceFPState_pause,
                       kAwait = deviceFPState_awaitStationShutdownNotify, kAny = Table::kAnyState;
    static const Table t({
        {opOpenDevice, kStart, &F::start_openDevice},
        {opOpenDevice, kRegistering, &F::registering_openDevice},
        {opOpenDevice, kReady, &F::ready_openDevice},
        {opOpenDevice, kPause, &F::pause_openDevice},
        {opOpenDevice, kAwait, &F::pause_openDevice},
        {opOpenDevice, kRegStatus, &F::unregistered_openDevice},
        {opOpenDevice, kUnregistering, &F::unregistered_openDevice},
        {opOpenDevice, kUnreg, &F::unregistered_openDevice},
        {opOpenDevice, kWaiting, &F::unregistered_openDevice},
        {opCloseDevice, kReady, &F::ready_closeDevice},
        {opCloseDevice, kRegistering, &F::registering_closeDevice},
        {opCloseDevice, kRegStatus, &F::unregistered_closeDevice},
        {opCloseDevice, kUnregistering, &F::unregistered_closeDevice},
        {opCloseDevice, kUnreg, &F::unregistered_closeDevice},
        {opCloseDevice, kWaiting, &F::unregistered_closeDevice},
        {opCloseDevice, kPause, &F::unregistered_closeDevice},
        {opCloseDevice, kAwait, &F::unregistered_closeDevice},
        {opDeviceRegStatusRes, kRegStatus, &F::gettingRegistrationStatus_deviceRegStatusRes},
        {opDeviceRegStatusNotify, kWaiting, &F::waitingForRegStatusNotify_deviceRegStatusNotify},
        {opDeviceOpenDeviceRes, kRegistering, &F::registering_deviceOpenDeviceRes},
        {opDeviceUpdateDeviceRes, kReady, &F::ready_deviceUpdateDeviceRes},
        {opDeviceUpdateDeviceRes, kStart, &F::star_clearUpdateNode},
        {opDeviceUpdateDeviceRes, kRegStatus, &F::star_clearUpdateNode},
        {opDeviceUpdateDeviceRes, kRegistering, &F::star_clearUpdateNode},
        {opDeviceUpdateDeviceRes, kUnregistering, &F::star_clearUpdateNode},
        {opDeviceUpdateDeviceRes, kUnreg, &F::star_clearUpdateNode},
        {opDeviceUpdateDeviceRes, kWaiting, &F::star_clearUpdateNode},
        {opDeviceCloseDeviceRes, kUnregistering, &F::unregistering_deviceCloseDeviceRes},
        {opUpdateDeviceFilterReq, kReady, &F::ready_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kRegistering, &F::registering_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kAny, &F::star_updateDeviceFilterReq},
        {opUpdateDeviceFilterRes, kStart, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kRegStatus, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kRegistering, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kReady, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kUnregistering, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kUnreg, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kWaiting, &F::star_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kPause, &F::star_updateDeviceFilterRes},
        {opSharedRequest, kReady, &F::ready_sharedRequest},
        {opSharedRequest, kAny, &F::notReady_sharedRequest},
        // The answers of relayed requests take their road in every state, so
        // the application is answered also after the device left ready.
        {opSharedAnswer, kAny, &F::ready_sharedAnswer},
        {opMediaRequest, kReady, &F::ready_mediaRequest},
        {opMediaRequest, kAny, &F::notReady_mediaRequest},
        {opStationShutdownNotify, kAwait, &F::star_stationShutdownNotify},
        {opStationShutdownNotify, kStart, &F::star_ignored},
        {opStationShutdownNotify, kRegStatus, &F::star_ignored},
        {opStationShutdownNotify, kRegistering, &F::star_ignored},
        {opStationShutdownNotify, kReady, &F::star_ignored},
        {opStationShutdownNotify, kUnregistering, &F::star_ignored},
        {opStationShutdownNotify, kUnreg, &F::star_ignored},
        {opStationShutdownNotify, kPause, &F::star_ignored},
        {opDeviceResetNotify, kRegistering, &F::star_deviceResetNotify},
        {opDeviceResetNotify, kReady, &F::star_deviceResetNotify},
        {opDeviceResetNotify, kUnregistering, &F::star_deviceResetNotify},
        {opDeviceResetNotify, kStart, &F::star_ignored},
        {opDeviceResetNotify, kRegStatus, &F::star_ignored},
        {opDeviceResetNotify, kUnreg, &F::star_ignored},
        {opDeviceResetNotify, kPause, &F::star_ignored},
        // Link loss and return, and the answers kept during the pause.
        {opDeviceOpenDeviceRes, kPause, &F::pause_saveSignal},
        {opDeviceUpdateDeviceRes, kPause, &F::pause_saveSignal},
        {opDeviceCloseDeviceRes, kPause, &F::pause_saveSignal},
        {opLinkOOS, kStart, &F::star_ignored},
        {opLinkOOS, kUnreg, &F::star_ignored},
        {opLinkOOS, kRegStatus, &F::gettingRegistrationStatus_LinkOOS},
        {opLinkOOS, kWaiting, &F::gettingRegistrationStatus_LinkOOS},
        {opLinkOOS, kRegistering, &F::registering_LinkOOS},
        {opLinkOOS, kReady, &F::ready_LinkOOS},
        {opLinkOOS, kUnregistering, &F::unregistering_LinkOOS},
        {opLinkOOS, kPause, &F::pause_saveSignal},
        {opLinkOOS, kAwait, &F::awaitStationShutdownNotify_LinkOOS},
        {opLinkISV, kRegistering, &F::registering_LinkISV},
        {opLinkISV, kReady, &F::ready_LinkISV},
        {opLinkISV, kPause, &F::pause_saveSignal},
        {opLinkISV, kAwait, &F::star_ignored},
        {opLinkISV, kStart, &F::unregistered_LinkISV},
        {opLinkISV, kRegStatus, &F::unregistered_LinkISV},
        {opLinkISV, kUnregistering, &F::unregistered_LinkISV},
        {opLinkISV, kUnreg, &F::unregistered_LinkISV},
        {opLinkISV, kWaiting, &F::unregistered_LinkISV},
    });
    return t;
}

DeviceFirstPartyImpl::DeviceFirstPartyImpl(DeviceLineMgrServices& owner, DeviceEventRouter* router,
                                           const CCtiApiDeviceName& deviceName)
    : mCore(owner, *this, deviceName, "DeviceFirstParty"), mZqClust(owner.zqClust())
{
    mpDeviceEventRouter = router;
    char text[512];
    std::snprintf(text, sizeof text, "DeviceFirstParty CREATED with  devicename=%s, dER=%p, DLM=%p",
                  deviceName.c_str(), static_cast<void*>(router), static_cast<void*>(&owner));
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppError(owner.process().processId(), text);
}

bool DeviceFirstPartyImpl::dispatch(Op op, DeviceObjectCall& c, const char* invalidText)
{
    Table::Handler h = table().find(op, mState);
    if (!h) {
        mCore.printSDLTraceError(c.operation, invalidText, mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return false;
    }
    (this->*h)(c);
    return true;
}

void DeviceFirstPartyImpl::star_ignored(DeviceObjectCall&) {}

void DeviceFirstPartyImpl::printObjectInfo(const char* method, const char* signalName)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "[CTI-APP] [DeviceFirstParty(%lu)::%s]     (Signal=%s DeviceName=%s State=%s , mLocalHandle=%lu|%lu, "
                  "DeviceRequestTimeout=%d)",
                  static_cast<unsigned long>(mCore.mLocalHandle.mApiDeviceId), method, signalName,
                  mCore.mDeviceName.c_str(), deviceFirstPartyStateText(mState),
                  static_cast<unsigned long>(mCore.mLocalHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mCore.mLocalHandle.mApiDeviceId),
                  static_cast<int>(MmmanService::getCTIRequestTimeout()));
    devtrace::plain(mCore.mpDeviceLineMgr, devtrace::kApp, text);
}

void DeviceFirstPartyImpl::tagIncoming(const SdlSignal& s)
{
    mCore.printSDLTraceInfo(devtrace::kInfo, s.mSignalName, "deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                            static_cast<int>(mState));
    mCore.updateSignalTagUserInfo();
    mCore.issueCorrelationTagMap(s);
}

bool DeviceFirstPartyImpl::noMoreFirstPartyDevice()
{
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo)
        if (entry.mOpenedMode == DEVICE_REGISTER_REQUEST) return false;
    return true;
}

// ------------------------------------------------------------ opening

CCtiApiDeviceHandle DeviceFirstPartyImpl::openDevice(CtiDeviceOpenDeviceReq& request)
{
    tagIncoming(request);
    DeviceObjectCall c{&request, "openDevice"};
    if (!dispatch(opOpenDevice, c, "deviceName=%s  - Invalid State: (mState=%d)")) return CCtiApiDeviceHandle();
    return c.handle;
}

CCtiApiDeviceHandle DeviceFirstPartyImpl::transitioning_openDevice(CtiDeviceOpenDeviceReq& request)
{
    mCore.printSDLTraceInfo(devtrace::kInfo, "transitioning_openDevice", "deviceName=%s IPv4=%u IPv6 AddrSize=%s",
                            mCore.mDeviceName.c_str(), request.mAppIPAddress.ipv4,
                            request.mRtpDestinationV6.mIpAddr.mLength ? "set" : "0");
    DeviceObjectCall c{&request, "transitioning_openDevice"};
    start_openDevice(c);
    return c.handle;
}

void DeviceFirstPartyImpl::start_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("start_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    if (!isDeviceOpenValid(q)) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s isDeviceOpenValid failed: mState=%d", name,
                                static_cast<int>(mState));
        return;
    }
    if (!validateDeviceRegistrationConditions(q)) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                "deviceName=%s validateDeviceRegistrationConditions failed: mState=%d", name,
                                static_cast<int>(mState));
        return;
    }
    takeMediaParameters(q);
    c.handle = handleDeviceOpenReq(q, c.operation);
    sendRegistrationStatusReq();
}

void DeviceFirstPartyImpl::takeMediaParameters(const CtiDeviceOpenDeviceReq& q)
{
    mTerminateMedia = q.mTerminateMedia;
    mRtpDestination = q.mRtpDestination;
    mMediaSpecificationTimeout = q.mMediaSpecificationTimeout;
    mMediaCaps = q.mMediaCaps;
    mIsCTIC = q.mIsCTIC;
    mRtpDestinationV6 = CCtiApiRTPDestinationV6();
    if (q.mRtpDestinationV6.mIpAddr.mLength != 0) mRtpDestinationV6.mIpAddr = q.mRtpDestinationV6.mIpAddr;
    mRtpDestinationV6.mRtpPortNumber = q.mRtpDestinationV6.mRtpPortNumber;
    mApplnIpAddrMode = q.mApplnIpAddrMode;
    mAlgorithmIdCount = std::min<uint32_t>(q.mAlgorithmIdCount, CtiDeviceOpenDeviceReq::kMaxIds);
    for (uint32_t i = 0; i < mAlgorithmIdCount; ++i) mAlgorithmIdList[i] = q.mAlgorithmIdList[i];
}


void DeviceFirstPartyImpl::ready_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("ready_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    if (!isDeviceOpenValid(q) || !validateSubsequentDeviceRegistrationConditions(q)) return;
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.handle = handleDeviceOpenReq(q, "ready_openDevice");
    mCore.sendInServiceNotify(c.handle, "ready_openDevice");
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.createAndSendUpdateDeviceFilterReq();
}

void DeviceFirstPartyImpl::registering_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("registering_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    if (!isDeviceOpenValid(q) || !validateSubsequentDeviceRegistrationConditions(q)) return;
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.handle = handleDeviceOpenReq(q, "registering_openDevice");
    if (DevicePartyCore::isConsolidatedFilterBitmapChanged(before, mCore.consolidatedFilter()))
        mCore.mFilterUpdateNeeded = true;
}

void DeviceFirstPartyImpl::unregistered_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("unregistered_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    if (!isDeviceOpenValid(q) || !validateSubsequentDeviceRegistrationConditions(q)) return;
    c.handle = handleDeviceOpenReq(q, "unregistered_openDevice");
    sendRegistrationStatusReq();
}

void DeviceFirstPartyImpl::pause_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("pause_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    if (!isDeviceOpenValid(q) || !validateSubsequentDeviceRegistrationConditions(q)) return;
    c.handle = handleDeviceOpenReq(q, "pause_openDevice");
}

bool DeviceFirstPartyImpl::isDeviceOpenValid(CtiDeviceOpenDeviceReq& q)
{
    const CCtiApiDeviceHandle existing = mCore.getOpenedDevice(q.mCtiInterface);
    if (!(existing == CCtiApiDeviceHandle())) {
        q.mDeviceHandle = existing;
        fail_openDevice(q, kCtiAlreadyOpened, "isDeviceOpenValid");
        return false;
    }
    if (mCore.router() && mCore.router()->mDbDevInfoDynamic.mbDeviceRestricted) {
        fail_openDevice(q, kCtiDeviceRestricted, "isDeviceOpenValid");
        return false;
    }
    return true;
}

static bool matchingIpAddrMode(uint32_t application, uint32_t device)
{
    if (application == kIpAddrModeUnknown) return false;
    if (MmmanService::getEnableIpv6()) return application == device || device == kIpAddrModeBoth;
    return application == 0;
}

bool DeviceFirstPartyImpl::validateDeviceRegistrationConditions(CtiDeviceOpenDeviceReq& q)
{
    DeviceEventRouter* r = mCore.router();
    const uint32_t type = r ? r->mDbDevInfoStatic.mDeviceType : 0;
    const uint32_t deviceMode = r ? static_cast<uint32_t>(r->mDbDevInfoStatic.mDeviceConfigIpAddrMode) : 3;
    const bool reg = q.mRequestType == DEVICE_REGISTER_REQUEST;
    const uint32_t tm = q.mTerminateMedia;
    uint32_t code = 0;
    if (reg && !matchingIpAddrMode(q.mApplnIpAddrMode, deviceMode)) code = kIpAddrModeMismatch;
    else if (reg && !mCore.isDeviceCTIPortOrRP()) code = kCtiNotForCtiDevice;
    else if (type == MODEL_CTI_ROUTE_POINT && isStatic(tm)) code = kCtiNotForCtiDevice;
    else if (type == MODEL_CTI_PORT && tm == 0) code = kMediaTerminationNone;
    else if (type == MODEL_CTI_PORT && r->mDbDevInfoDynamic.mbIntercomConfigured && !isDynamic(tm))
        code = kIntercomMediaNotSupported;
    if (code == 0) return true;
    fail_openDevice(q, code, "validateDeviceRegistrationConditions");
    return false;
}

bool DeviceFirstPartyImpl::checkIfSameCapabilities(const CtiMediaCapabilities& caps) const
{
    if (caps.capCount != mMediaCaps.capCount) return false;
    const int n = std::clamp(caps.capCount, 0, CtiMediaCapabilities::kMaxCaps);
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int j = 0; j < n && !found; ++j)
            found = caps.caps[i].payloadCapability == mMediaCaps.caps[j].payloadCapability &&
                    caps.caps[i].maxFramesPerPacket == mMediaCaps.caps[j].maxFramesPerPacket &&
                    caps.caps[i].g723BitRate == mMediaCaps.caps[j].g723BitRate;
        if (!found) return false;
    }
    return true;
}

bool DeviceFirstPartyImpl::checkIfSameCryptoCaps(const CtiDeviceOpenDeviceReq& q) const
{
    const uint32_t n = std::min<uint32_t>(q.mAlgorithmIdCount, CtiDeviceOpenDeviceReq::kMaxIds);
    if (n != mAlgorithmIdCount) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (std::find(mAlgorithmIdList, mAlgorithmIdList + mAlgorithmIdCount, q.mAlgorithmIdList[i]) ==
            mAlgorithmIdList + mAlgorithmIdCount)
            return false;
    return true;
}

bool DeviceFirstPartyImpl::validateSubsequentDeviceRegistrationConditions(CtiDeviceOpenDeviceReq& q)
{
    if (q.mRequestType != DEVICE_REGISTER_REQUEST) return true;
    const uint32_t mapped = mapTerminateMediaToErrors(mTerminateMedia);
    uint32_t code = 0;
    if (q.mIsCTIC != mIsCTIC) code = kCtiNotForCtiDevice;
    else if (isStatic(mTerminateMedia)) code = mapped;
    else if (q.mTerminateMedia != mTerminateMedia) code = mapped;
    else if (isDynamic(mTerminateMedia) && mMediaCaps.capCount > 0 && !checkIfSameCapabilities(q.mMediaCaps))
        code = kCapabilitiesDiffer;
    else if (isDynamic(mTerminateMedia) && mAlgorithmIdCount > 0 && !checkIfSameCryptoCaps(q))
        code = kCryptoDiffer;
    else if (isDynamic(mTerminateMedia) && mApplnIpAddrMode != kIpAddrModeUnknown && q.mApplnIpAddrMode != mApplnIpAddrMode)
        code = kIpAddrModeMismatchLater;
    if (code == 0) return true;
    fail_openDevice(q, code, "validateSubsequentDeviceRegistrationConditions");
    mCore.printSDLTraceInfo(devtrace::kInfo, "openDevice",
                            "deviceName=%s validateSubsequentDeviceRegistrationConditions failed: mState=%d",
                            mCore.mDeviceName.c_str(), static_cast<int>(mState));
    return false;
}

void DeviceFirstPartyImpl::fail_openDevice(CtiDeviceOpenDeviceReq& q, uint32_t error, const char* checker)
{
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = q.mAsyncResp;
    res.mRequestType = q.mRequestType;
    res.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = q.mDeviceHandle;
    res.mDeviceName = q.mDeviceName;
    res.mDeviceType = q.mDeviceType;
    res.mStationPid = mCore.mOpenedDeviceStationPid;
    res.mOpenResult = error;
    res.mEncodingType = mCore.router() ? mCore.router()->mDbDevInfoDynamic.mDeviceEnc : 0;
    mCore.send(res, q.mSenderPid);
    mCore.printSDLTraceError(checker, "%s deviceName=%s Sending CtiDeviceOpenDeviceRes (Seq#=%d error=0x%x)", checker,
                             mCore.mDeviceName.c_str(), static_cast<int>(q.mAsyncResp), error);
}

CCtiApiDeviceHandle DeviceFirstPartyImpl::handleDeviceOpenReq(CtiDeviceOpenDeviceReq& q, const char* method)
{
    if (q.mRequestType == DEVICE_REGISTER_REQUEST) mRegAppIPAddressList.push_back(q.mAppIPAddress);
    const CCtiApiDeviceHandle handle = mCore.createOpenedDeviceInfo(q);
    DeviceEventRouter* r = mCore.router();
    if (r) r->addApplication(handle, fromStationFilter(q.mFilterBitmap), q.mCtiInterface);
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = q.mAsyncResp;
    res.mRequestType = q.mRequestType;
    res.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = handle;
    res.mDeviceName = mCore.mDeviceName;
    res.mDeviceType = r ? r->mDbDevInfoStatic.mDeviceType : 0;
    res.mEncodingType = r ? r->mDbDevInfoDynamic.mDeviceEnc : 0;
    res.mDNDOption = r ? r->mDbDevInfoDynamic.mDNDOption : 0;
    mCore.send(res, q.mSenderPid);
    mCore.printSDLTraceInfo(devtrace::kInfo, method, "%s Sending CtiDeviceOpenDeviceRes to App (deviceName=%s)", method,
                            mCore.mDeviceName.c_str());
    return handle;
}

// ------------------------------------------------------------ registration

void DeviceFirstPartyImpl::sendRegistrationStatusReq()
{
    CtiDeviceRegistrationStatusReq req;
    req.mbOneTimeNotifyIfPaused = true;
    req.mbSubscribeForNotification = false;
    req.mDeviceName = std::string(mCore.mDeviceName.c_str());
    mCore.send(req, SdlProcessId("CTIDeviceRegManager"));
    mState = deviceFPState_gettingRegistrationStatus;
}

void DeviceFirstPartyImpl::deviceRegStatusRes(CtiDeviceRegistrationStatusRes& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceRegStatusRes"};
    dispatch(opDeviceRegStatusRes, c);
}

void DeviceFirstPartyImpl::gettingRegistrationStatus_deviceRegStatusRes(DeviceObjectCall& c)
{
    printObjectInfo("gettingRegistrationStatus_deviceRegStatusRes", "CtiDeviceRegistrationStatusRes");
    auto& a = static_cast<CtiDeviceRegistrationStatusRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    switch (a.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (a.mStationPid.isNull()) return;
        if (a.mStationPid == mCore.mOpenedDeviceStationPid) {
            mState = deviceFPState_ready;
            sendUpdateDeviceReq();
            return;
        }
        createReqAndSendToStation(a.mStationPid.nodeId());
        return;
    case DeviceRegistration_Unregistered: {
        mCore.mOpenedDeviceStationPid = SdlProcessId();
        const uint32_t node = getAvailableHighPriorityNode();
        if (node != 0) {
            createReqAndSendToStation(node);
            return;
        }
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s no available DorvaneNode: mState=%d", name,
                                static_cast<int>(mState));
        mState = deviceFPState_unregistered;
        return;
    }
    case DeviceRegistration_Paused:
        mState = deviceFPState_waitingForRegStatusNotify;
        return;
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s Unknown Registation Status", name);
        mState = deviceFPState_unregistered;
        return;
    }
}

void DeviceFirstPartyImpl::deviceRegStatusNotify(CtiDeviceRegistrationStatusNotify& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceRegStatusNotify"};
    dispatch(opDeviceRegStatusNotify, c, "deviceName=%s  - Invalid State: (mState=%d)");
}

void DeviceFirstPartyImpl::waitingForRegStatusNotify_deviceRegStatusNotify(DeviceObjectCall& c)
{
    printObjectInfo("waitingForRegStatusNotify_deviceRegStatusNotify", "CtiDeviceRegistrationStatusNotify");
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (n.mStationPid.isNull()) return;
        mCore.mOpenedDeviceStationPid = n.mStationPid;
        createReqAndSendToStation(n.mStationPid.nodeId());
        return;
    case DeviceRegistration_Unregistered: {
        if (!mCore.mOpenedDeviceStationPid.isNull())
            mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        mCore.mOpenedDeviceStationPid = SdlProcessId();
        const uint32_t node = getAvailableHighPriorityNode();
        if (node != 0) createReqAndSendToStation(node);
        else
            mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s no available DorvaneNode: mState=%d",
                                    name, static_cast<int>(mState));
        return;
    }
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s Unknown or PAUSED Registation Status", name);
        return;
    }
}

uint32_t DeviceFirstPartyImpl::getAvailableHighPriorityNode()
{
    std::list<SdlNodeId> inService;
    mCore.mpDeviceLineMgr->zqClust().getNodesInService(inService);
    if (DeviceEventRouter* r = mCore.router())
        for (uint32_t node : r->mDbDevInfoDynamic.mServerNodeIds)
            if (node != 0 && std::find(inService.begin(), inService.end(), node) != inService.end()) {
                mCore.printSDLTraceInfo(devtrace::kInfo, "getAvailableHighPriorityNode", "returns Node#%d deviceName=%s",
                                        static_cast<int>(node), mCore.mDeviceName.c_str());
                return node;
            }
    mCore.printSDLTraceInfo(devtrace::kInfo, "getAvailableHighPriorityNode", "deviceName=%s  returns Node#0",
                            mCore.mDeviceName.c_str());
    return 0;
}

void DeviceFirstPartyImpl::rehomeDeviceToHighPriorityNode()
{
    const uint32_t node = getAvailableHighPriorityNode();
    if (node == 0) {
        setDeviceUnRegistered();
        return;
    }
    createReqAndSendToStation(node);
}

void DeviceFirstPartyImpl::createReqAndSendToStation(uint32_t node)
{
    DbDeviceInfoStatic st;
    if (mCore.router()) mCore.router()->getDeviceInfoStatic(st);
    CtiDeviceOpenDeviceReq req;
    req.mFilterBitmap = toStationFilter(DevicePartyCore::calculateUpdatedFilterBitMap(mCore.consolidatedFilter()));
    req.mAsyncResp = DevicePartyCore::getNextAsyncID();
    req.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mCore.mLocalHandle;
    req.mDeviceName = mCore.mDeviceName;
    req.mDeviceType = st.mDeviceType;
    req.mVtxClass = st.mDeviceVTXClass;
    req.mTerminateMedia = mTerminateMedia;
    req.mRequestType = DEVICE_REGISTER_REQUEST;
    req.mRtpDestination = mRtpDestination;
    req.mRtpDestinationV6 = mRtpDestinationV6;
    req.mMediaSpecificationTimeout = mMediaSpecificationTimeout;
    req.mMediaCaps = mMediaCaps;
    req.mIsCTIC = mIsCTIC;
    req.mApplnIpAddrMode = mApplnIpAddrMode;
    req.mRequestTimeout = static_cast<uint32_t>(ctiRequestTimeoutMs());
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo) {
        if (entry.mApplicationID != 0 && req.mApplicationIdListCount < CtiDeviceOpenDeviceReq::kMaxIds)
            req.mApplicationIdList[req.mApplicationIdListCount++] = entry.mApplicationID;
        if (entry.mProviderID != 0 && req.mProviderIdListCount < CtiDeviceOpenDeviceReq::kMaxIds)
            req.mProviderIdList[req.mProviderIdListCount++] = entry.mProviderID;
    }
    req.mSoftKeyApplicationID = 0;
    req.mAlgorithmIdCount = mAlgorithmIdCount;
    for (uint32_t i = 0; i < mAlgorithmIdCount; ++i) req.mAlgorithmIdList[i] = mAlgorithmIdList[i];
    req.mAppLoginUserId = mAppLoginUserId;
    if (!mRegAppIPAddressList.empty()) req.mAppIPAddress = mRegAppIPAddressList.front();
    mCore.sendToRegistrar(req, node, "createReqAndSendToStation");
    mState = deviceFPState_registering;
    mCore.mPendingDeviceOpenCloseNodeId = node;
}

void DeviceFirstPartyImpl::sendUpdateDeviceReq()
{
    DbDeviceInfoStatic st;
    if (mCore.router()) mCore.router()->getDeviceInfoStatic(st);
    CtiDeviceUpdateDeviceReq req;
    req.mFilterBitmap = toStationFilter(DevicePartyCore::calculateUpdatedFilterBitMap(mCore.consolidatedFilter()));
    req.mAsyncResp = DevicePartyCore::getNextAsyncID();
    req.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mCore.mLocalHandle;
    req.mDeviceName = mCore.mDeviceName;
    req.mDeviceType = st.mDeviceType;
    req.mVtxClass = st.mDeviceVTXClass;
    req.mTerminateMedia = mTerminateMedia;
    req.mRtpDestination = mRtpDestination;
    req.mRtpDestinationV6 = mRtpDestinationV6;
    req.mMediaSpecificationTimeout = mMediaSpecificationTimeout;
    req.mMediaCaps = mMediaCaps;
    // This request carries the time-out in seconds.
    req.mRequestTimeout = static_cast<uint32_t>(MmmanService::getCTIRequestTimeout());
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo) {
        if (entry.mApplicationID != 0 && req.mApplicationIdListCount < CtiDeviceUpdateDeviceReq::kMaxIds)
            req.mApplicationIdList[req.mApplicationIdListCount++] = entry.mApplicationID;
        if (entry.mProviderID != 0 && req.mProviderIdListCount < CtiDeviceUpdateDeviceReq::kMaxIds)
            req.mProviderIdList[req.mProviderIdListCount++] = entry.mProviderID;
    }
    req.mRequestType = DEVICE_REGISTER_REQUEST;
    req.mApplnIpAddrMode = mApplnIpAddrMode;
    mCore.sendToStation(req);
    mUpdateDeviceNodeId = mCore.mOpenedDeviceStationPid.nodeId();
    mCore.mFilterUpdateNeeded = false;
}

void DeviceFirstPartyImpl::deviceOpenDeviceRes(CtiDeviceOpenDeviceRes& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceOpenDeviceRes"};
    dispatch(opDeviceOpenDeviceRes, c, "Unexpected in this State: deviceName=%s (mState=%d)");
}

void DeviceFirstPartyImpl::registering_deviceOpenDeviceRes(DeviceObjectCall& c)
{
    printObjectInfo("registering_deviceOpenDeviceRes", "CtiDeviceOpenDeviceRes");
    auto& a = static_cast<CtiDeviceOpenDeviceRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    mCore.mPendingDeviceOpenCloseNodeId = 0;
    mCore.mDSSDeviceState = a.mDSSDeviceState;
    if (a.mOpenResult == 0) {
        mCore.mOpenedDeviceStationPid = a.mStationPid;
        mState = deviceFPState_ready;
        mCore.mOpenRetryCounter = 0;
        if (mCore.router()) mCore.router()->mDbDevInfoDynamic.mDeviceEnc = a.mEncodingType;
        CtiDeviceInServiceNotify notice = mCore.createDeviceInServiceNotify();
        mCore.sendInServiceNotify(notice, "registering_deviceOpenDeviceRes");
        if (mCore.mFilterUpdateNeeded && mCore.mPendingFilterUpdate == 0) mCore.createAndSendUpdateDeviceFilterReq();
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s success,  mState=%d", name,
                                static_cast<int>(mState));
        return;
    }
    mState = deviceFPState_unregistered;
    switch (a.mOpenResult) {
    case kDeviceNotOpen:
        mCore.printSDLTraceError(c.operation,
                                 "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_NOT_OPEN, no action taken", name);
        return;
    case kDeviceShuttingDown:
        mCore.printSDLTraceError(c.operation,
                                 "deviceName=%s DeviceOpen failed**Cannot Register Device**, Moving to "
                                 "awaitStationShutdownNotify state",
                                 name);
        mState = deviceFPState_awaitStationShutdownNotify;
        mAwaitStationShutDownNodeId = a.mSenderPid.nodeId();
        return;
    case kDatabaseInitError:
        if (mCore.mOpenRetryCounter < kOpenRetries) {
            sendRegistrationStatusReq();
            ++mCore.mOpenRetryCounter;
        } else if (mCore.mOpenRetryCounter == kOpenRetries) {
            closeFPDevicesAndTransition(a.mOpenResult);
            CleanupFirstPartyDevice();
        }
        return;
    case kStationGoingAway:
        sendRegistrationStatusReq();
        return;
    default:
        closeFPDevicesAndTransition(a.mOpenResult);
        CleanupFirstPartyDevice();
        return;
    }
}

void DeviceFirstPartyImpl::deviceUpdateDeviceRes(CtiDeviceUpdateDeviceRes& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "deviceUpdateDeviceRes"};
    dispatch(opDeviceUpdateDeviceRes, c, "unexpected in this State: deviceName=%s (mState=%d)");
}

void DeviceFirstPartyImpl::star_clearUpdateNode(DeviceObjectCall&) { mUpdateDeviceNodeId = 0; }

void DeviceFirstPartyImpl::ready_deviceUpdateDeviceRes(DeviceObjectCall& c)
{
    printObjectInfo("ready_deviceUpdateDeviceRes", "CtiDeviceUpdateDeviceRes");
    auto& a = static_cast<CtiDeviceUpdateDeviceRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    if (a.mStationPid.nodeId() != mUpdateDeviceNodeId) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                "ignore the response as this is not from the node I sent request to, deviceName=%s "
                                "mState=%d",
                                name, static_cast<int>(mState));
        return;
    }
    mUpdateDeviceNodeId = 0;
    if (a.mOpenResult == 0) {
        CtiDeviceInServiceNotify notice = mCore.createDeviceInServiceNotify();
        mCore.sendInServiceNotify(notice, "ready_deviceUpdateDeviceRes");
        if (mCore.mFilterUpdateNeeded) mCore.createAndSendUpdateDeviceFilterReq();
        else
            mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                    "No update is needed: State=%d, deviceName=%s, deviceClosing=%d ",
                                    static_cast<int>(mState), name, a.mIsDeviceClosing ? 1 : 0);
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s failed to changeMode, mState=%d, FailReason=%d",
                            name, static_cast<int>(mState), static_cast<int>(a.mOpenResult));
    if (closesOnChangeMode(a.mOpenResult)) {
        sendCloseNotifyToFirstPartyApps(a.mOpenResult, true);
        if (!mCore.mOpenedDeviceInfo.empty())
            if (DeviceThirdPartyImpl* tp = makeThirdParty()) {
                if (mCore.mOpenedDeviceStationPid.isNull()) tp->sendRegistrationStatusReq();
                else tp->setReady();
            }
        CleanupFirstPartyDevice();
        return;
    }
    if (!mCore.mOpenedDeviceInfo.empty()) {
        mCore.mFilterUpdateNeeded = false;
        rehomeDeviceToHighPriorityNode();
    }
}

// ------------------------------------------------------------ links, pause and the owner check

void DeviceFirstPartyImpl::LinkOOS(SdlLinkOOS& s)
{
    tagIncoming(s);
    mZqClust.NodeOutOfSvc(s.sdlLinkId.nodeId);
    DeviceObjectCall c{&s, "LinkOOS"};
    dispatch(opLinkOOS, c);
}

void DeviceFirstPartyImpl::LinkISV(SdlLinkISV& s)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, "LinkISV"};
    dispatch(opLinkISV, c);
}

void DeviceFirstPartyImpl::pause_saveSignal(DeviceObjectCall& c)
{
    const uint32_t id = c.signal->mSignalId;
    const char* what = id == SdlLinkOOS::myType.id               ? "LINK_OOS"
                       : id == SdlLinkISV::myType.id             ? "LINK_ISV"
                       : id == CtiDeviceOpenDeviceRes::myType.id ? "DEVICE_OPEN_RES"
                       : id == CtiDeviceUpdateDeviceRes::myType.id ? "DEVICE_UPDATE_RES"
                                                                   : "DEVICE_CLOSE_RES";
    mSavedSigsList.emplace_back(c.signal->createCopy());
    mCore.printSDLTraceError(c.operation, "deviceName=%s  ADDED %s TO SAVED SIGS - State: (mState=%d)",
                             mCore.mDeviceName.c_str(), what, static_cast<int>(mState));
}

void DeviceFirstPartyImpl::moveToPausedStateForLinkOOS(const SdlSignal& link)
{
    setDeviceUnRegistered();
    mState = deviceFPState_pause;
    mSavedSigsList.emplace_back(link.createCopy());
    mCore.printSDLTraceError("moveToPausedStateForLinkOOS",
                             "deviceName=%s  ADDED LINK_OOS TO SAVED SIGS AND STARTED PAUSE TIMER - State: (mState=%d)",
                             mCore.mDeviceName.c_str(), static_cast<int>(mState));
    CtiPauseTimeout timer;
    timer.mDeviceHandle = mCore.mLocalHandle;
    timer.mUserDefined = mCore.mLocalHandle.mApiDeviceId;
    mCore.mpDeviceLineMgr->process().startTimer(timer, ctiRequestTimeoutMs());
}

void DeviceFirstPartyImpl::sendUnRegisterNotifyToDLM()
{
    CtiDeviceUnRegisterNotify n;
    if (DeviceEventRouter* r = mCore.router()) {
        const DbDeviceInfoStatic& st = r->mDbDevInfoStatic;
        const DbDeviceInfoDynamic& dy = r->mDbDevInfoDynamic;
        n.deviceType = st.mDeviceType;
        n.dbDeviceId = st.mDeviceId;
        n.bHotelingAllowed = dy.mHotelingAllowed;
        n.loginUserId = dy.mLoginUserId;
        n.mProtocol = st.mProtocol;
        n.mCtiControl = dy.mCtiControl;
        n.mOutboundCallRollOverMode = dy.mOutboundCallRollOverMode;
        n.mbBIBEnabled = dy.mbBIBEnabled;
        n.mDNDOption = dy.mDNDOption;
        n.mProfilePkid = dy.mProfilePkid;
    }
    n.deviceName = mCore.mDeviceName;
    n.unRegisterReason = CtiDeviceUnRegisterReason_Unknown;
    mCore.sendToOwner(n);
}

void DeviceFirstPartyImpl::gettingRegistrationStatus_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (!mCore.mOpenedDeviceStationPid.isNull() && node == mCore.mOpenedDeviceStationPid.nodeId()) {
        mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        sendUnRegisterNotifyToDLM();
    }
    moveToPausedStateForLinkOOS(*c.signal);
}

void DeviceFirstPartyImpl::registering_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node == mCore.mPendingDeviceOpenCloseNodeId) {
        mCore.mPendingDeviceOpenCloseNodeId = 0;
        moveToPausedStateForLinkOOS(*c.signal);
    } else {
        mCore.printSDLTraceError(c.operation, "-- No pending OPEN : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
    }
    ready_LinkOOS(c);
}

void DeviceFirstPartyImpl::ready_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node == mUpdateDeviceNodeId) mUpdateDeviceNodeId = 0;
    if (mCore.mOpenedDeviceStationPid.isNull() || node != mCore.mOpenedDeviceStationPid.nodeId()) {
        mCore.printSDLTraceError(c.operation,
                                 "-- No OpenedStationPid : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
    sendUnRegisterNotifyToDLM();
    moveToPausedStateForLinkOOS(*c.signal);
}

void DeviceFirstPartyImpl::unregistering_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node != mCore.mPendingDeviceCloseNodeId) {
        mCore.printSDLTraceError(c.operation, "-- No pending CLOSE : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.mPendingDeviceCloseNodeId = 0;
    sendUnRegisterNotifyToDLM();
    moveToPausedStateForLinkOOS(*c.signal);
}

void DeviceFirstPartyImpl::awaitStationShutdownNotify_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node != mAwaitStationShutDownNodeId) {
        mCore.printSDLTraceError(c.operation,
                                 "LinkOOS is received for Node other than  mAwaitStationShutDownNodeId (%d) - "
                                 "zqGoingDown(%d) : deviceName=%s (mState=%d)",
                                 static_cast<int>(mAwaitStationShutDownNodeId), static_cast<int>(node),
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                            "Reregister Device as LinkOOS is received for mAwaitStationShutDownNodeId (%d) - "
                            "zqGoingDown(%d) : deviceName=%s (mState=%d)",
                            static_cast<int>(mAwaitStationShutDownNodeId), static_cast<int>(node),
                            mCore.mDeviceName.c_str(), static_cast<int>(mState));
    mAwaitStationShutDownNodeId = 0;
    sendRegistrationStatusReq();
}

void DeviceFirstPartyImpl::registering_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node == getAvailableHighPriorityNode() && node != mCore.mPendingDeviceOpenCloseNodeId)
        closeDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
}

void DeviceFirstPartyImpl::ready_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node != getAvailableHighPriorityNode() || node == mCore.mOpenedDeviceStationPid.nodeId()) return;
    if (mCore.mDSSDeviceState != Device_Idle) {
        mCore.printSDLTraceError(c.operation,
                                 "handleLinkISV - Device=%s Failback delayed, active call in device. Higher Priority "
                                 "NodeId=%d",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mCore.mOpenedDeviceStationPid.nodeId()));
        return;
    }
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_RehomedToHigherPriority);
    closeDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
}

void DeviceFirstPartyImpl::unregistered_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node == getAvailableHighPriorityNode()) rehomeDeviceToHighPriorityNode();
}

void DeviceFirstPartyImpl::pauseTimerExpired(CtiPauseTimeout& s)
{
    tagIncoming(s);
    const char* name = mCore.mDeviceName.c_str();
    if (mState != deviceFPState_pause) return;
    if (mSavedSigsList.empty()) {
        mCore.printSDLTraceInfo(devtrace::kInfo, "pauseTimerExpired", "deviceName=%s Nothing to process", name);
        return;
    }
    cleanupSignalsInPausedQueue();
    if (!mSavedSigsList.empty()) {
        processSignalsInPausedQueue();
    } else {
        const uint32_t best = getAvailableHighPriorityNode();
        if (!mCore.mOpenedDeviceStationPid.isNull() && mCore.mOpenedDeviceStationPid.nodeId() != best)
            closeDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        else
            rehomeDeviceToHighPriorityNode();
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, "pauseTimerExpired", "deviceName=%s BEFORE CLEANING Number of Signal in queue %d ",
                            name, static_cast<int>(mSavedSigsList.size()));
    mSavedSigsList.clear();
}

void DeviceFirstPartyImpl::cleanupSignalsInPausedQueue()
{
    mSavedSigsList.remove_if([this](const std::unique_ptr<SdlSignal>& s) {
        const uint32_t id = s->mSignalId;
        if (id == SdlLinkOOS::myType.id) {
            mZqClust.NodeOutOfSvc(static_cast<const SdlLinkOOS&>(*s).sdlLinkId.nodeId);
            return true;
        }
        if (id == SdlLinkISV::myType.id) {
            mZqClust.NodeInSvc(static_cast<const SdlLinkISV&>(*s).sdlLinkId.nodeId);
            return true;
        }
        if (id == CtiDeviceOpenDeviceRes::myType.id || id == CtiDeviceCloseDeviceRes::myType.id ||
            id == CtiDeviceUpdateDeviceRes::myType.id || id == CtiDeviceCloseNotify::myType.id)
            return !mZqClust.IsNodeInService(s->mSenderPid.nodeId());
        return false;
    });
}

void DeviceFirstPartyImpl::processSignalsInPausedQueue()
{
    for (const auto& s : mSavedSigsList) {
        const uint32_t id = s->mSignalId;
        if (id == CtiDeviceOpenDeviceRes::myType.id || id == CtiDeviceUpdateDeviceRes::myType.id) {
            // Registered on a node that answered meanwhile: that registration is closed first.
            closeDeviceToStation(s->mSenderPid.nodeId());
            mCore.printSDLTraceInfo(devtrace::kInfo, "processSignalsInPausedQueue",
                                    "deviceName=%s QUEUE SIZE %d  Sending Device close to CTIRegistar on NodeId %d",
                                    mCore.mDeviceName.c_str(), static_cast<int>(mSavedSigsList.size()),
                                    static_cast<int>(s->mSenderPid.nodeId()));
        } else if (id == CtiDeviceCloseDeviceRes::myType.id || id == CtiDeviceCloseNotify::myType.id) {
            rehomeDeviceToHighPriorityNode();
        }
    }
}

void DeviceFirstPartyImpl::cleanupPauseQueue()
{
    CtiPauseTimeout timer;
    timer.mUserDefined = mCore.mLocalHandle.mApiDeviceId;
    mCore.mpDeviceLineMgr->process().stopTimer(timer);
    mSavedSigsList.clear();
}

void DeviceFirstPartyImpl::devicePoolChangedNotify(CtiDbDevicePoolChangeNotify& s)
{
    tagIncoming(s);
    if (mState == deviceFPState_unregistered) rehomeDeviceToHighPriorityNode();
    else if (mState == deviceFPState_waitingForRegStatusNotify)
        mCore.printSDLTraceError("devicePoolChangedNotify", "Invalid State: deviceName=%s (mState=%d)",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
}

void DeviceFirstPartyImpl::checkDeviceOwnerAliveReq(CheckDeviceOwnerAliveReq& s)
{
    tagIncoming(s);
    CheckDeviceOwnerAliveRes res;
    static_cast<CheckDeviceOwnerAliveData&>(res) = static_cast<const CheckDeviceOwnerAliveData&>(s);
    mCore.send(res, s.mSenderPid);
}
