/*
 * Lists the members of line, line-call and call messages as macros over type and name pairs, and
 * binds them to their classes through CTI_API_FIELDS. LineCallParties_FIELDS is bound to no class
 * itself: it is expanded inside the lists of the new-call, global-call-handle-changed and
 * party-info-changed events, so an edit there alters all three. The existing-call and
 * state-changed events spell out their parties instead, because they use
 * mLastRedirectingDisplayName where the shared list has mLastRedirectingPartyName. Transfer,
 * conference and barge events come as started and ended pairs that both carry mTransactionId.
 */
#pragma once
// Members of the line, line-call and call API classes, one field list per
// class (or per group of classes that carry the same members).

#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiInterface_ApiValues.h"

// Gives LinePlayAnnouncementRequest and CallAnnouncementStartedEvent one type for mAnnId, so the
// capacity of 128 is set in a single place and the identifier has the same size in both. The
// typedefs stand before the lists because a member type has to be known where CTI_API_FIELDS
// expands it, not where the list macro is defined. CCtiApiSecretFacCmc below serves mFac and mCmc
// of LineCallRedirectRequest; giving either one an ordinary string type would lose the hiding that
// the secret type is there for.
typedef CCtiApiString_CaseSensitive<128> CCtiApiAnnouncementId;
// Forced authorization and client matter codes: never shown, only their length.
typedef CCtiApiSecretString<17> CCtiApiSecretFacCmc;

// ---------------------------------------------------------------- line requests

#define LineOpenRequest_FIELDS(F)              \
    F(CCtiApiDeviceName, mDeviceName)          \
    F(CCtiApiCtiLineDir, mLineName)            \
    F(CTI_UINT, mAutoAcceptStatus)             \
    F(CCtiApiPartition, mPartition)            \
    F(CCtiApiLineEventFilter, mLineEventFilter)
// Here the five pairs of the list above are bound to the class LineOpenRequest. Nested lists add
// up the same way: LineCallGlobalCallHandleChangedEvent has four members of its own, then the
// eight from LineCallParties_FIELDS, then two more, fourteen in all. Inside a list each line but
// the last needs its trailing backslash, and no comment starting with two slashes can stand before
// one, since it would swallow the lines joined to it. The place of a count varies:
// LineGetInfoResponse has mNumFwdInfo before mCallForwardInfo, LineSetForwardEvent after it, so go
// by name, not position.
CTI_API_FIELDS(LineOpenRequest, LineOpenRequest_FIELDS)

#define LineChangeEventFilterRequest_FIELDS(F) F(CCtiApiLineEventFilter, mLineEventFilter)
CTI_API_FIELDS(LineChangeEventFilterRequest, LineChangeEventFilterRequest_FIELDS)

#define LineInitiateCallRequest_FIELDS(F)             \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiAddress, mCallingAddr)                   \
    F(CCtiApiAddress, mDestinationAddr)               \
    F(CCtiApiUserData, mUserData)                     \
    F(CCtiApiDeviceName, mMediaDeviceName)            \
    F(CCtiApiMediaResourceID, mMediaResourceId)       \
    F(CTI_UINT, mFeaturePriority)
CTI_API_FIELDS(LineInitiateCallRequest, LineInitiateCallRequest_FIELDS)

#define LineSetMessageWaitingRequest_FIELDS(F) \
    F(CCtiApiCtiLineDir, mLineName)            \
    F(CTI_UINT, mLampMode)                     \
    F(bool, mbVoiceCounts)                     \
    F(CTI_UINT, mTotalNewVoiceMsgs)            \
    F(CTI_UINT, mTotalOldVoiceMsgs)            \
    F(bool, mbHighPriorityVoiceCounts)         \
    F(CTI_UINT, mNewHighPriorityVoiceMsgs)     \
    F(CTI_UINT, mOldHighPriorityVoiceMsgs)     \
    F(bool, mbFaxCounts)                       \
    F(CTI_UINT, mTotalNewFaxMsgs)              \
    F(CTI_UINT, mTotalOldFaxMsgs)              \
    F(bool, mbHighPriorityFaxCounts)           \
    F(CTI_UINT, mNewHighPriorityFaxMsgs)       \
    F(CTI_UINT, mOldHighPriorityFaxMsgs)
CTI_API_FIELDS(LineSetMessageWaitingRequest, LineSetMessageWaitingRequest_FIELDS)

#define LineRingerRequest_FIELDS(F) F(CTI_UINT, mRingerState)
CTI_API_FIELDS(LineRingerRequest, LineRingerRequest_FIELDS)

#define LineUnParkCallRequest_FIELDS(F)              \
    F(CCtiApiGlobalCallHandle, mNewGlobalCallHandle) \
    F(CCtiApiAddress, mCallingAddr)                  \
    F(CCtiApiCtiLineDir, mParkDN)
CTI_API_FIELDS(LineUnParkCallRequest, LineUnParkCallRequest_FIELDS)

#define LineAutoAccept_FIELDS(F) F(CTI_UINT, mAutoAcceptCallStatus)
CTI_API_FIELDS(LineChangeAutoAcceptCallStatusRequest, LineAutoAccept_FIELDS)
CTI_API_FIELDS(LineChangeAutoAcceptCallStatusResponse, LineAutoAccept_FIELDS)
CTI_API_FIELDS(LineChangeAutoAcceptCallStatusEvent, LineAutoAccept_FIELDS)

#define LineSetForwardRequest_FIELDS(F) F(CTI_UINT, mlength) F(CCtiApiCallForwardInfoList, mCallForwardInfo)
CTI_API_FIELDS(LineSetForwardRequest, LineSetForwardRequest_FIELDS)

#define LineCreatePersistentConnectionRequest_FIELDS(F) \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)       \
    F(CCtiApiCtiLineDir, mCallingAddr)                  \
    F(CCtiApiLineDirName, mCallingAddrName)
CTI_API_FIELDS(LineCreatePersistentConnectionRequest, LineCreatePersistentConnectionRequest_FIELDS)

