/*
 * Carries out an application's call redirect by collecting the answers it depends on and then
 * sending one SsRedirectCallReq to call control. The accepted request is copied into members,
 * because the call information, the NCA restart answer and, for a named device, the device's pkid
 * arrive later as separate signals in any order. Each entry goes through runIn and the state
 * table, which either runs the body or answers the application with a failure code. Two flags and
 * the per-key map mSsKeyToSignalState record what has arrived, and the last missing answer
 * triggers the send.
 */
#include "server/lines/RedirectCall.h"

#include <cstdio>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/objects/LineObjects.h"
#include "server/lines/LineTrace.h"
#include "server/lines/RedirectXml.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"

namespace {

constexpr uint32_t kArbitrary = linetrace::kArbitrary;
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kRedirectingPartySearchSpace = 2;   // CtiCallingSearchSpace_RedirectingParty
constexpr uint32_t kEmergencyPriority = 3;

SdlProcessId callControlOn(uint32_t node) { return SdlProcessId(node, kCallControlApp, "Cc", 0, 1); }

// The text of a request's address, whole.
std::string textOf(const CCtiApiAddress& a) { return std::string(a.c_str(), strnlen(a.c_str(), a.length())); }

// Tests for data before touching the digits, and copes with a null pointer: "b5551" gives true,
// "5551" or an empty number false. The result decides whether an empty search space is filled from
// the requesting side.
bool firstDigitIsB(const CcPtyNum& number)
{
    if (!number.hasData()) return false;
    const char* d = number.digits();
    return d && d[0] == 'b';
}

}  // namespace

RedirectCall::RedirectCall(DeviceLineMgrServices* mgr, const SdlProcessId& stationPid,
                           const CCtiApiLineHandle& localLineHandle)
    : mStationPid(stationPid), mpDeviceLineMgr(mgr), mLocalLineHandle(localLineHandle)
{
}

RedirectCall::~RedirectCall() { wipeCodes(); }

// Both codes are held twice, as members and inside the prepared message, so all four places are
// cleared. Any further member that keeps a copy has to be cleared here too.
void RedirectCall::wipeCodes()
{
    mFac.reset();
    mCmc.reset();
    mSsRedirectCallReqMsg.authorizationCode.wipe();
    mSsRedirectCallReqMsg.clientMatterCode.wipe();
}

const char* RedirectCall::stateText(uint32_t state)
{
    switch (state) {
    case redirectCallState_start: return "redirectCallState_start";
    case redirectCallState_outOfService: return "redirectCallState_outOfService";
    case redirectCallState_inService: return "redirectCallState_inService";
    case redirectCallState_stopping: return "redirectCallState_stopping";
    default: return "redirectCallState_unknown";
    }
}

// Gives the failure code for an operation its state refuses. An answer or a retry that comes in
// the start state, before any request was accepted, gets kSecondRequest. The in-service state does
// not come through here, since each operation has an in-service row of its own.
uint32_t RedirectCall::stateCode() const
{
    switch (mState) {
    case redirectCallState_start: return kSecondRequest;
    case redirectCallState_outOfService: return kOutOfService;
    default: return kNotOpen;
    }
}

// ---------------------------------------------------------------- the state table

const RedirectCall::Table& RedirectCall::table()
{
    // Each operation names the state it runs in and then a kAny row that refuses the others. A new
    // operation needs both, or its behaviour falls to the table's default. The table is built
    // once, on first use, and shared by all objects.
    typedef RedirectCall T;
    constexpr uint32_t kStart = redirectCallState_start, kInService = redirectCallState_inService,
                       kAny = Table::kAnyState;
    static const Table t(
        {
            {opRedirectRequest, kStart, &T::star_run},
            {opRedirectRequest, kInService, &T::inService_secondRequest},
            {opRedirectRequest, kAny, &T::star_refuse},
            {opSsCallInfoRes, kInService, &T::star_run},
            {opSsCallInfoRes, kAny, &T::star_refuse},
            {opDevicePkidRes, kInService, &T::star_run},
            {opDevicePkidRes, kAny, &T::star_refuse},
            {opRestartNCATimerRes, kInService, &T::star_run},
            {opRestartNCATimerRes, kAny, &T::star_refuse},
            {opRetry, kInService, &T::star_run},
            {opRetry, kAny, &T::star_refuse},
        },
        &T::star_refuse);
    return t;
}

