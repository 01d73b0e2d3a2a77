#pragma once
// The link control process: owns every link of the application, listens for
// incoming links and identifies each new connection by its first message,
// runs the poll tick, takes signals for other nodes from the router and
// offers the link administration and status registrations. It has its own
// thread and priority queue: frames read on its connections are decoded and
// routed there, not on the network service's thread, which goes on with the
// client sockets meanwhile. Its process lock serialises the handlers with the
// administrative callers and the router.

#include <ace/INET_Addr.h>

#include <list>
#include <map>
#include <memory>
#include <string>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

#include "Sdl/link/SdlLinkReader.h"

class SdlLink;

struct SdlLinkIdLess {
    bool operator()(const SdlLinkId& a, const SdlLinkId& b) const
    {
        return a.nodeId != b.nodeId ? a.nodeId < b.nodeId : a.appId < b.appId;
    }
};

class SdlLinkControl : public SdlThreadedProcess, public SdlLinkControlInterface, public SdlLinkDecodeHere {
public:
    enum RetCodes : int32_t {
        Ok = 0,
        LocalLinkId = -1,
        ZeroLinkId = -2,
        DuplicateLinkId = -3,
        DuplicateNodeAddress = -4,
        NotFound = -5,
        InvalidNodeAddress = -6,
        CouldNotStart = -7,
        SendFailed = -8,
        AlreadyActive = -9,
        LinkControlNotActive = -10,
    };
    enum AdminState : int32_t { Enabled = 0, Disabled = 1, NotProvisioned = 2 };
    enum ServiceState : int32_t { InService = 0, OutOfService = 1, ServiceStateUnknown = 2 };

    struct SdlLinkElement {
        unsigned nodeid = 0;
        unsigned appid = 0;
        int port = 0;
        std::string nodename;
        AdminState linkAdminState = Disabled;
        ServiceState linkServiceState = OutOfService;
    };

    static SdlLinkControl* create(const SdlProcessId& parent, SdlProcessId& pid, const ACE_INET_Addr& listenAddress);
    // Makes the runtime's start-up create this link control.
    static void registerWithService();
    static const SdlProcessType& myType();
    ~SdlLinkControl() override;

    // The router's side.
    void enqueueSignal(SdlSignal* signal) override;
    int32_t send(SdlSignal* signal) override;
    SdlMsgQueueBase* signalQueue() override { return &queue(); }
    // The links read on one thread, the router's or this one's (see SdlLinkReader).
    const std::shared_ptr<SdlLinkReaders>& readers() const { return mReaders; }
    // On the thread that read them: the messages of a connection this link
    // control has placed are decoded at once, under its lock, unless earlier
    // reads of it still wait in its queue; those of one it has not placed
    // yet wait there behind its set-up. False: they must be queued here.
    bool decodeHere(const SdlProcessId& connection, const char* data, size_t length) override;

    bool startAcceptor();
    void closeConnection(const SdlProcessId& tcpPid);

    // Administration (Part of every caller's thread).
    int add(unsigned nodeId, unsigned appId, const char* nodeAddress, int port);
    int remove(unsigned nodeId, unsigned appId);
    int startLink(unsigned nodeId, unsigned appId);
    int stopLink(unsigned nodeId, unsigned appId);
    bool startAllLinks();
    void stopAllLinks();
    void getAllLinks(std::list<SdlLinkElement>& list);
    AdminState getLinkAdminState(unsigned nodeId, unsigned appId);
    int32_t getLinkServiceState(uint32_t nodeId, uint32_t appId, uint32_t instance) override;
    void getRemoteHostname(unsigned nodeId, unsigned appId, char* buffer, int size);
    int32_t registerLinkStatus(const SdlProcessId& pid, const SdlLinkId& link) override;
    int32_t unregisterLinkStatus(const SdlProcessId& pid, const SdlLinkId& link) override;
    void processStopped(const SdlProcessId& pid) override;
    int validateNodeId(unsigned nodeId, unsigned appId) const;
    SdlLink* getValidSdlLink(unsigned nodeId, unsigned appId);
    int createSdlLink(unsigned nodeId, unsigned appId, const char* host, int port);

    static const char* returnCodeToString(int code);
    static const char* adminStateToString(AdminState state);
    static const char* serviceStateToString(ServiceState state);

