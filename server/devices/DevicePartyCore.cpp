#include "server/devices/DevicePartyCore.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kOpenDevicesCounter = 2;
constexpr uint32_t kDssFilterWord = 0x10F00000;   // bits 20 to 23 and 28

int w(CTI_ULONG v) { return static_cast<int>(v); }

DeviceEventFilterBitmap dssFilter()
{
    DeviceEventFilterBitmap f;
    for (uint32_t b = 0; b < 32; ++b)
        if (kDssFilterWord >> b & 1u) f.set(b);
    return f;
}

}  // namespace

StationDeviceFilterBitmap toStationFilter(const DeviceEventFilterBitmap& f)
{
    StationDeviceFilterBitmap out;
    for (uint32_t b = 0; b < DEVICE_EVENT_FILTER_Maximum; ++b) out.set(b, f.isOn(b));
    return out;
}

DeviceEventFilterBitmap fromStationFilter(const StationDeviceFilterBitmap& f)
{
    DeviceEventFilterBitmap out;
    for (uint32_t b = 0; b < DEVICE_EVENT_FILTER_Maximum; ++b) out.set(b, f.isOn(b));
    return out;
}

DevicePartyCore::DevicePartyCore(DeviceLineMgrServices& owner, const DevicePartyObject& party,
                                 const CCtiApiDeviceName& deviceName, const char* label)
    : mpDeviceLineMgr(&owner), mDeviceName(deviceName), mParty(party), mLabel(label)
{
}

// ------------------------------------------------------------ traces

std::string DevicePartyCore::traceLabel() const
{
    char text[64];
    std::snprintf(text, sizeof text, "::%lu|%lu)", static_cast<unsigned long>(mLocalHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mLocalHandle.mApiDeviceId));
    return std::string(mLabel) + "(" + mDeviceName.c_str() + text;
}

void DevicePartyCore::traceCreated(const DeviceEventRouter* r)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s CREATED with  devicename=%s, dER=%p, DLM=%p", mLabel, mDeviceName.c_str(),
                  static_cast<const void*>(r), static_cast<void*>(mpDeviceLineMgr));
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppError(mpDeviceLineMgr->process().processId(), text);
}

void DevicePartyCore::printObjectInfo(const char* method, const char* signalName, const char* stateText,
                                      const char* tail)
{
    if (!devtrace::enabled(mpDeviceLineMgr, devtrace::kApp)) return;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "[CTI-APP] [%s(%lu)::%s]     (Signal=%s DeviceName=%s State=%s , mLocalHandle=%lu|%lu%s)", mLabel,
                  static_cast<unsigned long>(mLocalHandle.mApiDeviceId), method, signalName, mDeviceName.c_str(),
                  stateText, static_cast<unsigned long>(mLocalHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mLocalHandle.mApiDeviceId), tail);
    devtrace::plain(mpDeviceLineMgr, devtrace::kApp, text);
}

void DevicePartyCore::tagIncoming(const SdlSignal& s)
{
    updateSignalTagUserInfo();
    issueCorrelationTagMap(s);
}

void DevicePartyCore::printSDLTraceInfo(uint32_t level, const char* method, const char* format, ...)
{
    if (!devtrace::enabled(mpDeviceLineMgr, level)) return;
    va_list args;
    va_start(args, format);
    devtrace::infoList(mpDeviceLineMgr, level, traceLabel(), method, format, args);
    va_end(args);
}

void DevicePartyCore::traceRegistrationStatus(const char* method, const char* status)
{
    printSDLTraceInfo(devtrace::kInfo, method, "deviceName=%s %s Registation Status", mDeviceName.c_str(), status);
}

void DevicePartyCore::printSDLTraceError(const char* method, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    devtrace::errorList(mpDeviceLineMgr, traceLabel(), method, format, args);
    va_end(args);
}

void DevicePartyCore::updateSignalTagUserInfo()
{
    if (!mDeviceName.isEmpty()) SdlSystemLog::updateCurSignalTagUserInfo(mDeviceName.c_str(), nullptr);
}

