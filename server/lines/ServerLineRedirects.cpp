// The line's part in a redirect: it files the redirect under a fresh async
// id (the redirect's SS key) with the application's time-out, hands call
// control's and the database's answers to the application's opened line,
// and holds or restarts the request's time-out while the call is orphaned.

#include "CtiInterface/CtiCallRequest.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
constexpr uint32_t kEntryExit = linetrace::kEntryExit;
constexpr const char* kNoOpenedLine = "couldn't find OpenLine with AppLineHandle:%d|%d";
constexpr const char* kSent = "Sent request to OpenLine with AppLineHandle:%d|%d";
// The factor between MmmanService's request time-out and the value startTimer is given: a setting
// of 5 starts a timer with 5000.
constexpr long kMsPerSecond = 1000;

}  // namespace

// Returns the async id the redirect is filed under, or 0 when nothing was filed. A line that fails
// assertLine gives 0 with no answer from here; an application without an opened line is answered
// kNotOpen. The id returned is the key by which the later steps find the request in
// mOutstandingLineRequests.
uint32_t ServerLine::redirectCall(CtiLineCallRedirectReq& request, uint32_t ssType, bool& delayed)
{
    // Cleared first, so that each early return leaves the caller with false; after that only the
    // opened line can set it.
    delayed = false;
    if (!assertLine("redirectCall")) return 0;
    printObjectInfo("redirectCall", "CtiLineCallRedirectReq");
    auto refusal = [&] {
        CtiLineCallRedirectRes r;
        r.mAsyncResp = request.mAsyncResp;
        r.mResult = kOutOfService;
        mProcess->output(r, request.mSenderPid, kNormalPriority);
    };
    if (!admits(opRedirectCall, "redirectCall", refusal)) return 0;
    const CCtiApiLineHandle appLine = request.mLineHandle;
    ServerOpenedLine* app = openedLine(appLine);
    if (!app) {
        CtiLineCallRedirectRes r;
        r.mAsyncResp = request.mAsyncResp;
        r.mResult = kNotOpen;
        mProcess->output(r, request.mSenderPid, kNormalPriority);
        printSDLTraceInfo(kArbitrary, "star_redirectCall", kNoOpenedLine, appLine.mCtiHandlerId, appLine.mApiLineId);
        return 0;
    }
    // Kept aside because the opened line receives the request by non-const reference and may
    // replace the id in it. It is put back before sent is looked at, so the caller reads the
    // application's own id on the failing path too.
    const uint32_t appRequestId = request.mAsyncResp;
    // Drawn before the call because the opened line needs it for what it sends. A redirect the
    // opened line turns down uses up its id without a record.
    const uint32_t asyncId = getNextAsyncID();
    const bool sent = app->redirectCall(request, asyncId, ssType, mLocalHandle, delayed);
    // The caller files the application's request id from the request.
    request.mAsyncResp = appRequestId;
    // Nothing has been filed at this point, so there is no record to take back, and no answer is
    // sent from here.
    if (!sent) return 0;
    fileRequest(CtiLineCallRedirectReq::myType.id, *app, appRequestId, asyncId);
    printSDLTraceInfo(kArbitrary, "star_redirectCall", kSent, appLine.mCtiHandlerId, appLine.mApiLineId);
    return asyncId;
}

// The result is a flag, not an id: 1 when the opened line took the answer, 0 otherwise. A 0 ends
// no request here, unlike ctiDbQueryDevicePkidRes, which gives its request up when the opened line
// is gone or declines; the caller has to reckon with a record that may still be filed.
uint32_t ServerLine::ssCallInfoRes(SsCallInfoRes& answer, uint32_t ssType, const CCtiApiLineHandle& appLineHandle,
                                   uint32_t appRequestId, bool& retry)
{
    // The caller may read retry whatever the result is, so it gets a value before the first
    // return.
    retry = false;
    if (!assertLine("ssCallInfoRes")) return 0;
    printObjectInfo("ssCallInfoRes", "SsCallInfoRes");
    if (!admits(opSsCallInfoRes, "ssCallInfoRes")) return 0;
    // A redirect whose time ran out takes nothing more.
    if (!mOutstandingLineRequests.contains(answer.varSsCallInfoResMsg.ssKey)) {
        printSDLTraceInfo(kArbitrary, "star_ssCallInfoRes", "Could not find seq#%d in mOutstandingLineRequests",
                          static_cast<int>(answer.varSsCallInfoResMsg.ssKey));
        return 0;
    }
    ServerOpenedLine* app = openedLine(appLineHandle);
    if (!app) {
        printSDLTraceInfo(kArbitrary, "star_ssCallInfoRes", kNoOpenedLine, appLineHandle.mCtiHandlerId,
                          appLineHandle.mApiLineId);
        return 0;
    }
    if (!app->ssCallInfoRes(answer, ssType, appRequestId, retry)) return 0;
    printSDLTraceInfo(kArbitrary, "star_ssCallInfoRes", "Sent request to OpenLine with AppLineHandle:%d|%d retry=%1d",
                      appLineHandle.mCtiHandlerId, appLineHandle.mApiLineId, retry ? 1 : 0);
    return 1;
}

