#include "Sdl/SdlTCP.h"

#include <unistd.h>

#include "Sdl/SdlNetworkService.h"

namespace {
const SdlState& started()
{
    static SdlState s("started");
    return s;
}

template <class P>
SdlMutex& creationLock()
{
    static SdlMutex m;
    return m;
}

// Registered at program start so the router knows the numbers.
const bool gTypesRegistered = (SdlTCPService::myType(), SdlTCPListener::myType(), SdlTCPConnector::myType(),
                               SdlTCPConnection::myType(), true);
}  // namespace

// ---- service ----

const SdlProcessType& SdlTCPService::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlTCPService", sizeof(SdlTCPService));
    return t;
}

SdlStateMachine<SdlTCPService>& SdlTCPService::FSM()
{
    static SdlStateMachine<SdlTCPService>* m = [] {
        auto* f = new SdlStateMachine<SdlTCPService>("SdlTCPService", myType()->sdlProcessNumber);
        f->state(SdlState::start);
        f->input(SdlStartSig::myType.id);
        f->transition(&SdlTCPService::StartTransition, 1);
        f->state(started());
        f->input(SdlListenReq::myType.id);
        f->transition(&SdlTCPService::started_SdlListenReq, 1);
        f->input(SdlConnectReq::myType.id);
        f->transition(&SdlTCPService::started_SdlConnectReq, 1);
        f->definitionDone();
        return f;
    }();
    return *m;
}

SdlTCPService::SdlTCPService(const SdlProcessId& parent) : SdlProcess(myType(), parent) { FSM(); }

SdlProcessId SdlTCPService::create(const SdlProcessId& parent)
{
    return sdlCreateSocketProcess<SdlTCPService>(creationLock<SdlTCPService>(), parent);
}

void SdlTCPService::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlTCPService::StartTransition(SdlSignal&) { nextState(started()); }

void SdlTCPService::started_SdlListenReq(SdlSignal& s)
{
    SdlProcessId listener = SdlTCPListener::create(processId(), s.mSenderPid);
    if (listener.isNull()) {
        // Nobody could answer: the requester hears of it here.
        const SdlListenReq& req = static_cast<const SdlListenReq&>(s);
        SdlListenErrRsp err;
        err.listenAddress = req.listenAddress;
        err.listenPort = req.listenPort;
        err.appCorr = req.appCorr;
        err.mFamily = req.mFamily;
        output(err, s.mSenderPid);
        return;
    }
    output(s, listener);
}

void SdlTCPService::started_SdlConnectReq(SdlSignal& s)
{
    SdlProcessId connector = SdlTCPConnector::create(processId(), s.mSenderPid);
    if (connector.isNull()) {
        const SdlConnectReq& req = static_cast<const SdlConnectReq&>(s);
        SdlConnectErrRsp err(req, req.mFamily, 0, 0, nullptr);
        output(err, s.mSenderPid);
        return;
    }
    output(s, connector);
}

// ---- listener ----

const SdlProcessType& SdlTCPListener::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlTCPListener", sizeof(SdlTCPListener));
    return t;
}

SdlStateMachine<SdlTCPListener>& SdlTCPListener::FSM()
{
    static SdlStateMachine<SdlTCPListener>* m = [] {
        auto* f = new SdlStateMachine<SdlTCPListener>("SdlTCPListener", myType()->sdlProcessNumber);
        SdlListenerBase::buildTable(*f);
        return f;
    }();
    return *m;
}

SdlTCPListener::SdlTCPListener(const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlListenerBase(myType(), parent, owner)
{
    FSM();
}

SdlProcessId SdlTCPListener::create(const SdlProcessId& parent, const SdlProcessId& owner)
{
    return sdlCreateSocketProcess<SdlTCPListener>(creationLock<SdlTCPListener>(), parent, owner);
}

void SdlTCPListener::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlTCPListener::createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    SdlStringBuffer peerText(SdlNetworkServiceSigs::addrText(peer));
    SdlStringBuffer localText(SdlNetworkServiceSigs::addrText(local));
    SdlProcessId c = SdlTCPConnection::create(processId(), mOwnerPid, fd, peerText, peer.get_port_number(),
                                              localText, local.get_port_number(), 0, mProtocolName, mFamily,
                                              mProtocol, &mDoSConnectionsMap, mDataRateInterval, mDataRateAllowed);
    if (c.isNull()) {
        close(fd);
        return;
    }
    SdlConnectionInd ind;
    ind.peerIPAddress = peerText;
    ind.peerPort = peer.get_port_number();
    ind.localPort = local.get_port_number();
    ind.listenPID = processId();
    ind.listenIPAddress = mIPAddress;
    ind.listenPort = mPort;
    ind.listenAppCorr = mAppCorr;
    ind.mFamily = mFamily;
    ind.mProtocol = mProtocol;
    output(ind, c);
}