void DevicePartyCore::issueCorrelationTagMap(const SdlSignal& s)
{
    SdlProcessBase& p = mpDeviceLineMgr->process();
    char id[32];
    const unsigned long appId = static_cast<unsigned long>(s.mSenderPid.nodeId()) << 24 |
                                (s.mSenderPid.mSdlProcessInstance & 0xFFFFFFul);
    std::snprintf(id, sizeof id, "%lu", appId);
    p.mapTag("CTIApplicationID", id, "CtiSignalName", s.mSignalName,
             mDeviceName.isEmpty() ? nullptr : "DeviceName", mDeviceName.isEmpty() ? nullptr : mDeviceName.c_str());
}

// ------------------------------------------------------------ output

void DevicePartyCore::send(const SdlSignal& s, const SdlProcessId& to)
{
    mpDeviceLineMgr->process().output(s, to, kNormalPriority);
}

void DevicePartyCore::sendToOwner(const SdlSignal& s) { send(s, mpDeviceLineMgr->process().processId()); }

void DevicePartyCore::sendToStation(const SdlSignal& s) { send(s, mOpenedDeviceStationPid); }

SdlProcessId DevicePartyCore::registrarOf(uint32_t node)
{
    return SdlProcessId(node, kCallControlApp, "CTIRegistrar", 0, 1);
}

void DevicePartyCore::sendToRegistrar(const SdlSignal& s, uint32_t node, const char* method)
{
    if (node == 0) {
        printSDLTraceError(method, "deviceName=%s - %s not sent: no call-control node", mDeviceName.c_str(),
                           s.mSignalName);
        return;
    }
    send(s, registrarOf(node));
}

// ------------------------------------------------------------ identity and opened devices

CCtiApiDeviceHandle DevicePartyCore::createLocalDeviceHandle()
{
    mLocalHandle = CCtiApiDeviceHandle(mpDeviceLineMgr->process().processId().nodeId(),
                                       MmmanService::getNextLocalDeviceHandleId());
    return mLocalHandle;
}

uint32_t DevicePartyCore::getNextAsyncID() { return MmmanService::getNextAsyncID(); }