#define LineChangeIntercomSpeeddialRequest_FIELDS(F)     \
    F(CCtiApiIntercomSpeeddial, mIntercomSpeeddial)      \
    F(bool, mbOverrideIntercomSpeeddial)
CTI_API_FIELDS(LineChangeIntercomSpeeddialRequest, LineChangeIntercomSpeeddialRequest_FIELDS)

#define LineCallStartMonitoringRequest_FIELDS(F)      \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiDeviceName, mDeviceName)                 \
    F(CCtiApiAddress, mCallingAddr)                   \
    F(CCtiApiAddress, mDestinationAddr)               \
    F(CTI_UINT, mCallID)                              \
    F(CTI_UINT, mMonitorMode)                         \
    F(CTI_UINT, mTone)
CTI_API_FIELDS(LineCallStartMonitoringRequest, LineCallStartMonitoringRequest_FIELDS)

#define CallStartRecordingRequest_FIELDS(F) F(CTI_UINT, mTone) F(CTI_UINT, mInvocationType)
CTI_API_FIELDS(CallStartRecordingRequest, CallStartRecordingRequest_FIELDS)

#define CallStopRecordingRequest_FIELDS(F) F(CTI_UINT, mInvocationType)
CTI_API_FIELDS(CallStopRecordingRequest, CallStopRecordingRequest_FIELDS)

#define LineCallPickupRequest_FIELDS(F) F(CTI_UINT, mPickupType) F(CCtiApiCtiLineDir, mPickupGroupDN)
CTI_API_FIELDS(LineCallPickupRequest, LineCallPickupRequest_FIELDS)

#define CallStartSendMediaToBIBRequest_FIELDS(F) F(CCtiApiCtiLineDir, mCgpnToIVR) F(CCtiApiCtiLineDir, mIvrDN)
CTI_API_FIELDS(CallStartSendMediaToBIBRequest, CallStartSendMediaToBIBRequest_FIELDS)

#define LinePlayAnnouncementRequest_FIELDS(F)         \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiAnnouncementId, mAnnId)
CTI_API_FIELDS(LinePlayAnnouncementRequest, LinePlayAnnouncementRequest_FIELDS)

// ---------------------------------------------------------------- line responses

#define LineOpenResponse_FIELDS(F) F(CTI_UINT, mAutoAcceptStatus)
CTI_API_FIELDS(LineOpenResponse, LineOpenResponse_FIELDS)

// Responses that answer with the call they made or found.
#define LineCallResult_FIELDS(F) F(CCtiApiCallHandle, mCallHandle)
CTI_API_FIELDS(LineInitiateCallResponse, LineCallResult_FIELDS)
CTI_API_FIELDS(LineUnParkCallResponse, LineCallResult_FIELDS)
CTI_API_FIELDS(LineCallStartMonitoringResponse, LineCallResult_FIELDS)
CTI_API_FIELDS(LineCreatePersistentConnectionResponse, LineCallResult_FIELDS)
CTI_API_FIELDS(LinePlayAnnouncementResponse, LineCallResult_FIELDS)

#define LineGetInfoResponse_FIELDS(F)                     \
    F(CCtiApiLineHandle, mLineHandle)                     \
    F(bool, mbCanBlindTransfer)                           \
    F(bool, mbCanCompleteCall)                            \
    F(bool, mbCanConference)                              \
    F(bool, mbCanForward)                                 \
    F(bool, mbCanHold)                                    \
    F(bool, mbCanPark)                                    \
    F(bool, mbCanTransfer)                                \
    F(CTI_UINT, mNumActiveCalls)                          \
    F(CTI_UINT, mMaxActiveCalls)                          \
    F(CTI_UINT, mNumCallsOnHold)                          \
    F(CTI_UINT, mMaxCallsOnHold)                          \
    F(CTI_UINT, mNumHoldPending)                          \
    F(CTI_UINT, mMaxHoldPending)                          \
    F(CTI_UINT, mMessageWaitingLampMode)                  \
    F(CCtiApiDeviceName, mDeviceName)                     \
    F(CCtiApiCtiLineDir, mLineDir)                        \
    F(CTI_UINT, mNumCalls)                                \
    F(CCtiApiLineCallHandleList, mCallHandles)            \
    F(CTI_UINT, mNumFwdInfo)                              \
    F(CCtiApiCallForwardInfoList, mCallForwardInfo)       \
    F(CTI_UINT, mNumParkedCalls)                          \
    F(CCtiApiPartition, mPartition)
CTI_API_FIELDS(LineGetInfoResponse, LineGetInfoResponse_FIELDS)

#define LineCallPickupResponse_FIELDS(F) F(CCtiApiGlobalCallHandle, mGlobalCallHandle)
CTI_API_FIELDS(LineCallPickupResponse, LineCallPickupResponse_FIELDS)

// ---------------------------------------------------------------- line events

#define LineReason_FIELDS(F) F(CTI_UINT, mReason)
CTI_API_FIELDS(LineClosedEvent, LineReason_FIELDS)
CTI_API_FIELDS(LineOutOfServiceEvent, LineReason_FIELDS)
CTI_API_FIELDS(LineCallClosedEvent, LineReason_FIELDS)

// A call's parties as the call events carry them.
#define LineCallParties_FIELDS(F)                                    \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CCtiApiPartyDisplayNameInfo, mOriginalCalledPartyName)         \
    F(CCtiApiPartyDisplayNameInfo, mLastRedirectingPartyName)        \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiPartyDnInfo, mOriginalCalledPartyInfo)                  \
    F(CCtiApiPartyDnInfo, mLastRedirectingPartyInfo)

