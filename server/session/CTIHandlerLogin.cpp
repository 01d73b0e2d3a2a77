// The road of a client from its first provider frame to the login check and
// the user's settings: provider init and open, the release from the
// manager's login queue, the directory's answer, and the one end of every
// failed login.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "server/base/ServerMetrics.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxr.h"

namespace {
constexpr long kMsPerSecond = 1000;
constexpr long kWaitForProviderOpenMs = 5000;
constexpr unsigned kMinLoginCheckSeconds = 10;
constexpr size_t kMaxZQVersionChars = 49;
constexpr size_t kMaxNonceChars = 37;
constexpr size_t kMaxPortDigits = 5;


// The failure text of a login result the caller gave no text for.
struct LoginResultText {
    uint32_t code;
    const char* text;
};
constexpr LoginResultText kLoginResultTexts[] = {
    {0x8CCC0058, "Invalid User settings"},
    {0x8CCC005E, "Directory login failed - directory temporary unavailable."},
    {0x8CCC005F, "Directory login failed - User not present in Standard CTI Users group."},
    {0x8CCC0060, "Directory login failed - invalid user credentials."},
    {0x8CCC0063, "Directory login failed - directory not initialized."},
    {0x8CCC0075, "Directory login failed - timeout"},
    {0x8CCC00D0, "User not authorized for security"},
    {0x8CCC00D1, "User connected on an invalid port"},
    {0x8CCC013F, "Login user id does not match with certificate user id"},
    {0x8CCC0140, "OCSP verification fails"},
};
constexpr const char* kOtherLoginFailure = "Directory login failed.";

struct PluginName {
    const char* name;
    PluginType type;
};
constexpr PluginName kPluginNames[] = {
    {"OrvexTsp", Orvex_TSP_Plugin},
    {"OrvexTSP.exe", Orvex_TSP_Plugin},
    {"OrvexJTAPI", Orvex_JTAPI_Plugin},
};

template <unsigned N>
void copyCut(CCtiApiString_CaseSensitive<N>& out, const std::string& text, size_t limit)
{
    out = text.substr(0, std::min(limit, text.size())).c_str();
}

bool hasCredential(CtiAuthenticationType type, const CCtiApiLoginUserId& login, bool ticket, bool encrypted)
{
    switch (type) {
    case AuthType_UserName: return !login.isEmpty();
    case AuthType_SingleSignOn:
    case AuthType_SSOCookie: return ticket;
    case AuthType_encryptedSSOoAuthToken: return encrypted;
    }
    return false;
}
}  // namespace

namespace session {
const char* loginResultText(uint32_t code)
{
    for (const LoginResultText& t : kLoginResultTexts)
        if (t.code == code) return t.text;
    return kOtherLoginFailure;
}

PluginType pluginTypeOf(const char* name)
{
    for (const PluginName& p : kPluginNames)
        if (name && strcasecmp(name, p.name) == 0) return p.type;
    return INVALID_PLUGIN_TYPE;
}

}  // namespace session

// ---------------------------------------------------------------- provider init

void CTIHandler::started_ProviderInitRequest(SdlSignal& s)
{
    const auto& init = static_cast<const CtiProviderInitReq&>(s);
    mProviderId = session::ctiHandlerUniqueID(processId());
    mApplicationID = init.mApplicationName;
    copyCut(mZQVersion, MmmanService::getZQVersion(), kMaxZQVersionChars);
    copyCut(mNonce, MmmanService::generateUuid(), kMaxNonceChars);
    classifyPlugin(init.mPluginName);
    std::vector<unsigned char> certificate = MmmanService::getDorvaneCert();
    if (certificate.size() > CCtiApiDorvaneCert::maxSize()) certificate.resize(CCtiApiDorvaneCert::maxSize());

    auto answer = session::answerFor<CCtiApiProviderInitResponse>(static_cast<uint32_t>(init.mAsyncResp), 0);
    if (certificate.empty() || mNonce.isEmpty()) {
        traceError("started_ProviderInitRequest", "Nonce or Dorvane Cert is Empty [Nonce|DVNCert]=[%d|%d].",
                   mNonce.isEmpty() ? 1 : 0, certificate.empty() ? 1 : 0);
        answer.mApiResult = CTIERR_GENERIC_FAILURE;
    }
    answer.mZQVersion = mZQVersion;
    answer.mPluginVersion = MmmanService::getPluginVersion(mPluginType).c_str();
    answer.mPluginLocation = pluginLocation().c_str();
    answer.mProviderId = mProviderId;
    answer.mNonce = mNonce;
    answer.mDVNCertificate.set(certificate.data(), static_cast<unsigned>(certificate.size()));
    OutputCtiMessage(answer);

    if (answer.mApiResult != 0) {
        // A failed open, not a close the client asked for: it gets the
        // closed event, never a close response.
        requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, static_cast<uint32_t>(init.mAsyncResp),
                        kNormalPriority);
        nextState(shutting_down());
        return;
    }
    mProviderInitDone = true;
    CtiWaitForProviderOpenTimer wait;
    startTimer(wait, kWaitForProviderOpenMs);
    nextState(init_complete_await_provopen());
}

