#include "signals/SignalsChangeNotify.h"

void SignalsChangeNotifyInit() {}

uint32_t CtiDbChangeUpdateRdInfoForDeviceAddedNotify::statedDataSize() const
{
    constexpr uint32_t kFixedSize = 52;
    constexpr uint32_t kEntryBase = 97;
    uint32_t size = SdlSignal::kHeaderSize + kFixedSize;
    for (const CtiDBRemoteDestinationInfo& rd : mRdInfo)
        size += kEntryBase + rd.mRdInfo.remoteDestinationName.length() + rd.mRdInfo.remoteDestinationNumber.length();
    return size;
}

// Registration, in the order of the database family's catalogue; the type
// objects live until the program ends.
CTI_REGISTER(CtiDbDeviceConfigurationChangeNotify);
CTI_REGISTER(CtiDbDevicePoolChangeNotify);
CTI_REGISTER(CtiDeviceDeletedFromDbNotify);
CTI_REGISTER(CtiDbLineInfoChangedNotify);
CTI_REGISTER(CtiDbChangeDevicePoolDeletedNotify);
CTI_REGISTER(CtiDbChangeDevicePoolUpdatedNotify);
CTI_REGISTER(CtiDbChangeZQGroupDeletedNotify);
CTI_REGISTER(CtiDbChangeZQGroupMemberDeletedNotify);
CTI_REGISTER(CtiDbChangeZQGroupMemberAddedNotify);
CTI_REGISTER(CtiDbChangeDeviceAddedToCtrlListNotify);
CTI_REGISTER(CtiDbChangeUpdateLineInfoForDeviceAddedNotify);
CTI_REGISTER(CtiDbChangeDeviceRemoveFromCtrlListNotify);
CTI_REGISTER(CtiDbChangeUserIdChangedNotify);
CTI_REGISTER(CtiDbChangeUserRemovedNotify);
CTI_REGISTER(CtiDbChangeLineRemovedFromDeviceNotify);
CTI_REGISTER(CtiDbChangeLineRecordingInfoNotify);
CTI_REGISTER(CtiDbPhoneTemplateChangeNotify);
CTI_REGISTER(CtiDbPhoneTemplateDeletedNotify);
CTI_REGISTER(CtiDbDeviceDNDStatusChangeNotify);
CTI_REGISTER(CtiDbChangeCDCChangedNotify);
CTI_REGISTER(CtiDbChangeCDCDeletedNotify);
CTI_REGISTER(CtiDbPartitionChangedNotify);
CTI_REGISTER(CtiDbChangeCPCChangedNotify);
CTI_REGISTER(CertificateValidityCheckChangeNotify);
CTI_REGISTER_AS(CtiDbDNDOptionChangeForProfileNotify, "CtiDbDNDOptionChangeForProfileNotifyType");
CTI_REGISTER(CtiPickupGroupUpdatedFromDbNotify);
CTI_REGISTER(CtiDbChangeProfileAddedToCtrlListNotify);
CTI_REGISTER(CtiDbChangeProfileRemovedFromCtrlListNotify);
CTI_REGISTER(CtiDbChangeProfileConfigurationChangeNotify);
CTI_REGISTER(CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify);
CTI_REGISTER(CtiDbChangeAutoPickupEnabledChangedNotify);
CTI_REGISTER(CtiDbVMProfileInfoChangedNotify);
CTI_REGISTER(CtiDbVMPilotInfoChangedNotify);
CTI_REGISTER(CtiDbLDAPConfigNotify);
CTI_REGISTER(CtiDeviceEMLoginLogoutNotify);
CTI_REGISTER(CtiDbRdInfoChangedNotify);
CTI_REGISTER(CtiDbChangeRdRemovedFromDeviceNotify);
CTI_REGISTER(CtiDbChangeUpdateRdInfoForDeviceAddedNotify);
CTI_REGISTER(CtiDbRerouteCSSChangedNotify);
CTI_REGISTER(CtiDbADRChangedNotify);
