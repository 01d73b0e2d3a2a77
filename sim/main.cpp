// dorvane-sim: the call-control node stand-in. Runs the SDL runtime as
// application 100 on the node and loopback address it is given, links to
// the CTI servers it is told of and hosts the stand-in's processes.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <memory>

#include <ace/INET_Addr.h>

#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/net/dns/SdlResolverService.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "Sdl/SdlNetServiceFactories.h"
#include "platform/dbl/DataSources.h"
#include "sim/SimCallPark.h"
#include "sim/SimDigitAnalysis.h"
#include "sim/SimEcho.h"
#include "sim/SimLoad.h"
#include "sim/SimNodeModel.h"
#include "sim/SimRegistrar.h"
#include "sim/SimOptions.h"
#include "sim/SimShuffle.h"
#include "sim/SimSignals.h"
#include "sim/SimSupplementary.h"
#include "sim/SimVersionFile.h"
#include "signals/SignalsZQStation.h"

namespace {
// The trace's files kept, each of the log's own size.
constexpr uint32_t kSimTraceFiles = 10;

// The connection string of --database, or the server's default database.
bool databaseConnection(const std::string& database, std::string& connection, std::string& error)
{
    if (database.empty()) {
        connection = dbl::DataSources::local();
        return true;
    }
    if (database.find('=') != std::string::npos) {
        connection = database;
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(database, ec)) {
        error = "no database file " + database;
        return false;
    }
    connection = dbl::DataSources::sqliteConnectionString(database);
    return true;
}

std::vector<std::string> devicesAtStart(const std::string& which, SimNodeModel& model)
{
    std::vector<std::string> out;
    if (which == "none") return out;
    if (which == "phones") {
        for (SimDevice* d : model.phones()) out.push_back(d->name);
        return out;
    }
    std::stringstream names(which);
    std::string name;
    while (std::getline(names, name, ','))
        if (!name.empty()) out.push_back(name);
    return out;
}
}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "dorvane-sim: %s\n%s\n", error.c_str(), SimOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(SimOptions::helpText(), stdout);
        return 0;
    }
    static SimNodeModel model;
    std::string connection;
    if (!databaseConnection(options.database, connection, error) || !model.load(connection, error)) {
        std::fprintf(stderr, "dorvane-sim: the configuration database cannot be read: %s\n", error.c_str());
        // A database named on the command line must be there; without one the
        // node runs with no devices.
        if (!options.database.empty()) return 1;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    SdlService::preinitService(kSdlPosixSignalRtMax);

    if (options.trace) {
        sdlRuntime().trace().on = true;
        sdlRuntime().trace().typeFlags = 0xFFFFFFFFu;
        sdlRuntime().trace().dataFlags = 0xFFFFFDFFu;
        // A set of files, the oldest written over once they are full: with
        // one, each full file would start over and lose the node's account.
        if (sdlRuntime().trace().numberFiles == 0) sdlRuntime().trace().numberFiles = kSimTraceFiles;
    }
    SimProcess::setRecording(options.record);
    simAllowTestFamily();
    // The station family registers and crosses links, as at the real node.
    SignalsZQStationInit();
    SdlLinkControl::setTimeScale(options.timeScale);
    SdlLinkControl::setListenPortTag("IGNORE");

    // The node's own loopback address, even when it has no name to resolve back to.
    ACE_INET_Addr own;
    own.set(static_cast<u_short>(options.port), options.address.c_str(), 1, AF_INET);
    SdlLinkControl* linkControl = nullptr;
    SdlNetServiceFactories::registerFactories();
    sdlRuntime().setLinkControlFactory(
        [&](const SdlProcessId& parent, SdlProcessId& created, const ACE_INET_Addr&) -> SdlLinkControlInterface* {
            linkControl = SdlLinkControl::create(parent, created, own);
            return linkControl;
        });
    static SdlLinkCompletorImpl completor(options.protocolVersion.c_str());
    SdlServiceSettings settings;
    settings.nodeId = options.nodeId;
    settings.appId = options.appId;
    settings.appName = "DorvaneSim";
    settings.listenHost = "localhost";
    settings.listenPort = options.port;
    settings.appVersion = options.appVersion;
    settings.protocolVersion = options.protocolVersion;
    settings.completor = &completor;
    // Queues without a cap: a node under load holds what a slow peer has
    // not yet taken instead of refusing it.
    settings.queueType = kMsgQueueList;
    if (!SdlService::initService(settings) || !linkControl) {
        std::fprintf(stderr, "dorvane-sim: the runtime did not start\n");
        return 1;
    }
    if (!simInstallVersionFile())
        std::fprintf(stderr, "dorvane-sim: the call-control version file could not be written\n");
    // First, so that every process's first signals are shuffled.
    if (options.shuffle) SimShuffle::create(options.shuffleSeed, options.timeScale);
    SimEcho::create();
    SimSupplementary::create(&model);
    SimRegistrar::create(model, devicesAtStart(options.registerAtStart, model));
    SimDigitAnalysis::create(model);
    model.calls().parkProcess = SimCallPark::create();
    // The node's own times run at the scale of its link timers.
    model.calls().alertingMs = options.alertingSeconds ? options.alertingSeconds * 1000u
                                                       : static_cast<uint32_t>(model.calls().alertingMs * options.timeScale);
    model.calls().interDigitMs = static_cast<uint32_t>(model.calls().interDigitMs * options.timeScale);
    SimLoad::create(model, options.loadPairs, options.loadRate, options.loadTalkMs, options.loadBeatMs);
    model.calls().pickupManagerOf = [](const SdlProcessId& opener) {
        return SdlProcessId(opener.nodeId(), opener.appId(), "CTIPickupMgr", 0, 1);
    };
    if (!SdlService::startService()) {
        std::fprintf(stderr, "dorvane-sim: the router did not start\n");
        return 1;
    }
    linkControl->startAcceptor();
    for (const SimPeer& p : options.simPeers) {
        model.calls().peerNodes.push_back(p.nodeId);
        int rc = linkControl->add(p.nodeId, p.appId, p.address.c_str(), p.port);
        if (rc != 0)
            std::fprintf(stderr, "dorvane-sim: link to node %u: %s\n", p.nodeId, SdlLinkControl::returnCodeToString(rc));
    }
    for (const SimPeer& p : options.peers) {
        int rc = linkControl->add(p.nodeId, p.appId, p.address.c_str(), p.port);
        if (rc != 0)
            std::fprintf(stderr, "dorvane-sim: link to (%u, %u): %s\n", p.nodeId, p.appId,
                         SdlLinkControl::returnCodeToString(rc));
    }
    linkControl->startAllLinks();
    std::printf("dorvane-sim ready: node %u application %u at %s:%d\n", options.nodeId, options.appId,
                options.address.c_str(), options.port);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    linkControl->stopAllLinks();
    SdlService::stopService("dorvane-sim stopped");
    std::fflush(nullptr);
    // The runtime's threads end with the program.
    _exit(0);
}
