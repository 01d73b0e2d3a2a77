// The station's side of either party object: the open and close requests
// it is sent, its answers taken, the device's state, the notices of
// service, and the soft keys of the applications.

#include <vector>

#include "db/MmmanService.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DevicePartyCore.h"

namespace {

// Builds the signals between a party object and the station that holds its device, and turns the
// station's answers into notices for the applications. An answered open passes through
// stationAnswered, which records the device state, and then stationOpened, which records the
// station and sends the in-service notice reporting that state. The per-application mState in
// mOpenedDeviceInfo keeps an application from being told twice: 0 means the notice is still due, 1
// means it was sent. mOpenedDeviceStationPid gives sendCleanupHandles its node, so forgetStation
// must come after it.
int w(CTI_ULONG v) { return static_cast<int>(v); }
constexpr uint32_t kOpenRetries = 3;

}  // namespace

// ------------------------------------------------------------ the station's dialogue

CtiDeviceOpenDeviceReq DevicePartyCore::stationOpenRequest(CtiDeviceOpenRequestType requestType, uint32_t terminateMedia)
{
    // Only builds the request: sending it and noting the pending node are left to the caller.
    // Without a router the static info keeps its default values, and so do the device type and
    // class copied from it.
    DbDeviceInfoStatic st;
    if (router()) router()->getDeviceInfoStatic(st);
    CtiDeviceOpenDeviceReq req;
    // The station gets one filter for the whole device, made from the consolidated filter, not one
    // per application. A change after this point needs a filter update of its own.
    req.mFilterBitmap = toStationFilter(calculateUpdatedFilterBitMap(consolidatedFilter()));
    req.mAsyncResp = getNextAsyncID();
    req.mCtiInterface = mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mLocalHandle;
    req.mDeviceName = mDeviceName;
    req.mDeviceType = st.mDeviceType;
    req.mVtxClass = st.mDeviceVTXClass;
    req.mTerminateMedia = terminateMedia;
    req.mRequestType = requestType;
    req.mRequestTimeout = static_cast<uint32_t>(ctiRequestTimeoutMs());
    addApplicationIds(req);
    req.mSoftKeyApplicationID = 0;
    return req;
}

void DevicePartyCore::sendCloseToStation(uint32_t node, const char* method)
{
    // The node comes from the caller and not from mOpenedDeviceStationPid, so a close can also go
    // to a node whose open has not been answered yet.
    CtiDeviceCloseDeviceReq req;
    req.mAsyncResp = getNextAsyncID();
    req.mCtiInterface = mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mLocalHandle;
    req.mbCloseImmediate = true;
    req.mDeviceCloseReason = 0;
    sendToRegistrar(req, node, method);
}

void DevicePartyCore::stationAnswered(const CtiDeviceOpenDeviceRes& answer)
{
    // The answer ends the wait on that node. The state is stored here because sendInServiceNotify
    // reads mDSSDeviceState, so this must run before stationOpened for the applications to get the
    // state of this answer.
    mPendingDeviceOpenCloseNodeId = 0;
    mDSSDeviceState = answer.mDSSDeviceState;
}

void DevicePartyCore::stationOpened(const CtiDeviceOpenDeviceRes& answer, const char* method)
{
    // A successful open resets the retry count, so a later open has its full number of tries
    // again.
    mOpenedDeviceStationPid = answer.mStationPid;
    mOpenRetryCounter = 0;
    // The encoding must reach the router before the notice is built, since
    // createDeviceInServiceNotify reads it back from mDbDevInfoDynamic.
    if (router()) router()->mDbDevInfoDynamic.mDeviceEnc = answer.mEncodingType;
    CtiDeviceInServiceNotify notice = createDeviceInServiceNotify();
    sendInServiceNotify(notice, method);
    // The filter may have changed while the open was under way, for example when one of several
    // applications closed; the station then still holds the filter of the open request. The update
    // goes out now, unless another one is already pending.
    if (mFilterUpdateNeeded && mPendingFilterUpdate == 0) createAndSendUpdateDeviceFilterReq();
}