    // Stops every link, closes the listener and leaves the runtime; the
    // process then stops. For orderly ends of programs and tests.
    void shutdown();

    // Timer lengths are multiplied by the scale (tests run the 10 s and 5 s
    // timers in fractions of a second); at least 1 ms.
    static void setTimeScale(double scale);
    static long scaled(long milliseconds);
    // The wait before a connecting side tries a failed link again (scaled
    // as above). Start-up may shorten it for tests; the liveness timers
    // keep their lengths.
    static constexpr long kReconnectMs = 10000;
    static void setReconnectMs(long milliseconds);
    static long reconnectDelay();
    // The port tag of the listen request; empty means the application name.
    static void setListenPortTag(const char* tag);

    // The link of a key carried in a correlator or timer word, or null.
    SdlLink* findLink(uint32_t key);
    void countMessageSent() { ++totalNumSignalsSent; }
    unsigned long messagesSent() const { return totalNumSignalsSent; }
    // Read on other threads: under the process lock, so a count seen is one
    // whose handler has ended (its timers set).
    bool listening()
    {
        SdlRecursiveMutexGuard g(processMutex());
        return !mListenPID.isNull();
    }
    const ACE_INET_Addr& serverAddr() const { return serverAddress; }
    size_t waitingConnections()
    {
        SdlRecursiveMutexGuard g(processMutex());
        return mWaitingConnectionMap.size();
    }

    // Handlers of the state table.
    void fireSignal(SdlSignal& signal) override;
    void StartTransition(SdlSignal& s);
    void wait_SdlGetHostByNameRsp(SdlSignal& s);
    void wait_SdlGetHostByNameErr(SdlSignal& s);
    void wait_SdlGetHostByNameTimer(SdlSignal& s);
    void wait_SdlListenRsp(SdlSignal& s);
    void wait_SdlListenErrRsp(SdlSignal& s);
    void wait_SdlListenTimer(SdlSignal& s);
    void wait_SdlConnectionInd(SdlSignal& s);
    void wait_SdlConnectRsp(SdlSignal& s);
    void wait_SdlConnectErrRsp(SdlSignal& s);
    void wait_SdlReConnectTimer(SdlSignal& s);
    void wait_SdlPollReqTimer(SdlSignal& s);
    void wait_SdlLinkDoSTimer(SdlSignal& s);
    void wait_SdlCloseInd(SdlSignal& s);
    void wait_SdlCloseRsp(SdlSignal& s);
    void wait_SdlDataInd(SdlSignal& s);

protected:
    void takeOutside(uint64_t bits) override;

private:
    SdlLinkControl(const SdlProcessId& parent, const ACE_INET_Addr& listenAddress);
    static SdlStateMachine<SdlLinkControl>& FSM();
    static SignalPriority priorityOf(const SdlSignal& signal);
    void sendListenReq();
    bool wait_Connection(SdlConnectionInd& stored, SdlDataInd& data);
    bool readConnectionAttempt(SdlDataInd& data, SdlLinkId& link);
    void sendClose(const SdlProcessId& tcpPid);
    void forgetLink(SdlLink* link);
    static bool matches(const SdlLinkId& pattern, const SdlLinkId& link);

    void errorTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void stateTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool debugOn() const;

    SdlProcessId mListenPID;
    SdlStringBuffer mIpAddress;
    std::map<unsigned, SdlConnectionInd> mWaitingConnectionMap;
    std::map<SdlProcessId, SdlLink*> mTCPPid2SdlLinkMap;
    // Reads queued here and not yet handled, by connection: later reads of
    // it are queued behind them.
    std::map<SdlProcessId, uint32_t> mQueuedReads;
    std::map<uint32_t, SdlLink*> mLinkKeys;
    uint32_t mNextLinkKey = 0;
    unsigned long totalNumSignalsSent = 0;
    std::map<SdlProcessId, std::map<SdlLinkId, int, SdlLinkIdLess>> monitoringReq;
    ACE_INET_Addr serverAddress;
    bool activeFlag = false;
    bool mShutdown = false;
    std::map<SdlLinkId, SdlLink*, SdlLinkIdLess> sdlLinks;
    std::shared_ptr<SdlLinkReaders> mReaders;

    static double mTimeScale;
    static long mReconnectMs;
    static std::string mListenPortTag;
};