// True means that the redirect goes on and its record stays. False has two meanings: before the
// key is found nothing is changed, while after it the request has been cleaned up.
bool ServerLine::ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes& answer, const CCtiApiLineHandle& appLineHandle,
                                         uint32_t appRequestId)
{
    if (!assertLine("ctiDbQueryDevicePkidRes")) return false;
    printObjectInfo("ctiDbQueryDevicePkidRes", "CtiDbQueryDevicePkidRes");
    if (!admits(opDevicePkidRes, "ctiDbQueryDevicePkidRes")) return false;
    if (!mOutstandingLineRequests.contains(answer.mSsKey)) {
        printSDLTraceInfo(kArbitrary, "star_ctiDbQueryDevicePkidRes", "Could not find seq#%d in mOutstandingLineRequests",
                          static_cast<int>(answer.mSsKey));
        return false;
    }
    ServerOpenedLine* app = openedLine(appLineHandle);
    if (!app)
        printSDLTraceInfo(kArbitrary, "star_ctiDbQueryDevicePkidRes", kNoOpenedLine, appLineHandle.mCtiHandlerId,
                          appLineHandle.mApiLineId);
    // The null test and the opened line's refusal share one condition, so both fall through to the
    // single clean-up below.
    if (app && app->ctiDbQueryDevicePkidRes(answer, appRequestId)) return true;
    cleanupOutStandingRequest(answer.mSenderPid, answer.mSsKey);
    return false;
}

// Whether the line filed a request under key; traced when it did not.
bool ServerLine::filed(uint32_t key, const char* star)
{
    // A plain lookup that changes nothing, so a caller may stop on false without anything to undo.
    if (mOutstandingLineRequests.contains(key)) return true;
    printSDLTraceError(star, "Could not find seq# %d in mOutstandingLineRequests", static_cast<int>(key));
    return false;
}

// The opened line a redirect step goes to; without it the step's request
// is given up, traced.
ServerOpenedLine* ServerLine::stepLine(const CCtiApiLineHandle& appLine, const SdlProcessId& sender, uint32_t key,
                                       const char* star)
{
    ServerOpenedLine* app = openedLine(appLine);
    if (app) return app;
    printSDLTraceError(star, kNoOpenedLine, appLine.mCtiHandlerId, appLine.mApiLineId);
    // The clean-up is done here, so a caller that gets nullptr just returns; a second clean-up for
    // the same key would be superfluous.
    cleanupOutStandingRequest(sender, key);
    return nullptr;
}

// The caller hands over no application handle, so the line reads it from the filed request. After
// success the request stays filed, as the redirect still awaits its final answer; a refusal by the
// opened line ends it.
bool ServerLine::restartNCATimerRes(CtiRestartNCATimerRes& answer)
{
    if (!assertLine("restartNCATimerRes")) return false;
    printObjectInfo("restartNCATimerRes", "CtiRestartNCATimerRes");
    if (!admits(opRestartNCATimerRes, "restartNCATimerRes")) return false;
    CtiLineRequest record;
    // The order matters for the trace: filed reports a missing key as an error, and findRequest,
    // which fills the local record, runs only when the key is there.
    if (!filed(answer.mSsKey, "star_restartNCATimerRes") || !findRequest(answer.mSsKey, record)) return false;
    const CCtiApiLineHandle appLine = record.getAppLineHandle();
    ServerOpenedLine* app = stepLine(appLine, answer.mSenderPid, answer.mSsKey, "star_restartNCATimerRes");
    if (!app) return false;
    if (app->restartNCATimerRes(answer)) {
        printSDLTraceInfo(kArbitrary, "star_restartNCATimerRes", kSent, appLine.mCtiHandlerId, appLine.mApiLineId);
        return true;
    }
    printSDLTraceError("star_restartNCATimerRes", "error returned for restartNCATimerRes with AppLineHandle:%d|%d",
                       appLine.mCtiHandlerId, appLine.mApiLineId);
    cleanupOutStandingRequest(answer.mSenderPid, answer.mSsKey);
    return false;
}