void RedirectCall::star_run(LineObjectCall& c) { c.work(); }

// The code is set directly because stateCode would give kNotOpen for the in-service state.
void RedirectCall::inService_secondRequest(LineObjectCall& c)
{
    c.code = kSecondRequest;
    c.refusal();
}

void RedirectCall::star_refuse(LineObjectCall& c)
{
    c.code = stateCode();
    c.refusal();
}

// Adapts a body that returns bool and a refusal that takes a code to the table's uniform handler.
// A refused operation returns false, because ok changes only when the body runs. The refusal reads
// c.code at the moment it is called, so a handler must set the code before calling c.refusal. Both
// lambdas are named locals and so live until the handler has returned.
template <class Body, class Refusal>
bool RedirectCall::runIn(Op op, const char* operation, Body&& body, Refusal&& refusal)
{
    LineObjectCall c(operation);
    bool ok = false;
    auto run = [&] { ok = body(); };
    auto refuse = [&] { refusal(c.code); };
    c.work = run;
    c.refusal = refuse;
    (this->*table().find(op, mState))(c);
    return ok;
}

// ---------------------------------------------------------------- operations

bool RedirectCall::redirectCallRequest(const CtiLineCallRedirectReq& request, uint32_t ssType,
                                       const CCtiApiCtiLineDir& lineDn, uint32_t ccNodeId, uint32_t appRequestId,
                                       bool ncaAnswered, bool delayed)
{
    printObjectInfo("redirectCallRequest", "CtiLineCallRedirectReq");
    mSsCallInfoReqReceived = false;
    // With ncaAnswered true the restart counts as already answered: none is sent, and the redirect
    // waits only for the call information and, if a device is named, its pkid.
    mNCATimerReqReceived = ncaAnswered;
    mSequenceNumber = appRequestId;
    return runIn(
        opRedirectRequest, "redirectCallRequest",
        [&] {
            start_redirectCallReq(request, ssType, lineDn, ccNodeId, delayed);
            return true;
        },
        [&](uint32_t code) {
            answerApplication(appRequestId, code, "fail_redirectCall");
            mSsKeyToRequestData.eraseIt(mSsKey);
        });
}

// False means the state refused the answer; true covers a sent redirect, one still waiting for
// other answers, and a wanted retry. Only retry tells the last case apart, and it is cleared
// before the table runs so that a refusal never asks for one. The new attempt is made through
// retryRedirectRequest.
bool RedirectCall::ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, bool& retry)
{
    printObjectInfo("ssCallInfoRes", "SsCallInfoRes");
    retry = false;
    return runIn(
        opSsCallInfoRes, "ssCallInfoRes", [&] { return inService_ssCallInfoRes(answer, ssType, retry); },
        [&](uint32_t code) {
            printSDLTraceError("fail_ssCallInfoReq", "Redirect failure. error=%d", static_cast<int>(code));
            answerApplication(mSequenceNumber, code, "fail_ssCallInfoReq");
        });
}

bool RedirectCall::ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer, uint32_t appRequestId)
{
    printObjectInfo("ctiDbQueryDevicePkidRes", "CtiDbQueryDevicePkidRes");
    // Shared by the unknown-device check and the table's refusal, so both trace and answer in the
    // same way.
    auto fail = [&](uint32_t code) {
        printSDLTraceError("fail_ctiDbQueryDevicePkidReq", "Redirect failure. error=%d", static_cast<int>(code));
        answerApplication(appRequestId, code, "fail_ctiDbQueryDevicePkidReq");
    };
    // An unknown device fails the redirect in every state.
    if (answer.mResult == kUnknownDevice) {
        fail(kUnknownDevice);
        return false;
    }
    return runIn(opDevicePkidRes, "ctiDbQueryDevicePkidRes", [&] { return inService_ctiDbQueryDevicePkidRes(answer); },
                 fail);
}

