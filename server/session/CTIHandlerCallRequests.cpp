// The session's checks of the call requests it passes on to the device and
// line manager. The handle check comes first; a request that fails a check
// is answered at once, as a generic failure or as its own typed response,
// and goes no further.

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kMonitorSilent = 1;
constexpr uint32_t kMonitorWhisper = 2;
constexpr uint32_t kLastToneDirection = 3;
constexpr uint32_t kLowestFeaturePriority = 1;
constexpr uint32_t kHighestFeaturePriority = 3;
constexpr unsigned kNodeShift = 24;

const char* const kNotInDeviceList = "device not in user's controlled device list";
const char* const kIllegalGlobalHandle = "Illegal Global Handle";
const char* const kIllegalCallHandle = "Illegal Call Handle";

bool isEmpty(const CCtiApiGlobalCallHandle& h) { return h.mDorvaneId == 0 || h.mCallId == 0; }
bool isEmpty(const CCtiApiCallHandle& h) { return h.mDorvaneId == 0 || h.mCallLegId == 0; }
// The node of a call handle is the top byte of its leg.
bool isConsistent(const CCtiApiCallHandle& h) { return h.mDorvaneId == (h.mCallLegId >> kNodeShift); }

// A monitoring destination is digits, '#', '*', '+' and the letters A to D.
bool isMonitorDestination(const CCtiApiCtiLineDir& d)
{
    if (d.isEmpty()) return false;
    for (CTI_UINT i = 0; i < d.length(); ++i) {
        const char c = d.mData[i];
        if (!((c >= '0' && c <= '9') || c == '#' || c == '*' || c == '+' || (c >= 'A' && c <= 'D'))) return false;
    }
    return true;
}

// Typed refusal: the response with request id and result, the rest zero.
template <class Response>
Response refusal(uint32_t requestId, uint32_t result)
{
    auto r = session::answerFor<Response>(requestId, result);
    return r;
}

}  // namespace

void NormalizeApiAddress(CCtiApiAddress& address)
{
    if (std::memchr(address.mData, '@', strnlen(address.mData, CCtiApiAddress::maxSize()))) return;
    constexpr size_t kMaxDigits = 49;
    const size_t n = strnlen(address.mData, std::min<size_t>(address.length(), kMaxDigits));
    const std::string kept(address.mData, n);
    address.set(kept.data(), static_cast<unsigned>(kept.size()));
}

bool CTIHandler::mediaDeviceAllowed(const CCtiApiDeviceName& name) const
{
    return name.isEmpty() || mCtiUserSettings.get().mbSuperProvider || mCtiDeviceNameToAppDevices.contains(name);
}

void CTIHandler::ready_CtiLineCallInitiateReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    auto& r = static_cast<CtiLineCallInitiateReq&>(s);
    NormalizeApiAddress(r.mCallParms.calledParty);
    if (r.mFeaturePriority < kLowestFeaturePriority || r.mFeaturePriority > kHighestFeaturePriority)
        r.mFeaturePriority = kLowestFeaturePriority;
    if (isEmpty(r.mGCH))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_PARAMETER, kIllegalGlobalHandle);
    if (!mediaDeviceAllowed(r.mMediaDeviceName))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED, kNotInDeviceList);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallAcceptReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLineCallAcceptReq&>(s);
    if (!mediaDeviceAllowed(r.mMediaDeviceName))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED, kNotInDeviceList);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallAnswerReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLineCallAnswerReq&>(s);
    if (!mediaDeviceAllowed(r.mMediaDeviceName))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED, kNotInDeviceList);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallDialReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    NormalizeApiAddress(static_cast<CtiLineCallDialReq&>(s).mLineDir);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallConferenceSetupReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    auto& r = static_cast<CtiLineCallConferenceSetupReq&>(s);
    NormalizeApiAddress(r.mCallParms.calledParty);
    if (isEmpty(r.mGCH))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_PARAMETER, kIllegalGlobalHandle);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallTransferSetupReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    auto& r = static_cast<CtiLineCallTransferSetupReq&>(s);
    NormalizeApiAddress(r.mCallParms.calledParty);
    if (isEmpty(r.mGCH))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_PARAMETER, kIllegalGlobalHandle);
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallStartMonitoringReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    auto& r = static_cast<CtiLineCallStartMonitoringReq&>(s);
    if (!isMonitorDestination(r.mDestinationAddr)) r.mDestinationAddr.reset();
    uint32_t code = 0;
    if (!mCtiUserSettings.get().mbCallMonitoringEnabled)
        code = CTIERR_OPERATION_NOT_ALLOWED;
    else if (r.mDestinationAddr.isEmpty())
        code = CTIERR_NO_MONITOR_DESTINATION;
    else if (r.mCallID == 0)
        code = CTIERR_NO_CALL_ID;
    else if (r.mDeviceName.isEmpty())
        code = CTIERR_INVALID_DEVICE_NAME;
    else if (r.mMonitorMode != kMonitorSilent && r.mMonitorMode != kMonitorWhisper)
        code = CTIERR_INVALID_MONITORMODE;
    else if (r.mMonitorMode == kMonitorWhisper && r.mTone > kLastToneDirection)
        code = CTIERR_INVALID_TONE;
    else if (isEmpty(r.mGCH))
        code = CTIERR_INVALID_PARAMETER;
    if (code == 0) return passOnChecked(s);
    auto answer = refusal<CCtiApiLineCallStartMonitoringResponse>(r.mAsyncResp, code);
    answer.mApiLineHandle = r.mLineHandle;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiCallMonitorUpdateReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiCallMonitorUpdateReq&>(s);
    uint32_t code = 0;
    if (!mCtiUserSettings.get().mbCallMonitoringEnabled)
        code = CTIERR_OPERATION_NOT_ALLOWED;
    else if (r.mMonitorMode != kMonitorSilent && r.mMonitorMode != kMonitorWhisper)
        code = CTIERR_INVALID_MONITORMODE;
    else if (r.mTone > kLastToneDirection)
        code = CTIERR_INVALID_TONE;
    if (code == 0) return passOnChecked(s);
    OutputCtiMessage(refusal<CCtiApiCallMonitorUpdateResponse>(r.mAsyncResp, code));
}

