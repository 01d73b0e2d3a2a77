#pragma once
// The process that owns one listening stream socket (or one bound datagram
// socket) for its owner: it binds and listens on the owner's request,
// accepts each peer through the connection-rate guard and makes one
// connection process per accepted peer.

#include <string>

#include "Sdl/SdlConnectionRateGuard.h"
#include "Sdl/SdlNetDataSignals.h"
#include "Sdl/SdlNetworkBase.h"
#include "Sdl/SdlStateMachine.h"

class SdlListenerBase : public SdlNetworkBase {
public:
    SdlListenerBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner);
    ~SdlListenerBase() override;

    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) = 0;
    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local, const char* data,
                                  int len) = 0;

    void handleAcceptComplete(int fd) override;

    void StartTransition(SdlSignal& s) { nextState(wfListenReq()); }
    void wfListenReq_SdlListenReq(SdlSignal& s);
    void active_SdlCloseReq(SdlSignal& s);
    void active_SdlReassociateReq(SdlSignal& s);
    void active_SdlReassociateAck(SdlSignal& s);
    void wfCloseAck_SdlCloseAck(SdlSignal& s) { stopProcess(true); }
    void consume(SdlSignal& s) { consumeSignal(s); }

    static const SdlState& wfListenReq();
    static const SdlState& active();
    static const SdlState& closing();
    static const SdlState& wfCloseAck();

    template <class P>
    static void buildTable(SdlStateMachine<P>& f);

    // The node's own address of a family, appended to out; -1 on failure.
    int getLocalHostname(int family, std::string& out);

    int mFamily = 2;
    int mProtocol = 6;
    int mTos = 0;
    bool mTcpNoDelay = false;
    std::string mIPAddress;
    unsigned mPort = 0;
    int mErrno = 0;
    unsigned mAppCorr = 0;
    int mListenBacklog = 5;
    SdlProcessId mOwnerPid;
    SdlStringBuffer mProtocolName;
    int mListenHandle = -1;
    SdlDoSConnectionsMap mDoSConnectionsMap;
    unsigned mDataRateInterval = 0;
    unsigned mDataRateAllowed = 0;
    SdlTCPKeepalive mTCPKeepalive;

private:
    void closeSocket();
    void listenFailed(const SdlListenReq& req);
};

template <class P>
void SdlListenerBase::buildTable(SdlStateMachine<P>& f)
{
    f.state(SdlState::start);
    f.input(SdlStartSig::myType.id);
    f.transition(&P::StartTransition, 1);
    f.state(wfListenReq());
    f.input(SdlListenReq::myType.id);
    f.transition(&P::wfListenReq_SdlListenReq, 1);
    f.state(active());
    f.input(SdlCloseReq::myType.id);
    f.transition(&P::active_SdlCloseReq, 1);
    f.input(SdlReassociateReq::myType.id);
    f.transition(&P::active_SdlReassociateReq, 1);
    f.input(SdlReassociateAck::myType.id);
    f.transition(&P::active_SdlReassociateAck, 1);
    f.state(closing());
    f.input(kAllSignals);
    f.transition(&P::consume, 1);
    f.state(wfCloseAck());
    f.input(SdlCloseAck::myType.id);
    f.transition(&P::wfCloseAck_SdlCloseAck, 1);
    f.input(kAllSignals);
    f.transition(&P::consume, 1);
    f.definitionDone();
}
