#include "db/dBProcsStartup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

#include "db/dBProcs.h"
#include "SDITrace/ProgMonUtilLog.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "SDITrace/SdiSdlForceIntercept.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTraceLine.h"

namespace {
constexpr size_t kNodeNameChars = 63;
constexpr unsigned kCtiAppId = 200;

SdlLinkControl* linkControl() { return dynamic_cast<SdlLinkControl*>(sdlRuntime().linkControl()); }

// The first IPv4 answer for a name, with its official name.
bool resolveV4(const std::string& name, std::string* official, std::string* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    if (official) *official = found->ai_canonname ? found->ai_canonname : name;
    if (address) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
        *address = text;
    }
    freeaddrinfo(found);
    return true;
}
}  // namespace

std::string dBProcsStartup::nodeName()
{
    utsname u;
    if (uname(&u) != 0) return std::string();
    return std::string(u.nodename, strnlen(u.nodename, kNodeNameChars));
}

bool dBProcsStartup::officialName(const std::string& name, std::string& official)
{
    return resolveV4(name, &official, nullptr);
}

bool dBProcsStartup::ipv4Address(const std::string& name, std::string& address)
{
    return resolveV4(name, nullptr, &address);
}

uint64_t dBProcsStartup::physicalMemory()
{
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

SdiSdlForceIntercept* dBProcsStartup::installBaseSdi()
{
    auto* base = new SdiSdlForceIntercept();
    SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, base);
    return base;
}

std::string dBProcsStartup::initializeAlarms() { return InitializeAlarms(); }

bool dBProcsStartup::initSdl(const SdlInitRequest& r)
{
    SdlServiceSettings settings;
    settings.nodeId = r.nodeId;
    settings.appId = r.appId;
    settings.appName = r.appName ? r.appName : "";
    settings.listenHost = r.listenHost ? r.listenHost : "";
    settings.listenPort = r.listenPort;
    settings.linkTOS = r.linkTOS;
    settings.systemLog = r.systemLog;
    settings.appVersion = r.appVersion;
    settings.protocolVersion = r.protocolVersion ? r.protocolVersion : "";
    settings.completor = r.completor;
    if (SdlService::initService(settings)) return true;
    // The caller deletes the log and the completor it passed: the runtime
    // must hold neither once it reports the failure.
    SdlService::stopService("");
    return false;
}

void dBProcsStartup::applySdlTrace(const SdlTraceParams& p, bool firstRun)
{
    SdlService::traceFilePath("/var/log/ramfs/zq/trace/cti/sdl/", "/var/log/active/zq/trace/cti/sdl/");
    sdlRuntime().trace().on = p.traceFlag != 0;
    sdlRuntime().trace().typeFlags = sdlRuntime().trace().forceAll ? 0xFFFFFFFFu : p.typeFlags;
    sdlRuntime().trace().dataFlags = sdlRuntime().trace().forceAll ? 0xFFFFFDFFu : p.dataFlags;
    sdlRuntime().trace().dataSize = p.dataSize;
    const bool had = sdlRuntime().trace().numberFiles != 0 && sdlRuntime().trace().maxNumberBytes != 0;
    const bool changed = sdlRuntime().trace().numberFiles != static_cast<uint32_t>(p.totalNumFiles) ||
                         sdlRuntime().trace().maxNumberBytes != p.maxFileBytes;
    if (had && changed && sdlRuntime().systemLog()) {
        unsigned long sub = 0;
        if (SdlTraceLine* header = sdlRuntime().systemLog()->formatFileHeader(false))
            sdlRuntime().systemLog()->enqueueTraceLine(header, 0, sub);
    }
    sdlRuntime().trace().numberFiles = static_cast<uint32_t>(p.totalNumFiles);
    sdlRuntime().trace().maxNumberBytes = p.maxFileBytes;
    if (firstRun)
        ProgMonUtilLog::internalOpenMonitorFile("/var/log/active/zq/trace/cti/Proglogs", "Plexor",
                                                static_cast<unsigned>(p.progLogFiles), sdlRuntime().nodeId(),
                                                kCtiAppId);
}

int dBProcsStartup::addLink(unsigned nodeId, unsigned appId, const char* host, int port)
{
    SdlLinkControl* c = linkControl();
    return c ? c->add(nodeId, appId, host, port) : SdlLinkControl::LinkControlNotActive;
}

int dBProcsStartup::linkAdminState(unsigned nodeId, unsigned appId)
{
    SdlLinkControl* c = linkControl();
    return c ? c->getLinkAdminState(nodeId, appId) : SdlLinkControl::NotProvisioned;
}

int dBProcsStartup::startLink(unsigned nodeId, unsigned appId)
{
    SdlLinkControl* c = linkControl();
    return c ? c->startLink(nodeId, appId) : SdlLinkControl::LinkControlNotActive;
}
