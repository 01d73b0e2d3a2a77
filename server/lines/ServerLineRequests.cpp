// The line's outstanding requests: filing, clean-up, the time-out answer
// of every request kind, and the existing-call snapshot's answer.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;

// Who gets a time-out answer, and what line handle it carries.
using To = TimeoutTo;
using Handle = TimeoutHandle;

struct TimeoutRow {
    uint32_t requestType;
    const char* answerName;
    To to;
    Handle handle;
    bool cleanup;
    // Sends the answer with 0x8CCC0001, this async id and line handle.
    void (*send)(SdlProcessBase& process, const SdlProcessId& to, uint32_t asyncId, const CCtiApiLineHandle* line);
};

template <class Res>
void sendTimeout(SdlProcessBase& process, const SdlProcessId& to, uint32_t asyncId, const CCtiApiLineHandle* line)
{
    Res r;
    r.mResult = ServerLine::kTimedOut;
    if constexpr (requires { r.mAsyncResp; })
        r.mAsyncResp = asyncId;
    else
        r.mSequenceNumber = asyncId;
    if constexpr (requires { r.mLineHandle; })
        if (line) r.mLineHandle = *line;
    if constexpr (std::is_same_v<Res, CtiLineInfoRes>) r.mLineInfo.messageWaitingLampMode = 1;
    process.output(r, to, kNormalPriority);
}

template <class Req, class Res>
TimeoutRow row(To to, Handle handle, bool cleanup)
{
    return {Req::myType.id, Res::myType.name(), to, handle, cleanup, &sendTimeout<Res>};
}

const std::vector<TimeoutRow>& timeoutRows()
{
    constexpr To M = To::Manager;
    constexpr To A = To::Application;
    constexpr Handle N = Handle::None;
    constexpr Handle H = Handle::Application;
    static const std::vector<TimeoutRow> rows = [&] {
        std::vector<TimeoutRow> all;
        // The call requests' rows come from their one description.
        forEachCall(CallRequestList{}, [&all]<class Call>(std::type_identity<Call>) {
            constexpr const CallTimeoutColumns& t = callRow<Call>().timeout;
            all.push_back(row<typename Call::Request, typename Call::Answer>(t.to, t.handle, t.stationCleanup));
        });
        all.insert(all.end(), {
            row<CtiLineCallParkReq, CtiLineCallParkRes>(M, N, true),
            row<CtiLineCallUnParkReq, CtiLineCallUnParkRes>(M, N, true),
            row<CtiLinePlayDTMF, CtiLinePlayDTMFRes>(M, N, false),
            row<CtiLineInfoReq, CtiLineInfoRes>(M, N, false),
            // The manager finds a filter answer by its line handle: it carries the local one.
            row<CtiUpdateLineFilterBitmapReq, CtiUpdateLineFilterBitmapRes>(M, Handle::Local, false),
            row<CtiLineRingerReq, CtiLineRingerResp>(M, N, false),
            // No relay takes a message-waiting answer back: it goes straight to the application.
            row<CtiLineSetMessageWaitingReq, CtiLineSetMessageWaitingRes>(A, H, false),
            row<CtiLineUpdateAutoAcceptCallStatusReq, CtiLineUpdateAutoAcceptCallStatusRes>(M, N, false),
            row<CtiLineChangeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialRes>(M, N, true),
            row<CtiLineCallPickupRequest, CtiLineCallPickupResponse>(M, N, true),
            row<CtiLineCreatePersistentConnectionReq, CtiLineCreatePersistentConnectionRes>(M, H, true),
            row<CtiLineDisconnectPersistentConnectionReq, CtiLineDisconnectPersistentConnectionRes>(M, N, true),
            row<CtiLineCallRedirectReq, CtiLineCallRedirectRes>(A, N, false),
            row<CtiLineSetForwardReq, CtiLineSetForwardRes>(A, H, false),
        });
        return all;
    }();
    return rows;
}

