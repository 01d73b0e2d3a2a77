// Station family rows of the line and call parts: names, stated sizes and the
// dump of a new instance; the byte forms themselves are pinned in their own
// tests, packed by hand.

#include "tests/signals/StationFamilyCases.h"

#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

const CCtiApiDeviceHandle kDh(1, 2);
const CCtiApiLineHandle kLh(3, 4);
const CCtiApiCallHandle kCh(1, 5);
const CCtiApiGlobalCallHandle kGch(1, 77);
const SdlProcessId kPid(1, 200, 5, 2);

// Every head field a class of these parts has, each set to one known value,
// so a row's pinned dump shows where and how its class prints them.
template <class S>
void fillHeads(S& s)
{
    if constexpr (requires { s.mAsyncResp = 7; }) s.mAsyncResp = 7;
    if constexpr (requires { s.mLineHandle = kLh; }) s.mLineHandle = kLh;
    if constexpr (requires { s.lineHandle = kLh; }) s.lineHandle = kLh;
    if constexpr (requires { s.mCallHandle = kCh; }) s.mCallHandle = kCh;
    if constexpr (requires { s.callHandle = kCh; }) s.callHandle = kCh;
    if constexpr (requires { s.mGCH = kGch; }) s.mGCH = kGch;
    if constexpr (requires { s.globalCallHandle = kGch; }) s.globalCallHandle = kGch;
    if constexpr (requires { s.mDeviceHandle = kDh; }) s.mDeviceHandle = kDh;
    if constexpr (requires { s.mCtiInterface = kPid; }) s.mCtiInterface = kPid;
    if constexpr (requires { s.mResult = 0x8CCC0004u; }) s.mResult = 0x8CCC0004u;
    if constexpr (requires { s.mTransactionId = 9u; }) s.mTransactionId = 9u;
    if constexpr (requires { s.transactionId = 9u; }) s.transactionId = 9u;
    if constexpr (requires { s.dorvaneId = 2u; }) s.dorvaneId = 2u;
}

template <class S>
StationCase filled(const char* name, uint32_t size, uint32_t bytes, std::string dump, std::string afterTrip = "")
{
    return row<S>(name, size, bytes, fillHeads<S>, std::move(dump), std::move(afterTrip));
}

}  // namespace