// Two sources of failure end in the same answer: a non-zero result in service is passed on to the
// application as it is, while a wrong state supplies its own code.
bool RedirectCall::restartNCATimerRes(const CtiRestartNCATimerRes& answer)
{
    printObjectInfo("restartNCATimerRes", "CtiRestartNCATimerRes");
    auto fail = [&](uint32_t code) {
        printSDLTraceError("fail_restartNCATimerRes", "Redirect failure. error=%d", static_cast<int>(code));
        answerApplication(mSequenceNumber, code, "fail_restartNCATimerRes");
    };
    return runIn(
        opRestartNCATimerRes, "restartNCATimerRes",
        [&] {
            if (answer.mResult == 0) return inService_restartNCATimerRes(answer);
            fail(answer.mResult);
            return false;
        },
        fail);
}

bool RedirectCall::retryRedirectRequest(const CtiDelayRedirectTimer& timer, uint32_t ccNodeId)
{
    printObjectInfo("retryRedirectRequest", "CtiDelayRedirectTimer");
    return runIn(
        opRetry, "retryRedirectRequest", [&] { return inService_retryRedirectCallReq(timer, ccNodeId); },
        [&](uint32_t code) { answerApplication(mSequenceNumber, code, "fail_retryRedirectReq"); });
}

// Used in this code for failures only; sending the redirect produces no answer from here. Without
// a manager nothing is sent or traced.
void RedirectCall::answerApplication(uint32_t appRequestId, uint32_t result, const char* operation) const
{
    if (!mpDeviceLineMgr) return;
    CtiLineCallRedirectRes r;
    r.mAsyncResp = appRequestId;
    r.mResult = result;
    mpDeviceLineMgr->process().output(r, mClientPid, kNormalPriority);
    printSDLTraceInfo(kArbitrary, operation, "answered Seq=%d Error=0x%x", static_cast<int>(appRequestId), result);
}

// ---------------------------------------------------------------- bodies

void RedirectCall::start_redirectCallReq(const CtiLineCallRedirectReq& r, uint32_t ssType,
                                         const CCtiApiCtiLineDir& lineDn, uint32_t ccNodeId, bool delayed)
{
    printSDLTraceInfo(kArbitrary, "start_redirectCallReq", "(LH=%d|%d, CH=%d|%d, CallingSearchSpace=%d)",
                      static_cast<int>(r.mLineHandle.mCtiHandlerId), static_cast<int>(r.mLineHandle.mApiLineId),
                      static_cast<int>(r.mCallHandle.mDorvaneId), static_cast<int>(r.mCallHandle.mCallLegId),
                      static_cast<int>(r.mCallingSearchSpace));
    mClientPid = r.mSenderPid;
    mAppCallHandle = r.mCallHandle;
    mAddress = textOf(r.mDestAddr);
    mRedirectReason = r.mRedirectReason;
    mCallingSearchSpace = r.mCallingSearchSpace;
    mPrefOrigCdpn = r.mPreferredOriginalCalled.c_str();
    // The requester's own leg. It is compared with sideASs of the call information later to learn
    // which side asked for the redirect.
    mSs = r.mCallHandle.mCallLegId;
    mModifiedCallingNum = r.mModifiedCallingNum.c_str();
    mModifiedCallingType = r.mModifiedCallingType;
    mFac = r.mFac.c_str();
    mCmc = r.mCmc.c_str();
    mApplicationXMLData = r.mApplicationXMLData;
    mUnconditionalRedirect = r.mUnconditionalRedirect != 0;
    mOriginalCalled = r.mOriginalCalled;
    // The request's id doubles as the key sent with the call information, pkid and NCA requests,
    // and it indexes the signal-state map.
    mSsKey = r.mAsyncResp;
    mRedirectDeviceName = r.mRedirectDeviceName.c_str();
    mSsType = ssType;
    mRedirectRequestingDn = lineDn.c_str();
    mSsRedirectCallReqMsg.featurePriority = static_cast<FeaturePriority>(r.mFeaturePriority);
    // Written in both cases so that a value from an earlier request cannot linger in the message.
    mSsRedirectCallReqMsg.ignoreInt = r.mFeaturePriority == kEmergencyPriority ? kEmergencyIgnore : 0;
    mCcPid = callControlOn(ccNodeId);
    // A delayed redirect leaves these two requests to retryRedirectRequest, which sends them when
    // it runs. The pkid query below goes out either way if a device is named.
    if (!delayed) {
        if (!mNCATimerReqReceived) sendNcaRestart();
        sendCallInfoReq(ccNodeId);
    }
    if (!mRedirectDeviceName.isEmpty()) {
        // The entry has to exist before an answer is handled: an answer that finds no entry for
        // the key sends nothing.
        mSsKeyToSignalState[mSsKey] = WaitingState;
        sendDevicePkidQuery();
    }
    // From here on answers and retries are accepted, and another redirect request is refused.
    mState = redirectCallState_inService;
}

