// The session's call park and pickup of state ready: the park-number
// enumeration with its pages and list-fetch timer, the park and unpark
// answers and the park status event, park notices turned into call events
// on park-number lines, and the pickup answer, alerts and closed
// registrations.

#include <algorithm>

#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "server/session/CTIHandlerCallFabricated.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {

constexpr uint32_t kDefaultPage = 50;
constexpr const char* kParkManager = "CTICallParkManager";

// Call states and reasons of park notices.
constexpr CtiCallState kIdle = static_cast<CtiCallState>(1);
constexpr CtiCallState kOffered = static_cast<CtiCallState>(2);
constexpr CtiCallState kHeld = static_cast<CtiCallState>(10);
constexpr uint32_t kReasonPark = 10, kReasonParkReminder = 15, kReasonUnPark = 16;

using session::ParkQueryStatus;

const char* failureTextOf(ParkQueryStatus status)
{
    switch (status) {
    case ParkQueryStatus::Incomplete: return "Device List incomplete";
    case ParkQueryStatus::ParkMgrTimedOut: return "Query timed-out";
    case ParkQueryStatus::Aborted: return "Query aborted";
    default: return nullptr;
    }
}

long parkFetchTimeoutMs()
{
    unsigned seconds = MmmanService::getCTIRequestTimeout();
    if (seconds == 0) seconds = MmmanService::getCTILoginRequestTimeout() / 2;
    return static_cast<long>(std::max(seconds, 1u)) * 1000;
}

uint32_t fetchCountdown()
{
    return session::maxFetchTimeouts(MmmanService::getCTILoginRequestTimeout(), MmmanService::getCTIRequestTimeout());
}

// A number's presentation flag as the made-up call reads it.
session::PresInd presentation(bool presented) { return presented ? 0 : session::kPresentationRestricted; }

session::FabricatedCall parkedCall(const CtiCallParkNotify& n, CtiCallState state, uint32_t reason)
{
    session::FabricatedCall c;
    c.dorvaneId = n.mDorvaneId;
    c.globalCallHandle = n.mGlobalCallHandle;
    c.lineHandle = n.mLineHandle;
    c.callHandle = n.mCallHandle;
    c.callingParty = n.mCallingPartyInfo.dn;
    c.calledParty = n.mCalledPartyInfo.dn;
    c.originalCalledParty = n.mOriginalCalledPartyInfo.dn;
    c.lastRedirectingParty = n.mLastRedirectingNumberInfo.dn;
    c.calledPartyVMbox = n.mCalledPartyInfo.voiceMailbox;
    c.originalCalledPartyVMbox = n.mOriginalCalledPartyInfo.voiceMailbox;
    c.lastRedirectingPartyVMbox = n.mLastRedirectingNumberInfo.voiceMailbox;
    c.callingPartyName = n.mCallingPartyNameInfo;
    c.calledPartyName = n.mCalledPartyNameInfo;
    c.originalCalledPartyName = n.mOriginalCalledPartyNameInfo;
    c.lastRedirectingPartyName = n.mLastRedirectingPartyNameInfo;
    c.callingdeviceName = n.mCallingPartyDeviceName;
    c.callState = state;
    c.uCgPn = n.mCallingPartyInfo.unmodifiedDn;
    c.uCdPn = n.mCalledPartyInfo.unmodifiedDn;
    c.uOCdPn = n.mOriginalCalledPartyInfo.unmodifiedDn;
    c.uLRPn = n.mLastRedirectingNumberInfo.unmodifiedDn;
    c.cgpnPi = presentation(n.mCallingPartyInfo.pi);
    c.cdpnPi = presentation(n.mCalledPartyInfo.pi);
    c.ocdpnPi = presentation(n.mOriginalCalledPartyInfo.pi);
    c.lrpnPi = presentation(n.mLastRedirectingNumberInfo.pi);
    c.callReason = reason;
    c.cgPartition = n.mCallingPartyInfo.partition;
    c.cdPartition = n.mCalledPartyInfo.partition;
    c.oCdPartition = n.mOriginalCalledPartyInfo.partition;
    c.lrpPartition = n.mLastRedirectingNumberInfo.partition;
    c.cgpnHMInfo = n.cgpnHuntMemberInfo;
    c.cdpnHMInfo = n.cdpnHuntMemberInfo;
    c.cgpnPU = n.cgpnPath;
    c.cdpnPU = n.cdpnPath;
    return c;
}

}  // namespace

