#pragma once
// What every socket process shares: the completion calls the network
// service makes on it, the socket-option helpers of listeners and
// connectors (SdlNetworkBase), and the connected-socket record with its
// socket protocol (SdlSocket).

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include <ace/INET_Addr.h>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlService.h"

class SdlSocketProtocol;

// Finished operations, handed back by the network service on its reader thread.
class SdlEventHandler {
public:
    virtual ~SdlEventHandler() = default;
    virtual void handleCloseComplete(int fd, int err) {}
    virtual void handleReadComplete(int fd, const char* data, int len) {}
    virtual void handleReadComplete(int fd, const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) {}
    virtual void handleWriteComplete(int fd) {}
    virtual void handleSendfileComplete(int fd) {}
    // A listener's turn: a connection (or datagram) for each of the notices
    // it stands for; every waiting one when notices may have been lost.
    virtual void handleAcceptComplete(int fd, uint32_t notices, bool everyWaiting) {}
    virtual void handleConnectComplete(int fd) {}
    // The flush asked for with the network service's flushLater.
    virtual void handleFlush() {}
};

class SdlNetworkBase : public SdlProcess, public SdlEventHandler {
public:
    SdlNetworkBase(const SdlProcessType& type, const SdlProcessId& parent) : SdlProcess(type, parent) {}

    int tcpsocket(int family, int& err, const char* what);
    int udpsocket(int family, int& err, const char* what);
    int setReuseAddr(int fd, int& err, const char* what);
    int tcpbind(int fd, const ACE_INET_Addr& addr, int& err);
    int udpbind(int fd, const ACE_INET_Addr& addr, int& err);
    int setTcpNoDelay(int fd, bool enable, int& err, bool listen);
    void setTos(int fd, int tos, const ACE_INET_Addr& addr, int& err, bool listen);
    void setKeepAlive(int fd, const SdlTCPKeepalive& keepalive, int& err, bool listen);
    int getLocalAddress(int fd, int family, ACE_INET_Addr& addr, int& err, const char* what);
    int getPeerAddress(int fd, int family, ACE_INET_Addr& addr, int& err, const char* what);

    void netEventTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void netErrorTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "errno: %d, %s" into a buffer of 1,024 characters.
    static const char* errorStr(int err, char* buffer);
};

class SdlSocket : public SdlProcess, public SdlEventHandler {
public:
    SdlSocket(const SdlStringBuffer& protocolName, const SdlProcessId& parent, const SdlProcessType& type);
    ~SdlSocket() override;

    virtual bool initiateRead(int numBytes, bool allowPartialRead, int maxBytes) = 0;
    virtual bool initiateWrite(const char* data, int len) = 0;
    virtual bool initiateWrite(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) = 0;
    virtual bool initiateSendfile(const char* path, int& err, unsigned offset) = 0;
    // The chunks written in order as one write; they are moved out when the
    // write is taken. By default joined into one buffer.
    virtual bool initiateWritev(SdlWriteChunks& chunks);
    // Asks for the protocol's flush once the signals queued now are handled,
    // so that writes asked meanwhile go out together; false when this socket
    // cannot wait (the protocol writes at once).
    virtual bool flushLater() { return false; }
    virtual void initiateClose(int err) = 0;
    // Closes once the protocol's last write is out (it calls initiateClose);
    // by default at once.
    virtual void closeAfterLastWrite(int err, long) { initiateClose(err); }

    const char* getSocketProtocolName() const;
    SdlSocketProtocol* protocol() const { return mSdlSocketProtocol; }
    // The descriptor a protocol may write to itself while it has no write
    // outstanding; -1 when the socket has none of its own.
    virtual int handle() const { return -1; }
    // True when the socket is read and written on the thread that runs its
    // process (and its owner), never by the network service's.
    virtual bool ioOnOwnerThread() const { return false; }
    // What such a socket's bytes go through, while it is open; null otherwise.
    virtual class SdlStreamTransport* streamTransport() { return nullptr; }

    SdlStringBuffer mLocalIPAddress;
    uint32_t mLocalPort = 0;
    SdlStringBuffer mPeerIPAddress;
    uint32_t mPeerPort = 0;
    uint32_t mAppCorr = 0;
    SdlProcessId mOwnerPid;
    SdlSocketProtocol* mSdlSocketProtocol = nullptr;
};

// The builder of a socket process class: the class's creation lock, the
// state table on first use, and the start. The null id when the table fails.
template <class P, class... A>
SdlProcessId sdlCreateSocketProcess(SdlMutex& lock, A&&... args)
{
    SdlMutexGuard g(lock);
    P* p = nullptr;
    try {
        p = new P(std::forward<A>(args)...);
    } catch (const SdlExceptionStateMachine& e) {
        if (sdlRuntime().systemLog()) sdlRuntime().systemLog()->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}
