// The calls of the client's open lines as client events: new call, call
// state (full or compact by the client's version), party change and one
// existing call. Each notice gives one event, built from the notice alone;
// the frame of a new call or a call state is kept for the line's other
// applications, which get it with their own line written in.

#include <algorithm>
#include <memory>
#include <string>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandler.h"
#include "server/session/CTIHandlerCallParties.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"

namespace {

// Clients after this version get the compact call state.
constexpr uint32_t kLastFullCallStateVersion = 0xCFFFF;
constexpr size_t kRedirectionDigits = 48;

// The parties every call event names, converted once.
template <class Event, class Record>
void setParties(Event& e, const Record& m)
{
    toApi(e.mCallingPartyInfo, m.callingPartyInfo);
    toApi(e.mCalledPartyInfo, m.calledPartyInfo);
    toApi(e.mOriginalCalledPartyInfo, m.originalCalledPartyInfo);
    toApi(e.mLastRedirectingPartyInfo, m.lastRedirectingPartyInfo);
    toApi(e.mCallingPartyName, m.callingPartyInfo);
    toApi(e.mCalledPartyName, m.calledPartyInfo);
    toApi(e.mOriginalCalledPartyName, m.originalCalledPartyInfo);
    toApi(e.mGlobalizedCallingPartyNumber, m.callingPartyInfo.mGlobalizedCgpn);
    toApi(e.mCgpnHuntMemberInfo, m.callingPartyInfo.mHuntMemberInfo);
    e.mCgpnPath = m.callingPartyInfo.mPath;
    e.mCdpnPath = m.calledPartyInfo.mPath;
}

template <class Event, class Record>
void setMultiMedia(Event& e, const Record& m)
{
    e.mCallingPartyMultiMediaCap = m.callingPartyMultiMediaCap;
    e.mCalledPartyMultiMediaCap = m.calledPartyMultiMediaCap;
    e.mCallingPartyMultiMediaBitMask = m.callingPartyMultiMediaBitMask;
    e.mCalledPartyMultiMediaBitMask = m.calledPartyMultiMediaBitMask;
}

CCtiApiParticipantInfo participant(const CtiConf& c)
{
    CCtiApiParticipantInfo p;
    p.mParticipantCH = callHandleFromCI(c.ci);
    p.mParticipantName = c.partyDisplayName;
    p.mEndDeviceType = static_cast<CTI_ULONG>(c.endpointType);
    p.mCallState = c.state;
    p.mParticipantDnInfo = c.partyDnInfo;
    p.mBridgeParticipantID = c.bridgeParticipantID;
    p.mPartyHuntMemberInfo = c.partyHuntMemberInfo;
    return p;
}

// The router thread's one event object of a kind, filled again for each
// notice: a handler sets the same fields every time, so the fields it never
// sets keep their first values, and each text is cleared only as far as it
// was written, not zeroed whole as a new object's several kilobytes are.
template <class Event>
Event& reusedEvent()
{
    thread_local Event event;
    return event;
}

// The last frame of a kind the thread built from a shared record: the
// other applications of the same line hear the same notice, and their
// frame is the same but for the line, written again from their event. The
// frame is built where it is kept.
struct KeptFrame {
    uint64_t stamp = 0;
    uint32_t version = 0;
    std::unique_ptr<CCtiInterfaceMsgBuffer> frame = std::make_unique<CCtiInterfaceMsgBuffer>();
};
template <class Event>
KeptFrame& keptFrame()
{
    thread_local KeptFrame kept;
    return kept;
}

// Sends the kept frame with the event's line when it was built from this
// state of the record at the client's version; false when it was not.
bool sendKept(CTIHandler& h, KeptFrame& kept, uint64_t stamp, const CCtiApiObject& e)
{
    CQBEInterface& qbe = h.qbeInterface();
    if (stamp == 0 || kept.stamp != stamp || kept.version != qbe.clientProtocolVersion()) return false;
    CCtiInterfaceMsgBuffer& frame = *kept.frame;
    if (!qbe.RelabelLine(frame.mBuffer, frame.mMsgSize, e)) return false;
    h.OutputQbeMessage(frame.mBuffer, frame.mMsgSize);
    return true;
}

// Builds and sends the event, keeping its frame under the record's stamp; a
// build that fails goes the common way, which traces it (false).
bool sendAndKeep(CTIHandler& h, KeptFrame& kept, uint64_t stamp, const CCtiApiObject& e)
{
    CQBEInterface& qbe = h.qbeInterface();
    kept.stamp = 0;
    CCtiInterfaceMsgBuffer& built = *kept.frame;
    built.mBufferSize = Qbe::kOutputBufferSize;
    if (qbe.Build(&built, &e) != QbeResult::kOk) {
        h.OutputCtiMessage(e);
        return false;
    }
    kept.stamp = stamp;
    kept.version = qbe.clientProtocolVersion();
    h.OutputQbeMessage(built.mBuffer, built.mMsgSize);
    return true;
}

}  // namespace