std::vector<StationCase> lineCases()
{
    return {
        filled<CtiLineOpenLineReq>("CtiLineOpenLineReq", 1206, 1208, " mAsyncResponse = 7 Name= LH=3|4 Line= Partition= TimeOut=0 "
            "FilterBitmap=0000000000000000000000000000000000000000000000000 Auto Accept Status=0"),
        filled<CtiLineOpenLineRes>("CtiLineOpenLineRes", 2172, 2180, "AsyncResponse=7 Name= LH=3|4 Result=0x8ccc0004 Auto Accept Status=0"),
        filled<CtiLineCloseLineReq>("CtiLineCloseLineReq", 156, 156, "AsyncResponse = 7 LH=3|4closeReason= 0"),
        filled<CtiLineCloseLineRes>("CtiLineCloseLineRes", 156, 156, "AsyncResponse = 7 LH=3|4 mResult=0x8ccc0004"),
        filled<CtiLineCloseNotify>("CtiLineCloseNotify", 152, 152, " LH=3|4 Reason=0"),
        filled<CtiResetLineCloseNotify>("CtiResetLineCloseNotify", 152, 152, " LH=3|4 Reason=0"),
        filled<CtiLineInfoReq>("CtiLineInfoReq", 152, 152, "AsyncResponse= 7 LH=3|4"),
        filled<CtiLineInfoRes>("CtiLineInfoRes", 2868, 2868, "AsyncResponse = 7 LH=3|4 Result=0x8ccc0004 HoldCalls=0 ActiveCalls0 FwdAllActive=F "
            "FwdAllDN= Partition="),
        filled<CtiUpdateLineFilterBitmapReq>("CtiUpdateLineFilterBitmapReq", 225, 225, "AsyncResponse=7 LH=3|4 mLineFilterBitmap=0000000000000000000000000000000000000000000000000"),
        filled<CtiUpdateLineFilterBitmapRes>("CtiUpdateLineFilterBitmapRes", 209, 209, "AsyncResponse=7 Result=0x8ccc0004"),
        filled<CtiLineRingerReq>("CtiLineRingerReq", 156, 156, "AsyncResponse=7 LH=3|4 RingOverride=0"),
        filled<CtiLineRingerResp>("CtiLineRingerResp", 156, 156, "AsyncResponse=7 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineChangeIntercomSpeeddialReq>("CtiLineChangeIntercomSpeeddialReq", 956, 956, "AsyncResponse=7 LH=0|0 localLH=0|0 IntercomSpeeddial= SDDN= SDName= SDUnicodeName= "
            "mbOverrideIntercomSpeeddial=F"),
        filled<CtiLineChangeIntercomSpeeddialRes>("CtiLineChangeIntercomSpeeddialRes", 948, 948, "AsyncResponse=7 LH=3|4 CurrIComSD= SDDN= SDName= SDUnicodeName= mbOverrideIComSD=F "
            "Result=0x8ccc0004"),
        filled<CtiLineIntercomSpeeddialChangeNotify>("CtiLineIntercomSpeeddialChangeNotify", 1685, 1685, "LH=3|4 DBSD=  SDDN= SDName= SDUnicodeName= CurrSD=  SDDN= SDName= SDUnicodeName= "
            "bAppOverride=F"),
        filled<CtiLineIntercomSpeeddialRestorationFailedNotify>("CtiLineIntercomSpeeddialRestorationFailedNotify", 160, 160, "LH=3|4APP_LH0|0Reason=0"),
        filled<CtiLineCreatePersistentConnectionReq>("CtiLineCreatePersistentConnectionReq", 340, 340, "AsyncResponse=7mCtiInterface=1:200:5:2 LH=3|4 GCH=1|77"),
        filled<CtiLineCreatePersistentConnectionRes>("CtiLineCreatePersistentConnectionRes", 184, 184, "AsyncResponse=7 Result=0x8ccc0004"),
        filled<CtiLineDisconnectPersistentConnectionReq>("CtiLineDisconnectPersistentConnectionReq", 180, 180, " mAsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiLineDisconnectPersistentConnectionRes>("CtiLineDisconnectPersistentConnectionRes", 184, 184, "AsyncResponse=7 mResult=0x8ccc0004"),
        [] {
            StationCase c = filled<CtiLineHuntCallStatusNotify>("CtiLineHuntCallStatusNotify", 288, 288, " LH=3|4 CH=1|5 CallDisp=0 RRDN= RRPart=");
            c.streamDump = kOwnDump;   // its trace text is its stream dump
            return c;
        }(),
        filled<CtiLineMonitorTerminatedEventNotify>("CtiLineMonitorTerminatedEventNotify", 428, 428, "Dn=Partition=SupervisorDevName= TransId=9Cause=0"),
    };
}

std::vector<StationCase> parkCases()
{
    return {
        filled<CtiLineCallParkReq>("CtiLineCallParkReq", 240, 240, "AsyncResponse=7 LH=3|4 mCallParkDN= mCallParkType=0"),
        filled<CtiLineCallParkRes>("CtiLineCallParkRes", 276, 276, "AsyncResponse=7 mResult=8ccc0004 mCallParkDN= parkPartition = "),
        filled<CtiLineCallUnParkReq>("CtiLineCallUnParkReq", 1732, 1740, "AsyncResponse=7 LH=3|4 GCH=1|77 CalledParty = "),
        filled<CtiLineCallUnParkRes>("CtiLineCallUnParkRes", 164, 164, "AsyncResponse=7 Result=0x8ccc0004"),
        filled<CtiLineCallPickupRequest>("CtiLineCallPickupRequest", 232, 232, "AsyncResponse=7 LH=3|4 mPickupGroupDN= mPickupType=0"),
        filled<CtiLineCallPickupResponse>("CtiLineCallPickupResponse", 164, 164, "AsyncResponse=7 mResult=8ccc0004"),
        filled<CtiLineParkStatusEventNotify>("CtiLineParkStatusEventNotify", 528, 528, " LH=3|4 GCH=0|0 Transaction Id= lineParkStatus=0 parkSlotDN= parkSlotPartition= "
            "parkedPartyDN=  parkedPartyPartition= bExisting=F"),
        filled<CtiCallParkNotify>("CtiCallParkNotify", 4540, 4540, "0 LH=3|4 GCH=0|0 CH=1|5 ParkEventType = 0 cgpnPU=0 cdpnPU=0 cgpnHM-DN= cgpnHM-Part= "
            "cdpnHM-DN= cdpnHM-Part="),
        filled<CtiCallParkMonitorDNInfoReq>("CtiCallParkMonitorDNInfoReq", 148, 148, "AsyncResponse=7 mMonitorDNType=0"),
        filled<CtiCallParkMonitorDNFetchReq>("CtiCallParkMonitorDNFetchReq", 152, 152, "AsyncResponse=7 mEnumerationHandle=0 mNumDevices=0"),
        filled<CtiCallParkMonitorDNCloseReq>("CtiCallParkMonitorDNCloseReq", 148, 148, "mEnumerationHandle=0 AsynsResponse = 7"),
        filled<CtiCallParkMonitorDNListFetchTimeout>("CtiCallParkMonitorDNListFetchTimeout", 140, 140, "mEnumerationHandle=0"),
        filled<CtiCallParkRetrieveParkDNReq>("CtiCallParkRetrieveParkDNReq", 148, 148, " mEnumerationHandle=0 mNumDevices=0"),
        filled<CtiCallParkRetrieveParkDNRes>("CtiCallParkRetrieveParkDNRes", 6956, 6956, "mEnumerationHandle=0 mNumDevices = 0 mbMore=F"),
        filled<CtiRegisterParkDNMonitorRes>("CtiRegisterParkDNMonitorRes", 156, 156, "AsyncResponse=7 mResult=0x8ccc0004 LH=3|4"),
        filled<CtiUnRegisterParkDNMonitorRes>("CtiUnRegisterParkDNMonitorRes", 156, 156, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiSubscribeForParkDNMonitoringInd>("CtiSubscribeForParkDNMonitoringInd", 160, 160, ""),
        filled<CtiUnSubscribeForParkDNMonitoringInd>("CtiUnSubscribeForParkDNMonitoringInd", 140, 140, ""),
        filled<CtiProviderPickupNotificationRegisterRequest>("CtiProviderPickupNotificationRegisterRequest", 292, 292, "AsyncResponse=7mPickupGroupDN=mPickupGroupPartition="),
        filled<CtiProviderPickupNotificationUnRegisterRequest>("CtiProviderPickupNotificationUnRegisterRequest", 292, 292, "AsyncResponse=7mPickupGroupDN=mPickupGroupPartition="),
        filled<CtiProviderPickupNotificationRegisterResponse>("CtiProviderPickupNotificationRegisterResponse", 168, 168, "AsyncResponse=7 Result=0x8ccc0004"),
        filled<CtiProviderPickupNotificationUnRegisterResponse>("CtiProviderPickupNotificationUnRegisterRes", 168, 168, "AsyncResponse=7 Result=0x8ccc0004"),
        filled<CtiProviderPickupNotificationRegistrationClosedEvent>("CtiProviderPickupNotificationRegistrationClosedEvent", 272, 272, "pkGpDN =pkupPart =reason=0"),
        filled<CtiProviderPickupAlertNotify>("CtiProviderPickupAlertNotify", 2268, 2268, " pickupGroupDN = pickupGroupPartition = farEndPointType = 0"),
    };
}

std::vector<StationCase> callCases()
{
    return {
        filled<CtiLineCallInitiateReq>("CtiLineCallInitiateReq", 1896, 1904, "AsyncResponse=7 LH=3|4 GCH=1|77 CalledParty= FeaturePriority=0"),
        filled<CtiLineCallInitiateRes>("CtiLineCallInitiateRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineCallAnswerReq>("CtiLineCallAnswerReq", 340, 340, " mAsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiLineCallAnswerRes>("CtiLineCallAnswerRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiLineCallAcceptReq>("CtiLineCallAcceptReq", 340, 340, " mAsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiLineCallAcceptRes>("CtiLineCallAcceptRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiLineCallDisconnectReq>("CtiLineCallDisconnectReq", 180, 180, " mAsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiLineCallDisconnectRes>("CtiLineCallDisconnectRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiLineCallDialReq>("CtiLineCallDialReq", 440, 440, "AsyncResponse=7 CH=1|5 LH=3|4 Digits="),
        filled<CtiLineCallDialRes>("CtiLineCallDialRes", 164, 164, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallHoldReq>("CtiLineCallHoldReq", 180, 184, " AsyncResponse=7 CH=1|5 LH=3|4 ContentId="),
        filled<CtiLineCallHoldRes>("CtiLineCallHoldRes", 164, 164, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineCallHoldRetrieveReq>("CtiLineCallHoldRetrieveReq", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 ScbId=0"),
        filled<CtiLineCallHoldRetrieveRes>("CtiLineCallHoldRetrieveRes", 164, 164, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallTransferSetupReq>("CtiLineCallTransferSetupReq", 1744, 1752, "AsyncResponse=7 CH=1|5 LH=3|4 GCH=1|77 ConsultWithoutMedia=F"),
        filled<CtiLineCallTransferSetupRes>("CtiLineCallTransferSetupRes", 320, 320, "AsyncResponse=7 CH=1|5 ConsultCH=0|0 ConsultDN= Result=0x8ccc0004"),
        filled<CtiLineCallTransferCompleteReq>("CtiLineCallTransferCompleteReq", 188, 188, "AsyncResponse=7 CH=1|5 LH=3|4 ConsultCH=0|0"),
        filled<CtiLineCallTransferCompleteRes>("CtiLineCallTransferCompleteRes", 184, 184, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallDirectTransferReq>("CtiLineCallDirectTransferReq", 188, 188, "AsyncResponse=7 CH=1|5 LH=3|4 ConsultCH=0|0"),
        filled<CtiLineCallDirectTransferRes>("CtiLineCallDirectTransferRes", 176, 176, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallTransferBlindReq>("CtiLineCallTransferBlindReq", 236, 236, "AsyncResponseId=7 CH=1|5 GCH=1|77 Dest="),
        filled<CtiLineCallTransferBlindRes>("CtiLineCallTransferBlindRes", 164, 164, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallConferenceSetupReq>("CtiLineCallConferenceSetupReq", 1740, 1748, "AsyncResponse=7 CH=1|5 LH=3|4 GCH=1|77"),
        filled<CtiLineCallConferenceSetupRes>("CtiLineCallConferenceSetupRes", 320, 320, "AsyncResponse=7 CH=1|5 ConsultCH=0|0 ConsultDN= Result=0x8ccc0004"),
        filled<CtiLineCallConferenceCompleteReq>("CtiLineCallConferenceCompleteReq", 188, 188, "AsyncResponse=7 CH=1|5 LH=3|4 ConsultCH=0|0"),
        filled<CtiLineCallConferenceCompleteRes>("CtiLineCallConferenceCompleteRes", 164, 164, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallConferenceDropPartyReq>("CtiLineCallConferenceDropPartyReq", 200, 200, "AsyncResponse=7 CH=1|5 DropCH=0|0 LH=3|4 SsKey=0 TransId=9"),
        filled<CtiLineCallConferenceDropPartyRes>("CtiLineCallConferenceDropPartyRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineCallJoinReq>("CtiLineCallJoinReq", 316, 316, "AsyncResponse=7 CH=1|5 LH=3|4 NumConsultCalls=0"),
        filled<CtiLineCallJoinRes>("CtiLineCallJoinRes", 176, 176, "AsyncResponse=7 CH=1|5 Result=0x8ccc0004"),
        filled<CtiLineCallRedirectReq>("CtiLineCallRedirectReq", 10772, 10772, "AsyncResponse=7 LH=3|4 CH=1|5 Dest= Reason=0 SsKey=0"),
        filled<CtiLineCallRedirectRes>("CtiLineCallRedirectRes", 184, 184, "AsyncResponse=7 CH=1|5 GCH=1|77 Result=0x8ccc0004"),
        filled<CtiLineCloseCallReq>("CtiLineCloseCallReq", 180, 180, "AsyncResponse=7 LH=3|4 CH=1|5"),
        filled<CtiLineCloseCallRes>("CtiLineCloseCallRes", 192, 192, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineCallInfoReq>("CtiLineCallInfoReq", 180, 180, "AsyncResponse=7 LH=3|4 CH=1|5"),
        filled<CtiLineCallInfoRes>("CtiLineCallInfoRes", 29372, 29372, "AsyncResponse=7 LH=3|4 CH=1|5 State=0 nConf=0 Result=0x8ccc0004"),
        filled<CtiExistingCallEventReq>("CtiExistingCallEventReq", 192, 192, "AsyncResponse=7 LH=3|4 AppLH=0|0 Mask=0"),
        filled<CtiExistingCallEventRes>("CtiExistingCallEventRes", 164, 164, " LH=3|4 RH=0|0 requestID = 7 Result=0x8ccc0004"),
        filled<CtiLineCallStartMonitoringReq>("CtiLineCallStartMonitoringReq", 440, 440, "AsyncResponse=7 LH=3|4 GCH=1|77 Device= Mode=0 Tone=0"),
        filled<CtiLineCallStartMonitoringRes>("CtiLineCallStartMonitoringRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLineCallTalkbackReq>("CtiLineCallTalkbackReq", 180, 180, " mAsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiLineCallTalkbackRes>("CtiLineCallTalkbackRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLinePlayTone>("CtiLinePlayTone", 192, 192, "AsyncResponse=7 CH=1|5 LH=3|4 Tone=0 toneDir=0"),
        filled<CtiLinePlayToneRes>("CtiLinePlayToneRes", 164, 164, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiLinePlayDTMF>("CtiLinePlayDTMF", 4292, 4292, "SeqNo=0 RoutingSeqNo=0 CH=1|5 LH=3|4 Digits=0 PlayRate=0"),
        filled<CtiLinePlayDTMFRes>("CtiLinePlayDTMFRes", 148, 148, "SeqNo=0 Result=0x8ccc0004"),
        filled<CtiLinePlayAnnouncementReq>("CtiLinePlayAnnouncementReq", 188, 192, "AsyncResponse=7 CH=1|5 LH=3|4 GCH=1|77 AnnId="),
        filled<CtiLinePlayAnnouncementRes>("CtiLinePlayAnnouncementRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiCallStopAnnouncementReq>("CtiCallStopAnnouncementReq", 180, 180, "AsyncResponse=7 CH=1|5 LH=3|4"),
        filled<CtiCallStopAnnouncementRes>("CtiCallStopAnnouncementRes", 184, 184, "AsyncResponse=7 CH=1|5 LH=3|4 Result=0x8ccc0004"),
        filled<CtiCallStartRecordingReq>("CtiCallStartRecordingReq", 188, 188, "AsyncResponse=7 LH=3|4 CH=1|5 Type=0 Tone=0"),
        filled<CtiCallStartRecordingRes>("CtiCallStartRecordingRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiCallStopRecordingReq>("CtiCallStopRecordingReq", 184, 184, "AsyncResponse=7 LH=3|4 CH=1|5 Type=0"),
        filled<CtiCallStopRecordingRes>("CtiCallStopRecordingRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiCallStartSendMediaToBIBReq>("CtiCallStartSendMediaToBIBReq", 296, 296, "AsyncResponse=7 LH=3|4 CH=1|5 IvrDN= Timeout=0"),
        filled<CtiCallStartSendMediaToBIBRes>("CtiCallStartSendMediaToBIBRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiCallStopSendMediaToBIBReq>("CtiCallStopSendMediaToBIBReq", 180, 180, "AsyncResponse=7 LH=3|4 CH=1|5"),
        filled<CtiCallStopSendMediaToBIBRes>("CtiCallStopSendMediaToBIBRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        filled<CtiCallMonitorUpdateReq>("CtiCallMonitorUpdateReq", 188, 188, "AsyncResponse=7 LH=3|4 CH=1|5 Mode=0 Tone=0"),
        filled<CtiCallMonitorUpdateRes>("CtiCallMonitorUpdateRes", 168, 168, "AsyncResponse=7 mResult=0x8ccc0004"),
        row<CtiCallStateNotify>("CtiCallStateNotify", 400, 588,
            [](auto& s) { fillHeads(s.mCallStateEvent.edit()); s.mCallStateEvent.edit().callState = CtiConnectedState;
                          s.mCallStateEvent.edit().callingPartyInfo.mDN = "1000"; },
            " LH=3|4 CH=1|5 GCH=1|77 State=8(CtiConnectedState) Reason=99 Cause=0 CGPN=[ DN=1000 uDN= "
            "NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1 PU=0 Dev= GCgpn=] CDPN=[ "
            "DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1 PU=0 Dev=] LRP=[ "
            "DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1] OCDPN=[ DN= "
            "uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1] Aux=F RemoteInUse=F "
            "Privacy=F ConsRollover=F FarNode=0 EpType=0 SsFeature=0 SecStat=1 Select=0 Feature=0 "
            "HuntCleared=0 IPAddrMode=3 IPv4=0x0 IPv6="),
        row<CtiCallInfoChangeNotify>("CtiCallInfoChangeNotify", 476, 640,
            [](auto& s) { fillHeads(s.mCallInfoChangeEvent); s.mCallInfoChangeEvent.calledPartyInfo.mDN = "2000"; },
            " LH=3|4 CH=1|5 GCH=1|77 Reason=99 EpType=0 CgChanged=F CdChanged=F CGPN=[ DN= uDN= "
            "NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1 PU=0 Dev= GCgpn=] CDPN=[ "
            "DN=2000 uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1 PU=0 Dev=] "
            "LRP=[ DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1] OCDPN=[ "
            "DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F Locale=1] RemoteInUse=F "
            "Privacy=F Feature=0 Attr=0 LineDN= LinePart= CgMM=0 CdMM=0 DevUUID= PeerUUID="),
        row<CtiNewCallNotify>("CtiNewCallNotify", 1620, 1788,
            [](auto& s) { fillHeads(s.mNewCallEvent.edit()); s.mCtiInterface = kPid; s.mNewCallEvent.edit().callState = CtiOfferingState;
                          s.mNewCallEvent.edit().callingPartyInfo.mDN = "1000"; },
            " CTI=(1,200,5,2) LH=3|4 CH=1|5 GCH=1|77 HeldCH=0|0 State=2(CtiOfferingState) Reason=99 "
            "Origin=99 Dev= CGPN=[ DN=1000 uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= NamePI=F "
            "Locale=1 PU=0 Dev= GCgpn=] CDPN=[ DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= "
            "NamePI=F Locale=1 PU=0 Dev=] LRP=[ DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= "
            "NamePI=F Locale=1] OCDPN=[ DN= uDN= NumPI=F Part= VmBox= NumType=0 Name= UniName= "
            "NamePI=F Locale=1] Aux=F RemoteInUse=F Privacy=F Presentable=T Priority=1 ConsRollover=F "
            "FarNode=0 EpType=0 Feature=0 Attr=0 LineDN= LinePart= UserData=0 IPAddrMode=3 IPv4=0x0 "
            "IPv6= DevUUID= PeerUUID="),
        filled<CtiExistingCallNotify>("CtiExistingCallNotify", 30676, 30676, " LH=0|0 CH=0|0 GCH=0|0 State=0 RH=0|0 more=T"),
        filled<CtiGlobalCallHandleChangeNotify>("CtiGlobalCallHandleChangeNotify", 4252, 4252, " LH=3|4 CH=1|5 newGCH=0|0 oldGCH=0|0 Reason=99"),
        filled<CtiCallConferenceStateChangedNotify>("CtiCallConferenceStateChangedNotify", 27444, 27444, " LH=3|4 CH=1|5 GCI=0|0 ConfId=0 Action=0 Participants=0 mNumberOfIdleCallHandles=0"),
    };
}

std::vector<StationCase> callEventCases()
{
    return {
        filled<CtiCallCloseNotify>("CtiCallCloseNotify", 172, 172, " LH=3|4 CH=1|5 Reason=0"),
        filled<CtiDTMFNotify>("CtiDTMFNotify", 172, 172, " LH=3|4 CH=1|5 Digit=0"),
        filled<CtiToneChangeNotify>("CtiToneChangeNotify", 184, 184, " LH=3|4 CH=1|5 Tone=0 toneDir=0 Codes=3"),
        filled<CtiLinePlayDTMFCompleteNotify>("CtiLinePlayDTMFCompleteNotify", 176, 176, " LH=3|4 CH=1|5 SeqNo=0 Result=0x0"),
        filled<CtiCallFeatureCancelledEventNotify>("CtiCallFeatureCancelledEventNotify", 164, 164, " LH=3|4 CH=1|5 CH2=0|0"),
        filled<CtiCallPresentEventNotify>("CtiCallPresentEventNotify", 160, 160, " LH=3|4 CH=1|5 Presentable=F"),
        filled<CtiCallSecurityStatusUpdateNotify>("CtiCallSecurityStatusUpdateNotify", 160, 160, " LH=3|4 CH=1|5 SecStat=1"),
        filled<CtiCallWithEarlyAnnouncementNotify>("CtiCallWithEarlyAnnouncementNotify", 160, 160, " LH=3|4 CH=1|5 Ann=F"),
        filled<CtiCallOrphanPauseNotify>("CtiCallOrphanPauseNotify", 160, 160, " LH=3|4 CH=1|5 RedirectIfSuccess=F"),
        filled<CtiCallOrphanResumeNotify>("CtiCallOrphanResumeNotify", 156, 156, " LH=3|4 CH=1|5"),
        filled<CtiLineCallHoldReversionNotify>("CtiLineCallHoldReversionNotify", 156, 156, " LH=3|4 CH=1|5"),
        filled<CtiOpenMediaPortForCallNotify>("CtiOpenMediaPortForCallNotify ", 160, 160, " DH=1|2 CH=1|5 IPAddrType=3"),
        filled<CtiExistingCallCompletedNotify>("CtiExistingCallCompletedNotify", 168, 168, " LH=3|4"),
        filled<CtiCallRecordingStartedNotify>("CtiCallRecordingStartedNotify", 156, 156, " LH=3|4 CH=1|5"),
        filled<CtiCallRecordingEndedNotify>("CtiCallRecordingEndedNotify", 164, 164, " LH=3|4 CH=1|5 Cause=0 CType=0"),
        filled<CtiCallRecordingFailedNotify>("CtiCallRecordingFailedNotify", 160, 160, " LH=3|4 CH=1|5 Cause=0"),
        filled<CtiCallMonitoringStartedNotify>("CtiCallMonitoringStartedNotify", 164, 164, " LH=3|4 CH=1|5 Mode=0 toneDir=0"),
        filled<CtiCallMonitoringEndedNotify>("CtiCallMonitoringEndedNotify", 172, 172, " LH=3|4 CH=1|5 Mode=0 Cause=0 CType=0 toneDir=0"),
        filled<CtiCallMonitorUpdatedNotify>("CtiCallMonitorUpdatedNotify", 164, 164, " LH=3|4 CH=1|5 Mode=0 toneDir=0"),
        filled<CtiCallSendMediaToBIBStartedNotify>("CtiCallSendMediaToBIBStartedNotify", 156, 156, " LH=3|4 CH=1|5"),
        filled<CtiCallSendMediaToBIBEndedNotify>("CtiCallSendMediaToBIBEndedNotify", 164, 164, " LH=3|4 CH=1|5 Success=F CType=0"),
        filled<CtiCallAnnouncementStartedNotify>("CtiCallAnnouncementStartedNotify", 180, 184, " LH=3|4 CH=1|5 AnnId="),
        filled<CtiCallAnnouncementEndedNotify>("CtiCallAnnouncementEndedNotify", 188, 188, " LH=3|4 CH=1|5 Success=T Cause=0"),
        filled<CtiCallAnnouncementErrorNotify>("CtiCallAnnouncementErrorNotify", 184, 184, " LH=3|4 CH=1|5 Cause=0"),
        filled<CtiBargeStartedNotify>("CtiBargeStartedNotify", 2156, 2156, " LH=3|4 TransId=9 GCH=0|0 GCH2=0|0 remoteInUse=F"),
        filled<CtiBargeEndedNotify>("CtiBargeEndedNotify", 156, 156, " LH=3|4 TransId=9 Success=F remoteInUse=F"),
        filled<CtiCBargeStartedNotify>("CtiCBargeStartedNotify", 2156, 2156, " LH=3|4 TransId=9 GCH=0|0 GCH2=0|0 remoteInUse=F"),
        filled<CtiCBargeEndedNotify>("CtiCBargeEndedNotify", 156, 156, " LH=3|4 TransId=9 Success=F remoteInUse=F"),
        filled<CtiLineCallTransferStartedNotify>("CtiLineCallTransferStartedNotify", 1452, 1452, " LH=3|4 TransId=9 GCH=0|0 GCH2=0|0"),
        filled<CtiLineCallTransferEndedNotify>("CtiLineCallTransferEndedNotify", 288, 288, " LH=3|4 TransId=9 Success=F remoteInUse=F mNumberOfIdleCallHandles=0"),
        filled<CtiLineCallTransferFailedNotify>("CtiLineCallTransferFailedNotify", 156, 156, " LH=3|4 TransId=9 Reason=0"),
        filled<CtiLineCallConferenceStartedNotify>("CtiLineCallConferenceStartedNotify", 2876, 2876, " LH=3|4 TransId=9 GCH=0|0"),
        filled<CtiLineCallConferenceEndedNotify>("CtiLineCallConferenceEndedNotify", 2800, 2800, " LH=3|4 TransId=9 Success=F remoteInUse=F mNumberOfIdleCallHandles=0"),
        filled<CtiLineCallConferenceFailedNotify>("CtiLineCallConferenceFailedNotify", 156, 156, " LH=3|4 TransId=9 Reason=0"),
        filled<CtiCallAttributeInfoNotify>("CtiCallAttributeInfoNotify", 700, 700, " LH=3|4 CH=1|5 Attr=0 TransId=9 Mode=0 toneDir=0"),
        filled<CtiCallPrivacyChangeNotify>("CtiCallPrivacyChangeNotify", 2216, 2216, " LH=3|4 CH=1|5 Reason=99 Privacy=F"),
        filled<CtiCallSelectChangedNotify>("CtiCallSelectChangedNotify", 2220, 2220, " LH=3|4 CH=1|5 Reason=99 Select=0"),
    };
}

std::vector<StationCase> deviceLineCases()
{
    return {
        filled<CtiDeviceLineAssignmentsReq>("CtiDeviceLineAssignmentsReq", 300, 300, "AsyncResponse=7 DeviceName"),
        filled<CtiDeviceLineAssignmentsRes>("CtiDeviceLineAssignmentsRes", 164, 164, "AsyncResponse=7 mTotalLines=0 mLineInfoSentSoFar=0 Result=0x0"),
        filled<CtiGetDeviceAndLineInfoReq>("CtiGetDeviceAndLineInfoReq", 280, 280, "AsyncResponse=7 DeviceName"),
        filled<CtiGetDeviceAndLineInfoRes>("CtiGetDeviceAndLineInfoRes", 1004, 1004, "AsyncResponse=7 Result=0x8ccc0004 deviceName= EventContent=0 DeviceConfigInfo= Locale=1 "
            "AltScrpt= DNDOption=0 ConfigIpAddrMode=3 Hotelling=F Restricted=F OutboundRO=0 BIB=F "
            "DNDStatus=F LoginStatus=0 TotalLines=0 LineCount=0 MoreLines=F num RD = 0"),
        filled<CtiDeviceRegisterNotifyWithLineInfo>("CtiDeviceRegisterNotifyWithLineInfo", 1040, 1040, " deviceName= EventContent=0 DeviceConfigInfo= Locale=1 AltScrpt= DNDOption=0 "
            "ConfigIpAddrMode=3 Hotelling=F Restricted=F OutboundRO=0 BIB=F DNDStatus=F LoginStatus=0 "
            "TotalLines=0 LineCount=0 MoreLines=F num RD = 0 StationPid(0,0,0,0)"),
        filled<CtiDeviceSetRTPForCallReq>("CtiDeviceSetRTPForCallReq", 212, 212, "AsyncResponse=7mCtiInterface(1,200,5,2) DH=1|2 CH=1|5 RtpDestination0|0"),
        filled<CtiDeviceSetRTPForCallRes>("CtiDeviceSetRTPForCallRes", 156, 156, "AsyncResponse=7 DH=1|2 Result=0x8ccc0004"),
    };
}