bool RedirectCall::inService_ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, bool& retry)
{
    const SsCallInfoResMsg& m = answer.varSsCallInfoResMsg;
    retry = false;
    mSsCallInfoReqReceived = true;
    SsRedirectCallReqMsg& msg = mSsRedirectCallReqMsg;
    msg.ssType = ssType;
    msg.ssKey = mSsKey;
    msg.fromCTI = true;
    msg.authorizationCode = mFac.c_str();
    msg.clientMatterCode = mCmc.c_str();
    // The header must be copied before the application's XML is handled, because
    // appendApplicationXml adds its value to this copy.
    msg.ccContactHeaderInfo = m.sideACcContactHeaderInfo;
    if (mApplicationXMLData.length() != 0) appendApplicationXml();

    // For this setting the search space comes from the requester's own side, A if sideASs matches
    // mSs, otherwise B. Any other setting starts with an empty space, which only the 'b' rule
    // below can still fill.
    if (mCallingSearchSpace == kRedirectingPartySearchSpace) {
        if (m.sideASs == mSs) {
            mPartitionSearchSpace = m.sideAPartitionSearchSpace.str();
        } else if (m.callState == TCC_CALL_OFFERED && m.calledDeviceName.isEmpty()) {
            // The called side is not known yet: ask again shortly.
            retry = true;
            return true;
        } else {
            mPartitionSearchSpace = m.sideBPartitionSearchSpace.str();
        }
    } else {
        mPartitionSearchSpace.clear();
    }
    if (m.sideASs == mSs) {
        mRedirectedSs = m.sideBSs;
        // An empty space falls back to the requester's side when the other party's number starts
        // with 'b'. A space already chosen above is kept.
        if (firstDigitIsB(m.cdpn) && mPartitionSearchSpace.empty()) mPartitionSearchSpace = m.sideAPartitionSearchSpace.str();
    } else {
        mRedirectedSs = m.sideASs;
        if (firstDigitIsB(m.cgpn) && mPartitionSearchSpace.empty()) mPartitionSearchSpace = m.sideBPartitionSearchSpace.str();
    }
    msg.ss = mRedirectedSs;
    // Must follow the choice of search space, which it copies into the message for both
    // destinations.
    FillInSsRedirectCallReq();
    printSDLTraceInfo(kArbitrary, "inService_ssCallInfoRes",
                      "(SsType=%d, SsKey=%d mPartitionSearchSpace=%s redirectIfSuccess=%d "
                      "primaryCallingSearchSpaceDisposition=%d secondaryCallingSearchSpaceDisposition=%d "
                      "mOriginalCalled=%d resetCallHistorySpecification=%d primaryDn=%s secondaryDn=%s "
                      "originalRedirectReason=%d lastRedirectReason=%d)",
                      static_cast<int>(msg.ssType), static_cast<int>(msg.ssKey), mPartitionSearchSpace.c_str(),
                      msg.redirectIfSuccess ? 1 : 0, static_cast<int>(msg.primaryCallingSearchSpaceDisposition),
                      static_cast<int>(msg.secondaryCallingSearchSpaceDisposition), static_cast<int>(mOriginalCalled),
                      static_cast<int>(msg.resetCallHistorySpecification),
                      msg.primaryDn.hasData() ? msg.primaryDn.digits() : "",
                      msg.secondaryDn.hasData() ? msg.secondaryDn.digits() : "",
                      static_cast<int>(msg.ssOriginalRedirectReason), static_cast<int>(msg.ssLastRedirectReason));

    // If the NCA answer is still out, the finished message waits and inService_restartNCATimerRes
    // takes over from here. The map is left untouched in that case.
    if (!mSsCallInfoReqReceived || !mNCATimerReqReceived) return true;
    if (mRedirectDeviceName.isEmpty()) {
        sendRedirect();
        return true;
    }
    // For a named device the entry moves from WaitingState to PkidResRecv or SsCallInfoRecv,
    // depending on what comes first, and the other answer then sends. SsCallInfoRecv is set only
    // once the NCA answer is in as well. Erasing the entry after the send makes a repeated answer
    // find nothing, so it does not send again.
    SsStateDefinition state;
    if (!mSsKeyToSignalState.findValue(m.ssKey, state)) return true;
    if (state == PkidResRecv) {
        sendRedirect();
        mSsKeyToSignalState.eraseIt(m.ssKey);
    } else if (state == WaitingState) {
        mSsKeyToSignalState[m.ssKey] = SsCallInfoRecv;
    }
    return true;
}