#define LineNewCallEvent_FIELDS(F)                                   \
    F(CCtiApiCallHandle, mCallHandle)                                \
    F(CCtiApiGlobalCallHandle, mNewGlobalCallHandle)                 \
    F(CCtiApiCallHandle, mHeldCallHandle)                            \
    F(bool, mbLineHandleSpecified)                                   \
    F(CtiCallState, mState)                                          \
    F(CtiCallOrigin, mOrigin)                                        \
    F(bool, mbFarEndpointSpecified)                                  \
    F(CTI_UINT, mFarEndpointDorvaneId)                               \
    F(CtiEndpointType, mEndpointType)                                \
    F(CtiCallReason, mReason)                                        \
    F(bool, mbRemoteInUse)                                           \
    F(bool, mbPrivacy)                                               \
    F(CCtiApiMediaResourceID, mMediaResourceID)                      \
    F(CCtiApiDeviceName, mDeviceName)                                \
    LineCallParties_FIELDS(F)                                        \
    F(CCtiApiUserData, mUserData)                                    \
    F(CCtiApiDeviceName, mCallingPartyDeviceName)                    \
    F(CCtiApiDeviceName, mMediaDeviceName)                           \
    F(CtiApiCallAttributeTypes, mCallAttributeType)                  \
    F(CTI_UINT32, mCallingPartyIpAddr)                               \
    F(bool, mbIsConsultCallDueToRollover)                            \
    F(CCtiApiLineId, mLineId)                                        \
    F(bool, bCallPresentable)                                        \
    F(CTI_UINT, mFeaturePriority)                                    \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)              \
    F(CCtiApiIpv6Addr, mCallingPartyIpAddrV6)                        \
    F(CtiIpAddrMode, mIpAddrMode)                                    \
    F(bool, mbIsCallRelatedAcrossLines)                              \
    F(CCtiApiCallReference, mUniqueProtocolCallRef)                  \
    F(CtiApiHuntMemberInfo, mCgpnHuntMemberInfo)                     \
    F(CtiApiPatternUsage, mCgpnPath)                                 \
    F(CtiApiPatternUsage, mCdpnPath)                                 \
    F(CCtiApiDeviceCallMultiMediaCap, mCallingPartyMultiMediaCap)    \
    F(CCtiApiDeviceCallMultiMediaCap, mCalledPartyMultiMediaCap)     \
    F(CTI_UINT, mCallingPartyMultiMediaBitMask)                      \
    F(CTI_UINT, mCalledPartyMultiMediaBitMask)                       \
    F(CCtiApiSessionID, mApiSessionId)
CTI_API_FIELDS(LineNewCallEvent, LineNewCallEvent_FIELDS)

#define LineInServiceEvent_FIELDS(F)                          \
    F(CCtiApiIntercomSpeeddial, mDBIntercomSpeeddial)         \
    F(CCtiApiIntercomSpeeddial, mCurrentIntercomSpeeddial)    \
    F(bool, mbIntercomSpeeddialOverridden)
CTI_API_FIELDS(LineInServiceEvent, LineInServiceEvent_FIELDS)

#define LineIntercomSpeeddialChangedEvent_FIELDS(F)           \
    F(CCtiApiIntercomSpeeddial, mDBIntercomSpeeddial)         \
    F(CCtiApiIntercomSpeeddial, mCurrentIntercomSpeeddial)    \
    F(bool, mbIsIntercomSpeeddialOverridden)
CTI_API_FIELDS(LineIntercomSpeeddialChangedEvent, LineIntercomSpeeddialChangedEvent_FIELDS)

#define LineIntercomSpeeddialRestorationFailedEvent_FIELDS(F) F(int32_t, mReason)
CTI_API_FIELDS(LineIntercomSpeeddialRestorationFailedEvent, LineIntercomSpeeddialRestorationFailedEvent_FIELDS)

// An event object, never built in the parser's work area, so the sixteen
// participant records have room.
#define LineCallConferenceStateChangedEvent_FIELDS(F)         \
    F(CCtiApiLineHandle, mLineHandle)                         \
    F(CCtiApiCallHandle, mCallHandle)                         \
    F(CTI_UINT, mConferenceStateChangedId)                    \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)             \
    F(CTI_UINT, mCallReason)                                  \
    F(CTI_UINT, mConfActionFlag)                              \
    F(bool, mbRemoteInUse)                                    \
    F(bool, mbPrivacy)                                        \
    F(CCtiApiParticipantInfo, mChangedParticipantInfo)        \
    F(CCtiApiParticipantInfoList, mOtherParticipantsInfo)     \
    F(CCtiApiParticipantInfo, mControllerParticipantInfo)     \
    F(CCtiApiDeviceName, mControllerDeviceName)               \
    F(CCtiApiParticipantInfo, mRequestorParticipantInfo)      \
    F(CCtiApiDeviceName, mRequestorDeviceName)                \
    F(CCtiApiIdleCallHandleList, mIdleCallHandle)             \
    F(CTI_UINT, mNumberOfIdleCallHandles)                     \
    F(CTI_UINT, mNumberOfParticipant)                         \
    F(CCtiApiLineDirName, mLocalConferenceBridgeName)         \
    F(CCtiApiCtiLineDir, mLocalConferenceBridgeId)            \
    F(bool, mbAdvanceAdhocConferenceEnabled)                  \
    F(CCtiApiPartition, mLocalConferenceBridgePartition)
CTI_API_FIELDS(LineCallConferenceStateChangedEvent, LineCallConferenceStateChangedEvent_FIELDS)

#define LineCallConferenceStartedEvent_FIELDS(F)              \
    F(CTI_UINT, mTransactionId)                               \
    F(CCtiApiPartyDisplayNameInfo, mControllerName)           \
    F(CCtiApiPartyDnInfo, mControllerNumber)                  \
    F(CCtiApiDeviceName, mControllerDeviceName)               \
    F(CCtiApiPartyDisplayNameInfo, mRequestorName)            \
    F(CCtiApiPartyDnInfo, mRequestorNumber)                   \
    F(CCtiApiDeviceName, mRequestorDeviceName)                \
    F(bool, mbRemoteInUse)                                    \
    F(CCtiApiGlobalCallHandle, mPrimaryGlobalCallHandle)      \
    F(CCtiApiSecondaryCallList, mSecondaryCallGcId)           \
    F(CTI_UINT, mSecondaryCallGcIdCount)                      \
    F(CTI_UINT, mPrimaryCallType)                             \
    F(CCtiApiSecondaryCallTypeList, mSecondaryCallTypes)      \
    F(CtiApiHuntMemberInfo, mControllerHuntMemberInfo)        \
    F(CtiApiHuntMemberInfo, mRequestorHuntMemberInfo)
