#include "signals/SignalsZQStationParts.h"

#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

// Station family, devices: state and registration notices, media streams and pass-through.
// Registration; the type objects live until the program ends.
CTI_REGISTER(CtiDeviceUpdateDeviceReq);
CTI_REGISTER(CtiDeviceUpdateDeviceRes);
CTI_REGISTER(CtiDeviceCloseNotify);
CTI_REGISTER(CtiDeviceStateNotify);
CTI_REGISTER(CtiStartTransmissionNotify);
CTI_REGISTER(CtiStopTransmissionNotify);
CTI_REGISTER(CtiStartReceptionNotify);
CTI_REGISTER(CtiStopReceptionNotify);
CTI_REGISTER(CtiRingingNotify);
CTI_REGISTER(CtiDeviceUnRegisterNotify);
CTI_REGISTER(CtiDeviceRegisterNotify);
CTI_REGISTER(CtiSpecifyReceiveChannel);
CTI_REGISTER(CtiDeviceOpenReceiveChannelNotify);
CTI_REGISTER(CtiEnableReq);
CTI_REGISTER(CtiEnableRes);
CTI_REGISTER(CtiDeviceOpenReceiveChannelTimeout);
CTI_REGISTER(CheckDeviceOwnerAliveReq);
CTI_REGISTER(CheckDeviceOwnerAliveRes);
CTI_REGISTER(CtiDeviceDataPassThroughReq);
CTI_REGISTER(CtiDeviceDataPassThroughResp);
CTI_REGISTER(CtiDeviceDataPassThroughNotify);
CTI_REGISTER(CtiDeviceSoftkeyPressedNotify);
CTI_REGISTER(CtiDeviceResetReq);
CTI_REGISTER(CtiDeviceUnRegisterReq);
CTI_REGISTER_AS(CtiOpenLogicalChannelNotify, "CtiOpenLogicalChannelNotify ");
CTI_REGISTER(StationRegisterCTIDeviceReq);
CTI_REGISTER(StationRegisterCTIDeviceRes);
CTI_REGISTER(CtiDeviceSnapshotCompletedNotify);
CTI_REGISTER(CtiDeviceSnapshotNotify);
CTI_REGISTER(CtiTransmissionKeyNotify);
CTI_REGISTER(CtiReceptionKeyNotify);
CTI_REGISTER(CtiDeviceDNDStatusChangeNotify);
CTI_REGISTER(CtiResetDeviceCloseNotify);
CTI_REGISTER(CtiCleanupHandlesReq);
CTI_REGISTER(CtiDeviceDNDOptionChangeNotify);
CTI_REGISTER(CtiUpdateDeviceRegisterInfoNotify);
CTI_REGISTER_AS(CtiMultiMediaStreamsInfoNotify, "CtiMultiMediaStreamsNotifyInfo");

const std::vector<StationFamilyEntry>& StationParts::deviceNotices()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiDeviceUpdateDeviceReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUpdateDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceCloseNotify::myType, StationFamilyEntry::kLocal},
        {&CtiDeviceStateNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStartTransmissionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStopTransmissionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStartReceptionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiStopReceptionNotify::myType, StationFamilyEntry::kNodes},
        {&CtiRingingNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUnRegisterNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceRegisterNotify::myType, StationFamilyEntry::kNodes},
        {&CtiSpecifyReceiveChannel::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenReceiveChannelNotify::myType, StationFamilyEntry::kNodes},
        {&CtiEnableReq::myType, StationFamilyEntry::kNodes},
        {&CtiEnableRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceOpenReceiveChannelTimeout::myType, StationFamilyEntry::kLocal},
        {&CheckDeviceOwnerAliveReq::myType, StationFamilyEntry::kNodes},
        {&CheckDeviceOwnerAliveRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughResp::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDataPassThroughNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSoftkeyPressedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceResetReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceUnRegisterReq::myType, StationFamilyEntry::kNodes},
        {&CtiOpenLogicalChannelNotify::myType, StationFamilyEntry::kNodes},
        {&StationRegisterCTIDeviceReq::myType, StationFamilyEntry::kNodes},
        {&StationRegisterCTIDeviceRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSnapshotCompletedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSnapshotNotify::myType, StationFamilyEntry::kNodes},
        {&CtiTransmissionKeyNotify::myType, StationFamilyEntry::kNodes},
        {&CtiReceptionKeyNotify::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDStatusChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiResetDeviceCloseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiCleanupHandlesReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceDNDOptionChangeNotify::myType, StationFamilyEntry::kLocal},
        {&CtiUpdateDeviceRegisterInfoNotify::myType, StationFamilyEntry::kNodes},
        {&CtiMultiMediaStreamsInfoNotify::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::deviceNotices());
}  // namespace
