#pragma once
// One application's open of a line: its session process, event filter,
// auto-accept status and request time-out, its own small state machine and
// the calls it has been told of. It decides, event by event, whether an
// event reaches its application. Runs inside the manager, on its thread.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiLazy.h"
#include "server/objects/DeviceObjects.h"
#include "server/objects/LineObjects.h"
#include "server/lines/CtiLineRequest.h"
#include "server/lines/LineCallFamily.h"
#include "server/objects/LineDelivery.h"
#include "server/lines/LineForward.h"
#include "server/lines/LineObjectCall.h"
#include "server/lines/RedirectCall.h"
#include "server/base/ObjectPrefetch.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"

class CtiLineOpenLineReq;
class CtiLineInServiceNotify;
class CtiLineOutOfServiceNotify;
class CtiLineCloseNotify;
class CtiExistingCallEventRes;
class CtiUpdateLineFilterBitmapReq;
class CtiUpdateLineFilterBitmapRes;
class CtiLineUpdateAutoAcceptCallStatusReq;
class CtiLineUpdateAutoAcceptCallStatusRes;
class CtiLineAutoAcceptCallStatusChangeNotify;
class CtiLineChangeIntercomSpeeddialReq;
class CtiNewCallNotify;
class CtiExistingCallNotify;
class CtiCallStateNotify;
class CtiToneChangeNotify;
class CtiCcNodeIdChangedNotify;
class CtiCallWithEarlyAnnouncementNotify;
class CtiLineIntercomSpeeddialChangeNotify;
class CtiLineIntercomSpeeddialRestorationFailedNotify;
class CtiEventDelayTimer;

enum : uint32_t {
    openedLineState_start = 0,
    openedLineState_outOfService = 1,
    // openedLineState_inService = 2 is the manager's.
    openedLineState_stopping = 3,
};

// The line event filter bits the line objects read.
enum LineFilterBit : uint32_t {
    LINE_EVENT_FILTER_GlobalCallHandleChangeEvent = 0,
    LINE_EVENT_FILTER_CallInfoChangeEvent = 1,
    LINE_EVENT_FILTER_CallStateEvent = 2,
    LINE_EVENT_FILTER_LineCloseEvent = 3,
    LINE_EVENT_FILTER_CallCloseEvent = 4,
    LINE_EVENT_FILTER_DtmfEvent = 5,
    LINE_EVENT_FILTER_RingingEvent = 6,
    LINE_EVENT_FILTER_CFwdAllEvent = 7,
    LINE_EVENT_FILTER_ExistingCallEvent = 8,
    LINE_EVENT_FILTER_NewCallEvent = 9,
    LINE_EVENT_FILTER_ExistingCallCompletedEvent = 24,
    LINE_EVENT_FILTER_LineParkStatusEvent = 41,
    LINE_EVENT_FILTER_CallOrphanStatusEvent = 44,
    LINE_EVENT_FILTER_Maximum = 49,
};

// What an opened line knows of one call.
struct CCtiApiCtiCallInfo {
    static constexpr uint32_t kUndefinedFeature = 137;
    uint32_t mCallWithFeature = kUndefinedFeature;
    bool bCallIsRemoteInUse = false;
    uint32_t mCcNodeId = 0;
    uint32_t mCtiCallState = 0;
    bool mbInvolvedInChaperoneConf = false;
    bool mbOrphanedPauseCallLeg = false;
    bool mbCallWithEarlyAnnouncement = false;
    uint32_t mCallAttribute = 0;
};

// A pause notice held back until the call has stayed paused long enough.
struct SavedOrphanPauseNotify {
    CtiCallOrphanPauseNotify mOrphanPauseSig;
    uint32_t mTimerParam = 0;   // the user word of its delay timer
};

// Bits 0 to 48 of a mask, as the line objects combine them.
namespace linefilter {
void orInto(LineEventFilterBitmap& into, const LineEventFilterBitmap& from);
bool differs(const LineEventFilterBitmap& a, const LineEventFilterBitmap& b);
}  // namespace linefilter

