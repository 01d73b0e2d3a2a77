#pragma once
// The process that makes one outgoing connection for its owner: it resolves
// the peer's name when needed, creates, binds and connects the socket, and
// on success creates the connection process and ends; on failure it answers
// SdlConnectErrRsp and ends.

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/runtime/SdlStateMachine.h"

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

    static const SdlState& connecting() { return sdlNamedState<"connecting">(); }
    static const SdlState& resolving() { return sdlNamedState<"resolving">(); }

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
    // The set-up of the connection on the connected socket, as the owner asked for it.
    SdlConnectionSetup connectionSetup(const ACE_INET_Addr& peer, const ACE_INET_Addr& local, int family,
                                       int protocol);
    // Passes the connect request on to connection c; when c could not be
    // made, closes the socket and answers the owner with an error of the
    // family. True when passed on.
    bool handOver(const SdlProcessId& c, int family);

    SdlConnectTimer mTimer;
};

template <class P>
void SdlConnectorBase::buildTable(SdlStateMachine<P>& f)
{
    f.rows({
        {SdlState::start, SdlStartSig::myType.id, &P::StartTransition},
        {connecting(), SdlConnectReq::myType.id, &P::connecting_SdlConnectReq},
        {connecting(), SdlConnectTimer::myType.id, &P::connecting_SdlConnectTimer},
        {resolving(), SdlGetHostByNameRsp::myType.id, &P::resolving_SdlGetHostByNameRsp},
        {resolving(), SdlGetHostByNameErr::myType.id, &P::resolving_SdlGetHostByNameErr},
        // A resolver that never answers still ends in the time-out.
        {resolving(), SdlConnectTimer::myType.id, &P::connecting_SdlConnectTimer},
    });
    f.definitionDone();
}
