// The manager's registration with call control's supplementary services,
// the notices that tell every session of it, and the feature broker that
// lets one session per feature id register with call control.

#include <algorithm>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/ServerTrace.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"

using server::kServerCategory;
using server::trace;

namespace {
constexpr uint32_t kSsTrace = 0x8000 | kServerCategory;
constexpr uint32_t kArbitrary = 0x200000 | kServerCategory;
constexpr uint32_t kRejectTrace = 0x800000 | kServerCategory;
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kServicesProcessNumber = 0;
constexpr uint32_t kServicesInstance = 1;
constexpr long kNotificationRetryMs = 60000;
constexpr const char* kManagerName = "CCtiLine";
}  // namespace

void Plexor::callControlRows(SdlStateMachine<Plexor>& f, const SdlState& ready)
{
    typedef Plexor C;
    f.rows({
        {ready, SsRegisterManagerRes::myType.id, &C::ready_SsRegisterManagerRes},
        {ready, SsRegisterManagerErr::myType.id, &C::ready_SsRegisterManagerErr},
        {ready, SSAPIRegistrationNotificationRes::myType.id, &C::ready_SSAPIRegistrationNotificationRes},
        {ready, PlxrCtiHandlerSSAPIRegNotificationTimer::myType.id, &C::ready_PlxrCtiHandlerSSAPIRegNotificationTimer},
        {ready, PlxrCtiDevLineMgrSSAPIRegNotificationTimer::myType.id,
         &C::ready_PlxrCtiDevLineMgrSSAPIRegNotificationTimer},
        {ready, SsRegisterFeatActReq::myType.id, &C::ready_SsRegisterFeatActReq},
        {ready, SsUnregisterFeatActReq::myType.id, &C::ready_SsUnregisterFeatActReq},
        {ready, SsRegisterFeatActRes::myType.id, &C::ready_SsRegisterFeatActRes},
        {ready, SsRegisterFeatActErr::myType.id, &C::ready_SsRegisterFeatActErr},
        {ready, SsCallInfoRes::myType.id, &C::ready_SsCallInfoRes},
        {ready, SsCallInfoErr::myType.id, &C::ready_SsCallInfoErr},
        {ready, SsInfoInd::myType.id, &C::ready_SsInfoInd},
        {ready, SsRedirectCallRes::myType.id, &C::ready_toDeviceLineMgr},
        {ready, SsRedirectCallErr::myType.id, &C::ready_toDeviceLineMgr},
        // Change notices and link status (PlexorChanges.cpp).
        {ready, CtiDbChangeNotify::myType.id, &C::ready_CtiDbChangeNotify},
        {ready, CtiDbChangeAutoPickupEnabledChangedNotify::myType.id,
         &C::ready_CtiDbChangeAutoPickupEnabledChangedNotify},
        {ready, DbCtiUserChangeNotify::myType.id, &C::ready_DbCtiUserChangeNotify},
        {ready, DirDeviceChangeNotify::myType.id, &C::ready_DirDeviceChangeNotify},
        {ready, CtiQLMXChangeNotify::myType.id, &C::ready_CtiQLMXChangeNotify},
        {ready, CtiUpdateUserNameForSSONotify::myType.id, &C::ready_CtiUpdateUserNameForSSONotify},
        {ready, SdlLinkISV::myType.id, &C::ready_SdlLinkISV},
        {ready, SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS},
    });
}

SdlProcessId Plexor::servicesProcess(uint32_t node) const
{
    if (mSetup.servicesProcess) return mSetup.servicesProcess(node);
    return SdlProcessId(node, kCallControlApp, "Cc", kServicesProcessNumber, kServicesInstance);
}

void Plexor::getDefSsRegisterManagerReq(SsRegisterManagerReqMsg& msg)
{
    msg.ssManager.reset();
    msg.ssName = DVNString();
}

