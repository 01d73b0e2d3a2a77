#include "Sdl/SdlConnectionBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Sdl/SdlNetTrace.h"
#include "Sdl/SdlNetworkService.h"
#include "Sdl/SdlSocketProtocol.h"

namespace {
SdlNetworkService* net() { return SdlNetworkService::instance(); }
const SdlSignalTagBase& tag() { return SdlSystemLog::getCurSignalTag(); }
}  // namespace

const SdlState& SdlConnectionBase::initing()
{
    static SdlState s("initing");
    return s;
}
const SdlState& SdlConnectionBase::wfConnAck()
{
    static SdlState s("wfConnAck");
    return s;
}
const SdlState& SdlConnectionBase::active()
{
    static SdlState s("active");
    return s;
}
const SdlState& SdlConnectionBase::closing()
{
    static SdlState s("closing");
    return s;
}
const SdlState& SdlConnectionBase::wfCloseAck()
{
    static SdlState s("wfCloseAck");
    return s;
}

SdlConnectionBase::SdlConnectionBase(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                     const SdlStringBuffer& peerAddress, unsigned peerPort,
                                     const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                                     const SdlStringBuffer& protocolName, const SdlProcessType& type, int family,
                                     int protocol, const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                                     unsigned dataRateAllowed, const char* data, int len)
    : SdlSocket(protocolName, parent, type), mFamily(family), mProtocol(protocol), mHandle(handle)
{
    mPeerIPAddress = peerAddress;
    mPeerPort = peerPort;
    mLocalIPAddress = localAddress;
    mLocalPort = localPort;
    mAppCorr = appCorr;
    mOwnerPid = owner;
    mPeerAddr.set(static_cast<u_short>(peerPort), peerAddress.c_str(), 1, family == 10 ? AF_INET6 : AF_INET);
    if (dosMap) mDoSConnectionsMap = *dosMap;
    if (dataRateInterval && dataRateAllowed)
        mDataRateLimitMap.createDoSData(processId(), dataRateInterval, dataRateAllowed, false, 0);
    if (data && len > 0) mRxBuf.modifyDataBlock(len, data);
}

SdlConnectionBase::~SdlConnectionBase()
{
    if (mSendfileFD >= 0) close(mSendfileFD);
    if (mHandle != -1) close(mHandle);
}

void SdlConnectionBase::StartTransition(SdlSignal&)
{
    if (!net() || !net()->asyncOpen(mHandle, processId(), tag(), mProtocol, mStartCaller)) stopProcess(true);
    nextState(initing());
}

void SdlConnectionBase::initing_SdlConnectionInd(SdlSignal& s)
{
    output(s, mOwnerPid);
    nextState(wfConnAck());
}

void SdlConnectionBase::initing_SdlConnectionErrInd(SdlSignal& s)
{
    output(s, mOwnerPid);
    closeStream();
    stopProcess(true);
}

void SdlConnectionBase::initing_SdlConnectReq(SdlSignal& s)
{
    SdlConnectReq& req = static_cast<SdlConnectReq&>(s);
    if (req.mDataRateInterval && req.mDataRateAllowed)
        mDataRateLimitMap.createDoSData(processId(), req.mDataRateInterval, req.mDataRateAllowed, false, 0);
    outputSdlConnectionRsp();
    nextState(active());
    doStart();
}

void SdlConnectionBase::outputSdlConnectionRsp()
{
    SdlConnectRsp rsp;
    rsp.peerIPAddress = mPeerIPAddress;
    rsp.peerPort = mPeerPort;
    rsp.localIPAddress = mLocalIPAddress;
    rsp.localPort = mLocalPort;
    rsp.appCorr = mAppCorr;
    rsp.mFamily = mFamily;
    output(rsp, mOwnerPid);
}

void SdlConnectionBase::doStart()
{
    // A connection whose protocol name no factory knows cannot carry data: it closes.
    if (!mSdlSocketProtocol) {
        initiateClose(0);
        return;
    }
    if (mRxBuf.empty()) {
        mSdlSocketProtocol->start();
        return;
    }
    unsigned len = mFamily == 2 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    mSdlSocketProtocol->start(mRxBuf.data(), mRxBuf.length(), static_cast<const sockaddr_storage*>(mPeerAddr.get_addr()), len);
}

