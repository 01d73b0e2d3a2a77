#pragma once
// One directory-number line of one device as applications opened it on
// this node: the one place that talks to call control about the line. It
// asks the registration manager where the device is, opens and closes the
// line at the registrar, keeps the union of its applications' filters and
// auto-accept, files every relayed request with its time-out and hands
// call control's notices to its opened lines. Every entry runs the handler
// its state table (ServerLineTable.cpp) gives for the line's state.

#include <cstdarg>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "server/objects/DeviceLineResults.h"
#include "CtiInterface/CtiEchoText.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiLazy.h"
#include "CtiInterface/CtiSparseText.h"
#include "server/objects/DeviceObjects.h"
#include "server/objects/LineObjects.h"
#include "server/lines/CtiLineRequest.h"
#include "server/base/ServerMetrics.h"
#include "server/lines/LineObjectCall.h"
#include "server/lines/LineSpeeddial.h"
#include "server/lines/ServerOpenedLine.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCallState.h"

class CtiLineInServiceNotify;

class ServerLine final : public Line {
public:
    // Result codes of the line's own answers.
    static constexpr uint32_t kTimedOut = 0x8CCC0001;
    static constexpr uint32_t kUnknownLine = 0x8CCC0004;
    static constexpr uint32_t kNotOpen = 0x8CCC0071;
    static constexpr uint32_t kOutOfService = CTIERR_LINE_OUT_OF_SERVICE;
    static constexpr uint32_t kNotCtiDevice = 0x8CCC0099;
    static constexpr uint32_t kIntercomRule = 0x8CCC009D;
    static constexpr uint32_t kDeviceRestricted = 0x8CCC00D2;
    static constexpr uint32_t kAlreadyOpen = 0x8CCC0114;
    // Registrar answers.
    static constexpr uint32_t kAskRegistrationAgain = 0x8CCC001E;
    static constexpr uint32_t kAskRegistrationAgainToo = 0x8CCC00E0;
    static constexpr uint32_t kMarkedForReset = 0x8CCC009A;
    static constexpr uint32_t kUndefinedLine = 0x8CCC0005;
    static constexpr uint32_t kUnsupported = 0x8CCC0018;
    static constexpr uint32_t kLineRestricted = 0x8CCC00D3;
    static constexpr uint32_t kNoExistingCalls = 0x8CCC00C8;

    static constexpr uint32_t kCallControlApp = 100;
    static constexpr uint32_t kOpenLinesCounter = 4;
    static constexpr uint32_t kUncontrollable = 2;
    static constexpr uint32_t kIntercomUsage = 1;

    explicit ServerLine(DeviceLineMgrServices* mgr);
    // The line's own tests read and set these.
    using Line::mOpenedLines;
    using Line::mState;

    // Line.
    CCtiApiLineHandle getLocalLineHandle() const override { return mLocalHandle; }
    bool assertLine(const char* operation) override;
    CCtiApiLineHandle openLine(CtiLineOpenLineReq& request, DeviceEventRouter* router) override;
    bool openLineResp(CtiLineOpenLineRes& answer) override;
    bool closeLine(CtiLineCloseLineReq& request) override;
    std::list<CCtiApiLineHandle> getOpenedAppLineHandles() const override;
    CCtiApiLineHandle getOpenedLine(const SdlProcessId& clientPid) const override;
    void LinkOOS(SdlLinkOOS& notice) override;
    void deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice) override;
    bool deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo& notice, bool deviceWasReset) override;
    void deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice) override;
    void deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer, DeviceEventRouter* router) override;
    bool closeNotify(CtiLineCloseNotify& notice) override;
    bool closedForGood() const override { return mClosedForGood; }

    uint32_t callRequest(const CallRequest& row, SdlSignal& request) override;
    void callAnswer(const CallRequest& row, SdlSignal& answer) override;
    // A call request of CallRequests.h by its description, as the manager
    // hands it over.
    template <class Call>
    uint32_t request(typename Call::Request& request)
    {
        return callRequest(callRow<Call>(), request);
    }
    template <class Call>
    void answer(typename Call::Answer& answer)
    {
        callAnswer(callRow<Call>(), answer);
    }
    // A request of CallRequests.h or LineCallFamily.h to the application's
    // opened line, and the station's answer back to it.
    template <class Call, class Forward>
    uint32_t relayCall(typename Call::Request& request, Forward&& toOpenedLine);
    template <class Call, class Hand>
    void relayCallAnswer(typename Call::Answer& answer, Hand&& toOpenedLine);
    template <class Call, bool (ServerOpenedLine::*Entry)(typename Call::Request&, uint32_t, const CCtiApiLineHandle&)>
    uint32_t relayTo(typename Call::Request& request);
    template <class Call, void (ServerOpenedLine::*Entry)(typename Call::Answer&, CtiLineRequest&)>
    void answerTo(typename Call::Answer& answer);
    template <class Call>
    uint32_t relayCallFrom(SdlSignal& request);
    template <class Call>
    void relayCallAnswerFrom(SdlSignal& answer);