void CTIHandler::init_complete_await_provopen_CtiWaitForProviderOpenTimer(SdlSignal&)
{
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}

void CTIHandler::classifyPlugin(const CCtiPluginName& name)
{
    mPluginType = session::pluginTypeOf(name.c_str());
}

std::string CTIHandler::pluginLocation() const
{
    PluginInfo info;
    info.mPluginType = mPluginType;
    return MmmanService::getPluginLocation(info);
}

// ---------------------------------------------------------------- provider open

// A user-name login whose password comes in the plain form, when the
// cluster asks for the protected one: without provider init there is no
// nonce, so every such open is plain; token logins are not concerned.
bool CTIHandler::plainPasswordRefused(const CtiProviderOpenReq& request) const
{
    if (!MmmanService::getRequirePublicKeyEncryption() || request.mAuthType != AuthType_UserName) return false;
    return !mProviderInitDone || request.mAsymmetricEncryptedKeyData.isEmpty();
}

void CTIHandler::started_ProviderOpenRequest(SdlSignal& s)
{
    const auto& open = static_cast<const CtiProviderOpenReq&>(s);
    providerOpenRequest(open);
    if (mProviderOpenResp == 0) nextState(waiting());
}

void CTIHandler::init_complete_await_provopen_ProviderOpenRequest(SdlSignal& s)
{
    const auto& open = static_cast<const CtiProviderOpenReq&>(s);
    CtiWaitForProviderOpenTimer wait;
    stopTimer(wait);
    providerOpenRequest(open);
    if (mProviderOpenResp == 0) nextState(init_complete_await_auth());
}

void CTIHandler::providerOpenRequest(const CtiProviderOpenReq& request)
{
    if (mProviderOpenResp == 0 && plainPasswordRefused(request)) {
        mProviderOpenResp = CTIERR_PLAIN_PASSWORD;
        traceError("providerOpenRequest", "Provider Open Rejected, Password Encryption Type is Not Supported. "
                                          "RequirePublicKeyEncryption set to True");
    }
    mProviderId = session::ctiHandlerUniqueID(processId());
    mProviderOpenRequestSeqNum = static_cast<uint32_t>(request.mAsyncResp);
    mApplicationID = request.mApplicationName;
    keepCredentials(request);
    mZQAssignedApplicationID = request.mZQAssignedApplicationId;
    mProviderFilter = request.mProviderEventFilter;
    mbLightWeightProviderOpen = request.mbLightWeightProviderOpen;
    copyCut(mZQVersion, MmmanService::getZQVersion(), kMaxZQVersionChars);
    setHeartbeatIntervals(request.mWantServerHeartbeat);
    mCtiRequestTimer = session::requestTimerAfterChange(request.mCtiRequestTimer, MmmanService::getCTIRequestTimeout());
    classifyPlugin(request.mPluginName);
    mbAppUsingOldDeviceLineFetch = request.mbRequestOldDeviceLineFetch;
    traceInfo(tracelevel::kSdl, "PrintSSOToken", "SSO token length=%u", mSSOToken ? mSSOToken->length() : 0u);
    if (mAuthType == AuthType_SSOCookie && mListenPort != session::kTlsPort) {
        mProviderOpenResp = CTIERR_COOKIE_NOT_ON_TLS;
        traceError("providerOpenRequest", "SSOCookie based Authentication is not allowed on Non-TLS connections.");
    }

    auto answer = session::answerFor<CCtiApiProviderOpenResponse>(mProviderOpenRequestSeqNum, mProviderOpenResp);
    answer.mClientHeartbeat = mClientHeartbeatTimerValue;
    answer.mServerHeartbeat = mServerHeartbeatTimerValue;
    answer.mCtiTimer = mCtiRequestTimer;
    answer.mZQVersion = mZQVersion;
    answer.mPluginVersion = MmmanService::getPluginVersion(mPluginType).c_str();
    answer.mPluginLocation = pluginLocation().c_str();
    answer.mProviderId = mProviderId;
    answer.mIsFIPSEnabled = MmmanService::getCTIFIPSMode();
    OutputCtiMessage(answer);

    if (mProviderOpenResp == CTIERR_PLAIN_PASSWORD || mProviderOpenResp == CTIERR_COOKIE_NOT_ON_TLS) {
        requestShutdown(mProviderOpenResp == CTIERR_PLAIN_PASSWORD
                            ? CtiHandlerShutdownReason_ProviderOpenFailure
                            : CtiHandlerShutdownReason_AuthenticationTypeOnUnSupportedPort,
                        mProviderOpenRequestSeqNum, kNormalPriority);
        nextState(shutting_down());
    }
}