bool RedirectCall::inService_ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer)
{
    SsRedirectCallReqMsg& msg = mSsRedirectCallReqMsg;
    // Cleared first because a retry repeats the query; otherwise a second answer would leave two
    // ids in the list.
    msg.pkidList.mPkidList.clear();
    msg.pkidList.mPkidList.emplace_back(answer.mDevicePKID.c_str());
    msg.nonTargetPolicy = DoNotExtend;
    SsStateDefinition state;
    if (!mSsKeyToSignalState.findValue(mSsKey, state)) return true;
    // SsCallInfoRecv implies that the call information and the NCA answer are both in, so the pkid
    // was the last thing missing and no flag needs testing.
    if (state == SsCallInfoRecv) {
        sendRedirect();
        mSsKeyToSignalState.eraseIt(mSsKey);
    } else if (state == WaitingState) {
        mSsKeyToSignalState[mSsKey] = PkidResRecv;
    }
    return true;
}

// Mirrors the end of inService_ssCallInfoRes for the case where the NCA answer comes last. If the
// call information is still missing, setting the flag is all that happens, and that answer sends
// later.
bool RedirectCall::inService_restartNCATimerRes(const CtiRestartNCATimerRes&)
{
    mNCATimerReqReceived = true;
    if (!mSsCallInfoReqReceived) return true;
    // A named device gates the request here as it does on the call
    // information's side, so it never leaves without the device's id.
    if (mRedirectDeviceName.isEmpty()) {
        sendRedirect();
        return true;
    }
    SsStateDefinition state;
    if (!mSsKeyToSignalState.findValue(mSsKey, state)) return true;
    if (state == PkidResRecv) {
        sendRedirect();
        mSsKeyToSignalState.eraseIt(mSsKey);
    } else if (state == WaitingState) {
        mSsKeyToSignalState[mSsKey] = SsCallInfoRecv;
    }
    return true;
}

