#include "signals/SignalsZQStationParts.h"

#include "signals/SignalsZQStationLinePark.h"

// Station family: park and pickup.
// Registration; the type objects live until the program ends.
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

const std::vector<StationFamilyEntry>& StationParts::park()
{
    static const std::vector<StationFamilyEntry> table = {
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
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::park());
}  // namespace
