#include "sim/SimEcho.h"

#include <memory>

#include "Sdl/link/SdlLinkSignals.h"
#include "sim/SimSignals.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}
}  // namespace

const SdlProcessType& SimEcho::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SimEcho", sizeof(SimEcho));
    return t;
}

SimEcho::SimEcho() : SimProcess(myType()) { FSM(); }

SdlProcessId SimEcho::create() { return (new SimEcho())->startProcess(); }

void SimEcho::fireSignal(SdlSignal& s)
{
    logReceived(s);
    sdlFireSignal(this, FSM(), s);
}

SdlStateMachine<SimEcho>& SimEcho::FSM()
{
    static SdlStateMachine<SimEcho>* m = [] {
        auto* f = new SdlStateMachine<SimEcho>("SimEcho", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &SimEcho::StartTransition},
            {ready(), SimEchoData::myType.id, &SimEcho::ready_SimEchoData},
            {ready(), SimSendSignalReq::myType.id, &SimEcho::ready_SimSendSignalReq},
            {ready(), SdlLinkISV::myType.id, &SimEcho::ready_SdlLinkStatus},
            {ready(), SdlLinkOOS::myType.id, &SimEcho::ready_SdlLinkStatus},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimEcho::StartTransition(SdlSignal&)
{
    registerLinkStatus(SdlLinkId{0, 0});
    nextState(ready());
}

void SimEcho::ready_SimEchoData(SdlSignal& s)
{
    SimEchoData echo(static_cast<SimEchoData&>(s));
    output(echo, s.mSenderPid);
}

void SimEcho::ready_SimSendSignalReq(SdlSignal& s)
{
    const SimSendSignalReq& req = static_cast<const SimSendSignalReq&>(s);
    std::unique_ptr<SdlSignal> out(SdlSignalType::create(req.signalName.c_str()));
    SdlByteReader in(req.bytes);
    if (!out || !out->extract(in)) {
        logText("SimEcho - no signal " + req.signalName + " of these bytes to send");
        return;
    }
    output(*out, s.mSenderPid);
}

void SimEcho::ready_SdlLinkStatus(SdlSignal&) {}
