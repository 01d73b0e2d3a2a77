// The station's transfer, conference and redirect requests.

#include <algorithm>
#include <vector>

#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "sim/SimCallHandles.h"
#include "sim/SimResults.h"
#include "sim/SimStation.h"

using simcall::callHandle;
using simcall::gch;
using simcall::text;

namespace {
template <class Res, class Req>
Res setupAnswer(const Req& req, uint32_t result, uint32_t consult, const SimCallModel& calls)
{
    Res res;
    res.mCallHandle = req.mCallHandle;
    res.mConsultCallHandle = callHandle(consult);
    res.mGCH = gch(calls, consult);
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    if (const SimCall* c = calls.callOf(consult)) {
        res.mConsultLineDir = c->called.c_str();
        res.mConsultPartition = c->calledPartition.c_str();
    }
    res.mResult = result;
    return res;
}

// A line's number as the notices name a party: as dialled and unmodified.
void partyOf(CCtiApiPartyDnInfo& p, const SimLine& line)
{
    p.dn = line.dn.c_str();
    p.unmodifiedDn = line.dn.c_str();
    p.partition = line.partition.c_str();
}
}  // namespace

template <class Res, class Req>
void SimStation::consultFor(const Req& req, SimCallModel::Consult kind)
{
    uint32_t consult = 0;
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) {
        return mModel.calls().consult(*this, leg, text(req.mCallParms.calledParty.c_str()), consult, kind);
    });
    // Scripted to fail after it was accepted: the setup is answered, and
    // then the consult's far party drops.
    const bool drops = result == simresult::kOk && failsAfter(req);
    answer(req, setupAnswer<Res>(req, drops ? resultFor(req, result) : result, consult, mModel.calls()), req.mSenderPid);
    if (drops) mModel.calls().farEndDrops(*this, consult);
}

void SimStation::ready_CtiLineCallTransferSetupReq(SdlSignal& s)
{
    consultFor<CtiLineCallTransferSetupRes>(static_cast<const CtiLineCallTransferSetupReq&>(s),
                                            SimCallModel::Consult::Transfer);
}

void SimStation::ready_CtiLineCallConferenceSetupReq(SdlSignal& s)
{
    consultFor<CtiLineCallConferenceSetupRes>(static_cast<const CtiLineCallConferenceSetupReq&>(s),
                                              SimCallModel::Consult::Conference);
}

// The transfer's started and ended notices frame the controller's part.
void SimStation::ready_CtiLineCallTransferCompleteReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallTransferCompleteReq&>(s);
    const CCtiApiGlobalCallHandle primary = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        const uint32_t consult = legOf(req.mConsultCallHandle, &line);
        if (!consult) return simresult::kUnknownCall;
        CtiLineCallTransferStartedNotify started;
        started.lineHandle = req.mLineHandle;
        partyOf(started.controllerNumberInfo, line);
        started.controllerDeviceName = mDeviceName.c_str();
        started.primaryCallGcId = gch(mModel.calls(), leg);
        started.secondaryCallGcId = gch(mModel.calls(), consult);
        started.primaryCallHandle = callHandle(leg);
        started.secondaryCallHandle = callHandle(consult);
        output(started, req.mSenderPid);
        // Scripted to fail after it was accepted: the node gives up with
        // both calls as they were.
        const bool fails = failsAfter(req);
        if (fails) {
            CtiLineCallTransferFailedNotify failed;
            failed.mLineHandle = req.mLineHandle;
            failed.mReason = simresult::kInvalidCallState;
            output(failed, req.mSenderPid);
        }
        const uint32_t r = fails ? resultFor(req, simresult::kOk) : mModel.calls().transfer(*this, leg, consult);
        CtiLineCallTransferEndedNotify ended;
        ended.bSuccess = r == simresult::kOk && !fails;
        ended.mLineHandle = req.mLineHandle;
        ended.mNumberOfIdleCallHandles = fails ? 0 : 2;
        ended.mIdleCallHandle[0] = callHandle(leg);
        ended.mIdleCallHandle[1] = callHandle(consult);
        output(ended, req.mSenderPid);
        return r;
    });
    CtiLineCallTransferCompleteRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mGCH = primary;
    res.mCtiInterface = req.mCtiInterface;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallDirectTransferReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallDirectTransferReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        const uint32_t other = legOf(req.mConsultCallHandle, &line);
        return other ? mModel.calls().transfer(*this, leg, other) : simresult::kUnknownCall;
    });
    CtiLineCallDirectTransferRes res;
    res.mCallHandle = req.mCallHandle;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

