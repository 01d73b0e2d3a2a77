// The line in and out of service: call control's notices, the link and the
// device's registration, and the close by one application.

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineOpenCount.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;

// A close asked with an answer wanted is answered done.
void answerClose(SdlProcessBase* process, const CtiLineCloseLineReq& request)
{
    if (request.mAsyncResp == 0) return;
    CtiLineCloseLineRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mLineHandle = request.mLineHandle;
    answer.mResult = 0;
    process->output(answer, request.mSenderPid, kNormalPriority);
}

}  // namespace

// ---------------------------------------------------------------- call control's notices

void ServerLine::inServiceNotify(CtiLineInServiceNotify& notice)
{
    printObjectInfo("inServiceNotify", "CtiLineInServiceNotify");
    if (!mProcess) return;
    (void)notice;
    runIn(opInServiceNotify, "inServiceNotify", [&] {
        CtiLineInServiceNotify n = inServiceNotice();
        sendInServiceNotify(n, "waitForInService");
    });
}

void ServerLine::outOfServiceNotify(CtiLineOutOfServiceNotify& notice)
{
    printObjectInfo("outOfServiceNotify", "CtiLineOutOfServiceNotify");
    if (!mProcess) return;
    runIn(opOutOfServiceNotify, "outOfServiceNotify",
          [&] { sendOutOfServiceNotify(notice.outOfServiceReason, "waitForInService"); });
}

bool ServerLine::closeNotify(CtiLineCloseNotify& notice)
{
    if (!assertLine("closeNotify")) return false;
    printObjectInfo("closeNotify", "CtiLineCloseNotify");
    issueCorrelationTagMap(notice);
    bool closed = false;
    runIn(opCloseNotify, "closeNotify", [&] {
        star_closeNotify(notice);
        // Closed at call control: nothing is left of the line.
        cleanupAllOutStandingRequest();
        mState = LineState_closing;
        closed = true;
    });
    return closed;
}

