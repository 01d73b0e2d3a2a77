// The socket processes' requests: registration, one operation of each side
// at a time, and the streams read on threads of their own.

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
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlServicePacing.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"

// Registers a descriptor under the process that may make requests on it, and turns on its
// readiness signals. A false return adds no entry and does not close the descriptor, which stays
// the caller's.
bool SdlNetworkService::asyncOpen(int fd, const SdlProcessId& pid, const SdlSignalTagBase&, int protocol,
                                  const char* caller)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    // A descriptor has at most one entry. Finding one here means the number was not taken off the
    // list by closeIt or forgetOwned before it was used again.
    if (find(fd)) {
        asyncEventDump(pid, fd, (std::string("Async Open - already exists, asyncOpen caller(") + caller + ")").c_str());
        return false;
    }
    // The signal and its thread are chosen before readiness signals start,
    // and they start with no call that waits, in one change of the flags.
    if (!directNotices(fd, 0, SIGRTMAX)) {
        SdlNetTrace::netErrorf(myId(), "asyncOpen - fcntl F_SETOWN_EX or F_SETSIG failed. errno: %d", errno);
        return false;
    }
    // A socket carries no other flag this call sets (append, direct, no
    // access time), so the flags are set whole, without reading them first.
    if (fcntl(fd, F_SETFL, O_ASYNC | O_NONBLOCK) < 0) {
        SdlNetTrace::netErrorf(myId(), "asyncOpen - fcntl F_SETFL, FASYNC and O_NONBLOCK failed. errno: %d", errno);
        return false;
    }
    // Made only after both fcntl steps succeeded, so the failure returns above have no entry to
    // undo.
    AsyncSocket* s = new AsyncSocket();
    s->mPid = pid;
    s->mFd = fd;
    s->mProtocol = protocol;
    mAsyncSocketList[fd] = s;
    // Built only when the detailed lines are written: every accept opens one.
    if (SdlNetTrace::netDetail())
        asyncEventDump(pid, fd, (std::string("Async Open - asyncOpen caller(") + caller + ")").c_str());
    return true;
}

// The gate the requests pass before they touch a socket: the descriptor must be registered, and by
// the calling process. Callers test it first in an || chain, so s is dereferenced only once it is
// known not to be null.
bool SdlNetworkService::checkRequest(AsyncSocket* s, int fd, const SdlProcessId& pid, const SdlSignalTagBase&,
                                     const char* kind)
{
    char text[64];
    if (!s) {
        std::snprintf(text, sizeof text, "Async %s - unknown socket", kind);
        asyncEventDump(pid, fd, text);
        return false;
    }
    if (s->mPid != pid) {
        std::snprintf(text, sizeof text, "Async %s - caller is not fd owner", kind);
        asyncEventDump(pid, fd, text);
        return false;
    }
    return true;
}

// Fills in only what the operations have in common. The caller adds the buffer, address or file
// fields and puts the operation in a slot or posts it.
SdlAsyncOperation* SdlAsyncOperation::make(AsyncOp type, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fd,
                                           int protocol)
{
    SdlAsyncOperation* op = new SdlAsyncOperation();
    op->mType = type;
    op->mPid = pid;
    op->mSignalTag = tag;
    op->mFd = fd;
    op->mProtocol = protocol;
    return op;
}

// The read, write and sendfile requests: one operation of each side at a
// time. The operation waits in its side's slot from the start, so that an
// operation finished at once leaves the slot as readiness would.

