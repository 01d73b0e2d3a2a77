// The session's side of a device's line enumeration: the checks before the
// open goes to the device/line manager, and the router's answers turned
// into the client's responses.

#include "CtiInterface/CtiInterface_Device.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDeviceLineMgr.h"

namespace {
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
    f.origin(__FILE__);
    typedef SdlStateRow<CTIHandler> R;
    passedOn.insert(DeviceGetLinesReq::myType.id);
    passedOn.insert(DeviceGetLinesFetchReq::myType.id);
    passedOn.insert(DeviceGetLinesCloseReq::myType.id);
    f.rows({
        R(ready(), DeviceGetLinesReq::myType.id, &CTIHandler::ready_DeviceGetLinesReq),
        R(ready(), DeviceGetLinesFetchReq::myType.id, &CTIHandler::ready_DeviceGetLinesFetchReq),
        R(ready(), DeviceGetLinesCloseReq::myType.id, &CTIHandler::ready_DeviceGetLinesCloseReq),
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
        GenerateCtiGenericFailureResponse(sequence, CTIERR_OPERATION_NOT_ALLOWED,
                                          "Application has requested to use new fetch request");
        return;
    }
    if (!mCtiDeviceNameToAppDevices.contains(request.mDeviceName)) {
        if (mCtiUserSettings.get().mbSuperProvider)
            GenerateCtiGenericFailureResponse(sequence, CTIERR_DEVICE_NOT_ACQUIRED, "Device is not Acquired");
        else
            GenerateCtiGenericFailureResponse(sequence, CTIERR_ACCESS_TO_DEVICE_DENIED, "Access to device denied");
        return;
    }
    output(request, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
}

// Enumeration handles count up across sessions: another session's is
// answered as a handle the manager does not know.
void CTIHandler::ready_DeviceGetLinesFetchReq(SdlSignal& s)
{
    const auto& request = static_cast<const DeviceGetLinesFetchReq&>(s);
    if (mLineEnumHandles.count(request.mEnumerationHandle) == 0) {
        traceInfo(tracelevel::kWarning, "ready_DeviceGetLinesFetchReq", "EnumHandle %u not opened by this provider",
                  request.mEnumerationHandle);
        GenerateCtiGenericFailureResponse(request.mAsyncResp, CTIERR_INVALID_DEVICE_NAME,
                                          "DeviceGetLineInfoFetch failed");
        return;
    }
    passOnChecked(s);
}

void CTIHandler::ready_DeviceGetLinesCloseReq(SdlSignal& s)
{
    const auto& request = static_cast<const DeviceGetLinesCloseReq&>(s);
    if (mLineEnumHandles.erase(request.mEnumerationHandle) == 0) {
        traceInfo(tracelevel::kWarning, "ready_DeviceGetLinesCloseReq", "EnumHandle %u not opened by this provider",
                  request.mEnumerationHandle);
        GenerateCtiGenericFailureResponse(request.mAsyncResp, CTIERR_ILLEGAL_HANDLE, "DeviceGetLinesCloseRes failed");
        return;
    }
    passOnChecked(s);
}

void CTIHandler::ready_DeviceGetLinesRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetLinesRes&>(s);
    if (answer.mResult == 0) mLineEnumHandles.insert(answer.mEnumerationHandle);
    auto response = session::answerFor<CCtiApiDeviceGetLineInfoResponse>(answer.mAsyncResp, answer.mResult);
    response.mEnumHandle = answer.mEnumerationHandle;
    OutputCtiMessage(response);
}

void CTIHandler::ready_DeviceGetLinesFetchRes(SdlSignal& s)
{
    const auto& answer = static_cast<const DeviceGetLinesFetchRes&>(s);
    if (failedAnswer(answer.mAsyncResp, answer.mResult, "DeviceGetLineInfoFetch failed")) return;
    auto response = session::answerFor<CCtiApiGetLineInfoFetchResponse>(answer.mAsyncResp, 0);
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
    if (failedAnswer(answer.mAsyncResp, answer.mResult, "DeviceGetLinesCloseRes failed")) return;
    auto response = session::answerFor<CCtiApiGetLineInfoCloseResponse>(answer.mAsyncResp, 0);
    OutputCtiMessage(response);
}