DevicePartyCore::OpenRetry DevicePartyCore::nextOpenRetry()
{
    // With kOpenRetries at 3, the first three calls count up to 1, 2 and 3 and return again. The
    // fourth finds 3 and returns giveUp without counting on, so the counter stays at 3 until
    // stationOpened sets it back to 0.
    if (mOpenRetryCounter < kOpenRetries) {
        ++mOpenRetryCounter;
        return OpenRetry::again;
    }
    return mOpenRetryCounter == kOpenRetries ? OpenRetry::giveUp : OpenRetry::none;
}

void DevicePartyCore::forgetStation()
{
    // Clears both pending nodes along with the station, so nothing still counts as awaited from
    // it. The device state falls back to idle, which is what an in-service notice would report
    // until a new state arrives.
    mOpenedDeviceStationPid = SdlProcessId();
    mDSSDeviceState = Device_Idle;
    mPendingDeviceOpenCloseNodeId = 0;
    mPendingDeviceCloseNodeId = 0;
}

void DevicePartyCore::sendCleanupHandles(const char* method)
{
    // Addressed through the recorded station process, so the call has to come before forgetStation
    // resets it.
    CtiCleanupHandlesReq req;
    req.mDeviceHandle = mLocalHandle;
    sendToRegistrar(req, mOpenedDeviceStationPid.nodeId(), method);
}

// ------------------------------------------------------------ device state and service

void DevicePartyCore::reportDeviceStateChangedNotifyToDER(CtiDeviceStateChangedNotify& notice)
{
    // Stored even when there is no router, because the in-service notices send this value to
    // applications that are told later.
    mDSSDeviceState = notice.deviceState;
    if (router()) router()->deviceStateChangedNotify(notice);
}

CtiDeviceInServiceNotify DevicePartyCore::createDeviceInServiceNotify()
{
    CtiDeviceInServiceNotify n;
    n.deviceHandle = mLocalHandle;
    n.deviceName = mDeviceName;
    // Without a router the notice carries just the handle and the name; the other fields keep
    // their defaults.
    if (router()) {
        const DbDeviceInfoDynamic& d = router()->mDbDevInfoDynamic;
        n.mEncodingType = d.mDeviceEnc;
        n.mDeviceLocale = d.mDeviceLocale;
        n.mAltScript = d.mAltScript;
        n.mDNDStatus = d.mDNDStatus;
        n.mDNDOption = d.mDNDOption;
    }
    return n;
}

void DevicePartyCore::sendInServiceNotify(CtiDeviceInServiceNotify& notice, const char* method)
{
    printSDLTraceInfo(devtrace::kInfo, method, "%s: deviceName=%s Sending DeviceInServiceNotity to all applications",
                      method, mDeviceName.c_str());
    notice.deviceHandle = mLocalHandle;
    // The handles are collected first and looked up again in the loop, so an entry that goes away
    // while notices are being sent is skipped and no iterator is left dangling.
    std::vector<CCtiApiDeviceHandle> handles;
    for (auto& [handle, entry] : mOpenedDeviceInfo)
        if (entry.mState == 0) handles.push_back(handle);
    for (const CCtiApiDeviceHandle& handle : handles) {
        auto it = mOpenedDeviceInfo.find(handle);
        if (it == mOpenedDeviceInfo.end()) continue;
        notice.appDeviceHandle = handle;
        // Marked before sending, so a call that comes back here during the send finds 1 and does
        // not repeat the notice.
        it->second.mState = 1;
        sendToOwner(notice);
        // The current device state follows the in-service notice directly and goes to this
        // application alone, so it starts from a known state.
        CtiDeviceStateChangedNotify state;
        state.deviceState = static_cast<CtiDeviceState>(mDSSDeviceState);
        if (router()) router()->deviceStateChangedNotify(state, handle);
        if (!isDeviceCTIPortOrRP() && !isDeviceCTIRD()) sendEnableSoftKeyRequest(handle);
    }
}