#define SERVER_LINE_REQUEST(op, Sig) uint32_t op(class Sig& request) override;
#define SERVER_LINE_VOID(op, Sig) void op(class Sig& signal) override;
    DLM_LINE_REQUESTS(SERVER_LINE_REQUEST)
    DLM_LINE_ANSWERS(SERVER_LINE_VOID)
    DLM_LINE_EVENTS(SERVER_LINE_VOID)
#undef SERVER_LINE_REQUEST
#undef SERVER_LINE_VOID
    uint32_t setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes) override;
    uint32_t setMWI(CtiLineSetMessageWaitingReq& request, const CtiZqList& nodes) override;
    uint32_t changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, const CtiZqList& nodes) override;
    uint32_t createPersistentConnection(CtiLineCreatePersistentConnectionReq& request,
                                        DeviceEventRouter* router) override;
    uint32_t disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request,
                                            DeviceEventRouter* router) override;
    void callOrphanPauseNotify(CtiCallOrphanPauseNotify& notice, const std::list<uint32_t>& redirectKeys) override;
    void callOrphanResumeNotify(CtiCallOrphanResumeNotify& notice, const std::list<uint32_t>& redirectKeys) override;
    void daRes(DaRes& answer, bool& done) override;
    void dbFwdUpdtRes(DbFwdUpdtRes& answer, bool& done) override;
    uint32_t redirectCall(CtiLineCallRedirectReq& request, uint32_t ssType, bool& delayed) override;
    uint32_t ssCallInfoRes(SsCallInfoRes& answer, uint32_t ssType, const CCtiApiLineHandle& appLineHandle,
                           uint32_t appRequestId, bool& delayed) override;
    void redirectCallResp(SsRedirectCallRes& answer, CtiCallRequest& record) override;
    void redirectCallError(SsRedirectCallErr& error, CtiCallRequest& record) override;
    void callInfoError(SsCallInfoErr& error, CtiCallRequest& record) override;
    bool retryRedirectRequest(CtiDelayRedirectTimer& timer, CtiCallRequest& record) override;
    bool ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes& answer, const CCtiApiLineHandle& appLineHandle,
                                 uint32_t appRequestId) override;
    bool restartNCATimerRes(CtiRestartNCATimerRes& answer) override;

    // Accessors and tables.
    const SdlProcessId& getStationPid() const { return mStationPid; }
    ServerOpenedLine* openedLine(const CCtiApiLineHandle& appLineHandle) const;
    bool isLineAlreadyOpen(const CtiLineOpenLineReq& request, CCtiApiLineHandle& existing) const;
    uint32_t getNextAsyncID();
    bool findRequest(uint32_t asyncId, CtiLineRequest& out) const;
    // Files a request of an application under asyncId with its time-out.
    void fileRequest(uint32_t requestType, const ServerOpenedLine& app, uint32_t appRequestId, uint32_t asyncId);
    void cleanupOutStandingRequest(const SdlProcessId& sender, uint32_t asyncId);
    void cleanupOutStandingRequestOfKind(uint32_t requestType);
    void cleanupAllOutStandingRequest();
    void sendCleanupReqToStation(const CtiRequestTimer& timer);
    LineEventFilterBitmap calculateFilter(const CtiUpdateLineFilterBitmapReq& request);
    void sendFilterUpdate(uint32_t requestId);
    void sendUnion(uint32_t requestId);

    // Traces and tags.
    static const char* stateText(uint32_t state);
    void printObjectInfo(const char* operation, const char* signalName) override;
    void printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* operation, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void updateSignalTagUserInfo();
    void issueCorrelationTagMap(const SdlSignal& signal) override;

    SdlProcessBase* mProcess = nullptr;
    DeviceLineMgrServices* mpDeviceLineMgr = nullptr;
    CCtiApiLineHandle mLocalHandle;
    // Forward destinations, held only while set.
    CtiSparseText<> mCfwdAllDestn;
    CtiSparseText<> mCfwdBusyDestn;
    CtiSparseText<> mCfwdNoAnsDestn;
    SdlProcessId mStationPid;
    CtiSparseText<> mPartitionSearchSpace;
    CtiSparseText<> mCFWACSS;
    // Both mostly the directory number, which they then only repeat.
    CtiEchoText mFullyQualifiedDirNum;
    CtiEchoText mPath;
    bool mIsCFwdAllActive = false;
    bool mIsCFwdBusyActive = false;
    bool mIsCFwdNoAnsActive = false;
    bool mIsPrimaryLine = false;
    bool mFilterUpdateNeeded = false;
    bool mbIntercomOverride = false;
    // The line closed for all its applications on a registration answer.
    bool mClosedForGood = false;
    LineEventFilterBitmap mLineFilter;
    uint32_t mAutoAcceptCallStatus = 0;
    uint32_t mRingOverride = 0;
    SdlNodeId mPendingLineOpenNodeID = 0;
    // The requests relayed and not answered yet, oldest first: a line has few at a time.
    CtiFlatMap<uint32_t, CtiLineRequest> mOutstandingLineRequests;
    // The digit playbacks call control accepted, by the async id their
    // completion carries: whose they are and under which request id, so the
    // completion reaches the application that asked under its own id.
    struct DtmfPlayback {
        CCtiApiLineHandle appLineHandle;
        uint32_t appRequestId = 0;
    };
    static constexpr size_t kMaxDtmfPlaybacks = 64;
    uint32_t mProtocol = 1;
    uint32_t sNextAsyncID = 0;
    bool bOutstandingCFWCSSReq = false;
    bool bPendingSetForwardRequest = false;
    // Forward all's second search space and policy, read once from the
    // database before the line's first set-forward.
    CtiSparseText<> mCFWAsCSS;
    int32_t mtkCFACSSActivationPolicy = 0;
    bool mbFetchCFwdCSS = true;
    // The open's question for the line's key is out: the next row answer
    // is its, and gives the key alone (the search spaces stay for the
    // first set-forward to read).
    bool mbKeyLookupOutstanding = false;
    bool mIntercomActiveStatus = false;
    // Held only while a set-forward waits for the search spaces.
    std::unique_ptr<lineforward::SetForwardDestReq> mPendingSetForwardDestRequest;
    uint32_t mAutoAnswer = 0;
    CtiApiPatternUsage mDnUsage = 0;
    LineSpeeddial mDbIntercomSpeeddial;
    LineSpeeddial mCurrentIntercomSpeeddial;
    CCtiApiLineHandle mAppLHWithIntercomOverride;
    // The tables most lines never fill, made at their first entry.
    struct SeldomTables {
        std::map<uint32_t, DtmfPlayback> mDtmfPlaybacks;
        // The idle states of hunt-list calls held back until their delay ends.
        CtiHashMap<CCtiApiCallHandle, CtiCallStateNotify, CCtiApiCallHandleHash> mCallHandleToHLCallStateMap;
    };
    CtiLazy<SeldomTables> mSeldom;
    // Its calls, as the operators' figures count them.
    server::metrics::WatchedCalls mCallsCounted;

    // The state table: for each operation and state its handler.
    enum Op : uint32_t {
        opOpenLine,
        opOpenLineRes,
        opRegistrationStatusRes,
        opRegistrationStatusNotify,
        opDeviceRegisterNotify,
        opDeviceUnRegisterNotify,
        opLinkOOS,
        opCloseLine,
        opUpdateLineFilter,
        opUpdateAutoAccept,
        // Call control's notices for the line or its opened lines.
        opInServiceNotify,
        opOutOfServiceNotify,
        opCloseNotify,
        opExistingCallNotify,
        opCallStateNotify,
        opNewCallNotify,
        opToneChangeNotify,
        opCcNodeIdChangedNotify,
        opDtmfCompleteNotify,
        opGcidNotify,
        opCallInfoChangeNotify,
        opCallCloseNotify,
        opDtmfNotify,
        opRingNotify,
        opTransferStartedNotify,
        opTransferEndedNotify,
        opConferenceStartedNotify,
        opConferenceEndedNotify,
        opBargeStartedNotify,
        opBargeEndedNotify,
        opCBargeStartedNotify,
        opCBargeEndedNotify,
        opCallPrivacyChangeNotify,
        opCallSelectChangedNotify,
        opHoldReversionNotify,
        opConferenceStateChangedNotify,
        opCallSecurityStatusUpdateNotify,
        opCallPresentNotify,
        opCallFeatureCancelledNotify,
        opParkStatusNotify,
        opHuntCallStatusNotify,
        opMonitorTerminatedNotify,
        opIntercomSpeeddialChangeNotify,
        opIntercomSpeeddialRestorationFailedNotify,
        opAutoAcceptChangeNotify,
        opCfwdInd,
        // An application's requests on its opened line.
        opCallRequest,   // each call request of the one list, alike in every state
        opChangeIntercomSpeeddial,
        opSetCFWD,
        opGetCFWDInfo,
        opSetMWI,
        opRedirectCall,
        opCreatePersistentConnection,
        opDisconnectPersistentConnection,
        // The answers to requests the line filed.
        opCallAnswer,    // the answer of each call request of the one list
        opDaRes,
        opSsCallInfoRes,
        opDevicePkidRes,
        opRestartNCATimerRes,
        opRedirectCallResponse,
        opRedirectCallError,
        opRetryRedirect,
        opCallInfoError,
        opExistingCallEventRes,
        // What the line sends the station of its own.
        opRestoreIntercomSpeeddial,
        opFilterUpdate,
        opAutoAcceptUpdate,
        opIntercomDefaultDeviceChange,
        opFilterUnion,   // the union of the opened lines' filters after a close
        kOps
    };
    static constexpr size_t kStates = LineState_closing + 1;
    typedef StateTable<ServerLine, LineObjectCall, kOps, kStates> Table;
    static const Table& table();

    void refused(LineObjectCall& c);
    // A filed request's answer waits for its timer.
    void held(LineObjectCall& c);
    void start_openLine(LineObjectCall& c);
    void notReady_openLine(LineObjectCall& c);
    void opening_openLine(LineObjectCall& c);
    void ready_openLine(LineObjectCall& c);
    void closing_openLine(LineObjectCall& c);
    void unregistered_openLineRes(LineObjectCall& c);
    void opening_openLineRes(LineObjectCall& c);
    void gettingRegistrationStatus_registrationStatusRes(LineObjectCall& c);
    void unregistered_registrationStatusNotify(LineObjectCall& c);
    void opening_registrationStatusNotify(LineObjectCall& c);
    void ready_registrationStatusNotify(LineObjectCall& c);
    void waiting_registrationStatusNotify(LineObjectCall& c);
    void unregistered_deviceRegisterNotify(LineObjectCall& c);
    void opening_deviceUnRegisterNotify(LineObjectCall& c);
    void ready_deviceUnRegisterNotify(LineObjectCall& c);
    void opening_LinkOOS(LineObjectCall& c);
    void ready_LinkOOS(LineObjectCall& c);
    void star_closeLine(LineObjectCall& c);
    void closed_closeLine(LineObjectCall& c);
    void opening_updateLineFilter(LineObjectCall& c);
    void star_updateLineFilter(LineObjectCall& c);
    void ready_filterUnion(LineObjectCall& c);
    void opening_filterUnion(LineObjectCall& c);
    void star_filterUnion(LineObjectCall& c);

