#pragma once
// "CTIDeviceLineMgr": the one process per node that owns every device and
// line CTI applications opened on it. It maps the applications' handles to
// its own local ones, hands requests to the device and line objects, routes
// their answers back, fans events out, follows the links to the
// call-control nodes and keeps itself registered at one node's
// supplementary services ("Cc").

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <memory>
#include <vector>

#include "AlarmInterface/AlarmValue.h"
#include "CtiInterface/CtiCallRequest.h"
#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiOpenMap.h"
#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Utilities/CtiZqList.h"
#include "server/base/PacedOutput.h"
#include "server/devicelinemgr/DeviceLineMgrCallRows.h"
#include "server/devicelinemgr/DeviceLineMgrDeviceRows.h"
#include "server/objects/DeviceLineObjects.h"
#include "server/objects/DeviceLineResults.h"
#include "server/objects/DeviceObjectRef.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsZQStation.h"

// Device names as keys, each held in its own size: compared without regard
// to case, h = h × 5 + c over the upper-cased name.
using DeviceNameKey = CtiCompactText<CCtiApiDeviceName>;
struct DeviceNameKeyHash {
    uint32_t operator()(const DeviceNameKey& name) const;
};
struct DeviceNameKeyEq {
    bool operator()(const DeviceNameKey& a, const DeviceNameKey& b) const { return a.sameIgnoringCase(b); }
};
template <class Value>
using DeviceNameMap = CtiHashMap<DeviceNameKey, Value, DeviceNameKeyHash, DeviceNameKeyEq>;

// What the start-up or a test gives the manager at creation.
struct DeviceLineMgrSetup {
    DeviceLineObjectFactory* factory = nullptr;   // the start-up gives the server's; null: none
    // In place of call control's "Cc" of a node (tests).
    std::function<SdlProcessId(SdlNodeId)> servicesProcess;
    // In place of the alarm interface (tests).
    std::function<void(const char* name, const std::vector<AlarmValue>& values)> alarm;
    // Told when a line is removed, so that the memory a large close frees
    // goes back to the system (the start-up gives the server's trim).
    std::function<void()> lineRemoved;
};

class ProcessCTIDeviceLineMgr : public SdlProcess, public DeviceLineMgrServices {
public:
    static constexpr uint32_t kCallControlApp = 100;
    static constexpr uint32_t kLevelSdl = 0x8000;
    static constexpr uint32_t kLevelEntryExit = 0x100000;
    static constexpr uint32_t kLevelArbitrary = 0x200000;
    static constexpr uint32_t kLevelWarning = 0x400000;
    static constexpr uint32_t kLevelError = 0x800000;

    // Under one mutex; the null id (after an sdlError line) when the state
    // table cannot be built.
    static SdlProcessId create(const SdlProcessId& parent, DeviceLineMgrSetup setup = {});
    static const SdlProcessType& myType();
    static SdlStateMachine<ProcessCTIDeviceLineMgr>& FSM();

    ~ProcessCTIDeviceLineMgr() override;
    // The state table, except that behind a backlog of held signals a new
    // one waits its turn.
    void fireSignal(SdlSignal& s) override;
    // Everything the manager sends others goes paced and in order: a
    // session's end, a device's release or a registration sends one signal
    // per line or device. Its own turns go at once.
    void prepareSignal(const SdlSignal& signal, SignalPriority priority, const SdlProcessId& destination) override
    {
        if (destination == processId()) return SdlProcessBase::prepareSignal(signal, priority, destination);
        mPaced.send(signal, destination, priority);
    }
    bool handsOnAtOnce() const override { return mPaced.waiting() == 0; }
    const PacedOutput& pacedOutput() const { return mPaced; }

    static const SdlState& ready();
    static const SdlState& shutting_down();
    static const SdlState& throttle();

