#pragma once
// Station family: the large call records (a call's information, an entry of
// an existing-call snapshot, a global call id change and a conference
// change) as fixed images. Every count inside them names the valid entries
// of a fixed array: readers and dumps use at most the array.

#include "signals/SignalsZQStationCallTypes.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)

// One party of a conference.
struct CtiConf {
    CCtiApiPartyDnInfo partyDnInfo;
    CtiNameInfo partyDisplayName;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CtiCallState state = CtiUnknownState;
    uint32_t ci = 0;
    CCtiApiBridgeParticipantType bridgeParticipantID;
    CtiApiHuntMemberInfo partyHuntMemberInfo;
    template <class S = CtiConf> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<1396>(&R::partyDnInfo, &R::partyDisplayName, &R::endpointType, &R::state, &R::ci,
                                 CtiSig::cut(&R::bridgeParticipantID), &R::partyHuntMemberInfo);
    }
};

// The digit playback in progress on a call.
struct CtiDigitGeneration {
    int32_t dtmfListSize = 0;
    SdlProcessId ctiInterface;
    uint32_t sequenceNumberReq = 0;
    template <class S = CtiDigitGeneration> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<28>(&R::dtmfListSize, &R::ctiInterface, &R::sequenceNumberReq);
    }
};

// The full information record of a call, as the station fills it.
struct CtiCallInfoSigs {
    CCtiApiDeviceName deviceName;
    CCtiApiCtiLineDir lineDir;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CtiCallState currentState = CtiUnknownState;
    CCtiApiPartyDnInfo originalPartyInfo;
    CCtiApiPartyDnInfo callingPartyInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CtiNameInfo originalPartyNameInfo;
    CtiNameInfo callingPartyNameInfo;
    CtiNameInfo calledPartyNameInfo;
    uint32_t callReason = kCtiUnknownCallReason;
    uint32_t callOrigin = kCtiCallOriginUnavailable;
    uint32_t tone = 0;
    CCtiApiDeviceName callingPartyDeviceName;
    CtiUserToUserData userData;
    bool tableCleanUp = false;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    bool auxilaryData = false;
    uint32_t farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CtiCallStateChangeCause stateChangeCause = static_cast<CtiCallStateChangeCause>(0);
    uint32_t dateTimeIdled = 0;
    CtiDigitGeneration digitGeneration;
    uint32_t callStateAuxInfo = 0;
    CCtiApiPartyDnInfo lastRedirectingNumberInfo;
    CtiNameInfo lastRedirectingPartyNameInfo;
    uint32_t zqSsFeature = 0;
    uint32_t nConf = 0;
    CtiConf conferenceParticipantInfo[kCtiMaxConferenceEntries];
    CtiConf conferenceController;
    template <class S = CtiCallInfoSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<29208>(
            CtiSig::cut(&R::deviceName), CtiSig::cut(&R::lineDir), &R::globalCallHandle, &R::callHandle, &R::currentState,
            &R::originalPartyInfo, &R::callingPartyInfo, &R::calledPartyInfo, &R::originalPartyNameInfo,
            &R::callingPartyNameInfo, &R::calledPartyNameInfo, &R::callReason, &R::callOrigin, &R::tone,
            CtiSig::cut(&R::callingPartyDeviceName), &R::userData, &R::tableCleanUp, &R::bRemoteInUse, &R::bPrivacy,
            CtiSig::cut(&R::globalizedCallingPartyNumber), &R::auxilaryData, &R::farEndpointDorvaneId, &R::endpointType,
            &R::stateChangeCause, &R::dateTimeIdled, &R::digitGeneration, &R::callStateAuxInfo,
            &R::lastRedirectingNumberInfo, &R::lastRedirectingPartyNameInfo, &R::zqSsFeature,
            CtiSig::clamped<kCtiMaxConferenceEntries>(&R::nConf), &R::conferenceParticipantInfo, &R::conferenceController);
    }
};