private:
    // Runs the handler the table gives op in the line's state.
    void dispatch(Op op, LineObjectCall& c) { (this->*table().find(op, mState))(c); }
    // Whether the row of op in the line's state admits the caller's work;
    // when it does not, the row's refusal (a trace, and the refusal where
    // one is given) or hold has run, or its skip kept quiet.
    bool admits(Op op, const char* operation, BorrowedWork refusal = {});
    // An entry with one body for every state that runs it, and what it
    // answers where its state refuses it (nothing, for a notice).
    template <class Body>
    void runIn(Op op, const char* operation, Body&& body)
    {
        if (admits(op, operation)) body();
    }
    template <class Body, class Refusal>
    void runIn(Op op, const char* operation, Body&& body, Refusal&& refusal)
    {
        if (admits(op, operation, refusal)) body();
    }
    bool filed(uint32_t key, const char* star);
    ServerOpenedLine* stepLine(const CCtiApiLineHandle& appLine, const SdlProcessId& sender, uint32_t key,
                               const char* star);
    std::string label() const;
    std::string suffix() const;
    std::string path() const { return std::string(mPath.of(mDirectoryNumber.c_str())); }
    std::string fullyQualifiedDirNum() const { return std::string(mFullyQualifiedDirNum.of(mDirectoryNumber.c_str())); }
    void raise(const char* name, std::vector<AlarmValue> values);

    // Open and registration.
    CCtiApiLineHandle firstOpen(CtiLineOpenLineReq& request, DeviceEventRouter* router);
    CCtiApiLineHandle handleOpenLineReq(CtiLineOpenLineReq& request, DeviceEventRouter* router, const char* name);
    CCtiApiLineHandle createOpenedLine(CtiLineOpenLineReq& request, uint32_t deviceType);
    bool ValidateAutoAccept(CtiLineOpenLineReq& request, const DbDeviceInfoStatic& device);
    void answerOpen(const CtiLineOpenLineReq& request, DeviceEventRouter* router, uint32_t result,
                    const CCtiApiLineHandle& appLineHandle);
    void askRegistrationStatus();
    void openAtRegistrar(const SdlProcessId& station);
    void closeAtRegistrar();
    bool openedAtRegistrar(CtiLineOpenLineRes& answer);
    void updateLine(const CtiLineOpenLineRes& answer);
    CtiLineInServiceNotify inServiceNotice() const;
    void sendInServiceNotify(CtiLineInServiceNotify& notice, const char* name);
    void sendOutOfServiceNotify(uint32_t reason, const char* name);
    void star_closeNotify(CtiLineCloseNotify& notice);
    void CloseLines(uint32_t reason);
    bool handleCloseLineReq(CtiLineCloseLineReq& request, const char* name);
    void unionAfterClose();

    // Filters and auto-accept.
    uint32_t changeFilter(CtiUpdateLineFilterBitmapReq& request);
    uint32_t changeFilterWhileOpening(CtiUpdateLineFilterBitmapReq& request);
    void answerFilter(const CtiUpdateLineFilterBitmapReq& request, uint32_t result);
    uint32_t changeAutoAccept(CtiLineUpdateAutoAcceptCallStatusReq& request);

    // Time-outs.
    void timeoutAnswer(const CtiRequestTimer& timer);

    // Forwarding and message waiting.
    uint32_t star_setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes);
    void fetchFwdCSSFromDb(const std::string& pkid);
    // Asks the database for the line's row by number and partition, once
    // the line is open at its station and while its key is unknown.
    void askForKey();
    void queryRow(const std::string& pkid);
    lineforward::LineCallForwardInfo forwardInfo() const;

    // Requests of the call family and their answers.
    template <class Req, class Res, class Call>
    uint32_t relayRequest(Req& request, Op tableOp, const char* op, const char* signalName, uint32_t lineFields, Call&& call);
    template <class Req, class Res, class Call>
    uint32_t star_relay(Req& request, const char* op, const char* signalName, uint32_t lineFields, Call&& call);
    template <class Res, class Req>
    void answerSelf(const Req& request, uint32_t lineFields, uint32_t result);
    template <class Res, class Call>
    void relayAnswer(Res& answer, Op tableOp, const char* op, const char* signalName, const linefamily::AnswerTexts& texts,
                     Call&& call);
    // Members that look at a request before the relay: false when the line
    // has answered it itself.
    template <class Req>
    bool preRelay(Req&)
    {
        return true;
    }
    bool preRelay(CtiLineCallInitiateReq& request);
    bool preRelay(CtiLineCloseCallReq& request);
    bool preRelay(CtiLineChangeIntercomSpeeddialReq& request);
    template <class Req>
    void afterForward(Req&)
    {
    }
    void afterForward(CtiLineRingerReq& request);
    template <class Res>
    void beforeHandOver(Res&, const CtiLineRequest&)
    {
    }
    void beforeHandOver(CtiLineChangeIntercomSpeeddialRes& answer, const CtiLineRequest& record);
    void beforeHandOver(CtiLinePlayDTMFRes& answer, const CtiLineRequest& record);
    void notePlayback(uint32_t asyncId, const CCtiApiLineHandle& appLine, uint32_t appRequestId);
    void traceAnswer(bool error, const char* operation, const char* text, uint32_t a, uint32_t b);
    template <class Answer, class Hand>
    void finalRedirectAnswer(Answer& answer, uint32_t ssKey, const CtiCallRequest& record, const char* op, Hand&& hand);

    // The line, its opened lines and their tables of calls asked for at
    // once, before an event goes through them.
    void prefetchForEvent() const;
    // Events, to every opened line.
    template <class Event>
    void fanOut(Event& event, const char* operation, const char* signalName, Op op,
                void (ServerOpenedLine::*handler)(Event&));
    // Only to the opened line of onlyTo when one is named.
    template <class Event>
    void fanOutByRule(Event& event, const char* operation, const char* signalName, Op op,
                      const linedelivery::Rule& rule, const CCtiApiLineHandle* onlyTo = nullptr);
};