void CTIHandler::keepCredentials(const CtiProviderOpenReq& request)
{
    mAuthType = request.mAuthType;
    mAsymmetricEncryptedKeyData.reset();
    if (!request.mAsymmetricEncryptedKeyData.isEmpty())
        mAsymmetricEncryptedKeyData = std::make_unique<CCtiApiAsymmetricEncryptedKeyData>(request.mAsymmetricEncryptedKeyData);
    switch (mAuthType) {
    case AuthType_UserName:
        mAppLoginUserId.edit() = request.mLoginId;
        mPassword.reset();
        if (!request.mPassword.isEmpty()) mPassword = std::make_unique<CCtiApiPasswordString>(request.mPassword);
        break;
    case AuthType_SingleSignOn:
    case AuthType_SSOCookie:
        mSSOToken.reset();
        if (!request.mSingleSignOnTicket.isEmpty())
            mSSOToken = std::make_unique<CCtiApiSingleSignOnTicket>(request.mSingleSignOnTicket);
        break;
    case AuthType_encryptedSSOoAuthToken:
        mEncryptedSSOData.reset();
        if (!request.mEncryptedSingleSignOnData.isEmpty())
            mEncryptedSSOData = std::make_unique<CCtiApiEncryptedSingleSignOnData>(request.mEncryptedSingleSignOnData);
        break;
    }
}

// ---------------------------------------------------------------- the login check

void CTIHandler::waiting_CtiProceedWithAppLogin(SdlSignal&) { ctiProceedwithAppLogin(); }

void CTIHandler::ctiProceedwithAppLogin()
{
    if (!hasCredential(mAuthType, mAppLoginUserId.get(), mSSOToken != nullptr, mEncryptedSSOData != nullptr)) {
        handleLoginFailure(CTIERR_INVALID_CREDENTIALS, CCtiApiDescriptionText());
        return;
    }
    CtiLoginCheckReq check;
    check.mLogin = mAppLoginUserId.get();
    if (mPassword) check.mPassword = *mPassword;
    check.mSequenceNumber = mProviderOpenRequestSeqNum;
    if (mSSOToken) check.mSingleSignOnTicket = *mSSOToken;
    check.mAuthType = mAuthType;
    check.mNonce = mNonce;
    check.bPublicKeyEncryption = false;
    if (mAsymmetricEncryptedKeyData) check.mAsymmetricEncryptedKeyData = *mAsymmetricEncryptedKeyData;
    if (mEncryptedSSOData) check.mEncryptedSingleSignOnData = *mEncryptedSSOData;
    check.mThirdPartyCert = mPeerCertificate.certificate();
    check.mOcsp_url = mPeerCertificate.ocspUrl();
    check.mIssuerName = mPeerCertificate.issuerCn();
    output(check, SdlProcessId("Directory"), kNormalPriority);
    // The session needs the password no longer: the directory has its copy.
    mPassword.reset();
    startLoginCheckTimeout(std::max(MmmanService::getCTIRequestTimeout(), kMinLoginCheckSeconds));
    nextState(authenticating());
}

void CTIHandler::startLoginCheckTimeout(unsigned seconds)
{
    CtiLoginCheckTimeout timeout;
    timeout.mSequenceNumber = mProviderOpenRequestSeqNum;
    startTimer(timeout, static_cast<long>(seconds) * kMsPerSecond);
}

