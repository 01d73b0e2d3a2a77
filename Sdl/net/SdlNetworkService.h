#pragma once
// The one engine through which every socket is read and written, and the
// scheduler of every socket process. Socket processes register their
// descriptors and ask for one read, one write, one accept or one connect at
// a time. One service thread does everything: it delivers the socket
// processes' signals, learns readiness as SIGRTMAX directed at it (taken with
// sigwaitinfo, no handler and no hand-over between threads), makes the system
// calls and gives finished operations back to the socket processes. The
// one exception: a connection's write lane (SdlWriteLane) lets another
// thread write that socket itself while the connection has nothing queued.

#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/INET_Addr.h>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"

class SdlSocketProtocolFactory;

struct SdlMessageBlock {
    ~SdlMessageBlock() { delete[] buf; }
    // Room for size bytes and a terminating zero behind them.
    void init(size_t size);
    char* buf = nullptr;
    size_t bufSize = 0;
    size_t rdPtr = 0;
    size_t wrPtr = 0;
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
};

class SdlAsyncOperation : public AsyncOperation {
public:
    enum AsyncOp : int32_t { AsyncWrite = 0, AsyncRead = 1, AsyncSendfile = 2, AsyncClosed = 3, AsyncListen = 4, AsyncConnect = 5 };
    static const char* name(int32_t type);
    static SdlAsyncOperation* make(AsyncOp type, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fd,
                                   int protocol);

    AsyncOp mType = AsyncWrite;
    SdlProcessId& mPid = mOwner;
    int mFd = -1;
    int mProtocol = 6;
    int mErrno = 0;
    bool mAllowPartialRead = false;
    // A listener's turn that stands for notices that may have been lost (a
    // poll of every descriptor): it takes every waiting connection, where a
    // notice's turn takes one.
    bool mEveryWaiting = false;
    SdlMessageBlock mData;
    sockaddr_storage mAddr{};
    socklen_t mAddrLen = 0;
    int mFileFD = -1;
    off_t mFileOffset = 0;
    size_t mFileSize = 0;
    // A gather write: its chunks, the first not wholly written and how much of it is.
    SdlWriteChunks mChunks;
    size_t mChunkAt = 0;
    size_t mChunkOffset = 0;
};

// A reader of a registered stream on a thread of its own (see
// SdlNetworkService::readElsewhere).
class SdlStreamReader {
public:
    virtual ~SdlStreamReader() = default;
    // Readiness may have been lost (every descriptor is polled): the reader
    // looks at its stream again. Called on the service's side, with its lock held.
    virtual void lookAgain() = 0;
};

struct AsyncSocket {
    ~AsyncSocket() { cleanup(); }
    void cleanup();
    SdlProcessId mPid;
    int mFd = -1;
    int mProtocol = 6;
    int mErrno = 0;
    bool mClosing = false;
    // False once a stream read found nothing more waiting; the next readiness
    // notice sets it again, so a read request meanwhile waits for that notice
    // instead of trying a read bound to fail.
    bool mMayRead = true;
    SdlAsyncOperation* mWriteOperation = nullptr;
    SdlAsyncOperation* mReadOp = nullptr;
    SdlAsyncOperation* mListenOp = nullptr;
    SdlAsyncOperation* mConnectOperation = nullptr;
    // A stream listener's turn is queued and not yet taken, and what it
    // stands for: notices (one a connection), or notices that may be lost.
    bool mAcceptTurnQueued = false;
    uint32_t mAcceptNotices = 0;
    bool mAcceptEveryWaiting = false;
    // Set when another thread reads the stream: the service only writes it.
    std::shared_ptr<SdlStreamReader> mReader;
    // The stream's own thread reads and writes it: each notice goes to the reader.
    bool mOwned = false;
};

class SdlNetworkService : public SdlNetworkServiceInterface {
public:
    explicit SdlNetworkService(SdlMsgQueueType type);
    ~SdlNetworkService() override;

    // Starts the threads and creates the socket service processes.
    bool init() override;
    void stop() override;
    // A signal for a socket process (from the router); takes ownership.
    void enqueueSignal(SdlSignal* signal) override;
    SdlProcessId tcpService() const override { return mSdlTCPServicePid; }
    SdlProcessId sslTcpService() const override { return mSdlSSLTCPServicePid; }
    SdlProcessId udpService() const override { return mSdlUDPServicePid; }

