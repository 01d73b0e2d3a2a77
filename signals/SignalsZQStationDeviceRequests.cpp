#include "signals/SignalsZQStationParts.h"

#include "signals/SignalsZQStation.h"

// Station family, devices: opens and closes, registrations and their notices, and the timers.
// Registration; the type objects live until the program ends.
CTI_REGISTER(CtiCcNodeIdChangedNotify);
CTI_REGISTER(CtiDeviceOpenDeviceReq);
CTI_REGISTER(CtiDeviceEnableSoftKeyReq);
CTI_REGISTER(CtiDeviceEnableSoftKeyRes);
CTI_REGISTER(CtiDeviceDisableSoftKeyReq);
CTI_REGISTER(CtiDeviceDisableSoftKeyRes);
CTI_REGISTER(CtiDeviceOpenDeviceRes);
CTI_REGISTER(CtiDeviceCloseDeviceReq);
CTI_REGISTER(CtiDeviceCloseDeviceRes);
CTI_REGISTER(CtiAdminSetMsgWaitingReq);
CTI_REGISTER(CtiAdminSetMsgWaitingRes);
CTI_REGISTER(CtiSetupWaitReq);
CTI_REGISTER(CtiSetLampReq);
CTI_REGISTER(CtiLinePlayDTMFTimer, CtiCreate::kNull);
CTI_REGISTER(CtiLineStopToneTimer, CtiCreate::kNull);
CTI_REGISTER(CtiRingTimer, CtiCreate::kNull);
CTI_REGISTER(CtiLoginUserIdNotify);
CTI_REGISTER(CtiWaitForSetupResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiTransferResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiCommandResponseTimer, CtiCreate::kNull);
CTI_REGISTER(CtiNewCallAcceptTimer, CtiCreate::kNull);
CTI_REGISTER(StationDeviceNotificationRegReq);
CTI_REGISTER(StationDeviceNotificationRegResp);
CTI_REGISTER(StationDeviceNotificationUnRegReq);
CTI_REGISTER(StationDeviceNotificationUnRegResp);
CTI_REGISTER(CheckDeviceOwnerAliveTimeout, CtiCreate::kNull);
CTI_REGISTER(UserLoginNotificationRegReq);
CTI_REGISTER(UserLoginNotificationRegResp);
CTI_REGISTER(UserLoginNotificationUnRegReq);
CTI_REGISTER(UserLoginNotificationUnRegResp);
CTI_REGISTER(CtiRegisterParkDNMonitorReq);
CTI_REGISTER(CtiUnRegisterParkDNMonitorReq);
CTI_REGISTER(CtiDeviceChangeRtpDefaultsReq);
CTI_REGISTER(CtiDeviceChangeRtpDefaultsRes);
CTI_REGISTER(CtiUpdateDeviceFilterBitmapReq);
CTI_REGISTER(CtiUpdateDeviceFilterBitmapRes);
CTI_REGISTER(CtiDeviceDisplayStringRes);
CTI_REGISTER(CtiDeviceDisplayStringReq);
CTI_REGISTER(CtiSetLampRes);
CTI_REGISTER(CtiDbChangeNotify);
CTI_REGISTER(CtiQLMXChangeNotify);
CTI_REGISTER(CtiDeviceGetSnapshotReq);
CTI_REGISTER(CtiDeviceGetSnapshotRes);
CTI_REGISTER(CtiRestartNCATimerReq);
CTI_REGISTER(CtiRestartNCATimerRes);
CTI_REGISTER(CtiRequestTimerCleanupReq);
CTI_REGISTER(CtiDeviceDNDSetReq);
CTI_REGISTER(CtiDeviceDNDSetRes);
CTI_REGISTER(CtiStationShutdownNotify);
CTI_REGISTER(CtiDeviceHuntLogStatusUpdateRequest);
CTI_REGISTER(CtiDeviceHuntLogStatusUpdateResponse);
CTI_REGISTER(CtiDeviceGetDNDOptionReq);
CTI_REGISTER(CtiDeviceGetDNDOptionRes);
CTI_REGISTER(CtiClearSubscriptions);
CTI_REGISTER(CtiDeviceSetGetPortSupportReq);
CTI_REGISTER(CtiDeviceSetGetPortSupportRes);
CTI_REGISTER_AS(CtiUpdateDeviceMultiMediaCapabilityInfoNotify, "CtiUpdateDeviceMultiMediaCapabilityNotifyInfo");

const std::vector<StationFamilyEntry>& StationParts::deviceRequests()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiCcNodeIdChangedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceEnableSoftKeyReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceEnableSoftKeyRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisableSoftKeyReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisableSoftKeyRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiAdminSetMsgWaitingReq::myType, StationFamilyEntry::kNodes},
        {&CtiAdminSetMsgWaitingRes::myType, StationFamilyEntry::kNodes},
        {&CtiSetupWaitReq::myType, StationFamilyEntry::kNodes},
        {&CtiSetLampReq::myType, StationFamilyEntry::kNodes},
        {&CtiLinePlayDTMFTimer::myType, StationFamilyEntry::kLocal},
        {&CtiLineStopToneTimer::myType, StationFamilyEntry::kLocal},
        {&CtiRingTimer::myType, StationFamilyEntry::kLocal},
        {&CtiLoginUserIdNotify::myType, StationFamilyEntry::kNodes},
        {&CtiWaitForSetupResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiTransferResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiCommandResponseTimer::myType, StationFamilyEntry::kLocal},
        {&CtiNewCallAcceptTimer::myType, StationFamilyEntry::kLocal},
        {&StationDeviceNotificationRegReq::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationRegResp::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationUnRegReq::myType, StationFamilyEntry::kNodes},
        {&StationDeviceNotificationUnRegResp::myType, StationFamilyEntry::kNodes},
        {&CheckDeviceOwnerAliveTimeout::myType, StationFamilyEntry::kLocal},
        {&UserLoginNotificationRegReq::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationRegResp::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationUnRegReq::myType, StationFamilyEntry::kNodes},
        {&UserLoginNotificationUnRegResp::myType, StationFamilyEntry::kNodes},
        {&CtiRegisterParkDNMonitorReq::myType, StationFamilyEntry::kLocal},
        {&CtiUnRegisterParkDNMonitorReq::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceChangeRtpDefaultsReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceChangeRtpDefaultsRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceFilterBitmapReq::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceFilterBitmapRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisplayStringRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDisplayStringReq::myType, StationFamilyEntry::kNodes},
        {&CtiSetLampRes::myType, StationFamilyEntry::kNodes},
        {&CtiDbChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiQLMXChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceGetSnapshotReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceGetSnapshotRes::myType, StationFamilyEntry::kNodes},
        {&CtiRestartNCATimerReq::myType, StationFamilyEntry::kNodes},
        {&CtiRestartNCATimerRes::myType, StationFamilyEntry::kNodes},
        {&CtiRequestTimerCleanupReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDSetReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDSetRes::myType, StationFamilyEntry::kNodes},
        {&CtiStationShutdownNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceHuntLogStatusUpdateRequest::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceHuntLogStatusUpdateResponse::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceGetDNDOptionReq::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceGetDNDOptionRes::myType, StationFamilyEntry::kLocal},
        {&CtiClearSubscriptions::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceSetGetPortSupportReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetGetPortSupportRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::deviceRequests());
}  // namespace
