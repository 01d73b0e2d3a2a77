/*
 * Runs one socket connection as a process that opens its stream, waits for the owner's answer or
 * request, carries data while active, and then closes. Owner signals and the network service's
 * completions are passed to the socket protocol, which gets its reads and writes started through
 * the initiate methods, with one mark each for a read and a write in progress. A close first lets
 * queued frames drain where it may, then closes the stream once and tells the owner if it has not
 * been told. The destructor closes the descriptor after stopping the protocol.
 */
#include "Sdl/net/SdlConnectionBase.h"

#include "Sdl/net/SdlNetNumbers.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlSocketProtocol.h"

SdlLastWriteTimerType SdlLastWriteTimer::myType;
SdlCloseDrainTimerType SdlCloseDrainTimer::myType;
SdlSignalTypeT<SdlProtocolWakeup> SdlProtocolWakeup::myType("SdlProtocolWakeup");

namespace {
// Null when there is no service instance, so each use tests it first.
SdlNetworkService* net() { return SdlNetworkService::instance(); }
const SdlSignalTagBase& tag() { return SdlSystemLog::getCurSignalTag(); }

// Both ends of the connection and its correlator, as the owner hears them.
template <class S>
void fillEnds(S& s, const SdlConnectionBase& c)
{
    // An accepted stream's own address is asked of its socket first (learnLocalAddress).
    s.peerIPAddress = c.mPeerIPAddress;
    s.peerPort = c.mPeerPort;
    s.localIPAddress = c.mLocalIPAddress;
    s.localPort = c.mLocalPort;
    s.appCorr = c.mAppCorr;
    s.mFamily = c.mFamily;
}
}  // namespace

