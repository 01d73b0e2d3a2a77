/*
 * Brings the server from a freshly launched process to a running service. Taking the executable
 * owner's identity stands apart from the start-up thread, which learns the node's addresses, walks
 * a fixed table of steps and then sleeps until the watchdog releases it. The table holds order,
 * failure text and exit status, while the action object holds the work, so the walk itself knows
 * nothing of databases or links. The first tested failure ends the process with its own status,
 * after the queued trace is drained.
 */
#include "server/ServerStartup.h"

#include <grp.h>
#include <pwd.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <ace/INET_Addr.h>
#include <ace/Sock_Connect.h>

#include "SDITrace/SdiAppTrace.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStopSteps.h"
#include "Utilities/ZQUtility.h"
#include "auth/Directory.h"
#include "dbaccess/cache/CTIDbAccess.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "db/MmmanService.h"
#include "db/dBProcs.h"
#include "qbe/QbeTrace.h"
#include "server/base/ServerMemory.h"
#include "server/base/ServerTrace.h"
#include "server/ServiceNotice.h"
#include "server/StandIns.h"
#include "server/Watchdog.h"
#include "server/ServerObjectFactory.h"
#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "server/lines/ServerOpenedLine.h"
#include "server/manager/Plexor.h"
#include "server/pickup/CTIPickupMgr.h"
#include "server/parkmgr/CTICallParkManager.h"
#include "server/regmgr/CTIDeviceRegManager.h"
#include "server/session/CTIHandler.h"

