// Transfers and conferences as client events. Every list the events carry
// has 16 entries: a count above that copies 16, and the event's count says
// 16 too, so no reader looks past the list (traced as an error).

#include <algorithm>
#include <string>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"

namespace {

constexpr int64_t kListEntries = 16;
const char* const kConferenceTrace = "CallConferenceStateChanged";

template <class T, class U>
void copyList(T (&to)[kListEntries], const U* from, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
}

// The controller and the requestor of a conference's start or end.
template <class Event, class Notice>
void setParties(Event& e, const Notice& n)
{
    e.mControllerName = n.controllerName;
    e.mControllerNumber = n.controllerNumberInfo;
    e.mControllerDeviceName = n.controllerDeviceName;
    e.mRequestorName = n.requestorName;
    e.mRequestorNumber = n.requestorNumberInfo;
    e.mRequestorDeviceName = n.requestorDeviceName;
    e.mControllerHuntMemberInfo = n.controllerHuntMemberInfo;
    e.mRequestorHuntMemberInfo = n.requestorHuntMemberInfo;
}

// A transfer's or a conference's end: its outcome and the calls it left
// idle (idleCount already kept within the list).
template <class Event, class Notice>
Event endedEvent(const Notice& n, uint32_t idleCount)
{
    Event e;
    e.mApiLineHandle = n.mLineHandle;
    e.mTransactionId = n.mTransactionId;
    e.mbSuccess = n.bSuccess;
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mNumberOfIdleCallHandles = idleCount;
    copyList(e.mIdleCallHandle, n.mIdleCallHandle, idleCount);
    return e;
}

}  // namespace

uint32_t CTIHandler::clampedListCount(const char* method, int64_t count)
{
    const int64_t kept = std::clamp<int64_t>(count, 0, kListEntries);
    if (kept != count)
        traceError(method, "list count %lld outside 0..%lld: %lld sent", static_cast<long long>(count),
                   static_cast<long long>(kListEntries), static_cast<long long>(kept));
    return static_cast<uint32_t>(kept);
}

void CTIHandler::ready_CtiLineCallTransferStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCallTransferStartedNotify&>(s);
    CCtiApiLineCallTransferStartedEvent e;
    e.mApiLineHandle = n.lineHandle;
    e.mTransactionId = n.transactionId;
    e.mControllerName = n.controllerName;
    e.mControllerNumberInfo = n.controllerNumberInfo;
    e.mControllerDeviceName = n.controllerDeviceName;
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mPrimaryGlobalCallHandle = n.primaryCallGcId;
    e.mSecondaryGlobalCallHandle = n.secondaryCallGcId;
    e.mPrimaryCallType = n.primaryCallType;
    e.mSecondaryCallType = n.secondaryCallType;
    e.mControllerHuntMemberInfo = n.controllerHuntMemberInfo;
    e.mPrimaryCallHandle = n.primaryCallHandle;
    e.mSecondaryCallHandle = n.secondaryCallHandle;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiLineCallTransferEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCallTransferEndedNotify&>(s);
    OutputCtiMessage(endedEvent<CCtiApiLineCallTransferEndedEvent>(
        n, clampedListCount("ready_CtiLineCallTransferEndedNotify", n.mNumberOfIdleCallHandles)));
}

void CTIHandler::ready_CtiLineCallTransferFailedNotify(SdlSignal&) {}

void CTIHandler::ready_CtiLineCallConferenceStartedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCallConferenceStartedNotify&>(s);
    CCtiApiLineCallConferenceStartedEvent e;
    e.mApiLineHandle = n.lineHandle;
    e.mTransactionId = n.transactionId;
    setParties(e, n);
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mPrimaryGlobalCallHandle = n.primaryCallGcId;
    e.mSecondaryCallGcIdCount = clampedListCount("ready_CtiLineCallConferenceStartedNotify", n.secondaryCallCount);
    copyList(e.mSecondaryCallGcId, n.secondaryCallGcId, e.mSecondaryCallGcIdCount);
    copyList(e.mSecondaryCallTypes, n.secondaryCallTypes, e.mSecondaryCallGcIdCount);
    e.mPrimaryCallType = n.primaryCallType;
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiLineCallConferenceEndedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineCallConferenceEndedNotify&>(s);
    auto e = endedEvent<CCtiApiLineCallConferenceEndedEvent>(
        n, clampedListCount("ready_CtiLineCallConferenceEndedNotify", n.mNumberOfIdleCallHandles));
    setParties(e, n);
    OutputCtiMessage(e);
}

