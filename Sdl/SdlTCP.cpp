#include "Sdl/SdlTCP.h"

#include <unistd.h>

#include "Sdl/SdlNetworkService.h"

namespace {
// Registered at program start so the router knows the numbers.
const bool gTypesRegistered = (SdlTCPService::myType(), SdlTCPListener::myType(), SdlTCPConnector::myType(),
                               SdlTCPConnection::myType(), true);
}  // namespace

// ---- listener ----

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

SdlTCPConnection::SdlTCPConnection(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                   const SdlStringBuffer& peerAddress, unsigned peerPort,
                                   const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                   const SdlStringBuffer& protocolName, int family, int protocol,
                                   const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                   unsigned dataRateAllowed)
    : SdlSocketProcessT(parent, owner, handle, peerAddress, peerPort, localAddress, localPort, appCorr, protocolName,
                        myType(), family, protocol, dosMap, dataRateInterval, dataRateAllowed)
{
    mStartCaller = "SdlTCPConnection::StartTransition";
}