void SdlConnectionBase::wfConnAck_SdlConnectionAck(SdlSignal& s)
{
    SdlConnectionAck& ack = static_cast<SdlConnectionAck&>(s);
    mAppCorr = ack.appCorr;
    if (ack.mDoSIgnore) mDoSConnectionsMap.ignoreAddr(mPeerIPAddress.c_str(), mFamily);
    nextState(active());
    doStart();
}

void SdlConnectionBase::wfConnAck_SdlConnectionRej(SdlSignal&)
{
    closeStream();
    stopProcess(true);
    nextState(closing());
}

void SdlConnectionBase::active_SdlReadReq(SdlSignal& s)
{
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleReadReq(static_cast<SdlReadReq&>(s));
}

void SdlConnectionBase::active_SdlWriteReq(SdlSignal& s)
{
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleWriteReq(static_cast<SdlWriteReq&>(s));
}

void SdlConnectionBase::active_SdlSendfileReq(SdlSignal& s)
{
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleSendfileReq(static_cast<SdlSendfileReq&>(s));
}

void SdlConnectionBase::active_SdlCloseReq(SdlSignal& s)
{
    SdlCloseRsp rsp;
    rsp.appCorr = mAppCorr;
    output(rsp, s.mSenderPid);
    if (s.mSenderPid != mOwnerPid) {
        SdlCloseInd ind;
        ind.appCorr = mAppCorr;
        output(ind, mOwnerPid);
        nextState(wfCloseAck());
    } else {
        nextState(closing());
    }
    initiateClose(0);
}

void SdlConnectionBase::active_SdlReassociateReq(SdlSignal& s)
{
    if (s.mSenderPid != mOwnerPid) return;
    SdlReassociateReq& req = static_cast<SdlReassociateReq&>(s);
    SdlReassociateRsp rsp;
    rsp.origOwnerPid = mOwnerPid;
    rsp.newOwnerPid = req.newHandlePID;
    output(rsp, mOwnerPid);
    mOwnerPid = req.newHandlePID;
    SdlReassociateInd ind;
    ind.peerIPAddress = mPeerIPAddress;
    ind.peerPort = mPeerPort;
    ind.localIPAddress = mLocalIPAddress;
    ind.localPort = mLocalPort;
    ind.appCorr = mAppCorr;
    ind.mFamily = mFamily;
    output(ind, mOwnerPid);
}

void SdlConnectionBase::active_SdlReassociateAck(SdlSignal& s)
{
    SdlReassociateAck& ack = static_cast<SdlReassociateAck&>(s);
    if (ack.mModifyAppCorr) mAppCorr = ack.appCorr;
}

void SdlConnectionBase::wfCloseAck_SdlCloseAck(SdlSignal&) { stopProcess(true); }

bool SdlConnectionBase::initiateRead(int numBytes, bool allowPartialRead, int maxBytes)
{
    if (numBytes > maxBytes || numBytes < 0) {
        mReadInProgress = false;
        initiateClose(0);
        return false;
    }
    if (mReadInProgress) return false;
    mReadInProgress = true;
    return readIt(numBytes, allowPartialRead);
}

bool SdlConnectionBase::initiateWrite(const char* data, int len)
{
    if (mWriteInProgress) return false;
    mWriteInProgress = true;
    // A write the service refused is not in progress: later writes must not stall.
    if (!writeIt(data, len)) mWriteInProgress = false;
    return mWriteInProgress;
}

bool SdlConnectionBase::initiateWrite(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen)
{
    if (mWriteInProgress) return false;
    mWriteInProgress = true;
    if (!writeIt(data, len, addr, addrLen)) mWriteInProgress = false;
    return mWriteInProgress;
}

