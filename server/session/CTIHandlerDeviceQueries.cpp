// The device information queries: all devices and lines in batches of
// single-device requests, one device and its lines, one device's
// information from the table, and a device's configuration from its
// router or, for a super provider, from "Db".

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"

namespace {
constexpr size_t kDevicesPerBatch = 100;
constexpr long kAllDevicesGuardMs = 500000;
}  // namespace

void CTIHandler::addDeviceQueryRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    passedOn.insert(DeviceGetConfigReq::myType.id);
    f.rows({
        R(ready(), CtiProviderGetAllDevicesAndLinesRequest::myType.id, &C::ready_CtiProviderGetAllDevicesAndLinesRequest),
        R(ready(), CtiProviderGetSingleDeviceAndLinesRequest::myType.id,
          &C::ready_CtiProviderGetSingleDeviceAndLinesRequest),
        R(ready(), CtiProviderGetSingleDeviceAndLinesResponse::myType.id,
          &C::ready_CtiProviderGetSingleDeviceAndLinesResponse),
        R(ready(), CtiGetAllDevicesAndLinesTimer::myType.id, &C::ready_CtiGetAllDevicesAndLinesTimer),
        R(ready(), CtiProviderGetSingleDeviceInfoReq::myType.id, &C::ready_CtiProviderGetSingleDeviceInfoReq),
        R(ready(), DeviceGetConfigReq::myType.id, &C::ready_DeviceGetConfigReq),
        R(ready(), DeviceGetConfigRes::myType.id, &C::ready_DeviceGetConfigRes),
        R(ready(), DbBridgeInfoRes::myType.id, &C::ready_DbBridgeInfoRes),
    });
}

uint32_t CTIHandler::notInTableResult() const
{
    return mCtiUserSettings.get().mbSuperProvider ? CTIERR_DEVICE_NOT_ACQUIRED : CTIERR_ACCESS_TO_DEVICE_DENIED;
}

// ---------------------------------------------------------------- all devices and lines

void CTIHandler::ready_CtiProviderGetAllDevicesAndLinesRequest(SdlSignal& s)
{
    const uint32_t requestId = static_cast<const CtiProviderGetAllDevicesAndLinesRequest&>(s).mRequestId;
    CCtiApiProviderGetAllDevicesAndLinesResponse response;
    response.mApiRequestID = requestId;
    response.mApiResult = mbAppUsingOldDeviceLineFetch ? CTIERR_OPERATION_NOT_ALLOWED
                          : mOutstandingDeviceLineInfoFetchReqCount != 0 ? CTIERR_REQUEST_ALREADY_PENDING
                                                                         : 0;
    OutputCtiMessage(response);
    if (response.mApiResult != 0) return;
    mCtiDeviceNameToAppDevices.forEach([&](const CCtiApiDeviceName& name, const AppDeviceInfo&) {
        mDeviceListForGetAllDevicesAndLinesReq.push_back(name);
    });
    if (mDeviceListForGetAllDevicesAndLinesReq.empty()) {
        sendAllDevicesAndLinesCompleted(requestId, 0);
        return;
    }
    mOutstandingGetAllDevicesAndLinesReqId = requestId;
    mOutstandingDeviceLineInfoFetchReqCount = 0;
    CtiGetAllDevicesAndLinesTimer guard;
    guard.mRequestId = requestId;
    startTimer(guard, kAllDevicesGuardMs);
    sendDeviceAndLineInfoFetchReq(requestId);
}

void CTIHandler::sendAllDevicesAndLinesCompleted(uint32_t requestId, uint32_t result)
{
    CCtiApiProviderGetAllDevicesAndLinesCompletedEvent event;
    event.mEventMsg.mRequestId = requestId;
    event.mEventMsg.mResult = result;
    OutputCtiMessage(event);
}

