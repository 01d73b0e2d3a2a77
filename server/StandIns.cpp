/*
 * Finds a process name by a linear search of one constant table, which needs a row for each enum
 * value.
 */
#include "server/StandIns.h"

namespace server {
namespace {

struct StandInEntry {
    StandIn which;
    const char* name;
};

constexpr StandInEntry kStandIns[] = {
    {StandIn::DbAccess, "CTIDbAccess"},
    {StandIn::Db, "Db"},
    {StandIn::Directory, "Directory"},
    {StandIn::Manager, "Plexor"},
    {StandIn::DeviceLineMgr, "CTIDeviceLineMgr"},
    {StandIn::PickupMgr, "CTIPickupMgr"},
    {StandIn::DeviceRegManager, "CTIDeviceRegManager"},
    {StandIn::CallParkManager, "CTICallParkManager"},
};

}  // namespace

const char* standInName(StandIn which)
{
    for (const StandInEntry& e : kStandIns)
        if (e.which == which) return e.name;
    // A value without a row gets the first row's name, so the result is never null.
    return kStandIns[0].name;
}

}  // namespace server
