#pragma once
// The runtime of this program: its identity, the services it owns and
// starts and stops in order, and the settings that every thread reads.
// SdlService is its static face.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "Sdl/runtime/SdlLocalNode.h"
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

// What the runtime is brought up with.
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

// Who this application is.
struct SdlIdentity {
    uint32_t nodeId = 0;
    uint32_t appId = 0;
    std::string appName;
    std::string appVersion;
    std::string protocolVersion;
};

// What the SDL trace shows and how large its files grow; read for every
// signal on every thread, changed by the settings reader at any time.
struct SdlTraceSettings {
    std::atomic<bool> on{false};
    std::atomic<uint32_t> typeFlags{0};
    std::atomic<uint32_t> dataFlags{0};
    // Every type and data flag, whatever the settings say (SDL_FORCE_TRACE).
    std::atomic<bool> forceAll{false};
    // Limits of the SDL trace files (0: none) and of raw data in dumps.
    std::atomic<uint32_t> maxNumberLines{0};
    std::atomic<uint32_t> maxNumberBytes{0};
    std::atomic<uint32_t> numberFiles{0};
    std::atomic<int32_t> dataSize{0};
};

// The router thread's delivery in progress, read by the watchdog. Each field
// is whole; fields of two deliveries may mix while the router runs freely,
// never while it is stuck in one.
struct SdlLastDelivery {
    std::atomic<uint32_t> signalId{0};
    // The destination's process number and instance, as they lie in the id
    // (number first): one store.
    std::atomic<uint64_t> destination{0};
    // Set while the router hands signals to local processes (for the whole
    // of its run of handlings), or one to a network or link service.
    std::atomic<bool> local{false};
    std::atomic<bool> tcp{false};

    void begin(uint32_t id, const SdlProcessId& to)
    {
        static_assert(offsetof(SdlProcessId, mSdlProcessInstance) ==
                      offsetof(SdlProcessId, mSdlProcessNumber) + sizeof(uint32_t));
        uint64_t numberThenInstance;
        std::memcpy(&numberThenInstance, &to.mSdlProcessNumber, sizeof numberThenInstance);
        signalId.store(id, std::memory_order_relaxed);
        destination.store(numberThenInstance, std::memory_order_release);
    }
    // The number and instance of the destination last begun.
    struct Destination {
        uint32_t number;
        uint32_t instance;
    };
    Destination destinationNow() const
    {
        const uint64_t image = destination.load(std::memory_order_acquire);
        Destination d;
        std::memcpy(&d, &image, sizeof d);
        return d;
    }
};

// The services a runtime runs on; null where it has none.
struct SdlRuntimeServices {
    SdlSystemLog* systemLog = nullptr;
    SdlTimers* timers = nullptr;
    SdlRouter* router = nullptr;
    SdlResolverServiceInterface* resolverService = nullptr;
    SdlNetworkServiceInterface* networkService = nullptr;
    SdlLinkControlInterface* linkControl = nullptr;
    SdlLinkCompletor* linkCompletor = nullptr;
    SdlAlarmInterface* alarmInterface = nullptr;
};

class SdlRuntime {
public:
    SdlRuntime();
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    // Brings the runtime up: system log, host addresses, timer service (not
    // started), router, resolver, network service, link control. True when
    // ready; a failed set-up stays failed until stop.
    bool init(const SdlServiceSettings& settings);
    // Starts the timer thread and, only when that runs, the router thread.
    bool start();
    // Writes the stop line and waits (about 100 ms at most) for the trace to
    // drain; then stops what init set up, last started first, each service
    // joining its threads, and deletes what it made. A system log passed in
    // stays its caller's (its writer is stopped). The runtime can then be set
    // up again.
    void stop(const char* reason);

