// The router's frame: its state table, traces, the acquire and its one
// configuration read, the configuration notices and the application table.

#include "server/devices/DeviceEventRouterImpl.h"

#include <cstdarg>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsZQStation.h"

namespace {
constexpr uint32_t kAcquireFailed = 0x8CCC0022;
const CCtiApiDeviceHandle kNullHandle;
}  // namespace

const DeviceEventRouterImpl::Table& DeviceEventRouterImpl::table()
{
    typedef DeviceEventRouterImpl R;
    static const Table t({
        {opAcquireDevice, DERState_start, &R::start_acquireDevice},
        {opAcquireDevice, DERState_gettingConfig, &R::gettingConfig_acquireDevice},
        {opAcquireDevice, DERState_ready, &R::ready_acquireDevice},
        {opAcquireDevice, DERState_gettingRegistrationStatus, &R::ready_acquireDevice},
        {opDbSimpleDeviceServerRes, DERState_start, &R::invalid_dbSimpleDeviceServerRes},
        {opDbSimpleDeviceServerRes, DERState_gettingConfig, &R::gettingConfig_dbSimpleDeviceServerRes},
        {opDbSimpleDeviceServerRes, DERState_ready, &R::ready_dbSimpleDeviceServerRes},
        {opDbSimpleDeviceServerRes, DERState_gettingRegistrationStatus, &R::ready_dbSimpleDeviceServerRes},
        {opDeAcquireDevice, Table::kAnyState, &R::star_deAcquireDevice},
        {opRegStatusRes, DERState_gettingRegistrationStatus, &R::star_deviceRegStatusRes},
        {opRegStatusNotify, DERState_ready, &R::star_deviceRegStatusNotify},
        {opUnRegisterNotify, DERState_ready, &R::star_deviceUnRegisterNotify},
        {opUnRegisterNotify, DERState_gettingRegistrationStatus, &R::star_deviceUnRegisterNotify},
        {opEventWork, DERState_ready, &R::star_eventWork},
        {opEventWork, DERState_gettingRegistrationStatus, &R::star_eventWork},
        {opNotifyAllApps, DERState_ready, &R::star_fwdDeviceNotifyToAllApps},
        {opNotifyAllApps, DERState_gettingRegistrationStatus, &R::star_fwdDeviceNotifyToAllApps},
        {opRegisterWithLines, DERState_ready, &R::star_deviceRegisterNotifyWithLineInfo},
        {opRegisterWithLines, DERState_gettingRegistrationStatus, &R::star_deviceRegisterNotifyWithLineInfo},
        {opGetLines, DERState_ready, &R::star_getLinesReq},
        {opGetLines, DERState_gettingRegistrationStatus, &R::star_getLinesReq},
        {opGetLinesFetch, DERState_ready, &R::ready_getLinesFetchReq},
        {opGetLinesFetch, DERState_gettingRegistrationStatus, &R::ready_gettingRegistrationStatus_getLinesFetchReq},
        {opGetLinesClose, DERState_ready, &R::star_getLinesCloseReq},
        {opGetLinesClose, DERState_gettingRegistrationStatus, &R::star_getLinesCloseReq},
        {opLinePacket, DERState_ready, &R::star_linePacket},
        {opLinePacket, DERState_gettingRegistrationStatus, &R::star_linePacket},
        {opSingleDevice, DERState_ready, &R::ready_providerGetSingleDeviceAndLinesReq},
        {opSingleDevice, DERState_gettingRegistrationStatus,
         &R::ready_gettingRegistrationStatus_providerGetSingleDeviceAndLinesReq},
        {opDeviceAndLineInfo, DERState_ready, &R::star_getDeviceAndLineInfoRes},
        {opDeviceAndLineInfo, DERState_gettingRegistrationStatus, &R::star_getDeviceAndLineInfoRes},
    });
    return t;
}

DeviceEventRouterImpl::DeviceEventRouterImpl(DeviceLineMgrServices& owner, const CCtiApiDeviceName& deviceName)
{
    mDeviceName = deviceName;
    mpDeviceLineMgr = &owner;
    mState = DERState_start;
    mCurrentDeviceInServiceState = deviceISVState_OutOfService;
}

