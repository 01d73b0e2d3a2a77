#include "signals/SignalsZQStation.h"

#include <arpa/inet.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

namespace CtiSig {

// Addresses are kept in network order, as the peer sends them.
std::string ipv4Text(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "";
}

std::string ipv6Text(const unsigned char (&address)[16])
{
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, address, text, sizeof text) ? text : "";
}

}  // namespace CtiSig

uint32_t passThroughTextLength(const CCtiApiDeviceDataPassThrough& area)
{
    constexpr uint32_t kRoom = 2000;
    const uint32_t declared = std::min<uint32_t>(area.length(), kRoom);
    if (declared == 0) return 0;
    const void* zero = std::memchr(area.get(), 0, declared);
    if (zero) return static_cast<uint32_t>(static_cast<const unsigned char*>(zero) - area.get());
    return declared < kRoom ? declared : declared - 1;
}

uint32_t CtiMultiMediaStreamsInfoEventSigs::countedSize(const CTIVideoInfo& v)
{
    constexpr uint32_t kFixed = 93 + 16;
    const CtiApiMultiMediaEncryptionKeyInfo& k = v.mMultiMediaEncryptionKeyInfo;
    return kFixed + k.mKeyDataTx.length() + k.mKeyDataRx.length() + k.mSaltDataTx.length() + k.mSaltDataRx.length();
}

uint32_t CtiMultiMediaStreamsInfoNotify::statedDataSize() const
{
    constexpr uint32_t kHandlesAndCount = 20;
    const CtiMultiMediaStreamsInfoEventSigs& e = mmultiMediaStreamsInfoEvent;
    uint32_t n = kHeaderSize + kHandlesAndCount;
    const uint32_t sent = CtiSig::Field<CtiMultiMediaStreamsInfoEventSigs>::sent(e);
    for (uint32_t k = 0; k < sent; ++k) n += CtiMultiMediaStreamsInfoEventSigs::countedSize(e.videoStreamInfo[k]);
    return n;
}

void SignalsZQStationInit() {}

