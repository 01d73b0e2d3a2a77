#include "signals/SignalsZQStation.h"

#include <arpa/inet.h>

#include "Sdl/link/SdlLinkFamilies.h"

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

void SignalsZQStationInit() {}

// Registration, in the family's order; the type objects live until the program ends.
CTI_REGISTER(CtiCcNodeIdChangedNotify);
CTI_REGISTER(CtiDeviceEnableSoftKeyReq);
CTI_REGISTER(CtiDeviceEnableSoftKeyRes);
CTI_REGISTER(CtiDeviceDisableSoftKeyReq);
CTI_REGISTER(CtiDeviceDisableSoftKeyRes);
CTI_REGISTER(CtiDeviceOpenDeviceReq);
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

const std::vector<const char*>& stationSignalNames()
{
    static const std::vector<const char*> names = {
        CtiCcNodeIdChangedNotify::myType.name(), CtiDeviceEnableSoftKeyReq::myType.name(),
        CtiDeviceEnableSoftKeyRes::myType.name(), CtiDeviceDisableSoftKeyReq::myType.name(),
        CtiDeviceDisableSoftKeyRes::myType.name(), CtiDeviceOpenDeviceReq::myType.name(),
        CtiDeviceOpenDeviceRes::myType.name(), CtiDeviceCloseDeviceReq::myType.name(),
        CtiDeviceCloseDeviceRes::myType.name(), CtiAdminSetMsgWaitingReq::myType.name(),
        CtiAdminSetMsgWaitingRes::myType.name(), CtiSetupWaitReq::myType.name(), CtiSetLampReq::myType.name(),
        CtiLoginUserIdNotify::myType.name(), CtiDeviceChangeRtpDefaultsReq::myType.name(),
        CtiDeviceChangeRtpDefaultsRes::myType.name(), CtiUpdateDeviceFilterBitmapReq::myType.name(),
        CtiUpdateDeviceFilterBitmapRes::myType.name(), CtiDeviceDisplayStringRes::myType.name(),
        CtiDeviceDisplayStringReq::myType.name(), CtiSetLampRes::myType.name(), CtiDbChangeNotify::myType.name(),
        CtiQLMXChangeNotify::myType.name(), CtiDeviceGetSnapshotReq::myType.name(),
        CtiDeviceGetSnapshotRes::myType.name(), CtiRestartNCATimerReq::myType.name(),
        CtiRestartNCATimerRes::myType.name(), CtiRequestTimerCleanupReq::myType.name(),
        CtiDeviceDNDSetReq::myType.name(), CtiDeviceDNDSetRes::myType.name(), CtiStationShutdownNotify::myType.name(),
        CtiDeviceHuntLogStatusUpdateRequest::myType.name(), CtiDeviceHuntLogStatusUpdateResponse::myType.name(),
        CtiDeviceGetDNDOptionRes::myType.name(), CtiDeviceSetGetPortSupportReq::myType.name(),
        CtiDeviceSetGetPortSupportRes::myType.name(), CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType.name(),
    };
    return names;
}

// The "Station..." names cross already; the server-internal ones
// (pickup and park subscriptions, the do-not-disturb option request) never do.
bool stationFamilyCrossesLinks()
{
    static const bool done = [] {
        bool ok = true;
        for (const char* name : stationSignalNames()) ok = SdlLinkFamilies::allowPrefix(name, "call control station") && ok;
        return ok;
    }();
    return done;
}
