#pragma once
// Stand-ins for the processes that later parts of the server bring: each is
// registered under the real process's name, so the start-up order and its
// exit statuses hold already. Every stand-in answers any request with the
// router's answer for a missing process, so no sender waits on it. The
// start-up steps name their process by this enum, real or not.

#include "Sdl/runtime/SdlProcessId.h"

namespace server {

enum class StandIn {
    DbAccess,
    Db,
    Directory,
    Manager,
    DeviceLineMgr,
    PickupMgr,
    DeviceRegManager,
    CallParkManager,
};

// The registered process name ("CTIDbAccess", "Db", ...).
const char* standInName(StandIn which);
// Creates and starts the stand-in (no parent); the null id when it cannot be made.
SdlProcessId createStandIn(StandIn which);

}  // namespace server
