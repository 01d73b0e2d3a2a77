#pragma once
// The process that makes one outgoing connection for its owner: it resolves
// the peer's name when needed, creates, binds and connects the socket, and
// on success creates the connection process and ends; on failure it answers
// SdlConnectErrRsp and ends.

#include "Sdl/SdlNetResolveSignals.h"
#include "Sdl/SdlNetworkBase.h"
#include "Sdl/SdlStateMachine.h"

class SdlConnectTimerType : public SdlSignalTypeNoCreate {
public:
    SdlConnectTimerType() : SdlSignalTypeNoCreate("SdlConnectTimer", kTimerSignal) {}
};

class SdlConnectTimer : public SdlTimer {
public:
    static SdlConnectTimerType myType;
    SdlConnectTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlConnectTimer(*this); }
    uint32_t traceFlag() const override { return 0x20000000u; }
};

class SdlConnectorBase : public SdlNetworkBase {
public:
    SdlConnectorBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner);
    ~SdlConnectorBase() override;

    virtual void createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local) {}

    void handleConnectComplete(int fd) override;

    void StartTransition(SdlSignal& s) { nextState(connecting()); }
    void connecting_SdlConnectReq(SdlSignal& s);
    void connecting_SdlConnectTimer(SdlSignal& s);
    void resolving_SdlGetHostByNameRsp(SdlSignal& s);
    void resolving_SdlGetHostByNameErr(SdlSignal& s);

    static const SdlState& connecting();
    static const SdlState& resolving();

    template <class P>
    static void buildTable(SdlStateMachine<P>& f);

    SdlProcessId mOwnerPid;
    SdlConnectReq* mSdlConnectReq = nullptr;
    int mSocketHandle = -1;
    int mFamily = 2;
    int mProtocol = 6;
    int mErrno = 0;

protected:
    void connect(const ACE_INET_Addr& peer);
    bool prepareConnection(const ACE_INET_Addr& local);
    void connectionError(const char* text, int err = 0);

    SdlConnectTimer mTimer;
};

template <class P>
void SdlConnectorBase::buildTable(SdlStateMachine<P>& f)
{
    f.state(SdlState::start);
    f.input(SdlStartSig::myType.id);
    f.transition(&P::StartTransition, 1);
    f.state(connecting());
    f.input(SdlConnectReq::myType.id);
    f.transition(&P::connecting_SdlConnectReq, 1);
    f.input(SdlConnectTimer::myType.id);
    f.transition(&P::connecting_SdlConnectTimer, 1);
    f.state(resolving());
    f.input(SdlGetHostByNameRsp::myType.id);
    f.transition(&P::resolving_SdlGetHostByNameRsp, 1);
    f.input(SdlGetHostByNameErr::myType.id);
    f.transition(&P::resolving_SdlGetHostByNameErr, 1);
    // A resolver that never answers still ends in the time-out.
    f.input(SdlConnectTimer::myType.id);
    f.transition(&P::connecting_SdlConnectTimer, 1);
    f.definitionDone();
}
