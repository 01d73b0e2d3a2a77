/*
 * Scans the opens of devices for those made by registration, to tell whether a device is still
 * held and which registered devices depend on one server alone.
 */
#include "sim/SimCtiPorts.h"

#include "signals/SignalsZQStation.h"

namespace simports {

bool heldByRegistration(const SimDevice& device)
{
    for (const auto& [key, open] : device.opens)
        if (open.requestType == DEVICE_REGISTER_REQUEST) return true;
    return false;
}

std::vector<SimDevice*> registeredOnlyBy(SimNodeModel& model, uint32_t node, uint32_t app)
{
    std::vector<SimDevice*> out;
    for (SimDevice* d : model.devices()) {
        if (!d->registered || d->station.isNull()) continue;
        // One register open from elsewhere keeps a device out, whatever this server holds.
        bool byThis = false, byOther = false;
        for (const auto& [key, open] : d->opens) {
            if (open.requestType != DEVICE_REGISTER_REQUEST) continue;
            (key.node == node && key.app == app ? byThis : byOther) = true;
        }
        if (byThis && !byOther) out.push_back(d);
    }
    return out;
}

}  // namespace simports
