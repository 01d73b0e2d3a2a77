// The station's call requests: each checked against the lines the sender
// opened and the legs of the call model, carried out on the model, and
// answered with the request's id.

#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "sim/SimCallHandles.h"
#include "sim/SimResults.h"
#include "sim/SimStation.h"

using simcall::callHandle;
using simcall::gch;
using simcall::text;

SimLine* SimStation::lineOf(const SdlSignal& request, const CCtiApiLineHandle& handle, uint32_t& result)
{
    SimLine* line = mModel.openedLine(SimHandleKey::of(request.mSenderPid, handle));
    if (!line || line->device->name != mDeviceName) {
        result = simresult::kUnknownLineHandle;
        return nullptr;
    }
    result = simresult::kOk;
    return line;
}

uint32_t SimStation::legOf(const CCtiApiCallHandle& handle, const SimLine* line) const
{
    if (handle.mDorvaneId != sdlRuntime().nodeId()) return 0;
    const SimLeg* l = mModel.calls().leg(handle.mCallLegId);
    if (!l || !l->line) return 0;
    if (line ? l->line != line : l->line->device->name != mDeviceName) return 0;
    return l->id;
}

// ---------------------------------------------------------------- making, answering and ending calls

namespace {
// Keeps what the model sends until the answer has gone: the answer names
// the new call, and a real node answers before the call's events.
struct Holder : SimEmitter {
    explicit Holder(SimEmitter& timers) : mTimers(timers) {}
    std::vector<std::pair<std::unique_ptr<SdlSignal>, SdlProcessId>> held;
    void emit(const SdlSignal& signal, const SdlProcessId& to) override
    {
        held.emplace_back(std::unique_ptr<SdlSignal>(signal.createCopy()), to);
    }
    void startNoAnswerTimer(uint32_t legId, uint32_t ms) override { mTimers.startNoAnswerTimer(legId, ms); }
    void startInterDigitTimer(uint32_t legId, uint32_t ms) override { mTimers.startInterDigitTimer(legId, ms); }

private:
    SimEmitter& mTimers;
};
}  // namespace

void SimStation::ready_CtiLineCallInitiateReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallInitiateReq&>(s);
    uint32_t result = simresult::kOk;
    SimLine* line = lineOf(req, req.mLineHandle, result);
    result = resultFor(req, result);
    CtiLineCallInitiateRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mLineHandle = req.mLineHandle;
    Holder holder(*this);
    uint32_t leg = 0;
    // A handle this node reserved names the call; any other leaves the
    // choice to the node.
    const uint32_t reserved = req.mGCH.dorvaneId() == sdlRuntime().nodeId() ? req.mGCH.callId() : 0;
    if (result == simresult::kOk && line)
        result = mModel.calls().initiate(holder, *line, text(req.mCallParms.calledParty.c_str()), leg, reserved);
    res.mResult = result;
    res.mCallHandle = callHandle(leg);
    answer(req, res, req.mSenderPid);
    for (auto& [signal, to] : holder.held) output(*signal, to);
}

void SimStation::ready_CtiLineCallAcceptReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallAcceptReq&>(s);
    const uint32_t result =
        onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) { return mModel.calls().accept(*this, leg); });
    answer(req, CtiLineCallAcceptRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
}

void SimStation::ready_CtiLineCallAnswerReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallAnswerReq&>(s);
    const uint32_t result =
        onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) { return mModel.calls().answer(*this, leg); });
    answer(req, CtiLineCallAnswerRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
}

void SimStation::ready_CtiLineCallDisconnectReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallDisconnectReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle,
                                   [&](SimLine&, uint32_t leg) { return mModel.calls().disconnect(*this, leg); });
    answer(req, CtiLineCallDisconnectRes(req.mAsyncResp, req.mCtiInterface, result), req.mSenderPid);
}

void SimStation::ready_CtiLineCloseCallReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCloseCallReq&>(s);
    CtiLineCloseCallRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mCtiInterface = req.mCtiInterface;
    res.mLineHandle = req.mLineHandle;
    // A call already gone closes as well: nothing of it is left here.
    res.mResult = lineCheck(req, req.mLineHandle);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineCallInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallInfoReq&>(s);
    CtiCallInfoSigs info;
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine& line, uint32_t leg) {
        const SimCall* c = mModel.calls().callOf(leg);
        info.deviceName = mDeviceName.c_str();
        info.lineDir = line.dn.c_str();
        info.globalCallHandle = gch(mModel.calls(), leg);
        info.callHandle = callHandle(leg);
        info.currentState = mModel.calls().leg(leg)->state;
        info.callingPartyInfo.dn = c->calling.c_str();
        info.calledPartyInfo.dn = c->called.c_str();
        info.originalPartyInfo.dn = c->originalCalled.c_str();
        return simresult::kOk;
    });
    answer(req, CtiLineCallInfoRes(req.mAsyncResp, req.mLineHandle, req.mCallHandle, info, result), req.mSenderPid);
}

// ---------------------------------------------------------------- hold

void SimStation::ready_CtiLineCallHoldReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallHoldReq&>(s);
    uint32_t heldLeg = 0;
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) {
        heldLeg = leg;
        return mModel.calls().hold(*this, leg);
    });
    CtiLineCallHoldRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mLineHandle = req.mLineHandle;
    res.mResult = result;
    answer(req, res, req.mSenderPid);
    if (result == simresult::kOk && mModel.calls().holdReversionMs) {
        SimHoldReversionTimer t;
        t.mUserDefined = heldLeg;
        startTimer(t, static_cast<long>(mModel.calls().holdReversionMs));
    }
}

void SimStation::ready_SimHoldReversionTimer(SdlSignal& s)
{
    mModel.calls().holdReversion(*this, static_cast<const SdlTimer&>(s).mUserDefined);
}

void SimStation::ready_CtiLineCallHoldRetrieveReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallHoldRetrieveReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle,
                                   [&](SimLine&, uint32_t leg) { return mModel.calls().retrieve(*this, leg); });
    CtiLineCallHoldRetrieveRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mSecond = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}

// Digits dialed on a call that talks are heard by the far end.
void SimStation::ready_CtiLineCallDialReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCallDialReq&>(s);
    const uint32_t result = onCall(req, req.mLineHandle, req.mCallHandle, [&](SimLine&, uint32_t leg) {
        return mModel.calls().dial(*this, leg, text(req.mLineDir.c_str()));
    });
    CtiLineCallDialRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCallHandle = req.mCallHandle;
    res.mSecond = gch(mModel.calls(), legOf(req.mCallHandle, nullptr));
    res.mResult = result;
    answer(req, res, req.mSenderPid);
}
