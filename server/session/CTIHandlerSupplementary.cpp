// The session's part in call control's supplementary services: a feature
// activation becomes a provider event once the call's information is in;
// an answer lost with its node's link or never sent leaves nothing behind;
// the client's redirect is checked before it goes to the device and line
// manager, and its answer becomes the response; the orphan notices of a
// redirected call and the change of a call's global call handle become
// line-call events.

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_Line.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"

// Declared out here, not in the unnamed namespace below: there it would name a different function
// with internal linkage, and the call in the redirect request would not link.
void NormalizeApiAddress(CCtiApiAddress& address);

namespace {

constexpr uint32_t kCallControlApp = 100;
// The feature id every feature-activated event carries.
constexpr uint32_t kFeatureActivated = 20;
constexpr uint32_t kLowestFeaturePriority = 1;
constexpr uint32_t kHighestFeaturePriority = 3;
constexpr uint32_t kNotModified = 0;
constexpr uint32_t kOrphanResumed = 0;
constexpr uint32_t kOrphanPaused = 1;
constexpr uint32_t kCallDoesNotExist = 1;
constexpr size_t kDigits = 48;
constexpr size_t kNameChars = 99;
// A presentation indicator below this is "not selected" or "allowed".
constexpr uint32_t kRestricted = 2;
constexpr DBLTypeUserLocale kDefaultLocale = static_cast<DBLTypeUserLocale>(1);

SdlProcessId callControlOn(uint32_t node) { return SdlProcessId(node, kCallControlApp, "Cc", 0, 1); }

// Gives an empty text when the number has no data or no digits pointer. strnlen stops at the first
// null character or at most, so digits that fill their array without a terminator are not read
// past that bound: 60 digits with most at 48 give the first 48.
std::string digitsOf(const CcPtyNum& n, size_t most)
{
    if (!n.hasData() || !n.digits()) return std::string();
    return std::string(n.digits(), strnlen(n.digits(), most));
}

// Cuts the text to most characters, then hands it over as a C string, so a null character inside
// it also ends it. With most at 3, "abcd" becomes "abc".
template <class Api>
void setText(Api& to, const std::string& text, size_t most)
{
    to = text.substr(0, most).c_str();
}

CCtiApiPartyDisplayNameInfo displayName(const PartyDisplayNameInfo& p)
{
    CCtiApiPartyDisplayNameInfo out;
    setText(out.displayName, p.nameInfo.displayName.str(), kNameChars);
    const std::wstring& wide = p.nameInfo.unicodeDisplayName.str();
    out.unicodeDisplayName.set(wide.data(), static_cast<unsigned>(std::min(wide.size(), kNameChars)));
    out.userLocale = p.nameInfo.userLocale;
    // Indicators 0 and 1 give true, 2 and above give false.
    out.pi = static_cast<uint32_t>(p.pi) < kRestricted;
    return out;
}

// Builds either side of the call, so calling and called party are filled and cut alike. The node
// and ss together make the call handle; number and mailbox are cut at 48 characters, partition and
// path at the provider string's own size.
CCtiApiPartyInfo party(uint32_t cause, uint32_t node, uint32_t ss, uint32_t deviceType, bool holding,
                       const DVNString& partition, const DVNString& path, const CcPtyNum& number,
                       const PartyDisplayNameInfo& name, const CdPNumDigitsVar& mailbox)
{
    CCtiApiPartyInfo p;
    p.mCause = cause;
    p.mCallHandle = CCtiApiCallHandle(node, ss);
    p.mDeviceType = deviceType;
    p.mIsHolding = holding;
    setText(p.mPartition, partition.str(), CCtiApiProviderString::maxSize());
    setText(p.mPath, path.str(), CCtiApiProviderString::maxSize());
    setText(p.mPartyDN, digitsOf(number, kDigits), kDigits);
    p.mDisplayName = displayName(name);
    setText(p.mVoiceMailbox, mailbox.c_str(), kDigits);
    return p;
}

}  // namespace