class ServerOpenedLine final : public OpenedLine {
public:
    static constexpr size_t kPartitionChars = 64;
    static constexpr size_t kJoinedChars = 1023;
    // A request's refusals when the opened line is not in service.
    static constexpr uint32_t kRefusedNotOpen = 0x8CCC0071;
    static constexpr uint32_t kRefusedOutOfService = CTIERR_LINE_OUT_OF_SERVICE;
    static const char* stateText(uint32_t state);

    // A new open of the manager: its application line handle is this node
    // and the next even line id.
    explicit ServerOpenedLine(DeviceLineMgrServices* mgr);
    // The opened line's own tests read and set these.
    using OpenedLine::mClientPid;
    using OpenedLine::mLineFilter;
    using OpenedLine::mState;

    bool assertOpenedLine(const char* operation) override;
    bool knowsCall(const CCtiApiCallHandle& callHandle) const override;
    bool admitsEvent(const char* operation) override;
    const CCtiApiLineHandle& getAppLineHandle() const { return mAppLineHandle; }

    void openLine(CtiLineOpenLineReq& request, uint32_t deviceType);
    void inService(CtiLineInServiceNotify& notice, const SdlProcessId& stationPid, const CCtiApiLineHandle& localHandle,
                   uint32_t asyncId, CtiApiPatternUsage usage);
    void existingCallEventRes(CtiExistingCallEventRes& answer);
    void existingCallCompletedEvent();

    // Stores the new filter; true when in service (it has then asked for the
    // snapshot its new bits need, or sent the completed event).
    bool updateLineFilter(const CtiUpdateLineFilterBitmapReq& request, const LineEventFilterBitmap& filter,
                          uint32_t snapshotId, const CCtiApiLineHandle& localHandle);
    void updateLineFilterResp(const CtiUpdateLineFilterBitmapRes& answer, const CtiLineRequest& record);
    bool updateLineAutoAccept(const CtiLineUpdateAutoAcceptCallStatusReq& request);
    void updateLineAutoAcceptResp(const CtiLineUpdateAutoAcceptCallStatusRes& answer, const CtiLineRequest& record);
    void autoAcceptChangeNotify(CtiLineAutoAcceptCallStatusChangeNotify& notice);

    void outofService(CtiLineOutOfServiceNotify& notice);
    void closeNotify(CtiLineCloseNotify& notice, const CCtiApiDeviceName& deviceName);
    bool closeLine(const CCtiApiDeviceName& deviceName, uint32_t closeReason);

    // Sends an event of the line to the application with its handle in it.
    template <class Event, class Holder>
    void deliver(Event& event, CCtiApiLineHandle Holder::*lineHandle)
    {
        event.*lineHandle = mAppLineHandle;
        send(event, mClientPid);
    }
    void send(const SdlSignal& signal, const SdlProcessId& to);
    void sendEvent(SdlSignal& event);

    // An event that reaches the application by its rule: in the state the
    // rule asks, with its filter bit, for a call the application knows.
    template <class Event>
    void deliverByRule(Event& event, const linedelivery::Rule& rule)
    {
        const CCtiApiCallHandle* call = linedelivery::callHandleOf(event);
        if (!assertOpenedLine(rule.name) || !passes(rule, call) || (call && endedForApp(*call))) return;
        linedelivery::setLineHandle(event, mAppLineHandle);
        sendEvent(event);
    }
    template <class Event>
    void deliverEvent(Event& event)
    {
        linedelivery::setLineHandle(event, mAppLineHandle);
        sendEvent(event);
    }
    // While the line's fan-out hands this opened line an event last, the
    // event itself goes to the application, not a copy of it.
    class LastToHear {
    public:
        LastToHear(ServerOpenedLine& line, bool last) : mLine(line), mWas(line.mLastToHear) { line.mLastToHear = last; }
        ~LastToHear() { mLine.mLastToHear = mWas; }
        LastToHear(const LastToHear&) = delete;
        LastToHear& operator=(const LastToHear&) = delete;

