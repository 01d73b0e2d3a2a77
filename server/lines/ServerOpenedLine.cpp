/*
 * Keeps one application's hold on a line: who the client is, which events it wants, and whether
 * the line is in service. An open copies the request and leaves the line out of service; inService
 * then stores the station's process, tells the client and, where needed, asks the station for a
 * snapshot of calls. The answers and notices rewritten here for the client carry mAppLineHandle,
 * the handle made in the constructor. Signals, traces and alarms go out through mpDeviceLineMgr,
 * so none leaves the object without a manager.
 */
#include "server/lines/ServerOpenedLine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/lines/LineTrace.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"

namespace linefilter {

// Sets in into the bits of from and clears none, so repeated calls build a union: {1, 3} with {3,
// 5} gives {1, 3, 5}.
void orInto(LineEventFilterBitmap& into, const LineEventFilterBitmap& from)
{
    for (size_t b = 0; b < LINE_EVENT_FILTER_Maximum; ++b)
        if (from.test(b)) into.set(b);
}

bool differs(const LineEventFilterBitmap& a, const LineEventFilterBitmap& b)
{
    for (size_t i = 0; i < LINE_EVENT_FILTER_Maximum; ++i)
        if (a.test(i) != b.test(i)) return true;
    return false;
}

}  // namespace linefilter

namespace {

constexpr uint32_t kNoExistingCall = 0x8CCC00C8;

}  // namespace

// The state's number is the index, so the texts must stay in the order of the openedLineState
// values. 2 gives "inService"; 4 or more gives "unknown" instead of reading past the array.
const char* ServerOpenedLine::stateText(uint32_t state)
{
    static const char* const kTexts[] = {"start", "outOfService", "inService", "stopping"};
    return state < 4 ? kTexts[state] : "unknown";
}

// A null manager is accepted: the object is then in the start state but gets no new handle, and no
// line handle id is used up.
ServerOpenedLine::ServerOpenedLine(DeviceLineMgrServices* mgr)
{
    mpDeviceLineMgr = mgr;
    mState = openedLineState_start;
    if (mgr) mAppLineHandle = CCtiApiLineHandle(mgr->process().processId().nodeId(), MmmanService::getNextLineHandleId());
}

// Operations test this first, which is why inService and updateLineFilter can use mpDeviceLineMgr
// without a further check. The argument is not used.
bool ServerOpenedLine::assertOpenedLine(const char*) { return mpDeviceLineMgr != nullptr; }

bool ServerOpenedLine::knowsCall(const CCtiApiCallHandle& callHandle) const
{
    return mCallHandleToCtiCallInfo.contains(callHandle);
}

void ServerOpenedLine::send(const SdlSignal& signal, const SdlProcessId& to)
{
    if (mpDeviceLineMgr) mpDeviceLineMgr->process().output(signal, to, kNormalPriority);
}

// Handing on passes the client the signal itself and saves a copy, so it needs both conditions:
// this line is the last to hear the event, and no earlier signal of the manager still waits, which
// this one could overtake. A caller should not count on the event after this returns.
void ServerOpenedLine::sendEvent(SdlSignal& event)
{
    if (!mpDeviceLineMgr) return;
    // The runtime hands on only the signal being handled; any other goes as a
    // copy, as does every signal while the manager's earlier ones wait.
    if (mLastToHear && mpDeviceLineMgr->handsOnAtOnce())
        mpDeviceLineMgr->process().handOn(event, mClientPid, kNormalPriority);
    else
        mpDeviceLineMgr->process().output(event, mClientPid, kNormalPriority);
}

void ServerOpenedLine::raise(const char* name, std::vector<AlarmValue> values)
{
    if (mpDeviceLineMgr) mpDeviceLineMgr->raiseAlarm(name, std::move(values));
}

// ---------------------------------------------------------------- open and service

