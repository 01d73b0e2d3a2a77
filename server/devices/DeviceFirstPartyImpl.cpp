// The first party's life: its state table, and the opens of its
// applications with the checks of their media against the first one's.

#include "server/devices/DeviceFirstPartyImpl.h"

#include <algorithm>
#include <cstdio>

#include "db/MmmanService.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"

namespace {

constexpr uint32_t kIpAddrModeUnknown = 3;
constexpr uint32_t kIpAddrModeBoth = 2;
constexpr uint32_t kIpAddrModeMismatch = 0x8CCC00F3;
constexpr uint32_t kIpAddrModeMismatchLater = 0x8CCC00F4;
constexpr uint32_t kMediaTerminationNone = 0x8CCC009E;
constexpr uint32_t kIntercomMediaNotSupported = 0x8CCC00DE;
constexpr uint32_t kCapabilitiesDiffer = 0x8CCC009F;
constexpr uint32_t kCryptoDiffer = 0x8CCC00D4;

bool isDynamic(uint32_t terminateMedia) { return terminateMedia == 2 || terminateMedia == 7; }
bool isStatic(uint32_t terminateMedia) { return terminateMedia == 1 || terminateMedia == 6; }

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
    : DevicePartyBase(owner, router, deviceName, "DeviceFirstParty"), mZqClust(owner.zqClust())
{
}

void DeviceFirstPartyImpl::requestTimer(CtiRequestTimer& s) { mCore.requestTimer(s); }

bool DeviceFirstPartyImpl::dispatch(Op op, DeviceObjectCall& c, const char* invalidText)
{
    return mCore.run(*this, table(), op, mState, c, invalidText);
}

bool DeviceFirstPartyImpl::enter(Op op, SdlSignal& s, const char* method, const char* invalidText)
{
    tagIncoming(s);
    DeviceObjectCall c{&s, method};
    return dispatch(op, c, invalidText);
}

void DeviceFirstPartyImpl::star_ignored(DeviceObjectCall&) {}

void DeviceFirstPartyImpl::printObjectInfo(const char* method, const char* signalName)
{
    char tail[48];
    std::snprintf(tail, sizeof tail, ", DeviceRequestTimeout=%d", static_cast<int>(MmmanService::getCTIRequestTimeout()));
    mCore.printObjectInfo(method, signalName, deviceFirstPartyStateText(mState), tail);
}

void DeviceFirstPartyImpl::tagIncoming(const SdlSignal& s)
{
    mCore.printSDLTraceInfo(devtrace::kInfo, s.mSignalName, "deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                            static_cast<int>(mState));
    mCore.tagIncoming(s);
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
    if (!dispatch(opOpenDevice, c, DevicePartyCore::kInvalidStateOfOpen)) return CCtiApiDeviceHandle();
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
    // The registering session's login goes with every register request.
    mAppLoginUserId = q.mAppLoginUserId;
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
    keepRegisteringAddress(q);
    c.handle = mCore.openWhileOpen(q, "ready_openDevice");
}

void DeviceFirstPartyImpl::registering_openDevice(DeviceObjectCall& c)
{
    printObjectInfo("registering_openDevice", "CtiDeviceOpenDeviceReq");
    auto& q = static_cast<CtiDeviceOpenDeviceReq&>(*c.signal);
    if (!isDeviceOpenValid(q) || !validateSubsequentDeviceRegistrationConditions(q)) return;
    keepRegisteringAddress(q);
    c.handle = mCore.openWhileOpening(q, "registering_openDevice");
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
    return mCore.checkOpen(q, false, "isDeviceOpenValid", "isDeviceOpenValid");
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
    else if (reg && !mCore.isDeviceCTIPortOrRP()) code = CTIERR_OPERATION_NOT_ALLOWED;
    else if (type == MODEL_CTI_ROUTE_POINT && isStatic(tm)) code = CTIERR_OPERATION_NOT_ALLOWED;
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
    if (q.mIsCTIC != mIsCTIC) code = CTIERR_OPERATION_NOT_ALLOWED;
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
    mCore.failOpen(q, error, checker, checker);
}

void DeviceFirstPartyImpl::keepRegisteringAddress(const CtiDeviceOpenDeviceReq& q)
{
    if (q.mRequestType == DEVICE_REGISTER_REQUEST) mRegAppIPAddressList.push_back(q.mAppIPAddress);
}

CCtiApiDeviceHandle DeviceFirstPartyImpl::handleDeviceOpenReq(CtiDeviceOpenDeviceReq& q, const char* method)
{
    keepRegisteringAddress(q);
    return mCore.openApplication(q, method);
}
