#include "Sdl/runtime/SdlService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ace/INET_Addr.h>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStats.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"

uint32_t SdlService::myNodeId = 0;
uint32_t SdlService::myAppId = 0;
std::string SdlService::myAppName;
std::string SdlService::myAppVersion;
std::string SdlService::myAppProtocolVersion;
SdlSystemLog* SdlService::sdlSystemLog = nullptr;
SdlTimers* SdlService::sdlTimers = nullptr;
SdlRouter* SdlService::sdlRouter = nullptr;
SdlResolverServiceInterface* SdlService::sdlResolverService = nullptr;
SdlNetworkServiceInterface* SdlService::sdlNetworkService = nullptr;
SdlLinkControlInterface* SdlService::sdlLinkControl = nullptr;
SdlMsgQueueType SdlService::mSdlMsgQueueType = kMsgQueueCirc;
int32_t SdlService::mSdlLinkTOS = 0;
SdlLinkCompletor* SdlService::mSdlLinkCompletor = nullptr;
SdlAlarmInterface* SdlService::mSdlAlarmInterface = nullptr;
SdlPosixSignalMode SdlService::mSdlPosixSignalMode = kSdlPosixSignalRtMax;
bool SdlService::mForceAllTrace = false;
bool SdlService::mTraceFlag = false;
uint32_t SdlService::mTraceTypeFlags = 0;
uint32_t SdlService::mTraceDataFlags = 0;
bool SdlService::mSdlNoThrYield = false;
int32_t SdlService::lastSignalSeq = 0;
volatile uint32_t SdlService::lastSignalId = 0;
SdlProcessId SdlService::lastSdlProcessId;
SdlProcessBase* volatile SdlService::lastSdlProcessBase = nullptr;
SdlSignal* volatile SdlService::lastSdlSignal = nullptr;
volatile int32_t SdlService::localFlag = 0;
volatile int32_t SdlService::tcpFlag = 0;
SdlHAC SdlService::mHAC;
SdlPostSignalAnalysisHook SdlService::mPostSignalAnalysisHook = nullptr;
std::string SdlService::mTraceFilePath;
std::string SdlService::mRamfsDestPath;
std::list<SdlPerfMon*> SdlService::sdlPerfMonQueue;
uint32_t SdlService::mTraceMaxNumberLines = 0;
uint32_t SdlService::mTraceMaxNumberBytes = 0;
uint32_t SdlService::mTraceNumberFiles = 0;
int32_t SdlService::mTraceDataSize = 0;
SdlService::InitState SdlService::mInitState = SdlService::kNotInitialised;
bool SdlService::mOwnsSystemLog = false;
SdlNetworkServiceFactory SdlService::mNetworkServiceFactory;
SdlResolverServiceFactory SdlService::mResolverServiceFactory;
SdlLinkControlFactory SdlService::mLinkControlFactory;

