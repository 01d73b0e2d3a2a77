// plexor, the CTI server: takes the identity of its executable's owner,
// opens the database procedures (settings, trace, alarms, runtime), raises
// "ServiceStarted", runs the start-up thread until the watchdog lets it go,
// raises "ServiceStopped" and ends with status 0.

#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>

#include "Sdl/SdlNetServiceFactories.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStopSteps.h"
#include "db/dBProcs.h"
#include "platform/dbl/Connector.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "VTXDCAccess/VtxPlexorAccess.h"
#include "server/DescriptorLimit.h"
#include "server/base/ServerMemory.h"
#include "server/base/ServerMetrics.h"
#include "server/ServerStartup.h"
#include "server/base/ServerTrace.h"

namespace {
constexpr const char* kServiceName = "Orvex Plexor";

// The one database procedures object; the start-up thread, the watchdog and
// the database worker use it for the process's whole life.
dBProcs* gProcs = nullptr;

void raiseStarted(const server::OwnAddresses& own)
{
    if (!pGenericAlarmInstance) return;
    pGenericAlarmInstance->send("ServiceStarted", AlarmDefStruct::CatalogSeverity,
                                AlarmValue("ProcessID", static_cast<unsigned>(getpid())),
                                AlarmValue("ServiceName", kServiceName), AlarmValue("IPAddress", own.ipv4),
                                AlarmValue("IPV6Address", own.ipv6), AlarmValue("Hostname", own.host));
}

void raiseStopped(const server::OwnAddresses& own)
{
    if (!pGenericAlarmInstance) return;
    pGenericAlarmInstance->send("ServiceStopped", AlarmDefStruct::CatalogSeverity,
                                AlarmValue("ServiceName", kServiceName), AlarmValue("Hostname", own.host),
                                AlarmValue("IPAddress", own.ipv4),
                                AlarmValue("ProcessID", static_cast<unsigned>(getpid())));
}

void openDatabase()
{
    try {
        gProcs = new dBProcs();
    } catch (...) {
        std::printf("CTI: DB Could Not Open successfully ===========\n");
        server::endProcess(server::kExitOpenFailed);
    }
    const char* failure = gProcs->open();
    if (failure && *failure) {
        std::printf("CTI: Plexor ERROR shutting down - DB Open FAILED - %s\n", failure);
        gProcs->close();
        server::endProcess(server::kExitOpenFailed);
    }
    server::trace(server::kTraceError, "Plexor is starting up - DB Open successful");
}
}  // namespace

int main(int argc, char** argv)
{
    // Taken once, before any thread runs: setlocale frees the old name while
    // other threads may read it (the ODBC driver does at every connect).
    std::setlocale(LC_CTYPE, "");
    server::limitArenas();
    // The database connections a burst opened close once it has passed.
    dbl::onLingeredConnectionsClosed(server::trimSoon);
    // The console goes to a file under the service manager: each line is
    // there as soon as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Before any thread or descriptor: nothing is then limited by the lower soft limit.
    if (const std::string low = server::descriptorLimitLine(server::raiseDescriptorLimit()); !low.empty())
        std::fputs(low.c_str(), stdout);
    if (const int failed = server::takeExecutableIdentity(argc > 0 ? argv[0] : nullptr)) return failed;
    SdlService::preinitService(kSdlPosixSignalRtMax);
    SdlNetServiceFactories::registerFactories();
    SdlLinkControl::registerWithService();
    DbCounters::install(&PlexorCounterWriter::instance());
    DbStatusTables::install([] { return std::make_unique<VtxPlexorAccess>(); });
    openDatabase();
    server::metrics::startPublishing();

    const server::OwnAddresses own = server::learnOwnAddresses();
    server::trace(server::kTraceError, "Plexor IP Addr %s", own.ipv4.c_str());
    raiseStarted(own);

    pthread_t mainThread;
    if (pthread_create(&mainThread, nullptr, server::plexorMain, gProcs) != 0) {
        server::trace(server::kTraceError, "Plexor ERROR - creating main thread FAILED");
        server::endProcess(server::kExitOpenFailed);
    }
    pthread_setname_np(mainThread, "CTI Main");
    pthread_join(mainThread, nullptr);
    sdlstop::step("main thread ended");

    raiseStopped(own);
    sdlstop::step("ServiceStopped raised");
    server::trace(server::kTraceError, "Plexor shutting down complete.");
    // The process ends without destructors: the counters' and the status
    // tables' readers learn of the normal stop only from what is released here.
    PlexorCounterWriter::instance().release();
    ReleaseStatusTables();
    sdlstop::step("counters and status tables released");
    server::endProcess(server::kExitStopped);
}
