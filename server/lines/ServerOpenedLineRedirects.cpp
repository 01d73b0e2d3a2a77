// An application's redirects of its calls: the checks before a redirect
// starts, the answers it waits for, its retries and final answer; and the
// orphan notices of a call whose call-control node failed, held back while
// the call may soon resume and reported only to an application that is
// redirecting it.

#include "server/objects/DeviceLineResults.h"
#include "CtiInterface/CtiCallRequest.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;

constexpr uint32_t kNotPermitted = 0x8CCC009D;
constexpr uint32_t kUnknownCall = 0x8CCC001D;
constexpr uint32_t kCallInUse = 0x8CCC003A;
constexpr uint32_t kChaperoneConference = 0x8CCC0103;
constexpr uint32_t kEarlyAnnouncement = 0x8CCC0106;
constexpr uint32_t kPersistentCall = 0x8CCC0134;
constexpr uint32_t kStillOrphaned = 0x8CCC0105;

constexpr uint32_t kDisconnectState = 14;
constexpr uint32_t kOfferingState = 2;
constexpr uint32_t kBargeFeature = 21;
constexpr uint32_t kPersistAttribute = 0x4000;
constexpr uint32_t kAnnouncementAttribute = 0x8000;
constexpr uint32_t kIntercomUsage = 1;
constexpr uint32_t kCtiPort = 72;
constexpr uint32_t kCtiRoutePoint = 73;
constexpr long kOrphanPauseHoldMs = 9000;

// Call control's refusal of a redirect, as the application reads it.
uint32_t redirectErrorCode(uint32_t error)
{
    if (error >= 1 && error <= 15) return 0x8CCC0031 + error;
    if (error == 16) return 0x8CCC00D6;
    if (error >= 17 && error <= 22) return 0x8CCC00CA + (error - 17);
    if (error == 23) return 0x8CCC00F6;
    return 0x8CCC0031;
}

uint32_t callInfoErrorCode(uint32_t error)
{
    switch (error) {
    case 0: return 0;
    case 1: return 0x8CCC001D;
    case 2: return 0x8CCC003E;
    case 3: return 0x8CCC003A;
    default: return 0x8CCC0031;
    }
}

// The first check a call fails for a redirect, or 0.
uint32_t callRefusal(const CCtiApiCtiCallInfo& c)
{
    if (c.mCtiCallState == kDisconnectState || c.bCallIsRemoteInUse || c.mCallWithFeature == kBargeFeature)
        return kCallInUse;
    if (c.mbInvolvedInChaperoneConf) return kChaperoneConference;
    if (c.mbCallWithEarlyAnnouncement) return kEarlyAnnouncement;
    if (c.mCallAttribute & kPersistAttribute) return kPersistentCall;
    if (c.mCallAttribute & kAnnouncementAttribute) return kNotPermitted;
    return 0;
}

}  // namespace

void ServerOpenedLine::fail_redirectCall(uint32_t appRequestId, uint32_t code)
{
    printSDLTraceError("fail_redirectCall", "OpenedLine App%d|%d - fail_redirectCall, Seq=%d Error=0x%x",
                       mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, static_cast<int>(appRequestId), code);
    CtiLineCallRedirectRes r;
    r.mAsyncResp = appRequestId;
    r.mResult = code;
    send(r, mClientPid);
}

// ---------------------------------------------------------------- the request

bool ServerOpenedLine::redirectCall(CtiLineCallRedirectReq& request, uint32_t asyncId, uint32_t ssType,
                                    const CCtiApiLineHandle& localHandle, bool& delayed)
{
    if (!assertOpenedLine("redirectCall")) return false;
    printObjectInfo("redirectCall", "CtiLineCallRedirectReq");
    if (const uint32_t code = requestCode(opRedirectCall)) {
        fail_redirectCall(request.mAsyncResp, code);
        return false;
    }
    return inService_redirectCall(request, asyncId, ssType, localHandle, delayed);
}

bool ServerOpenedLine::inService_redirectCall(CtiLineCallRedirectReq& request, uint32_t asyncId, uint32_t ssType,
                                              const CCtiApiLineHandle& localHandle, bool& delayed)
{
    delayed = false;
    if (mDnUsage == kIntercomUsage) {
        fail_redirectCall(request.mAsyncResp, kNotPermitted);
        return false;
    }
    CCtiApiCtiCallInfo call;
    if (!mCallHandleToCtiCallInfo.findValue(request.mCallHandle, call)) {
        fail_redirectCall(request.mAsyncResp, kUnknownCall);
        return false;
    }
    if (const uint32_t code = callRefusal(call)) {
        fail_redirectCall(request.mAsyncResp, code);
        return false;
    }
    const uint32_t appRequestId = request.mAsyncResp;
    request.mAsyncResp = asyncId;
    const bool ncaRestart = call.mCtiCallState == kOfferingState &&
                            (mDeviceType == kCtiPort || mDeviceType == kCtiRoutePoint);
    delayed = call.mbOrphanedPauseCallLeg;
    RedirectCall redirect(mpDeviceLineMgr, mStationPid, localHandle);
    mCcNodeId = call.mCcNodeId;
    redirect.redirectCallRequest(request, ssType, mLinePatt, mCcNodeId, appRequestId, !ncaRestart, delayed);
    printSDLTraceInfo(kArbitrary, "inService_redirectCall", "mCcNodeId=%d, bDelayedRedirect=%d", static_cast<int>(mCcNodeId),
                      delayed ? 1 : 0);
    mSeldom.edit().mRedirectedCalls[asyncId] = redirect;
    return true;
}

