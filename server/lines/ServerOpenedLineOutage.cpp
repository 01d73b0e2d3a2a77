// Calls across an outage of the line: the node or phone that holds them
// may be gone for good or only out of reach. The application hears each
// call paused when the line goes out of service; once the line is back,
// the calls the node's snapshot lists resume and the others end (Idle,
// then the call's close), as they all do when the line stays away longer
// than the hold time.

#include <algorithm>
#include <atomic>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;

bool listed(const std::vector<CCtiApiCallHandle>& calls, const CCtiApiCallHandle& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

namespace {
std::atomic<long> gOutageHoldMs{ServerOpenedLine::kOutageHoldMs};
}  // namespace

long ServerOpenedLine::outageHoldMs() { return gOutageHoldMs.load(std::memory_order_relaxed); }

void ServerOpenedLine::setOutageHoldMs(long ms) { gOutageHoldMs.store(ms > 0 ? ms : kOutageHoldMs); }

bool ServerOpenedLine::heldOverOutage(const CCtiApiCallHandle& call) const
{
    return listed(mSeldom.get().mHeldOverOutage, call);
}

bool ServerOpenedLine::endedForApp(const CCtiApiCallHandle& call) const
{
    return listed(mSeldom.get().mEndedOverOutage, call);
}

void ServerOpenedLine::endedElsewhere(const CCtiApiCallHandle& call)
{
    if (endedForApp(call) || mCallHandleToCtiCallInfo.contains(call)) return;
    std::vector<CCtiApiCallHandle>& ended = mSeldom.edit().mEndedOverOutage;
    if (ended.size() >= kEndedOverOutageKept) ended.erase(ended.begin());
    ended.push_back(call);
}

void ServerOpenedLine::forgetEndedForApp(const CCtiApiCallHandle& call)
{
    if (SeldomTables* t = mSeldom.made()) std::erase(t->mEndedOverOutage, call);
}

// A line query lists none of the calls the application was told ended.
void ServerOpenedLine::leaveOutEndedCalls(CtiLineInfoSigs& info) const
{
    const std::vector<CCtiApiCallHandle>& ended = mSeldom.get().mEndedOverOutage;
    if (ended.empty()) return;
    const uint32_t carried = std::min<uint32_t>(info.numCalls, CtiLineInfoSigs::kMaxCalls);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < carried; ++i)
        if (!listed(ended, info.callHandle[i])) info.callHandle[kept++] = info.callHandle[i];
    for (uint32_t i = kept; i < carried; ++i) info.callHandle[i] = CCtiApiCallHandle();
    info.numCalls -= carried - kept;
}

void ServerOpenedLine::holdCallsOverOutage()
{
    mOutageSnapshotOpen = false;
    // Pause notices held back for a redirect are overtaken by this one.
    if (SeldomTables* t = mSeldom.made()) t->mDelayedOrphanPauseNotifyMap.clear();
    for (const auto& [call, info] : mCallHandleToCtiCallInfo) {
        if (heldOverOutage(call)) continue;
        SeldomTables& t = mSeldom.edit();
        t.mHeldOverOutage.push_back(call);
        printSDLTraceInfo(kArbitrary, "holdCallsOverOutage", "call %d|%d held over the outage", call.mDorvaneId,
                          call.mCallLegId);
        if (listed(t.mPausedCallsReportedToApp, call)) continue;
        if (mLineFilter.test(LINE_EVENT_FILTER_CallOrphanStatusEvent)) {
            CtiCallOrphanPauseNotify paused;
            paused.mLineHandle = mAppLineHandle;
            paused.mCallHandle = call;
            send(paused, mClientPid);
        }
        t.mPausedCallsReportedToApp.push_back(call);
    }
    if (mSeldom.get().mHeldOverOutage.empty() || mOutageTimerParam != 0 || !mpDeviceLineMgr) return;
    // One hold per outage: a line that flaps does not keep its calls longer.
    mOutageTimerParam = MmmanService::getNextAsyncID();
    CtiEventDelayTimer hold;
    hold.mUserDefined = mOutageTimerParam;
    hold.mAppLineHandle = mAppLineHandle;
    hold.mEventType = static_cast<int32_t>(CtiLineOutOfServiceNotify::myType.id);
    mpDeviceLineMgr->process().startTimer(hold, outageHoldMs());
}

