// One descriptor's turn: the read, write, accept or connect its readiness
// allows, and what the bytes moved mean for the operation.

#include "Sdl/net/SdlNetworkService.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlServicePacing.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"

namespace {
// Chunks one gather write hands the system at most: a flush's frames for
// each of two connections.
constexpr size_t kChunksPerCall = SdlServicePacing::kDeliveriesPerFlush / 2;
}  // namespace

// Runs under mAsyncMutex when processFd calls it. True means the operation has been completed, or
// for a listener that an accept turn was asked for; false means it still waits or the socket
// failed, which mClosing tells. After a true for a connect, s is deleted and may not be touched.
bool SdlNetworkService::completeAsyncOp(AsyncSocket& s, SdlAsyncOperation* op)
{
    // With its process gone the operation has no receiver, so nothing is transferred or posted.
    if (!SdlProcessControl::getProcessInstance(op->mPid)) {
        asyncEventDump(op->mPid, op->mFd, "Unknown process");
        return false;
    }
    switch (op->mType) {
    case SdlAsyncOperation::AsyncListen:
        // The listen operation itself stays in s.mListenOp for the next notice; what gets posted
        // is a fresh operation made from it. Its mEveryWaiting is cleared so that a later notice
        // doesn't inherit it.
        queueAcceptTurn(s, 1, op->mEveryWaiting);
        op->mEveryWaiting = false;
        return true;
    case SdlAsyncOperation::AsyncConnect: {
        s.mConnectOperation = nullptr;
        // The record goes before the operation is posted, so the connecting entry is no longer
        // found under this descriptor when the receiver acts on it.
        mAsyncSocketList.erase(s.mFd);
        delete &s;
        postAsyncOp(op);
        return true;
    }
    default:
        break;
    }
    // Readiness notices are edges: a notice can come and go while no operation
    // waits, so a stream keeps reading or writing until the operation completes
    // or the socket has nothing more to give or take.
    const bool streamRead = op->mType == SdlAsyncOperation::AsyncRead && s.mProtocol == 6;
    for (;;) {
        bool done = false;
        // Taken before the transfer, since takeTransferred moves wrPtr and the short-read test
        // needs the room that was asked for.
        const size_t room = op->mData.bufSize - (op->mData.wrPtr - op->mData.rdPtr);
        ssize_t rc = transferOnce(s, op, done);
        if (done) return true;
        if (rc < 0) {
            // Saved at once, because a later call may overwrite errno.
            int e = errno;
            if (e == EINTR) continue;
            if (streamRead && (e == EAGAIN || e == EWOULDBLOCK)) {
                // Stays false until processFd sees the next notice. A read that exactly fills its
                // room can't tell whether more waits, so only another read, ending here, finds the
                // socket empty.
                s.mMayRead = false;
                ++mEmptyReads;
            }
            failTransfer(s, op, e);
            return false;
        }
        // A stream read that got less than it asked for emptied the socket.
        if (streamRead && static_cast<size_t>(rc) < room) s.mMayRead = false;
        SdlMessageBlock& m = op->mData;
        // Zero bytes on a stream mean the peer has ended, or that sendfile found no more bytes;
        // both close with error 0. A write with nothing in mData is excepted: it goes on to
        // takeTransferred. Other sockets stay open and keep their operation.
        if (rc == 0 && !(op->mType == SdlAsyncOperation::AsyncWrite && m.wrPtr == m.rdPtr)) {
            asyncEventDump(op->mPid, op->mFd, "retVal 0");
            if (s.mProtocol == 6) {
                s.mErrno = 0;
                s.mClosing = true;
            }
            return false;
        }
        if (takeTransferred(s, op, static_cast<size_t>(rc))) return true;
    }
}

