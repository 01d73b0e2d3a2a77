#pragma once
// What every transport's socket process classes share: the registered
// type, the state table built on first use, creation under the class's own
// lock and signal dispatch (SdlSocketProcessT), the states their rows name, the owner hand-over, and the service process that
// makes one listener per listen request and one connector per connect
// request, each owned by the requester (SdlSocketServiceT).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlStateMachine.h"

// A registered name (of a process type or a state), carried as a template argument.
template <std::size_t N>
struct SdlProcessName {
    constexpr SdlProcessName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// The state of the name; states are told apart by name, so classes may share one.
template <SdlProcessName Name>
const SdlState& sdlNamedState()
{
    static const SdlState s(Name.text);
    return s;
}

// Hands a socket process to the owner the request names: the old owner is
// answered first, then the new one gets ind.
inline void sdlReassociate(SdlProcessBase& p, SdlProcessId& owner, const SdlReassociateReq& req,
                           const SdlReassociateInd& ind)
{
    SdlReassociateRsp rsp;
    rsp.origOwnerPid = owner;
    rsp.newOwnerPid = req.newHandlePID;
    p.output(rsp, owner);
    owner = req.newHandlePID;
    p.output(ind, owner);
}

// One creation lock per process class.
template <class P>
SdlMutex& sdlSocketCreationLock()
{
    static SdlMutex m;
    return m;
}

// Self's table comes from Self::buildTable (the base's own for listeners
// and connectors). Self's constructor passes myType() to Base where Base
// takes it.
template <class Self, class Base, SdlProcessName Name>
class SdlSocketProcessT : public Base {
public:
    static const SdlProcessType& myType()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType(Name.text, sizeof(Self));
        return t;
    }

    // The null id when the process cannot be made.
    template <class... A>
    static SdlProcessId create(A&&... args)
    {
        return sdlCreateSocketProcess<Self>(sdlSocketCreationLock<Self>(), std::forward<A>(args)...);
    }

    void fireSignal(SdlSignal& s) override { sdlFireSignal(static_cast<Self*>(this), FSM(), s); }

protected:
    template <class... A>
    explicit SdlSocketProcessT(A&&... args) : Base(std::forward<A>(args)...)
    {
        FSM();
    }

    static SdlStateMachine<Self>& FSM()
    {
        static SdlStateMachine<Self>* m = [] {
            auto* f = new SdlStateMachine<Self>(Name.text, myType()->sdlProcessNumber);
            Self::buildTable(*f);
            return f;
        }();
        return *m;
    }
};

template <SdlProcessName Name, class Listener, class Connector>
class SdlSocketServiceT : public SdlSocketProcessT<SdlSocketServiceT<Name, Listener, Connector>, SdlProcess, Name> {
    using Base = SdlSocketProcessT<SdlSocketServiceT, SdlProcess, Name>;

public:
    explicit SdlSocketServiceT(const SdlProcessId& parent) : Base(Base::myType(), parent) {}

    static void buildTable(SdlStateMachine<SdlSocketServiceT>& f)
    {
        using S = SdlSocketServiceT;
        f.rows({
            {SdlState::start, SdlStartSig::myType.id, &S::StartTransition},
            {started(), SdlListenReq::myType.id, &S::started_SdlListenReq},
            {started(), SdlConnectReq::myType.id, &S::started_SdlConnectReq},
        });
        f.definitionDone();
    }

    void StartTransition(SdlSignal&) { this->nextState(started()); }

    void started_SdlListenReq(SdlSignal& s)
    {
        SdlProcessId listener = Listener::create(this->processId(), s.mSenderPid);
        if (listener.isNull()) {
            // Nobody could answer: the requester hears of it here.
            const SdlListenReq& req = static_cast<const SdlListenReq&>(s);
            SdlListenErrRsp err;
            err.listenAddress = req.listenAddress;
            err.listenPort = req.listenPort;
            err.appCorr = req.appCorr;
            err.mFamily = req.mFamily;
            this->output(err, s.mSenderPid);
            return;
        }
        this->output(s, listener);
    }

    void started_SdlConnectReq(SdlSignal& s)
    {
        SdlProcessId connector = Connector::create(this->processId(), s.mSenderPid);
        if (connector.isNull()) {
            const SdlConnectReq& req = static_cast<const SdlConnectReq&>(s);
            SdlConnectErrRsp err(req, req.mFamily, 0, 0, nullptr);
            this->output(err, s.mSenderPid);
            return;
        }
        this->output(s, connector);
    }

private:
    static const SdlState& started() { return sdlNamedState<"started">(); }
};