void CTIHandler::addParkRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    const std::initializer_list<R> requests = {
        R(ready(), CtiCallParkMonitorDNInfoReq::myType.id, &C::ready_CtiCallParkMonitorDNInfoReq),
        R(ready(), CtiCallParkMonitorDNFetchReq::myType.id, &C::ready_CtiCallParkMonitorDNFetchReq),
        R(ready(), CtiCallParkMonitorDNCloseReq::myType.id, &C::ready_CtiCallParkMonitorDNCloseReq),
        R(ready(), CtiLineCloseLineReq::myType.id, &C::ready_CtiLineCloseLineReq),
    };
    f.rows(requests);
    for (const R& r : requests) passedOn.insert(r.signal);
    f.rows({
        R(ready(), CtiCallParkRetrieveParkDNRes::myType.id, &C::ready_CtiCallParkRetrieveParkDNRes),
        R(ready(), CtiCallParkMonitorDNListFetchTimeout::myType.id, &C::ready_CtiCallParkMonitorDNListFetchTimeout),
        R(ready(), CtiRegisterParkDNMonitorRes::myType.id, &C::ready_CtiRegisterParkDNMonitorRes),
        R(ready(), CtiUnRegisterParkDNMonitorRes::myType.id, &C::ready_CtiUnRegisterParkDNMonitorRes),
        R(ready(), CtiCallParkNotify::myType.id, &C::ready_CtiCallParkNotify),
        R(ready(), CtiLineCallParkRes::myType.id, &C::ready_CtiLineCallParkRes),
        R(ready(), CtiLineCallUnParkRes::myType.id, &C::ready_CtiLineCallUnParkRes),
        R(ready(), CtiLineCallPickupResponse::myType.id, &C::ready_CtiLineCallPickupResponse),
        R(ready(), CtiLineParkStatusEventNotify::myType.id, &C::ready_CtiLineParkStatusEventNotify),
        R(ready(), CtiProviderPickupAlertNotify::myType.id, &C::ready_CtiProviderPickupAlertNotify),
        R(ready(), CtiProviderPickupNotificationRegistrationClosedEvent::myType.id,
          &C::ready_CtiProviderPickupNotificationRegistrationClosedEvent),
    });
}

// ---------------------------------------------------------------- park-number enumeration

void CTIHandler::ready_CtiCallParkMonitorDNInfoReq(SdlSignal& s)
{
    const auto& r = static_cast<const CtiCallParkMonitorDNInfoReq&>(s);
    if (r.mMonitorDNType != CtiMonitorDNType_CallPark) {
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_INVALID_MONITOR_TYPE, "invalid Monitor DN type.");
        return;
    }
    if (!mCtiUserSettings.get().mbCallParkDnMonitor) {
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ACCESS_TO_DEVICE_DENIED,
                                          "No Permission to monitor Park DN");
        return;
    }
    const uint32_t handle = ++mParkNumbers.lastHandle;
    session::ParkEnumeration e;
    e.countdown = fetchCountdown();
    mParkNumbers.enumerations[handle] = e;
    // A new enumeration discards what an earlier one left.
    mParkNumbers.byNode.clear();
    mParkNumbers.queue.clear();
    CCtiApiProviderGetMonitorDNInfoResponse answer;
    answer.mApiRequestID = r.mAsyncResp;
    answer.mEnumHandle = handle;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiCallParkMonitorDNFetchReq(SdlSignal& s)
{
    const auto& r = static_cast<const CtiCallParkMonitorDNFetchReq&>(s);
    auto it = mParkNumbers.enumerations.find(r.mEnumerationHandle);
    if (it == mParkNumbers.enumerations.end()) {
        traceInfo(tracelevel::kInfo, "ready_CtiCallParkMonitorDNFetchReq", "seq#=%u, EnumHandle=%u", r.mAsyncResp,
                  r.mEnumerationHandle);
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ILLEGAL_HANDLE, "Error invalid EnumHandle");
        return;
    }
    session::ParkEnumeration& e = it->second;
    // A fetch of 0 is read as one of a page: the park manager cannot page by 0.
    const uint32_t count = r.mNumDevices ? r.mNumDevices : kDefaultPage;
    e.pendingSeq = r.mAsyncResp;
    e.pendingCount = count;
    e.countdown = fetchCountdown();
    switch (e.status) {
    case ParkQueryStatus::Completed: sendParkDNMonitorFetchRes(r.mEnumerationHandle); break;
    case ParkQueryStatus::None: {
        e.status = ParkQueryStatus::InProgress;
        CtiCallParkRetrieveParkDNReq ask;
        ask.mEnumerationHandle = r.mEnumerationHandle;
        ask.mNumDevices = count;
        output(ask, SdlProcessId(kParkManager), kNormalPriority);
        traceInfo(tracelevel::kInfo, "ready_CtiCallParkMonitorDNFetchReq",
                  "request has been sent to CallParkManager seq#=%u enumHandle=%u", r.mAsyncResp, r.mEnumerationHandle);
        startParkFetchTimer(r.mEnumerationHandle);
        break;
    }
    default: startParkFetchTimer(r.mEnumerationHandle); break;
    }
}