CTI_API_FIELDS(LineCallConferenceStartedEvent, LineCallConferenceStartedEvent_FIELDS)

#define LineCallConferenceEndedEvent_FIELDS(F)                \
    F(CTI_UINT, mTransactionId)                               \
    F(CCtiApiPartyDisplayNameInfo, mControllerName)           \
    F(CCtiApiPartyDnInfo, mControllerNumber)                  \
    F(CCtiApiDeviceName, mControllerDeviceName)               \
    F(CCtiApiPartyDisplayNameInfo, mRequestorName)            \
    F(CCtiApiPartyDnInfo, mRequestorNumber)                   \
    F(CCtiApiDeviceName, mRequestorDeviceName)                \
    F(bool, mbSuccess)                                        \
    F(bool, mbRemoteInUse)                                    \
    F(CTI_UINT, mNumberOfIdleCallHandles)                     \
    F(CCtiApiIdleCallHandleList, mIdleCallHandle)             \
    F(CtiApiHuntMemberInfo, mControllerHuntMemberInfo)        \
    F(CtiApiHuntMemberInfo, mRequestorHuntMemberInfo)
CTI_API_FIELDS(LineCallConferenceEndedEvent, LineCallConferenceEndedEvent_FIELDS)

#define LineCallTransferStartedEvent_FIELDS(F)                \
    F(CTI_UINT, mTransactionId)                               \
    F(CCtiApiPartyDisplayNameInfo, mControllerName)           \
    F(CCtiApiPartyDnInfo, mControllerNumberInfo)              \
    F(CCtiApiDeviceName, mControllerDeviceName)               \
    F(bool, mbRemoteInUse)                                    \
    F(CCtiApiGlobalCallHandle, mPrimaryGlobalCallHandle)      \
    F(CCtiApiGlobalCallHandle, mSecondaryGlobalCallHandle)    \
    F(CTI_UINT, mPrimaryCallType)                             \
    F(CTI_UINT, mSecondaryCallType)                           \
    F(CtiApiHuntMemberInfo, mControllerHuntMemberInfo)        \
    F(CCtiApiCallHandle, mPrimaryCallHandle)                  \
    F(CCtiApiCallHandle, mSecondaryCallHandle)
CTI_API_FIELDS(LineCallTransferStartedEvent, LineCallTransferStartedEvent_FIELDS)

#define LineCallTransferEndedEvent_FIELDS(F)       \
    F(CTI_UINT, mTransactionId)                    \
    F(bool, mbSuccess)                             \
    F(bool, mbRemoteInUse)                         \
    F(CTI_UINT, mNumberOfIdleCallHandles)          \
    F(CCtiApiIdleCallHandleList, mIdleCallHandle)
CTI_API_FIELDS(LineCallTransferEndedEvent, LineCallTransferEndedEvent_FIELDS)

#define BargeStartedEvent_FIELDS(F)                           \
    F(CTI_UINT, mTransactionId)                               \
    F(CCtiApiPartyDisplayNameInfo, mControllerName)           \
    F(CCtiApiPartyDnInfo, mControllerNumberInfo)              \
    F(bool, mbRemoteInUse)                                    \
    F(CCtiApiGlobalCallHandle, mPrimaryGlobalCallHandle)      \
    F(CCtiApiGlobalCallHandle, mSecondaryGlobalCallHandle)
CTI_API_FIELDS(BargeStartedEvent, BargeStartedEvent_FIELDS)

#define CBargeStartedEvent_FIELDS(F)                          \
    F(CTI_UINT, mTransactionId)                               \
    F(CCtiApiPartyDisplayNameInfo, mControllerName)           \
    F(CCtiApiPartyDnInfo, mControllerNumber)                  \
    F(CCtiApiPartyDisplayNameInfo, mRequestorName)            \
    F(CCtiApiPartyDnInfo, mRequestorNumber)                   \
    F(bool, mbRemoteInUse)                                    \
    F(CCtiApiGlobalCallHandle, mPrimaryGlobalCallHandle)      \
    F(CCtiApiGlobalCallHandle, mSecondaryGlobalCallHandle)
CTI_API_FIELDS(CBargeStartedEvent, CBargeStartedEvent_FIELDS)

#define BargeEnded_FIELDS(F) F(CTI_UINT, mTransactionId) F(bool, mbSuccess) F(bool, mbRemoteInUse)
CTI_API_FIELDS(BargeEndedEvent, BargeEnded_FIELDS)
CTI_API_FIELDS(CBargeEndedEvent, BargeEnded_FIELDS)

#define LineSetForwardEvent_FIELDS(F)          \
    F(CCtiApiLineHandle, mLineHandle)          \
    F(CCtiApiCallForwardInfoList, mCallForwardInfo) \
    F(CTI_UINT, mNumFwdInfo)                   \
    F(CCtiApiAddress, mFwdAllDestn)            \
    F(CCtiApiAddress, mFwdBusyDestn)           \
    F(CCtiApiAddress, mFwdNoAnsBusyDestn)
CTI_API_FIELDS(LineSetForwardEvent, LineSetForwardEvent_FIELDS)

#define LineEventCall_FIELDS(F) F(CCtiApiLineHandle, mLineHandle) F(CCtiApiCallHandle, mCallHandle)
CTI_API_FIELDS(LineCallHoldReversionEvent, LineEventCall_FIELDS)

#define CallSecurityStatusUpdateEvent_FIELDS(F)   \
    F(CCtiApiLineHandle, mLineHandle)             \
    F(CCtiApiCallHandle, mCallHandle)             \
    F(CtiOverallCallSecurityStatus, mOverallCallSecurityStatus)
CTI_API_FIELDS(CallSecurityStatusUpdateEvent, CallSecurityStatusUpdateEvent_FIELDS)

