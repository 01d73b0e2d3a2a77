// Line requests that are not calls, their answers, the line events and the
// database's line notices, and the two timers the manager routes to lines
// and devices.

#include "server/devicelinemgr/DeviceLineMgrRelay.h"

#include <cstdio>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStationLine.h"

namespace {

constexpr uint32_t kDbTraceMask = 0x0FFFFFFF;
constexpr uint32_t kAutoAcceptRefused = 1;

int w0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }

// The answer a request gets when its line is not open, but for the result.
CtiLineChangeIntercomSpeeddialRes failureOf(const CtiLineChangeIntercomSpeeddialReq& r)
{
    CtiLineChangeIntercomSpeeddialRes a;
    a.mAsyncResp = r.mAsyncResp;
    a.mCtiInterface = r.mCtiInterface;
    a.mLineHandle = r.mAppLineHandle;
    return a;
}

CtiLineUpdateAutoAcceptCallStatusRes failureOf(const CtiLineUpdateAutoAcceptCallStatusReq& r)
{
    CtiLineUpdateAutoAcceptCallStatusRes a;
    a.mLineHandle = r.mLineHandle;
    a.mAutoAcceptCallStatus = r.mAutoAcceptCallStatus;
    a.mAsyncResp = r.mAsyncResp;
    return a;
}

}  // namespace

// ------------------------------------------------------------ the shared steps

Line* ProcessCTIDeviceLineMgr::requestLine(const CCtiApiLineHandle& appHandle, CCtiApiLineHandle& local,
                                           SdlSignal& failure, uint32_t& failureResult, const SdlProcessId& sender,
                                           const char* handler)
{
    auto it = mLines.end();
    if (mAppLineHandleToLocalLineHandle.findValue(appHandle, local)) it = mLines.find(local);
    if (it != mLines.end()) return it->second.get();
    failureResult = CTIERR_ILLEGAL_HANDLE;
    output(failure, sender, kNormalPriority);
    printSDLTraceError(handler, "Could not find OpenedLine AppLineHandle=%d|%d in mAppLineHandleToLocalLineHandle",
                       w0(appHandle), w1(appHandle));
    return nullptr;
}

Line* ProcessCTIDeviceLineMgr::answerLine(uint32_t asyncId, CCtiApiLineHandle& local, const char* handler)
{
    if (mSequenceNumberToLocalLineHandle.findValue(asyncId, local)) {
        auto it = mLines.find(local);
        if (it != mLines.end()) {
            mSequenceNumberToLocalLineHandle.erase(asyncId);
            return it->second.get();
        }
    }
    printSDLTraceError(handler, "Could not find Seq#=%d", static_cast<int>(asyncId));
    return nullptr;
}

Line* ProcessCTIDeviceLineMgr::openLineOf(const CCtiApiLineHandle& local)
{
    auto it = mLines.find(local);
    return it == mLines.end() ? nullptr : it->second.get();
}

// ------------------------------------------------------------ requests


