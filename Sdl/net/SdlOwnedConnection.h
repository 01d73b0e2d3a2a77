#pragma once
// A stream connection read and written only on the thread that runs its
// process, the router's, which also runs its owner and the processes that
// write its frames: one thread for each of its reads and writes, and no
// lock between them. The network service registers the socket and passes
// each readiness notice on as the connection's turn; it never reads, writes
// or closes it. The bytes go through the connection's transport: the socket
// itself (SdlOwnedTCPConnection, made by a listener for every socket it
// accepts for a protocol whose factory asks for it, onOwnerThread) or a TLS
// session over it (SdlSSLTCPConnection), whose handshake runs on the same
// turns before any read or write.

#include <atomic>
#include <memory>
#include <vector>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlStreamTransport.h"

// The connection looks at its socket: a notice came, or it asked itself.
class SdlStreamTurn : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlStreamTurn, SdlSignal)
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

// What the network service holds of the connection: one turn is asked at a
// time, however many notices come before the connection takes it.
class SdlStreamTurns : public SdlStreamReader {
public:
    explicit SdlStreamTurns(const SdlProcessId& connection) : mConnection(connection) {}
    // From any thread (the service's with its lock held).
    void lookAgain() override;
    // On the connection's thread, as its turn begins: a notice after this asks again.
    void taken() { mAsked.store(false, std::memory_order_release); }
    // The connection is gone: nothing more is asked.
    void stop() { mStopped.store(true, std::memory_order_release); }

private:
    const SdlProcessId mConnection;
    std::atomic<bool> mAsked{false};
    std::atomic<bool> mStopped{false};
};

// The reads, writes, turns and close of an owned stream, whatever its transport.
class SdlOwnedStream : public SdlConnectionBase {
public:
    SdlOwnedStream(const SdlProcessType& type, const SdlConnectionSetup& setup);
    ~SdlOwnedStream() override;

    bool ioOnOwnerThread() const override { return true; }
    int handle() const override { return mReleased ? -1 : mHandle; }
    SdlStreamTransport* streamTransport() override { return mReleased ? nullptr : mTransport.get(); }
    // The protocol's flush runs when this thread's delivery ends (at once
    // outside a delivery: false).
    bool flushLater() override;
    void star_SdlStreamTurn(SdlSignal& s);

    // Reads and writes an owned stream made on a thread other than the one
    // that runs it; none is ever made (for the tests).
    static uint64_t offThreadCalls() { return sOffThread.load(std::memory_order_relaxed); }

protected:
    bool openStream() override;
    void releaseStream() override;
    bool readIt(int numBytes, bool allowPartialRead) override;
    bool writeIt(const char* data, int len) override;
    bool writeIt(const char*, int, const sockaddr_storage*, unsigned) override { return false; }
    bool writevIt(SdlWriteChunks& chunks) override;
    bool sendIt() override;
    bool bytesHeldBelow() const override { return mTransport && mTransport->pending(); }

    // The session's set-up, on each turn until it is done (true): no read or
    // write before. None by default.
    virtual bool sessionStep() { return true; }
    // A turn is asked (the session's first step, a read asked meanwhile).
    void askTurn();
    std::unique_ptr<SdlStreamTransport> mTransport;

private:
    // The reads asked and the writes left, as far as the socket takes them.
    void turn();
    // Reads until the read asked is whole, the socket is empty or the stream
    // ends; each read takes no more than the read asked.
    void readWhatWaits();
    // The write in flight, as far as the socket takes it; true once it is
    // all out.
    bool sendOut();
    bool writeInFlight() const;
    // The write just set as the one in flight goes out as far as it can.
    void startOut();
    // The file's next piece as the write in flight; false once none is left.
    bool nextFileChunk();
    void noteEnd();
    // No more the service's, and closed.
    void giveUpSocket();
    void noteThread();
    static void flushDue();

    std::shared_ptr<SdlStreamTurns> mTurns;
    bool mReleased = false;
    bool mInTurn = false;
    bool mCloseDue = false;
    bool mSessionReady = false;
    // The stream ended under the connection (0: the peer closed).
    bool mEnded = false;
    int mEndErr = 0;
    bool mFlushAsked = false;
    // The read asked: its size, whether less will do, and what came so far.
    int mWant = 0;
    bool mWantPartial = false;
    std::vector<char> mPart;
    // The write in flight (a protocol's chunks or the file's next piece),
    // through the stream's one gather writer; done: its completion is due.
    SdlStreamQueue mOut;
    bool mWriteDone = false;
    bool mSendingFile = false;
    pid_t mThread = 0;

    static std::atomic<uint64_t> sOffThread;
};

class SdlOwnedTCPConnection
    : public SdlSocketProcessT<SdlOwnedTCPConnection, SdlOwnedStream, "SdlOwnedTCPConnection"> {
public:
    explicit SdlOwnedTCPConnection(const SdlConnectionSetup& setup);

    static void buildTable(SdlStateMachine<SdlOwnedTCPConnection>& f);
};