// One entry of the snapshot of the calls present on a line.
struct CtiExistingCallEventSigs {
    uint32_t dorvaneId = 0;
    CCtiApiDeviceName deviceName;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle globalCallHandle;
    CCtiApiCallHandle callHandle;
    CCtiApiPartyDnInfo callingPartyInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CCtiApiPartyDnInfo originalCalledPartyInfo;
    CCtiApiPartyDnInfo lastRedirectingNumberInfo;
    CtiCallState callState = CtiUnknownState;
    uint32_t callOrigin = kCtiCallOriginUnavailable;
    CtiUserToUserData userData;
    bool auxilaryData = false;
    bool isHoldReversionInProgress = false;
    uint32_t farEndpointDorvaneId = 0;
    CtiEndpointType endpointType = CtiEndpointType_Unknown;
    CCtiApiCtiLineDir lineDir;
    uint32_t callReason = kCtiUnknownCallReason;
    CtiCallStateChangeCause stateChangeCause = static_cast<CtiCallStateChangeCause>(0);
    uint32_t zqSsFeature = 0;
    uint32_t nConf = 0;
    CtiConf conferenceParticipantInfo[kCtiMaxConferenceEntries];
    CtiNameInfo callingPartyNameInfo;
    CtiNameInfo calledPartyNameInfo;
    CtiNameInfo originalCalledPartyNameInfo;
    CtiNameInfo lastRedirectingPartyNameInfo;
    uint32_t OverallCallSecurityStatus = kCtiNotAuthenticated;
    CCtiApiLineDirName localConferenceBridgeName;
    CCtiApiCtiLineDir localConferenceBridgeId;
    CCtiApiPartition localConferenceBridgePartition;
    bool bAdvanceAdhocConferenceEnabled = false;
    CCtiApiDeviceName callingPartyDeviceName;
    CtiConf conferenceController;
    bool bRemoteInUse = false;
    CCtiApiCallHandle heldCallHandle;
    bool bPrivacy = false;
    CCtiApiDeviceName mediaDeviceName;
    uint32_t mediaResourceId = 0;
    bool mediaTransmitActive = false;
    bool mediaReceiveActive = false;
    uint32_t callSelectStatus = 0;
    bool more = true;
    CCtiApiLineHandle routingHandle;
    uint32_t callWithFeature = 0;
    uint32_t callAttributeType = 0;
    uint32_t callingPartyIpAddr = 0;
    CCtiApiLineId lineId;
    bool callPresentable = true;
    uint32_t featurePriority = 1;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    CCtiApiIpv6Addr callingPartyIpAddrV6;
    uint32_t ipAddrMode = kCtiIpAddrModeUnknown;
    bool bIsCallRelatedAcrossLines = false;
    CCtiApiCallReference UniqueProtocolCallRef;
    CtiApiHuntMemberInfo cgpnHuntMemberInfo;
    CtiApiHuntMemberInfo cdpnHuntMemberInfo;
    CtiApiPatternUsage cgpnPath = 0;
    CtiApiPatternUsage cdpnPath = 0;
    CCtiApiDeviceName calledPartyDeviceName;
    bool bOrphanPausedCall = false;
    bool bCallWithEarlyAnnouncement = false;
    bool bIsAgentGreetingActive = false;
    CCtiApiDeviceCallMultiMediaCap callingPartyMultiMediaCap;
    CCtiApiDeviceCallMultiMediaCap calledPartyMultiMediaCap;
    uint32_t callingPartyMultiMediaBitMask = 0;
    uint32_t calledPartyMultiMediaBitMask = 0;
    CCtiApiSessionID sessionId;
    template <class S = CtiExistingCallEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<30516>(
            &R::dorvaneId, CtiSig::cut(&R::deviceName), &R::lineHandle, &R::globalCallHandle, &R::callHandle,
            &R::callingPartyInfo, &R::calledPartyInfo, &R::originalCalledPartyInfo, &R::lastRedirectingNumberInfo,
            &R::callState, &R::callOrigin, &R::userData, &R::auxilaryData, &R::isHoldReversionInProgress,
            &R::farEndpointDorvaneId, &R::endpointType, CtiSig::cut(&R::lineDir), &R::callReason, &R::stateChangeCause,
            &R::zqSsFeature, CtiSig::clamped<kCtiMaxConferenceEntries>(&R::nConf), &R::conferenceParticipantInfo,
            &R::callingPartyNameInfo, &R::calledPartyNameInfo, &R::originalCalledPartyNameInfo,
            &R::lastRedirectingPartyNameInfo, &R::OverallCallSecurityStatus, CtiSig::cut(&R::localConferenceBridgeName),
            CtiSig::cut(&R::localConferenceBridgeId), CtiSig::cut(&R::localConferenceBridgePartition),
            &R::bAdvanceAdhocConferenceEnabled, CtiSig::cut(&R::callingPartyDeviceName), &R::conferenceController,
            &R::bRemoteInUse, &R::heldCallHandle, &R::bPrivacy, CtiSig::cut(&R::mediaDeviceName), &R::mediaResourceId,
            &R::mediaTransmitActive, &R::mediaReceiveActive, &R::callSelectStatus, &R::more, &R::routingHandle,
            &R::callWithFeature, &R::callAttributeType, &R::callingPartyIpAddr, &R::lineId, &R::callPresentable,
            &R::featurePriority, CtiSig::cut(&R::globalizedCallingPartyNumber), CtiSig::cut(&R::callingPartyIpAddrV6),
            &R::ipAddrMode, &R::bIsCallRelatedAcrossLines, CtiSig::cut(&R::UniqueProtocolCallRef), &R::cgpnHuntMemberInfo,
            &R::cdpnHuntMemberInfo, &R::cgpnPath, &R::cdpnPath, CtiSig::cut(&R::calledPartyDeviceName),
            &R::bOrphanPausedCall, &R::bCallWithEarlyAnnouncement, &R::bIsAgentGreetingActive,
            &R::callingPartyMultiMediaCap, &R::calledPartyMultiMediaCap, &R::callingPartyMultiMediaBitMask,
            &R::calledPartyMultiMediaBitMask, &R::sessionId);
    }
};

