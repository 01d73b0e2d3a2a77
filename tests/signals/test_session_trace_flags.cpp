// The trace category of every signal the session handler builds and
// exchanges, by name: the database requests, the requests to the
// supplementary-services interface and the session's own signals. A name
// whose family is not linked here, or that is not rebuilt by name, is
// checked where its family is.

#include <gtest/gtest.h>

#include <memory>

#include "Sdl/runtime/SdlSignal.h"

namespace {

struct FlagGroup {
    uint32_t flag;
    std::vector<const char*> signals;
};

const FlagGroup kFlagGroups[] = {
    {0x800, {"DbLoggedInDeviceListReq", "DbBridgeInfoReq"}},
    {0x200, {"SsRegisterFeatActReq", "SsUnregisterFeatActReq", "SsCallInfoReq", "GlobalCallHandleReq"}},
    {0x8000,
     {"AllocateMediaResourceReq", "CtiCallAnnouncementEndedNotify", "CtiCallAnnouncementErrorNotify",
      "CtiCallAnnouncementStartedNotify", "CtiCallAttributeInfoNotify", "CtiCallMonitorUpdateReq",
      "CtiCallMonitorUpdatedNotify", "CtiCallMonitoringEndedNotify", "CtiCallMonitoringStartedNotify",
      "CtiCallOrphanResumeNotify", "CtiCallParkMonitorDNCloseReq", "CtiCallParkMonitorDNFetchReq",
      "CtiCallParkMonitorDNInfoReq", "CtiCallParkMonitorDNListFetchTimeout", "CtiCallRecordingEndedNotify",
      "CtiCallRecordingFailedNotify", "CtiCallRecordingStartedNotify", "CtiCallSendMediaToBIBEndedNotify",
      "CtiCallSendMediaToBIBStartedNotify", "CtiCallStartRecordingReq", "CtiCallStartSendMediaToBIBReq",
      "CtiCallStopAnnouncementReq", "CtiCallStopRecordingReq", "CtiCallStopSendMediaToBIBReq", "CtiClearSubscriptions",
      "CtiClientHeartbeatTimer", "CtiCloseDeviceAndLineReq", "CtiDbDeviceListFetchReq",
      "CtiDbRemoveRemoteDestinationReq", "CtiDbLineFetchTimer", "CtiDbVerifyUserLoginHistory", "CtiDeviceDNDSetReq",
      "CtiDeviceDataPassThroughReq", "CtiDeviceDisplayStringReq", "CtiDeviceGetDNDOptionReq", "CtiDeviceGetSnapshotReq",
      "CtiDeviceHuntLogStatusUpdateRequest", "CtiDeviceInfoFetchReqTimeout", "CtiDeviceLoginStatusReq",
      "CtiDeviceRegisterNotify", "CtiDeviceSetGetPortSupportReq", "CtiDeviceSetRTPForCallReq",
      "CtiDeviceSnapshotCompletedNotify", "CtiDeviceSnapshotNotify", "CtiExistingCallNotify",
      "CtiGetAllDevicesAndLinesTimer", "CtiGetDeviceInfoCloseReq", "CtiGetDeviceInfoFetchReq",
      "CtiHandlerShutdownRequest", "CtiHeartbeat", "CtiInitialDbDeviceDiscoveryTimer", "CtiLineCallAcceptReq",
      "CtiLineCallAnswerReq", "CtiLineCallConferenceDropPartyReq", "CtiLineCallDirectTransferReq", "CtiLineCallInfoReq",
      "CtiLineCallInitiateReq", "CtiLineCallStartMonitoringReq", "CtiLineCallTalkbackReq",
      "CtiLineCallTransferCompleteReq", "CtiLineCallTransferSetupReq", "CtiLineCloseCallReq",
      "CtiLineCreatePersistentConnectionReq", "CtiLineGetForwardInfoReq", "CtiLineInfoReq",
      "CtiLineIntercomSpeeddialChangeNotify", "CtiLineIntercomSpeeddialRestorationFailedNotify",
      "CtiLineMonitorTerminatedEventNotify", "CtiLineParkStatusEventNotify", "CtiLinePlayAnnouncementReq",
      "CtiLinePlayDTMF", "CtiLoginCheckReq", "CtiLoginCheckTimeout", "CtiLoginCompletionVerifyTimer", "CtiNewCallNotify",
      "CtiOCSPRevocationCheckTimer", "CtiProviderCleanUpTimer", "CtiProviderCloseReq", "CtiProviderClosingTimer",
      "CtiProviderDeviceAddRemoteDestinationReq", "CtiProviderDeviceRemoveRemoteDestinationReq",
      "CtiProviderDeviceUpdateRemoteDestinationReq", "CtiProviderGetAllDevicesAndLinesRequest",
      "CtiProviderGetCapabilitiesReq", "CtiProviderGetDeviceInfoReq", "CtiProviderGetSingleDeviceAndLinesRequest",
      "CtiProviderGetSingleDeviceInfoReq", "CtiProviderInitReq", "CtiProviderOpenCompleted", "CtiProviderOpenReq",
      "CtiProviderPickupNotificationRegisterRequest", "CtiProviderPickupNotificationRegisterResponse",
      "CtiProviderPickupNotificationRegistrationClosedEvent", "CtiProviderPickupNotificationUnRegisterRequest",
      "CtiProviderPickupNotificationUnRegisterResponse", "CtiProviderRegisterFeatureActivationReq",
      "CtiProviderTimerChangeReq", "CtiProviderUnRegisterFeatureActivationReq", "CtiQbeProviderClosing",
      "CtiRegisterParkDNMonitorReq", "CtiRegistrationInfoReq", "CtiResetNodeIDandState", "CtiSendRegisterNotifyTimer",
      "CtiServerHeartbeatTimer", "CtiStationRegistrationTimer", "CtiSubscribeRegUnRegNotificationReq",
      "CtiUnRegisterParkDNMonitorReq", "CtiUnSubscribeRegUnRegNotificationReq", "CtiUnsubscribeRegUnRegNotificationInd",
      "CtiUpdateDeviceMultiMediaCapabilityInfoNotify", "CtiUpdateDeviceRegisterInfoNotify",
      "CtiUpdateUserNameForSSONotify", "CtiUserSettingsReq", "CtiWaitForProviderOpenTimer",
      "DbLoggedInDeviceListCleanupNotify", "DeAcquireDeviceReq", "DeallocateMediaResourceReq", "DeleteDeviceNotify",
      "DeviceGetConfigReq", "DeviceGetDeviceStateReq", "DeviceGetLinesCloseReq", "DeviceGetLinesFetchReq",
      "DeviceGetLinesReq", "DropParticipantReq", "ExistingMediaResourceReq", "ModifyMediaResourceReq",
      "ProviderAcquireDeviceReq", "ProviderDeAcquireDeviceReq", "ProviderSubscriptionRegNotify",
      "ProviderSubscriptionUnRegNotify", "SSAPIRegistrationNotificationRes"}},
};

TEST(SessionTraceFlags, EverySessionSignalMadeByNameTracesInItsCategory)
{
    size_t checked = 0;
    for (const auto& group : kFlagGroups) {
        for (const char* name : group.signals) {
            std::unique_ptr<SdlSignal> s(SdlSignalType::create(name));
            if (!s) continue;
            ++checked;
            EXPECT_EQ(s->traceFlag(), group.flag) << name;
        }
    }
    EXPECT_GT(checked, 0u) << "no session signal is made by name";
}

}  // namespace
