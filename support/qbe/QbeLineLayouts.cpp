// Line and line-call requests and their answers, as the client sees them.

#include "support/qbe/QbeLayouts.h"

namespace qbetest::layouts {

namespace {

// An answer of the request id and result alone.
Layout resultOnly(const std::string& name, uint32_t pdu) { return {name, pdu, 8, answerHead()}; }
// With the line handle at 40.
Layout withLine(const std::string& name, uint32_t pdu) { return {name, pdu, 16, with(answerHead(), {H("mApiLineHandle", 40)})}; }
// With the line handle and a second handle at 48.
Layout withLineAnd(const std::string& name, uint32_t pdu, const std::string& second)
{
    return {name, pdu, 24, with(answerHead(), {H("mApiLineHandle", 40), H(second, 48)})};
}
Layout consult(const std::string& name, uint32_t pdu)
{
    return {name, pdu, 32,
            with(answerHead(), {H("mConsultCallHandle", 40), T("mConsultLineDir", 48), T("mConsultPartition", 56)})};
}

// One party of the call information: number, name, unmodified number, the
// two presentation flags, wide name, locale and number element.
void party(std::vector<Field>& out, const std::string& dn, const std::string& name, uint32_t number, uint32_t display,
           uint32_t unmodified, uint32_t numberPi, uint32_t namePi, uint32_t wide, uint32_t locale, uint32_t element)
{
    const std::vector<Field> fs = {T(dn + ".dn", number),
                                   T(name + ".displayName", display),
                                   T(dn + ".unmodifiedDn", unmodified),
                                   W(dn + ".pi", numberPi),
                                   W(name + ".pi", namePi),
                                   U(name + ".unicodeDisplayName", wide),
                                   W(name + ".userLocale", locale),
                                   S(dn, element, partyDn())};
    out.insert(out.end(), fs.begin(), fs.end());
}

std::vector<Field> callInformation()
{
    std::vector<Field> f = with(answerHead(), {T("mDeviceName", 40), T("mLineDir", 48), W("mCallReason", 104),
                                               W("mCallOrigin", 108), W("mTone", 112), B("mUserData", 116),
                                               W("mbRemoteInUse", 140), W("mbPrivacy", 144),
                                               T("mGlobalizedCallingPartyNumber", 340)});
    party(f, "mCallingPartyInfo", "mCallingPartyName", 72, 80, 148, 180, 184, 212, 276, 292);
    party(f, "mCalledPartyInfo", "mCalledPartyName", 88, 96, 156, 188, 192, 228, 280, 304);
    party(f, "mOriginalCalledPartyInfo", "mOriginalCalledPartyName", 56, 64, 164, 196, 200, 244, 284, 316);
    party(f, "mLastRedirectingPartyInfo", "mLastRedirectingPartyName", 124, 132, 172, 204, 208, 260, 288, 328);
    return f;
}

const Layout& word()
{
    static const Layout l{"Word", 0, 4, {W("", 0)}};
    return l;
}

}  // namespace

void addLineLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers)
{
    const std::vector<Layout> req = {
        // The line: open, filter, close, information and the enumeration.
        {"LineOpenRequest", 37, 44,
         with(requestHead(), {T("mDeviceName", 36), T("mLineName", 44), S("mLineEventFilter", 52, lineEventFilter()),
                              W("mAutoAcceptStatus", 64), T("mPartition", 68)})},
        {"LineChangeEventFilterRequest", 39, 24, with(lineHead(), {S("mLineEventFilter", 44, lineEventFilter())})},
        {"LineCloseRequest", 41, 12, lineHead()},
        {"LineGetInfoRequest", 45, 12, lineHead()},
        {"GetLineInfoFetchRequest", 98, 12, with(requestHead(), {W("mEnumHandle", 36), W("mMaxLinesInResponse", 40)})},
        {"GetLineInfoCloseRequest", 100, 8, with(requestHead(), {W("mEnumHandle", 36)})},
        // Calls from the line and its features.
        {"LineInitiateCallRequest", 43, 60,
         with(lineHead(), {H("mGlobalCallHandle", 44), T("mCallingAddr", 52), T("mDestinationAddr", 60),
                           B("mUserData", 68), T("mMediaDeviceName", 76), W("mMediaResourceId", 84),
                           W("mFeaturePriority", 88)})},
        {"LineSetMessageWaitingRequest", 102, 72,
         with(lineHead(),
              {T("mLineName", 44), W("mLampMode", 52), W("mbVoiceCounts", 56), W("mTotalNewVoiceMsgs", 60),
               W("mTotalOldVoiceMsgs", 64), W("mbHighPriorityVoiceCounts", 68), W("mNewHighPriorityVoiceMsgs", 72),
               W("mOldHighPriorityVoiceMsgs", 76), W("mbFaxCounts", 80), W("mTotalNewFaxMsgs", 84),
               W("mTotalOldFaxMsgs", 88), W("mbHighPriorityFaxCounts", 92), W("mNewHighPriorityFaxMsgs", 96),
               W("mOldHighPriorityFaxMsgs", 100)})},
        {"LineSetForwardRequest", 121, 28, with(lineHead(), {A("mCallForwardInfo", 44, forward())})},
        {"LineGetForwardInfoRequest", 124, 12, lineHead()},
        {"LineRingerRequest", 137, 16, with(lineHead(), {W("mRingerState", 44)})},
        {"LineUnParkCallRequest", 143, 36,
         with(lineHead(), {H("mNewGlobalCallHandle", 44), T("mCallingAddr", 52), T("mParkDN", 60)})},
        {"LineChangeAutoAcceptCallStatusRequest", 201, 16, with(lineHead(), {W("mAutoAcceptCallStatus", 44)})},
        {"LineChangeIntercomSpeeddialRequest", 224, 28,
         with(lineHead(), {S("mIntercomSpeeddial", 44, intercomSpeeddial()), W("mbOverrideIntercomSpeeddial", 56)})},
        {"LineCreatePersistentConnectionRequest", 297, 36,
         with(lineHead(), {H("mGlobalCallHandle", 44), T("mCallingAddr", 52), T("mCallingAddrName", 60)})},
        {"LineDisconnectPersistentConnectionRequest", 299, 20, lineCallHead()},
        {"LinePlayAnnouncementRequest", 303, 28, with(lineHead(), {H("mGlobalCallHandle", 44), T("mAnnId", 52)})},
        // Call handling.
        {"LineCallCloseRequest", 58, 20, lineCallHead()},
        {"LineCallDisconnectRequest", 66, 20, lineCallHead()},
        {"LineCallGetInfoRequest", 72, 20, lineCallHead()},
        {"LineCallUnHoldRequest", 78, 20, lineCallHead()},
        {"LineCallTalkbackRequest", 228, 20, lineCallHead()},
        {"LineCallAcceptRequest", 50, 32, with(lineCallHead(), {T("mMediaDeviceName", 52), W("mMediaResourceId", 60)})},
        {"LineCallAnswerRequest", 52, 32, with(lineCallHead(), {T("mMediaDeviceName", 52), W("mMediaResourceId", 60)})},
        {"LineCallDialRequest", 64, 28, with(lineCallHead(), {T("mDestinationAddr", 52)})},
        {"LineCallPlayDTMFRequest", 68, 40, with(lineCallHead(), {A("mDtmfDigits", 52, word()), W("mPlayRate", 68)})},
        {"LineCallPlayToneRequest", 70, 28, with(lineCallHead(), {W("mTone", 52), W("mToneDirection", 56)})},
        {"LineCallHoldRequest", 74, 28, with(lineCallHead(), {T("mContentId", 52)})},
        {"LineCallParkRequest", 141, 32, with(lineCallHead(), {W("mParkType", 52), T("mParkDN", 56)})},
        {"LineCallPickupRequest", 257, 24, with(lineHead(), {W("mPickupType", 44), T("mPickupGroupDN", 48)})},
        // Redirect, transfer, conference and join.
        {"LineCallRedirectRequest", 76, 100,
         with(lineCallHead(),
              {T("mDestinationAddr", 52), W("mbUnconditionalRedirect", 60), W("mCallingSearchSpace", 64),
               W("mOriginalCalled", 68), W("mRedirectReason", 72), T("mPreferredOrigCdpn", 76),
               T("mModifiedCallingNum", 84), W("mModifiedCallingType", 92), T("mFac", 96), T("mCmc", 104),
               W("mFeaturePriority", 112), B("mApplicationXMLData", 116), T("mRedirectDeviceName", 124)})},
        {"LineCallSetupTransferRequest", 82, 56,
         with(lineCallHead(), {H("mGlobalCallHandle", 52), T("mCallingAddr", 60), T("mDestinationAddr", 68),
                               B("mUserData", 76), W("mbConsultWithoutMedia", 84)})},
        {"LineCallSetupConferenceRequest", 80, 52,
         with(lineCallHead(),
              {H("mGlobalCallHandle", 52), T("mCallingAddr", 60), T("mDestinationAddr", 68), B("mUserData", 76)})},
        {"LineCallCompleteTransferRequest", 62, 28, with(lineCallHead(), {H("mConsultCallHandle", 52)})},
        {"LineCallDirectTransferRequest", 172, 28, with(lineCallHead(), {H("mConsultCallHandle", 52)})},
        {"LineCallCompleteConferenceRequest", 60, 28, with(lineCallHead(), {H("mConsultCallHandle", 52)})},
        {"LineCallConferenceDropPartyRequest", 252, 28, with(lineCallHead(), {H("mPartyToDropCH", 52)})},
        {"LineCallJoinRequest", 174, 36, with(lineCallHead(), {A("mConsultCallHandles", 52, callHandle())})},
        // Monitoring, recording, media to the built-in bridge, announcements.
        {"LineCallStartMonitoringRequest", 231, 56,
         with(lineHead(), {H("mGlobalCallHandle", 44), T("mCallingAddr", 52), T("mDestinationAddr", 60),
                           T("mDeviceName", 68), W("mCallID", 76), W("mMonitorMode", 80), W("mTone", 84)})},
        {"CallMonitorUpdateRequest", 273, 28, with(lineCallHead(), {W("mMonitorMode", 52), W("mTone", 56)})},
        {"CallStartRecordingRequest", 233, 28, with(lineCallHead(), {W("mTone", 52), W("mInvocationType", 56)})},
        {"CallStopRecordingRequest", 235, 24, with(lineCallHead(), {W("mInvocationType", 52)})},
        {"CallStartSendMediaToBIBRequest", 267, 36, with(lineCallHead(), {T("mCgpnToIVR", 52), T("mIvrDN", 60)})},
        {"CallStopSendMediaToBIBRequest", 269, 20, lineCallHead()},
        {"CallStopAnnouncementRequest", 305, 20, lineCallHead()},
    };
    requests.insert(requests.end(), req.begin(), req.end());

    const std::vector<Layout> ans = {
        {"LineOpenResponse", 38, 20, with(answerHead(), {H("mApiLineHandle", 40), W("mAutoAcceptStatus", 48)})},
        withLine("LineChangeEventFilterResponse", 40),
        withLine("LineCloseResponse", 42),
        {"LineGetInfoResponse", 46, 132,
         with(answerHead(),
              {H("mLineHandle", 40), T("mDeviceName", 48), T("mLineDir", 56), W("mNumActiveCalls", 64),
               W("mMaxActiveCalls", 68), W("mNumCallsOnHold", 72), W("mMaxCallsOnHold", 76), W("mNumHoldPending", 80),
               W("mMaxHoldPending", 84), A("mCallHandles", 88, callHandle()), W("mbCanTransfer", 104),
               W("mbCanBlindTransfer", 108), W("mbCanHold", 112), W("mbCanPark", 116), W("mbCanConference", 120),
               W("mbCanCompleteCall", 124), W("mbCanForward", 128), W("mMessageWaitingLampMode", 132),
               A("mCallForwardInfo", 136, forward()), T("mPartition", 152), W("mNumParkedCalls", 160)})},
        {"GetLineInfoFetchResponse", 99, 28, with(answerHead(), {A("pApiLineInfo", 40, lineInfo()), W("mbMore", 56)})},
        resultOnly("GetLineInfoCloseResponse", 101),
        withLineAnd("LineInitiateCallResponse", 44, "mCallHandle"),
        withLine("LineSetMessageWaitingResponse", 103),
        withLine("LineSetForwardResponse", 122),
        withLine("LineRingerResponse", 138),
        withLineAnd("LineUnParkCallResponse", 144, "mCallHandle"),
        {"LineChangeAutoAcceptCallStatusResponse", 202, 20,
         with(answerHead(), {H("mApiLineHandle", 40), W("mAutoAcceptCallStatus", 48)})},
        withLine("LineChangeIntercomSpeeddialResponse", 225),
        withLineAnd("LineCreatePersistentConnectionResponse", 298, "mCallHandle"),
        resultOnly("LineDisconnectPersistentConnectionResponse", 300),
        withLineAnd("LinePlayAnnouncementResponse", 304, "mCallHandle"),
        resultOnly("LineCallAcceptResponse", 51),
        resultOnly("LineCallAnswerResponse", 53),
        resultOnly("LineCallCloseResponse", 59),
        resultOnly("LineCallDialResponse", 65),
        resultOnly("LineCallDisconnectResponse", 67),
        resultOnly("LineCallPlayDTMFResponse", 69),
        resultOnly("LineCallPlayToneResponse", 71),
        {"LineCallGetInfoResponse", 73, 316, callInformation()},
        resultOnly("LineCallHoldResponse", 75),
        resultOnly("LineCallUnHoldResponse", 79),
        {"LineCallParkResponse", 142, 24, with(answerHead(), {T("mParkDN", 40), T("mParkPartition", 48)})},
        resultOnly("LineCallTalkbackResponse", 229),
        withLineAnd("LineCallPickupResponse", 258, "mGlobalCallHandle"),
        resultOnly("LineCallRedirectResponse", 77),
        consult("LineCallSetupTransferResponse", 83),
        resultOnly("LineCallCompleteTransferResponse", 63),
        resultOnly("LineCallDirectTransferResponse", 173),
        consult("LineCallSetupConferenceResponse", 81),
        resultOnly("LineCallCompleteConferenceResponse", 61),
        resultOnly("LineCallJoinResponse", 175),
        resultOnly("LineCallConferenceDropPartyResponse", 253),
        withLineAnd("LineCallStartMonitoringResponse", 232, "mCallHandle"),
        resultOnly("CallMonitorUpdateResponse", 274),
        resultOnly("CallStartRecordingResponse", 234),
        resultOnly("CallStopRecordingResponse", 236),
        resultOnly("CallStartSendMediaToBIBResponse", 268),
        resultOnly("CallStopSendMediaToBIBResponse", 270),
        resultOnly("CallStopAnnouncementResponse", 306),
    };
    answers.insert(answers.end(), ans.begin(), ans.end());
}

}  // namespace qbetest::layouts
