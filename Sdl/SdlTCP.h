#pragma once
// TCP sockets as processes: the service "SdlTCPService" makes one listener
// per listen request and one connector per connect request, each owned by
// the requester; listeners and connectors make the connection processes.

#include "Sdl/SdlConnectionBase.h"
#include "Sdl/SdlConnectorBase.h"
#include "Sdl/SdlListenerBase.h"

class SdlTCPService : public SdlProcess {
public:
    explicit SdlTCPService(const SdlProcessId& parent);
    static SdlProcessId create(const SdlProcessId& parent);
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;

    void StartTransition(SdlSignal& s);
    void started_SdlListenReq(SdlSignal& s);
    void started_SdlConnectReq(SdlSignal& s);

private:
    static SdlStateMachine<SdlTCPService>& FSM();
};

class SdlTCPListener : public SdlListenerBase {
public:
    SdlTCPListener(const SdlProcessId& parent, const SdlProcessId& owner);
    static SdlProcessId create(const SdlProcessId& parent, const SdlProcessId& owner);
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;
    void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;
    void createConnection(int&, const ACE_INET_Addr&, const ACE_INET_Addr&, const char*, int) override {}

private:
    static SdlStateMachine<SdlTCPListener>& FSM();
};

class SdlTCPConnector : public SdlConnectorBase {
public:
    SdlTCPConnector(const SdlProcessId& parent, const SdlProcessId& owner);
    static SdlProcessId create(const SdlProcessId& parent, const SdlProcessId& owner);
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;
    void createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;

private:
    static SdlStateMachine<SdlTCPConnector>& FSM();
};

class SdlTCPConnection : public SdlConnectionBase {
public:
    SdlTCPConnection(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                     const SdlStringBuffer& peerAddress, unsigned peerPort, const SdlStringBuffer& localAddress,
                     unsigned localPort, unsigned appCorr, const SdlStringBuffer& protocolName, int family,
                     int protocol, const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                     unsigned dataRateAllowed);
    static SdlProcessId create(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                               const SdlStringBuffer& peerAddress, unsigned peerPort,
                               const SdlStringBuffer& localAddress, unsigned localPort, unsigned appCorr,
                               const SdlStringBuffer& protocolName, int family, int protocol,
                               const SdlDoSConnectionsMap* dosMap, unsigned dataRateInterval,
                               unsigned dataRateAllowed);
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;
    void initSdlStateMachine();

    void StartTransition(SdlSignal& s);

private:
    static SdlStateMachine<SdlTCPConnection>& FSM();
};
