#pragma once
// The socket protocol of links: reads the TCP stream in large chunks, splits
// it into whole link messages and hands them to the owner, a run of signal
// messages in one SdlDataInd and each control message in one of its own
// (headers included); writes the messages the link handler sends, control
// messages ahead of queued signals. While the router's or the link control's
// queue is long it hands nothing on and stops reading (SdlIntakeGate).

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Sdl/link/SdlLinkFramer.h"
#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/link/SdlLinkReader.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/net/SdlWriteLane.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"

// The write side of one link connection, shared by the connection and the
// link handler. While the connection has nothing to write and no request is
// on its way to it, the handler writes a message to the socket itself, on
// its own thread; otherwise it hands the message over as a write request.
// The tail of a message the socket took only in part is the connection's to
// write, before anything else. Messages written while this thread delivers
// signals are held and go out together, in one write, when the delivery ends
// (or once kMostHeldBytes wait, or when the connection stops).
class SdlLinkWriteLane : public SdlWriteLane {
public:
    static constexpr size_t kMostHeldBytes = 65536;

    enum Outcome { Written, HandOver, WrittenInPart };
    // Written: the socket took it all. HandOver: send it as a write request.
    // WrittenInPart: the tail waits here; send an empty write request so that
    // the connection writes it.
    // A message held for the end of the delivery counts as Written.
    Outcome write(const char* data, size_t length);

    // The connection's reading, held back by the intake gate or not. A peer's
    // answer may wait unread in the socket while it is held.
    void noteReadingHeld(bool held);
    // Whether reading is held now or was held since the mark, which moves to now.
    bool readingHeldSince(uint64_t& mark) const;

private:
    friend class SdlLinkProtocol;
    // Under the lock: may the handler's thread write the socket itself now.
    bool mayWriteHere() const { return mFd >= 0 && mHandedOver == 0 && !mConnectionWrites && mTail.empty(); }
    // Under the lock: what the socket takes of the held bytes is sent.
    void sendHeldNow();
    // Under the lock: the held bytes are sent; what the socket does not take
    // becomes the connection's tail. True when the connection must be asked
    // to write it (askConnection, once unlocked).
    bool flushHeld();
    void sendHeld() override;
    void askConnection() const;

    std::atomic<bool> mReadHeld{false};
    std::atomic<uint64_t> mReadHolds{0};
    SdlProcessId mOwner;
    std::string mHeld;           // written during a delivery, not yet sent
    unsigned mHandedOver = 0;    // write requests on their way to the connection
    bool mConnectionWrites = false;
    std::string mTail;
};

class SdlLinkProtocol : public SdlSocketProtocol {
public:
    // The write lane of the link connection process, or null.
    static std::shared_ptr<SdlLinkWriteLane> laneOf(const SdlProcessId& connection);

    SdlLinkProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory);
    ~SdlLinkProtocol() override;

    void opened() override;
    // Reading goes to the links' own thread where it can (SdlLinkReader),
    // to the network service otherwise.
    void start() override;
    void stop() override;
    void readingEnds() override;
    void start(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteReq(SdlWriteReq& request) override;
    void handleReadComplete(const char* data, int length) override;
    void handleReadComplete(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteComplete() override;
    // The queues fell below their low-water mark: reading goes on. A poll
    // answer waits as long as the queues take to drain, which a busy
    // application may make longer than the poll period: the link handler
    // does not take a missing answer for a dead peer while reading was held.
    void wakeup() override;
    void cleanupWriteSignal();
    bool readingPaused() const { return mPaused; }
    // Whether the links' own thread reads this link.
    bool readOnLinkThread() const { return mReader != nullptr; }

    // The requests waiting to be written, in order (for tests).
    size_t queuedWrites();
    const std::shared_ptr<SdlLinkWriteLane>& lane() const { return mLane; }

    static bool mInitialized;
    static constexpr int kReadChunk = static_cast<int>(SdlLinkReader::kReadChunk);
    static constexpr size_t kMessagesPerInd = SdlLinkReader::kMessagesPerInd;

private:
    // Hands on the whole messages received while the queues have room, then
    // reads on when nothing is left to hand on.
    void handOn();
    // The links' own thread takes the reading over; false when it cannot.
    bool readOnOwnerThread();
    void deliver(const SdlLinkFramer::Piece& piece);
    void write(SdlWriteReq* request);
    // Under the lane's lock: the tail of a message written in part becomes
    // the current write when none is; what the lane must know is noted.
    SdlWriteReq* takeTail();
    void noteWriting();

    SdlLinkFramer mFramer;
    bool mReadAsked = false;
    std::shared_ptr<SdlLinkWriteLane> mLane = std::make_shared<SdlLinkWriteLane>();
    SdlProcessId mRegistered;
    std::list<SdlWriteReq*> mWriteQueue;
    SdlWriteReq* mCurWriteSignal = nullptr;
    bool mPaused = false;
    std::shared_ptr<SdlLinkReader> mReader;
    std::shared_ptr<SdlLinkReaders> mReaders;
};

class SdlLinkProtocolFactory : public SdlSocketProtocolFactory {
public:
    SdlLinkProtocolFactory() : SdlSocketProtocolFactory("SdlLinkProtocol") {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlLinkProtocol(socket, this); }
    // The program's one factory.
    static SdlLinkProtocolFactory& instance();
};
