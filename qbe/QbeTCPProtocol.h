#pragma once
// Framing of one client connection: reads the 8-byte prefix, then exactly the
// announced body (at most 20,480 bytes), and hands each whole frame to the
// owner; writes the frames queued for the connection in arrival order, as
// many as are waiting in one gather write, once the delivery that queued
// them ends. Unsent frames are
// bounded: past the bound they are dropped, a provider-closed event goes out
// as the last frame and the connection closes behind it. The queue is the
// connection's write lane (QbeWriteLane); a client connection, plain TCP or
// TLS, is read and written on its session's thread, which writes the queue
// itself through the connection's transport. It is the socket
// protocol of the client listeners, made by QbeTCPProtocolFactory for every
// accepted connection; the framing itself talks to its connection through
// QbeStreamPort, which the connection process implements (and tests fake).

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qbe/QbeFrame.h"
#include "qbe/QbeWriteLane.h"
#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/net/SdlSocketProtocol.h"

class QbeStreamPort {
public:
    virtual ~QbeStreamPort() = default;
    // Read exactly count bytes (whole), at most max; false (and the connection
    // closed) when count is negative or above max.
    virtual bool initiateRead(int count, bool partial, int max) = 0;
    // Asks for the framing's flush once the signals queued now are handled;
    // false when the port cannot wait (the framing writes at once).
    virtual bool flushLater() { return false; }
    virtual bool isTls() const = 0;
    // Whether the next frame may be read now; when not, paused is set and the
    // framing's wakeup comes once it may.
    virtual bool mayRead(bool& paused)
    {
        paused = false;
        return true;
    }
    // To the owner: one whole frame (prefix and body), or the TLS connection's
    // certificate notice.
    virtual void deliverFrame(std::vector<char> frame) = 0;
    virtual void deliverCertificateInfo() = 0;
    // The frame as the prefix read before and the body just read; by default
    // joined for deliverFrame. A port may build its own buffer from the parts.
    virtual void deliverFrameParts(const QbeTCPPrefix& prefix, const char* body, int length);
    // The unsent frames went past the bound and were dropped; the closed
    // event is queued as the last frame. The port says so and makes sure the
    // connection closes even when the peer takes nothing more.
    virtual void backlogDropped(size_t frames, size_t bytes, size_t bound) {}
    // The last frame is out: the connection closes.
    virtual void lastFrameWritten() {}
};

class QbeTCPProtocol : public SdlSocketProtocol {
public:
    // On a connection process, made by the factory.
    QbeTCPProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory);
    // Over any stream, its frames written through the transport on the
    // thread that starts it; 0 bytes: unsent frames are not bounded.
    QbeTCPProtocol(QbeStreamPort& port, SdlStreamTransport& transport, size_t unsentBound = 0);
    ~QbeTCPProtocol() override;

    // A plain TCP connection's lane is found by its connection from now on,
    // and takes frames once the connection starts, until its close begins.
    void opened() override;
    void start() override;
    void closing() override;
    void stop() override;
    // Only datagram sockets start with bytes; a stream has none to frame.
    void start(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteReq(SdlWriteReq& request) override;
    void handleReadComplete(const char* data, int length) override;
    void handleReadComplete(const char*, int, const sockaddr_storage*, unsigned) override {}
    void handleWriteComplete() override;
    // The flush the framing asked its port for: the frames queued go out.
    void flush() override;
    // The queues the connection's frames go to have room again.
    void wakeup() override;
    // The socket takes more: a connection on its owner's thread writes what waits.
    void writable() override;
    bool hasUnsent() const override;

    // The frame is copied; the caller keeps its bytes.
    void handleWriteReq(const char* data, int length);
    // The frame's block is queued as it is and written from where it lies.
    void handleWriteReq(SdlDataBuffer&& frame);
    // The certificate notice of a TLS connection, before its first frame.
    int SendTLSConnectionInfo();

    size_t queuedWrites() const;
    // Gather writes since the connection began, each of one or more frames.
    size_t writesStarted() const;
    // Bytes of the frames queued and in flight.
    size_t unsentBytes() const;
    // True once the backlog was dropped: only the closed event is still written.
    bool droppingBacklog() const;
    const std::shared_ptr<QbeWriteLane>& lane() const { return mLane; }

    // The frame every connection whose backlog is dropped gets last: a
    // provider-closed event with reason 10, "all other reasons".
    static const std::string& backlogClosedFrame();
    // The bound never cuts below one frame of the largest size and the closed event.
    static size_t effectiveBound(size_t bound);

private:
    void readPrefix();
    // What the lane asks of the connection: a drop to tell, a flush.
    void act(const QbeWriteLane::Due& due);
    void flushIfMuch();

    std::unique_ptr<QbeStreamPort> mSocketPort;
    QbeStreamPort& mPort;
    SdlStreamTransport* mPortTransport = nullptr;
    QbeTCPPrefix mCurTCPPrefix;
    bool mReadingHeader = false;
    bool mReadPaused = false;
    bool mFirstRead = true;
    // Frames read so far; the first kLoginFrames are read whatever the pause.
    static constexpr unsigned kLoginFrames = 2;
    unsigned mFramesRead = 0;
    const size_t mUnsentBound;
    // Shared: a sender holding frames for the end of its delivery keeps it
    // after the connection is gone.
    std::shared_ptr<QbeWriteLane> mLane;
};

// Makes the framing of every connection accepted by a listener whose listen
// request names "QbeTCPProtocol".
class QbeTCPProtocolFactory : public SdlSocketProtocolFactory {
public:
    static constexpr const char* kName = "QbeTCPProtocol";
    QbeTCPProtocolFactory() : SdlSocketProtocolFactory(kName) {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new QbeTCPProtocol(socket, this); }
    // A client connection is read and written on the thread of its session.
    bool onOwnerThread() const override { return true; }
    // A client gone before it was taken, having sent nothing, costs no connection.
    bool closesSilentEnds() const override { return true; }

    // Unsent bytes each new connection may hold (0: no bound).
    void setUnsentBound(size_t bytes) { mUnsentBound = bytes; }
    size_t unsentBound() const { return mUnsentBound; }
    // How long a connection whose backlog was dropped waits for its peer to
    // take the closed event.
    static constexpr long kLastFrameWaitMs = 30000;

    // The program's one factory, for the network service's registry.
    static QbeTCPProtocolFactory& instance();

private:
    std::atomic<size_t> mUnsentBound{0};
};
