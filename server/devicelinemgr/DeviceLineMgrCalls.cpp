// Call requests of the applications to their line and the station's answers
// back by sequence number, the call events to the line of their local
// handle, and the media events the manager fans out itself.

#include "server/devicelinemgr/DeviceLineMgrRelay.h"

#include <string>
#include <type_traits>

#include "server/objects/LineDelivery.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

constexpr uint32_t kToneHeldAfterCodes = 49;

int w0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }
int w0(const CCtiApiCallHandle& h) { return static_cast<int>(h.mDorvaneId); }
int w1(const CCtiApiCallHandle& h) { return static_cast<int>(h.mCallLegId); }

template <class Event>
CCtiApiLineHandle localHandleOf(Event& e)
{
    static_assert(linedelivery::hasLineHandle<Event>());
    return *linedelivery::lineHandleOf(e);
}

}  // namespace

// ------------------------------------------------------------ requests and their answers

// Each request to its line, and the answer back to the line that sent it.
template <class Call>
void ProcessCTIDeviceLineMgr::ready_callRequest(SdlSignal& s)
{
    using Request = typename Call::Request;
    constexpr const CallManagerColumns& row = callRow<Call>().manager;
    static const std::string handler = std::string("ready_") + Request::myType.name();
    relayToLine<Request, typename Call::Answer, row.copiedFields, true>(
        static_cast<Request&>(s), [](Line& line, Request& r) { return line.callRequest(callRow<Call>(), r); },
        row.notOpenResult, row.requestTrace, handler.c_str());
}

template <class Call>
void ProcessCTIDeviceLineMgr::ready_callAnswer(SdlSignal& s)
{
    using Answer = typename Call::Answer;
    static const std::string handler = std::string("ready_") + Answer::myType.name();
    relayCallAnswer(
        static_cast<Answer&>(s), [](Line& line, Answer& a) { line.callAnswer(callRow<Call>(), a); },
        callRow<Call>().manager.answerTrace, handler.c_str());
}

// The requests with a manager step of their own, park, unpark and pickup.
#define DLM_CALL_PAIR(Request, Answer, Operation, AnswerOperation, Result, Fields, Trace, AnswerTrace)          \
    void ProcessCTIDeviceLineMgr::ready_##Request(SdlSignal& s)                                                   \
    {                                                                                                             \
        relayToLine<Request, Answer, Fields, true>(                                                               \
            static_cast<Request&>(s), [](Line& line, Request& r) { return line.Operation(r); }, Result, Trace,    \
            "ready_" #Request);                                                                                   \
    }                                                                                                             \
    void ProcessCTIDeviceLineMgr::ready_##Answer(SdlSignal& s)                                                    \
    {                                                                                                             \
        relayCallAnswer(                                                                                          \
            static_cast<Answer&>(s), [](Line& line, Answer& a) { line.AnswerOperation(a); }, AnswerTrace,        \
            "ready_" #Answer);                                                                                    \
    }
DLM_OWN_CALL_ROWS(DLM_CALL_PAIR)
#undef DLM_CALL_PAIR

void ProcessCTIDeviceLineMgr::addCallRequestRows(SdlStateMachine<ProcessCTIDeviceLineMgr>& f)
{
    typedef ProcessCTIDeviceLineMgr C;
    typedef SdlStateRow<C> R;
    forEachCall(CallRequestList{}, [&f]<class Call>(std::type_identity<Call>) {
        f.rows({R(ready(), Call::Request::myType.id, &C::ready_callRequest<Call>),
                R(ready(), Call::Answer::myType.id, &C::ready_callAnswer<Call>)});
    });
}

void ProcessCTIDeviceLineMgr::markDialledCodes(const CtiLineCallDialReq& r, Line& line,
                                               const CCtiApiLineHandle& local)
{
    int marks = 0;
    const char* digits = r.mLineDir.c_str();
    for (size_t i = 0; i < r.mLineDir.length() && marks < 2; ++i)
        if (digits[i] == '#') ++marks;
    if (marks < 2) return;
    // Only a call the requesting application has been told of.
    if (!line.appKnowsCall(r.mLineHandle, r.mCallHandle)) return;
    mCallHandleToCodesFlag[r.mCallHandle] = local;
}

void ProcessCTIDeviceLineMgr::ready_CtiLinePlayDTMF(SdlSignal& s)
{
    auto& r = static_cast<CtiLinePlayDTMF&>(s);
    static constexpr const char* kOp = "ready_CtiLinePlayDTMF";
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mAppLineHandleToLocalLineHandle.findValue(r.mLineHandle, local)) line = openLineOf(local);
    if (!line) {
        CtiLinePlayDTMFRes failure(r.mSequenceNumber, CTIERR_ILLEGAL_HANDLE);
        output(failure, r.mSenderPid, kNormalPriority);
        printSDLTraceError(kOp, "Could not find Line %d|%d in mLines", w0(r.mLineHandle), w1(r.mLineHandle));
        return;
    }
    const uint32_t id = line->playDTMF(r);
    mSequenceNumberToLocalLineHandle[id] = local;
    printSDLTraceError(kOp, "PlayDTMF request sent: LocalLineHandle: %d|%d Seq#=%d", w0(local), w1(local),
                       static_cast<int>(id));
}

// ------------------------------------------------------------ answers

void ProcessCTIDeviceLineMgr::ready_CtiLinePlayDTMFRes(SdlSignal& s)
{
    auto& a = static_cast<CtiLinePlayDTMFRes&>(s);
    const uint32_t number = a.mSequenceNumber;
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mSequenceNumberToLocalLineHandle.findValue(number, local)) line = openLineOf(local);
    if (!line) {
        printSDLTraceError("ready_CtiLinePlayDTMFRes", "Could not find mSequeceNumber=%d", static_cast<int>(number));
        return;
    }
    mSequenceNumberToLocalLineHandle.erase(number);
    line->playDTMFResp(a);
}