const TimeoutRow* timeoutRowFor(uint32_t requestType)
{
    for (const TimeoutRow& r : timeoutRows())
        if (r.requestType == requestType) return &r;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- records

bool ServerLine::findRequest(uint32_t asyncId, CtiLineRequest& out) const
{
    return mOutstandingLineRequests.findValue(asyncId, out);
}

void ServerLine::fileRequest(uint32_t requestType, const ServerOpenedLine& app, uint32_t appRequestId, uint32_t asyncId)
{
    CtiLineRequest record(requestType, mProcess, app.getAppLineHandle(), appRequestId, asyncId,
                          static_cast<long>(app.mTimeout) * 1000, true);
    mOutstandingLineRequests[asyncId] = record;
}

void ServerLine::cleanupOutStandingRequest(const SdlProcessId& sender, uint32_t asyncId)
{
    if (mProcess && !(sender == mProcess->processId())) {
        stopLineRequestTimer(*mProcess, asyncId);
        printSDLTraceInfo(kArbitrary, "cleanupOutStandingRequest", "Stoping timer for SyncId %d", asyncId);
    }
    mOutstandingLineRequests.eraseIt(asyncId);
}

void ServerLine::cleanupOutStandingRequestOfKind(uint32_t requestType)
{
    for (const auto& [key, record] : mOutstandingLineRequests)
        if (record.getRequestType() == requestType) {
            if (key != 0) cleanupOutStandingRequest(SdlProcessId(), key);
            return;
        }
}

void ServerLine::cleanupAllOutStandingRequest()
{
    for (const auto& [key, record] : mOutstandingLineRequests) {
        if (mProcess) stopLineRequestTimer(*mProcess, key);
        printSDLTraceInfo(kArbitrary, "cleanupAllOutStandingRequest", "Stoping timer for SyncId %d", key);
    }
    mOutstandingLineRequests.clear();
    bPendingSetForwardRequest = false;
    bOutstandingCFWCSSReq = false;
}

void ServerLine::sendCleanupReqToStation(const CtiRequestTimer& timer)
{
    // After a lost link or an unregistration there is no station to tell.
    if (mStationPid.isNull()) return;
    CtiRequestTimerCleanupReq r;
    r.mAsyncResp = timer.mUserDefined;
    r.mCtiInterface = mProcess->processId();
    r.mLineHandle = mLocalHandle;
    mProcess->output(r, mStationPid, kNormalPriority);
}

// ---------------------------------------------------------------- time-outs

void ServerLine::requestTimer(CtiRequestTimer& timer)
{
    if (!mProcess) return;
    printObjectInfo("requestTimer", "CtiRequestTimer");
    printSDLTraceInfo(kArbitrary, "requestTimer",
                      "CtiRequestTimer Timer Expired - ctiCommandCode:%d, AsyncRspns:%d OutStandingLineReq=%d",
                      timer.mCtiCommandCode, timer.mAsyncResp, static_cast<int>(mOutstandingLineRequests.size()));
    timeoutAnswer(timer);
}

void ServerLine::timeoutAnswer(const CtiRequestTimer& timer)
{
    const TimeoutRow* row = timeoutRowFor(timer.mCtiCommandCode);
    if (!row) return;
    // What waited in the opened line for a digit-analysis answer goes too,
    // so a silent digit analysis leaves nothing behind.
    const uint32_t code = timer.mCtiCommandCode;
    if (code == CtiLineSetForwardReq::myType.id || code == CtiLineSetMessageWaitingReq::myType.id ||
        code == CtiLineChangeIntercomSpeeddialReq::myType.id)
        if (ServerOpenedLine* app = openedLine(timer.mLineHandle)) app->forgetDaRequest(timer.mUserDefined);
    // A redirect whose time ran out sends nothing more, whatever still comes.
    if (code == CtiLineCallRedirectReq::myType.id)
        if (ServerOpenedLine* app = openedLine(timer.mLineHandle)) app->forgetRedirect(timer.mUserDefined);
    const CCtiApiLineHandle* handle = row->handle == Handle::Application ? &timer.mLineHandle
                                      : row->handle == Handle::Local      ? &mLocalHandle
                                                                          : nullptr;
    if (row->to == To::Manager) {
        row->send(*mProcess, mProcess->processId(), timer.mUserDefined, handle);
    } else {
        if (ServerOpenedLine* app = openedLine(timer.mLineHandle))
            row->send(*mProcess, app->mClientPid, timer.mAsyncResp, handle);
        // The record of the timer that fired, not the first of its kind.
        mOutstandingLineRequests.eraseIt(timer.mUserDefined);
        if (timer.mCtiCommandCode == CtiLineSetForwardReq::myType.id) bPendingSetForwardRequest = false;
    }
    if (row->cleanup) sendCleanupReqToStation(timer);
}

// ---------------------------------------------------------------- the snapshot's answer

void ServerLine::existingCallEventRes(CtiExistingCallEventRes& answer)
{
    if (!assertLine("existingCallEventRes")) return;
    printObjectInfo("existingCallEventRes", "CtiExistingCallEventRes");
    if (!admits(opExistingCallEventRes, "existingCallEventRes")) return;
    if (ServerOpenedLine* app = openedLine(answer.routingHandle))
        app->existingCallEventRes(answer);
    else
        printSDLTraceInfo(kArbitrary, "star_existingCallEventRes", "Could not find OpenedLine for routingHandle %d|%d ",
                          answer.routingHandle.mCtiHandlerId, answer.routingHandle.mApiLineId);
    printObjectInfo("star_existingCallEventRes", "CtiExistingCallEventRes");
}
