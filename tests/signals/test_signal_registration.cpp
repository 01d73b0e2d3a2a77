// Registration of the families: order, kinds, creation and the quirks.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "signals/SignalsCTIProcMon.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsPlxr.h"

namespace {
// One expected row of a family. Being registered and being creatable are separate facts, so a row
// can ask for a known name whose creation yields null.
struct Registered {
    const char* name;
    SignalType kind;
    // False does not mean that no class exists: CtiGetAllDevicesAndLinesTimer and
    // SdlVerificationTimer both have a type object of their own, yet creating them by name gives
    // null.
    bool created;
};

// Looks the names up in table order and requires strictly rising ids. Gaps are allowed, so a name
// registered between two rows goes unnoticed, while two swapped rows fail.
void expectInOrder(const std::vector<Registered>& family)
{
    // Starting at 0 also makes the first row prove that its id is not 0, the id a refused
    // registration is left with.
    uint32_t last = 0;
    for (const Registered& r : family) {
        SCOPED_TRACE(r.name);
        const SdlSignalType* t = SdlSignalType::find(r.name);
        // A fatal assertion leaves just this helper, so one unknown name skips the remaining rows
        // but not the rest of the calling test.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), r.kind);
        EXPECT_GT(t->signalId(), last);   // ids follow the order of registration
        last = t->signalId();
        // The created signal belongs to the caller, and the unique_ptr deletes it at the end of
        // the round.
        std::unique_ptr<SdlSignal> s(SdlSignalType::create(r.name));
        EXPECT_EQ(s != nullptr, r.created);
        if (s) {
            // Priority is compared for created rows alone. CtiGetAllDevicesAndLinesTimer has the
            // standard kind with high priority and would fail here, but it creates nothing and is
            // covered in Quirks.
            EXPECT_EQ(s->mPriority, r.kind == kTimerSignal ? kHighPriority : kNormalPriority);
        }
    }
}
}  // namespace