void ServerOpenedLine::openLine(CtiLineOpenLineReq& request, uint32_t deviceType)
{
    // Nothing is taken from the request until admits agrees, so a refused open leaves the former
    // filter, client and settings in place.
    if (!assertOpenedLine("openLine")) return;
    printObjectInfo("openLine", "CtiLineOpenLineReq");
    if (!admits(opOpenLine, "openLine")) return;
    mLineFilter = request.mLineFilterBitmap;
    mClientPid = request.mCtiInterface;
    mTimeout = request.mRequestTimeout;
    mDeviceType = deviceType;
    mLinePatt = request.mLinePatt;
    const size_t chars = std::min(request.mLinePartition.length(), kPartitionChars);
    mLinePartition.set(request.mLinePartition.c_str(), static_cast<unsigned>(chars));
    mAutoAcceptCallStatus = request.mAutoAcceptCallStatus;
    // Opened does not yet mean usable: the line stays out of service until inService learns the
    // station's process.
    mState = openedLineState_outOfService;
    printSDLTraceInfo(linetrace::kArbitrary, "start_openLine",
                      "OpenedLine App%d|%d - start_openLine, Filter=%s CTIHandler=%d StationPid =%d|%d|%d Timeout=%d "
                      "AutoAccept=%d",
                      request.mLineHandle.mCtiHandlerId, request.mLineHandle.mApiLineId, mLineFilter.text().c_str(),
                      mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                      mTimeout, mAutoAcceptCallStatus);
}

void ServerOpenedLine::inService(CtiLineInServiceNotify& notice, const SdlProcessId& stationPid,
                                 const CCtiApiLineHandle& localHandle, uint32_t asyncId, CtiApiPatternUsage usage)
{
    // The client's notice goes out before the station is asked for calls, so the client hears of
    // the service ahead of what the snapshot brings. No filter bit is tested for this notice.
    if (!assertOpenedLine("inService")) return;
    printObjectInfo("inService", "CtiLineInServiceNotify");
    if (!admits(opInService, "inService")) return;
    mStationPid = stationPid;
    mDnUsage = usage;
    notice.lineHandle = mAppLineHandle;
    send(notice, mClientPid);
    printSDLTraceInfo(linetrace::kArbitrary, "outOfService_inService",
                      "OpenedLine AppHandle %d|%d- outOfService_inService, Filter=%s CTIHandler=%d StationPid "
                      "=%d|%d|%d Timeout=%d",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, mLineFilter.text().c_str(),
                      mClientPid.instance(), mStationPid.nodeId(), mStationPid.appId(), mStationPid.instance(),
                      mTimeout);
    mState = openedLineState_inService;
    // Collects what to ask for as bits of one request. A filter with both events gives
    // kExistingCalls | kParkedCalls; a filter with neither gives 0, unless calls were held over an
    // outage.
    uint32_t kind = 0;
    if (mLineFilter.test(LINE_EVENT_FILTER_ExistingCallEvent)) kind |= CtiExistingCallEventReq::kExistingCalls;
    if (mLineFilter.test(LINE_EVENT_FILTER_LineParkStatusEvent)) kind |= CtiExistingCallEventReq::kParkedCalls;
    // The calls held over the outage are settled by the node's snapshot,
    // whatever the application's filter asks.
    mOutageSnapshotOpen = !mSeldom.get().mHeldOverOutage.empty();
    if (mOutageSnapshotOpen) kind |= CtiExistingCallEventReq::kExistingCalls;
    // With nothing to ask, no answer will come to end the snapshot, so it is ended at once.
    if (kind == 0) {
        snapshotEnded();
        return;
    }
    CtiExistingCallEventReq snapshot(mpDeviceLineMgr->process().processId(), localHandle, asyncId, mAppLineHandle, true,
                                     kind);
    send(snapshot, mStationPid);
}

