#include "signals/SignalsCTIDatabase.h"

#include "Sdl/runtime/SdlStateMachine.h"

SdlSignal* CtiDbPendingNoticeType::create() const { return new CtiDbPendingNotice(*this); }

void SignalsCTIDatabaseInit() {}

// Registration, in this order; the type objects live until the program ends.
// None of the set crosses nodes: no name of it is allowed from a link.
namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");

// Change notices whose classes come with the change-notification signals.
#define CTI_PENDING_NOTICE(name, flag) CtiDbPendingNoticeType name##Type(#name, flag)
#define CTI_PENDING_NOTICE_AS(var, name, flag) CtiDbPendingNoticeType var##Type(name, flag)
}  // namespace

CTI_REGISTER(CtiUserSettingsReq);
CTI_REGISTER(CtiUserSettingsRes);
CTI_REGISTER(CtiDbDeviceListFetchReq);
CTI_REGISTER(CtiDbDeviceListFetchRes);
CTI_REGISTER(CtiDeviceListFetchTimeout);
CTI_REGISTER(DirDeviceChangeNotify);
CTI_REGISTER(CtiDirDeviceListQueryTimeout);
CTI_REGISTER(DbDnReq);
CTI_REGISTER(CtiDbDnRes);
CTI_REGISTER(DbNoMoreDns);
CTI_REGISTER(DbVoiceMailUpdtReq);
CTI_REGISTER(DbSimpleDeviceServerReq);
CTI_REGISTER(DbSimpleDeviceServerRes);
CTI_REGISTER(DbLoggedInDeviceListReq);
CTI_REGISTER(DbLoggedInDeviceListRes);
CTI_REGISTER(DbNextLoggedInDeviceListReq);
CTI_REGISTER(DbNoMoreLoggedInDeviceList);
CTI_REGISTER(DbLoggedInDeviceListErr);
CTI_REGISTER(DbFwdUpdtReq);
CTI_REGISTER(DbCacheNotify);
CTI_REGISTER(DbBridgeInfoReq);
CTI_REGISTER(DbBridgeInfoRes);
namespace {
CTI_PENDING_NOTICE(CtiDbDeviceConfigurationChangeNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbDevicePoolChangeNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbQueryCFWCSSReq);
CTI_REGISTER(CtiDbQueryCFWCSSRes);
CTI_REGISTER(DbCtiUserChangeNotify);
CTI_REGISTER(DbLoggedInDeviceListCleanupNotify);
CTI_REGISTER(CtiDbVerifyUserLoginHistory);
CTI_REGISTER(CtiResetNodeIDandState);
CTI_REGISTER(CtiDbVerifyUserLoginHistoryRes);
namespace {
CTI_PENDING_NOTICE(CtiDeviceDeletedFromDbNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbLineInfoChangedNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbAccessInitCache);
CTI_REGISTER(CtiDbAccessInitComplete);
namespace {
CTI_PENDING_NOTICE(CtiDbChangeDevicePoolDeletedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeDevicePoolUpdatedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeZQGroupDeletedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeZQGroupMemberDeletedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeZQGroupMemberAddedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeDeviceAddedToCtrlListNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeUpdateLineInfoForDeviceAddedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeDeviceRemoveFromCtrlListNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeUserIdChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeUserRemovedNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbChangeLineAddedToDeviceNotify);
CTI_REGISTER(CtiDbIntercomLineChangeNotify);
namespace {
CTI_PENDING_NOTICE(CtiDbChangeLineRemovedFromDeviceNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeLineRecordingInfoNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbPhoneTemplateChangeNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbPhoneTemplateDeletedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbDeviceDNDStatusChangeNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeCDCChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeCDCDeletedNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbDeviceDNDOptionChangeNotify);
CTI_REGISTER(CtiIPAddrModeChangedNotify);
namespace {
CTI_PENDING_NOTICE(CtiDbPartitionChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeCPCChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CertificateValidityCheckChangeNotify, kCtiBaseTraceFlag);
CTI_PENDING_NOTICE_AS(CtiDbDNDOptionChangeForProfileNotify, "CtiDbDNDOptionChangeForProfileNotifyType", kCtiTraceFlag);
}  // namespace
CTI_REGISTER(DbPickupGroupUpdtReq);
CTI_REGISTER(DbPickupGroupUpdtRes);
namespace {
CTI_PENDING_NOTICE(CtiPickupGroupUpdatedFromDbNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeProfileAddedToCtrlListNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeProfileRemovedFromCtrlListNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeProfileConfigurationChangeNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(ProviderSubscriptionRegNotify);
CTI_REGISTER(ProviderSubscriptionUnRegNotify);
CTI_REGISTER(LoggedInDeviceListThrottlingTimer);
namespace {
CTI_PENDING_NOTICE(CtiDbChangeAutoPickupEnabledChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbVMProfileInfoChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbVMPilotInfoChangedNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDeviceLineAssociatedInfoChangedNotify);
namespace {
CTI_PENDING_NOTICE(CtiDbLDAPConfigNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbSingleLineInfoFetchReq);
CTI_REGISTER(CtiDeviceListWithDPFetchReq);
CTI_REGISTER(CtiDeviceListWithDPFetchRes);
CTI_REGISTER(CtiDevicePoolFetchReq);
CTI_REGISTER(CtiDevicePoolFetchRes);
CTI_REGISTER(CtiAddDeviceLineInfoToCacheReq);
CTI_REGISTER(CtiAddDeviceLineInfoToCacheRes);
CTI_REGISTER(CtiDeviceLineInfoUpdateCacheNotify);
namespace {
CTI_PENDING_NOTICE(CtiDeviceEMLoginLogoutNotify, kCtiDbTraceFlag);
}  // namespace
CTI_REGISTER_AS(CtiDbFetchDeviceRdInfoEvent, "CtiDbFetchDeviceRdInfoEventType");
namespace {
CTI_PENDING_NOTICE(CtiDbRdInfoChangedNotify, kCtiBaseTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeRdRemovedFromDeviceNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbChangeUpdateRdInfoForDeviceAddedNotify, kCtiBaseTraceFlag);
}  // namespace
CTI_REGISTER(CtiDbUpdateRemoteDestinationReq);
CTI_REGISTER(CtiDbUpdateRemoteDestinationRes);
CTI_REGISTER(CtiDbRemoveRemoteDestinationReq);
CTI_REGISTER(CtiDbRemoveRemoteDestinationRes);
CTI_REGISTER(CtiDbAddRemoteDestinationReq);
CTI_REGISTER(CtiDbAddRemoteDestinationRes);
CTI_REGISTER(CtiDbRdConfigChangeNotify);
CTI_REGISTER(CtiDbResetIsActiveRdInd);
CTI_REGISTER(CtiDeviceEMLoginStatusChangeNotify);
CTI_REGISTER(CtiDbApplyADRAndQueryRerouteCSSReq);
CTI_REGISTER(CtiDbApplyADRAndQueryRerouteCSSRes);
namespace {
CTI_PENDING_NOTICE(CtiDbRerouteCSSChangedNotify, kCtiTraceFlag);
CTI_PENDING_NOTICE(CtiDbADRChangedNotify, kCtiTraceFlag);
}  // namespace
CTI_REGISTER_AS(CtiDbQueryDevicePkidReq, "CtiQueryDevicePkidReq");
CTI_REGISTER(CtiDbQueryDevicePkidRes);
