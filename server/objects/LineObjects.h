#pragma once
// The line side of the objects the device/line manager owns, as the
// manager sees them: the line and the opened line. The line objects
// implement these classes; the manager, and its tests' doubles, know only
// them. Everything here runs on the router thread inside the manager.
//
// The operations that only relay one signal to one object are listed once
// in the tables below (operation, signal class); the classes declare them
// from the tables, and the manager builds its relay rows from the same.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "CtiInterface/CtiCompactText.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Enums.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "server/objects/CallRequests.h"
#include "server/objects/DeviceLineServices.h"
#include "signals/CtiBitMask.h"

class SdlSignal;
class SdlLinkOOS;
class CtiCallRequest;
class DeviceEventRouter;
class Line;
class OpenedLine;

// Line request entries: uint32_t op(request&), the async id or 0. The
// call requests of CallRequests.h have one entry of their own, callRequest.
#define DLM_LINE_REQUESTS(X)                                             \
    X(updateLineFilter, CtiUpdateLineFilterBitmapReq)                    \
    X(getCFWDInfo, CtiLineGetForwardInfoReq)                             \
    X(setRinger, CtiLineRingerReq)                                       \
    X(lineInfo, CtiLineInfoReq)                                          \
    X(updateLineAutoAccept, CtiLineUpdateAutoAcceptCallStatusReq)        \
    X(playDTMF, CtiLinePlayDTMF)                                         \
    X(parkCall, CtiLineCallParkReq)                                      \
    X(unparkCall, CtiLineCallUnParkReq)                                  \
    X(pickupCall, CtiLineCallPickupRequest)

// Line answer entries: void op(answer&).
#define DLM_LINE_ANSWERS(X)                                              \
    X(updateLineFilterResp, CtiUpdateLineFilterBitmapRes)                \
    X(setRingerResp, CtiLineRingerResp)                                  \
    X(lineInfoResp, CtiLineInfoRes)                                      \
    X(changeIntercomSpeeddialRes, CtiLineChangeIntercomSpeeddialRes)     \
    X(updateLineAutoAcceptResp, CtiLineUpdateAutoAcceptCallStatusRes)    \
    X(createPersistentConnectionResp, CtiLineCreatePersistentConnectionRes) \
    X(disconnectPersistentConnectionResp, CtiLineDisconnectPersistentConnectionRes) \
    X(playDTMFResp, CtiLinePlayDTMFRes)                                  \
    X(parkCallResp, CtiLineCallParkRes)                                  \
    X(unparkCallResp, CtiLineCallUnParkRes)                              \
    X(pickupCallResp, CtiLineCallPickupResponse)

// Line event entries and timers: void op(notice&).
#define DLM_LINE_EVENTS(X)                                               \
    X(inServiceNotify, CtiLineInServiceNotify)                           \
    X(outOfServiceNotify, CtiLineOutOfServiceNotify)                     \
    X(autoAcceptChangeNotify, CtiLineAutoAcceptCallStatusChangeNotify)   \
    X(IntercomSpeeddialChangeNotify, CtiLineIntercomSpeeddialChangeNotify) \
    X(IntercomSpeeddialRestorationFailedNotify, CtiLineIntercomSpeeddialRestorationFailedNotify) \
    X(lineHuntCallStatusNotify, CtiLineHuntCallStatusNotify)             \
    X(huntCallClearDelayTimer, HuntCallClearDelayTimer)                  \
    X(ctiCcNodeIdChangedNotify, CtiCcNodeIdChangedNotify)                \
    X(cfwdInd, CFwdInd)                                                  \
    X(lineInfoChangedNotify, CtiDbLineInfoChangedNotify)                 \
    X(updateFwdCSS, CtiDbQueryCFWCSSRes)                                 \
    X(requestTimer, CtiRequestTimer)                                     \
    X(eventDelayTimer, CtiEventDelayTimer)                               \
    X(existingCallEventRes, CtiExistingCallEventRes)                     \
    X(callStateNotify, CtiCallStateNotify)                               \
    X(callCloseNotify, CtiCallCloseNotify)                               \
    X(callInfoChangeNotify, CtiCallInfoChangeNotify)                     \
    X(gcidNotify, CtiGlobalCallHandleChangeNotify)                       \
    X(ringNotify, CtiRingingNotify)                                      \
    X(dtmfNotify, CtiDTMFNotify)                                         \
    X(dtmfCompleteNotify, CtiLinePlayDTMFCompleteNotify)                 \
    X(toneChangeNotify, CtiToneChangeNotify)                             \
    X(newCallNotify, CtiNewCallNotify)                                   \
    X(conferenceStateChangedNotify, CtiCallConferenceStateChangedNotify) \
    X(lineCallTransferStartedNotify, CtiLineCallTransferStartedNotify)   \
    X(lineCallTransferEndedNotify, CtiLineCallTransferEndedNotify)       \
    X(lineCallConferenceStartedNotify, CtiLineCallConferenceStartedNotify) \
    X(lineCallConferenceEndedNotify, CtiLineCallConferenceEndedNotify)   \
    X(bargeStartedNotify, CtiBargeStartedNotify)                         \
    X(bargeEndedNotify, CtiBargeEndedNotify)                             \
    X(cBargeStartedNotify, CtiCBargeStartedNotify)                       \
    X(cBargeEndedNotify, CtiCBargeEndedNotify)                           \
    X(callPrivacyChangeNotify, CtiCallPrivacyChangeNotify)               \
    X(callSelectChangedNotify, CtiCallSelectChangedNotify)               \
    X(CallSecurityStatusUpdateNotify, CtiCallSecurityStatusUpdateNotify) \
    X(CallPresentEventNotify, CtiCallPresentEventNotify)                 \
    X(CtiCallFeatureCancelledEventNotify, CtiCallFeatureCancelledEventNotify) \
    X(lineParkStatusEventNotify, CtiLineParkStatusEventNotify)           \
    X(lineMonitorTerminatedEventNotify, CtiLineMonitorTerminatedEventNotify) \
    X(lineCallHoldReversionNotify, CtiLineCallHoldReversionNotify)       \
    X(existingCallNotify, CtiExistingCallNotify)                         \
    X(callWithEarlyAnnouncementNotify, CtiCallWithEarlyAnnouncementNotify)