bool DeviceEventRouterImpl::dispatch(Op op, DeviceObjectCall& c, bool traceInvalid)
{
    Table::Handler h = table().find(op, mState);
    if (!h) {
        if (traceInvalid) traceInvalidState(c.operation);
        return false;
    }
    (this->*h)(c);
    return true;
}

void DeviceEventRouterImpl::traceInvalidState(const char* method)
{
    printSDLTraceInfo(devtrace::kError, method, "deviceName=%s - Invalid State: (mState=%d)", mDeviceName.c_str(),
                      static_cast<int>(mState));
}

// ------------------------------------------------------------ traces

void DeviceEventRouterImpl::printSDLTraceInfo(uint32_t level, const char* method, const char* format, ...)
{
    if (!devtrace::enabled(mpDeviceLineMgr, level)) return;
    va_list args;
    va_start(args, format);
    devtrace::infoList(mpDeviceLineMgr, level, std::string("DeviceEventRouter(") + mDeviceName.c_str() + ")", method,
                       format, args);
    va_end(args);
}

void DeviceEventRouterImpl::printSDLTraceError(const char* method, const char* format, ...)
{
    if (!mpDeviceLineMgr) return;
    va_list args;
    va_start(args, format);
    devtrace::errorList(mpDeviceLineMgr, std::string("DeviceEventRouter(") + mDeviceName.c_str() + ")", method, format,
                        args);
    va_end(args);
}

void DeviceEventRouterImpl::printObjectInfo(const char* method, const char* signalName)
{
    if (!devtrace::enabled(mpDeviceLineMgr, devtrace::kApp)) return;
    devtrace::plain(mpDeviceLineMgr, devtrace::kApp,
                    std::string("[DeviceEventRouter::") + method + "]  [CTI-APP]     (Signal=" + signalName +
                        " DeviceName=" + mDeviceName.c_str());
}

// ------------------------------------------------------------ output

void DeviceEventRouterImpl::send(const SdlSignal& s, const SdlProcessId& to)
{
    mpDeviceLineMgr->process().output(s, to, kNormalPriority);
}

void DeviceEventRouterImpl::toAcquirers(const SdlSignal& s, const SdlProcessId* skip)
{
    for (const SdlProcessId& pid : mAcquiredAppsInfo) {
        if (skip && pid == *skip) continue;
        send(s, pid);
    }
}

// ------------------------------------------------------------ acquire

void DeviceEventRouterImpl::acquireDevice(AcquireDeviceReq& request)
{
    printSDLTraceInfo(devtrace::kInfo, "acquireDevice", "deviceName=%s (mState=%d)", mDeviceName.c_str(),
                      static_cast<int>(mState));
    DeviceObjectCall c{&request, "acquireDevice"};
    if (!dispatch(opAcquireDevice, c, false)) fail_acquireReq(c);
}

void DeviceEventRouterImpl::start_acquireDevice(DeviceObjectCall& c)
{
    auto& request = static_cast<AcquireDeviceReq&>(*c.signal);
    mDeviceName = request.mDeviceName;
    mDbDevInfoStatic.mDevicePKID = request.mDevicePkid;
    DbSimpleDeviceServerReq read;
    read.mDeviceName = mDeviceName;
    read.mDevicePkid = request.mDevicePkid;
    read.varDeviceType = 0;
    read.mDeviceGroup = CtiDeviceGroup_None;
    send(read, SdlProcessId("CTIDbAccess"));
    mState = DERState_gettingConfig;
    mPendingAcquireReqs.edit().push_back(request);
}

void DeviceEventRouterImpl::gettingConfig_acquireDevice(DeviceObjectCall& c)
{
    mPendingAcquireReqs.edit().push_back(static_cast<AcquireDeviceReq&>(*c.signal));
}