// The final answers: the opened line answers the application, the request goes.
template <class Answer, class Hand>
void ServerLine::finalRedirectAnswer(Answer& answer, uint32_t ssKey, const CtiCallRequest& record, const char* op,
                                     Hand&& hand)
{
    // Runs after the caller's own admission test, so an answer that is not admitted returns before
    // this point and leaves the request filed. The op name makes the trace name: "callInfoError"
    // is traced as "star_callInfoError".
    if (!assertLine(op)) return;
    printObjectInfo(op, Answer::myType.name());
    const std::string star = std::string("star_") + op;
    // Once the key is off mOutstandingLineRequests, a late or repeated final answer stops here,
    // before the opened line can answer the application again.
    if (!mOutstandingLineRequests.contains(ssKey)) {
        printSDLTraceInfo(kArbitrary, star.c_str(), "Could not find seq#%d in mOutstandingLineRequests",
                          static_cast<int>(ssKey));
        return;
    }
    const CCtiApiLineHandle appLine = record.getAppLineHandle();
    if (ServerOpenedLine* app = openedLine(appLine)) {
        // Handed over before the clean-up below, so the opened line does its part while the
        // request is still filed.
        hand(*app);
        printSDLTraceInfo(kArbitrary, star.c_str(), kSent, appLine.mCtiHandlerId, appLine.mApiLineId);
    } else {
        printSDLTraceInfo(kArbitrary, star.c_str(), kNoOpenedLine, appLine.mCtiHandlerId, appLine.mApiLineId);
    }
    // Reached with or without an opened line: when the application has closed its line there is
    // nobody to answer, but the request must still end.
    cleanupOutStandingRequest(answer.mSenderPid, ssKey);
}

// Admission is asked here rather than in finalRedirectAnswer because each of the three final
// answers has its own operation. The shared part then checks the key, runs the lambda on the
// opened line and drops the request.
void ServerLine::redirectCallResp(SsRedirectCallRes& answer, CtiCallRequest& record)
{
    if (!admits(opRedirectCallResponse, "redirectCallResponse")) return;
    finalRedirectAnswer(answer, answer.varSsRedirectCallResMsg.ssKey, record, "redirectCallResponse",
                        [&](ServerOpenedLine& app) { app.redirectCallResponse(answer, record); });
}

void ServerLine::redirectCallError(SsRedirectCallErr& error, CtiCallRequest& record)
{
    if (!admits(opRedirectCallError, "redirectCallError")) return;
    finalRedirectAnswer(error, error.varSsRedirectCallErrMsg.ssKey, record, "redirectCallError",
                        [&](ServerOpenedLine& app) { app.redirectCallError(error, record); });
}

// A failed call information query is final like a redirect error: the opened line is told, then
// the request is cleaned up, and no further step of this redirect is awaited.
void ServerLine::callInfoError(SsCallInfoErr& error, CtiCallRequest& record)
{
    if (!admits(opCallInfoError, "callInfoError")) return;
    finalRedirectAnswer(error, error.varSsCallInfoErrMsg.ssKey, record, "callInfoError",
                        [&](ServerOpenedLine& app) { app.callInfoError(error, record); });
}

// Driven by the delay timer and not by an answer. The caller supplies the record, but the key is
// still checked, because the redirect may have ended while the delay ran. True leaves the request
// filed for the retried redirect's answer.
bool ServerLine::retryRedirectRequest(CtiDelayRedirectTimer& timer, CtiCallRequest& record)
{
    if (!assertLine("retryRedirectRequest")) return false;
    printObjectInfo("retryRedirectRequest", "CtiDelayRedirectTimer");
    if (!admits(opRetryRedirect, "retryRedirectRequest")) return false;
    if (!filed(timer.mSsKey, "star_retryRedirectRequest")) return false;
    const CCtiApiLineHandle appLine = record.getAppLineHandle();
    ServerOpenedLine* app = stepLine(appLine, timer.mSenderPid, timer.mSsKey, "star_retryRedirectRequest");
    if (!app) return false;
    if (app->retryRedirectRequest(timer)) {
        printSDLTraceInfo(kArbitrary, "star_retryRedirectRequest", kSent, appLine.mCtiHandlerId, appLine.mApiLineId);
        return true;
    }
    cleanupOutStandingRequest(SdlProcessId(), timer.mSsKey);
    return false;
}