void CTIHandler::ready_CtiNewCallNotify(SdlSignal& s)
{
    const auto& shared = static_cast<const CtiNewCallNotify&>(s).mNewCallEvent;
    const CtiNewCallEventMsg& m = *shared;
    if (m.userData.mCount > CtiUserToUserData::kCapacity)
        traceInfo(tracelevel::kSdl, "ready_CtiNewCallNotify", "ready_CtiNewCallNotify (Line=%ld|%ld - ArrayOverflow)",
                  static_cast<long>(shared.lineHandle().mCtiHandlerId), static_cast<long>(shared.lineHandle().mApiLineId));
    CCtiApiLineNewCallEvent& e = reusedEvent<CCtiApiLineNewCallEvent>();
    e.mApiLineHandle = shared.lineHandle();
    e.mbLineHandleSpecified = e.mApiLineHandle.mApiLineId != 0;
    KeptFrame& kept = keptFrame<CCtiApiLineNewCallEvent>();
    if (sendKept(*this, kept, shared.stamp(), e)) {
        traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
        return;
    }
    e.mCallHandle = m.callHandle;
    e.mNewGlobalCallHandle = m.globalCallHandle;
    e.mHeldCallHandle = m.heldCallHandle;
    e.mState = m.callState;
    e.mOrigin = m.callOrigin;
    e.mbFarEndpointSpecified = m.auxilaryData;
    e.mFarEndpointDorvaneId = m.farEndpointDorvaneId;
    e.mEndpointType = m.endpointType;
    e.mReason = static_cast<CtiCallReason>(m.callReason);
    e.mbRemoteInUse = m.bRemoteInUse;
    e.mbPrivacy = m.bPrivacy;
    toApi(e.mDeviceName, m.deviceName);
    setParties(e, m);
    toApi(e.mLastRedirectingPartyName, m.lastRedirectingPartyInfo);
    e.mUserData.set(m.userData.mData, std::min<CTI_UINT>(m.userData.mCount, CtiUserToUserData::kCapacity));
    toApi(e.mCallingPartyDeviceName, m.callingPartyInfo.mDeviceName);
    e.mCallAttributeType = static_cast<CtiApiCallAttributeTypes>(m.callAttributeType);
    e.mCallingPartyIpAddr = m.callingPartyIpAddr;
    e.mCallingPartyIpAddrV6 = m.callingPartyIpAddrV6;
    e.mLineId = m.lineId;
    e.bCallPresentable = m.callPresentable;
    e.mFeaturePriority = m.featurePriority;
    e.mIpAddrMode = static_cast<CtiIpAddrMode>(m.ipAddrMode);
    e.mbIsCallRelatedAcrossLines = m.bIsC;
    e.mUniqueProtocolCallRef = m.UniqueProtocolCallRef;
    setMultiMedia(e, m);
    e.mApiSessionId = m.sessionId;
    if (sendAndKeep(*this, kept, shared.stamp(), e))
        traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
}