// The line requests that differ only in their fields: X(request, answer,
// the call on the line, copied fields, whether a 0 is kept, trace).
#define DLM_LINE_REQUEST_ROWS(X)                                                                                  \
    X(CtiUpdateLineFilterBitmapReq, CtiUpdateLineFilterBitmapRes, line.updateLineFilter(r), kFailLine | kFailAsync, \
      false, "updateLineFilter request sent: LocalLineHandle: %d|%d, Seq#=%d")                                    \
    X(CtiLineSetForwardReq, CtiLineSetForwardRes, line.setCFWD(r, mZqClust), kFailAsync | kFailLine, true,        \
      "setCFWD request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                    \
    X(CtiLineSetMessageWaitingReq, CtiLineSetMessageWaitingRes, line.setMWI(r, mZqClust), kFailAsync | kFailLine,  \
      true, "setMWI request sent: LocalLineHandle: %d|%d, Seq#=%d")                                               \
    X(CtiLineRingerReq, CtiLineRingerResp, line.setRinger(r), kFailAsync | kFailLine, true,                       \
      "setRinger request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                  \
    X(CtiLineInfoReq, CtiLineInfoRes, line.lineInfo(r), kFailAsync | kFailLine, true,                             \
      "lineInfo request sent: LocalLineHandle: %d|%d, Seq#=%d")                                                   \
    X(CtiLineCreatePersistentConnectionReq, CtiLineCreatePersistentConnectionRes,                                 \
      line.createPersistentConnection(r, getDERForLine(r.mLineHandle)), kFailAsync | kFailCti | kFailLine, true,  \
      "createPersistentConnection request sent: LocalLineHandle: %d|%d Seq#=%d")                                  \
    X(CtiLineDisconnectPersistentConnectionReq, CtiLineDisconnectPersistentConnectionRes,                         \
      line.disconnectPersistentConnection(r, getDERForLine(r.mLineHandle)),                                       \
      kFailAsync | kFailCall | kFailLine | kFailCti, true,                                                        \
      "disconnectPersistentConnection request sent: LocalLineHandle: %d|%d, Seq#=%d")

#define DLM_LINE_REQUEST(Request, Answer, Call, Fields, KeepZero, Trace)                                        \
    void ProcessCTIDeviceLineMgr::ready_##Request(SdlSignal& s)                                               \
    {                                                                                                         \
        relayToLine<Request, Answer, Fields, KeepZero>(                                                       \
            static_cast<Request&>(s), [&](Line& line, Request& r) { return Call; }, CTIERR_ILLEGAL_HANDLE, Trace, \
            "ready_" #Request);                                                                               \
    }
DLM_LINE_REQUEST_ROWS(DLM_LINE_REQUEST)
#undef DLM_LINE_REQUEST

void ProcessCTIDeviceLineMgr::ready_CtiLineGetForwardInfoReq(SdlSignal& s)
{
    auto& r = static_cast<CtiLineGetForwardInfoReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineGetForwardInfoReq";
    CtiLineGetForwardInfoRes failure;
    failure.mAsyncResp = r.mAsyncResp;
    failure.mlength = 0;
    failure.mLineHandle = r.mLineHandle;
    CCtiApiLineHandle local;
    Line* line = requestLine(r.mLineHandle, local, failure, failure.mResult, r.mSenderPid, kOp);
    if (!line) return;
    line->getCFWDInfo(r);
    printSDLTraceInfo(kLevelArbitrary, kOp, "getCFWDInfo request sent: LocalLineHandle: %d|%d, Seq#=%d", w0(local),
                      w1(local), static_cast<int>(r.mAsyncResp));
}





void ProcessCTIDeviceLineMgr::ready_CtiLineChangeIntercomSpeeddialReq(SdlSignal& s)
{
    auto& r = static_cast<CtiLineChangeIntercomSpeeddialReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineChangeIntercomSpeeddialReq";
    CtiLineChangeIntercomSpeeddialRes failure = failureOf(r);
    CCtiApiLineHandle local;
    Line* line = requestLine(r.mAppLineHandle, local, failure, failure.mResult, r.mSenderPid, kOp);
    if (!line) return;
    r.mLocalLineHandle = local;
    const uint32_t id = line->changeIntercomSpeeddialReq(r, mZqClust);
    if (id == 0) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "ChangeIntercomSpeeddial request NOT sent: LocalLineHandle: %d|%d Seq#=%d",
                          w0(local), w1(local), 0);
        return;
    }
    mSequenceNumberToLocalLineHandle[id] = local;
    printSDLTraceInfo(kLevelArbitrary, kOp, "ChangeIntercomSpeeddial request sent: LocalLineHandle: %d|%d Seq#=%d",
                      w0(local), w1(local), static_cast<int>(id));
}

void ProcessCTIDeviceLineMgr::ready_CtiLineUpdateAutoAcceptCallStatusReq(SdlSignal& s)
{
    auto& r = static_cast<CtiLineUpdateAutoAcceptCallStatusReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineUpdateAutoAcceptCallStatusReq";
    CtiLineUpdateAutoAcceptCallStatusRes failure = failureOf(r);
    CCtiApiLineHandle local;
    Line* line = requestLine(r.mLineHandle, local, failure, failure.mResult, r.mSenderPid, kOp);
    if (!line) return;
    // Only a line all of whose devices are CTI ports or route points.
    for (const auto& [key, handle] : mDeviceLineIdToLocalLineHandle) {
        if (!(handle == local)) continue;
        DeviceEventRouter* router = findDeviceEventRouter(key.mDeviceName);
        if (!router) continue;
        DbDeviceInfoStatic info;
        router->getDeviceInfoStatic(info);
        if (info.mDeviceType == DeviceTapiPort || info.mDeviceType == DeviceTapiRoutePoint) continue;
        CtiLineUpdateAutoAcceptCallStatusRes refusal;
        refusal.mResult = CTIERR_COMMAND_NOT_IMPLEMENTED_ON_DEVICE;
        refusal.mLineHandle = r.mLineHandle;
        refusal.mAsyncResp = r.mAsyncResp;
        refusal.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(kAutoAcceptRefused);
        output(refusal, r.mSenderPid, kNormalPriority);
        printSDLTraceError(kOp, "Can change AutoAcceptStatus only for CTI Device");
        return;
    }
    const uint32_t id = line->updateLineAutoAccept(r);
    if (id != 0) mSequenceNumberToLocalLineHandle[id] = local;
    printSDLTraceInfo(kLevelArbitrary, kOp, "updateLineAutoAccept request sent: LocalLineHandle: %d|%d, Seq#=%d",
                      w0(local), w1(local), static_cast<int>(id));
}



// ------------------------------------------------------------ answers

void ProcessCTIDeviceLineMgr::ready_CtiUpdateLineFilterBitmapRes(SdlSignal& s)
{
    auto& a = static_cast<CtiUpdateLineFilterBitmapRes&>(s);
    static constexpr const char* kOp = "ready_CtiUpdateLineFilterBitmapRes";
    const CCtiApiLineHandle local = a.mLineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(kOp, "Could not find Seq#=%d", static_cast<int>(a.mAsyncResp));
        return;
    }
    mSequenceNumberToLocalLineHandle.erase(a.mAsyncResp);
    line->updateLineFilterResp(a);
    printSDLTraceInfo(kLevelArbitrary, kOp, "updateLineFilterResponse sent: LocalLineHandle: %d|%d, Seq#=%d",
                      w0(local), w1(local), static_cast<int>(a.mAsyncResp));
}