void Plexor::sendRegisterManagerReq(uint32_t node)
{
    trace(kSsTrace, "CTI SSAPI registration");
    SsRegisterManagerReqMsg msg;
    msg.ssType = 0;
    msg.updateSsType = false;
    msg.ssKey = 0;
    msg.ssManagerType = SsManagerType_Persistent;
    getDefSsRegisterManagerReq(msg);
    msg.ssManager = processId();
    msg.ssName = DVNString(kManagerName);
    output(SsRegisterManagerReq(msg), servicesProcess(node), kNormalPriority);
    mSSAPIRegPendingNodeId = node;
}

// One registration at a time, made at the current node.
void Plexor::startSsapiRegistration()
{
    if (mIsSSAPIRegistered || mSSAPIRegPendingNodeId != 0) return;
    const uint32_t node = mZQList.GetCurrentNode();
    if (node == 0) return;
    sendRegisterManagerReq(node);
    trace(kSsTrace, "Plexor::ready_SdlLinkISV - Sending SsRegisterManagerReqMsg to CC");
}

void Plexor::loseSsapiRegistration()
{
    trace(kSsTrace, "CTI SSAPI registration lost");
    if (mIsSSAPIRegistered || mSSAPIRegPendingNodeId != 0) SendUnregisterManagerReqToAllDVNNodes();
    mIsSSAPIRegistered = false;
    mSSAPIRegPendingNodeId = 0;
    mActiveSSZQNodeId = 0;
    if (const uint32_t node = mZQList.GetCurrentNode()) {
        mActiveSSZQNodeId = node;
        sendRegisterManagerReq(node);
    }
    for (auto& entry : mFeatureIdToCtiHandlerPids) entry.second.clear();
}

void Plexor::SendUnregisterManagerReqToAllDVNNodes()
{
    std::list<SdlNodeId> nodes;
    mZQList.getNodesInService(nodes);
    for (SdlNodeId node : nodes) {
        trace(kArbitrary, "CtiHandler - SsUnregisterManagerReq. mSsType = %d, nodeId = %d", static_cast<int>(mSsType),
              static_cast<int>(node));
        SsUnregisterManagerReq req;
        req.varSsUnregisterManagerReqMsg.ssType = mSsType;
        req.varSsUnregisterManagerReqMsg.ssKey = mSsKey;
        req.varSsUnregisterManagerReqMsg.ssNode = node;
        req.varSsUnregisterManagerReqMsg.daUnregisterDnAction = RequireDaUnregisterDn;
        output(req, servicesProcess(node), kNormalPriority);
    }
}

void Plexor::notifyRegistration(const SdlProcessId& session)
{
    SSAPIRegistrationNotificationReq req;
    req.mSsType = mSsType;
    req.mSsNodeId = mActiveSSZQNodeId;
    output(req, session, kNormalPriority);
}

void Plexor::startNotificationTimer(const SdlProcessId& session)
{
    PlxrCtiHandlerSSAPIRegNotificationTimer timer;
    timer.mProcessId = session;
    timer.mAppId = static_cast<int32_t>(session.instance());
    timer.mUserDefined = session.instance();
    startTimer(timer, kNotificationRetryMs);
}

// A login released while the registration holds learns of it as the
// sessions did at the registration answer.
void Plexor::announceRegistrationTo(const SdlProcessId& session)
{
    if (!mIsSSAPIRegistered || session.isNull()) return;
    notifyRegistration(session);
    startNotificationTimer(session);
}

void Plexor::stopNotificationTimer(const SdlProcessId& session)
{
    PlxrCtiHandlerSSAPIRegNotificationTimer timer;
    timer.mUserDefined = session.instance();
    stopTimer(timer);
}