void CTIHandler::addSupplementaryRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    // Names this file as the source of the rows, which listStateTable reads back for its where
    // column.
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    f.rows({
        R(ready(), SsInfoInd::myType.id, &C::ready_SsInfoInd),
        R(ready(), SsCallInfoRes::myType.id, &C::ready_SsCallInfoRes),
        R(ready(), SsCallInfoErr::myType.id, &C::ready_SsCallInfoErr),
        R(ready(), CtiCallInfoTimer::myType.id, &C::ready_CtiCallInfoTimer),
        R(ready(), CtiGlobalCallHandleChangeNotify::myType.id, &C::ready_CtiGlobalCallHandleChangeNotify),
        R(ready(), CtiCallOrphanPauseNotify::myType.id, &C::ready_CtiCallOrphanPauseNotify),
        R(ready(), CtiCallOrphanResumeNotify::myType.id, &C::ready_CtiCallOrphanResumeNotify),
        R(ready(), CtiLineCallRedirectReq::myType.id, &C::ready_CtiLineCallRedirectReq),
        R(ready(), CtiLineCallRedirectRes::myType.id, &C::ready_CtiLineCallRedirectRes),
    });
    // The redirect request ends in passOnChecked, so it counts among the passed-on signals
    // although it has a handler of its own here.
    passedOn.insert(CtiLineCallRedirectReq::myType.id);
}

// ---------------------------------------------------------------- feature activation

void CTIHandler::ready_SsInfoInd(SdlSignal& s)
{
    // There are two ways to the event. When ss1 names a call party, call control is asked about
    // the call and ready_SsCallInfoRes sends the event. With ss1 at 0 there is no call to ask
    // about, and the event leaves at once without party data.
    const SsInfoIndMsg& m = static_cast<const SsInfoInd&>(s).varSsInfoIndMsg;
    if (m.fact.fid == 0) return;
    if (m.ss1 != 0) {
        SsapiRequestData pending;
        pending.ss = m.ss1;
        pending.featureId = m.ssKey;
        // The device name is kept because the event takes it from here when the answer comes; the
        // node is kept for dropCallInfoAskedOf.
        setText(pending.initiatingDeviceName, m.deviceName1.str(), CCtiApiProviderDeviceName::maxSize());
        pending.node = m.ssNode1;
        // A key may be asked about again while its first question is open, and the count tells the
        // two apart. Key 9 asked as 4 and again as 5 leaves 5 in the map, and a timer that still
        // carries 4 is ignored.
        pending.asked = ++mCallInfoAsked;
        mSsKeyToRequestData[m.ssKey] = pending;
        CtiCallInfoTimer timer;
        timer.mUserDefined = m.ssKey;
        timer.mAsked = pending.asked;
        // The timer runs before the question goes out, so a question that gets no answer does not
        // leave its entry behind.
        startTimer(timer, nodeAnswerTimeoutMs());
        SsCallInfoReq ask;
        ask.varSsCallInfoReqMsg.ssType = mSsType;
        ask.varSsCallInfoReqMsg.ssKey = m.ssKey;
        ask.varSsCallInfoReqMsg.ssNode = 0;
        ask.varSsCallInfoReqMsg.ss = m.ss1;
        output(ask, callControlOn(m.ssNode1), kNormalPriority);
        return;
    }
    CCtiApiProviderFeatureActivatedEvent e;
    e.mFeatureID = kFeatureActivated;
    e.mGlobalCallHandle = CCtiApiGlobalCallHandle(s.mSenderPid.nodeId(), 0);
    setText(e.mDeviceName, m.deviceName1.str(), CCtiApiProviderDeviceName::maxSize());
    e.mCallingPartyInfo.mDisplayName.userLocale = kDefaultLocale;
    e.mCalledPartyInfo.mDisplayName.userLocale = kDefaultLocale;
    OutputCtiMessage(e);
}