void ProcessCTIDeviceLineMgr::ready_CtiExistingCallEventRes(SdlSignal& s)
{
    auto& a = static_cast<CtiExistingCallEventRes&>(s);
    const CCtiApiLineHandle local = a.lineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError("ready_CtiExistingCallEventRes", "line not found for LocalLineHandle: %d|%d", w0(local),
                           w1(local));
        return;
    }
    line->existingCallEventRes(a);
}

// ------------------------------------------------------------ events through the line

template <class Event>
void ProcessCTIDeviceLineMgr::callEventToLine(Event& e, void (Line::*operation)(Event&), const char* eventName,
                                              const char* handler)
{
    // A copy: the opened lines write their own handles into the event.
    const CCtiApiLineHandle local = localHandleOf(e);
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(handler, "Could not find Line %d|%d in mLines", w0(local), w1(local));
        return;
    }
    (line->*operation)(e);
    printSDLTraceInfo(kLevelArbitrary, handler, "%s sent to line: LocalLineHandle: %d|%d", eventName, w0(local),
                      w1(local));
}

#define DLM_CALL_EVENT(Event, Operation)                                                                 \
    void ProcessCTIDeviceLineMgr::ready_##Event(SdlSignal& s)                                            \
    {                                                                                                    \
        callEventToLine(static_cast<Event&>(s), &Line::Operation, #Event, "ready_" #Event);              \
    }
DLM_CALL_EVENT_ROWS(DLM_CALL_EVENT)
#undef DLM_CALL_EVENT

void ProcessCTIDeviceLineMgr::ready_CtiCallStateNotify(SdlSignal& s)
{
    auto& e = static_cast<CtiCallStateNotify&>(s);
    static constexpr const char* kOp = "ready_CtiCallStateNotify";
    const CCtiApiLineHandle local = localHandleOf(e);
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(kOp, "Could not find Line %d|%d in mLines", w0(local), w1(local));
        return;
    }
    // Mostly empty: its buckets are not read then.
    if (e.mCallStateEvent->callState == CtiIdleState && !mCallHandleToCodesFlag.empty())
        mCallHandleToCodesFlag.erase(*linedelivery::callHandleOf(e));
    line->callStateNotify(e);
    printSDLTraceInfo(kLevelArbitrary, kOp, "CtiCallStateNotify sent to line: LocalLineHandle: %d|%d", w0(local),
                      w1(local));
}

void ProcessCTIDeviceLineMgr::ready_CtiToneChangeNotify(SdlSignal& s)
{
    auto& e = static_cast<CtiToneChangeNotify&>(s);
    static constexpr const char* kOp = "ready_CtiToneChangeNotify";
    const CCtiApiLineHandle local = e.lineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(kOp, "Could not find Line %d|%d in mLines", w0(local), w1(local));
        return;
    }
    // The first such tone after dialled codes is the codes' own: no
    // application hears it.
    if (e.tone == kToneHeldAfterCodes && mCallHandleToCodesFlag.erase(e.callHandle) != 0) return;
    line->toneChangeNotify(e);
    printSDLTraceInfo(kLevelArbitrary, kOp, "CtiToneChangeNotify sent to line: LocalLineHandle: %d|%d", w0(local),
                      w1(local));
}

