// The client's feature activators: registered with call control through
// the manager, which holds the server's own supplementary-services
// registration and announces it; repeated at every announcement.

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementaryManager.h"

namespace {
constexpr uint32_t kTraceFeature = 0x200800;
constexpr uint32_t kAnnouncementTaken = 1;
}  // namespace

void CTIHandler::sendRegisterFeatAct(uint32_t featureId)
{
    SsRegisterFeatActReq req;
    req.varSsRegisterFeatActReqMsg.ssType = mSsType;
    req.varSsRegisterFeatActReqMsg.ssKey = featureId;
    req.varSsRegisterFeatActReqMsg.ssNode = 0;
    req.varSsRegisterFeatActReqMsg.propagateFeatAct = true;
    req.varSsRegisterFeatActReqMsg.fact.fid = featureId;
    req.varSsRegisterFeatActReqMsg.fact.factBroadcastInd = DoNotBroadcastToSsMgr;
    output(req, SdlProcessId("Plexor"), kNormalPriority);
    mFeatActRegistrationList[featureId] = PROVIDER_FEAT_REGISTER_SENT;
}

void CTIHandler::star_SSAPIRegistrationNotificationReq(SdlSignal& s)
{
    const auto& req = static_cast<const SSAPIRegistrationNotificationReq&>(s);
    traceInfo(tracelevel::kInfo, "star_SSAPIRegistrationNotificationReq", "SsType=%d, SsNodeId=%d",
              static_cast<int>(req.mSsType), static_cast<int>(req.mSsNodeId));
    mSsType = req.mSsType;
    mSsKey = 0;
    mIsSSAPIRegistered = true;
    mActiveSSZQNodeId = req.mSsNodeId;
    SSAPIRegistrationNotificationRes res;
    res.mResult = kAnnouncementTaken;
    output(res, s.mSenderPid, kNormalPriority);
    for (auto& entry : mFeatActRegistrationList) {
        traceInfo(tracelevel::kInfo, "started_SSAPIRegistrationNotification",
                  "Registering Feature Activator. Feature Id=%d", static_cast<int>(entry.first));
        sendRegisterFeatAct(entry.first);
        traceInfo(tracelevel::kInfo, "started_SSAPIRegistrationNotification", "registering for feature %d",
                  static_cast<int>(entry.first));
    }
}

// A refusal because the manager is not registered yet keeps the feature for
// the next announcement; one because the feature is already registered or
// being registered leaves that feature as it was.
void CTIHandler::ready_CtiProviderRegisterFeatureActivationReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiProviderRegisterFeatureActivationReq&>(s);
    const uint32_t sequence = static_cast<uint32_t>(req.mAsyncResp);
    auto it = mFeatActRegistrationList.find(req.mFeatureId);
    const bool listed = it != mFeatActRegistrationList.end();
    traceInfo(tracelevel::kInfo, "ready_CtiProviderRegisterFeatureActivationReq",
              "******mIsSSAPIRegistered=%d, mFeatActRegistrationList.contains(%d)=%d", mIsSSAPIRegistered ? 1 : 0,
              static_cast<int>(req.mFeatureId), listed ? 1 : 0);
    if (!mIsSSAPIRegistered) {
        GenerateCtiGenericFailureResponse(sequence, CTIERR_NOT_REGISTERED_AS_MANAGER,
                                          "Provider has not registered as feature manager");
        mFeatActRegistrationList[req.mFeatureId] = PROVIDER_FEAT_UNREGISTERED;
        return;
    }
    if (listed && it->second != PROVIDER_FEAT_UNREGISTERED) {
        GenerateCtiGenericFailureResponse(sequence, CTIERR_ALREADY_REGISTERED_AS_MANAGER,
                                          "Provider has already registered for this feature");
        return;
    }
    auto answer = session::answerFor<CCtiApiProviderRegisterFeatureActivationResponse>(sequence, 0);
    OutputCtiMessage(answer);
    traceInfo(kTraceFeature, "ready_CtiProviderRegisterFeatureActivationReq", "CtiHandler - Registering Feature Activator");
    sendRegisterFeatAct(req.mFeatureId);
}

// An unregistered feature leaves the list, so the next announcement does
// not register it again.
void CTIHandler::ready_CtiProviderUnRegisterFeatureActivationReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiProviderUnRegisterFeatureActivationReq&>(s);
    if (mIsSSAPIRegistered) {
        traceInfo(tracelevel::kInfo, "ready_CtiProviderUnRegisterFeatureActivationReq",
                  "CtiHandler - UnRegistering Feature Activator. Feature Id = %u", req.mFeatureId);
        SsUnregisterFeatActReq unregister;
        unregister.varSsUnregisterFeatActReqMsg.ssType = mSsType;
        unregister.varSsUnregisterFeatActReqMsg.ssKey = req.mFeatureId;
        unregister.varSsUnregisterFeatActReqMsg.fact.fid = req.mFeatureId;
        unregister.varSsUnregisterFeatActReqMsg.fact.factBroadcastInd = DoNotBroadcastToSsMgr;
        output(unregister, SdlProcessId("Plexor"), kNormalPriority);
    }
    mFeatActRegistrationList.erase(req.mFeatureId);
    auto answer = session::answerFor<CCtiApiProviderUnRegisterFeatureActivationResponse>(
        static_cast<uint32_t>(req.mAsyncResp), 0);
    OutputCtiMessage(answer);
}

void CTIHandler::ready_SsRegisterFeatActRes(SdlSignal& s)
{
    const uint32_t featureId = static_cast<const SsRegisterFeatActRes&>(s).varSsRegisterFeatActResMsg.ssKey;
    mFeatActRegistrationList[featureId] = PROVIDER_FEAT_REGISTERED;
    traceInfo(tracelevel::kInfo, "ready_SsRegisterFeatActRes", "featureId=%d", static_cast<int>(featureId));
}

void CTIHandler::ready_SsRegisterFeatActErr(SdlSignal& s)
{
    const auto& err = static_cast<const SsRegisterFeatActErr&>(s).varSsRegisterFeatActErrMsg;
    CCtiApiProviderFeatureActivationUnRegisteredEvent event;
    event.mFeatureID = err.ssKey;
    event.mReason = err.registerFeatActErr;
    OutputCtiMessage(event);
    mFeatActRegistrationList.erase(err.ssKey);
}