// An answer found by its sequence number goes to its line's operation.
#define DLM_LINE_ANSWER_BY_NUMBER(Answer, Operation, Text)                                                   \
    void ProcessCTIDeviceLineMgr::ready_##Answer(SdlSignal& s)                                               \
    {                                                                                                        \
        relayCallAnswer(                                                                                     \
            static_cast<Answer&>(s), [](Line& line, Answer& a) { line.Operation(a); },                      \
            Text " sent: LocalLineHandle: %d|%d, Seq#=%d", "ready_" #Answer);                                \
    }

DLM_LINE_ANSWER_BY_NUMBER(CtiLineRingerResp, setRingerResp, "setRingerResponse")
DLM_LINE_ANSWER_BY_NUMBER(CtiLineInfoRes, lineInfoResp, "lineInfoResponse")
DLM_LINE_ANSWER_BY_NUMBER(CtiLineChangeIntercomSpeeddialRes, changeIntercomSpeeddialRes,
                          "CtiLineChangeIntercomSpeeddialRes")
DLM_LINE_ANSWER_BY_NUMBER(CtiLineUpdateAutoAcceptCallStatusRes, updateLineAutoAcceptResp,
                          "updateLineAutoAcceptResponse")
DLM_LINE_ANSWER_BY_NUMBER(CtiLineCreatePersistentConnectionRes, createPersistentConnectionResp,
                          "initiateCreatePersistentConnectionResponse")
DLM_LINE_ANSWER_BY_NUMBER(CtiLineDisconnectPersistentConnectionRes, disconnectPersistentConnectionResp,
                          "disconnectPersistentConnectionResponse")

#undef DLM_LINE_ANSWER_BY_NUMBER

// ------------------------------------------------------------ events

// An event for a local line handle goes to that line; sentText null: no
// trace when it does.
#define DLM_LINE_EVENT(Event, Field, Operation, SentText, MissingText)                                       \
    void ProcessCTIDeviceLineMgr::ready_##Event(SdlSignal& s)                                                \
    {                                                                                                        \
        auto& e = static_cast<Event&>(s);                                                                    \
        static constexpr const char* kOp = "ready_" #Event;                                                  \
        const CCtiApiLineHandle local = e.Field;                                                             \
        Line* line = openLineOf(local);                                                                      \
        if (!line) {                                                                                         \
            printSDLTraceError(kOp, MissingText, w0(local), w1(local));                                      \
            return;                                                                                          \
        }                                                                                                    \
        line->Operation(e);                                                                                  \
        if (SentText[0]) printSDLTraceInfo(kLevelArbitrary, kOp, SentText "%d|%d", w0(local), w1(local));    \
    }

DLM_LINE_EVENT(CtiLineInServiceNotify, lineHandle, inServiceNotify,
               "ProcessCTIDeviceLineMgr::ready_CtiLineInServiceNotify: CtiLineInServiceNotify sent to line: "
               "LocalLineHandle: ",
               "ProcessCTIDeviceLineMgr::ready_CtiLineInServiceNotify: Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiLineOutOfServiceNotify, lineHandle, outOfServiceNotify,
               "ProcessCTIDeviceLineMgr::ready_CtiLineOutOfServiceNotify: CtiLineOutOfServiceNotify sent to line: "
               "LocalLineHandle: ",
               "ProcessCTIDeviceLineMgr::ready_CtiLineOutOfServiceNotify: Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiLineAutoAcceptCallStatusChangeNotify, mLineHandle, autoAcceptChangeNotify,
               "CtiLineAutoAcceptCallStatusChangeNotify sent to line: LocalLineHandle: ",
               "Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiLineIntercomSpeeddialChangeNotify, mLineHandle, IntercomSpeeddialChangeNotify,
               "CtiLineIntercomSpeeddialChangeNotify sent to line: LocalLineHandle: ",
               "Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiLineIntercomSpeeddialRestorationFailedNotify, mLineHandle, IntercomSpeeddialRestorationFailedNotify,
               "CtiLineIntercomSpeeddialRestorationFailedNotify sent to line: LocalLineHandle: ",
               "Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiCcNodeIdChangedNotify, mLineHandle, ctiCcNodeIdChangedNotify,
               "CtiCcNodeIdChangedNotify sent to line: LocalLineHandle: ", "Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(CtiLineHuntCallStatusNotify, mLineHandle, lineHuntCallStatusNotify, "",
               "Could not find Line %d|%d in mLines")
DLM_LINE_EVENT(HuntCallClearDelayTimer, mLineHandle, huntCallClearDelayTimer, "", "Could not find Line %d|%d in mLines")

#undef DLM_LINE_EVENT

void ProcessCTIDeviceLineMgr::ready_CFwdInd(SdlSignal& s)
{
    auto& e = static_cast<CFwdInd&>(s);
    const CCtiApiLineHandle local = e.mData.mLineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceInfo(kLevelArbitrary, "ready_CFwdInd", "not found in mLines, LocalLineHandle: %d|%d", w0(local),
                          w1(local));
        return;
    }
    line->cfwdInd(e);
}