// ---------------------------------------------------------------- answers

bool ServerOpenedLine::ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, uint32_t appRequestId, bool& retry)
{
    retry = false;
    if (!assertOpenedLine("ssCallInfoRes")) return false;
    printObjectInfo("ssCallInfoRes", "SsCallInfoRes");
    const uint32_t key = answer.varSsCallInfoResMsg.ssKey;
    if (const uint32_t code = requestCode(opRedirectCall)) {
        fail_redirectCall(appRequestId, code);
        forgetEntry(&SeldomTables::mRedirectedCalls, key);
        return false;
    }
    RedirectCall redirect;
    if (!mSeldom.get().mRedirectedCalls.findValue(key, redirect)) return false;
    if (!redirect.ssCallInfoRes(answer, ssType, retry)) {
        forgetEntry(&SeldomTables::mRedirectedCalls, key);
        return false;
    }
    mSeldom.edit().mRedirectedCalls[key] = redirect;
    return true;
}

bool ServerOpenedLine::ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer, uint32_t appRequestId)
{
    if (!assertOpenedLine("ctiDbQueryDevicePkidRes")) return false;
    printObjectInfo("ctiDbQueryDevicePkidRes", "CtiDbQueryDevicePkidRes");
    bool ok = false;
    if (const uint32_t code = requestCode(opRedirectCall)) {
        fail_redirectCall(appRequestId, code);
    } else {
        RedirectCall redirect;
        if (mSeldom.get().mRedirectedCalls.findValue(answer.mSsKey, redirect) &&
            redirect.ctiDbQueryDevicePkidRes(answer, appRequestId)) {
            mSeldom.edit().mRedirectedCalls[answer.mSsKey] = redirect;
            ok = true;
        }
    }
    if (!ok) forgetEntry(&SeldomTables::mRedirectedCalls, answer.mSsKey);
    return ok;
}

bool ServerOpenedLine::restartNCATimerRes(const CtiRestartNCATimerRes& answer)
{
    if (!assertOpenedLine("restartNCATimerRes")) return false;
    printObjectInfo("restartNCATimerRes", "CtiRestartNCATimerRes");
    RedirectCall redirect;
    const bool known = mSeldom.get().mRedirectedCalls.findValue(answer.mSsKey, redirect);
    if (const uint32_t code = requestCode(opRedirectCall)) {
        printSDLTraceError("fail_restartNCATimerRes", "OpenedLine App%d|%d - fail_redirectCall, Seq=%d Error=0x%x",
                           mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, static_cast<int>(answer.mSsKey), code);
        if (known) redirect.answerApplication(redirect.mSequenceNumber, code, "fail_restartNCATimerRes");
        forgetEntry(&SeldomTables::mRedirectedCalls, answer.mSsKey);
        return false;
    }
    // An answer for no redirect is dropped; the line keeps its request.
    if (!known) return true;
    if (!redirect.restartNCATimerRes(answer)) {
        forgetEntry(&SeldomTables::mRedirectedCalls, answer.mSsKey);
        return false;
    }
    mSeldom.edit().mRedirectedCalls[answer.mSsKey] = redirect;
    return true;
}

void ServerOpenedLine::finalRedirectAnswer(uint32_t ssKey, const CtiCallRequest& record, uint32_t result, bool withGci)
{
    RedirectCall redirect;
    if (!mSeldom.get().mRedirectedCalls.findValue(ssKey, redirect)) return;
    CtiLineCallRedirectRes r;
    r.mAsyncResp = record.getAppRequestId();
    if (mpDeviceLineMgr) r.mCtiInterface = mpDeviceLineMgr->process().processId();
    r.mCallHandle = record.getAppCallHandle();
    if (withGci) {
        r.mGCH.mDorvaneId = mDorvaneId;
        r.mGCH.mCallId = redirect.mAppCallHandle.mCallLegId;
    }
    r.mResult = result;
    send(r, mClientPid);
    forgetEntry(&SeldomTables::mRedirectedCalls, ssKey);
}