    private:
        ServerOpenedLine& mLine;
        bool mWas;
    };
    // Its table of calls asked for ahead of an event that reads it.
    void prefetchCalls() const
    {
        if (!mCallHandleToCtiCallInfo.empty()) objprefetch::first(&*mCallHandleToCtiCallInfo.begin());
    }
    // The events that also keep the calls the application has been told of.
    void newCallNotify(CtiNewCallNotify& event);
    void existingCallNotify(CtiExistingCallNotify& event);
    void callStateNotify(CtiCallStateNotify& event);
    void toneChangeNotify(CtiToneChangeNotify& event);

    void ctiCcNodeIdChangedNotify(CtiCcNodeIdChangedNotify& event);
    void callWithEarlyAnnouncementNotify(CtiCallWithEarlyAnnouncementNotify& event);
    void intercomSpeeddialChangeNotify(CtiLineIntercomSpeeddialChangeNotify& event);
    void intercomSpeeddialRestorationFailedNotify(CtiLineIntercomSpeeddialRestorationFailedNotify& event);
    void eventDelayTimer(CtiEventDelayTimer& timer);

    // Call and line requests of the application: true when forwarded to the
    // station under asyncId and the local line handle, false when answered
    // here. Answers go back to the application with its own request id.
    // A call request of CallRequests.h comes with its row from kCallRequests.
    bool callRequest(const CallRequest& row, SdlSignal& request, uint32_t asyncId,
                     const CCtiApiLineHandle& localHandle);
    void callAnswer(const CallRequest& row, SdlSignal& answer, CtiLineRequest& record);
    bool parkCall(CtiLineCallParkReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void parkCallResp(CtiLineCallParkRes& answer, CtiLineRequest& record);
    bool unparkCall(CtiLineCallUnParkReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void unparkCallResp(CtiLineCallUnParkRes& answer, CtiLineRequest& record);
    bool playDTMF(CtiLinePlayDTMF& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void playDTMFResp(CtiLinePlayDTMFRes& answer, CtiLineRequest& record);
    bool setRinger(CtiLineRingerReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void setRingerResp(CtiLineRingerResp& answer, CtiLineRequest& record);
    bool lineInfo(CtiLineInfoReq& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void lineInfoResp(CtiLineInfoRes& answer, CtiLineRequest& record);
    bool pickupCall(CtiLineCallPickupRequest& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    void pickupCallResp(CtiLineCallPickupResponse& answer, CtiLineRequest& record);
    bool createPersistentConnection(CtiLineCreatePersistentConnectionReq& request, uint32_t asyncId,
                                    const CCtiApiLineHandle& localHandle, DeviceEventRouter* router);
    bool disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request, uint32_t asyncId,
                                        const CCtiApiLineHandle& localHandle, DeviceEventRouter* router);
    bool changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, uint32_t asyncId,
                                    const CCtiApiLineHandle& localHandle, const std::string& path,
                                    const std::string& fullyQualifiedDirNum, const std::string& partitionSearchSpace,
                                    const CtiZqList& nodes);
    void createPersistentConnectionResp(CtiLineCreatePersistentConnectionRes& answer, CtiLineRequest& record);
    void disconnectPersistentConnectionResp(CtiLineDisconnectPersistentConnectionRes& answer, CtiLineRequest& record);
    void changeIntercomSpeeddialRes(CtiLineChangeIntercomSpeeddialRes& answer, CtiLineRequest& record);

    // Call forward and message waiting: true when the request now waits
    // for call control's digit analysis under asyncId.
    bool setCFWD(CtiLineSetForwardReq& request, uint32_t asyncId, const CtiZqList& nodes,
                 const lineforward::LineCallForwardInfo& info);
    void fail_setCFWD(const CtiLineSetForwardReq& request, uint32_t code);
    bool setMWI(CtiLineSetMessageWaitingReq& request, uint32_t asyncId, const lineforward::LineCallForwardInfo& info,
                const CtiZqList& nodes);
    void fail_setMWI(const CtiLineSetMessageWaitingReq& request, uint32_t code);
    // done is set false when the line is to keep its request record.
    void daRes(DaRes& answer, const CtiLineRequest& record, const lineforward::LineCallForwardInfo& info, bool& done);
    // The forward-all write's answer: the application hears of its
    // set-forward now, with the write's result.
    void dbFwdUpdtRes(const DbFwdUpdtRes& answer, const CtiLineRequest& record, bool& done);
    void cfwdInd(CFwdInd& indication);
    // A request whose time ran out leaves nothing waiting for its answer.
    void forgetDaRequest(uint32_t asyncId);
    // The call table the call-close relay reads.
    bool validCallHandle(const CCtiApiCallHandle& callHandle) const { return knowsCall(callHandle); }
    void closeCallHandle(const CCtiApiCallHandle& callHandle) { mCallHandleToCtiCallInfo.eraseIt(callHandle); }
    // The usage and device-type check: false with the refusal's code.
    bool isAllowedOperation(uint32_t signalTypeId, uint32_t& code) const;

    // Redirects through call control's supplementary services, and the
    // orphan notices of their calls. Each entry that takes an answer is
    // true when the redirect took it.
    bool redirectCall(CtiLineCallRedirectReq& request, uint32_t asyncId, uint32_t ssType,
                      const CCtiApiLineHandle& localHandle, bool& delayed);
    bool ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, uint32_t appRequestId, bool& retry);
    bool ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer, uint32_t appRequestId);
    // False when the line is to drop its request.
    bool restartNCATimerRes(const CtiRestartNCATimerRes& answer);
    void redirectCallResponse(const SsRedirectCallRes& answer, const CtiCallRequest& record);
    void redirectCallError(const SsRedirectCallErr& error, const CtiCallRequest& record);
    void callInfoError(const SsCallInfoErr& error, const CtiCallRequest& record);
    bool retryRedirectRequest(const CtiDelayRedirectTimer& timer);
    void callOrphanPauseNotify(const CtiCallOrphanPauseNotify& notice, const std::list<CCtiApiLineHandle>& redirecting);
    void callOrphanResumeNotify(const CtiCallOrphanResumeNotify& notice);
    void retryRedirectForOrphanResumedCall(const CtiCallOrphanResumeNotify& notice);
    void fail_redirectCall(uint32_t appRequestId, uint32_t code);
    // The line's request of this redirect timed out: nothing more goes out for it.
    void forgetRedirect(uint32_t ssKey);

    static uint32_t getCTIError(uint32_t index);
    // first (at most 1023 characters), then ":" and second (at most 64) when
    // second is not empty; never more than 1023 characters in all.
    static void convertScmStringToStdString(const std::string& first, const std::string& second, std::string& out);

    void printObjectInfo(const char* operation, const char* signalName);
    void printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* operation, const char* format, ...) __attribute__((format(printf, 3, 4)));

    SdlProcessId mStationPid;
    uint32_t mTimeout = 0;   // seconds
    uint32_t mDorvaneId = 0;
    uint32_t mDeviceType = 0;
    CtiCompactText<CCtiApiCtiLineDir> mLinePatt;
    CtiCompactText<CCtiApiPartition> mLinePartition;
    uint32_t mCcNodeId = 0;
    uint32_t mAutoAcceptCallStatus = 0;
    // The calls the application knows: a line has a few at a time, mostly
    // one, which lies in the opened line itself.
    CtiFlatMap<CCtiApiCallHandle, CCtiApiCtiCallInfo, std::equal_to<CCtiApiCallHandle>, 1> mCallHandleToCtiCallInfo;
    CtiApiPatternUsage mDnUsage = 0;
    uint32_t mSavedSecurityStatus = 0;

    // The tables most opens never fill: requests waiting for forwarding,
    // digit analysis, redirects and the speed-dial change, and the calls
    // orphaned or held over an outage. Made at their first entry.
    struct SeldomTables {
        // The sizes of the first three are the trace suffix's.
        CtiHashMap<uint32_t, lineforward::CFwdPendingReqNode, UINT32Hash> mPendingCFwdReq;
        CtiHashMap<uint32_t, std::list<lineforward::SeqNoNode>, UINT32Hash> mDaResP;
        CtiHashMap<uint32_t, RedirectCall, UINT32Hash> mRedirectedCalls;
        CtiHashMap<uint32_t, CtiLineChangeIntercomSpeeddialReq, UINT32Hash> mPendingChangeSpeeddialReq;
        std::vector<CCtiApiCallHandle> mPausedCallsReportedToApp;
        CtiHashMap<CCtiApiCallHandle, SavedOrphanPauseNotify, CCtiApiCallHandleHash> mDelayedOrphanPauseNotifyMap;
        // Calls the application knew when the line went out of service. The
        // node may still hold them: they stay, paused, until the snapshot
        // the line asks for once back in service lists them (resumed) or
        // ends without them (ended), or until kOutageHoldMs have passed.
        std::vector<CCtiApiCallHandle> mHeldOverOutage;
        // Calls the hold time ended for the application while the node may
        // still hold them: its listing and later events of them stay here
        // until it ends them or numbers a new call with the handle.
        // Oldest first, at most kEndedOverOutageKept.
        std::vector<CCtiApiCallHandle> mEndedOverOutage;
    };
    CtiLazy<SeldomTables> mSeldom;

    static constexpr long kOutageHoldMs = 25000;
    static constexpr size_t kEndedOverOutageKept = 64;
    // The hold the lines use: kOutageHoldMs unless the start-up set another
    // (tests scale it down).
    static long outageHoldMs();
    static void setOutageHoldMs(long ms);
    uint32_t mOutageTimerParam = 0;     // the user word of the hold timer; 0 when none runs
    bool mOutageSnapshotOpen = false;   // the snapshot that settles them is on its way
    bool mLastToHear = false;           // see LastToHear
    bool mAutoAcceptUpdateNeeded = false;
    bool heldOverOutage(const CCtiApiCallHandle& call) const;
    // The application was told the call ended with the hold time.
    bool endedForApp(const CCtiApiCallHandle& call) const;
    // The line's other applications were told so: this one, opened since,
    // hears no more of the call either, until call control ends it.
    void endedElsewhere(const CCtiApiCallHandle& call);

    // The state table: for each operation and state its handler.
    enum Op : uint32_t {
        opOpenLine,
        opInService,
        opSnapshotAnswer,   // the answer to the snapshot the opened line asked for
        opFilterChange,     // the snapshot a changed filter asks for
        opAutoAcceptChange,
        // Call control's events for the application.
        opNewCallNotify,
        opExistingCallNotify,
        opCallStateNotify,
        opToneChangeNotify,
        opCfwdInd,
        opSnapshotEnded,
        opRuleEvent,        // each event the line hands on with its delivery rule
        opMediaEvent,       // each media event of a call
        // An application's requests.
        opCallRequest,      // each call request of the one list
        opRedirectCall,
        opSetCFWD,
        opSetMWI,
        kOps
    };
    static constexpr size_t kStates = openedLineState_stopping + 1;
    typedef StateTable<ServerOpenedLine, LineObjectCall, kOps, kStates> Table;
    static const Table& table();

    void refused(LineObjectCall& c);
    void outOfService_request(LineObjectCall& c);
    void notOpen_request(LineObjectCall& c);
    void inService_request(LineObjectCall& c);

private:
    // Takes a key out of one of the seldom tables, where they were made.
    template <class Table, class Key>
    void forgetEntry(Table SeldomTables::*table, const Key& key)
    {
        if (SeldomTables* t = mSeldom.made()) (t->*table).erase(key);
    }

    // Calls across an outage: held at its start, each resumed when call
    // control shows it again, the rest ended when the snapshot ends or the
    // hold time runs out.
    void holdCallsOverOutage();
    void resumeHeldCall(const CCtiApiCallHandle& call, uint32_t state);
    // nodeMayHold: the node may still list the call once it is back.
    void endHeldCalls(const char* why, bool nodeMayHold = false);
    void endHeldCall(const CCtiApiCallHandle& call, const char* why, bool nodeMayHold = false);
    void forgetEndedForApp(const CCtiApiCallHandle& call);
    void leaveOutEndedCalls(CtiLineInfoSigs& info) const;
    void stopOutageTimer();
    // The end of a snapshot: the held calls it did not list end, then the
    // application hears the snapshot is complete.
    void snapshotEnded();

    bool inService_redirectCall(CtiLineCallRedirectReq& request, uint32_t asyncId, uint32_t ssType,
                                const CCtiApiLineHandle& localHandle, bool& delayed);
    // The final answer of a redirect to the application; the object goes.
    void finalRedirectAnswer(uint32_t ssKey, const CtiCallRequest& record, uint32_t result, bool withGci);
    // Whether the row of op in the opened line's state admits the caller's
    // work; when it refuses, the refusal's trace has run.
    bool admits(Op op, const char* operation);
    // The code the table answers request op with in the opened line's
    // state; 0 where the request goes on.
    uint32_t requestCode(Op op);
    uint32_t forwardRefusal(Op op);

    bool inService_setCFWD(CtiLineSetForwardReq& request, uint32_t asyncId, const CtiZqList& nodes,
                           const lineforward::LineCallForwardInfo& info);
    bool inService_setMWI(CtiLineSetMessageWaitingReq& request, uint32_t asyncId,
                          const lineforward::LineCallForwardInfo& info, const CtiZqList& nodes);
    uint32_t messageWaitingCheck(const CtiLineSetMessageWaitingReq& request, const CtiZqList& nodes) const;
    void sendDaReq(const lineforward::LineCallForwardInfo& info, const std::string& number,
                   const lineforward::SeqNoNode& entry, const CtiZqList& nodes);
    void UpdateDbNSendCfwdRes(const lineforward::CFwdPendingReqNode& node, const CtiLineRequest& record,
                              const lineforward::LineCallForwardInfo& info, bool& done);
    // The write of the forward-all destination, answered under the sequence;
    // the set-forward waits for it.
    void sendForwardUpdate(lineforward::CFwdPendingReqNode node, const lineforward::LineCallForwardInfo& info);
    void daResMessageWaiting(const DaRes& answer, const lineforward::SeqNoNode& entry, const CtiLineRequest& record,
                             const lineforward::LineCallForwardInfo& info, bool refused);
    void daResSpeeddial(const DaRes& answer, const CtiLineRequest& record, bool refused, bool& done);

    // The shared steps of every request of the family, and its entries.
    template <class Call>
    bool enterCall(typename Call::Request& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    template <class Call>
    void answerCall(typename Call::Answer& answer, CtiLineRequest& record);
    template <class Call>
    bool enterCallFrom(SdlSignal& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle);
    template <class Call>
    void answerCallFrom(SdlSignal& answer, CtiLineRequest& record);
    template <class Req, class Res, class Forward>
    bool requestEntry(Req& request, const linefamily::Row& row, const char* op, const char* signalName,
                      Forward&& forward);
    template <class Req, class Res>
    bool forward(Req& request, uint32_t asyncId, const CCtiApiLineHandle& localHandle, const linefamily::Row& row,
                 const char* op);
    template <class Req, class Res>
    void refuse(const Req& request, uint32_t code, const linefamily::Row& row, const char* op);
    template <class Res>
    void answerEntry(Res& answer, CtiLineRequest& record, const linefamily::Row& row, const char* op,
                     const char* signalName);
    uint32_t gateCode(linefamily::Gate gate) const;
    // Checks of single members before forwarding: 0 to go on, else the code.
    template <class Req>
    uint32_t callCheck(Req&)
    {
        return 0;
    }
    uint32_t callCheck(CtiLineCallParkReq& request);
    uint32_t callCheck(CtiLineCallJoinReq& request);
    uint32_t callCheck(CtiLinePlayDTMF& request);
    uint32_t callCheck(CtiLineInfoReq& request);
    uint32_t callCheck(CtiLineCloseCallReq& request);
    void forwardTrace(linefamily::ForwardTrace trace, const char* op, const CCtiApiLineHandle& requestLine,
                      uint32_t asyncId);

    bool passes(const linedelivery::Rule& rule, const CCtiApiCallHandle* call);
    // Whether the event's call is in a chaperone conference; heldKnown tells
    // whether its held call is one the application knows.
    template <class Rec>
    bool chaperoneOf(const Rec& record, bool& heldKnown) const;
    std::string label() const;
    std::string suffix() const;
    void raise(const char* name, std::vector<AlarmValue> values);
};
