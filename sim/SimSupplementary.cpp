#include "sim/SimSupplementary.h"

#include <memory>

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

void SimSupplementary::fireSignal(SdlSignal& s)
{
    logReceived(s);
    // The test family's own requests and the start are not call control's traffic.
    if (s.mSignalId != SdlStartSig::myType.id && std::string(s.mSignalName).rfind("Sim", 0) != 0)
        mReceived += std::string(s.mSignalName) + " " + std::to_string(s.mSenderPid.nodeId()) + "," +
                     std::to_string(s.mSenderPid.appId()) + "\n";
    sdlFireSignal(this, FSM(), s);
}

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
            {ready(), SimSendSignalReq::myType.id, &C::ready_SimSendSignalReq},
            {ready(), SimReceivedReq::myType.id, &C::ready_SimReceivedReq},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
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
    if (mManagerError != 0) {
        SsRegisterManagerErr err;
        err.varSsRegisterManagerErrMsg.ssKey = req.ssKey;
        err.varSsRegisterManagerErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterManagerErrMsg.registerManagerErr = mManagerError;
        output(err, s.mSenderPid);
        return;
    }
    mManager = s.mSenderPid;
    SsRegisterManagerRes res;
    res.varSsRegisterManagerResMsg.ssType = mSsType;
    res.varSsRegisterManagerResMsg.ssKey = req.ssKey;
    res.varSsRegisterManagerResMsg.ssNode = sdlRuntime().nodeId();
    output(res, s.mSenderPid);
}

void SimSupplementary::ready_SsRegisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterFeatActReq&>(s).varSsRegisterFeatActReqMsg;
    if (mFeatureError != 0) {
        SsRegisterFeatActErr err;
        err.varSsRegisterFeatActErrMsg.ssType = req.ssType;
        err.varSsRegisterFeatActErrMsg.ssKey = req.ssKey;
        err.varSsRegisterFeatActErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterFeatActErrMsg.registerFeatActErr = mFeatureError;
        output(err, s.mSenderPid);
        return;
    }
    SsRegisterFeatActRes res;
    res.varSsRegisterFeatActResMsg.ssType = req.ssType;
    res.varSsRegisterFeatActResMsg.ssKey = req.ssKey;
    res.varSsRegisterFeatActResMsg.ssNode = sdlRuntime().nodeId();
    output(res, s.mSenderPid);
}

void SimSupplementary::ready_SimSsScriptReq(SdlSignal& s)
{
    auto& script = static_cast<SimSsScriptReq&>(s);
    mSsType = script.ssType();
    mManagerError = script.managerError();
    mFeatureError = script.featureError();
}

// The indication goes to the manager, as call control sends it.
void SimSupplementary::ready_SimSendSignalReq(SdlSignal& s)
{
    const auto& req = static_cast<const SimSendSignalReq&>(s);
    std::unique_ptr<SdlSignal> out(SdlSignalType::create(req.signalName.c_str()));
    SdlByteReader in(req.bytes);
    if (!out || !out->extract(in) || mManager.isNull()) {
        logText("Cc - no signal " + req.signalName + " of these bytes, or no manager, to send to");
        return;
    }
    output(*out, mManager);
}

void SimSupplementary::ready_SimReceivedReq(SdlSignal& s)
{
    SimReceivedRes res;
    res.lines = mReceived;
    output(res, s.mSenderPid);
}

void SimSupplementary::ready_recordOnly(SdlSignal&) {}