    // Services made elsewhere (tests, benchmarks): the runtime uses them and
    // never deletes them. Replaces every service, nulls included.
    void install(const SdlRuntimeServices& services);
    SdlRuntimeServices services() const;
    // Takes the link control out while it is still this one (it is going).
    void dropLinkControl(SdlLinkControlInterface* going);
    void setIdentity(const SdlIdentity& identity);
    SdlIdentity identity() const;

    uint32_t nodeId() const { return SdlLocalNode::nodeId(); }
    uint32_t appId() const { return SdlLocalNode::appId(); }
    SdlSystemLog* systemLog() const { return mSystemLog.load(std::memory_order_acquire); }
    SdlTimers* timers() const { return mTimers.load(std::memory_order_acquire); }
    SdlRouter* router() const { return mRouter.load(std::memory_order_acquire); }
    SdlResolverServiceInterface* resolverService() const { return mResolverService.load(std::memory_order_acquire); }
    SdlNetworkServiceInterface* networkService() const { return mNetworkService.load(std::memory_order_acquire); }
    SdlLinkControlInterface* linkControl() const { return mLinkControl.load(std::memory_order_acquire); }
    SdlLinkCompletor* linkCompletor() const { return mLinkCompletor.load(std::memory_order_acquire); }
    SdlAlarmInterface* alarmInterface() const { return mAlarmInterface.load(std::memory_order_acquire); }

    SdlTraceSettings& trace() { return mTrace; }
    SdlLastDelivery& lastDelivery() { return mLastDelivery; }

    SdlMsgQueueType queueType() const { return mQueueType.load(std::memory_order_relaxed); }
    int32_t linkTOS() const { return mLinkTOS.load(std::memory_order_relaxed); }
    SdlPosixSignalMode posixSignalMode() const { return mPosixSignalMode.load(std::memory_order_relaxed); }
    void setPosixSignalMode(SdlPosixSignalMode mode) { mPosixSignalMode.store(mode, std::memory_order_relaxed); }
    // No threaded process yields the processor after a signal.
    bool noThreadYield() const { return mNoThreadYield.load(std::memory_order_relaxed); }
    void setNoThreadYield(bool on) { mNoThreadYield.store(on, std::memory_order_relaxed); }

    void setNetworkServiceFactory(SdlNetworkServiceFactory factory);
    void setResolverServiceFactory(SdlResolverServiceFactory factory);
    void setLinkControlFactory(SdlLinkControlFactory factory);

    // 1 when the host is known already, 0 when added with its name and address, -1 when unknown.
    int configHAC(const char* host, std::string& name, std::string& address);
    bool knownHost(const std::string& entry) const;
    void clearHostAddresses();

    void traceFilePath(const char* directory, const char* ramfsDirectory);
    void clearTraceFilePath();
    std::string traceFilePath() const;
    std::string ramfsDestPath() const;

    void setPostSignalAnalysisHook(SdlPostSignalAnalysisHook hook);
    // Asks the hook, when one is set, about a signal just handled.
    void postSignalAnalysis(SdlProcessBase* process, const char* text, SdlSignal& signal)
    {
        if (SdlPostSignalAnalysisHook hook = mPostSignalAnalysisHook.load(std::memory_order_acquire))
            analyseHandled(hook, process, text, signal);
    }

    void addPerfMon(SdlPerfMon* monitor);
    SdlPerfMon* firstPerfMon(std::list<SdlPerfMon*>::iterator& position);
    SdlPerfMon* nextPerfMon(std::list<SdlPerfMon*>::iterator& position);

