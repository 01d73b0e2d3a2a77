#pragma once
// UDP sockets as processes, on the TCP pattern: the service "SdlUDPService"
// makes listeners and connectors; a listener's first datagram from a peer
// becomes a connection with a fresh socket (and port) of its own, carrying
// that datagram to the owner once the owner acknowledged the connection.
// The datagram protocol "SdlUDPProtocol" hands every datagram to the owner
// and sends each write request as one datagram, one at a time, in order.

#include <list>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlConnectorBase.h"
#include "Sdl/net/SdlListenerBase.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/net/SdlSocketProtocol.h"

class SdlUDPListener : public SdlSocketProcessT<SdlUDPListener, SdlListenerBase, "SdlUDPListener"> {
public:
    SdlUDPListener(const SdlProcessId& parent, const SdlProcessId& owner) : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    void createConnection(int&, const ACE_INET_Addr&, const ACE_INET_Addr&) override {}
    void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local, const char* data,
                          int len) override;
};

class SdlUDPConnector : public SdlSocketProcessT<SdlUDPConnector, SdlConnectorBase, "SdlUDPConnector"> {
public:
    SdlUDPConnector(const SdlProcessId& parent, const SdlProcessId& owner)
        : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    void createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;
};

class SdlUDPConnection : public SdlSocketProcessT<SdlUDPConnection, SdlConnectionBase, "SdlUDPConnection"> {
public:
    explicit SdlUDPConnection(const SdlConnectionSetup& setup) : SdlSocketProcessT(myType(), setup) {}

    // Datagrams carry no files.
    static void buildTable(SdlStateMachine<SdlUDPConnection>& f)
    {
        SdlConnectionBase::buildTable<SdlUDPConnection>(f, false, &SdlConnectionBase::StartTransition);
    }
};

using SdlUDPService = SdlSocketServiceT<"SdlUDPService", SdlUDPListener, SdlUDPConnector>;

// The size of a socket address of the family (16 for IPv4, 28 otherwise).
unsigned sdlSockaddrLength(const ACE_INET_Addr& addr);

class SdlUDPProtocol : public SdlSocketProtocol {
public:
    static constexpr int kMaxDatagram = 65536;
    using SdlSocketProtocol::SdlSocketProtocol;
    ~SdlUDPProtocol() override;

    void start() override;
    void start(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) override;
    void handleWriteReq(SdlWriteReq& req) override;
    void handleReadComplete(const char*, int) override {}
    void handleReadComplete(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) override;
    void handleWriteComplete() override;

    size_t queuedWrites();

private:
    void handleWriteReq(bool send);
    void cleanupWriteSignal();

    SdlMutex mWriteMutex;
    std::list<SdlWriteReq*> mWriteQueue;
    SdlWriteReq* mCurWriteSignal = nullptr;
};

class SdlUDPProtocolFactory : public SdlSocketProtocolFactory {
public:
    SdlUDPProtocolFactory() : SdlSocketProtocolFactory("SdlUDPProtocol") {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlUDPProtocol(socket, this); }
};

extern SdlUDPProtocolFactory sdlUDPProtocolFactory;
