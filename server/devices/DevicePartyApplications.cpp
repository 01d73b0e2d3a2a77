// What an application asks of either party object alike: its open and its
// answer, its close, and the changes of its event filter.

#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DevicePartyCore.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

}  // namespace

bool DevicePartyCore::isSystemUser(const CCtiApiLoginUserId& user)
{
    return user == L"DVNQRTSysUser" || user == L"DVNQRTSecureSysUser";
}

bool DevicePartyCore::checkOpen(CtiDeviceOpenDeviceReq& request, bool systemUsersPassRestriction, const char* checker,
                                const char* where)
{
    const CCtiApiDeviceHandle existing = getOpenedDevice(request.mCtiInterface);
    if (!(existing == CCtiApiDeviceHandle())) {
        request.mDeviceHandle = existing;
        failOpen(request, CTIERR_DEVICE_ALREADY_OPENED, checker, where);
        return false;
    }
    const bool restricted = router() && router()->mDbDevInfoDynamic.mbDeviceRestricted;
    if (restricted && !(systemUsersPassRestriction && isSystemUser(request.mAppLoginUserId))) {
        failOpen(request, CTIERR_DEVICE_RESTRICTED, checker, where);
        return false;
    }
    return true;
}

void DevicePartyCore::failOpen(const CtiDeviceOpenDeviceReq& request, uint32_t error, const char* checker,
                               const char* where)
{
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mRequestType = request.mRequestType;
    res.mCtiInterface = mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = request.mDeviceHandle;
    res.mDeviceName = request.mDeviceName;
    res.mDeviceType = request.mDeviceType;
    res.mStationPid = mOpenedDeviceStationPid;
    res.mOpenResult = error;
    res.mEncodingType = router() ? router()->mDbDevInfoDynamic.mDeviceEnc : 0;
    send(res, request.mSenderPid);
    printSDLTraceError(checker, "%s deviceName=%s Sending CtiDeviceOpenDeviceRes (Seq#=%d error=0x%x)", where,
                       mDeviceName.c_str(), static_cast<int>(request.mAsyncResp), error);
}

CCtiApiDeviceHandle DevicePartyCore::openApplication(const CtiDeviceOpenDeviceReq& request, const char* method)
{
    const CCtiApiDeviceHandle handle = createOpenedDeviceInfo(request);
    DeviceEventRouter* r = router();
    if (r) r->addApplication(handle, fromStationFilter(request.mFilterBitmap), request.mCtiInterface);
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mRequestType = request.mRequestType;
    res.mCtiInterface = mpDeviceLineMgr->process().processId();
    res.mDeviceHandle = handle;
    res.mDeviceName = mDeviceName;
    res.mDeviceType = r ? r->mDbDevInfoStatic.mDeviceType : 0;
    res.mOpenResult = 0;
    res.mEncodingType = r ? r->mDbDevInfoDynamic.mDeviceEnc : 0;
    res.mDNDOption = r ? r->mDbDevInfoDynamic.mDNDOption : 0;
    send(res, request.mSenderPid);
    printSDLTraceInfo(devtrace::kInfo, method, "%s Sending CtiDeviceOpenDeviceRes to App (deviceName=%s)", method,
                      mDeviceName.c_str());
    return handle;
}

CCtiApiDeviceHandle DevicePartyCore::openWhileOpen(const CtiDeviceOpenDeviceReq& request, const char* method)
{
    const DeviceEventFilterBitmap before = consolidatedFilter();
    const CCtiApiDeviceHandle handle = openApplication(request, method);
    sendInServiceNotify(handle, method);
    if (filterChangedSince(before)) createAndSendUpdateDeviceFilterReq();
    return handle;
}

CCtiApiDeviceHandle DevicePartyCore::openWhileOpening(const CtiDeviceOpenDeviceReq& request, const char* method)
{
    const DeviceEventFilterBitmap before = consolidatedFilter();
    const CCtiApiDeviceHandle handle = openApplication(request, method);
    if (filterChangedSince(before)) mFilterUpdateNeeded = true;
    return handle;
}

void DevicePartyCore::answerClose(const CtiDeviceCloseDeviceReq& request, uint32_t result, const char* method)
{
    CtiDeviceCloseDeviceRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mTerminateProcess = false;
    res.mCloseResult = result;
    send(res, request.mSenderPid);
    if (result == 0)
        printSDLTraceInfo(devtrace::kInfo, method, "(%s) Sending CtiDeviceCloseDeviceRes DeviceName=%s(Seq#=%d)", method,
                          mDeviceName.c_str(), static_cast<int>(request.mAsyncResp));
    else
        printSDLTraceError(method, "(%s) Sending CtiDeviceCloseDeviceRes DeviceName=%s, (Seq#=%d error=0x%x)", method,
                           mDeviceName.c_str(), static_cast<int>(request.mAsyncResp), result);
}