    // The two trace operations of every handler.
    void printSDLTraceInfo(uint32_t level, const char* handler, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* handler, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The line a trace writes, with the table counts; empty when nothing is
    // written. truncated tells whether the text did not fit.
    std::string traceLine(uint32_t level, const char* handler, bool& truncated, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // DeviceLineMgrServices.
    SdlProcessBase& process() override { return *this; }
    const CtiZqList& zqClust() const override { return mZqClust; }
    uint32_t ssType() const override { return mSsType; }
    DeviceObjectRefMgr& deviceObjectRefs() override { return mDeviceHandleToDeviceObjectRef; }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle& appDeviceHandle) override;
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName& deviceName) override;
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle& appLineHandle) override;
    void traceInfo(uint32_t level, const char* operation, const char* text) override;
    void traceError(const char* operation, const char* text) override;

    bool findDeviceNameFromLocalDH(const CCtiApiDeviceHandle& localHandle, CCtiApiDeviceName& deviceName);

    // Handlers, in the order of the state table.
    void StartTransition(SdlSignal& s);
    void star_CtiPacedOutputTurn(SdlSignal& s);
    void throttle_CtiThrottleTimeout(SdlSignal& s);
    void throttle_holdSignal(SdlSignal& s);
    void ready_CtiThrottleTimeout(SdlSignal& s);
    void ready_DirDeviceChangeNotify(SdlSignal& s);
    void ready_CtiStationShutdownNotify(SdlSignal& s);
    void ready_CtiPauseTimeout(SdlSignal& s);
    void ready_CheckDeviceOwnerAliveReq(SdlSignal& s);
    void ready_DbBridgeInfoRes(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);
    void ready_SdlLinkOOS(SdlSignal& s);
    void ready_SsRegisterManagerRes(SdlSignal& s);
    void ready_SsRegisterManagerErr(SdlSignal& s);
    // Lines.
    void ready_CtiLineOpenLineReq(SdlSignal& s);
    void ready_CtiLineOpenLineRes(SdlSignal& s);
    void ready_CtiLineCloseLineReq(SdlSignal& s);
    void ready_CtiLineCloseLineRes(SdlSignal& s);
    // Line requests and events.
    void ready_CtiUpdateLineFilterBitmapReq(SdlSignal& s);
    void ready_CtiUpdateLineFilterBitmapRes(SdlSignal& s);
    void ready_CtiLineGetForwardInfoReq(SdlSignal& s);
    void ready_CtiLineSetForwardReq(SdlSignal& s);
    void ready_CtiLineSetMessageWaitingReq(SdlSignal& s);
    void ready_CtiLineRingerReq(SdlSignal& s);
    void ready_CtiLineRingerResp(SdlSignal& s);
    void ready_CtiLineInfoReq(SdlSignal& s);
    void ready_CtiLineInfoRes(SdlSignal& s);
    void ready_CtiLineChangeIntercomSpeeddialReq(SdlSignal& s);
    void ready_CtiLineChangeIntercomSpeeddialRes(SdlSignal& s);
    void ready_CtiLineUpdateAutoAcceptCallStatusReq(SdlSignal& s);
    void ready_CtiLineUpdateAutoAcceptCallStatusRes(SdlSignal& s);
    void ready_CtiLineCreatePersistentConnectionReq(SdlSignal& s);
    void ready_CtiLineCreatePersistentConnectionRes(SdlSignal& s);
    void ready_CtiLineDisconnectPersistentConnectionReq(SdlSignal& s);
    void ready_CtiLineDisconnectPersistentConnectionRes(SdlSignal& s);
    void ready_CtiLineInServiceNotify(SdlSignal& s);
    void ready_CtiLineOutOfServiceNotify(SdlSignal& s);
    void ready_CtiLineAutoAcceptCallStatusChangeNotify(SdlSignal& s);
    void ready_CtiLineIntercomSpeeddialChangeNotify(SdlSignal& s);
    void ready_CtiLineIntercomSpeeddialRestorationFailedNotify(SdlSignal& s);
    void ready_CtiLineHuntCallStatusNotify(SdlSignal& s);
    void ready_HuntCallClearDelayTimer(SdlSignal& s);
    void ready_CtiCcNodeIdChangedNotify(SdlSignal& s);
    void ready_CFwdInd(SdlSignal& s);
    void ready_CtiDbLineInfoChangedNotify(SdlSignal& s);
    void ready_CtiDbQueryCFWCSSRes(SdlSignal& s);
    void ready_CtiDbChangeNotify(SdlSignal& s);
    void ready_CtiRequestTimer(SdlSignal& s);
    void ready_CtiEventDelayTimer(SdlSignal& s);
    // Devices.
    void ready_AcquireDeviceReq(SdlSignal& s);
    void ready_DeAcquireDeviceReq(SdlSignal& s);
    void ready_DeAcquireDeviceNotify(SdlSignal& s);
    void ready_CtiDeviceOpenDeviceReq(SdlSignal& s);
    void ready_CtiDeviceOpenDeviceRes(SdlSignal& s);
    void ready_CtiDeviceCloseDeviceReq(SdlSignal& s);
    void ready_CtiCloseDeviceAndLineReq(SdlSignal& s);
    void ready_CtiDeviceCloseDeviceRes(SdlSignal& s);
    void ready_CtiResetDeviceCloseNotify(SdlSignal& s);
    void ready_CtiCleanupFirstPartyDevice(SdlSignal& s);
    void ready_CtiCleanupThirdPartyDevice(SdlSignal& s);
    // Device registration notices and device changes.
    void ready_CtiDeviceRegisterNotify(SdlSignal& s);
    void ready_CtiDeviceUnRegisterNotify(SdlSignal& s);
    void ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s);
    void ready_CtiDeviceRegistrationStatusNotify(SdlSignal& s);
    void ready_CtiDeviceRegistrationStatusRes(SdlSignal& s);
    void ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s);
    void ready_CtiDeviceISVOrOOSNotify(SdlSignal& s);
    void ready_CtiDeviceLineAssociatedInfoChangedNotify(SdlSignal& s);
    void ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s);
    void ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s);
    void ready_CtiDbDeviceDNDOptionChangeNotify(SdlSignal& s);
    void ready_CtiDbDeviceDNDStatusChangeNotify(SdlSignal& s);
    void ready_CtiDbDevicePoolChangeNotify(SdlSignal& s);
    void ready_CtiDbIntercomLineChangeNotify(SdlSignal& s);
    void ready_CtiIPAddrModeChangedNotify(SdlSignal& s);
    void ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s);
    void ready_CtiDbRdConfigChangeNotify(SdlSignal& s);
    // Line enumeration, line information and remote destinations.
    void ready_DeviceGetLinesReq(SdlSignal& s);
    void ready_DeviceGetLinesFetchReq(SdlSignal& s);
    void ready_DeviceGetLinesCloseReq(SdlSignal& s);
    void ready_DbDnRes(SdlSignal& s);
    void ready_DbNoMoreDns(SdlSignal& s);
    void ready_CtiDeviceLineAssignmentsRes(SdlSignal& s);
    void ready_CtiProviderGetSingleDeviceAndLinesRequest(SdlSignal& s);
    void ready_CtiGetDeviceAndLineInfoRes(SdlSignal& s);
    void ready_DbSimpleDeviceServerRes(SdlSignal& s);
    void ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify(SdlSignal& s);
    void ready_CtiDbAddRemoteDestinationReq(SdlSignal& s);
    void ready_CtiDbUpdateRemoteDestinationReq(SdlSignal& s);
    void ready_CtiDbRemoveRemoteDestinationReq(SdlSignal& s);
    void ready_CtiDbApplyADRAndQueryRerouteCSSRes(SdlSignal& s);
    void ready_CtiDbAddRemoteDestinationRes(SdlSignal& s);
    void ready_CtiDbUpdateRemoteDestinationRes(SdlSignal& s);
    void ready_CtiDbRemoveRemoteDestinationRes(SdlSignal& s);

    // Device requests, answers and events.
