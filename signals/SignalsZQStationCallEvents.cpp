#include "signals/SignalsZQStationParts.h"

#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"

// Station family: call records and call events.
// Registration; the type objects live until the program ends.
CTI_REGISTER(CtiCallStateNotify);
CTI_REGISTER(CtiCallInfoChangeNotify);
CTI_REGISTER(CtiNewCallNotify);
CTI_REGISTER(CtiExistingCallNotify);
CTI_REGISTER(CtiGlobalCallHandleChangeNotify);
CTI_REGISTER(CtiCallConferenceStateChangedNotify);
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

const std::vector<StationFamilyEntry>& StationParts::callEvents()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiCallStateNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallInfoChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiNewCallNotify::myType, StationFamilyEntry::kNodes},
        {&CtiExistingCallNotify::myType, StationFamilyEntry::kNodes},
        {&CtiGlobalCallHandleChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCallConferenceStateChangedNotify::myType, StationFamilyEntry::kNodes},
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
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::callEvents());
}  // namespace