// Registration, in the family's order; the type objects live until the program ends.
CTI_REGISTER(CtiCcNodeIdChangedNotify);
CTI_REGISTER(CtiDeviceOpenDeviceReq);
CTI_REGISTER(CtiDeviceUpdateDeviceReq);
CTI_REGISTER(CtiDeviceUpdateDeviceRes);
CTI_REGISTER(CtiDeviceEnableSoftKeyReq);
CTI_REGISTER(CtiDeviceEnableSoftKeyRes);
CTI_REGISTER(CtiDeviceDisableSoftKeyReq);
CTI_REGISTER(CtiDeviceDisableSoftKeyRes);
CTI_REGISTER(CtiDeviceOpenDeviceRes);
CTI_REGISTER(CtiDeviceCloseDeviceReq);
CTI_REGISTER(CtiDeviceCloseDeviceRes);
CTI_REGISTER(CtiDeviceCloseNotify);
CTI_REGISTER(CtiDeviceStateNotify);
CTI_REGISTER(CtiStartTransmissionNotify);
CTI_REGISTER(CtiStopTransmissionNotify);
CTI_REGISTER(CtiStartReceptionNotify);
CTI_REGISTER(CtiStopReceptionNotify);
CTI_REGISTER(CtiAdminSetMsgWaitingReq);
CTI_REGISTER(CtiAdminSetMsgWaitingRes);
CTI_REGISTER(CtiSetupWaitReq);
CTI_REGISTER(CtiSetLampReq);
CTI_REGISTER(CtiLinePlayDTMFTimer, CtiCreate::kNull);
CTI_REGISTER(CtiLineStopToneTimer, CtiCreate::kNull);
CTI_REGISTER(CtiRingTimer, CtiCreate::kNull);
CTI_REGISTER(CtiRingingNotify);
CTI_REGISTER(CtiDeviceUnRegisterNotify);
CTI_REGISTER(CtiDeviceRegisterNotify);
CTI_REGISTER(CtiLoginUserIdNotify);
CTI_REGISTER(CtiWaitForSetupResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiTransferResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiSpecifyReceiveChannel);
CTI_REGISTER(CtiDeviceOpenReceiveChannelNotify);
CTI_REGISTER(CtiEnableReq);
CTI_REGISTER(CtiEnableRes);
CTI_REGISTER(CtiDeviceOpenReceiveChannelTimeout);
CTI_REGISTER(CtiCommandResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiNewCallAcceptTimer, CtiCreate::kNull);
CTI_REGISTER(StationDeviceNotificationRegReq);
CTI_REGISTER(StationDeviceNotificationRegResp);
CTI_REGISTER(StationDeviceNotificationUnRegReq);
CTI_REGISTER(StationDeviceNotificationUnRegResp);
CTI_REGISTER(CheckDeviceOwnerAliveReq);
CTI_REGISTER(CheckDeviceOwnerAliveRes);
CTI_REGISTER(CheckDeviceOwnerAliveTimeout, CtiCreate::kNull);
CTI_REGISTER(UserLoginNotificationRegReq);
CTI_REGISTER(UserLoginNotificationRegResp);
CTI_REGISTER(UserLoginNotificationUnRegReq);
CTI_REGISTER(UserLoginNotificationUnRegResp);
CTI_REGISTER(CtiDeviceDataPassThroughReq);
CTI_REGISTER(CtiDeviceDataPassThroughResp);
CTI_REGISTER(CtiDeviceDataPassThroughNotify);
CTI_REGISTER(CtiDeviceSoftkeyPressedNotify);
CTI_REGISTER(CtiRegisterParkDNMonitorReq);
CTI_REGISTER(CtiUnRegisterParkDNMonitorReq);
CTI_REGISTER(CtiDeviceResetReq);
CTI_REGISTER(CtiDeviceUnRegisterReq);
CTI_REGISTER(CtiDeviceChangeRtpDefaultsReq);
CTI_REGISTER(CtiDeviceChangeRtpDefaultsRes);
CTI_REGISTER(CtiUpdateDeviceFilterBitmapReq);
CTI_REGISTER(CtiUpdateDeviceFilterBitmapRes);
CTI_REGISTER(CtiDeviceDisplayStringRes);
CTI_REGISTER(CtiDeviceDisplayStringReq);
CTI_REGISTER(CtiSetLampRes);
CTI_REGISTER_AS(CtiOpenLogicalChannelNotify, "CtiOpenLogicalChannelNotify ");
CTI_REGISTER(CtiDbChangeNotify);
CTI_REGISTER(CtiQLMXChangeNotify);
CTI_REGISTER(StationRegisterCTIDeviceReq);
CTI_REGISTER(StationRegisterCTIDeviceRes);
CTI_REGISTER(CtiDeviceGetSnapshotReq);
CTI_REGISTER(CtiDeviceGetSnapshotRes);
CTI_REGISTER(CtiDeviceSnapshotCompletedNotify);
CTI_REGISTER(CtiDeviceSnapshotNotify);
CTI_REGISTER(CtiTransmissionKeyNotify);
CTI_REGISTER(CtiReceptionKeyNotify);
CTI_REGISTER(CtiRestartNCATimerReq);
CTI_REGISTER(CtiRestartNCATimerRes);
CTI_REGISTER(CtiRequestTimerCleanupReq);
CTI_REGISTER(CtiDeviceDNDSetReq);
CTI_REGISTER(CtiDeviceDNDSetRes);
CTI_REGISTER(CtiDeviceDNDStatusChangeNotify);
CTI_REGISTER(CtiResetDeviceCloseNotify);
CTI_REGISTER(CtiStationShutdownNotify);
CTI_REGISTER(CtiCleanupHandlesReq);
CTI_REGISTER(CtiDeviceHuntLogStatusUpdateRequest);
CTI_REGISTER(CtiDeviceHuntLogStatusUpdateResponse);
CTI_REGISTER(CtiDeviceGetDNDOptionReq);
CTI_REGISTER(CtiDeviceGetDNDOptionRes);
CTI_REGISTER(CtiDeviceDNDOptionChangeNotify);
CTI_REGISTER(CtiClearSubscriptions);
CTI_REGISTER(CtiDeviceSetGetPortSupportReq);
CTI_REGISTER(CtiDeviceSetGetPortSupportRes);
CTI_REGISTER(CtiUpdateDeviceRegisterInfoNotify);
CTI_REGISTER_AS(CtiUpdateDeviceMultiMediaCapabilityInfoNotify, "CtiUpdateDeviceMultiMediaCapabilityNotifyInfo");
CTI_REGISTER_AS(CtiMultiMediaStreamsInfoNotify, "CtiMultiMediaStreamsNotifyInfo");
// Lines.
CTI_REGISTER(CtiLineOpenLineReq);
CTI_REGISTER(CtiLineOpenLineRes);
CTI_REGISTER(CtiLineCloseLineReq);
CTI_REGISTER(CtiLineCloseLineRes);
CTI_REGISTER(CtiLineCloseNotify);
CTI_REGISTER(CtiResetLineCloseNotify);
CTI_REGISTER(CtiLineInfoReq);
CTI_REGISTER(CtiLineInfoRes);
CTI_REGISTER(CtiUpdateLineFilterBitmapReq);
CTI_REGISTER(CtiUpdateLineFilterBitmapRes);
CTI_REGISTER(CtiLineRingerReq);
CTI_REGISTER(CtiLineRingerResp);
CTI_REGISTER(CtiLineChangeIntercomSpeeddialReq);
CTI_REGISTER(CtiLineChangeIntercomSpeeddialRes);
CTI_REGISTER(CtiLineIntercomSpeeddialChangeNotify);
CTI_REGISTER(CtiLineIntercomSpeeddialRestorationFailedNotify);
CTI_REGISTER(CtiLineCreatePersistentConnectionReq);
CTI_REGISTER(CtiLineCreatePersistentConnectionRes);
CTI_REGISTER(CtiLineDisconnectPersistentConnectionReq);
CTI_REGISTER(CtiLineDisconnectPersistentConnectionRes);
CTI_REGISTER(CtiLineHuntCallStatusNotify);
CTI_REGISTER(CtiLineMonitorTerminatedEventNotify);
// Calls, media, tones and announcements.
CTI_REGISTER(CtiLineCallInitiateReq);
CTI_REGISTER(CtiLineCallInitiateRes);
CTI_REGISTER(CtiLineCallAnswerReq);
CTI_REGISTER(CtiLineCallAnswerRes);
CTI_REGISTER(CtiLineCallAcceptReq);
CTI_REGISTER(CtiLineCallAcceptRes);
CTI_REGISTER(CtiLineCallDisconnectReq);
CTI_REGISTER(CtiLineCallDisconnectRes);
CTI_REGISTER(CtiLineCallDialReq);
CTI_REGISTER(CtiLineCallDialRes);
CTI_REGISTER(CtiLineCallHoldReq);
CTI_REGISTER(CtiLineCallHoldRes);
CTI_REGISTER(CtiLineCallHoldRetrieveReq);
CTI_REGISTER(CtiLineCallHoldRetrieveRes);
CTI_REGISTER(CtiLineCallTransferSetupReq);
CTI_REGISTER(CtiLineCallTransferSetupRes);
CTI_REGISTER(CtiLineCallTransferCompleteReq);
CTI_REGISTER(CtiLineCallTransferCompleteRes);
CTI_REGISTER(CtiLineCallDirectTransferReq);
CTI_REGISTER(CtiLineCallDirectTransferRes);
CTI_REGISTER(CtiLineCallTransferBlindReq);
CTI_REGISTER(CtiLineCallTransferBlindRes);
CTI_REGISTER(CtiLineCallConferenceSetupReq);
CTI_REGISTER(CtiLineCallConferenceSetupRes);
CTI_REGISTER(CtiLineCallConferenceCompleteReq);
CTI_REGISTER(CtiLineCallConferenceCompleteRes);
CTI_REGISTER(CtiLineCallConferenceDropPartyReq);
CTI_REGISTER(CtiLineCallConferenceDropPartyRes);
CTI_REGISTER(CtiLineCallJoinReq);
CTI_REGISTER(CtiLineCallJoinRes);
CTI_REGISTER(CtiLineCallRedirectReq);
CTI_REGISTER(CtiLineCallRedirectRes);
CTI_REGISTER(CtiLineCloseCallReq);
CTI_REGISTER(CtiLineCloseCallRes);
CTI_REGISTER(CtiLineCallInfoReq);
CTI_REGISTER(CtiLineCallInfoRes);
CTI_REGISTER(CtiExistingCallEventReq);
CTI_REGISTER(CtiExistingCallEventRes);
CTI_REGISTER(CtiLineCallStartMonitoringReq);
CTI_REGISTER(CtiLineCallStartMonitoringRes);
CTI_REGISTER(CtiLineCallTalkbackReq);
CTI_REGISTER(CtiLineCallTalkbackRes);
CTI_REGISTER(CtiLinePlayTone);
CTI_REGISTER(CtiLinePlayToneRes);
CTI_REGISTER(CtiLinePlayDTMF);
CTI_REGISTER(CtiLinePlayDTMFRes);
CTI_REGISTER(CtiLinePlayAnnouncementReq);
CTI_REGISTER(CtiLinePlayAnnouncementRes);
CTI_REGISTER(CtiCallStopAnnouncementReq);
CTI_REGISTER(CtiCallStopAnnouncementRes);
CTI_REGISTER(CtiCallStartRecordingReq);
CTI_REGISTER(CtiCallStartRecordingRes);
CTI_REGISTER(CtiCallStopRecordingReq);
CTI_REGISTER(CtiCallStopRecordingRes);
CTI_REGISTER(CtiCallStartSendMediaToBIBReq);
CTI_REGISTER(CtiCallStartSendMediaToBIBRes);
CTI_REGISTER(CtiCallStopSendMediaToBIBReq);
CTI_REGISTER(CtiCallStopSendMediaToBIBRes);
CTI_REGISTER(CtiCallMonitorUpdateReq);
CTI_REGISTER(CtiCallMonitorUpdateRes);
// Call records.
CTI_REGISTER(CtiCallStateNotify);
CTI_REGISTER(CtiCallInfoChangeNotify);
CTI_REGISTER(CtiNewCallNotify);
CTI_REGISTER(CtiExistingCallNotify);
CTI_REGISTER(CtiGlobalCallHandleChangeNotify);
CTI_REGISTER(CtiCallConferenceStateChangedNotify);
// Park and pickup.
CTI_REGISTER(CtiLineCallParkReq);
CTI_REGISTER(CtiLineCallParkRes);
CTI_REGISTER(CtiLineCallUnParkReq);
CTI_REGISTER(CtiLineCallUnParkRes);
CTI_REGISTER(CtiLineCallPickupRequest);
CTI_REGISTER(CtiLineCallPickupResponse);
CTI_REGISTER(CtiLineParkStatusEventNotify);
CTI_REGISTER(CtiCallParkNotify);
CTI_REGISTER(CtiCallParkMonitorDNInfoReq);
CTI_REGISTER(CtiCallParkMonitorDNFetchReq);
CTI_REGISTER(CtiCallParkMonitorDNCloseReq);
CTI_REGISTER(CtiCallParkMonitorDNListFetchTimeout);
CTI_REGISTER(CtiCallParkRetrieveParkDNReq);
CTI_REGISTER(CtiCallParkRetrieveParkDNRes);
CTI_REGISTER(CtiRegisterParkDNMonitorRes);
CTI_REGISTER(CtiUnRegisterParkDNMonitorRes);
CTI_REGISTER(CtiSubscribeForParkDNMonitoringInd);
CTI_REGISTER(CtiUnSubscribeForParkDNMonitoringInd);
CTI_REGISTER(CtiProviderPickupNotificationRegisterRequest);
CTI_REGISTER(CtiProviderPickupNotificationRegisterResponse);
CTI_REGISTER(CtiProviderPickupNotificationUnRegisterRequest);
CTI_REGISTER_AS(CtiProviderPickupNotificationUnRegisterResponse, "CtiProviderPickupNotificationUnRegisterRes");
CTI_REGISTER(CtiProviderPickupNotificationRegistrationClosedEvent);
CTI_REGISTER(CtiProviderPickupAlertNotify);
// Call events.
CTI_REGISTER(CtiCallCloseNotify);
CTI_REGISTER(CtiDTMFNotify);
CTI_REGISTER(CtiToneChangeNotify);
CTI_REGISTER(CtiLinePlayDTMFCompleteNotify);
CTI_REGISTER(CtiCallFeatureCancelledEventNotify);
CTI_REGISTER(CtiCallPresentEventNotify);
CTI_REGISTER(CtiCallSecurityStatusUpdateNotify);
CTI_REGISTER(CtiCallWithEarlyAnnouncementNotify);
CTI_REGISTER(CtiCallOrphanPauseNotify);
CTI_REGISTER(CtiCallOrphanResumeNotify);
CTI_REGISTER(CtiLineCallHoldReversionNotify);
CTI_REGISTER_AS(CtiOpenMediaPortForCallNotify, "CtiOpenMediaPortForCallNotify ");
CTI_REGISTER(CtiExistingCallCompletedNotify);
CTI_REGISTER(CtiCallRecordingStartedNotify);
CTI_REGISTER(CtiCallRecordingEndedNotify);
CTI_REGISTER(CtiCallRecordingFailedNotify);
CTI_REGISTER(CtiCallMonitoringStartedNotify);
CTI_REGISTER(CtiCallMonitoringEndedNotify);
CTI_REGISTER(CtiCallMonitorUpdatedNotify);
CTI_REGISTER(CtiCallSendMediaToBIBStartedNotify);
CTI_REGISTER(CtiCallSendMediaToBIBEndedNotify);
CTI_REGISTER(CtiCallAnnouncementStartedNotify);
CTI_REGISTER(CtiCallAnnouncementEndedNotify);
CTI_REGISTER(CtiCallAnnouncementErrorNotify);
CTI_REGISTER(CtiBargeStartedNotify);
CTI_REGISTER(CtiBargeEndedNotify);
CTI_REGISTER(CtiCBargeStartedNotify);
CTI_REGISTER(CtiCBargeEndedNotify);
CTI_REGISTER(CtiLineCallTransferStartedNotify);
CTI_REGISTER(CtiLineCallTransferEndedNotify);
CTI_REGISTER(CtiLineCallTransferFailedNotify);
CTI_REGISTER(CtiLineCallConferenceStartedNotify);
CTI_REGISTER(CtiLineCallConferenceEndedNotify);
CTI_REGISTER(CtiLineCallConferenceFailedNotify);
CTI_REGISTER(CtiCallAttributeInfoNotify);
CTI_REGISTER(CtiCallPrivacyChangeNotify);
CTI_REGISTER(CtiCallSelectChangedNotify);
// Device lines.
CTI_REGISTER(CtiDeviceLineAssignmentsReq);
CTI_REGISTER(CtiDeviceLineAssignmentsRes);
CTI_REGISTER(CtiGetDeviceAndLineInfoReq);
CTI_REGISTER(CtiGetDeviceAndLineInfoRes);
CTI_REGISTER(CtiDeviceRegisterNotifyWithLineInfo);
CTI_REGISTER(CtiDeviceSetRTPForCallReq);
CTI_REGISTER(CtiDeviceSetRTPForCallRes);