#define DLM_DECLARE_DEVICE_HANDLER(Handler, ...) void ready_##Handler(SdlSignal& s);
    DLM_DEVICE_REQUEST_ROWS(DLM_DECLARE_DEVICE_HANDLER)
    DLM_DEVICE_ANSWER_ROWS(DLM_DECLARE_DEVICE_HANDLER)
    DLM_DEVICE_EVENT_ROWS(DLM_DECLARE_DEVICE_HANDLER)
#define DLM_DECLARE_MEDIA_RESOURCE_HANDLER(Req, ...) void ready_##Req(SdlSignal& s);
    DLM_MEDIA_RESOURCE_ROWS(DLM_DECLARE_MEDIA_RESOURCE_HANDLER)
#undef DLM_DECLARE_MEDIA_RESOURCE_HANDLER
#undef DLM_DECLARE_DEVICE_HANDLER

    // Calls: requests and answers by sequence number, events by local line
    // handle, the media fan-out, redirects by key and digit analysis.
#define DLM_DECLARE_CALL_HANDLER(Sig, ...) void ready_##Sig(SdlSignal& s);
#define DLM_DECLARE_CALL_PAIR(Request, Answer, ...) \
    void ready_##Request(SdlSignal& s);             \
    void ready_##Answer(SdlSignal& s);
    DLM_OWN_CALL_ROWS(DLM_DECLARE_CALL_PAIR)
    // A call request of CallRequests.h to its line, and its answer back;
    // their rows (DeviceLineMgrCalls.cpp).
    static void addCallRequestRows(SdlStateMachine<ProcessCTIDeviceLineMgr>& f);
    template <class Call>
    void ready_callRequest(SdlSignal& s);
    template <class Call>
    void ready_callAnswer(SdlSignal& s);
