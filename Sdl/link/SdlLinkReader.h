#pragma once
// Links read on the router's thread while it waits for work, where it runs
// a thread of its own, and on the link control's otherwise. A link socket's
// readiness is directed at the router's thread as a real-time signal of its
// own, which that thread keeps blocked and takes in its queue's sleep
// itself (nothing else the thread runs is interrupted by it, and no handler
// runs): the notice names the link that may read and ends the sleep; one
// that comes while the thread is busy is taken when its run ends. The
// reading thread reads the socket until it is empty and decodes the
// messages of a placed connection at once, under the reader's lock, so
// their order holds whichever thread read them (a reader
// woken from another thread while the router is busy is read on the link
// control's). A burst from a quiet node wakes one thread. The network
// service still connects, accepts, writes and closes the socket; where none
// of this can be set up, it reads the link as well (SdlLinkProtocol).

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Sdl/link/SdlLinkFramer.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlRouterInput.h"

class SdlLinkWriteLane;
class SdlLinkReaders;
class SdlRouter;
class SdlThreadedProcess;

// Decodes the messages a read brought where they were read, when the order
// of the connection's messages allows it; false leaves them to be queued.
class SdlLinkDecodeHere {
public:
    virtual bool decodeHere(const SdlProcessId& connection, const char* data, size_t length) = 0;

protected:
    ~SdlLinkDecodeHere() = default;
};

// What handing on the whole messages received came to.
enum class SdlLinkIntake {
    Empty,   // none is left: more may be read
    Held,    // the queues are long: reading waits for their notice
    Bad,     // a header's size is out of bounds (traced): the link must close
};

// Hands on the framer's whole messages while the queues they go to have room
// (SdlIntakeGate); paused is the connection's mark, and the lane hears
// whether reading is held. With nothing left to hand on, the queues are
// asked only when more is to be read (readMore).
SdlLinkIntake sdlHandOnWhole(SdlLinkFramer& framer, const SdlProcessId& connection, bool& paused,
                             SdlLinkWriteLane& lane, bool readMore,
                             const std::function<void(const SdlLinkFramer::Piece&)>& deliver);

// The read side of one link connection on the links' own thread, shared by
// the connection (its start, wake-up and stop on the network service's
// thread) and that thread, which reads under its lock, so the descriptor is
// never read once the connection has stopped with it.
class SdlLinkReader : public SdlStreamReader {
public:
    // The most bytes one read takes, and the most signal messages one
    // SdlDataInd carries (the network service's reads of links too).
    static constexpr size_t kReadChunk = 65536;
    static constexpr size_t kMessagesPerInd = 64;

    SdlLinkReader(int fd, const SdlProcessId& connection, const SdlProcessId& owner, uint32_t appCorr,
                  std::shared_ptr<SdlLinkWriteLane> lane, std::shared_ptr<SdlLinkReaders> readers);

    int fd() const { return mFd; }
    // On the reading thread: reads what waits and hands it on, to the
    // decoder where it takes it.
    void read(SdlLinkDecodeHere* decoder);
    // No more reading, from now on (the connection stops or drains).
    void stop();
    // The socket's readiness goes to that thread from now on; false once
    // reading stopped (the descriptor may be the connection's to close).
    bool directNoticesTo(pid_t tid);
    // The connection's wake-up: a reader held back by the queues reads
    // again. True when the link must close instead (a bad header was read).
    bool wakeup();
    void lookAgain() override;

private:
    // Under the lock: reads and hands on until the socket is empty, reading
    // is held, or the stream ends (the result's err is set then).
    enum class Outcome { Idle, Bad, Ended };
    Outcome readAll(int& err, SdlLinkDecodeHere* decoder);
    void deliver(const SdlLinkFramer::Piece& piece, SdlLinkDecodeHere* decoder);
    // The connection is told to look at this reader (its wake-up signal).
    void askConnection() const;

    const int mFd;
    const SdlProcessId mConnection;
    const SdlProcessId mOwner;
    const uint32_t mAppCorr;
    const std::shared_ptr<SdlLinkWriteLane> mLane;
    const std::weak_ptr<SdlLinkReaders> mReaders;
    SdlMutex mMutex;
    bool mReading = true;
    bool mPaused = false;
    bool mCloseAsked = false;
    uint32_t mLastTag = 0;
    SdlLinkFramer mFramer;
    std::unique_ptr<char[]> mChunk{new char[kReadChunk]};
};

// The link control's readers and the way to the thread that reads them.
class SdlLinkReaders : public SdlRouterInput {
public:
    explicit SdlLinkReaders(SdlThreadedProcess& thread);
    // The signal a link's readiness comes as.
    static int signal() { return SIGRTMAX - 1; }

    // On the link control's thread, before any link is read there: the
    // readiness signal's handler is set, and the signal reaches this thread.
    // False when that cannot be (links are then read by the network service).
    bool attachThisThread();
    // Then: once the router runs a thread of its own, that thread reads the
    // links, their notices taken while it waits for work; a reader woken
    // from another thread while the router is busy is read on this one. Both
    // decode what they read as the decoder allows. False when the router
    // cannot take input (this thread then reads every link, decoding as the
    // decoder allows).
    bool attachRouter(SdlRouter& router, SdlLinkDecodeHere& decoder);
    // The kernel id of the reading thread; 0 until it attached and once detached.
    pid_t threadId() const { return mTid.load(std::memory_order_acquire); }
    // The link control goes: no reader is added, told or read any more.
    void detach();

    // The router's side (SdlRouterInput).
    int noticeSignal() const override { return signal(); }
    NoticeBits noticeBits() const override { return &bitsOfNotice; }
    void attached() override;
    void take(uint64_t bits) override { readReady(bits); }

    bool add(const std::shared_ptr<SdlLinkReader>& reader);
    void remove(const SdlLinkReader* reader);
    // From any thread but a signal handler: the reader of fd reads.
    void ready(int fd);
    // On a reading thread: every reader the bits name reads.
    void readReady(uint64_t bits);

    static uint64_t bitOf(int fd) { return uint64_t{1} << (static_cast<unsigned>(fd) & 63u); }
    // On a thread that reads links: the readers a notice names (all of them
    // for one that names no descriptor, as the overflow's SIGIO), the notice
    // passed on to the network service where it asks for more than a read.
    static uint64_t bitsOfNotice(const siginfo_t& info);

private:
    static void onReadiness(int, siginfo_t* info, void*);
    static bool setHandler();
    static bool unblockHere();
    void noteReady(uint64_t bits);

    SdlThreadedProcess& mThread;
    std::atomic<SdlRouter*> mRouter{nullptr};
    // Set once the router's thread reads.
    std::atomic<bool> mOnRouter{false};
    std::atomic<SdlLinkDecodeHere*> mDecoder{nullptr};
    std::atomic<pid_t> mTid{0};
    SdlMutex mMutex;
    bool mDetached = false;
    std::vector<std::shared_ptr<SdlLinkReader>> mReaders;
};