void CTIHandler::ready_SsCallInfoRes(SdlSignal& s)
{
    const SsCallInfoResMsg& m = static_cast<const SsCallInfoRes&>(s).varSsCallInfoResMsg;
    SsapiRequestData pending;
    mSsKeyToRequestData.findValue(m.ssKey, pending);
    CCtiApiProviderFeatureActivatedEvent e;
    e.mFeatureID = kFeatureActivated;
    e.mGlobalCallHandle = CCtiApiGlobalCallHandle(m.globalCallId.dorvaneId, m.globalCallId.callId);
    e.mDeviceName = pending.initiatingDeviceName.c_str();
    e.mCallState = static_cast<CtiCallState>(m.callState);
    setText(e.mDialedDigits, digitsOf(m.dialedDigits, kDigits), kDigits);
    // Side A of the answer is the calling party, side B the called one.
    e.mCallingPartyInfo = party(m.callingCause, m.sideASsNode, m.sideASs, m.sideADeviceType, m.sideAIsHolding,
                                m.callingPartition, m.callingPatt, m.cgpn, m.callingDisplayNameInfo, m.cgpnVoiceMailbox);
    e.mCalledPartyInfo = party(m.calledCause, m.sideBSsNode, m.sideBSs, m.sideBDeviceType, m.sideBIsHolding,
                               m.calledPartition, m.calledPatt, m.cdpn, m.calledDisplayNameInfo, m.cdpnVoiceMailbox);
    CCtiApiRedirectPartyInfo& r = e.mRedirectPartyInfo;
    r.mOriginalCause = m.originalCause;
    r.mOriginalCalledPartyRedirectReason = m.originalCdpnRedirectReason;
    setText(r.mOriginalPartition, m.originalPartition.str(), CCtiApiProviderString::maxSize());
    setText(r.mOriginalPath, m.originalPath.str(), CCtiApiProviderString::maxSize());
    setText(r.mOriginalCalledPartyDN, digitsOf(m.originalCdpn, kDigits), kDigits);
    setText(r.mOriginalCalledPartyVoiceMailbox, m.originalCdpnVoiceMailbox.c_str(), kDigits);
    r.mLastRedirectingCause = m.lastRedirectingCause;
    r.mLastRedirectingRedirectReason = m.lastRedirectingRedirectReason;
    setText(r.mLastRedirectingPartition, m.lastRedirectingPartition.str(), CCtiApiProviderString::maxSize());
    setText(r.mLastRedirectingPath, m.lastRedirectingPath.str(), CCtiApiProviderString::maxSize());
    setText(r.mLastRedirectingNumber, digitsOf(m.lastRedirectingNumber, kDigits), kDigits);
    setText(r.mLastRedirectingNumberVoiceMailbox, m.lastRedirectingNumberVoiceMailbox.c_str(), kDigits);
    // Takes the calling number's digits once more, cut at this field's own size and not at 48.
    setText(e.mGlobalizedCallingPartyNumber, digitsOf(m.cgpn, CCtiApiCtiLineDir::maxSize()), CCtiApiCtiLineDir::maxSize());
    OutputCtiMessage(e);
    forgetCallInfo(m.ssKey);
}

void CTIHandler::ready_SsCallInfoErr(SdlSignal& s)
{
    const SsCallInfoErrMsg& m = static_cast<const SsCallInfoErr&>(s).varSsCallInfoErrMsg;
    // An error for a key no longer held, for instance after its timer fired, is passed over
    // without a trace line. The client gets no event in either case.
    if (mSsKeyToRequestData.contains(m.ssKey)) {
        if (m.callInfoErr == kCallDoesNotExist)
            traceError("ready_SsCallInfoErr", "SsCallInfoErr SsParty=%d SsKey=%d CALL_DOES_NOT_EXIST",
                       static_cast<int>(m.ss), static_cast<int>(m.ssKey));
        else
            traceError("ready_SsCallInfoErr", "SsCallInfoErr SsParty=%d SsKey=%d", static_cast<int>(m.ss),
                       static_cast<int>(m.ssKey));
    }
    forgetCallInfo(m.ssKey);
}

void CTIHandler::forgetCallInfo(uint32_t ssKey)
{
    // The shared end of a question, whether answered, refused or lost. An unknown key returns here
    // with no timer touched; otherwise the timer is picked by the key in mUserDefined.
    if (!mSsKeyToRequestData.eraseIt(ssKey)) return;
    CtiCallInfoTimer timer;
    timer.mUserDefined = ssKey;
    stopTimer(timer);
}

void CTIHandler::ready_CtiCallInfoTimer(SdlSignal& s)
{
    const auto& t = static_cast<const CtiCallInfoTimer&>(s);
    const auto it = mSsKeyToRequestData.find(t.mUserDefined);
    if (it == mSsKeyToRequestData.end() || it->second.asked != t.mAsked) return;
    traceError("ready_CtiCallInfoTimer", "no call information for SsKey=%u from node %u within the request timer",
               t.mUserDefined, it->second.node);
    // The timer has already fired, so the entry is erased directly, without the stop in
    // forgetCallInfo. The trace above reads through the iterator and has to come first.
    mSsKeyToRequestData.erase(it);
}

// Called as the node's link goes: what it owed will not come.
void CTIHandler::dropCallInfoAskedOf(SdlNodeId node)
{
    // The keys are gathered first because forgetCallInfo erases from the map, which would break a
    // walk over it. No event is sent for these activations.
    std::vector<uint32_t> lost;
    for (const auto& [key, pending] : mSsKeyToRequestData)
        if (pending.node == node) lost.push_back(key);
    for (uint32_t key : lost) {
        traceError("dropCallInfoAskedOf", "call information for SsKey=%u lost with the link to node %u", key, node);
        forgetCallInfo(key);
    }
}