#define LineHuntCallStatusEvent_FIELDS(F)         \
    F(CCtiApiLineHandle, mLineHandle)             \
    F(CCtiApiCallHandle, mCallHandle)             \
    F(CtiApiHuntListCallDispositionType, mHLCallDisposition) \
    F(CCtiApiCtiLineDir, mCallRerouteDN)          \
    F(CCtiApiPartition, mCallReroutePartition)
CTI_API_FIELDS(LineHuntCallStatusEvent, LineHuntCallStatusEvent_FIELDS)

#define LineMonitorTerminatedEvent_FIELDS(F)      \
    F(CCtiApiLineHandle, mLineHandle)             \
    F(CTI_UINT, mTransactionId)                   \
    F(CTI_UINT, mCause)                           \
    F(CCtiApiCtiLineDir, mTargetDN)               \
    F(CCtiApiPartition, mTargetPartition)         \
    F(CCtiApiCallHandle, mTargetCallHandle)       \
    F(CCtiApiDeviceName, mOrigSupervisorDeviceName)
CTI_API_FIELDS(LineMonitorTerminatedEvent, LineMonitorTerminatedEvent_FIELDS)

#define LineParkStatusEvent_FIELDS(F)                 \
    F(CCtiApiLineHandle, mLineHandle)                 \
    F(CCtiApiGlobalCallHandle, mglobalCallHandle)     \
    F(CCtiApiSNFTransactionIdStr, mtransactionId)     \
    F(CTI_UINT, mLineParkStatus)                      \
    F(CCtiApiCtiLineDir, mParkSlotDN)                 \
    F(CCtiApiPartition, mParkSlotPartition)           \
    F(CCtiApiCtiLineDir, mParkedPartyDN)              \
    F(CCtiApiPartition, mParkedPartyPartition)        \
    F(bool, mExisting)
CTI_API_FIELDS(LineParkStatusEvent, LineParkStatusEvent_FIELDS)

// ---------------------------------------------------------------- line-call requests

#define LineCallMedia_FIELDS(F)                       \
    F(CCtiApiDeviceName, mMediaDeviceName)            \
    F(CCtiApiMediaResourceID, mMediaResourceId)
CTI_API_FIELDS(LineCallAcceptRequest, LineCallMedia_FIELDS)
CTI_API_FIELDS(LineCallAnswerRequest, LineCallMedia_FIELDS)

#define LineCallBlindTransferRequest_FIELDS(F)        \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiAddress, mDestinationAddr)
CTI_API_FIELDS(LineCallBlindTransferRequest, LineCallBlindTransferRequest_FIELDS)

#define LineCallConsult_FIELDS(F) F(CCtiApiCallHandle, mConsultCallHandle)
CTI_API_FIELDS(LineCallCompleteConferenceRequest, LineCallConsult_FIELDS)
CTI_API_FIELDS(LineCallCompleteTransferRequest, LineCallConsult_FIELDS)
CTI_API_FIELDS(LineCallDirectTransferRequest, LineCallConsult_FIELDS)

#define LineCallDialRequest_FIELDS(F) F(CCtiApiAddress, mDestinationAddr)
CTI_API_FIELDS(LineCallDialRequest, LineCallDialRequest_FIELDS)

#define LineCallPlayDTMFRequest_FIELDS(F) F(CCtiApiDtmfDigits, mDtmfDigits) F(CTI_UINT, mDigitCount) F(CTI_UINT, mPlayRate)
CTI_API_FIELDS(LineCallPlayDTMFRequest, LineCallPlayDTMFRequest_FIELDS)

#define LineCallTone_FIELDS(F) F(CTI_UINT, mTone) F(CTI_UINT, mToneDirection)
CTI_API_FIELDS(LineCallPlayToneRequest, LineCallTone_FIELDS)

#define LineCallHoldRequest_FIELDS(F) F(CCtiApiContentID, mContentId)
CTI_API_FIELDS(LineCallHoldRequest, LineCallHoldRequest_FIELDS)

#define LineCallRedirectRequest_FIELDS(F)                 \
    F(CCtiApiAddress, mDestinationAddr)                   \
    F(bool, mbUnconditionalRedirect)                      \
    F(CTI_UINT, mCallingSearchSpace)                      \
    F(CTI_UINT, mOriginalCalled)                          \
    F(CTI_UINT, mRedirectReason)                          \
    F(CCtiApiAddress, mPreferredOrigCdpn)                 \
    F(CCtiApiAddress, mModifiedCallingNum)                \
    F(CTI_UINT, mModifiedCallingType)                     \
    F(CCtiApiSecretFacCmc, mFac)                          \
    F(CCtiApiSecretFacCmc, mCmc)                          \
    F(CTI_UINT, mFeaturePriority)                         \
    F(CCtiApiApplicationXMLData, mApplicationXMLData)     \
    F(CCtiApiDeviceName, mRedirectDeviceName)
CTI_API_FIELDS(LineCallRedirectRequest, LineCallRedirectRequest_FIELDS)

#define LineCallSetupTransferRequest_FIELDS(F)        \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiAddress, mCallingAddr)                   \
    F(CCtiApiAddress, mDestinationAddr)               \
    F(CCtiApiUserData, mUserData)                     \
    F(bool, mbConsultWithoutMedia)
CTI_API_FIELDS(LineCallSetupTransferRequest, LineCallSetupTransferRequest_FIELDS)

#define LineCallSetupConferenceRequest_FIELDS(F)      \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)     \
    F(CCtiApiAddress, mCallingAddr)                   \
    F(CCtiApiAddress, mDestinationAddr)               \
    F(CCtiApiUserData, mUserData)
CTI_API_FIELDS(LineCallSetupConferenceRequest, LineCallSetupConferenceRequest_FIELDS)

#define LineCallJoinRequest_FIELDS(F) F(CTI_UINT, mNumConsultCalls) F(CCtiApiConsultCallHandleList, mConsultCallHandles)
CTI_API_FIELDS(LineCallJoinRequest, LineCallJoinRequest_FIELDS)

