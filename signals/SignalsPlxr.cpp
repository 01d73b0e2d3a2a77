#include "signals/SignalsPlxr.h"

#include <algorithm>
#include <cstring>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlStateMachine.h"

CtiQbeGenericMessage::CtiQbeGenericMessage(const void* frame, size_t length)
    : SdlSignal(myType), mFrame{laidOverDefaults(frame, length)}
{
}

CtiQbeGenericMessage::CtiQbeGenericMessage(std::vector<unsigned char>&& frame)
    : SdlSignal(myType),
      mFrame{frame.size() >= Qbe::kHeaderSize && frame.size() <= Qbe::kReceivedFrameSize
                 ? std::move(frame)
                 : laidOverDefaults(frame.data(), frame.size())}
{
}

std::vector<unsigned char> CtiQbeGenericMessage::laidOverDefaults(const void* frame, size_t length)
{
    const size_t taken = frame ? std::min<size_t>(length, Qbe::kReceivedFrameSize) : 0;
    const auto* bytes = static_cast<const unsigned char*>(frame);
    if (taken >= Qbe::kHeaderSize) return {bytes, bytes + taken};
    std::vector<unsigned char> out = defaultHeader();
    std::copy(bytes, bytes + taken, out.begin());
    return out;
}

// The prefix zero, the cookie, the server's version, no PDU, a bare header.
std::vector<unsigned char> CtiQbeGenericMessage::defaultHeader()
{
    std::vector<unsigned char> h(Qbe::kHeaderSize);
    Qbe::store32(&h[Qbe::kOffCookie], Qbe::kMagicCookie);
    Qbe::store32(&h[Qbe::kOffVersion], Qbe::kServerVersion);
    Qbe::store32(&h[Qbe::kOffPdu], 0xFFFFFFFF);
    Qbe::store32(&h[Qbe::kOffHeaderSize], Qbe::kHeaderSize);
    return h;
}

void SignalsPlxrInit() {}

// Registration, in this order; the type objects live until the program ends.
namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");

// A line's auto-accept exchange with its call-control node is the family's
// only traffic between nodes: these names cross, no other name of the family.
[[maybe_unused]] const bool autoAcceptCrosses = [] {
    for (const char* name : kCtiAutoAcceptCrossingNames) SdlLinkFamilies::allowName(name, "line auto-accept");
    return true;
}();
}