namespace {
// Indexed by process number; read by the router for every local signal.
std::array<std::atomic<uint8_t>, SdlProcessControl::MaxNumTypes> gServiceRoutes{};

std::string upper(const std::string& s)
{
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

void errorLine(const char* text)
{
    if (SdlService::sdlSystemLog)
        SdlService::sdlSystemLog->sdlErrorTrace(text, nullptr, nullptr);
    else
        std::fprintf(stderr, "%s\n", text);
}

// Directory text with a final slash, cut to 254 characters; false when too long.
bool withSlash(const char* in, std::string& out)
{
    out.assign(in, strnlen(in, 254));
    if (!out.empty() && out.back() == '/') return true;
    if (out.size() > 253) return false;
    out += '/';
    return true;
}
}  // namespace

bool SdlHAC::contains(const std::string& entry) const { return mEntries.count(upper(entry)) != 0; }
void SdlHAC::add(const std::string& entry) { mEntries.emplace(upper(entry), 1); }

SdlMutex& SdlService::serviceMutex()
{
    static SdlMutex m;
    return m;
}

void SdlService::traceFilePath(const char* directory, const char* ramfsDirectory)
{
    std::string dir, ram;
    if (!withSlash(directory ? directory : "./", dir)) return;
    if (ramfsDirectory && !withSlash(ramfsDirectory, ram)) return;
    bool changed = false;
    {
        SdlMutexGuard g(serviceMutex());
        if (dir != mTraceFilePath) {
            mTraceFilePath = dir;
            if (ramfsDirectory) mRamfsDestPath = ram;
            changed = true;
        }
    }
    // The log's own mutex is never held while ours is.
    if (changed && sdlSystemLog) sdlSystemLog->traceFilePathChanged();
}

void SdlService::clearTraceFilePath()
{
    SdlMutexGuard g(serviceMutex());
    mTraceFilePath.clear();
    mRamfsDestPath.clear();
}

std::string SdlService::getTraceFilePath()
{
    SdlMutexGuard g(serviceMutex());
    return mTraceFilePath;
}

std::string SdlService::getRamfsDestPath()
{
    SdlMutexGuard g(serviceMutex());
    return mRamfsDestPath;
}

int SdlService::hostInfo(const char* host, std::string& name, std::string& address)
{
    char text[300];
    hostent he, *result = nullptr;
    char work[1024];
    int err = 0;
    if (!host || gethostbyname_r(host, &he, work, sizeof work, &result, &err) != 0 || !result ||
        result->h_addrtype != AF_INET || !result->h_addr_list[0]) {
        std::snprintf(text, sizeof text, "hostInfo: %s unable to resolve", host ? host : "");
        errorLine(text);
        return -1;
    }
    const unsigned char* a = reinterpret_cast<const unsigned char*>(result->h_addr_list[0]);
    char dotted[32];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    in_addr addr;
    std::memcpy(&addr, a, sizeof addr);
    hostent rhe, *rresult = nullptr;
    char rwork[1024];
    if (gethostbyaddr_r(&addr, sizeof addr, AF_INET, &rhe, rwork, sizeof rwork, &rresult, &err) != 0 || !rresult) {
        std::snprintf(text, sizeof text, "hostInfo: %s unable to resolve", dotted);
        errorLine(text);
        return -1;
    }
    address = dotted;
    name = rresult->h_name ? rresult->h_name : "";
    return 0;
}

int SdlService::configHAC(const char* host, std::string& name, std::string& address)
{
    if (!host) return -1;
    if (mHAC.contains(host)) return 1;
    if (hostInfo(host, name, address) != 0) return -1;
    mHAC.add(host);
    mHAC.add(name);
    mHAC.add(address);
    return 0;
}

void SdlService::pid2String(const SdlProcessId& id, char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    if (id.hasName() && id.mSdlProcessNumber != 0)
        std::snprintf(buffer, size, "%s(%u,%u,%u,%u)", id.processName(), id.mSdlNodeId, id.mSdlAppId,
                      id.mSdlProcessNumber, id.mSdlProcessInstance);
    else if (id.hasName())
        std::snprintf(buffer, size, "%s(%u,%u,%s,%s)", id.processName(), id.mSdlNodeId, id.mSdlAppId, "*", "*");
    else
        std::snprintf(buffer, size, "%s(%u,%u,%u,%u)", "UnknownProcessNumber", id.mSdlNodeId, id.mSdlAppId,
                      id.mSdlProcessNumber, id.mSdlProcessNumber == 0 ? 0u : id.mSdlProcessInstance);
}

void SdlService::postSignalAnalysis(SdlProcessBase* process, const char* text, SdlSignal& signal)
{
    if (!mPostSignalAnalysisHook) return;
    char from[128], to[128];
    pid2String(signal.mSenderPid, from, sizeof from);
    pid2String(signal.mDestinationPid, to, sizeof to);
    std::string alarmClass, alarmName, message;
    if (mPostSignalAnalysisHook(process, text, signal.mSignalName, from, to, "Error", alarmClass, alarmName, message) &&
        sdlSystemLog)
        sdlSystemLog->errAlarmEvent(alarmClass.c_str(), alarmName.c_str(), "Error", message.c_str());
}

void SdlService::addSdlPerfMonQueue(SdlPerfMon* monitor)
{
    SdlMutexGuard g(serviceMutex());
    sdlPerfMonQueue.push_back(monitor);
}

SdlPerfMon* SdlService::startSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position)
{
    SdlMutexGuard g(serviceMutex());
    position = sdlPerfMonQueue.begin();
    return position == sdlPerfMonQueue.end() ? nullptr : *position;
}