// ---------------------------------------------------------------- orphaned calls

void ServerLine::callOrphanPauseNotify(CtiCallOrphanPauseNotify& notice, const std::list<uint32_t>& redirectKeys)
{
    if (!assertLine("callOrphanPauseNotify")) return;
    printObjectInfo("callOrphanPauseNotify", "CtiCallOrphanPauseNotify");
    // Gathers the application handles of the redirects still on file. With keys 7, 8 and 9, of
    // which 8 has no record, it holds the handles of 7 and 9; two redirects of one application put
    // its handle in twice.
    std::list<CCtiApiLineHandle> redirecting;
    for (uint32_t key : redirectKeys) {
        printSDLTraceInfo(kEntryExit, "callOrphanPauseNotify", "seqNumIter = %d", static_cast<int>(key));
        CtiLineRequest record;
        // A key without a record has neither a timer to restart nor an application to name, so it
        // is passed over and the others go on.
        if (!findRequest(key, record)) continue;
        redirecting.push_back(record.getAppLineHandle());
        // A paused call holds its redirect's time, but never for ever: the
        // time starts again, as a resume starts it.
        CtiRequestTimer t = record.timer(*mProcess);
        // The old run is stopped before t is started again, so that it cannot expire on its
        // earlier schedule and end the redirect during the pause.
        mProcess->stopTimer(t);
        printSDLTraceInfo(kEntryExit, "callOrphanPauseNotify", "Stoping timer for SyncId %d", static_cast<int>(key));
        // The full time-out is given again, not the rest of it: with a setting of 5 and 4 seconds
        // gone, the request has 5 seconds once more.
        mProcess->startTimer(t, static_cast<long>(MmmanService::getCTIRequestTimeout()) * kMsPerSecond);
    }
    // A separate loop after the first, because each opened line is given the finished list. The
    // notice also goes to lines that have no redirect under way.
    for (auto& [handle, app] : mOpenedLines) {
        printSDLTraceInfo(kArbitrary, "callOrphanPauseNotify",
                          "Sending CtiCallPauseNotify to OpenedLine with AppLineHandle=%d|%d", handle.mCtiHandlerId,
                          handle.mApiLineId);
        // The cast is unchecked and relies on mOpenedLines of a ServerLine holding
        // ServerOpenedLine objects.
        static_cast<ServerOpenedLine&>(*app).callOrphanPauseNotify(notice, redirecting);
    }
}

// Gives each redirect still on file a fresh full time-out, counted from the resume, and then tells
// the opened lines. Unlike the pause, they get no list of redirecting handles, and a key without a
// record is traced before it is skipped.
void ServerLine::callOrphanResumeNotify(CtiCallOrphanResumeNotify& notice, const std::list<uint32_t>& redirectKeys)
{
    if (!assertLine("callOrphanResumeNotify")) return;
    printObjectInfo("callOrphanResumeNotify", "CtiCallOrphanResumeNotify");
    for (uint32_t key : redirectKeys) {
        printSDLTraceInfo(kEntryExit, "callOrphanResumeNotify", "seqNumIter = %d", static_cast<int>(key));
        CtiLineRequest record;
        if (!findRequest(key, record)) {
            printSDLTraceInfo(kEntryExit, "callOrphanResumeNotify",
                              "Line::callOrphanResumeNotify -- restartRedirectRequestTimer -- NO OUTSTANDING REQUEST "
                              "FOUND SyncId %d",
                              static_cast<int>(key));
            continue;
        }
        CtiRequestTimer t = record.timer(*mProcess);
        mProcess->stopTimer(t);
        mProcess->startTimer(t, static_cast<long>(MmmanService::getCTIRequestTimeout()) * kMsPerSecond);
        printSDLTraceInfo(kEntryExit, "callOrphanResumeNotify",
                          "Line::callOrphanResumeNotify -- restartRedirectRequestTimer -- restarting timer for SyncId %d",
                          static_cast<int>(key));
    }
    for (auto& [handle, app] : mOpenedLines) {
        printSDLTraceInfo(kArbitrary, "callOrphanResumeNotify",
                          "Sending CtiCallOrphanResumeNotify to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
        static_cast<ServerOpenedLine&>(*app).callOrphanResumeNotify(notice);
    }
}