// Calls of the line merged into the call of leg as one conference, with
// the started, state-changed and ended notices a node sends around it. Every
// call is checked before any is merged, so a bad handle changes nothing.
uint32_t SimStation::conferenceOf(const SdlSignal& req, const SdlProcessId&, const CCtiApiLineHandle& lineHandle,
                                  SimLine& line, uint32_t leg, const std::vector<CCtiApiCallHandle>& others)
{
    std::vector<uint32_t> consults;
    for (const CCtiApiCallHandle& h : others) {
        const uint32_t consult = legOf(h, &line);
        if (!consult || consult == leg) return simresult::kUnknownCall;
        consults.push_back(consult);
    }
    if (consults.empty()) return simresult::kInvalidCallState;
    CtiLineCallConferenceStartedNotify started;
    started.lineHandle = lineHandle;
    partyOf(started.controllerNumberInfo, line);
    partyOf(started.requestorNumberInfo, line);
    started.controllerDeviceName = mDeviceName.c_str();
    started.requestorDeviceName = mDeviceName.c_str();
    started.primaryCallGcId = gch(mModel.calls(), leg);
    for (uint32_t consult : consults) started.secondaryCallGcId[started.secondaryCallCount++] = gch(mModel.calls(), consult);
    output(started, req.mSenderPid);
    // Each merge tells every line in the conference; the conference's end
    // is told when fewer than three parties are left, or now when it failed.
    // Scripted to fail after it was accepted, nothing is merged.
    const bool fails = failsAfter(req);
    uint32_t r = simresult::kOk;
    for (uint32_t consult : consults)
        if (r == simresult::kOk && !fails) r = mModel.calls().conference(*this, leg, consult);
    if (r == simresult::kOk && !fails) return r;
    if (fails) {
        CtiLineCallConferenceFailedNotify failed;
        failed.mLineHandle = lineHandle;
        failed.mReason = simresult::kInvalidCallState;
        output(failed, req.mSenderPid);
        r = resultFor(req, simresult::kOk);
    }
    CtiLineCallConferenceEndedNotify ended;
    ended.bSuccess = false;
    ended.mLineHandle = lineHandle;
    partyOf(ended.controllerNumberInfo, line);
    partyOf(ended.requestorNumberInfo, line);
    ended.controllerDeviceName = mDeviceName.c_str();
    ended.requestorDeviceName = mDeviceName.c_str();
    for (uint32_t consult : consults) ended.mIdleCallHandle[ended.mNumberOfIdleCallHandles++] = callHandle(consult);
    output(ended, req.mSenderPid);
    return r;
}

void SimStation::ready_CtiLineCallConferenceCompleteReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallConferenceCompleteReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        return conferenceOf(req, req.mCtiInterface, req.mLineHandle, line, leg, {req.mConsultCallHandle});
    });
    CtiLineCallConferenceCompleteRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mSecond = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallTransferBlindReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallTransferBlindReq&>(s);
    // The request names the call alone: a call of this station's device.
    const uint32_t leg = legOf(req.mCallHandle, nullptr);
    const CCtiApiGlobalCallHandle before = gch(mModel.calls(), leg);
    uint32_t result = resultFor(req, leg ? simresult::kOk : simresult::kUnknownCall);
    if (result == simresult::kOk) result = mModel.calls().blindTransfer(*this, leg, text(req.mLineDir.c_str()));
    CtiLineCallTransferBlindRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mSecond = before;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallConferenceDropPartyReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallConferenceDropPartyReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) {
        // The party to drop may be at any line of the node.
        const CCtiApiCallHandle& drop = req.mDropPartyCallHandle;
        if (drop.mDorvaneId != sdlRuntime().nodeId() || !mModel.calls().leg(drop.mCallLegId)) return simresult::kUnknownCall;
        return mModel.calls().dropParty(*this, leg, drop.mCallLegId);
    });
    CtiLineCallConferenceDropPartyRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mCallHandle = req.mCallHandle;
    res.mLineHandle = req.mLineHandle;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

// The consult calls of the line join the call in one conference.
void SimStation::ready_CtiLineCallJoinReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallJoinReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        const uint32_t count = std::min(req.mNumConsultCalls, CtiLineCallJoinReq::kMaxConsultCalls);
        const std::vector<CCtiApiCallHandle> consults(req.mConsultCallHandles, req.mConsultCallHandles + count);
        return conferenceOf(req, req.mCtiInterface, req.mLineHandle, line, leg, consults);
    });
    CtiLineCallJoinRes res;
    res.mCallHandle = req.mCallHandle;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallRedirectReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallRedirectReq&>(s);
    const CCtiApiGlobalCallHandle before = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    // Scripted to fail after it was accepted: answered, then the call finds
    // its destination out of order.
    uint32_t failing = 0;
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) {
        if (failsAfter(req)) {
            failing = leg;
            return resultFor(req, simresult::kOk);
        }
        return mModel.calls().redirect(*this, leg, text(req.mDestAddr.c_str()));
    });
    CtiLineCallRedirectRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mCallHandle = req.mCallHandle;
    res.mGCH = before;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
    if (failing) mModel.calls().redirectFails(*this, failing);
}