#define LineCallParkRequest_FIELDS(F) F(CTI_UINT, mParkType) F(CCtiApiCtiLineDir, mParkDN)
CTI_API_FIELDS(LineCallParkRequest, LineCallParkRequest_FIELDS)

#define LineCallConferenceDropPartyRequest_FIELDS(F) F(CCtiApiCallHandle, mPartyToDropCH)
CTI_API_FIELDS(LineCallConferenceDropPartyRequest, LineCallConferenceDropPartyRequest_FIELDS)

#define CallMonitorUpdateRequest_FIELDS(F) F(CTI_UINT, mMonitorMode) F(CTI_UINT, mTone)
CTI_API_FIELDS(CallMonitorUpdateRequest, CallMonitorUpdateRequest_FIELDS)

// ---------------------------------------------------------------- line-call responses

#define LineCallGetInfoResponse_FIELDS(F)                            \
    F(CCtiApiDeviceName, mDeviceName)                                \
    F(CCtiApiCtiLineDir, mLineDir)                                   \
    F(CCtiApiPartyDnInfo, mOriginalCalledPartyInfo)                  \
    F(CCtiApiPartyDisplayNameInfo, mOriginalCalledPartyName)         \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CtiCallReason, mCallReason)                                    \
    F(CtiCallOrigin, mCallOrigin)                                    \
    F(CTI_UINT, mTone)                                               \
    F(CCtiApiUserData, mUserData)                                    \
    F(CCtiApiPartyDnInfo, mLastRedirectingPartyInfo)                 \
    F(CCtiApiPartyDisplayNameInfo, mLastRedirectingPartyName)        \
    F(bool, mbRemoteInUse)                                           \
    F(bool, mbPrivacy)                                               \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)
CTI_API_FIELDS(LineCallGetInfoResponse, LineCallGetInfoResponse_FIELDS)

#define LineCallConsultResponse_FIELDS(F)             \
    F(CCtiApiCallHandle, mConsultCallHandle)          \
    F(CCtiApiCtiLineDir, mConsultLineDir)             \
    F(CCtiApiPartition, mConsultPartition)
CTI_API_FIELDS(LineCallSetupConferenceResponse, LineCallConsultResponse_FIELDS)
CTI_API_FIELDS(LineCallSetupTransferResponse, LineCallConsultResponse_FIELDS)

#define LineCallParkResponse_FIELDS(F) F(CCtiApiCtiLineDir, mParkDN) F(CCtiApiPartition, mParkPartition)
CTI_API_FIELDS(LineCallParkResponse, LineCallParkResponse_FIELDS)

// ---------------------------------------------------------------- line-call events

#define LineExistingCallEvent_FIELDS(F)                              \
    F(CCtiApiGlobalCallHandle, mGlobalCallHandle)                    \
    F(CtiCallState, mCallState)                                      \
    F(CtiCallOrigin, mCallOrigin)                                    \
    F(bool, mAuxilaryData)                                           \
    F(CTI_UINT, mFarEndpointDorvaneId)                               \
    F(CtiEndpointType, mEndpointType)                                \
    F(CtiCallReason, mCallReason)                                    \
    F(CtiCallStateChangeCause, mStateChangeCause)                    \
    F(bool, mRemoteInUse)                                            \
    F(CCtiApiCallHandle, mHeldCallHandle)                            \
    F(bool, mPrivacy)                                                \
    F(CCtiApiMediaResourceID, mMediaResourceId)                      \
    F(bool, mMediaReceiveActive)                                     \
    F(bool, mMediaTransmitActive)                                    \
    F(CtiApiCallSelectStatus, mCallSelectStatus)                     \
    F(CCtiApiDeviceName, mDeviceName)                                \
    F(CtiUserToUserData, mUUserData)                                 \
    F(CTI_UINT, mNumOfParticipants)                                  \
    F(CCtiApiParticipantInfoList, mConferenceParticipants)           \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CCtiApiPartyDisplayNameInfo, mOriginalCalledPartyName)         \
    F(CCtiApiPartyDisplayNameInfo, mLastRedirectingDisplayName)      \
    F(CCtiApiDeviceName, mCallingPartyDeviceName)                    \
    F(CCtiApiDeviceName, mMediaDeviceName)                           \
    F(CCtiApiParticipantInfo, mConferenceController)                 \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiPartyDnInfo, mOriginalCalledPartyInfo)                  \
    F(CCtiApiPartyDnInfo, mLastRedirectingPartyInfo)                 \
    F(bool, mIsHoldReversionInProgress)                              \
    F(CCtiApiLineDirName, mLegacyConferenceBridgeName)               \
    F(CCtiApiCtiLineDir, mLegacyConferenceBridgeId)                  \
    F(bool, mbAdvanceAdhocConferenceEnabled)                         \
    F(CtiApiCallAttributeTypes, mCallAttributeType)                  \
    F(CTI_UINT32, mCallingPartyIpAddr)                               \
    F(CtiOverallCallSecurityStatus, mOverallCallSecurityStatus)      \
    F(CCtiApiLineId, mLineId)                                        \
    F(bool, bCallPresentable)                                        \
    F(CTI_UINT, mFeaturePriority)                                    \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)              \
    F(CCtiApiIpv6Addr, mCallingPartyIpAddrV6)                        \
    F(CtiIpAddrMode, mIpAddrMode)                                    \
    F(bool, mbIsCallRelatedAcrossLines)                              \
    F(CCtiApiCallReference, mUniqueProtocolCallRef)                  \
    F(CtiApiHuntMemberInfo, mCgpnHuntMemberInfo)                     \
    F(CtiApiHuntMemberInfo, mCdpnHuntMemberInfo)                     \
    F(CtiApiPatternUsage, mCgpnPath)                                 \
    F(CtiApiPatternUsage, mCdpnPath)                                 \
    F(CCtiApiDeviceName, mCalledPartyDeviceName)                     \
    F(CCtiApiPartition, mLegacyConferenceBridgePartition)            \
    F(CCtiApiDeviceCallMultiMediaCap, mCallingPartyMultiMediaCap)    \
    F(CCtiApiDeviceCallMultiMediaCap, mCalledPartyMultiMediaCap)     \
    F(CTI_UINT, mCallingPartyMultiMediaBitMask)                      \
    F(CTI_UINT, mCalledPartyMultiMediaBitMask)                       \
    F(CCtiApiSessionID, mApiSessionId)
