// What the station and the call features report beyond call states, as
// client events: barge, privacy, select, monitoring, recording,
// announcements, media to the built-in bridge, tones, digits, ringing, hunt
// lists, cancelled features, presentation, security and hold reversion.
// Each notice gives one event with the notice's handles and fields.

#include <string>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

constexpr size_t kAnnouncementIdChars = 128;

template <class Event>
Event lineEvent(const CCtiApiLineHandle& line)
{
    Event e;
    e.mApiLineHandle = line;
    return e;
}
template <class Event>
Event lineCallEvent(const CCtiApiLineHandle& line, const CCtiApiCallHandle& call)
{
    Event e;
    e.mApiLineHandle = line;
    e.mApiCallHandle = call;
    return e;
}

// A call's event with the cause of its end or failure.
template <class Event, class Notice>
Event causeEvent(const Notice& n)
{
    auto e = lineCallEvent<Event>(n.mLineHandle, n.mCallHandle);
    e.mCause = n.mCause;
    return e;
}

// Events that name the line twice, as the event's own and as the call's.
template <class Event, class Notice>
Event lineAndCallEvent(const Notice& n)
{
    auto e = lineEvent<Event>(n.mLineHandle);
    e.mLineHandle = n.mLineHandle;
    e.mCallHandle = n.mCallHandle;
    return e;
}

// Privacy and select carry the same parties.
template <class Event, class Notice>
Event partyChangeEvent(const Notice& n)
{
    auto e = lineCallEvent<Event>(n.lineHandle, n.callHandle);
    e.mCallingPartyName = n.callingPartyNameInfo;
    e.mCalledPartyName = n.calledPartyNameInfo;
    e.mReason = static_cast<CtiApiCallReason>(n.callReason);
    e.mbPrivacy = n.bPrivacy;
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mCallingPartyInfo = n.callingPartyInfo;
    e.mCalledPartyInfo = n.calledPartyInfo;
    e.mGlobalizedCallingPartyNumber = n.globalizedCallingPartyNumber;
    return e;
}

// Barge and conference barge report their start and end alike.
template <class Event, class Notice>
Event bargeStartedEvent(const Notice& n)
{
    auto e = lineEvent<Event>(n.lineHandle);
    e.mTransactionId = n.transactionId;
    e.mControllerName = n.controllerName;
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mPrimaryGlobalCallHandle = n.primaryGCId;
    e.mSecondaryGlobalCallHandle = n.secondaryGCId;
    return e;
}
template <class Event, class Notice>
Event bargeEndedEvent(const Notice& n)
{
    auto e = lineEvent<Event>(n.mLineHandle);
    e.mTransactionId = n.mTransactionId;
    e.mbSuccess = n.bSuccess;
    e.mbRemoteInUse = n.bRemoteInUse;
    return e;
}

// A monitoring start and its update carry the same mode and direction.
template <class Event, class Notice>
Event monitorModeEvent(const Notice& n)
{
    auto e = lineCallEvent<Event>(n.mLineHandle, n.mCallHandle);
    e.mMonitorMode = n.mMonitorMode;
    e.mActiveToneDirection = n.mActiveToneDirection;
    return e;
}

}  // namespace

void CTIHandler::ready_CtiBargeStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiBargeStartedNotify&>(s);
    // The requestor is not part of this event.
    auto e = bargeStartedEvent<CCtiApiLineCallBargeStartedEvent>(n);
    e.mControllerNumberInfo = n.controllerNumber;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiBargeEndedNotify(SdlSignal& s)
{
    OutputCtiMessage(bargeEndedEvent<CCtiApiLineCallBargeEndedEvent>(static_cast<const CtiBargeEndedNotify&>(s)));
}

void CTIHandler::ready_CtiCBargeStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCBargeStartedNotify&>(s);
    auto e = bargeStartedEvent<CCtiApiLineCallCBargeStartedEvent>(n);
    e.mControllerNumber = n.controllerNumber;
    e.mRequestorName = n.requestorName;
    e.mRequestorNumber = n.requestorNumber;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCBargeEndedNotify(SdlSignal& s)
{
    OutputCtiMessage(bargeEndedEvent<CCtiApiLineCallCBargeEndedEvent>(static_cast<const CtiCBargeEndedNotify&>(s)));
}