void CTIHandler::ready_CtiCallParkRetrieveParkDNRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiCallParkRetrieveParkDNRes&>(s);
    auto it = mParkNumbers.enumerations.find(r.mEnumerationHandle);
    if (it == mParkNumbers.enumerations.end()) {
        traceError("ready_CtiCallParkRetrieveParkDNRes", "Invalid Enum Handle =%u requestData.entries=%zu",
                   r.mEnumerationHandle, mParkNumbers.enumerations.size());
        return;
    }
    session::ParkEnumeration& e = it->second;
    if (r.mResult != 0) {
        // With no fetch waiting there is nobody to tell.
        if (e.pendingSeq == 0) {
            traceError("ready_CtiCallParkRetrieveParkDNRes", "park numbers not read: 0x%08X, no fetch waits", r.mResult);
            return;
        }
        stopParkFetchTimer(r.mEnumerationHandle);
        GenerateCtiGenericFailureResponse(e.pendingSeq, CTIERR_GENERIC_FAILURE,
                                          "Monitor DN retrieval failed - DB Error.");
        return;
    }
    const uint32_t rows = std::min(r.mNumDevices, CtiCallParkRetrieveParkDNRes::kPage);
    for (uint32_t i = 0; i < rows; ++i) {
        traceInfo(tracelevel::kInfo, "ready_CtiCallParkRetrieveParkDNRes", "NodeId = %u, parkDN = %s", r.mNodeIdList[i],
                  r.mParkDNList[i].c_str());
        mParkNumbers.byNode[r.mNodeIdList[i]].emplace_back(r.mParkDNList[i].c_str(), r.mPartitionList[i].c_str());
        mParkNumbers.queue.push_back({r.mParkDNList[i].c_str(), r.mPartitionList[i].c_str(), r.mUniqueIdentifierList[i]});
    }
    e.status = r.mbMore ? ParkQueryStatus::InProgress : ParkQueryStatus::Completed;
    if (e.pendingSeq != 0) sendParkDNMonitorFetchRes(r.mEnumerationHandle);
}

void CTIHandler::sendParkDNMonitorFetchRes(uint32_t handle)
{
    auto it = mParkNumbers.enumerations.find(handle);
    if (it == mParkNumbers.enumerations.end() || it->second.pendingSeq == 0) return;
    session::ParkEnumeration& e = it->second;
    if (const char* text = failureTextOf(e.status)) {
        stopParkFetchTimer(handle);
        GenerateCtiGenericFailureResponse(e.pendingSeq, CTIERR_GENERIC_FAILURE, text);
        return;
    }
    if (e.status == ParkQueryStatus::None) return;
    CCtiApiGetMonitorDNFetchResponse answer;
    answer.mApiRequestID = e.pendingSeq;
    const uint32_t most = std::min(e.pendingCount, kCtiMaxParkDNsPerFetch);
    uint32_t taken = 0;
    while (taken < most && !mParkNumbers.queue.empty()) {
        const session::ParkNumber& n = mParkNumbers.queue.front();
        CCtiApiParkDnInfo& out = answer.ApiParkDNInfo[taken++];
        out.mPermanentLineId = n.uniqueId;
        out.mParkDn = n.dn.c_str();
        out.mPartition = n.partition.c_str();
        mParkNumbers.queue.pop_front();
    }
    e.pendingSeq = 0;
    e.pendingCount = 0;
    const bool last = e.status == ParkQueryStatus::Completed && mParkNumbers.queue.empty();
    answer.mParkDNCount = taken;
    answer.mbMore = !last;
    OutputCtiMessage(answer);
    // The fetch is answered: nothing waits on the park manager now.
    stopParkFetchTimer(handle);
}

