// Queued logins released a few per tick, and the audit of logins that
// never complete.

#include "db/MmmanService.h"
#include "server/base/ServerTrace.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsPlxrProvider.h"

using namespace plexor_manager;
using server::kTraceDetailed;
using server::kTraceError;
using server::trace;

namespace {
constexpr long kThrottlingPeriodMs = 125;
constexpr long kMillisPerSecond = 1000;
constexpr const char* kFamilyNames[kFamilies] = {"IPv4", "IPv6"};
}  // namespace

void Plexor::ready_CtiLoginsThrottlingTimer(SdlSignal&)
{
    const uint32_t maxLogins = MmmanService::getCTIMaxSimultaneousLogins();
    const uint32_t release[kFamilies] = {loginsToRelease(maxLogins, mLoginsInProgress.size(kFamilyV4)),
                                         loginsToRelease(maxLogins, mLoginsInProgress.size(kFamilyV6))};
    // A family whose queued logins find no slot arms the audit, whatever
    // the other family has free: stuck logins of one family are freed too.
    const bool blocked = (release[kFamilyV4] == 0 && mPendingLoginsQueue.length(kFamilyV4) > 0) ||
                         (release[kFamilyV6] == 0 && mPendingLoginsQueue.length(kFamilyV6) > 0);
    if (blocked) {
        trace(kTraceDetailed, "Plexor: ready_CtiLoginsThrottlingTimer(): Maximum simultaneous logins reached -- last "
                              "Login In Progress instance Id=%u",
              mLoginsInProgress.instanceId());
        if (!activeTimer(mAuditTimer)) {
            mAuditTimer.mInstanceID = mLoginsInProgress.instanceId();
            startTimer(mAuditTimer, static_cast<long>(MmmanService::getCTILoginRequestTimeout()) * kMillisPerSecond);
        }
    }
    trace(kTraceDetailed, "Plexor: ready_CtiLoginsThrottlingTimer(): slots available for V4=%u logins to proceed "
                          "with=%u, slots available for V6=%u, logins to proceed with= %u",
          release[kFamilyV4], release[kFamilyV4], release[kFamilyV6], release[kFamilyV6]);
    releaseLogins(kFamilyV4, release[kFamilyV4]);
    releaseLogins(kFamilyV6, release[kFamilyV6]);
    if (mPendingLoginsQueue.length() > 0) {
        startTimer(mThrottlingTimer, kThrottlingPeriodMs);
        trace(kTraceDetailed, "Plexor: ready_CtiLoginsThrottlingTimer(): timer restarted (%ld milliseconds)",
              kThrottlingPeriodMs);
    } else {
        trace(kTraceDetailed,
              "Plexor: ready_CtiLoginsThrottlingTimer(): Pending Logins Queue is empty. Timer is not restarted");
    }
}

// An entry whose connection went, or now carries another connection id,
// is dropped without using a slot.
void Plexor::releaseLogins(Family family, uint32_t count)
{
    CtiLoginQueueEntry entry;
    while (count > 0 && mPendingLoginsQueue.getFirst(family, entry)) {
        Family found = kFamilyV4;
        CtiConnectionInfo* info = mCtiConnections.find(entry.mHandle, &found);
        const HandleText h(entry.mHandle);
        if (!info || found != family || info->mConnectionId != entry.mConnectionId || info->mCtiHandlerPid.isNull()) {
            trace(kTraceDetailed, "Plexor: ready_CtiLoginsThrottlingTimer(): stale login dropped for %s TCP "
                                  "Handle=[%d,%d,%d,%d] connection Id=%u",
                  kFamilyNames[family], h.node, h.app, h.number, h.instance, entry.mConnectionId);
            continue;
        }
        trace(kTraceDetailed | kTraceError, "Plexor: ready_CtiLoginsThrottlingTimer(): login initiated for %s TCP "
                                            "Handle=[%d,%d,%d,%d] connection Id=%u",
              kFamilyNames[family], h.node, h.app, h.number, h.instance, entry.mConnectionId);
        mLoginsInProgress.add(entry.mHandle, family);
        lowPriorityOutput(CtiProceedWithAppLogin(), info->mCtiHandlerPid);
        announceRegistrationTo(info->mCtiHandlerPid);
        if (info->mAuthType == AuthType_UserName) {
            const std::wstring name = upperAscii(info->mLoginUserId);
            mUserNameToCtiHandlerPids[name].push_back(info->mCtiHandlerPid);
            mHandleToUserName[entry.mHandle] = name;
        }
        --count;
    }
}

void Plexor::ready_CtiProviderOpenCompleted(SdlSignal& s)
{
    const CCtiConnectionHandle& handle = static_cast<const CtiProviderOpenCompleted&>(s).mConnHandle;
    mLoginsInProgress.remove(handle);
    startExpiryCheckOnFirstOpen();
    const HandleText h(handle);
    trace(kTraceDetailed, "Plexor: ready_CtiProviderOpenCompleted() -- TCP Handle=[%d,%d,%d,%d]  Logins In "
                          "Progress=%zu",
          h.node, h.app, h.number, h.instance, mLoginsInProgress.size());
}

// Frees the manager's slots only: the sessions end by their own login timers.
// Every login released up to the arming has been in progress for the whole
// time-out, the last one included, so a single stuck slot is freed too.
void Plexor::ready_CtiLoginsInProgressAuditTimer(SdlSignal& s)
{
    const uint32_t instance = static_cast<const CtiLoginsInProgressAuditTimer&>(s).mInstanceID;
    for (Family family : {kFamilyV4, kFamilyV6})
        for (const CCtiConnectionHandle& handle : mLoginsInProgress.releasedUpTo(family, instance)) {
            mLoginsInProgress.remove(handle);
            const HandleText h(handle);
            trace(kTraceDetailed | kTraceError,
                  "ready_CtiLoginsInProgressAuditTimer() -- garbage collected -- TCP Handle=[%d,%d,%d,%d]", h.node,
                  h.app, h.number, h.instance);
        }
}

void Plexor::ready_CtiInstanceIdRetryCounterCleanupTimer(SdlSignal&)
{
    trace(kTraceDetailed, "mInstanceIdtoReconnectRetryCount.size=%zu", mInstanceIdtoReconnectRetryCount.size());
    mInstanceIdtoReconnectRetryCount.clear();
}