    void registerServiceProcess(uint32_t processNumber, SdlServiceRoute route);
    void unregisterServiceProcess(uint32_t processNumber, SdlServiceRoute route);
    SdlServiceRoute serviceRoute(uint32_t processNumber) const
    {
        if (processNumber >= mServiceRoutes.size()) return kRouteQueue;
        return static_cast<SdlServiceRoute>(mServiceRoutes[processNumber].load(std::memory_order_acquire) &
                                            kRouteBits);
    }
    // True when the router queues the number's signals and delivers them
    // itself: no service takes them, none of its processes has had a thread
    // of its own and it is not the resolver's (a number past the table is
    // never known to be so).
    bool routerDelivers(uint32_t processNumber) const
    {
        return processNumber < mServiceRoutes.size() &&
               mServiceRoutes[processNumber].load(std::memory_order_acquire) == kRouteQueue;
    }
    // A process of the number has a thread of its own.
    void noteThreadedNumber(uint32_t processNumber);

private:
    // Apart from the check, so a delivery without a hook sets up none of its frame.
    [[gnu::noinline]] void analyseHandled(SdlPostSignalAnalysisHook hook, SdlProcessBase* process, const char* text,
                                          SdlSignal& signal);
    enum InitState { kNotInitialised, kReady, kFailed };
    bool initFailed();
    bool initHostAddress(const SdlServiceSettings& settings, ACE_INET_Addr& listen);
    bool initServices(const SdlServiceSettings& settings, const ACE_INET_Addr& listen);
    void tearDown();

    std::atomic<SdlSystemLog*> mSystemLog{nullptr};
    std::atomic<SdlTimers*> mTimers{nullptr};
    std::atomic<SdlRouter*> mRouter{nullptr};
    std::atomic<SdlResolverServiceInterface*> mResolverService{nullptr};
    std::atomic<SdlNetworkServiceInterface*> mNetworkService{nullptr};
    std::atomic<SdlLinkControlInterface*> mLinkControl{nullptr};
    std::atomic<SdlLinkCompletor*> mLinkCompletor{nullptr};
    std::atomic<SdlAlarmInterface*> mAlarmInterface{nullptr};
    std::atomic<SdlMsgQueueType> mQueueType{kMsgQueueCirc};
    std::atomic<int32_t> mLinkTOS{0};
    std::atomic<SdlPosixSignalMode> mPosixSignalMode{kSdlPosixSignalRtMax};
    std::atomic<bool> mNoThreadYield{false};
    std::atomic<SdlPostSignalAnalysisHook> mPostSignalAnalysisHook{nullptr};
    SdlTraceSettings mTrace;
    SdlLastDelivery mLastDelivery;
    // Indexed by process number; read by the router for every local signal.
    static constexpr uint32_t kRoutedProcessNumbers = 1024;
    // A number's route in the low bits, kThreadedNumber once one of its
    // processes has had a thread of its own, kResolverNumber on the
    // resolver's from the start (its service is looked for apart).
    static constexpr uint8_t kRouteBits = 0x3;
    static constexpr uint8_t kResolverNumber = 0x40;
    static constexpr uint8_t kThreadedNumber = 0x80;
    std::array<std::atomic<uint8_t>, kRoutedProcessNumbers> mServiceRoutes{};

    // What init made, deleted by stop in reverse order.
    struct Owned;
    std::unique_ptr<Owned> mOwned;
    InitState mInitState = kNotInitialised;

    mutable SdlMutex mMutex;  // guards what follows
    std::string mAppName, mAppVersion, mProtocolVersion;
    SdlHAC mHAC;
    std::string mTraceFilePath;
    std::string mRamfsDestPath;
    std::list<SdlPerfMon*> mPerfMons;
    SdlNetworkServiceFactory mNetworkServiceFactory;
    SdlResolverServiceFactory mResolverServiceFactory;
    SdlLinkControlFactory mLinkControlFactory;
};

namespace sdlruntime_detail {
// Made before every other static object of the program (and so destroyed
// after them): no use of it, however early, finds it unmade.
extern SdlRuntime theRuntime;
}  // namespace sdlruntime_detail

// The program's one runtime. Every signal reads it several times on every
// thread: an address, with no made flag to look at.
[[gnu::always_inline]] inline SdlRuntime& sdlRuntime() { return sdlruntime_detail::theRuntime; }