bool SdlNetworkService::asyncReadRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int numBytes,
                                         bool allowPartialRead)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    // A second read while one is waiting is refused without a trace line of its own; the first
    // keeps its slot.
    if (!checkRequest(s, fd, pid, tag, "Read") || s->mReadOp) return false;
    asyncEventDump(pid, fd, "Async Read Initiated - asyncReadRequest");
    SdlAsyncOperation* op = s->mReadOp = SdlAsyncOperation::make(SdlAsyncOperation::AsyncRead, pid, tag, fd, s->mProtocol);
    op->mData.init(numBytes > 0 ? static_cast<size_t>(numBytes) : 0);
    op->mAllowPartialRead = allowPartialRead;
    // With mMayRead unset no read is tried now. The operation stays in mReadOp and the request
    // counts as accepted.
    if (!s->mMayRead) return true;
    // An operation that did not finish is no failure by itself: it goes on waiting in its slot.
    // Only when the attempt also marked the socket as closing does the request fail.
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    // closeIt deletes the socket record, so s must not be used after this call.
    closeIt(*s, tag, "Async Read - async close detected");
    return false;
}

bool SdlNetworkService::asyncWriteRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                          const char* data, int len, const sockaddr_storage* to, unsigned toLen)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncWriteRequest");
    SdlAsyncOperation* op = s->mWriteOperation = SdlAsyncOperation::make(SdlAsyncOperation::AsyncWrite, pid, tag, fd, s->mProtocol);
    // A zero or negative length becomes an empty write, and data is then not read at all.
    size_t n = len > 0 ? static_cast<size_t>(len) : 0;
    op->mData.init(n);
    // The bytes are copied into the operation, so the caller may reuse its buffer as soon as the
    // request returns, even if the write is still waiting. For 5 bytes the buffer is made for 5
    // and wrPtr is set to 5, the end of the data.
    if (n) std::memcpy(op->mData.buf, data, n);
    op->mData.wrPtr = n;
    if (to && toLen > 0) {
        // The length is cut to the size of mAddr, so a too large toLen cannot write past it.
        op->mAddrLen = toLen < sizeof op->mAddr ? toLen : sizeof op->mAddr;
        std::memcpy(&op->mAddr, to, op->mAddrLen);
    }
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncWritevRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                           SdlWriteChunks& chunks)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncWritevRequest");
    SdlAsyncOperation* op = s->mWriteOperation = SdlAsyncOperation::make(SdlAsyncOperation::AsyncWrite, pid, tag, fd, s->mProtocol);
    // The chunks are taken only after the checks, so a busy or foreign socket leaves them with the
    // caller. Once past this point they are gone, even when the request returns false because the
    // socket is closing.
    op->mChunks = std::move(chunks);
    // A moved-from container may still hold elements, so it is emptied explicitly.
    chunks.clear();
    size_t total = 0;
    for (const SdlDataBuffer& c : op->mChunks) total += static_cast<size_t>(c.length());
    // With no chunks, or only empty ones, there is nothing to send. The slot is freed before the
    // operation is posted as finished, so the next write is not refused.
    if (total == 0) {
        s->mWriteOperation = nullptr;
        postAsyncOp(op);
        return true;
    }
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncSendfileRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fileFd,
                                             size_t size, size_t offset)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    // Sendfile shares mWriteOperation with the plain writes, so file data and buffered data cannot
    // mix on the stream. A refusal here comes before fileFd is stored anywhere.
    if (!checkRequest(s, fd, pid, tag, "Write") || s->mWriteOperation) return false;
    asyncEventDump(pid, fd, "Async Write Initiated - asyncSendfileRequest");
    SdlAsyncOperation* op = s->mWriteOperation = SdlAsyncOperation::make(SdlAsyncOperation::AsyncSendfile, pid, tag, fd, 6);
    op->mFileFD = fileFd;
    op->mFileSize = size;
    op->mFileOffset = static_cast<off_t>(offset);
    if (completeAsyncOp(*s, op) || !s->mClosing) return true;
    closeIt(*s, tag, "Async Write - async close detected");
    return false;
}

