#include "Sdl/net/SdlUDP.h"

#include "Sdl/net/SdlNetworkService.h"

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
    SdlConnectionSetup setup = connectionSetup(fd, peer, local);
    setup.protocol = 17;
    setup.data = data;
    setup.len = len;
    announceConnection(SdlUDPConnection::create(setup), setup);
}

// ---- connector ----

void SdlUDPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    int family = mSdlConnectReq->mFamily;
    handOver(SdlUDPConnection::create(connectionSetup(peer, local, family, 17)), family);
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