CCtiApiDeviceHandle DevicePartyCore::createOpenedDeviceInfo(const CtiDeviceOpenDeviceReq& request)
{
    const CCtiApiDeviceHandle handle(mpDeviceLineMgr->process().processId().nodeId(),
                                     MmmanService::getNextDeviceHandleId());
    OpenedDeviceInfo entry;
    entry.mClientPid = request.mCtiInterface;
    entry.mOpenedMode = request.mRequestType;
    entry.mApplicationID = request.mApplicationIdList[0];
    entry.mSoftKeyID = request.mSoftKeyApplicationID;
    entry.mProviderID = request.mProviderIdList[0];
    entry.mAppLoginUserId = request.mAppLoginUserId;
    mOpenedDeviceInfo[handle] = entry;
    MmmanService::PlxrstatsUpdate(kOpenDevicesCounter, MmmanService::INCREMENT, "", 1);
    printSDLTraceInfo(devtrace::kInfo, "openDevice",
                      "deviceName=%s Saving openedDevice object in mOpenedDeviceInfo by app device handle %d|%d",
                      mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
    return handle;
}

CCtiApiDeviceHandle DevicePartyCore::getOpenedDevice(const SdlProcessId& clientPid)
{
    for (const auto& [handle, entry] : mOpenedDeviceInfo) {
        if (!(entry.mClientPid == clientPid)) continue;
        printSDLTraceInfo(devtrace::kInfo, "getOpenedDevice", "deviceName=%s  found OpenedDeviceHandle AppDeviceHandle=%d|%d",
                          mDeviceName.c_str(), w(handle.mCtiHandlerId), w(handle.mApiDeviceId));
        return handle;
    }
    return CCtiApiDeviceHandle();
}

void DevicePartyCore::cleanupOpenedDevice(const CCtiApiDeviceHandle& appHandle)
{
    if (router()) router()->removeApplication(appHandle);
    mpDeviceLineMgr->eraseAppDeviceHandle(appHandle);
    MmmanService::PlxrstatsUpdate(kOpenDevicesCounter, MmmanService::DECREMENT, "", 1);
    mOpenedDeviceInfo.erase(appHandle);
}

void DevicePartyCore::setOpenedDevicesOutOfService()
{
    for (auto& [handle, entry] : mOpenedDeviceInfo) entry.mState = 0;
}

void DevicePartyCore::copyLocalInfo(const DevicePartyCore& from, bool withDeviceState)
{
    mOpenedDeviceInfo = from.mOpenedDeviceInfo;
    mLocalHandle = from.mLocalHandle;
    mOpenedDeviceStationPid = from.mOpenedDeviceStationPid;
    if (withDeviceState) mDSSDeviceState = from.mDSSDeviceState;
    for (const auto& [id, record] : from.mOutstandingDeviceRequests) mOutstandingDeviceRequests.insert_or_assign(id, record);
}

// ------------------------------------------------------------ filters

DeviceEventFilterBitmap DevicePartyCore::calculateUpdatedFilterBitMap(const DeviceEventFilterBitmap& f)
{
    DeviceEventFilterBitmap out = dssFilter();
    for (uint32_t b = 0; b < DEVICE_EVENT_FILTER_Maximum; ++b)
        if (f.isOn(b)) out.set(b);
    return out;
}

bool DevicePartyCore::isConsolidatedFilterBitmapChanged(const DeviceEventFilterBitmap& before,
                                                        const DeviceEventFilterBitmap& after)
{
    return !(calculateUpdatedFilterBitMap(before) == calculateUpdatedFilterBitMap(after));
}

DeviceEventFilterBitmap DevicePartyCore::consolidatedFilter()
{
    DeviceEventFilterBitmap f;
    if (router()) router()->getConsolidatedFilter(f);
    return f;
}

bool DevicePartyCore::isDSSFilterChanged(const DeviceEventFilterBitmap& oldFilter,
                                         const DeviceEventFilterBitmap& newFilter)
{
    struct Row {
        uint32_t state;
        uint32_t bit;
        const char* text;
    };
    static constexpr Row kRows[] = {
        {Device_Idle, DEVICE_EVENT_FILTER_IdleState, "DeviceFirstParty:: Idle state filterChanged"},
        {Device_Active, DEVICE_EVENT_FILTER_ActiveState, "DeviceFirstParty:: Active state filterChanged"},
        {Device_Alerting, DEVICE_EVENT_FILTER_AlertingState, "DeviceFirstParty:: Alerting state filterChanged"},
        {Device_Held, DEVICE_EVENT_FILTER_HeldState, "DeviceFirstParty:: Held state filterChanged"},
        {Device_Whisper, DEVICE_EVENT_FILTER_WhisperState, "DeviceFirstParty:: Whisper state filterChanged"},
    };
    for (const Row& r : kRows)
        if (mDSSDeviceState == r.state && !oldFilter.isOn(r.bit) && newFilter.isOn(r.bit)) {
            printSDLTraceInfo(devtrace::kInfo, "isDSSFilterChanged", "%s", r.text);
            return true;
        }
    return false;
}

void DevicePartyCore::sendStatusOnFilterChange(const DeviceEventFilterBitmap& oldFilter,
                                               const DeviceEventFilterBitmap& newFilter,
                                               const CCtiApiDeviceHandle& appHandle)
{
    DeviceEventRouter* r = router();
    if (!r) return;
    const bool routerPasses = r->mState == DERState_ready || r->mState == DERState_gettingRegistrationStatus;
    auto deliver = [&](const SdlSignal& notice, uint32_t bit) {
        auto it = r->mOpenedDeviceInfo.find(appHandle);
        if (!routerPasses || it == r->mOpenedDeviceInfo.end()) return;
        if (r->mCurrentDeviceInServiceState != deviceISVState_InService) return;
        if (it->second.mDeviceFilterBitmap.isOn(bit)) send(notice, it->second.mClientPid);
    };
    if (!oldFilter.isOn(DEVICE_EVENT_FILTER_DNDStatusChange) && newFilter.isOn(DEVICE_EVENT_FILTER_DNDStatusChange)) {
        CtiDeviceDNDStatusChangeNotify n;
        n.mDeviceHandle = appHandle;
        n.mDNDStatus = r->mDbDevInfoDynamic.mDNDStatus;
        deliver(n, DEVICE_EVENT_FILTER_DNDStatusChange);
    }
    if ((r->mDbDevInfoStatic.mSupportsFeature & kDeviceFeatureDnd) &&
        !oldFilter.isOn(DEVICE_EVENT_FILTER_DNDOptionChange) && newFilter.isOn(DEVICE_EVENT_FILTER_DNDOptionChange)) {
        CtiDeviceDNDOptionChangeNotify n;
        n.mDeviceName = mDeviceName;
        n.mDeviceHandle = appHandle;
        n.mDNDOption = r->mDbDevInfoDynamic.mDNDOption;
        deliver(n, DEVICE_EVENT_FILTER_DNDOptionChange);
    }
    if (isDSSFilterChanged(oldFilter, newFilter)) {
        CtiDeviceStateChangedNotify n;
        n.deviceState = static_cast<CtiDeviceState>(mDSSDeviceState);
        n.deviceHandle = appHandle;
        r->deviceStateChangedNotify(n, appHandle);
    }
}

void DevicePartyCore::createAndSendUpdateDeviceFilterReq()
{
    CtiUpdateDeviceFilterBitmapReq req;
    req.mDeviceFilterBitmap = toStationFilter(calculateUpdatedFilterBitMap(consolidatedFilter()));
    req.mCtiInterface = mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mLocalHandle;
    req.mAsyncResp = getNextAsyncID();
    sendToStation(req);
    mPendingFilterUpdate = 1;
    mFilterUpdateNeeded = false;
}

void DevicePartyCore::sendUpdateDeviceFilterReq(CtiUpdateDeviceFilterBitmapReq& request)
{
    const CCtiApiDeviceHandle appHandle = request.mDeviceHandle;
    const uint32_t appRequestId = request.mAsyncResp;
    const uint32_t localId = getNextAsyncID();
    request.mDeviceFilterBitmap = toStationFilter(calculateUpdatedFilterBitMap(consolidatedFilter()));
    request.mDeviceHandle = mLocalHandle;
    request.mAsyncResp = localId;
    request.mCtiInterface = mpDeviceLineMgr->process().processId();
    sendToStation(request);
    addOutStandingReq(CtiUpdateDeviceFilterBitmapReq::myType.id, appHandle, appRequestId, localId);
    mFilterUpdateNeeded = false;
    mPendingFilterUpdate = 1;
}

bool DevicePartyCore::isDeviceCTIPortOrRP() const
{
    if (!router()) return false;
    const uint32_t t = router()->mDbDevInfoStatic.mDeviceType;
    return t == MODEL_CTI_PORT || t == MODEL_CTI_ROUTE_POINT;
}

bool DevicePartyCore::isDeviceCTIRD() const
{
    if (!router()) return false;
    const uint32_t t = router()->mDbDevInfoStatic.mDeviceType;
    return t == MODEL_CTI_REMOTE_DEVICE || t == MODEL_TAVIK_REMOTE_DEVICE;
}

uint32_t DevicePartyCore::mapCtiErrorToCloseReason(uint32_t error)
{
    struct Row {
        uint32_t error;
        uint32_t reason;
    };
    static constexpr Row kRows[] = {
        {0x8CCC0018, 12}, {0x8CCC009A, 15}, {0x8CCC009F, 10}, {0x8CCC00A2, 6},  {0x8CCC00A3, 7},
        {0x8CCC00A4, 8},  {0x8CCC00A5, 11}, {0x8CCC00D2, 13}, {0x8CCC00DA, 14}, {0x8CCC00DE, 16},
        {0x8CCC00F0, 17}, {0x8CCC00F3, 19}, {0x8CCC00F4, 19}, {0x8CCC0107, 22}, {0x8CCC0116, 20},
        {0x8CCC0117, 21},
    };
    for (const Row& r : kRows)
        if (r.error == error) return r.reason;
    return CtiDeviceCloseReason_Unknown;
}
