// The answers to the call requests, as the device and line manager relays
// them: most give the client a generic failure when they failed and their
// response when they did not; the media, monitoring, recording, drop-party
// and announcement answers always give their own response with the result.

#include <algorithm>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"

namespace {

const char* digitFailureText(uint32_t result)
{
    switch (result) {
    case CTIERR_DIGITS_IN_PROGRESS: return "Digit generation: already in progress";
    case CTIERR_DIGITS_WRONG_CALL: return "Digit generation: wrong call handle";
    case CTIERR_DIGITS_WRONG_STATE: return "Digit generation: wrong call state";
    default: return "Digit generation: unknown failure";
    }
}

// The response with the answer's line and call handles; a line response
// keeps its call handle in a field of its own.
template <class Response>
Response withHandles(uint32_t requestId, uint32_t result, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call)
{
    Response r = session::answerFor<Response>(requestId, result);
    r.mApiLineHandle = line;
    if constexpr (requires { r.mApiCallHandle; })
        r.mApiCallHandle = call;
    else
        r.mCallHandle = call;
    return r;
}

template <class Response, class Answer>
Response consultAnswer(const Answer& a)
{
    auto r = withHandles<Response>(a.mAsyncResp, 0, CCtiApiLineHandle(), a.mCallHandle);
    r.mConsultCallHandle = a.mConsultCallHandle;
    r.mConsultLineDir = a.mConsultLineDir;
    r.mConsultPartition = a.mConsultPartition;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- the described requests' answers

template <class Answer, class Response, CallAnswerForm Form>
void CTIHandler::ready_callAnswer(SdlSignal& s)
{
    const auto& a = static_cast<const Answer&>(s);
    if constexpr (Form == CallAnswerForm::Own) {
        ownAnswer(a);
    } else if constexpr (Form == CallAnswerForm::Always) {
        OutputCtiMessage(session::answerFor<Response>(a.mAsyncResp, a.mResult));
    } else if constexpr (Form == CallAnswerForm::AlwaysHandles) {
        OutputCtiMessage(withHandles<Response>(a.mAsyncResp, a.mResult, a.mLineHandle, a.mCallHandle));
    } else {
        if (failedAnswer(a.mAsyncResp, a.mResult)) return;
        if constexpr (Form == CallAnswerForm::Plain)
            OutputCtiMessage(session::answerFor<Response>(a.mAsyncResp, 0));
        else if constexpr (Form == CallAnswerForm::Handles)
            OutputCtiMessage(withHandles<Response>(a.mAsyncResp, 0, a.mLineHandle, a.mCallHandle));
        else
            OutputCtiMessage(withHandles<Response>(a.mAsyncResp, 0, CCtiApiLineHandle(), a.mCallHandle));
    }
}

void CTIHandler::addDescribedAnswerRows(SdlStateMachine<CTIHandler>& f)
{
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    forEachCall(CallRequestList{}, [&f]<class Call>(std::type_identity<Call>) {
        using Answer = typename Call::Answer;
        f.rows({R(CTIHandler::ready(), Answer::myType.id,
                  &C::ready_callAnswer<Answer, typename Call::ClientResponse, callRow<Call>().session.answer>)});
    });
}

// ---------------------------------------------------------------- generic failure, or the response

bool CTIHandler::failedAnswer(uint32_t requestId, uint32_t result, const char* text)
{
    if (result == 0) return false;
    GenerateCtiGenericFailureResponse(requestId, result, text);
    return true;
}

// The retrieve answer's global call handle rides in the line handle's words.
void CTIHandler::ownAnswer(const CtiLineCallHoldRetrieveRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    const CCtiApiLineHandle carried(a.mSecond.mDorvaneId, a.mSecond.mCallId);
    OutputCtiMessage(withHandles<CCtiApiLineCallUnHoldResponse>(a.mAsyncResp, 0, carried, a.mCallHandle));
}

void CTIHandler::ready_CtiLineCallPlayDTMFRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLinePlayDTMFRes&>(s);
    if (failedAnswer(a.mSequenceNumber, a.mResult, digitFailureText(a.mResult))) return;
    OutputCtiMessage(session::answerFor<CCtiApiLineCallPlayDTMFResponse>(a.mSequenceNumber, 0));
}

void CTIHandler::ownAnswer(const CtiLineCallConferenceSetupRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(consultAnswer<CCtiApiLineCallSetupConferenceResponse>(a));
}

void CTIHandler::ownAnswer(const CtiLineCallTransferSetupRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult)) return;
    OutputCtiMessage(consultAnswer<CCtiApiLineCallSetupTransferResponse>(a));
}

void CTIHandler::ownAnswer(const CtiLineCallInfoRes& a)
{
    if (failedAnswer(a.mAsyncResp, a.mResult, "CallGetInfoRequest failed")) return;
    const CtiCallInfoSigs& i = a.mCallInfo;
    auto r = withHandles<CCtiApiLineCallGetInfoResponse>(a.mAsyncResp, 0, a.mLineHandle, a.mCallHandle);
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

void CTIHandler::star_CtiLineCreatePersistentConnectionRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCreatePersistentConnectionRes&>(s);
    OutputCtiMessage(withHandles<CCtiApiLineCreatePersistentConnectionResponse>(a.mAsyncResp, a.mResult,
                                                                                      a.mLineHandle, a.mCallHandle));
}

void CTIHandler::star_CtiLineDisconnectPersistentConnectionRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineDisconnectPersistentConnectionRes&>(s);
    OutputCtiMessage(session::answerFor<CCtiApiLineDisconnectPersistentConnectionResponse>(a.mAsyncResp, a.mResult));
}