void CTIHandler::ready_CtiLineCallConferenceFailedNotify(SdlSignal&) {}

void CTIHandler::traceConferenceParty(const char* label, const CCtiApiParticipantInfo& p)
{
    char unicodeName[3 * 99 + 1];
    p.mParticipantName.unicodeDisplayName.assignToUTF8String(unicodeName, sizeof unicodeName);
    const CCtiApiPartyDnInfo& d = p.mParticipantDnInfo;
    traceInfo(tracelevel::kInfo, kConferenceTrace,
              "   %s CH=%lu|%lu uDN=%s DN=%s Part=%s Name=%s UName=%s tn=%d HM-DN=%s HM-Part=%s URI=%s@%s:%d-%d-%d", label,
              static_cast<unsigned long>(p.mParticipantCH.mDorvaneId),
              static_cast<unsigned long>(p.mParticipantCH.mCallLegId), d.unmodifiedDn.c_str(), d.dn.c_str(),
              d.partition.c_str(), p.mParticipantName.displayName.c_str(), unicodeName, static_cast<int>(d.numberType),
              p.mPartyHuntMemberInfo.mDn.c_str(), p.mPartyHuntMemberInfo.mPartition.c_str(), d.url.user.c_str(),
              d.url.host.c_str(), static_cast<int>(d.url.port), static_cast<int>(d.url.transport),
              static_cast<int>(d.url.urlType));
}

void CTIHandler::ready_CtiCallConferenceStateChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallConferenceStateChangedNotify&>(s);
    CCtiApiLineCallConferenceStateChangedEvent e;
    e.mApiLineHandle = n.mLineHandle;
    e.mLineHandle = n.mLineHandle;
    e.mCallHandle = n.mCallHandle;
    e.mConferenceStateChangedId = n.mConfId;
    e.mGlobalCallHandle = n.mGci;
    e.mCallReason = n.mCallReason;
    e.mConfActionFlag = static_cast<CTI_UINT>(n.mConfActionFlag);
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mbPrivacy = n.bPrivacy;
    e.mChangedParticipantInfo = n.mChangedParticipant;
    e.mNumberOfParticipant = clampedListCount("ready_CtiCallConferenceStateChangedNotify", n.mNumberOfParticipants);
    copyList(e.mOtherParticipantsInfo, n.mParticipantInfos, e.mNumberOfParticipant);
    e.mControllerParticipantInfo = n.mConferenceController;
    e.mControllerDeviceName = n.mControllerDeviceName;
    e.mRequestorParticipantInfo = n.mRequestor;
    e.mRequestorDeviceName = n.mRequestorDeviceName;
    e.mNumberOfIdleCallHandles =
        clampedListCount("ready_CtiCallConferenceStateChangedNotify", n.mNumberOfIdleCallHandles);
    copyList(e.mIdleCallHandle, n.mIdleCallHandle, e.mNumberOfIdleCallHandles);
    e.mLocalConferenceBridgeName = n.mLocalConferenceBridgeName;
    e.mLocalConferenceBridgeId = n.mLocalConferenceBridgeId;
    e.mLocalConferenceBridgePartition = n.mLocalConferenceBridgePartition;
    e.mbAdvanceAdhocConferenceEnabled = n.mbAdvanceAdhocConferenceEnabled;

    traceInfo(tracelevel::kInfo, kConferenceTrace, "Action=%d NumParticipants=%d", static_cast<int>(e.mConfActionFlag),
              static_cast<int>(e.mNumberOfParticipant));
    traceConferenceParty("ChangedParty", e.mChangedParticipantInfo);
    traceConferenceParty("Controller", e.mControllerParticipantInfo);
    traceConferenceParty("Requestor", e.mRequestorParticipantInfo);
    for (uint32_t i = 0; i < e.mNumberOfParticipant; ++i) {
        const std::string label = "Participant[" + std::to_string(i) + "]";
        traceConferenceParty(label.c_str(), e.mOtherParticipantsInfo[i]);
    }
    OutputCtiMessage(e);
}