void Plexor::ready_SsRegisterManagerRes(SdlSignal& s)
{
    const auto& res = static_cast<const SsRegisterManagerRes&>(s);
    mSsType = res.varSsRegisterManagerResMsg.ssType;
    mSsKey = 0;
    mIsSSAPIRegistered = true;
    mSSAPIRegPendingNodeId = 0;
    mActiveSSZQNodeId = s.mSenderPid.nodeId();
    trace(kSsTrace,
          "Plexor::ready_SsRegisterManagerRes - Received SsRegisterManagerResMsg from CC SsType=%d, SsKey=%d, "
          "ActiveSSZQNodeId=%d",
          static_cast<int>(mSsType), 0, static_cast<int>(mActiveSSZQNodeId));
    mCtiConnections.forEach([this](const plexor_manager::CtiConnectionInfo& info) {
        if (info.mCtiHandlerPid.isNull()) return;
        notifyRegistration(info.mCtiHandlerPid);
        startNotificationTimer(info.mCtiHandlerPid);
        trace(kSsTrace, "Plexor::ready_SsRegisterManagerRes - Sending SSAPIRegistrationNotification to CTIHandler pid=0x%x",
              info.mCtiHandlerPid.instance());
    });
}

void Plexor::ready_SsRegisterManagerErr(SdlSignal&)
{
    raiseAlarm("UnableToRegisterwithDorvaneService",
               {AlarmValue("ZqNodeID", static_cast<long>(mSSAPIRegPendingNodeId))});
    mSSAPIRegPendingNodeId = 0;
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->deprecatedAppError(processId(), "CTIHandler::ready_SsRegisterManagerErr - ERROR -- Unable to register CtiLine with SSAPI");
}

void Plexor::ready_PlxrCtiHandlerSSAPIRegNotificationTimer(SdlSignal& s)
{
    const auto& expired = static_cast<const PlxrCtiHandlerSSAPIRegNotificationTimer&>(s);
    trace(kArbitrary, "Plexor::ready_PlxrCtiHandlerSSAPIRegNotificationTimer: Timer expired");
    if (mZQList.isEmpty()) return;
    notifyRegistration(expired.mProcessId);
    PlxrCtiHandlerSSAPIRegNotificationTimer again;
    again.mProcessId = expired.mProcessId;
    again.mAppId = expired.mAppId;
    again.mUserDefined = expired.mUserDefined;
    startTimer(again, kNotificationRetryMs);
    trace(kSsTrace, "Plexor::ready_PlxrCtiHandlerSSAPIRegNotificationTimer - Sending SSAPIRegistrationNotification to CTIHandler");
}

void Plexor::ready_PlxrCtiDevLineMgrSSAPIRegNotificationTimer(SdlSignal& s)
{
    const auto& expired = static_cast<const PlxrCtiDevLineMgrSSAPIRegNotificationTimer&>(s);
    trace(kArbitrary, "Plexor::ready_PlxrCtiDevLineMgrSSAPIRegNotificationTimer: Timer expired");
    if (mZQList.isEmpty()) return;
    notifyRegistration(expired.mProcessId);
    PlxrCtiDevLineMgrSSAPIRegNotificationTimer again;
    again.mProcessId = expired.mProcessId;
    again.mAppId = expired.mAppId;
    again.mUserDefined = s.mSenderPid.instance();
    startTimer(again, kNotificationRetryMs);
    trace(kSsTrace,
          "Plexor::ready_PlxrCtiDevLineMgrSSAPIRegNotificationTimer - Sending SSAPIRegistrationNotification to "
          "CTIDeviceLineMgr");
}

void Plexor::ready_SSAPIRegistrationNotificationRes(SdlSignal& s)
{
    const uint32_t instance = s.mSenderPid.instance();
    PlxrCtiHandlerSSAPIRegNotificationTimer session;
    session.mUserDefined = instance;
    if (activeTimer(session)) {
        stopTimer(session);
        trace(kArbitrary, "Plexor::ready_SSAPIRegistrationNotificationRes: stopping SSAPI notification timer for CTIHandler");
    }
    PlxrCtiDevLineMgrSSAPIRegNotificationTimer lineMgr;
    lineMgr.mUserDefined = instance;
    if (activeTimer(lineMgr)) {
        stopTimer(lineMgr);
        trace(kArbitrary,
              "Plexor::ready_SSAPIRegistrationNotificationRes: stopping SSAPI notification timer for DeviceLineMgr");
    }
}