void ServerOpenedLine::existingCallEventRes(CtiExistingCallEventRes& answer)
{
    if (!assertOpenedLine("existingCallEventRes")) return;
    printObjectInfo("existingCallEventRes", "CtiExistingCallEventRes");
    if (!admits(opSnapshotAnswer, "existingCallEventRes")) return;
    if (answer.mResult == 0) {
        printSDLTraceInfo(linetrace::kArbitrary, "existingCallEventRes",
                          "Request success events to follow for AppLineHandle:%d|%d",
                          answer.routingHandle.mCtiHandlerId, answer.routingHandle.mApiLineId);
        return;
    }
    if (answer.mResult == kNoExistingCall) {
        printSDLTraceInfo(linetrace::kArbitrary, "existingCallEventRes",
                          " No existing call on this line :%d , Reason = %x", mAppLineHandle.mApiLineId, answer.mResult);
        snapshotEnded();
        return;
    }
    printSDLTraceError("existingCallEventRes", "Request failed sending the completed event to AppLineHandle:%d|%d",
                       mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId);
    // A refused snapshot says nothing of the held calls: the hold time settles them.
    mOutageSnapshotOpen = false;
    // The client still gets its completed event after a failure, if its filter asks for it, so it
    // need not go on waiting for calls.
    existingCallCompletedEvent();
}

void ServerOpenedLine::existingCallCompletedEvent()
{
    if (!mLineFilter.test(LINE_EVENT_FILTER_ExistingCallCompletedEvent)) return;
    CtiExistingCallCompletedNotify done;
    done.mLineHandle = mAppLineHandle;
    send(done, mClientPid);
    printObjectInfo("existingCallCompletedEvent", "CIA - 67 completed event is sent");
}

// ---------------------------------------------------------------- filter and auto-accept

bool ServerOpenedLine::updateLineFilter(const CtiUpdateLineFilterBitmapReq&, const LineEventFilterBitmap& filter,
                                        uint32_t snapshotId, const CCtiApiLineHandle& localHandle)
{
    // Compares the old filter with the new one, so the snapshot asks just for what is newly
    // switched on. Going from existing calls alone to existing calls plus park status, kind is
    // kParkedCalls and the known calls are kept. False means no manager or not admitted; true
    // covers both a snapshot sent and nothing to ask.
    if (!assertOpenedLine("updateLineFilter")) return false;
    uint32_t kind = 0;
    if (!mLineFilter.test(LINE_EVENT_FILTER_ExistingCallEvent) && filter.test(LINE_EVENT_FILTER_ExistingCallEvent)) {
        // The snapshot will report the calls afresh, so the earlier entries must not make them
        // look known.
        mCallHandleToCtiCallInfo.clear();
        kind |= CtiExistingCallEventReq::kExistingCalls;
    }
    if (!mLineFilter.test(LINE_EVENT_FILTER_LineParkStatusEvent) && filter.test(LINE_EVENT_FILTER_LineParkStatusEvent))
        kind |= CtiExistingCallEventReq::kParkedCalls;
    // Stored after the comparisons, which need the old filter, and before admits, so the new
    // filter stands even when this returns false.
    mLineFilter = filter;
    if (!admits(opFilterChange, "updateLineFilter")) return false;
    if (kind == 0) {
        existingCallCompletedEvent();
        return true;
    }
    CtiExistingCallEventReq snapshot(mpDeviceLineMgr->process().processId(), localHandle, snapshotId, mAppLineHandle,
                                     true, kind);
    send(snapshot, mStationPid);
    return true;
}

void ServerOpenedLine::updateLineFilterResp(const CtiUpdateLineFilterBitmapRes& answer, const CtiLineRequest& record)
{
    if (!assertOpenedLine("updateLineFilterResp") || record.getAppRequestId() == 0) return;
    // The station's answer is const, so a copy is rewritten with the client's own request id,
    // handle and filter. With an application request id of 12, mAsyncResp goes out as 12, whatever
    // the answer held.
    CtiUpdateLineFilterBitmapRes out(answer);
    out.mAsyncResp = record.getAppRequestId();
    out.mLineHandle = mAppLineHandle;
    out.mLineFilterBitmap = mLineFilter;
    send(out, mClientPid);
}

