#pragma once
// CTI ports and route points at the node: a server registers them with a
// first-party open at "CTIRegistrar", and they stay registered only while
// a register-mode open of a server holds them. When the last one goes
// (closed, or the server's link lost) the node unregisters the device, as
// call control lets a port go whose owner has gone.

#include <vector>

#include "sim/SimNodeModel.h"

namespace simports {

// Whether the device holds a first-party registration of any server.
bool heldByRegistration(const SimDevice& device);
// The devices registered here only through register-mode opens of the
// server at `node` (application `app`).
std::vector<SimDevice*> registeredOnlyBy(SimNodeModel& model, uint32_t node, uint32_t app);

}  // namespace simports