void ServerLine::star_closeNotify(CtiLineCloseNotify& notice)
{
    for (auto& [handle, app] : mOpenedLines) {
        static_cast<ServerOpenedLine&>(*app).closeNotify(notice, mDeviceName);
        printSDLTraceInfo(kArbitrary, "star_closeNotify", "Sending CtiLineCloseNotify to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    }
    lineopen::countOpenLines(MmmanService::DECREMENT, static_cast<unsigned>(mOpenedLines.size()));
    mOpenedLines.clear();
}

void ServerLine::CloseLines(uint32_t reason)
{
    for (auto& [handle, app] : mOpenedLines) {
        CtiLineCloseNotify notice;
        notice.lineHandle = handle;
        notice.closeReason = static_cast<CtiLineCloseReason>(reason);
        static_cast<ServerOpenedLine&>(*app).closeNotify(notice, mDeviceName);
        printSDLTraceInfo(kArbitrary, "CloseLines", "Sending CtiLineCloseNotify to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    }
    lineopen::countOpenLines(MmmanService::DECREMENT, static_cast<unsigned>(mOpenedLines.size()));
    mOpenedLines.clear();
    cleanupAllOutStandingRequest();
}

// ---------------------------------------------------------------- links and the device's registration

void ServerLine::LinkOOS(SdlLinkOOS& notice)
{
    if (!assertLine("LinkOOS")) return;
    printObjectInfo("LinkOOS", "SdlLinkOOS");
    if (mStationPid.isNull() || notice.sdlLinkId.nodeId != mStationPid.nodeId()) return;
    LineObjectCall c("LinkOOS", &notice);
    dispatch(opLinkOOS, c);
}

void ServerLine::opening_LinkOOS(LineObjectCall&)
{
    mStationPid = SdlProcessId();
    mPendingLineOpenNodeID = 0;
    mState = LineState_Unregistered;
}

void ServerLine::ready_LinkOOS(LineObjectCall&)
{
    mStationPid = SdlProcessId();
    sendOutOfServiceNotify(CtiOutOfService_CallControlFailure, "ready_LinkOOS");
    mState = LineState_Unregistered;
}

void ServerLine::deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice)
{
    if (!assertLine("deviceUnRegisterNotify")) return;
    printObjectInfo("deviceUnRegisterNotify", "CtiDeviceUnRegisterNotify");
    LineObjectCall c("deviceUnRegisterNotify", &notice);
    dispatch(opDeviceUnRegisterNotify, c);
}

static bool fromLineNode(const LineObjectCall& c, const SdlProcessId& station)
{
    return !station.isNull() && static_cast<const CtiDeviceUnRegisterNotify&>(*c.signal).mStationPid.nodeId() ==
                                    station.nodeId();
}

void ServerLine::opening_deviceUnRegisterNotify(LineObjectCall& c)
{
    if (!fromLineNode(c, mStationPid)) return;
    mStationPid = SdlProcessId();
    mPendingLineOpenNodeID = 0;
    mFilterUpdateNeeded = false;
    mState = LineState_Unregistered;
}

void ServerLine::ready_deviceUnRegisterNotify(LineObjectCall& c)
{
    if (!fromLineNode(c, mStationPid)) {
        printSDLTraceInfo(kArbitrary, "ready_deviceUnRegisterNotify",
                          "Node for UnregistereNotify does not match to node where Line was opened.");
        return;
    }
    mStationPid = SdlProcessId();
    const auto& notice = static_cast<const CtiDeviceUnRegisterNotify&>(*c.signal);
    sendOutOfServiceNotify(notice.unRegisterReason == CtiDeviceUnRegisterReason_PowerSave
                               ? CtiOutOfService_PowerSavePlus
                               : CtiOutOfService_DeviceUnregistered,
                           "ready_deviceUnRegisterNotify");
    mState = LineState_Unregistered;
}

bool ServerLine::deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo& notice, bool deviceWasReset)
{
    if (!assertLine("deviceRegisterNotify")) return false;
    printObjectInfo("deviceRegisterNotify", "CtiDeviceRegisterNotifyWithLineInfo");
    LineObjectCall c("deviceRegisterNotify", &notice);
    c.flag = deviceWasReset;
    dispatch(opDeviceRegisterNotify, c);
    return c.result != 0;
}

// The flag in is whether the device was reset; the result out is 1 when the
// line closed for its applications.
void ServerLine::unregistered_deviceRegisterNotify(LineObjectCall& c)
{
    auto& notice = static_cast<CtiDeviceRegisterNotifyWithLineInfo&>(*c.signal);
    const bool deviceWasReset = c.flag;
    mStationPid = notice.mStationPid;
    uint32_t reason = 0;
    if (!deviceWasReset || !mDNRestricted) {
        if (notice.mDeviceAndLineInfoMsg.mDeviceRegistrationInfo.mCtiControllable != kUncontrollable) {
            if (mPendingLineOpenNodeID != 0) {
                printSDLTraceInfo(kArbitrary, "unregistered_deviceRegisterNotify",
                                  "Pending LineOpen in UnRegistered detected.");
                return;
            }
            openAtRegistrar(mStationPid);
            return;
        }
        reason = mDNRestricted ? CtiLineCloseReason_LineRestricted : CtiLineCloseReason_unsupported_protocol;
    } else {
        reason = CtiLineCloseReason_LineRestricted;
    }
    CloseLines(reason);
    mState = LineState_closing;
    c.result = 1;
}

// ---------------------------------------------------------------- close by one application

bool ServerLine::closeLine(CtiLineCloseLineReq& request)
{
    if (!assertLine("closeLine")) return true;
    printObjectInfo("closeLine", "CtiLineCloseLineReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    LineObjectCall c("closeLine", &request);
    dispatch(opCloseLine, c);
    return c.flag;
}

void ServerLine::star_closeLine(LineObjectCall& c)
{
    static const char* const kNames[] = {"", "gettingRegistrationStatus_closeLine", "unregistered_closeLine",
                                         "opening_closeLine", "ready_closeLine", "waitingForRegStatusNotify_closeLine"};
    c.flag = handleCloseLineReq(static_cast<CtiLineCloseLineReq&>(*c.signal),
                                mState < sizeof kNames / sizeof kNames[0] ? kNames[mState] : "closeLine");
}

// No opened line is left to close: the application is answered and the
// manager removes the line.
void ServerLine::closed_closeLine(LineObjectCall& c)
{
    const auto& request = static_cast<const CtiLineCloseLineReq&>(*c.signal);
    answerClose(mProcess, request);
    printSDLTraceInfo(kArbitrary, "closeLine", "closeLine in state %s: no opened line is left, answered",
                      stateText(mState));
    c.flag = true;
}

bool ServerLine::handleCloseLineReq(CtiLineCloseLineReq& request, const char* name)
{
    answerClose(mProcess, request);
    auto it = mOpenedLines.find(request.mLineHandle);
    if (it == mOpenedLines.end()) {
        printObjectInfo(name, "CtiLineCloseLineReq");
        return false;
    }
    lineopen::countOpenLines(MmmanService::DECREMENT, 1);
    static_cast<ServerOpenedLine&>(*it->second).closeLine(mDeviceName, static_cast<uint32_t>(request.mLineCloseReason));
    mOpenedLines.erase(it);
    if (mbIntercomOverride && mAppLHWithIntercomOverride == request.mLineHandle) {
        if (admits(opRestoreIntercomSpeeddial, "restoreIntercomSpeeddial")) {
            CtiLineChangeIntercomSpeeddialReq restore;
            restore.mAsyncResp = getNextAsyncID();
            restore.mCtiInterface = mProcess->processId();
            restore.mAppLineHandle = request.mLineHandle;
            restore.mLocalLineHandle = mLocalHandle;
            restore.mIntercomSpeeddial = mDbIntercomSpeeddial;
            restore.mbOverrideIntercomSpeeddial = false;
            mProcess->output(restore, mStationPid, kNormalPriority);
        }
        mCurrentIntercomSpeeddial = mDbIntercomSpeeddial;
        mAppLHWithIntercomOverride = CCtiApiLineHandle();
        mbIntercomOverride = false;
    }
    if (mOpenedLines.empty()) {
        closeAtRegistrar();
        mState = LineState_closing;
        printObjectInfo("handleCloseLineReq", name);
        cleanupAllOutStandingRequest();
        return true;
    }
    unionAfterClose();
    printObjectInfo("handleCloseLineReq", name);
    return false;
}

void ServerLine::unionAfterClose()
{
    LineEventFilterBitmap rebuilt;
    uint32_t autoAccept = 0;
    for (const auto& [handle, app] : mOpenedLines) {
        linefilter::orInto(rebuilt, static_cast<const ServerOpenedLine&>(*app).mLineFilter);
        if (static_cast<const ServerOpenedLine&>(*app).mAutoAcceptCallStatus == CtiAutoAccept_On) autoAccept = 1;
    }
    if (linefilter::differs(rebuilt, mLineFilter)) {
        mLineFilter = rebuilt;
        LineObjectCall c("handleCloseLineReq");
        dispatch(opFilterUnion, c);
    }
    if (autoAccept != mAutoAcceptCallStatus) {
        mAutoAcceptCallStatus = autoAccept;
        if (admits(opAutoAcceptUpdate, "handleCloseLineReq")) {
            mProcess->output(CtiLineUpdateAutoAcceptCallStatusReq(mProcess->processId(), mLocalHandle,
                                                                  static_cast<CtiAutoAcceptCallStatus>(autoAccept), 0),
                             mStationPid, kNormalPriority);
            printSDLTraceInfo(kArbitrary, "handleCloseLineReq",
                              "Sending UpdateAutoAcceptCallStatusRequest to Station for line:%d|%d",
                              mLocalHandle.mCtiHandlerId, mLocalHandle.mApiLineId);
        }
    }
}

// The union of the opened lines' filters changed by a close: sent to the
// station while the line is ready, sent once it is open while it opens,
// and only kept in any other state.
void ServerLine::ready_filterUnion(LineObjectCall& c)
{
    CtiUpdateLineFilterBitmapReq update(mProcess->processId(), mLocalHandle, mLineFilter, getNextAsyncID());
    mProcess->output(update, mStationPid, kNormalPriority);
    printSDLTraceInfo(kArbitrary, c.operation, "Sending UpdateLineFilterRequest to Station for line:%d|%d",
                      mLocalHandle.mCtiHandlerId, mLocalHandle.mApiLineId);
}

void ServerLine::opening_filterUnion(LineObjectCall& c)
{
    mFilterUpdateNeeded = true;
    printSDLTraceInfo(kArbitrary, c.operation, "setting mFilterUpdateNeeded flag for line:%d|%d",
                      mLocalHandle.mCtiHandlerId, mLocalHandle.mApiLineId);
}

void ServerLine::star_filterUnion(LineObjectCall& c)
{
    printSDLTraceInfo(kArbitrary, c.operation, "Filter change detected for line:%d|%d", mLocalHandle.mCtiHandlerId,
                      mLocalHandle.mApiLineId);
}