CTI_API_FIELDS(LineExistingCallEvent, LineExistingCallEvent_FIELDS)

#define LineCallStateChangedEvent_FIELDS(F)                          \
    F(CtiCallState, mCallState)                                      \
    F(CtiCallStateChangeCause, mStateChangeCause)                    \
    F(bool, mbRemoteInUse)                                           \
    F(bool, mbPrivacy)                                               \
    F(CtiApiCallSelectStatus, mCallSelectStatus)                     \
    F(CTI_UINT, mFarEndpointDorvaneId)                               \
    F(CtiEndpointType, mEndpointType)                                \
    F(CtiCallReason, mCallReason)                                    \
    F(CCtiApiMediaResourceID, mMediaResourceId)                      \
    F(bool, mbFarEndpointSpecified)                                  \
    F(CCtiApiNumDigits, mRedirectionDestinationCdpn)                 \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mOriginalCalledPartyName)         \
    F(CCtiApiPartyDisplayNameInfo, mLastRedirectingDisplayName)      \
    F(CCtiApiDeviceName, mCallingPartyDeviceName)                    \
    F(CCtiApiDeviceName, mMediaDeviceName)                           \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiPartyDnInfo, mOriginalCalledPartyInfo)                  \
    F(CCtiApiPartyDnInfo, mLastRedirectingPartyInfo)                 \
    F(CCtiApiPartyDnInfo, mRedirectionDestinationPartyInfo)          \
    F(CTI_UINT32, mCallingPartyIpAddr)                               \
    F(CtiOverallCallSecurityStatus, mOverallCallSecurityStatus)      \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)              \
    F(CCtiApiIpv6Addr, mCallingPartyIpAddrV6)                        \
    F(CtiIpAddrMode, mIpAddrMode)                                    \
    F(bool, mbIsConsultSetupByRollover)                              \
    F(CtiApiHuntListCallClearedAtMember, mHuntCallClearedAtMember)   \
    F(CtiApiHuntMemberInfo, mCgpnHuntMemberInfo)                     \
    F(CtiApiHuntMemberInfo, mCdpnHuntMemberInfo)                     \
    F(CtiApiPatternUsage, mCgpnPath)                                 \
    F(CtiApiPatternUsage, mCdpnPath)                                 \
    F(CCtiApiDeviceName, mCalledPartyDeviceName)
CTI_API_FIELDS(LineCallStateChangedEvent, LineCallStateChangedEvent_FIELDS)

#define LineCallStateChangedEvent_V2_FIELDS(F)                       \
    F(CtiCallState, mCallState)                                      \
    F(CtiCallStateChangeCause, mStateChangeCause)                    \
    F(bool, mbRemoteInUse)                                           \
    F(CtiApiCallReason, mCallReason)                                 \
    F(CCtiApiPartyDnInfo_V2, mRedirectionDestinationPartyInfo)       \
    F(CtiOverallCallSecurityStatus, mOverallCallSecurityStatus)      \
    F(bool, mbIsConsultSetupByRollover)                              \
    F(CtiApiHuntListCallClearedAtMember, mHuntCallClearedAtMember)   \
    F(CtiApiHuntMemberInfo, mCgpnHuntMemberInfo)                     \
    F(CtiApiHuntMemberInfo, mCdpnHuntMemberInfo)
CTI_API_FIELDS(LineCallStateChangedEvent_V2, LineCallStateChangedEvent_V2_FIELDS)

#define LineCallDTMFEvent_FIELDS(F) F(CTI_UINT, mDigit)
CTI_API_FIELDS(LineCallDTMFEvent, LineCallDTMFEvent_FIELDS)

#define LineCallGlobalCallHandleChangedEvent_FIELDS(F)               \
    F(CCtiApiGlobalCallHandle, mNewGlobalCallHandle)                 \
    F(CtiApiCallReason, mReason)                                     \
    F(bool, mbRemoteInUse)                                           \
    F(bool, mbPrivacy)                                               \
    LineCallParties_FIELDS(F)                                        \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)              \
    F(CCtiApiCallReference, mUniqueProtocolCallRef)
CTI_API_FIELDS(LineCallGlobalCallHandleChangedEvent, LineCallGlobalCallHandleChangedEvent_FIELDS)

#define LineCallToneChangedEvent_FIELDS(F) \
    F(CTI_UINT, mTone)                     \
    F(CTI_UINT, mFeatureId)                \
    F(CTI_UINT, mCodeRequired)             \
    F(CTI_UINT, mToneDirection)
CTI_API_FIELDS(LineCallToneChangedEvent, LineCallToneChangedEvent_FIELDS)

#define LineCallPlayDTMFCompletedEvent_FIELDS(F) F(CtiApiRequestID, mApiRequestID) F(CtiApiResult, mApiResult)
CTI_API_FIELDS(LineCallPlayDTMFCompletedEvent, LineCallPlayDTMFCompletedEvent_FIELDS)

