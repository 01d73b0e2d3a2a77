#pragma once
// The processes the start-up creates, named by this enum in the start-up
// table, with the name each registers under.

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

}  // namespace server
