#pragma once
// What every transport's socket process classes share: the registered
// type, the state table built on first use, creation under the class's own
// lock and signal dispatch (SdlSocketProcessT), and the service process
// that makes one listener per listen request and one connector per connect
// request, each owned by the requester (SdlSocketServiceT).

#include <algorithm>
#include <cstddef>
#include <utility>

#include "Sdl/SdlNetSignals.h"
#include "Sdl/SdlNetworkBase.h"
#include "Sdl/SdlProcessControl.h"
#include "Sdl/SdlStateMachine.h"

// A process type's registered name, carried as a template argument.
template <std::size_t N>
struct SdlProcessName {
    constexpr SdlProcessName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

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
        f.state(SdlState::start);
        f.input(SdlStartSig::myType.id);
        f.transition(&SdlSocketServiceT::StartTransition, 1);
        f.state(started());
        f.input(SdlListenReq::myType.id);
        f.transition(&SdlSocketServiceT::started_SdlListenReq, 1);
        f.input(SdlConnectReq::myType.id);
        f.transition(&SdlSocketServiceT::started_SdlConnectReq, 1);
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
    static const SdlState& started()
    {
        static SdlState s("started");
        return s;
    }
};