TEST(SignalRegistration, ManagerFamilyInItsOrder)
{
    SignalsPlxrInit();
    // The letter in a row is the registered kind, which a name's ending does not settle:
    // CtiPacedOutputTurn is a timer, CtiGetAllDevicesAndLinesTimer a standard signal.
    const SignalType S = kStandardSignal, T = kTimerSignal;
    expectInOrder({
        {"CtiQbeGenericMessage", S, true}, {"CtiApiGenericMessage", S, true}, {"CtiQbeProviderClosing", S, true},
        {"CtiQbeProviderUnexpectedShutdown", S, true}, {"CtiDeviceOutOfServiceNotify", S, true},
        {"CtiDeviceInServiceNotify", S, true}, {"CtiLineOutOfServiceNotify", S, true}, {"CtiLineInServiceNotify", S, true},
        {"CtiClientHeartbeatTimer", T, false},
        {"CtiServerHeartbeatTimer", T, false}, {"CtiConnectionPeerCertExpiryCheckTimer", T, false},
        {"CtiHandleExpiryCheckReq", S, true}, {"CtiHandleRevocationCheckReq", S, true},
        {"CtiConnectionVerifyTimer", T, false}, {"CtiProviderCloseTimer", T, false},
        {"CtiLoginsInProgressAuditTimer", T, false}, {"CtiLoginsThrottlingTimer", T, false},
        {"CtiProviderOpenCompleted", S, true}, {"CtiProceedWithAppLogin", S, true},
        {"CtiLoginCompletionVerifyTimer", T, false}, {"CtiInitialDbDeviceDiscoveryTimer", T, false},
        {"CtiHandlerShutdownRequest", S, true}, {"CtiProviderCleanUpTimer", T, false},
        {"CtiProviderClosingTimer", T, false}, {"CtiWaitForProviderOpenTimer", T, false},
        {"CtiOCSPRevocationCheckTimer", T, false}, {"CtiStationRegistrationTimer", T, false},
        {"CtiDbLineFetchTimer", T, false}, {"CtiDeviceNotifyTimer", T, false}, {"CtiSendRegisterNotifyTimer", T, false},
        {"CtiDeviceRegisterDeviceReq", S, true},
        {"CtiHeartbeat", S, true}, {"CtiProviderInitReq", S, true}, {"CtiProviderOpenReq", S, true},
        {"CtiProviderChangeFilterReq", S, true}, {"CtiProviderCloseReq", S, true},
        {"CtiProviderAllocateGlobalCallHandlerReq", S, true}, {"CtiProviderGetDeviceInfoReq", S, true},
        {"CtiProviderGetCapabilitiesReq", S, true}, {"CtiProviderGetSingleDeviceInfoReq", S, true},
        {"CtiGetDeviceInfoFetchReq", S, true}, {"CtiGetDeviceInfoCloseReq", S, true},
        {"CtiProviderRegisterFeatureActivationReq", S, true}, {"CtiProviderUnRegisterFeatureActivationReq", S, true},
        {"CtiProviderTimerChangeReq", S, true}, {"CtiProviderTimerChangeRes", S, true}, {"CtiRequestTimer", T, false},
        {"SSAPIRegistrationNotificationReq", S, true}, {"SSAPIRegistrationNotificationRes", S, true},
        {"PlxrCtiHandlerSSAPIRegNotificationTimer", T, false}, {"PlxrCtiDevLineMgrSSAPIRegNotificationTimer", T, false},
        {"CtiDbPluginInfoTimer", T, false}, {"CtiLineUpdateAutoAcceptCallStatusReq", S, true},
        {"CtiLineUpdateAutoAcceptCallStatusRes", S, true}, {"CtiLineAutoAcceptCallStatusChangeNotify", S, true},
        {"ProviderAcquireDeviceReq", S, true}, {"ProviderDeAcquireDeviceReq", S, true},
        {"CtiDeviceStateChangedNotify", S, true}, {"CtiDelayRedirectTimer", T, true},
        {"CtiInstanceIdRetryCounterCleanupTimer", T, true}, {"CtiDeviceOpenRetryTimer", T, true},
        {"CtiPacedOutputTurn", T, true},
        {"CtiDeviceInfoFetchReqTimeout", T, true}, {"CtiEventDelayTimer", T, false},
        {"CtiUpdateUserNameForSSONotify", S, true}, {"CtiProviderGetAllDevicesAndLinesRequest", S, true},
        {"CtiProviderGetSingleDeviceAndLinesRequest", S, true}, {"CtiProviderGetAllDevicesAndLinesResponse", S, true},
        {"CtiProviderGetSingleDeviceAndLinesResponse", S, true}, {"CtiGetAllDevicesAndLinesTimer", S, false},
        {"CtiProviderDeviceUpdateRemoteDestinationReq", S, true}, {"CtiProviderDeviceUpdateRemoteDestinationRes", S, true},
        {"CtiProviderDeviceRemoveRemoteDestinationReq", S, true}, {"CtiProviderDeviceRemoveRemoteDestinationRes", S, true},
        {"CtiProviderDeviceAddRemoteDestinationReq", S, true}, {"CtiProviderDeviceAddRemoteDestinationRes", S, true},
    });
}