// Makes one system call and returns its result with errno intact for the caller. When done is set,
// the operation has already been posted and may not be used again.
ssize_t SdlNetworkService::transferOnce(AsyncSocket& s, SdlAsyncOperation* op, bool& done)
{
    ssize_t rc;
    SdlMessageBlock& m = op->mData;
    if (op->mType == SdlAsyncOperation::AsyncRead) {
        asyncEventDump(op->mPid, op->mFd, "sigpoll read");
        size_t room = m.bufSize - (m.wrPtr - m.rdPtr);
        if (s.mProtocol == 6) {
            rc = read(s.mFd, m.buf + m.wrPtr, room);
        } else {
            // recvfrom overwrites the length with the sender's address size, so it is reset to the
            // full room before each call.
            op->mAddrLen = sizeof op->mAddr;
            rc = recvfrom(s.mFd, m.buf + m.wrPtr, room, 0, reinterpret_cast<sockaddr*>(&op->mAddr), &op->mAddrLen);
        }
    } else if (op->mType == SdlAsyncOperation::AsyncSendfile) {
        asyncEventDump(op->mPid, op->mFd, "completeAsyncOperation - calling sendfile");
        off_t before = op->mFileOffset;
        // Never wraps below zero: size 1000 at offset 400 leaves 600, and an offset at or past the
        // size leaves 0.
        size_t left = op->mFileSize > static_cast<size_t>(before) ? op->mFileSize - static_cast<size_t>(before) : 0;
        rc = left ? sendfile(s.mFd, op->mFileFD, &op->mFileOffset, left) : 0;
        int e = errno;
        SdlNetTrace::netEventf(myId(), "sendfile(%d, %d, %ld, %zu) == %zd errno: %d", s.mFd, op->mFileFD,
                               static_cast<long>(before), op->mFileSize, rc, rc < 0 ? e : 0);
        // Tracing may change errno, which completeAsyncOp still has to read.
        errno = e;
        // An empty or already finished file completes here; without done, its rc of 0 would be
        // taken for the peer's end.
        if (left == 0) {
            s.mWriteOperation = nullptr;
            postAsyncOp(op);
            done = true;
        }
    } else if (!op->mChunks.empty()) {
        asyncEventDump(op->mPid, op->mFd, "sigpoll write");
        rc = gatherOnce(s, op);
    } else {
        asyncEventDump(op->mPid, op->mFd, "sigpoll write");
        size_t n = m.wrPtr - m.rdPtr;
        if (s.mProtocol == 6)
            rc = send(s.mFd, m.buf + m.rdPtr, n, MSG_NOSIGNAL);
        else
            rc = sendto(s.mFd, m.buf + m.rdPtr, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&op->mAddr), op->mAddrLen);
    }
    return rc;
}

// Resumes at mChunkAt, skipping the mChunkOffset bytes of that chunk already sent. Chunks beyond
// the limit go out on the caller's next round. The cast only satisfies iovec, as sendmsg doesn't
// write to the data.
ssize_t SdlNetworkService::gatherOnce(AsyncSocket& s, SdlAsyncOperation* op)
{
    iovec iov[kChunksPerCall];
    size_t n = 0;
    for (size_t i = op->mChunkAt; i < op->mChunks.size() && n < kChunksPerCall; ++i) {
        const SdlDataBuffer& c = op->mChunks[i];
        const size_t skip = i == op->mChunkAt ? op->mChunkOffset : 0;
        iov[n].iov_base = const_cast<char*>(c.data()) + skip;
        iov[n].iov_len = static_cast<size_t>(c.length()) - skip;
        ++n;
    }
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = n;
    return sendmsg(s.mFd, &msg, MSG_NOSIGNAL);
}

// Moves the chunk position on by n bytes. With chunks of 100 and 50 bytes and n = 120, the first
// is finished and the second stands at offset 20, so the next gather starts with its last 30
// bytes.
bool SdlNetworkService::takeGathered(AsyncSocket& s, SdlAsyncOperation* op, size_t n)
{
    while (n > 0 && op->mChunkAt < op->mChunks.size()) {
        const SdlDataBuffer& c = op->mChunks[op->mChunkAt];
        const size_t size = static_cast<size_t>(c.length());
        const size_t take = std::min(n, size - op->mChunkOffset);
        rawDataDump(op->mPid, s.mFd, true, c.data() + op->mChunkOffset, take);
        op->mChunkOffset += take;
        n -= take;
        if (op->mChunkOffset == size) {
            ++op->mChunkAt;
            op->mChunkOffset = 0;
        }
    }
    if (op->mChunkAt < op->mChunks.size()) return false;
    // The slot is emptied before posting, so the socket keeps no pointer to an operation handed
    // on.
    if (s.mWriteOperation == op) s.mWriteOperation = nullptr;
    postAsyncOp(op);
    return true;
}

// A full or empty socket is no failure: the operation stays for the next notice. Other errors only
// mark the socket; processFd closes it once completeAsyncOp has returned and no longer uses s.
void SdlNetworkService::failTransfer(AsyncSocket& s, SdlAsyncOperation* op, int e)
{
    if (e == EAGAIN || e == EWOULDBLOCK) return;
    if (e == EAFNOSUPPORT && s.mProtocol != 6)
        SdlNetTrace::netErrorf(myId(), "(%u,%u,%u,%u) fd: %d - WARNING: UDP dest addr may be invalid! Closing UDP socket!",
                               op->mPid.mSdlNodeId, op->mPid.mSdlAppId, op->mPid.mSdlProcessNumber,
                               op->mPid.mSdlProcessInstance, s.mFd);
    s.mErrno = e;
    s.mClosing = true;
}