#undef DLM_DECLARE_CALL_PAIR
    DLM_CALL_EVENT_ROWS(DLM_DECLARE_CALL_HANDLER)
    DLM_MEDIA_EVENT_ROWS(DLM_DECLARE_CALL_HANDLER)
#undef DLM_DECLARE_CALL_HANDLER
    void ready_CtiLinePlayDTMF(SdlSignal& s);
    void ready_CtiLinePlayDTMFRes(SdlSignal& s);
    void ready_CtiExistingCallEventRes(SdlSignal& s);
    void ready_CtiCallStateNotify(SdlSignal& s);
    void ready_CtiToneChangeNotify(SdlSignal& s);
    void ready_CtiCallWithEarlyAnnouncementNotify(SdlSignal& s);
    void ready_CtiCallOrphanPauseNotify(SdlSignal& s);
    void ready_CtiCallOrphanResumeNotify(SdlSignal& s);
    void ready_CtiLineCloseNotify(SdlSignal& s);
    void ready_CtiLineCallRedirectReq(SdlSignal& s);
    void ready_SsCallInfoRes(SdlSignal& s);
    void ready_SsCallInfoErr(SdlSignal& s);
    void ready_CtiDbQueryDevicePkidRes(SdlSignal& s);
    void ready_CtiRestartNCATimerRes(SdlSignal& s);
    void ready_SsRedirectCallRes(SdlSignal& s);
    void ready_SsRedirectCallErr(SdlSignal& s);
    void ready_CtiDelayRedirectTimer(SdlSignal& s);
    void ready_daRes(SdlSignal& s);
    void ready_DbFwdUpdtRes(SdlSignal& s);
    // An answer under a request's sequence number settled it: the number is
    // forgotten and its timer stopped (the manager's own answers have none).
    void sequenceAnswered(uint32_t number, const SdlProcessId& from);

    // Operations the handlers share.
    void cleanupLineData(const CCtiApiLineHandle& localHandle, const CCtiApiLineHandle& appHandle);
    void closeLinesForApp(const CCtiApiDeviceName& deviceName, const SdlProcessId& clientPid);
    void closeDeviceForApp(const CCtiApiDeviceName& deviceName, const SdlProcessId& clientPid);
    void failDeviceOpenReq(const CtiDeviceOpenDeviceReq& request, uint32_t result);
    void updateLineRestrictionStatusForDevice(const CtiDeviceAndLineInfoMsg& info);
    // True (after saving the signal and entering throttle) when the router's
    // normal queue is above its bound.
    bool saveSignalAndMoveToThrottleState(SdlSignal& s);

    // The throttle's own save queue. Signals held while throttled, and the
    // backlog they leave on the return to ready, are served a few at a time
    // whenever the router's normal queue is at or below the throttle's bound,
    // so no one handling holds the router for long and the work goes on while
    // throttled. A held signal whose local sender has ended is dropped unless
    // it gives something back (a close or a de-acquire); an acquire held
    // longer than the login time-out is dropped, for its login has failed and
    // released what it held.
    struct HeldSignal {
        std::unique_ptr<SdlSignal> signal;
        int64_t heldAtUs = 0;
    };
    static constexpr uint32_t kThrottleCheck = 0;   // user values of CtiThrottleTimeout
    static constexpr uint32_t kHeldSignalsTurn = 1;
    static constexpr size_t kServedPerTurn = 32;
    static constexpr size_t kDroppedPerTurn = 4096;
    size_t heldSignals() const { return mHeld.size(); }
    // Waiting signals: the runtime's save queue and the held ones.
    size_t saveQueueSize() const { return SdlProcessBase::saveQueueSize() + mHeld.size(); }
    uint64_t droppedForEndedSenders() const { return mDroppedForEndedSenders; }
    uint64_t droppedPastLoginTimeOut() const { return mDroppedPastLoginTimeOut; }

    // Registration at call control's supplementary services.
    bool isSSAPIRegistered() const { return mIsSSAPIRegistered; }
    SdlNodeId ssapiRegPendingNodeId() const { return mSSAPIRegPendingNodeId; }
    SdlNodeId activeSSZQNodeId() const { return mActiveSSZQNodeId; }
    uint32_t ssKey() const { return mSsKey; }

    // The nine counts of every trace line, in their order.
    std::vector<size_t> tableCounts() const;

    // Questions tests and benchmarks ask of the manager (DeviceLineMgrQuestions.cpp);
    // nothing outside the manager reads or changes its tables.
    // The local handle an application's line is open under, if it is.
    std::optional<CCtiApiLineHandle> localLineOf(const CCtiApiLineHandle& appLine) const;
    size_t appLineCount() const;
    // The buckets of the tables an opened line has entries in.
    size_t lineTableBuckets() const;
    // The buckets of the tables an opened device has entries in, by name
    // or by the application's handle.
    size_t deviceTableBuckets() const;
    // The line object of a local handle, or null; every line, by local handle.
    Line* lineAt(const CCtiApiLineHandle& local) const;
    std::vector<std::pair<CCtiApiLineHandle, Line*>> allLines() const;
    size_t lineCount() const;
    // The local line a request in flight under its number is answered to.
    std::optional<CCtiApiLineHandle> requestInFlight(uint32_t number) const;
    size_t requestsInFlight() const;
    // The local lines a device holds open, by line id and by device name.
    std::vector<CCtiApiLineHandle> linesById() const;
    // Null when the device holds no line list.
    const std::list<CCtiApiLineHandle>* linesOfDevice(const CCtiApiDeviceName& device) const;
    size_t devicesWithLines() const;
    // A redirect in flight by its key, or null.
    const CtiCallRequest* redirectInFlight(uint32_t key) const;
    size_t redirectsInFlight() const;
    // Whether a call's dialled codes are marked for its line.
    bool codesMarked(const CCtiApiCallHandle& call) const;
    size_t codesMarkedCount() const;
    // Devices: the routers held, the applications' opens, a name's local handle.
    size_t routerCount() const;
    std::vector<std::pair<CCtiApiDeviceHandle, CCtiApiDeviceHandle>> appDevices() const;
    std::optional<CCtiApiDeviceHandle> localDeviceOf(const CCtiApiDeviceName& device) const;
    bool enumerationOpen(uint32_t enumHandle) const;
    // The device objects held under a local device handle, or null.
    const DeviceObjectRef* deviceEntry(const CCtiApiDeviceHandle& local) const;
    size_t deviceEntryCount() const { return mDeviceHandleToDeviceObjectRef.size(); }
    std::list<CCtiApiDeviceName> devicesPendingVerify() const { return mDevicesPendingVerifyList; }

    // Situations no signal of the manager's makes and its handlers still
    // meet safely, built for tests: a line carried by a further device under
    // its number, a device name whose router entry holds none, a device's
    // object entry left without its party objects, and one gone while the
    // device's name and its applications' handles stay.
    void carryLineOn(const CCtiApiDeviceName& device, const CCtiApiCtiLineDir& number, const CCtiApiLineHandle& local);
    void holdNoRouterFor(const CCtiApiDeviceName& device);
    void emptyDeviceEntry(const CCtiApiDeviceName& device);
    void loseDeviceEntry(const CCtiApiDeviceName& device);

