#include "Sdl/SdlUDP.h"

#include <unistd.h>

#include "Sdl/SdlNetworkService.h"

SdlUDPProtocolFactory sdlUDPProtocolFactory;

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

const bool gTypesRegistered = (SdlUDPService::myType(), SdlUDPListener::myType(), SdlUDPConnector::myType(),
                               SdlUDPConnection::myType(), true);
}  // namespace

unsigned sdlSockaddrLength(const ACE_INET_Addr& addr)
{
    return addr.get_type() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// ---- service ----

const SdlProcessType& SdlUDPService::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlUDPService", sizeof(SdlUDPService));
    return t;
}

SdlStateMachine<SdlUDPService>& SdlUDPService::FSM()
{
    static SdlStateMachine<SdlUDPService>* m = [] {
        auto* f = new SdlStateMachine<SdlUDPService>("SdlUDPService", myType()->sdlProcessNumber);
        f->state(SdlState::start);
        f->input(SdlStartSig::myType.id);
        f->transition(&SdlUDPService::StartTransition, 1);
        f->state(started());
        f->input(SdlListenReq::myType.id);
        f->transition(&SdlUDPService::started_SdlListenReq, 1);
        f->input(SdlConnectReq::myType.id);
        f->transition(&SdlUDPService::started_SdlConnectReq, 1);
        f->definitionDone();
        return f;
    }();
    return *m;
}

SdlUDPService::SdlUDPService(const SdlProcessId& parent) : SdlProcess(myType(), parent) { FSM(); }

SdlProcessId SdlUDPService::create(const SdlProcessId& parent)
{
    return sdlCreateSocketProcess<SdlUDPService>(creationLock<SdlUDPService>(), parent);
}

void SdlUDPService::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlUDPService::StartTransition(SdlSignal&) { nextState(started()); }

void SdlUDPService::started_SdlListenReq(SdlSignal& s)
{
    SdlProcessId listener = SdlUDPListener::create(processId(), s.mSenderPid);
    if (listener.isNull()) {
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

void SdlUDPService::started_SdlConnectReq(SdlSignal& s)
{
    SdlProcessId connector = SdlUDPConnector::create(processId(), s.mSenderPid);
    if (connector.isNull()) {
        const SdlConnectReq& req = static_cast<const SdlConnectReq&>(s);
        SdlConnectErrRsp err(req, req.mFamily, 0, 0, nullptr);
        output(err, s.mSenderPid);
        return;
    }
    output(s, connector);
}

// ---- listener ----

const SdlProcessType& SdlUDPListener::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlUDPListener", sizeof(SdlUDPListener));
    return t;
}

SdlStateMachine<SdlUDPListener>& SdlUDPListener::FSM()
{
    static SdlStateMachine<SdlUDPListener>* m = [] {
        auto* f = new SdlStateMachine<SdlUDPListener>("SdlUDPListener", myType()->sdlProcessNumber);
        SdlListenerBase::buildTable(*f);
        return f;
    }();
    return *m;
}

SdlUDPListener::SdlUDPListener(const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlListenerBase(myType(), parent, owner)
{
    FSM();
}

SdlProcessId SdlUDPListener::create(const SdlProcessId& parent, const SdlProcessId& owner)
{
    return sdlCreateSocketProcess<SdlUDPListener>(creationLock<SdlUDPListener>(), parent, owner);
}

void SdlUDPListener::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlUDPListener::createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local,
                                      const char* data, int len)
{
    SdlStringBuffer peerText(SdlNetworkServiceSigs::addrText(peer));
    SdlProcessId c = SdlUDPConnection::create(processId(), mOwnerPid, fd, peerText, peer.get_port_number(),
                                              SdlStringBuffer(SdlNetworkServiceSigs::addrText(local)),
                                              local.get_port_number(), 0, mProtocolName, mFamily, 17,
                                              &mDoSConnectionsMap, mDataRateInterval, mDataRateAllowed, data, len);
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
    ind.mProtocol = 17;
    output(ind, c);
}

// ---- connector ----

const SdlProcessType& SdlUDPConnector::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlUDPConnector", sizeof(SdlUDPConnector));
    return t;
}

SdlStateMachine<SdlUDPConnector>& SdlUDPConnector::FSM()
{
    static SdlStateMachine<SdlUDPConnector>* m = [] {
        auto* f = new SdlStateMachine<SdlUDPConnector>("SdlUDPConnector", myType()->sdlProcessNumber);
        SdlConnectorBase::buildTable(*f);
        return f;
    }();
    return *m;
}

SdlUDPConnector::SdlUDPConnector(const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlConnectorBase(myType(), parent, owner)
{
    FSM();
}

SdlProcessId SdlUDPConnector::create(const SdlProcessId& parent, const SdlProcessId& owner)
{
    return sdlCreateSocketProcess<SdlUDPConnector>(creationLock<SdlUDPConnector>(), parent, owner);
}

void SdlUDPConnector::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

void SdlUDPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    SdlProcessId c = SdlUDPConnection::create(
        processId(), mOwnerPid, mSocketHandle, SdlStringBuffer(SdlNetworkServiceSigs::addrText(peer)),
        peer.get_port_number(), SdlStringBuffer(SdlNetworkServiceSigs::addrText(local)), local.get_port_number(),
        mSdlConnectReq->appCorr, mSdlConnectReq->protocolName, mSdlConnectReq->mFamily, 17, nullptr, 0, 0, nullptr,
        0);
    if (c.isNull()) {
        close(mSocketHandle);
        SdlConnectErrRsp err(*mSdlConnectReq, mSdlConnectReq->mFamily, 0, 0, nullptr);
        output(err, mOwnerPid);
        return;
    }
    output(*mSdlConnectReq, c);
}

