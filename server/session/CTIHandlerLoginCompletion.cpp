// The end of the login road: the user's settings decide whether the port
// suits the user, the login history of a certificate client, the device
// discovery, and the two outcome events with their alarms.

#include "Sdl/runtime/SdlRuntime.h"
#include "server/base/ServerMetrics.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"

namespace {
constexpr unsigned kCallControlApp = 100;
constexpr unsigned kNonSecureClusterMode = 0;
constexpr size_t kMaxClusterIdChars = 50;


// How a login-history refusal ends the session.
struct HistoryRefusal {
    uint32_t code;
    const char* text;
    CtiHandlerShutdownReason reason;
};
constexpr HistoryRefusal kInvalidCertificate{CTIERR_INVALID_CERTIFICATE, "Invalid Certificate Used",
                                             CtiHandlerShutdownReason_QLMXInfoUnavailable};
constexpr HistoryRefusal kDuplicateCertificate{CTIERR_DUPLICATE_CERTIFICATE, "Duplicate Certificate Used",
                                               CtiHandlerShutdownReason_DuplicateCertUsed};
constexpr HistoryRefusal kCompromisedCertificate{CTIERR_COMPROMISED_CERTIFICATE, "Certificate Compromised",
                                                 CtiHandlerShutdownReason_CertificateCompromised};

const HistoryRefusal* historyRefusal(uint32_t result, unsigned retries)
{
    switch (result) {
    case CTIERR_INVALID_CERTIFICATE: return &kInvalidCertificate;
    case CTIERR_DUPLICATE_CERTIFICATE:
        return retries < MmmanService::getInstanceIdRetryCount() ? &kDuplicateCertificate : &kCompromisedCertificate;
    case CTIERR_COMPROMISED_CERTIFICATE: return &kCompromisedCertificate;
    }
    return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- the user's settings

void CTIHandler::verifying_CtiUserSettingsRes(SdlSignal& s)
{
    const auto& answer = static_cast<const CtiUserSettingsRes&>(s);
    CtiLoginCheckTimeout timeout;
    stopTimer(timeout);
    if (answer.mResult != 0) {
        handleLoginFailure(static_cast<uint32_t>(answer.mResult), CCtiApiDescriptionText());
        return;
    }
    mCtiUserSettings.edit() = answer.mCtiUserSettings;
    traceInfo(tracelevel::kInfo, "verifying_CtiUserSettingsRes", "mCtiUserSettings.mbSecurityEnabled=%d",
              mCtiUserSettings.get().mbSecurityEnabled ? 1 : 0);
    traceInfo(tracelevel::kInfo, "verifying_CtiUserSettingsRes", "mListenPort=%u", mListenPort);
    if (mListenPort == session::kTlsPort && !mCtiUserSettings.get().mbSecurityEnabled) {
        traceError("verifying_CtiUserSettingsRes",
                   "Application connected on the secure port but user is not enabled for security");
        handleLoginFailure(CTIERR_NOT_SECURE_USER, CCtiApiDescriptionText());
        return;
    }
    if (mListenPort != session::kTlsPort && mCtiUserSettings.get().mbSecurityEnabled &&
        MmmanService::getClusterSecurityMode() != kNonSecureClusterMode) {
        traceError("verifying_CtiUserSettingsRes",
                   "Application connected on the non-secure port but user is enabled for security");
        handleLoginFailure(CTIERR_SECURE_USER_ON_PLAIN_PORT, CCtiApiDescriptionText());
        return;
    }
    if (!mCtiUserSettings.get().mbCTIEnabled) {
        handleLoginFailure(CTIERR_NOT_CTI_USER, CCtiApiDescriptionText());
        return;
    }
    if (mbLightWeightProviderOpen) {
        // No discovery and no client heartbeat: ready drops the login timer.
        sendSubscriptionRegNotify();
        GenerateQBEProviderOpenSuccess();
        CtiProviderOpenCompleted completed;
        completed.mConnHandle = mConnHandle;
        output(completed, SdlProcessId("Plexor"), kNormalPriority);
        nextState(ready());
        return;
    }
    if (!mX509Name.empty()) {
        CtiDbVerifyUserLoginHistory history;
        CtiDbVerifyUserLoginHistoryMsg& m = history.varDbVerifyUserLoginHistory;
        m.mNodeId = sdlRuntime().nodeId();
        m.mInstanceId = mInstanceId;
        m.mAppLoginUserId = mAppLoginUserId.get();
        m.mReconnectRedirCount = mReconnectRetryCount;
        m.mIsThirdPartyCert = mPeerCertificate.present();
        // The TLS listener completes a handshake only for a chain it verified
        // against the trust folder, and the login check has passed the
        // revocation check: such a certificate may be registered.
        m.mIsChainVerified = mPeerCertificate.present();
        m.mX509peerCert_notAfter = mPeerCertificate.notAfter();
        m.mX509peerCert_PubKeyLen = mPeerCertificate.present() ? mPeerCertificate.publicKeyBits() : 0;
        if (mCTIList) m.mCTIList = mCTIList->copy();
        output(history, SdlProcessId("Db"), kNormalPriority);
        return;
    }
    sendSubscriptionRegNotify();
    subscribeToDRMForRegUnRegNotify();
}

void CTIHandler::sendSubscriptionRegNotify()
{
    ProviderSubscriptionRegNotify notify;
    notify.mUserId = mAppLoginUserId.get();
    output(notify, SdlProcessId("CTIDbAccess"), kNormalPriority);
    traceInfo(tracelevel::kInfo, "sendSubscriptionRegNotify", "sent providerSubscriptionRegNotify for user %s",
              mAppLoginUserId.get().toUTF8(true).c_str());
}

// ---------------------------------------------------------------- the login history

void CTIHandler::star_CtiDbVerifyUserLoginHistoryRes(SdlSignal& s)
{
    const auto& answer = static_cast<const CtiDbVerifyUserLoginHistoryRes&>(s);
    // Only an accepted login holds the certificate's row, so only it frees
    // the row when it ends; a refused one must leave the holder's alone.
    mLoginVerificationDone = answer.mResult == 0;
    if (const HistoryRefusal* refusal = historyRefusal(answer.mResult, mReconnectRetryCount)) {
        GenerateQBEProviderOpenFailure(mProviderOpenRequestSeqNum, refusal->code, refusal->text);
        requestShutdown(refusal->reason, 0);
        std::vector<AlarmValue> params{AlarmValue("LoginUserId", mAppLoginUserId.get().toUTF8(true)),
                                       AlarmValue("CTIconnectionId", static_cast<long>(processId().instance()))};
        addAddressParams(params);
        params.emplace_back("Reason", static_cast<int>(refusal->reason));
        raiseAlarm("CtiProviderClosed", params);
        nextState(shutting_down());
        return;
    }
    if (answer.mResult != 0) return;   // the login ends on its completion timer
    sendSubscriptionRegNotify();
    subscribeToDRMForRegUnRegNotify();
    if (mPeerCertificate.present()) startFirstRevocationCheck();
}

// ---------------------------------------------------------------- discovery and completion

void CTIHandler::subscribeToDRMForRegUnRegNotify()
{
    CtiSubscribeRegUnRegNotificationReq subscribe;
    subscribe.mSubscriptionType = RegUnRegSubscription_User;
    subscribe.mCtiHandlerPid = processId();
    subscribe.mLoginUserId = std::wstring(mAppLoginUserId.get().mData, mAppLoginUserId.get().length());
    output(subscribe, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
    // The answer starts the discovery (CTIHandlerDeviceDiscovery.cpp); the
    // login-completion timer keeps running through it.
    nextState(initializing());
}

void CTIHandler::checkInitializationCompletion(unsigned enumHandle)
{
    traceInfo(tracelevel::kInfo, "checkInitializationCompletion",
              "enumHandle=%d mInitialControllableDevicesQueryCompleted=%d mInitialLoggedInDevicesQueryCompleted=%d "
              "mOutstandingAcquireReqCount=%d)",
              static_cast<int>(enumHandle), mInitialControllableDevicesQueryCompleted ? 1 : 0,
              mInitialLoggedInDevicesQueryCompleted ? 1 : 0, static_cast<int>(mOutstandingAcquireDeviceReqCount));
    if (mOutstandingAcquireDeviceReqCount == 0 && mInitialControllableDevicesQueryCompleted &&
        mInitialLoggedInDevicesQueryCompleted)
        completeInitialization();
}

void CTIHandler::completeInitialization()
{
    CtiLoginCompletionVerifyTimer verify;
    stopTimer(verify);
    mTotalControllableDevices = static_cast<unsigned>(mCtiDeviceNameToAppDevices.size());
    GenerateQBEProviderOpenSuccess();
    server::metrics::loginSucceeded();
    CtiProviderOpenCompleted completed;
    completed.mConnHandle = mConnHandle;
    output(completed, SdlProcessId("Plexor"), kNormalPriority);
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    // Notices held back during the discovery: the first batch now, the rest
    // paced by their timer.
    if (!mSavedRegUnRegNotify.empty()) {
        sendQueuedDeviceRegUnRegNotify();
        if (!mSavedRegUnRegNotify.empty()) startRegUnRegTimer();
    }
    enterReady();
}

// ---------------------------------------------------------------- the outcome events

void CTIHandler::GenerateQBEProviderOpenSuccess()
{
    traceInfo(tracelevel::kSdl, "GenerateQBEProviderOpenSuccess", " totalControllableDevices = %d",
              static_cast<int>(mTotalControllableDevices));
    CCtiApiProviderOpenCompletedEvent event;
    event.mResult = 0;
    event.mApiRequestID = mProviderOpenRequestSeqNum;
    event.mClientHeartbeat = mClientHeartbeatTimerValue;
    event.mServerHeartbeat = mServerHeartbeatTimerValue;
    event.mZQVersion = mZQVersion;
    event.mbMonitorCallParkDNs = mCtiUserSettings.get().mbCallParkDnMonitor;
    event.mProviderId = mProviderId;
    event.mDSCPForCTI2Apps = MmmanService::getDSCPForCTI2Apps();
    event.mEnableIpv6 = MmmanService::getEnableIpv6();
    event.mAutoCallPickupEnabled = MmmanService::getAutoCallPickupEnabled();
    if (mAuthType != AuthType_UserName) event.mLoginUserID = mAppLoginUserId.get();
    event.mNoOfDaysPwdToExp = mNoOfDaysPwdExpires;
    event.mTotalControllableDevices = mTotalControllableDevices;
    const std::string cluster = MmmanService::getClusterId();
    event.mClusterId = cluster.substr(0, kMaxClusterIdChars).c_str();
    OutputCtiMessage(event);

    std::vector<AlarmValue> params{AlarmValue("LoginUserId", mAppLoginUserId.get().toUTF8(true)),
                                   AlarmValue("SeqNumber", static_cast<long>(mProviderOpenRequestSeqNum)),
                                   AlarmValue("Version", mZQVersion.c_str()),
                                   AlarmValue("CTIconnectionId", static_cast<long>(processId().instance()))};
    addAddressParams(params);
    params.emplace_back("ZqAssignedAppID", static_cast<long>(mZQAssignedApplicationID));
    raiseAlarm("CtiProviderOpened", params);
}

void CTIHandler::GenerateQBEProviderOpenFailure(uint32_t sequence, uint32_t reason, const CCtiApiDescriptionText& text)
{
    CCtiApiProviderOpenFailureEvent event;
    event.mReason = reason;
    event.mApiRequestID = sequence;
    event.mZQVersion = mZQVersion;
    event.mDescriptionText = text;
    event.mbMonitorCallParkDNs = mCtiUserSettings.get().mbCallParkDnMonitor;
    event.mProviderId = mProviderId;
    event.mEnableIpv6 = MmmanService::getEnableIpv6();
    event.mNoOfDaysPwdToExp = mNoOfDaysPwdExpires;
    OutputCtiMessage(event);

    std::vector<AlarmValue> params{AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                   AlarmValue("LoginUserId", mAppLoginUserId.get().toUTF8(true)),
                                   AlarmValue("Reason", static_cast<unsigned long>(reason))};
    // This alarm names its addresses "IPaddress" and "IPv6address".
    params.emplace_back("IPaddress", mSdlConnV6 ? "" : mPeerIpAddr.c_str());
    params.emplace_back("IPv6address", mSdlConnV6 ? mPeerIpAddr.c_str() : "");
    raiseAlarm("CtiProviderOpenFailure", params);
}