void ProcessCTIDeviceLineMgr::ready_CtiCallWithEarlyAnnouncementNotify(SdlSignal& s)
{
    auto& e = static_cast<CtiCallWithEarlyAnnouncementNotify&>(s);
    const CCtiApiLineHandle local = e.mLineHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError("ready_CtiCallWithEarlyAnnouncementNotify",
                           "ProcessCTIDeviceLineMgr DID NOT FIND line handle = %d|%d", w0(local), w1(local));
        return;
    }
    line->callWithEarlyAnnouncementNotify(e);
}

std::list<uint32_t> ProcessCTIDeviceLineMgr::redirectKeysOfCall(const CCtiApiCallHandle& callHandle,
                                                                const char* traceFormat)
{
    std::list<uint32_t> keys;
    for (const auto& [key, record] : mOutstandingCallRequests) {
        if (record.getRequestType() != CtiLineCallRedirectReq::myType.id) continue;
        if (!(record.getAppCallHandle() == callHandle)) continue;
        keys.push_back(key);
        printSDLTraceInfo(kLevelArbitrary, "redirectKeysOfCall", traceFormat, static_cast<int>(key));
    }
    return keys;
}

void ProcessCTIDeviceLineMgr::ready_CtiCallOrphanPauseNotify(SdlSignal& s)
{
    auto& e = static_cast<CtiCallOrphanPauseNotify&>(s);
    static constexpr const char* kOp = "ready_CtiCallOrphanPauseNotify";
    const CCtiApiLineHandle local = e.mLineHandle;
    const CCtiApiCallHandle call = e.mCallHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(kOp, "ProcessCTIDeviceLineMgr DID NOT FIND line handle = %d|%d", w0(local), w1(local));
        return;
    }
    const std::list<uint32_t> keys = redirectKeysOfCall(
        call, "ProcessCTIDeviceLineMgr::ready_CtiCallOrphanPauseNotify -- building seqNumList: %d");
    line->callOrphanPauseNotify(e, keys);
    printSDLTraceInfo(kLevelArbitrary, kOp, "callOrphanPauseNotify sent to LocalLineHandle: %d|%d mCallHandle: %d|%d",
                      w0(local), w1(local), w0(call), w1(call));
}

void ProcessCTIDeviceLineMgr::ready_CtiCallOrphanResumeNotify(SdlSignal& s)
{
    auto& e = static_cast<CtiCallOrphanResumeNotify&>(s);
    const CCtiApiLineHandle local = e.mLineHandle;
    const CCtiApiCallHandle call = e.mCallHandle;
    Line* line = openLineOf(local);
    if (!line) return;
    const std::list<uint32_t> keys = redirectKeysOfCall(
        call, "ProcessCTIDeviceLineMgr::ready_CtiCallOrphanResumeNotify -- building seqNumList: %d");
    line->callOrphanResumeNotify(e, keys);
    printSDLTraceInfo(kLevelArbitrary, "ready_CtiCallOrphanResumeNotify",
                      "CtiCallOrphanResumeNotify sent to LocalLineHandle: %d|%d mCallHandle: %d|%d", w0(local),
                      w1(local), w0(call), w1(call));
}

// ------------------------------------------------------------ the media fan-out

template <class Event>
void ProcessCTIDeviceLineMgr::forwardMediaEvent(Event& e, const char* eventName, uint32_t bit, bool announcement)
{
    const CCtiApiLineHandle local = e.mLineHandle;
    const CCtiApiCallHandle call = e.mCallHandle;
    Line* line = openLineOf(local);
    if (!line) {
        printSDLTraceError(eventName, "Could not find Line %d|%d in mLines", w0(local), w1(local));
        return;
    }
    if (announcement) printSDLTraceError(eventName, "FOUND Line %d|%d in mLines", w0(local), w1(local));
    if (!line->assertLine(eventName)) return;
    line->printObjectInfo(eventName, eventName);
    line->issueCorrelationTagMap(e);
    line->fanOutMediaEvent(e, e.mLineHandle, call, bit, eventName);
}

#define DLM_MEDIA_EVENT(Event, Bit)                                                                      \
    void ProcessCTIDeviceLineMgr::ready_##Event(SdlSignal& s)                                            \
    {                                                                                                    \
        auto& e = static_cast<Event&>(s);                                                                \
        if constexpr (std::is_base_of_v<StationCallHead, Event>)                                         \
            forwardCallEventsToLine(e, #Event, Bit);                                                     \
        else                                                                                             \
            forwardRecAndMonEventsToLine(e, #Event, Bit);                                                \
    }
DLM_MEDIA_EVENT_ROWS(DLM_MEDIA_EVENT)
#undef DLM_MEDIA_EVENT