bool ServerOpenedLine::updateLineAutoAccept(const CtiLineUpdateAutoAcceptCallStatusReq& request)
{
    if (!assertOpenedLine("updateLineAutoAccept")) return false;
    mAutoAcceptCallStatus = request.mAutoAcceptCallStatus;
    return admits(opAutoAcceptChange, "updateLineAutoAccept");
}

void ServerOpenedLine::updateLineAutoAcceptResp(const CtiLineUpdateAutoAcceptCallStatusRes& answer,
                                                const CtiLineRequest& record)
{
    // Works as updateLineFilterResp does, and reports mAutoAcceptCallStatus as it is now, which
    // can be newer than the value this answer's request carried.
    if (!assertOpenedLine("updateLineAutoAcceptResp") || record.getAppRequestId() == 0) return;
    CtiLineUpdateAutoAcceptCallStatusRes out(answer);
    out.mAsyncResp = record.getAppRequestId();
    out.mLineHandle = mAppLineHandle;
    out.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(mAutoAcceptCallStatus);
    send(out, mClientPid);
}

void ServerOpenedLine::autoAcceptChangeNotify(CtiLineAutoAcceptCallStatusChangeNotify& notice)
{
    if (!assertOpenedLine("autoAcceptChangeNotify")) return;
    deliver(notice, &CtiLineAutoAcceptCallStatusChangeNotify::mLineHandle);
}

// ---------------------------------------------------------------- leaving

void ServerOpenedLine::outofService(CtiLineOutOfServiceNotify& notice)
{
    if (!assertOpenedLine("outofService")) return;
    printObjectInfo("outofService", "CtiLineOutOfServiceNotify");
    // Done before the notice goes out and the state changes. inService later looks at
    // mHeldOverOutage to decide whether a snapshot must settle held calls.
    holdCallsOverOutage();
    deliver(notice, &CtiLineOutOfServiceNotify::lineHandle);
    mState = openedLineState_outOfService;
    // made() is null when the seldom-used tables do not exist, and then there are no pending speed
    // dial changes to drop.
    if (SeldomTables* t = mSeldom.made()) t->mPendingChangeSpeeddialReq.clear();
}

void ServerOpenedLine::closeNotify(CtiLineCloseNotify& notice, const CCtiApiDeviceName& deviceName)
{
    if (!assertOpenedLine("closeNotify")) return;
    printObjectInfo("closeNotify", "CtiLineCloseNotify");
    // The filter decides about the notice alone; the alarm below is raised either way, and mState
    // is not set here.
    if (mLineFilter.test(LINE_EVENT_FILTER_LineCloseEvent)) deliver(notice, &CtiLineCloseNotify::lineHandle);
    raise("CtiLineClosed", {AlarmValue("Reason", static_cast<int>(notice.closeReason)),
                            AlarmValue("DeviceName", deviceName.c_str()),
                            AlarmValue("CTIconnectionId", static_cast<long>(mClientPid.instance())),
                            AlarmValue("Partition", mLinePartition.c_str()), AlarmValue("DirNum", mLinePatt.c_str())});
    printSDLTraceInfo(linetrace::kArbitrary, "closeNotify", "OpenedLine App%d|%d- closeNotify state = %d - event sent",
                      mAppLineHandle.mCtiHandlerId, mAppLineHandle.mApiLineId, mState);
}

bool ServerOpenedLine::closeLine(const CCtiApiDeviceName& deviceName, uint32_t closeReason)
{
    // No signal goes to the client from here, just an alarm and a trace. The result is true even
    // without a manager, so a caller can count the line as closed.
    if (!assertOpenedLine("closeLine")) return true;
    raise("CtiLineClosed", {AlarmValue("Reason", static_cast<int>(closeReason)),
                            AlarmValue("DeviceName", deviceName.c_str()),
                            AlarmValue("CTIconnectionId", static_cast<long>(mClientPid.instance())),
                            AlarmValue("Partition", mLinePartition.c_str()), AlarmValue("DirNum", mLinePatt.c_str())});
    printSDLTraceInfo(linetrace::kArbitrary, "closeLine", "Line App%d|%d state=%d", mAppLineHandle.mCtiHandlerId,
                      mAppLineHandle.mApiLineId, mState);
    return true;
}