#define DLM_FORWARD_DECLARE(op, Sig) class Sig;
DLM_LINE_REQUESTS(DLM_FORWARD_DECLARE)
DLM_LINE_ANSWERS(DLM_FORWARD_DECLARE)
DLM_LINE_EVENTS(DLM_FORWARD_DECLARE)
#undef DLM_FORWARD_DECLARE

class CtiDeviceUnRegisterNotify;
class CtiDeviceRegisterNotifyWithLineInfo;
class CtiDeviceRegistrationStatusNotify;
class CtiDeviceRegistrationStatusRes;
class DaRes;
class DbFwdUpdtRes;
class CtiLineOpenLineReq;
class CtiLineOpenLineRes;
class CtiLineCloseLineReq;
class CtiLineCloseNotify;
class CtiLineSetForwardReq;
class CtiLineSetMessageWaitingReq;
class CtiLineChangeIntercomSpeeddialReq;
class CtiLineCreatePersistentConnectionReq;
class CtiLineDisconnectPersistentConnectionReq;
class CtiLineCallRedirectReq;
class SsCallInfoRes;
class SsRedirectCallRes;
class SsRedirectCallErr;
class SsCallInfoErr;
class CtiDelayRedirectTimer;
class CtiDbQueryDevicePkidRes;
class CtiRestartNCATimerRes;
class CtiCallOrphanPauseNotify;
class CtiCallOrphanResumeNotify;

#define DLM_DECLARE_VOID(op, Sig) virtual void op(Sig&) = 0;
#define DLM_DECLARE_REQUEST(op, Sig) virtual uint32_t op(Sig&) = 0;
#define DLM_DECLARE_EVENT(op, Sig) virtual void op(Sig&) {}

enum LineState : uint32_t {
    LineState_start = 0,
    LineState_gettingRegistrationStatus = 1,
    LineState_Unregistered = 2,
    LineState_opening = 3,
    LineState_ready = 4,
    LineState_waitingForRegStatusNotify = 5,
    LineState_closing = 6,
};

enum OpenedLineState : uint32_t {
    openedLineState_inService = 2,
};

typedef CtiBitMask<49> LineEventFilterBitmap;

// One application's open of a line.
class OpenedLine {
public:
    virtual ~OpenedLine() = default;

    // False, with the trace "mProcess is NULL", when it has no manager.
    virtual bool assertOpenedLine(const char* operation) = 0;
    // Whether the application knows this call (mCallHandleToCtiCallInfo).
    virtual bool knowsCall(const CCtiApiCallHandle& callHandle) const = 0;
    // Whether the open's state takes a call-control event now (its table's).
    virtual bool admitsEvent(const char* operation) = 0;
    // Hands a media event of a call to the application, under its own line
    // handle, when this open takes it: in service, told of the call, the
    // event's filter bit set. The line's state does not matter.
    void deliverMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call,
                           uint32_t bit, const char* eventName);

    CCtiApiLineHandle mAppLineHandle;
    DeviceLineMgrServices* mpDeviceLineMgr = nullptr;

protected:
    // The open's own: the manager goes through the members above.
    uint32_t mState = 0;   // OpenedLineState
    LineEventFilterBitmap mLineFilter;
    SdlProcessId mClientPid;
};

// One opened directory-number line of a device, shared by every
// application that opened it there.
class Line {
public:
    // Most lines are opened by one application or a few: two lie in the
    // line itself.
    typedef CtiFlatMap<CCtiApiLineHandle, std::unique_ptr<OpenedLine>, CCtiApiLineHandleEq, 2> OpenedLineMap;

    virtual ~Line() = default;

