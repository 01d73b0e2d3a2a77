/*
 * Defines the type object and the class operations of each signal in the database set. The type
 * objects are static, so their constructors register name and kind during start-up, from top to
 * bottom of this unit. Position in the list is therefore part of the behaviour, and entries must
 * not be sorted or regrouped.
 */
#include "signals/SignalsCTIDatabase.h"

#include "Sdl/runtime/SdlStateMachine.h"

// The empty body is enough, since a call from another unit makes the linker keep this object file
// and with it the static registrations. It must stay an ordinary function defined here; an inline
// one in the header would not pull the unit in.
void SignalsCTIDatabaseInit() {}

// Registration, in this order; the type objects live until the program ends.
// None of the set crosses nodes: no name of it is allowed from a link.
namespace {
// Standing above the type objects, this lookup runs before any of them is constructed. The number
// itself is not read in this unit.
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");
}  // namespace

// The macro turns the class name into the registered string, so renaming a class listed this way
// also changes the name it is found by. No entry in this list passes CtiCreate::kNull, so create()
// returns a new default instance for each.
CTI_REGISTER(CtiUserSettingsReq);
CTI_REGISTER(CtiUserSettingsRes);
CTI_REGISTER(CtiDbDeviceListFetchReq);
CTI_REGISTER(CtiDbDeviceListFetchRes);
// No kind is given, so CtiSignalType derives it from the class: kTimerSignal if it inherits from
// SdlTimer, otherwise kStandardSignal. Changing the base class changes the registered kind with no
// edit here.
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
// The matching DbFwdUpdtRes is registered at the end of the list. This is the 19th entry; putting
// the answer next to it would move DbCacheNotify from 20th to 21st and shift all later entries by
// one as well.
CTI_REGISTER(DbFwdUpdtReq);
CTI_REGISTER(DbCacheNotify);
CTI_REGISTER(DbBridgeInfoReq);
CTI_REGISTER(DbBridgeInfoRes);
CTI_REGISTER(CtiDbDeviceConfigurationChangeNotify);
CTI_REGISTER(CtiDbDevicePoolChangeNotify);
CTI_REGISTER(CtiDbQueryCFWCSSReq);
CTI_REGISTER(CtiDbQueryCFWCSSRes);
CTI_REGISTER(DbCtiUserChangeNotify);
CTI_REGISTER(DbLoggedInDeviceListCleanupNotify);
CTI_REGISTER(CtiDbVerifyUserLoginHistory);
CTI_REGISTER(CtiResetNodeIDandState);
CTI_REGISTER(CtiDbVerifyUserLoginHistoryRes);
CTI_REGISTER(CtiDeviceDeletedFromDbNotify);
CTI_REGISTER(CtiDbLineInfoChangedNotify);
CTI_REGISTER(CtiDbAccessInitCache);
CTI_REGISTER(CtiDbAccessInitComplete);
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
CTI_REGISTER(CtiDbChangeLineAddedToDeviceNotify);
CTI_REGISTER(CtiDbIntercomLineChangeNotify);
CTI_REGISTER(CtiDbChangeLineRemovedFromDeviceNotify);
CTI_REGISTER(CtiDbChangeLineRecordingInfoNotify);
CTI_REGISTER(CtiDbPhoneTemplateChangeNotify);
CTI_REGISTER(CtiDbPhoneTemplateDeletedNotify);
CTI_REGISTER(CtiDbDeviceDNDStatusChangeNotify);
CTI_REGISTER(CtiDbChangeCDCChangedNotify);
CTI_REGISTER(CtiDbChangeCDCDeletedNotify);
CTI_REGISTER(CtiDbDeviceDNDOptionChangeNotify);
CTI_REGISTER(CtiIPAddrModeChangedNotify);
CTI_REGISTER(CtiDbPartitionChangedNotify);
CTI_REGISTER(CtiDbChangeCPCChangedNotify);
CTI_REGISTER(CertificateValidityCheckChangeNotify);
// The registered name differs from the class name by its ending, so a lookup by name must use the
// string given here.
CTI_REGISTER_AS(CtiDbDNDOptionChangeForProfileNotify, "CtiDbDNDOptionChangeForProfileNotifyType");
CTI_REGISTER(DbPickupGroupUpdtReq);
CTI_REGISTER(DbPickupGroupUpdtRes);
CTI_REGISTER(CtiPickupGroupUpdatedFromDbNotify);
CTI_REGISTER(CtiDbChangeProfileAddedToCtrlListNotify);
CTI_REGISTER(CtiDbChangeProfileRemovedFromCtrlListNotify);
CTI_REGISTER(CtiDbChangeProfileConfigurationChangeNotify);
CTI_REGISTER(CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify);
// A signal class that is constructed needs one such entry: with none, the link fails for lack of
// myType and the class operations, and a second one in this unit is a redefinition.
CTI_REGISTER(ProviderSubscriptionRegNotify);
CTI_REGISTER(ProviderSubscriptionUnRegNotify);
CTI_REGISTER(LoggedInDeviceListThrottlingTimer);
CTI_REGISTER(CtiDbChangeAutoPickupEnabledChangedNotify);
CTI_REGISTER(CtiDbVMProfileInfoChangedNotify);
CTI_REGISTER(CtiDbVMPilotInfoChangedNotify);
CTI_REGISTER(CtiDeviceLineAssociatedInfoChangedNotify);
CTI_REGISTER(CtiDbLDAPConfigNotify);
CTI_REGISTER(CtiDbSingleLineInfoFetchReq);
CTI_REGISTER(CtiDeviceListWithDPFetchReq);
CTI_REGISTER(CtiDeviceListWithDPFetchRes);
CTI_REGISTER(CtiDevicePoolFetchReq);
CTI_REGISTER(CtiDevicePoolFetchRes);
CTI_REGISTER(CtiAddDeviceLineInfoToCacheReq);
CTI_REGISTER(CtiAddDeviceLineInfoToCacheRes);
CTI_REGISTER(CtiDeviceLineInfoUpdateCacheNotify);
CTI_REGISTER(CtiDeviceEMLoginLogoutNotify);
CTI_REGISTER_AS(CtiDbFetchDeviceRdInfoEvent, "CtiDbFetchDeviceRdInfoEventType");
CTI_REGISTER(CtiDbRdInfoChangedNotify);
CTI_REGISTER(CtiDbChangeRdRemovedFromDeviceNotify);
CTI_REGISTER(CtiDbChangeUpdateRdInfoForDeviceAddedNotify);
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
CTI_REGISTER(CtiDbRerouteCSSChangedNotify);
CTI_REGISTER(CtiDbADRChangedNotify);
// The registered name lacks the "Db" of the class name, while the answer on the next entry keeps
// it.
CTI_REGISTER_AS(CtiDbQueryDevicePkidReq, "CtiQueryDevicePkidReq");
CTI_REGISTER(CtiDbQueryDevicePkidRes);
// Added after the others, so that their numbers stay.
CTI_REGISTER(DbFwdUpdtRes);