// A feature id belongs to the first session that registers it; call control
// hears of it once, and the session is answered at once.
void Plexor::ready_SsRegisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterFeatActReq&>(s);
    const uint32_t featureId = req.varSsRegisterFeatActReqMsg.ssKey;
    std::vector<SdlProcessId>& holders = mFeatureIdToCtiHandlerPids[featureId];
    const uint32_t node = mZQList.GetCurrentNode();
    if (holders.empty()) {
        output(req, servicesProcess(node), kNormalPriority);
        SsRegisterFeatActRes res;
        res.varSsRegisterFeatActResMsg.ssKey = featureId;
        output(res, s.mSenderPid, kNormalPriority);
        holders.push_back(s.mSenderPid);
        trace(kSsTrace, "Plexor::ready_SsRegisterFeatActReq featureId=%u, currentNode=%d", featureId,
              static_cast<int>(node));
        return;
    }
    SsRegisterFeatActErr err;
    err.varSsRegisterFeatActErrMsg.ssKey = featureId;
    err.varSsRegisterFeatActErrMsg.registerFeatActErr = kSsFeatureAlreadyRegistered;
    output(err, s.mSenderPid, kNormalPriority);
    trace(kRejectTrace,
          "Plexor::ready_SsRegisterFeatActReq Rejecting registration for featureId %u on node %d.  It has already been "
          "registered.",
          featureId, static_cast<int>(node));
}

void Plexor::ready_SsUnregisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsUnregisterFeatActReq&>(s);
    const uint32_t featureId = req.varSsUnregisterFeatActReqMsg.ssKey;
    std::vector<SdlProcessId>& holders = mFeatureIdToCtiHandlerPids[featureId];
    holders.erase(std::remove(holders.begin(), holders.end(), s.mSenderPid), holders.end());
    const uint32_t node = mZQList.GetCurrentNode();
    if (holders.empty()) {
        output(req, servicesProcess(node), kNormalPriority);
        mFeatureIdToCtiHandlerPids.erase(featureId);
    }
    trace(kSsTrace, "Plexor::ready_SsUnregisterFeatActReq featureId=%u, currentNode=%d", featureId,
          static_cast<int>(node));
}

void Plexor::ready_SsRegisterFeatActRes(SdlSignal& s)
{
    trace(kSsTrace, "Plexor::ready_SsRegisterFeatActRes featureId=%u",
          static_cast<const SsRegisterFeatActRes&>(s).varSsRegisterFeatActResMsg.ssKey);
}

void Plexor::ready_SsRegisterFeatActErr(SdlSignal& s)
{
    const uint32_t featureId = static_cast<const SsRegisterFeatActErr&>(s).varSsRegisterFeatActErrMsg.ssKey;
    auto it = mFeatureIdToCtiHandlerPids.find(featureId);
    if (it != mFeatureIdToCtiHandlerPids.end()) {
        for (const SdlProcessId& session : it->second) output(s, session, kNormalPriority);
        mFeatureIdToCtiHandlerPids.erase(it);
    }
    trace(kSsTrace, "Plexor::ready_SsRegisterFeatActErr featureId=%u", featureId);
}

void Plexor::routeByFeatureId(uint32_t featureId, const SdlSignal& s)
{
    auto it = mFeatureIdToCtiHandlerPids.find(featureId);
    if (it == mFeatureIdToCtiHandlerPids.end()) return;
    for (const SdlProcessId& session : it->second) output(s, session, kNormalPriority);
}

void Plexor::ready_SsCallInfoRes(SdlSignal& s)
{
    routeByFeatureId(static_cast<const SsCallInfoRes&>(s).varSsCallInfoResMsg.ssKey, s);
}

void Plexor::ready_SsCallInfoErr(SdlSignal& s)
{
    routeByFeatureId(static_cast<const SsCallInfoErr&>(s).varSsCallInfoErrMsg.ssKey, s);
}

void Plexor::ready_SsInfoInd(SdlSignal& s)
{
    routeByFeatureId(static_cast<const SsInfoInd&>(s).varSsInfoIndMsg.fact.fid, s);
}

void Plexor::ready_toDeviceLineMgr(SdlSignal& s) { output(s, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority); }