void CTIHandler::sendDeviceAndLineInfoFetchReq(uint32_t requestId)
{
    // A batch whose devices all left the table gets no answers: the next
    // batch goes at once, and an empty list ends the fetch.
    while (mOutstandingDeviceLineInfoFetchReqCount == 0) {
        if (mDeviceListForGetAllDevicesAndLinesReq.empty()) {
            CtiGetAllDevicesAndLinesTimer guard;
            if (activeTimer(guard)) stopTimer(guard);
            mOutstandingGetAllDevicesAndLinesReqId = 0;
            sendAllDevicesAndLinesCompleted(requestId, 0);
            return;
        }
        traceInfo(tracelevel::kInfo, "sendDeviceAndLineInfoFetchReq", " Begin : PendingCount = %d",
                  static_cast<int>(mDeviceListForGetAllDevicesAndLinesReq.size()));
        for (size_t taken = 0; taken < kDevicesPerBatch && !mDeviceListForGetAllDevicesAndLinesReq.empty(); ++taken) {
            const CCtiApiDeviceName name = mDeviceListForGetAllDevicesAndLinesReq.front();
            mDeviceListForGetAllDevicesAndLinesReq.pop_front();
            if (!mCtiDeviceNameToAppDevices.contains(name)) continue;
            CtiProviderGetSingleDeviceAndLinesRequest request;
            request.mRequestId = requestId;
            request.mDeviceName = name;
            request.mReqType = CtiDeviceAndLines_PartOfAll;
            output(request, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
            ++mOutstandingDeviceLineInfoFetchReqCount;
        }
    }
}

void CTIHandler::ready_CtiProviderGetSingleDeviceAndLinesResponse(SdlSignal& s)
{
    const CtiProviderGetSingleDeviceAndLinesResMsg& answer =
        static_cast<const CtiProviderGetSingleDeviceAndLinesResponse&>(s).mResMsg;
    if (answer.mReqType == CtiDeviceAndLines_Single) {
        CCtiApiProviderGetSingleDeviceAndLinesCompletedEvent event;
        event.mEventMsg.mRequestId = answer.mRequestId;
        event.mEventMsg.mResult = answer.mResult;
        OutputCtiMessage(event);
        return;
    }
    if (mOutstandingGetAllDevicesAndLinesReqId == 0 || answer.mRequestId != mOutstandingGetAllDevicesAndLinesReqId ||
        mOutstandingDeviceLineInfoFetchReqCount == 0)
        return;
    if (--mOutstandingDeviceLineInfoFetchReqCount == 0) sendDeviceAndLineInfoFetchReq(answer.mRequestId);
}

void CTIHandler::ready_CtiGetAllDevicesAndLinesTimer(SdlSignal& s)
{
    const uint32_t requestId = static_cast<const CtiGetAllDevicesAndLinesTimer&>(s).mRequestId;
    mOutstandingGetAllDevicesAndLinesReqId = 0;
    mOutstandingDeviceLineInfoFetchReqCount = 0;
    mDeviceListForGetAllDevicesAndLinesReq.clear();
    sendAllDevicesAndLinesCompleted(requestId, CTIERR_TIMEOUT);
}

// ---------------------------------------------------------------- one device

void CTIHandler::ready_CtiProviderGetSingleDeviceAndLinesRequest(SdlSignal& s)
{
    const auto& request = static_cast<const CtiProviderGetSingleDeviceAndLinesRequest&>(s);
    CCtiApiProviderGetSingleDeviceAndLinesResponse response;
    response.mApiRequestID = request.mRequestId;
    if (mbAppUsingOldDeviceLineFetch)
        response.mApiResult = CTIERR_OPERATION_NOT_ALLOWED;
    else if (!mCtiDeviceNameToAppDevices.contains(request.mDeviceName))
        response.mApiResult = notInTableResult();
    else {
        CtiProviderGetSingleDeviceAndLinesRequest single = request;
        single.mReqType = CtiDeviceAndLines_Single;
        output(single, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
        response.mApiResult = 0;
    }
    OutputCtiMessage(response);
}

void CTIHandler::ready_CtiProviderGetSingleDeviceInfoReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiProviderGetSingleDeviceInfoReq&>(s);
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(request.mDeviceName, entry)) {
        GenerateCtiGenericFailureResponse(request.mAsyncResp, notInTableResult(),
                                          mCtiUserSettings.get().mbSuperProvider ? "Device is not Acquired"
                                                                           : "Access to device denied");
        return;
    }
    auto response = session::answerFor<CCtiApiProviderGetSingleDeviceInfoResponse>(request.mAsyncResp, 0);
    response.mApiDeviceInfo = entryDeviceInfo(request.mDeviceName, entry);
    response.mDeviceControlFlags = mCtiDeviceNameToAppDevices.controlBitMask(request.mDeviceName);
    OutputCtiMessage(response);
}

// ---------------------------------------------------------------- configuration

void CTIHandler::ready_DeviceGetConfigReq(SdlSignal& s)
{
    const auto& request = static_cast<const DeviceGetConfigReq&>(s);
    if (mCtiDeviceNameToAppDevices.contains(request.mDeviceName)) {
        output(request, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
        return;
    }
    if (mCtiUserSettings.get().mbSuperProvider) {
        DbBridgeInfoReq query;
        query.mSeqNumb = request.mAsyncResp;
        query.mDeviceName = request.mDeviceName;
        output(query, SdlProcessId("Db"), kNormalPriority);
        return;
    }
    GenerateCtiGenericFailureResponse(request.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED,
                                      "device not in user's controlled device list");
}

void CTIHandler::sendDeviceConfig(uint32_t requestId, uint32_t result, uint32_t type, uint32_t ports)
{
    if (result != 0) {
        GenerateCtiGenericFailureResponse(requestId, result, "get config info failure");
        return;
    }
    auto response = session::answerFor<CCtiApiDeviceGetConfigInfoResponse>(requestId, 0);
    response.mDeviceType = type;
    response.mNumberOfPorts = ports;
    OutputCtiMessage(response);
}

void CTIHandler::ready_DeviceGetConfigRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetConfigRes&>(s);
    sendDeviceConfig(answer.mAsyncResp, answer.mResult, answer.mDeviceType, answer.mNumberOfPorts);
}

// "Db" sets its result when it found the device, so a device it does not
// know is the failure.
void CTIHandler::ready_DbBridgeInfoRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DbBridgeInfoRes&>(s);
    sendDeviceConfig(answer.mAsyncResp, answer.mResult != 0 ? 0 : kCtiGenericFailure,
                     static_cast<uint32_t>(answer.mDeviceType), static_cast<uint32_t>(answer.mNumPorts));
}
