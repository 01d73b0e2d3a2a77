/*
 * Relays park notices from this node's own stations to the processes that subscribed for them. A
 * single state machine table, shared by every instance, routes each signal to a handler; the start
 * signal moves the process to ready, where subscribing, unsubscribing and notices are handled. The
 * subscriber set is the only state those handlers share.
 */
#include "sim/SimCallPark.h"

#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}
}  // namespace

const SdlProcessType& SimCallPark::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("CallParkManager", sizeof(SimCallPark));
    return t;
}

// The result is dropped: the call builds the transition table before the first signal is
// dispatched.
SimCallPark::SimCallPark() : SimProcess(myType()) { FSM(); }

SdlProcessId SimCallPark::create()
{
    // Must come before the process is made, so that it takes instance number 1.
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    return (new SimCallPark())->startProcess();
}

void SimCallPark::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimCallPark>& SimCallPark::FSM()
{
    static SdlStateMachine<SimCallPark>* m = [] {
        typedef SimCallPark C;
        auto* f = new SdlStateMachine<C>("CallParkManager", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), CtiSubscribeForParkDNMonitoringInd::myType.id, &C::ready_CtiSubscribeForParkDNMonitoringInd},
            {ready(), CtiUnSubscribeForParkDNMonitoringInd::myType.id, &C::ready_CtiUnSubscribeForParkDNMonitoringInd},
            {ready(), CtiCallParkNotify::myType.id, &C::ready_CtiCallParkNotify},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimCallPark::StartTransition(SdlSignal&) { nextState(ready()); }

void SimCallPark::ready_CtiSubscribeForParkDNMonitoringInd(SdlSignal& s)
{
    const auto& ind = static_cast<const CtiSubscribeForParkDNMonitoringInd&>(s);
    // A null process id in the request means the sender itself subscribes. Being a set, it keeps
    // one entry for a repeated subscription, so no notice goes out twice.
    mSubscribers.insert(ind.mCtiCallParkMgrPID.isNull() ? s.mSenderPid : ind.mCtiCallParkMgrPID);
}

void SimCallPark::ready_CtiUnSubscribeForParkDNMonitoringInd(SdlSignal& s)
{
    // Only node and app are compared, not the instance, so one request removes every subscriber of
    // the sender's app.
    for (auto it = mSubscribers.begin(); it != mSubscribers.end();)
        it = it->nodeId() == s.mSenderPid.nodeId() && it->appId() == s.mSenderPid.appId() ? mSubscribers.erase(it)
                                                                                            : std::next(it);
}

// The node's own stations report park events here; a notice from
// elsewhere is only recorded.
void SimCallPark::ready_CtiCallParkNotify(SdlSignal& s)
{
    if (s.mSenderPid.nodeId() != sdlRuntime().nodeId() || s.mSenderPid.appId() != sdlRuntime().appId()) return;
    CtiCallParkNotify n(static_cast<const CtiCallParkNotify&>(s));
    for (const SdlProcessId& to : mSubscribers) output(n, to);
}

void SimCallPark::ready_recordOnly(SdlSignal&) {}