void DeviceEventRouterImpl::ready_acquireDevice(DeviceObjectCall& c)
{
    auto& request = static_cast<AcquireDeviceReq&>(*c.signal);
    mAcquiredAppsInfo.insert(request.mCtiHandlerPid);
    sendAcquireRes(request, true, nullptr);
}

void DeviceEventRouterImpl::fail_acquireReq(DeviceObjectCall& c)
{
    traceInvalidState("fail_acquireReq");
    sendAcquireRes(static_cast<AcquireDeviceReq&>(*c.signal), false, nullptr);
}

void DeviceEventRouterImpl::sendAcquireRes(const AcquireDeviceReq& request, bool success,
                                           const DbSimpleDeviceServerRes* failedRead)
{
    const DbDeviceInfoStatic& st = mDbDevInfoStatic;
    const DbDeviceInfoDynamic& dy = mDbDevInfoDynamic;
    AcquireDeviceRes res;
    res.mRequestId = request.mRequestId;
    res.mDeviceGroup = request.mDeviceGroup;
    res.mEMTypes = request.mEMTypes;
    res.mDeviceName = mDeviceName;
    res.mDeviceType = failedRead ? failedRead->mDeviceType : st.mDeviceType;
    res.mDeviceTypeName = failedRead ? failedRead->mDeviceTypeName : CCtiApiLineDirName(st.mDeviceTypeName);
    res.mDbDeviceId = st.mDeviceId;
    res.mLocalHandle = kNullHandle;
    res.mHotelingFlag = dy.mHotelingAllowed;
    res.mLoginUserId = dy.mLoginUserId;
    res.mDeviceLocale = dy.mDeviceLocale;
    res.mAltScript = dy.mAltScript;
    res.mOutboundCallRollOverMode = dy.mOutboundCallRollOverMode;
    res.mbBIBEnabled = dy.mbBIBEnabled;
    res.mbIsVisitingDevice = st.mbIsVisitingDevice;
    res.mDevicePkId = st.mDevicePKID;
    res.mIpAddrMode = st.mDeviceConfigIpAddrMode;
    res.mAcquireResult = success ? 0 : kAcquireFailed;
    res.mProtocol = success ? st.mProtocol : 0;
    res.mCtiControl = success ? dy.mCtiControl : 1;
    res.mDNDOption = success ? dy.mDNDOption : 0;
    res.mbDeviceRestricted = success ? dy.mbDeviceRestricted : false;
    res.mCtiDeviceSupportsFeature = failedRead ? failedRead->mSupportsFeature : st.mSupportsFeature;
    send(res, request.mSenderPid);
}

bool DeviceEventRouterImpl::dbSimpleDeviceServerRes(DbSimpleDeviceServerRes& answer)
{
    printSDLTraceInfo(devtrace::kInfo, "dbSimpleDeviceServerRes", "deviceName=%s (mState=%d)", mDeviceName.c_str(),
                      static_cast<int>(mState));
    DeviceObjectCall c{&answer, "dbSimpleDeviceServerRes"};
    c.result = true;
    dispatch(opDbSimpleDeviceServerRes, c);
    return c.result;
}

void DeviceEventRouterImpl::invalid_dbSimpleDeviceServerRes(DeviceObjectCall& c)
{
    traceInvalidState(c.operation);
    c.result = true;
}

void DeviceEventRouterImpl::gettingConfig_dbSimpleDeviceServerRes(DeviceObjectCall& c)
{
    auto& answer = static_cast<DbSimpleDeviceServerRes&>(*c.signal);
    if (answer.mRC) {
        updateDeviceStaticAndDynamicInfo(answer);
        printSDLTraceInfo(devtrace::kInfo, c.operation, "mDeviceName=%s  mbDeviceRestricted=%d sfeats=%x ",
                          mDeviceName.c_str(), mDbDevInfoDynamic.mbDeviceRestricted ? 1 : 0,
                          mDbDevInfoStatic.mSupportsFeature);
        for (const AcquireDeviceReq& request : mPendingAcquireReqs.get()) {
            mAcquiredAppsInfo.insert(request.mCtiHandlerPid);
            sendAcquireRes(request, true, nullptr);
        }
        mState = DERState_ready;
        mPendingAcquireReqs.clear();
        c.result = true;
        return;
    }
    printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s query failed", mDeviceName.c_str());
    for (const AcquireDeviceReq& request : mPendingAcquireReqs.get()) sendAcquireRes(request, false, &answer);
    mState = DERState_start;
    printSDLTraceInfo(devtrace::kInfo, c.operation,
                      "can delete DER as acquire was not successful State=%d :  (deviceName=%s):", 0,
                      mDeviceName.c_str());
    mPendingAcquireReqs.clear();
    c.result = false;
}

