#pragma once
// Trace rows of the line, line-call and call objects. Labels whose value the
// object does not carry yet print empty, as an empty value does.

#include "CtiInterface/CtiApiTraceRow.h"
#include "CtiInterface/CtiInterface_Line.h"

namespace CtiTrace {

constexpr uint32_t kLR = bit(kLineRequest);
constexpr uint32_t kLS = bit(kLineResponse);
constexpr uint32_t kLE = bit(kLineEvent);
constexpr uint32_t kCR = bit(kLineCallRequest);
constexpr uint32_t kCS = bit(kLineCallResponse);
constexpr uint32_t kCE = bit(kLineCallEvent);
constexpr uint32_t kCallS = bit(kCallResponse);

// The media session ids of a call.
constexpr auto sessionIds = [](Sink& s, const CCtiApiSessionID& id) {
    s.text(" Session-ID: Device= ");
    s.text(textOf(id.getDeviceUUID()));
    s.text("; Remote= ");
    s.text(textOf(id.getPeerUUID()));
};

CTI_API_TRACE(LineCloseRequest, kLR, lineRequestHeader, end)
CTI_API_TRACE(LineInitiateCallRequest, kLR, lineRequestHeader, " mediaDevName", " mediaResId", " FeaturePriority", end)
CTI_API_TRACE(LineGetInfoRequest, kLR, lineRequestHeader, end)
CTI_API_TRACE(LineSetMessageWaitingRequest, kLR, lineRequestHeader, " line=", " lamp mode=", " VoiceCounts(bool-new-old)=",
              " HighPriorityVoiceCounts(bool-new-old)=", " FaxCounts(bool-new-old)=",
              " HighPriorityFaxCounts(bool-new-old)=", end)
CTI_API_TRACE(LineRingerRequest, kLR, lineRequestHeader, " ringer state=", end)
CTI_API_TRACE(LineUnParkCallRequest, kLR, lineRequestHeader, " calling addr=", " park DN=", end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusRequest, kLR, lineRequestHeader, "AutoAccept=", end)
CTI_API_TRACE(LineChangeIntercomSpeeddialRequest, kLR, lineRequestHeader, " IComSDDN:", " overrideIComSDFlag=", end)
CTI_API_TRACE(LineCallStartMonitoringRequest, kLR, lineRequestHeader, " GCI=", " devName=", " DestAddr=", " CallID=",
              " MontiorMode=", " Tone=", end)
CTI_API_TRACE(CallStartRecordingRequest, kLR, lineCallRequestHeader, " Tone=", " InvocType=", end)
CTI_API_TRACE(CallStopRecordingRequest, kLR, lineCallRequestHeader, " InvocType=", end)
CTI_API_TRACE(LineCallPickupRequest, kLR, lineRequestHeader, " pickupGroup DN=", " pickup type=", end)
CTI_API_TRACE(CallStartSendMediaToBIBRequest, kLR, lineCallRequestHeader, " cgpnToIVR ", " ivrDN ", end)
CTI_API_TRACE(CallStopSendMediaToBIBRequest, kLR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCreatePersistentConnectionRequest, kLR, lineRequestHeader, nul)
CTI_API_TRACE(LineDisconnectPersistentConnectionRequest, kLR, lineCallRequestHeader, end)
CTI_API_TRACE(LinePlayAnnouncementRequest, kLR, lineRequestHeader, " globalCallHandle", " AnnId", end)
CTI_API_TRACE(CallStopAnnouncementRequest, kLR | kCR, lineCallRequestHeader, end)

CTI_API_TRACE(LineOpenResponse, kLS, lineResponseHeader, " AutoAccept=", signedOf(&F::mAutoAcceptStatus), end)
CTI_API_TRACE(LineChangeEventFilterResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineCloseResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineInitiateCallResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineGetInfoResponse, kLS, lineResponseHeader, " canBlindTransfer=", " canCompleteCall=", " canConference=",
              " canForward=", " canHold=", " canPark=", " canTransfer=", " numActiveCalls=", " maxActiveCalls=",
              " numCallsOnHold=", " maxCallsOnHold=", " numHoldPending=", " maxHoldPending=", " msgWaitingLampMode=",
              " devName=", " lineDir=", " numCalls=", " numFwdInfo=", " numParkedCalls=", " linePartition=", end)
CTI_API_TRACE(LineSetForwardResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineSetMessageWaitingResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineRingerResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineUnParkCallResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusResponse, kLS, lineResponseHeader, "AutoAccept=", end)
CTI_API_TRACE(LineChangeIntercomSpeeddialResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineCallStartMonitoringResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(CallSecurityStatusUpdateEvent, kLS | kLE, lineEventHeader, ownLineHandle, " CallSecurity= ", nul)
CTI_API_TRACE(LineHuntCallStatusEvent, kLS, lineEventHeader, " CallDisp=", " RRDN=", " RRPart=", end)
CTI_API_TRACE(LineCallPickupResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineMonitorTerminatedEvent, kLS, lineEventHeader, " TargetDN =", " TargetPartition =", " TargetCallHandle =",
              " OrigSupervisorDeviceName =", " TransactionId=", " Cause=", nul)
CTI_API_TRACE(CallStartSendMediaToBIBResponse, kLS, responseHeader, end)
CTI_API_TRACE(CallStopSendMediaToBIBResponse, kLS, responseHeader, end)
CTI_API_TRACE(LineCreatePersistentConnectionResponse, kLS, lineResponseHeader, end)
CTI_API_TRACE(LineDisconnectPersistentConnectionResponse, kLS, lineCallResponseHeader, end)
CTI_API_TRACE(LinePlayAnnouncementResponse, kLS, lineResponseHeader, end)

CTI_API_TRACE(LineClosedEvent, kLE, lineEventHeader, " reason=", spaceEnd)
// Ends without its parenthesis and without the NUL marker.
CTI_API_TRACE(LineNewCallEvent, kLE, lineEventHeader, " ", " ", " lineHandleSpecified=", " state=", " origin=",
              " farEndpointSpecified=", " farEndpointZQID=", " endpointType=", " reason=", " remote in use=", " privacy=",
              " mediaResourceID=", " deviceName=", " cgpn=", " Presentation=", " cgpn NameInfo=", " cdpn=",
              " Presentation=", " cdpn NameInfo=", " original cdpn=", " Presentation=", " original cdpn NameInfo=",
              " LRP=", " Presentation=", " LRP NameInfo=", " UserData=", " callingPartyDeviceName=", " mediaDeviceName=",
              " ucgpn=", " ucdpn=", " unmodifiedOriginal cdpn=", " uLRP=", " CgpnIP=0x", " IsConsultCallDueToRollover=",
              " apiCallReference=", " lineId.DN=", " lineId.part=", " CallPresentable=", " FeaturePriority =",
              " globalizedCgPn=", " ipAddrMode=", " cgpnPU=", " cdpnPU=", "CallingPartyMultiMediaBitMask=",
              "CalledPartyMultiMediaBitMask=", as(&F::mSessionId, sessionIds))
CTI_API_TRACE(LineOutOfServiceEvent, kLE, lineEventHeader, " reason=", spaceEnd)
CTI_API_TRACE(LineInServiceEvent, kLE, lineEventHeader, " DBintercomSpeeddialDN=", " CurrentintercomSpeeddialDN=",
              " overrideIntercomSpeeddialFlag=", end)
CTI_API_TRACE(LineCallConferenceStateChangedEvent, kLE, lineEventHeader, " LH=", " CH=", " ConStateCID=", " GCH=",
              " Reason=", " PartAdded=", " RIU=", " Privacy=", " AdvConf=", " ConfId=", " ConfName=", " CtrlDevName=",
              " RqstDevName=", " NumOfParticipants=", " NumOfIdleCH=", " localConferenceBridgePartition=",
              " IdleCallHandles=", end)
CTI_API_TRACE(LineCallConferenceStartedEvent, kLE, lineEventHeader, " transactionId=", " ctrlName=", " ctrlNum=",
              " ctrlDevName=", " rqstName=", " rqstNum=", " rqstDevName=", " primaryGCH=", " numOfParticipants=", " RIU=",
              " ctrlPart=", " rqstPart=", " secondary", " priCallType=", " secCallTypes=", end)
CTI_API_TRACE(LineCallConferenceEndedEvent, kLE, lineEventHeader, " transaction Id=", " ctrlName=", " ctrlNum=",
              " ctrlDevName=", " ctrlPart=", " rqstName=", " rqstNum=", " rqstDevName=", " rqstPart=", " success=",
              " remoteInUse=", " numberOfIdleCallHandles=", end)
CTI_API_TRACE(LineCallTransferStartedEvent, kLE, lineEventHeader, " transaction Id=", " ctrlName=", " ctrlNum=",
              " ctrlDeviceName=", " remoteInUse=", " primary", " secondary", " primaryCH=", " secondaryCH=",
              " primary call type=", " secondary call type=", " ctrlPart=", end)
CTI_API_TRACE(LineCallTransferEndedEvent, kLE, lineEventHeader, " transaction Id=", " success=", " remoteInUse=",
              " numberOfIdleCallHandles=", end)
CTI_API_TRACE(BargeStartedEvent, kLE, lineEventHeader, " transaction Id=", " ctrlName=", " ctrlNum=", " remoteInUse=",
              " primary", " secondary", " ctrlPart=", end)
CTI_API_TRACE(BargeEndedEvent, kLE, lineEventHeader, " transaction Id=", " success=", " remoteInUse=", end)
CTI_API_TRACE(CBargeStartedEvent, kLE, lineEventHeader, " transaction Id=", " ctrlName=", " ctrlNum=", " rqstName=",
              " rqstNum=", " remoteInUse=", " primary", " secondary", " ctrlPart=", " rqstPart=", end)
CTI_API_TRACE(CBargeEndedEvent, kLE, lineEventHeader, " transaction Id=", " success=", " remoteInUse=", end)
CTI_API_TRACE(LineChangeAutoAcceptCallStatusEvent, kLE, lineEventHeader, "AutoAccept=", end)
CTI_API_TRACE(LineSetForwardEvent, kLE, lineEventHeader, " numFwdInfo=", " FwdAllDestn=", " FwdBusyDestn=",
              " FwdNoAnsBusyDestn=", end)
CTI_API_TRACE(LineCallHoldReversionEvent, kLE, lineEventHeader, "line handle : ", ownLineHandle, " | Call handle : ", nul)
CTI_API_TRACE(LineIntercomSpeeddialChangedEvent, kLE, lineEventHeader, "DB SD: ", "Current SD: ", "isIComSDOverridden=", nul)
CTI_API_TRACE(LineIntercomSpeeddialRestorationFailedEvent, kLE, lineEventHeader, "Reason: ", nul)
CTI_API_TRACE(LineParkStatusEvent, kLE, lineEventHeader, ownLineHandle, " TransactionId =", " LineParkStatus =",
              " ParkSlotDN =", " ParkSlotPartition=", " ParkedPartyDN=", " ParkedPartyPartition=", " Existing=", nul)
CTI_API_TRACE(CallAnnouncementErrorEvent, kLE | kCE, lineCallEventHeader, " cause= ", spaceEnd)

CTI_API_TRACE(CallStartRecordingResponse, kCallS, responseHeader, end)
CTI_API_TRACE(CallStopRecordingResponse, kCallS, responseHeader, end)
CTI_API_TRACE(CallMonitorUpdateResponse, kCallS, responseHeader, end)

CTI_API_TRACE(LineCallAcceptRequest, kCR, lineCallRequestHeader, " media resource ID=", " media device name=", end)
CTI_API_TRACE(LineCallAnswerRequest, kCR, lineCallRequestHeader, " mediaDevName", " mediaResId", end)
CTI_API_TRACE(LineCallBlindTransferRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallCloseRequest, kCR, lineCallRequestHeader, spaceEnd)
CTI_API_TRACE(LineCallCompleteConferenceRequest, kCR, lineCallRequestHeader, " consult", end)
CTI_API_TRACE(LineCallCompleteTransferRequest, kCR, lineCallRequestHeader, " consult", end)
CTI_API_TRACE(LineCallDialRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallDisconnectRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallPlayDTMFRequest, kCR, lineCallRequestHeader, " count=", " play rate=", end)
CTI_API_TRACE(LineCallPlayToneRequest, kCR, lineCallRequestHeader, " tone=", " toneDirection=", end)
CTI_API_TRACE(LineCallGetInfoRequest, kCR, lineCallRequestHeader, spaceEnd)
CTI_API_TRACE(LineCallHoldRequest, kCR, lineCallRequestHeader, " ContentId=", spaceEnd)
CTI_API_TRACE(LineCallRedirectRequest, kCR, lineCallRequestHeader, " destination=", " calling search space=",
              " original called=", " redirect reason=", " unconditional redirect=", " modifiedCallingNumber=",
              " modifiedCallingType=", " FeaturePriority=", " Application XML Data=", " RedirectDeviceName=", end)
CTI_API_TRACE_NOTHING(LineCallSetupConferenceRequest, kCR, 0)
CTI_API_TRACE(LineCallSetupTransferRequest, kCR, lineCallRequestHeader, "global call ", " ConsultWithoutMedia= ", end)
CTI_API_TRACE(LineCallUnHoldRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallParkRequest, kCR, lineCallRequestHeader, " park DN=", " park type=", end)
CTI_API_TRACE(LineCallTalkbackRequest, kCR, lineCallRequestHeader, end)
CTI_API_TRACE(LineCallConferenceDropPartyRequest, kCR, lineCallRequestHeader, " PartyToDropCH=", end)
CTI_API_TRACE(CallMonitorUpdateRequest, kCR, lineCallRequestHeader, " mode=", " Tone=", end)

CTI_API_TRACE(LineCallAcceptResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallAnswerResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallBlindTransferResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallCloseResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallCompleteConferenceResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallCompleteTransferResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallDialResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallDisconnectResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallPlayDTMFResponse, kCS, lineCallResponseHeader, spaceEnd)
CTI_API_TRACE(LineCallPlayToneResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallGetInfoResponse, kCS, lineCallResponseHeader, " reason=", " remote in use=", " privacy=",
              " globalizedCgPn=", end)
CTI_API_TRACE(LineCallHoldResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallRedirectResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallSetupConferenceResponse, kCS, lineCallResponseHeader, " consult ", " con DN=", " con part=", end)
CTI_API_TRACE(LineCallSetupTransferResponse, kCS, lineCallResponseHeader, " consult ", " con DN=", " con part=", end)
CTI_API_TRACE(LineCallUnHoldResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallParkResponse, kCS, lineCallResponseHeader, " park DN=", " parkPartition=", end)
CTI_API_TRACE(LineCallJoinResponse, kCS, lineCallResponseHeader, nul)
CTI_API_TRACE(LineCallDirectTransferResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallTalkbackResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(LineCallConferenceDropPartyResponse, kCS, lineCallResponseHeader, end)
CTI_API_TRACE(CallStopAnnouncementResponse, kCS, lineCallResponseHeader, end)

CTI_API_TRACE(LineExistingCallEvent, kCE, lineCallEventHeader, " CH=", ownCallHandle, " GCH=", " callState=",
              " callOrigin=", " auxilaryData=", " farEndpointDorvaneId=", " endpointType=", " callReason=",
              " stateChangeCause=", " RIU=", " heldCH=", " privacy=", " mediaResourceId=", " mediaReceiveActive=",
              " mediaTransmitActive=", " callSelectStatus=", " CgpnPi=", " CdpnPi=", " oCdpnPi=", " lrpPi=",
              " deviceName=", " Cgpn=", " CgpnNameInfo=", " Cdpn=", " CdpnNameInfo=", " oCdpn=", " oCdpnNameInfo=",
              " lrp=", " lrpNameInfo=", " uuCount=", " uuData=", " conferenceParticipants=", " callingPartyDeviceName=",
              " mediaDeviceName=", " unmodifiedCgpn=", " unmodifiedCdpn=", " unmodifiedOCdpn=", " unmodifiedLRP=",
              " HoR=", " ConfId=", " ConfName=", " AdvConf=", " CallAttr=", " CgpnIP=0x", " CallSecurity=",
              " lineId.DN=", " lineId.part=", " CallPresentable=", " FeaturePriority =", " globalizedCgPn=",
              " ipAddrMode=", " IsCallRelatedAcrossLines=", " ProtocolCallReference=", " cgpnPU=", " cdpnPU=",
              " cdpnDevName=", " callingPartyMultiMediaBitMask=", " calledPartyMultiMediaBitMask=",
              " callingMultiMediaCap=", " VideoCap=", " TelepresenceInfo=", " ScreenCount=", " calledMultiMediaCap=",
              " VideoCap=", " TelepresenceInfo=", " ScreenCount=", as(&F::mSessionId, sessionIds), end)
CTI_API_TRACE(LineCallClosedEvent, kCE, lineCallEventHeader, " reason=", spaceEnd)
CTI_API_TRACE(LineCallStateChangedEvent, kCE, lineCallEventHeader, " callState=", " reason=", " remote in use=",
              " privacy=", " redirectDestnPartition=", " cgpnIP=0x", " CallSecurity=", " globalizedCgPn=", " ipAddrMode=",
              " IsConsultSetupByRollover=", " HLCallClearAt=", " cgpnPU=", " cdpnPU=", " cdpnDevName=", end)
CTI_API_TRACE(LineCallDTMFEvent, kCE, lineCallEventHeader, " )", " digit=", end)
CTI_API_TRACE(LineCallRingEvent, kCE, lineCallEventHeader, spaceEnd)
CTI_API_TRACE(LineCallGlobalCallHandleChangedEvent, kCE, lineCallEventHeader, " reason=", " remote in use=", " privacy=",
              " globalizedCgPn=", " ProtocolCallReference=", end)
CTI_API_TRACE(LineCallToneChangedEvent, kCE, lineCallEventHeader, " tone=", " toneDirection=", " featureId=",
              " codeRequired=", end)
CTI_API_TRACE(LineCallPlayDTMFCompletedEvent, kCE, lineCallEventHeader, " seq#=", " result=", end)
CTI_API_TRACE(LineCallPartyInfoChangedEvent, kCE, lineCallEventHeader, " reason=", " callingPartyChanged=",
              " calledPartyChanged=", " remote in use=", " privacy=", " farEndpointType=", " lineId.DN=", " lineId.part=",
              " globalizedCgPn=", " cgpnPU=", " cdpnPU=", " cgpnDevName=", " cdpnDevName=", " CallAttr=",
              " callingPartyMultiMediaBitMask=", " calledPartyMultiMediaBitMask=", " callingMultiMediaCap=", " VideoCap=",
              " TelepresenceInfo=", " ScreenCount=", " calledMultiMediaCap=", " VideoCap=", " TelepresenceInfo=",
              " ScreenCount=", as(&F::mSessionId, sessionIds), end)
CTI_API_TRACE(CallPrivacyChangedEvent, kCE, lineCallEventHeader, " callingParty=", " Presentation=",
              " callingPartyNameInfo=", " calledParty=", " Presentation=", " calledPartyNameInfo=", " reason=",
              " remote in use=", " privacy=", " unmodifiedCallingParty=", " unmodifiedCalledParty=", " cgpnPartition=",
              " cdpnPartition=", " globalizedCgPn=", end)
CTI_API_TRACE(LineCallSelectChangedEvent, kCE, lineCallEventHeader, " callingParty=", " Presentation=",
              " callingPartyNameInfo=", " calledParty=", " Presentation=", " calledPartyNameInfo=", " reason=",
              " remote in use=", " privacy=", " callSelectStatus=", " unmodifiedCallingParty=", " unmodifiedCalledParty=",
              " cgpnPartition=", " cdpnPartition=", " globalizedCgPn=", end)
CTI_API_TRACE(CallMonitoringStartedEvent, kCE, lineCallEventHeader, " Mode=", " tone=", nul)
CTI_API_TRACE(CallMonitoringEndedEvent, kCE, lineCallEventHeader, " Mode=", " Cause=", " CType=", " tone=", spaceEnd)
CTI_API_TRACE(CallRecordingStartedEvent, kCE, lineCallEventHeader, spaceEnd)
CTI_API_TRACE(CallRecordingEndedEvent, kCE, lineCallEventHeader, " Cause=", " CType=", spaceEnd)
CTI_API_TRACE(CallAttributeInfoEvent, kCE, lineCallEventHeader, " CallAttr=", " Exist=", " CallID=", " DN=", " Partition=",
              " DevName=", " TransactionId=", " Mode=", " tone=", " recType=", " ForkingDevType=", " forkingDeviceName=",
              " protocolRefGUID=", " forkingClusterID", spaceEnd)
CTI_API_TRACE(CallPresentEvent, kCE, lineEventHeader, ownLineHandle, " CallPresentable= ", nul)
CTI_API_TRACE(CallFeatureCancelledEvent, kCE, lineCallEventHeader, " CCH=", spaceEnd)
CTI_API_TRACE(CallOrphanStatusEvent, kCE, lineCallEventHeader, " orphanStatus=", spaceEnd)
CTI_API_TRACE(CallSendMediaToBIBStartedEvent, kCE, lineCallEventHeader, end)
CTI_API_TRACE(CallSendMediaToBIBEndedEvent, kCE, lineCallEventHeader, " bSuccess=", " CType=", spaceEnd)
CTI_API_TRACE(CallMonitorUpdatedEvent, kCE, lineCallEventHeader, " Mode=", " tone=", spaceEnd)
CTI_API_TRACE(LineCallStateChangedEvent_V2, kCE, lineCallEventHeader, " State=", " reason=", " RIU=", " Security=",
              " ConsultRoll=", " HLClear=", end)
CTI_API_TRACE(CallAnnouncementStartedEvent, kCE, lineCallEventHeader, " mAnnId = ", end)
CTI_API_TRACE(CallAnnouncementEndedEvent, kCE, lineCallEventHeader, " bSuccess=", " cause= ", spaceEnd)
CTI_API_TRACE(CallRecordingFailedEvent, kCE, lineCallEventHeader, " cause= ", spaceEnd)

}  // namespace CtiTrace
