// The session's line transitions of state ready: the checks of a line open,
// the open and close answers, the line's service and close events and the
// filter change's answer.

#include <cstdio>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"

namespace {

// Client versions up to this one know no Tavik remote device, except the one below.
constexpr uint32_t kLastOldClientVersion = 0xFFFFF;
constexpr uint32_t kTavikAwareOldVersion = 0xF0002;
constexpr uint32_t kTavikRemoteDevice = 36235;
constexpr uint32_t kPermConnectedTransfer = 1;
constexpr uint32_t kPermRollOver = 2;
constexpr uint32_t kFeatureConnectedTransfer = 1;

const SdlProcessId& deviceLineManager()
{
    static const SdlProcessId pid("CTIDeviceLineMgr");
    return pid;
}

}  // namespace

uint32_t CTIHandler::mNextLineHandle = 1;

void CTIHandler::ready_CtiLineOpenLineReq(SdlSignal& s)
{
    auto& r = static_cast<CtiLineOpenLineReq&>(s);
    // Every open takes a line id, refused or not.
    const uint32_t lineId = mNextLineHandle++;
    if (openParkLine(r, lineId)) return;
    AppDeviceInfo device;
    if (!mCtiDeviceNameToAppDevices.findValue(r.mDeviceName, device)) {
        raiseAlarm("CtiLineOpenFailure",
                   {AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                    AlarmValue("DeviceName", r.mDeviceName.c_str()), AlarmValue("DirNum", r.mLinePatt.c_str()),
                    AlarmValue("Partition", r.mLinePartition.c_str()),
                    AlarmValue("Reason", static_cast<unsigned long>(CTIERR_ACCESS_TO_DEVICE_DENIED))});
        if (mCtiUserSettings.get().mbSuperProvider)
            GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_DEVICE_NOT_ACQUIRED, "Device is not Acquired.");
        else
            GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED,
                                              "Access to Device denied, device is not in control list.");
        return;
    }
    const uint32_t version = m_qbeInterface.clientProtocolVersion();
    if (version <= kLastOldClientVersion && version != kTavikAwareOldVersion &&
        device.mDeviceType == kTavikRemoteDevice) {
        traceInfo(tracelevel::kApp, "ready_CtiLineOpenLineReq",
                  "CTITavikRemoteDevice can't be controlled by the client version 0x%08X", version);
        GenerateCtiGenericFailureResponseWithoutAlarm(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED,
                                                      "Unsupported device type: Tavik Remote Device");
        return;
    }
    const uint32_t perms = mCtiUserSettings.get().mUserPermAndSysC;
    if ((device.mOutboundCallRollOverMode == 1 || device.mOutboundCallRollOverMode == 2) && !(perms & kPermRollOver)) {
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_PERMISSION_DENIED,
                                          "Outbound call roll over configured on Device and user perm is disabled");
        return;
    }
    if ((device.mDeviceSupportsFeature & kFeatureConnectedTransfer) && !(perms & kPermConnectedTransfer)) {
        GenerateCtiGenericFailureResponse(
            r.mAsyncResp, CTIERR_PERMISSION_DENIED,
            "User not configured to access device that supports Connected Transfer and Conference feature");
        return;
    }
    output(r, deviceLineManager(), kNormalPriority);
}

void CTIHandler::sendLineOpenAnswer(const CtiLineOpenLineRes& r)
{
    if (r.mResult != 0) {
        char text[96] = "";
        if (r.mResult == CTIERR_LINE_ALREADY_OPEN)
            std::snprintf(text, sizeof text, "Line already opened by application. Handle={%010lu,%010lu}.",
                          static_cast<unsigned long>(r.mLineHandle.mCtiHandlerId),
                          static_cast<unsigned long>(r.mLineHandle.mApiLineId));
        GenerateCtiGenericFailureResponse(r.mAsyncResp, r.mResult, text);
        return;
    }
    auto answer = session::lineAnswer<CCtiApiLineOpenResponse>(r);
    answer.mAutoAcceptStatus = r.mAutoAcceptCallStatus;
    OutputCtiMessage(answer);
    raiseAlarm("CtiLineOpened", {AlarmValue("SeqNumber", static_cast<long>(r.mAsyncResp)),
                                 AlarmValue("DirNum", r.mPath.c_str()), AlarmValue("Partition", r.mPartition.c_str()),
                                 AlarmValue("DeviceName", r.mDeviceName.c_str()),
                                 AlarmValue("CTIconnectionId", static_cast<long>(processId().instance()))});
}

void CTIHandler::ready_CtiLineCloseLineRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineCloseLineRes&>(s);
    if (failedAnswer(r.mAsyncResp, r.mResult, "LineClose Request failed")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineCloseResponse>(r));
}

void CTIHandler::ready_CtiLineCloseNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCloseNotify&>(s);
    // The line is gone: its handle is no longer this session's to name.
    mOwnedHandles.remove({CtiHandleKind::Line, n.lineHandle.mCtiHandlerId, n.lineHandle.mApiLineId});
    CCtiApiLineClosedEvent event;
    event.mApiLineHandle = n.lineHandle;
    event.mReason = n.closeReason;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiLineInServiceNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineInServiceNotify&>(s);
    CCtiApiLineInServiceEvent event;
    event.mApiLineHandle = n.lineHandle;
    event.mDBIntercomSpeeddial = n.mConfiguredIntercomSpeeddial;
    event.mCurrentIntercomSpeeddial = n.mIntercomSpeeddial;
    event.mbIntercomSpeeddialOverridden = n.mbIntercomSpeeddialOverridden;
    OutputCtiMessage(event);
    raiseAlarm("CtiLineInService", {AlarmValue("LineId", static_cast<long>(n.lineHandle.mApiLineId)),
                                    AlarmValue("CTIconnectionId", static_cast<long>(processId().instance()))});
}

void CTIHandler::ready_CtiLineOutOfServiceNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineOutOfServiceNotify&>(s);
    CCtiApiLineOutOfServiceEvent event;
    event.mApiLineHandle = n.lineHandle;
    event.mReason = n.outOfServiceReason;
    OutputCtiMessage(event);
    raiseAlarm("CtiLineOutOfService", {AlarmValue("DirNum", n.lineDir.c_str()),
                                       AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                       AlarmValue("DeviceName", n.deviceName.c_str())});
}

void CTIHandler::ready_CtiUpdateLineFilterBitmapRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiUpdateLineFilterBitmapRes&>(s);
    if (failedAnswer(r.mAsyncResp, r.mResult, "Not a valid lineHandle")) return;
    OutputCtiMessage(session::lineAnswer<CCtiApiLineChangeEventFilterResponse>(r));
}

void CTIHandler::ready_CtiExistingCallCompletedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiExistingCallCompletedNotify&>(s);
    CCtiApiExistingCallCompletedEvent event;
    event.mApiLineHandle = n.mLineHandle;
    OutputCtiMessage(event);
    raiseAlarm("CtiLineInService", {AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
                                    AlarmValue("LineId", static_cast<long>(n.mLineHandle.mApiLineId))});
}