bool SdlConnectionBase::initiateSendfile(const char* path, int& err, unsigned offset)
{
    err = 0;
    if (mWriteInProgress) return false;
    mSendfileFD = open(path, O_RDONLY | O_CLOEXEC);
    if (mSendfileFD < 0) {
        err = errno;
        SdlNetTrace::netError(processId(), "initiateSendfile: Unable to open file");
        return false;
    }
    struct stat st;
    if (fstat(mSendfileFD, &st) != 0) {
        err = errno;
        close(mSendfileFD);
        mSendfileFD = -1;
        SdlNetTrace::netError(processId(), "initiateSendfile: Unable to stat file");
        return false;
    }
    mWriteInProgress = true;
    mSendfileSize = static_cast<size_t>(st.st_size);
    mSendfileOffset = offset;
    return sendIt();
}

bool SdlConnectionBase::readIt(int numBytes, bool allowPartialRead)
{
    if (net()) net()->asyncReadRequest(mHandle, processId(), tag(), numBytes, allowPartialRead);
    return true;
}

bool SdlConnectionBase::writeIt(const char* data, int len)
{
    return net() && net()->asyncWriteRequest(mHandle, processId(), tag(), data, len);
}

bool SdlConnectionBase::writeIt(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen)
{
    return net() && net()->asyncWriteRequest(mHandle, processId(), tag(), data, len, addr, addrLen);
}

bool SdlConnectionBase::sendIt()
{
    if (net()) net()->asyncSendfileRequest(mHandle, processId(), tag(), mSendfileFD, mSendfileSize, mSendfileOffset);
    return true;
}

void SdlConnectionBase::closeStream()
{
    if (mStreamClosed) return;
    mStreamClosed = true;
    if (mSdlSocketProtocol) mSdlSocketProtocol->stop();
    if (net()) net()->asyncClose(mHandle, processId(), tag());
    mDoSConnectionsMap.removeAddr(mPeerIPAddress.c_str(), mFamily);
}

void SdlConnectionBase::initiateClose(int err)
{
    closeStream();
    if (currentState() != active()) return;
    nextState(wfCloseAck());
    SdlCloseInd ind;
    ind.appCorr = mAppCorr;
    ind.mErrno = err;
    output(ind, mOwnerPid);
}

void SdlConnectionBase::handleWriteComplete(int)
{
    SdlProcessGuard g(*this);
    if (currentState() != active() || !mWriteInProgress) return;
    mWriteInProgress = false;
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleWriteComplete();
}

void SdlConnectionBase::handleSendfileComplete(int fd)
{
    SdlProcessGuard g(*this);
    if (mSendfileFD >= 0) close(mSendfileFD);
    mSendfileFD = -1;
    handleWriteComplete(fd);
}

void SdlConnectionBase::handleReadComplete(int, const char* data, int len)
{
    SdlProcessGuard g(*this);
    if (currentState() != active() || !mReadInProgress) return;
    if (!mDataRateLimitMap.checkAddr(mPeerAddr, static_cast<unsigned>(len), nullptr)) {
        nextState(closing());
        initiateClose(0);
        SdlDoSInd ind(mAppCorr, mPeerIPAddress);
        output(ind, mOwnerPid);
        return;
    }
    mReadInProgress = false;
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleReadComplete(data, len);
}

void SdlConnectionBase::handleReadComplete(int, const char* data, int len, const sockaddr_storage* addr,
                                           unsigned addrLen)
{
    SdlProcessGuard g(*this);
    if (currentState() != active() || !mReadInProgress) return;
    mPeerAddr.set_addr(const_cast<sockaddr_storage*>(addr), static_cast<int>(addrLen));
    mReadInProgress = false;
    if (mDataRateLimitMap.checkAddr(mPeerAddr, nullptr)) {
        if (mSdlSocketProtocol) mSdlSocketProtocol->handleReadComplete(data, len, addr, addrLen);
        return;
    }
    SdlDoSInd ind(mAppCorr, SdlStringBuffer(SdlNetworkServiceSigs::addrText(mPeerAddr)));
    output(ind, mOwnerPid);
    if (mSdlSocketProtocol) mSdlSocketProtocol->start();
}

void SdlConnectionBase::handleCloseComplete(int, int err)
{
    initiateClose(err);
    if (currentState() == closing()) stopProcess(true);
}
