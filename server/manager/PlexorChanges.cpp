// The manager's share of configuration change notices (each handed to the
// sessions it concerns), the certificate-proxy reconnect counts, the user
// name of a single-sign-on login, and the links to call control and to the
// peer CTI servers.

#include <algorithm>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "db/MmmanService.h"
#include "server/base/ServerMetrics.h"
#include "server/base/ServerTrace.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsZQStation.h"

using namespace plexor_manager;
using server::kServerCategory;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kPeerCtiApp = 200;
// The program counter of call-control links in service.
constexpr unsigned kCcLinksCounter = 8;
constexpr uint32_t kAllLevels = 0xFFFFFFF;
constexpr size_t kLoginChars = 128;
constexpr int kMillisPerSecond = 1000;
// The certificate-proxy states acted on.
constexpr uint32_t kProfileInUse = 2;
constexpr uint32_t kProfileCompromised = 3;

std::wstring userKey(const CCtiApiLoginUserId& user)
{
    return upperAscii(std::wstring(user.mData, std::min<size_t>(user.mLength, kLoginChars)));
}
}  // namespace

void Plexor::registerLinkStatusNotices()
{
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    // This node's CTI server is this process's own: in service from here on.
    mCTIList.NodeInSvc(sdlRuntime().nodeId());
    mCTIListShare->publish(mCTIList);
    registerLinkStatus(SdlLinkId{0, kPeerCtiApp});
}

template <class F>
void Plexor::forEachUserSession(const CCtiApiLoginUserId& user, F f) const
{
    auto it = mUserNameToCtiHandlerPids.find(userKey(user));
    if (it == mUserNameToCtiHandlerPids.end()) return;
    for (const SdlProcessId& session : it->second) f(session);
}

void Plexor::ready_CtiDbChangeNotify(SdlSignal& s)
{
    mCtiConnections.forEach([&](const CtiConnectionInfo& info) {
        if (!info.mCtiHandlerPid.isNull()) output(s, info.mCtiHandlerPid, kNormalPriority);
    });
}

void Plexor::ready_CtiDbChangeAutoPickupEnabledChangedNotify(SdlSignal& s)
{
    for (const auto& entry : mUserNameToCtiHandlerPids)
        for (const SdlProcessId& session : entry.second) output(s, session, kNormalPriority);
}

// One notice per user and session, each carrying that user's record alone.
void Plexor::ready_DbCtiUserChangeNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const DbCtiUserChangeNotify&>(s);
    for (uint32_t i = 0; i < notice.validCount(); ++i) {
        const UserSettings& user = notice.mUserSettings[i];
        bool found = false;
        forEachUserSession(user.mUserId, [&](const SdlProcessId& session) {
            found = true;
            DbCtiUserChangeNotifyMsg single;
            single.mCount = 1;
            single.mbEndUser = false;
            single.mUserSettings[0] = user;
            output(DbCtiUserChangeNotify(single), session, kNormalPriority);
        });
        if (!found) {
            const std::wstring name(user.mUserId.mData,
                                    std::min<size_t>(user.mUserId.mLength, kLoginChars));
            trace(kAllLevels, "Plexor::ready_DbCtiUserChangeNotify() - User[%ls] - No HandlerPids found", name.c_str());
        }
    }
}

void Plexor::ready_DirDeviceChangeNotify(SdlSignal& s)
{
    forEachUserSession(static_cast<const DirDeviceChangeNotify&>(s).mDbChange.mLoginUserId,
                       [&](const SdlProcessId& session) { output(s, session, kNormalPriority); });
}

void Plexor::ready_CtiQLMXChangeNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiQLMXChangeNotify&>(s);
    const std::string instance(notice.mInstanceId.mData, notice.mInstanceId.length());
    const uint32_t state = static_cast<uint32_t>(notice.mUserState);
    if (state == kProfileInUse) {
        CtiInstanceIdRetryCounterCleanupTimer cleanup;
        if (!activeTimer(cleanup))
            startTimer(cleanup, static_cast<long>(MmmanService::getInstanceIdRetryCounterCleanupDelay()) *
                                    kMillisPerSecond);
        ++mInstanceIdtoReconnectRetryCount[upperAscii(instance)];
    } else if (state == kProfileCompromised) {
        if (mInstanceIdtoReconnectRetryCount.erase(upperAscii(instance)) == 0)
            trace(kTraceDetailed, "mInstanceIdtoReconnectRetryCount empty!!! ");
    }
    mCtiConnections.forEach([&](const CtiConnectionInfo& info) {
        if (!info.mCtiHandlerPid.isNull() && info.mInstanceId == instance)
            output(s, info.mCtiHandlerPid, kNormalPriority);
    });
}

void Plexor::ready_CtiUpdateUserNameForSSONotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiUpdateUserNameForSSONotify&>(s);
    Family family = kFamilyV4;
    const CtiConnectionInfo* stored = mCtiConnections.find(notice.mConnHandle, &family);
    if (!stored) {
        trace(kTraceError, "Plexor::Error::CtiUpdateUserNameForSSONotify::Didnot find connect handle");
        return;
    }
    CtiConnectionInfo copy = *stored;
    copy.mLoginUserId.assign(notice.mLoginUserID.mData, std::min<size_t>(notice.mLoginUserID.mLength, kLoginChars));
    const std::wstring name = upperAscii(copy.mLoginUserId);
    mUserNameToCtiHandlerPids[name].push_back(copy.mCtiHandlerPid);
    mHandleToUserName[notice.mConnHandle] = name;
    mCtiConnections.add(family, copy);
}

// The counter of call-control links follows the out-to-in and in-to-out
// changes only, so repeated notices of one state cannot drive it below 0.
void Plexor::ready_SdlLinkISV(SdlSignal& s)
{
    const SdlLinkId& link = static_cast<const SdlLinkStatusSignal&>(s).sdlLinkId;
    if (link.appId == kPeerCtiApp) {
        mCTIList.NodeInSvc(link.nodeId);
        mCTIListShare->publish(mCTIList);
        return;
    }
    server::metrics::nodeLink(link.nodeId, true);
    if (mCcNodesInService.insert(link.nodeId).second)
        MmmanService::PlxrstatsUpdate(kCcLinksCounter, MmmanService::INCREMENT, "", 1);
    mZQList.NodeInSvc(link.nodeId);
    startSsapiRegistration();
}

void Plexor::ready_SdlLinkOOS(SdlSignal& s)
{
    const SdlLinkId& link = static_cast<const SdlLinkStatusSignal&>(s).sdlLinkId;
    if (link.appId == kPeerCtiApp) {
        mCTIList.NodeOutOfSvc(link.nodeId);
        mCTIListShare->publish(mCTIList);
        return;
    }
    server::metrics::nodeLink(link.nodeId, false);
    if (mCcNodesInService.erase(link.nodeId) != 0)
        MmmanService::PlxrstatsUpdate(kCcLinksCounter, MmmanService::DECREMENT, "", 1);
    mZQList.NodeOutOfSvc(link.nodeId);
    if (link.nodeId != 0 && (link.nodeId == mActiveSSZQNodeId || link.nodeId == mSSAPIRegPendingNodeId))
        loseSsapiRegistration();
}