CTI_REGISTER(CtiQbeGenericMessage);
CTI_REGISTER(CtiApiGenericMessage);
CTI_REGISTER(CtiQbeProviderClosing);
CTI_REGISTER(CtiQbeProviderUnexpectedShutdown);
CTI_REGISTER(CtiDeviceOutOfServiceNotify);
CTI_REGISTER(CtiDeviceInServiceNotify);
CTI_REGISTER(CtiLineOutOfServiceNotify);
CTI_REGISTER(CtiLineInServiceNotify);
CTI_REGISTER(CtiClientHeartbeatTimer, CtiCreate::kNull);
CTI_REGISTER(CtiServerHeartbeatTimer, CtiCreate::kNull);
CTI_REGISTER(CtiConnectionPeerCertExpiryCheckTimer, CtiCreate::kNull);
CTI_REGISTER(CtiHandleExpiryCheckReq);
CTI_REGISTER(CtiHandleRevocationCheckReq);
CTI_REGISTER(CtiConnectionVerifyTimer, CtiCreate::kNull);
static SdlSignalTypeNoCreate CtiProviderCloseTimerType("CtiProviderCloseTimer", kTimerSignal);
CTI_REGISTER(CtiLoginsInProgressAuditTimer, CtiCreate::kNull);
CTI_REGISTER(CtiLoginsThrottlingTimer, CtiCreate::kNull);
CTI_REGISTER(CtiProviderOpenCompleted);
CTI_REGISTER(CtiProceedWithAppLogin);
CTI_REGISTER(CtiLoginCompletionVerifyTimer, CtiCreate::kNull);
CTI_REGISTER(CtiInitialDbDeviceDiscoveryTimer, CtiCreate::kNull);
CTI_REGISTER(CtiHandlerShutdownRequest);
CTI_REGISTER(CtiProviderCleanUpTimer, CtiCreate::kNull);
CTI_REGISTER(CtiProviderClosingTimer, CtiCreate::kNull);
CTI_REGISTER(CtiWaitForProviderOpenTimer, CtiCreate::kNull);
CTI_REGISTER(CtiOCSPRevocationCheckTimer, CtiCreate::kNull);
CTI_REGISTER(CtiStationRegistrationTimer, CtiCreate::kNull);
CTI_REGISTER(CtiDbLineFetchTimer, CtiCreate::kNull);
static SdlSignalTypeNoCreate CtiDeviceNotifyTimerType("CtiDeviceNotifyTimer", kTimerSignal);
CTI_REGISTER(CtiSendRegisterNotifyTimer, CtiCreate::kNull);
CTI_REGISTER(CtiDeviceRegisterDeviceReq);
CTI_REGISTER(CtiHeartbeat);
CTI_REGISTER(CtiProviderInitReq);
CTI_REGISTER(CtiProviderOpenReq);
CTI_REGISTER(CtiProviderChangeFilterReq);
CTI_REGISTER(CtiProviderCloseReq);
CTI_REGISTER(CtiProviderAllocateGlobalCallHandlerReq);
CTI_REGISTER(CtiProviderGetDeviceInfoReq);
CTI_REGISTER(CtiProviderGetCapabilitiesReq);
CTI_REGISTER(CtiProviderGetSingleDeviceInfoReq);
CTI_REGISTER(CtiGetDeviceInfoFetchReq);
CTI_REGISTER(CtiGetDeviceInfoCloseReq);
CTI_REGISTER(CtiProviderRegisterFeatureActivationReq);
CTI_REGISTER(CtiProviderUnRegisterFeatureActivationReq);
CTI_REGISTER(CtiProviderTimerChangeReq);
CTI_REGISTER(CtiProviderTimerChangeRes);
CTI_REGISTER(CtiRequestTimer, CtiCreate::kNull);
CTI_REGISTER(SSAPIRegistrationNotificationReq);
CTI_REGISTER(SSAPIRegistrationNotificationRes);
CTI_REGISTER(PlxrCtiHandlerSSAPIRegNotificationTimer, CtiCreate::kNull);
CTI_REGISTER(PlxrCtiDevLineMgrSSAPIRegNotificationTimer, CtiCreate::kNull);
static SdlSignalTypeNoCreate CtiDbPluginInfoTimerType("CtiDbPluginInfoTimer", kTimerSignal);
CTI_REGISTER(CtiLineUpdateAutoAcceptCallStatusReq);
CTI_REGISTER(CtiLineUpdateAutoAcceptCallStatusRes);
CTI_REGISTER(CtiLineAutoAcceptCallStatusChangeNotify);
CTI_REGISTER(ProviderAcquireDeviceReq);
CTI_REGISTER(ProviderDeAcquireDeviceReq);
CTI_REGISTER(CtiDeviceStateChangedNotify);
CTI_REGISTER(CtiDelayRedirectTimer);
CTI_REGISTER(CtiInstanceIdRetryCounterCleanupTimer);
CTI_REGISTER(CtiDeviceOpenRetryTimer);
CTI_REGISTER(CtiPacedOutputTurn);
CTI_REGISTER(CtiDeviceInfoFetchReqTimeout);
CTI_REGISTER(CtiEventDelayTimer, CtiCreate::kNull);
CTI_REGISTER(CtiCallInfoTimer, CtiCreate::kNull);
CTI_REGISTER(CtiUpdateUserNameForSSONotify);
CTI_REGISTER(CtiProviderGetAllDevicesAndLinesRequest);
CTI_REGISTER(CtiProviderGetSingleDeviceAndLinesRequest);
CTI_REGISTER(CtiProviderGetAllDevicesAndLinesResponse);
CTI_REGISTER(CtiProviderGetSingleDeviceAndLinesResponse);
CTI_REGISTER(CtiGetAllDevicesAndLinesTimer, kStandardSignal, CtiCreate::kNull);
CTI_REGISTER(CtiProviderDeviceUpdateRemoteDestinationReq);
CTI_REGISTER(CtiProviderDeviceUpdateRemoteDestinationRes);
CTI_REGISTER(CtiProviderDeviceRemoveRemoteDestinationReq);
CTI_REGISTER(CtiProviderDeviceRemoveRemoteDestinationRes);
CTI_REGISTER(CtiProviderDeviceAddRemoteDestinationReq);
CTI_REGISTER(CtiProviderDeviceAddRemoteDestinationRes);
CTI_REGISTER(CtiQbeListenRetryTimer, CtiCreate::kNull);