SdlConnectionSetup::SdlConnectionSetup(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                                       const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
    : parent(parent),
      owner(owner),
      handle(handle),
      peerAddress(SdlNetworkServiceSigs::addrText(peer)),
      peerPort(peer.get_port_number()),
      localAddress(SdlNetworkServiceSigs::addrText(local)),
      localPort(local.get_port_number())
{
}

void SdlConnectionSetup::fillIndication(SdlConnectionInd& ind) const
{
    ind.peerIPAddress = peerAddress;
    ind.peerPort = peerPort;
    ind.localPort = localPort;
    ind.listenPID = parent;
    ind.listenIPAddress = listenAddress;
    ind.listenPort = listenPort;
    ind.listenAppCorr = listenAppCorr;
    ind.mFamily = family;
    ind.mProtocol = protocol;
}

SdlConnectionBase::SdlConnectionBase(const SdlProcessType& type, const SdlConnectionSetup& setup)
    : SdlSocket(setup.protocolName, setup.parent, type),
      mFamily(setup.family),
      mProtocol(setup.protocol),
      mHandle(setup.handle)
{
    mPeerIPAddress = setup.peerAddress;
    mPeerPort = setup.peerPort;
    mLocalIPAddress = setup.localAddress;
    mLocalPort = setup.localPort;
    mLocalAddressLater = setup.localAddressLater;
    mAppCorr = setup.appCorr;
    mOwnerPid = setup.owner;
    // The 1 has the port converted to network byte order.
    mPeerAddr.set(static_cast<u_short>(setup.peerPort), setup.peerAddress.c_str(), 1,
                  setup.family == kSdlFamilyIPv6 ? AF_INET6 : AF_INET);
    if (setup.dosMap) mDoSConnectionsMap = *setup.dosMap;
    // Zero in either number means no rate limit is set up.
    if (setup.dataRateInterval && setup.dataRateAllowed)
        mDataRateLimitMap.createDoSData(processId(), setup.dataRateInterval, setup.dataRateAllowed, false, 0);
    // Bytes that came with the setup wait in mRxBuf until doStart gives them to the protocol.
    if (setup.data && setup.len > 0) mRxBuf.modifyDataBlock(setup.len, setup.data);
    // Filled in now, while the setup is at hand; StartTransition sends it once the stream is open.
    if (setup.announces) {
        mAnnouncement = std::make_unique<SdlConnectionInd>();
        setup.fillIndication(*mAnnouncement);
    }
}

SdlConnectionBase::~SdlConnectionBase()
{
    // Still open here when no completion came for a file being sent.
    if (mSendfileFD >= 0) close(mSendfileFD);
    // No writer of the protocol may use the descriptor once it is closed.
    if (mSdlSocketProtocol) mSdlSocketProtocol->stop();
    if (mHandle != -1) close(mHandle);
}

bool SdlConnectionBase::openStream()
{
    // The trace names the process type: no text is made for every accept.
    return net() && net()->asyncOpen(mHandle, processId(), tag(), mProtocol, getMyType()->sdlProcessName);
}

void SdlConnectionBase::StartTransition(SdlSignal&)
{
    nextState(initing());
    if (!openStream()) {
        stopProcess(true);
        return;
    }
    if (mSdlSocketProtocol) mSdlSocketProtocol->opened();
    // Without an announcement of its own the process stays in initing until a connection
    // indication, an error or a connect request arrives.
    if (!mAnnouncement) return;
    outputOwned(std::move(mAnnouncement), mOwnerPid, kLowPriority);
    nextState(wfConnAck());
}

// Behind the frames of connections the owner has taken: under a flood of
// newcomers, those already connected (a login half done) go first. The
// connection reads nothing before the owner's answer, so no frame of its
// own can pass it.
void SdlConnectionBase::initing_SdlConnectionInd(SdlSignal& s)
{
    lowPriorityOutput(s, mOwnerPid);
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
    // The answer goes out before doStart, so the owner hears it ahead of anything the protocol's
    // start brings about. The state must be active by then too: doStart may close at once, and
    // initiateClose tells the owner only in that state.
    outputSdlConnectionRsp();
    nextState(active());
    doStart();
}

void SdlConnectionBase::outputSdlConnectionRsp()
{
    SdlConnectRsp rsp;
    outputConnectRsp(rsp);
}

void SdlConnectionBase::learnLocalAddress()
{
    // The exchange clears the mark whatever follows, so the socket is asked at most once; if that
    // fails, the address from the setup stays.
    if (!std::exchange(mLocalAddressLater, false) || mHandle < 0) return;
    sockaddr_storage own{};
    socklen_t len = sizeof own;
    if (getsockname(mHandle, reinterpret_cast<sockaddr*>(&own), &len) != 0) return;
    ACE_INET_Addr local;
    local.set_addr(&own, static_cast<int>(len));
    mLocalIPAddress = SdlNetworkServiceSigs::addrText(local);
}

void SdlConnectionBase::outputConnectRsp(SdlConnectRsp& rsp)
{
    learnLocalAddress();
    fillEnds(rsp, *this);
    output(rsp, mOwnerPid);
}

// Called once the state is active. Bytes that came with the setup are handed over along with the
// peer's address, as if they had just been read.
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
    // The protocol gets a generic sockaddr_storage, so the length has to match the family: on
    // Linux 16 bytes for IPv4 and 28 for IPv6.
    unsigned len = mFamily == 2 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    mSdlSocketProtocol->start(mRxBuf.data(), mRxBuf.length(), static_cast<const sockaddr_storage*>(mPeerAddr.get_addr()), len);
}

void SdlConnectionBase::wfConnAck_SdlConnectionAck(SdlSignal& s)
{
    SdlConnectionAck& ack = static_cast<SdlConnectionAck&>(s);
    // The owner's correlator is taken before doStart, so that a close during the start already
    // carries it.
    mAppCorr = ack.appCorr;
    mClosesUnanswered = ack.mClosesUnanswered;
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
    // A close is waiting for what was asked before it; nothing more is taken.
    if (mDraining) return;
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
    // The owner hears of a close it did not ask for. Either branch leaves the active state, so the
    // initiateClose below does not send a second SdlCloseInd.
    if (s.mSenderPid != mOwnerPid) {
        tellOwnerOfClose(0);
    } else {
        nextState(closing());
    }
    initiateClose(0);
}