void CTIHandler::ready_CtiCallStateNotify(SdlSignal& s)
{
    const auto& shared = static_cast<const CtiCallStateNotify&>(s).mCallStateEvent;
    const CtiCallStateEventMsg& m = *shared;
    traceInfo(tracelevel::kInfo, "ready_CtiCallStateNotify", "Inside ready_CtiCallStateNotify");
    if (m_qbeInterface.clientProtocolVersion() > kLastFullCallStateVersion) {
        CCtiApiLineCallStateChangedEvent_V2& e = reusedEvent<CCtiApiLineCallStateChangedEvent_V2>();
        e.mApiLineHandle = shared.lineHandle();
        KeptFrame& kept = keptFrame<CCtiApiLineCallStateChangedEvent_V2>();
        if (sendKept(*this, kept, shared.stamp(), e)) {
            traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
            return;
        }
        e.mApiCallHandle = m.callHandle;
        e.mCallState = m.callState;
        e.mStateChangeCause = m.stateChangeCause;
        e.mbRemoteInUse = m.bRemoteInUse;
        e.mCallReason = static_cast<CtiApiCallReason>(m.callReason);
        toApi(e.mRedirectionDestinationPartyInfo, m.redirectionDestinationInfo);
        e.mOverallCallSecurityStatus = m.OverallCallSecurityStatus;
        e.mHuntCallClearedAtMember = m.huntCallClearedAtMember;
        toApi(e.mCgpnHuntMemberInfo, m.callingPartyInfo.mHuntMemberInfo);
        toApi(e.mCdpnHuntMemberInfo, m.calledPartyInfo.mHuntMemberInfo);
        if (sendAndKeep(*this, kept, shared.stamp(), e))
            traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
        return;
    }
    CCtiApiLineCallStateChangedEvent& e = reusedEvent<CCtiApiLineCallStateChangedEvent>();
    e.mApiLineHandle = shared.lineHandle();
    KeptFrame& kept = keptFrame<CCtiApiLineCallStateChangedEvent>();
    if (sendKept(*this, kept, shared.stamp(), e)) {
        traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
        return;
    }
    e.mApiCallHandle = m.callHandle;
    e.mCallState = m.callState;
    e.mStateChangeCause = m.stateChangeCause;
    e.mbRemoteInUse = m.bRemoteInUse;
    e.mbPrivacy = m.bPrivacy;
    e.mCallSelectStatus = m.callSelectStatus;
    e.mFarEndpointDorvaneId = m.farEndpointDorvaneId;
    e.mEndpointType = m.endpointType;
    e.mCallReason = static_cast<CtiCallReason>(m.callReason);
    // The far end is flagged from its node id here, not from the record's flag.
    e.mbFarEndpointSpecified = m.farEndpointDorvaneId != 0;
    const CTILineDir& unmodified = m.redirectionDestinationInfo.mUnmodifiedDN;
    e.mRedirectionDestinationCdpn =
        std::string(unmodified.c_str(), std::min<size_t>(unmodified.length(), kRedirectionDigits)).c_str();
    setParties(e, m);
    toApi(e.mLastRedirectingDisplayName, m.lastRedirectingPartyInfo);
    toApi(e.mCallingPartyDeviceName, m.callingPartyInfo.mDeviceName);
    toApi(e.mRedirectionDestinationPartyInfo, m.redirectionDestinationInfo);
    e.mCallingPartyIpAddr = m.callingPartyIpAddr;
    e.mCallingPartyIpAddrV6 = m.callingPartyIpAddrV6;
    e.mOverallCallSecurityStatus = m.OverallCallSecurityStatus;
    e.mIpAddrMode = static_cast<CtiIpAddrMode>(m.ipAddrMode);
    e.mHuntCallClearedAtMember = m.huntCallClearedAtMember;
    toApi(e.mCdpnHuntMemberInfo, m.calledPartyInfo.mHuntMemberInfo);
    toApi(e.mCalledPartyDeviceName, m.calledPartyInfo.mDeviceName);
    if (sendAndKeep(*this, kept, shared.stamp(), e))
        traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", e.apiObjectName());
}

