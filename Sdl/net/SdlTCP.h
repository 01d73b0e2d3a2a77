#pragma once
// TCP sockets as processes: the service "SdlTCPService" makes one listener
// per listen request and one connector per connect request, each owned by
// the requester; listeners and connectors make the connection processes.

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlConnectorBase.h"
#include "Sdl/net/SdlListenerBase.h"
#include "Sdl/net/SdlSocketProcessT.h"

class SdlTCPListener : public SdlSocketProcessT<SdlTCPListener, SdlListenerBase, "SdlTCPListener"> {
public:
    SdlTCPListener(const SdlProcessId& parent, const SdlProcessId& owner) : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;
    void createConnection(int&, const ACE_INET_Addr&, const ACE_INET_Addr&, const char*, int) override {}
};

class SdlTCPConnector : public SdlSocketProcessT<SdlTCPConnector, SdlConnectorBase, "SdlTCPConnector"> {
public:
    SdlTCPConnector(const SdlProcessId& parent, const SdlProcessId& owner)
        : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    void createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;
};

class SdlTCPConnection : public SdlSocketProcessT<SdlTCPConnection, SdlConnectionBase, "SdlTCPConnection"> {
public:
    explicit SdlTCPConnection(const SdlConnectionSetup& setup) : SdlSocketProcessT(myType(), setup) {}

    // A stream connection also sends files.
    static void buildTable(SdlStateMachine<SdlTCPConnection>& f)
    {
        SdlConnectionBase::buildTable<SdlTCPConnection>(f, true, &SdlConnectionBase::StartTransition);
    }
};

using SdlTCPService = SdlSocketServiceT<"SdlTCPService", SdlTCPListener, SdlTCPConnector>;