void SdlConnectionBase::active_SdlReassociateReq(SdlSignal& s)
{
    // Only the present owner can hand the connection on; a request from another process gets no
    // answer.
    if (s.mSenderPid != mOwnerPid) return;
    SdlReassociateInd ind;
    learnLocalAddress();
    fillEnds(ind, *this);
    sdlReassociate(*this, mOwnerPid, static_cast<const SdlReassociateReq&>(s), ind);
}

void SdlConnectionBase::active_SdlReassociateAck(SdlSignal& s)
{
    SdlReassociateAck& ack = static_cast<SdlReassociateAck&>(s);
    if (ack.mModifyAppCorr) mAppCorr = ack.appCorr;
}

void SdlConnectionBase::wfCloseAck_SdlCloseAck(SdlSignal&)
{
    // The descriptor is still the network service's: the process ends once
    // the stream is closed.
    if (mDraining) {
        nextState(closing());
        return;
    }
    stopProcess(true);
}

// A size outside 0 to maxBytes closes the connection: with maxBytes 65536, a request for 70000 is
// never started. While a read is in progress, a further valid request changes nothing and returns
// false.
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

// True means a write is now in progress, and no other starts until handleWriteComplete clears the
// mark. False means this call started none, because one was running or the service refused it.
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

bool SdlConnectionBase::initiateWritev(SdlWriteChunks& chunks)
{
    if (mWriteInProgress) return false;
    mWriteInProgress = true;
    if (!writevIt(chunks)) mWriteInProgress = false;
    return mWriteInProgress;
}

bool SdlConnectionBase::writevIt(SdlWriteChunks& chunks)
{
    // Off TCP, separate writes would become separate datagrams, so the chunks are joined and go
    // out as one.
    if (mProtocol != kSdlProtocolTCP) return writeJoined(chunks);
    return net() && net()->asyncWritevRequest(mHandle, processId(), tag(), chunks);
}

bool SdlConnectionBase::writeJoined(SdlWriteChunks& chunks)
{
    const std::string joined = joinChunks(chunks);
    if (!writeIt(joined.data(), static_cast<int>(joined.size()))) return false;
    // Emptied only after the write was accepted; on a refusal the caller still has its chunks.
    chunks.clear();
    return true;
}

// Frames asked for while the service has signals queued go out together once
// they are handled (or a run of them is); a close meanwhile waits for them.
bool SdlConnectionBase::flushLater()
{
    if (!net()) return false;
    net()->flushLater(processId());
    return true;
}

void SdlConnectionBase::handleFlush()
{
    SdlProcessGuard g(*this);
    // A drain can outlast the active state: after the owner's SdlCloseReq the state is closing
    // while frames still wait, and they must go out all the same.
    if ((currentState() == active() || mDraining) && mSdlSocketProtocol) mSdlSocketProtocol->flush();
    noteIfDrained();
}

// False with err 0 means a write is already in progress; false with err set means the file could
// not be opened or examined. The write mark is set only after both steps succeed, so a bad path
// does not block later writes.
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
        // Saved first, since close and the trace may change errno.
        err = errno;
        close(mSendfileFD);
        mSendfileFD = -1;
        SdlNetTrace::netError(processId(), "initiateSendfile: Unable to stat file");
        return false;
    }
    mWriteInProgress = true;
    // This is the size of the whole file, not of what remains after the offset.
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
    // Several paths lead here; the mark lets the stream be released, and the peer's address
    // removed from the map, only once.
    if (mStreamClosed) return;
    // Frames waiting for a flush are tried now, as a write asked before the close.
    if (mSdlSocketProtocol) mSdlSocketProtocol->flush();
    mStreamClosed = true;
    // The protocol stops before the stream is released, so it starts nothing more on a descriptor
    // that is being given up.
    if (mSdlSocketProtocol) mSdlSocketProtocol->stop();
    releaseStream();
    mDoSConnectionsMap.removeAddr(mPeerIPAddress.c_str(), mFamily);
}

void SdlConnectionBase::releaseStream()
{
    if (net()) net()->asyncClose(mHandle, processId(), tag());
}