void DeviceEventRouterImpl::ready_dbSimpleDeviceServerRes(DeviceObjectCall& c)
{
    updateDeviceStaticAndDynamicInfo(static_cast<DbSimpleDeviceServerRes&>(*c.signal));
    c.result = true;
}

void DeviceEventRouterImpl::updateDeviceStaticAndDynamicInfo(const DbSimpleDeviceServerRes& a)
{
    if (!a.mRC) return;
    DbDeviceInfoStatic& st = mDbDevInfoStatic;
    DbDeviceInfoDynamic& dy = mDbDevInfoDynamic;
    st.mDeviceType = a.mDeviceType;
    st.mDeviceTypeName = a.mDeviceTypeName;
    st.mDeviceId = a.mDeviceId;
    st.mProtocol = static_cast<uint32_t>(a.mProtocol);
    st.mSupportsFeature = a.mSupportsFeature;
    st.mbIsVisitingDevice = a.mbIsVisitingDevice;
    st.mDeviceVTXClass = static_cast<uint32_t>(a.mDeviceVTXClass);
    st.mDevicePKID = a.mDevicePKID;
    st.mDeviceConfigIpAddrMode = a.mIpAddrMode;
    dy.mDeviceLocale = static_cast<uint32_t>(a.mDeviceLocale);
    dy.mAltScript = a.mAltScript;
    dy.mDNDOption = static_cast<uint32_t>(a.mDNDOption);
    dy.mbDeviceRestricted = a.mbDeviceRestricted;
    dy.mOutboundCallRollOverMode = static_cast<uint32_t>(a.mOutboundCallRollOverMode);
    dy.mbBIBEnabled = a.mbBIBEnabled;
    dy.mLoginUserId = a.mLoginUserId;
    dy.mDNDStatus = a.mDNDStatus;
    dy.mProfilePkid = a.mProfilePkid;
    dy.mHotelingAllowed = a.mbHotelingFlag;
    for (size_t i = 0; i < 5 && i < kCtiPoolNodes; ++i) dy.mServerNodeIds[i] = a.mNodeId[i];
    dy.mbIntercomConfigured = a.mbInt;
}

bool DeviceEventRouterImpl::deAcquireDevice(DeAcquireDeviceReq& request)
{
    printSDLTraceInfo(devtrace::kInfo, "deAcquireDevice", "deviceName=%s (mState=%d)", mDeviceName.c_str(),
                      static_cast<int>(mState));
    DeviceObjectCall c{&request, "deAcquireDevice"};
    dispatch(opDeAcquireDevice, c);
    return c.result;
}

void DeviceEventRouterImpl::star_deAcquireDevice(DeviceObjectCall& c)
{
    printObjectInfo("star_deAcquireDevice", "star_deAcquireDeviceReq");
    auto& request = static_cast<DeAcquireDeviceReq&>(*c.signal);
    auto it = mAcquiredAppsInfo.find(request.mCtiHandlerPid);
    if (it == mAcquiredAppsInfo.end()) {
        printSDLTraceError("star_deAcquireDevice",
                           "Device is not acquired by this ctihandler, State=%d :  (deviceName=%s):",
                           static_cast<int>(mState), mDeviceName.c_str());
        c.result = false;
        return;
    }
    mAcquiredAppsInfo.erase(it);
    if (!mAcquiredAppsInfo.empty()) {
        printSDLTraceInfo(devtrace::kInfo, "star_deAcquireDevice",
                          "Device is not DeAcquired  Number of AcquiredPID = %d, State=%d :  (deviceName=%s):",
                          static_cast<int>(mAcquiredAppsInfo.size()), static_cast<int>(mState), mDeviceName.c_str());
        c.result = false;
        return;
    }
    printSDLTraceInfo(devtrace::kInfo, "star_deAcquireDevice",
                      "deleting DER: State=%d mAcquiredAppsInfo is empty:  (deviceName=%s):", static_cast<int>(mState),
                      mDeviceName.c_str());
    c.result = true;
}

