#include "sim/SimSupplementary.h"

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsSupplementary.h"
#include "signals/SignalsSupplementaryManager.h"
#include "sim/SimSignals.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}
}  // namespace

const SdlProcessType& SimSupplementary::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Cc", sizeof(SimSupplementary));
    return t;
}

SimSupplementary::SimSupplementary() : SimProcess(myType()) { FSM(); }

SdlProcessId SimSupplementary::create()
{
    supplementaryFamilyCrossesLinks();
    return (new SimSupplementary())->startProcess();
}

void SimSupplementary::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimSupplementary>& SimSupplementary::FSM()
{
    static SdlStateMachine<SimSupplementary>* m = [] {
        typedef SimSupplementary C;
        auto* f = new SdlStateMachine<C>("Cc", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), SsRegisterManagerReq::myType.id, &C::ready_SsRegisterManagerReq},
            {ready(), SsRegisterFeatActReq::myType.id, &C::ready_SsRegisterFeatActReq},
            {ready(), SimSsScriptReq::myType.id, &C::ready_SimSsScriptReq},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimSupplementary::StartTransition(SdlSignal&) { nextState(ready()); }

// Every sender is answered: the manager, and sessions that register on
// their own.
void SimSupplementary::ready_SsRegisterManagerReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterManagerReq&>(s).varSsRegisterManagerReqMsg;
    if (const uint32_t error = resultFor(s, mManagerError)) {
        SsRegisterManagerErr err;
        err.varSsRegisterManagerErrMsg.ssKey = req.ssKey;
        err.varSsRegisterManagerErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterManagerErrMsg.registerManagerErr = error;
        answer(s, err, s.mSenderPid);
        return;
    }
    SsRegisterManagerRes res;
    res.varSsRegisterManagerResMsg.ssType = mSsType;
    res.varSsRegisterManagerResMsg.ssKey = req.ssKey;
    res.varSsRegisterManagerResMsg.ssNode = sdlRuntime().nodeId();
    answer(s, res, s.mSenderPid);
}

void SimSupplementary::ready_SsRegisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterFeatActReq&>(s).varSsRegisterFeatActReqMsg;
    if (const uint32_t error = resultFor(s, mFeatureError)) {
        SsRegisterFeatActErr err;
        err.varSsRegisterFeatActErrMsg.ssType = req.ssType;
        err.varSsRegisterFeatActErrMsg.ssKey = req.ssKey;
        err.varSsRegisterFeatActErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterFeatActErrMsg.registerFeatActErr = error;
        answer(s, err, s.mSenderPid);
        return;
    }
    SsRegisterFeatActRes res;
    res.varSsRegisterFeatActResMsg.ssType = req.ssType;
    res.varSsRegisterFeatActResMsg.ssKey = req.ssKey;
    res.varSsRegisterFeatActResMsg.ssNode = sdlRuntime().nodeId();
    answer(s, res, s.mSenderPid);
}

void SimSupplementary::ready_SimSsScriptReq(SdlSignal& s)
{
    auto& script = static_cast<SimSsScriptReq&>(s);
    mSsType = script.ssType();
    mManagerError = script.managerError();
    mFeatureError = script.featureError();
}

void SimSupplementary::ready_recordOnly(SdlSignal&) {}