    bool asyncOpen(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int protocol, const char* caller);
    bool asyncListenRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int backlog, int protocol);
    bool asyncConnectRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, const ACE_INET_Addr& peer);
    bool asyncReadRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int numBytes,
                          bool allowPartialRead);
    bool asyncWriteRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, const char* data, int len,
                           const sockaddr_storage* to = nullptr, unsigned toLen = 0);
    // One write of several chunks, in order, with as few system calls as the
    // socket takes, sent from the chunks' own blocks; they are moved out when
    // the request is taken.
    bool asyncWritevRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag,
                            SdlWriteChunks& chunks);
    // The socket process's handleFlush runs once the signals queued now are
    // handled (or a run of them is): writes asked meanwhile go out together.
    void flushLater(const SdlProcessId& pid);
    bool asyncSendfileRequest(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, int fileFd,
                              size_t size, size_t offset);
    bool asyncClose(int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag);
    // A listener that stopped its turn with connections still to take asks
    // for another, behind the work queued meanwhile.
    void acceptAgain(int fd, const SdlProcessId& pid, uint32_t notices, bool everyWaiting);

    // The connected stream's bytes are read on thread tid from now on, which
    // takes its readiness as signal sig: the service reads it no more and
    // tells the reader when every descriptor is polled, and goes on writing
    // and closing it. False, with nothing changed, when it cannot be so.
    bool readElsewhere(int fd, const SdlProcessId& pid, pid_t tid, int sig, std::shared_ptr<SdlStreamReader> reader);
    // The connected stream is read and written by its connection's own
    // thread from now on: every readiness notice of it is handed to notice
    // (its lookAgain), and the service neither reads, writes nor closes it.
    bool ownElsewhere(int fd, const SdlProcessId& pid, std::shared_ptr<SdlStreamReader> notice);
    // Such a stream is the service's no more (its owner closes it).
    void forgetOwned(int fd, const SdlProcessId& pid);
    // The reader of such a stream met its end (err 0) or a failure (errno):
    // it closes as the service's own read would have closed it.
    void streamEnded(int fd, const SdlProcessId& pid, int err);
    // For a readiness notice that reached a thread that does not serve its
    // descriptor: every descriptor is polled, none is lost. Safe in a signal handler.
    static void pollEverything();
    // For a readiness notice of a descriptor the service writes (room to
    // write, a hang-up) that reached the thread reading it: passed on to the
    // service thread, naming the descriptor, or as pollEverything when it
    // cannot be. Safe in a signal handler.
    static void passOnNotice(int fd);

    // Whether the service thread is delivering a signal or a finished
    // operation to the process now (or waiting to, while another thread
    // holds the process).
    bool deliveringTo(const SdlProcessId& pid) const { return mDelivering.load(std::memory_order_relaxed) == deliveryMark(pid); }

    static const char* get_family(int family);
    // The record of a descriptor, or null (no locking).
    AsyncSocket* find(int fd);
    size_t registeredCount();

    // The TLS socket service lies above this layer: it plugs in its creator
    // before a service starts (SdlNetServiceFactories::plugInSocketLayers).
    // Its process numbers are routed to this service while one runs.
    using ServiceCreator = SdlProcessId (*)(const SdlProcessId& parent);
    using ProcessNumbers = std::vector<uint32_t> (*)();
    static void setSecureServiceCreator(ServiceCreator create, ProcessNumbers numbers);

    // The socket protocol registry.
    static bool addProtocolFactory(SdlSocketProtocolFactory* factory);
    static SdlSocketProtocolFactory* getSocketProtocolFactory(const char* name);

    // The process-wide instance the readiness-signal handler reaches.
    static SdlNetworkService* instance() { return mInstance; }
    // Puts the calling thread under real-time FIFO scheduling at the top
    // priority; when the system refuses, it keeps normal scheduling and
    // writes a trace line. False when refused.
    static bool raiseToRealtime(const char* threadName);
    // The scheduling call, replaceable by tests.
    static int (*mSetScheduling)(pthread_t thread, int policy, const sched_param* param);

    // The network service's own id: process 1, instance 1.
    SdlProcessId myId() const;
    // The raw-data trace of bytes read or written, also of those a socket protocol wrote itself.
    void rawDataDump(const SdlProcessId& pid, int fd, bool write, const char* data, size_t len);

    static int mTLSHandshakeTimeout;
    static bool mDoSFlag;
    // Number of times the readiness queue overflowed and every descriptor was polled.
    std::atomic<uint32_t> mOverflowPolls{0};
    // Takes of readiness notices, and stream reads that found nothing to read.
    std::atomic<uint64_t> mReadinessTakes{0};
    std::atomic<uint64_t> mEmptyReads{0};
    // Looks for notices (takes that do not wait) that found none.
    std::atomic<uint64_t> mEmptyLooks{0};
    // Readiness notices one take reads at most.
    static constexpr size_t kNoticesPerTake = 64;
    // Finished operations are served before new signals, but a new signal
    // (a session's write among them) waits behind at most this many in a
    // row: a burst of handshakes finishing, each step one operation of
    // about a millisecond, holds an answer a few milliseconds, not until
    // the burst ends. Most runs of completions are shorter, and keep the
    // order they had.
    static constexpr int32_t kCompletionsPerNewSignal = 8;
    // Gives a queue the service's order of taking.
    static void orderOfTaking(SdlMsgQueueList& queue);

