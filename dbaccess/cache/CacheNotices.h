#pragma once
// The notices the caches send when cached configuration changes while the
// server runs: each goes at normal priority to its receiver on this node,
// output by the cache process. Texts are cut to the fields' capacities.

#include <string>

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"

class SdlProcessBase;

namespace dbaccess {

constexpr const char* kDeviceLineMgrName = "CTIDeviceLineMgr";
constexpr const char* kManagerName = "Plexor";

// A line's number, partition or voice-mail pilot changed on a device.
void sendLineAssociatedInfoChanged(SdlProcessBase* sender, const std::string& deviceName, const std::string& lineDir,
                                   const std::string& partition, const std::string& pilotDir);
// The IP addressing mode of a device's common configuration changed.
void sendIpAddrModeChanged(SdlProcessBase* sender, const std::string& deviceName, uint32_t deviceType,
                           DBLTypeIPAddressingMode mode);
// The final do-not-disturb option of a device changed.
void sendDndOptionChanged(SdlProcessBase* sender, const std::string& deviceName, DBLTypeDNDOption option);
// A user's device list changed: to the manager, except a device taken away
// by an extension-mobility login or logout, which the device/line manager hears.
void sendUserDeviceChange(SdlProcessBase* sender, const CtiDbChangeInfo& change);
// Where a user's device-list change goes.
const char* userDeviceChangeReceiver(CtiChangeNotificationType type);

}  // namespace dbaccess