bool DevicePartyCore::routerPasses() const
{
    const DeviceEventRouter* r = router();
    return r && (r->mState == DERState_ready || r->mState == DERState_gettingRegistrationStatus);
}

void DevicePartyCore::sendCloseNotice(const CCtiApiDeviceHandle& appHandle, uint32_t closeReason, bool single)
{
    if (!routerPasses()) return;
    auto it = router()->mOpenedDeviceInfo.find(appHandle);
    if (it == router()->mOpenedDeviceInfo.end()) return;
    CtiDeviceCloseNotify notice;
    notice.deviceHandle = appHandle;
    notice.closeReason = closeReason;
    notice.bSingle = single;
    send(notice, it->second.mClientPid);
}

// ------------------------------------------------------------ filter changes

bool DevicePartyCore::filterChangedSince(const DeviceEventFilterBitmap& before)
{
    return isConsolidatedFilterBitmapChanged(before, consolidatedFilter());
}

bool DevicePartyCore::filterUnchanged(const CtiUpdateDeviceFilterBitmapReq& request, bool traceAsError)
{
    DeviceEventFilterBitmap current;
    if (router()) router()->getApplicationFilter(request.mDeviceHandle, current);
    if (!(fromStationFilter(request.mDeviceFilterBitmap) == current)) return false;
    static constexpr const char* kText =
        "deviceName=%s Ignoring - No change in filter for OpenedDeviceInfo with AppDeviceHandle %d|%d";
    const CCtiApiDeviceHandle& h = request.mDeviceHandle;
    if (traceAsError)
        printSDLTraceError("updateDeviceFilterReq", kText, mDeviceName.c_str(), w(h.mCtiHandlerId), w(h.mApiDeviceId));
    else
        printSDLTraceInfo(devtrace::kInfo, "updateDeviceFilterReq", kText, mDeviceName.c_str(), w(h.mCtiHandlerId),
                          w(h.mApiDeviceId));
    return true;
}

void DevicePartyCore::filterAnswer(const CtiUpdateDeviceFilterBitmapReq& request)
{
    CtiUpdateDeviceFilterBitmapRes res;
    res.mDeviceFilterBitmap = request.mDeviceFilterBitmap;
    res.mResult = 0;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mAsyncResp = request.mAsyncResp;
    send(res, request.mSenderPid);
}

void DevicePartyCore::updateFilterAside(const CtiUpdateDeviceFilterBitmapReq& request)
{
    if (router()) router()->updateApplicationFilter(request.mDeviceHandle, fromStationFilter(request.mDeviceFilterBitmap));
    filterAnswer(request);
}

void DevicePartyCore::updateFilterWhileOpening(const CtiUpdateDeviceFilterBitmapReq& request)
{
    const DeviceEventFilterBitmap before = consolidatedFilter();
    if (router()) router()->updateApplicationFilter(request.mDeviceHandle, fromStationFilter(request.mDeviceFilterBitmap));
    if (filterChangedSince(before)) mFilterUpdateNeeded = true;
    filterAnswer(request);
}

void DevicePartyCore::updateFilterWhileOpen(CtiUpdateDeviceFilterBitmapReq& request)
{
    DeviceEventRouter* r = router();
    if (!r) {
        filterAnswer(request);
        return;
    }
    const CCtiApiDeviceHandle appHandle = request.mDeviceHandle;
    DeviceEventFilterBitmap oldFilter;
    r->getApplicationFilter(appHandle, oldFilter);
    const DeviceEventFilterBitmap newFilter = fromStationFilter(request.mDeviceFilterBitmap);
    const DeviceEventFilterBitmap before = consolidatedFilter();
    r->updateApplicationFilter(appHandle, newFilter);
    if (filterChangedSince(before)) sendUpdateDeviceFilterReq(request);
    else filterAnswer(request);
    sendStatusOnFilterChange(oldFilter, newFilter, appHandle);
}

void DevicePartyCore::filterAnswerRoad(CtiUpdateDeviceFilterBitmapRes& answer, const char* method,
                                       const char* missingEntryText, const char* sendingText)
{
    CtiDeviceRequest record;
    if (getOutStandingReq(answer.mAsyncResp, record) && router()) {
        const CCtiApiDeviceHandle app = record.getAppDeviceHandle();
        DeviceEventFilterBitmap own;
        router()->getApplicationFilter(app, own);
        answer.mDeviceFilterBitmap = toStationFilter(own);
        if (sendingText)
            printSDLTraceInfo(devtrace::kInfo, method, sendingText, mDeviceName.c_str(), w(app.mCtiHandlerId),
                              w(app.mApiDeviceId));
    }
    answerRoad(answer, method, missingEntryText);
}
