/*
 * Holds the one process-wide runtime: it builds, publishes and tears down the system log, timers,
 * router, resolver, network service and link control, and keeps the shared settings the rest of
 * the program reads. init makes the services, start sets the timers and the router thread running,
 * and stop lets the trace drain before tearDown. Ownership sits in Owned, while other threads
 * reach a service only through an atomic pointer, so a service is published after it is made and
 * unpublished before its ownership moves on. Settings such as names, factories, hosts and paths
 * are guarded by mMutex. A tear-down puts the state back so that init can run again.
 */
#include "Sdl/runtime/SdlRuntime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ace/INET_Addr.h>

#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStats.h"
#include "Sdl/runtime/SdlStopSteps.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"

// Built on the first call, so the order in which units initialise their statics does not matter.
// tearDown takes it exclusively before it deletes the link control.
std::shared_mutex& sdllinkuse::lock()
{
    static std::shared_mutex m;
    return m;
}

namespace {
constexpr uint32_t kAllTraceTypes = 0xFFFFFFFF;
// Every bit but 0x200 is set.
constexpr uint32_t kAllTraceData = 0xFFFFFDFF;
constexpr int kResolverThreads = 2;

std::string upper(const std::string& s)
{
    std::string u(s);
    // The cast to unsigned char is needed: toupper is undefined for a negative value other than
    // EOF, which a plain char above 127 can be.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Directory text with a final slash, cut to 254 characters; false when too long.
bool withSlash(const char* in, std::string& out)
{
    // Text of 253 characters without a slash grows to 254 and passes; 254 characters without a
    // final slash would need a 255th and are refused.
    out.assign(in, strnlen(in, 254));
    if (!out.empty() && out.back() == '/') return true;
    if (out.size() > 253) return false;
    out += '/';
    return true;
}

// What a tear-down stopped but keeps until the next set-up: threads of their
// own (database workers, pollers) may still hold the router, the timer
// service, the network or resolver service or the system log they read
// before it went, and send, start a timer or trace through it.
// Made once and never destroyed, so it outlives every such thread.
struct Retired {
    std::unique_ptr<SdlRouter> router;
    std::unique_ptr<SdlTimers> timers;
    std::unique_ptr<SdlNetworkServiceInterface> networkService;
    std::unique_ptr<SdlResolverServiceInterface> resolverService;
    std::unique_ptr<SdlSystemLog> systemLog;
};
Retired& retired()
{
    static Retired* r = new Retired;
    return *r;
}

// A service that is also a process leaves the instance table before it goes.
template <class Service>
void leaveInstanceTable(Service& service)
{
    // The table entry is removed only when it still points at this very object, so another process
    // registered under the same number is left alone.
    if (auto* process = dynamic_cast<SdlProcessBase*>(&service)) {
        if (SdlProcessControl::getProcessInstance(process->processId()) == process)
            SdlProcessControl::processStopped(process->processId());
    }
}

template <class Service>
void deleteService(std::unique_ptr<Service>& service)
{
    if (!service) return;
    leaveInstanceTable(*service);
    service.reset();
}

// A service handed out no more is stopped, then kept whole for a thread
// that read it before.
template <class Service>
void retireService(std::atomic<Service*>& published, std::unique_ptr<Service>& service,
                   std::unique_ptr<Service>& kept)
{
    // The pointer is cleared before the stop, so a thread that looks from now on finds none. One
    // that read it earlier may still call in, which is why the object moves to kept rather than
    // being destroyed.
    published.store(nullptr, std::memory_order_release);
    if (!service) return;
    leaveInstanceTable(*service);
    service->stop();
    kept = std::move(service);
}
}  // namespace

// Entries are stored and looked up in upper case, so "Host-a" and "HOST-A" are the same host.
bool SdlHAC::contains(const std::string& entry) const { return mEntries.count(upper(entry)) != 0; }
void SdlHAC::add(const std::string& entry) { mEntries.emplace(upper(entry), 1); }

// init fills either systemLog or borrowedLog, never both; the borrowed one belongs to the caller
// and is not deleted here. Members are destroyed in reverse order, so the log outlasts the
// services declared after it.
struct SdlRuntime::Owned {
    std::unique_ptr<SdlSystemLog> systemLog;
    SdlSystemLog* borrowedLog = nullptr;
    std::unique_ptr<SdlTimers> timers;
    std::unique_ptr<SdlRouter> router;
    std::unique_ptr<SdlResolverServiceInterface> resolverService;
    std::unique_ptr<SdlNetworkServiceInterface> networkService;
    std::unique_ptr<SdlLinkControlInterface> linkControl;
};

static_assert(SdlProcessControl::MaxNumTypes <= 1024, "every process number has a service route");

// The first priority a program may give: ahead of every static made in the
// usual order, whatever the order of the units.
SdlRuntime sdlruntime_detail::theRuntime __attribute__((init_priority(101)));

// The resolver's number is marked before any service registers. Relaxed order is enough, as the
// object is still being constructed.
SdlRuntime::SdlRuntime() { mServiceRoutes[kResolverServiceNumber].store(kResolverNumber, std::memory_order_relaxed); }
// Defaulted here rather than in the class, because destroying mOwned needs the complete Owned
// type. It does not call tearDown: stopping in order is up to the caller.
SdlRuntime::~SdlRuntime() = default;

// Publishes services that someone else owns: neither mOwned nor the init state changes. The
// pointers are stored one after another, so a thread reading meanwhile may see some new and some
// old.
void SdlRuntime::install(const SdlRuntimeServices& s)
{
    mSystemLog.store(s.systemLog, std::memory_order_release);
    mTimers.store(s.timers, std::memory_order_release);
    mRouter.store(s.router, std::memory_order_release);
    mResolverService.store(s.resolverService, std::memory_order_release);
    mNetworkService.store(s.networkService, std::memory_order_release);
    mLinkControl.store(s.linkControl, std::memory_order_release);
    mLinkCompletor.store(s.linkCompletor, std::memory_order_release);
    mAlarmInterface.store(s.alarmInterface, std::memory_order_release);
}

SdlRuntimeServices SdlRuntime::services() const
{
    return {systemLog(), timers(), router(), resolverService(), networkService(), linkControl(), linkCompletor(),
            alarmInterface()};
}

void SdlRuntime::dropLinkControl(SdlLinkControlInterface* going)
{
    // Clears the pointer only if it still names the one going; a link control published since then
    // stays.
    mLinkControl.compare_exchange_strong(going, nullptr, std::memory_order_acq_rel);
}

void SdlRuntime::setIdentity(const SdlIdentity& identity)
{
    SdlLocalNode::set(identity.nodeId, identity.appId);
    SdlMutexGuard g(mMutex);
    mAppName = identity.appName;
    mAppVersion = identity.appVersion;
    mProtocolVersion = identity.protocolVersion;
}

SdlIdentity SdlRuntime::identity() const
{
    SdlMutexGuard g(mMutex);
    return {nodeId(), appId(), mAppName, mAppVersion, mProtocolVersion};
}

// A factory is read when initServices runs, so one set later has no effect on the running service
// and counts from the next set-up. The same holds for the two setters below.
void SdlRuntime::setNetworkServiceFactory(SdlNetworkServiceFactory factory)
{
    SdlMutexGuard g(mMutex);
    mNetworkServiceFactory = std::move(factory);
}

void SdlRuntime::setResolverServiceFactory(SdlResolverServiceFactory factory)
{
    SdlMutexGuard g(mMutex);
    mResolverServiceFactory = std::move(factory);
}

void SdlRuntime::setLinkControlFactory(SdlLinkControlFactory factory)
{
    SdlMutexGuard g(mMutex);
    mLinkControlFactory = std::move(factory);
}

// Returns 0 when the host was resolved and added, 1 when it was known already, and -1 when there
// is no host or the lookup failed. On 1 the name and address are left as they came in, so a caller
// that needs the address must look it up itself.
int SdlRuntime::configHAC(const char* host, std::string& name, std::string& address)
{
    // This must come before knownHost, whose std::string parameter cannot be made from a null
    // pointer.
    if (!host) return -1;
    if (knownHost(host)) return 1;
    // The lookup runs with the mutex free, so other users of the settings do not wait for name
    // resolution.
    if (SdlService::hostInfo(host, name, address) != 0) return -1;
    SdlMutexGuard g(mMutex);
    mHAC.add(host);
    mHAC.add(name);
    mHAC.add(address);
    return 0;
}

bool SdlRuntime::knownHost(const std::string& entry) const
{
    SdlMutexGuard g(mMutex);
    return mHAC.contains(entry);
}

void SdlRuntime::clearHostAddresses()
{
    SdlMutexGuard g(mMutex);
    mHAC.clear();
}

void SdlRuntime::traceFilePath(const char* directory, const char* ramfsDirectory)
{
    std::string dir, ram;
    // Both paths are checked before either is stored: one that is too long leaves the settings as
    // they were. A null directory means the current one.
    if (!withSlash(directory ? directory : "./", dir)) return;
    if (ramfsDirectory && !withSlash(ramfsDirectory, ram)) return;
    bool changed = false;
    {
        SdlMutexGuard g(mMutex);
        if (dir != mTraceFilePath) {
            mTraceFilePath = dir;
            if (ramfsDirectory) mRamfsDestPath = ram;
            changed = true;
        }
    }
    // The log's own mutex is never held while ours is.
    if (SdlSystemLog* log = systemLog(); changed && log) log->traceFilePathChanged();
}

void SdlRuntime::clearTraceFilePath()
{
    SdlMutexGuard g(mMutex);
    mTraceFilePath.clear();
    mRamfsDestPath.clear();
}

std::string SdlRuntime::traceFilePath() const
{
    SdlMutexGuard g(mMutex);
    return mTraceFilePath;
}

std::string SdlRuntime::ramfsDestPath() const
{
    SdlMutexGuard g(mMutex);
    return mRamfsDestPath;
}

void SdlRuntime::setPostSignalAnalysisHook(SdlPostSignalAnalysisHook hook)
{
    mPostSignalAnalysisHook.store(hook, std::memory_order_release);
}

// The hook comes in as an argument, so the pointer the caller tested is the one called, even if
// another is set meanwhile. An alarm event is raised only when the hook returns true and a log is
// present.
void SdlRuntime::analyseHandled(SdlPostSignalAnalysisHook hook, SdlProcessBase* process, const char* text,
                                SdlSignal& signal)
{
    SdlSystemLog* log = systemLog();
    char from[128], to[128];
    SdlService::pid2String(signal.mSenderPid, from, sizeof from);
    SdlService::pid2String(signal.mDestinationPid, to, sizeof to);
    std::string alarmClass, alarmName, message;
    if (hook(process, text, signal.mSignalName, from, to, "Error", alarmClass, alarmName, message) && log)
        log->errAlarmEvent(alarmClass.c_str(), alarmName.c_str(), "Error", message.c_str());
}

void SdlRuntime::addPerfMon(SdlPerfMon* monitor)
{
    SdlMutexGuard g(mMutex);
    mPerfMons.push_back(monitor);
}

// Starts a walk that nextPerfMon continues, with the lock held for each step only. A std::list
// position survives monitors being added at the end, but not the clearing done by init and
// tearDown, so a walk must not span those.
SdlPerfMon* SdlRuntime::firstPerfMon(std::list<SdlPerfMon*>::iterator& position)
{
    SdlMutexGuard g(mMutex);
    position = mPerfMons.begin();
    return position == mPerfMons.end() ? nullptr : *position;
}

SdlPerfMon* SdlRuntime::nextPerfMon(std::list<SdlPerfMon*>::iterator& position)
{
    SdlMutexGuard g(mMutex);
    if (position == mPerfMons.end()) return nullptr;
    ++position;
    return position == mPerfMons.end() ? nullptr : *position;
}

void SdlRuntime::registerServiceProcess(uint32_t processNumber, SdlServiceRoute route)
{
    if (processNumber == 0 || processNumber >= mServiceRoutes.size()) return;
    std::atomic<uint8_t>& entry = mServiceRoutes[processNumber];
    uint8_t was = entry.load(std::memory_order_relaxed);
    // Only the route bits are replaced; the other marks in the byte survive. A failed exchange
    // reloads was, so the new value is worked out again from what another thread just wrote.
    while (!entry.compare_exchange_weak(was, static_cast<uint8_t>((was & ~kRouteBits) | route),
                                        std::memory_order_acq_rel)) {
    }
}

void SdlRuntime::unregisterServiceProcess(uint32_t processNumber, SdlServiceRoute route)
{
    if (processNumber == 0 || processNumber >= mServiceRoutes.size()) return;
    std::atomic<uint8_t>& entry = mServiceRoutes[processNumber];
    uint8_t was = entry.load(std::memory_order_relaxed);
    // The route is cleared only while it is still the caller's own: if another service has taken
    // the number, the loop ends and its route stays.
    while ((was & kRouteBits) == route &&
           !entry.compare_exchange_weak(was, static_cast<uint8_t>(was & ~kRouteBits), std::memory_order_acq_rel)) {
    }
}

void SdlRuntime::noteThreadedNumber(uint32_t processNumber)
{
    if (processNumber < mServiceRoutes.size())
        mServiceRoutes[processNumber].fetch_or(kThreadedNumber, std::memory_order_acq_rel);
}

bool SdlRuntime::initFailed()
{
    mInitState = kFailed;
    return false;
}

bool SdlRuntime::init(const SdlServiceSettings& settings)
{
    SdlStatsCollector::startStatsThread();
    if (std::getenv("SDL_FORCE_TRACE")) {
        mTrace.forceAll = true;
        mTrace.typeFlags = kAllTraceTypes;
        mTrace.dataFlags = kAllTraceData;
    }
    mLinkTOS.store(settings.linkTOS, std::memory_order_relaxed);
    mQueueType.store(settings.queueType, std::memory_order_relaxed);
    {
        SdlMutexGuard g(mMutex);
        mPerfMons.clear();
    }
    // Once only; a runtime whose set-up failed is never reported ready.
    if (mInitState == kReady) return true;
    // The failed state lasts until tearDown resets it; what was built before the failure stays in
    // mOwned until then.
    if (mInitState == kFailed) return false;

    setIdentity({settings.nodeId, settings.appId, settings.appName, settings.appVersion, settings.protocolVersion});
    mLinkCompletor.store(settings.completor, std::memory_order_release);
    mAlarmInterface.store(settings.alarmInterface, std::memory_order_release);

    mOwned = std::make_unique<Owned>();
    if (settings.systemLog) {
        mOwned->borrowedLog = settings.systemLog;
    } else {
        mOwned->systemLog = std::make_unique<SdlSystemLog>(1000, 5000);
    }
    SdlSystemLog* log = settings.systemLog ? settings.systemLog : mOwned->systemLog.get();
    // Published before the steps below, since initHostAddress traces its errors through
    // systemLog() without a null check.
    mSystemLog.store(log, std::memory_order_release);
    log->init();

    ACE_INET_Addr listen;
    if (!initHostAddress(settings, listen)) return initFailed();
    if (!initServices(settings, listen)) return initFailed();
    mInitState = kReady;
    return true;
}

// The link listener's address: the host must be known and the port valid.
bool SdlRuntime::initHostAddress(const SdlServiceSettings& settings, ACE_INET_Addr& listen)
{
    char text[512];
    // An empty host is no host: the set-up fails as for an unknown one.
    const char* listenHost = settings.listenHost.empty() ? nullptr : settings.listenHost.c_str();
    const int listenPort = settings.listenPort;
    std::string name, address;
    if (configHAC(listenHost, name, address) < 0) {
        std::snprintf(text, sizeof text, "SdlLinkControl::initServer - configHAC failed listening address [%s:%d]",
                      listenHost ? listenHost : "", listenPort);
        systemLog()->sdlErrorTrace(text, nullptr, nullptr);
        return false;
    }
    // Reached with an empty address when configHAC returned 1, which fills nothing in.
    if (address.empty()) {
        // Known already: the address is the host's own dotted form.
        std::string ignoredName;
        SdlService::hostInfo(listenHost, ignoredName, address);
    }
    // The range is tested before the cast, which would turn 65536 into 0 and 65537 into port 1.
    if (address.empty() || listenPort <= 0 || listenPort > 65535 ||
        listen.set(static_cast<u_short>(listenPort), address.c_str(), 1, AF_INET) != 0) {
        std::snprintf(text, sizeof text, "SdlLinkControl::initServer - Illegal SdlLink listening address [%s:%d]",
                      address.c_str(), listenPort);
        systemLog()->sdlErrorTrace(text, nullptr, nullptr);
        return false;
    }
    return true;
}

// Timers (not started), router, resolver, network service and link control,
// in the order they are stopped in reverse.
bool SdlRuntime::initServices(const SdlServiceSettings& settings, const ACE_INET_Addr& listen)
{
    SdlNetworkServiceFactory networkFactory;
    SdlResolverServiceFactory resolverFactory;
    SdlLinkControlFactory linkFactory;
    {
        // The factories are copied out so that none of them is called with the mutex held.
        SdlMutexGuard g(mMutex);
        networkFactory = mNetworkServiceFactory;
        resolverFactory = mResolverServiceFactory;
        linkFactory = mLinkControlFactory;
    }
    Owned& owned = *mOwned;
    // What the last tear-down kept is destroyed here, so threads from before it must be done with
    // those services by now.
    retired() = Retired{};
    owned.timers = std::make_unique<SdlTimers>();
    mTimers.store(owned.timers.get(), std::memory_order_release);
    owned.router = std::make_unique<SdlRouter>(settings.queueType, settings.routerMonitor);
    mRouter.store(owned.router.get(), std::memory_order_release);

    // The pointer a factory returns becomes owned here. A null one is caught two lines below and
    // fails the set-up.
    owned.resolverService.reset(resolverFactory ? resolverFactory() : new SdlInProcessResolverService());
    mResolverService.store(owned.resolverService.get(), std::memory_order_release);
    if (!owned.resolverService || !owned.resolverService->init(kResolverThreads)) return false;

    owned.networkService.reset(networkFactory ? networkFactory(settings.queueType) : new SdlInProcessNetworkService());
    mNetworkService.store(owned.networkService.get(), std::memory_order_release);
    if (!owned.networkService || !owned.networkService->init()) return false;

    SdlProcessId created;
    owned.linkControl.reset(linkFactory ? linkFactory(SdlNetworkServicePID(), created, listen) : new SdlNoLinkControl());
    mLinkControl.store(owned.linkControl.get(), std::memory_order_release);
    return owned.linkControl != nullptr;
}

bool SdlRuntime::start()
{
    SdlTimers* t = timers();
    SdlRouter* r = router();
    if (mInitState != kReady || !t || !r) return false;
    // The timers start first. If the router's thread then fails to start, they are already running
    // and tearDown is what stops them.
    if (!t->start()) return false;
    return r->startScheduler();
}

void SdlRuntime::stop(const char* reason)
{
    if (SdlSystemLog* log = systemLog()) {
        log->sdlAppStopped(reason);
        struct timespec pause{0, 100000};
        // Waits for the trace queues to empty for at most 1000 sleeps of 100 microseconds, about
        // 0.1 seconds of requested sleep, so a stuck writer cannot hold up the stop for good.
        for (int i = 0; i < 1000 && !log->queuesEmpty(); ++i) SdlOS::nanosleep(&pause, nullptr);
        sdlstop::step("trace drained");
    }
    tearDown();
}

void SdlRuntime::tearDown()
{
    // Makes a second call do nothing. In the other states mOwned is set, because init creates it
    // before it can reach kReady or kFailed. After a failed set-up some services may be null,
    // hence the checks below.
    if (mInitState == kNotInitialised) return;
    Owned& owned = *mOwned;
    // No more deliveries, then the services that feed the router, each
    // joining its threads, then the timers and the trace writer; the router,
    // the timers and an owned log are kept, stopped.
    if (owned.router) owned.router->stop();
    sdlstop::step("router stopped");
    // Taken holding no other lock: a call under way may wait for the link
    // control's own.
    {
        // The exclusive lock waits until every holder has left, and is released before the
        // deletion. The router's thread calls the link control without this lock in handleAny, so
        // the router has to be stopped first.
        std::unique_lock<std::shared_mutex> noMoreUse(sdllinkuse::lock());
        mLinkControl.store(nullptr, std::memory_order_release);
    }
    deleteService(owned.linkControl);
    sdlstop::step("link control deleted");
    retireService(mNetworkService, owned.networkService, retired().networkService);
    sdlstop::step("network service stopped");
    retireService(mResolverService, owned.resolverService, retired().resolverService);
    if (owned.timers) owned.timers->stop();
    sdlstop::step("resolver and timers stopped");
    // Handed out no more, then kept: a send or a timer under way on another
    // thread finds them stopped but whole.
    mRouter.store(nullptr, std::memory_order_release);
    mTimers.store(nullptr, std::memory_order_release);
    retired().router = std::move(owned.router);
    retired().timers = std::move(owned.timers);
    // A borrowed log only has its writer stopped; the object stays with its owner.
    if (owned.borrowedLog) owned.borrowedLog->stopWriter();
    if (owned.systemLog) owned.systemLog->stopWriter();
    sdlstop::step("trace writer stopped");
    // A line traced meanwhile on another thread finds the log stopped but whole.
    mSystemLog.store(nullptr, std::memory_order_release);
    retired().systemLog = std::move(owned.systemLog);
    // The completor and the alarm hook stay their caller's, who may delete them now.
    mLinkCompletor.store(nullptr, std::memory_order_release);
    mAlarmInterface.store(nullptr, std::memory_order_release);
    mOwned.reset();
    clearHostAddresses();
    clearTraceFilePath();
    {
        SdlMutexGuard g(mMutex);
        mPerfMons.clear();
    }
    // Set last, so init builds anew only once everything above is gone. The factories stay set for
    // that next set-up.
    mInitState = kNotInitialised;
}