// ---- connection ----

const SdlProcessType& SdlUDPConnection::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SdlUDPConnection", sizeof(SdlUDPConnection));
    return t;
}

SdlStateMachine<SdlUDPConnection>& SdlUDPConnection::FSM()
{
    static SdlStateMachine<SdlUDPConnection>* m = [] {
        auto* f = new SdlStateMachine<SdlUDPConnection>("SdlUDPConnection", myType()->sdlProcessNumber);
        SdlConnectionBase::buildTable(*f, false, &SdlUDPConnection::StartTransition);
        return f;
    }();
    return *m;
}

void SdlUDPConnection::initSdlStateMachine() { FSM(); }

SdlUDPConnection::SdlUDPConnection(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                   const SdlStringBuffer& peerAddress, unsigned peerPort,
                                   const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                   const SdlStringBuffer& protocolName, int family, int protocol,
                                   const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                   unsigned dataRateAllowed, const char* data, int len)
    : SdlConnectionBase(parent, owner, handle, peerAddress, peerPort, localAddress, localPort, appCorr, protocolName,
                        myType(), family, protocol, dosMap, dataRateInterval, dataRateAllowed, data, len)
{
    mStartCaller = "SdlUDPConnection::StartTransition";
    initSdlStateMachine();
}

SdlProcessId SdlUDPConnection::create(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                      const SdlStringBuffer& peerAddress, unsigned peerPort,
                                      const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                      const SdlStringBuffer& protocolName, int family, int protocol,
                                      const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                      unsigned dataRateAllowed, const char* data, int len)
{
    return sdlCreateSocketProcess<SdlUDPConnection>(creationLock<SdlUDPConnection>(), parent, owner, handle,
                                                    peerAddress, peerPort, localAddress, localPort, appCorr,
                                                    protocolName, family, protocol, dosMap, dataRateInterval,
                                                    dataRateAllowed, data, len);
}

void SdlUDPConnection::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

// ---- datagram protocol ----

SdlUDPProtocol::~SdlUDPProtocol()
{
    SdlMutexGuard g(mWriteMutex);
    delete mCurWriteSignal;
    for (SdlWriteReq* w : mWriteQueue) delete w;
    mWriteQueue.clear();
}

void SdlUDPProtocol::start() { mSdlSocket->initiateRead(kMaxDatagram, true, kMaxDatagram); }

void SdlUDPProtocol::start(const char* data, int len, const sockaddr_storage* from, unsigned fromLen)
{
    if (data && len && from && fromLen)
        handleReadComplete(data, len, from, fromLen);
    else
        start();
}

void SdlUDPProtocol::handleReadComplete(const char* data, int len, const sockaddr_storage* from, unsigned fromLen)
{
    SdlDataInd ind;
    ind.appCorr = mSdlSocket->mAppCorr;
    ind.appReadCorr = 0;
    ind.sdlDataBuffer.modifyDataBlock(len, data);
    if (from && fromLen) ind.addr.set_addr(const_cast<sockaddr_storage*>(from), static_cast<int>(fromLen));
    mSdlSocket->lowPriorityOutput(ind, mSdlSocket->mOwnerPid);
    start();
}

void SdlUDPProtocol::handleWriteReq(SdlWriteReq& req)
{
    SdlWriteReq* copy = static_cast<SdlWriteReq*>(req.createCopy());
    bool send = false;
    {
        SdlMutexGuard g(mWriteMutex);
        if (mCurWriteSignal) {
            mWriteQueue.push_back(copy);
        } else {
            mCurWriteSignal = copy;
            send = true;
        }
    }
    handleWriteReq(send);
}

void SdlUDPProtocol::handleWriteReq(bool send)
{
    if (!send) return;
    SdlWriteReq* cur = mCurWriteSignal;
    const ACE_INET_Addr& to = cur->addr;
    if (!mSdlSocket->initiateWrite(cur->sdlDataBuffer.data(), cur->sdlDataBuffer.length(),
                                   static_cast<const sockaddr_storage*>(to.get_addr()), sdlSockaddrLength(to)))
        cleanupWriteSignal();
}

void SdlUDPProtocol::cleanupWriteSignal()
{
    SdlMutexGuard g(mWriteMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
}

void SdlUDPProtocol::handleWriteComplete()
{
    bool send = false;
    {
        SdlMutexGuard g(mWriteMutex);
        delete mCurWriteSignal;
        mCurWriteSignal = nullptr;
        if (!mWriteQueue.empty()) {
            mCurWriteSignal = mWriteQueue.front();
            mWriteQueue.pop_front();
            send = true;
        }
    }
    handleWriteReq(send);
}

size_t SdlUDPProtocol::queuedWrites()
{
    SdlMutexGuard g(mWriteMutex);
    return mWriteQueue.size();
}