namespace server {
namespace {
constexpr size_t kHostChars = 254;
constexpr size_t kMaxGroups = 65536;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr size_t kAddressChars = 60;
// The codec's lines go to the server's SDI trace, asked before formatting.
constexpr QbeTrace::Destination kCodecTrace{&sdiapp::on, &sdiapp::write};

// The array order is the start-up order: the settings are read first, the processes are created
// before the runtime starts, and the links start last. The process column counts only for
// CreateProcess; other rows carry DbAccess as a filler. A null text makes a step's failure
// harmless to the walk, so its status is never returned. A tested row needs a status other than
// kExitStopped, which the caller reads as success.
const StartupStepEntry kSteps[] = {
    {StartupStep::ReadDefaults, StandIn::DbAccess, "Plexor Main Thread ERROR - ReadDefaults FAILED, shutting down",
     kExitDefaults},
    {StartupStep::ConfigureLinks, StandIn::DbAccess, nullptr, kExitStopped},
    {StartupStep::Watchdog, StandIn::DbAccess, "Plexor Main Thread ERROR - Creating ZQProcMon FAILED, shutting down",
     kExitWatchdog},
    {StartupStep::CreateProcess, StandIn::DbAccess,
     "Plexor Main Thread ERROR - Creating CTIDbAccess FAILED, shutting down", kExitDatabaseAccess},
    {StartupStep::CreateProcess, StandIn::Db, "Plexor Main Thread ERROR - Creating Db FAILED, shutting down",
     kExitDatabaseAccess},
    {StartupStep::CreateProcess, StandIn::Directory,
     "Plexor Main Thread ERROR - Creating Directory FAILED, shutting down", kExitDirectory},
    {StartupStep::CreateProcess, StandIn::Manager, "Plexor Main Thread ERROR - Creating Plexor FAILED, shutting down",
     kExitManager},
    {StartupStep::CreateProcess, StandIn::DeviceLineMgr,
     "Plexor Main Thread ERROR - Creating CTIDeviceLineMgr FAILED, shutting down", kExitDeviceLineMgr},
    {StartupStep::CreateProcess, StandIn::PickupMgr,
     "Plexor Main Thread ERROR - Creating CTIPickupMgr FAILED, shutting down", kExitPickupMgr},
    {StartupStep::CreateProcess, StandIn::DeviceRegManager,
     "Plexor Main Thread ERROR - Creating CTIDeviceRegManager FAILED, shutting down", kExitDeviceRegManager},
    {StartupStep::CreateProcess, StandIn::CallParkManager, nullptr, kExitStopped},
    {StartupStep::DorvaneCert, StandIn::DbAccess, "Plexor Main : ERROR Reading Dorvane Certificate, shutting down",
     kExitDorvaneCert},
    {StartupStep::RuntimeStart, StandIn::DbAccess, "Plexor Main Thread ERROR - SDL startService FAILED, shutting down",
     kExitRuntimeStart},
    {StartupStep::StartLinks, StandIn::DbAccess, nullptr, kExitStopped},
};

// Resolves the host in one address family and gives its numeric text. An empty host, a failed
// lookup and a failed conversion all give an empty string, so callers cannot tell them apart.
std::string addressText(const std::string& host, int family)
{
    ACE_INET_Addr address;
    char text[kAddressChars] = {};
    if (host.empty() || address.set(static_cast<u_short>(0), host.c_str(), 1, family) != 0) return std::string();
    if (!address.get_host_addr(text, sizeof text)) return std::string();
    return text;
}

// The privilege steps: each prints its failure with errno and gives 1.
int privilegeFailure(const char* format)
{
    // The format must hold exactly one %d, for errno. Call this directly after the failed call,
    // before anything else can change errno.
    std::printf(format, errno);
    std::fflush(stdout);
    return kExitPrivileges;
}

// Replaces the groups inherited from the launching user with those the owner has in the group
// database, plus the file's group. It needs the right to set groups, so it must run before the
// user id is given up.
int takeOwnersGroups(const struct stat& st)
{
    const passwd* owner = getpwuid(st.st_uid);
    if (!owner) return privilegeFailure("ERROR: getpwuid failed: %d\n");
    if (initgroups(owner->pw_name, st.st_gid) != 0) return privilegeFailure("ERROR: initgroups failed: %d\n");
    // Linux allows a process at most 65536 groups, so getgroups cannot fail for lack of room here.
    std::vector<gid_t> groups(kMaxGroups);
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    if (count < 0) return privilegeFailure("ERROR: getgroups failure: %d\n");
    if (setgroups(static_cast<size_t>(count), groups.data()) != 0)
        return privilegeFailure("ERROR: setgroups failure: %d\n");
    return 0;
}

// Starts from an empty capability set, raises CAP_NET_ADMIN in all three flags and installs the
// result whole, which drops every other capability the process held. The kernel refuses a
// capability that is not already permitted, so a process started without CAP_NET_ADMIN ends up
// with status 1. After a first failure the remaining calls are skipped, but the set is still
// freed.
int keepOnlyNetAdmin()
{
    cap_t caps = cap_init();
    if (!caps) return privilegeFailure("ERROR: cap_init failed: %d\n");
    const cap_value_t wanted[] = {CAP_NET_ADMIN};
    int result = 0;
    for (cap_flag_t set : {CAP_EFFECTIVE, CAP_PERMITTED, CAP_INHERITABLE})
        if (result == 0 && cap_set_flag(caps, set, 1, wanted, CAP_SET) != 0)
            result = privilegeFailure("ERROR: cap_set_flag failed for CAP_EFFECTIVE: %d\n");
    if (result == 0 && cap_set_proc(caps) != 0) result = privilegeFailure("ERROR: cap_set_proc failed: %d\n");
    cap_free(caps);
    return result;
}

// A length in ms a test sets in the environment to shorten one of the
// server's waits: 100 ms up to its default, which nothing lengthens. 0 when
// unset or refused; a refused value is said in the trace.
long shortenedMs(const char* name, long defaultMs, const char* what)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // The whole text must be a number: with a default of 10000, "2500" is taken, while "2500ms",
    // "50" and "10001" are refused. A number too large for long comes back as LONG_MAX and fails
    // the upper bound.
    if (*end != '\0' || ms < 100 || ms > defaultMs) {
        trace(kTraceError, "%s=%s is not 100 to %ld: %s stays %ld ms", name, text, defaultMs, what, defaultMs);
        return 0;
    }
    return ms;
}

// How long the lines hold their calls over a node's outage (tests run it in
// seconds).
void outageHoldFromEnvironment()
{
    if (const long ms = shortenedMs("PLEXOR_OUTAGE_HOLD_MS", ServerOpenedLine::kOutageHoldMs, "the hold"))
        ServerOpenedLine::setOutageHoldMs(ms);
}

// The wait before a failed link to a node is tried again (tests cut links
// and kill nodes). The links' liveness timers keep their lengths.
void linkReconnectFromEnvironment()
{
    if (const long ms = shortenedMs("PLEXOR_LINK_RECONNECT_MS", SdlLinkControl::kReconnectMs, "the reconnect"))
        SdlLinkControl::setReconnectMs(ms);
}

// The manager's setting from the environment. Each failed try of a QBE
// listen is said on the output; when no listener is left the process ends.
PlexorSetup managerSetup()
{
    using Failure = PlexorSetup::ListenFailure;
    PlexorSetup setup = PlexorSetup::fromEnvironment();
    // The number of tries is copied into the callback, because the callback goes out with the
    // returned setup and outlives this function's locals.
    setup.listenFailed = [attempts = setup.listenAttempts](unsigned port, unsigned attempt, Failure failure) {
        switch (failure) {
        case Failure::Retrying:
            std::printf("CTI: Plexor could not listen for QBE clients on port %u (try %u of %u), trying again\n",
                        port, attempt, attempts);
            break;
        case Failure::GivenUp:
            std::printf("CTI: Plexor ERROR - could not listen for QBE clients on port %u, the other port serves "
                        "them\n", port);
            break;
        case Failure::NoListener:
            std::printf("CTI: Plexor ERROR shutting down - could not listen for QBE clients on port %u\n", port);
            // Does not return, so this case needs no break.
            endProcess(kExitQbeListen);
        }
        std::fflush(stdout);
    };
    setup.listening = [] { notice::ready(); };
    return setup;
}
}  // namespace