TEST(SignalRegistration, DirectoryAndProcessMonitorFamiliesInTheirOrder)
{
    SignalsZQDirectoryInit();
    SignalsCTIProcMonInit();
    const SignalType S = kStandardSignal, T = kTimerSignal;
    // The id comparison restarts at 0 for this call, so order is asserted within these six rows
    // and not against the manager family.
    expectInOrder({{"CtiLoginCheckReq", S, true}, {"CtiLoginCheckRes", S, true}, {"CtiLoginCheckTimeout", T, true},
                   {"CtiDeviceInfoRequestCloseType", T, true}, {"CtiOCSPRevocationCheckReq", S, true},
                   {"CtiOCSPRevocationCheckRes", S, true}});
    // The runtime registers the two verification types itself.
    for (const Registered& r : std::vector<Registered>{{"ZQInitComplete", S, true}, {"SdlVerificationSignal", S, true},
                                                       {"SdlVerificationTimer", T, false}}) {
        // These three names get the same checks except for the id order, so their place relative
        // to the families is left open.
        SCOPED_TRACE(r.name);
        const SdlSignalType* t = SdlSignalType::find(r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), r.kind);
        std::unique_ptr<SdlSignal> s(SdlSignalType::create(r.name));
        EXPECT_EQ(s != nullptr, r.created);
        if (s) {
            // Reached for ZQInitComplete and SdlVerificationSignal; SdlVerificationTimer yields no
            // instance to ask.
            EXPECT_EQ(s->traceFlag(), 0x400u);
        }
    }
    // Comparing addresses shows that the registry holds the class's own static type object, not a
    // second one with an equal name.
    EXPECT_EQ(SdlSignalType::find("SdlVerificationSignal"), &SdlVerificationSignal::myType);
    EXPECT_EQ(SdlSignalType::find("SdlVerificationTimer"), &SdlVerificationTimer::myType);
}

TEST(SignalRegistration, Quirks)
{
    // A timer registered under a name unlike its class name.
    EXPECT_EQ(SdlSignalType::find("CtiDeviceInfoRequestCloseType"), &CtiDeviceInfoRequestCloseTimeout::myType);
    // Lookup goes by the registered text alone, so the class name finds nothing.
    EXPECT_EQ(SdlSignalType::find("CtiDeviceInfoRequestCloseTimeout"), nullptr);
    CtiDeviceInfoRequestCloseTimeout closeTimeout;
    // A signal built directly, without create(), still carries the registered name rather than its
    // class name.
    EXPECT_STREQ(closeTimeout.mSignalName, "CtiDeviceInfoRequestCloseType");

    // A timer class registered with the signal kind.
    EXPECT_EQ(CtiGetAllDevicesAndLinesTimer::myType.kind(), kStandardSignal);
    // Built directly because creation by name gives null. The high priority shows that an instance
    // does not take its priority from the registered kind.
    CtiGetAllDevicesAndLinesTimer all;
    EXPECT_EQ(all.mPriority, kHighPriority);
    EXPECT_EQ(all.mUserDefined, 0u);

    // Names registered without a class: an id, no instance.
    for (const char* name : {"CtiProviderCloseTimer", "CtiDeviceNotifyTimer", "CtiDbPluginInfoTimer"}) {
        SCOPED_TRACE(name);
        const SdlSignalType* t = SdlSignalType::find(name);
        ASSERT_NE(t, nullptr);
        // A non-zero id sets these names apart from a refused duplicate, whose id stays 0.
        EXPECT_NE(t->signalId(), 0u);
        EXPECT_EQ(t->kind(), kTimerSignal);
        // The type object can be found and has an id, yet create() returns null, so code creating
        // by name has to test the result.
        EXPECT_EQ(t->create(), nullptr);
    }
}

namespace {
// Another class that tries the same name.
class CtiLateHeartbeat : public SdlSignal {
    CTI_SIGNAL(CtiLateHeartbeat, SdlSignal, 0x8000)
};
}  // namespace
CTI_REGISTER(CtiLateHeartbeat);

TEST(SignalRegistration, FirstRegistrationOfANameWins)
{
    // A second type object under a taken name. It is local to the test, so the registry must not
    // keep its address; the lookup below still returns the first owner.
    CtiSignalType<CtiLateHeartbeat> late("CtiHeartbeat");
    EXPECT_EQ(late.signalId(), 0u);
    EXPECT_EQ(SdlSignalType::find("CtiHeartbeat"), &CtiHeartbeat::myType);
    std::unique_ptr<SdlSignal> s(SdlSignalType::create("CtiHeartbeat"));
    // Both classes derive from SdlSignal, so a non-null pointer would not tell which one was
    // built. The cast also gives null if creation failed.
    EXPECT_NE(dynamic_cast<CtiHeartbeat*>(s.get()), nullptr);
}
