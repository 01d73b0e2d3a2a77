#pragma once
// The server's start-up: the identity and privileges it takes, and the
// start-up thread's steps in their order, each with the exit status that
// ends the process when it fails, so the service manager can tell the
// causes apart.

#include <string>
#include <vector>

#include "server/StandIns.h"

class dBProcs;

namespace server {

enum ExitStatus : int {
    kExitStopped = 0,
    kExitPrivileges = 1,
    kExitWatchdog = 2,
    kExitDatabaseAccess = 3,
    kExitDirectory = 4,
    kExitManager = 5,
    kExitDeviceLineMgr = 6,
    kExitPickupMgr = 7,
    kExitRuntimeStart = 8,
    kExitDeviceRegManager = 9,
    kExitDorvaneCert = 10,
    kExitDefaults = 11,
    kExitQbeListen = 12,
    kExitOpenFailed = -1,
};

enum class StartupStep {
    ReadDefaults,
    ConfigureLinks,
    Watchdog,
    CreateProcess,
    DorvaneCert,
    RuntimeStart,
    StartLinks,
};

struct StartupStepEntry {
    StartupStep step;
    // The process a CreateProcess step makes.
    StandIn process;
    // Traced when the step fails; null for a step whose result is not tested.
    const char* failure;
    ExitStatus status;
};

// The start-up thread's steps, in order.
const std::vector<StartupStepEntry>& startupSteps();

// Carries out one step; true when it succeeded.
class StartupActions {
public:
    virtual ~StartupActions() = default;
    virtual bool run(const StartupStepEntry& step) = 0;
};

// Runs the steps in order and stops at the first tested failure, whose
// line it traces: kExitStopped when all passed, else that step's status.
ExitStatus runStartupSteps(StartupActions& actions);

// The steps on the real database procedures, processes and runtime.
class ServerActions : public StartupActions {
public:
    explicit ServerActions(dBProcs& procs) : mProcs(procs) {}
    bool run(const StartupStepEntry& step) override;

private:
    dBProcs& mProcs;
};

// True when the server certificate file was read whole and kept in the
// settings store.
bool readAndSaveDorvaneCert();

// The process takes the identity of its executable's owner and keeps only
// CAP_NET_ADMIN. 0 when done; 1 after printing the failure.
int takeExecutableIdentity(const char* executable);

// The start-up thread: addresses, the steps, then the wait for the end.
// Returns after the watchdog lets it go; a failed step ends the process.
void* plexorMain(void* procs);

// Ends the process at once with the status, after the queued trace.
[[noreturn]] void endProcess(int status);

// The host name and the node's own IPv4 and, when the host has it, IPv6
// address texts; stored in the settings store (IPv6 only when enabled).
struct OwnAddresses {
    std::string host;
    std::string ipv4;
    std::string ipv6;
};
OwnAddresses learnOwnAddresses();

}  // namespace server