// ------------------------------------------------------------ database line notices

void ProcessCTIDeviceLineMgr::ready_CtiDbQueryCFWCSSRes(SdlSignal& s)
{
    auto& a = static_cast<CtiDbQueryCFWCSSRes&>(s);
    const CCtiApiLineHandle local = a.varDbQueryCFWCSSRes.mLocalLineHandle;
    SdlSystemLog* log = sdlRuntime().systemLog();
    auto trace = [&](const char* format) {
        if (!log || !log->willAppTrace(this, kDbTraceMask)) return;
        char text[128];
        std::snprintf(text, sizeof text, format, static_cast<unsigned long>(local.mCtiHandlerId),
                      static_cast<unsigned long>(local.mApiLineId));
        log->deprecatedAppTrace(kDbTraceMask, SdlProcessId(), text);
    };
    trace("Local Line Handle: %lu | %lu");
    Line* line = openLineOf(local);
    if (!line) {
        trace("Line Handle invalid: %lu | %lu");
        return;
    }
    line->updateFwdCSS(a);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbLineInfoChangedNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbLineInfoChangedNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDbLineInfoChangedNotify";
    // Every open line of that PKID: one line open on two devices is two
    // Line objects, and each must learn of the change.
    std::vector<CCtiApiLineHandle> matching;
    for (const auto& [local, line] : mLines) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "open lines pkid=%s", line->mPKID.c_str());
        if (line->mPKID == n.mLinePkid) matching.push_back(local);
    }
    if (matching.empty()) return;
    printSDLTraceInfo(kLevelArbitrary, kOp, "CFwdCSSChanged=%d", n.mLineInfoChangedFlags.mbCallFwdCSSChanged ? 1 : 0);
    for (const CCtiApiLineHandle& local : matching) {
        Line* line = openLineOf(local);
        if (!line) continue;
        if (!n.mLineInfoChangedFlags.mbIComDefDevChanged) {
            line->lineInfoChangedNotify(n);
            continue;
        }
        for (const auto& [key, handle] : mDeviceLineIdToLocalLineHandle) {
            if (!(handle == local)) continue;
            DeviceEventRouter* router = findDeviceEventRouter(key.mDeviceName);
            if (!router) continue;
            DbDeviceInfoStatic info;
            router->getDeviceInfoStatic(info);
            if (info.mDevicePKID == n.mOldIComDefDevPkid) {
                line->lineInfoChangedNotify(n);
                printSDLTraceInfo(kLevelArbitrary, kOp,
                                  "IntercomDefDev for acquired device =%s and lineInfoChangeNotifyfwded to line",
                                  key.mDeviceName.c_str());
                break;
            }
            printSDLTraceInfo(kLevelArbitrary, kOp, "IntercomDefDev changed for a non-acquired device =%s",
                              key.mDeviceName.c_str());
        }
    }
}