class CtiExistingCallNotify : public SdlSignal {
    CTI_STATION(CtiExistingCallNotify)
    CtiExistingCallNotify(const SdlProcessId& cti, const CtiExistingCallEventSigs& entry)
        : SdlSignal(myType), mCtiInterface(cti), mExistingCallEvent(entry)
    {
    }
    SdlProcessId mCtiInterface;
    CtiExistingCallEventSigs mExistingCallEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<30536>(&S::mCtiInterface, &S::mExistingCallEvent); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiExistingCallEventSigs E;
        return CtiSig::dump(" LH=", CtiSig::at(&S::mExistingCallEvent, &E::lineHandle), " CH=",
                            CtiSig::at(&S::mExistingCallEvent, &E::callHandle), " GCH=",
                            CtiSig::at(&S::mExistingCallEvent, &E::globalCallHandle), " State=",
                            CtiSig::at(&S::mExistingCallEvent, &E::callState), " RH=",
                            CtiSig::at(&S::mExistingCallEvent, &E::routingHandle), " more=",
                            CtiSig::at(&S::mExistingCallEvent, &E::more));
    }
};

struct CtiGlobalCallHandleChangeEventSigs {
    uint32_t dorvaneId = 0;
    CCtiApiLineHandle lineHandle;
    CCtiApiGlobalCallHandle newGlobalCallHandle;
    CCtiApiGlobalCallHandle oldGlobalCallHandle;
    CCtiApiCallHandle callHandle;
    uint32_t zqSsFeature = 0;
    uint32_t callReason = kCtiUnknownCallReason;
    CCtiApiPartyDnInfo callingPartyInfo;
    CtiNameInfo callingPartyNameInfo;
    CCtiApiPartyDnInfo calledPartyInfo;
    CtiNameInfo calledPartyNameInfo;
    CCtiApiPartyDnInfo originalCalledPartyInfo;
    CtiNameInfo originalCalledPartyNameInfo;
    CCtiApiPartyDnInfo lastRedirectingPartyInfo;
    CtiNameInfo lastRedirectingPartyNameInfo;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    CCtiApiCtiLineDir globalizedCallingPartyNumber;
    CCtiApiCallReference UniqueProtocolCallRef;
    template <class S = CtiGlobalCallHandleChangeEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<4112>(&R::dorvaneId, &R::lineHandle, &R::newGlobalCallHandle, &R::oldGlobalCallHandle,
                                 &R::callHandle, &R::zqSsFeature, &R::callReason, &R::callingPartyInfo,
                                 &R::callingPartyNameInfo, &R::calledPartyInfo, &R::calledPartyNameInfo,
                                 &R::originalCalledPartyInfo, &R::originalCalledPartyNameInfo, &R::lastRedirectingPartyInfo,
                                 &R::lastRedirectingPartyNameInfo, &R::bRemoteInUse, &R::bPrivacy,
                                 CtiSig::cut(&R::globalizedCallingPartyNumber), CtiSig::cut(&R::UniqueProtocolCallRef));
    }
};