    virtual CCtiApiLineHandle getLocalLineHandle() const = 0;
    virtual bool assertLine(const char* operation) = 0;
    // The line's own trace line of an operation, and the correlation tags
    // of a signal it handles; the manager calls both before it fans a
    // media event out itself.
    virtual void printObjectInfo(const char* operation, const char* signalName) {}
    virtual void issueCorrelationTagMap(const SdlSignal& signal) {}
    // Whether the application's open of the line knows the call.
    bool appKnowsCall(const CCtiApiLineHandle& appLineHandle, const CCtiApiCallHandle& call) const;
    // A media event of a call, to each opened line that takes it.
    void fanOutMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call, uint32_t bit,
                          const char* eventName);

    // Open and close.
    // The application line handle of the new opened line, (0, 0) when refused.
    virtual CCtiApiLineHandle openLine(CtiLineOpenLineReq& request, DeviceEventRouter* router) = 0;
    // False only when the open failed for good: the manager removes the line.
    virtual bool openLineResp(CtiLineOpenLineRes& answer) = 0;
    // True when no application is left: the manager removes the line.
    virtual bool closeLine(CtiLineCloseLineReq& request) = 0;
    virtual std::list<CCtiApiLineHandle> getOpenedAppLineHandles() const = 0;
    virtual CCtiApiLineHandle getOpenedLine(const SdlProcessId& clientPid) const = 0;

    // Links and device registration.
    virtual void LinkOOS(SdlLinkOOS& notice) = 0;
    virtual void deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice) = 0;
    // True when the line closed for its applications: the manager removes it.
    virtual bool deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo& notice, bool deviceWasReset) = 0;
    virtual void deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice) = 0;
    virtual void deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer, DeviceEventRouter* router) = 0;
    // Call control's close notice for the line: true when the line closed
    // for every application and the manager is to remove it.
    virtual bool closeNotify(CtiLineCloseNotify& /*notice*/) { return false; }
    // True once the line has closed for all its applications and waits only
    // to be removed (after a registration answer for a device that is not
    // controllable); the manager asks after such answers.
    virtual bool closedForGood() const { return false; }

    // Requests: the async id of the relayed request, or 0. A call request
    // of CallRequests.h comes with its row from kCallRequests.
    virtual uint32_t callRequest(const CallRequest& row, SdlSignal& request) = 0;
    DLM_LINE_REQUESTS(DLM_DECLARE_REQUEST)
    virtual uint32_t setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t setMWI(CtiLineSetMessageWaitingReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t createPersistentConnection(CtiLineCreatePersistentConnectionReq& request,
                                                DeviceEventRouter* router) = 0;
    virtual uint32_t disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request,
                                                    DeviceEventRouter* router) = 0;

    // Answers and events.
    virtual void callAnswer(const CallRequest& row, SdlSignal& answer) = 0;
    DLM_LINE_ANSWERS(DLM_DECLARE_VOID)
    DLM_LINE_EVENTS(DLM_DECLARE_VOID)
    virtual void callOrphanPauseNotify(CtiCallOrphanPauseNotify& notice, const std::list<uint32_t>& redirectKeys) = 0;
    virtual void callOrphanResumeNotify(CtiCallOrphanResumeNotify& notice, const std::list<uint32_t>& redirectKeys) = 0;
    // In-out done flag: while it stays true the line drops its request record.
    virtual void daRes(DaRes& answer, bool& done) = 0;
    // The database's answer to a forward-all write the line sent; the same flag.
    virtual void dbFwdUpdtRes(DbFwdUpdtRes& answer, bool& done) { done = true; }

    // Redirects and supplementary-service call information.
    // The redirect's key (its async id) or 0; delayed set when the call is
    // orphan-paused and the redirect must wait.
    virtual uint32_t redirectCall(CtiLineCallRedirectReq& request, uint32_t ssType, bool& delayed) = 0;
    virtual uint32_t ssCallInfoRes(SsCallInfoRes& answer, uint32_t ssType, const CCtiApiLineHandle& appLineHandle,
                                   uint32_t appRequestId, bool& delayed) = 0;
    virtual void redirectCallResp(SsRedirectCallRes& answer, CtiCallRequest& record) = 0;
    virtual void redirectCallError(SsRedirectCallErr& error, CtiCallRequest& record) = 0;
    virtual void callInfoError(SsCallInfoErr& error, CtiCallRequest& record) = 0;
    virtual bool retryRedirectRequest(CtiDelayRedirectTimer& timer, CtiCallRequest& record) = 0;
    virtual bool ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes& answer, const CCtiApiLineHandle& appLineHandle,
                                         uint32_t appRequestId) = 0;
    virtual bool restartNCATimerRes(CtiRestartNCATimerRes& answer) = 0;

protected:
    // The line's own: the manager goes through the members below. First,
    // so that every event's first read of the line (its virtual call)
    // brings them in with the table pointer.
    LineState mState = LineState_start;
    OpenedLineMap mOpenedLines;

public:
    CCtiApiPKID mPKID;
    bool mDNRestricted = false;
    CtiCompactText<CCtiApiDeviceName> mDeviceName;
    CtiCompactText<CCtiApiCtiLineDir> mDirectoryNumber;
    CtiCompactText<CCtiApiPartition> mPartition;
};

#undef DLM_DECLARE_VOID
#undef DLM_DECLARE_REQUEST
#undef DLM_DECLARE_EVENT
