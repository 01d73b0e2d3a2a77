// The session's side of a device's line enumeration: the checks before the
// open goes to the device/line manager, and the router's answers turned
// into the client's responses.

#include "CtiInterface/CtiInterface_Device.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsDeviceLineMgr.h"

namespace {
constexpr uint32_t kNewFetchClient = 0x8CCC009D;
constexpr uint32_t kDeviceNotAcquired = 0x8CCC00D5;
constexpr uint32_t kAccessDenied = 0x8CCC0018;
constexpr size_t kLinesPerPage = 36;

CCtiApiLineInfo lineInfoOf(const CtiLineData& l)
{
    CCtiApiLineInfo i;
    i.mDN = l.lineDir;
    i.mDisplayName = l.lineDisplayName;
    i.mUnicodeDisplayName = l.unicodeLineDisplayName;
    i.mPermanentLineId = l.lineIdNumber;
    i.mBusyTrigger = l.busyTrigger;
    i.mLineInstance = l.lineInstance;
    i.mMaxNumCalls = l.maxNumCalls;
    i.mPartition = l.linePartition;
    i.mbDNRestricted = l.dnRestrict;
    i.mAutoAnswer = l.dnAutoAnswer;
    i.mDNUsage = l.dnUsage;
    i.mIntercomSpeeddial = l.intercomSpeeddial;
    i.mRecordingFlag = l.recordingFlag;
    i.mPickupGroupDN = l.pickupGroupDN;
    i.mPickupGroupPartition = l.pickupGroupPartition;
    i.mLineLabel = l.lineLabel;
    i.mUnicodeLineLabel = l.unicodeLineLabel;
    i.mVMPilotDir = l.lineVMPilot;
    return i;
}
}  // namespace

void CTIHandler::addEnumerationRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    typedef SdlStateRow<CTIHandler> R;
    passedOn.insert(DeviceGetLinesReq::myType.id);
    f.rows({
        R(ready(), DeviceGetLinesReq::myType.id, &CTIHandler::ready_DeviceGetLinesReq),
        R(ready(), DeviceGetLinesRes::myType.id, &CTIHandler::ready_DeviceGetLinesRes),
        R(ready(), DeviceGetLinesFetchRes::myType.id, &CTIHandler::ready_DeviceGetLinesFetchRes),
        R(ready(), DeviceGetLinesCloseRes::myType.id, &CTIHandler::ready_DeviceGetLinesCloseRes),
    });
}

void CTIHandler::ready_DeviceGetLinesReq(SdlSignal& s)
{
    const auto& request = static_cast<const DeviceGetLinesReq&>(s);
    const uint32_t sequence = request.mAsyncResp;
    if (!mbAppUsingOldDeviceLineFetch) {
        GenerateCtiGenericFailureResponse(sequence, kNewFetchClient, "Application has requested to use new fetch request");
        return;
    }
    if (!mCtiDeviceNameToAppDevices.contains(request.mDeviceName)) {
        if (mCtiUserSettings.mbSuperProvider)
            GenerateCtiGenericFailureResponse(sequence, kDeviceNotAcquired, "Device is not Acquired");
        else
            GenerateCtiGenericFailureResponse(sequence, kAccessDenied, "Access to device denied");
        return;
    }
    output(request, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
}

void CTIHandler::ready_DeviceGetLinesRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetLinesRes&>(s);
    CCtiApiDeviceGetLineInfoResponse response;
    response.mApiRequestID = answer.mAsyncResp;
    response.mApiResult = answer.mResult;
    response.mEnumHandle = answer.mEnumerationHandle;
    OutputCtiMessage(response);
}

void CTIHandler::ready_DeviceGetLinesFetchRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetLinesFetchRes&>(s);
    if (answer.mResult != 0) {
        GenerateCtiGenericFailureResponse(answer.mAsyncResp, answer.mResult, "DeviceGetLineInfoFetch failed");
        return;
    }
    CCtiApiGetLineInfoFetchResponse response;
    response.mApiRequestID = answer.mAsyncResp;
    response.mApiResult = 0;
    response.mbMore = answer.bMore;
    // Only the lines the page holds, whatever its count says.
    const size_t n = std::min({static_cast<size_t>(answer.mLineCountInThisPacket), answer.LineInfolist.size(),
                               kLinesPerPage});
    for (size_t i = 0; i < n; ++i) response.pApiLineInfo[i] = lineInfoOf(answer.LineInfolist[i]);
    response.mLineCount = static_cast<CTI_UINT>(n);
    OutputCtiMessage(response);
}

void CTIHandler::ready_DeviceGetLinesCloseRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetLinesCloseRes&>(s);
    if (answer.mResult != 0) {
        GenerateCtiGenericFailureResponse(answer.mAsyncResp, answer.mResult, "DeviceGetLinesCloseRes failed");
        return;
    }
    CCtiApiGetLineInfoCloseResponse response;
    response.mApiRequestID = answer.mAsyncResp;
    response.mApiResult = 0;
    OutputCtiMessage(response);
}