const std::vector<StartupStepEntry>& startupSteps()
{
    static const std::vector<StartupStepEntry> steps(std::begin(kSteps), std::end(kSteps));
    return steps;
}

ExitStatus runStartupSteps(StartupActions& actions)
{
    for (const StartupStepEntry& e : startupSteps()) {
        // A step passes when it succeeds or when its row has no failure text. If Directory cannot
        // be created, its line is traced, 4 is returned and no later step runs.
        if (actions.run(e) || !e.failure) continue;
        trace(kTraceError, "%s", e.failure);
        return e.status;
    }
    return kExitStopped;
}

bool ServerActions::run(const StartupStepEntry& step)
{
    switch (step.step) {
    case StartupStep::CreateProcess:
        switch (step.process) {
        case StandIn::DbAccess:
            return !CTIDbAccess::create(SdlProcessId(), mProcs).isNull();
        case StandIn::Db:
            return !Db::create(SdlProcessId(), mProcs, makeChangeNotifyTask()).isNull();
        case StandIn::Directory:
            return !Directory::create(SdlProcessId()).isNull();
        case StandIn::Manager:
            // The handler's creator is registered first, so its type name is already known when
            // the manager comes into being.
            registerProcessCreator(kCtiHandlerTypeName, &CTIHandler::createForConnection);
            return !Plexor::create(SdlProcessId(), managerSetup()).isNull();
        case StandIn::DeviceLineMgr:
            // The hold is set before the manager that makes the lines exists.
            outageHoldFromEnvironment();
            return !ProcessCTIDeviceLineMgr::create(SdlProcessId(), {&serverDeviceLineObjectFactory(), {}, {}, trimSoon})
                        .isNull();
        case StandIn::PickupMgr:
            return !CTIPickupMgr::create(SdlProcessId()).isNull();
        case StandIn::DeviceRegManager:
            return !CTIDeviceRegManager::create(SdlProcessId()).isNull();
        case StandIn::CallParkManager:
            return !CTICallParkManager::create(SdlProcessId()).isNull();
        }
        return false;
    case StartupStep::ReadDefaults:
        return mProcs.ReadDefaults();
    case StartupStep::ConfigureLinks: {
        std::string host;
        unsigned ctiPort = 0, dvnPort = 0;
        int nodeId = 0;
        // The shortened wait is in place before the links are configured.
        linkReconnectFromEnvironment();
        mProcs.getMySdlLinkInfo(host, ctiPort, nodeId, dvnPort);
        trace(kTraceError, "Plexor Main Thread Hostame=%s CTI SDLListenPort=%u DVNSDLListenPort = %u NodeId=%d",
              host.c_str(), ctiPort, dvnPort, nodeId);
        mProcs.configSdlLinks();
        return true;
    }
    case StartupStep::Watchdog:
        return !ZQProcMon::create(SdlProcessId(), false).isNull();
    case StartupStep::DorvaneCert:
        return readAndSaveDorvaneCert();
    case StartupStep::RuntimeStart:
        return SdlService::startService();
    case StartupStep::StartLinks:
        // A SIGTERM caught by now may be tearing the runtime down: the link
        // control is used whole or not at all.
        return sdllinkuse::with(
            [](SdlLinkControlInterface& links) {
                // Another implementation of the interface is left alone, and the step still counts
                // as done.
                if (auto* control = dynamic_cast<SdlLinkControl*>(&links)) {
                    control->startAcceptor();
                    control->startAllLinks();
                }
                return true;
            },
            true);
    }
    return false;
}