bool SdlNetworkService::asyncListenRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int backlog,
                                           int protocol)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Listen")) return false;
    if (s->mListenOp) {
        asyncEventDump(pid, fd, "Async Listen - already listening on socket");
        return false;
    }
    // Only a TCP socket calls listen(); for another protocol the backlog has no effect and the
    // slot alone marks the socket as listening. A failed listen() leaves mListenOp empty, so the
    // request can be made again.
    if (protocol == kSdlProtocolTCP && listen(fd, backlog) < 0) {
        asyncEventDump(pid, fd, "Async Listen - Error starting listener");
        return false;
    }
    s->mListenOp = SdlAsyncOperation::make(SdlAsyncOperation::AsyncListen, pid, tag, fd, s->mProtocol);
    return true;
}

bool SdlNetworkService::asyncConnectRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                                            const ACE_INET_Addr& peer)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Connect")) return false;
    if (s->mConnectOperation) {
        asyncEventDump(pid, fd, "Async Connect - already connecting on socket");
        return false;
    }
    // Tells whether the connect is already over. A protocol other than 6 makes no connect() call
    // here and counts as done at once.
    bool done = s->mProtocol != 6;
    if (s->mProtocol == 6) {
        socklen_t len = peer.get_type() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        int rc = connect(fd, static_cast<const sockaddr*>(peer.get_addr()), len);
        // The socket is non-blocking, so EINPROGRESS is the normal answer of a connect still under
        // way, and its operation then waits in the slot. Another error returns before an operation
        // exists, so no completion follows the false.
        if (rc < 0 && errno != EINPROGRESS) {
            char text[256];
            std::snprintf(text, sizeof text, "Async Connect - connection error - errno: %s", std::strerror(errno));
            asyncEventDump(pid, fd, text);
            return false;
        }
        done = rc == 0;
    }
    s->mConnectOperation = SdlAsyncOperation::make(SdlAsyncOperation::AsyncConnect, pid, tag, fd, s->mProtocol);
    // Finished at once (a datagram socket, or a stream that connected in the call).
    if (done) completeAsyncOp(*s, s->mConnectOperation);
    return true;
}

bool SdlNetworkService::asyncClose(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, tag, "Close")) return false;
    closeIt(*s, tag, "Async Close - Initiated - asyncClose");
    return true;
}

// Chooses the signal that announces readiness and the thread that receives it. The notices
// themselves start with O_ASYNC, which the callers set separately.
bool SdlNetworkService::directNotices(int fd, pid_t tid, int sig)
{
    // Tid 0: the service thread alone; before it runs, the process.
    f_owner_ex owner{};
    // With tid 0 and mThreadTid 4321 the owner is thread 4321; with both 0 it is the whole
    // process, and a tid given by the caller wins over both. The type and the id must follow the
    // same choice, or the kernel would take a process id for a thread id.
    owner.type = tid || mThreadTid ? F_OWNER_TID : F_OWNER_PID;
    owner.pid = tid ? tid : mThreadTid ? mThreadTid.load() : getpid();
    return fcntl(fd, F_SETSIG, sig) == 0 && fcntl(fd, F_SETOWN_EX, &owner) == 0;
}

// Moves the readiness notices of a TCP socket to another thread and signal, while the socket stays
// registered here. On the failure returns mReader is not set.
bool SdlNetworkService::readElsewhere(int fd, const SdlProcessId& pid, pid_t tid, int sig,
                                      std::shared_ptr<SdlStreamReader> reader)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Read Elsewhere") || !reader || tid <= 0) return false;
    // A pending read, listen or connect blocks the move, since its notices would start going to
    // the other thread. A pending write does not.
    if (s->mProtocol != kSdlProtocolTCP || s->mReadOp || s->mListenOp || s->mConnectOperation) return false;
    // No notice while the owner and the signal change, so none reaches a
    // thread with the other's signal; the reader reads once it is told to.
    if (fcntl(fd, F_SETFL, O_NONBLOCK) < 0) return false;
    const bool moved = directNotices(fd, tid, sig);
    // One of the two settings may have changed before the failure, so both are pointed back at the
    // service.
    if (!moved) directNotices(fd, 0, SIGRTMAX);
    // Runs after a failed move as well. Without it the socket would give no more notices to
    // anyone.
    if (fcntl(fd, F_SETFL, O_ASYNC | O_NONBLOCK) < 0) {
        SdlNetTrace::netErrorf(myId(), "readElsewhere - fcntl F_SETFL, FASYNC failed. errno: %d", errno);
        return false;
    }
    if (!moved) {
        SdlNetTrace::netErrorf(myId(), "readElsewhere - fd %d stays read by the service. errno: %d", fd, errno);
        return false;
    }
    // Stored last, once the notices have moved, because streamEnded takes a set mReader as the
    // sign that the socket is read elsewhere.
    s->mReader = std::move(reader);
    asyncEventDump(pid, fd, "Read Elsewhere - readiness goes to the reader's thread");
    return true;
}