void CTIHandler::releaseTokens()
{
    mSSOToken.reset();
    mEncryptedSSOData.reset();
}

void CTIHandler::generateUserSessionKey(CCtiApiString_CaseSensitive<639>& key) const
{
    std::string port = std::to_string(mPeerPort);
    if (port.size() > kMaxPortDigits) port.resize(kMaxPortDigits);
    key = (mAppLoginUserId.get().toUTF8(true) + "-" + mPeerIpAddr + "-" + port).substr(0, 639).c_str();
}

bool CTIHandler::verifyLoginName(const CCtiApiLoginUserId& login)
{
    const std::string name = login.toUTF8(true);
    const peercert::PeerCertificate& cert = mPeerCertificate;
    traceInfo(tracelevel::kInfo, "verifyLoginName", "loginUserID=%s, Subject Name=%s , PrincipalName=%s", name.c_str(),
              cert.subjectCn().c_str(), cert.principalName().c_str());
    if (cert.subjectCn().empty() && cert.principalName().empty()) {
        traceError("verifyLoginName", "Both Subject and Principal Name are empty - Cannot verify Login Name");
        return false;
    }
    // A subject naming more than one user matches none.
    return cert.loginNameMatches(name);
}

void CTIHandler::authenticating_CtiLoginCheckRes(SdlSignal& s)
{
    const auto& answer = static_cast<const CtiLoginCheckRes&>(s);
    CCtiApiString_CaseSensitive<639> key;
    generateUserSessionKey(key);
    setAlarmCtiAppUniqueId(key.c_str());
    CtiLoginCheckTimeout timeout;
    stopTimer(timeout);
    releaseTokens();
    if (answer.mResult != 0) {
        handleLoginFailure(answer.mResult, answer.mErrorDescription);
        return;
    }
    const bool token = mAuthType != AuthType_UserName;
    const CCtiApiLoginUserId& login = token ? answer.mLoginUserID : mAppLoginUserId.get();
    if (mPeerCertificate.present() && mListenPort == session::kTlsPort && !verifyLoginName(login)) {
        handleLoginFailure(CTIERR_CERTIFICATE_USER, CCtiApiDescriptionText());
        return;
    }
    if (token) {
        mAppLoginUserId.edit() = answer.mLoginUserID;
        CtiUpdateUserNameForSSONotify notify;
        notify.mConnHandle = mConnHandle;
        notify.mLoginUserID = mAppLoginUserId.get();
        highPriorityOutput(notify, SdlProcessId("Plexor"));
    }
    CtiUserSettingsReq settings;
    settings.mUserId = mAppLoginUserId.get();
    highPriorityOutput(settings, SdlProcessId("CTIDbAccess"));
    mNoOfDaysPwdExpires = answer.mNoOfDaysPwdToExpire;
    startLoginCheckTimeout(MmmanService::getCTIRequestTimeout());
    nextState(verifying());
}

void CTIHandler::authenticating_CtiLoginCheckTimeout(SdlSignal& s)
{
    releaseTokens();
    login_timedOut(s);
}

// ---------------------------------------------------------------- failures

void CTIHandler::login_timedOut(SdlSignal&) { handleLoginFailure(CTIERR_LOGIN_TIMEOUT, CCtiApiDescriptionText()); }

void CTIHandler::started_CtiLoginCompletionVerifyTimer(SdlSignal&) { handleLoginCompletionVerifyTimer(); }

void CTIHandler::waiting_CtiLoginCompletionVerifyTimer(SdlSignal&) { handleLoginCompletionVerifyTimer(); }

void CTIHandler::handleLoginFailure(uint32_t reason, const CCtiApiDescriptionText& text)
{
    CtiLoginCompletionVerifyTimer verify;
    stopTimer(verify);
    server::metrics::loginFailed(reason);
    CCtiApiDescriptionText shown = text;
    if (shown.isEmpty()) shown = session::loginResultText(reason);
    GenerateQBEProviderOpenFailure(mProviderOpenRequestSeqNum, reason, shown);
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}

void CTIHandler::handleLoginCompletionVerifyTimer()
{
    server::metrics::loginFailed(CTIERR_LOGIN_TIMEOUT);
    GenerateQBEProviderOpenFailure(mProviderOpenRequestSeqNum, CTIERR_LOGIN_TIMEOUT, "ProviderOpen failed - timeout.");
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}