bool readAndSaveDorvaneCert()
{
    const std::string path = MmmanService::getX509CertFilePath();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        trace(kTraceDetailed, "ReadAndSaveDorvaneCert:: Dorvane Cert file: %s  || Read failed with Error: %d ",
              path.c_str(), errno);
        return false;
    }
    // The file was opened at its end, so the position is its size; a failed tellg gives -1 and is
    // refused along with an empty file. Reading needs the seek back to 0 below.
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        trace(kTraceError, "ReadAndSaveDorvaneCert:: File Size is ZERO !!!!");
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        trace(kTraceDetailed, "ReadAndSaveDorvaneCert:: Dorvane Cert file: %s  || Read failed with Error: %d ",
              path.c_str(), errno);
        return false;
    }
    trace(kTraceDetailed, "ReadAndSaveDorvaneCert:: Dorvane Cert is read. Size=%u", static_cast<unsigned>(size));
    MmmanService::saveDorvaneCert(bytes.data(), static_cast<unsigned>(size));
    return true;
}

int takeExecutableIdentity(const char* executable)
{
    // Without this flag the kernel clears the permitted capabilities when setuid leaves root, and
    // keepOnlyNetAdmin would have no CAP_NET_ADMIN left to raise.
    if (prctl(PR_SET_KEEPCAPS, 1) != 0) return privilegeFailure("ERROR: prctl failed: %d\n");
    struct stat st {};
    if (!executable || stat(executable, &st) != 0) return privilegeFailure("ERROR: stat failed: %d\n");
    // Whoever may rewrite the program would run as its owner next time.
    if (st.st_mode & kWritableByOthers) {
        // Mode 0755 passes; 0775 stops here on the group's write bit.
        std::printf("ERROR: executable is writable by group or others\n");
        std::fflush(stdout);
        return kExitPrivileges;
    }
    // Started as the owner already (a service manager set the user and its
    // groups): only the capabilities are left to narrow.
    if (getuid() == st.st_uid && geteuid() == st.st_uid && getgid() == st.st_gid && getegid() == st.st_gid)
        return keepOnlyNetAdmin();
    // The order is groups, group id, user id: once setuid has left root, the effective
    // capabilities are gone and the group calls would be refused.
    if (const int failed = takeOwnersGroups(st)) return failed;
    if (setgid(st.st_gid) != 0 || setuid(st.st_uid) != 0)
        return privilegeFailure("ERROR: setgid or setuid failed: %d\n");
    // The kernel may clear the dumpable flag when the ids change, which would suppress core dumps,
    // so it is set again after setuid.
    if (prctl(PR_SET_DUMPABLE, 1) != 0) return privilegeFailure("ERROR: prctl failed for core: %d\n");
    return keepOnlyNetAdmin();
}

OwnAddresses learnOwnAddresses()
{
    OwnAddresses own;
    utsname u;
    if (uname(&u) == 0) own.host.assign(u.nodename, strnlen(u.nodename, kHostChars));
    own.ipv4 = addressText(own.host, AF_INET);
    if (ACE::ipv6_enabled()) own.ipv6 = addressText(own.host, AF_INET6);
    MmmanService::setMyIpv4Addr(own.ipv4.c_str());
    // Finding an IPv6 address and storing it hang on separate conditions: the returned struct may
    // hold one that the settings store was not given.
    if (MmmanService::getEnableIpv6()) MmmanService::setMyIpv6Addr(own.ipv6.c_str());
    return own;
}

void endProcess(int status)
{
    // ExitProc comes after the drain, so the line naming the failed step is written before the
    // process goes.
    drainTrace();
    ExitProc(nullptr, status);
}

void* plexorMain(void* arg)
{
    // The argument must point to a dBProcs that lives as long as this thread, since the actions
    // keep a reference to it.
    dBProcs& procs = *static_cast<dBProcs*>(arg);
    QbeTrace::setDestination(&kCodecTrace);
    learnOwnAddresses();
    // Only an unset state becomes initializing, so a state reached earlier is not overwritten.
    if (ZQProcMon::runState().get() == watchdog::kRunNull)
        ZQProcMon::zqStateChange(watchdog::kRunInitializing, "Normal SdlState Change");
    ServerActions actions(procs);
    // endProcess never returns, so the success line below is reached only when every tested step
    // passed.
    if (const ExitStatus status = runStartupSteps(actions); status != kExitStopped) endProcess(status);
    trace(kTraceError, "Plexor Main Thread - All SDL Processes created & links started, init SUCCESS");
    // What the start-up read and let go, and the code only it ran, are
    // handed back once it has settled.
    trimSoon();
    // The thread blocks here for the server's working life; what follows belongs to the shutdown.
    ZQProcMon::waitForZQExit();
    sdlstop::step("start-up thread woke");
    ZQProcMon::reportBlockedDelivery();
    trace(kTraceError, "Plexor shutting down - Main Thread exit");
    return nullptr;
}

}  // namespace server