void ServerOpenedLine::redirectCallResponse(const SsRedirectCallRes& answer, const CtiCallRequest& record)
{
    if (!assertOpenedLine("redirectCallResponse")) return;
    printObjectInfo("redirectCallResponse", "SsRedirectCallRes");
    const SsRedirectCallResMsg& m = answer.varSsRedirectCallResMsg;
    finalRedirectAnswer(m.ssKey, record, getCTIError(m.redirectCallResult), true);
}

void ServerOpenedLine::redirectCallError(const SsRedirectCallErr& error, const CtiCallRequest& record)
{
    if (!assertOpenedLine("redirectCallError")) return;
    printObjectInfo("redirectCallError", "SsRedirectCallErr");
    const SsRedirectCallErrMsg& m = error.varSsRedirectCallErrMsg;
    finalRedirectAnswer(m.ssKey, record, redirectErrorCode(m.redirectCallErr), false);
}

void ServerOpenedLine::callInfoError(const SsCallInfoErr& error, const CtiCallRequest& record)
{
    if (!assertOpenedLine("callInfoError")) return;
    printObjectInfo("callInfoError", "SsCallInfoErr");
    const SsCallInfoErrMsg& m = error.varSsCallInfoErrMsg;
    finalRedirectAnswer(m.ssKey, record, callInfoErrorCode(m.callInfoErr), false);
}

bool ServerOpenedLine::retryRedirectRequest(const CtiDelayRedirectTimer& timer)
{
    if (!assertOpenedLine("retryRedirectRequest")) return false;
    printObjectInfo("retryRedirectRequest", "CtiDelayRedirectTimer");
    RedirectCall redirect;
    if (!mSeldom.get().mRedirectedCalls.findValue(timer.mSsKey, redirect)) return false;
    CCtiApiCtiCallInfo call;
    if (!mCallHandleToCtiCallInfo.findValue(redirect.mAppCallHandle, call)) {
        fail_redirectCall(redirect.mSequenceNumber, kUnknownCall);
        forgetEntry(&SeldomTables::mRedirectedCalls, timer.mSsKey);
        return false;
    }
    if (call.mbOrphanedPauseCallLeg) {
        fail_redirectCall(redirect.mSequenceNumber, kStillOrphaned);
        forgetEntry(&SeldomTables::mRedirectedCalls, timer.mSsKey);
        return false;
    }
    mCcNodeId = call.mCcNodeId;
    redirect.retryRedirectRequest(timer, mCcNodeId);
    mSeldom.edit().mRedirectedCalls[timer.mSsKey] = redirect;
    printSDLTraceInfo(kArbitrary, "retryRedirectRequest",
                      "Retrying redirect request with CH=%d|%d ssType=%d, ssNode=%d redirectCallErr=%d ccNodeId=%d",
                      redirect.mAppCallHandle.mDorvaneId, redirect.mAppCallHandle.mCallLegId,
                      static_cast<int>(timer.mSsType), static_cast<int>(timer.mSsNode),
                      static_cast<int>(timer.mRedirectCallErr), static_cast<int>(mCcNodeId));
    return true;
}

void ServerOpenedLine::forgetRedirect(uint32_t ssKey)
{
    if (!mSeldom.get().mRedirectedCalls.contains(ssKey)) return;
    forgetEntry(&SeldomTables::mRedirectedCalls, ssKey);
    printSDLTraceInfo(kArbitrary, "forgetRedirect", "redirect of SsKey=%d timed out", static_cast<int>(ssKey));
}

// ---------------------------------------------------------------- orphaned calls

