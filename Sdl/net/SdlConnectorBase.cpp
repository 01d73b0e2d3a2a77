#include "Sdl/net/SdlConnectorBase.h"

#include "Sdl/net/SdlNetNumbers.h"

#include <arpa/inet.h>
#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Sdl/net/SdlNetworkService.h"

SdlConnectTimerType SdlConnectTimer::myType;

namespace {
SdlNetworkService* net() { return SdlNetworkService::instance(); }
const SdlSignalTagBase& tag() { return SdlSystemLog::getCurSignalTag(); }

bool numeric(const std::string& text, int family)
{
    unsigned char probe[sizeof(in6_addr)];
    return inet_pton(family == kSdlFamilyIPv6 ? AF_INET6 : AF_INET, text.c_str(), probe) == 1;
}
}  // namespace

SdlConnectorBase::SdlConnectorBase(const SdlProcessType& type, const SdlProcessId& parent, const SdlProcessId& owner)
    : SdlNetworkBase(type, parent), mOwnerPid(owner)
{
}

SdlConnectorBase::~SdlConnectorBase()
{
    delete mSdlConnectReq;
    if (mSocketHandle != -1) close(mSocketHandle);
}

void SdlConnectorBase::connecting_SdlConnectReq(SdlSignal& s)
{
    delete mSdlConnectReq;
    mSdlConnectReq = static_cast<SdlConnectReq*>(s.createCopy());
    const SdlConnectReq& req = *mSdlConnectReq;
    mProtocol = req.mProtocol;
    std::string peer = req.peerAddress.str();
    mFamily = mProtocol == kSdlProtocolUDP ? req.mFamily
                                         : (peer.find(':') != std::string::npos ? kSdlFamilyIPv6 : kSdlFamilyIPv4);
    if (req.mTimeout != 0) startTimer(mTimer, static_cast<long>(req.mTimeout));
    if (mProtocol == kSdlProtocolUDP) return connect(ACE_INET_Addr());
    if (numeric(peer, mFamily)) {
        ACE_INET_Addr addr;
        if (addr.set(static_cast<u_short>(req.peerPort), peer.c_str(), 1, mFamily == kSdlFamilyIPv6 ? AF_INET6 : AF_INET) != 0)
            return connectionError("Check remote address.");
        if (addr.is_any()) return connectionError("Outgoing TCP connections must provide a unique IP address.");
        return connect(addr);
    }
    SdlGetHostByNameReq q;
    q.appCorr = static_cast<uint32_t>(mFamily);
    q.hostname = req.peerAddress;
    q.mFamily = kSdlFamilyIPv4;
    q.mProtocol = 0;
    output(q, SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), kResolverServiceNumber, 1));
    nextState(resolving());
}

void SdlConnectorBase::resolving_SdlGetHostByNameErr(SdlSignal&) { connectionError("Unable to resolve hostname."); }

void SdlConnectorBase::resolving_SdlGetHostByNameRsp(SdlSignal& s)
{
    const SdlGetHostByNameRsp& rsp = static_cast<const SdlGetHostByNameRsp&>(s);
    // An empty answer is as unusable as one that is not a dotted address.
    std::string first = rsp.hostaddrs.empty() ? std::string() : rsp.hostaddrs.front().str();
    in_addr probe;
    if (first.empty() || inet_pton(AF_INET, first.c_str(), &probe) != 1)
        return connectionError("Unable to correctly resolve hostname.");
    ACE_INET_Addr addr;
    if (addr.set(static_cast<u_short>(mSdlConnectReq->peerPort), first.c_str(), 1, AF_INET) != 0)
        return connectionError("Check remote address returned by resolver.");
    nextState(connecting());
    connect(addr);
}

bool SdlConnectorBase::prepareConnection(const ACE_INET_Addr& local)
{
    int family = mFamily == kSdlFamilyIPv6 ? AF_INET6 : AF_INET;
    mSocketHandle = mProtocol == 6 ? tcpsocket(family, mErrno, "connector") : udpsocket(family, mErrno, "connector");
    if (mSocketHandle < 0) {
        mSocketHandle = -1;
        return false;
    }
    if (setReuseAddr(mSocketHandle, mErrno, "connector") != 0) return false;
    int rc = mProtocol == 6 ? tcpbind(mSocketHandle, local, mErrno) : udpbind(mSocketHandle, local, mErrno);
    if (rc != 0) return false;
    if (mProtocol == 6 && setTcpNoDelay(mSocketHandle, mSdlConnectReq->tcpNoDelay, mErrno, false) != 0) return false;
    setTos(mSocketHandle, mSdlConnectReq->tos, local, mErrno, false);
    return true;
}