void CTIHandler::ready_CtiCallPrivacyChangeNotify(SdlSignal& s)
{
    OutputCtiMessage(partyChangeEvent<CCtiApiLineCallPrivacyChangedEvent>(static_cast<const CtiCallPrivacyChangeNotify&>(s)));
}

void CTIHandler::ready_CtiCallSelectChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallSelectChangedNotify&>(s);
    auto e = partyChangeEvent<CCtiApiLineCallSelectChangedEvent>(n);
    e.mCallSelectStatus = static_cast<CtiApiCallSelectStatus>(n.callSelectStatus);
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallMonitoringStartedNotify(SdlSignal& s)
{
    OutputCtiMessage(
        monitorModeEvent<CCtiApiCallMonitoringStartedEvent>(static_cast<const CtiCallMonitoringStartedNotify&>(s)));
}

void CTIHandler::ready_CtiCallMonitoringEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallMonitoringEndedNotify&>(s);
    auto e = monitorModeEvent<CCtiApiCallMonitoringEndedEvent>(n);
    e.mCause = n.mCause;
    e.mClearType = n.mClearType;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallMonitorUpdatedNotify(SdlSignal& s)
{
    OutputCtiMessage(
        monitorModeEvent<CCtiApiCallMonitorUpdatedEvent>(static_cast<const CtiCallMonitorUpdatedNotify&>(s)));
}

void CTIHandler::ready_CtiLineMonitorTerminatedEventNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineMonitorTerminatedEventNotify&>(s);
    auto e = lineEvent<CCtiApiLineMonitorTerminatedEvent>(n.mLineHandle);
    e.mLineHandle = n.mLineHandle;
    e.mTargetDN = n.mTargetDn;
    e.mTargetPartition = n.mTargetPartition;
    e.mTargetCallHandle = n.mTargetCallHandle;
    e.mOrigSupervisorDeviceName = n.mOrigSupervisorDeviceName;
    e.mTransactionId = n.mTransactionId;
    e.mCause = static_cast<CTI_UINT>(n.mCause);
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallRecordingStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallRecordingStartedNotify&>(s);
    OutputCtiMessage(lineCallEvent<CCtiApiCallRecordingStartedEvent>(n.mLineHandle, n.mCallHandle));
}

void CTIHandler::ready_CtiCallRecordingEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallRecordingEndedNotify&>(s);
    auto e = causeEvent<CCtiApiCallRecordingEndedEvent>(n);
    e.mClearType = n.mClearType;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallRecordingFailedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallRecordingFailedNotify&>(s);
    OutputCtiMessage(causeEvent<CCtiApiCallRecordingFailedEvent>(n));
}

void CTIHandler::ready_CtiCallAttributeInfoNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallAttributeInfoNotify&>(s);
    auto e = lineCallEvent<CCtiApiCallAttributeInfoEvent>(n.mLineHandle, n.mCallHandle);
    e.mCallAttributeType = static_cast<CtiApiCallAttributeTypes>(n.mCallAttribute);
    e.mbExistingCall = n.mbExistingCall;
    e.mCallID = n.mCallID;
    e.mDN = n.mLinePattern;
    e.mPartition = n.mLinePartition;
    e.mDeviceName = n.mDeviceName;
    e.mTransactionId = n.mTransactionId;
    e.mMonitorMode = n.mMonitorMode;
    e.mActiveToneDirection = n.mActiveToneDirection;
    e.mCallRecordingType = n.mCallRecordingType;
    e.mForkingDeviceType = n.mForkingDeviceType;
    e.mForkingDeviceName = n.mForkingDeviceName;
    e.mProtocolReferenceGUID = n.mProtocolReferenceGUID.c_str();
    e.mForkingClusterID = n.mForkingClusterID.c_str();
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallAnnouncementStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallAnnouncementStartedNotify&>(s);
    auto e = lineCallEvent<CCtiApiCallAnnouncementStartedEvent>(n.mLineHandle, n.mCallHandle);
    const std::string id(n.mAnnId.c_str(), std::min<size_t>(n.mAnnId.length(), kAnnouncementIdChars));
    e.mAnnId = id.c_str();
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallAnnouncementEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallAnnouncementEndedNotify&>(s);
    auto e = causeEvent<CCtiApiCallAnnouncementEndedEvent>(n);
    e.mbSuccess = n.mSuccess;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallAnnouncementErrorNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallAnnouncementErrorNotify&>(s);
    OutputCtiMessage(causeEvent<CCtiApiCallAnnouncementErrorEvent>(n));
}