bool RedirectCall::inService_retryRedirectCallReq(const CtiDelayRedirectTimer& timer, uint32_t ccNodeId)
{
    // Repeated only while no restart has been answered; an answer from the first attempt stays
    // valid for the retry.
    if (!mNCATimerReqReceived) sendNcaRestart();
    // A new attempt waits for its own call information: an answer of the
    // last one must not let an early NCA answer send the request.
    mSsCallInfoReqReceived = false;
    sendCallInfoReq(ccNodeId);
    printSDLTraceInfo(kArbitrary, "inService_retryRedirectCallReq",
                      "Retrying SsCallInfoReq ssType=%d ssKey=%d ss=%d ccNodeId=%d", static_cast<int>(mSsType),
                      static_cast<int>(mSsKey), static_cast<int>(mSs), static_cast<int>(ccNodeId));
    if (!mRedirectDeviceName.isEmpty()) {
        // Puts the entry back to the beginning, so a pkid received for the last attempt does not
        // count and the query is made again.
        mSsKeyToSignalState[mSsKey] = WaitingState;
        sendDevicePkidQuery();
    }
    // The retry may name another node than the first attempt, and the redirect itself must go to
    // the same call control as the new information request.
    mCcPid = callControlOn(ccNodeId);
    (void)timer;
    return true;
}

// ---------------------------------------------------------------- the message

void RedirectCall::FillInSsRedirectCallReq()
{
    // Fills the parts of the message that depend on the stored request. The message is a member
    // that survives between attempts, so both branches below set primaryDn and secondaryDn.
    SsRedirectCallReqMsg& msg = mSsRedirectCallReqMsg;
    msg.primaryCallingSearchSpaceDisposition = UseSpecifiedPartysSearchSpace;
    msg.secondaryCallingSearchSpaceDisposition = UseSpecifiedPartysSearchSpace;
    // Zero selects the deflection reason and any other value the blind-transfer reason; the same
    // reason is used for the original and the last redirect.
    const uint32_t reason = mRedirectReason != 0 ? kBlindTransferReason : kDeflectionReason;
    msg.ssOriginalRedirectReason = reason;
    msg.ssLastRedirectReason = reason;
    msg.redirectIfSuccess = !mUnconditionalRedirect;
    msg.resetCallHistorySpecification = mOriginalCalled == 0 ? DoNotReset : ResetOriginalCalledOnly;
    msg.modifiedPartyNumAndNameSpecification = static_cast<ModifiedPartyNumAndNameSpecification>(mModifiedCallingType);
    msg.fromCTI = true;
    // The preferred number counts only if mOriginalCalled is neither 0 nor 1 and a number is
    // given. With 2, preferred "4000" and address "5000", the primary is 4000 and the secondary
    // 5000; with 1 the primary is 5000 and the secondary empty.
    const bool preferred = mOriginalCalled != 0 && mOriginalCalled != 1 && !mPrefOrigCdpn.isEmpty();
    if (preferred) {
        convertDialStringToPtyNumNoUnescape(mPrefOrigCdpn.c_str(), msg.primaryDn);
        convertDialStringToPtyNumNoUnescape(mAddress, msg.secondaryDn);
    } else {
        convertDialStringToPtyNumNoUnescape(mAddress, msg.primaryDn);
        msg.secondaryDn.data().nd = "";
    }
    msg.modifiedCallingPartyNum.data().nd = mModifiedCallingNum.c_str();
    msg.primaryPartitionSearchSpace = mPartitionSearchSpace;
    msg.secondaryPartitionSearchSpace = mPartitionSearchSpace;
}