// Call control shows the call again, in the given state: the application
// hears it resumed, and its new state when it changed meanwhile.
void ServerOpenedLine::resumeHeldCall(const CCtiApiCallHandle& call, uint32_t state)
{
    SeldomTables* t = mSeldom.made();
    if (t) std::erase(t->mHeldOverOutage, call);
    printSDLTraceInfo(kArbitrary, "resumeHeldCall", "call %d|%d outlived the outage", call.mDorvaneId,
                      call.mCallLegId);
    if (t && listed(t->mPausedCallsReportedToApp, call)) {
        std::erase(t->mPausedCallsReportedToApp, call);
        if (mLineFilter.test(LINE_EVENT_FILTER_CallOrphanStatusEvent)) {
            CtiCallOrphanResumeNotify resumed;
            resumed.mLineHandle = mAppLineHandle;
            resumed.mCallHandle = call;
            send(resumed, mClientPid);
        }
    }
    CCtiApiCtiCallInfo info;
    if (mCallHandleToCtiCallInfo.findValue(call, info) && state != 0 && info.mCtiCallState != state) {
        info.mCtiCallState = state;
        mCallHandleToCtiCallInfo[call] = info;
        if (mLineFilter.test(LINE_EVENT_FILTER_CallStateEvent)) {
            CtiCallStateNotify now;
            CtiCallStateRecord& nowRecord = now.mCallStateEvent.edit();
            nowRecord.dorvaneId = info.mCcNodeId;
            nowRecord.lineHandle = mAppLineHandle;
            nowRecord.callHandle = call;
            nowRecord.callState = static_cast<CtiCallState>(state);
            nowRecord.bRemoteInUse = info.bCallIsRemoteInUse;
            send(now, mClientPid);
        }
    }
    if (mSeldom.get().mHeldOverOutage.empty()) stopOutageTimer();
}

void ServerOpenedLine::endHeldCalls(const char* why, bool nodeMayHold)
{
    const std::vector<CCtiApiCallHandle> calls = mSeldom.get().mHeldOverOutage;
    for (const CCtiApiCallHandle& call : calls) endHeldCall(call, why, nodeMayHold);
    stopOutageTimer();
}

// The call is gone with its node: Idle, then its close, and the line
// forgets it. A node that may still hold it is not heard of it again.
void ServerOpenedLine::endHeldCall(const CCtiApiCallHandle& call, const char* why, bool nodeMayHold)
{
    if (SeldomTables* t = mSeldom.made()) {
        std::erase(t->mHeldOverOutage, call);
        std::erase(t->mPausedCallsReportedToApp, call);
    }
    printSDLTraceInfo(kArbitrary, "endHeldCall", "call %d|%d held over the outage ends: %s", call.mDorvaneId,
                      call.mCallLegId, why);
    if (!mCallHandleToCtiCallInfo.contains(call)) return;
    mCallHandleToCtiCallInfo.eraseIt(call);
    if (nodeMayHold && !endedForApp(call)) {
        std::vector<CCtiApiCallHandle>& ended = mSeldom.edit().mEndedOverOutage;
        if (ended.size() >= kEndedOverOutageKept) ended.erase(ended.begin());
        ended.push_back(call);
    }
    if (mLineFilter.test(LINE_EVENT_FILTER_CallStateEvent)) {
        CtiCallStateNotify idle;
        CtiCallStateRecord& idleRecord = idle.mCallStateEvent.edit();
        idleRecord.lineHandle = mAppLineHandle;
        idleRecord.callHandle = call;
        idleRecord.callState = CtiIdleState;
        send(idle, mClientPid);
    }
    if (mLineFilter.test(LINE_EVENT_FILTER_CallCloseEvent)) {
        CtiCallCloseNotify closed;
        closed.lineHandle = mAppLineHandle;
        closed.callHandle = call;
        closed.canDelete = true;
        send(closed, mClientPid);
    }
}

void ServerOpenedLine::stopOutageTimer()
{
    if (mOutageTimerParam == 0) return;
    if (mpDeviceLineMgr) {
        CtiEventDelayTimer hold;
        hold.mUserDefined = mOutageTimerParam;
        mpDeviceLineMgr->process().stopTimer(hold);
    }
    mOutageTimerParam = 0;
}

void ServerOpenedLine::snapshotEnded()
{
    if (mOutageSnapshotOpen && admits(opSnapshotEnded, "snapshotEnded")) {
        mOutageSnapshotOpen = false;
        endHeldCalls("the node's snapshot does not list it");
    }
    existingCallCompletedEvent();
}