void DevicePartyCore::sendInServiceNotify(const CCtiApiDeviceHandle& appHandle, const char* method)
{
    auto it = mOpenedDeviceInfo.find(appHandle);
    // An unknown handle and an application already told both end here silently, so a repeated call
    // does no harm.
    if (it == mOpenedDeviceInfo.end() || it->second.mState == 1) return;
    CtiDeviceInServiceNotify notice = createDeviceInServiceNotify();
    notice.appDeviceHandle = appHandle;
    it->second.mState = 1;
    sendToOwner(notice);
    CtiDeviceStateChangedNotify state;
    state.deviceState = static_cast<CtiDeviceState>(mDSSDeviceState);
    if (router()) router()->deviceStateChangedNotify(state, appHandle);
    printSDLTraceInfo(devtrace::kInfo, method,
                      "%s: deviceName=%s Sending InServiceNotify to OpenedDeviceInfo with AppDevieHandle %d|%d", method,
                      mDeviceName.c_str(), w(appHandle.mCtiHandlerId), w(appHandle.mApiDeviceId));
    if (!isDeviceCTIPortOrRP() && !isDeviceCTIRD()) sendEnableSoftKeyRequest(appHandle);
}

void DevicePartyCore::sendDeviceOutOfServiceNotify(uint32_t reason)
{
    CtiDeviceOutOfServiceNotify n;
    n.deviceHandle = mLocalHandle;
    n.deviceName = mDeviceName;
    n.outOfServiceReason = static_cast<CtiOutOfServiceReason>(reason);
    if (DeviceEventRouter* r = router()) {
        // The router's state changes even when routerPasses holds the notices back, and the
        // party's own entries are set out of service with or without a router.
        r->mCurrentDeviceInServiceState = deviceISVState_OutOfService;
        if (routerPasses())
            for (const auto& [handle, app] : r->mOpenedDeviceInfo) {
                n.deviceHandle = handle;
                send(n, app.mClientPid);
            }
    }
    setOpenedDevicesOutOfService();
}

void DevicePartyCore::sendEnableSoftKeyRequest(const CCtiApiDeviceHandle& appHandle)
{
    auto it = mOpenedDeviceInfo.find(appHandle);
    if (it == mOpenedDeviceInfo.end()) {
        printSDLTraceInfo(devtrace::kInfo, "sendEnableSoftKeyRequest",
                          "deviceName=%s Could not find App Device Handle  App=%d|%d", mDeviceName.c_str(),
                          w(appHandle.mCtiHandlerId), w(appHandle.mApiDeviceId));
        return;
    }
    // An id of 0 means the application has no soft key to enable, so nothing is sent or filed.
    if (it->second.mSoftKeyID == 0) return;
    CtiDeviceEnableSoftKeyReq req;
    req.mAsyncResp = getNextAsyncID();
    req.mDeviceHandle = mLocalHandle;
    req.mApplicationID = it->second.mSoftKeyID;
    // Filed before it is sent, so the station's answer finds the outstanding request. It is filed
    // under the application's handle, which leads the answer back to that application.
    addOutStandingReq(CtiDeviceEnableSoftKeyReq::myType.id, appHandle, req.mAsyncResp, req.mAsyncResp);
    sendToStation(req);
}

void DevicePartyCore::sendDisableSoftKeyReq(uint32_t applicationId)
{
    if (applicationId == 0) return;
    CtiDeviceDisableSoftKeyReq req;
    req.mAsyncResp = getNextAsyncID();
    req.mDeviceHandle = mLocalHandle;
    req.mApplicationID = applicationId;
    // Filed under the device's local handle, unlike the enable request: this is sent while an
    // application is closing, and its entry may be gone when the answer comes.
    addOutStandingReq(CtiDeviceDisableSoftKeyReq::myType.id, mLocalHandle, req.mAsyncResp, req.mAsyncResp);
    sendToStation(req);
    printSDLTraceInfo(devtrace::kInfo, "sendDisableSoftKeyReq",
                      "deviceName=%s  Sending CtiDeviceDisableSoftKeyReq for ApplicationID = %d", mDeviceName.c_str(),
                      static_cast<int>(applicationId));
}
