// The requests both party objects relay to the station alike, their
// answers on the road back, and the requests still waiting for one: the
// time-out answer a silent station's request is given.

#include "db/MmmanService.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DevicePartyCore.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

int w(CTI_ULONG v) { return static_cast<int>(v); }

}  // namespace

// ------------------------------------------------------------ shared request handlers

void DevicePartyCore::ready_DeviceGetDeviceStateReq(DeviceGetDeviceStateReq& request)
{
    DeviceGetDeviceStateRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mDeviceState = mDSSDeviceState;
    res.mResult = 0;
    send(res, request.mSenderPid);
}

void DevicePartyCore::ready_deviceGetDNDOptionReq(CtiDeviceGetDNDOptionReq& request)
{
    CtiDeviceGetDNDOptionRes res;
    res.mAsyncResp = request.mAsyncResp;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mDNDOption = router() ? router()->mDbDevInfoDynamic.mDNDOption : 0;
    const bool dnd = router() && (router()->mDbDevInfoStatic.mSupportsFeature & kDeviceFeatureDnd);
    res.mResult = dnd ? 0u : static_cast<uint32_t>(CTIERR_COMMAND_NOT_IMPLEMENTED_ON_DEVICE);
    send(res, request.mSenderPid);
}

void DevicePartyCore::ready_setDeviceDNDStatusReq(CtiDeviceDNDSetReq& request)
{
    const bool dnd = router() && (router()->mDbDevInfoStatic.mSupportsFeature & kDeviceFeatureDnd);
    if (!dnd) {
        CtiDeviceDNDSetRes res;
        res.mAsyncResp = request.mAsyncResp;
        res.mDeviceHandle = request.mDeviceHandle;
        res.mResult = CTIERR_COMMAND_NOT_IMPLEMENTED_ON_DEVICE;
        send(res, request.mSenderPid);
        return;
    }
    relay(request, CtiDeviceDNDSetRes());
}

void DevicePartyCore::ready_setDeviceDNDStatusRes(CtiDeviceDNDSetRes& answer)
{
    answerRoad(answer, "ready_setDeviceDNDStatusRes",
               "deviceName=%s  - OpenedDevice object not found AppDeviceHandle=%d|%d");
}

void DevicePartyCore::ready_updateDeviceHuntLogStatusRequest(CtiDeviceHuntLogStatusUpdateRequest& request)
{
    relay(request, CtiDeviceHuntLogStatusUpdateResponse());
}

void DevicePartyCore::ready_updateDeviceHuntLogStatusResp(CtiDeviceHuntLogStatusUpdateResponse& answer)
{
    answerRoad(answer, "ready_updateDeviceHuntLogStatusResponse",
               "deviceName=%s  - OpenedDevice object not found AppDeviceHandle=%d|%d");
}

void DevicePartyCore::ready_getSnapshotReq(CtiDeviceGetSnapshotReq& request)
{
    if (!isOpen(request.mDeviceHandle)) {
        CtiDeviceGetSnapshotRes res;
        res.mAsyncResp = request.mAsyncResp;
        res.mDeviceHandle = request.mDeviceHandle;
        res.mReturnCode = static_cast<int32_t>(CTIERR_ILLEGAL_HANDLE);
        send(res, request.mSenderPid);
        return;
    }
    // The station answers, and sends the snapshot notices, under the
    // device's local handle, by which the manager finds this object.
    relayOpen(request);
}

void DevicePartyCore::ready_getSnapshotRes(CtiDeviceGetSnapshotRes& answer)
{
    answerRoad(answer, "star_getSnapshotRes", "devcieName=%s - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d");
}

// ------------------------------------------------------------ pending requests

void DevicePartyCore::addOutStandingReq(uint32_t requestType, const CCtiApiDeviceHandle& appHandle,
                                        uint32_t appRequestId, uint32_t localRequestId)
{
    mOutstandingDeviceRequests.insert_or_assign(
        localRequestId, CtiDeviceRequest(requestType, mpDeviceLineMgr->process(), appHandle, appRequestId,
                                         localRequestId, ctiRequestTimeoutMs(), true, CCtiApiDeviceName()));
}

bool DevicePartyCore::getOutStandingReq(uint32_t localRequestId, CtiDeviceRequest& out) const
{
    auto it = mOutstandingDeviceRequests.find(localRequestId);
    if (it == mOutstandingDeviceRequests.end()) return false;
    out = it->second;
    return true;
}

