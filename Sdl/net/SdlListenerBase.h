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

// Tells the owner that the process ran out of descriptors (shedding) and
// the listener closes each waiting connection as it comes, or that it
// accepts again (shed counts the connections closed meanwhile). Not
// rebuilt from its name.
class SdlAcceptShedIndType : public SdlSignalTypeNoCreate {
public:
    SdlAcceptShedIndType() : SdlSignalTypeNoCreate("SdlAcceptShedInd") {}
};

class SdlAcceptShedInd : public SdlSignal {
public:
    static SdlAcceptShedIndType myType;
    SdlAcceptShedInd() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SdlAcceptShedInd(*this); }
    uint32_t traceFlag() const override { return 0x20000000u; }
    void dumpData(SdlDumpDataBuffer& b) const override;

    uint32_t appCorr = 0;
    uint32_t listenPort = 0;
    int32_t mErrno = 0;
    bool shedding = false;
    uint32_t shed = 0;
};

// While the listener sheds, it looks again this often for a spare
// descriptor and for connections left waiting.
class SdlShedRetryTimerType : public SdlSignalTypeNoCreate {
public:
    SdlShedRetryTimerType() : SdlSignalTypeNoCreate("SdlShedRetryTimer", kTimerSignal) {}
};

class SdlShedRetryTimer : public SdlTimer {
public:
    static SdlShedRetryTimerType myType;
    SdlShedRetryTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlShedRetryTimer(*this); }
};

class SdlListenerBase : public SdlNetworkBase {
public:
    SdlListenerBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner);
    ~SdlListenerBase() override;

    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) = 0;
    virtual void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local, const char* data,
                                  int len) = 0;

    void handleAcceptComplete(int fd, uint32_t notices, bool everyWaiting) override;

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
    void active_SdlShedRetryTimer(SdlSignal& s);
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
    // Accepts that found the queue empty, and turns of accepting.
    std::atomic<uint32_t> mEmptyAccepts{0};
    std::atomic<uint32_t> mAcceptTurns{0};
    static constexpr uint32_t kAcceptsPerTurn = 64;
    // Held open so that, out of descriptors, a waiting connection can still
    // be taken and closed rather than left to fill the queue.
    int mSpareFd = -1;
    bool mShedding = false;
    uint32_t mShedCount = 0;
    SdlShedRetryTimer mShedRetry;
    static constexpr long kShedRetryMs = 250;
    // Shedding ends once an accept succeeds with this many descriptors to
    // spare, so that a count hovering at the limit raises no new alarm.
    static constexpr int kFreeToAcceptAgain = 16;

protected:
    // The set-up of a connection on an accepted socket, with this listener's limits.
    SdlConnectionSetup connectionSetup(int fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local);
    // Tells the new connection c of its peer and listener; closes the socket
    // when c could not be made.
    void announceConnection(const SdlProcessId& c, const SdlConnectionSetup& setup);
    // Closes an accepted stream whose peer has already ended (or failed)
    // without sending a byte, as its connection would have on its first
    // read, and gives back its place in the rate guard: true when it did.
    bool closedSilentEnd(int fd, const ACE_INET_Addr& peer);

public:
    // Whether the peer of an accepted stream has ended or failed with
    // nothing sent: a look that takes nothing from the socket.
    static bool endedSilently(int fd);
    // Peers closed so, since the listener started.
    std::atomic<uint32_t> mSilentEnds{0};

private:
    // Takes one connection (or datagram) from the socket; true when a stream
    // listener may look for another.
    bool acceptOne();
    // An accept that failed with err: true when the listener may look for
    // another connection; a fault of the socket itself ends the listener.
    bool acceptFailed(int err);
    // Takes each waiting connection in the spare descriptor's place and
    // closes it, until none waits or no spare is left (then looks again
    // later).
    void shedWaiting();
    bool reopenSpare();
    void startShedding(int err);
    void stopShedding();
    static bool descriptorsToSpare();
    void tellShedding(int err);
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
        {active(), SdlShedRetryTimer::myType.id, &P::active_SdlShedRetryTimer},
        {closing(), kAllSignals, SdlSignalFate::discard},
        {wfCloseAck(), SdlCloseAck::myType.id, &P::wfCloseAck_SdlCloseAck},
        {wfCloseAck(), kAllSignals, SdlSignalFate::discard},
    });
    f.definitionDone();
}