// ---------------------------------------------------------------- call events

void CTIHandler::ready_CtiGlobalCallHandleChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiGlobalCallHandleChangeNotify&>(s);
    CCtiApiLineCallGlobalCallHandleChangedEvent e;
    e.mApiLineHandle = n.lineHandle;
    e.mApiCallHandle = n.callHandle;
    e.mNewGlobalCallHandle = n.newGlobalCallHandle;
    e.mReason = static_cast<CtiApiCallReason>(n.callReason);
    e.mbRemoteInUse = n.bRemoteInUse;
    e.mbPrivacy = n.bPrivacy;
    e.mCallingPartyName = n.callingPartyNameInfo;
    e.mCalledPartyName = n.calledPartyNameInfo;
    e.mOriginalCalledPartyName = n.originalCalledPartyNameInfo;
    e.mLastRedirectingPartyName = n.lastRedirectingPartyNameInfo;
    e.mCallingPartyInfo = n.callingPartyInfo;
    e.mCalledPartyInfo = n.calledPartyInfo;
    e.mOriginalCalledPartyInfo = n.originalCalledPartyInfo;
    e.mLastRedirectingPartyInfo = n.lastRedirectingPartyInfo;
    e.mGlobalizedCallingPartyNumber = n.globalizedCallingPartyNumber;
    e.mUniqueProtocolCallRef = n.UniqueProtocolCallRef;
    OutputCtiMessage(e);
}

namespace {
// The two notices are separate types with the same two handles, hence the template. Notify must be
// the signal's real type, since the cast is not checked: the pause handler passes the pause notice
// and 1, the resume handler its own notice and 0.
template <class Notify>
CCtiApiCallOrphanStatusEvent orphanStatus(const SdlSignal& s, uint32_t status)
{
    const auto& n = static_cast<const Notify&>(s);
    CCtiApiCallOrphanStatusEvent e;
    e.mApiLineHandle = n.mLineHandle;
    e.mApiCallHandle = n.mCallHandle;
    e.mOrphanStatus = status;
    return e;
}
}  // namespace

void CTIHandler::ready_CtiCallOrphanPauseNotify(SdlSignal& s)
{
    OutputCtiMessage(orphanStatus<CtiCallOrphanPauseNotify>(s, kOrphanPaused));
}

void CTIHandler::ready_CtiCallOrphanResumeNotify(SdlSignal& s)
{
    OutputCtiMessage(orphanStatus<CtiCallOrphanResumeNotify>(s, kOrphanResumed));
}

// ---------------------------------------------------------------- redirect

void CTIHandler::ready_CtiLineCallRedirectReq(SdlSignal& s)
{
    // The checks change the signal in place, and passOnChecked gets that same signal, so what goes
    // on has the normalised address and the corrected priority. A request that namesOwnHandle
    // turns down goes no further.
    if (!namesOwnHandle(s)) return;
    auto& r = static_cast<CtiLineCallRedirectReq&>(s);
    NormalizeApiAddress(r.mDestAddr);
    // Priorities 1 to 3 stand; 0 or 4 becomes 1 and does not fail the request.
    if (r.mFeaturePriority < kLowestFeaturePriority || r.mFeaturePriority > kHighestFeaturePriority)
        r.mFeaturePriority = kLowestFeaturePriority;
    // The user's right matters when the client asks for a change: a modified type of 0 passes for
    // a user without it.
    if (!mCtiUserSettings.get().mbModifyingCallingNumber && r.mModifiedCallingType != kNotModified)
        return GenerateCtiGenericFailureResponse(r.mAsyncResp, CTIERR_NOT_AUTHORIZED_TO_MODIFY,
                                                 "redirect failure: App not authorized to modify the calling number");
    passOnChecked(s);
}

void CTIHandler::ready_CtiLineCallRedirectRes(SdlSignal& s)
{
    const auto& a = static_cast<const CtiLineCallRedirectRes&>(s);
    // A result other than 0 goes back to the client as the error code of the failure, under the
    // sequence number in the answer.
    if (a.mResult != 0) return GenerateCtiGenericFailureResponse(a.mAsyncResp, a.mResult, "redirect failure");
    auto r = session::answerFor<CCtiApiLineCallRedirectResponse>(a.mAsyncResp, 0);
    r.mApiCallHandle = a.mCallHandle;
    OutputCtiMessage(r);
}
