#pragma once
// The process that owns one listening stream socket (or one bound datagram
// socket) for its owner: it binds and listens on the owner's request,
// accepts each peer through the connection-rate guard and makes one
// connection process per accepted peer.

#include <atomic>
#include <string>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/runtime/SdlStateMachine.h"

class SdlListenerBase : public SdlNetworkBase {
public:
    SdlListenerBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner);
    ~SdlListenerBase() override;

    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) = 0;
    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local, const char* data,
                                  int len) = 0;

    void handleAcceptComplete(int fd, bool everyWaiting) override;

    void StartTransition(SdlSignal& s) { nextState(wfListenReq()); }
    void wfListenReq_SdlListenReq(SdlSignal& s);
    // The steps of a listen request; false once it has failed.
    void takeListenSettings(const SdlListenReq& req);
    bool openFirewallPort(const SdlListenReq& req);
    bool chooseListenAddress(const std::string& address, bool anyV4, bool anyV6);
    bool openListenSocket(int family);
    bool bindListenSocket(const SdlListenReq& req, int family, bool anyV4, bool anyV6);
    bool startListening(const SdlListenReq& req);
    void active_SdlCloseReq(SdlSignal& s);
    void active_SdlReassociateReq(SdlSignal& s);
    void active_SdlReassociateAck(SdlSignal& s);
    void wfCloseAck_SdlCloseAck(SdlSignal& s) { stopProcess(true); }

    static const SdlState& wfListenReq() { return sdlNamedState<"wfListenReq">(); }
    static const SdlState& active() { return sdlNamedState<"active">(); }
    static const SdlState& closing() { return sdlNamedState<"closing">(); }
    static const SdlState& wfCloseAck() { return sdlNamedState<"wfCloseAck">(); }

    template <class P>
    static void buildTable(SdlStateMachine<P>& f);

    // The node's own address of a family, appended to out; -1 on failure.
    int getLocalHostname(int family, std::string& out);

    int mFamily = kSdlFamilyIPv4;
    int mProtocol = kSdlProtocolTCP;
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
    // The bound address, and whether it is each accepted socket's local end
    // (a listener on one address rather than on any).
    ACE_INET_Addr mLocalAddress;
    bool mLocalKnown = false;
    SdlDoSConnectionsMap mDoSConnectionsMap;
    unsigned mDataRateInterval = 0;
    unsigned mDataRateAllowed = 0;
    SdlTCPKeepalive mTCPKeepalive;
    // Accepts that found the queue empty.
    std::atomic<uint32_t> mEmptyAccepts{0};

protected:
    // The set-up of a connection on an accepted socket, with this listener's limits.
    SdlConnectionSetup connectionSetup(int fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local);
    // Tells the new connection c of its peer and listener; closes the socket
    // when c could not be made.
    void announceConnection(const SdlProcessId& c, const SdlConnectionSetup& setup);

private:
    // Takes one connection (or datagram) from the socket; true when a stream
    // listener may look for another.
    bool acceptOne();
    void closeSocket();
    void listenFailed(const SdlListenReq& req);
    // False, with a trace, for a request that is not the owner's.
    bool fromOwner(const SdlSignal& s, const char* what);
};

template <class P>
void SdlListenerBase::buildTable(SdlStateMachine<P>& f)
{
    f.rows({
        {SdlState::start, SdlStartSig::myType.id, &P::StartTransition},
        {wfListenReq(), SdlListenReq::myType.id, &P::wfListenReq_SdlListenReq},
        {active(), SdlCloseReq::myType.id, &P::active_SdlCloseReq},
        {active(), SdlReassociateReq::myType.id, &P::active_SdlReassociateReq},
        {active(), SdlReassociateAck::myType.id, &P::active_SdlReassociateAck},
        {closing(), kAllSignals, SdlSignalFate::discard},
        {wfCloseAck(), SdlCloseAck::myType.id, &P::wfCloseAck_SdlCloseAck},
        {wfCloseAck(), kAllSignals, SdlSignalFate::discard},
    });
    f.definitionDone();
}