SdlPerfMon* SdlService::nextSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position)
{
    SdlMutexGuard g(serviceMutex());
    if (position == sdlPerfMonQueue.end()) return nullptr;
    ++position;
    return position == sdlPerfMonQueue.end() ? nullptr : *position;
}

namespace {
bool maskRtMax(int how)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGRTMAX);
    return pthread_sigmask(how, &set, nullptr) == 0;
}
}  // namespace

bool SdlService::blockRtMax() { return maskRtMax(SIG_BLOCK); }
bool SdlService::unblockRtMax() { return maskRtMax(SIG_UNBLOCK); }

bool SdlService::preinitService(SdlPosixSignalMode mode)
{
    mSdlPosixSignalMode = mode;
    return mode == kSdlPosixSignalRtMax ? blockRtMax() : true;
}

void SdlService::registerServiceProcess(uint32_t processNumber, SdlServiceRoute route)
{
    if (processNumber == 0 || processNumber >= gServiceRoutes.size()) return;
    gServiceRoutes[processNumber].store(route, std::memory_order_release);
}

void SdlService::unregisterServiceProcess(uint32_t processNumber, SdlServiceRoute route)
{
    if (processNumber == 0 || processNumber >= gServiceRoutes.size()) return;
    uint8_t expected = route;
    gServiceRoutes[processNumber].compare_exchange_strong(expected, kRouteQueue, std::memory_order_acq_rel);
}

SdlServiceRoute SdlService::serviceRoute(uint32_t processNumber)
{
    if (processNumber >= gServiceRoutes.size()) return kRouteQueue;
    return static_cast<SdlServiceRoute>(gServiceRoutes[processNumber].load(std::memory_order_acquire));
}

SdlProcessId SdlService::getSdlTCPService() { return sdlNetworkService ? sdlNetworkService->tcpService() : SdlProcessId(); }
SdlProcessId SdlService::getSdlSSLTCPService()
{
    return sdlNetworkService ? sdlNetworkService->sslTcpService() : SdlProcessId();
}
SdlProcessId SdlService::getSdlUDPService() { return sdlNetworkService ? sdlNetworkService->udpService() : SdlProcessId(); }

void SdlService::setNetworkServiceFactory(SdlNetworkServiceFactory factory) { mNetworkServiceFactory = std::move(factory); }
void SdlService::setResolverServiceFactory(SdlResolverServiceFactory factory)
{
    mResolverServiceFactory = std::move(factory);
}
void SdlService::setLinkControlFactory(SdlLinkControlFactory factory) { mLinkControlFactory = std::move(factory); }

bool SdlService::initFailed()
{
    mInitState = kFailed;
    return false;
}