// Bytes can wait in three places: in the write in progress, below this class, and in the protocol.
// The drain ends only when all three are empty; with no drain running the call does nothing.
void SdlConnectionBase::noteIfDrained()
{
    if (mDraining && !mWriteInProgress && !bytesHeldBelow() && !(mSdlSocketProtocol && mSdlSocketProtocol->hasUnsent()))
        endDrain();
}

void SdlConnectionBase::closeAfterLastWrite(int err, long limitMs)
{
    // Only the first call in the active state counts; a later one changes neither the limit nor
    // the error that will be reported.
    if (mLastWriteTimed || currentState() != active()) return;
    mLastWriteTimed = true;
    mLastWriteErr = err;
    SdlLastWriteTimer timer;
    // A limit of zero or less becomes 1, so the close still comes through the timer and not inside
    // this call.
    startTimer(timer, limitMs > 0 ? limitMs : 1);
}

void SdlConnectionBase::active_SdlLastWriteTimer(SdlSignal&)
{
    // An expiry that was already queued when initiateClose stopped the timer is ignored.
    if (!mLastWriteTimed) return;
    // The peer has had its time, so initiateClose must not start a drain with a further limit.
    mMayDrain = false;
    SdlNetTrace::netErrorf(processId(), "peer %s:%u took nothing more within the close's time limit: closing",
                           mPeerIPAddress.c_str(), mPeerPort);
    initiateClose(mLastWriteErr);
}

void SdlConnectionBase::active_SdlProtocolWakeup(SdlSignal&)
{
    if (mSdlSocketProtocol) mSdlSocketProtocol->wakeup();
}

// True means the close is put off: the caller returns, and endDrain calls initiateClose again
// later. False means there is nothing to wait for, or waiting is no longer allowed, and the close
// goes on now.
bool SdlConnectionBase::waitForQueuedFrames(int err)
{
    // A second close during a drain joins the first, whose error is the one kept.
    if (mDraining) return true;
    if (!mMayDrain || mStreamClosed || !mSdlSocketProtocol) return false;
    if (!mWriteInProgress && !bytesHeldBelow() && !mSdlSocketProtocol->hasUnsent()) return false;
    // Set before the flush, so that noteIfDrained below can see the drain and end it.
    mDraining = true;
    mDrainErr = err;
    mSdlSocketProtocol->readingEnds();
    SdlCloseDrainTimer timer;
    startTimer(timer, kCloseDrainLimitMs);
    // Frames waiting behind no write go out now; a socket that took them all
    // at once has nothing left to wait for.
    if (!mWriteInProgress) mSdlSocketProtocol->flush();
    // This may run the whole close through endDrain before returning. The answer is still true, so
    // the outer initiateClose does not go through the same steps again.
    noteIfDrained();
    return true;
}

void SdlConnectionBase::endDrain()
{
    if (!mDraining) return;
    mDraining = false;
    // Without this the initiateClose below could start another drain if frames were still unsent
    // at the time limit.
    mMayDrain = false;
    SdlCloseDrainTimer timer;
    stopTimer(timer);
    initiateClose(mDrainErr);
}

void SdlConnectionBase::star_SdlCloseDrainTimer(SdlSignal&)
{
    if (!mDraining) return;
    SdlNetTrace::netErrorf(processId(), "peer %s:%u took nothing more within the close's time limit: closing",
                           mPeerIPAddress.c_str(), mPeerPort);
    endDrain();
}

void SdlConnectionBase::initiateClose(int err)
{
    if (mSdlSocketProtocol) mSdlSocketProtocol->closing();
    // Stopped even when the close now turns into a drain, which has a timer of its own.
    if (mLastWriteTimed) {
        mLastWriteTimed = false;
        SdlLastWriteTimer timer;
        stopTimer(timer);
    }
    if (waitForQueuedFrames(err)) return;
    closeStream();
    // In any other state the owner has already been told, asked for the close itself, or is told
    // in another way, as with SdlDoSInd.
    if (currentState() != active()) return;
    tellOwnerOfClose(err);
}

