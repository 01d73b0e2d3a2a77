/*
 * Sends echo signals back, takes links down for a given time and answers whether a link is in
 * service. The static table in FSM() leads each signal to its handler, and the work begins once
 * StartTransition has registered for link status and moved to ready. A stop request starts a timer
 * that carries the link, and its firing starts the link again. What a query reads is set by the
 * status signals, not by the requests to switch.
 */
#include "sim/SimEcho.h"

#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "sim/SimSignals.h"

namespace {
// The timer's user value holds the node above these bits and the app below: node 2, app 100 gives
// 2 * 65536 + 100 = 131172. An app of 65536 or more would run into the node's bits.
constexpr uint32_t kAppBits = 16;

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

void SimEcho::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimEcho>& SimEcho::FSM()
{
    static SdlStateMachine<SimEcho>* m = [] {
        auto* f = new SdlStateMachine<SimEcho>("SimEcho", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &SimEcho::StartTransition},
            {ready(), SimEchoData::myType.id, &SimEcho::ready_SimEchoData},
            {ready(), SimLinkReq::myType.id, &SimEcho::ready_SimLinkReq},
            {ready(), SimLinkRestoreTimer::myType.id, &SimEcho::ready_SimLinkRestoreTimer},
            {ready(), SimLinkStateReq::myType.id, &SimEcho::ready_SimLinkStateReq},
            {ready(), SdlLinkISV::myType.id, &SimEcho::ready_SdlLinkStatus},
            {ready(), SdlLinkOOS::myType.id, &SimEcho::ready_SdlLinkStatus},
        });
        commonRows(*f);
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

void SimEcho::switchLink(uint32_t node, uint32_t app, bool up)
{
    // The cast gives null for a missing link control and for one of another kind; both end as
    // NotFound in the log, and no link is touched.
    auto* links = dynamic_cast<SdlLinkControl*>(sdlRuntime().linkControl());
    const int rc = !links ? SdlLinkControl::NotFound : up ? links->startLink(node, app) : links->stopLink(node, app);
    if (rc != SdlLinkControl::Ok)
        logText("SimEcho - link (" + std::to_string(node) + ", " + std::to_string(app) +
                "): " + SdlLinkControl::returnCodeToString(rc));
}

void SimEcho::ready_SimLinkReq(SdlSignal& s)
{
    auto& req = static_cast<SimLinkReq&>(s);
    if (req.downMs() == 0) {
        switchLink(req.node(), req.app(), true);
        return;
    }
    // The timer starts whatever the stop returned, since switchLink only logs a failure.
    switchLink(req.node(), req.app(), false);
    SimLinkRestoreTimer restore;
    restore.node = req.node();
    restore.app = req.app();
    restore.mUserDefined = req.node() << kAppBits | req.app();
    startTimer(restore, static_cast<long>(req.downMs()));
}

void SimEcho::ready_SimLinkRestoreTimer(SdlSignal& s)
{
    const auto& restore = static_cast<const SimLinkRestoreTimer&>(s);
    switchLink(restore.node, restore.app, true);
}

void SimEcho::ready_SimLinkStateReq(SdlSignal& s)
{
    auto& req = static_cast<SimLinkStateReq&>(s);
    SimLinkStateRes res;
    res.node() = req.node();
    res.app() = req.app();
    // A link that no status signal has named counts as out of service.
    res.inService() = mInService.count({req.node(), req.app()}) ? 1 : 0;
    output(res, s.mSenderPid);
}

void SimEcho::ready_SdlLinkStatus(SdlSignal& s)
{
    const SdlLinkId link = static_cast<const SdlLinkStatusSignal&>(s).sdlLinkId;
    // One handler serves both status signals, so the id decides. A repeated signal changes nothing
    // in the set.
    if (s.mSignalId == SdlLinkISV::myType.id)
        mInService.insert({link.nodeId, link.appId});
    else
        mInService.erase({link.nodeId, link.appId});
}