void CTIHandler::ready_CtiCallStartRecordingReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    if (mCtiUserSettings.get().mbCallRec) return passOnChecked(s);
    const auto& r = static_cast<const CtiCallStartRecordingReq&>(s);
    OutputCtiMessage(refusal<CCtiApiCallStartRecordingResponse>(r.mAsyncResp, CTIERR_OPERATION_NOT_ALLOWED));
}

void CTIHandler::ready_CtiCallStopRecordingReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    if (mCtiUserSettings.get().mbCallRec) return passOnChecked(s);
    const auto& r = static_cast<const CtiCallStopRecordingReq&>(s);
    OutputCtiMessage(refusal<CCtiApiCallStopRecordingResponse>(r.mAsyncResp, CTIERR_OPERATION_NOT_ALLOWED));
}

void CTIHandler::ready_CtiLineCallConferenceDropPartyReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLineCallConferenceDropPartyReq&>(s);
    if (isConsistent(r.mCallHandle) && isConsistent(r.mDropPartyCallHandle)) return passOnChecked(s);
    auto answer = refusal<CCtiApiLineCallConferenceDropPartyResponse>(r.mAsyncResp, CTIERR_INCONSISTENT_CALL_HANDLE);
    answer.mApiLineHandle = r.mLineHandle;
    answer.mApiCallHandle = r.mCallHandle;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiCallStartSendMediaToBIBReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiCallStartSendMediaToBIBReq&>(s);
    if (!r.mIvrDN.isEmpty()) return passOnChecked(s);
    OutputCtiMessage(refusal<CCtiApiCallStartSendMediaToBIBResponse>(r.mAsyncResp, CTIERR_INVALID_PARAMETER));
}

void CTIHandler::ready_CtiLinePlayAnnouncementReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLinePlayAnnouncementReq&>(s);
    if (!isEmpty(r.mGCH) && !r.mAnnId.isEmpty()) return passOnChecked(s);
    auto answer = refusal<CCtiApiLinePlayAnnouncementResponse>(r.mAsyncResp, CTIERR_INVALID_PARAMETER);
    answer.mApiLineHandle = r.mLineHandle;
    OutputCtiMessage(answer);
}

void CTIHandler::star_CtiLineCreatePersistentConnectionReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLineCreatePersistentConnectionReq&>(s);
    if (isEmpty(r.mGCH))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_PARAMETER, kIllegalGlobalHandle);
    passOnChecked(s);
}

void CTIHandler::star_CtiLineDisconnectPersistentConnectionReq(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    const auto& r = static_cast<const CtiLineDisconnectPersistentConnectionReq&>(s);
    if (isEmpty(r.mCallHandle))
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_PARAMETER, kIllegalCallHandle);
    passOnChecked(s);
}