void ServerOpenedLine::callOrphanPauseNotify(const CtiCallOrphanPauseNotify& notice,
                                             const std::list<CCtiApiLineHandle>& redirecting)
{
    if (!assertOpenedLine("callOrphanPauseNotify")) return;
    printObjectInfo("callOrphanPauseNotify", "CtiCallOrphanPauseNotify");
    const CCtiApiCallHandle call = notice.mCallHandle;
    if (endedForApp(call)) return;
    CCtiApiCtiCallInfo info;
    if (mCallHandleToCtiCallInfo.findValue(call, info)) {
        info.mbOrphanedPauseCallLeg = true;
        mCallHandleToCtiCallInfo[call] = info;
        printSDLTraceInfo(kArbitrary, "callOrphanPauseNotify", "OpenedLine CH%d|%d- callOrphanPauseNotify - markedAsOrphaned",
                          call.mDorvaneId, call.mCallLegId);
    } else {
        printSDLTraceInfo(kArbitrary, "callOrphanPauseNotify", "OpenedLine CH%d|%d- callOrphanPauseNotify - call not found",
                          call.mDorvaneId, call.mCallLegId);
    }
    bool listed = false;
    for (const CCtiApiLineHandle& h : redirecting) listed = listed || h == mAppLineHandle;
    if (!listed) return;
    SavedOrphanPauseNotify saved;
    if (mSeldom.get().mDelayedOrphanPauseNotifyMap.findValue(call, saved) && mpDeviceLineMgr) {
        CtiEventDelayTimer old;
        old.mUserDefined = saved.mTimerParam;
        mpDeviceLineMgr->process().stopTimer(old);
    }
    saved.mOrphanPauseSig = notice;
    saved.mOrphanPauseSig.mLineHandle = mAppLineHandle;
    saved.mTimerParam = MmmanService::getNextAsyncID();
    if (mpDeviceLineMgr) {
        CtiEventDelayTimer t;
        t.mUserDefined = saved.mTimerParam;
        t.mCallHandle = call;
        t.mAppLineHandle = mAppLineHandle;
        t.mEventType = static_cast<int32_t>(CtiCallOrphanPauseNotify::myType.id);
        mpDeviceLineMgr->process().startTimer(t, kOrphanPauseHoldMs);
    }
    mSeldom.edit().mDelayedOrphanPauseNotifyMap[call] = saved;
    printSDLTraceInfo(kArbitrary, "callOrphanPauseNotify", "OpenedLine CH%d|%d- callOrphanPauseNotify - Signal Saved for 9 sec",
                      call.mDorvaneId, call.mCallLegId);
}

void ServerOpenedLine::callOrphanResumeNotify(const CtiCallOrphanResumeNotify& notice)
{
    if (!assertOpenedLine("callOrphanResumeNotify")) return;
    printObjectInfo("callOrphanResumeNotify", "CtiCallOrphanResumeNotify");
    const CCtiApiCallHandle call = notice.mCallHandle;
    CCtiApiCtiCallInfo info;
    if (mCallHandleToCtiCallInfo.findValue(call, info)) {
        info.mbOrphanedPauseCallLeg = false;
        mCallHandleToCtiCallInfo[call] = info;
    } else {
        printSDLTraceInfo(kArbitrary, "callOrphanResumeNotify", "OpenedLine CH%d|%d- callOrphanResumeNotify - call not found",
                          call.mDorvaneId, call.mCallLegId);
    }
    SavedOrphanPauseNotify saved;
    if (mSeldom.get().mDelayedOrphanPauseNotifyMap.findValue(call, saved)) {
        if (mpDeviceLineMgr) {
            CtiEventDelayTimer t;
            t.mUserDefined = saved.mTimerParam;
            mpDeviceLineMgr->process().stopTimer(t);
        }
        forgetEntry(&SeldomTables::mDelayedOrphanPauseNotifyMap, call);
    } else if (SeldomTables* t = mSeldom.made()) {
        for (auto it = t->mPausedCallsReportedToApp.begin(); it != t->mPausedCallsReportedToApp.end(); ++it) {
            if (!(*it == call)) continue;
            if (mLineFilter.test(LINE_EVENT_FILTER_CallOrphanStatusEvent)) {
                CtiCallOrphanResumeNotify out = notice;
                out.mLineHandle = mAppLineHandle;
                send(out, mClientPid);
            }
            t->mPausedCallsReportedToApp.erase(it);
            break;
        }
    }
    retryRedirectForOrphanResumedCall(notice);
}

void ServerOpenedLine::retryRedirectForOrphanResumedCall(const CtiCallOrphanResumeNotify& notice)
{
    uint32_t key = 0;
    RedirectCall redirect;
    for (const auto& [k, r] : mSeldom.get().mRedirectedCalls)
        if (r.mAppCallHandle == notice.mCallHandle) {
            key = k;
            redirect = r;
            break;
        }
    if (key == 0) return;
    CtiDelayRedirectTimer timer;
    timer.mUserDefined = key;
    timer.mSsKey = key;
    if (mpDeviceLineMgr) mpDeviceLineMgr->process().stopTimer(timer);
    CCtiApiCtiCallInfo call;
    if (!mCallHandleToCtiCallInfo.findValue(redirect.mAppCallHandle, call)) {
        fail_redirectCall(redirect.mSequenceNumber, kUnknownCall);
        forgetEntry(&SeldomTables::mRedirectedCalls, key);
        return;
    }
    mCcNodeId = call.mCcNodeId;
    redirect.retryRedirectRequest(timer, mCcNodeId);
    mSeldom.edit().mRedirectedCalls[key] = redirect;
    printSDLTraceInfo(kArbitrary, "retryRedirectForOrphanResumedCall",
                      "Retrying redirect request with CH=%d|%d, ccNodeId=%d, ssKey=%d", notice.mCallHandle.mDorvaneId,
                      notice.mCallHandle.mCallLegId, static_cast<int>(mCcNodeId), static_cast<int>(key));
}