bool SdlNetworkService::takeTransferred(AsyncSocket& s, SdlAsyncOperation* op, size_t n)
{
    SdlMessageBlock& m = op->mData;
    switch (op->mType) {
    case SdlAsyncOperation::AsyncRead:
        rawDataDump(op->mPid, s.mFd, false, m.buf + m.wrPtr, n);
        m.wrPtr += n;
        // The terminator isn't counted in wrPtr, so a following read overwrites it.
        m.buf[m.wrPtr] = '\0';
        // A stream read waits for a full buffer unless partial reads are allowed: of 100 bytes, a
        // first 60 return false and leave room for 40. A datagram is a whole message and completes
        // at any length.
        if (m.wrPtr - m.rdPtr == m.bufSize || op->mAllowPartialRead || s.mProtocol != 6) {
            if (s.mReadOp == op) s.mReadOp = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    case SdlAsyncOperation::AsyncSendfile:
        // sendfile has already advanced mFileOffset, so n isn't added again.
        if (static_cast<size_t>(op->mFileOffset) >= op->mFileSize) {
            s.mWriteOperation = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    default:
        if (!op->mChunks.empty()) return takeGathered(s, op, n);
        rawDataDump(op->mPid, s.mFd, true, m.buf + m.rdPtr, n);
        m.rdPtr += n;
        if (m.rdPtr == m.wrPtr) {
            if (s.mWriteOperation == op) s.mWriteOperation = nullptr;
            postAsyncOp(op);
            return true;
        }
        return false;
    }
}

void SdlNetworkService::processFd(int fd, bool everyWaiting)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!s) return;
    s->mMayRead = true;
    // An owned socket is read and written by its connection's own thread; here it is only told to
    // look.
    if (s->mOwned) {
        s->mReader->lookAgain();
        return;
    }
    if (s->mReader && everyWaiting) s->mReader->lookAgain();
    if (s->mListenOp) {
        s->mListenOp->mEveryWaiting = everyWaiting;
        SdlSystemLog::beginTraceBlock(s->mListenOp);
        completeAsyncOp(*s, s->mListenOp);
        SdlSystemLog::endTraceBlock();
        return;
    }
    // Returns without looking at s again, since a completed connect has deleted it.
    if (s->mConnectOperation) {
        SdlSystemLog::beginTraceBlock(s->mConnectOperation);
        completeAsyncOp(*s, s->mConnectOperation);
        SdlSystemLog::endTraceBlock();
        return;
    }
    if (s->mReadOp) {
        SdlSystemLog::beginTraceBlock(s->mReadOp);
        completeAsyncOp(*s, s->mReadOp);
        SdlSystemLog::endTraceBlock();
        // Closing ends the turn, so the write below never runs on a socket already given up.
        if (s->mClosing) {
            closeIt(*s, SdlSignalTagBase(), "sigpoll worker - async close detected");
            return;
        }
    }
    if (s->mWriteOperation) {
        SdlSystemLog::beginTraceBlock(s->mWriteOperation);
        completeAsyncOp(*s, s->mWriteOperation);
        SdlSystemLog::endTraceBlock();
        if (s->mClosing) closeIt(*s, SdlSignalTagBase(), "sigpoll worker - async close detected");
    }
}

// Needs s.mListenOp set. Three notices on a TCP listener before its turn is taken post one turn
// and leave mAcceptNotices at 3; on other protocols each call posts its own turn.
void SdlNetworkService::queueAcceptTurn(AsyncSocket& s, uint32_t notices, bool everyWaiting)
{
    // The notices of a stream listener that come while its turn is queued
    // join that turn: it takes one connection for each of them.
    const bool folds = s.mProtocol == kSdlProtocolTCP;
    const bool queued = folds && s.mAcceptTurnQueued;
    if (folds) {
        s.mAcceptNotices += notices;
        s.mAcceptEveryWaiting = s.mAcceptEveryWaiting || everyWaiting;
    }
    if (queued) return;
    s.mAcceptTurnQueued = folds;
    SdlAsyncOperation* turn =
        SdlAsyncOperation::make(SdlAsyncOperation::AsyncListen, s.mPid, s.mListenOp->mSignalTag, s.mFd, s.mProtocol);
    turn->mEveryWaiting = everyWaiting;
    postAsyncOp(turn);
}

void SdlNetworkService::acceptAgain(int fd, const SdlProcessId& pid, uint32_t notices, bool everyWaiting)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    // The descriptor number may belong to another process's socket by now, so the pid must match
    // too.
    if (s && s->mPid == pid && s->mListenOp) queueAcceptTurn(*s, notices, everyWaiting);
}

// Collects what queued up for the turn and resets it under the lock, so a notice coming later
// queues a new turn instead of being lost. If the socket is gone or nothing was folded, the turn
// counts as one notice.
void SdlNetworkService::acceptTurnTaken(SdlAsyncOperation& turn, uint32_t& notices)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(turn.mFd);
    notices = 1;
    if (!s || s->mPid != turn.mPid || !s->mAcceptTurnQueued) return;
    notices = std::max<uint32_t>(s->mAcceptNotices, 1);
    turn.mEveryWaiting = turn.mEveryWaiting || s->mAcceptEveryWaiting;
    s->mAcceptTurnQueued = false;
    s->mAcceptNotices = 0;
    s->mAcceptEveryWaiting = false;
}

void SdlNetworkService::pollAll()
{
    ++mOverflowPolls;
    SdlRecursiveMutexGuard g(mAsyncMutex);
    std::vector<int> fds;
    // The descriptors are copied first, because processFd can erase entries from the list while it
    // runs. It takes the mutex again, which the recursive guard allows, and skips descriptors no
    // longer found.
    for (auto& e : mAsyncSocketList) fds.push_back(e.first);
    for (int fd : fds) processFd(fd, true);
}

