#pragma once
// What an ending session releases at the device/line manager: every device
// of its table with its local handle, then every acquire still in flight
// with a null handle, in requests of at most 100 devices.

#include <list>

#include "server/session/SessionDeviceRelease.h"

namespace session {

// delayRelease: the manager keeps the devices a while (the client may come
// back after a lost connection).
void releaseAcquiredDevices(const ProviderDeviceTable& table, const std::list<CCtiApiDeviceName>& inFlight,
                            const SdlProcessId& self, const IpAddr& client, bool delayRelease,
                            const SessionDeviceRelease::Send& send, const SessionDeviceRelease::Trace& trace);

}  // namespace session
