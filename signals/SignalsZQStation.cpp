#include "signals/SignalsZQStation.h"

#include <arpa/inet.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsZQStationDevice.h"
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