void CTIHandler::ready_CtiCallParkMonitorDNListFetchTimeout(SdlSignal& s)
{
    const uint32_t handle = static_cast<const CtiCallParkMonitorDNListFetchTimeout&>(s).mEnumerationHandle;
    auto it = mParkNumbers.enumerations.find(handle);
    if (it == mParkNumbers.enumerations.end()) {
        traceError("ready_CtiCallParkMonitorDNListFetchTimeout", "Invalid Enum Handle =%u requestData.entries=%zu",
                   handle, mParkNumbers.enumerations.size());
        return;
    }
    const uint32_t left = it->second.countdown > 0 ? it->second.countdown - 1 : 0;
    if (left == 0) {
        if (it->second.pendingSeq != 0)
            GenerateCtiGenericFailureResponse(it->second.pendingSeq, CTIERR_GENERIC_FAILURE,
                                              "Monitor DN retrieval failed - timeout.");
        else
            traceError("ready_CtiCallParkMonitorDNListFetchTimeout", "enumeration %u given up, no fetch waits", handle);
        mParkNumbers.enumerations.erase(it);
        return;
    }
    sendParkDNMonitorFetchRes(handle);
    // Only the status and the countdown change in the entry the answer step left.
    auto after = mParkNumbers.enumerations.find(handle);
    if (after == mParkNumbers.enumerations.end()) return;
    after->second.status = ParkQueryStatus::ParkMgrTimedOut;
    after->second.countdown = left;
    // The query still waits on the park manager: time it again.
    if (after->second.pendingSeq != 0) startParkFetchTimer(handle);
}

void CTIHandler::ready_CtiCallParkMonitorDNCloseReq(SdlSignal& s)
{
    const auto& r = static_cast<const CtiCallParkMonitorDNCloseReq&>(s);
    auto it = mParkNumbers.enumerations.find(r.mEnumerationHandle);
    if (it == mParkNumbers.enumerations.end()) {
        GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_ILLEGAL_HANDLE, "Error invalid EnumHandle");
        traceError("ready_CtiCallParkMonitorDNCloseReq", "Invalid Enum Handle =%u AsyncResponse = %u",
                   r.mEnumerationHandle, r.mAsyncResp);
        return;
    }
    stopParkFetchTimer(r.mEnumerationHandle);
    mParkNumbers.enumerations.erase(it);
    CCtiApiGetMonitorDNCloseResponse answer;
    answer.mApiRequestID = r.mAsyncResp;
    OutputCtiMessage(answer);
}

void CTIHandler::startParkFetchTimer(uint32_t handle)
{
    CtiCallParkMonitorDNListFetchTimeout timer;
    timer.mUserDefined = handle;
    timer.mEnumerationHandle = handle;
    if (activeTimer(timer)) stopTimer(timer);
    startTimer(timer, parkFetchTimeoutMs());
}

void CTIHandler::stopParkFetchTimer(uint32_t handle)
{
    CtiCallParkMonitorDNListFetchTimeout timer;
    timer.mUserDefined = handle;
    if (activeTimer(timer)) stopTimer(timer);
}

// ---------------------------------------------------------------- park, unpark, status