#define LineCallPartyInfoChangedEvent_FIELDS(F)                      \
    F(CtiApiCallReason, mReason)                                     \
    F(bool, mbCallingPartyChanged)                                   \
    F(bool, mbCalledPartyChanged)                                    \
    F(bool, mbRemoteInUse)                                           \
    F(bool, mbPrivacy)                                               \
    F(CtiEndpointType, mFarEndpointType)                             \
    LineCallParties_FIELDS(F)                                        \
    F(CCtiApiLineId, mLineId)                                        \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)              \
    F(CtiApiHuntMemberInfo, mCgpnHuntMemberInfo)                     \
    F(CtiApiHuntMemberInfo, mCdpnHuntMemberInfo)                     \
    F(CtiApiPatternUsage, mCgpnPath)                                 \
    F(CtiApiPatternUsage, mCdpnPath)                                 \
    F(CCtiApiDeviceName, mCallingPartyDeviceName)                    \
    F(CCtiApiDeviceName, mCalledPartyDeviceName)                     \
    F(CtiApiCallAttributeTypes, mCallAttributeType)                  \
    F(CCtiApiDeviceCallMultiMediaCap, mCallingPartyMultiMediaCap)    \
    F(CCtiApiDeviceCallMultiMediaCap, mCalledPartyMultiMediaCap)     \
    F(CTI_UINT, mCallingPartyMultiMediaBitMask)                      \
    F(CTI_UINT, mCalledPartyMultiMediaBitMask)                       \
    F(CCtiApiSessionID, mApiSessionId)
CTI_API_FIELDS(LineCallPartyInfoChangedEvent, LineCallPartyInfoChangedEvent_FIELDS)

#define CallPrivacyChangedEvent_FIELDS(F)                            \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CtiApiCallReason, mReason)                                     \
    F(bool, mbPrivacy)                                               \
    F(bool, mbRemoteInUse)                                           \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)
CTI_API_FIELDS(CallPrivacyChangedEvent, CallPrivacyChangedEvent_FIELDS)

#define LineCallSelectChangedEvent_FIELDS(F)                         \
    F(CCtiApiPartyDisplayNameInfo, mCallingPartyName)                \
    F(CCtiApiPartyDisplayNameInfo, mCalledPartyName)                 \
    F(CtiApiCallReason, mReason)                                     \
    F(bool, mbPrivacy)                                               \
    F(bool, mbRemoteInUse)                                           \
    F(CtiApiCallSelectStatus, mCallSelectStatus)                     \
    F(CCtiApiPartyDnInfo, mCallingPartyInfo)                         \
    F(CCtiApiPartyDnInfo, mCalledPartyInfo)                          \
    F(CCtiApiCtiLineDir, mGlobalizedCallingPartyNumber)
CTI_API_FIELDS(LineCallSelectChangedEvent, LineCallSelectChangedEvent_FIELDS)

#define CallMonitoring_FIELDS(F) F(CTI_UINT, mMonitorMode) F(CTI_UINT, mActiveToneDirection)
CTI_API_FIELDS(CallMonitoringStartedEvent, CallMonitoring_FIELDS)
CTI_API_FIELDS(CallMonitorUpdatedEvent, CallMonitoring_FIELDS)

#define CallMonitoringEndedEvent_FIELDS(F) \
    F(CTI_UINT, mMonitorMode)              \
    F(CTI_UINT, mCause)                    \
    F(CTI_UINT, mClearType)                \
    F(CTI_UINT, mActiveToneDirection)
CTI_API_FIELDS(CallMonitoringEndedEvent, CallMonitoringEndedEvent_FIELDS)

#define CallRecordingEndedEvent_FIELDS(F) F(CTI_UINT, mCause) F(CTI_UINT, mClearType)
CTI_API_FIELDS(CallRecordingEndedEvent, CallRecordingEndedEvent_FIELDS)

#define CallAttributeInfoEvent_FIELDS(F)                      \
    F(CtiApiCallAttributeTypes, mCallAttributeType)           \
    F(CTI_UINT, mCallID)                                      \
    F(CCtiApiCtiLineDir, mDN)                                 \
    F(CCtiApiPartition, mPartition)                           \
    F(CCtiApiDeviceName, mDeviceName)                         \
    F(bool, mbExistingCall)                                   \
    F(CTI_UINT, mTransactionId)                               \
    F(CTI_UINT, mMonitorMode)                                 \
    F(CTI_UINT, mActiveToneDirection)                         \
    F(CTI_UINT, mCallRecordingType)                           \
    F(CTI_UINT, mForkingDeviceType)                           \
    F(CCtiApiDeviceName, mForkingDeviceName)                  \
    F(CCtiApiProtocolReferenceGUID, mProtocolReferenceGUID)   \
    F(CCtiApiClusterID, mForkingClusterID)
CTI_API_FIELDS(CallAttributeInfoEvent, CallAttributeInfoEvent_FIELDS)

#define CallPresentEvent_FIELDS(F) \
    F(CCtiApiLineHandle, mLineHandle) F(CCtiApiCallHandle, mCallHandle) F(bool, mbCallPresentable)
CTI_API_FIELDS(CallPresentEvent, CallPresentEvent_FIELDS)

#define CallFeatureCancelledEvent_FIELDS(F) F(CCtiApiCallHandle, mCancelledCallHandle)
CTI_API_FIELDS(CallFeatureCancelledEvent, CallFeatureCancelledEvent_FIELDS)

#define CallOrphanStatusEvent_FIELDS(F) F(CTI_UINT, mOrphanStatus)
CTI_API_FIELDS(CallOrphanStatusEvent, CallOrphanStatusEvent_FIELDS)

#define CallSendMediaToBIBEndedEvent_FIELDS(F) F(bool, mbSuccess) F(CTI_UINT, mClearType)
CTI_API_FIELDS(CallSendMediaToBIBEndedEvent, CallSendMediaToBIBEndedEvent_FIELDS)

#define CallAnnouncementStartedEvent_FIELDS(F) F(CCtiApiAnnouncementId, mAnnId)
CTI_API_FIELDS(CallAnnouncementStartedEvent, CallAnnouncementStartedEvent_FIELDS)

#define CallAnnouncementEndedEvent_FIELDS(F) F(bool, mbSuccess) F(CTI_UINT, mCause)
CTI_API_FIELDS(CallAnnouncementEndedEvent, CallAnnouncementEndedEvent_FIELDS)

#define CallCause_FIELDS(F) F(CTI_UINT, mCause)
CTI_API_FIELDS(CallAnnouncementErrorEvent, CallCause_FIELDS)
CTI_API_FIELDS(CallRecordingFailedEvent, CallCause_FIELDS)