void CTIHandler::ready_CtiCallInfoChangeNotify(SdlSignal& s)
{
    const CtiCallInfoChangeEventMsg& m = static_cast<const CtiCallInfoChangeNotify&>(s).mCallInfoChangeEvent;
    CCtiApiLineCallPartyInfoChangedEvent e;
    e.mApiLineHandle = m.lineHandle;
    e.mApiCallHandle = m.callHandle;
    e.mReason = static_cast<CtiApiCallReason>(m.callReason);
    e.mbCallingPartyChanged = m.callingPartyInfoChange;
    e.mbCalledPartyChanged = m.calledPartyInfoChange;
    e.mbRemoteInUse = m.bRemoteInUse;
    e.mbPrivacy = m.bPrivacy;
    e.mFarEndpointType = m.farEndpointType;
    setParties(e, m);
    toApi(e.mLastRedirectingPartyName, m.lastRedirectingPartyInfo);
    e.mLineId = m.lineId;
    toApi(e.mCdpnHuntMemberInfo, m.calledPartyInfo.mHuntMemberInfo);
    toApi(e.mCallingPartyDeviceName, m.callingPartyInfo.mDeviceName);
    toApi(e.mCalledPartyDeviceName, m.calledPartyInfo.mDeviceName);
    e.mCallAttributeType = static_cast<CtiApiCallAttributeTypes>(m.callAttributeType);
    setMultiMedia(e, m);
    e.mApiSessionId = m.sessionId;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiExistingCallNotify(SdlSignal& s)
{
    const CtiExistingCallEventSigs& m = static_cast<const CtiExistingCallNotify&>(s).mExistingCallEvent;
    CCtiApiLineExistingCallEvent e;
    e.mApiLineHandle = m.lineHandle;
    e.mApiCallHandle = m.callHandle;
    e.mGlobalCallHandle = m.globalCallHandle;
    e.mCallState = m.callState;
    e.mCallOrigin = static_cast<CtiCallOrigin>(m.callOrigin);
    e.mAuxilaryData = m.auxilaryData;
    e.mFarEndpointDorvaneId = m.farEndpointDorvaneId;
    e.mEndpointType = m.endpointType;
    e.mCallReason = static_cast<CtiCallReason>(m.callReason);
    e.mStateChangeCause = m.stateChangeCause;
    e.mRemoteInUse = m.bRemoteInUse;
    e.mHeldCallHandle = m.heldCallHandle;
    e.mPrivacy = m.bPrivacy;
    e.mMediaResourceId.mResourceID = m.mediaResourceId;
    e.mMediaReceiveActive = m.mediaReceiveActive;
    e.mMediaTransmitActive = m.mediaTransmitActive;
    e.mCallSelectStatus = static_cast<CtiApiCallSelectStatus>(m.callSelectStatus);
    e.mDeviceName = m.deviceName;
    e.mUUserData = m.userData;
    e.mUUserData.mCount = std::min<CTI_UINT>(m.userData.mCount, CtiUserToUserData::kCapacity);
    const uint32_t parties = std::min<uint32_t>(m.nConf, kCtiMaxConferenceEntries);
    if (parties != m.nConf)
        traceError("ready_CtiExistingCallNotify", "conference count %u above %u: %u sent", m.nConf,
                   kCtiMaxConferenceEntries, parties);
    e.mNumOfParticipants = parties;
    for (uint32_t i = 0; i < parties; ++i) e.mConferenceParticipants[i] = participant(m.conferenceParticipantInfo[i]);
    e.mConferenceController = participant(m.conferenceController);
    e.mCallingPartyName = m.callingPartyNameInfo;
    e.mCalledPartyName = m.calledPartyNameInfo;
    e.mOriginalCalledPartyName = m.originalCalledPartyNameInfo;
    e.mLastRedirectingDisplayName = m.lastRedirectingPartyNameInfo;
    e.mCallingPartyDeviceName = m.callingPartyDeviceName;
    e.mMediaDeviceName = m.mediaDeviceName;
    e.mCallingPartyInfo = m.callingPartyInfo;
    e.mCalledPartyInfo = m.calledPartyInfo;
    e.mOriginalCalledPartyInfo = m.originalCalledPartyInfo;
    e.mLastRedirectingPartyInfo = m.lastRedirectingNumberInfo;
    e.mIsHoldReversionInProgress = m.isHoldReversionInProgress;
    e.mLegacyConferenceBridgeName = m.localConferenceBridgeName;
    e.mLegacyConferenceBridgeId = m.localConferenceBridgeId;
    e.mLegacyConferenceBridgePartition = m.localConferenceBridgePartition;
    e.mbAdvanceAdhocConferenceEnabled = m.bAdvanceAdhocConferenceEnabled;
    e.mCallAttributeType = static_cast<CtiApiCallAttributeTypes>(m.callAttributeType);
    e.mCallingPartyIpAddr = m.callingPartyIpAddr;
    e.mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(m.OverallCallSecurityStatus);
    e.mLineId = m.lineId;
    e.bCallPresentable = m.callPresentable;
    e.mFeaturePriority = m.featurePriority;
    e.mGlobalizedCallingPartyNumber = m.globalizedCallingPartyNumber;
    e.mCallingPartyIpAddrV6 = m.callingPartyIpAddrV6;
    e.mIpAddrMode = static_cast<CtiIpAddrMode>(m.ipAddrMode);
    e.mbIsCallRelatedAcrossLines = m.bIsCallRelatedAcrossLines;
    e.mUniqueProtocolCallRef = m.UniqueProtocolCallRef;
    e.mCgpnHuntMemberInfo = m.cgpnHuntMemberInfo;
    e.mCdpnHuntMemberInfo = m.cdpnHuntMemberInfo;
    e.mCgpnPath = m.cgpnPath;
    e.mCdpnPath = m.cdpnPath;
    e.mCalledPartyDeviceName = m.calledPartyDeviceName;
    setMultiMedia(e, m);
    e.mApiSessionId = m.sessionId;
    OutputCtiMessage(e);
}
