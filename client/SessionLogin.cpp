// The login's steps: the provider init, the protected open sealed under the
// init's certificate, and the open's outcome event; the blocking login on
// them (the event-loop mode takes the same steps as their answers come).

#include "client/ClientSeal.h"
#include "client/SessionText.h"

namespace plexorclient {

using namespace sessiontext;

CCtiApiProviderInitRequest Session::initRequest() const
{
    CCtiApiProviderInitRequest init;
    init.mProviderName = mOptions.applicationName.c_str();
    init.mApplicationName = mOptions.applicationName.c_str();
    return init;
}

Failure Session::openRequest(const CCtiApiProviderInitResponse& init, const Credentials& credentials,
                             CCtiApiProviderOpenRequest& open) const
{
    SealedLogin sealed;
    std::string error;
    const std::string certificate(reinterpret_cast<const char*>(init.mDVNCertificate.get()),
                                  init.mDVNCertificate.length());
    if (!sealLogin(certificate, init.mNonce.c_str(), credentials.password, sealed, error))
        return Failure{Failure::Kind::Login, 0, error};
    open.mProviderName = mOptions.applicationName.c_str();
    open.mApplicationName = mOptions.applicationName.c_str();
    open.mLoginId = wide(credentials.user).c_str();
    open.mPassword.set(reinterpret_cast<const unsigned char*>(sealed.password.data()),
                       static_cast<unsigned>(sealed.password.size()));
    open.mAsymmetricEncryptedKeyData.set(reinterpret_cast<const unsigned char*>(sealed.keyData.data()),
                                         static_cast<unsigned>(sealed.keyData.size()));
    open.mAuthType = AuthType_UserName;
    open.mProviderEventFilter = mOptions.providerFilter;
    open.mWantServerHeartbeat = mOptions.heartbeatSeconds;
    open.mbRequestOldDeviceLineFetch = mOptions.oldDeviceLineFetch;
    return Failure();
}

bool Session::isOpenOutcome(const CCtiApiObject& o, uint32_t id)
{
    if (const auto* c = dynamic_cast<const CCtiApiProviderOpenCompletedEvent*>(&o)) return c->mApiRequestID == id;
    if (const auto* f = dynamic_cast<const CCtiApiProviderOpenFailureEvent*>(&o)) return f->mApiRequestID == id;
    return false;
}

// The outcome event: the session's facts when it completed, the refusal
// when it failed.
Failure Session::opened(const CCtiApiObject& outcome, const CCtiApiProviderInitResponse& init)
{
    if (const auto* refused = dynamic_cast<const CCtiApiProviderOpenFailureEvent*>(&outcome)) {
        std::string text = refused->mDescriptionText.c_str();
        if (text.empty()) text = resultName(refused->mReason);
        return Failure{Failure::Kind::Login, refused->mReason, "the login was refused: " + text};
    }
    const auto& done = static_cast<const CCtiApiProviderOpenCompletedEvent&>(outcome);
    std::lock_guard<std::mutex> lock(mMutex);
    mInfo.serverVersion = done.mZQVersion.isEmpty() ? init.mZQVersion.c_str() : done.mZQVersion.c_str();
    mInfo.providerId = done.mProviderId;
    mInfo.heartbeatSeconds = done.mClientHeartbeat;
    mInfo.controllableDevices = done.mTotalControllableDevices;
    mChanged.notify_all();
    return Failure();
}

// A step's failure as the login's: a refusal is the login refused.
static Failure asLogin(const Failure& f, const char* step)
{
    return Failure{f.kind == Failure::Kind::Refused ? Failure::Kind::Login : f.kind, f.code, step + f.text};
}

bool Session::login(const Credentials& credentials)
{
    CCtiApiProviderInitRequest init = initRequest();
    auto initAnswer = call<CCtiApiProviderInitResponse>(init);
    if (!initAnswer) {
        const Failure f = asLogin(initAnswer.failure(), "the provider init failed: ");
        return fail(f.kind, f.text, f.code);
    }
    CCtiApiProviderOpenRequest open;
    if (const Failure f = openRequest(*initAnswer, credentials, open)) return fail(f.kind, f.text, f.code);
    auto answer = request(open);
    if (!answer) {
        const Failure f = asLogin(answer.failure(), "the login was refused: ");
        return fail(f.kind, f.text, f.code);
    }
    const uint32_t id = open.mApiRequestID;
    auto outcome = awaitEvent([id](const CCtiApiObject& o) { return isOpenOutcome(o, id); }, mOptions.timeout);
    if (!outcome) {
        const Failure f = failure();
        return fail(f ? f.kind : Failure::Kind::TimedOut,
                    f ? f.text : "the login got no outcome within " + seconds(mOptions.timeout));
    }
    if (const Failure f = opened(*outcome, *initAnswer)) return fail(f.kind, f.text, f.code);
    wake();
    return true;
}

}  // namespace plexorclient