class CtiGlobalCallHandleChangeNotify : public SdlSignal, public CtiGlobalCallHandleChangeEventSigs {
    CTI_STATION(CtiGlobalCallHandleChangeNotify)
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" LH=", &S::lineHandle, " CH=", &S::callHandle, " newGCH=", &S::newGlobalCallHandle,
                            " oldGCH=", &S::oldGlobalCallHandle, " Reason=", &S::callReason);
    }
};

class CtiCallConferenceStateChangedNotify : public SdlSignal {
    CTI_STATION(CtiCallConferenceStateChangedNotify)
    CCtiApiCallHandle mCallHandle;
    CCtiApiLineHandle mLineHandle;
    CCtiApiGlobalCallHandle mGci;
    uint32_t mCallReason = 0;
    SdlProcessId mCtiInterface;
    bool bRemoteInUse = false;
    bool bPrivacy = false;
    uint32_t mNumberOfIdleCallHandles = 0;
    CCtiApiCallHandle mIdleCallHandle[kCtiMaxConferenceEntries];
    CCtiApiLineDirName mLocalConferenceBridgeName;
    CCtiApiCtiLineDir mLocalConferenceBridgeId;
    CCtiApiDeviceName mControllerDeviceName;
    CCtiApiDeviceName mRequestorDeviceName;
    uint32_t mConfId = 0;
    int32_t mConfActionFlag = 0;
    int32_t mNumberOfParticipants = 0;
    bool mbAdvanceAdhocConferenceEnabled = false;
    CtiParticipant mChangedParticipant;
    CtiParticipant mConferenceController;
    CtiParticipant mRequestor;
    CCtiApiPartition mLocalConferenceBridgePartition;
    CtiParticipant mParticipantInfos[kCtiMaxConferenceEntries];
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<27304>(&S::mCallHandle, &S::mLineHandle, &S::mGci, &S::mCallReason, &S::mCtiInterface,
                                  &S::bRemoteInUse, &S::bPrivacy, &S::mNumberOfIdleCallHandles, &S::mIdleCallHandle,
                                  CtiSig::cut(&S::mLocalConferenceBridgeName), CtiSig::cut(&S::mLocalConferenceBridgeId),
                                  CtiSig::cut(&S::mControllerDeviceName), CtiSig::cut(&S::mRequestorDeviceName),
                                  &S::mConfId, &S::mConfActionFlag, &S::mNumberOfParticipants,
                                  &S::mbAdvanceAdhocConferenceEnabled, &S::mChangedParticipant,
                                  &S::mConferenceController, &S::mRequestor,
                                  CtiSig::cut(&S::mLocalConferenceBridgePartition), &S::mParticipantInfos);
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" LH=", &S::mLineHandle, " CH=", &S::mCallHandle, " GCI=", &S::mGci, " ConfId=",
                            &S::mConfId, " Action=", &S::mConfActionFlag, " Participants=", &S::mNumberOfParticipants,
                            " mNumberOfIdleCallHandles=", &S::mNumberOfIdleCallHandles,
                            CtiSig::firstHandles(&S::mNumberOfIdleCallHandles, &S::mIdleCallHandle, " CH="));
    }
};

#undef CTI_STATION
