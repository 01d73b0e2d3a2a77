#pragma once
// One provisioned link: the remote (node, application), its host and port,
// which side waits, the handler that runs the protocol, the processes that
// subscribed to its status and the instance number of its incarnation.
// Every operation runs under the link control's lock.

#include <cstdint>
#include <map>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"

class SdlLink {
public:
    typedef SdlLinkHandler::LinkState LinkState;
    static constexpr LinkState NotStarted = SdlLinkHandler::NotStarted;
    static constexpr LinkState Connecting = SdlLinkHandler::Connecting;
    static constexpr LinkState Connected = SdlLinkHandler::Connected;
    static constexpr LinkState InService = SdlLinkHandler::InService;
    static constexpr LinkState Closing = SdlLinkHandler::Closing;
    static constexpr LinkState CloseComplete = SdlLinkHandler::CloseComplete;

    // key: the link's number in the link control's table, carried in
    // correlators and timer words instead of a pointer.
    SdlLink(unsigned nodeId, unsigned appId, const char* host, int port, SdlLinkControl* parent, uint32_t key);
    ~SdlLink();
    SdlLink(const SdlLink&) = delete;
    SdlLink& operator=(const SdlLink&) = delete;

    // The waiting side has the smaller (node, application) pair.
    static bool waitsFor(unsigned localNode, unsigned localApp, unsigned remoteNode, unsigned remoteApp);

    LinkState getLinkState() const;
    bool start();
    void stop();
    bool send(SdlSignal* signal);
    void closeConnection(const SdlProcessId& tcpPid);
    void sendLinkISV();
    void sendLinkOOS();
    void registerLinkStatus(const SdlProcessId& pid);
    void unregisterLinkStatus(const SdlProcessId& pid);
    void processStopped(const SdlProcessId& pid);

    SdlLinkHandler* handler() const { return sdlLinkHandler; }
    const SdlLinkId& linkId() const { return remoteSdlLinkId; }
    const char* hostName() const { return remoteHostName; }
    int port() const { return remoteServerPort; }
    bool isServer() const { return serverFlag; }
    uint32_t key() const { return mKey; }
    uint32_t instance() const { return mLinkInstance; }
    // For tests of the wrap-around.
    void setInstance(uint32_t instance) { mLinkInstance = instance; }
    int registrations(const SdlProcessId& pid) const;

private:
    void notify(bool inService, const SdlProcessId& to);

    bool serverFlag;
    SdlLinkHandler* sdlLinkHandler = nullptr;
    SdlLinkId remoteSdlLinkId;
    char remoteHostName[68];
    int remoteServerPort;
    std::map<SdlProcessId, int> regProcesses;
    uint32_t mLinkInstance = 0;
    SdlLinkControl* mParent;
    uint32_t mKey;
};
