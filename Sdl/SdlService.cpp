#include "Sdl/SdlService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Sdl/SdlLinkServices.h"
#include "Sdl/SdlProcessBase.h"
#include "Sdl/SdlSignal.h"
#include "Sdl/SdlSystemLog.h"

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

namespace {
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
        sdlSystemLog->errAlarmEvent(alarmClass.c_str(), alarmName.c_str(), message.c_str(), "Error");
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

SdlProcessId SdlService::getSdlTCPService() { return sdlNetworkService ? sdlNetworkService->tcpService() : SdlProcessId(); }
SdlProcessId SdlService::getSdlSSLTCPService()
{
    return sdlNetworkService ? sdlNetworkService->sslTcpService() : SdlProcessId();
}
SdlProcessId SdlService::getSdlUDPService() { return sdlNetworkService ? sdlNetworkService->udpService() : SdlProcessId(); }
