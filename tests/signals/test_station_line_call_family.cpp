// Station family rows of the line and call parts: names, stated sizes and the
// dump of a new instance; the byte forms themselves are pinned in their own
// tests, packed by hand.

#include "tests/signals/StationFamilyCases.h"

#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLineDevice.h"

std::vector<StationCase> lineCases()
{
    return {
        row<CtiLineOpenLineReq>("CtiLineOpenLineReq", 1206, 1208, nullptr, kOwnDump),
        row<CtiLineOpenLineRes>("CtiLineOpenLineRes", 2172, 2180, nullptr, kOwnDump),
        row<CtiLineCloseLineReq>("CtiLineCloseLineReq", 156, 156, nullptr, kOwnDump),
        row<CtiLineCloseLineRes>("CtiLineCloseLineRes", 156, 156, nullptr, kOwnDump),
        row<CtiLineCloseNotify>("CtiLineCloseNotify", 152, 152, nullptr, kOwnDump),
        row<CtiResetLineCloseNotify>("CtiResetLineCloseNotify", 152, 152, nullptr, kOwnDump),
        row<CtiLineInfoReq>("CtiLineInfoReq", 152, 152, nullptr, kOwnDump),
        row<CtiLineInfoRes>("CtiLineInfoRes", 2868, 2868, nullptr, kOwnDump),
        row<CtiUpdateLineFilterBitmapReq>("CtiUpdateLineFilterBitmapReq", 225, 225, nullptr, kOwnDump),
        row<CtiUpdateLineFilterBitmapRes>("CtiUpdateLineFilterBitmapRes", 209, 209, nullptr, kOwnDump),
        row<CtiLineRingerReq>("CtiLineRingerReq", 156, 156, nullptr, kOwnDump),
        row<CtiLineRingerResp>("CtiLineRingerResp", 156, 156, nullptr, kOwnDump),
        row<CtiLineChangeIntercomSpeeddialReq>("CtiLineChangeIntercomSpeeddialReq", 956, 956, nullptr, kOwnDump),
        row<CtiLineChangeIntercomSpeeddialRes>("CtiLineChangeIntercomSpeeddialRes", 948, 948, nullptr, kOwnDump),
        row<CtiLineIntercomSpeeddialChangeNotify>("CtiLineIntercomSpeeddialChangeNotify", 1685, 1685, nullptr, kOwnDump),
        row<CtiLineIntercomSpeeddialRestorationFailedNotify>("CtiLineIntercomSpeeddialRestorationFailedNotify", 160, 160, nullptr, kOwnDump),
        row<CtiLineCreatePersistentConnectionReq>("CtiLineCreatePersistentConnectionReq", 340, 340, nullptr, kOwnDump),
        row<CtiLineCreatePersistentConnectionRes>("CtiLineCreatePersistentConnectionRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineDisconnectPersistentConnectionReq>("CtiLineDisconnectPersistentConnectionReq", 180, 180, nullptr, kOwnDump),
        row<CtiLineDisconnectPersistentConnectionRes>("CtiLineDisconnectPersistentConnectionRes", 184, 184, nullptr, kOwnDump),
        [] {
            StationCase c = row<CtiLineHuntCallStatusNotify>("CtiLineHuntCallStatusNotify", 288, 288, nullptr, kOwnDump);
            c.streamDump = kOwnDump;   // its trace text is its stream dump
            return c;
        }(),
        row<CtiLineMonitorTerminatedEventNotify>("CtiLineMonitorTerminatedEventNotify", 428, 428, nullptr, kOwnDump),
    };
}

std::vector<StationCase> parkCases()
{
    return {
        row<CtiLineCallParkReq>("CtiLineCallParkReq", 240, 240, nullptr, kOwnDump),
        row<CtiLineCallParkRes>("CtiLineCallParkRes", 276, 276, nullptr, kOwnDump),
        row<CtiLineCallUnParkReq>("CtiLineCallUnParkReq", 1732, 1740, nullptr, kOwnDump),
        row<CtiLineCallUnParkRes>("CtiLineCallUnParkRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallPickupRequest>("CtiLineCallPickupRequest", 232, 232, nullptr, kOwnDump),
        row<CtiLineCallPickupResponse>("CtiLineCallPickupResponse", 164, 164, nullptr, kOwnDump),
        row<CtiLineParkStatusEventNotify>("CtiLineParkStatusEventNotify", 528, 528, nullptr, kOwnDump),
        row<CtiCallParkNotify>("CtiCallParkNotify", 4540, 4540, nullptr, kOwnDump),
        row<CtiCallParkMonitorDNInfoReq>("CtiCallParkMonitorDNInfoReq", 148, 148, nullptr, kOwnDump),
        row<CtiCallParkMonitorDNFetchReq>("CtiCallParkMonitorDNFetchReq", 152, 152, nullptr, kOwnDump),
        row<CtiCallParkMonitorDNCloseReq>("CtiCallParkMonitorDNCloseReq", 148, 148, nullptr, kOwnDump),
        row<CtiCallParkMonitorDNListFetchTimeout>("CtiCallParkMonitorDNListFetchTimeout", 140, 140, nullptr, kOwnDump),
        row<CtiCallParkRetrieveParkDNReq>("CtiCallParkRetrieveParkDNReq", 148, 148, nullptr, kOwnDump),
        row<CtiCallParkRetrieveParkDNRes>("CtiCallParkRetrieveParkDNRes", 6956, 6956, nullptr, kOwnDump),
        row<CtiRegisterParkDNMonitorRes>("CtiRegisterParkDNMonitorRes", 156, 156, nullptr, kOwnDump),
        row<CtiUnRegisterParkDNMonitorRes>("CtiUnRegisterParkDNMonitorRes", 156, 156, nullptr, kOwnDump),
        row<CtiSubscribeForParkDNMonitoringInd>("CtiSubscribeForParkDNMonitoringInd", 160, 160, nullptr, kOwnDump),
        row<CtiUnSubscribeForParkDNMonitoringInd>("CtiUnSubscribeForParkDNMonitoringInd", 140, 140, nullptr, kOwnDump),
        row<CtiProviderPickupNotificationRegisterRequest>("CtiProviderPickupNotificationRegisterRequest", 292, 292, nullptr, kOwnDump),
        row<CtiProviderPickupNotificationUnRegisterRequest>("CtiProviderPickupNotificationUnRegisterRequest", 292, 292, nullptr, kOwnDump),
        row<CtiProviderPickupNotificationRegisterResponse>("CtiProviderPickupNotificationRegisterResponse", 168, 168, nullptr, kOwnDump),
        row<CtiProviderPickupNotificationUnRegisterResponse>("CtiProviderPickupNotificationUnRegisterRes", 168, 168, nullptr, kOwnDump),
        row<CtiProviderPickupNotificationRegistrationClosedEvent>("CtiProviderPickupNotificationRegistrationClosedEvent", 272, 272, nullptr, kOwnDump),
        row<CtiProviderPickupAlertNotify>("CtiProviderPickupAlertNotify", 2268, 2268, nullptr, kOwnDump),
    };
}

std::vector<StationCase> callCases()
{
    return {
        row<CtiLineCallInitiateReq>("CtiLineCallInitiateReq", 1896, 1904, nullptr, kOwnDump),
        row<CtiLineCallInitiateRes>("CtiLineCallInitiateRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineCallAnswerReq>("CtiLineCallAnswerReq", 340, 340, nullptr, kOwnDump),
        row<CtiLineCallAnswerRes>("CtiLineCallAnswerRes", 168, 168, nullptr, kOwnDump),
        row<CtiLineCallAcceptReq>("CtiLineCallAcceptReq", 340, 340, nullptr, kOwnDump),
        row<CtiLineCallAcceptRes>("CtiLineCallAcceptRes", 168, 168, nullptr, kOwnDump),
        row<CtiLineCallDisconnectReq>("CtiLineCallDisconnectReq", 180, 180, nullptr, kOwnDump),
        row<CtiLineCallDisconnectRes>("CtiLineCallDisconnectRes", 168, 168, nullptr, kOwnDump),
        row<CtiLineCallDialReq>("CtiLineCallDialReq", 440, 440, nullptr, kOwnDump),
        row<CtiLineCallDialRes>("CtiLineCallDialRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallHoldReq>("CtiLineCallHoldReq", 180, 184, nullptr, kOwnDump),
        row<CtiLineCallHoldRes>("CtiLineCallHoldRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallHoldRetrieveReq>("CtiLineCallHoldRetrieveReq", 184, 184, nullptr, kOwnDump),
        row<CtiLineCallHoldRetrieveRes>("CtiLineCallHoldRetrieveRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallTransferSetupReq>("CtiLineCallTransferSetupReq", 1744, 1752, nullptr, kOwnDump),
        row<CtiLineCallTransferSetupRes>("CtiLineCallTransferSetupRes", 320, 320, nullptr, kOwnDump),
        row<CtiLineCallTransferCompleteReq>("CtiLineCallTransferCompleteReq", 188, 188, nullptr, kOwnDump),
        row<CtiLineCallTransferCompleteRes>("CtiLineCallTransferCompleteRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineCallDirectTransferReq>("CtiLineCallDirectTransferReq", 188, 188, nullptr, kOwnDump),
        row<CtiLineCallDirectTransferRes>("CtiLineCallDirectTransferRes", 176, 176, nullptr, kOwnDump),
        row<CtiLineCallTransferBlindReq>("CtiLineCallTransferBlindReq", 236, 236, nullptr, kOwnDump),
        row<CtiLineCallTransferBlindRes>("CtiLineCallTransferBlindRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallConferenceSetupReq>("CtiLineCallConferenceSetupReq", 1740, 1748, nullptr, kOwnDump),
        row<CtiLineCallConferenceSetupRes>("CtiLineCallConferenceSetupRes", 320, 320, nullptr, kOwnDump),
        row<CtiLineCallConferenceCompleteReq>("CtiLineCallConferenceCompleteReq", 188, 188, nullptr, kOwnDump),
        row<CtiLineCallConferenceCompleteRes>("CtiLineCallConferenceCompleteRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallConferenceDropPartyReq>("CtiLineCallConferenceDropPartyReq", 200, 200, nullptr, kOwnDump),
        row<CtiLineCallConferenceDropPartyRes>("CtiLineCallConferenceDropPartyRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineCallJoinReq>("CtiLineCallJoinReq", 316, 316, nullptr, kOwnDump),
        row<CtiLineCallJoinRes>("CtiLineCallJoinRes", 176, 176, nullptr, kOwnDump),
        row<CtiLineCallRedirectReq>("CtiLineCallRedirectReq", 10772, 10772, nullptr, kOwnDump),
        row<CtiLineCallRedirectRes>("CtiLineCallRedirectRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineCloseCallReq>("CtiLineCloseCallReq", 180, 180, nullptr, kOwnDump),
        row<CtiLineCloseCallRes>("CtiLineCloseCallRes", 192, 192, nullptr, kOwnDump),
        row<CtiLineCallInfoReq>("CtiLineCallInfoReq", 180, 180, nullptr, kOwnDump),
        row<CtiLineCallInfoRes>("CtiLineCallInfoRes", 29372, 29372, nullptr, kOwnDump),
        row<CtiExistingCallEventReq>("CtiExistingCallEventReq", 192, 192, nullptr, kOwnDump),
        row<CtiExistingCallEventRes>("CtiExistingCallEventRes", 164, 164, nullptr, kOwnDump),
        row<CtiLineCallStartMonitoringReq>("CtiLineCallStartMonitoringReq", 440, 440, nullptr, kOwnDump),
        row<CtiLineCallStartMonitoringRes>("CtiLineCallStartMonitoringRes", 184, 184, nullptr, kOwnDump),
        row<CtiLineCallTalkbackReq>("CtiLineCallTalkbackReq", 180, 180, nullptr, kOwnDump),
        row<CtiLineCallTalkbackRes>("CtiLineCallTalkbackRes", 184, 184, nullptr, kOwnDump),
        row<CtiLinePlayTone>("CtiLinePlayTone", 192, 192, nullptr, kOwnDump),
        row<CtiLinePlayToneRes>("CtiLinePlayToneRes", 164, 164, nullptr, kOwnDump),
        row<CtiLinePlayDTMF>("CtiLinePlayDTMF", 4292, 4292, nullptr, kOwnDump),
        row<CtiLinePlayDTMFRes>("CtiLinePlayDTMFRes", 148, 148, nullptr, kOwnDump),
        row<CtiLinePlayAnnouncementReq>("CtiLinePlayAnnouncementReq", 188, 192, nullptr, kOwnDump),
        row<CtiLinePlayAnnouncementRes>("CtiLinePlayAnnouncementRes", 184, 184, nullptr, kOwnDump),
        row<CtiCallStopAnnouncementReq>("CtiCallStopAnnouncementReq", 180, 180, nullptr, kOwnDump),
        row<CtiCallStopAnnouncementRes>("CtiCallStopAnnouncementRes", 184, 184, nullptr, kOwnDump),
        row<CtiCallStartRecordingReq>("CtiCallStartRecordingReq", 188, 188, nullptr, kOwnDump),
        row<CtiCallStartRecordingRes>("CtiCallStartRecordingRes", 168, 168, nullptr, kOwnDump),
        row<CtiCallStopRecordingReq>("CtiCallStopRecordingReq", 184, 184, nullptr, kOwnDump),
        row<CtiCallStopRecordingRes>("CtiCallStopRecordingRes", 168, 168, nullptr, kOwnDump),
        row<CtiCallStartSendMediaToBIBReq>("CtiCallStartSendMediaToBIBReq", 296, 296, nullptr, kOwnDump),
        row<CtiCallStartSendMediaToBIBRes>("CtiCallStartSendMediaToBIBRes", 168, 168, nullptr, kOwnDump),
        row<CtiCallStopSendMediaToBIBReq>("CtiCallStopSendMediaToBIBReq", 180, 180, nullptr, kOwnDump),
        row<CtiCallStopSendMediaToBIBRes>("CtiCallStopSendMediaToBIBRes", 168, 168, nullptr, kOwnDump),
        row<CtiCallMonitorUpdateReq>("CtiCallMonitorUpdateReq", 188, 188, nullptr, kOwnDump),
        row<CtiCallMonitorUpdateRes>("CtiCallMonitorUpdateRes", 168, 168, nullptr, kOwnDump),
        row<CtiExistingCallNotify>("CtiExistingCallNotify", 30676, 30676, nullptr, kOwnDump),
        row<CtiGlobalCallHandleChangeNotify>("CtiGlobalCallHandleChangeNotify", 4252, 4252, nullptr, kOwnDump),
        row<CtiCallConferenceStateChangedNotify>("CtiCallConferenceStateChangedNotify", 27444, 27444, nullptr, kOwnDump),
    };
}

std::vector<StationCase> callEventCases()
{
    return {
        row<CtiCallCloseNotify>("CtiCallCloseNotify", 172, 172, nullptr, kOwnDump),
        row<CtiDTMFNotify>("CtiDTMFNotify", 172, 172, nullptr, kOwnDump),
        row<CtiToneChangeNotify>("CtiToneChangeNotify", 184, 184, nullptr, kOwnDump),
        row<CtiLinePlayDTMFCompleteNotify>("CtiLinePlayDTMFCompleteNotify", 176, 176, nullptr, kOwnDump),
        row<CtiCallFeatureCancelledEventNotify>("CtiCallFeatureCancelledEventNotify", 164, 164, nullptr, kOwnDump),
        row<CtiCallPresentEventNotify>("CtiCallPresentEventNotify", 160, 160, nullptr, kOwnDump),
        row<CtiCallSecurityStatusUpdateNotify>("CtiCallSecurityStatusUpdateNotify", 160, 160, nullptr, kOwnDump),
        row<CtiCallWithEarlyAnnouncementNotify>("CtiCallWithEarlyAnnouncementNotify", 160, 160, nullptr, kOwnDump),
        row<CtiCallOrphanPauseNotify>("CtiCallOrphanPauseNotify", 160, 160, nullptr, kOwnDump),
        row<CtiCallOrphanResumeNotify>("CtiCallOrphanResumeNotify", 156, 156, nullptr, kOwnDump),
        row<CtiLineCallHoldReversionNotify>("CtiLineCallHoldReversionNotify", 156, 156, nullptr, kOwnDump),
        row<CtiOpenMediaPortForCallNotify>("CtiOpenMediaPortForCallNotify ", 160, 160, nullptr, kOwnDump),
        row<CtiExistingCallCompletedNotify>("CtiExistingCallCompletedNotify", 168, 168, nullptr, kOwnDump),
        row<CtiCallRecordingStartedNotify>("CtiCallRecordingStartedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiCallRecordingEndedNotify>("CtiCallRecordingEndedNotify", 164, 164, nullptr, kOwnDump),
        row<CtiCallRecordingFailedNotify>("CtiCallRecordingFailedNotify", 160, 160, nullptr, kOwnDump),
        row<CtiCallMonitoringStartedNotify>("CtiCallMonitoringStartedNotify", 164, 164, nullptr, kOwnDump),
        row<CtiCallMonitoringEndedNotify>("CtiCallMonitoringEndedNotify", 172, 172, nullptr, kOwnDump),
        row<CtiCallMonitorUpdatedNotify>("CtiCallMonitorUpdatedNotify", 164, 164, nullptr, kOwnDump),
        row<CtiCallSendMediaToBIBStartedNotify>("CtiCallSendMediaToBIBStartedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiCallSendMediaToBIBEndedNotify>("CtiCallSendMediaToBIBEndedNotify", 164, 164, nullptr, kOwnDump),
        row<CtiCallAnnouncementStartedNotify>("CtiCallAnnouncementStartedNotify", 180, 184, nullptr, kOwnDump),
        row<CtiCallAnnouncementEndedNotify>("CtiCallAnnouncementEndedNotify", 188, 188, nullptr, kOwnDump),
        row<CtiCallAnnouncementErrorNotify>("CtiCallAnnouncementErrorNotify", 184, 184, nullptr, kOwnDump),
        row<CtiBargeStartedNotify>("CtiBargeStartedNotify", 2156, 2156, nullptr, kOwnDump),
        row<CtiBargeEndedNotify>("CtiBargeEndedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiCBargeStartedNotify>("CtiCBargeStartedNotify", 2156, 2156, nullptr, kOwnDump),
        row<CtiCBargeEndedNotify>("CtiCBargeEndedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiLineCallTransferStartedNotify>("CtiLineCallTransferStartedNotify", 1452, 1452, nullptr, kOwnDump),
        row<CtiLineCallTransferEndedNotify>("CtiLineCallTransferEndedNotify", 288, 288, nullptr, kOwnDump),
        row<CtiLineCallTransferFailedNotify>("CtiLineCallTransferFailedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiLineCallConferenceStartedNotify>("CtiLineCallConferenceStartedNotify", 2876, 2876, nullptr, kOwnDump),
        row<CtiLineCallConferenceEndedNotify>("CtiLineCallConferenceEndedNotify", 2800, 2800, nullptr, kOwnDump),
        row<CtiLineCallConferenceFailedNotify>("CtiLineCallConferenceFailedNotify", 156, 156, nullptr, kOwnDump),
        row<CtiCallAttributeInfoNotify>("CtiCallAttributeInfoNotify", 700, 700, nullptr, kOwnDump),
        row<CtiCallPrivacyChangeNotify>("CtiCallPrivacyChangeNotify", 2216, 2216, nullptr, kOwnDump),
        row<CtiCallSelectChangedNotify>("CtiCallSelectChangedNotify", 2220, 2220, nullptr, kOwnDump),
    };
}

std::vector<StationCase> deviceLineCases()
{
    return {
        row<CtiDeviceLineAssignmentsReq>("CtiDeviceLineAssignmentsReq", 300, 300, nullptr, kOwnDump),
        row<CtiDeviceLineAssignmentsRes>("CtiDeviceLineAssignmentsRes", 164, 164, nullptr, kOwnDump),
        row<CtiGetDeviceAndLineInfoReq>("CtiGetDeviceAndLineInfoReq", 280, 280, nullptr, kOwnDump),
        row<CtiGetDeviceAndLineInfoRes>("CtiGetDeviceAndLineInfoRes", 1004, 1004, nullptr, kOwnDump),
        row<CtiDeviceRegisterNotifyWithLineInfo>("CtiDeviceRegisterNotifyWithLineInfo", 1040, 1040, nullptr, kOwnDump),
        row<CtiDeviceSetRTPForCallReq>("CtiDeviceSetRTPForCallReq", 212, 212, nullptr, kOwnDump),
        row<CtiDeviceSetRTPForCallRes>("CtiDeviceSetRTPForCallRes", 156, 156, nullptr, kOwnDump),
    };
}
