#include "Sdl/SdlUDP.h"

#include <unistd.h>

#include "Sdl/SdlNetworkService.h"

SdlUDPProtocolFactory sdlUDPProtocolFactory;

namespace {
const bool gTypesRegistered = (SdlUDPService::myType(), SdlUDPListener::myType(), SdlUDPConnector::myType(),
                               SdlUDPConnection::myType(), true);
}  // namespace

unsigned sdlSockaddrLength(const ACE_INET_Addr& addr)
{
    return addr.get_type() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// ---- listener ----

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

SdlUDPConnection::SdlUDPConnection(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                   const SdlStringBuffer& peerAddress, unsigned peerPort,
                                   const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                   const SdlStringBuffer& protocolName, int family, int protocol,
                                   const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                   unsigned dataRateAllowed, const char* data, int len)
    : SdlSocketProcessT(parent, owner, handle, peerAddress, peerPort, localAddress, localPort, appCorr, protocolName,
                        myType(), family, protocol, dosMap, dataRateInterval, dataRateAllowed, data, len)
{
    mStartCaller = "SdlUDPConnection::StartTransition";
}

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