// Hands both directions of a TCP socket to its connection's thread. Unlike readElsewhere it leaves
// the descriptor's flags, signal and owner alone, and it also needs the write slot to be empty.
bool SdlNetworkService::ownElsewhere(int fd, const SdlProcessId& pid, std::shared_ptr<SdlStreamReader> notice)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Own Elsewhere") || !notice) return false;
    if (s->mProtocol != kSdlProtocolTCP || s->mReadOp || s->mWriteOperation || s->mListenOp || s->mConnectOperation)
        return false;
    s->mReader = std::move(notice);
    s->mOwned = true;
    asyncEventDump(pid, fd, "Own Elsewhere - read and written by the connection's thread");
    return true;
}

// Drops the entry of a socket taken over through ownElsewhere. Unlike closeIt it posts no closed
// operation. It has to run before the descriptor is closed: if 12 were closed first, a new
// connection could get number 12 and asyncOpen would refuse it as already existing.
void SdlNetworkService::forgetOwned(int fd, const SdlProcessId& pid)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Forget Owned") || !s->mOwned) return;
    asyncEventDump(pid, fd, "Forget Owned - the connection's thread closes it");
    mAsyncSocketList.erase(fd);
    delete s;
}

// Lets the reader of a socket moved elsewhere report that the stream is over, with err 0 for a
// normal end. The owner check in checkRequest turns away a late report when the number now belongs
// to another process's socket.
void SdlNetworkService::streamEnded(int fd, const SdlProcessId& pid, int err)
{
    SdlRecursiveMutexGuard g(mAsyncMutex);
    AsyncSocket* s = find(fd);
    if (!checkRequest(s, fd, pid, SdlSignalTagBase(), "Stream Ended") || !s->mReader) return;
    // Set before closeIt, which copies it into the closed operation; that is how the error reaches
    // the owner.
    s->mErrno = err;
    closeIt(*s, SdlSignalTagBase(), err ? "read elsewhere - read failed" : "read elsewhere - retVal 0");
}

// Ends a registration: the record leaves the list and is deleted, and the owner is told by a
// closed operation. The caller must hold mAsyncMutex and must not touch s afterwards.
void SdlNetworkService::closeIt(AsyncSocket& s, const SdlSignalTagBase& tag, const char* text)
{
    SdlAsyncOperation* closed = nullptr;
    // A socket that is listening or connecting gets no closed operation, so its owner cannot wait
    // for one. For the others it is built now, because its fields come from s, which is deleted
    // below.
    if (!s.mListenOp && !s.mConnectOperation) {
        closed = SdlAsyncOperation::make(SdlAsyncOperation::AsyncClosed, s.mPid, tag, s.mFd, s.mProtocol);
        closed->mErrno = s.mErrno;
    }
    asyncEventDump(s.mPid, s.mFd, text);
    mAsyncSocketList.erase(s.mFd);
    delete &s;
    // Posted after the entry is gone, so the number is already free for a new asyncOpen when the
    // notice goes out.
    if (closed) postAsyncOp(closed);
}

