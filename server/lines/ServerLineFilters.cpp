// The union of the applications' filters and auto-accept statuses, and
// when it reaches the station.

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsZQStationLine.h"

namespace {
// Keeps one event filter and one auto-accept status for the line, each the union of what its
// opened applications asked for, and tells the station when a union changes. A request is checked,
// dispatched by operation and merged with the other applications' values; then it is either sent
// under a fresh id with a record filed for it, or answered at once with 0. The station's answers
// find that record by id, go to the application's opened line and remove the record. Both unions
// are stored even when nothing can be sent, because the open request to the registrar carries
// them.
constexpr uint32_t kArbitrary = linetrace::kArbitrary;
}

// Starts from the requested bitmap and ORs in the filters of the other opened lines. The
// requester's stored filter is skipped, because it still holds the old value and would keep alive
// the events being dropped. If A holds x and y, B holds y and A now asks for nothing, the result
// is y.
LineEventFilterBitmap ServerLine::calculateFilter(const CtiUpdateLineFilterBitmapReq& request)
{
    LineEventFilterBitmap result = request.mLineFilterBitmap;
    for (const auto& [handle, app] : mOpenedLines)
        if (!(handle == request.mLineHandle))
            linefilter::orInto(result, static_cast<const ServerOpenedLine&>(*app).mLineFilter);
    printSDLTraceInfo(kArbitrary, "calculateFilter", "Calculating the final filter for the line");
    return result;
}

// Uses the line's own handle and current filter as the request, so the opened lines' filters are
// added to mLineFilter and nothing already in it is dropped. Used after an open, when filters can
// only have grown.
void ServerLine::sendFilterUpdate(uint32_t requestId)
{
    CtiUpdateLineFilterBitmapReq current(mProcess->processId(), mLocalHandle, mLineFilter, requestId);
    mLineFilter = calculateFilter(current);
    sendUnion(requestId);
}

// Sends mLineFilter as it stands and clears the pending mark, so the caller must have stored the
// final union first and must know the station.
void ServerLine::sendUnion(uint32_t requestId)
{
    CtiUpdateLineFilterBitmapReq update(mProcess->processId(), mLocalHandle, mLineFilter, requestId);
    mProcess->output(update, mStationPid, kNormalPriority);
    mFilterUpdateNeeded = false;
}

// Echoes the application's own bitmap, handle and request id, not the union, so the application
// sees its request confirmed as it made it.
void ServerLine::answerFilter(const CtiUpdateLineFilterBitmapReq& request, uint32_t result)
{
    CtiUpdateLineFilterBitmapRes answer(result, request.mAsyncResp, request.mLineFilterBitmap, request.mLineHandle);
    mProcess->output(answer, request.mSenderPid, kNormalPriority);
}