// ------------------------------------------------------------ configuration notices

void DeviceEventRouterImpl::deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify& notice)
{
    printObjectInfo("dbDeviceConfigurationChanged", "CtiDbDeviceConfigurationChangeNotify");
    printSDLTraceInfo(devtrace::kError, "deviceConfigurationChanged", "devConfig changed deviceName=%s - : (mState=%d)",
                      mDeviceName.c_str(), static_cast<int>(mState));
    for (const SdlProcessId& pid : mAcquiredAppsInfo) {
        printSDLTraceInfo(devtrace::kError, "deviceConfigurationChanged",
                          "fwding to ctihandler deviceName=%s - : (mState=%d)", mDeviceName.c_str(),
                          static_cast<int>(mState));
        send(notice, pid);
    }
    mDbDevInfoDynamic.mOutboundCallRollOverMode = notice.mOutboundCallRollOverMode;
    mDbDevInfoDynamic.mbBIBEnabled = notice.mbBIBEnabled;
    mDbDevInfoStatic.mDeviceConfigIpAddrMode = static_cast<CtiIpAddrMode>(notice.mIpAddrMode);
    mDbDevInfoDynamic.mbDeviceRestricted = notice.mbDeviceRestricted;
}

void DeviceEventRouterImpl::devicePoolChanged(CtiDbDevicePoolChangeNotify& notice)
{
    printObjectInfo("devicePoolChanged", "CtiDbDevicePoolChangeNotify");
    for (size_t i = 0; i < 5 && i < kCtiMaxPoolNodes; ++i) mDbDevInfoDynamic.mServerNodeIds[i] = notice.mNodeIds[i];
}

void DeviceEventRouterImpl::deviceIntercomConfigured(CtiDbIntercomLineChangeNotify& notice)
{
    printObjectInfo("star_deviceIntercomConfigured", "CtiDbIntercomLineChangeNotify");
    printSDLTraceInfo(devtrace::kInfo, "deviceIntercomConfigured", "CALLED FROM DER, deviceName=%s, intercomConfigured=%d",
                      notice.mDeviceName.c_str(), notice.mIntercomAdded ? 1 : 0);
    mDbDevInfoDynamic.mbIntercomConfigured = notice.mIntercomAdded;
}

void DeviceEventRouterImpl::deviceIpAddrModeChanged(CtiIPAddrModeChangedNotify& notice)
{
    printObjectInfo("star_deviceIpAddrModeChanged", "CtiIPAddrModeChangedNotify");
    const auto mode = static_cast<CtiIpAddrMode>(notice.mIpAddrMode);
    if (mode == mDbDevInfoStatic.mDeviceConfigIpAddrMode) return;
    DeviceObjectCall c{&notice, "fwdDeviceNotifyToAllApps"};
    dispatch(opNotifyAllApps, c);
    mDbDevInfoStatic.mDeviceConfigIpAddrMode = mode;
}

void DeviceEventRouterImpl::deviceDeletedFromDb(CtiDeviceDeletedFromDbNotify& notice)
{
    printObjectInfo("deviceDeletedFromDb", "CtiDeviceDeletedFromDbNotify");
    DeviceObjectCall c{&notice, "fwdDeviceNotifyToAllApps"};
    dispatch(opNotifyAllApps, c);
}

void DeviceEventRouterImpl::star_fwdDeviceNotifyToAllApps(DeviceObjectCall& c) { toAcquirers(*c.signal); }