// ---------------------------------------------------------------- small helpers

uint32_t ServerOpenedLine::getCTIError(uint32_t index)
{
    if (index <= 1) return 0;
    return index == 2 ? 0x8CCC0034 : 0x8CCC003C;
}

void ServerOpenedLine::convertScmStringToStdString(const std::string& first, const std::string& second,
                                                   std::string& out)
{
    // Builds "first:second", so "2001" and "PT" give "2001:PT". out is overwritten before second
    // is read, so those two must not be the same string.
    out.assign(first, 0, std::min(first.size(), kJoinedChars));
    if (second.empty() || out.size() >= kJoinedChars) return;
    out += ':';
    // out was shorter than kJoinedChars before the colon, so the subtraction cannot go below zero.
    // With one place left, the colon takes it and nothing is appended.
    out.append(second, 0, std::min({second.size(), kPartitionChars, kJoinedChars - out.size()}));
}

// ---------------------------------------------------------------- traces

std::string ServerOpenedLine::label() const
{
    char text[48];
    std::snprintf(text, sizeof text, "OpenedLine(%lu)", static_cast<unsigned long>(mAppLineHandle.mApiLineId));
    return text;
}

std::string ServerOpenedLine::suffix() const
{
    char text[96];
    const SeldomTables& t = mSeldom.get();
    // The first count's table is the session's and the redirects' own: an
    // opened line holds none.
    std::snprintf(text, sizeof text, ":: OLT1=0, OLT2=%d, OLT3=%d, OLT4=%d", static_cast<int>(t.mPendingCFwdReq.size()),
                  static_cast<int>(t.mDaResP.size()), static_cast<int>(t.mRedirectedCalls.size()));
    return text;
}

void ServerOpenedLine::printObjectInfo(const char* operation, const char* signalName)
{
    // The manager is tested first because the level test needs its process; nothing is formatted
    // when the level is off.
    if (!mpDeviceLineMgr || !linetrace::enabled(&mpDeviceLineMgr->process(), linetrace::kEntryExit)) return;
    char text[2049];
    std::snprintf(text, sizeof text,
                  "[OpenedLine(%lu)::%s]  [CTI-APP]     (Signal=%s State=%s AppLH: ctiHandlerId=%lu|LineID=%lu",
                  static_cast<unsigned long>(mAppLineHandle.mApiLineId), operation, signalName,
                  stateText(mState), static_cast<unsigned long>(mAppLineHandle.mCtiHandlerId),
                  static_cast<unsigned long>(mAppLineHandle.mApiLineId));
    linetrace::plain(mpDeviceLineMgr->process(), text);
}

void ServerOpenedLine::printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...)
{
    // The level test comes before label and suffix build their strings. The caller's arguments are
    // evaluated anyway, such as the filter text in openLine, and must match format as in printf.
    if (!mpDeviceLineMgr || !linetrace::enabled(&mpDeviceLineMgr->process(), level)) return;
    va_list args;
    va_start(args, format);
    linetrace::info(mpDeviceLineMgr->process(), level, label(), operation, suffix(), format, args);
    va_end(args);
}

void ServerOpenedLine::printSDLTraceError(const char* operation, const char* format, ...)
{
    // No level is tested here, so an error is passed on whenever there is a manager.
    if (!mpDeviceLineMgr) return;
    va_list args;
    va_start(args, format);
    linetrace::error(mpDeviceLineMgr->process(), label(), operation, suffix(), format, args);
    va_end(args);
}
