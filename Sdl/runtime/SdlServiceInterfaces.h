#pragma once
// What the runtime calls of the link control, the network service and the
// resolver. The runtime sees only these interfaces; the network and link
// layers implement them, and in-process stand-ins serve until they exist.

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

class SdlSystemLog;

struct SdlLinkId {
    uint32_t nodeId = 0;
    uint32_t appId = 0;
};

enum SdlLinkResult : int32_t { kLinkOk = 0, NotFound = -5, SendFailed = -8 };
enum SdlLinkServiceState : int32_t { InService = 0, OutOfService = 1, ServiceStateUnknown = 2 };

// One pending operation of the network service; the system log reads its tag.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    SdlProcessId mOwner;
    SdlSignalTagBase mSignalTag;
};

// Accepts or refuses a new link after its version exchange.
class SdlLinkCompletor {
public:
    virtual ~SdlLinkCompletor() = default;
    // True when the peer may link; the base has no version check and refuses.
    virtual bool allowLinkConnection(unsigned nodeId, unsigned appId, const char* appVersion,
                                     const char* appProtocolVersion)
    {
        return false;
    }
};

class SdlMsgQueueBase;

class SdlLinkControlInterface {
public:
    virtual ~SdlLinkControlInterface() = default;
    // 0 when the link to the destination took the signal (and owns it);
    // NotFound or SendFailed otherwise (the caller still owns it).
    virtual int32_t send(SdlSignal* signal) = 0;
    // A signal for the local link control process; takes ownership.
    virtual void enqueueSignal(SdlSignal* signal) = 0;
    virtual int32_t registerLinkStatus(const SdlProcessId& pid, const SdlLinkId& link) = 0;
    virtual int32_t unregisterLinkStatus(const SdlProcessId& pid, const SdlLinkId& link) = 0;
    virtual void processStopped(const SdlProcessId& pid) = 0;
    virtual int32_t getLinkServiceState(uint32_t nodeId, uint32_t appId, uint32_t linkInstance) = 0;
    // The queue the links' signals wait in before they are decoded, if any.
    virtual SdlMsgQueueBase* signalQueue() { return nullptr; }
};

class SdlNetworkServiceInterface {
public:
    virtual ~SdlNetworkServiceInterface() = default;
    virtual bool init() = 0;
    // Ends its thread and the socket processes it made, and lets go of
    // their routes; the object stays whole, so a thread that read it before
    // may still hand it a signal, kept until it is deleted.
    virtual void stop() {}
    // A signal for a local socket process; takes ownership.
    virtual void enqueueSignal(SdlSignal* signal) = 0;
    virtual SdlProcessId tcpService() const { return SdlProcessId(); }
    virtual SdlProcessId sslTcpService() const { return SdlProcessId(); }
    virtual SdlProcessId udpService() const { return SdlProcessId(); }
};

class SdlResolverServiceInterface {
public:
    virtual ~SdlResolverServiceInterface() = default;
    virtual bool init(int threads) = 0;
    // Ends its threads; the object stays whole, as the network service's.
    virtual void stop() {}
    // A signal for local process number 5; takes ownership.
    virtual void enqueueSignal(SdlSignal* signal) = 0;
};

// Stand-ins: no links exist, socket and resolver requests are kept so that
// tests can look at them.
class SdlNoLinkControl : public SdlLinkControlInterface {
public:
    int32_t send(SdlSignal*) override { return NotFound; }
    void enqueueSignal(SdlSignal* signal) override;
    int32_t registerLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return NotFound; }
    int32_t unregisterLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return NotFound; }
    void processStopped(const SdlProcessId&) override {}
    int32_t getLinkServiceState(uint32_t, uint32_t, uint32_t) override { return ServiceStateUnknown; }
};

class SdlHeldSignals {
public:
    ~SdlHeldSignals();
    void hold(SdlSignal* s);
    std::list<SdlSignal*> take();

private:
    std::mutex mMutex;
    std::list<SdlSignal*> mSignals;
};

class SdlInProcessNetworkService : public SdlNetworkServiceInterface {
public:
    bool init() override { return true; }
    void enqueueSignal(SdlSignal* signal) override { held.hold(signal); }
    SdlHeldSignals held;
};

class SdlInProcessResolverService : public SdlResolverServiceInterface {
public:
    bool init(int) override { return true; }
    void enqueueSignal(SdlSignal* signal) override { held.hold(signal); }
    SdlHeldSignals held;
};