void CTIHandler::ready_CtiLineCallParkRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineCallParkRes&>(s);
    if (failedAnswer(r.mAsyncResp, r.mResult, "CallParkRequest failed.")) return;
    CCtiApiLineCallParkResponse answer;
    answer.mApiRequestID = r.mAsyncResp;
    answer.mParkDN = r.mCallParkDN.c_str();
    answer.mParkPartition = r.mParkPartition.c_str();
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiLineCallUnParkRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineCallUnParkRes&>(s);
    if (failedAnswer(r.mAsyncResp, r.mResult, "LineCallUnParkRequest failed.")) return;
    auto answer = session::lineAnswer<CCtiApiLineUnParkCallResponse>(r);
    answer.mCallHandle = r.mCallHandle;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiLineParkStatusEventNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiLineParkStatusEventNotify&>(s);
    CCtiApiLineParkStatusEvent event;
    event.mApiLineHandle = n.mLineHandle;
    event.mLineHandle = n.mLineHandle;
    event.mglobalCallHandle = n.mGlobalCallHandle;
    event.mtransactionId = n.mTransactionId.c_str();
    event.mLineParkStatus = n.mLineParkStatus;
    event.mParkSlotDN = n.mParkSlotDN.c_str();
    event.mParkSlotPartition = n.mParkSlotPartition.c_str();
    event.mParkedPartyDN = n.mParkedPartyDN.c_str();
    event.mParkedPartyPartition = n.mParkedPartyPartition.c_str();
    event.mExisting = n.mbExisting;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiCallParkNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallParkNotify&>(s);
    traceInfo(tracelevel::kInfo, "ready_CtiCallParkNotify",
              "CtiCallParkNotify (dorvaneId=%u,GCID=(%u,%u), LineHandle=(%u,%u), CallHandle=(%u,%u),callingParty=%s, "
              "calledParty=%s ParkEventType=%d)",
              n.mDorvaneId, static_cast<unsigned>(n.mGlobalCallHandle.mDorvaneId),
              static_cast<unsigned>(n.mGlobalCallHandle.mCallId), static_cast<unsigned>(n.mLineHandle.mCtiHandlerId),
              static_cast<unsigned>(n.mLineHandle.mApiLineId), static_cast<unsigned>(n.mCallHandle.mDorvaneId),
              static_cast<unsigned>(n.mCallHandle.mCallLegId), n.mCallingPartyInfo.dn.c_str(),
              n.mCalledPartyInfo.dn.c_str(), static_cast<int>(n.mParkEventType));
    switch (n.mParkEventType) {
    case ParkedCall_New:
        sendNewCallEvent(parkedCall(n, kOffered, kReasonPark));
        sendCallStateChangedEvent(parkedCall(n, kHeld, kReasonPark));
        break;
    case ParkedCall_Existing: sendExistingCallEvent(parkedCall(n, kHeld, kReasonPark)); break;
    case ParkedCall_Disc: sendCallStateChangedEvent(parkedCall(n, kIdle, kReasonPark)); break;
    case ParkedCall_Reversion: sendCallStateChangedEvent(parkedCall(n, kIdle, kReasonParkReminder)); break;
    case ParkedCall_Retrieve: sendCallStateChangedEvent(parkedCall(n, kIdle, kReasonUnPark)); break;
    default: break;
    }
}

// ---------------------------------------------------------------- pickup

void CTIHandler::ready_CtiLineCallPickupResponse(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineCallPickupResponse&>(s);
    auto answer = session::answerFor<CCtiApiLineCallPickupResponse>(r.mAsyncResp, r.mResult);
    answer.mApiLineHandle = r.mLineHandle;
    answer.mGlobalCallHandle = r.mGlobalCallHandle;
    OutputCtiMessage(answer);
}

void CTIHandler::ready_CtiProviderPickupAlertNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiProviderPickupAlertNotify&>(s);
    CCtiApiProviderCallPickupAlertEvent event;
    event.mTransactionId = static_cast<CTI_UINT>(n.mTransactionId);
    event.mPickupGroupDN = n.mCallPickupGroupNumber.c_str();
    event.mPickupGroupPartition = n.mCallPickupGroupPartition.c_str();
    event.mGlobalCallHandle = n.mGlobalCallHandle;
    event.mCallingPartyInfo = n.mCallingPartyInfo;
    event.mCalledPartyInfo = n.mCalledPartyInfo;
    event.mCallingPartyDisplayNameInfo = n.mCallingPartyNameInfo;
    event.mCalledPartyDisplayNameInfo = n.mCalledPartyNameInfo;
    event.mFarEndPointType = n.mFarEndPointType;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiProviderPickupNotificationRegistrationClosedEvent(SdlSignal& s)
{
    const auto& n = static_cast<const CtiProviderPickupNotificationRegistrationClosedEvent&>(s);
    CCtiApiProviderPickupNotificationRegistrationClosedEvent event;
    event.mReason = n.mReason;
    event.mPickupGroupDN = n.mPickupGroupDN.c_str();
    event.mPickupGroupPartition = n.mPickupGroupPartition.c_str();
    OutputCtiMessage(event);
}