void RedirectCall::appendApplicationXml()
{
    // The callback clears bit 0x800 from the mask before both the level test and the write, so the
    // two use the same level. The text goes through "%s" so that percent signs in the
    // application's data are not read as a format.
    const std::string value = redirectxml::extractContactValue(
        mApplicationXMLData.get(), mApplicationXMLData.length(), [this](uint32_t mask, const std::string& text) {
            if (mpDeviceLineMgr && linetrace::enabled(&mpDeviceLineMgr->process(), mask & ~0x800u))
                printSDLTraceInfo(mask & ~0x800u, "parseApplicationXMLData", "%s", text.c_str());
        });
    // No contact value, or one that cannot be appended, does not stop the redirect; isParamSet is
    // raised only after a successful append.
    if (value.empty()) return;
    if (!appendContactParam(mSsRedirectCallReqMsg.ccContactHeaderInfo, value))
        printSDLTraceInfo(kArbitrary, "inService_ssCallInfoRes", "the application's contact value is not appended");
    else
        mSsRedirectCallReqMsg.ccContactHeaderInfo.isParamSet = true;
}

// ---------------------------------------------------------------- sends

void RedirectCall::sendCallInfoReq(uint32_t ccNodeId)
{
    // Takes the node as an argument instead of using mCcPid, which a retry updates only after this
    // call.
    if (!mpDeviceLineMgr) return;
    SsCallInfoReq r;
    r.varSsCallInfoReqMsg.ssType = mSsType;
    r.varSsCallInfoReqMsg.ssKey = mSsKey;
    r.varSsCallInfoReqMsg.ssNode = 0;
    r.varSsCallInfoReqMsg.ss = mSs;
    mpDeviceLineMgr->process().output(r, callControlOn(ccNodeId), kNormalPriority);
}

void RedirectCall::sendNcaRestart()
{
    if (!mpDeviceLineMgr) return;
    SdlProcessBase& p = mpDeviceLineMgr->process();
    // Names the line by the local handle but the call by the application's handle, and passes the
    // manager's process id along with the key.
    CtiRestartNCATimerReq r(p.processId(), mSsKey, mLocalLineHandle, mAppCallHandle);
    p.output(r, mStationPid, kNormalPriority);
}

void RedirectCall::sendDevicePkidQuery()
{
    if (!mpDeviceLineMgr) return;
    CtiDbQueryDevicePkidReq r;
    r.mDeviceName = mRedirectDeviceName;
    r.mSsKey = mSsKey;
    mpDeviceLineMgr->process().output(r, SdlProcessId("CTIDbAccess"), kNormalPriority);
}

// Checks none of the gates itself; callers must have seen every needed answer. The signal is built
// from the member message, which stays in place.
void RedirectCall::sendRedirect()
{
    if (!mpDeviceLineMgr) return;
    SsRedirectCallReq r(mSsRedirectCallReqMsg);
    mpDeviceLineMgr->process().output(r, mCcPid, kNormalPriority);
}

// ---------------------------------------------------------------- traces

void RedirectCall::printObjectInfo(const char* operation, const char* signalName) const
{
    // The level is tested before the text is formatted. Entries call this first, so the state
    // shown is the one before the operation; snprintf cuts an overlong line and still terminates
    // it.
    if (!mpDeviceLineMgr || !linetrace::enabled(&mpDeviceLineMgr->process(), linetrace::kEntryExit)) return;
    char text[2049];
    std::snprintf(text, sizeof text, "[CTI-APP] [RedirectCall::%s]     (Signal=%s State=%s)", operation, signalName,
                  stateText(mState));
    linetrace::plain(mpDeviceLineMgr->process(), text);
}

void RedirectCall::printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...) const
{
    if (!mpDeviceLineMgr || !linetrace::enabled(&mpDeviceLineMgr->process(), level)) return;
    va_list args;
    va_start(args, format);
    linetrace::info(mpDeviceLineMgr->process(), level, "RedirectCall", operation, "", format, args);
    va_end(args);
}

void RedirectCall::printSDLTraceError(const char* operation, const char* format, ...) const
{
    // Only the manager is required: errors do not depend on the trace levels, so there is no
    // enabled test as in printSDLTraceInfo.
    if (!mpDeviceLineMgr) return;
    va_list args;
    va_start(args, format);
    linetrace::error(mpDeviceLineMgr->process(), "RedirectCall", operation, "", format, args);
    va_end(args);
}