void DevicePartyCore::cleanupOutStandingRequest(uint32_t localRequestId)
{
    if (stopRequestTimer(mpDeviceLineMgr->process(), localRequestId))
        printSDLTraceInfo(devtrace::kInfo, "cleanupOutStandingRequest", "deviceName=%s Stoping timer for SyncId %d",
                          mDeviceName.c_str(), static_cast<int>(localRequestId));
    else
        printSDLTraceInfo(devtrace::kInfo, "cleanupOutStandingRequest", "deviceName=%s SequenceNumber=%d",
                          mDeviceName.c_str(), static_cast<int>(localRequestId));
    mOutstandingDeviceRequests.erase(localRequestId);
}

namespace {

// The answer a silent station's request is given: the result says it timed
// out, the ids are the local ones the station would have answered with.
template <class Answer>
Answer timedOut(uint32_t localId, const CCtiApiDeviceHandle& localHandle)
{
    Answer a;
    a.mAsyncResp = localId;
    a.mDeviceHandle = localHandle;
    a.mResult = CTIERR_TIMEOUT;
    return a;
}

}  // namespace

void DevicePartyCore::requestTimer(CtiRequestTimer& timer)
{
    printSDLTraceInfo(devtrace::kInfo, "requestTimer",
                      "CtiRequestTimer Timer Expired - deviceName=%s ctiCommandCode = %d, mAsyncResponse = %d "
                      "TotalOutStandingDeviceReq = %d",
                      mDeviceName.c_str(), static_cast<int>(timer.mCtiCommandCode), static_cast<int>(timer.mAsyncResp),
                      static_cast<int>(mOutstandingDeviceRequests.size()));
    const uint32_t localId = timer.mUserDefined;
    if (!mOutstandingDeviceRequests.contains(localId)) return;
    const uint32_t type = timer.mCtiCommandCode;
    const CCtiApiDeviceHandle& app = timer.mDeviceHandle;
    auto timedOutLine = [&](const char* text) {
        printSDLTraceInfo(devtrace::kInfo, "requestTimer", text, mDeviceName.c_str(), w(app.mCtiHandlerId),
                          w(app.mApiDeviceId));
    };
    if (type == CtiDeviceEnableSoftKeyReq::myType.id) {
        timedOutLine("deviceName=%s CtiDeviceEnableSoftkeyReq timedout for AppDeviceHandle %d|%d");
        cleanupOutStandingRequest(localId);
    } else if (type == CtiDeviceDataPassThroughReq::myType.id) {
        CtiDeviceDataPassThroughResp a = timedOut<CtiDeviceDataPassThroughResp>(localId, mLocalHandle);
        a.mDeviceDataSize = 0;
        sendToOwner(a);
        timedOutLine("deviceName=%s CtiDeviceDataPassThroughReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceDisplayStringReq::myType.id) {
        sendToOwner(timedOut<CtiDeviceDisplayStringRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s  CtiDeviceDisplayStringReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiSetLampReq::myType.id) {
        sendToOwner(timedOut<CtiSetLampRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s CtiSetLampReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceDisableSoftKeyReq::myType.id) {
        sendToOwner(timedOut<CtiDeviceDisableSoftKeyRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s  CtiDeviceDisableSoftKeyReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceSetRTPForCallReq::myType.id) {
        sendToOwner(timedOut<CtiDeviceSetRTPForCallRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s CtiDeviceSetRTPForCallReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceSetGetPortSupportReq::myType.id) {
        CtiDeviceSetGetPortSupportRes a = timedOut<CtiDeviceSetGetPortSupportRes>(localId, mLocalHandle);
        a.mbGetPortEnabled = false;
        sendToOwner(a);
        timedOutLine("deviceName=%s CtiDeviceSetGetPortSupportReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceDNDSetReq::myType.id) {
        sendToOwner(timedOut<CtiDeviceDNDSetRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s CtiDeviceDNDSetReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiUpdateDeviceFilterBitmapReq::myType.id) {
        sendToOwner(timedOut<CtiUpdateDeviceFilterBitmapRes>(localId, mLocalHandle));
        timedOutLine("deviceName=%s CtiUpdateDeviceFilterBitmapReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceGetSnapshotReq::myType.id) {
        CtiDeviceGetSnapshotRes a;
        a.mAsyncResp = localId;
        a.mDeviceHandle = mLocalHandle;
        a.mReturnCode = static_cast<int32_t>(CTIERR_TIMEOUT);
        sendToOwner(a);
        timedOutLine("deviceName=%s CtiDeviceGetSnapshotReq timedout for AppDeviceHandle %d|%d");
    } else if (type == CtiDeviceHuntLogStatusUpdateRequest::myType.id) {
        // The client waits for this answer as for the others.
        sendToOwner(timedOut<CtiDeviceHuntLogStatusUpdateResponse>(localId, mLocalHandle));
        timedOutLine("deviceName=%s CtiDeviceHuntLogStatusUpdateRequest timedout for AppDeviceHandle %d|%d");
    } else {
        cleanupOutStandingRequest(localId);
    }
}

// ------------------------------------------------------------ shared requests of both kinds

void DevicePartyCore::serveShared(SdlSignal& s)
{
    const uint32_t id = s.mSignalId;
    if (id == DeviceGetDeviceStateReq::myType.id) ready_DeviceGetDeviceStateReq(static_cast<DeviceGetDeviceStateReq&>(s));
    else if (id == CtiDeviceDNDSetReq::myType.id) ready_setDeviceDNDStatusReq(static_cast<CtiDeviceDNDSetReq&>(s));
    else if (id == CtiDeviceGetDNDOptionReq::myType.id)
        ready_deviceGetDNDOptionReq(static_cast<CtiDeviceGetDNDOptionReq&>(s));
    else if (id == CtiDeviceHuntLogStatusUpdateRequest::myType.id)
        ready_updateDeviceHuntLogStatusRequest(static_cast<CtiDeviceHuntLogStatusUpdateRequest&>(s));
    else if (id == CtiDeviceGetSnapshotReq::myType.id) ready_getSnapshotReq(static_cast<CtiDeviceGetSnapshotReq&>(s));
}

void DevicePartyCore::refuseNotReady(SdlSignal& s)
{
    const uint32_t id = s.mSignalId;
    if (id == DeviceGetDeviceStateReq::myType.id) {
        DeviceGetDeviceStateRes a;
        a.mDeviceState = Device_Unknown;
        refuse(static_cast<DeviceGetDeviceStateReq&>(s), a, CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    } else if (id == CtiDeviceDNDSetReq::myType.id) {
        refuse(static_cast<CtiDeviceDNDSetReq&>(s), CtiDeviceDNDSetRes(), CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    } else if (id == CtiDeviceGetDNDOptionReq::myType.id) {
        CtiDeviceGetDNDOptionRes a;
        a.mDNDOption = router() ? router()->mDbDevInfoDynamic.mDNDOption : 0;
        refuse(static_cast<CtiDeviceGetDNDOptionReq&>(s), a, CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    } else if (id == CtiDeviceHuntLogStatusUpdateRequest::myType.id) {
        refuse(static_cast<CtiDeviceHuntLogStatusUpdateRequest&>(s), CtiDeviceHuntLogStatusUpdateResponse(),
               CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
    } else if (id == CtiDeviceGetSnapshotReq::myType.id) {
        // The snapshot's answer carries its result as a return code.
        auto& q = static_cast<CtiDeviceGetSnapshotReq&>(s);
        CtiDeviceGetSnapshotRes a;
        a.mAsyncResp = q.mAsyncResp;
        a.mDeviceHandle = q.mDeviceHandle;
        a.mReturnCode = static_cast<int32_t>(CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE);
        send(a, q.mSenderPid);
    }
}

bool DevicePartyCore::answerShared(SdlSignal& s)
{
    const uint32_t id = s.mSignalId;
    if (id == CtiDeviceDNDSetRes::myType.id) ready_setDeviceDNDStatusRes(static_cast<CtiDeviceDNDSetRes&>(s));
    else if (id == CtiDeviceHuntLogStatusUpdateResponse::myType.id)
        ready_updateDeviceHuntLogStatusResp(static_cast<CtiDeviceHuntLogStatusUpdateResponse&>(s));
    else if (id == CtiDeviceGetSnapshotRes::myType.id) ready_getSnapshotRes(static_cast<CtiDeviceGetSnapshotRes&>(s));
    else return false;
    return true;
}