// Returns the id under which a request to the station was filed, or 0 when nothing is outstanding:
// the line check failed, the request was refused, or it was answered on the spot.
uint32_t ServerLine::updateLineFilter(CtiUpdateLineFilterBitmapReq& request)
{
    if (!assertLine("updateLineFilter")) return 0;
    printObjectInfo("updateLineFilter", "CtiUpdateLineFilterBitmapReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    // The call object carries the request to the state's handler and the result back. The handlers
    // cast the signal to the filter request, so this operation must be dispatched with no other
    // signal type.
    LineObjectCall c("updateLineFilter", &request);
    dispatch(opUpdateLineFilter, c);
    return c.result;
}

void ServerLine::opening_updateLineFilter(LineObjectCall& c)
{
    c.result = changeFilterWhileOpening(static_cast<CtiUpdateLineFilterBitmapReq&>(*c.signal));
}

void ServerLine::star_updateLineFilter(LineObjectCall& c)
{
    c.result = changeFilter(static_cast<CtiUpdateLineFilterBitmapReq&>(*c.signal));
}

// Handles a filter change outside the opening state. The application gets its answer here unless
// the union is sent; then the answer waits for the station's response in updateLineFilterResp.
uint32_t ServerLine::changeFilter(CtiUpdateLineFilterBitmapReq& request)
{
    ServerOpenedLine* app = openedLine(request.mLineHandle);
    if (!app) {
        answerFilter(request, kUnknownLine);
        printSDLTraceInfo(kArbitrary, "star_updateLineFilter", "couldn't find OpenLine with AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        return 0;
    }
    const LineEventFilterBitmap next = calculateFilter(request);
    // A fresh id before anything is filed or sent under it.
    const uint32_t asyncId = getNextAsyncID();
    uint32_t filed = 0;
    if (linefilter::differs(next, mLineFilter)) {
        // Stored before the checks on the station, so a union that cannot be sent now still goes
        // out with the next openAtRegistrar.
        mLineFilter = next;
        if (admits(opFilterUpdate, "star_updateLineFilter") && !mStationPid.isNull() &&
            mpDeviceLineMgr->zqClust().IsNodeInService(mStationPid.nodeId())) {
            // The record ties asyncId to the application's own request id, which is how the
            // station's response finds its way back.
            fileRequest(CtiUpdateLineFilterBitmapReq::myType.id, *app, request.mAsyncResp, asyncId);
            printSDLTraceInfo(kArbitrary, "star_updateLineFilter", "Sent request to OpenLine with AppLineHandle:%d|%d",
                              request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
            // The union with the application's new filter: its opened line
            // keeps the old one until below, so a recomputed union would
            // send the old one again.
            sendUnion(asyncId);
            // Only this branch leaves a request outstanding, so only here does the caller get an
            // id other than 0.
            filed = asyncId;
        } else {
            // The station cannot be reached now, but the union is kept, so the application is told
            // 0 and has nothing to repeat.
            answerFilter(request, 0);
            printSDLTraceInfo(kArbitrary, "star_updateLineFilter",
                              "FilterBitmap is changed, but line is not in ready state AppLineHandle:%d|%d",
                              request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        }
    } else {
        // The station has nothing new to learn, for instance when the application asks for an
        // event that another one already listens to.
        answerFilter(request, 0);
        printSDLTraceInfo(kArbitrary, "star_updateLineFilter",
                          "FilterBitmap is not changed, Sending Successful response AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
    }
    // Runs in all three branches and only after the union was computed and sent. It takes another
    // id of its own, not asyncId.
    app->updateLineFilter(request, request.mLineFilterBitmap, MmmanService::getNextAsyncID(), mLocalHandle);
    printObjectInfo("star_updateLineFilter", "CtiUpdateLineFilterBitmapReq");
    return filed;
}

// While the open is under way the registrar already has a request with the earlier union. A change
// is therefore only stored and marked, and openedAtRegistrar sends it once the open succeeds.
uint32_t ServerLine::changeFilterWhileOpening(CtiUpdateLineFilterBitmapReq& request)
{
    ServerOpenedLine* app = openedLine(request.mLineHandle);
    if (!app) {
        answerFilter(request, kUnknownLine);
        printSDLTraceError("opening_updateLineFilter", "couldn't find OpenLine with AppLineHandle:%d|%d",
                           request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        return 0;
    }
    const LineEventFilterBitmap next = calculateFilter(request);
    if (linefilter::differs(next, mLineFilter)) {
        // Set only on a real difference, so an open that succeeds without filter changes sends no
        // extra update.
        mFilterUpdateNeeded = true;
        mLineFilter = next;
    }
    getNextAsyncID();
    // The opened line is expected to return false in this state, and only then does the line
    // answer for it.
    if (app->updateLineFilter(request, request.mLineFilterBitmap, MmmanService::getNextAsyncID(), mLocalHandle)) {
        printSDLTraceError("opening_updateLineFilter",
                           "updateLineFilter shouldn't be successful in opening state AppLineHandle:%d|%d",
                           request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        return 0;
    }
    answerFilter(request, 0);
    printSDLTraceInfo(kArbitrary, "opening_updateLineFilter",
                      "Line is not inService, Just updating OpenLine filter  AppLineHandle:%d|%d",
                      request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
    return 0;
}

// Matches the station's answer to its record by id. Records filed for an application are passed to
// its opened line, others are only logged.
void ServerLine::updateLineFilterResp(CtiUpdateLineFilterBitmapRes& answer)
{
    if (!assertLine("updateLineFilterResp")) return;
    printObjectInfo("updateLineFilterResp", "CtiUpdateLineFilterBitmapRes");
    CtiLineRequest record;
    // An id that was not filed, or whose record is already removed, ends here with a trace.
    if (!findRequest(answer.mAsyncResp, record)) {
        printSDLTraceInfo(kArbitrary, "star_updateLineFilterResp", "Could not find seq#%d in mOutstandingLineRequests",
                          answer.mAsyncResp);
        return;
    }
    if (record.isAppHandle()) {
        // The application may have closed its line while the station was working, so the handle is
        // looked up again instead of keeping a pointer.
        if (ServerOpenedLine* app = openedLine(record.getAppLineHandle())) {
            app->updateLineFilterResp(answer, record);
            printSDLTraceInfo(kArbitrary, "star_updateLineFilterResp", "Sent request to OpenLine with AppLineHandle:%d|%d",
                              record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId);
        } else {
            printSDLTraceInfo(kArbitrary, "star_updateLineFilterResp", "Could not find OpenLine %d|%d in mOpenedLines",
                              record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId);
        }
    } else {
        printSDLTraceInfo(kArbitrary, "star_updateLineFilterResp",
                          "Succefully updated filter, request was sent locally from Line with LineHandle %d|%d",
                          mLocalHandle.mCtiHandlerId, mLocalHandle.mApiLineId);
    }
    // Reached whether or not the opened line still exists, so a found record does not outlive its
    // answer.
    cleanupOutStandingRequest(answer.mSenderPid, answer.mAsyncResp);
}

// ---------------------------------------------------------------- auto-accept

uint32_t ServerLine::updateLineAutoAccept(CtiLineUpdateAutoAcceptCallStatusReq& request)
{
    if (!assertLine("updateLineAutoAccept")) return 0;
    printObjectInfo("updateLineAutoAccept", "CtiLineUpdateAutoAcceptCallStatusReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    // In the two states without service the opened line is out of service:
    // the change is kept and answered like any out-of-service change.
    uint32_t id = 0;
    // The lambda writes id by reference, so it stays 0 if the change does not run or files
    // nothing.
    runIn(opUpdateAutoAccept, "updateLineAutoAccept", [&] { id = changeAutoAccept(request); });
    return id;
}

// The line accepts automatically as long as one application wants it. The opened line decides
// whether it is in service, and that chooses between keeping the change, answering at once and
// asking the station.
uint32_t ServerLine::changeAutoAccept(CtiLineUpdateAutoAcceptCallStatusReq& request)
{
    // The status is a parameter because refusals and out-of-service changes echo what was asked,
    // while the unchanged case reports the union.
    auto answer = [&](uint32_t result, uint32_t status) {
        mProcess->output(CtiLineUpdateAutoAcceptCallStatusRes(result, request.mLineHandle,
                                                              static_cast<CtiAutoAcceptCallStatus>(status),
                                                              request.mAsyncResp),
                         request.mSenderPid, kNormalPriority);
    };
    ServerOpenedLine* app = openedLine(request.mLineHandle);
    if (!app) {
        answer(kUnknownLine, request.mAutoAcceptCallStatus);
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAccept", "couldn't find OpenLine with AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        return 0;
    }
    // Refused before any field is written, so an intercom line keeps its status.
    if (mDnUsage == kIntercomUsage) {
        answer(kIntercomRule, request.mAutoAcceptCallStatus);
        return 0;
    }
    // Read before the opened line receives the request, which may change this field.
    const uint32_t old = app->mAutoAcceptCallStatus;
    uint32_t status = request.mAutoAcceptCallStatus == CtiAutoAccept_On ? 1 : 0;
    for (const auto& [handle, other] : mOpenedLines)
        if (!(handle == request.mLineHandle) && static_cast<const ServerOpenedLine&>(*other).mAutoAcceptCallStatus == 1)
            status = 1;
    // Kept for the open request to the registrar, even when nothing goes to the station below.
    mAutoAcceptCallStatus = status;
    uint32_t filed = 0;
    if (!app->updateLineAutoAccept(request)) {
        // Marks the opened line as having a change the station has not been told of.
        app->mAutoAcceptUpdateNeeded = true;
        answer(0, request.mAutoAcceptCallStatus);
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAccept",
                          "Line is not inService, Just updating OpenLine filter  AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
    } else if (status == old) {
        // If A has 1 and asks for off while B also has 1, status and old are both 1: nothing is
        // sent and A is told 1, not the off it asked for.
        answer(0, status);
    } else {
        const uint32_t asyncId = getNextAsyncID();
        // Names the line by its local handle and carries the union, since the station deals with
        // the line and not with each application.
        mProcess->output(CtiLineUpdateAutoAcceptCallStatusReq(mProcess->processId(), mLocalHandle,
                                                              static_cast<CtiAutoAcceptCallStatus>(status), asyncId),
                         mStationPid, kNormalPriority);
        fileRequest(CtiLineUpdateAutoAcceptCallStatusReq::myType.id, *app, request.mAsyncResp, asyncId);
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAccept", "Sent request to OpenLine with AppLineHandle:%d|%d",
                          request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId);
        filed = asyncId;
    }
    printObjectInfo("star_updateLineAutoAccept", "CtiLineUpdateAutoAcceptCallStatusReq");
    return filed;
}

void ServerLine::updateLineAutoAcceptResp(CtiLineUpdateAutoAcceptCallStatusRes& answer)
{
    if (!assertLine("updateLineAutoAcceptResp")) return;
    printObjectInfo("updateLineAutoAcceptResp", "CtiLineUpdateAutoAcceptCallStatusRes");
    CtiLineRequest record;
    if (!findRequest(answer.mAsyncResp, record)) {
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAcceptResp", "Could not find seq#%d in mOutstandingLineRequests",
                          answer.mAsyncResp);
        return;
    }
    // The handle comes from the record, since the station's answer concerns the line and the
    // request was one application's.
    if (ServerOpenedLine* app = openedLine(record.getAppLineHandle())) {
        app->updateLineAutoAcceptResp(answer, record);
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAcceptResp", "Sent request to OpenLine with AppLineHandle:%d|%d",
                          record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId);
    } else {
        printSDLTraceInfo(kArbitrary, "star_updateLineAutoAcceptResp", "Could not find OpenLine %d|%d in mOpenedLines",
                          record.getAppLineHandle().mCtiHandlerId, record.getAppLineHandle().mApiLineId);
    }
    // Removes the record even when the application has gone.
    cleanupOutStandingRequest(answer.mSenderPid, answer.mAsyncResp);
}

void ServerLine::autoAcceptChangeNotify(CtiLineAutoAcceptCallStatusChangeNotify& notice)
{
    if (!assertLine("autoAcceptChangeNotify")) return;
    printObjectInfo("autoAcceptChangeNotify", "CtiLineAutoAcceptCallStatusChangeNotify");
    runIn(opAutoAcceptChangeNotify, "autoAcceptChangeNotify", [&] {
        // Each opened line hears the change, whichever application caused it, because they all
        // share the line's one status.
        for (auto& [handle, app] : mOpenedLines) {
            static_cast<ServerOpenedLine&>(*app).autoAcceptChangeNotify(notice);
            printSDLTraceInfo(kArbitrary, "star_autoAcceptChangeNotify",
                              "Sending CtiLineAutoAcceptCallStatusChangeNotify to OpenedLine with AppLineHandle=%d|%d",
                              handle.mCtiHandlerId, handle.mApiLineId);
        }
    });
}