void SdlConnectorBase::connect(const ACE_INET_Addr& peer)
{
    std::string localText = mSdlConnectReq->localAddress.str();
    if (localText.empty()) localText = mFamily == kSdlFamilyIPv6 ? "::" : "0.0.0.0";
    if (!numeric(localText, mFamily))
        return connectionError("Do not support address resolution. Local address must be a dotted address.");
    ACE_INET_Addr local;
    if (local.set(static_cast<u_short>(mSdlConnectReq->localPort), localText.c_str(), 1,
                  mFamily == kSdlFamilyIPv6 ? AF_INET6 : AF_INET) != 0)
        return connectionError("Check local address.");
    if (!prepareConnection(local)) return connectionError("prepareConnection failed...");
    if (!net() || !net()->asyncOpen(mSocketHandle, processId(), tag(), mProtocol,
                                    "SdlConnectorBase::connecting_SdlConnectReq"))
        return connectionError("asyncOpen failed...");
    if (!net()->asyncConnectRequest(mSocketHandle, processId(), tag(), peer))
        return connectionError("asyncConnectRequest failed...");
}

void SdlConnectorBase::handleConnectComplete(int)
{
    SdlProcessGuard g(*this);
    netEventTrace("SdlConnectorBase::handleConnectComplete");
    if (mSdlConnectReq && mSdlConnectReq->mTimeout) stopTimer(mTimer);
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(mSocketHandle, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) {
        netErrorTrace("getsockopt() failed error: %d", errno);
        return connectionError(nullptr);
    }
    ACE_INET_Addr local, peer;
    if (getLocalAddress(mSocketHandle, mFamily, local, mErrno, "connector") != 0) return connectionError(nullptr);
    if (mProtocol == 6 && getPeerAddress(mSocketHandle, mFamily, peer, mErrno, "connector") != 0)
        return connectionError(nullptr);
    if (mProtocol == 6) setKeepAlive(mSocketHandle, mSdlConnectReq->mTCPKeepalive, mErrno, false);
    createConnection(peer, local);
    mSocketHandle = -1;
    mOwnerPid = SdlProcessId();
    stopProcess(true);
}

SdlConnectionSetup SdlConnectorBase::connectionSetup(const ACE_INET_Addr& peer, const ACE_INET_Addr& local, int family,
                                                     int protocol)
{
    SdlConnectionSetup setup(processId(), mOwnerPid, mSocketHandle, peer, local);
    setup.appCorr = mSdlConnectReq->appCorr;
    setup.protocolName = mSdlConnectReq->protocolName;
    setup.family = family;
    setup.protocol = protocol;
    return setup;
}

bool SdlConnectorBase::handOver(const SdlProcessId& c, int family)
{
    if (!c.isNull()) {
        output(*mSdlConnectReq, c);
        return true;
    }
    if (mSocketHandle != -1) close(mSocketHandle);
    mSocketHandle = -1;
    SdlConnectErrRsp err(*mSdlConnectReq, family, 0, 0, nullptr);
    output(err, mOwnerPid);
    return false;
}

void SdlConnectorBase::connectionError(const char* text, int err)
{
    if (text) netErrorTrace("%s", text);
    netErrorTrace("SdlConnectorBase::connectionError");
    if (mSdlConnectReq && mSdlConnectReq->mTimeout) stopTimer(mTimer);
    if (mSocketHandle != -1) {
        if (net()) net()->asyncClose(mSocketHandle, processId(), tag());
        close(mSocketHandle);
        mSocketHandle = -1;
    }
    if (!mOwnerPid.isNull() && mSdlConnectReq) {
        SdlConnectErrRsp rsp(*mSdlConnectReq, mFamily, err, 0, nullptr);
        output(rsp, mOwnerPid);
        mOwnerPid = SdlProcessId();
    }
    stopProcess(true);
}

void SdlConnectorBase::connecting_SdlConnectTimer(SdlSignal&)
{
    netEventTrace("SdlConnectorBase::connecting_SdlConnectTimer");
    connectionError(nullptr, ETIMEDOUT);
}
