#pragma once
// The static front of the runtime: this application's identity, the single
// instances of its services and the runtime-wide settings.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"

class SdlSystemLog;
class SdlTimers;
class SdlRouter;
class SdlResolverServiceInterface;
class SdlNetworkServiceInterface;
class SdlLinkControlInterface;
class SdlLinkCompletor;
class SdlAlarmInterface;
class SdlPerfMon;
class SdlProcessBase;
class SdlSignal;
class ACE_INET_Addr;

enum SdlMsgQueueType : int32_t {
    kMsgQueueList = 0,
    kMsgQueueCirc = 1,
    kMsgQueueUdp = 2,
    kMsgQueueTcp = 3,
    kMsgQueuePipe = 4,
};

enum SdlPosixSignalMode : int32_t { kSdlPosixSignalNone = 0, kSdlPosixSignalRtMax = 1 };

// Names and addresses under which this host's link listener is known, upper case.
class SdlHAC {
public:
    bool contains(const std::string& entry) const;
    void add(const std::string& entry);
    const std::map<std::string, int>& entries() const { return mEntries; }
    void clear() { mEntries.clear(); }

private:
    std::map<std::string, int> mEntries;
};

// Analysis hook called after each handled signal; returns true to raise an
// alarm with the filled-in class, name and message.
typedef bool (*SdlPostSignalAnalysisHook)(SdlProcessBase* process, const char* text, const char* signalName,
                                         const char* senderText, const char* destinationText,
                                         const char* severity, std::string& alarmClass, std::string& alarmName,
                                         std::string& message);

// Makers of the services that other layers provide; the in-process
// stand-ins serve until the network and link layers register theirs.
typedef std::function<SdlNetworkServiceInterface*(SdlMsgQueueType type)> SdlNetworkServiceFactory;
typedef std::function<SdlResolverServiceInterface*()> SdlResolverServiceFactory;
// Creates and starts the link control process; null when it cannot.
typedef std::function<SdlLinkControlInterface*(const SdlProcessId& parent, SdlProcessId& created,
                                               const ACE_INET_Addr& listenAddress)>
    SdlLinkControlFactory;

// The service that takes a local process's signals before the router's queue.
enum SdlServiceRoute : uint8_t { kRouteQueue = 0, kRouteNetwork = 1, kRouteLinkControl = 2 };

// What initService brings the runtime up with.
struct SdlServiceSettings {
    uint32_t nodeId = 0;
    uint32_t appId = 0;
    std::string appName;
    std::string listenHost;
    int listenPort = 0;
    int32_t linkTOS = 0;
    // Null: the runtime makes and owns its own; otherwise it stays its caller's.
    SdlSystemLog* systemLog = nullptr;
    std::string appVersion;
    std::string protocolVersion;
    SdlLinkCompletor* completor = nullptr;
    SdlAlarmInterface* alarmInterface = nullptr;
    SdlMsgQueueType queueType = kMsgQueueCirc;
    SdlPerfMon* routerMonitor = nullptr;
};

class SdlService {
public:
    // Brings the runtime up: system log, host addresses, timer service (not
    // started), router, resolver, network service, link control. True when
    // ready; a failed set-up stays failed.
    static bool initService(const SdlServiceSettings& settings);
    // Starts the timer thread and, only when that runs, the router thread.
    static bool startService();
    // Writes the stop line and waits (about 100 ms at most) for the trace to
    // drain; then stops what initService set up, last started first, each
    // service joining its threads, and deletes it. The runtime can then be
    // set up again. A system log passed to initService stays its caller's
    // (its writer is stopped); processes still running stay their owners'.
    static void stopService(const char* reason);

    static void setNetworkServiceFactory(SdlNetworkServiceFactory factory);
    static void setResolverServiceFactory(SdlResolverServiceFactory factory);
    static void setLinkControlFactory(SdlLinkControlFactory factory);

    // Limits of the SDL trace files (0: none) and of raw data in dumps.
    static uint32_t mTraceMaxNumberLines;
    static uint32_t mTraceMaxNumberBytes;
    static uint32_t mTraceNumberFiles;
    static int32_t mTraceDataSize;

    static uint32_t myNodeId;
    static uint32_t myAppId;
    static std::string myAppName;
    static std::string myAppVersion;
    static std::string myAppProtocolVersion;

    static SdlSystemLog* sdlSystemLog;
    static SdlTimers* sdlTimers;
    static SdlRouter* sdlRouter;
    static SdlResolverServiceInterface* sdlResolverService;
    static SdlNetworkServiceInterface* sdlNetworkService;
    static SdlLinkControlInterface* sdlLinkControl;

    static SdlMsgQueueType mSdlMsgQueueType;
    static int32_t mSdlLinkTOS;
    static SdlLinkCompletor* mSdlLinkCompletor;
    static SdlAlarmInterface* mSdlAlarmInterface;
    static SdlPosixSignalMode mSdlPosixSignalMode;
    static bool mForceAllTrace;

    static bool mTraceFlag;
    static uint32_t mTraceTypeFlags;
    static uint32_t mTraceDataFlags;
    static bool mSdlNoThrYield;
    static int32_t lastSignalSeq;

    // Last delivery of the router thread, read by the watchdog without a lock.
    static volatile uint32_t lastSignalId;
    static SdlProcessId lastSdlProcessId;
    static SdlProcessBase* volatile lastSdlProcessBase;
    static SdlSignal* volatile lastSdlSignal;
    static volatile int32_t localFlag;
    static volatile int32_t tcpFlag;

    static SdlHAC mHAC;
    static SdlPostSignalAnalysisHook mPostSignalAnalysisHook;

    static void traceFilePath(const char* directory, const char* ramfsDirectory);
    // Forgets both trace directories; the runtime's stop does so too.
    static void clearTraceFilePath();
    static std::string getTraceFilePath();
    static std::string getRamfsDestPath();

    static int hostInfo(const char* host, std::string& name, std::string& address);
    static int configHAC(const char* host, std::string& name, std::string& address);
    static void postSignalAnalysis(SdlProcessBase* process, const char* text, SdlSignal& signal);
    // Text of a process id for trace and analysis texts, cut to size.
    static void pid2String(const SdlProcessId& id, char* buffer, size_t size);

    static void addSdlPerfMonQueue(SdlPerfMon* monitor);
    static SdlPerfMon* startSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position);
    static SdlPerfMon* nextSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position);

    static bool blockRtMax();
    static bool unblockRtMax();
    static bool preinitService(SdlPosixSignalMode mode);

    // Services name the process types whose signals they take when they
    // start and drop them when they stop; the router asks by number only.
    static void registerServiceProcess(uint32_t processNumber, SdlServiceRoute route);
    // Drops the number only while it still has this route.
    static void unregisterServiceProcess(uint32_t processNumber, SdlServiceRoute route);
    static SdlServiceRoute serviceRoute(uint32_t processNumber);

    static SdlProcessId getSdlTCPService();
    static SdlProcessId getSdlSSLTCPService();
    static SdlProcessId getSdlUDPService();

private:
    enum InitState { kNotInitialised, kReady, kFailed };
    static InitState mInitState;
    static SdlNetworkServiceFactory mNetworkServiceFactory;
    static SdlResolverServiceFactory mResolverServiceFactory;
    static SdlLinkControlFactory mLinkControlFactory;
    static bool initFailed();
    static void tearDown();
    static bool mOwnsSystemLog;
    static SdlMutex& serviceMutex();
    static std::string mTraceFilePath;
    static std::string mRamfsDestPath;
    static std::list<SdlPerfMon*> sdlPerfMonQueue;
};
