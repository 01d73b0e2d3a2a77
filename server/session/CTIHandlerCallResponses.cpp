// The answers to the call requests, as the device and line manager relays
// them: most give the client a generic failure when they failed and their
// response when they did not; the media, monitoring, recording, drop-party
// and announcement answers always give their own response with the result.

#include <algorithm>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kDigitsInProgress = 0x8CCC0066;
constexpr uint32_t kDigitsWrongCall = 0x8CCC0067;
constexpr uint32_t kDigitsWrongState = 0x8CCC0068;

const char* digitFailureText(uint32_t result)
{
    switch (result) {
    case kDigitsInProgress: return "Digit generation: already in progress";
    case kDigitsWrongCall: return "Digit generation: wrong call handle";
    case kDigitsWrongState: return "Digit generation: wrong call state";
    default: return "Digit generation: unknown failure";
    }
}

template <class Response>
Response answerFor(uint32_t requestId, uint32_t result)
{
    Response r;
    r.mApiRequestID = requestId;
    r.mApiResult = result;
    return r;
}

// The response of a line-call answer with its two handles.
template <class Response>
Response lineCallAnswer(uint32_t requestId, uint32_t result, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call)
{
    Response r = answerFor<Response>(requestId, result);
    r.mApiLineHandle = line;
    r.mApiCallHandle = call;
    return r;
}

// A line response whose call handle is a field of its own.
template <class Response>
Response lineAnswerWithCall(uint32_t requestId, uint32_t result, const CCtiApiLineHandle& line,
                            const CCtiApiCallHandle& call)
{
    Response r = answerFor<Response>(requestId, result);
    r.mApiLineHandle = line;
    r.mCallHandle = call;
    return r;
}

template <class Response, class Answer>
Response consultAnswer(const Answer& a)
{
    auto r = lineCallAnswer<Response>(a.mAsyncResp, 0, CCtiApiLineHandle(), a.mCallHandle);
    r.mConsultCallHandle = a.mConsultCallHandle;
    r.mConsultLineDir = a.mConsultLineDir;
    r.mConsultPartition = a.mConsultPartition;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- the pass-through requests' answers

template <class Answer, class Response, CallAnswerForm Form>
void CTIHandler::ready_callAnswer(SdlSignal& s)
{
    const auto& a = static_cast<const Answer&>(s);
    if constexpr (Form == CallAnswerForm::Own) {
        ownAnswer(a);
    } else if constexpr (Form == CallAnswerForm::Always) {
        OutputCtiMessage(answerFor<Response>(a.mAsyncResp, a.mResult));
    } else if constexpr (Form == CallAnswerForm::AlwaysHandles) {
        OutputCtiMessage(lineCallAnswer<Response>(a.mAsyncResp, a.mResult, a.mLineHandle, a.mCallHandle));
    } else {
        if (failedAnswer(a.mAsyncResp, a.mResult)) return;
        if constexpr (Form == CallAnswerForm::Plain)
            OutputCtiMessage(answerFor<Response>(a.mAsyncResp, 0));
        else if constexpr (Form == CallAnswerForm::Handles)
            OutputCtiMessage(lineCallAnswer<Response>(a.mAsyncResp, 0, a.mLineHandle, a.mCallHandle));
        else
            OutputCtiMessage(lineCallAnswer<Response>(a.mAsyncResp, 0, CCtiApiLineHandle(), a.mCallHandle));
    }
}

#define CTI_SESSION_PASS_THROUGH_ANSWER(Sig, Answer, Req, Spec, Response, Form) \
    template void CTIHandler::ready_callAnswer<Answer, Response, CallAnswerForm::Form>(SdlSignal&);
PASS_THROUGH_CALL_REQUESTS(CALL_REQUEST_SESSION, CTI_SESSION_PASS_THROUGH_ANSWER)
#undef CTI_SESSION_PASS_THROUGH_ANSWER

// ---------------------------------------------------------------- generic failure, or the response

bool CTIHandler::failedAnswer(uint32_t requestId, uint32_t result, const char* text)
{
    if (result == 0) return false;
    GenerateCtiGenericFailureResponse(requestId, result, text);
    return true;
}

void CTIHandler::ready_CtiLineCallDialRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallDialRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(lineCallAnswer<CCtiApiLineCallDialResponse>(a.mAsyncResp, 0, CCtiApiLineHandle(), a.mCallHandle));
}

// The retrieve answer's global call handle rides in the line handle's words.
void CTIHandler::ownAnswer(const CtiLineCallHoldRetrieveRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    const CCtiApiLineHandle carried(a.mSecond.mDorvaneId, a.mSecond.mCallId);
    OutputCtiMessage(lineCallAnswer<CCtiApiLineCallUnHoldResponse>(a.mAsyncResp, 0, carried, a.mCallHandle));
}

void CTIHandler::ready_CtiLineCallPlayDTMFRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLinePlayDTMFRes&>(s);
    if (failedAnswer(a.mSequenceNumber, a.mResult, digitFailureText(a.mResult))) return;
    OutputCtiMessage(answerFor<CCtiApiLineCallPlayDTMFResponse>(a.mSequenceNumber, 0));
}