void DeviceEventRouterImpl::deviceEMLoginStatusChangeNotify(CtiDeviceEMLoginStatusChangeNotify& notice)
{
    toAcquirers(notice);
}

void DeviceEventRouterImpl::updateDeviceMultiMediaCapabilityNotify(CtiUpdateDeviceMultiMediaCapabilityInfoNotify& notice)
{
    toAcquirers(notice);
}

// ------------------------------------------------------------ applications and queries

void DeviceEventRouterImpl::addApplication(const CCtiApiDeviceHandle& handle, const DeviceEventFilterBitmap& filter,
                                           const SdlProcessId& clientPid)
{
    AppDeviceInfo& app = mOpenedDeviceInfo[handle];
    app.mDeviceFilterBitmap = filter;
    app.mClientPid = clientPid;
}

void DeviceEventRouterImpl::removeApplication(const CCtiApiDeviceHandle& handle)
{
    if (mOpenedDeviceInfo.erase(handle) != 0) return;
    printSDLTraceInfo(devtrace::kInfo, "removeApplication",
                      "State=%d could not find appDevHandle (%d|%d)in mOpenedDeviceInfo:", static_cast<int>(mState),
                      static_cast<int>(handle.mCtiHandlerId), static_cast<int>(handle.mApiDeviceId));
}

void DeviceEventRouterImpl::getConsolidatedFilter(DeviceEventFilterBitmap& out)
{
    out.clear();
    for (const auto& [handle, app] : mOpenedDeviceInfo)
        for (uint32_t b = 0; b < DEVICE_EVENT_FILTER_Maximum; ++b)
            if (app.mDeviceFilterBitmap.isOn(b)) out.set(b);
}

void DeviceEventRouterImpl::getApplicationFilter(const CCtiApiDeviceHandle& handle, DeviceEventFilterBitmap& out)
{
    auto it = mOpenedDeviceInfo.find(handle);
    if (it == mOpenedDeviceInfo.end()) {
        printSDLTraceError("updateApplicationFilter", "Could not find AppDeviceHandle (%d|%d) to get filter for",
                           static_cast<int>(handle.mCtiHandlerId), static_cast<int>(handle.mApiDeviceId));
        return;
    }
    out = it->second.mDeviceFilterBitmap;
}

void DeviceEventRouterImpl::updateApplicationFilter(const CCtiApiDeviceHandle& handle,
                                                    const DeviceEventFilterBitmap& filter)
{
    auto it = mOpenedDeviceInfo.find(handle);
    if (it == mOpenedDeviceInfo.end()) {
        printSDLTraceError("updateApplicationFilter", "Could not find AppDeviceHandle (%d|%d) to update filter for",
                           static_cast<int>(handle.mCtiHandlerId), static_cast<int>(handle.mApiDeviceId));
        return;
    }
    it->second.mDeviceFilterBitmap = filter;
}

void DeviceEventRouterImpl::getDeviceInfo(DbDeviceInfoStatic& s, DbDeviceInfoDynamic& d, DeviceEventFilterBitmap& filter)
{
    s = mDbDevInfoStatic;
    d = mDbDevInfoDynamic;
    getConsolidatedFilter(filter);
}

void DeviceEventRouterImpl::getDevicePoolInfo(uint32_t (&out)[5]) const
{
    for (size_t i = 0; i < 5; ++i) out[i] = mDbDevInfoDynamic.mServerNodeIds[i];
}

int DeviceEventRouterImpl::getDevicePoolInfo(uint32_t* out, int count) const
{
    if (count <= 0 || !out) return count <= 0 ? count : 0;
    const int n = count < 5 ? count : 5;
    for (int i = 0; i < n; ++i) out[i] = mDbDevInfoDynamic.mServerNodeIds[i];
    return n;
}

uint32_t DeviceEventRouterImpl::getNextAsyncID()
{
    sNextAsyncID = MmmanService::getNextAsyncID();
    return sNextAsyncID;
}
