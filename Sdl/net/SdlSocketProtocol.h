#pragma once
// The framing object inside every connection process: it turns the owner's
// requests into reads and writes of its socket, and received bytes into
// signals to the owner. Factories are registered by name with the network
// service; an empty name gives "DefaultSocketProtocol", the raw stream.

#include <sys/socket.h>

#include <list>

#include "Sdl/runtime/SdlOS.h"

class SdlSocket;
class SdlReadReq;
class SdlWriteReq;
class SdlSendfileReq;
class SdlSocketProtocolFactory;

class SdlSocketProtocol {
public:
    SdlSocketProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory)
        : mSdlSocket(socket), mSdlSocketProtocolFactory(factory)
    {
    }
    virtual ~SdlSocketProtocol() = default;

    // The socket process runs with its descriptor registered, before any
    // other process has heard of it.
    virtual void opened() {}
    // The connection became active with no bytes waiting.
    virtual void start() = 0;
    // The connection became active with bytes that came before it existed.
    virtual void start(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) = 0;
    // The connection's close began; frames queued before it may still go out.
    virtual void closing() {}
    // The connection is closing: its descriptor is given up.
    virtual void stop() {}
    // The connection takes no more bytes: its close waits for its queued
    // frames. A protocol that reads its socket itself stops here.
    virtual void readingEnds() {}
    virtual void handleReadReq(SdlReadReq& req);
    virtual void handleWriteReq(SdlWriteReq& req) = 0;
    virtual void handleSendfileReq(SdlSendfileReq& req);
    virtual void handleReadComplete(const char* data, int len) = 0;
    virtual void handleReadComplete(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) = 0;
    // The last write or sendfile finished.
    virtual void handleWriteComplete() = 0;
    // Someone asked the protocol to look again at what it waits for.
    virtual void wakeup() {}
    // The socket may take more bytes: a protocol that writes its socket
    // itself (on its connection's own thread) writes what waits.
    virtual void writable() {}
    // The flush the protocol asked its socket for (SdlSocket::flushLater).
    virtual void flush() {}
    // Writes queued or in flight: a close waits for them.
    virtual bool hasUnsent() const { return false; }

    const char* name() const;

protected:
    SdlSocket* mSdlSocket;
    SdlSocketProtocolFactory* mSdlSocketProtocolFactory;
};

class SdlSocketProtocolFactory {
public:
    static constexpr int MaxSocketProtocolNameLen = 255;
    explicit SdlSocketProtocolFactory(const char* name);
    virtual ~SdlSocketProtocolFactory() = default;
    // A new protocol object bound to the socket.
    virtual SdlSocketProtocol* createCopy(SdlSocket* socket) = 0;

    const char* name() const { return mSocketProtocolName; }
    // True when the connections a listener accepts for this protocol are
    // read and written on the thread of their owner (SdlOwnedTCPConnection).
    virtual bool onOwnerThread() const { return false; }
    // True when a peer that ended before its connection was taken, having
    // sent nothing, is closed by the listener and never announced: its owner
    // would only hear it come and go.
    virtual bool closesSilentEnds() const { return false; }

    char mSocketProtocolName[MaxSocketProtocolNameLen + 1];
    int mNumConnections = 0;
};

// Reads only when asked (16,384 bytes at most per request), answers each
// read with SdlReadRsp, writes each request unchanged one at a time and
// confirms only file transfers.
class SdlDefaultSocketProtocol : public SdlSocketProtocol {
public:
    static constexpr int kMaxRead = 16384;
    using SdlSocketProtocol::SdlSocketProtocol;
    ~SdlDefaultSocketProtocol() override;

    void start() override {}
    void start(const char*, int, const sockaddr_storage*, unsigned) override {}
    void stop() override { activeProtocol = false; }
    void handleReadReq(SdlReadReq& req) override;
    void handleWriteReq(SdlWriteReq& req) override;
    void handleSendfileReq(SdlSendfileReq& req) override;
    void handleReadComplete(const char* data, int len) override;
    void handleReadComplete(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteComplete() override;
    bool hasUnsent() const override;

private:
    void startRead(SdlReadReq* req);
    void startWrite(SdlWriteReq* req);
    void sendfileFailed(SdlSendfileReq* req, int err);
    void startNextWrite();

    bool activeProtocol = true;
    mutable SdlRecursiveMutex writeMutex;
    SdlWriteReq* mCurWriteSignal = nullptr;
    std::list<SdlWriteReq*> mWriteQueue;
    SdlRecursiveMutex readMutex;
    SdlReadReq* mCurReadSignal = nullptr;
    std::list<SdlReadReq*> mReadQueue;
};

class SdlDefaultSocketProtocolFactory : public SdlSocketProtocolFactory {
public:
    SdlDefaultSocketProtocolFactory() : SdlSocketProtocolFactory("DefaultSocketProtocol") {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlDefaultSocketProtocol(socket, this); }
};