void CTIHandler::ready_CtiCallSendMediaToBIBStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallSendMediaToBIBStartedNotify&>(s);
    OutputCtiMessage(lineCallEvent<CCtiApiCallSendMediaToBIBStartedEvent>(n.mLineHandle, n.mCallHandle));
}

void CTIHandler::ready_CtiCallSendMediaToBIBEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallSendMediaToBIBEndedNotify&>(s);
    auto e = lineCallEvent<CCtiApiCallSendMediaToBIBEndedEvent>(n.mLineHandle, n.mCallHandle);
    e.mbSuccess = n.mSuccess;
    e.mClearType = n.mClearType;
    OutputCtiMessage(e);
}

// The notice holds the direction second; the event holds it last.
void CTIHandler::ready_CtiToneChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiToneChangeNotify&>(s);
    auto e = lineCallEvent<CCtiApiLineCallToneChangedEvent>(n.lineHandle, n.callHandle);
    e.mTone = n.tone;
    e.mFeatureId = n.featureId;
    e.mCodeRequired = n.codesRequired;
    e.mToneDirection = n.mToneDirection;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiDTMFNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDTMFNotify&>(s);
    auto e = lineCallEvent<CCtiApiLineCallDTMFEvent>(n.lineHandle, n.callHandle);
    e.mDigit = n.dtmfSignal;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiLineCallPlayDTMFCompleteNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLinePlayDTMFCompleteNotify&>(s);
    auto e = lineCallEvent<CCtiApiLineCallPlayDTMFCompletedEvent>(n.lineHandle, n.callHandle);
    e.mApiRequestID = n.dwSequenceNumber;
    e.mApiResult = n.dwResult;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiRingingNotify(SdlSignal& s)
{
    const CtiRingingEventSigs& n = static_cast<const CtiRingingNotify&>(s).mRingingEvent;
    OutputCtiMessage(lineCallEvent<CCtiApiLineCallRingEvent>(n.lineHandle, n.callHandle));
}

void CTIHandler::ready_CtiLineHuntCallStatusNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineHuntCallStatusNotify&>(s);
    auto e = lineAndCallEvent<CCtiApiLineHuntCallStatusEvent>(n);
    e.mHLCallDisposition = n.mHLCallDisposition;
    e.mCallRerouteDN = n.mCallRerouteDN;
    e.mCallReroutePartition = n.mCallReroutePartition;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallFeatureCancelledEventNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallFeatureCancelledEventNotify&>(s);
    auto e = lineCallEvent<CCtiApiCallFeatureCancelledEvent>(n.mLineHandle, n.mCallHandle);
    e.mCancelledCallHandle = n.secondCallHandle;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallPresentEventNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallPresentEventNotify&>(s);
    auto e = lineAndCallEvent<CCtiApiCallPresentEvent>(n);
    e.mbCallPresentable = n.mValue;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiCallSecurityStatusUpdateNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallSecurityStatusUpdateNotify&>(s);
    auto e = lineAndCallEvent<CCtiApiCallSecurityStatusUpdateEvent>(n);
    e.mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(n.mValue);
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiLineCallHoldReversionNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCallHoldReversionNotify&>(s);
    OutputCtiMessage(lineAndCallEvent<CCtiApiLineCallHoldReversionEvent>(n));
}