// ---- connector ----

const SdlProcessType& SdlTCPConnector::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlTCPConnector", sizeof(SdlTCPConnector));
    return t;
}

SdlStateMachine<SdlTCPConnector>& SdlTCPConnector::FSM()
{
    static SdlStateMachine<SdlTCPConnector>* m = [] {
        auto* f = new SdlStateMachine<SdlTCPConnector>("SdlTCPConnector", myType()->sdlProcessNumber);
        SdlConnectorBase::buildTable(*f);
        return f;
    }();
    return *m;
}

SdlTCPConnector::SdlTCPConnector(const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlConnectorBase(myType(), parent, owner)
{
    FSM();
}

SdlProcessId SdlTCPConnector::create(const SdlProcessId& parent, const SdlProcessId& owner)
{
    return sdlCreateSocketProcess<SdlTCPConnector>(creationLock<SdlTCPConnector>(), parent, owner);
}

void SdlTCPConnector::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlTCPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    // The connection reports the family of its addresses.
    int family = peer.get_type() == AF_INET6 ? 10 : 2;
    SdlProcessId c = SdlTCPConnection::create(
        processId(), mOwnerPid, mSocketHandle, SdlStringBuffer(SdlNetworkServiceSigs::addrText(peer)),
        peer.get_port_number(), SdlStringBuffer(SdlNetworkServiceSigs::addrText(local)), local.get_port_number(),
        mSdlConnectReq->appCorr, mSdlConnectReq->protocolName, family, 6, nullptr, 0, 0);
    if (c.isNull()) {
        close(mSocketHandle);
        SdlConnectErrRsp err(*mSdlConnectReq, family, 0, 0, nullptr);
        output(err, mOwnerPid);
        return;
    }
    output(*mSdlConnectReq, c);
}

// ---- connection ----

const SdlProcessType& SdlTCPConnection::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlTCPConnection", sizeof(SdlTCPConnection));
    return t;
}

SdlStateMachine<SdlTCPConnection>& SdlTCPConnection::FSM()
{
    static SdlStateMachine<SdlTCPConnection>* m = [] {
        auto* f = new SdlStateMachine<SdlTCPConnection>("SdlTCPConnection", myType()->sdlProcessNumber);
        SdlConnectionBase::buildTable(*f, true, &SdlTCPConnection::StartTransition);
        return f;
    }();
    return *m;
}

void SdlTCPConnection::initSdlStateMachine() { FSM(); }

SdlTCPConnection::SdlTCPConnection(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                   const SdlStringBuffer& peerAddress, unsigned peerPort,
                                   const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                   const SdlStringBuffer& protocolName, int family, int protocol,
                                   const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                   unsigned dataRateAllowed)
    : SdlConnectionBase(parent, owner, handle, peerAddress, peerPort, localAddress, localPort, appCorr, protocolName,
                        myType(), family, protocol, dosMap, dataRateInterval, dataRateAllowed)
{
    mStartCaller = "SdlTCPConnection::StartTransition";
    initSdlStateMachine();
}

SdlProcessId SdlTCPConnection::create(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                      const SdlStringBuffer& peerAddress, unsigned peerPort,
                                      const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                      const SdlStringBuffer& protocolName, int family, int protocol,
                                      const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                      unsigned dataRateAllowed)
{
    return sdlCreateSocketProcess<SdlTCPConnection>(creationLock<SdlTCPConnection>(), parent, owner, handle,
                                                    peerAddress, peerPort, localAddress, localPort, appCorr,
                                                    protocolName, family, protocol, dosMap, dataRateInterval,
                                                    dataRateAllowed);
}

void SdlTCPConnection::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlTCPConnection::StartTransition(SdlSignal& s) { SdlConnectionBase::StartTransition(s); }
