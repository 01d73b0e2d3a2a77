/*
 * Static helpers that lean on the one runtime object: host lookup, printable process ids, the
 * signal mask for SIGRTMAX and the ids of the network service's processes. Apart from the stored
 * signal mode they keep no state here. The services are fetched from the runtime on each call, so
 * results follow whatever is installed at that moment.
 */
#include "Sdl/runtime/SdlService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {
// Falls back to stderr while the runtime has no system log, so lookups can report errors before
// init or after stop.
void errorLine(const char* text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->sdlErrorTrace(text, nullptr, nullptr);
    else
        std::fprintf(stderr, "%s\n", text);
}
}  // namespace

// Resolves forward, then back, so the name returned is the reverse lookup's and may differ from
// host. IPv4 only; on -1 both outputs keep their old values.
int SdlService::hostInfo(const char* host, std::string& name, std::string& address)
{
    char text[300];
    hostent he, *result = nullptr;
    char work[1024];
    int err = 0;
    // A lookup can return 0 and still leave result null when nothing was found, hence both tests.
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

// Output is cut to size and always terminated. An unnamed id with node 1, app 2, number 0 and
// instance 5 gives "UnknownProcessNumber(1,2,0,0)": without a number the instance is not shown.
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

namespace {
// Changes the calling thread's mask only; threads it creates afterwards inherit it.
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
    sdlRuntime().setPosixSignalMode(mode);
    // Any other mode leaves the mask untouched and counts as success.
    return mode == kSdlPosixSignalRtMax ? blockRtMax() : true;
}

namespace {
// The getter is a template argument, so the null check is written once; without a network service
// the id is a default one.
template <SdlProcessId (SdlNetworkServiceInterface::*service)() const>
SdlProcessId networkProcess()
{
    SdlNetworkServiceInterface* network = sdlRuntime().networkService();
    return network ? (network->*service)() : SdlProcessId();
}
}  // namespace

SdlProcessId SdlService::getSdlTCPService() { return networkProcess<&SdlNetworkServiceInterface::tcpService>(); }
SdlProcessId SdlService::getSdlSSLTCPService() { return networkProcess<&SdlNetworkServiceInterface::sslTcpService>(); }
SdlProcessId SdlService::getSdlUDPService() { return networkProcess<&SdlNetworkServiceInterface::udpService>(); }