private:
    friend struct DeviceLineMgrDeviceRelay;

    ProcessCTIDeviceLineMgr(const SdlProcessId& parent, DeviceLineMgrSetup setup);

    SdlProcessId servicesProcess(SdlNodeId node) const;
    void raiseAlarm(const char* name, std::vector<AlarmValue> values);
    void sendRegisterManagerReq(SdlNodeId node);
    void SendUnregisterManagerReqToAllDVNNodes();
    void ProcessLinkOOSForLines(SdlLinkOOS& notice, const CCtiApiDeviceName& deviceName);
    // The first party of a local device handle's entry; found tells whether
    // the handle has an entry at all.
    DeviceFirstParty* firstPartyOf(const CCtiApiDeviceHandle& localHandle, bool& found);
    // The same, each miss traced under handler.
    DeviceFirstParty* firstPartyFor(const CCtiApiDeviceHandle& localHandle, const char* handler);
    void writeInfo(uint32_t level, const char* handler, const char* format, va_list args);

    // After a close: the name's local handle goes once its entry has gone.
    void dropNameWhenEntryGone(const CCtiApiDeviceName& deviceName, const CCtiApiDeviceHandle& localHandle,
                               const char* handler);
    // Takes the router out of the name table, drops every reference to it,
    // then destroys it.
    void destroyRouter(const CCtiApiDeviceName& deviceName);
    void checkDeviceLimit(const char* handler);
    void cleanupDeviceByName(const CCtiApiDeviceName& deviceName, const char* handler);
    // The router of an enumeration handle, or null after the traces; found
    // tells whether the handle is known.
    DeviceEventRouter* enumerationRouter(uint32_t handle, const char* handler, bool& found, bool fromPacket);
    DeviceEventRouter* enumerationAnswerRouter(uint32_t handle, const char* handler, const char* text);
    // Sets the restriction flag of the opened line the listed line names on
    // the device; false when none is open.
    bool setLineRestriction(const CCtiApiDeviceName& deviceName, const CtiLineData& line, CCtiApiLineHandle& local);
    template <class Answer, class Request>
    DeviceEventRouter* remoteDestinationRouter(const Request& request);
    // The line an application's request names, or null after the failure
    // answer (failureResult set to the unknown-handle code) and its trace.
    Line* requestLine(const CCtiApiLineHandle& appHandle, CCtiApiLineHandle& local, SdlSignal& failure,
                      uint32_t& failureResult, const SdlProcessId& sender, const char* handler);
    // The line of an answer's sequence number, its entry erased; null after
    // the trace when either is gone.
    Line* answerLine(uint32_t asyncId, CCtiApiLineHandle& local, const char* handler);
    Line* openLineOf(const CCtiApiLineHandle& local);
    // The application line handle leaves its table, and with it the
    // redirect records made under it.
    void forgetAppLineHandle(const CCtiApiLineHandle& appHandle);
    // A request to the line its application handle names: the operation's
    // number kept (0 too unless KeepZero is false), or the manager's own
    // failure answer with the copied fields.
    template <class Request, class Answer, uint32_t CopiedFields, bool KeepZero, class Operation>
    void relayToLine(Request& request, Operation operation, uint32_t result, const char* trace, const char* handler);
    template <class Answer, class Operation>
    void relayCallAnswer(Answer& answer, Operation operation, const char* trace, const char* handler);
    template <class Event>
    void callEventToLine(Event& event, void (Line::*operation)(Event&), const char* eventName, const char* handler);
    template <class Event>
    void forwardMediaEvent(Event& event, const char* eventName, uint32_t bit, bool announcement);
    template <class Event>
    void forwardRecAndMonEventsToLine(Event& event, const char* eventName, uint32_t bit)
    {
        forwardMediaEvent(event, eventName, bit, false);
    }
    template <class Event>
    void forwardCallEventsToLine(Event& event, const char* eventName, uint32_t bit)
    {
        forwardMediaEvent(event, eventName, bit, true);
    }
    // A dial whose digits hold two '#' marks its call, when the requesting
    // application knows that call.
    void markDialledCodes(const CtiLineCallDialReq& request, Line& line, const CCtiApiLineHandle& local);
    // The keys of the redirect records of a call, over the whole manager.
    std::list<uint32_t> redirectKeysOfCall(const CCtiApiCallHandle& callHandle, const char* traceFormat);
    // The record of a key and the line of its application handle; null
    // after the traces, the record erased when only its line is gone.
    Line* redirectLine(uint32_t key, CtiCallRequest& record, const char* handler, const char* missingRecord,
                       const char* missingLine);
    void startRedirectRetry(uint32_t key, uint32_t ssType, int32_t ssNode, int32_t error, long milliseconds);
    // A redirect whose line request timed out: its record goes now.
    void forgetTimedOutRedirect(const CtiRequestTimer& timer);
    // The entry of a device name's local handle, or null after its trace.
    DeviceObjectRef* partyEntry(const CCtiApiDeviceName& name, const char* handler);
    // A copy of the device's line list; listed tells whether it has one.
    std::list<CCtiApiLineHandle> linesOfDevice(const CCtiApiDeviceName& name, bool& listed);
    template <class Notice>
    void fwdDeviceISVOrOOSNotify(Notice& notice, DeviceISVState state);
    template <class Notice>
    void toAcquirers(const Notice& notice, const char* handler, const char* missingFormat);
    DeviceFirstParty* firstPartyForChange(const CCtiApiDeviceName& name, const char* handler);
    uint32_t normalQueueSize() const;
    void holdSignal(SdlSignal& s, bool first);
    // One turn: drops what nobody waits for, serves up to kServedPerTurn.
    void serveHeldSignals();
    // False when the signal went back to wait (the throttle was entered).
    bool serveHeld(HeldSignal& held);
    bool dropsHeld(const HeldSignal& held);
    void scheduleHeldSignalsTurn();
    int64_t nowUs() const;

    DeviceLineMgrSetup mSetup;
    DeviceLineObjectFactory& mFactory;

    // The tables, in the order they are declared and emptied in reverse.
    bool mIsSSAPIRegistered = false;
    uint32_t mSsType = 0;
    uint32_t mSsKey = 0;
    SdlNodeId mSSAPIRegPendingNodeId = 0;
    SdlNodeId mActiveSSZQNodeId = 0;
    CtiZqList mZqClust;
    uint32_t mEnumHandleIndex = 0;
    bool mbDeviceWasReset = false;
    DeviceNameMap<std::unique_ptr<DeviceEventRouter>> mDeviceNameToDeviceEventRouter;
    DeviceObjectRefMgr mDeviceHandleToDeviceObjectRef;
    CtiHashMap<CCtiApiDeviceHandle, CCtiApiDeviceHandle, CCtiApiDeviceHandleHash, CCtiApiDeviceHandleEq>
        mAppDeviceHandleToLocalDeviceHandle;
    DeviceNameMap<CCtiApiDeviceHandle> mDeviceNameToLocalDeviceHandle;
    // Read for every call event: its entries lie in its own slots.
    CtiOpenMap<CCtiApiLineHandle, std::unique_ptr<Line>, CCtiApiLineHandleWords, CCtiApiLineHandleEq> mLines;
    CtiHashMap<CCtiApiLineHandle, CCtiApiLineHandle, CCtiApiLineHandleHash, CCtiApiLineHandleEq>
        mAppLineHandleToLocalLineHandle;
    CtiHashMap<uint32_t, CCtiApiLineHandle, UINT32Hash> mSequenceNumberToLocalLineHandle;
    CtiHashMap<DeviceLineId, CCtiApiLineHandle, DeviceLineIdHash, DeviceLineIdEq> mDeviceLineIdToLocalLineHandle;
    DeviceNameMap<std::list<CCtiApiLineHandle>> mDeviceNameToLineHandleList;
    CtiHashMap<uint32_t, CCtiApiDeviceName, UINT32Hash> mEnumHandleToDeviceName;
    CtiHashMap<uint32_t, CtiCallRequest, UINT32Hash> mOutstandingCallRequests;
    // The dialled-codes marks: each call with the local line handle of the
    // dial that marked it, so the line's removal takes its marks along.
    CtiHashMap<CCtiApiCallHandle, CCtiApiLineHandle, CCtiApiCallHandleHash> mCallHandleToCodesFlag;
    std::list<CCtiApiDeviceName> mDevicesPendingVerifyList;
    // The devices unregistered for a reset whose next registration with
    // line information has not reached their lines yet (one flag per
    // device, not one for the process).
    DeviceNameMap<bool> mDevicesWereReset;
    CtiLogStream CtiTrace;
    CtiThrottleTimeout mThrottleTimer;
    PacedOutput mPaced{*this};

private:
    std::deque<HeldSignal> mHeld;
    bool mTurnPending = false;
    int64_t mTurnAskedUs = 0;
    // The held signal being served, and whether its handler held it again.
    const SdlSignal* mServing = nullptr;
    bool mHeldBack = false;
    uint64_t mDroppedForEndedSenders = 0;
    uint64_t mDroppedPastLoginTimeOut = 0;
};