void SdlConnectionBase::tellOwnerOfClose(int err)
{
    SdlCloseInd ind;
    ind.appCorr = mAppCorr;
    ind.mErrno = err;
    // An owner that answers no close hears of it once the connection has
    // ended: the process goes as soon as its stream is closed.
    ind.mFinished = mClosesUnanswered;
    // Leaving the active state here keeps a later initiateClose from telling the owner twice. With
    // mClosesUnanswered no answer is awaited, and handleCloseComplete ends the process; otherwise
    // it waits for SdlCloseAck.
    nextState(mClosesUnanswered ? closing() : wfCloseAck());
    output(ind, mOwnerPid);
}

void SdlConnectionBase::handleWriteComplete(int)
{
    SdlProcessGuard g(*this);
    // A completion is dropped when no write is marked, or when the connection is neither active
    // nor draining.
    if (!mWriteInProgress || (currentState() != active() && !mDraining)) return;
    // Cleared before the protocol is told, so that it can start its next write from within the
    // call.
    mWriteInProgress = false;
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleWriteComplete();
    noteIfDrained();
}

void SdlConnectionBase::handleSendfileComplete(int fd)
{
    SdlProcessGuard g(*this);
    if (mSendfileFD >= 0) close(mSendfileFD);
    // Reset so that the destructor does not close a number the system may have given to another
    // file since.
    mSendfileFD = -1;
    handleWriteComplete(fd);
}

void SdlConnectionBase::handleReadComplete(int, const char* data, int len)
{
    SdlProcessGuard g(*this);
    // Once a drain has begun, bytes still arriving are dropped.
    if (currentState() != active() || !mReadInProgress || mDraining) return;
    if (!mDataRateLimitMap.checkAddr(mPeerAddr, static_cast<unsigned>(len), nullptr)) {
        // Leaving the active state first keeps initiateClose from sending SdlCloseInd; the owner
        // gets SdlDoSInd instead.
        nextState(closing());
        initiateClose(0);
        SdlDoSInd ind(mAppCorr, mPeerIPAddress);
        output(ind, mOwnerPid);
        return;
    }
    // Cleared first, so the protocol can ask for its next read while it handles this one.
    mReadInProgress = false;
    if (mSdlSocketProtocol) mSdlSocketProtocol->handleReadComplete(data, len);
}

void SdlConnectionBase::handleReadComplete(int, const char* data, int len, const sockaddr_storage* addr,
                                           unsigned addrLen)
{
    SdlProcessGuard g(*this);
    if (currentState() != active() || !mReadInProgress) return;
    // Each datagram may come from another sender, so the address is replaced before the limit is
    // checked against it.
    mPeerAddr.set_addr(const_cast<sockaddr_storage*>(addr), static_cast<int>(addrLen));
    mReadInProgress = false;
    if (mDataRateLimitMap.checkAddr(mPeerAddr, nullptr)) {
        if (mSdlSocketProtocol) mSdlSocketProtocol->handleReadComplete(data, len, addr, addrLen);
        return;
    }
    // Over the limit, only this datagram is dropped: the owner is told, the connection stays
    // active, and the protocol is started again to go on reading.
    SdlDoSInd ind(mAppCorr, SdlStringBuffer(SdlNetworkServiceSigs::addrText(mPeerAddr)));
    output(ind, mOwnerPid);
    if (mSdlSocketProtocol) mSdlSocketProtocol->start();
}

void SdlConnectionBase::handleCloseComplete(int, int err)
{
    // The stream ended under the connection: nothing more can be written.
    mMayDrain = false;
    // The drain is called off before initiateClose, which would otherwise take it as still running
    // and return without closing.
    if (mDraining) {
        mDraining = false;
        SdlCloseDrainTimer timer;
        stopTimer(timer);
    }
    initiateClose(err);
    // In closing nobody's answer is awaited, so the process ends here. In wfCloseAck it stays
    // until the owner's SdlCloseAck stops it.
    if (currentState() == closing()) stopProcess(true);
}