void CTIHandler::ready_CtiLineCallConferenceSetupRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallConferenceSetupRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(consultAnswer<CCtiApiLineCallSetupConferenceResponse>(a));
}

void CTIHandler::ready_CtiLineCallTransferSetupRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallTransferSetupRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(consultAnswer<CCtiApiLineCallSetupTransferResponse>(a));
}

void CTIHandler::ready_CtiLineCallAcceptRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallAcceptRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(answerFor<CCtiApiLineCallAcceptResponse>(a.mAsyncResp, 0));
}

void CTIHandler::ready_CtiLineCallAnswerRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallAnswerRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(answerFor<CCtiApiLineCallAnswerResponse>(a.mAsyncResp, 0));
}

void CTIHandler::ready_CtiLineCallInitiateRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallInitiateRes&>(s);
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(lineAnswerWithCall<CCtiApiLineInitiateCallResponse>(a.mAsyncResp, 0, a.mLineHandle, a.mCallHandle));
}

void CTIHandler::ownAnswer(const CtiLineCallInfoRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult, "CallGetInfoRequest failed")) return;
    const CtiCallInfoSigs& i = a.mCallInfo;
    auto r = lineCallAnswer<CCtiApiLineCallGetInfoResponse>(a.mAsyncResp, 0, a.mLineHandle, a.mCallHandle);
    r.mCallOrigin = static_cast<CtiCallOrigin>(i.callOrigin);
    r.mCallReason = static_cast<CtiCallReason>(i.callReason);
    r.mTone = i.tone;
    r.mbPrivacy = i.bPrivacy;
    r.mbRemoteInUse = i.bRemoteInUse;
    r.mDeviceName = i.deviceName;
    r.mLineDir = i.lineDir;
    r.mUserData.set(i.userData.mData, std::min<CTI_UINT>(i.userData.mCount, CtiUserToUserData::kCapacity));
    r.mCallingPartyName = i.callingPartyNameInfo;
    r.mCalledPartyName = i.calledPartyNameInfo;
    r.mOriginalCalledPartyName = i.originalPartyNameInfo;
    r.mLastRedirectingPartyName = i.lastRedirectingPartyNameInfo;
    r.mCallingPartyInfo = i.callingPartyInfo;
    r.mCalledPartyInfo = i.calledPartyInfo;
    r.mOriginalCalledPartyInfo = i.originalPartyInfo;
    r.mLastRedirectingPartyInfo = i.lastRedirectingNumberInfo;
    r.mGlobalizedCallingPartyNumber = i.globalizedCallingPartyNumber;
    OutputCtiMessage(r);
}

// ---------------------------------------------------------------- the response, whatever the result

void CTIHandler::ready_CtiLinePlayAnnouncementRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLinePlayAnnouncementRes&>(s);
    OutputCtiMessage(
        lineAnswerWithCall<CCtiApiLinePlayAnnouncementResponse>(a.mAsyncResp, a.mResult, a.mLineHandle, a.mCallHandle));
}

void CTIHandler::ready_CtiLineCallStartMonitoringRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallStartMonitoringRes&>(s);
    OutputCtiMessage(lineAnswerWithCall<CCtiApiLineCallStartMonitoringResponse>(a.mAsyncResp, a.mResult, a.mLineHandle,
                                                                               a.mCallHandle));
}

void CTIHandler::ready_CtiLineCallConferenceDropPartyRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallConferenceDropPartyRes&>(s);
    OutputCtiMessage(lineCallAnswer<CCtiApiLineCallConferenceDropPartyResponse>(a.mAsyncResp, a.mResult, a.mLineHandle,
                                                                               a.mCallHandle));
}

void CTIHandler::star_CtiLineCreatePersistentConnectionRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCreatePersistentConnectionRes&>(s);
    OutputCtiMessage(lineAnswerWithCall<CCtiApiLineCreatePersistentConnectionResponse>(a.mAsyncResp, a.mResult,
                                                                                      a.mLineHandle, a.mCallHandle));
}

void CTIHandler::star_CtiLineDisconnectPersistentConnectionRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineDisconnectPersistentConnectionRes&>(s);
    OutputCtiMessage(answerFor<CCtiApiLineDisconnectPersistentConnectionResponse>(a.mAsyncResp, a.mResult));
}

void CTIHandler::ready_CtiCallStartRecordingRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiCallStartRecordingRes&>(s);
    OutputCtiMessage(answerFor<CCtiApiCallStartRecordingResponse>(a.mAsyncResp, a.mResult));
}

void CTIHandler::ready_CtiCallStopRecordingRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiCallStopRecordingRes&>(s);
    OutputCtiMessage(answerFor<CCtiApiCallStopRecordingResponse>(a.mAsyncResp, a.mResult));
}

void CTIHandler::ready_CtiCallStartSendMediaToBIBRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiCallStartSendMediaToBIBRes&>(s);
    OutputCtiMessage(answerFor<CCtiApiCallStartSendMediaToBIBResponse>(a.mAsyncResp, a.mResult));
}

void CTIHandler::ready_CtiCallMonitorUpdateRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiCallMonitorUpdateRes&>(s);
    OutputCtiMessage(answerFor<CCtiApiCallMonitorUpdateResponse>(a.mAsyncResp, a.mResult));
}