bool SdlService::initService(const SdlServiceSettings& settings)
{
    SdlStatsCollector::startStatsThread();
    if (std::getenv("SDL_FORCE_TRACE")) {
        mForceAllTrace = true;
        mTraceTypeFlags = 0xFFFFFFFF;
        mTraceDataFlags = 0xFFFFFDFF;
    }
    mSdlLinkTOS = settings.linkTOS;
    mSdlMsgQueueType = settings.queueType;
    {
        SdlMutexGuard g(serviceMutex());
        sdlPerfMonQueue.clear();
    }
    // Once only; a runtime whose set-up failed is never reported ready.
    if (mInitState == kReady) return true;
    if (mInitState == kFailed) return false;

    myNodeId = settings.nodeId;
    myAppId = settings.appId;
    myAppName = settings.appName;
    myAppVersion = settings.appVersion;
    myAppProtocolVersion = settings.protocolVersion;
    mSdlLinkCompletor = settings.completor;
    mSdlAlarmInterface = settings.alarmInterface;

    mOwnsSystemLog = settings.systemLog == nullptr;
    sdlSystemLog = settings.systemLog ? settings.systemLog : new SdlSystemLog(1000, 5000);
    sdlSystemLog->init();

    char text[512];
    // An empty host is no host: the set-up fails as for an unknown one.
    const char* listenHost = settings.listenHost.empty() ? nullptr : settings.listenHost.c_str();
    const int listenPort = settings.listenPort;
    std::string name, address;
    if (configHAC(listenHost, name, address) < 0) {
        std::snprintf(text, sizeof text, "SdlLinkControl::initServer - configHAC failed listening address [%s:%d]",
                      listenHost ? listenHost : "", listenPort);
        sdlSystemLog->sdlErrorTrace(text, nullptr, nullptr);
        return initFailed();
    }
    if (address.empty()) {
        // Known already: the address is the host's own dotted form.
        std::string ignoredName;
        hostInfo(listenHost, ignoredName, address);
    }
    ACE_INET_Addr listen;
    if (address.empty() || listenPort <= 0 || listenPort > 65535 ||
        listen.set(static_cast<u_short>(listenPort), address.c_str(), 1, AF_INET) != 0) {
        std::snprintf(text, sizeof text, "SdlLinkControl::initServer - Illegal SdlLink listening address [%s:%d]",
                      address.c_str(), listenPort);
        sdlSystemLog->sdlErrorTrace(text, nullptr, nullptr);
        return initFailed();
    }

    sdlTimers = new SdlTimers();
    sdlRouter = new SdlRouter(settings.queueType, settings.routerMonitor);

    sdlResolverService = mResolverServiceFactory ? mResolverServiceFactory() : new SdlInProcessResolverService();
    if (!sdlResolverService || !sdlResolverService->init(2)) return initFailed();

    sdlNetworkService =
        mNetworkServiceFactory ? mNetworkServiceFactory(settings.queueType) : new SdlInProcessNetworkService();
    if (!sdlNetworkService || !sdlNetworkService->init()) return initFailed();

    SdlProcessId created;
    sdlLinkControl = mLinkControlFactory ? mLinkControlFactory(SdlNetworkServicePID(), created, listen)
                                         : new SdlNoLinkControl();
    if (!sdlLinkControl) return initFailed();
    lastSignalSeq = 0;
    mInitState = kReady;
    return true;
}

bool SdlService::startService()
{
    if (mInitState != kReady || !sdlTimers || !sdlRouter) return false;
    if (!sdlTimers->start()) return false;
    return sdlRouter->startScheduler();
}

void SdlService::stopService(const char* reason)
{
    SdlSystemLog* log = sdlSystemLog;
    if (log) {
        log->sdlAppStopped(reason);
        struct timespec pause{0, 100000};
        for (int i = 0; i < 1000 && !log->queuesEmpty(); ++i) SdlOS::nanosleep(&pause, nullptr);
    }
    tearDown();
}

namespace {
// A service that is also a process leaves the instance table before it goes.
template <class Service>
void deleteService(Service*& service)
{
    if (!service) return;
    if (auto* process = dynamic_cast<SdlProcessBase*>(service)) {
        if (SdlProcessControl::getProcessInstance(process->processId()) == process)
            SdlProcessControl::processStopped(process->processId());
    }
    delete service;
    service = nullptr;
}
}  // namespace

void SdlService::tearDown()
{
    if (mInitState == kNotInitialised) return;
    // No more deliveries, then the services that feed the router, each
    // joining its threads, then the router's queue and the timers.
    if (sdlRouter) sdlRouter->stop();
    deleteService(sdlLinkControl);
    deleteService(sdlNetworkService);
    deleteService(sdlResolverService);
    if (sdlTimers) sdlTimers->stop();
    delete sdlRouter;
    sdlRouter = nullptr;
    delete sdlTimers;
    sdlTimers = nullptr;
    if (mOwnsSystemLog) delete sdlSystemLog;
    else if (sdlSystemLog) sdlSystemLog->stopWriter();
    sdlSystemLog = nullptr;
    mOwnsSystemLog = false;
    mHAC.clear();
    clearTraceFilePath();
    {
        SdlMutexGuard g(serviceMutex());
        sdlPerfMonQueue.clear();
    }
    lastSignalSeq = 0;
    mInitState = kNotInitialised;
}