private:
    friend void sdlNetSigpollHandler(int, siginfo_t*, void*);
    bool checkRequest(AsyncSocket* s, int fd, const SdlProcessId& pid, const SdlSignalTagBase& tag, const char* kind);
    bool completeAsyncOp(AsyncSocket& s, SdlAsyncOperation* op);
    // The steps of one readiness turn: one read or write, its failure, and
    // what the bytes moved mean for the operation (true once it completes).
    ssize_t transferOnce(AsyncSocket& s, SdlAsyncOperation* op, bool& done);
    void failTransfer(AsyncSocket& s, SdlAsyncOperation* op, int e);
    bool takeTransferred(AsyncSocket& s, SdlAsyncOperation* op, size_t n);
    ssize_t gatherOnce(AsyncSocket& s, SdlAsyncOperation* op);
    bool takeGathered(AsyncSocket& s, SdlAsyncOperation* op, size_t n);
    void flushDeferred();
    void closeIt(AsyncSocket& s, const SdlSignalTagBase& tag, const char* text);
    // A descriptor's readiness signal and the thread it goes to (0: the
    // service's); false when the kernel refused either.
    bool directNotices(int fd, pid_t tid, int sig);
    void postAsyncOp(SdlAsyncOperation* op);
    // A listener's turn, or notices joining the one queued (under the lock).
    void queueAcceptTurn(AsyncSocket& s, uint32_t notices, bool everyWaiting);
    // The turn is delivered: the notices it stands for.
    void acceptTurnTaken(SdlAsyncOperation& turn, uint32_t& notices);
    // One descriptor's turn; everyWaiting when it stands for notices that
    // may have been lost.
    void processFd(int fd, bool everyWaiting = false);
    void pollAll();
    void processSdlSignal(SdlSignal* signal, int32_t depth);
    void processStopSignal(SdlSignal* signal);
    void processAsyncOperation(SdlAsyncOperation* op);
    void logDestinationNotActive(SdlSignal& signal);
    void asyncEventDump(const SdlProcessId& pid, int fd, const char* text);
    // The service thread: queued signals and finished operations first,
    // readiness between them and whenever the queue is empty.
    void serviceThread();
    bool queueEmpty();
    void deliverQueued();
    // The readiness notices waiting (or, with wait, the first to come) and
    // the descriptors they name, each served once; true when the take was
    // full, so that more may wait. A take of fewer emptied the queue: looking
    // again at once would find nothing.
    bool takeReadiness(bool wait);
    // The descriptors one take of notices names, in the order noticed.
    struct ReadinessBatch {
        int fds[kNoticesPerTake];
        size_t count = 0;
        bool overflow = false;
        // As many notices were read as one take holds.
        bool full = false;
        // Whether the descriptor at `at` was noticed earlier in the batch.
        bool seenBefore(size_t at) const;
    };
    // A connected stream's further notice in a batch marks it readable and
    // is served by the batch's one look (true); false for other descriptors.
    bool noticeAgain(int fd);
    bool readNotices(bool wait, ReadinessBatch& batch);
    // The service thread's signal descriptor, only looked at (never waited
    // on); without it notices are taken one at a time.
    void openNoticeDescriptors();
    int mLookNotices = -1;
    // Wakes the service thread when it sleeps waiting for readiness.
    void wakeServiceThread();
    static void wakeInstance();

    static uint64_t deliveryMark(const SdlProcessId& pid)
    {
        return (uint64_t{pid.mSdlProcessNumber} << 32 | pid.mSdlProcessInstance) + 1;
    }
    std::atomic<uint64_t> mDelivering{0};
    SdlRecursiveMutex mAsyncMutex;
    std::map<int, AsyncSocket*> mAsyncSocketList;
    SdlMsgQueue sdlMsgQueue;
    std::atomic<bool> mIsStopped{false};
    SdlProcessId mSdlTCPServicePid;
    SdlProcessId mSdlSSLTCPServicePid;
    SdlProcessId mSdlUDPServicePid;
    std::thread mThread;
    // The service thread's id, the owner of every registered descriptor's signals.
    std::atomic<pid_t> mThreadTid{0};
    // Set by the service thread just before it waits; a writer that clears it wakes it.
    std::atomic<bool> mSleeping{false};
    bool mStarted = false;
    bool mEnded = false;
    SdlMutex mFlushMutex;
    std::vector<SdlProcessId> mFlushList;
    // Socket process numbers this service registered with the runtime.
    std::vector<uint32_t> mRoutedNumbers;
    void routeSocketProcesses();

    static SdlNetworkService* mInstance;
};

// The entry of every queued finished operation (priority 3).
class SdlAsyncOpSignal : public SdlSignal {
public:
    static SdlSignalTypeNoCreate myType;
    explicit SdlAsyncOpSignal(SdlAsyncOperation* op) : SdlSignal(myType), mOp(op) {}
    // An operation still queued when the service ends goes with its signal.
    ~SdlAsyncOpSignal() override { delete mOp; }
    SdlSignal* createCopy() const override { return nullptr; }
    SdlAsyncOperation* mOp;
};