const std::vector<StationFamilyEntry>& stationFamilyTypes()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiCcNodeIdChangedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUpdateDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUpdateDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceEnableSoftKeyReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceEnableSoftKeyRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisableSoftKeyReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisableSoftKeyRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseNotify::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceStateNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStartTransmissionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStopTransmissionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStartReceptionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStopReceptionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiAdminSetMsgWaitingReq::myType, StationFamilyEntry::kNodes},
        {&CtiAdminSetMsgWaitingRes::myType, StationFamilyEntry::kNodes},
        {&CtiSetupWaitReq::myType, StationFamilyEntry::kNodes},
        {&CtiSetLampReq::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMFTimer::myType, StationFamilyEntry::kLocal},
        {&CtiLineStopToneTimer::myType, StationFamilyEntry::kLocal},
        {&CtiRingTimer::myType, StationFamilyEntry::kLocal},
        {&CtiRingingNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUnRegisterNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceRegisterNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLoginUserIdNotify::myType, StationFamilyEntry::kNodes},
        {&CtiWaitForSetupResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiTransferResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiSpecifyReceiveChannel::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenReceiveChannelNotify::myType, StationFamilyEntry::kNodes},
        {&CtiEnableReq::myType, StationFamilyEntry::kNodes},
        {&CtiEnableRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenReceiveChannelTimeout::myType, StationFamilyEntry::kLocal},
        {&CtiCommandResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiNewCallAcceptTimer::myType, StationFamilyEntry::kLocal},
        {&StationDeviceNotificationRegReq::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationRegResp::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationUnRegReq::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationUnRegResp::myType, StationFamilyEntry::kNodes},
        {&CheckDeviceOwnerAliveReq::myType, StationFamilyEntry::kNodes},
        {&CheckDeviceOwnerAliveRes::myType, StationFamilyEntry::kNodes},
        {&CheckDeviceOwnerAliveTimeout::myType, StationFamilyEntry::kLocal},
        {&UserLoginNotificationRegReq::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationRegResp::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationUnRegReq::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationUnRegResp::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughResp::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSoftkeyPressedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiRegisterParkDNMonitorReq::myType, StationFamilyEntry::kLocal},
        {&CtiUnRegisterParkDNMonitorReq::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceResetReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUnRegisterReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceChangeRtpDefaultsReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceChangeRtpDefaultsRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceFilterBitmapReq::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceFilterBitmapRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisplayStringRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisplayStringReq::myType, StationFamilyEntry::kNodes},
        {&CtiSetLampRes::myType, StationFamilyEntry::kNodes},
        {&CtiOpenLogicalChannelNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDbChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiQLMXChangeNotify::myType, StationFamilyEntry::kLocal},
        {&StationRegisterCTIDeviceReq::myType, StationFamilyEntry::kNodes},
        {&StationRegisterCTIDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceGetSnapshotReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceGetSnapshotRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSnapshotCompletedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSnapshotNotify::myType, StationFamilyEntry::kNodes},
        {&CtiTransmissionKeyNotify::myType, StationFamilyEntry::kNodes},
        {&CtiReceptionKeyNotify::myType, StationFamilyEntry::kNodes},
        {&CtiRestartNCATimerReq::myType, StationFamilyEntry::kNodes},
        {&CtiRestartNCATimerRes::myType, StationFamilyEntry::kNodes},
        {&CtiRequestTimerCleanupReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDSetReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDSetRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDStatusChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiResetDeviceCloseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStationShutdownNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCleanupHandlesReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceHuntLogStatusUpdateRequest::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceHuntLogStatusUpdateResponse::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceGetDNDOptionReq::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceGetDNDOptionRes::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceDNDOptionChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiClearSubscriptions::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceSetGetPortSupportReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetGetPortSupportRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceRegisterInfoNotify::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType, StationFamilyEntry::kNodes},
        {&CtiMultiMediaStreamsInfoNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineOpenLineReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineOpenLineRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseLineReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseLineRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseNotify::myType, StationFamilyEntry::kLocal},
        {&CtiResetLineCloseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineInfoReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineInfoRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateLineFilterBitmapReq::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateLineFilterBitmapRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineRingerReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineRingerResp::myType, StationFamilyEntry::kNodes},
        {&CtiLineChangeIntercomSpeeddialReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineChangeIntercomSpeeddialRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineIntercomSpeeddialChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineIntercomSpeeddialRestorationFailedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCreatePersistentConnectionReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCreatePersistentConnectionRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineDisconnectPersistentConnectionReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineDisconnectPersistentConnectionRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineHuntCallStatusNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineMonitorTerminatedEventNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInitiateReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInitiateRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAnswerReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAnswerRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAcceptReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallAcceptRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDisconnectReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDisconnectRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDialReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDialRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRetrieveReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldRetrieveRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferSetupReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferSetupRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferCompleteReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferCompleteRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDirectTransferReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallDirectTransferRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferBlindReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferBlindRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceSetupReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceSetupRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceCompleteReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceCompleteRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceDropPartyReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceDropPartyRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallJoinReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallJoinRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallRedirectReq::myType, StationFamilyEntry::kLocal},
        {&CtiLineCallRedirectRes::myType, StationFamilyEntry::kLocal},
        {&CtiLineCloseCallReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseCallRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInfoReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallInfoRes::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallEventReq::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallEventRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallStartMonitoringReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallStartMonitoringRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTalkbackReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTalkbackRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayTone::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayToneRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMF::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMFRes::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayAnnouncementReq::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayAnnouncementRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopAnnouncementReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopAnnouncementRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartRecordingReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartRecordingRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopRecordingReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopRecordingRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartSendMediaToBIBReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStartSendMediaToBIBRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopSendMediaToBIBReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallStopSendMediaToBIBRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitorUpdateReq::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitorUpdateRes::myType, StationFamilyEntry::kNodes},
        {&CtiCallStateNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallInfoChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiNewCallNotify::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallNotify::myType, StationFamilyEntry::kNodes},
        {&CtiGlobalCallHandleChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallConferenceStateChangedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallParkReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallParkRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallUnParkReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallUnParkRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallPickupRequest::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallPickupResponse::myType, StationFamilyEntry::kNodes},
        {&CtiLineParkStatusEventNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallParkNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallParkMonitorDNInfoReq::myType, StationFamilyEntry::kLocal},
        {&CtiCallParkMonitorDNFetchReq::myType, StationFamilyEntry::kLocal},
        {&CtiCallParkMonitorDNCloseReq::myType, StationFamilyEntry::kLocal},
        {&CtiCallParkMonitorDNListFetchTimeout::myType, StationFamilyEntry::kLocal},
        {&CtiCallParkRetrieveParkDNReq::myType, StationFamilyEntry::kLocal},
        {&CtiCallParkRetrieveParkDNRes::myType, StationFamilyEntry::kLocal},
        {&CtiRegisterParkDNMonitorRes::myType, StationFamilyEntry::kLocal},
        {&CtiUnRegisterParkDNMonitorRes::myType, StationFamilyEntry::kLocal},
        {&CtiSubscribeForParkDNMonitoringInd::myType, StationFamilyEntry::kNodes},
        {&CtiUnSubscribeForParkDNMonitoringInd::myType, StationFamilyEntry::kNodes},
        {&CtiProviderPickupNotificationRegisterRequest::myType, StationFamilyEntry::kLocal},
        {&CtiProviderPickupNotificationRegisterResponse::myType, StationFamilyEntry::kLocal},
        {&CtiProviderPickupNotificationUnRegisterRequest::myType, StationFamilyEntry::kLocal},
        {&CtiProviderPickupNotificationUnRegisterResponse::myType, StationFamilyEntry::kLocal},
        {&CtiProviderPickupNotificationRegistrationClosedEvent::myType, StationFamilyEntry::kLocal},
        {&CtiProviderPickupAlertNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallCloseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDTMFNotify::myType, StationFamilyEntry::kNodes},
        {&CtiToneChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMFCompleteNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallFeatureCancelledEventNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallPresentEventNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallSecurityStatusUpdateNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallWithEarlyAnnouncementNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallOrphanPauseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallOrphanResumeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallHoldReversionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiOpenMediaPortForCallNotify::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallCompletedNotify::myType, StationFamilyEntry::kLocal},
        {&CtiCallRecordingStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallRecordingEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallRecordingFailedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitoringStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitoringEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallMonitorUpdatedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallSendMediaToBIBStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallSendMediaToBIBEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallAnnouncementStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallAnnouncementEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallAnnouncementErrorNotify::myType, StationFamilyEntry::kNodes},
        {&CtiBargeStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiBargeEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCBargeStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCBargeEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallTransferFailedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceStartedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceEndedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCallConferenceFailedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallAttributeInfoNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallPrivacyChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallSelectChangedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceLineAssignmentsReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceLineAssignmentsRes::myType, StationFamilyEntry::kNodes},
        {&CtiGetDeviceAndLineInfoReq::myType, StationFamilyEntry::kLocal},
        {&CtiGetDeviceAndLineInfoRes::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceRegisterNotifyWithLineInfo::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetRTPForCallReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetRTPForCallRes::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

const std::vector<const char*>& stationSignalNames()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const StationFamilyEntry& e : stationFamilyTypes())
            if (e.reach == StationFamilyEntry::kNodes) out.push_back(e.type->name());
        return out;
    }();
    return names;
}

// Each crossing name exactly, so a longer name of a peer never rides on it.
bool stationFamilyCrossesLinks()
{
    static const bool done = [] {
        bool ok = true;
        for (const char* name : stationSignalNames()) ok = SdlLinkFamilies::allowName(name, "call control station") && ok;
        return ok;
    }();
    return done;
}

namespace {
// The family crosses from the start: the type objects above are built by then.
[[maybe_unused]] const bool stationCrosses = stationFamilyCrossesLinks();
}  // namespace