void ProcessCTIDeviceLineMgr::ready_CtiDbChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbChangeNotify&>(s);
    static constexpr const char* kOp = "ready_CtiDbChangeNotify";
    for (auto& [local, line] : mLines) {
        if (!(line->mPKID == n.szPkid)) continue;
        printSDLTraceInfo(kLevelArbitrary, kOp, "2. ChangeNotifyType=%d", static_cast<int>(n.mChangeNotifyType));
        if (n.mChangeNotifyType != DbChangeNotify_DNRestricted) continue;
        line->mDNRestricted = n.dnRestrict;
        printSDLTraceInfo(kLevelArbitrary, kOp, "Updating DN restriction status to %d for localLineHandle %d|%d",
                          n.dnRestrict ? 1 : 0, w0(local), w1(local));
    }
}

// ------------------------------------------------------------ timers

void ProcessCTIDeviceLineMgr::ready_CtiRequestTimer(SdlSignal& s)
{
    auto& t = static_cast<CtiRequestTimer&>(s);
    static constexpr const char* kOp = "ready_CtiRequestTimer";
    printSDLTraceError(kOp, "Timer Expired - ctiCommandCode:%d, AsyncRspns:%d", static_cast<int>(t.mCtiCommandCode),
                       static_cast<int>(t.mAsyncResp));
    if (t.mType == CtiRequestTimer::kLineRequest) {
        CCtiApiLineHandle local = t.mLineHandle;
        if (t.bAppHandle && !mAppLineHandleToLocalLineHandle.findValue(t.mLineHandle, local)) return;
        // The line answers most time-outs through this process, under the
        // request's number: the relay of that answer finds the line by it
        // and forgets it then.
        if (Line* line = openLineOf(local)) line->requestTimer(t);
        forgetTimedOutRedirect(t);
        return;
    }
    if (t.mType != CtiRequestTimer::kDeviceRequest) return;
    CCtiApiDeviceHandle local = t.mDeviceHandle;
    if (t.bAppHandle) {
        if (!mAppDeviceHandleToLocalDeviceHandle.findValue(t.mDeviceHandle, local)) return;
    } else if (t.mDeviceName.length() != 0) {
        if (DeviceEventRouter* router = findDeviceEventRouter(t.mDeviceName)) router->requestTimer(t);
        return;
    }
    if (!mDeviceHandleToDeviceObjectRef.contains(local)) return;
    if (DevicePartyObject* party = mDeviceHandleToDeviceObjectRef.getPartyObject(local))
        party->requestTimer(t);
    else
        printSDLTraceInfo(kLevelArbitrary, kOp, "Party object does not exist return");
}

void ProcessCTIDeviceLineMgr::ready_CtiEventDelayTimer(SdlSignal& s)
{
    auto& t = static_cast<CtiEventDelayTimer&>(s);
    CCtiApiLineHandle local;
    if (!mAppLineHandleToLocalLineHandle.findValue(t.mAppLineHandle, local)) return;
    if (Line* line = openLineOf(local)) line->eventDelayTimer(t);
}
